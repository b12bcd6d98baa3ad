#include "devices/FileProbe.h"

#include "components/application/HelperThread.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace FileProbe {

namespace {

// Enough to reach the file's data: a header, or the first block of a network file system.
constexpr std::size_t kProbeBytes = 4096;

// The probes still running, by folder, one entry per probe. Probes outlive the devices that
// start them (one stuck on a share goes on alone), so there is one record for the process.
class RunningProbes {
public:
    static RunningProbes& Of()
    {
        static RunningProbes probes;
        return probes;
    }

    // Takes a place for a probe in the folder; the reason it may not run otherwise.
    std::string Enter(const std::string& folder)
    {
        const std::lock_guard guard(lock);
        if (folders.count(folder) > 0)
            return "earlier files in its folder still do not answer";
        if (static_cast<int>(folders.size()) >= kMaxStuck)
            return "too many files still do not answer";
        folders.insert(folder);
        return {};
    }

    void Leave(const std::string& folder)
    {
        const std::lock_guard guard(lock);
        folders.erase(folders.find(folder));
    }

    int Count()
    {
        const std::lock_guard guard(lock);
        return static_cast<int>(folders.size());
    }

private:
    std::mutex lock;
    std::multiset<std::string> folders;
};

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/') + 1);
}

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
    if (got == 0)
        return "the file is empty";
    return {};
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// What the probe's thread and the window thread share; the window thread may have given up on
// it long before the thread ends.
struct Started::Shared {
    TWaitWaker waker;
    std::atomic<bool> done{false};
    std::string reason;   // written before done is set, read after
    std::vector<std::string> subtitles;   // likewise
};

std::vector<std::string> SubtitlesBeside(const std::string& path)
{
    static const char* const kEndings[] = {".srt", ".ass", ".ssa", ".vtt", ".sub"};
    const std::string::size_type slash = path.rfind('/');
    const std::string::size_type dot = path.rfind('.');
    // A name without an ending is its own stem; a leading dot does not start one.
    const bool hasEnding = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string stem = hasEnding ? path.substr(0, dot) : path;
    std::vector<std::string> found;
    for (const char* ending : kEndings) {
        std::string candidate = stem + ending;
        if (candidate != path && IsRegularFile(candidate))
            found.push_back(std::move(candidate));
    }
    return found;
}

int Running()
{
    return RunningProbes::Of().Count();
}

std::shared_ptr<Started> Start(const std::string& path)
{
    auto started = std::make_shared<Started>();
    const std::string folder = FolderOf(path);
    if (std::string refused = RunningProbes::Of().Enter(folder); !refused.empty()) {
        started->refused = {Outcome::Failed, refused};
        return started;
    }
    auto shared = std::make_shared<Started::Shared>();
    try {
        StartHelperThread([shared, path, folder] {
            shared->reason = ReadFirstBytes(path);
            if (shared->reason.empty())
                shared->subtitles = SubtitlesBeside(path);
            // The folder is free before the outcome shows: whoever sees the outcome may probe
            // the next file of the folder at once (the list's next entry, read ahead), and
            // must not find it taken by a read that has already returned.
            RunningProbes::Of().Leave(folder);
            shared->done = true;
            shared->waker.Wake();
        });
    } catch (...) {
        RunningProbes::Of().Leave(folder);
        throw;
    }
    started->shared = std::move(shared);
    started->folder = folder;
    return started;
}

bool Started::Done() const
{
    return !shared || shared->done;
}

bool Started::Holds(const std::string& path) const
{
    return !Done() && FolderOf(path) == folder;
}

Outcome Started::Wait(int timeoutMs)
{
    if (!shared)
        return refused;
    if (!shared->waker.WaitUntil([this] { return shared->done.load(); }, timeoutMs))
        return {Outcome::TimedOut, "it did not answer"};
    if (!shared->reason.empty())
        return {Outcome::Failed, shared->reason};
    return {Outcome::Readable, {}, shared->subtitles};
}

Outcome Probe(const std::string& path, int timeoutMs)
{
    return Start(path)->Wait(timeoutMs);
}

} // namespace FileProbe
