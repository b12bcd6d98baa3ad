#pragma once
// The widths of a long run of entries appended during a list's update (a list file being
// read), measured on a thread of its own while the reading goes on, so that they are known
// soon after the last line is read rather than all measured after it.
//
// The thread measures from the advances learnt so far only (EntryWidths::KnownWidth): an entry
// they do not give is left unknown, for the window thread to measure. Until Finish, the
// entries' bytes must stay where they are, and the window thread must not measure with the
// same EntryWidths, since measuring there learns advances that this thread reads.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

class EntryStore;
class EntryWidths;

class TrailingWidths {
public:
    explicit TrailingWidths(const EntryWidths& widths);
    // Stops the thread; what it had not measured stays unknown.
    ~TrailingWidths();
    TrailingWidths(const TrailingWidths&) = delete;
    TrailingWidths& operator=(const TrailingWidths&) = delete;

    // Entries to measure: `views` are the store's entries from index `first` on, given in the
    // order they were appended.
    void Take(std::size_t first, std::span<const std::string_view> views);
    // Measures what is still waiting on this thread too, waits for the other, and writes every
    // width found into `entries`.
    void Finish(EntryStore& entries);

private:
    struct Chunk {
        std::size_t first = 0;
        std::vector<std::string_view> views;
        std::vector<int> widths;
    };
    static constexpr std::size_t kChunk = 4096;

    void HandOver();
    bool MeasureWaiting(bool waitForMore);
    void Measure(Chunk& chunk) const;

    const EntryWidths& measure;
    Chunk filling;   // the window thread's, until it is handed over
    std::mutex lock;
    std::condition_variable more;
    std::deque<Chunk> waiting;
    std::vector<Chunk> measured;
    bool closed = false;
    std::jthread worker;
};
