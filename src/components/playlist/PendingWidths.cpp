/*
 * Fills in the missing widths of a run of entries, the worker and the thread in Finish drawing
 * chunks from one atomic counter, so that they do not write the same entry. Entries that the
 * learnt advances cannot settle stay at kNotKnown until Finish has joined the worker.
 */
#include "components/playlist/PendingWidths.h"

#include "components/playlist/EntryStore.h"
#include "components/playlist/EntryWidths.h"

#include <algorithm>

namespace {
// Below this many entries, a thread costs more than it saves.
constexpr std::size_t kOnAThread = 20000;
constexpr std::size_t kLearnFrom = 256;
constexpr std::size_t kChunk = 4096;
} // namespace

PendingWidths::PendingWidths(EntryStore& store, const EntryWidths& widths, std::size_t from,
                             std::function<void()> measured)
    : entries(store), measure(widths), first(from), next(from)
{
    if (entries.Size() - first < kOnAThread)
        return;
    // Must end before the worker starts, which reads the learnt advances without a lock.
    for (const std::size_t end = first + kLearnFrom; next < end; ++next)
        MeasureNow(next);
    worker = std::thread([this, measured = std::move(measured)] {
        MeasureKnown();
        if (!stop)
            measured();
    });
}

PendingWidths::~PendingWidths()
{
    // Checked between chunks, so the join still waits for the chunk in hand.
    stop = true;
    if (worker.joinable())
        worker.join();
}

int PendingWidths::Finish()
{
    MeasureKnown();
    if (worker.joinable())
        worker.join();
    int widest = 0;
    for (std::size_t i = first; i < entries.Size(); ++i) {
        MeasureNow(i);
        widest = std::max(widest, entries.Width(i));
    }
    return widest;
}

void PendingWidths::MeasureNow(std::size_t i)
{
    if (entries.Width(i) == EntryWidths::kNotKnown)
        entries.SetWidth(i, measure.Width(entries.At(i)));
}

// Takes chunks of entries until none is left; on either thread.
void PendingWidths::MeasureKnown()
{
    const std::size_t size = entries.Size();
    // With `next` at 256, one caller gets 256 to 4351 and the following one starts at 4352.
    for (std::size_t from; !stop && (from = next.fetch_add(kChunk)) < size;)
        for (std::size_t i = from; i < std::min(from + kChunk, size); ++i)
            if (entries.Width(i) == EntryWidths::kNotKnown)
                entries.SetWidth(i, measure.KnownWidth(entries.At(i)));
}
