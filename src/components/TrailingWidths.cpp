/*
 * Measures long runs of appended entries in chunks on a worker thread while the caller goes on
 * appending. Take fills a chunk that belongs to the calling thread, HandOver moves it into the
 * waiting queue under the lock, and whichever thread measures it moves it on to the measured
 * chunks. Finish comes once, after the last Take: it closes the queue, helps to empty it, joins
 * the worker and writes the widths to the store.
 */
#include "components/TrailingWidths.h"

#include "components/EntryStore.h"
#include "components/EntryWidths.h"

#include <cassert>

TrailingWidths::TrailingWidths(const EntryWidths& widths) : measure(widths)
{
    filling.views.reserve(kChunk);
    worker = std::jthread([this] {
        while (MeasureWaiting(true)) {
        }
    });
}

TrailingWidths::~TrailingWidths()
{
    {
        // Emptying the queue lets the worker leave after the chunk in hand. As the last member, it
        // is joined before the lock and the queues are destroyed.
        const std::lock_guard guard(lock);
        closed = true;
        waiting.clear();
    }
    more.notify_all();
}

void TrailingWidths::Take(std::size_t first, std::span<const std::string_view> views)
{
    for (const std::string_view view : views) {
        if (filling.views.empty())
            filling.first = first;
        // A chunk keeps one start index, so its views must follow without a gap: with first 100,
        // the third view is entry 102.
        assert(first == filling.first + filling.views.size());
        filling.views.push_back(view);
        ++first;
        if (filling.views.size() == kChunk)
            HandOver();
    }
}

void TrailingWidths::HandOver()
{
    {
        const std::lock_guard guard(lock);
        waiting.push_back(std::move(filling));
    }
    more.notify_one();
    filling = {};
    filling.views.reserve(kChunk);
}

// Measures the next waiting chunk; returns false when there was none to measure (after waiting
// for one until the reading ended, if asked to).
bool TrailingWidths::MeasureWaiting(bool waitForMore)
{
    Chunk chunk;
    {
        std::unique_lock guard(lock);
        if (waitForMore)
            more.wait(guard, [this] { return closed || !waiting.empty(); });
        if (waiting.empty())
            return false;
        chunk = std::move(waiting.front());
        waiting.pop_front();
    }
    Measure(chunk);
    const std::lock_guard guard(lock);
    measured.push_back(std::move(chunk));
    return true;
}

void TrailingWidths::Measure(Chunk& chunk) const
{
    chunk.widths.reserve(chunk.views.size());
    for (const std::string_view view : chunk.views)
        chunk.widths.push_back(measure.KnownWidth(view));
    chunk.views = {};   // the widths are all that is kept of a measured chunk
}

void TrailingWidths::Finish(EntryStore& entries)
{
    if (!filling.views.empty())
        HandOver();
    {
        const std::lock_guard guard(lock);
        closed = true;
    }
    more.notify_all();
    while (MeasureWaiting(false)) {
    }
    worker.join();
    // The join ended the other thread, so the measured chunks are read without the lock; their
    // order does not matter.
    for (const Chunk& chunk : measured)
        for (std::size_t k = 0; k < chunk.widths.size(); ++k)
            entries.SetWidth(chunk.first + k, chunk.widths[k]);
    measured.clear();
}
