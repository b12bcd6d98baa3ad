// The media player's rules over the fake device: what needs a clip, steps, the end of a
// clip, and one queued notify for every play request.
#include "FakeDialogs.h"
#include "FakeMediaDevice.h"
#include "components/base/Exceptions.h"
#include "media/MediaPlayer.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The hold at the end of a clip, run out by the test instead of by the clock.
class HandEndHold final : public EndHoldTimer {
public:
    void Start(int ms) override
    {
        running = true;
        startedFor = ms;
    }
    void Stop() override { running = false; }
    void RunOut()
    {
        if (!running)
            return;
        running = false;
        OnTimeout();
    }

    bool running = false;
    int startedFor = 0;
};

std::unique_ptr<EndHoldTimer> MakeHandHold(HandEndHold*& made)
{
    auto hold = std::make_unique<HandEndHold>();
    made = hold.get();
    return hold;
}

class MediaPlayerTest : public ::testing::Test {
protected:
    MediaPlayerTest()
    {
        player.OnNotify = [this](TObject* sender) {
            EXPECT_EQ(sender, &player);
            ++notifies;
            modeAtNotify = player.Mode();
            positionAtNotify = player.Position();
        };
    }

    FakeMediaDevice& Device() { return *FakeMediaDevice::Last(); }

    void OpenClip(const std::string& name)
    {
        player.FileName = name;
        player.Open();
    }

    void PlayToEnd()
    {
        player.Play();
        Device().Advance(player.Length());
    }

    // What the event loop does after a command: a hold at the end of a clip runs out, and the
    // queued notifies arrive.
    void Settle()
    {
        hold->RunOut();
        QCoreApplication::sendPostedEvents();
    }

    FakeMediaDevice::Install fake;
    HandEndHold* hold = nullptr;   // owned by the player
    TMediaPlayer player{nullptr, MakeHandHold(hold)};
    int notifies = 0;
    TMPModes modeAtNotify = mpNotReady;
    int positionAtNotify = -1;
};

TEST_F(MediaPlayerTest, OperationsThatNeedAClipFailWithoutOne)
{
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"play", [&] { player.Play(); }},
        {"pause", [&] { player.Pause(); }},
        {"stop", [&] { player.Stop(); }},
        {"step", [&] { player.Step(); }},
        {"back", [&] { player.Back(); }},
        {"seek", [&] { player.SetPosition(0); }},
        {"length", [&] { (void)player.Length(); }},
    };
    for (bool afterClose : {false, true}) {
        if (afterClose) {
            OpenClip("clip.avi");
            player.Close();
        }
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(std::string(name) + (afterClose ? " after close" : " before open"));
            try {
                operation();
                ADD_FAILURE() << "no error";
            } catch (const EMCIDeviceError& error) {
                EXPECT_STREQ(error.what(), "No MCI device open");
            }
        }
        EXPECT_EQ(player.Mode(), mpNotReady);
        EXPECT_EQ(player.Position(), 0);
        EXPECT_NO_THROW(player.Close());
    }
    EXPECT_EQ(Device().plays, 0);
}

TEST_F(MediaPlayerTest, StepsMoveByATenthOfTheLengthOnClipsWithVideo)
{
    struct Case {
        const char* clip;
        int from;
        bool forward;
        int expected;
    };
    const Case cases[] = {
        {"clip.avi", 0, true, 100},
        {"clip.avi", 950, true, 1000},     // never past the end
        {"clip.avi", 1000, true, 100},     // from the end: to the start, then one step
        {"clip.avi", 1000, false, 900},    // back never rewinds
        {"clip.avi", 50, false, 0},        // never before the start
        {"clip.avi", 500, false, 400},
        {"sound.wav", 500, true, 500},     // no video: steps leave the position alone
        {"sound.wav", 500, false, 500},
        {"short.avi", 9, true, 9},         // a step size of 0 does not move
        {"short.avi", 5, false, 5},
        {"picture.jpg", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " from " + std::to_string(c.from) +
                     (c.forward ? " forward" : " back"));
        OpenClip(c.clip);
        player.SetPosition(c.from);
        c.forward ? player.Step() : player.Back();
        EXPECT_EQ(player.Position(), c.expected);
        EXPECT_EQ(player.Mode(), mpStopped);
    }
}

