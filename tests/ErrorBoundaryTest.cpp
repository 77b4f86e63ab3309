// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/ErrorBoundary.h"
#include "editor/SliderValue.h"
#include "model/RunError.h"
#include "support/ErrorRecorder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// A handler that moves another slider from code: the inner handler's failure
// reaches the outer handler, whose remainder stays undone, and one box shows.
TEST(ErrorBoundary, NestedHandlerFailureSkipsTheOuterRemainderAndShowsOneBox)
{
    ErrorRecorder errors;
    QWidget window;
    bool outerFinished = false;
    // Throws from its change handler whenever the position changes, standing in for a failure deep
    // inside nested handlers.
    SliderValue inner { 0, 10, 0, {}, [] { throw RunError("Invalid floating point operation"); } };
    // The flag is set only if the inner call returns; an exception passing through leaves it
    // false.
    SliderValue outer { 0, 10, 0, {}, [&] {
                           inner.setPosition(outer.Position());
                           outerFinished = true;
                       } };
    auto* button = new QPushButton("go", &window);
    // The guard sits around the whole click handler, so the exception unwinds through both sliders
    // before it is reported.
    ErrorBoundary::connectGuarded(button, &QPushButton::clicked, &window, [&] { outer.setPosition(3); });
    window.show();

    QTest::mouseClick(button, Qt::LeftButton);

    // Comparing the whole list also fails if the same error is reported twice.
    EXPECT_EQ(errors.messages(), QStringList { "Invalid floating point operation" });
    EXPECT_FALSE(outerFinished);
    // Nothing is rolled back: both sliders keep the 3 they were given before their handlers ran.
    EXPECT_EQ(outer.Position(), 3);
    EXPECT_EQ(inner.Position(), 3);
}

// Known codes give a fixed text; 103 shows the fallback, which carries the number itself.
TEST(InOutError, RunTimeTexts)
{
    EXPECT_STREQ(InOutError(2).what(), "File not found");
    EXPECT_STREQ(InOutError(5).what(), "File access denied");
    EXPECT_STREQ(InOutError(100).what(), "Read beyond end of file");
    EXPECT_STREQ(InOutError(101).what(), "Disk full");
    EXPECT_STREQ(InOutError(103).what(), "I/O error 103");
}

// The real box: stop icon, "OK", caption "Kinetar", the text with a full stop;
// timers keep ticking while it is up.
TEST(ErrorBoundary, TheBoxShowsTheTextAndTimersGoOnBehindIt)
{
    ErrorBoundary::installErrorBox();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    int ticksWhenSeen = -1;
    // A std::function, since the lambda has to name itself to be scheduled again. It is captured
    // by reference and so must outlive its timers.
    std::function<void()> closeBox = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Tries again 20 ms later until the box is up and three ticks have passed. No event loop
        // runs between the ticker's start and the guarded call, so those ticks come from the box's
        // own loop.
        if (!box || ticks < 3) {
            QTimer::singleShot(20, closeBox);
            return;
        }
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        format = box->textFormat();
        ticksWhenSeen = ticks;
        // Ends the box's modal loop, which lets the guarded call below return.
        box->accept();
    };
    // Has to be scheduled first, as the guarded call blocks until the box closes.
    QTimer::singleShot(20, closeBox);

    ErrorBoundary::guard([] { throw RunError("File access denied"); });

    {
        ErrorRecorder restoresTheTestReporter;
    }
    EXPECT_EQ(caption, "Kinetar");
    EXPECT_EQ(text, "File access denied.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QMessageBox::Ok);
    EXPECT_EQ(format, Qt::PlainText); // a name like <b>x</b>.seq shows as typed
    EXPECT_GE(ticksWhenSeen, 3);
}
