// The position slider driven with real mouse and key events, offscreen.
#include "components/base/Exceptions.h"
#include "components/controls/RxSlider.h"

#include "FakeDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTest>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

namespace {

// Collects the areas of the slider that were painted, to see what a child's change repaints.
class PaintWatcher : public QObject {
public:
    // Grows by union over successive paint events, so a repaint delivered in several pieces still
    // counts as a whole. The tests empty it by hand when they want to see only what comes next.
    QRegion painted;

protected:
    // Sees the events of the object it is installed on, here the slider. Paint events sent to the
    // panel itself do not arrive, so what is collected is the slider's own redrawing.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        // False passes the event on. True would swallow it, and the slider would never draw.
        return false;
    }
};

const char* ButtonName(TMouseButton button)
{
    switch (button) {
    case TMouseButton::mbLeft: return "left";
    case TMouseButton::mbRight: return "right";
    case TMouseButton::mbMiddle: return "middle";
    }
    // Reached only by a value that is none of the three enumerators.
    return "?";
}

}  // namespace

// The slider as the window places it: 125 x 53, with a black panel over its lower 27 pixels,
// next to another control that holds the focus at the start.
class RxSliderTest : public ::testing::Test {
protected:
    // Builds the scene in an order that matters: the handlers are in place before the first event,
    // and the focus is set last, because a widget reports hasFocus() only inside the active
    // window.
    void SetUp() override
    {
        window.resize(220, 100);
        other = new QLineEdit(&window);
        other->setGeometry(10, 70, 100, 24);
        slider = new TRxSlider(&window);
        slider->setGeometry(10, 5, 125, 53);
        panel = new QWidget(slider);
        // 26 + 27 = 53, so the panel ends exactly at the slider's lower edge and leaves rows 0 to
        // 25 free.
        panel->setGeometry(0, 26, 125, 27);
        panel->setStyleSheet("background: black");
        Record();
        window.show();
        QApplication::setActiveWindow(&window);
        // If the window never becomes active, the assertion ends SetUp and the test body is
        // skipped. TearDown still runs, which is fine because the slider already exists here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }

    // Runs while the window, the slider and the log are still alive, so an OnMouseUp set off by
    // these releases has valid members to write to.
    void TearDown() override
    {
        // A failed check must not leave QTest believing a button is still down.
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            QTest::mouseRelease(slider, button, {}, QPoint(1, 1));
    }

    // All handlers write to the one log, so a test can compare the order of events of different
    // kinds. The two snapshots, focusAtDown and valueAtUp, keep what the slider looked like during
    // the call, which can't be read back afterwards.
    void Record()
    {
        slider->OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, slider);
            log.push_back("change");
        };
        slider->OnDblClick = [this](TObject*) { log.push_back("dblclick"); };
        slider->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int, int) {
            // The second press of a double click gives "down left double". The parentheses are
            // needed, since ?: binds more weakly than +.
            log.push_back(std::string("down ") + ButtonName(button) +
                          (shift & Shift::ssDouble ? " double" : ""));
            focusAtDown = slider->hasFocus();
        };
        slider->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int, int) {
            log.push_back(std::string("up ") + ButtonName(button));
            valueAtUp = slider->Value();
        };
    }

    // Counts from the nearer edge of the thumb: 1 is the first pixel to its right, -1 the first to
    // its left. The point fits the thumb as it stands now, so ask again after the value has
    // changed if the distance matters.
    QPoint TrackBesideThumb(int dx) const
    {
        const QRect thumb = slider->ThumbRect();
        const int x = dx > 0 ? thumb.right() + dx : thumb.left() + dx;
        return QPoint(x, slider->TrackRect().center().y());
    }

    // Owns the line edit and the slider, and the slider owns the panel, through Qt's parent links.
    // The raw pointers below are therefore not deleted by the fixture.
    QWidget window;
    QLineEdit* other = nullptr;
    TRxSlider* slider = nullptr;
    QWidget* panel = nullptr;
    Log log;
    bool focusAtDown = false;
    // Starts at a value no test expects, so a mouse-up that never came fails the comparison.
    int valueAtUp = INT_MIN;
};

