#pragma once
// Bytes in memory of their own, taken with malloc and given back with free: a block that one
// part of the program reads into (a list file's reader) and another keeps (the play list's
// entry store) without a copy.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

struct FreeBytes {
    void operator()(char* bytes) const { std::free(bytes); }
};
using ByteBlock = std::unique_ptr<char, FreeBytes>;

// Aligned to the cache line: the kernel's copy into a big block read is several times slower
// where the block starts off a line (malloc's own alignment is 16 bytes). Throws
// std::bad_alloc when there is no memory for it.
inline ByteBlock NewByteBlock(std::size_t size)
{
    constexpr std::size_t kLine = 64;
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + kLine - 1) / kLine * kLine;
    ByteBlock block(static_cast<char*>(std::aligned_alloc(kLine, rounded)));
    if (!block)
        throw std::bad_alloc();
    return block;
}
