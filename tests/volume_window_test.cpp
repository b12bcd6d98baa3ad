// The volume track bar and the mute toggle of the main window, over a fake mixer.
#include "WindowFixture.h"

namespace {

using Line = FakeMixerDevice::Line;
using Write = FakeMixerDevice::Write;

// The order of the controls matters: a write names its control by place, so with the volume first
// and the mute second, 0 is the volume and 1 the mute.
Line MakeLine(std::vector<FakeMixerDevice::Control> controls)
{
    Line line;
    line.channels = 2;
    line.controls = std::move(controls);
    return line;
}

// A window over the given mixer lines.
class Volume : public WindowFixture {
protected:
    // Derived fixtures replace lines in their constructors, so the window has to be built after
    // construction; a call from the base's constructor would not reach this override.
    std::vector<Line> MixerLines() const override { return lines; }
    // The two channels differ so that a test can tell which one is read, and the system starts
    // muted.
    std::vector<Line> lines{MakeLine({VolumeControl({20000, 40000}), MuteControl(1)})};

    // Asks whether the button would show along with its form, so the answer does not depend on the
    // form being on screen.
    bool Shown(QWidget* button) const { return button->isVisibleTo(form.get()); }
    void PressKey(Qt::Key key)
    {
        form->TrackBar->setFocus();
        QTest::keyClick(form->TrackBar, key);
    }
};

TEST_F(Volume, StartsAtTheLeftChannelWithVolumeOnWhateverTheMuteState)
{
    EXPECT_TRUE(form->TrackBar->Enabled());
    EXPECT_EQ(form->TrackBar->Position(), 20000);
    EXPECT_TRUE(Shown(form->volumeon));
    EXPECT_FALSE(Shown(form->volumeoff));
    EXPECT_FALSE(form->MuteOn);
    EXPECT_TRUE(MixerDevice().writes.empty());
    EXPECT_TRUE(dialogs.errorMessages.empty());
}

TEST_F(Volume, MovesWriteBothChannelsWithTheProgramsMuteValue)
{
    // One step right from the left channel's 20000 gives 20001, and both channels take it, so the
    // right one's 40000 is lost. MuteOn is still false, so the mute write is 0 although the system
    // was at 1.
    PressKey(Qt::Key_Right);
    ASSERT_EQ(MixerDevice().writes.size(), 2u);
    EXPECT_EQ(MixerDevice().writes[0].values, (MixerValues{20001, 20001}));
    EXPECT_EQ(MixerDevice().writes[1].values, MixerValues{0}) << "the first move unmutes the system";

    MixerDevice().writes.clear();
    Click(form->volumeon);
    EXPECT_TRUE(form->MuteOn);
    EXPECT_TRUE(Shown(form->volumeoff));
    EXPECT_FALSE(Shown(form->volumeon));
    ASSERT_EQ(MixerDevice().writes.size(), 2u);
    EXPECT_EQ(MixerDevice().writes[1].values, MixerValues{1});

    MixerDevice().writes.clear();
    PressKey(Qt::Key_PageUp);
    ASSERT_EQ(MixerDevice().writes.size(), 2u);
    EXPECT_EQ(MixerDevice().writes[0].values, (MixerValues{20003, 20003}));
    EXPECT_EQ(MixerDevice().writes[1].values, MixerValues{1}) << "later moves keep sending mute";

    Click(form->volumeoff);
    EXPECT_FALSE(form->MuteOn);
    EXPECT_TRUE(Shown(form->volumeon));
}

TEST_F(Volume, ANotificationReReadsTheVolumeAndNeverWrites)
{
    // The left 70000 is cut to 65535 and the right 5 plays no part. Moving the bar here must not
    // count as a user's move, or a notification would write back to the mixer.
    MixerDevice().lines[0].controls[0].values = {70000, 5};
    MixerDevice().RaiseControlChange(0);
    EXPECT_EQ(form->TrackBar->Position(), 65535) << "a value above the range shows as its end";
    EXPECT_TRUE(MixerDevice().writes.empty());
    EXPECT_TRUE(Shown(form->volumeon)) << "the mute state is not followed";
}

// qWaitFor takes milliseconds and returns as soon as its condition holds; twice the interval
// leaves room for a late reopening.
const int kReopenWait = static_cast<int>(TAudioMixer::ReopenInterval.count()) * 2;

// The sound server goes away and another one comes: the controls take up the new server's
// volume and mute, and the user's next moves reach it.
TEST_F(Volume, WhenTheServerComesBackTheControlsDriveTheNewOne)
{
    // Puts MuteOn at true, so that the false expected below has to come from the new server's mute
    // control.
    Click(form->volumeon);   // the user mutes
    mixer->SetLines({MakeLine({VolumeControl({50000, 50000}), MuteControl(0)})});
    MixerDevice().Lose();
    EXPECT_FALSE(form->TrackBar->Enabled()) << "there is no volume while the server is gone";

    ASSERT_TRUE(QTest::qWaitFor([&] { return form->TrackBar->Enabled(); }, kReopenWait));
    EXPECT_EQ(form->TrackBar->Position(), 50000);
    EXPECT_FALSE(form->MuteOn) << "the new server is not muted";
    EXPECT_TRUE(Shown(form->volumeon));
    EXPECT_FALSE(Shown(form->volumeoff));

    Click(form->volumeon);
    PressKey(Qt::Key_Right);
    // The click writes 50000 and mute 1, the key 50001 and mute 1. The list starts with the click,
    // so taking up the new server wrote nothing to it.
    EXPECT_EQ(MixerDevice().writes,
              (std::vector<Write>{{0, 0, {50000, 50000}}, {0, 1, {1}}, {0, 0, {50001, 50001}}, {0, 1, {1}}}));
    EXPECT_TRUE(dialogs.errorMessages.empty());
}

class VolumeWithoutMute : public Volume {
protected:
    VolumeWithoutMute() { lines = {MakeLine({VolumeControl({1000, 1000})})}; }
};

TEST_F(VolumeWithoutMute, ShowsVolumeOffAndTheButtonsStillSwitch)
{
    EXPECT_TRUE(Shown(form->volumeoff));
    EXPECT_FALSE(Shown(form->volumeon));
    // With no mute control the click makes one write, the unchanged volume.
    Click(form->volumeoff);
    EXPECT_TRUE(Shown(form->volumeon));
    ASSERT_EQ(MixerDevice().writes.size(), 1u);
    EXPECT_EQ(MixerDevice().writes[0].values, (MixerValues{1000, 1000}));
}

class MuteWithoutVolume : public Volume {
protected:
    MuteWithoutVolume() { lines = {MakeLine({MuteControl(0)})}; }
};

TEST_F(MuteWithoutVolume, DisablesTheTrackBarAndStillSendsItsPosition)
{
    EXPECT_FALSE(form->TrackBar->Enabled());
    EXPECT_EQ(form->TrackBar->Position(), 0);
    // With no volume control the one write is the mute's.
    Click(form->volumeon);
    ASSERT_EQ(MixerDevice().writes.size(), 1u);
    EXPECT_EQ(MixerDevice().writes[0].values, MixerValues{1});
}

class NoMixer : public Volume {
protected:
    NoMixer() { lines = {}; }
};

TEST_F(NoMixer, WarnsOnceBeforeTheWindowAndTheMuteButtonsStillSwitch)
{
    ASSERT_EQ(dialogs.errorMessages.size(), 1u);
    EXPECT_EQ(dialogs.errorMessages[0].caption, "Error");
    EXPECT_EQ(dialogs.errorMessages[0].text, "Nessun mixer presente in questo sistema !");
    EXPECT_FALSE(form->TrackBar->OnChange) << "the track bar's handler is removed";
    // Both buttons show until the first click, which hides the clicked one and leaves the other.
    EXPECT_TRUE(Shown(form->volumeon));
    EXPECT_TRUE(Shown(form->volumeoff));

    PressKey(Qt::Key_Right);
    Click(form->volumeoff);
    EXPECT_TRUE(dialogs.errorBoxes.empty()) << "no list-index error on a mute click";
    EXPECT_TRUE(Shown(form->volumeon));
    EXPECT_FALSE(Shown(form->volumeoff));
    Click(form->volumeon);
    EXPECT_TRUE(form->MuteOn);
    EXPECT_TRUE(dialogs.errorBoxes.empty());
    EXPECT_EQ(dialogs.errorMessages.size(), 1u);
}

// Started without a sound server, the program takes up one that comes later: the track bar
// writes again and the buttons show the server's mute; the warning stays the one at start.
TEST_F(NoMixer, AServerThatComesLaterIsTakenUp)
{
    // The lines are set before the server is present, so a reopening cannot find it without them.
    mixer->SetLines({MakeLine({VolumeControl({20000, 40000}), MuteControl(1)})});
    mixer->SetPresent(true);
    // The handler was removed at start, so its return marks that the mixer has been taken up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(form->TrackBar->OnChange); }, kReopenWait));
    EXPECT_EQ(form->TrackBar->Position(), 20000);
    // Unlike a mixer present at start, where a mute of 1 leaves MuteOn false, a server taken up
    // later sets it.
    EXPECT_TRUE(form->MuteOn);
    EXPECT_TRUE(Shown(form->volumeoff));
    EXPECT_FALSE(Shown(form->volumeon));

    PressKey(Qt::Key_Right);
    EXPECT_EQ(MixerDevice().writes, (std::vector<Write>{{0, 0, {20001, 20001}}, {0, 1, {1}}}));
    Click(form->volumeoff);
    EXPECT_EQ(MixerDevice().writes.back(), (Write{0, 1, {0}}));
    EXPECT_EQ(dialogs.errorMessages.size(), 1u);
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

} // namespace
