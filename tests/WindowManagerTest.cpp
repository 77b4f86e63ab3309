// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileContents.h"
#include "support/ProgramFixture.h"
#include "support/VirtualDisplay.h"
#include "ui/filedialogs/DirectoryListBox.h"
#include "ui/filedialogs/ExportImportDialog.h"
#include "ui/filedialogs/FileDialog.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/sequenceview/SequenceView.h"
#include "ui/shared/AutoLabel.h"
#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/WindowPlacement.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

extern VirtualDisplay* theVirtualDisplay;

// A place on the screen in a failure message.
std::ostream& operator<<(std::ostream& out, const QRect& r)
{
    return out << r.width() << " x " << r.height() << " at " << r.x() << ", " << r.y();
}

namespace {

// Runs an X tool on the test's display and returns what it printed.
QString x11(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(5000);
    return QString::fromLatin1(process.readAllStandardOutput());
}

// The windows the window manager keeps, bottom first.
QList<WId> stackingOrder()
{
    const QString listing
        = x11(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING") });
    QList<WId> windows;
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto match = id.globalMatch(listing); match.hasNext();)
        windows.append(match.next().captured().toULongLong(nullptr, 16));
    return windows;
}

// Where the window manager has put a window's frame, as the X server
// tells it: the client's place and size with the frame's extents around it.
QRect frameOnScreen(WId window)
{
    const QString info = x11(QStringLiteral("xwininfo"), { QStringLiteral("-id"), QString::number(window) });
    const auto number = [&](const QString& label) {
        const QRegularExpression line(label + QStringLiteral(":\\s+(-?\\d+)"));
        return line.match(info).captured(1).toInt();
    };
    const QRect client(number(QStringLiteral("Absolute upper-left X")), number(QStringLiteral("Absolute upper-left Y")),
        number(QStringLiteral("Width")), number(QStringLiteral("Height")));
    const QString extents = x11(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_FRAME_EXTENTS") });
    const QRegularExpression four(QStringLiteral("(\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch sides = four.match(extents);
    const int left = sides.captured(1).toInt();
    const int right = sides.captured(2).toInt();
    const int top = sides.captured(3).toInt();
    const int bottom = sides.captured(4).toInt();
    return client.adjusted(-left, -top, right, bottom);
}

// Whether the window manager has framed the window and shows it, as the X
// server tells it: its parent is a frame, not the root, and it is viewable.
bool shownInAFrame(WId window)
{
    const QString tree
        = x11(QStringLiteral("xwininfo"), { QStringLiteral("-id"), QString::number(window), QStringLiteral("-tree") });
    const auto id = [&](const QString& label) {
        return QRegularExpression(label + QStringLiteral(" window id: (0x[0-9a-fA-F]+)")).match(tree).captured(1);
    };
    const QString info = x11(QStringLiteral("xwininfo"), { QStringLiteral("-id"), QString::number(window) });
    return id(QStringLiteral("Parent")) != id(QStringLiteral("Root")) && info.contains(QStringLiteral("IsViewable"));
}

// The frame around a window as the program knows it. Asked of the native
// window: a widget keeps the frame from its last move or resize, which may
// have come before the window manager told the frame.
QRect knownFrame(const QWidget& window)
{
    return window.windowHandle()->frameGeometry();
}

bool frameKnown(const QWidget& window)
{
    return window.windowHandle() && !window.windowHandle()->frameMargins().isNull();
}

// A click of the real mouse at a point of the screen, as a user's.
void clickAt(const QPoint& screenPoint)
{
    x11(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(screenPoint.x()), QString::number(screenPoint.y()),
            QStringLiteral("click"), QStringLiteral("1") });
    QTest::qWait(300); // the window manager's answer comes by the event loop
}

// Keys of the real keyboard, to whichever window has the focus.
void typeKeys(const QString& text)
{
    x11(QStringLiteral("xdotool"), { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text });
    QTest::qWait(300);
}

// A property of a window as xprop prints it.
QString property(WId window, const char* name)
{
    return x11(QStringLiteral("xprop"), { QStringLiteral("-id"), QString::number(window), QString::fromLatin1(name) });
}

// What the window manager lets the user do with a window ("CLOSE", "MOVE",
// "RESIZE", "MAXIMIZE_HORZ" ...); empty until it manages the window.
QStringList allowedActions(WId window)
{
    QStringList actions;
    const QRegularExpression action(QStringLiteral("_NET_WM_ACTION_(\\w+)"));
    for (auto match = action.globalMatch(property(window, "_NET_WM_ALLOWED_ACTIONS")); match.hasNext();)
        actions.append(match.next().captured(1));
    return actions;
}

// A fixed single border with only the close box in the title bar, as the
// window asks for it and as the window manager takes it: the window can be
// moved and closed, but neither resized nor maximised. (openbox keeps its
// minimise box on every ordinary window and dialog whatever the hints say.)
void expectOnlyTheCloseBox(const QWidget& window)
{
    SCOPED_TRACE(window.windowTitle().toStdString());
    QStringList actions;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(actions = allowedActions(window.winId())).isEmpty(); }, 5000))
        << "the window manager never took the window";
    const std::string listed = actions.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(actions.contains(QStringLiteral("CLOSE"))) << listed;
    EXPECT_TRUE(actions.contains(QStringLiteral("MOVE"))) << listed;
    for (const char* refused : { "RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT" })
        EXPECT_FALSE(actions.contains(QString::fromLatin1(refused))) << listed;

