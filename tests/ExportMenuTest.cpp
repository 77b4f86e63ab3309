// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/FirmwareHeader.h"
#include "model/StepsCsv.h"
#include "support/BoxAnswer.h"
#include "support/ErrorRecorder.h"
#include "support/FileContents.h"
#include "support/FileDialogAnswer.h"
#include "support/InTemporaryDirectory.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/AutoLabel.h"
#include "ui/StatusBar.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ExportMenu : public InTemporaryDirectory, public ProgramFixture {
protected:
    ExportMenu() { main.setNativeFileDialogs(false); }
};

TEST_F(ExportMenu, ZbiorListsExportAndImportBeforeASeparatorAndKoniec)
{
    QStringList items;
    for (const QAction* action : main.zbir1->actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items,
        (QStringList { "&Nowy", "&Otwórz", "&Zapisz", "Za&pisz jako", "&Eksportuj…", "&Importuj…", "-", "&Koniec" }));
    EXPECT_EQ(main.zbir1->actions().at(4), main.eksportuj1);
    EXPECT_EQ(main.zbir1->actions().at(5), main.importuj1);
}

// The dialog offers the three formats; the one chosen and the name typed
// decide the file. The item waits while the export runs.
TEST_F(ExportMenu, ExportWritesTheFormatChosenInTheDialog)
{
    loadTable(editor, tableOf({ { 100, 2 }, { 300, 1 } }));
    FileDialogAnswer answer(QStringLiteral("taniec"), QString::fromUtf8("Nagłówek C (*.h)"));
    main.eksportuj1->trigger();
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(answer.title(), "Eksportuj");
    EXPECT_EQ(answer.filters(),
        (QStringList { "Kroki, CSV (*.csv)", "Przebieg, CSV (*.csv)", QString::fromUtf8("Nagłówek C (*.h)") }));
    EXPECT_EQ(answer.filterShown(), "Kroki, CSV (*.csv)");
    EXPECT_EQ(answer.nameShown(), "sekwencja.csv");
    EXPECT_FALSE(main.eksportuj1->isEnabled()) << "the export runs on";

    ASSERT_TRUE(QTest::qWaitFor([this] { return !main.isExporting(); }, 30'000));
    EXPECT_TRUE(main.eksportuj1->isEnabled());
    EXPECT_EQ(readAll(path(QStringLiteral("taniec.h"))),
        FirmwareHeader::encode(editor.table(), 3, QStringLiteral("sekwencja.seq")));
    EXPECT_EQ(main.StatusBar1->SimpleText(), "Wyeksportowano do pliku taniec.h");

    // The next export proposes the format chosen last.
    FileDialogAnswer again({});
    main.eksportuj1->trigger();
    ASSERT_TRUE(again.asked());
    EXPECT_EQ(again.filterShown(), QString::fromUtf8("Nagłówek C (*.h)"));
    EXPECT_EQ(again.nameShown(), "sekwencja.h");
}

// A name with another extension gets the format's added: the file so named
// is one the dialog did not ask about, so it is replaced only when allowed.
TEST_F(ExportMenu, AFileTheDialogDidNotAskAboutIsReplacedOnlyWhenAllowed)
{
    const QString target = path(QStringLiteral("taniec.seq.csv"));
    writeAll(target, "stary");
    {
        BoxAnswer keep(QStringLiteral("Anuluj"));
        FileDialogAnswer answer(QStringLiteral("taniec.seq"));
        main.eksportuj1->trigger();
        ASSERT_TRUE(answer.asked());
        ASSERT_TRUE(keep.asked());
        EXPECT_EQ(keep.text(), QString::fromUtf8("Plik „taniec.seq.csv” już istnieje. Zastąpić go?"));
        EXPECT_FALSE(main.isExporting());
        EXPECT_EQ(readAll(target), "stary");
    }
    BoxAnswer replace(QString::fromUtf8("Zastąp"));
    FileDialogAnswer answer(QStringLiteral("taniec.seq"));
    main.eksportuj1->trigger();
    ASSERT_TRUE(replace.asked());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main.isExporting(); }, 30'000));
    EXPECT_EQ(readAll(target), StepsCsv::encode(editor.table(), 1));
}

TEST_F(ExportMenu, ImportTakesTheFileChosenAndCanBeUndone)
{
    const StepTable table = tableOf({ { 100, 2 }, { 200, 3 }, { 300, 4 } });
    writeAll(path(QStringLiteral("taniec.csv")), StepsCsv::encode(table, 4));
    FileDialogAnswer answer(QStringLiteral("taniec.csv"));
    main.importuj1->trigger();
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(answer.title(), "Importuj");
    EXPECT_EQ(main.Label16->caption(), "3");
    EXPECT_EQ(main.Label14->caption(), "taniec.csv");
    EXPECT_EQ(editor.step(3).Servo[0], 300);
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: import taniec.csv");
    EXPECT_TRUE(editor.isModified());

    main.cofnij1->trigger();
    EXPECT_EQ(main.Label16->caption(), "0");
    EXPECT_EQ(main.Label14->caption(), " nowy ");
    EXPECT_EQ(editor.step(3).Servo[0], 0);
    EXPECT_FALSE(editor.isModified());
}

TEST_F(ExportMenu, ARefusedImportShowsTheLineAndFieldAndChangesNothing)
{
    writeAll(path(QStringLiteral("zly.csv")), "krok;A;B;C;D;E;F;G;H;czas\r\n0;1;2;3;4;5;6;7;8;-\r\n");
    ErrorRecorder errors;
    FileDialogAnswer answer(QStringLiteral("zly.csv"));
    main.importuj1->trigger();
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(errors.messages(), QStringList { QString::fromUtf8("Wiersz 2, pole „czas”: „-” nie jest liczbą") });
    EXPECT_EQ(main.Label14->caption(), " nowy ");
    EXPECT_FALSE(main.cofnij1->isEnabled());
}

} // namespace
