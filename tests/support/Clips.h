#pragma once
// Test clips, made with ffmpeg once per test data folder and reused by every later test.
// The folder is $SEQUORA_TEST_DATA (set by the test run), or a folder under /tmp.

#include <string>
#include <vector>

namespace Clips {

std::string Folder();
std::string Avi();        // 1 s, 160x120 video with a sine tone
std::string Mov();        // 1 s, 160x120 video with a sine tone
std::string Jpeg();       // one still picture
std::string TextFile();   // plain text named like a video, which no device can open
// A WAV tone of the given length in milliseconds (1 ms and up).
std::string ShortWav(int ms);
// The first bytes of a 1 s Matroska clip and of a 1 s WAV: files cut off mid-stream.
std::string TruncatedMkv();
std::string TruncatedWav();
// A WAV whose header claims a sample rate of about a gigahertz.
std::string HugeRateWav();
// A 2 s VP9/Opus WebM written to a pipe, as recorders and browsers write one: its header
// gives no length.
std::string PipedWebm();
// count different 1 s AVI clips (each with its own tone), named clipN.avi.
std::vector<std::string> DistinctAvis(int count);

} // namespace Clips
