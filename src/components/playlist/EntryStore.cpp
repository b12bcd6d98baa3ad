#include "components/playlist/EntryStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Big enough that a million entries take few allocations; a short list's pages that stay
// untouched cost no memory.
constexpr std::size_t kBlockBytes = 1 << 20;

} // namespace

// Bytes go into the open block; a block that cannot take them is left with its rest unused,
// and bytes bigger than a block get a block of their own, its rest open for what follows.
char* EntryStore::Take(std::size_t bytes)
{
    if (bytes > room) {
        const std::size_t size = std::max(bytes, kBlockBytes);
        blocks.push_back(NewByteBlock(size));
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
    Append(std::span(&bytes, 1), width);
}

// A run of views into any buffers is copied entry by entry: only a run known to lie in one
// buffer (below) may be copied in one piece, as the bytes between its entries must be there.
void EntryStore::Append(std::span<const std::string_view> run, int width)
{
    for (const std::string_view bytes : run) {
        if (bytes.size() > std::numeric_limits<uint32_t>::max())
            throw std::bad_alloc();
        const char* const place = Place(bytes);
        entries.push_back({place, static_cast<uint32_t>(bytes.size()), width});
        held += bytes.size();
    }
}

// A block is kept as it is only when at least half of it is entries: a block that is mostly
// line ends or bytes after a zero (a sparse file) has its few entries copied out instead, so
// the store costs what it keeps.
// A run that the block holds and that keeps less than half of it is copied in one piece when
// little in it is not kept (line ends; the rest of a line after its zero byte), so that a
// million entries cost a few thousand copies rather than a million.
void EntryStore::Append(ByteBlock& block, std::size_t blockSize, std::span<const std::string_view> run, int width)
{
    const OnePiece piece = OnePieceOf(run);
    if (!piece.fits) {
        Append(run, width);
        return;
    }
    if (2 * piece.kept < blockSize) {
        AppendInOnePiece(run, piece, width);
        return;
    }
    blocks.reserve(blocks.size() + 1);
    AppendWhere(run, run.front().data(), piece, width);
    blocks.push_back(std::move(block));
}

// Whether the run lies in order in one buffer with little in it that is not kept, and how many
// of its bytes are entries.
EntryStore::OnePiece EntryStore::OnePieceOf(std::span<const std::string_view> run)
{
    OnePiece piece;
    if (run.empty())
        return piece;
    const char* end = run.front().data();
    for (const std::string_view bytes : run) {
        if (bytes.data() < end || bytes.size() > std::numeric_limits<uint32_t>::max())
            return piece;
        end = bytes.data() + bytes.size();
        piece.kept += bytes.size();
    }
    piece.span = static_cast<std::size_t>(end - run.front().data());
    piece.fits = piece.span <= 2 * piece.kept + 2 * run.size();
    return piece;
}

void EntryStore::AppendInOnePiece(std::span<const std::string_view> run, const OnePiece& piece, int width)
{
    char* const place = Take(piece.span);
    if (piece.span > 0)
        std::memcpy(place, run.front().data(), piece.span);
    AppendWhere(run, place, piece, width);
}

// The run's entries, their bytes at `place` laid out as in the run's buffer.
void EntryStore::AppendWhere(std::span<const std::string_view> run, const char* place, const OnePiece& piece, int width)
{
    // Grown as push_back grows it, geometrically: a reserve of just this run's room at each
    // run would move the whole list once per run.
    if (const std::size_t needed = entries.size() + run.size(); needed > entries.capacity())
        entries.reserve(std::max(needed, 2 * entries.capacity()));
    const char* const start = run.front().data();
    for (const std::string_view bytes : run)
        entries.push_back({place + (bytes.data() - start), static_cast<uint32_t>(bytes.size()), width});
    held += piece.kept;
    dropped += piece.span - piece.kept;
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
    entries.clear();
    entries.shrink_to_fit();
    blocks.clear();
    blocks.shrink_to_fit();
    free = nullptr;
    room = held = dropped = 0;
}

// Into one block of just the entries' bytes; without the memory for it, the holes stay.
void EntryStore::Repack()
{
    ByteBlock packed(static_cast<char*>(std::malloc(std::max<std::size_t>(held, 1))));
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
    free = nullptr;
    room = 0;
    dropped = 0;
}
