#include "ui/ErrorBoundary.h"
#include "model/RunError.h"
#include "support/ErrorRecorder.h"
#include "ui/Slider.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// A handler that moves another slider from code: the inner handler's failure
// reaches the outer handler, whose remainder stays undone, and one box shows.
TEST(ErrorBoundary, NestedHandlerFailureSkipsTheOuterRemainderAndShowsOneBox)
{
    ErrorRecorder errors;
    QWidget window;
    auto* outer = new Slider(&window, 0, 10, 0);
    auto* inner = new Slider(&window, 0, 10, 0);
    bool outerFinished = false;
    inner->OnChange = [] { throw RunError("Invalid floating point operation"); };
    outer->OnChange = [&] {
        inner->setPosition(outer->Position());
        outerFinished = true;
    };
    auto* button = new QPushButton("go", &window);
    ErrorBoundary::connectGuarded(button, &QPushButton::clicked, &window, [&] { outer->setPosition(3); });
    window.show();

    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(errors.messages(), QStringList { "Invalid floating point operation" });
    EXPECT_FALSE(outerFinished);
    EXPECT_EQ(outer->Position(), 3);
    EXPECT_EQ(inner->Position(), 3);
}

TEST(InOutError, RunTimeTexts)
{
    EXPECT_STREQ(InOutError(2).what(), "File not found");
    EXPECT_STREQ(InOutError(5).what(), "File access denied");
    EXPECT_STREQ(InOutError(100).what(), "Read beyond end of file");
    EXPECT_STREQ(InOutError(101).what(), "Disk full");
    EXPECT_STREQ(InOutError(103).what(), "I/O error 103");
}