    // The Motif hints: flags, functions, decorations. Neither minimise (8)
    // nor maximise (16) among the functions, nor their boxes (32, 64) among
    // the decorations.
    const QRegularExpression motif(QStringLiteral("= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)"));
    const QRegularExpressionMatch hints = motif.match(property(window.winId(), "_MOTIF_WM_HINTS"));
    ASSERT_TRUE(hints.hasMatch());
    EXPECT_EQ(hints.captured(2).toUInt(nullptr, 16) & (8 | 16), 0U) << hints.captured(2).toStdString();
    EXPECT_EQ(hints.captured(3).toUInt(nullptr, 16) & (32 | 64), 0U) << hints.captured(3).toStdString();
    // The size hints: the smallest and the largest size are the size.
    const QString size = property(window.winId(), "WM_NORMAL_HINTS");
    const QString wanted = QStringLiteral("%1 by %2").arg(window.width()).arg(window.height());
    EXPECT_TRUE(size.contains(QStringLiteral("minimum size: ") + wanted)) << size.toStdString();
    EXPECT_TRUE(size.contains(QStringLiteral("maximum size: ") + wanted)) << size.toStdString();
}

// Checks the message box that comes up while `shows` runs, then closes it.
void expectOnlyTheCloseBoxOnTheMessageBox(const std::function<void()>& shows)
{
    bool checked = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }, 5000));
        if (!box)
            return;
        expectOnlyTheCloseBox(*box);
        checked = true;
        box->close();
    });
    shows();
    EXPECT_TRUE(checked);
}

// The program's windows under a real window manager.
class UnderWindowManager : public ProgramFixture {
protected:
    void SetUp() override
    {
        if (!theVirtualDisplay->ready())
            GTEST_SKIP() << theVirtualDisplay->reason().toStdString();
        // The frame comes once the window manager has framed the window.
        ASSERT_TRUE(QTest::qWaitFor([this] { return frameKnown(main); }, 5000))
            << "the window manager never framed the main window";
    }

    void openTheOpenDialog()
    {
        main.otwrz1->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows.Form2));
        ASSERT_FALSE(main.isEnabled());
    }
};

