#pragma once
// The play list's entries, packed: their bytes one after another in large blocks that never
// move, and for each entry where its bytes lie and how wide it is drawn. An entry costs its bytes and 16 more, and appending one rarely allocates,
// so a million entries load quickly and take little more memory than their list file.

#include "components/base/ByteBlock.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class EntryStore {
public:
    std::size_t Size() const { return entries.size(); }
    std::string_view At(std::size_t index) const { return {entries[index].bytes, entries[index].size}; }
    int Width(std::size_t index) const { return entries[index].width; }
    void SetWidth(std::size_t index, int width) { entries[index].width = width; }

    // Appends a copy of the bytes. Throws std::bad_alloc when there is no memory for it.
    void Append(std::string_view bytes, int width);
    // The same for a run of entries, all of the same width, each copied where it lies; those
    // before a failure stay.
    void Append(std::span<const std::string_view> run, int width);
    // The same for a run that lies in order in `block` (the lines of a list file's block as
    // read): where the run keeps most of the block's bytes, the store takes the block itself
    // (moves from it) rather than copy them; otherwise it copies the run and leaves the block.
    void Append(ByteBlock& block, std::size_t blockSize, std::span<const std::string_view> run, int width);
    void Erase(std::size_t index);
    // Takes the entry at `from` out and puts it back at `to`, counted after the removal.
    void Move(std::size_t from, std::size_t to);
    void Clear();

private:
    struct Entry {
        const char* bytes;
        uint32_t size;
        int32_t width;
    };
    char* Take(std::size_t bytes);
    struct OnePiece {
        bool fits = false;
        std::size_t kept = 0;   // bytes of the entries
        std::size_t span = 0;   // from the first entry's start to the last one's end
    };
    static OnePiece OnePieceOf(std::span<const std::string_view> run);
    void AppendInOnePiece(std::span<const std::string_view> run, const OnePiece& piece, int width);
    void AppendWhere(std::span<const std::string_view> run, const char* place, const OnePiece& piece, int width);
    char* Place(std::string_view bytes);
    void Repack();

    std::vector<Entry> entries;
    std::vector<ByteBlock> blocks;
    char* free = nullptr;
    std::size_t room = 0;
    std::size_t held = 0;      // bytes of the entries in the list
    std::size_t dropped = 0;   // bytes of erased entries still taking room in the blocks
};
