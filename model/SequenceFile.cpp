// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SequenceFile.h"

#include "model/FileErrorText.h"
#include "model/NativeName.h"
#include "model/RegularFile.h"
#include "model/RunError.h"
#include "model/SafeFileWriter.h"
#include "model/ShowableText.h"

namespace SequenceFile {
namespace {

constexpr int ReadBeyondEndOfFile = 100;

void putLittleEndian(char* out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
}

std::uint32_t getLittleEndian(const char* in, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint32_t { static_cast<unsigned char>(in[i]) } << (8 * i);
    return value;
}

TStep decodeRecord(const char* record)
{
    TStep step {};
    for (int k = 0; k < ServoCount; ++k)
        step.Servo[k] = static_cast<std::uint16_t>(getLittleEndian(record + 2 * k, 2));
    // Two's complement: values of 2^31 and above are negative step times.
    step.Time = static_cast<std::int32_t>(getLittleEndian(record + 16, 4));
    return step;
}

} // namespace

QString withSeqExtension(const QString& typed)
{
    if (typed.contains(QStringLiteral(".seq"), Qt::CaseSensitive))
        return typed;
    return typed + QStringLiteral(".seq");
}

QString displayName(const QString& fileName)
{
    return fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

QByteArray encode(const StepTable& table, int count)
{
    QByteArray bytes(qsizetype { count } * RecordSize, Qt::Uninitialized);
    char* out = bytes.data();
    for (int index = 0; index < count; ++index, out += RecordSize) {
        const TStep& step = table.Steps[static_cast<std::size_t>(index)];
        // Field by field, so the file is little-endian whatever the host is.
        for (int k = 0; k < ServoCount; ++k)
            putLittleEndian(out + 2 * k, step.Servo[k], 2);
        putLittleEndian(out + 16, static_cast<std::uint32_t>(step.Time), 4);
    }
    return bytes;
}

void save(const QString& fileName, const StepTable& table)
{
    // The sequence is Steps[0..LastStep]; nothing outside the table is read.
    if (table.LastStep > LastStepIndex)
        throw RunError("Range check error");
    const int count = table.LastStep < 0 ? 0 : table.LastStep + 1;
    SafeFileWriter::writeFile(fileName, encode(table, count));
}

int load(const QString& fileName, StepTable& table)
{
    // One byte more than the table can hold: enough to know that a file does
    // not fit without reading a huge one into memory.
    QByteArray bytes;
    try {
        bytes = RegularFile::readAtMost(fileName, MaxFileSize + 1);
    } catch (const InOutError& failure) {
        // What is no file of data at all (a FIFO, a folder, a device, a file
        // of the kernel's) is named, in Polish; a sequence file's own
        // failures keep the run time's texts.
        if (failure.code() != InOutError::NotRegularFile && failure.code() != InOutError::KernelFile)
            throw;
        throw InOutError(failure.code(),
            QStringLiteral("„%1” nie jest plikiem sekwencji: %2")
                .arg(showableText(NativeName::shown(fileName)),
                    QString::fromStdString(FileErrorText::reason(failure, fileName)))
                .toStdString());
    }
    if (bytes.isEmpty())
        throw InOutError(InOutError::EmptyFile);
    if (bytes.size() > MaxFileSize)
        throw InOutError(InOutError::TooManySteps);
    if (bytes.size() % RecordSize != 0)
        throw InOutError(ReadBeyondEndOfFile);

    // Every check has passed and decoding cannot fail: only now does the table change.
    const int count = static_cast<int>(bytes.size() / RecordSize);
    for (int index = 0; index < count; ++index)
        table.Steps[static_cast<std::size_t>(index)]
            = decodeRecord(bytes.constData() + qsizetype { index } * RecordSize);
    return count;
}

} // namespace SequenceFile
