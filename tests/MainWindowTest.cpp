#include "support/ErrorRecorder.h"
#include "support/ScrollBarParts.h"
#include "ui/AutoLabel.h"
#include "ui/Slider.h"
#include "ui/StatusBar.h"
#include "ui/robot.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
        : form(std::make_unique<TForm1>(session))
    {
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    int lastFrameByte(int offset) const { return static_cast<unsigned char>(session.frame.OutFrame.at(offset)); }

    Session session;
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowTest, ControlsStandAtTheirListedPlaces)
{
    const std::pair<QWidget*, QRect> places[] = {
        { form->ScrollBar1, { 189, 94, 97, 9 } },
        { form->ScrollBar2, { 190, 37, 97, 10 } },
        { form->ScrollBar3, { 64, 40, 97, 11 } },
        { form->ScrollBar4, { 64, 80, 97, 10 } },
        { form->ScrollBar5, { 64, 112, 97, 11 } },
        { form->ScrollBar6, { 64, 152, 97, 10 } },
        { form->ScrollBar7, { 64, 192, 97, 9 } },
        { form->ScrollBar8, { 64, 232, 97, 10 } },
        { form->ScrollBar9, { 64, 272, 97, 10 } },
        { form->ScrollBar10, { 64, 312, 97, 10 } },
        { form->ScrollBar11, { 192, 312, 60, 10 } },
        { form->Button1, { 182, 118, 59, 20 } },
        { form->Button2, { 246, 118, 46, 46 } },
        { form->button3, { 182, 144, 59, 20 } },
        { form->Button4, { 184, 259, 108, 27 } },
        { form->Bevel1, { 182, 67, 110, 46 } },
        { form->Bevel2, { 176, 16, 118, 41 } },
        { form->Bevel3, { 56, 16, 110, 321 } },
        { form->Bevel4, { 176, 64, 119, 104 } },
        { form->Bevel6, { 176, 182, 119, 107 } },
    };
    for (const auto& [control, place] : places)
        EXPECT_EQ(control->geometry(), place) << control->metaObject()->className();

    // Labels fit their text in our font: a right-aligned one keeps its listed
    // right edge, the others their listed left edge; all keep their top.
    const std::pair<AutoLabel*, QRect> labels[] = {
        { form->Label1, { 189, 74, 41, 16 } },
        { form->Label2, { 231, 74, 7, 16 } },
        { form->Label3, { 190, 18, 66, 16 } },
        { form->Label4, { 264, 18, 7, 16 } },
        { form->Label5, { 64, 24, 50, 16 } },
        { form->Label6, { 144, 24, 15, 16 } },
        { form->Label11, { 64, 136, 51, 16 } },
        { form->Label23, { 64, 296, 57, 16 } },
        { form->Label24, { 144, 296, 15, 16 } },
        { form->Label25, { 192, 320, 73, 17 } },
        { form->Label26, { 219, 296, 6, 13 } },
        { form->Label13, { 202, 189, 69, 16 } },
        { form->Label14, { 182, 206, 37, 16 } },
        { form->Label16, { 184, 227, 25, 16 } },
        { form->Label15, { 224, 227, 43, 16 } },
    };
    for (const auto& [label, place] : labels) {
        EXPECT_EQ(label->y(), place.y()) << label->caption().toStdString();
        if (label->alignment() & Qt::AlignRight)
            EXPECT_EQ(label->geometry().right(), place.right()) << label->caption().toStdString();
        else
            EXPECT_EQ(label->x(), place.x()) << label->caption().toStdString();
    }

    EXPECT_EQ(form->windowTitle(), "Kinetar");
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(232, 49));
    EXPECT_EQ(form->frameGeometry().size(), QSize(358, 433));
    EXPECT_EQ(form->StatusBar1->geometry().bottom(), form->centralWidget()->height() - 1);
    // The test ports lead nowhere, so detection reports no robot.
    EXPECT_EQ(form->StatusBar1->SimpleText(), "Nie znaleziono kelMARA");
    EXPECT_EQ(form->Label14->caption(), " nowy ");
    EXPECT_EQ(form->Button1->text(), "zapętl");
}

