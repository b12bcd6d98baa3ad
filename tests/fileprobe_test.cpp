// The first read of a clip's file, on its own thread, as the device's read-ahead uses it: its
// outcome looked at without waiting, then the next file of the same folder read at once.
#include "Clips.h"
#include "devices/FileProbe.h"

#include <gtest/gtest.h>

namespace {

// The read-ahead of a list's next file is looked at whenever the engine says something, and
// the open of that file (or of the file after it) may follow at once. Once the outcome shows,
// the folder must be free again: a read still counted there would have the next file refused
// as if the folder had stopped answering. Looked at in a tight loop, many times over, so that
// the moment between the outcome and the folder's release is hit if there is one.
TEST(FileProbeTest, AReadWhoseOutcomeShowsNoLongerHoldsItsFolder)
{
    const std::vector<std::string> clips = Clips::DistinctAvis(2);
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        const auto ahead = FileProbe::Start(clips[round % 2]);
        while (!ahead->Done()) {
        }
        ASSERT_EQ(ahead->Wait(0).kind, FileProbe::Outcome::Readable);
        EXPECT_FALSE(ahead->Holds(clips[(round + 1) % 2]));
        const FileProbe::Outcome next = FileProbe::Probe(clips[(round + 1) % 2], 5000);
        ASSERT_EQ(next.kind, FileProbe::Outcome::Readable) << next.reason;
    }
}

} // namespace
