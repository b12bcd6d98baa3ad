#include "devices/FileProbe.h"

#include "devices/HelperThread.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace FileProbe {

namespace {

// Enough to reach the file's data: a header, or the first block of a network file system.
constexpr std::size_t kProbeBytes = 4096;

std::atomic<int> running{0};

// What the probe's thread and the waiting window thread share; the window thread may have
// given up on it long before the thread ends.
struct Shared {
    TWaitWaker waker;
    std::atomic<bool> done{false};
    std::string reason;   // written before done is set, read after
};

// Empty when the file is a regular file whose first bytes read.
std::string ReadFirstBytes(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode))
        return "not a regular file";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    std::array<char, kProbeBytes> bytes;
    ssize_t got;
    do
        got = ::read(fd, bytes.data(), bytes.size());
    while (got < 0 && errno == EINTR);
    const int readError = errno;
    ::close(fd);
    if (got < 0)
        return std::strerror(readError);
    return {};
}

} // namespace

int Running()
{
    return running;
}

Outcome Probe(const std::string& path, int timeoutMs)
{
    if (running >= kMaxStuck)
        return {Outcome::Failed, "earlier files still do not answer"};
    auto shared = std::make_shared<Shared>();
    ++running;
    try {
        StartHelperThread([shared, path] {
            shared->reason = ReadFirstBytes(path);
            shared->done = true;
            --running;
            shared->waker.Wake();
        });
    } catch (...) {
        --running;
        throw;
    }
    if (!shared->waker.WaitUntil([&] { return shared->done.load(); }, timeoutMs))
        return {Outcome::TimedOut, "it did not answer"};
    if (!shared->reason.empty())
        return {Outcome::Failed, shared->reason};
    return {};
}

} // namespace FileProbe
