// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RobotProfile.h"

#include "model/FileErrorText.h"
#include "model/RunError.h"
#include "model/SafeFileWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

const QStringList ChannelKeys { QStringLiteral("name"), QStringLiteral("min"), QStringLiteral("max"),
    QStringLiteral("centre"), QStringLiteral("reversed"), QStringLiteral("mirror") };
const QString GroupsSection = QStringLiteral("groups");
const QString PosesSection = QStringLiteral("poses");
const QString PictureSection = QStringLiteral("picture");
const QString TemplateKey = QStringLiteral("template");
const QString RobotNameKey = QStringLiteral("name");

// parse() refuses a file through here. Being noreturn, it lets callers use an optional right after
// the check that refused an empty one. Both texts go into a single arg() call, so a file name that
// holds "%2" is not filled in as a place marker.
[[noreturn]] void refuse(const QString& fileName, const QString& why)
{
    throw RunError(QCoreApplication::translate("RobotProfile", "Profil robota „%1” odrzucony: %2")
                       .arg(fileName, why)
                       .toStdString());
}

QString quoted(const QString& text)
{
    return QCoreApplication::translate("Quotes", "„%1”").arg(text);
}

QString range()
{
    return QStringLiteral("0…%1").arg(ServoLimits::HighestPosition);
}

// A channel's letter as a file gives it ("A", "b"), or -1.
int channelOf(const QString& text)
{
    // This test also keeps front() away from an empty string, which it must not be called on.
    if (text.size() != 1)
        return -1;
    const char16_t letter = QChar::toUpper(text.front().unicode());
    // With eight channels "b" gives 1 and "H" gives 7, while "I" is one past the end and gives -1.
    return letter >= u'A' && letter < u'A' + ServoCount ? letter - u'A' : -1;
}