// 358 x 433 is the outer size, frame and title bar included, at 232, 49.
TEST_F(UnderWindowManager, TheOuterSizeAndPlaceHoldTheFrame)
{
    const QRect wanted(232, 49, 358, 433);
    QRect frame;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (frame = frameOnScreen(main.winId())) == wanted; }, 5000))
        << "frame at " << frame.x() << ", " << frame.y() << ", " << frame.width() << " x " << frame.height();
    EXPECT_LT(main.height(), 433);
    // No empty band: the status bar ends at the window's bottom edge.
    EXPECT_EQ(main.StatusBar1->geometry().bottom(), main.centralWidget()->height() - 1);
}

// A click on the disabled main window must not bury the dialog under it.
TEST_F(UnderWindowManager, TheOpenDialogStaysAboveTheMainWindowAfterAClickOnIt)
{
    openTheOpenDialog();
    const QRect dialog = knownFrame(windows.Form2);
    const QPoint uncovered = main.mapToGlobal(QPoint(main.width() - 20, main.height() - 60));
    ASSERT_FALSE(dialog.contains(uncovered));
    clickAt(uncovered);

    const QList<WId> order = stackingOrder();
    const qsizetype mainAt = order.indexOf(main.winId());
    const qsizetype dialogAt = order.indexOf(windows.Form2.winId());
    ASSERT_GE(mainAt, 0);
    ASSERT_GE(dialogAt, 0);
    EXPECT_GT(dialogAt, mainAt) << "the dialog went under the main window";
    EXPECT_TRUE(windows.Form2.isVisible());
}

// While a dialog is up the main window ignores its close box like all else;
// afterwards the close box works again.
TEST_F(UnderWindowManager, TheCloseBoxOfTheDisabledMainWindowDoesNothing)
{
    openTheOpenDialog();
    const QRect frame = knownFrame(main);
    const int titleBar = main.geometry().top() - frame.top();
    const QPoint closeBox(frame.right() - titleBar / 2, frame.top() + titleBar / 2);
    clickAt(closeBox);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(windows.Form2.isVisible());

    windows.Form2.close();
    ASSERT_TRUE(main.isEnabled());
    clickAt(closeBox);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !main.isVisible(); }, 2000)) << "the close box was missed";
}

// A click on the disabled main window while a file dialog is up leaves the
// keyboard with the dialog, on the control that had it: what is typed next
// goes into its name field.
TEST_F(UnderWindowManager, KeysAfterAClickOnTheMainWindowGoToTheFileDialog)
{
    struct Case {
        const char* name;
        QAction* command;
        FileDialog& dialog;
    };
    for (const Case& c :
        { Case { "Otwórz", main.otwrz1, windows.Form2 }, Case { "Zapisz jako", main.zapiszjako1, windows.Form3 } }) {
        SCOPED_TRACE(c.name);
        c.command->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&c.dialog));
        ASSERT_TRUE(QTest::qWaitFor([&] { return frameKnown(c.dialog); }, 5000));
        clickAt(c.dialog.Edit1->mapToGlobal(QPoint(5, 5)));
        ASSERT_TRUE(c.dialog.Edit1->hasFocus());
        c.dialog.Edit1->clear();
        typeKeys(QStringLiteral("ab"));

        clickAt(main.mapToGlobal(QPoint(main.width() - 20, main.height() - 60)));
        typeKeys(QStringLiteral("cd"));
        EXPECT_EQ(c.dialog.Edit1->text(), QStringLiteral("abcd"));
        EXPECT_TRUE(c.dialog.isActiveWindow());
        EXPECT_TRUE(c.dialog.Edit1->hasFocus());
        c.dialog.close();
    }
}

