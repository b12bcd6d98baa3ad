// What an open of a clip costs over the libmpv device, and the share of it that the first read
// of the file on a thread of its own takes (the check that a file answers before the engine
// sees it), and the choice of video output made when the engine starts at the first clip (the
// environment and the DRM render nodes). Goal: the first read and the choice each stay under
// 1 % of the open.
#include "Clips.h"
#include "components/application/Application.h"
#include "devices/FileProbe.h"
#include "devices/RealDevices.h"
#include "devices/VideoOutput.h"
#include "media/MediaPlayer.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

void BM_FirstRead(benchmark::State& state)
{
    const std::string clip = Clips::Avi();
    for (auto _ : state) {
        FileProbe::Outcome outcome = FileProbe::Probe(clip, 10000);
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_FirstRead)->Unit(benchmark::kMicrosecond);

void BM_VideoOutputChoice(benchmark::State& state)
{
    for (auto _ : state) {
        VideoOutput choice = ChooseVideoOutput(ReadVideoOutputFacts());
        benchmark::DoNotOptimize(choice);
    }
}
BENCHMARK(BM_VideoOutputChoice)->Unit(benchmark::kMicrosecond);

void BM_Open(benchmark::State& state)
{
    TMediaPlayer player(nullptr);
    const auto clips = Clips::DistinctAvis(2);
    int n = 0;
    for (auto _ : state) {
        player.FileName = clips[n++ % 2];
        player.Open();
    }
    player.Close();
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SEQUORA_MPV_VO", "null", 0);
    setenv("SEQUORA_MPV_AO", "null", 0);
    TApplication application(argc, argv);
    MediaDeviceFactory::Install(RealDevices::MakeMediaDevice);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
