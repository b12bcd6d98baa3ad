// The track bar: OnChange for every move of the user, after the position is stored, and never
// for changes the program makes.
#include "FakeDialogs.h"
#include "components/controls/TrackBar.h"

#include <QKeySequence>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Exposes where the style draws the thumb, so that a drag can start on it.
class ProbedTrackBar : public TTrackBar {
public:
    using TTrackBar::TTrackBar;
    // Asks the style for the handle's rectangle as it is laid out now, so the result depends on
    // the current position and size. Take it after setting the position a test starts from.
    QPoint ThumbCentre()
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this)
            .center();
    }
};

class TrackBarTest : public ::testing::Test {
protected:
    TrackBarTest()
    {
        // The window is the parent and deletes the bar, so the fixture has no destructor.
        bar = new ProbedTrackBar(&window);
        bar->setGeometry(37, 25, 105, 22);
        // The handler reads Position() during the call. A value in seen therefore shows what was
        // already stored when OnChange ran, not what was stored afterwards.
        bar->OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, static_cast<TObject*>(bar));
            seen.push_back(bar->Position());
        };
        window.resize(200, 80);
        window.show();
        bar->setFocus();
    }

    QWidget window;
    ProbedTrackBar* bar;
    std::vector<int> seen;   // the position each OnChange found
};

TEST_F(TrackBarTest, HasTheDesignedRangeAndSteps)
{
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 65535);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(bar->LineSize(), 1);
    EXPECT_EQ(bar->PageSize(), 2);
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
}

struct KeyCase {
    Qt::Key key;
    int start;
    int expected;
};

TEST_F(TrackBarTest, EachKeyRaisesOnChangeWithTheNewPosition)
{
    // Up and Page Up increase the value. The last two rows cover the ends: Right at 65535 still
    // raises OnChange although the position stays, and Page Down from 1 stops at 0 instead of
    // reaching -1.
    const KeyCase cases[] = {
        {Qt::Key_Right, 100, 101}, {Qt::Key_Left, 100, 99},     {Qt::Key_Up, 100, 101},
        {Qt::Key_Down, 100, 99},   {Qt::Key_PageUp, 100, 102},  {Qt::Key_PageDown, 100, 98},
        {Qt::Key_Home, 100, 0},    {Qt::Key_End, 100, 65535},   {Qt::Key_Right, 65535, 65535},
        {Qt::Key_PageDown, 1, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        bar->SetPosition(c.start);
        // Drops what the previous key recorded, so that the comparison below counts this key's
        // calls alone.
        seen.clear();
        QTest::keyClick(bar, c.key);
        EXPECT_EQ(bar->Position(), c.expected);
        // The braces make a vector of one element, so a second call would fail as surely as a
        // missing one.
        EXPECT_EQ(seen, std::vector<int>{c.expected});
    }
}

TEST_F(TrackBarTest, AClickOnTheChannelMovesByAPage)
{
    // 30000 of 65535 puts the thumb near the middle, which leaves free channel at both ends for
    // the two clicks.
    bar->SetPosition(30000);
    const QPoint thumb = bar->ThumbCentre();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, thumb.y()));
    EXPECT_EQ(bar->Position(), 30002);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2, thumb.y()));
    EXPECT_EQ(bar->Position(), 30000);
    // Without the outer parentheses the macro would split its arguments at the comma inside the
    // braces.
    EXPECT_EQ(seen, (std::vector<int>{30002, 30000}));
}

// Each step of a drag is one OnChange, each seeing the position it moved to; the last one is
// where the thumb ends.
TEST_F(TrackBarTest, EachStepOfADragRaisesOnChange)
{
    // The bar is still at 0, so the drag starts at the left end and has the whole channel ahead of
    // it.
    const QPoint start = bar->ThumbCentre();
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    std::vector<int> positions;
    for (int x = start.x() + 10; x <= bar->width(); x += 10) {
        QTest::mouseMove(bar, QPoint(x, start.y()));
        // Read after each move, to be compared with what the handler saw during it.
        positions.push_back(bar->Position());
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width(), start.y()));

    // Stops here if there were too few calls, as back() on an empty vector is undefined.
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen.size(), positions.size());
    EXPECT_EQ(seen, positions);
    // Equal neighbours would pass this check; a step backwards would not.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 65535);
    EXPECT_EQ(bar->Position(), 65535);
}

TEST_F(TrackBarTest, ProgramChangesRaiseNothing)
{
    bar->SetPosition(1234);
    bar->SetEnabled(false);
    bar->SetEnabled(true);
    bar->SetMax(1000);   // clamps the position
    // Raising the maximum again does not bring 1234 back: the position stays at the 1000 it was
    // cut to.
    bar->SetMax(65535);
    EXPECT_EQ(bar->Position(), 1000);
    EXPECT_TRUE(seen.empty());
}

TEST_F(TrackBarTest, SetPositionIsClampedIntoTheRange)
{
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {65535, 65535}, {70000, 65535}, {42, 42}};
    for (auto [given, expected] : cases) {
        bar->SetPosition(given);
        EXPECT_EQ(bar->Position(), expected) << given;
    }
}

TEST_F(TrackBarTest, ADisabledBarTakesNoUserMoves)
{
    bar->SetEnabled(false);
    QTest::keyClick(bar, Qt::Key_Right);
    // At position 0 the thumb is at the left, so on an enabled bar this click would land on the
    // channel and move it by a page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(TrackBarTest, OnChangeCanBeRemovedAtRunTime)
{
    QTest::keyClick(bar, Qt::Key_Right);
    bar->OnChange = nullptr;
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar->Position(), 2);
    // The second key moved the bar from 1 to 2 with no handler set, so 2 is missing here.
    EXPECT_EQ(seen, std::vector<int>{1});

    // A handler may also remove itself while it runs.
    int calls = 0;
    // The count comes before the reset, as the assignment may destroy the lambda that is running.
    // The two keys then move the bar from 2 to 4 with one call.
    bar->OnChange = [&](TObject*) {
        ++calls;
        bar->OnChange = nullptr;
    };
    QTest::keyClick(bar, Qt::Key_Right);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bar->Position(), 4);
}

TEST_F(TrackBarTest, AFailingHandlerGoesToTheErrorBoxAndThePositionStays)
{
    // Must exist before the key press, since the error box is looked for in it afterwards.
    FakeDialogs dialogs;
    bar->OnChange = [](TObject*) { throw std::runtime_error("handler failed"); };
    QTest::keyClick(bar, Qt::Key_PageUp);
    // One page up from 0. The position is stored before the handler runs, so the exception does
    // not undo it.
    EXPECT_EQ(bar->Position(), 2);
    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_EQ(dialogs.errorBoxes[0].text, "handler failed.");
}

}  // namespace