// Shown again after a click on one of its buttons, a file dialog has the
// keys in its edit box, the name there selected and the focus drawn: a name
// typed replaces the old one, and "Zapisz" writes the new file, not the old.
TEST_F(UnderWindowManager, AFileDialogShownAgainTakesTheTypedNameInPlaceOfTheOld)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString dir = QFileInfo(folder.path()).canonicalFilePath();
    const QString opened = dir + QStringLiteral("/taniec.seq");
    editor.Button2Click();
    editor.SaveFile(opened); // "Zapisz" now proposes taniec.seq
    const QByteArray openedBytes = readAll(opened);
    struct Case {
        const char* name;
        QAction* command;
        FileDialog& dialog;
        QPushButton* cancel;
        QPushButton* accept;
    };
    for (const Case& c : { Case { "Otwórz", main.otwrz1, windows.Form2, windows.Form2.Button1, nullptr },
             Case { "Zapisz jako", main.zapiszjako1, windows.Form3, windows.Form3.Button2, nullptr },
             Case { "Zapisz", main.zapisz1, windows.Form3, windows.Form3.Button2, windows.Form3.Button1 } }) {
        SCOPED_TRACE(c.name);
        c.dialog.DirectoryListBox1->setDirectory(dir); // names without a folder land there
        c.command->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&c.dialog));
        ASSERT_TRUE(QTest::qWaitFor([&] { return frameKnown(c.dialog); }, 5000));
        if (c.dialog.Edit1->text().isEmpty())
            c.dialog.Edit1->setText(QStringLiteral("taniec.seq"));
        clickAt(c.cancel->mapToGlobal(c.cancel->rect().center())); // the button takes the keys as it is clicked
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.dialog.isVisible(); }, 2000));

        c.command->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&c.dialog));
        QLineEdit& edit = *c.dialog.Edit1;
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }, 2000))
            << "the keys are with "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no control");
        EXPECT_EQ(edit.text(), QStringLiteral("taniec.seq"));
        EXPECT_EQ(edit.selectedText(), edit.text());
        // The frame's left edge, away from the text and its cursor.
        const auto edge = [&edit] { return edit.grab().toImage().copy(0, 0, 2, edit.height()); };
        const QImage focused = edge();
        c.cancel->setFocus();
        EXPECT_NE(edge(), focused) << "nothing shows where the keys go";
        edit.setFocus();
        edit.selectAll();
        typeKeys(QStringLiteral("wersja_b.seq"));
        EXPECT_EQ(edit.text(), QStringLiteral("wersja_b.seq"));
        if (c.accept) {
            clickAt(c.accept->mapToGlobal(c.accept->rect().center()));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !c.dialog.isVisible(); }, 2000));
            EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/wersja_b.seq")));
            EXPECT_EQ(readAll(opened), openedBytes);
        }
        c.dialog.close();
    }
}

// The export dialog too: shown again after a click on "Anuluj", it has the
// keys in its name box with the proposed name selected; what is typed
// replaces it, and Enter exports under the new name.
TEST_F(UnderWindowManager, TheExportDialogShownAgainTakesTheTypedNameInPlaceOfTheOld)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString dir = QFileInfo(folder.path()).canonicalFilePath();
    const QString before = QDir::currentPath();
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    ASSERT_TRUE(QDir::setCurrent(dir)); // the dialog opens where the program is
    // Runs step on the dialog once it is up, framed and has the keys; the
    // dialog is closed afterwards whatever the step did.
    const auto whenUp = [this](const std::function<void(ExportImportDialog&)>& step) {
        QTimer::singleShot(0, [&step] {
            ExportImportDialog* dialog = nullptr;
            if (!QTest::qWaitFor(
                    [&] { return (dialog = dynamic_cast<ExportImportDialog*>(QApplication::activeModalWidget())); },
                    5000)) {
                ADD_FAILURE() << "the dialog did not come up";
                return;
            }
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            EXPECT_TRUE(QTest::qWaitFor([&] { return frameKnown(*dialog); }, 5000));
            step(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        main.eksportuj1->trigger();
    };

    whenUp([](ExportImportDialog& dialog) {
        const QAbstractButton* cancel = dialog.findChild<QDialogButtonBox*>()->buttons().at(1);
        ASSERT_EQ(cancel->text(), QStringLiteral("Anuluj"));
        // Clicked where the window manager has put the dialog, not where it was asked to go.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frameOnScreen(dialog.winId()) == knownFrame(dialog); }, 5000))
            << "the dialog is at " << frameOnScreen(dialog.winId()) << ", the program thinks " << knownFrame(dialog);
        clickAt(cancel->mapToGlobal(cancel->rect().center())); // the button takes the keys as it is clicked
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 2000));
    });
    QString text, selected;
    bool stillUp = true;
    whenUp([&](ExportImportDialog& dialog) {
        const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 2000))
            << "the keys are with "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no control");
        text = edit->text();
        selected = edit->selectedText();
        typeKeys(QStringLiteral("wersja_b"));
        x11(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Return") });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 2000));
        stillUp = dialog.isVisible();
    });
    EXPECT_EQ(text, QStringLiteral("nowy.csv"));
    EXPECT_EQ(selected, text);
    EXPECT_FALSE(stillUp) << "Enter did not take the name";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main.isExporting(); }, 30'000));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/wersja_b.csv")));
}

