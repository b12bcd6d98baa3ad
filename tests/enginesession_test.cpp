// The media player over the libmpv device with the outputs users get (nothing forced), on the
// test run's X server and sound server: lists played through, ends that the engine reports
// late or in another way, and files that hold the engine up.
#include "Clips.h"
#include "MpvPlayer.h"
#include "components/application/Events.h"
#include "components/base/Exceptions.h"
#include "devices/MpvDevice.h"
#include "media/MediaPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What descriptor 0 is: the engine must never close it under its owner.
struct DescriptorZero {
    dev_t device = 0;
    ino_t inode = 0;
    bool open = false;

    static DescriptorZero Now()
    {
        struct stat info {};
        DescriptorZero now;
        now.open = ::fstat(0, &info) == 0;
        now.device = info.st_dev;
        now.inode = info.st_ino;
        return now;
    }
    bool operator==(const DescriptorZero&) const = default;
};

class EngineSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        unsetenv("SEQUORA_MPV_VO");
        unsetenv("SEQUORA_MPV_AO");
    }

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the test run's X server and sound server";
        player = PlayerOverMpv(device);
        player->OnNotify = [this](TObject*) { ++notifies; };
    }

    // Opens and plays the clip; true when its play request ended within the time.
    bool PlaysToItsEnd(const std::string& clip, int timeoutMs = 8000)
    {
        player->FileName = clip;
        player->Open();
        const int before = notifies;
        player->Play();
        return QTest::qWaitFor([&] { return notifies > before; }, timeoutMs);
    }

    MpvDevice* device = nullptr;
    std::unique_ptr<TMediaPlayer> player;
    int notifies = 0;
};

TEST_F(EngineSessionTest, AListPlaysThroughAndLeavesDescriptorZeroAlone)
{
    const DescriptorZero before = DescriptorZero::Now();
    for (const std::string& clip : Clips::DistinctAvis(8)) {
        SCOPED_TRACE(clip);
        ASSERT_TRUE(PlaysToItsEnd(clip));
        EXPECT_EQ(player->Mode(), mpStopped);
        EXPECT_EQ(player->Position(), player->Length());
        ASSERT_EQ(DescriptorZero::Now(), before);
    }
}

// However short, cut off or still the clip, its play request ends and the player stands at
// its end, every time.
TEST_F(EngineSessionTest, EveryEndIsTaken)
{
    const std::string clips[] = {Clips::ShortWav(1),    Clips::ShortWav(30),
                                 Clips::TruncatedWav(), Clips::TruncatedMkv(),
                                 Clips::Jpeg(),         Clips::Avi()};
    for (int round = 0; round < 3; ++round) {
        for (const std::string& clip : clips) {
            SCOPED_TRACE(clip);
            ASSERT_TRUE(PlaysToItsEnd(clip));
            EXPECT_EQ(player->Mode(), mpStopped);
            EXPECT_EQ(player->Position(), player->Length());
        }
    }
}

// A file that holds the engine up fails with the open error once its time is up; meanwhile
// the event loop runs (timers fire, the window would paint) but no handler does: an event
// raised during the wait comes after the open has returned. The next clip opens as usual.
TEST_F(EngineSessionTest, AFileThatHoldsTheEngineUpFailsInTimeWhileTheLoopRuns)
{
    int ticks = 0;
    int handled = 0;
    bool openReturned = false;
    bool handledAfterOpen = true;
    TNotifyEvent handler = [&](TObject*) {
        ++handled;
        handledAfterOpen = handledAfterOpen && openReturned;
    };
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks == 5)
            RaiseEvent(handler, nullptr);
    });
    ticker.start(10);

    player->FileName = Clips::Avi();
    player->Open();
    device->SetOpenTimeout(1000);
    player->FileName = Clips::HugeRateWav();
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(player->Open(), EMCIDeviceError);
    openReturned = true;
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_GT(ticks, 20);
    EXPECT_EQ(player->Mode(), mpNotReady);
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled == 1; }, 1000));
    EXPECT_TRUE(handledAfterOpen);

    // The engine let go holds its memory until it has ended: no new one is made meanwhile, and
    // an open that cannot wait for it within its time says so.
    ASSERT_EQ(MpvDevice::EnginesEnding(), 1);
    player->FileName = Clips::Avi();
    try {
        player->Open();
        ADD_FAILURE() << "a new engine was made while the old one was ending";
    } catch (const EMCIDeviceError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "\"" + Clips::Avi() + "\": the media engine is still ending the previous file");
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return MpvDevice::EnginesEnding() == 0; }, 60000));
    ASSERT_TRUE(PlaysToItsEnd(Clips::Avi()));
}

} // namespace
