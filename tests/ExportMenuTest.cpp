// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SequenceExport.h"
#include "model/FirmwareHeader.h"
#include "model/SequenceFile.h"
#include "model/StepsCsv.h"
#include "support/BoxAnswer.h"
#include "support/ErrorRecorder.h"
#include "support/FileContents.h"
#include "support/FileDialogAnswer.h"
#include "support/InTemporaryDirectory.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/filedialogs/ExportImportDialog.h"
#include "ui/filedialogs/Unit3.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/shared/AutoLabel.h"

#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/QtTranslation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <sys/stat.h>

namespace {

class ExportMenu : public InTemporaryDirectory, public ProgramFixture { };

// The texts of a list of the dialog, top to bottom.
QStringList shownRows(const ExportImportDialog& dialog, const char* list)
{
    const auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(list));
    QStringList rows;
    for (int row = 0; view && row < view->model()->rowCount(); ++row)
        rows.append(view->model()->index(row, 0).data().toString().trimmed()); // the folders indented
    return rows;
}

TEST_F(ExportMenu, ZbiorListsExportAndImportBeforeASeparatorAndKoniec)
{
    QStringList items;
    for (const QAction* action : main.zbir1->actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items,
        (QStringList { "&Nowy", "&Otwórz", "&Zapisz", "Za&pisz jako", "&Eksportuj…", "&Importuj…", "-", "&Koniec" }));
    // Ties the texts to the very actions that the other tests trigger; counted from zero, export
    // and import are entries 4 and 5.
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
    // Its names come from the sequence's name, as `kinetar export` has them from the file's.
    EXPECT_TRUE(
        readAll(path(QStringLiteral("taniec.h"))).contains("const uint16_t sekwencja_positions[SEKWENCJA_STEP_COUNT]"));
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
    // The format's extension is added to the typed name and does not replace its ending:
    // "taniec.seq" becomes "taniec.seq.csv".
    const QString target = path(QStringLiteral("taniec.seq.csv"));
    writeAll(target, "stary");
    {
        // The inner block ends these two helpers before the second round sets up its own answers.
        BoxAnswer keep(QStringLiteral("Anuluj"));
        FileDialogAnswer answer(QStringLiteral("taniec.seq"));
        main.eksportuj1->trigger();
        ASSERT_TRUE(answer.asked());
        ASSERT_TRUE(keep.asked());
        EXPECT_EQ(keep.text(), QString::fromUtf8("Plik „taniec.seq.csv” już istnieje. Zastąpić go?"));
        // Refusing starts no export, so the old content can be read at once without waiting.
        EXPECT_FALSE(main.isExporting());
        EXPECT_EQ(readAll(target), "stary");
    }
    BoxAnswer replace(QString::fromUtf8("Zastąp"));
    FileDialogAnswer answer(QStringLiteral("taniec.seq"));
    main.eksportuj1->trigger();
    ASSERT_TRUE(replace.asked());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main.isExporting(); }, 30'000));
    // Nothing was recorded in this editor, so its table is written as the single step 0.
    EXPECT_EQ(readAll(target), StepsCsv::encode(editor.table(), 1));
}

TEST_F(ExportMenu, ImportTakesTheFileChosenAndCanBeUndone)
{
    const StepTable table = tableOf({ { 100, 2 }, { 200, 3 }, { 300, 4 } });
    // Three entries fill steps 1 to 3, and with step 0 that makes the count of 4.
    writeAll(path(QStringLiteral("taniec.csv")), StepsCsv::encode(table, 4));
    FileDialogAnswer answer(QStringLiteral("taniec.csv"));
    main.importuj1->trigger();
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(answer.title(), "Importuj");
    // The label shows the number of the last step, 3, and not the count of 4 steps.
    EXPECT_EQ(main.Label16->caption(), "3");
    EXPECT_EQ(main.Label14->caption(), "taniec.csv");
    EXPECT_EQ(editor.step(3).Servo[0], 300);
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: import taniec.csv");
    EXPECT_TRUE(editor.isModified());

    // The whole import is one undo entry: a single undo takes back the steps, the name in the
    // label and the modified state.
    main.cofnij1->trigger();
    EXPECT_EQ(main.Label16->caption(), "0");
    EXPECT_EQ(main.Label14->caption(), " nowy ");
    EXPECT_EQ(editor.step(3).Servo[0], 0);
    EXPECT_FALSE(editor.isModified());
}