TEST_F(RxSliderTest, StartsAtRangeZeroToHundredOnBlack)
{
    EXPECT_EQ(slider->MinValue(), 0);
    EXPECT_EQ(slider->MaxValue(), 100);
    EXPECT_EQ(slider->Value(), 0);
    EXPECT_EQ(slider->Increment(), 1);
    const QImage image = slider->grab().toImage();
    // With the value at 0 the thumb stands at the left, so the top right corner shows plain
    // background.
    EXPECT_EQ(image.pixelColor(slider->FreeArea().topRight()), QColor(Qt::black));
}

// One row: a slider on 0..100 gets a value and an increment, then one end of its range is moved,
// and the rest of the row says what must be left.
struct RangeCase {
    const char* name;
    int value, increment;               // set on the range 0..100 before the change
    bool setMin;                         // which end changes
    int argument;
    int min, max, expectedValue, expectedIncrement;
    int changes;                         // OnChange calls the range change caused
};

// A new end that would leave max at or below min is dropped whole: neither end, value nor
// increment moves. An accepted one pulls the value inside and caps the increment at the new span,
// for example 60 on 90..100 becomes 10.
TEST_F(RxSliderTest, RangeChangesAreAppliedOnlyWhenMaxStaysAboveMin)
{
    const RangeCase cases[] = {
        {"raising min clamps the value up", 5, 1, true, 10, 10, 100, 10, 1, 1},
        {"min equal to max is dropped", 50, 1, true, 100, 0, 100, 50, 1, 0},
        {"min above max is dropped", 50, 1, true, 150, 0, 100, 50, 1, 0},
        {"max equal to min is dropped (clip of length 0)", 50, 1, false, 0, 0, 100, 50, 1, 0},
        {"max below min is dropped", 50, 1, false, -5, 0, 100, 50, 1, 0},
        {"lowering max clamps the value down", 80, 1, false, 50, 0, 50, 50, 1, 1},
        {"lowering min keeps a value inside", 50, 1, true, -20, -20, 100, 50, 1, 0},
        {"max to the present max does nothing", 70, 1, false, 100, 0, 100, 70, 1, 0},
        {"increment lowered to the new span", 0, 30, false, 10, 0, 10, 0, 10, 0},
        {"increment lowered after raising min", 100, 60, true, 90, 90, 100, 100, 10, 0},
        {"increment kept when it fits", 0, 5, false, 10, 0, 10, 0, 5, 0},
        {"wide range", 0, 1, false, INT_MAX, 0, INT_MAX, 0, 1, 0},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new slider for each row, so that no range or increment carries over from the row
        // before.
        TRxSlider fresh(nullptr);
        fresh.SetValue(c.value);
        fresh.SetIncrement(c.increment);
        int changes = 0;
        // Attached after the value and increment are set, so only the range change is counted. In
        // the first row, value 5 with min raised to 10 becomes 10 and counts once.
        fresh.OnChange = [&](TObject*) { ++changes; };
        if (c.setMin)
            fresh.SetMinValue(c.argument);
        else
            fresh.SetMaxValue(c.argument);
        EXPECT_EQ(fresh.MinValue(), c.min);
        EXPECT_EQ(fresh.MaxValue(), c.max);
        EXPECT_EQ(fresh.Value(), c.expectedValue);
        EXPECT_EQ(fresh.Increment(), c.expectedIncrement);
        EXPECT_EQ(changes, c.changes);
    }
}

// On the range 10..20, a value that is clamped to the one already held is no change: 30 set at 20
// stays 20 and reports nothing, while 30 set at 15 would report once.
TEST_F(RxSliderTest, SetValueClampsIntoTheRangeAndReportsOnlyChanges)
{
    struct Case {
        int start, argument, expected, changes;
    } const cases[] = {
        {15, 25, 20, 1}, {15, 5, 10, 1}, {15, 17, 17, 1}, {15, 15, 15, 0},
        {20, 30, 20, 0}, {15, INT_MAX, 20, 1}, {15, INT_MIN, 10, 1},
    };
    slider->SetMaxValue(20);
    slider->SetMinValue(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.argument);
        slider->SetValue(c.start);
        // Going to the start value may itself have reported a change, and so did raising min above
        // the initial 0.
        log.clear();
        slider->SetValue(c.argument);
        EXPECT_EQ(slider->Value(), c.expected);
        // The parentheses build a vector of that many "change" entries; with zero it is empty.
        EXPECT_EQ(log, Log(c.changes, "change"));
    }
}

