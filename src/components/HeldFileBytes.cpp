#include "components/HeldFileBytes.h"

#include "components/Pages.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The copy checks between steps whether it is still wanted, or wanted at once.
constexpr std::size_t kCopyStep = 8 << 20;
constexpr int kCopyNice = 19;

std::size_t WholePages(std::size_t size)
{
    return RoundUp(size, PageBytes());
}

// `length` bytes of address space starting on a huge page, with the given access; null when
// there is none. The copy is made in huge pages, and both regions start on one, so that the
// copy moves over the mapping as whole huge pages.
char* MapAligned(std::size_t length, int protection)
{
    // Address space alone is not counted against the memory the system may hand out.
    const int noReserve = protection == PROT_NONE ? MAP_NORESERVE : 0;
    void* const wide = ::mmap(nullptr, length + kHugePageBytes, protection, MAP_PRIVATE | MAP_ANONYMOUS | noReserve, -1, 0);
    if (wide == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(wide);
    const std::uintptr_t aligned = RoundUp(start, kHugePageBytes);
    if (aligned > start)
        ::munmap(wide, aligned - start);
    const std::uintptr_t tail = aligned + length;
    if (start + length + kHugePageBytes > tail)
        ::munmap(reinterpret_cast<void*>(tail), start + length + kHugePageBytes - tail);
    return reinterpret_cast<char*>(aligned);
}

// Asks the kernel to hold the file for this descriptor: writers then wait for it. The kernel
// tells the holder of a lease that someone waits with a signal, SIGIO unless another is named,
// and SIGIO would end the program; SIGURG is ignored unless a handler is set, and the writer
// only has to wait, which it does without our answer.
bool Lease(int fd)
{
    return ::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
}

} // namespace

std::unique_ptr<HeldFileBytes> HeldFileBytes::Hold(int fd, std::size_t size)
{
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    struct stat info {};
    // Once held, the file can no longer shrink: its size is asked again, and only what it still
    // has is mapped (a page past its end would end the program when read).
    if (!Lease(own) || ::fstat(own, &info) != 0 || info.st_size <= 0) {
        ::close(own);
        return nullptr;
    }
    size = std::min(size, static_cast<std::size_t>(info.st_size));
    const std::size_t mapped = WholePages(size);
    char* const bytes = MapAligned(mapped, PROT_NONE);
    char* const copy = bytes ? MapAligned(mapped, PROT_READ | PROT_WRITE) : nullptr;
    if (!copy || ::mmap(bytes, mapped, PROT_READ, MAP_PRIVATE | MAP_FIXED, own, 0) == MAP_FAILED) {
        if (bytes)
            ::munmap(bytes, mapped);
        if (copy)
            ::munmap(copy, mapped);
        ::close(own);
        return nullptr;
    }
    ::madvise(copy, mapped, MADV_HUGEPAGE);   // advice only
    auto held = std::unique_ptr<HeldFileBytes>(new HeldFileBytes(own, bytes, size, copy));
    // A kernel that cannot make pages present with an answer (before 5.14) would answer a
    // failed read of the file with a signal that ends the program: such a file is read.
    if (!held->MakePresent(0, 1))
        return nullptr;
    return held;
}

bool HeldFileBytes::MakePresent(std::size_t offset, std::size_t length) const
{
    const std::size_t first = RoundDown(offset, PageBytes());
    return ::madvise(bytes + first, WholePages(offset + length) - first, MADV_POPULATE_READ) == 0;
}

HeldFileBytes::HeldFileBytes(int fd, char* mappedBytes, std::size_t byteCount, char* room)
    : file(fd), bytes(mappedBytes), size(byteCount), copy(room)
{
}

HeldFileBytes::~HeldFileBytes()
{
    if (copier.joinable()) {
        copier.request_stop();
        copier.join();
    }
    ::munmap(bytes, WholePages(size));
    if (copy)
        ::munmap(copy, WholePages(size));
    if (file >= 0)
        ::close(file);
}

void HeldFileBytes::StartCopy()
{
    if (!copier.joinable() && file >= 0)
        copier = std::jthread([this](std::stop_token stop) {
            // Background work: the window thread, painting what was just read, and the widths'
            // thread go first; the copy still gets enough of a busy machine to end well within
            // the time the kernel lets a lease hold a writer (45 s by default).
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kCopyNice);
            CopyRest(stop);
        });
}

// Someone waits now: the rest is copied on the waiting thread, at its own priority, rather than
// waited for on the low-priority one.
void HeldFileBytes::LetFileGo()
{
    if (copier.joinable()) {
        copier.request_stop();
        copier.join();
    }
    if (file >= 0)
        CopyRest({});
}

// The copy takes the mapping's place at the same address in one step, so the bytes never move
// for those who read them meanwhile (the list's painting, its widths' thread) and never differ.
void HeldFileBytes::CopyRest(const std::stop_token& stop)
{
    while (copied < size) {
        if (stop.stop_requested())
            return;
        const std::size_t step = std::min(kCopyStep, size - copied);
        std::memcpy(copy + copied, bytes + copied, step);
        copied += step;
    }
    // The rest of the last page is zero in both. Should the move fail, the file stays held, so
    // that its bytes still cannot change.
    const std::size_t mapped = WholePages(size);
    if (::mremap(copy, mapped, mapped, MREMAP_MAYMOVE | MREMAP_FIXED, bytes) == MAP_FAILED)
        return;
    copy = nullptr;
    ::close(file);
    file = -1;
}
