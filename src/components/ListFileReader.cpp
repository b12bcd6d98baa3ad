// Loading a list: the file's bytes read once into room the caller keeps, and split into lines
// as they come in; or, for a big file a caller takes held (see HeldFileBytes), split where the
// kernel already keeps them.
#include "components/ListFileParts.h"
#include "components/PagesFaultIn.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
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

// Splits the data a block at a time, while the block is still in the cache, and hands its
// lines on in runs, which the list takes at a lower cost per line than one at a time. After
// the first block, the reading is told about how many lines are still to come.
class BlockLines {
public:
    BlockLines(TListReading& taker, std::size_t dataSize) : reading(taker), size(dataSize)
    {
        lines.reserve(kLinesAtOnce);
    }
    // Returns false once a 0x1A has ended the data.
    bool Feed(std::string_view block)
    {
        const bool more = splitter.Feed(block);
        HandOn();
        if (fed == 0 && more && block.size() < size)
            reading.Expect(LinesStillToCome(block.size()));
        fed += block.size();
        return more;
    }
    void Finish()
    {
        splitter.Finish();
        HandOn();
    }

private:
    static constexpr std::size_t kLinesAtOnce = 1024;
    void HandOn()
    {
        handedOn += lines.size();
        if (!lines.empty())
            reading.Lines(lines);
        lines.clear();
    }
    // The rest of the data has lines as long as the first block's, give or take a fiftieth; but
    // no fewer than 16 bytes a line, as the list makes their room present at once: a first
    // block of empty lines before a long one would otherwise ask for many times the file's size.
    std::size_t LinesStillToCome(std::size_t firstBlock) const
    {
        const std::size_t rest = size - firstBlock;
        const double perByte = static_cast<double>(handedOn + 1) / static_cast<double>(firstBlock);
        return std::min(static_cast<std::size_t>(perByte * static_cast<double>(rest) * 1.02), rest / 16);
    }

    void Add(std::string_view line)
    {
        lines.push_back(line);
        if (lines.size() == kLinesAtOnce)
            HandOn();
    }
    // Called for each line without going through a std::function.
    struct Sink {
        BlockLines* owner;
        void operator()(std::string_view line) const { owner->Add(line); }
    };

    TListReading& reading;
    const std::size_t size;
    std::size_t fed = 0;
    std::size_t handedOn = 0;
    std::vector<std::string_view> lines;
    ListLineSplitter<Sink> splitter{Sink{this}};
};

// Below this size a file is read: holding and mapping it costs more than the copy saves.
constexpr std::size_t kHoldLeast = 2 << 20;

// A big file's held bytes split where they lie; the copy into the program's memory starts when
// the lines are handed on, or when taking them fails.
bool SplitHeld(int fd, const std::string& path, std::size_t size, TListReading& reading)
{
    if (size < kHoldLeast || !reading.TakesHeldBytes())
        return false;
    std::unique_ptr<HeldFileBytes> held = HeldFileBytes::Hold(fd, size);
    if (!held)
        return false;
    HeldFileBytes& bytes = *held;
    reading.Keep(std::move(held));
    struct CopyAtTheEnd {
        HeldFileBytes& bytes;
        ~CopyAtTheEnd() { bytes.StartCopy(); }
    } copy{bytes};
    BlockLines lines(reading, bytes.Size());
    for (std::size_t at = 0; at < bytes.Size(); at += kBlockSize) {
        const std::size_t length = std::min(kBlockSize, bytes.Size() - at);
        // A block the file system fails to give is an I/O error, as a failed read is; the
        // lines before it stay.
        if (!bytes.MakePresent(at, length))
            throw ErrorFor(path, EIO);
        if (!lines.Feed(std::string_view(bytes.Data() + at, length)))
            return true; // a 0x1A ended the data
    }
    lines.Finish();
    return true;
}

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
    if (SplitHeld(file.Get(), path, static_cast<std::size_t>(size), reading))
        return;
    char* const room = reading.Room(static_cast<std::size_t>(size));
    // The room is made present on another core while this one reads into it.
    const PagesFaultIn faultIn(room, static_cast<std::size_t>(size));
    BlockLines lines(reading, static_cast<std::size_t>(size));
    // The lines of each block are handed on before the next is read, so that the lines read
    // before a failure are already taken.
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
        if (!lines.Feed(std::string_view(room + done, static_cast<std::size_t>(count))))
            return; // a 0x1A ended the data: the rest of the file is never read
        done += static_cast<std::size_t>(count);
    }
    lines.Finish();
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

