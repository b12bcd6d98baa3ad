// Loading a list: the file is opened and read in bounded blocks on a reader thread of its own,
// a few blocks ahead, and each block is split into lines on the caller's thread as it comes.
// The caller never waits for the file itself: a file that does not answer in time (a network
// share that stopped answering) fails with the error of a failed read, and only the reader
// thread stays behind with it.
#include "components/listfiles/ListFileParts.h"

#ifndef SEQUORA_LIST_FILES_WITHOUT_QT
#include "components/application/HelperThread.h"

#include <QCoreApplication>
#include <QThread>
#else
#include <thread>
#endif
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <vector>

using namespace listfile;

namespace {

// How long the file may take to answer each step (the open, each block): as long as a clip's
// open may take. SEQUORA_LIST_TIMEOUT_MS sets it for the tests, which would otherwise wait
// this long for each stalled file.
constexpr int kAnswerMs = 10000;

int AnswerMs()
{
    if (const char* set = std::getenv("SEQUORA_LIST_TIMEOUT_MS"))
        if (const int ms = std::atoi(set); ms > 0)
            return ms;
    return kAnswerMs;
}

// Blocks read ahead of the splitting: enough that the reader is never the one waited for,
// few enough that a list costs no more than a few blocks beyond what it keeps.
constexpr std::size_t kBlocksAhead = 3;

#ifndef SEQUORA_LIST_FILES_WITHOUT_QT
// How long the window thread waits for a block without turning its event loop: short enough
// that nobody sees the window stop painting.
constexpr int kUnseenWaitMs = 50;
#endif

// Readers whose file stopped answering stay behind until it answers; past this many, a new
// list fails at once, as a file that does not answer, rather than leave one more thread.
constexpr int kMaxStuck = 16;
std::atomic<int> readersRunning{0};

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

struct Block {
    ByteBlock bytes;
    std::size_t size = 0;
};

// What the reader thread and the caller share. The caller may give up on the reader long
// before the reader's file answers: the reader then owns this alone, and its blocks with it.
struct Reading {
    std::mutex lock;
    std::condition_variable changed;   // the reader waits on it for a free block
#ifndef SEQUORA_LIST_FILES_WITHOUT_QT
    TWaitWaker waker;                  // the window thread's wait for the next block
#endif
    std::condition_variable arrived;   // any other thread's wait for it
    std::deque<Block> filled;
    std::vector<Block> spare;
    std::exception_ptr failure;        // why the reading ended early, once it has
    bool ended = false;                // no more blocks will come
    bool abandoned = false;            // the caller is gone: the reader stops at its next step

    bool HasNews() const { return !filled.empty() || ended; }
    void Tell()
    {
        arrived.notify_all();
#ifndef SEQUORA_LIST_FILES_WITHOUT_QT
        waker.Wake();
#endif
    }
};

void ReadBlocks(Reading& reading, const std::string& path)
{
    struct stat info;
    const FileDescriptor file = OpenListToRead(path, info);
    // A file that grows while it is read (a log, a file still being copied in) is read up to
    // the size it had when it was opened, so that the read ends.
    std::size_t left = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    while (left > 0) {
        Block block;
        {
            std::unique_lock guard(reading.lock);
            reading.changed.wait(guard, [&] { return reading.abandoned || reading.filled.size() < kBlocksAhead; });
            if (reading.abandoned)
                return;
            if (!reading.spare.empty()) {
                block = std::move(reading.spare.back());
                reading.spare.pop_back();
            }
        }
        if (!block.bytes)
            block.bytes = NewByteBlock(kBlockSize);
        ssize_t count;
        do
            count = ::read(file.Get(), block.bytes.get(), std::min(kBlockSize, left));
        while (count < 0 && errno == EINTR);
        if (count < 0)
            throw ErrorFor(path, errno);
        if (count == 0)
            return; // the file shrank while it was read
        block.size = static_cast<std::size_t>(count);
        left -= block.size;
        const std::lock_guard guard(reading.lock);
        reading.filled.push_back(std::move(block));
        reading.Tell();
    }
}

// The reader's thread: one of the program's helper threads, which keep the termination signals
// to the thread that reads them; a plain thread in the fuzz targets, which have no Qt.
template <class Work>
void StartReader(Work work)
{
#ifndef SEQUORA_LIST_FILES_WITHOUT_QT
    StartHelperThread(std::move(work));
#else
    std::thread(std::move(work)).detach();
#endif
}

// Takes the blocks of one list file from its reader, in their order.
class BlockSource {
public:
    explicit BlockSource(const std::string& path) : reading(std::make_shared<Reading>()), answerMs(AnswerMs())
    {
        if (readersRunning.load() >= kMaxStuck)
            throw ErrorFor(path, EIO);
        ++readersRunning;
        try {
            StartReader([reading = reading, path] {
                std::exception_ptr failure;
                try {
                    ReadBlocks(*reading, path);
                } catch (...) {
                    failure = std::current_exception();
                }
                --readersRunning;
                const std::lock_guard guard(reading->lock);
                reading->failure = failure;
                reading->ended = true;
                reading->Tell();
            });
        } catch (...) {
            --readersRunning;
            throw;
        }
    }
    ~BlockSource()
    {
        const std::lock_guard guard(reading->lock);
        reading->abandoned = true;
        reading->filled.clear();
        reading->changed.notify_all();
    }
    BlockSource(const BlockSource&) = delete;
    BlockSource& operator=(const BlockSource&) = delete;