TEST_F(UnderWindowManager, ThePlaybackAndAboutWindowsHaveOnlyTheCloseBox)
{
    windows.Form4.show();
    expectOnlyTheCloseBox(windows.Form4);
    main.Oprogramie1->trigger();
    expectOnlyTheCloseBox(windows.Form5);
}

TEST_F(UnderWindowManager, TheMessageBoxesHaveOnlyTheCloseBox)
{
    {
        SCOPED_TRACE("the error box");
        expectOnlyTheCloseBoxOnTheMessageBox([] { ErrorBoundary::showErrorBox(QStringLiteral("File not found")); });
    }
    {
        SCOPED_TRACE("the question about unsaved work");
        editor.Button2Click();
        expectOnlyTheCloseBoxOnTheMessageBox([this] { main.nowy1->trigger(); });
    }
}

// The sequence view, framed by the window manager.
QRect framedView(const QWidget& view)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownInAFrame(view.winId()); }, 5000));
    QTest::qWait(200); // the window manager's last word on the place
    return frameOnScreen(view.winId());
}

// F3 the first time: beside the main window, hiding nothing of it (nor
// "START"), within the screen. Moved by the user, the view comes back there,
// also in the next run.
TEST_F(UnderWindowManager, TheSequenceViewOpensBesideTheMainWindowThenWhereItWasLeft)
{
    SequenceView& view = windows.sequenceView;
    main.Przebiegsekwencji1->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QRect first = framedView(view);
    const QRect mainFrame = frameOnScreen(main.winId());
    const QRect screen = view.screen()->availableGeometry();
    EXPECT_FALSE(first.intersects(mainFrame)) << "view " << first << ", main window " << mainFrame;
    EXPECT_TRUE(screen.contains(first)) << "view " << first << ", screen " << screen;

    // The user drags it by its title bar.
    const QPoint grip(first.center().x(), first.top() + (view.geometry().top() - first.top()) / 2);
    const QPoint moved(60, 70);
    const QPoint to = grip - first.topLeft() + moved;
    x11(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()), QStringLiteral("sleep"),
            QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
            QStringLiteral("0.2"), QStringLiteral("mousemove"), QString::number(grip.x() - 30),
            QString::number(grip.y() - 30), QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousemove"),
            QString::number(to.x()), QString::number(to.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
            QStringLiteral("mouseup"), QStringLiteral("1") });
    QRect left;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (left = frameOnScreen(view.winId())).topLeft() == moved; }, 5000))
        << "the drag left the view at " << left;
    // The program learns of the move a moment after the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return knownFrame(view) == left; }, 5000));
    view.close();

    main.Przebiegsekwencji1->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(framedView(view), left);
    view.close();

    // The next run: a view that has not been placed yet.
    QWidget next;
    next.resize(300, 200);
    new WindowPlacement(next, main, QStringLiteral("sequenceView"));
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));

    EXPECT_EQ(framedView(next), left);
}