// QSettings reads a value with commas as a list; the file meant the text.
QString textOf(const QVariant& value)
{
    // "0,256,511" arrives as a list of three and is joined back to "0,256,511". A plain toString()
    // on such a list would give an empty string.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// Blank text, a fraction such as "12.5" and a number too large for int all give nullopt, so none
// of them can pass for a real 0. Spaces around the number are allowed.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Turns a group's mask back into the letters parse() reads: 5 has bits 0 and 2 set and gives "AC".
// The letters come out in channel order, whatever order the file listed them in.
QString letters(unsigned channels)
{
    QString text;
    for (int k = 0; k < ServoCount; ++k) {
        if (channels & (1u << k))
            text += RobotProfile::letter(k);
    }
    return text;
}

// The file's INI text read by QSettings itself, from a private copy.
class IniText {
public:
    explicit IniText(const QByteArray& text)
        : m_path(m_scratch.filePath(QStringLiteral("profile.ini")))
    {
        // The file closes when the constructor ends, so a QSettings opened on path() afterwards
        // finds the text on disk. If this throws, the scratch folder already made is removed with
        // its member.
        QFile file(m_path);
        if (!m_scratch.isValid() || !file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            throw RunError(
                QCoreApplication::translate("RobotProfile", "Profil robota nie wczytany: brak miejsca na kopię roboczą")
                    .toStdString());
    }
    QString path() const { return m_path; }

private:
    // Must stay declared before m_path, whose initialiser asks it for the file's path. Its
    // destructor removes the folder, so an IniText has to outlive the QSettings that works on its
    // file.
    QTemporaryDir m_scratch;
    QString m_path;
};

} // namespace

double ChannelProfile::angleAt(int position) const
{
    // End stops that meet would make the division below divide by zero, so such a channel has one
    // fixed angle.
    if (maximum <= minimum)
        return angleMin;
    // The share is not clamped. With stops 100 to 300 and angles -45 to 45, position 200 has share
    // 0.5 and gives 0 degrees, while 350 has share 1.25 and gives 67.5. The casts come before the
    // subtraction so that the division keeps its fraction.
    const double share = (static_cast<double>(position) - minimum) / (static_cast<double>(maximum) - minimum);
    return angleMin + share * (static_cast<double>(angleMax) - angleMin);
}

// The end stops come from the channels, but the largest change is no part of a profile and is
// passed through from the caller.
ServoLimits RobotProfile::limits(int maxChange) const
{
    ServoLimits result;
    for (std::size_t k = 0; k < ServoCount; ++k) {
        result.minimum[k] = channels[k].minimum;
        result.maximum[k] = channels[k].maximum;
    }
    result.maxChange = maxChange;
    return result;
}

// Each minimum must not exceed its maximum, as std::clamp requires. With new stops 300 to 400 a
// centre of 256 becomes 300. Stored poses are left as they are, even where they now lie beyond the
// stops.
void RobotProfile::setEndStops(const ServoLimits& limits)
{
    for (std::size_t k = 0; k < ServoCount; ++k) {
        channels[k].minimum = limits.minimum[k];
        channels[k].maximum = limits.maximum[k];
        // A centre the new end stops leave outside moves in with them.
        channels[k].centre = std::clamp(channels[k].centre, limits.minimum[k], limits.maximum[k]);
    }
}

// The channel must be a valid index, 0 to 7; it is not checked here.
QString RobotProfile::channelTitle(int channel) const
{
    return channelTitle(channel, channels[static_cast<std::size_t>(channel)].name);
}

QString RobotProfile::channelTitle(int channel, const QString& name)
{
    return name.isEmpty() ? QString(letter(channel)) : letter(channel) + QStringLiteral(" · ") + name;
}

std::array<QString, ServoCount> RobotProfile::channelNames() const
{
    std::array<QString, ServoCount> names;
    for (std::size_t k = 0; k < ServoCount; ++k)
        names[k] = channels[k].name;
    return names;
}

// Both refusals come before the first change, which is what keeps the profile intact when this
// throws. The name is trimmed because parse() trims names too, so a pose is found under the same
// name after a save and a load.
void RobotProfile::storePose(const QString& name, const ServoPositions& pose)
{
    const QString key = name.trimmed();
    if (key.isEmpty())
        throw RunError(QCoreApplication::translate("RobotProfile", "Poza bez nazwy nie zapisana").toStdString());
    if (key.contains(u'/') || key.contains(u'\\'))
        throw RunError(QCoreApplication::translate("RobotProfile", "Nazwa pozy %1: bez znaków / i \\")
                           .arg(quoted(key))
                           .toStdString());
    // A step may hold more than the sliders reach (a file brought it); a
    // profile keeps poses within 0..511.
    ServoPositions kept = pose;
    // Only the upper bound needs work, as the positions are unsigned: 600 becomes 511.
    for (std::uint16_t& position : kept)
        position = std::min<std::uint16_t>(position, ServoLimits::HighestPosition);
    // Replacing in place keeps the pose's position in the list; a new name goes to the end.
    for (NamedPose& named : poses) {
        if (named.name == key) {
            named.pose = kept;
            return;
        }
    }
    poses.append(NamedPose { key, kept });
}

// The pointer leads into the poses list, so it must not be kept across a change to that list or
// beyond the life of the profile. The name is compared exactly and not trimmed, unlike in
// storePose().
const NamedPose* RobotProfile::pose(const QString& name) const
{
    for (const NamedPose& kept : poses) {
        if (kept.name == name)
            return &kept;
    }
    return nullptr;
}

// Stops at the first fault, going through the channels in order, then the groups, then the poses.
// The order of the checks matters, because later ones build on what earlier ones have established.
// parse() runs this on the finished profile, since several rules join keys from different
// sections.
QString RobotProfile::fault() const
{
    const auto outside = [](int value) { return value < 0 || value > ServoLimits::HighestPosition; };
    for (int k = 0; k < ServoCount; ++k) {
        const ChannelProfile& channel = channels[static_cast<std::size_t>(k)];
        const QString section = QStringLiteral("[%1] ").arg(letter(k));
        if (outside(channel.minimum))
            return section
                + QCoreApplication::translate("RobotProfile", "min: %1 poza zakresem %2")
                      .arg(channel.minimum)
                      .arg(range());
        if (outside(channel.maximum))
            return section
                + QCoreApplication::translate("RobotProfile", "max: %1 poza zakresem %2")
                      .arg(channel.maximum)
                      .arg(range());
        if (channel.minimum > channel.maximum)
            return section
                + QCoreApplication::translate("RobotProfile", "min: %1 większe niż max %2")
                      .arg(channel.minimum)
                      .arg(channel.maximum);
        // The check above has made sure that min does not exceed max, so some centre can satisfy
        // this.
        if (channel.centre < channel.minimum || channel.centre > channel.maximum)
            return section
                + QCoreApplication::translate("RobotProfile", "centre: %1 poza zakresem min…max (%2…%3)")
                      .arg(channel.centre)
                      .arg(channel.minimum)
                      .arg(channel.maximum);
        // Only the size of each angle is limited. angleMin may be larger than angleMax, and
        // angleAt() then turns the joint the other way as the position grows.
        for (const auto& [key, angle] :
            { std::pair { "angleMin", channel.angleMin }, std::pair { "angleMax", channel.angleMax } }) {
            if (std::abs(angle) > PictureTemplates::LargestAngle)
                return section
                    + QCoreApplication::translate("RobotProfile", "%1: %2 poza zakresem -%3…%3")
                          .arg(QLatin1String(key))
                          .arg(angle)
                          .arg(PictureTemplates::LargestAngle);
        }
        // A channel without a joint skips these checks, so any number of channels may leave it
        // empty.
        if (!channel.joint.isEmpty()) {
            if (picture == PictureTemplate::None)
                return section
                    + QCoreApplication::translate("RobotProfile", "joint: %1 bez szablonu ([picture] template)")
                          .arg(quoted(channel.joint));
            if (!PictureTemplates::joints(picture).contains(channel.joint))
                return section
                    + QCoreApplication::translate("RobotProfile", "joint: %1 nie jest stawem szablonu %2")
                          .arg(quoted(channel.joint), PictureTemplates::key(picture));
            // Looking only at earlier channels reports a shared joint once, at the later of the
            // two: if A and C name the same joint, the message is about C and points to A.
            for (int earlier = 0; earlier < k; ++earlier) {
                if (channels[static_cast<std::size_t>(earlier)].joint == channel.joint)
                    return section
                        + QCoreApplication::translate("RobotProfile", "joint: %1 ma już kanał %2")
                              .arg(channel.joint, letter(earlier));
            }
        }
        if (channel.mirror == -1)
            continue;
        // Has to come before the channel is used as an index below.
        if (channel.mirror < 0 || channel.mirror >= ServoCount)
            return section + QCoreApplication::translate("RobotProfile", "mirror: nieznany kanał");
        // The mutual check below would let this through, because a channel that mirrors itself
        // does point back to itself.
        if (channel.mirror == k)
            return section
                + QCoreApplication::translate("RobotProfile", "mirror: kanał nie jest lustrem samego siebie");
        // Mirrors come in pairs: if A names B, B must name A. A third channel naming B is refused,
        // since B can point back to only one of them.
        if (channels[static_cast<std::size_t>(channel.mirror)].mirror != k)
            return section
                + QCoreApplication::translate(
                    "RobotProfile", "mirror: %1, a [%1] mirror nie wskazuje %2 (lustro musi być wzajemne)")
                      .arg(letter(channel.mirror), letter(k));
    }
    for (const ChannelGroup& group : groups) {
        if (group.name.isEmpty())
            return QCoreApplication::translate("RobotProfile", "[groups]: grupa bez nazwy");
        // With eight channels the valid masks are 1 to 255; 256 would mean a ninth channel.
        if (group.channels == 0 || group.channels >= (1u << ServoCount))
            return QCoreApplication::translate("RobotProfile", "[groups] %1: brak kanałów A…H").arg(group.name);
    }
    for (const NamedPose& pose : poses) {
        if (pose.name.isEmpty())
            return QCoreApplication::translate("RobotProfile", "[poses]: poza bez nazwy");
        // Poses are held to the full range, not to the channels' end stops, so a pose beyond a
        // stop is still a valid profile.
        for (std::size_t k = 0; k < ServoCount; ++k) {
            if (outside(pose.pose[k]))
                return QCoreApplication::translate("RobotProfile", "[poses] %1: %2 poza zakresem %3")
                    .arg(pose.name)
                    .arg(pose.pose[k])
                    .arg(range());
        }
    }
    return {};
}

// Starts from a default profile and overwrites what the file gives. Each section is read strictly:
// an unknown section or key, or a value that cannot be read, throws at once, so a misspelt key is
// reported and not passed over. What depends on several sections is left to fault() at the end.
RobotProfile RobotProfile::parse(const QByteArray& text, const QString& fileName)
{
    const IniText copy(text);
    // Declared after the copy, so it is destroyed first and the scratch file is still there while
    // it is in use.
    QSettings ini(copy.path(), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        refuse(fileName, QCoreApplication::translate("RobotProfile", "to nie jest plik INI"));
    RobotProfile profile;
    // Keys outside a named section, which QSettings files under [General], appear here at the
    // root.
    for (const QString& key : ini.childKeys()) {
        if (key != RobotNameKey)
            refuse(fileName, QCoreApplication::translate("RobotProfile", "%1: nieznany klucz").arg(key));
        profile.robotName = textOf(ini.value(key)).trimmed();
    }
    for (const QString& section : ini.childGroups()) {
        const QString place = QStringLiteral("[%1] ").arg(section);
        // The section's keys; a section within it is no key of ours.
        const auto keysOf = [&] {
            // The group is ended before any refusal, and the values are later read by their full
            // "section/key" path, so no open group may remain. childKeys() lists direct keys only;
            // without the look at nested groups, a key with a slash in it would be dropped
            // silently.
            ini.beginGroup(section);
            const QStringList names = ini.childKeys();
            const QStringList nested = ini.childGroups();
            ini.endGroup();
            if (!nested.isEmpty())
                refuse(fileName,
                    place + QCoreApplication::translate("RobotProfile", "%1: nieznany klucz").arg(nested.front()));
            return names;
        };
        // Stores only after a successful read. The range is not checked here but by fault(), which
        // can compare min, max and centre once all three are known.
        const auto number = [&](const QString& key, int& into) {
            const QString value = textOf(ini.value(section + QLatin1Char('/') + key));
            const std::optional<int> read = wholeNumber(value);
            if (!read)
                refuse(fileName,
                    place
                        + QCoreApplication::translate("RobotProfile", "%1: %2 nie jest liczbą całkowitą")
                              .arg(key, quoted(value)));
            into = *read;
        };
        // channelOf() accepts small letters, so the upper-case test is what makes "[a]" an unknown
        // section. "[Z]" passes that test but gets -1 from channelOf() and ends up refused as
        // well.
        const int channel = section.size() == 1 && section.front().isUpper() ? channelOf(section) : -1;
        if (channel >= 0) {
            ChannelProfile& into = profile.channels[static_cast<std::size_t>(channel)];
            const QStringList names = keysOf();
            for (const QString& key : names) {
                const QString value = textOf(ini.value(section + QLatin1Char('/') + key));
                if (key == QLatin1String("name")) {
                    into.name = value.trimmed();
                } else if (key == QLatin1String("min")) {
                    number(key, into.minimum);
                } else if (key == QLatin1String("max")) {
                    number(key, into.maximum);
                } else if (key == QLatin1String("centre")) {
                    number(key, into.centre);
                } else if (key == QLatin1String("reversed")) {
                    // text() writes true or false; 1, 0 and other letter cases are accepted too.
                    // An empty value counts as false.
                    const QString word = value.trimmed().toLower();
                    if (word == QLatin1String("true") || word == QLatin1String("1"))
                        into.reversed = true;
                    else if (word == QLatin1String("false") || word == QLatin1String("0") || word.isEmpty())
                        into.reversed = false;
                    else
                        refuse(fileName,
                            place
                                + QCoreApplication::translate("RobotProfile", "reversed: %1 nie jest true ani false")
                                      .arg(quoted(value)));
                } else if (key == QLatin1String("joint")) {
                    into.joint = value.trimmed();
                } else if (key == QLatin1String("angleMin")) {
                    number(key, into.angleMin);
                } else if (key == QLatin1String("angleMax")) {
                    number(key, into.angleMax);
                } else if (key == QLatin1String("mirror")) {
                    const QString letterText = value.trimmed();
                    // Empty means no mirror and is stored as -1, the same value channelOf() gives
                    // for a bad letter. The next test therefore looks at the text again to tell
                    // the two apart. Whether the other channel points back is settled in fault(),
                    // as its section may not have been read yet.
                    into.mirror = letterText.isEmpty() ? -1 : channelOf(letterText);
                    if (into.mirror < 0 && !letterText.isEmpty())
                        refuse(fileName,
                            place
                                + QCoreApplication::translate("RobotProfile", "mirror: nieznany kanał %1")
                                      .arg(quoted(letterText)));
                } else {
                    refuse(
                        fileName, place + QCoreApplication::translate("RobotProfile", "%1: nieznany klucz").arg(key));
                }
            }
        } else if (section == PictureSection) {
            const QStringList names = keysOf();
            for (const QString& key : names) {
                if (key != TemplateKey)
                    refuse(
                        fileName, place + QCoreApplication::translate("RobotProfile", "%1: nieznany klucz").arg(key));
                const QString value = textOf(ini.value(section + QLatin1Char('/') + key)).trimmed();
                // A channel's joint can only be judged against this template once all sections are
                // read, so that check also waits for fault().
                const std::optional<PictureTemplate> shape = PictureTemplates::fromKey(value);
                if (!shape)
                    refuse(fileName,
                        place
                            + QCoreApplication::translate(
                                "RobotProfile", "template: %1 nie jest biped, quadruped ani arm")
                                  .arg(quoted(value)));
                profile.picture = *shape;
            }
        } else if (section == GroupsSection || section == PosesSection) {
            const QStringList names = keysOf();
            for (const QString& name : names) {
                const QString value = textOf(ini.value(section + QLatin1Char('/') + name)).trimmed();
                if (section == GroupsSection) {
                    ChannelGroup group { name.trimmed(), 0 };
                    for (const QChar c : value) {
                        const int k = channelOf(QString(c));
                        // Commas and blanks may separate the letters but are not required: "A, C"
                        // and "AC" both give 1 | 4 = 5.
                        if (k < 0 && (c == QLatin1Char(',') || c.isSpace()))
                            continue;
                        if (k < 0)
                            refuse(fileName,
                                place
                                    + QCoreApplication::translate("RobotProfile", "%1: nieznany kanał %2")
                                          .arg(name, quoted(QString(c))));
                        // A letter given twice sets the same bit again and changes nothing. A
                        // value without letters leaves the mask at 0, which fault() refuses.
                        group.channels |= 1u << k;
                    }
                    profile.groups.append(group);
                } else {
                    const QStringList parts = value.split(QLatin1Char(','));
                    // split() keeps empty parts, so an empty value yields one part and is refused
                    // here, while seven numbers and a trailing comma yield eight parts and fail on
                    // the blank one below.
                    if (parts.size() != ServoCount)
                        refuse(fileName,
                            place
                                + QCoreApplication::translate("RobotProfile", "%1: %2 pozycji zamiast %3")
                                      .arg(name)
                                      .arg(parts.size())
                                      .arg(ServoCount));
                    NamedPose pose { name.trimmed(), {} };
                    for (std::size_t k = 0; k < ServoCount; ++k) {
                        const std::optional<int> read = wholeNumber(parts[static_cast<qsizetype>(k)]);
                        if (!read)
                            refuse(fileName,
                                place
                                    + QCoreApplication::translate("RobotProfile", "%1: %2 nie jest liczbą całkowitą")
                                          .arg(name, quoted(parts[static_cast<qsizetype>(k)].trimmed())));
                        // Has to be checked before the cast to 16 bits: 65546 would wrap to 10 and
                        // then look like a valid position to fault().
                        if (*read < 0 || *read > ServoLimits::HighestPosition)
                            refuse(fileName,
                                place
                                    + QCoreApplication::translate("RobotProfile", "%1: %2 poza zakresem %3")
                                          .arg(name)
                                          .arg(*read)
                                          .arg(range()));
                        pose.pose[k] = static_cast<std::uint16_t>(*read);
                    }
                    profile.poses.append(pose);
                }
            }
        } else {
            refuse(fileName, QCoreApplication::translate("RobotProfile", "[%1]: nieznana sekcja").arg(section));
        }
    }
    // Everything returned from here has passed fault(), so callers get mirrors that are mutual and
    // joints that belong to the template.
    if (const QString why = profile.fault(); !why.isEmpty())
        refuse(fileName, why);
    return profile;
}

// Turns a failed file read into a RunError, so callers have one error type for both reading and
// parsing. parse() is called outside the try block, and its own message reaches the caller
// unchanged. Messages show the file's name without its folder.
RobotProfile RobotProfile::read(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = SafeFileWriter::readOwnFile(path, MaxFileSize);
    } catch (const InOutError& failure) {
        // The reason may come back empty; the exception's own text then stands in, so that the
        // message does not end without a cause.
        const std::string reason = FileErrorText::reason(failure, path);
        throw RunError(QCoreApplication::translate("RobotProfile", "Profil robota „%1” nie wczytany: %2")
                           .arg(QFileInfo(path).fileName(),
                               QString::fromStdString(reason.empty() ? std::string(failure.what()) : reason))
                           .toStdString());
    }
    return parse(bytes, QFileInfo(path).fileName());
}

// Has QSettings write the profile to a scratch file and returns the bytes of that file, which
// keeps the escaping the same as what parse() reads back. fault() is not consulted, so a caller
// that needs a readable file has to check the profile first.
QByteArray RobotProfile::text() const
{
    const IniText copy({});
    {
        // The inner block ends the life of this object before the file is read below. QSettings
        // writes its changes out in its destructor; without the block the file would still be
        // empty at that point.
        QSettings ini(copy.path(), QSettings::IniFormat);
        ini.setValue(RobotNameKey, robotName);
        for (int k = 0; k < ServoCount; ++k) {
            const ChannelProfile& channel = channels[static_cast<std::size_t>(k)];
            ini.beginGroup(QString(letter(k)));
            ini.setValue(QStringLiteral("name"), channel.name);
            ini.setValue(QStringLiteral("min"), channel.minimum);
            ini.setValue(QStringLiteral("max"), channel.maximum);
            ini.setValue(QStringLiteral("centre"), channel.centre);
            ini.setValue(QStringLiteral("reversed"), channel.reversed);
            // -1 is written as an empty value, which parse() turns back into -1.
            ini.setValue(QStringLiteral("mirror"), channel.mirror >= 0 ? QString(letter(channel.mirror)) : QString());
            // A profile without a picture keeps the keys it always had.
            if (!channel.joint.isEmpty() || channel.angleMin != PictureTemplates::DefaultAngleMin
                || channel.angleMax != PictureTemplates::DefaultAngleMax) {
                // The three keys go together: a channel with no joint but a changed angle gets all
                // of them, the joint empty. Where they are left out, parse() falls back to the
                // same defaults, so nothing is lost.
                ini.setValue(QStringLiteral("joint"), channel.joint);
                ini.setValue(QStringLiteral("angleMin"), channel.angleMin);
                ini.setValue(QStringLiteral("angleMax"), channel.angleMax);
            }
            ini.endGroup();
        }
        if (picture != PictureTemplate::None)
            ini.setValue(PictureSection + QLatin1Char('/') + TemplateKey, PictureTemplates::key(picture));
        ini.beginGroup(GroupsSection);
        // Without groups nothing is set, and the file gets no [groups] section; the same holds for
        // the poses below.
        for (const ChannelGroup& group : groups)
            ini.setValue(group.name, letters(group.channels));
        ini.endGroup();
        ini.beginGroup(PosesSection);
        for (const NamedPose& pose : poses) {
            QStringList numbers;
            for (const std::uint16_t position : pose.pose)
                numbers << QString::number(position);
            // QSettings writes a string list as values separated by commas, and textOf() joins it
            // back into one text when parse() reads it.
            ini.setValue(pose.name, numbers);
        }
        ini.endGroup();
    }
    QFile file(copy.path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file error passes to the caller as InOutError; unlike read(), this does not turn it into a
// RunError.
void RobotProfile::write(const QString& path) const
{
    SafeFileWriter::writeFile(path, text());
}

// Only builds the path; the folder is not created here.
QString RobotProfile::folder(const QString& configFolder)
{
    return configFolder + QStringLiteral("/Kinetar/roboty");
}

QString RobotProfile::unusedPath(const QString& folder, const QString& stem)
{
    QString name = stem + QStringLiteral(".ini");
    // Counting starts at 2 because the plain name stands for the first. With robot.ini and
    // robot-2.ini present the result is robot-3.ini. No file is created, so two calls without a
    // write in between return the same path.
    for (int number = 2; QFileInfo::exists(folder + QLatin1Char('/') + name); ++number)
        name = QStringLiteral("%1-%2.ini").arg(stem).arg(number);
    return folder + QLatin1Char('/') + name;
}
