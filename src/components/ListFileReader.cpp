// Loading a list: the file's bytes read once into room the caller keeps, and split into lines
// as they come in.
#include "components/ListFileParts.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <vector>

using namespace listfile;

namespace {

// A list is opened without waiting: a FIFO would otherwise hold the open until something
// writes to it. Only a regular file is read; what it is is asked of the open file itself.
FileDescriptor OpenListToRead(const std::string& path, struct stat& info)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) {
        const int openError = errno;
        // A socket cannot be opened at all (ENXIO): it is refused as the other special files.
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            throw NotARegularFile();
        throw ErrorFor(path, openError);
    }
    RequireRegularFile(file.Get(), path, info);
    return file;
}

// Makes the room a big list is read into present in memory on a thread of its own, running
// ahead of the reading. The kernel clears every new page it hands out, which for a list of
// many megabytes is a large part of its load; so that work goes to another core
// while this one reads and splits. No byte changes: the pages are only made present, as a
// first write would make them. Stops, and is waited for, when the reading ends.
class RoomFaultIn {
public:
    RoomFaultIn(char* room, std::size_t size)
    {
        if (size < kLeast)
            return;
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto first = reinterpret_cast<std::uintptr_t>(room) / page * page;
        const auto end = (reinterpret_cast<std::uintptr_t>(room) + size + page - 1) / page * page;
        worker = std::jthread([first, end](std::stop_token stop) {
            for (std::uintptr_t at = first; at < end && !stop.stop_requested(); at += kStep) {
                // The pages at both ends hold bytes of the room, so they are mapped.
                if (::madvise(reinterpret_cast<void*>(at), std::min<std::uintptr_t>(kStep, end - at),
                              MADV_POPULATE_WRITE) != 0)
                    return; // an older kernel: the reading makes the pages present itself
            }
        });
    }

private:
    static constexpr std::size_t kLeast = 2 << 20; // below this a thread costs more than it saves
    static constexpr std::size_t kStep = 2 << 20;
    std::jthread worker;
};

} // namespace

void ReadListFile(const std::string& path, TListReading& reading)
{
    struct stat info;
    const FileDescriptor file = OpenListToRead(path, info);
    // A file that grows while it is read (a log, a file still being copied in) is read up to
    // the size it had when it was opened, so that the read ends.
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
    if (size == 0)
        return;
    if (size > std::numeric_limits<std::size_t>::max())
        throw std::bad_alloc();
    char* const room = reading.Room(static_cast<std::size_t>(size));
    const RoomFaultIn faultIn(room, static_cast<std::size_t>(size));
    // Lines go on in runs, which the list takes at a lower cost per line than one at a time.
    constexpr std::size_t kLinesAtOnce = 1024;
    std::vector<std::string_view> lines;
    lines.reserve(kLinesAtOnce);
    const auto handOn = [&reading, &lines] {
        if (!lines.empty())
            reading.Lines(lines);
        lines.clear();
    };
    ListLineSplitter splitter([&lines, &handOn](std::string_view line) {
        lines.push_back(line);
        if (lines.size() == kLinesAtOnce)
            handOn();
    });
    // Read and split a block at a time: the block is split while it is still in the cache, and
    // the lines read before a failure are already taken.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::read(file.Get(), room + done, std::min<std::size_t>(kBlockSize, size - done));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // The line being read when the failure happened is not handed on.
            throw ErrorFor(path, errno);
        }
        if (count == 0)
            break; // the file shrank while it was read
        const bool more = splitter.Feed(std::string_view(room + done, static_cast<std::size_t>(count)));
        handOn();
        if (!more)
            return; // a 0x1A ended the data: the rest of the file is never read
        done += static_cast<std::size_t>(count);
    }
    splitter.Finish();
    handOn();
}

void ReadListFile(const std::string& path, const TListLineSink& line)
{
    class OwnRoom final : public TListReading {
    public:
        explicit OwnRoom(const TListLineSink& line) : line_(line) {}
        char* Room(std::size_t size) override
        {
            room_ = std::make_unique_for_overwrite<char[]>(size);
            return room_.get();
        }
        void Line(std::string_view line) override { line_(line); }

    private:
        const TListLineSink& line_;
        std::unique_ptr<char[]> room_;
    } reading(line);
    ReadListFile(path, reading);
}

