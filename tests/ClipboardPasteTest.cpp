// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/StepsCsv.h"
#include "support/ClipboardOwner.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "support/VirtualDisplay.h"
#include "ui/sequenceview/ClipboardReader.h"
#include "ui/sequenceview/SequenceView.h"
#include "ui/sequenceview/StepListModel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

extern VirtualDisplay* theVirtualDisplay;

namespace {

// A paste of another X program's clipboard text: its size is asked for
// before the text is read, a text larger than a full table's is refused
// without being fetched, and an owner that never answers is given up.
class ClipboardPaste : public ProgramFixture {
protected:
    void SetUp() override
    {
        if (!theVirtualDisplay->ready())
            GTEST_SKIP() << theVirtualDisplay->reason().toStdString();
        loadTable(editor, tableOf({ { 10, 2 }, { 20, 3 } })); // rows A: 0 10 20
        openSequenceView();
    }

    // "Wklej za" on the last row, and the window's events until the text
    // has come: the rows grow, or the status bar reads `refusal`. (The
    // robot's search speaks in the status bar too, at its own time.)
    void pasteAfterTheLast(const QString& refusal = {})
    {
        view.stepList->setCurrentIndex(view.steps->index(view.steps->rowCount() - 1, 0));
        const int rows = editor.document().rowCount();
        view.wklejZa->trigger();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return refusal.isEmpty() ? editor.document().rowCount() != rows
                                         : editor.text(EditorText::Status) == refusal;
            },
            5000));
    }

    static QByteArray display() { return theVirtualDisplay->name().toLatin1(); }

    SequenceView& view = windows.sequenceView;
};

QByteArray stepsText(int count)
{
    StepTable table;
    for (int row = 0; row < count; ++row)
        table.Steps[static_cast<std::size_t>(row)] = { { static_cast<std::uint16_t>(300 + row) }, 5 };
    return StepsCsv::encode(table, count);
}

struct OwnerCase {
    const char* name;
    ClipboardOwner::Answer answer;
};

class ClipboardPasteFrom : public ClipboardPaste, public ::testing::WithParamInterface<OwnerCase> { };

// A small text, whole or in pieces, is pasted as the steps it holds.
TEST_P(ClipboardPasteFrom, ASmallTextIsPasted)
{
    ClipboardOwner owner(display(), stepsText(2), GetParam().answer);
    ASSERT_TRUE(owner.owns());
    pasteAfterTheLast();
    ASSERT_EQ(editor.document().rowCount(), 5);
    EXPECT_EQ(editor.step(3).Servo[0], 300);
    EXPECT_EQ(editor.step(4).Servo[0], 301);
}

// A text larger than a full table's is refused with the reason, changing
// nothing; sent in pieces, not one piece of it is fetched.
TEST_P(ClipboardPasteFrom, ATextLargerThanAFullTableIsRefusedBeforeItIsRead)
{
    const QByteArray huge = GetParam().answer == ClipboardOwner::Answer::InPieces
        ? QByteArray(5 * 1024 * 1024, '1')
        : QByteArray(SequenceView::PasteLimit + 1, '1');
    ClipboardOwner owner(display(), huge, GetParam().answer);
    ASSERT_TRUE(owner.owns());
    pasteAfterTheLast(ClipboardReader::TooLargeText.arg(70));
    EXPECT_EQ(editor.document().rowCount(), 3);
    if (GetParam().answer == ClipboardOwner::Answer::InPieces) {
        EXPECT_EQ(owner.bytesSent(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, ClipboardPasteFrom,
    ::testing::Values(OwnerCase { "Whole", ClipboardOwner::Answer::Whole },
        OwnerCase { "InPieces", ClipboardOwner::Answer::InPieces }),
    [](const ::testing::TestParamInfo<OwnerCase>& info) { return info.param.name; });

// A full table's text, the longest a paste takes, is within the limit.
TEST_F(ClipboardPaste, AFullTablesTextFitsTheLimit)
{
    EXPECT_LE(StepsCsv::encode(extremeTable(), StepCapacity).size(), SequenceView::PasteLimit);
}

// An owner that never answers is given up, and the window goes on meanwhile.
TEST_F(ClipboardPaste, AnOwnerThatNeverAnswersIsGivenUp)
{
    ClipboardOwner owner(display(), stepsText(2), ClipboardOwner::Answer::Never);
    ASSERT_TRUE(owner.owns());
    view.wklej->trigger();
    // The window's thread is free while the paste waits.
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, 500));
    EXPECT_NE(editor.text(EditorText::Status), ClipboardReader::NoAnswerText);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return editor.text(EditorText::Status) == ClipboardReader::NoAnswerText; }, 5000));
    EXPECT_EQ(editor.document().rowCount(), 3);
}

// Text this program copied is taken at once, as Qt holds it.
TEST_F(ClipboardPaste, OwnTextIsPastedAtOnce)
{
    QGuiApplication::clipboard()->setText(QString::fromLatin1(stepsText(1)));
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->ownsClipboard(); }, 5000));
    view.stepList->setCurrentIndex(view.steps->index(0, 0));
    view.wklej->trigger();
    EXPECT_EQ(editor.document().rowCount(), 4);
    EXPECT_EQ(editor.step(0).Servo[0], 300);
}

} // namespace
