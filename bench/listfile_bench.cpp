// Reading and writing a list of a million lines (about 70 MB), and the same file counted by
// `wc -l` in the same run, as a yardstick for how close the reader comes to plain scanning.
#include "components/listfiles/ListFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

using Entries = std::vector<std::string>;

constexpr int kLines = 1000000;

// main fills in both paths before any benchmark runs; the benchmarks and CompareWithWc only read
// them.
std::string g_folder;
std::string g_listPath;

// Paths of 68 bytes, so that each line with its CR LF is 70 bytes.
Entries MakeEntries()
{
    Entries entries;
    entries.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        // 68 characters and the terminating null. The text itself comes to 63 characters, since
        // %07d gives seven digits for every i below kLines, and the resize below pads it with five
        // underscores.
        char path[69];
        std::snprintf(path, sizeof path,
                      "/home/utente/Video/Collezione estate/clip %07d - ripresa.avi", i);
        std::string entry(path);
        entry.resize(68, '_');
        entries.push_back(std::move(entry));
    }
    return entries;
}

const Entries& TheEntries()
{
    // Built on the first call, which main makes while writing the list file, so no timed loop pays
    // for making the entries.
    static const Entries entries = MakeEntries();
    return entries;
}

std::int64_t FileSize(const std::string& path)
{
    // Zeroed first, so a file that cannot be examined counts as 0 bytes.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_size;
}

Entries ReadIntoList()
{
    Entries list;
    // The callback gets only a view of each line; emplace_back makes the string that the list
    // keeps.
    ReadListFile(g_listPath, [&](std::string_view entry) { list.emplace_back(entry); });
    return list;
}

void BM_ReadListFile(benchmark::State& state)
{
    for (auto _ : state) {
        // The list dies at the end of each pass, so freeing a million strings is part of the time.
        Entries list = ReadIntoList();
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(state.iterations() * FileSize(g_listPath));
}
BENCHMARK(BM_ReadListFile)->Unit(benchmark::kMillisecond);

// The reader's own share: the same file with lines only counted, not kept.
void BM_ReadListFileNotKept(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t lines = 0;
        ReadListFile(g_listPath, [&](std::string_view) { ++lines; });
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(g_listPath));
}
BENCHMARK(BM_ReadListFileNotKept)->Unit(benchmark::kMillisecond);

void BM_WriteListFile(benchmark::State& state)
{
    // A file of its own, so that the list the read benchmarks use stays as main wrote it.
    const std::string path = g_folder + "/written.le";
    for (auto _ : state)
        WriteListFile(path, TheEntries());
    // Measured after the loop, once the file has been written.
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_WriteListFile)->Unit(benchmark::kMillisecond);

template <class Work>
double BestMilliseconds(int runs, Work work)
{
    // Larger than any real run, so the first run always replaces it. The minimum is kept because
    // other load on the machine can only make a run longer.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void CompareWithWc()
{
    const std::string wc = "wc -l '" + g_listPath + "' >/dev/null";
    const double wcMs = BestMilliseconds(5, [&] {
        if (std::system(wc.c_str()) != 0)
            std::fprintf(stderr, "wc -l failed\n");
    });
    const double readMs = BestMilliseconds(5, [] { benchmark::DoNotOptimize(ReadIntoList()); });
    const double writeMs =
        BestMilliseconds(5, [] { WriteListFile(g_folder + "/written.le", TheEntries()); });
    std::printf("\n%d lines, %.1f MB; best of 5 runs each\n", kLines, FileSize(g_listPath) / 1e6);
    std::printf("wc -l:          %8.1f ms\n", wcMs);
    std::printf("ReadListFile:   %8.1f ms  = %.2f x wc -l\n", readMs, readMs / wcMs);
    std::printf("WriteListFile:  %8.1f ms  = %.2f x wc -l\n", writeMs, writeMs / wcMs);
}

} // namespace

int main(int argc, char** argv)
{
    // A writable array, because mkdtemp replaces the six X's in place.
    char pattern[] = "/tmp/listfile-bench.XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    g_folder = pattern;
    g_listPath = g_folder + "/lista.le";
    WriteListFile(g_listPath, TheEntries());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs whatever benchmarks the command line selected, and needs the list file, so the folder
    // is removed only afterwards.
    CompareWithWc();

    std::filesystem::remove_all(g_folder);
    return 0;
}
