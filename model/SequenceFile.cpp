#include "model/SequenceFile.h"

#include "model/NativeName.h"
#include "model/RunError.h"
#include "model/SafeFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Closes the descriptor on every way out of the reader.
class ReadDescriptor {
public:
    // Opens fileName only if it is a regular file. Opening anything else can
    // do harm: a serial device raises DTR (which resets many robot boards), a
    // terminal may become the program's controlling terminal (and hanging it
    // up would end the program with the unsaved sequence), a FIFO's writer is
    // let go. So the name is checked first, and the descriptor again, in case
    // the name was pointed elsewhere in between.
    explicit ReadDescriptor(const QString& fileName)
    {
        const QByteArray path = NativeName::encode(fileName);
        struct stat named { };
        if (::stat(path.constData(), &named) != 0)
            throw InOutError::fromErrno(errno);
        if (!S_ISREG(named.st_mode))
            throw InOutError(InOutError::NotRegularFile);
        // Read-only, so a read-only file loads; no controlling terminal and
        // no waiting, whatever the name leads to by now.
        m_fd = ::open(path.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            throw InOutError::fromErrno(errno);
        struct stat opened { };
        if (::fstat(m_fd, &opened) != 0) {
            const int error = errno;
            ::close(m_fd);
            throw InOutError::fromErrno(error);
        }
        if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
            ::close(m_fd);
            throw InOutError(S_ISREG(opened.st_mode) ? InOutError::FileChanged : InOutError::NotRegularFile);
        }
    }
    ~ReadDescriptor() { ::close(m_fd); }
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// The whole file, or one byte more than the table can hold: enough to know
// that it does not fit without reading a huge file into memory.
QByteArray readAtMost(const QString& fileName, qsizetype limit)
{
    const ReadDescriptor file(fileName);
    QByteArray bytes(limit, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < limit) {
        const ssize_t got = ::read(file.fd(), bytes.data() + filled, static_cast<size_t>(limit - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw InOutError::fromErrno(errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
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
    const QByteArray bytes = readAtMost(fileName, MaxFileSize + 1);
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
