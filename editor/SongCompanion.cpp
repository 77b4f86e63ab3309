// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SongCompanion.h"

#include "audio/BeatGrid.h"
#include "model/RunError.h"
#include "model/SafeFileWriter.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps a small JSON file beside a sequence file, with the audio file's name, its offset, the
// tempo, the first beat and the step unit. pathBeside() makes the path, write() hands the text
// from encode() to the file writer, and read() loads a bounded number of bytes for decode().
// Content or a file that cannot be accepted ends in refuse(), a RunError giving the reason without
// the path, while a file that does not exist is an empty result. decode() returns its companion
// only after all checks have passed, so no caller sees a half-read one.
const QString AudioKey = QStringLiteral("audio");
const QString OffsetKey = QStringLiteral("audio_offset_ms");
const QString TempoKey = QStringLiteral("tempo_bpm");
const QString FirstBeatKey = QStringLiteral("first_beat_ms");
const QString UnitKey = QStringLiteral("unit");

// Never returns, so the code after a failed check can rely on the value being good.
[[noreturn]] void refuse(const QString& why)
{
    throw RunError(why.toStdString());
}

// A whole number of milliseconds within ±LongestMs (first beats: from 0).
std::int64_t millisecondsOf(const QJsonValue& value, const QString& key, bool fromZero)
{
    const double ms = value.toDouble(std::nan(""));
    // 1500 passes and 1500.5 does not; -1 passes only where fromZero is false. The range is
    // checked before the cast, since converting a double that does not fit the integer is
    // undefined.
    if (!value.isDouble() || !std::isfinite(ms) || ms != std::floor(ms) || ms > SongCompanion::LongestMs
        || ms < (fromZero ? 0.0 : -static_cast<double>(SongCompanion::LongestMs)))
        refuse(QCoreApplication::translate("SongCompanion", "„%1” nie jest liczbą milisekund").arg(key));
    return static_cast<std::int64_t>(ms);
}

} // namespace

QString SongCompanion::pathBeside(const QString& sequenceFile)
{
    // "taniec.seq" and "taniec.SEQ" both give "taniec.kinetar"; another extension stays, so
    // "taniec.csv" gives "taniec.csv.kinetar".
    if (sequenceFile.endsWith(QStringLiteral(".seq"), Qt::CaseInsensitive))
        return sequenceFile.chopped(4) + QStringLiteral(".kinetar");
    return sequenceFile + QStringLiteral(".kinetar");
}

QString SongCompanion::unitName(StepUnit unit)
{
    // These words are part of the file format, and decode() compares against them through this
    // same function. Changing one makes files already written with it unreadable.
    switch (unit) {
    case StepUnit::Beat:
        return QStringLiteral("beat");
    case StepUnit::HalfBeat:
        return QStringLiteral("half_beat");
    case StepUnit::HalfSecond:
        break;
    }
    return QStringLiteral("half_second");
}