// Uses a range that crosses zero, so a position reckoned from the value instead of from its
// distance to min would show. 200 lies 500 above -300, half of the span of 1000, hence the middle.
TEST_F(RxSliderTest, ThumbStandsAtTheTrackEndsForMinAndMax)
{
    slider->SetMinValue(-300);
    slider->SetMaxValue(700);
    slider->SetValue(-300);
    EXPECT_EQ(slider->ThumbRect().left(), slider->TrackRect().left());
    slider->SetValue(700);
    EXPECT_EQ(slider->ThumbRect().right(), slider->TrackRect().right());
    slider->SetValue(200);
    // One pixel of tolerance, as both centres and the thumb's position are whole pixels.
    EXPECT_NEAR(slider->ThumbRect().center().x(), slider->TrackRect().center().x(), 1);
}

// The value follows how far the pointer has moved since the press, scaled by the thumb's travel.
// An increment of 7 is set so that snapping to steps would give wrong values.
TEST_F(RxSliderTest, DraggingTheThumbSetsTheValueRoundedToNearestIgnoringIncrement)
{
    slider->SetIncrement(7);
    // The number of pixels the thumb's left edge can move, which stands for the whole 0..100. Were
    // it 60, one pixel would be 100 / 60 = 1.67 and the value 2.
    const int travel = slider->TrackRect().width() - slider->ThumbRect().width();
    ASSERT_GT(travel, 10);
    // Thumb offsets along the track: 1 pixel and half way give values that truncation would
    // make one smaller.
    struct Case {
        const char* name;
        int offset;
        int expected;
    } const cases[] = {
        {"beyond the left end", -200, 0},
        {"one pixel", 1, int(std::lround(100.0 / travel))},
        {"middle", travel / 2, int(std::lround(100.0 * (travel / 2) / travel))},
        {"one pixel before the right end", travel - 1, int(std::lround(100.0 * (travel - 1) / travel))},
        {"beyond the right end", travel + 300, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the thumb at the left end, so that each offset is also the distance from min.
        slider->SetValue(0);
        log.clear();
        const QPoint grab = slider->ThumbRect().center();
        QTest::mousePress(slider, Qt::LeftButton, {}, grab);
        QTest::mouseMove(slider, grab + QPoint(c.offset / 2, 4));
        const QPoint end = grab + QPoint(c.offset, 20);   // leaving the track does not let go
        QTest::mouseMove(slider, end);
        EXPECT_EQ(slider->Value(), c.expected);
        // Moves away from the end point again. Otherwise the value would already be right before
        // the release, and the check after it would prove nothing.
        QTest::mouseMove(slider, grab + QPoint(c.offset / 2, 0));
        // The release's own place counts, and the handler hears of it with the final value.
        QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
        EXPECT_EQ(slider->Value(), c.expected);
        // Guards front() and back() below. The changes in between are not counted; beyond the left
        // end there are none, as the value stays 0.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log.front(), "down left");
        EXPECT_EQ(log.back(), "up left");
        EXPECT_EQ(valueAtUp, c.expected);
        // Let go: a later move with no button changes nothing.
        QTest::mouseMove(slider, grab);
        EXPECT_EQ(slider->Value(), c.expected);
    }
    EXPECT_EQ(slider->Increment(), 7);
}

TEST_F(RxSliderTest, DragKeepsTheThumbWithinTheTrack)
{
    const QPoint grab = slider->ThumbRect().center();
    QTest::mousePress(slider, Qt::LeftButton, {}, grab);
    QTest::mouseMove(slider, grab + QPoint(1000, 0));
    EXPECT_EQ(slider->ThumbRect().right(), slider->TrackRect().right());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, grab + QPoint(1000, 0));
}