// A place remembered on a screen that is gone is left alone: the window
// comes up beside the main window as the first time.
TEST_F(UnderWindowManager, ARememberedPlaceOffEveryScreenIsLeftAlone)
{
    const QRect screen = main.screen()->availableGeometry();
    QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"))
        .setValue(QStringLiteral("elsewhere/geometry"), QRect(screen.right() + 500, screen.top() + 100, 600, 400));
    QWidget window;
    window.resize(600, 400);
    new WindowPlacement(window, main, QStringLiteral("elsewhere"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect placed = framedView(window);
    EXPECT_TRUE(screen.contains(placed)) << placed;
    EXPECT_FALSE(placed.intersects(frameOnScreen(main.winId()))) << placed;
}

} // namespace

namespace {

// A control of the main window as a picture of it shows it.
struct ControlLook {
    std::string name;
    QRect place;
    QFont font;
    QString text;

    bool operator==(const ControlLook&) const = default;
};

void PrintTo(const ControlLook& look, std::ostream* out)
{
    *out << look.name << " \"" << look.text.toStdString() << "\" " << look.place << " in "
         << look.font.toString().toStdString();
}

// The client area's controls, which keep their places whatever the window
// manager does with the window, the menu bar's height above them, and the
// status bar's fields' fonts (their places follow the window's size, which
// the frame may still change).
std::vector<ControlLook> looksOf(const TForm1& main)
{
    std::vector<ControlLook> looks;
    const QWidget* menuBar = main.menuWidget();
    looks.push_back({ "menu bar", { 0, 0, 0, menuBar && menuBar->isVisible() ? menuBar->height() : -1 },
        menuBar ? menuBar->font() : QFont(), {} });
    looks.push_back({ "client area", { 0, main.centralWidget()->y(), 0, 0 }, {}, {} });
    for (const QWidget* control : main.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control == main.StatusBar1)
            continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(control))
            text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            text = button->text();
        looks.push_back({ control->metaObject()->className(), control->geometry(), control->font(), text });
    }
    if (!main.StatusBar1 || !main.StatusBar1->isVisible())
        looks.push_back({ "no status bar", {}, {}, {} });
    else
        for (const QLabel* field : main.StatusBar1->findChildren<QLabel*>())
            looks.push_back({ "status field", {}, field->font(), {} });
    return looks;
}

// Calls `seen` at the first paint of a window, before its controls are painted.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& window, std::function<void()> seen)
        : m_window(window)
        , m_seen(std::move(seen))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::Paint && m_seen) {
            m_seen();
            m_seen = nullptr;
        }
        return false;
    }

private:
    QWidget& m_window;
    std::function<void()> m_seen;
};

} // namespace

// The window measures its texts (its labels fit them, the status bar and
// the menu bar lay them out) only once it has asked to be mapped, so as not
// to wait for the fonts before: still its first picture is the finished
// window, every control in its place and size, every text and font as they
// stay, the menu bar above them.
TEST(MainWindowUnderWindowManager, ItsFirstPictureShowsTheFinishedWindow)
{
    if (!theVirtualDisplay->ready())
        GTEST_SKIP() << theVirtualDisplay->reason().toStdString();
    ProgramCore core;
    ProgramWindows windows(core);
    TForm1& main = windows.Form1;
    std::vector<ControlLook> atFirstPaint;
    const FirstPaint watch(main, [&] { atFirstPaint = looksOf(main); });
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !atFirstPaint.empty(); }, 5000)) << "never painted";
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameKnown(main); }, 5000));
    QTest::qWait(100); // whatever the window manager's answers bring
    EXPECT_EQ(atFirstPaint, looksOf(main));
    // And that is the window fitted: a label is as wide as its text.
    EXPECT_EQ(main.Label3->width(), main.Label3->fontMetrics().horizontalAdvance(QStringLiteral("Czas kroku")));
    EXPECT_EQ(main.Label25->width(), main.Label25->fontMetrics().horizontalAdvance(QStringLiteral("Adjustacja")));
}