    // The next block; one without bytes once the file has ended. Throws what failed the
    // reading, the error of a failed read when the file does not answer in time, and EAbort
    // when the program ends meanwhile.
    Block Next(const std::string& path)
    {
        if (!WaitForNews())
            throw ErrorFor(path, EIO);
        const std::lock_guard guard(reading->lock);
        if (!reading->filled.empty()) {
            Block block = std::move(reading->filled.front());
            reading->filled.pop_front();
            reading->changed.notify_all();
            return block;
        }
        if (reading->failure)
            std::rethrow_exception(reading->failure);
        return {};
    }
    // A block split and no longer needed, for the reader to fill again.
    void GiveBack(Block block)
    {
        const std::lock_guard guard(reading->lock);
        reading->spare.push_back(std::move(block));
    }

private:
    // The window thread keeps painting while it waits, with the window's events held;
    // another thread (a test, a tool without a window) simply waits.
    bool WaitForNews()
    {
        [[maybe_unused]] const auto news = [this] {
            const std::lock_guard guard(reading->lock);
            return reading->HasNews();
        };
        const auto waitHere = [this](int ms) {
            std::unique_lock guard(reading->lock);
            return reading->arrived.wait_for(guard, std::chrono::milliseconds(ms), [this] { return reading->HasNews(); });
        };
#ifndef SEQUORA_LIST_FILES_WITHOUT_QT
        // A block that comes at once (the file is in the cache, on a local disk) is waited for
        // here, unseen: a turn of the event loop for each block would cost more than its read.
        // The window thread turns to the event loop only for a file that is slow to answer.
        const QCoreApplication* const application = QCoreApplication::instance();
        if (application && QThread::currentThread() == application->thread())
            return waitHere(std::min(kUnseenWaitMs, answerMs)) || reading->waker.WaitUntil(news, answerMs);
#endif
        return waitHere(answerMs);
    }

    std::shared_ptr<Reading> reading;
    const int answerMs;
};

// Splits the data a block at a time, while the block is still in the cache, and hands the
// block's lines on together with the block, which the taker may keep rather than copy them.
class BlockLines {
public:
    explicit BlockLines(TListReading& taker) : reading(taker) {}
    // Returns false once a 0x1A has ended the data. The block may be taken meanwhile.
    bool Feed(Block& block)
    {
        current = std::string_view(block.bytes.get(), block.size);
        const bool more = splitter.Feed(current);
        if (!lines.empty())
            reading.LinesOf(block.bytes, block.size, lines);
        lines.clear();
        current = {};
        return more;
    }
    void Finish() { splitter.Finish(); }

private:
    // A line gathered over blocks is a view of the splitter's own text, valid only now: it goes
    // on alone, at once. It is the first line that a block ends, so the order holds.
    void Add(std::string_view line)
    {
        const std::less<const char*> before;
        const bool inBlock = !before(line.data(), current.data()) &&
                             !before(current.data() + current.size(), line.data() + line.size());
        if (inBlock) {
            lines.push_back(line);
            return;
        }
        // A long line goes on with the block it was gathered in, which the taker may keep.
        GatheredText& gathered = splitter.Gathered();
        if (gathered.Block() && line.data() == gathered.Block().get() && line.size() >= kBlockSize)
            reading.LinesOf(gathered.Block(), gathered.Size(), std::span(&line, 1));
        else
            reading.Line(line);
    }
    // Called for each line without going through a std::function.
    struct Sink {
        BlockLines* owner;
        void operator()(std::string_view line) const { owner->Add(line); }
    };

    TListReading& reading;
    std::string_view current;   // the block being split
    std::vector<std::string_view> lines;
    ListLineSplitter<Sink> splitter{Sink{this}};
};

} // namespace

void ReadListFile(const std::string& path, TListReading& reading)
{
    BlockSource source(path);
    BlockLines lines(reading);
    // The lines of each block are handed on before the next is taken, so that the lines read
    // before a failure are already taken; the line being read when it happened is not.
    for (Block block = source.Next(path); block.bytes; block = source.Next(path)) {
        if (!lines.Feed(block))
            return; // a 0x1A ended the data: the rest of the file is never read
        if (block.bytes)
            source.GiveBack(std::move(block));
    }
    lines.Finish();
}

void ReadListFile(const std::string& path, const TListLineSink& line)
{
    class Forward final : public TListReading {
    public:
        explicit Forward(const TListLineSink& line) : sink(line) {}
        void Line(std::string_view line) override { sink(line); }

    private:
        const TListLineSink& sink;
    } reading(line);
    ReadListFile(path, reading);
}