// One held press makes the steps 50, 53, 56 and 59: the first at once, the others by the repeat
// timer. Holding the pointer on the far side of the thumb suspends the steps without ending the
// press.
TEST_F(RxSliderTest, TrackPressStepsAtOnceThenRepeatsWhileThePointerStaysOnThatSide)
{
    slider->SetIncrement(3);
    slider->SetValue(50);
    log.clear();
    // Far enough out that the thumb never reaches it: three steps are 9 of 100 units, under 12
    // pixels on a slider 125 wide.
    const QPoint right = TrackBesideThumb(30);
    // Started before the press, so the measured time can't come out shorter than the real wait.
    // The check allows 20 ms for a timer that fires early.
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(slider, Qt::LeftButton, {}, right);
    EXPECT_EQ(slider->Value(), 53);

    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->Value() != 53; }, 3000));
    EXPECT_EQ(slider->Value(), 56);
    EXPECT_GE(clock.elapsed(), TRxSlider::RepeatIntervalMs - 20);

    // On the other side of the thumb the press stays held but does not move it.
    QTest::mouseMove(slider, TrackBesideThumb(-20));
    QTest::qWait(TRxSlider::RepeatIntervalMs + 150);   // a repetition that must not come: only time shows it
    EXPECT_EQ(slider->Value(), 56);

    // Back on the first side, the steps go on with no new press, which is why the log below has a
    // single "down left".
    QTest::mouseMove(slider, right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->Value() != 56; }, 3000));
    EXPECT_EQ(slider->Value(), 59);

    QTest::mouseRelease(slider, Qt::LeftButton, {}, right);
    EXPECT_EQ(valueAtUp, 59);
    QTest::qWait(TRxSlider::RepeatIntervalMs + 150);   // no repetition after the release: only time shows it
    EXPECT_EQ(slider->Value(), 59);
    EXPECT_EQ(log, (Log{"down left", "change", "change", "change", "up left"}));
}

// The track takes presses up to 3 pixels above and below what is drawn; the fourth pixel misses. A
// hit steps from 40 to 39, by the default increment of 1.
TEST_F(RxSliderTest, TrackPressLeftOfTheThumbStepsDownWithinTheWidenedTrack)
{
    slider->SetValue(40);
    struct Case {
        const char* name;
        int dy;           // from the track's top or bottom edge
        int expected;
    } const cases[] = {
        {"on the track", 0, 39},
        {"3 px above the track", -3, 39},
        {"3 px below the track", +3, 39},
        {"4 px above the track", -4, 40},
        {"4 px below the track", +4, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slider->SetValue(40);
        const QRect track = slider->TrackRect();
        // The sign of dy picks the edge it is counted from. QRect::bottom() is the last row inside
        // the track, so +3 is the third row below it.
        const int y = c.dy < 0 ? track.top() + c.dy : c.dy > 0 ? track.bottom() + c.dy : track.center().y();
        const QPoint at(slider->ThumbRect().left() - 15, y);
        QTest::mousePress(slider, Qt::LeftButton, {}, at);
        EXPECT_EQ(slider->Value(), c.expected);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    }
}

// Arrows step by the increment of 5 and stop at the ends: 3 goes to 0, 98 to 100. Up does nothing.
TEST_F(RxSliderTest, KeysMoveTheValueAndFireNoMouseEvents)
{
    struct Case {
        int key, start, expected;
    } const cases[] = {
        {Qt::Key_Home, 50, 0}, {Qt::Key_End, 50, 100}, {Qt::Key_Left, 50, 45},
        {Qt::Key_Right, 50, 55}, {Qt::Key_Left, 3, 0}, {Qt::Key_Right, 98, 100},
        {Qt::Key_Up, 50, 50},
    };
    slider->SetIncrement(5);
    slider->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        slider->SetValue(c.start);
        log.clear();
        QTest::keyClick(slider, Qt::Key(c.key));
        EXPECT_EQ(slider->Value(), c.expected);
        // Comparing the whole log also shows that no mouse handler was called.
        EXPECT_EQ(log, Log(c.start != c.expected ? 1 : 0, "change"));
    }
}

TEST_F(RxSliderTest, TabAndLeftPressesTakeTheFocusOtherButtonsDoNot)
{
    // Tab leads here because the slider was created right after the line edit, and the focus chain
    // follows the order of creation.
    QTest::keyClick(other, Qt::Key_Tab);
    EXPECT_TRUE(slider->hasFocus());

    const QPoint nowhere(slider->width() - 2, 1);   // on the slider, off track and thumb
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
        // Takes the focus back before each click; otherwise a button that doesn't take it could
        // seem to.
        other->setFocus();
        QTest::mouseClick(slider, button, {}, nowhere);
        EXPECT_EQ(slider->hasFocus(), button == Qt::LeftButton) << button;
    }
    EXPECT_EQ(slider->Value(), 0);
}