// "Zapisz" after an import proposes the table's name as a .seq file; undoing
// the import brings back the name before it, and a file opened under a
// table's name keeps the rule of opened files.
TEST_F(ExportMenu, ZapiszAfterAnImportProposesItsNameWithTheSeqExtension)
{
    const auto proposed = [this] {
        main.zapisz1->trigger();
        const QString text = windows.Form3.Edit1->text();
        windows.Form3.close();
        return text;
    };
    const StepTable table = tableOf({ { 100, 2 }, { 200, 3 } });
    writeAll(path(QStringLiteral("taniec_edit.csv")), StepsCsv::encode(table, 2));
    writeAll(path(QStringLiteral("wersja.seq.csv")), StepsCsv::encode(table, 2));
    for (const auto& [file, name] :
        { std::pair { "taniec_edit.csv", "taniec_edit.seq" }, std::pair { "wersja.seq.csv", "wersja.seq" } }) {
        FileDialogAnswer answer(QString::fromUtf8(file));
        main.importuj1->trigger();
        ASSERT_TRUE(answer.asked());
        EXPECT_EQ(proposed(), QString::fromUtf8(name)) << file;
        main.cofnij1->trigger();
        EXPECT_EQ(proposed(), QStringLiteral(" nowy .seq")) << file;
        main.ponw1->trigger();
        EXPECT_EQ(proposed(), QString::fromUtf8(name)) << file;
        main.cofnij1->trigger();
    }

    SequenceFile::save(path(QStringLiteral("kroki.csv")), table);
    core.history.load(path(QStringLiteral("kroki.csv")));
    EXPECT_EQ(proposed(), QStringLiteral("kroki.csv.seq"));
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
    // A refused import leaves no undo entry behind either.
    EXPECT_FALSE(main.cofnij1->isEnabled());
}

// The export dialog speaks Polish as the program does, its replace question
// too, and its list shows the folder's names whole.
TEST_F(ExportMenu, TheDialogSpeaksPolishAndShowsNamesWhole)
{
    // For the name box's own menu, which is Qt's.
    QTranslator* polish = QtTranslation::installPolish(*QCoreApplication::instance());
    ASSERT_NE(polish, nullptr) << "no " << QtTranslation::PolishFile << ".qm: install qt6-translations-l10n";
    const auto english = qScopeGuard([polish] {
        QCoreApplication::removeTranslator(polish);
        delete polish;
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const QString longName = QString::fromUtf8("układ_taneczny_z_bardzo_długą_nazwą_na_próbę.csv");
    writeAll(path(longName), "stary");
    writeAll(path(QStringLiteral("duzy.csv")), "stary");
    ASSERT_TRUE(QDir(here()).mkdir(QStringLiteral("folder")));

    QStringList labels, buttons, menu, files, folders;
    int nameWidth = 0, rowWidth = 0;
    FileDialogAnswer answer(QStringLiteral("duzy.csv"));
    answer.lookWhenShown([&](ExportImportDialog& dialog) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isReading(); }));
        for (const char* name : { "lookInLabel", "fileNameLabel", "fileTypeLabel" })
            labels.append(dialog.findChild<QLabel*>(QLatin1String(name))->text());
        for (const QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
            buttons.append(button->text());
        const std::unique_ptr<QMenu> contextMenu(
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->createStandardContextMenu());
        for (const QAction* action : contextMenu->actions()) {
            if (!action->isSeparator())
                menu.append(action->text().section(QLatin1Char('\t'), 0, 0));
        }
        files = shownRows(dialog, "fileList");
        folders = shownRows(dialog, "directoryList");
        const auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("fileList"));
        const QModelIndex longRow = list->model()->index(int(files.indexOf(longName)), 0);
        nameWidth = list->fontMetrics().horizontalAdvance(longName);
        rowWidth = list->visualRect(longRow).width();
    });
    BoxAnswer replace(QStringLiteral("&Tak"));
    main.eksportuj1->trigger();
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(labels, (QStringList { "Szukaj w:", "Nazwa &pliku:", "Pliki rodzaju:" }));
    EXPECT_EQ(buttons, (QStringList { "Zapisz", "Anuluj" }));
    EXPECT_EQ(menu,
        (QStringList { "&Cofnij", QString::fromUtf8("&Przywróć"), "W&ytnij", "S&kopiuj", "&Wklej",
            QString::fromUtf8("Usuń"), "Zaznacz wszystko" }));
    EXPECT_EQ(files, (QStringList { "duzy.csv", longName }));
    EXPECT_EQ(folders.mid(folders.size() - 1), QStringList { "folder" });
    EXPECT_GT(rowWidth, nameWidth) << "the long name is cut";

    ASSERT_TRUE(replace.asked());
    EXPECT_EQ(replace.caption(), "Eksportuj");
    EXPECT_EQ(replace.text(), QString::fromUtf8("duzy.csv już istnieje.\nCzy chcesz go zastąpić?"));
    EXPECT_EQ(replace.buttons(), (QStringList { "&Tak", "&Nie" }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main.isExporting(); }, 30'000));
    EXPECT_EQ(readAll(path(QStringLiteral("duzy.csv"))), StepsCsv::encode(editor.table(), 1));

    // The error box of the run time's errors stays as it always was.
    BoxAnswer ok(QStringLiteral("OK"));
    ErrorBoundary::showErrorBox(QStringLiteral("File not found"));
    ASSERT_TRUE(ok.asked());
    EXPECT_EQ(ok.text(), "File not found.");
    EXPECT_EQ(ok.buttons(), QStringList { "OK" });
}

