#pragma once
// The play list's entries, packed: their bytes one after another in large blocks that never
// move (or in a big list file's held bytes), and for each entry where its bytes lie and how
// wide it is drawn. An entry costs its bytes and 16 more, and appending one rarely allocates,
// so a million entries load quickly and take little more memory than their list file.

#include "components/HeldFileBytes.h"
#include "components/PagesFaultIn.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class EntryStore {
public:
    struct BlockFree {
        void operator()(char* block) const;
    };
    using Block = std::unique_ptr<char, BlockFree>;

    std::size_t Size() const { return entries.size(); }
    std::string_view At(std::size_t index) const { return {entries[index].bytes, entries[index].size}; }
    int Width(std::size_t index) const { return entries[index].width; }
    void SetWidth(std::size_t index, int width) { entries[index].width = width; }

    // Throws std::bad_alloc when there is no memory for it.
    void Append(std::string_view bytes, int width);
    // Room for bytes to be written in place, such as a list file read straight into the store;
    // it stays where it is for as long as the store holds entries in it. Throws std::bad_alloc.
    char* Room(std::size_t bytes);
    // Keeps a file's held bytes for as long as the store holds entries in them: entries are
    // then appended in them as in room. Throws std::bad_alloc.
    void Keep(std::unique_ptr<HeldFileBytes> bytes);
    // Waits until no entry's bytes need a file any more, so that the files can be written.
    void LetFilesGo();
    // Appends an entry whose bytes already lie in room the store gave, without copying them.
    void AppendPlaced(std::string_view bytes, int width);
    // The same for a run of entries, all of the same width.
    void AppendPlaced(std::span<const std::string_view> placed, int width);
    void Erase(std::size_t index);
    // Takes the entry at `from` out and puts it back at `to`, counted after the removal.
    void Move(std::size_t from, std::size_t to);
    void Clear();
    // Room for that many more entries, made present ahead of the appends on another core.
    void Reserve(std::size_t moreEntries);

private:
    struct Entry {
        const char* bytes;
        uint32_t size;
        int32_t width;
    };
    char* Take(std::size_t bytes);
    char* Place(std::string_view bytes);
    void Repack();

    std::vector<Entry> entries;
    // The room reserved for more entries, made present ahead of the appends on another core;
    // stopped before the entries move or go.
    std::optional<PagesFaultIn> readying;
    std::vector<Block> blocks;
    std::vector<std::unique_ptr<HeldFileBytes>> files;
    char* free = nullptr;
    std::size_t room = 0;
    std::size_t held = 0;      // bytes of the entries in the list
    std::size_t dropped = 0;   // bytes of erased entries still taking room in the blocks
};
