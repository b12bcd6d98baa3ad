#include "components/EntryStore.h"

#include "components/Pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>

namespace {

// A block is a huge page.
constexpr std::size_t kBlockBytes = kHugePageBytes;

// A block is as big as, and aligned as, a huge page. From the second block on the list is a
// long one, and its blocks are offered to the kernel as huge pages: filling them then takes one
// page fault in 512, which is most of the time a million entries take to load. A short list's
// one block stays in small pages, so it costs only what it holds.
EntryStore::Block NewBlock(std::size_t bytes, bool longList)
{
    const std::size_t size = RoundUp(bytes, kBlockBytes);
    EntryStore::Block block(static_cast<char*>(std::aligned_alloc(kBlockBytes, size)));
    if (!block)
        throw std::bad_alloc();
    if (longList)
        ::madvise(block.get(), size, MADV_HUGEPAGE);   // advice only: small pages if refused
    return block;
}

} // namespace

void EntryStore::BlockFree::operator()(char* block) const
{
    std::free(block);
}

// Bytes go into the open block; a block that cannot take them is left with its rest unused,
// and bytes bigger than a block get a block of their own, its rest open for what follows.
char* EntryStore::Take(std::size_t bytes)
{
    if (bytes > room) {
        const std::size_t size = std::max(bytes, kBlockBytes);
        blocks.push_back(NewBlock(size, !blocks.empty() || bytes > kBlockBytes));
        free = blocks.back().get();
        room = size;
    }
    char* place = free;
    free += bytes;
    room -= bytes;
    return place;
}

char* EntryStore::Place(std::string_view bytes)
{
    char* place = Take(bytes.size());
    if (!bytes.empty())
        std::memcpy(place, bytes.data(), bytes.size());
    return place;
}

void EntryStore::Append(std::string_view bytes, int width)
{
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();
    AppendPlaced({Place(bytes), bytes.size()}, width);
}

char* EntryStore::Room(std::size_t bytes)
{
    return Take(bytes);
}

void EntryStore::Keep(std::unique_ptr<HeldFileBytes> bytes)
{
    files.push_back(std::move(bytes));
}

void EntryStore::LetFilesGo()
{
    for (const std::unique_ptr<HeldFileBytes>& file : files)
        file->LetFileGo();
}

void EntryStore::AppendPlaced(std::string_view bytes, int width)
{
    AppendPlaced(std::span(&bytes, 1), width);
}

void EntryStore::AppendPlaced(std::span<const std::string_view> placed, int width)
{
    if (entries.capacity() - entries.size() < placed.size())
        readying.reset();   // the entries may move
    for (const std::string_view bytes : placed) {
        if (bytes.size() > std::numeric_limits<uint32_t>::max())
            throw std::bad_alloc();
        entries.push_back({bytes.data(), static_cast<uint32_t>(bytes.size()), width});
        held += bytes.size();
    }
}

void EntryStore::Erase(std::size_t index)
{
    held -= entries[index].size;
    dropped += entries[index].size;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    // Deleting entry by entry leaves holes; once they outweigh the entries, the blocks are
    // packed again.
    if (dropped > kBlockBytes && dropped > held)
        Repack();
}

void EntryStore::Move(std::size_t from, std::size_t to)
{
    const auto at = [this](std::size_t index) { return entries.begin() + static_cast<std::ptrdiff_t>(index); };
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else
        std::rotate(at(to), at(from), at(from + 1));
}

void EntryStore::Clear()
{
    readying.reset();
    entries.clear();
    entries.shrink_to_fit();
    blocks.clear();
    blocks.shrink_to_fit();
    files.clear();
    free = nullptr;
    room = held = dropped = 0;
}

// Room for a long list's entries is offered to the kernel as huge pages too: a million entries
// then fill their 16 MB with a few page faults rather than four thousand, made on another core.
void EntryStore::Reserve(std::size_t moreEntries)
{
    readying.reset();
    entries.reserve(entries.size() + moreEntries);
    const auto start = reinterpret_cast<std::uintptr_t>(entries.data());
    const std::uintptr_t first = RoundUp(start, kBlockBytes);
    const std::uintptr_t end = RoundDown(start + entries.capacity() * sizeof(Entry), kBlockBytes);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);   // advice only
    readying.emplace(entries.data() + entries.size(), (entries.capacity() - entries.size()) * sizeof(Entry));
}

// Into one block of just the entries' bytes; without the memory for it, the holes stay.
void EntryStore::Repack()
{
    Block packed(static_cast<char*>(std::malloc(std::max<std::size_t>(held, 1))));
    if (!packed)
        return;
    char* place = packed.get();
    for (Entry& entry : entries) {
        if (entry.size > 0)
            std::memcpy(place, entry.bytes, entry.size);
        entry.bytes = place;
        place += entry.size;
    }
    blocks.clear();
    blocks.push_back(std::move(packed));   // the emptied list keeps its room: no allocation
    files.clear();
    free = nullptr;
    room = 0;
    dropped = 0;
}
