// Volume writes through the real ALSA device to the test run's null sink (start it as
// scripts/test.sh does and export PULSE_SERVER and ALSA_CONFIG_PATH): how many writes a drag
// of the track bar makes per second, and how many change notifications come back.
#include "components/controls/TrackBar.h"
#include "devices/RealDevices.h"
#include "media/AudioMixer.h"

#include <QApplication>
#include <QStyleOptionSlider>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

class DragBar : public TTrackBar {
public:
    using TTrackBar::TTrackBar;
    QPoint ThumbCentre()
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this)
            .center();
    }
};

// Lets the notifications of the writes arrive; not timed.
void DrainNotifications()
{
    QTest::qWait(200);
}

struct Setup {
    TAudioMixer mixer{nullptr};
    int writes = 0;
    int notifications = 0;

    Setup()
    {
        mixer.OnControlChange = [this](TObject*, std::uintptr_t, int) { ++notifications; };
    }
    void Write(int position)
    {
        mixer.SetVolume(0, -1, position, -1, 0);
        ++writes;
    }
};

bool Ready(benchmark::State& state, Setup& setup)
{
    if (!std::getenv("PULSE_SERVER")) {
        state.SkipWithError(
            "PULSE_SERVER is not set: start the sound server as scripts/test.sh does");
        return false;
    }
    if (setup.mixer.DestinationCount() < 1) {
        state.SkipWithError("the default control device has no destination line");
        return false;
    }
    return true;
}

void Report(benchmark::State& state, const Setup& setup)
{
    state.counters["writes_per_s"] =
        benchmark::Counter(setup.writes, benchmark::Counter::kIsRate);
    state.counters["writes"] = setup.writes;
    state.counters["notifications"] = setup.notifications;
}

// The designed 105-pixel bar dragged from one end to the other, one pixel per mouse move,
// each move writing the volume as the window's handler does.
void BM_DragDesignedBar(benchmark::State& state)
{
    Setup setup;
    if (!Ready(state, setup))
        return;
    QWidget window;
    DragBar bar(&window);
    bar.setGeometry(37, 25, 105, 22);
    window.show();
    bar.OnChange = [&](TObject*) { setup.Write(bar.Position()); };
    for (auto _ : state) {
        bar.SetPosition(0);
        const QPoint start = bar.ThumbCentre();
        QTest::mousePress(&bar, Qt::LeftButton, {}, start);
        for (int x = start.x() + 1; x <= bar.width(); ++x)
            QTest::mouseMove(&bar, QPoint(x, start.y()));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(bar.width(), start.y()));
        state.PauseTiming();
        DrainNotifications();
        state.ResumeTiming();
    }
    Report(state, setup);
}
BENCHMARK(BM_DragDesignedBar)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sweep of the whole range, 0 to 65535, one write every `step` positions (each write is a
// round trip to the sound server, so every single position would take minutes).
void BM_SweepWholeRange(benchmark::State& state)
{
    Setup setup;
    if (!Ready(state, setup))
        return;
    for (auto _ : state) {
        const int step = static_cast<int>(state.range(0));
        for (int position = 0; position <= 65535; position += step)
            setup.Write(position);
        setup.Write(65535);
        state.PauseTiming();
        DrainNotifications();
        state.ResumeTiming();
    }
    Report(state, setup);
}
BENCHMARK(BM_SweepWholeRange)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    MixerDeviceFactory::Install(RealDevices::OpenMixerDevice);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
