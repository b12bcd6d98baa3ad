#pragma once
// The widths of entries appended to the play list in one run, measured on two cores.

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

class EntryStore;
class EntryWidths;

// Measures the entries from `first` on whose width is still to be found. The first few are
// measured at once on the window thread, learning the advances of the characters they bring;
// the rest in chunks, from the advances learnt, by a thread of its own, which reports through
// `measured` (called on that thread) once it has none left; and last, in Finish on the window
// thread, those the advances learnt did not give (characters met for the first time, text
// drawn shaped or decoded), since only the window thread may ask the font. A short run has no
// thread: Finish measures it all. Until Finish, the entries must not change and the window
// thread must not measure with `widths` (which learns advances).
class PendingWidths {
public:
    PendingWidths(EntryStore& store, const EntryWidths& widths, std::size_t from, std::function<void()> measured);
    ~PendingWidths();
    PendingWidths(const PendingWidths&) = delete;
    PendingWidths& operator=(const PendingWidths&) = delete;

    // Whether a thread measures: if not, nothing is reported and Finish is for the caller to call.
    bool OnAThread() const { return worker.joinable(); }
    // Measures what is left, helping the thread if it still runs, and returns the widest of the
    // entries from `first` on.
    int Finish();

private:
    void MeasureNow(std::size_t i);
    void MeasureKnown();

    EntryStore& entries;
    const EntryWidths& measure;
    const std::size_t first;
    std::atomic<std::size_t> next;
    std::atomic<bool> stop = false;
    std::thread worker;
};
