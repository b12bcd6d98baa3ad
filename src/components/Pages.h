#pragma once
// Memory pages: their sizes, and addresses and lengths rounded to them.

#include <cstddef>
#include <cstdint>
#include <unistd.h>

// A huge page on x86-64 and arm64 with 4 KiB pages.
inline constexpr std::size_t kHugePageBytes = 2 << 20;

inline std::size_t PageBytes()
{
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

inline std::uintptr_t RoundDown(std::uintptr_t value, std::size_t unit)
{
    return value / unit * unit;
}

inline std::uintptr_t RoundUp(std::uintptr_t value, std::size_t unit)
{
    return (value + unit - 1) / unit * unit;
}
