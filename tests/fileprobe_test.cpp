// The first read of a clip's file, on its own thread, as the device's read-ahead uses it: its
// outcome looked at without waiting, then the next file of the same folder read at once.
#include "Clips.h"
#include "devices/FileProbe.h"

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// A clip's subtitles are the files beside it that carry its name with a subtitle ending; the
// probe finds them with the first read, and nothing else beside the clip is ever taken.
TEST(FileProbeTest, FindsTheSubtitlesNamedAsTheClipAndNothingElse)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const auto make = [&](const std::string& name, const char* text) { std::ofstream(folder + name) << text; };
    make("film.mkv", "not really a clip, but readable");
    for (const char* name : {"film.srt", "film.ass", "film.ssa", "film.vtt", "film.sub"})
        make(name, "1");
    // Not the clip's name with a subtitle ending: another language's file, another ending, a
    // longer or shorter name, and a folder named as a subtitle.
    for (const char* name : {"film.en.srt", "film.txt", "film.idx", "film2.srt", "fil.srt", "film.mkv.srt"})
        make(name, "1");
    ::mkdir((folder + "other.srt").c_str(), 0700);
    make("other.mkv", "readable");
    make("noending", "readable");
    make("noending.srt", "1");

    const FileProbe::Outcome film = FileProbe::Probe(folder + "film.mkv", 5000);
    ASSERT_EQ(film.kind, FileProbe::Outcome::Readable) << film.reason;
    std::vector<std::string> found = film.subtitles;
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{folder + "film.ass", folder + "film.srt", folder + "film.ssa",
                                               folder + "film.sub", folder + "film.vtt"}));
    EXPECT_TRUE(FileProbe::Probe(folder + "other.mkv", 5000).subtitles.empty());
    EXPECT_EQ(FileProbe::Probe(folder + "noending", 5000).subtitles, std::vector<std::string>{folder + "noending.srt"});
}

// A file with no bytes can hold no clip: it fails at its first read, with the reason.
TEST(FileProbeTest, AnEmptyFileFailsWithItsReason)
{
    QTemporaryDir dir;
    const std::string empty = dir.path().toStdString() + "/empty.jpg";
    std::ofstream{empty};
    const FileProbe::Outcome outcome = FileProbe::Probe(empty, 5000);
    EXPECT_EQ(outcome.kind, FileProbe::Outcome::Failed);
    EXPECT_EQ(outcome.reason, "the file is empty");
}

} // namespace
