#include "components/PagesFaultIn.h"

#include "components/Pages.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr std::size_t kLeast = 2 << 20;
constexpr std::size_t kStep = kHugePageBytes; // the stop is asked for at least this often

} // namespace

PagesFaultIn::PagesFaultIn(void* start, std::size_t size)
{
    if (size < kLeast)
        return;
    const std::uintptr_t first = RoundDown(reinterpret_cast<std::uintptr_t>(start), PageBytes());
    const std::uintptr_t end = RoundUp(reinterpret_cast<std::uintptr_t>(start) + size, PageBytes());
    worker = std::jthread([first, end](std::stop_token stop) {
        for (std::uintptr_t at = first; at < end && !stop.stop_requested(); at += kStep) {
            // The pages at both ends hold bytes of the memory, so they are mapped.
            if (::madvise(reinterpret_cast<void*>(at), std::min<std::uintptr_t>(kStep, end - at),
                          MADV_POPULATE_WRITE) != 0)
                return; // an older kernel: the first writes make the pages present themselves
        }
    });
}
