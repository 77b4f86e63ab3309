// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DirectoryListing.h"
#include "model/NativeName.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using DirectoryListing::Kind;

// Takes a copy and sorts it, so a comparison does not depend on the order in which the folder
// yields its entries. Expected lists go through it too, since the sort is case-sensitive: "B.SEQ"
// comes before "a.seq".
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// One folder holding every kind of entry the lists meet: what readdir tells
// the type of, and symbolic links, which it does not.
class DirectoryListingTest : public ::testing::Test {
protected:
    DirectoryListingTest()
        : m_root(QFile::encodeName(m_dir.path()))
    {
        // A failed open passes -1 to close, which then fails too, so make sees a non-zero result.
        make("a.seq", [](const QByteArray& p) { return ::close(::open(p.constData(), O_CREAT | O_WRONLY, 0644)); });
        make("B.SEQ", [](const QByteArray& p) { return ::close(::open(p.constData(), O_CREAT | O_WRONLY, 0644)); });
        make("README", [](const QByteArray& p) { return ::close(::open(p.constData(), O_CREAT | O_WRONLY, 0644)); });
        make(".ukryty.seq", [](const QByteArray& p) { return ::close(::open(p.constData(), O_CREAT | O_WRONLY, 0)); });
        // Byte F1 followed by an "i" is not valid UTF-8. Mode 0 grants no access, yet the tests
        // expect this file in the list: listing a name must not depend on opening the file.
        make(
            "ta\xF1iec.seq", [](const QByteArray& p) { return ::close(::open(p.constData(), O_CREAT | O_WRONLY, 0)); });
        make("katalog.seq", [](const QByteArray& p) { return ::mkdir(p.constData(), 0755); });
        make(".ukryty-katalog", [](const QByteArray& p) { return ::mkdir(p.constData(), 0755); });
        make("rura.seq", [](const QByteArray& p) { return ::mkfifo(p.constData(), 0644); });
        make("link.seq", [](const QByteArray& p) { return ::symlink("a.seq", p.constData()); });
        // symlink does not check its target, so this succeeds and leaves a dangling link, which
        // neither list may contain.
        make("martwy.seq", [](const QByteArray& p) { return ::symlink("nie-ma.seq", p.constData()); });
        make("link-katalog", [](const QByteArray& p) { return ::symlink("katalog.seq", p.constData()); });
    }
    ~DirectoryListingTest() override
    {
        // QTemporaryDir cannot remove what QDir cannot name.
        ::unlink((m_root + "/ta\xF1iec.seq").constData());
    }

    QString dir() const { return m_dir.path(); }

private:
    // ASSERT_EQ returns from the function it stands in, which must return void, so it cannot be
    // used in the constructor itself.
    template <typename Maker> void make(const char* name, Maker maker)
    {
        const QByteArray path = m_root + '/' + name;
        ASSERT_EQ(maker(path), 0) << name << ": " << std::strerror(errno);
    }

    // Declared before m_root, which is initialized from its path.
    QTemporaryDir m_dir;
    QByteArray m_root;
};

TEST_F(DirectoryListingTest, FilesAreRegularFilesAndLinksToThemWithoutDotFiles)
{
    EXPECT_EQ(sorted(DirectoryListing::read(dir(), Kind::RegularFiles)),
        sorted({ "a.seq", "B.SEQ", "README", "link.seq", NativeName::decode("ta\xF1iec.seq") }));
}

TEST_F(DirectoryListingTest, DirectoriesAreDirectoriesAndLinksToThemWithoutDotDirectories)
{
    EXPECT_EQ(sorted(DirectoryListing::read(dir(), Kind::Directories)), sorted({ "katalog.seq", "link-katalog" }));
}

// Patterns ignore case and match a name that is not UTF-8 by its bytes.
TEST_F(DirectoryListingTest, PatternsMatchIgnoringCase)
{
    // The directory katalog.seq and the FIFO rura.seq match the pattern too, but are not regular
    // files.
    const QStringList seq = { "a.seq", "B.SEQ", "link.seq", NativeName::decode("ta\xF1iec.seq") };
    EXPECT_EQ(sorted(DirectoryListing::read(dir(), Kind::RegularFiles, { "*.seq" })), sorted(seq));
    EXPECT_EQ(sorted(DirectoryListing::read(dir(), Kind::RegularFiles, { "*.SEQ" })), sorted(seq));
    // The patterns are alternatives: nothing ends in .txt, but read* finds README.
    EXPECT_EQ(
        sorted(DirectoryListing::read(dir(), Kind::RegularFiles, { "*.txt", "read*" })), QStringList { "README" });
}

TEST(DirectoryListing, AFolderThatCannotBeReadListsNothing)
{
    EXPECT_TRUE(DirectoryListing::read(QStringLiteral("/nonexistent/kinetar"), Kind::RegularFiles).isEmpty());
}

} // namespace