TEST_F(MediaPlayerTest, EveryOpenSetsTheStepSizeAndVideoFlagAgain)
{
    OpenClip("clip.avi");
    OpenClip("short.avi");
    player.Step();
    EXPECT_EQ(player.Position(), 0);

    OpenClip("sound.wav");
    player.SetPosition(500);
    player.Step();
    EXPECT_EQ(player.Position(), 500);

    OpenClip("clip.avi");
    player.Step();
    EXPECT_EQ(player.Position(), 100);
}

TEST_F(MediaPlayerTest, EndOfClipReadsPlayingAtTheLengthUntilATimerHasReadIt)
{
    OpenClip("clip.avi");
    // A reader like the window's position timer: every 10 ms, the position while Playing.
    int lastPlayingPosition = -1;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (player.Mode() == mpPlaying)
            lastPlayingPosition = player.Position();
    });
    reader.start(10);
    PlayToEnd();
    EXPECT_EQ(player.Mode(), mpPlaying);
    EXPECT_EQ(player.Position(), 1000);
    EXPECT_EQ(notifies, 0);
    EXPECT_TRUE(hold->running);
    EXPECT_EQ(hold->startedFor, TMediaPlayer::kEndHoldMs);

    EXPECT_TRUE(QTest::qWaitFor([&] { return lastPlayingPosition == 1000; }, 1000));
    EXPECT_EQ(notifies, 0) << "nothing ends the request before the hold runs out";
    Settle();
    EXPECT_EQ(notifies, 1);
    EXPECT_EQ(modeAtNotify, mpStopped);
    EXPECT_EQ(positionAtNotify, 1000);
    EXPECT_EQ(player.Mode(), mpStopped);
    EXPECT_EQ(player.Position(), 1000);
}

TEST_F(MediaPlayerTest, PlayFromTheEndStartsOverUnlessAutoRewindIsOff)
{
    OpenClip("clip.avi");
    PlayToEnd();
    Settle();
    player.Play();
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.Mode(), mpPlaying);
    Device().Advance(400);
    EXPECT_EQ(player.Position(), 400);

    player.AutoRewind = false;
    PlayToEnd();
    Settle();
    notifies = 0;
    player.Play();
    EXPECT_EQ(player.Position(), 1000);
    Device().Advance(10);   // nothing left to play: the request ends at once
    Settle();
    EXPECT_EQ(notifies, 1);
    EXPECT_EQ(player.Mode(), mpStopped);
}

// Each play or resume request is told once that it ended, whatever ended it, and never from
// inside the call that ended it.
TEST_F(MediaPlayerTest, EachPlayRequestGetsOneQueuedNotify)
{
    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"end of clip", [&] { Device().Advance(1000); }},
        {"stop", [&] { player.Stop(); }},
        {"pause", [&] { player.Pause(); }},
        {"seek", [&] { player.SetPosition(300); }},
        {"step", [&] { player.Step(); }},
        {"back", [&] { player.Back(); }},
        {"play again", [&] { player.Play(); player.Stop(); }},
        {"close", [&] { player.Close(); }},
        {"open another", [&] { OpenClip("sound.wav"); }},
        {"failed open", [&] { OpenClip("broken.avi"); }},
        {"clip lost", [&] { Device().LoseClip(); }},
    };
    for (const auto& [name, ending] : endings) {
        SCOPED_TRACE(name);
        OpenClip("clip.avi");
        player.Play();
        Device().Advance(200);
        notifies = 0;
        try {
            ending();
        } catch (const EMCIDeviceError&) {
        }
        EXPECT_EQ(notifies, 0) << "raised inside the call";
        Settle();
        // "play again" is two requests, ended by the second play and by the stop.
        EXPECT_EQ(notifies, std::string(name) == "play again" ? 2 : 1);
        EXPECT_NE(player.Mode(), mpPlaying);
    }
}

TEST_F(MediaPlayerTest, CommandsWithoutAPlayRequestNotifyNothing)
{
    OpenClip("clip.avi");
    player.SetPosition(500);
    player.Step();
    player.Back();
    player.Stop();
    player.Pause();   // stopped: does nothing
    OpenClip("sound.wav");
    player.Close();
    Settle();
    EXPECT_EQ(notifies, 0);
    EXPECT_EQ(Device().plays, 0);
}