// Under each filter the file list holds the files it names and nothing
// else: no folder, dot-file, FIFO or device, whatever its name; the folders
// are in the directory list. Nothing is opened to be listed (a FIFO would
// hang the reading).
TEST_F(ExportMenu, TheDialogsListTheFilesOfTheFilterAndFoldersApart)
{
    writeAll(path(QStringLiteral("instrukcja")), QByteArray("%PDF-1.4\n"));
    writeAll(path(QStringLiteral("taniec.csv")), QByteArray("Krok;A\n"));
    writeAll(path(QStringLiteral("TANIEC2.CSV")), QByteArray("Krok;A\n"));
    writeAll(path(QStringLiteral(".ukryty.csv")), QByteArray("Krok;A\n"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("kolejka.csv"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(here()).mkdir(QStringLiteral("katalog.csv")));
    struct Case {
        const char* name;
        QAction* command;
        QString filter;
        QStringList files;
    };
    const Case cases[] = {
        { "Eksportuj…, steps", main.eksportuj1, SequenceExport::filterOf(SequenceExport::Format::Steps),
            { "taniec.csv", "TANIEC2.CSV" } },
        { "Eksportuj…, header", main.eksportuj1, SequenceExport::filterOf(SequenceExport::Format::FirmwareHeader), {} },
        { "Importuj…, steps", main.importuj1, SequenceExport::filterOf(SequenceExport::Format::Steps),
            { "taniec.csv", "TANIEC2.CSV" } },
        { "Importuj…, all files", main.importuj1, QStringLiteral("Wszystkie pliki (*)"),
            { "instrukcja", "taniec.csv", "TANIEC2.CSV" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList files, folders;
        FileDialogAnswer cancel({});
        cancel.lookWhenShown([&](ExportImportDialog& dialog) {
            dialog.selectNameFilter(c.filter);
            ASSERT_EQ(dialog.selectedNameFilter(), c.filter);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isReading(); }, 5000));
            files = shownRows(dialog, "fileList");
            folders = shownRows(dialog, "directoryList");
        });
        c.command->trigger();
        ASSERT_TRUE(cancel.asked());
        EXPECT_EQ(files, c.files);
        EXPECT_TRUE(folders.endsWith(QStringLiteral("katalog.csv"))) << folders.join(u' ').toStdString();
    }
}

// Each showing gives the name box the keys with its name selected, and Tab
// reaches every control from there; choosing
// another format changes the name's extension; a folder's name enters the
// folder, and a name without an extension there gets the format's. When the
// dialog closes, the program is where it was, for the open and save-as
// dialogs' names without a path.
TEST_F(ExportMenu, ExportFollowsTheFormatAndFoldersAndLeavesTheProgramWhereItWas)
{
    ASSERT_TRUE(QDir(here()).mkdir(QStringLiteral("katalog")));
    QStringList seen;
    FileDialogAnswer answer(QStringLiteral("taniec"));
    answer.lookWhenShown([&](ExportImportDialog& dialog) {
        auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        seen << (dialog.focusWidget() == nameBox ? "keys in the name box" : "keys elsewhere")
             << nameBox->selectedText();
        // Tab reaches every control and comes back.
        QStringList reached;
        for (int press = 0; press < 7 && QApplication::focusWidget(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        seen << reached.join(u' ');
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QTest::keyClick(types, Qt::Key_Down);
        QTest::keyClick(types, Qt::Key_Down);
        seen << nameBox->text();
        nameBox->clear();
        QTest::keyClicks(nameBox, QStringLiteral("katalog"));
        QTest::keyClick(nameBox, Qt::Key_Return);
        seen << dialog.directory().dirName() << nameBox->text();
        seen << (dialog.isVisible() ? "still up" : "closed");
    });
    main.eksportuj1->trigger();
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(seen,
        (QStringList { "keys in the name box", "nowy.csv",
            "fileTypeCombo acceptButton cancelButton driveCombo directoryList fileList fileNameEdit", "nowy.h",
            "katalog", "", "still up" }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main.isExporting(); }, 30'000));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("katalog/taniec.h"))));
    EXPECT_EQ(QDir::currentPath(), here());
}

// The import takes only a file that exists: another name is refused, and the
// dialog stays up for the next try.
TEST_F(ExportMenu, ImportRefusesANameThatIsNoFile)
{
    writeAll(path(QStringLiteral("taniec.csv")), StepsCsv::encode(tableOf({ { 100, 2 } }), 1));
    QString told;
    bool stillUp = false;
    FileDialogAnswer answer(QStringLiteral("taniec.csv"));
    answer.lookWhenShown([&](ExportImportDialog& dialog) {
        auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        BoxAnswer ok(QStringLiteral("OK"));
        QTest::keyClicks(nameBox, QStringLiteral("brak.csv"));
        QTest::keyClick(nameBox, Qt::Key_Return);
        told = ok.text();
        stillUp = dialog.isVisible();
    });
    main.importuj1->trigger();
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(told, QString::fromUtf8("Nie ma pliku „brak.csv”."));
    EXPECT_TRUE(stillUp);
    EXPECT_EQ(main.Label14->caption(), "taniec.csv");
}

// Enter on a file of the list takes it, under its very name, bytes that
// are not UTF-8 included, though the name box shows them as U+FFFD.
TEST_F(ExportMenu, ImportTakesAPickedFileWhoseNameIsNotUtf8)
{
    const QByteArray name = QFile::encodeName(here())
        + "/ta\xff"
          "niec.csv";
    {
        std::FILE* file = std::fopen(name.constData(), "wb");
        ASSERT_NE(file, nullptr);
        const QByteArray table = StepsCsv::encode(tableOf({ { 100, 2 }, { 345, 3 } }), 3);
        ASSERT_EQ(std::fwrite(table.constData(), 1, size_t(table.size()), file), size_t(table.size()));
        std::fclose(file);
    }
    QString shown;
    QTimer::singleShot(0, [&] {
        ExportImportDialog* dialog = nullptr;
        const bool up = QTest::qWaitFor(
            [&] { return (dialog = dynamic_cast<ExportImportDialog*>(QApplication::activeModalWidget())); });
        if (!up || !QTest::qWaitFor([&] { return !dialog->isReading(); })) {
            ADD_FAILURE() << "the dialog did not come up and list its folder";
            if (dialog)
                dialog->reject();
            return;
        }
        auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("fileList"));
        list->setFocus();
        BoxAnswer refusal(QStringLiteral("OK")); // a "Nie ma pliku" box, were the name lost
        QTest::keyClick(list, Qt::Key_Return); // on the row it stands on
        shown = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Enter in the list did not take the file";
            dialog->reject();
        }
    });
    main.importuj1->trigger();
    ::unlink(name.constData()); // which the temporary folder could not remove
    EXPECT_EQ(shown, QString::fromUtf8("ta\xEF\xBF\xBDniec.csv"));
    EXPECT_EQ(editor.step(2).Servo[0], 345);
}

// Each dialog is made once and kept (a big folder is read once), yet each
// use starts as the first did: where the program is now, with the steps
// tables' filter.
TEST_F(ExportMenu, TheDialogShownAgainStartsWhereTheProgramIsWithTheStepsFilter)
{
    writeAll(path(QStringLiteral("kroki.txt")), StepsCsv::encode(tableOf({ { 100, 2 } }), 1));
    {
        FileDialogAnswer answer(QStringLiteral("kroki.txt"), QStringLiteral("Wszystkie pliki (*)"));
        main.importuj1->trigger();
        ASSERT_TRUE(answer.asked());
        ASSERT_EQ(main.Label14->caption(), "kroki.txt");
    }
    ASSERT_TRUE(QDir(here()).mkdir(QStringLiteral("inny")));
    ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("inny"))));
    BoxAnswer letGo(QStringLiteral("Nie zapisuj"));
    FileDialogAnswer again({});
    QString shownFolder;
    again.lookWhenShown([&](ExportImportDialog& dialog) { shownFolder = dialog.directory().absolutePath(); });
    main.importuj1->trigger();
    ASSERT_TRUE(again.asked());
    EXPECT_EQ(again.filterShown(), SequenceExport::filterOf(SequenceExport::Format::Steps));
    EXPECT_EQ(shownFolder, path(QStringLiteral("inny")));
    EXPECT_EQ(again.nameShown(), QString()) << "the file chosen last time is offered again";
}

} // namespace