TEST_F(MainWindowTest, StartsWithTheStepSliderFixedAtZero)
{
    EXPECT_EQ(form->ScrollBar1->Min(), 0);
    EXPECT_EQ(form->ScrollBar1->Max(), 0);
    EXPECT_EQ(session.table.CurrentStep, 0);
    EXPECT_EQ(session.table.LastStep, 0);
    EXPECT_TRUE(session.frame.OutFrame.isEmpty()); // nothing built before a slider moves
    EXPECT_EQ(form->ScrollBar2->Min(), 1);
    EXPECT_EQ(form->ScrollBar11->Min(), -5);
    EXPECT_EQ(form->ScrollBar11->Max(), 5);
}

TEST_F(MainWindowTest, DraggingServoALabelsEveryMovementAndEndsInTheFrame)
{
    Slider* slider = form->ScrollBar3;
    QStringList labelTexts;
    const auto handler = slider->OnChange;
    slider->OnChange = [&] {
        handler();
        labelTexts.append(form->Label6->caption());
    };

    const QRect thumb = scrollBarPart(slider, QStyle::SC_ScrollBarSlider);
    const QRect groove = scrollBarPart(slider, QStyle::SC_ScrollBarGroove);
    const QPoint start = thumb.center();
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    int x = start.x();
    while (slider->Position() < 300 && x < groove.right()) {
        QTest::mouseMove(slider, QPoint(++x, start.y()));
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x, start.y()));
    // Pixel steps land near 300; arrow keys finish the job exactly.
    while (slider->Position() > 300)
        QTest::keyClick(slider, Qt::Key_Left);

    ASSERT_GE(labelTexts.size(), 5);
    EXPECT_EQ(form->Label6->caption(), "300");
    EXPECT_EQ(labelTexts.back(), "300");
    EXPECT_EQ(lastFrameByte(2), 300 & 0xFF);
    EXPECT_EQ(lastFrameByte(18), 0x01);
    EXPECT_EQ(lastFrameByte(20), 247);
}

TEST_F(MainWindowTest, KeysOnServoCMoveItAndRebuildTheFrame)
{
    form->ScrollBar5->setFocus();
    QTest::keyClick(form->ScrollBar5, Qt::Key_End);
    QTest::keyClick(form->ScrollBar5, Qt::Key_Left);
    EXPECT_EQ(form->Label10->caption(), "510");
    EXPECT_EQ(lastFrameByte(6), 510 & 0xFF);
    EXPECT_EQ(lastFrameByte(18), 0x04);
}

TEST_F(MainWindowTest, TrimAtMinusFiveShowsAndEndsTheFrameWith242)
{
    form->ScrollBar11->setFocus();
    QTest::keyClick(form->ScrollBar11, Qt::Key_Home);
    EXPECT_EQ(form->Label26->caption(), "-5");
    ASSERT_EQ(session.frame.OutFrame.size(), 21);
    EXPECT_EQ(lastFrameByte(20), 242);
}

TEST_F(MainWindowTest, ServoSetFromCodeTo600Stores511)
{
    form->ScrollBar10->setPosition(600);
    EXPECT_EQ(form->ScrollBar10->Position(), 511);
    EXPECT_EQ(form->Label24->caption(), "511");
    EXPECT_EQ(lastFrameByte(18), 0x80);
}

TEST_F(MainWindowTest, StepTimeSliderWritesItsLabelWithoutAFrame)
{
    form->ScrollBar2->setPosition(42);
    EXPECT_EQ(form->Label4->caption(), "42");
    EXPECT_TRUE(session.frame.OutFrame.isEmpty());
}

TEST_F(MainWindowTest, MenuCaptionsAndF10Closes)
{
    EXPECT_EQ(form->zbir1->title(), "&Zbiór");
    EXPECT_EQ(form->zapiszjako1->text(), "Za&pisz jako");
    EXPECT_EQ(form->Koniec1->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(form->Oprogramie1->shortcut(), QKeySequence(Qt::Key_F1));
    form->activateWindow();
    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowTest, FocusFollowsTheListedOrder)
{
    const QWidget* expected[] = { form->ScrollBar1, form->ScrollBar2, form->ScrollBar3, form->ScrollBar4,
        form->ScrollBar5, form->ScrollBar6, form->Button1, form->Button2, form->button3, form->Button4,
        form->ScrollBar7, form->ScrollBar8, form->ScrollBar9, form->ScrollBar10, form->ScrollBar11 };
    for (std::size_t i = 0; i + 1 < std::size(expected); ++i)
        EXPECT_EQ(expected[i]->nextInFocusChain(), expected[i + 1]) << i;
}

} // namespace