TEST_F(MediaPlayerTest, PauseTogglesBetweenPlayingAndPaused)
{
    OpenClip("clip.avi");
    player.Pause();
    EXPECT_EQ(player.Mode(), mpStopped);

    player.Play();
    Device().Advance(300);
    player.Pause();
    EXPECT_EQ(player.Mode(), mpPaused);
    Device().Advance(300);
    EXPECT_EQ(player.Position(), 300);

    player.Pause();
    EXPECT_EQ(player.Mode(), mpPlaying);
    Device().Advance(300);
    EXPECT_EQ(player.Position(), 600);
    EXPECT_EQ(Device().plays, 1);

    // The resume is a request of its own: it ends with the clip.
    Device().Advance(400);
    Settle();
    EXPECT_EQ(notifies, 2);   // the pause ended the first, the end of the clip the second
}

TEST_F(MediaPlayerTest, ADeviceThatRefusesToResumeIsAskedToPlay)
{
    OpenClip("clip.avi");
    player.Play();
    Device().Advance(300);
    player.Pause();
    Device().refuseResume = true;
    player.Pause();
    EXPECT_EQ(Device().plays, 2);
    EXPECT_EQ(player.Mode(), mpPlaying);
    Device().Advance(100);
    EXPECT_EQ(player.Position(), 400);
    player.Stop();
    Settle();
    EXPECT_EQ(notifies, 2);
}

TEST_F(MediaPlayerTest, AFailedOpenLeavesNoClipOpen)
{
    OpenClip("clip.avi");
    struct Case {
        const char* name;
        const char* error;
    };
    for (Case c : {Case{"broken.avi", FakeMediaDevice::kOpenError},
                   Case{"missing.avi", "Unknown error code"}}) {
        SCOPED_TRACE(c.name);
        player.FileName = c.name;
        try {
            player.Open();
            ADD_FAILURE() << "opened";
        } catch (const EMCIDeviceError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        EXPECT_EQ(player.FileName, c.name);
        EXPECT_EQ(player.Mode(), mpNotReady);
        EXPECT_EQ(player.Position(), 0);
        EXPECT_FALSE(Device().IsOpen());
        EXPECT_THROW(player.Play(), EMCIDeviceError);
    }
}

TEST_F(MediaPlayerTest, ALostClipIsClosedAndTheNextOpenWorks)
{
    OpenClip("clip.avi");
    player.Play();
    Device().LoseClip();
    EXPECT_EQ(player.Mode(), mpNotReady);
    EXPECT_THROW(player.Stop(), EMCIDeviceError);
    Settle();
    EXPECT_EQ(notifies, 1);

    OpenClip("clip.avi");
    player.Play();
    EXPECT_EQ(player.Mode(), mpPlaying);
}

// A clip the device fails before any of it played is told as a failed open; a clip lost
// otherwise (its window closed) says nothing.
TEST_F(MediaPlayerTest, AClipFailedBeforeItPlayedShowsTheErrorBox)
{
    FakeDialogs dialogs;
    OpenClip("clip.avi");
    player.Play();
    Device().LoseClip();
    Settle();
    EXPECT_TRUE(dialogs.errorBoxes.empty());

    OpenClip("clip.avi");
    player.Play();
    Device().LoseClip("\"clip.avi\": no audio or video data played");
    EXPECT_EQ(player.Mode(), mpNotReady);
    Settle();
    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_EQ(dialogs.errorBoxes[0].text, "\"clip.avi\": no audio or video data played.");
}

TEST_F(MediaPlayerTest, AFailingNotifyHandlerShowsTheDefaultErrorBox)
{
    FakeDialogs dialogs;
    player.OnNotify = [](TObject*) { throw EMCIDeviceError("handler failed"); };
    OpenClip("clip.avi");
    player.Play();
    player.Stop();
    Settle();
    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_EQ(dialogs.errorBoxes[0].text, "handler failed.");
}

TEST_F(MediaPlayerTest, ANotifyStillQueuedWhenThePlayerGoesIsDropped)
{
    auto owned = std::make_unique<TMediaPlayer>(nullptr);
    int late = 0;
    owned->OnNotify = [&](TObject*) { ++late; };
    owned->FileName = "clip.avi";
    owned->Open();
    owned->Play();
    owned.reset();   // closes the clip, which ends the request
    Settle();
    EXPECT_EQ(late, 0);
}

} // namespace
