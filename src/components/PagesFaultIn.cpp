#include "components/PagesFaultIn.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kLeast = 2 << 20;
constexpr std::size_t kStep = 2 << 20; // a huge page: the stop is asked for at least this often

} // namespace

PagesFaultIn::PagesFaultIn(void* start, std::size_t size)
{
    if (size < kLeast)
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(start) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + size + page - 1) / page * page;
    worker = std::jthread([first, end](std::stop_token stop) {
        for (std::uintptr_t at = first; at < end && !stop.stop_requested(); at += kStep) {
            // The pages at both ends hold bytes of the memory, so they are mapped.
            if (::madvise(reinterpret_cast<void*>(at), std::min<std::uintptr_t>(kStep, end - at),
                          MADV_POPULATE_WRITE) != 0)
                return; // an older kernel: the first writes make the pages present themselves
        }
    });
}
