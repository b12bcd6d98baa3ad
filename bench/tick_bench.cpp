// The position timer's work on every 10 ms tick (read the mode, and the position while a
// clip plays) over the libmpv device while a clip plays. Goal: at most 5 us a tick.
#include "Clips.h"
#include "components/application/Application.h"
#include "devices/RealDevices.h"
#include "media/MediaPlayer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

void BM_TimerTick(benchmark::State& state)
{
    TMediaPlayer player(nullptr);
    player.FileName = Clips::Avi();
    player.Open();
    player.Play();
    long playingTicks = 0;
    long ticks = 0;
    for (auto _ : state) {
        TMPModes mode = player.Mode();
        benchmark::DoNotOptimize(mode);
        if (mode == mpPlaying) {
            int position = player.Position();
            benchmark::DoNotOptimize(position);
            ++playingTicks;
        }
        // Between ticks the window thread takes the engine's events; the clip starts over
        // when it has ended. Neither is part of a tick.
        if (++ticks % 1000 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            if (player.Mode() == mpStopped)
                player.Play();
            state.ResumeTiming();
        }
    }
    state.counters["playing_share"] = double(playingTicks) / double(ticks);
    player.Close();
}
BENCHMARK(BM_TimerTick);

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
