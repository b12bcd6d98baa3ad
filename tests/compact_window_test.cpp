// The switch between the full window and the compact strip, offscreen over the fake devices.
#include "WindowFixture.h"

#include <QScreen>
#include <QScrollBar>

namespace {

// Drives the window through its toggle button and through double clicks, and checks how each shape
// looks and what survives the change. A click on ChangeVisib flips ShowingList, and the helpers
// read the outcome: the list panels, the frame, and the place against the primary screen's work
// area. Playback runs on the fake device, which the tests push on with Media().Advance before they
// wait for the slider or the list to catch up.
class CompactStrip : public WindowFixture {
protected:
    void MoveOverToggle()
    {
        // Two different points make the pointer really move, even when an earlier call left it at
        // the centre.
        QTest::mouseMove(form->ChangeVisib, {1, 1});
        QTest::mouseMove(form->ChangeVisib, form->ChangeVisib->rect().center());
    }
    bool ListPanelsShown() const
    {
        // False means that at least one of the four is hidden, not that all are.
        return form->Panel1->isVisibleTo(form.get()) && form->Panel2->isVisibleTo(form.get()) &&
               form->Panel3->isVisibleTo(form.get()) && form->Lista->isVisibleTo(form.get());
    }
    bool Frameless() const { return form->windowFlags().testFlag(Qt::FramelessWindowHint); }
    QRect WorkArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(CompactStrip, ToggleSwitchesBackAndForthAndItsHintNamesTheNextSwitch)
{
    EXPECT_EQ(form->ChangeVisib->toolTip(), "") << "the designed hint never shows";
    MoveOverToggle();
    EXPECT_EQ(form->ChangeVisib->toolTip(), "Riduci a pannello");

    Click(form->ChangeVisib);
    EXPECT_FALSE(form->ShowingList);
    EXPECT_FALSE(ListPanelsShown());
    EXPECT_TRUE(Frameless());
    // Qt hides a window when its flags are set anew, so the switch must also show it again.
    EXPECT_TRUE(form->isVisible());
    // QRect::bottom() is the last row inside, so 55 rows start at bottom - 54: in a work area of
    // rows 0 to 1039 the strip covers 985 to 1039.
    EXPECT_EQ(form->geometry(), QRect(WorkArea().left(), WorkArea().bottom() - 54, WorkArea().width(), 55));
    EXPECT_EQ(form->Panel5->geometry(), QRect(0, 0, WorkArea().width(), 55));
    MoveOverToggle();
    EXPECT_EQ(form->ChangeVisib->toolTip(), "Visualizza la lista escuzione");

    Click(form->ChangeVisib);
    EXPECT_TRUE(form->ShowingList);
    EXPECT_TRUE(ListPanelsShown());
    EXPECT_FALSE(Frameless());
    EXPECT_EQ(form->size(), QSize(409, 208)) << "the designed client size";
    MoveOverToggle();
    EXPECT_EQ(form->ChangeVisib->toolTip(), "Riduci a pannello");
}

TEST_F(CompactStrip, TheClipCounterShowsWholeInTheStripAndAfterAReturn)
{
    form->Label1->SetCaption("  Clip 1000000/1000000");
    Click(form->ChangeVisib);
    EXPECT_TRUE(ShowsWhole(form->Label1));
    Click(form->ChangeVisib);
    EXPECT_TRUE(ShowsWhole(form->Label1));
    form->Label1->SetCaption("  Clip 1/1");
    EXPECT_TRUE(ShowsWhole(form->Label1));
}

TEST_F(CompactStrip, TheStripFollowsTheWorkArea)
{
    Click(form->ChangeVisib);
    form->resize(form->width(), 55);
    form->move(10, 10);
    EXPECT_EQ(form->geometry().top(), WorkArea().bottom() - 54) << "a docked strip cannot be moved";
}

// A window manager that is slow to answer may place the strip at the size the full window had
// (a late answer to the full window's showing); the strip keeps its own height all the same.
TEST_F(CompactStrip, ALateAnswerOfTheWindowManagerLeavesTheStripItsHeight)
{
    Click(form->ChangeVisib);
    // 153 is 208 - 55, so the bottom edge stays put while the height grows: a strip at 985 would
    // become 208 rows from 832.
    form->setGeometry(form->x(), form->y() - 153, form->width(), 208);
    EXPECT_EQ(form->geometry(), QRect(WorkArea().left(), WorkArea().bottom() - 54, WorkArea().width(), 55));
    EXPECT_EQ(form->Panel5->geometry(), QRect(0, 0, WorkArea().width(), 55));
}

TEST_F(CompactStrip, DoubleClicksOnTheBlackPanelsSwitchButNotOnLabelsOrOtherPictures)
{
    const std::vector<std::pair<QWidget*, bool>> targets{
        {form->Panel1, true},  {form->Label2, false}, {form->Panel2, true},  {form->Panel3, true},
        {form->Panel6, true},  {form->Panel4, true},  {form->Panel7, true},  {form->Label1, false},
        {form->Image2, false}, {form->Image4, false}, {form->Image9, false},
    };
    for (const auto& [target, switches] : targets) {
        Click(form->cancella);   // keeps the pictures' commands quiet
        // A target that the current shape hides is skipped, not counted as a failure.
        if (!target->isVisible())
            continue;
        const bool before = form->ShowingList;
        DoubleClick(target);
        EXPECT_EQ(form->ShowingList != before, switches) << target->metaObject()->className();
        if (form->ShowingList != before)
            Click(form->ChangeVisib);   // back to where it was
    }
    EXPECT_TRUE(form->ShowingList);
}

TEST_F(CompactStrip, ADoubleClickOnAvantiStepsOnceAndSwitches)
{
    FillList({"clip.avi"});
    form->ListaDblClick(nullptr);
    Click(form->Image9);
    // A double click carries two presses, so the exact position shows whether both of them
    // stepped.
    DoubleClick(form->Image10);
    EXPECT_EQ(form->Player->Position(), 100);
    EXPECT_FALSE(form->ShowingList);
}

TEST_F(CompactStrip, EverythingKeepsItsStateAcrossSwitchesAndPlaybackGoesOn)
{
    std::vector<std::string> entries;
    // Even rows hold clip.avi and odd ones short.avi, so moving on from row 150 to 151 also
    // changes the name of the open clip.
    for (int i = 0; i < 200; ++i)
        entries.push_back(i % 2 ? "short.avi" : "clip.avi");
    FillList(entries, 150);
    form->ListaDblClick(nullptr);
    Media().Advance(300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Slider->Value() == 300; }, 5000));
    form->TrackBar->SetPosition(12345);
    const int scroll = form->Lista->verticalScrollBar()->value();
    const int sliderValue = form->Slider->Value();

    Click(form->ChangeVisib);
    Media().Advance(100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Slider->Value() > sliderValue; }, 5000))
        << "the slider follows the clip in the strip";
    Click(form->ChangeVisib);

    EXPECT_EQ(form->Lista->Count(), 200);
    EXPECT_EQ(form->Lista->ItemIndex(), 150);
    EXPECT_EQ(form->Lista->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(form->Slider->MaxValue(), 1000);
    EXPECT_EQ(form->TrackBar->Position(), 12345);
    EXPECT_EQ(form->Player->Mode(), mpPlaying);

    Click(form->ChangeVisib);
    // The clip stands at about 400 of 1000 here, so this step runs past its end while the strip is
    // showing.
    Media().Advance(1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Lista->ItemIndex() == 151; }, 5000))
        << "a clip that played across the switches still moves the list on";
    EXPECT_EQ(Media().OpenName(), "short.avi");
}

} // namespace
