// The position timer sleeps while no clip plays. The user must not see the difference: over
// whole clips on the fake device's clock, the slider takes the same values and the notifies come
// at the same places as with a timer that ticks every 10 ms whatever happens.
#include "WindowFixture.h"

#include <QElapsedTimer>
#include <gmock/gmock.h>

namespace {

using Seen = std::vector<std::string>;

class PositionTimer : public WindowFixture {
protected:
    // A fresh window, watched: every slider value and every notify is written down in order.
    void NewWindow(bool alwaysTicking)
    {
        form = std::make_unique<TForm1>();
        form->show();
        seen.clear();
        ticks = 0;
        form->Slider->OnChange = [this](TObject*) { seen.push_back("slider " + std::to_string(form->Slider->Value())); };
        const TNotifyEvent notify = form->Player->OnNotify;
        form->Player->OnNotify = [this, notify](TObject* sender) {
            seen.push_back("notify");
            notify(sender);
        };
        const TNotifyEvent tick = form->Timer1->OnTimer;
        form->Timer1->OnTimer = [this, tick](TObject* sender) {
            ++ticks;
            tick(sender);
        };
        if (alwaysTicking) {
            form->Player->OnPlayingChange = nullptr;
            form->Timer1->SetSleeping(false);
        }
    }

    // The clip plays on by `ms`, and a tick sees it.
    void Play(int ms)
    {
        const int before = ticks;
        Media().Advance(ms);
        QTRY_VERIFY_WITH_TIMEOUT(ticks > before, 2000);
    }

    // The clip plays to its end, and its notify is handled.
    void PlayToEnd()
    {
        const auto notifies = [this] { return std::count(seen.begin(), seen.end(), "notify"); };
        const auto before = notifies();
        Media().Advance(100000);
        QTRY_VERIFY_WITH_TIMEOUT(notifies() > before, 2000);
    }

    // Three clips played through the list by itself, with a pause, a stop, a drag of the slider
    // and a step on the way.
    Seen WholeList()
    {
        FillList({"clip.avi", "short.avi", "sound.wav"}, 0);
        form->ListaDblClick(form->Lista);
        for (int t = 0; t < 900; t += 50)
            Play(50);
        PlayToEnd();
        Play(4);
        PlayToEnd();
        // The pauses below are time the user lets pass with nothing playing, on purpose: an
        // always ticking timer ticks through them, and the slider must still show the same.
        Play(300);
        Click(form->Image8);
        QTest::qWait(50);
        Click(form->Image8);
        Play(100);
        Click(form->Image9);
        QTest::qWait(50);
        Click(form->Image10);
        Click(form->Image4);
        Play(100);
        const QPoint thumb = form->Slider->ThumbRect().center();
        QTest::mousePress(form->Slider, Qt::LeftButton, {}, thumb);
        QTest::qWait(50);
        QTest::mouseRelease(form->Slider, Qt::LeftButton, {}, thumb);
        Play(200);
        PlayToEnd();
        QTest::qWait(50);
        return seen;
    }

    // Ticks over a span of time: the time passes on purpose.
    int TicksOver(int ms)
    {
        const int before = ticks;
        QTest::qWait(ms);
        return ticks - before;
    }

    Seen seen;
    int ticks = 0;
};

TEST_F(PositionTimer, SleepingWhileNothingPlaysChangesNothingTheUserSees)
{
    NewWindow(true);
    const Seen ticking = WholeList();
    const int ticksAtRestBefore = TicksOver(200);

    NewWindow(false);
    const Seen sleeping = WholeList();
    const int ticksAtRest = TicksOver(200);

    EXPECT_EQ(sleeping, ticking);
    EXPECT_THAT(sleeping, ::testing::Contains("slider 1000"));
    EXPECT_EQ(std::count(sleeping.begin(), sleeping.end(), "notify"), 6);
    EXPECT_EQ(Media().OpenName(), "sound.wav") << "the list moved on by itself twice";
    EXPECT_GE(ticksAtRestBefore, 10);
    EXPECT_EQ(ticksAtRest, 0) << "nothing plays: the timer sleeps";
    EXPECT_TRUE(form->Timer1->Enabled());
}

TEST_F(PositionTimer, WithEveryModeTheTimerIsAwakeExactlyWhileTheModeReadsPlaying)
{
    FillList({"clip.avi"});
    auto expectAwakeWhilePlaying = [&](const char* step) {
        EXPECT_EQ(form->Timer1->Sleeping(), form->Player->Mode() != mpPlaying) << step;
    };
    expectAwakeWhilePlaying("start");
    form->ListaDblClick(form->Lista);
    expectAwakeWhilePlaying("play");
    form->Image5Click(nullptr);
    expectAwakeWhilePlaying("pause");
    form->Image5Click(nullptr);
    expectAwakeWhilePlaying("resume");
    Media().Advance(100000);
    expectAwakeWhilePlaying("end, held at the length");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Player->Mode() == mpStopped; }, 5000));
    expectAwakeWhilePlaying("after the end");
    form->Image6Click(nullptr);
    Media().LoseClip();
    expectAwakeWhilePlaying("clip lost");
    form->Image6Click(nullptr);
    form->Player->Close();
    expectAwakeWhilePlaying("closed");
    dialogs.AnswerNext("broken.avi");
    Click(form->SpeedButton4);
    expectAwakeWhilePlaying("open failed");
}

// The timer on its own: asleep it never ticks, and awake again it keeps its rhythm.
TEST(Timer, ASleepingTimerDoesNotTickAndWakesInItsRhythm)
{
    TTimer timer(nullptr);
    timer.SetInterval(300);
    QElapsedTimer clock;
    clock.start();
    qint64 tickedAt = -1;
    int ticks = 0;
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        if (tickedAt < 0)
            tickedAt = clock.elapsed();
    };
    timer.SetSleeping(true);
    QTest::qWait(400);   // ticks that must not come: only time shows it
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer.Enabled());

    timer.SetSleeping(false);
    QTRY_VERIFY_WITH_TIMEOUT(ticks > 0, 2000);
    // A coarse system timer may fire a few per cent early; waking at once would tick at 400.
    EXPECT_GE(tickedAt, 560) << "the first tick after waking falls on the rhythm, at 600 ms";
    EXPECT_LT(tickedAt, 690) << "not a whole interval after waking";
}

} // namespace
