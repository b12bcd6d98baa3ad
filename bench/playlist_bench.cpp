// The play list at a million entries: appending them, the editing commands on the full list,
// and loading and saving a million-line list file through the window's own commands, with
// `wc -l` on the same file in the same run as the floor.
#include "FakeDialogs.h"
#include "FakeMediaDevice.h"
#include "FakeMixerDevice.h"
#include "UMain.h"
#include "components/application/Application.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kEntries = 1000000;

// The names of the entries: plain ASCII, accented in Latin-1 bytes (as an old file system or
// list file gives them), accented in UTF-8.
enum Names { kAscii, kLatin1, kUtf8 };
// Indexed by Names, as is the formats table in EntryText: the three must keep the same order.
const char* const kNameKinds[] = {"ascii", "latin1", "utf8"};

// About 60 bytes each, all different.
std::string EntryText(int i, int names = kAscii)
{
    // The space after each accented letter also ends its hex escape; a hex digit there would be
    // read as part of it.
    static const char* const formats[] = {
        "/home/utente/Video/vacanze/clip numero %07d.avi",
        "/home/utente/Video/vacanze/citt\xE0 e caff\xE8 %07d.avi",
        "/home/utente/Video/vacanze/citt\xC3\xA0 e caff\xC3\xA8 %07d.avi",
    };
    // Room to spare: with seven digits the longest form, the UTF-8 one, takes 54 bytes and the
    // null.
    char text[80];
    std::snprintf(text, sizeof text, formats[names], i);
    return text;
}

// Resident memory of this process, from the VmRSS line of /proc: strtol skips the blanks after the
// six-character label and stops before the unit. Gives 0 when there is no such line.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

void FillList(TTextListBox& list)
{
    // Lives until the function returns, so it spans all the appends; BM_AppendMillionEntries
    // appends without it.
    TListUpdate update(list);
    for (int i = 0; i < kEntries; ++i)
        list.Append(EntryText(i));
}

void BM_AppendMillionEntries(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that form.reset() can destroy the window while the timer is paused; a
        // local object would be destroyed with the timer running.
        auto form = std::make_unique<TForm1>();
        form->show();
        // Taken with the window already shown, so the difference leaves out the window's own
        // memory.
        const long before = ResidentKiB();
        state.ResumeTiming();
        for (int i = 0; i < kEntries; ++i)
            form->Lista->Append(EntryText(i, static_cast<int>(state.range(0))));
        QApplication::processEvents();
        state.PauseTiming();
        state.counters["rss_added_MB"] = (ResidentKiB() - before) / 1024.0;
        form.reset();
        state.ResumeTiming();
    }
    state.SetLabel(kNameKinds[state.range(0)]);
}
// DenseRange passes 0, 1 and 2, one run for each kind of name.
BENCHMARK(BM_AppendMillionEntries)->DenseRange(kAscii, kUtf8)->Unit(benchmark::kMillisecond)->Iterations(1);

// One editing command on a full list, its repaint included.
template <class Command>
void OnFullList(benchmark::State& state, Command command)
{
    // One window and one list serve all the passes, so each command works on what the last one
    // left. Building and filling them happens before the loop and is not timed.
    TForm1 form;
    form.show();
    FillList(*form.Lista);
    form.Lista->SetItemIndex(kEntries / 2);
    QApplication::processEvents();
    for (auto _ : state) {
        command(form);
        QApplication::processEvents();
    }
}

void BM_MoveUp(benchmark::State& state) { OnFullList(state, [](TForm1& f) { f.SpeedButton5Click(nullptr); }); }
void BM_MoveDown(benchmark::State& state) { OnFullList(state, [](TForm1& f) { f.SpeedButton4Click(nullptr); }); }
void BM_DeleteCurrent(benchmark::State& state) { OnFullList(state, [](TForm1& f) { f.SpeedButton2Click(nullptr); }); }

