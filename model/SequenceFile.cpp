#include "model/SequenceFile.h"

#include "model/RunError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace SequenceFile {
namespace {

constexpr int ReadBeyondEndOfFile = 100;
constexpr int DiskFull = 101;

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
    explicit ReadDescriptor(const QString& fileName)
        // Read-only, so a read-only file loads; non-blocking, so a FIFO picked
        // in the all-files list cannot hang the window on open.
        : m_fd(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        if (m_fd < 0)
            throw InOutError::fromErrno(errno);
    }
    ~ReadDescriptor() { ::close(m_fd); }
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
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

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw InOutError::fromErrno(errno);
        }
        if (put == 0)
            throw InOutError(DiskFull); // nothing stored and no reason given
        written += put;
    }
}

// QSaveFile reports why it failed only as text; the system's number is the
// errno its failing call left behind. Where it refuses without a system call
// (a directory or an unwritable file as the target), say so in our terms.
InOutError saveFailure(int error, const QString& fileName)
{
    if (error != 0)
        return InOutError::fromErrno(error);
    return InOutError::fromErrno(QFileInfo(fileName).isDir() ? EISDIR : EACCES);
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
    const QByteArray bytes = encode(table, count);

    QSaveFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw saveFailure(errno, fileName);
    // Write and flush through the descriptor, where every failure carries the
    // system's number; the destructor removes the temporary file if we throw.
    writeAll(file.handle(), bytes);
    if (::fsync(file.handle()) != 0)
        throw InOutError::fromErrno(errno);
    errno = 0;
    if (!file.commit())
        throw saveFailure(errno, fileName);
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