// For a left press on the track the order is handler, focus and step, then the release handler,
// which already reads 51. Right and middle presses are reported, but move nothing and take no
// focus.
TEST_F(RxSliderTest, MouseDownComesBeforeTheSliderActsAndMouseUpAfterItFinished)
{
    struct Case {
        const char* name;
        Qt::MouseButton button;
        int dx;               // press on the track this far right of the thumb; 0: on the thumb
        Log expected;
        int valueAtUp;
        bool focused;
    } const cases[] = {
        {"left on the track", Qt::LeftButton, 20, {"down left", "change", "up left"}, 51, true},
        {"left on the thumb", Qt::LeftButton, 0, {"down left", "up left"}, 50, true},
        {"right on the track", Qt::RightButton, 20, {"down right", "up right"}, 50, false},
        {"middle on the track", Qt::MiddleButton, 20, {"down middle", "up middle"}, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus must be elsewhere before the press, or the snapshot in OnMouseDown would say
        // nothing about the order.
        other->setFocus();
        slider->SetValue(50);
        log.clear();
        const QPoint at = c.dx ? TrackBesideThumb(c.dx) : slider->ThumbRect().center();
        QTest::mousePress(slider, c.button, {}, at);
        EXPECT_FALSE(focusAtDown);   // the handler ran before the slider took anything
        QTest::mouseRelease(slider, c.button, {}, at);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(valueAtUp, c.valueAtUp);
        EXPECT_EQ(slider->hasFocus(), c.focused);
    }
}

// The first click steps from 50 to 51, and the second press must not make it 52. For the left
// button OnDblClick comes before the second OnMouseDown; the right button gets the double mark but
// no OnDblClick.
TEST_F(RxSliderTest, SecondPressOfADoubleClickIsReportedButIgnoredBySlider)
{
    struct Case {
        const char* name;
        Qt::MouseButton button;
        Log expected;
        int value;
    } const cases[] = {
        {"left", Qt::LeftButton,
         {"down left", "change", "up left", "dblclick", "down left double", "up left"}, 51},
        {"right", Qt::RightButton,
         {"down right", "up right", "down right double", "up right"}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slider->SetValue(50);
        log.clear();
        // Taken once, before the first click. One unit moves the thumb by about a pixel, so the
        // point is still on the track to its right, where an ordinary second press would step
        // again.
        const QPoint at = TrackBesideThumb(20);
        QTest::mouseClick(slider, c.button, {}, at);
        QTest::mouseDClick(slider, c.button, {}, at);
        EXPECT_EQ(slider->Value(), c.value);
        // mouseDClick gives just the second press here, so its release has to be sent separately.
        QTest::mouseRelease(slider, c.button, {}, at);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(slider->Value(), c.value);
    }
}

// An exception from OnMouseDown ends in an error box, and the press goes no further: no step, no
// focus, no repetition and no drag. It does not reach the caller, so the test can go on with a
// second press.
TEST_F(RxSliderTest, FailingMouseDownStopsTheSlidersOwnHandlingOfThatPress)
{
    FakeDialogs dialogs;
    // Replaces the recording handler, so the log shows no "down" entries for these presses.
    slider->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw EMCIDeviceError("No MCI device open");
    };
    slider->SetValue(50);
    log.clear();

    const QPoint track = TrackBesideThumb(20);
    QTest::mousePress(slider, Qt::LeftButton, {}, track);
    EXPECT_EQ(slider->Value(), 50);
    EXPECT_FALSE(slider->hasFocus());
    QTest::qWait(TRxSlider::RepeatIntervalMs + 150);   // and no repetition started: only time shows it
    EXPECT_EQ(slider->Value(), 50);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, track);

    const QPoint thumb = slider->ThumbRect().center();
    QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(slider, thumb + QPoint(30, 0));
    EXPECT_EQ(slider->Value(), 50);   // the thumb was not taken
    QTest::mouseRelease(slider, Qt::LeftButton, {}, thumb + QPoint(30, 0));

    EXPECT_EQ(log, (Log{"up left", "up left"}));   // the releases still report
    // One box for each of the two presses. The text shown has a full stop that the thrown message
    // lacks.
    ASSERT_EQ(dialogs.errorBoxes.size(), 2u);
    EXPECT_EQ(dialogs.errorBoxes[0].caption, "Sequora");
    EXPECT_EQ(dialogs.errorBoxes[0].text, "No MCI device open.");
}