void BM_DeleteWidest(benchmark::State& state)
{
    OnFullList(state, [](TForm1& f) {
        // The append and its repaint are timed together with the deletion. Each pass adds the wide
        // entry again at the end, so there is one to delete every time.
        f.Lista->Append(std::string(200, 'W'));
        QApplication::processEvents();
        f.Lista->SetItemIndex(f.Lista->Count() - 1);
        f.SpeedButton2Click(nullptr);
    });
}
BENCHMARK(BM_MoveUp)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MoveDown)->Unit(benchmark::kMillisecond)->Iterations(20);
// Few passes, so that deletions hardly shorten the list: at most 20 entries out of a million.
BENCHMARK(BM_DeleteCurrent)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DeleteWidest)->Unit(benchmark::kMillisecond)->Iterations(5);

// Points to a local of main; ListPath must not be called before main sets it.
QTemporaryDir* folder = nullptr;

std::string ListPath(int names = kAscii)
{
    return folder->filePath(QStringLiteral("million-%1.le").arg(kNameKinds[names])).toStdString();
}

void WriteMillionLineFiles()
{
    for (int names : {kAscii, kLatin1, kUtf8}) {
        // Closed at the end of each turn, so every file is complete before a benchmark reads it.
        std::ofstream out(ListPath(names), std::ios::binary);
        for (int i = 0; i < kEntries; ++i)
            out << EntryText(i, names) << "________\r\n";   // about 70 bytes a line
    }
}

// Gives -1 when the command fails, which the wc_l_ms counters show as -1000.
double WcSeconds(int names = kAscii)
{
    const auto start = std::chrono::steady_clock::now();
    const std::string command = "wc -l '" + ListPath(names) + "' >/dev/null";
    if (std::system(command.c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// From the dialog's answer to the list shown.
void BM_LoadMillionLineFile(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        FakeDialogs dialogs;
        auto form = std::make_unique<TForm1>();
        form->show();
        QApplication::processEvents();
        const int names = static_cast<int>(state.range(0));
        // The answer has to be waiting before the click, whose handler asks for the file name.
        dialogs.AnswerNext(QByteArray::fromStdString(ListPath(names)));
        state.ResumeTiming();
        form->ApriListaEsecuzione1Click(nullptr);
        // Paints at once, without waiting for the event loop, so the drawing falls inside the
        // timed part.
        form->Lista->repaint();
        state.PauseTiming();
        // A list cut short would give a flattering time, so the run is reported as an error
        // instead.
        if (form->Lista->Count() != kEntries)
            state.SkipWithError("the list did not load whole");
        // Taken with the timer paused; each pass overwrites the counter, so the last one's figure
        // is reported.
        state.counters["wc_l_ms"] = WcSeconds(names) * 1000;
        form.reset();
        state.ResumeTiming();
    }
    state.SetLabel(kNameKinds[state.range(0)]);
}
BENCHMARK(BM_LoadMillionLineFile)->DenseRange(kAscii, kUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveMillionEntries(benchmark::State& state)
{
    FakeDialogs dialogs;
    // Never shown, so no painting enters the time of a save.
    TForm1 form;
    FillList(*form.Lista);
    for (auto _ : state) {
        dialogs.AnswerNext(QFile::encodeName(folder->filePath("saved")));
        form.SalvaListaesecuzione1Click(nullptr);
    }
    // Counts the ASCII file from WriteMillionLineFiles, which has as many lines as the saved list.
    state.counters["wc_l_ms"] = WcSeconds() * 1000;
}
BENCHMARK(BM_SaveMillionEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object, which picks the platform when it is made; the final 0
    // keeps a value the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication application(argc, argv);
    // The window's devices are fakes: the figures are the list's own.
    FakeMediaDevice::Install media;
    FakeMixerDevice::Line line;
    line.controls = {VolumeControl({30000, 30000}), MuteControl(0)};
    ScopedFakeMixer mixer({line});
    QTemporaryDir dir;
    // The benchmarks end before main returns, when dir goes out of scope and deletes the folder
    // with its files.
    folder = &dir;
    WriteMillionLineFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
