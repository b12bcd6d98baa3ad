// The mixer component's rules over a fake device: which control counts when reading, what is
// written where, the destination list and its index error, and change notifications.
#include "FakeDialogs.h"
#include "FakeMixerDevice.h"
#include "components/base/Exceptions.h"
#include "media/AudioMixer.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using Control = FakeMixerDevice::Control;
using Line = FakeMixerDevice::Line;
using Write = FakeMixerDevice::Write;

// All three marks are assigned on each call, so the wrappers below don't add up: wrapping a
// disabled control in Multiple clears Disabled again. A control needing two marks at once has to
// call this directly.
Control Flagged(Control control, bool multiple, bool disabled, bool readFails = false)
{
    control.info.Multiple = multiple;
    control.info.Disabled = disabled;
    control.readFails = readFails;
    return control;
}
Control Multiple(Control c) { return Flagged(std::move(c), true, false); }
Control Disabled(Control c) { return Flagged(std::move(c), false, true); }
// Both info flags stay clear here, so the failing read is the one thing that makes the control
// unusable.
Control Unreadable(Control c) { return Flagged(std::move(c), false, false, true); }

// A value of -1 means there is nothing to give: no usable control of that kind, or, for right
// alone, a line or control with a single value.
struct Reading {
    int left, right, mute;
};

struct ReadCase {
    // Becomes the last part of the test's name through the lambda that closes the instantiation,
    // so it must be unique in its table and made of letters, digits or underscores.
    const char* name;
    std::vector<Line> lines;
    Reading expected;
};

class MixerRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MixerRead, GivesTheFirstUsableControlOfEachKind)
{
    // The fake has to exist before the mixer, which opens its device and builds its destination
    // list while it is being constructed. Declared first, it also outlives the mixer.
    ScopedFakeMixer fake(GetParam().lines);
    TAudioMixer mixer(nullptr);
    ASSERT_GE(mixer.DestinationCount(), 1);

    // The values start away from -1 and the flags start false, so an expected -1 or a raised flag
    // can only come from GetVolume writing it.
    int left = 7, right = 7, mute = 7;
    bool volDisabled = false, muteDisabled = false;
    // The -1 in second place asks for the destination itself and not for one of its sources. The
    // call succeeds even on a line with no controls; what is lacking shows in the values and
    // flags.
    EXPECT_TRUE(mixer.GetVolume(0, -1, left, right, mute, volDisabled, muteDisabled));

    const Reading& expected = GetParam().expected;
    EXPECT_EQ(left, expected.left);
    EXPECT_EQ(right, expected.right);
    EXPECT_EQ(mute, expected.mute);
    // The flag follows from left and needs no column of its own. Right can't serve for this: a
    // uniform volume of 30000 gives right -1 while the volume is still enabled.
    EXPECT_EQ(volDisabled, expected.left == -1);
    EXPECT_EQ(muteDisabled, expected.mute == -1);
    EXPECT_TRUE(fake.Device()->writes.empty()) << "reading never writes";
}

