// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DirectoryListing.h"
#include "model/DirectoryListingCursor.h"
#include "model/DirectoryListingReader.h"
#include "model/NativeName.h"
#include "support/OtherUser.h"
#include "support/PlantedFifo.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

protected:
    // ASSERT_EQ returns from the function it stands in, which must return void, so it cannot be
    // used in the constructor itself.
    template <typename Maker> void make(const char* name, Maker maker)
    {
        const QByteArray path = m_root + '/' + name;
        ASSERT_EQ(maker(path), 0) << name << ": " << std::strerror(errno);
    }

private:
    QTemporaryDir m_dir;

protected:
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

// ----- Reading a slice at a time, and on a thread of its own.

// A folder read a few entries at a time gives what one reading at once
// gives, name for name and in the same order.
TEST_F(DirectoryListingTest, ReadInSlicesGivesWhatOneReadingGives)
{
    struct Case {
        Kind kind;
        QByteArrayList patterns;
    };
    const Case cases[] = { { Kind::RegularFiles, {} }, { Kind::RegularFiles, { "*.SEQ" } },
        { Kind::RegularFiles, { "*.txt", "read*" } }, { Kind::Directories, {} } };
    for (const Case& c : cases) {
        const QStringList atOnce = DirectoryListing::read(dir(), c.kind, c.patterns);
        ASSERT_FALSE(atOnce.isEmpty());
        for (const int slice : { 1, 2, 3, 5 }) {
            DirectoryListingCursor cursor(dir(), c.kind, c.patterns);
            QStringList names;
            int slices = 0;
            while (cursor.readSome(names, slice))
                ++slices;
            EXPECT_EQ(names, atOnce) << "slices of " << slice << ", patterns " << c.patterns.join(' ').constData();
            EXPECT_GE(slices, 11 / slice) << "the whole folder came in one slice";
        }
    }
}

