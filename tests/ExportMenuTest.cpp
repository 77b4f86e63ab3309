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
#include "ui/filedialogs/NameOnlyIconProvider.h"
#include "ui/filedialogs/Unit3.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/shared/AutoLabel.h"

#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/QtTranslation.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>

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
    EXPECT_FALSE(main.cofnij1->isEnabled());
}

// Qt's own file dialog speaks Polish as the program does, its replace
// question too, and its columns show their headings and values whole.
TEST_F(ExportMenu, QtsOwnDialogSpeaksPolishAndShowsItsColumnsWhole)
{
    QTranslator* polish = QtTranslation::installPolish(*QCoreApplication::instance());
    ASSERT_NE(polish, nullptr) << "no " << QtTranslation::PolishFile << ".qm: install qt6-translations-l10n";
    const auto english = qScopeGuard([polish] {
        QCoreApplication::removeTranslator(polish);
        delete polish;
    });
    // The windows hear of the change now, as the program's hear of it before any dialog is made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // The dialog as it first comes up: not with the columns that an earlier
    // one left in Qt's own settings.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    const auto usualSettings = qScopeGuard([] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    });
    // A size and a date as wide as they come.
    {
        QFile big(path(QStringLiteral("duzy.csv")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64 { 1023 } * 1024 * 1024 + 1013 * 1024)); // sparse: "1023.99 MiB"
        ASSERT_TRUE(big.setFileTime(QDateTime(QDate(2028, 12, 28), QTime(23, 58)), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QDir(here()).mkdir(QStringLiteral("folder")));

    QStringList labels, buttons, tips, headings, menu;
    FileDialogAnswer answer(QStringLiteral("duzy.csv"));
    answer.lookWhenShown([&](QFileDialog& dialog) {
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        const QAbstractItemModel* model = view->model();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return model->rowCount(view->rootIndex()) == 2
                && !model->index(1, 1, view->rootIndex()).data().toString().isEmpty();
        }));
        for (const char* name : { "lookInLabel", "fileNameLabel", "fileTypeLabel" })
            labels.append(dialog.findChild<QLabel*>(QLatin1String(name))->text());
        for (const QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
            buttons.append(button->text());
        for (const char* name : { "backButton", "forwardButton", "toParentButton", "newFolderButton" })
            tips.append(dialog.findChild<QToolButton*>(QLatin1String(name))->toolTip());
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
            headings.append(model->headerData(column, Qt::Horizontal).toString());
        const std::unique_ptr<QMenu> contextMenu(
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->createStandardContextMenu());
        for (const QAction* action : contextMenu->actions()) {
            if (!action->isSeparator())
                menu.append(action->text().section(QLatin1Char('\t'), 0, 0));
        }

        // Each column as wide as its heading and its values, and all in sight.
        const QHeaderView* header = view->header();
        for (int column = 1; column < header->count(); ++column) {
            SCOPED_TRACE(headings.value(column).toStdString());
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
            EXPECT_GE(
                header->sectionSize(column), static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column));
        }
        EXPECT_LE(header->length(), view->viewport()->width());
    });
    BoxAnswer replace(QStringLiteral("&Tak"));
    main.eksportuj1->trigger();
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(labels, (QStringList { "Szukaj w:", "Nazwa &pliku:", "Pliki rodzaju:" }));
    EXPECT_EQ(buttons, (QStringList { "Zapisz", "Anuluj" }));
    EXPECT_EQ(tips,
        (QStringList {
            QString::fromUtf8("Powrót"), "Do przodu", QString::fromUtf8("Katalog wyżej"), "Utwórz nowy katalog" }));
    EXPECT_EQ(headings, (QStringList { "Nazwa", "Rozmiar", "Rodzaj", "Data modyfikacji" }));
    EXPECT_EQ(menu,
        (QStringList { "&Cofnij", QString::fromUtf8("&Przywróć"), "W&ytnij", "S&kopiuj", "&Wklej",
            QString::fromUtf8("Usuń"), "Zaznacz wszystko" }));

    ASSERT_TRUE(replace.asked());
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

// Qt's dialog tells an entry's type and icon from its kind and name alone:
// it never reads a file to guess its type (which takes the window's thread
// some 60 us a name). A PDF without an extension is a file like any other.
TEST_F(ExportMenu, QtsOwnDialogTellsTypesWithoutReadingTheFiles)
{
    writeAll(path(QStringLiteral("instrukcja")), QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"));
    writeAll(path(QStringLiteral("taniec.csv")), QByteArray("Krok;A\n"));
    ASSERT_TRUE(QDir(here()).mkdir(QStringLiteral("folder")));
    struct Case {
        const char* name;
        QAction* command;
    };
    for (const Case& c : { Case { "Eksportuj…", main.eksportuj1 }, Case { "Importuj…", main.importuj1 } }) {
        SCOPED_TRACE(c.name);
        QStringList types;
        bool ours = false;
        FileDialogAnswer cancel({});
        cancel.lookWhenShown([&](QFileDialog& dialog) {
            ours = dynamic_cast<const NameOnlyIconProvider*>(dialog.iconProvider()) != nullptr;
            auto* model = dialog.findChild<QFileSystemModel*>();
            ASSERT_NE(model, nullptr);
            model->setNameFilters({}); // every entry listed, whatever the filter chosen
            const QModelIndex folder = model->index(here());
            ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) == 3; }, 5000));
            for (const QString name : { "folder", "instrukcja", "taniec.csv" })
                types.append(model->index(path(name), 2).data().toString());
        });
        c.command->trigger();
        ASSERT_TRUE(cancel.asked());
        EXPECT_TRUE(ours);
        EXPECT_EQ(types,
            (QStringList { QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
                QCoreApplication::translate("QAbstractFileIconProvider", "File"),
                QCoreApplication::translate("QAbstractFileIconProvider", "File") }));
    }
}

// Each of Qt's dialogs is made once and kept (a big folder is read once,
// closing writes nothing), yet each use starts as the first did: where the
// program is now, with the steps tables' filter.
TEST_F(ExportMenu, QtsDialogShownAgainStartsWhereTheProgramIsWithTheStepsFilter)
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
    again.lookWhenShown([&](QFileDialog& dialog) { shownFolder = dialog.directory().absolutePath(); });
    main.importuj1->trigger();
    ASSERT_TRUE(again.asked());
    EXPECT_EQ(again.filterShown(), SequenceExport::filterOf(SequenceExport::Format::Steps));
    EXPECT_EQ(shownFolder, path(QStringLiteral("inny")));
    EXPECT_EQ(again.nameShown(), QString()) << "the file chosen last time is offered again";
}

} // namespace