// In SkipsUnusableToTheNextVolume the first three volumes are multiple, disabled and unreadable,
// so the fourth gives 4000 and 5000, and the fifth has no effect. In
// LineWithoutInformationIsLeftOut the true in the first Line makes it give no information, so
// destination 0 is the second line and reads 1234.
INSTANTIATE_TEST_SUITE_P(
    Lines, MixerRead,
    ::testing::Values(
        ReadCase{"VolumeAndMute", {{2, {VolumeControl({40000, 40000}), MuteControl(1)}}},
                 {40000, 40000, 1}},
        ReadCase{"LeftAndRightDiffer", {{2, {VolumeControl({50000, 10000}), MuteControl(0)}}},
                 {50000, 10000, 0}},
        ReadCase{"UniformVolumeHasNoRight", {{2, {VolumeControl({30000}, true), MuteControl(0)}}},
                 {30000, -1, 0}},
        ReadCase{"MonoLineHasNoRight", {{1, {VolumeControl({5000})}}}, {5000, -1, -1}},
        ReadCase{"WithoutMute", {{2, {VolumeControl({100, 200})}}}, {100, 200, -1}},
        ReadCase{"NoVolumeControl", {{2, {MuteControl(0)}}}, {-1, -1, 0}},
        ReadCase{"VolumeDisabled", {{2, {Disabled(VolumeControl({9, 9})), MuteControl(1)}}},
                 {-1, -1, 1}},
        ReadCase{"VolumeMultiple", {{2, {Multiple(VolumeControl({9, 9})), MuteControl(1)}}},
                 {-1, -1, 1}},
        ReadCase{"VolumeUnreadable", {{2, {Unreadable(VolumeControl({9, 9})), MuteControl(1)}}},
                 {-1, -1, 1}},
        ReadCase{"SkipsUnusableToTheNextVolume",
                 {{2,
                   {Multiple(VolumeControl({1, 1})), Disabled(VolumeControl({2, 2})),
                    Unreadable(VolumeControl({3, 3})), VolumeControl({4000, 5000}),
                    VolumeControl({6, 6})}}},
                 {4000, 5000, -1}},
        ReadCase{"SkipsUnusableToTheNextMute",
                 {{2,
                   {Multiple(MuteControl(0)), Disabled(MuteControl(0)), Unreadable(MuteControl(0)),
                    MuteControl(1), MuteControl(0)}}},
                 {-1, -1, 1}},
        ReadCase{"NoUsableMute", {{2, {VolumeControl({7, 7}), Disabled(MuteControl(1))}}},
                 {7, 7, -1}},
        ReadCase{"MutePerChannel", {{2, {VolumeControl({7, 7}), MuteControl(1, false)}}},
                 {7, 7, 1}},
        ReadCase{"AboveTheRangePassesThrough", {{2, {VolumeControl({70000, 65536})}}},
                 {70000, 65536, -1}},
        ReadCase{"EmptyLine", {{2, {}}}, {-1, -1, -1}},
        ReadCase{"LineWithoutInformationIsLeftOut",
                 {Line{2, {VolumeControl({11, 11})}, true}, {2, {VolumeControl({1234, 1234})}}},
                 {1234, 1234, -1}}),
    [](const auto& instance) { return std::string(instance.param.name); });

struct WriteCase {
    const char* name;
    std::vector<Line> lines;
    // The arguments for SetVolume, in its order. A right of -1 stands for the same value as left.
    int left, right, mute;
    // A write is the device's line index, the control's index on that line, and the values sent.
    // Both indexes count the lines and controls that the mixer passes over.
    std::vector<Write> expected;
};

class MixerWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(MixerWrite, WritesTheFirstControlOfEachKindThatIsNotMultiple)
{
    ScopedFakeMixer fake(GetParam().lines);
    TAudioMixer mixer(nullptr);
    const auto& c = GetParam();
    // Success does not depend on finding both kinds of control: the call also returns true where
    // the line has only a volume or only a mute.
    EXPECT_TRUE(mixer.SetVolume(0, -1, c.left, c.right, c.mute));
    // The whole log is compared, so a surplus write or another order fails the test just as a
    // wrong value does.
    EXPECT_EQ(fake.Device()->writes, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MixerWrite,
    ::testing::Values(
        WriteCase{"RightMinusOneMeansLeft",
                  {{2, {VolumeControl({0, 0}), MuteControl(0)}}}, 30000, -1, 1,
                  {{0, 0, {30000, 30000}}, {0, 1, {1}}}},
        WriteCase{"LeftAndRight", {{2, {VolumeControl({0, 0}), MuteControl(1)}}}, 100, 200, 0,
                  {{0, 0, {100, 200}}, {0, 1, {0}}}},
        WriteCase{"UniformTakesLeft", {{2, {VolumeControl({0}, true)}}}, 100, 200, 0,
                  {{0, 0, {100}}}},
        WriteCase{"MonoTakesLeft", {{1, {VolumeControl({0})}}}, 100, 200, 0, {{0, 0, {100}}}},
        WriteCase{"FurtherChannelsTakeLeft", {{6, {VolumeControl({0, 0, 0, 0, 0, 0})}}}, 10, 20,
                  0, {{0, 0, {10, 20, 10, 10, 10, 10}}}},
        WriteCase{"MultipleSkipped",
                  {{2,
                    {Multiple(VolumeControl({0, 0})), Multiple(MuteControl(0)),
                     VolumeControl({0, 0}), MuteControl(0)}}},
                  5, -1, 1, {{0, 2, {5, 5}}, {0, 3, {1}}}},
        WriteCase{"DisabledStillWritten",
                  {{2, {Disabled(VolumeControl({0, 0})), Disabled(MuteControl(0))}}}, 5, -1, 1,
                  {{0, 0, {5, 5}}, {0, 1, {1}}}},
        WriteCase{"OnlyTheFirstOfAKind",
                  {{2, {VolumeControl({0, 0}), VolumeControl({0, 0}), MuteControl(0),
                        MuteControl(0)}}},
                  5, -1, 0, {{0, 0, {5, 5}}, {0, 2, {0}}}},
        WriteCase{"WithoutMuteOnlyVolume", {{2, {VolumeControl({0, 0})}}}, 5, -1, 1,
                  {{0, 0, {5, 5}}}},
        WriteCase{"WithoutVolumeOnlyMute", {{2, {MuteControl(0)}}}, 5, -1, 1, {{0, 0, {1}}}},
        WriteCase{"MutePerChannel", {{2, {MuteControl(0, false)}}}, 5, -1, 1, {{0, 0, {1, 1}}}},
        WriteCase{"AboveTheRangePassesThrough", {{2, {VolumeControl({0, 0})}}}, 70000, -1, 0,
                  {{0, 0, {70000, 70000}}}},
        WriteCase{"LineWithoutInformationIsLeftOut",
                  {Line{2, {VolumeControl({0, 0})}, true}, {2, {VolumeControl({0, 0})}}}, 5, -1,
                  0, {{1, 0, {5, 5}}}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(MixerWrite, FailedWriteIsIgnoredAndMuteStillWritten)
{
    Control volume = VolumeControl({0, 0});
    // The fake logs the attempt before it fails, so the expected list below still holds the volume
    // write. What the test adds is that the mute write follows and the call still reports success.
    volume.writeFails = true;
    ScopedFakeMixer fake({{2, {volume, MuteControl(0)}}});
    TAudioMixer mixer(nullptr);
    EXPECT_TRUE(mixer.SetVolume(0, -1, 5, -1, 1));
    EXPECT_EQ(fake.Device()->writes, (std::vector<Write>{{0, 0, {5, 5}}, {0, 1, {1}}}));
}

TEST(MixerWrite, ReadAfterWriteGivesWhatTheDeviceHolds)
{
    ScopedFakeMixer fake({{2, {VolumeControl({0, 0}), MuteControl(0)}}});
    TAudioMixer mixer(nullptr);
    // These differ from the zeros the device starts with, and left differs from right, so a lost
    // write or swapped channels would show in the values read back.
    mixer.SetVolume(0, -1, 1000, 2000, 1);
    int left, right, mute;
    bool volDisabled, muteDisabled;
    mixer.GetVolume(0, -1, left, right, mute, volDisabled, muteDisabled);
    EXPECT_EQ(left, 1000);
    EXPECT_EQ(right, 2000);
    EXPECT_EQ(mute, 1);
}

TEST(MixerLines, SourceConnectionsAreNotFound)
{
    ScopedFakeMixer fake({{2, {VolumeControl({10, 10}), MuteControl(0)}}});
    TAudioMixer mixer(nullptr);
    int left = 0, right = 0, mute = 0;
    bool volDisabled = false, muteDisabled = false;
    // Destination 0 exists, but 0 in second place asks for a source. That is answered with false,
    // -1 and both flags set, not with an error as a destination outside the list is.
    EXPECT_FALSE(mixer.GetVolume(0, 0, left, right, mute, volDisabled, muteDisabled));
    EXPECT_EQ(left, -1);
    EXPECT_EQ(mute, -1);
    EXPECT_TRUE(volDisabled && muteDisabled);
    EXPECT_FALSE(mixer.SetVolume(0, 0, 5, 5, 0));
    EXPECT_TRUE(fake.Device()->writes.empty());
}

// A destination outside the list raises the list-index error with the index, for both calls.
TEST(MixerLines, DestinationOutsideTheListRaisesTheListIndexError)
{
    // The first line gives no information, so the device has two lines but the list has one entry.
    // Index 1 would be valid if the bound were taken from the device.
    ScopedFakeMixer fake({Line{2, {}, true}, {2, {VolumeControl({1, 1})}}});
    TAudioMixer mixer(nullptr);
    ASSERT_EQ(mixer.DestinationCount(), 1);
    // The values just below and just past the one valid index, then two further out.
    for (int destination : {-1, 1, 2, 100}) {
        SCOPED_TRACE(destination);
        const std::string message =
            "List index out of bounds (" + std::to_string(destination) + ")";
        int l, r, m;
        bool vd, md;
        try {
            mixer.GetVolume(destination, -1, l, r, m, vd, md);
            // Reached only if the call returned normally. It records the failure and lets the loop
            // go on to SetVolume and the remaining indexes.
            ADD_FAILURE() << "GetVolume did not raise";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), message);
        }
        try {
            mixer.SetVolume(destination, -1, 1, 1, 0);
            ADD_FAILURE() << "SetVolume did not raise";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    EXPECT_TRUE(fake.Device()->writes.empty());
}

struct NoMixerCase {
    const char* name;
    // False makes the fake behave as if no device were there at all, which differs from a device
    // that is there with no lines.
    bool present;
    std::vector<Line> lines;
    int mixerId;
};

class NoMixer : public ::testing::TestWithParam<NoMixerCase> {};

TEST_P(NoMixer, HasNoDestinationsAndRaisesForDestinationZero)
{
    ScopedFakeMixer fake(GetParam().lines, GetParam().present);
    TAudioMixer mixer(nullptr, GetParam().mixerId);
    // The number asked for is kept even when no device could be opened under it.
    EXPECT_EQ(mixer.MixerID(), GetParam().mixerId);
    EXPECT_EQ(mixer.DestinationCount(), 0);
    EXPECT_THROW(mixer.SetVolume(0, -1, 0, -1, 0), EListError);
    int l, r, m;
    bool vd, md;
    EXPECT_THROW(mixer.GetVolume(0, -1, l, r, m, vd, md), EListError);
}

// Four ways to end up with an empty list. In OtherDeviceNumber the device has a good line, but the
// mixer asks for number 1 and so doesn't get it.
INSTANTIATE_TEST_SUITE_P(
    Devices, NoMixer,
    ::testing::Values(NoMixerCase{"NoDevice", false, {}, 0},
                      NoMixerCase{"NoDestinations", true, {}, 0},
                      NoMixerCase{"NoLineAnswers", true, {Line{2, {}, true}, Line{1, {}, true}}, 0},
                      NoMixerCase{"OtherDeviceNumber", true, {{2, {VolumeControl({1, 1})}}}, 1}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(MixerLines, ListIsBuiltOnceAtOpeningAndTheDeviceClosesWithTheOwner)
{
    ScopedFakeMixer fake({{2, {VolumeControl({1, 1})}}});
    auto owner = std::make_unique<QObject>();
    // The owner deletes the mixer as its QObject child, so the test must not delete it as well.
    auto* mixer = new TAudioMixer(owner.get());
    ASSERT_EQ(fake.Opened(), 1);
    // Added after opening, so the count below stays 1: the list is not built again when the
    // device's lines change.
    fake.Device()->lines.push_back({2, {VolumeControl({2, 2})}});
    EXPECT_EQ(mixer->DestinationCount(), 1);
    // Destroys the mixer too, and the pointer dangles from here on. Only the fake, which counts
    // the closing, may be looked at afterwards.
    owner.reset();
    EXPECT_EQ(fake.Closed(), 1);
}

struct Notice {
    TObject* sender;
    std::uintptr_t handle;
    int id;
};

class MixerNotifications : public ::testing::Test {
protected:
    // The order of these members matters: the mixer opens the fake's device as it is constructed,
    // and members are destroyed in reverse, so the fake goes after the mixer.
    ScopedFakeMixer fake{{{2, {VolumeControl({100, 100}), MuteControl(0)}}}};
    TAudioMixer mixer{nullptr};
    FakeDialogs dialogs;
};

TEST_F(MixerNotifications, RaiseTheirEventsWithSenderHandleAndId)
{
    std::vector<Notice> controls, lines;
    mixer.OnControlChange = [&](TObject* s, std::uintptr_t h, int id) {
        controls.push_back({s, h, id});
    };
    mixer.OnLineChange = [&](TObject* s, std::uintptr_t h, int id) {
        lines.push_back({s, h, id});
    };
    // Different ids for the two notifications, together with the counts of one each, show that
    // neither reaches the other's event.
    fake.Device()->RaiseControlChange(7);
    fake.Device()->RaiseLineChange(3);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].sender, static_cast<TObject*>(&mixer));
    EXPECT_EQ(controls[0].handle, fake.Device()->Handle());
    EXPECT_EQ(controls[0].id, 7);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].id, 3);
}

TEST_F(MixerNotifications, UnassignedEventsDoNothing)
{
    fake.Device()->RaiseControlChange(1);
    fake.Device()->RaiseLineChange(1);
    EXPECT_TRUE(dialogs.errorBoxes.empty());
    EXPECT_TRUE(fake.Device()->writes.empty());
}

TEST_F(MixerNotifications, AHandlerThatFailsGoesToTheErrorBox)
{
    // The exception has to be caught between the handler and the device. If it came out of
    // RaiseControlChange below, the test would fail there instead of finding one box.
    mixer.OnControlChange = [](TObject*, std::uintptr_t, int) { throw EListError(0); };
    fake.Device()->RaiseControlChange(1);
    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_EQ(dialogs.errorBoxes[0].text.toStdString(), "List index out of bounds (0)");
}

// A handler that follows the device by reading it, and one that unassigns itself while it
// runs: neither leads to a write or a crash.
TEST_F(MixerNotifications, FollowingAChangeNeverWritesBack)
{
    // The start value -2 tells a handler that did not run from a read that found no usable volume,
    // which would give -1.
    int seenLeft = -2, calls = 0;
    mixer.OnControlChange = [&](TObject*, std::uintptr_t, int) {
        ++calls;
        int r, m;
        bool vd, md;
        mixer.GetVolume(0, -1, seenLeft, r, m, vd, md);
        // Last in the handler on purpose: clearing the event may destroy the closure that is
        // running, so nothing captured may be used after it.
        mixer.OnControlChange = nullptr;
    };
    // Set straight in the device, past the mixer. Seeing 4242 instead of the initial 100 proves
    // that the handler's read goes to the device.
    fake.Device()->lines[0].controls[0].values = {4242, 4242};
    fake.Device()->RaiseControlChange(0);
    // Finds no handler any more, so calls stays at 1.
    fake.Device()->RaiseControlChange(0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenLeft, 4242);
    EXPECT_TRUE(fake.Device()->writes.empty());
}

// A device that stops answering is tried again on the slow timer, once per interval and only
// while none answers; the new device brings its own lines, the lost one is released, and
// OnReconnect tells the owner.
TEST(MixerReopen, ALostDeviceIsOpenedAgainOnlyWhileMissing)
{
    ScopedFakeMixer fake({{2, {VolumeControl({100, 100}), MuteControl(0)}}});
    TAudioMixer mixer(nullptr);
    std::vector<TObject*> reconnects;
    mixer.OnReconnect = [&](TObject* sender) { reconnects.push_back(sender); };
    const int interval = static_cast<int>(TAudioMixer::ReopenInterval.count());

    // Must come before the loss, so that the next try finds nothing to open.
    fake.SetPresent(false);
    fake.Device()->Lose();
    // One and a half intervals hold exactly one timer try: the first is due after one interval,
    // the second after two. That leaves half an interval of slack on either side.
    QTest::qWait(interval * 3 / 2);   // the tries' period is what is checked: the time passes on purpose
    EXPECT_EQ(fake.Tries(), 2) << "one try at the start, one a whole interval after the loss";
    EXPECT_TRUE(reconnects.empty());
    EXPECT_EQ(mixer.DestinationCount(), 1) << "the lost device's lines stay until another answers";

    // The new lines are in place before the device is present again, so a try can't open it with
    // the old ones. Their number and the 777 differ from the lost device's one line at 100.
    fake.SetLines({{1, {VolumeControl({777})}}, {2, {VolumeControl({5, 5})}}});
    fake.SetPresent(true);
    // Runs the event loop while waiting, which the timer needs to fire. Two intervals are enough
    // for the next try to fall due.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reconnects.empty(); }, interval * 2));
    // Comparing the whole list checks both that the event came once and that the mixer is its
    // sender.
    EXPECT_EQ(reconnects, std::vector<TObject*>{&mixer});
    EXPECT_EQ(fake.Closed(), 1) << "the lost device is released";
    EXPECT_EQ(mixer.DestinationCount(), 2);
    int left, right, mute;
    bool volumeDisabled, muteDisabled;
    mixer.GetVolume(0, -1, left, right, mute, volumeDisabled, muteDisabled);
    EXPECT_EQ(left, 777);

    // Taken after the reconnect, so any further try in the next one and a half intervals would
    // change the count.
    const int tries = fake.Tries();
    QTest::qWait(interval * 3 / 2);   // a try that must not come: only time shows it
    EXPECT_EQ(fake.Tries(), tries) << "no more tries once a device answers";
}

// Started without any device: the same tries, until one answers.
TEST(MixerReopen, AMixerThatStartedWithoutADeviceTakesOneWhenItComes)
{
    // The lines are given from the start, but false keeps the device absent, so the mixer begins
    // with an empty list.
    ScopedFakeMixer fake({{2, {VolumeControl({100, 100})}}}, false);
    TAudioMixer mixer(nullptr);
    int reconnects = 0;
    mixer.OnReconnect = [&](TObject*) { ++reconnects; };
    EXPECT_EQ(mixer.DestinationCount(), 0);
    fake.SetPresent(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconnects == 1; },
                                static_cast<int>(TAudioMixer::ReopenInterval.count()) * 2));
    EXPECT_EQ(mixer.DestinationCount(), 1);
}

}  // namespace