QByteArray SongCompanion::encode() const
{
    QJsonObject object;
    // An empty name is written as null, like an unset tempo or first beat, so the key is still
    // there; decode() reads null as not set.
    object.insert(AudioKey, audio.isEmpty() ? QJsonValue() : QJsonValue(audio));
    object.insert(OffsetKey, static_cast<double>(audioOffsetMs));
    object.insert(TempoKey, tempoBpm ? QJsonValue(*tempoBpm) : QJsonValue());
    object.insert(FirstBeatKey, firstBeatMs ? QJsonValue(static_cast<double>(*firstBeatMs)) : QJsonValue());
    object.insert(UnitKey, unitName(unit));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

SongCompanion SongCompanion::decode(const QByteArray& text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        refuse(QCoreApplication::translate("SongCompanion", "to nie jest JSON (%1, znak %2)")
                   .arg(error.errorString())
                   .arg(error.offset));
    if (!document.isObject())
        refuse(QCoreApplication::translate("SongCompanion", "brak obiektu JSON"));
    const QJsonObject object = document.object();
    SongCompanion companion;
    if (const QJsonValue audio = object.value(AudioKey); !audio.isNull() && !audio.isUndefined()) {
        // An empty string is refused, unlike null. So is a name with a zero character, which would
        // end a C path early.
        if (!audio.isString() || audio.toString().isEmpty() || audio.toString().contains(QChar(0)))
            refuse(QCoreApplication::translate("SongCompanion", "„%1” nie jest nazwą pliku").arg(AudioKey));
        companion.audio = audio.toString();
    }
    // Only a missing key keeps the default offset; null is refused here, as encode() always writes
    // a number.
    if (const QJsonValue offset = object.value(OffsetKey); !offset.isUndefined())
        companion.audioOffsetMs = millisecondsOf(offset, OffsetKey, false);
    if (const QJsonValue tempo = object.value(TempoKey); !tempo.isNull() && !tempo.isUndefined()) {
        const double bpm = tempo.toDouble(std::nan(""));
        // The range test is written as a negated "within", so that NaN, for which each comparison
        // is false, is refused too.
        if (!tempo.isDouble() || !(bpm >= BeatGrid::LowestTempo && bpm <= BeatGrid::HighestTempo))
            refuse(QCoreApplication::translate("SongCompanion", "„%1” nie jest tempem od %2 do %3")
                       .arg(TempoKey)
                       .arg(BeatGrid::LowestTempo)
                       .arg(BeatGrid::HighestTempo));
        companion.tempoBpm = bpm;
    }
    if (const QJsonValue first = object.value(FirstBeatKey); !first.isNull() && !first.isUndefined())
        companion.firstBeatMs = millisecondsOf(first, FirstBeatKey, true);
    if (const QJsonValue unit = object.value(UnitKey); !unit.isUndefined()) {
        // Null or a number becomes an empty string here, which matches no unit and is refused.
        const QString name = unit.toString();
        if (name == unitName(StepUnit::Beat))
            companion.unit = StepUnit::Beat;
        else if (name == unitName(StepUnit::HalfBeat))
            companion.unit = StepUnit::HalfBeat;
        else if (name == unitName(StepUnit::HalfSecond))
            companion.unit = StepUnit::HalfSecond;
        else
            refuse(QCoreApplication::translate("SongCompanion", "nieznana jednostka „%1”").arg(name));
    }
    return companion;
}

std::optional<SongCompanion> SongCompanion::read(const QString& path)
{
    const QByteArray name = path.toLocal8Bit();
    // Never waiting on a FIFO, never becoming a terminal's reader.
    const SafeFileWriter::Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        // Only a missing file counts as having no companion. Other errors, such as denied
        // permission, are refused so that they are not mistaken for it.
        if (errno == ENOENT)
            return std::nullopt;
        refuse(QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat status { };
    if (::fstat(file.get(), &status) != 0)
        refuse(QString::fromLocal8Bit(std::strerror(errno)));
    // The check is made on the open descriptor, so it holds for the very file that is read, even
    // if the path is replaced meanwhile.
    if (!S_ISREG(status.st_mode))
        refuse(QCoreApplication::translate("SongCompanion", "to nie jest zwykły plik"));
    if (status.st_size > LongestFile)
        refuse(QCoreApplication::translate("SongCompanion", "plik jest za długi"));
    // One byte more than the reported size: a file of 100 bytes fills 100 of 101, and the next
    // read returns 0 for its end. A file at the limit that grew fills the spare byte and is caught
    // below.
    QByteArray text(static_cast<qsizetype>(status.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(file.get(), text.data() + got, static_cast<std::size_t>(text.size() - got));
        // A read interrupted by a signal is simply repeated; a short one continues from where it
        // stopped.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refuse(QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0)
            break;
        got += n;
    }
    // A file that grew while it was read is read no further than its limit.
    if (got > LongestFile)
        refuse(QCoreApplication::translate("SongCompanion", "plik jest za długi"));
    // Cuts off the part of the buffer that was never filled and has no defined content.
    text.truncate(got);
    return decode(text);
}

void SongCompanion::write(const QString& path) const
{
    SafeFileWriter::writeFile(path, encode());
}