TEST_F(RxSliderTest, ThumbAndTrackLiveAboveTheBottomPanel)
{
    const QRect free = slider->FreeArea();
    EXPECT_EQ(free, QRect(0, 0, slider->width(), panel->y())) << "all of the slider the panel leaves";
    EXPECT_TRUE(free.contains(slider->ThumbRect()));
    EXPECT_TRUE(free.contains(slider->TrackRect()));

    // Drawn where it is seen: the thumb shows light above the panel.
    slider->SetValue(50);
    const QImage image = slider->grab().toImage();
    EXPECT_GT(qGray(image.pixel(slider->ThumbRect().center())), 150);
    // This point lies inside the panel, below the thumb at mid-track, and must show the panel's
    // black.
    EXPECT_EQ(image.pixelColor(QPoint(62, 40)), QColor(Qt::black));
}

// The free area follows the panel as it is added, moved and hidden. Each time the thumb and track
// are laid out anew, presses must count at the new place, and both the old and the new place must
// be repainted.
TEST_F(RxSliderTest, PanelPlacedLaterMovesTheTrackForHitTestingAndDrawing)
{
    // Qt takes a deleted child out of its parent, so the slider is left with no panel and its full
    // height of 53.
    delete panel;
    ASSERT_EQ(slider->FreeArea().height(), 53);
    slider->SetValue(50);
    const QRect oldThumb = slider->ThumbRect();
    const QPoint oldTrackPoint = TrackBesideThumb(20);

    PaintWatcher watcher;
    slider->installEventFilter(&watcher);
    auto* later = new QWidget(slider);
    later->setGeometry(0, 26, 125, 27);
    later->setStyleSheet("background: black");
    // A child added to a parent already on screen stays hidden until it is shown.
    later->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.painted.contains(slider->ThumbRect()); }, 3000));
    // The old place has to be painted over too, or a stale thumb could stay visible above the
    // panel.
    EXPECT_TRUE(watcher.painted.contains(oldThumb));
    EXPECT_LT(slider->ThumbRect().bottom(), 26);
    // Makes sure the old point lies outside the 3 pixels by which the track is widened; otherwise
    // the press below could still hit.
    ASSERT_GT(oldTrackPoint.y(), slider->TrackRect().bottom() + 3);

    // A press where the track was hits nothing now; one on the track as it is now does.
    log.clear();
    QTest::mouseClick(slider, Qt::LeftButton, {}, oldTrackPoint);
    EXPECT_EQ(slider->Value(), 50);
    QTest::mouseClick(slider, Qt::LeftButton, {}, TrackBesideThumb(20));
    EXPECT_EQ(slider->Value(), 51);

    // Moving the panel down gives the space back, and the whole slider is drawn again.
    // The repaint for the focus the click took goes by first: a whole repaint asked for now
    // takes in whatever was pending.
    watcher.painted = QRegion();
    slider->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.painted.contains(slider->rect()); }, 3000));
    watcher.painted = QRegion();
    const QRect upperThumb = slider->ThumbRect();
    // From y 40 the panel covers only the slider's last 13 rows, so 40 are free and the thumb
    // moves down from its upper place.
    later->move(0, 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.painted.contains(upperThumb); }, 3000));
    EXPECT_EQ(slider->FreeArea().height(), 40);
    EXPECT_TRUE(watcher.painted.contains(slider->ThumbRect()));

    // Hidden, it covers nothing.
    later->hide();
    // Read without waiting: the free area is right as soon as the panel is hidden, before any
    // repaint.
    EXPECT_EQ(slider->FreeArea().height(), 53);
    // The watcher is local to this test, while TearDown still sends events to the slider
    // afterwards.
    slider->removeEventFilter(&watcher);
}