// Names held as the lists hold them, sorted as they were sorted when read at
// once: ignoring case (the file list) or by the characters (the directory
// list), one name before another of the same letters in another case.
QStringList sortedAtOnce(QStringList names, SortedNames::Order order)
{
    if (order == SortedNames::Order::ByName) {
        std::sort(names.begin(), names.end());
        return names;
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a.toCaseFolded(), b.toCaseFolded());
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

// What a reader delivers: every part in turn, and the end.
struct Delivered {
    std::vector<QStringList> parts;
    bool finished = false;
    QStringList longest;
};

void collectParts(DirectoryListingReader& reader, Delivered& delivered)
{
    QObject::connect(&reader, &DirectoryListingReader::grown, &reader,
        [&reader, &delivered] { delivered.parts.push_back(reader.names().names()); });
    QObject::connect(
        &reader, &DirectoryListingReader::finished, &reader, [&reader, &delivered](const QStringList& longest) {
            delivered.parts.push_back(reader.names().names());
            delivered.finished = true;
            delivered.longest = longest;
        });
}

bool untilFinished(DirectoryListingReader& reader)
{
    return QTest::qWaitFor([&] { return !reader.isReading(); }, 20000);
}

// A folder big enough to come in several parts: names in both cases, some
// that differ only in case, some that are not UTF-8, and links.
class ManyNamesTest : public DirectoryListingTest {
protected:
    ManyNamesTest()
    {
        make("many", [](const QByteArray& p) { return ::mkdir(p.constData(), 0755); });
        for (int i = 0; i < Count; ++i) {
            const QByteArray path = pathOf(i);
            if (i % 11 == 0)
                EXPECT_EQ(::mkdir(path.constData(), 0755), 0);
            else if (i % 13 == 0)
                EXPECT_EQ(::symlink("../a.seq", path.constData()), 0);
            else
                EXPECT_EQ(::close(::open(path.constData(), O_CREAT | O_WRONLY, 0644)), 0);
        }
    }
    ~ManyNamesTest() override
    {
        for (int i = 2; i < Count; i += 3) {
            if (i % 11 == 0)
                ::rmdir(pathOf(i).constData());
            else
                ::unlink(pathOf(i).constData());
        }
    }

    // Ruch-0, ruch-0 (the same but for case), \xB3uk-0 (not UTF-8), Ruch-1, ...
    QByteArray pathOf(int i) const
    {
        const char* lead = i % 3 == 0 ? "Ruch-" : i % 3 == 1 ? "ruch-" : "\xB3uk-";
        return m_root + "/many/" + lead + QByteArray::number(i / 3) + (i % 7 == 0 ? ".SEQ" : "");
    }
    QString many() const { return dir() + QStringLiteral("/many"); }

    static constexpr int Count = 1500;
};

// The list grows in order: every part holds the one before and is sorted,
// and the last is what one reading at once, sorted, gives.
TEST_F(ManyNamesTest, AReadingGrowsInOrderToWhatOneReadingAtOnceGives)
{
    struct Case {
        Kind kind;
        SortedNames::Order order;
        QByteArrayList patterns;
    };
    const Case cases[] = { { Kind::RegularFiles, SortedNames::Order::IgnoringCase, {} },
        { Kind::RegularFiles, SortedNames::Order::IgnoringCase, { "*.seq" } },
        { Kind::Directories, SortedNames::Order::ByName, {} } };
    for (const Case& c : cases) {
        DirectoryListingReader reader(c.kind, c.order, 10);
        Delivered delivered;
        collectParts(reader, delivered);
        reader.start(many(), c.patterns);
        EXPECT_TRUE(reader.isReading());
        ASSERT_TRUE(untilFinished(reader));
        ASSERT_TRUE(delivered.finished);

        const QStringList atOnce = sortedAtOnce(DirectoryListing::read(many(), c.kind, c.patterns), c.order);
        ASSERT_GT(atOnce.size(), 100);
        EXPECT_EQ(reader.names().names(), atOnce);
        EXPECT_GE(delivered.parts.size(), 2u) << "came at once";
        QStringList before;
        for (const QStringList& part : delivered.parts) {
            EXPECT_EQ(part, sortedAtOnce(part, c.order));
            const QSet<QString> now(part.begin(), part.end());
            EXPECT_TRUE(
                std::all_of(before.begin(), before.end(), [&](const QString& name) { return now.contains(name); }));
            before = part;
        }
        EXPECT_EQ(delivered.longest, SortedNames::longest(atOnce, 10));
    }
}

// Another reading, cancel() and the reader's end drop the reading under way:
// nothing of it arrives afterwards.
TEST_F(ManyNamesTest, ADroppedReadingLeavesNothing)
{
    const QStringList small
        = sortedAtOnce(DirectoryListing::read(dir(), Kind::RegularFiles), SortedNames::Order::IgnoringCase);
    DirectoryListingReader reader(Kind::RegularFiles, SortedNames::Order::IgnoringCase, 10);
    Delivered delivered;
    collectParts(reader, delivered);

    reader.start(many());
    // Its first part is posted meanwhile, and still comes through the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reader.start(dir());
    ASSERT_TRUE(untilFinished(reader));
    EXPECT_EQ(reader.names().names(), small);
    for (const QStringList& part : delivered.parts)
        EXPECT_TRUE(std::all_of(part.begin(), part.end(), [&](const QString& name) { return small.contains(name); }));

    // Whatever the dropped reading had posted came before the end of the
    // next one; after cancel() nothing comes at all.
    reader.start(many());
    QTest::qWait(1);
    reader.cancel();
    EXPECT_FALSE(reader.isReading());
    delivered = {};
    reader.start(dir());
    reader.cancel();
    QTest::qWait(200);
    EXPECT_TRUE(delivered.parts.empty());
    EXPECT_FALSE(delivered.finished);

    // A reader that goes while its reading runs.
    auto going = std::make_unique<DirectoryListingReader>(Kind::Directories, SortedNames::Order::ByName, 10);
    going->start(many());
    going.reset();
    QTest::qWait(50);
}

// Where a folder is expected: nothing to read gives no names, at once, and
// a FIFO is not opened (which would wait for a writer).
TEST_F(DirectoryListingTest, WhatIsNoReadableFolderGivesNoNamesAndNoWait)
{
    PlantedFifo fifo(dir() + QStringLiteral("/rura"));
    ASSERT_TRUE(fifo.created());
    const QString places[] = { dir() + QStringLiteral("/rura"), QStringLiteral("/dev/null"),
        dir() + QStringLiteral("/README"), QStringLiteral("/nonexistent/kinetar"), QString() };
    for (const QString& place : places) {
        DirectoryListingReader reader(Kind::RegularFiles, SortedNames::Order::IgnoringCase, 10);
        Delivered delivered;
        collectParts(reader, delivered);
        reader.start(place);
        ASSERT_TRUE(untilFinished(reader)) << place.toStdString();
        EXPECT_TRUE(delivered.finished);
        EXPECT_TRUE(reader.names().names().isEmpty()) << place.toStdString();
        EXPECT_TRUE(DirectoryListing::read(place, Kind::RegularFiles).isEmpty()) << place.toStdString();
    }
    EXPECT_FALSE(fifo.readerWasStuck());
}

// A folder the user may enter but not read gives no names.
TEST_F(DirectoryListingTest, AFolderThatMayNotBeReadGivesNoNames)
{
    if (!canRunAsOtherUser())
        GTEST_SKIP() << "needs root to act as another user";
    make("zamkniety", [](const QByteArray& p) { return ::mkdir(p.constData(), 0311); });
    make("zamkniety/taniec.seq",
        [](const QByteArray& p) { return ::close(::open(p.constData(), O_CREAT | O_WRONLY, 0644)); });
    ASSERT_EQ(::chmod(m_root.constData(), 0755), 0);
    const QString folder = dir() + QStringLiteral("/zamkniety");
    EXPECT_EQ(runAsOtherUser([&] {
        QStringList names;
        DirectoryListingCursor cursor(folder, Kind::RegularFiles);
        while (cursor.readSome(names, 2)) { }
        return std::to_string(names.size()) + " "
            + std::to_string(DirectoryListing::read(folder, Kind::RegularFiles).size());
    }),
        "0 0");
    EXPECT_EQ(DirectoryListing::read(folder, Kind::RegularFiles), QStringList { "taniec.seq" }) << "root reads it";
}

} // namespace
