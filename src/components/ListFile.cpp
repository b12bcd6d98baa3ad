#include "components/ListFile.h"

#include "components/Termination.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <utility>

namespace {

// Big blocks keep the number of system calls low for lists of a million lines.
constexpr std::size_t kBlockSize = 1 << 20;

// Symbolic links followed in a row before a name counts as a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;

    void Reset(int fd)
    {
        Close();
        fd_ = fd;
    }
    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Returns the result of close(); the descriptor is gone either way.
    int Close()
    {
        if (fd_ < 0)
            return 0;
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

EInOutError ErrorFor(const std::string& path, int errnoValue)
{
    return InOutErrorFromErrno(errnoValue, errnoValue == ENOENT && !IsFolder(FolderOf(path)));
}

// A list file is a regular file. A name that is there as anything else (a folder, a device
// such as /dev/zero, a FIFO, a socket) is refused as Windows refuses to open a folder or a
// device as a file: "File access denied", whether it is read or written.
EInOutError NotARegularFile()
{
    return InOutErrorFromErrno(EACCES);
}

void ClearNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// A list is opened without waiting (a FIFO would hold the open); what it turned out to be is
// asked of the open file, and only a regular file goes on, waiting as files do from then on.
// `info` is left describing it.
void RequireRegularFile(int fd, const std::string& path, struct stat& info)
{
    if (::fstat(fd, &info) != 0)
        throw ErrorFor(path, errno);
    if (!S_ISREG(info.st_mode))
        throw NotARegularFile();
    ClearNonBlocking(fd);
}

void WriteAll(int fd, std::string_view data, const std::string& path)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw ErrorFor(path, errno);
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Gathers small lines into big writes.
class BlockWriter {
public:
    // total: the bytes to be written, so that a short list takes no big buffer.
    BlockWriter(int fd, const std::string& path, std::size_t total) : fd_(fd), path_(path)
    {
        buffer_.reserve(std::min(kBlockSize, total));
    }

    void Append(std::string_view bytes)
    {
        if (buffer_.size() + bytes.size() > kBlockSize)
            Flush();
        if (bytes.size() >= kBlockSize)
            WriteAll(fd_, bytes, path_);
        else
            buffer_.append(bytes);
    }
    void Flush()
    {
        WriteAll(fd_, buffer_, path_);
        buffer_.clear();
    }

private:
    int fd_;
    const std::string& path_;
    std::string buffer_;
};

// Writes the list's bytes and makes them durable.
void WriteEntries(int fd, const std::string& path, const TListEntries& entries)
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < entries.Count(); ++i)
        total += entries[i].size() + 2;
    BlockWriter writer(fd, path, total);
    for (std::size_t i = 0; i < entries.Count(); ++i) {
        writer.Append(entries[i]);
        writer.Append("\r\n");
    }
    writer.Flush();
    if (::fsync(fd) != 0)
        throw ErrorFor(path, errno);
}

// The temporary names of a list's new contents: ".NAME.XXXXXXXX.tmp" beside it, NAME cut so
// that the whole still fits a folder entry.
std::string TemporaryPrefix(const std::string& target)
{
    return "." + BaseNameOf(target).substr(0, 200) + ".";
}

std::string RandomTemporaryName(const std::string& target)
{
    static std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x.tmp", static_cast<unsigned>(random()));
    return FolderOf(target) + "/" + TemporaryPrefix(target) + suffix;
}

bool IsTemporaryNameOf(std::string_view name, const std::string& prefix)
{
    constexpr std::string_view kTail = ".tmp";
    if (name.size() != prefix.size() + 8 + kTail.size() || !name.starts_with(prefix) ||
        !name.ends_with(kTail))
        return false;
    const std::string_view digits = name.substr(prefix.size(), 8);
    return std::all_of(digits.begin(), digits.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A save holds a lock on its named temporary file from its creation to its rename, so a
// temporary file of the list that nobody holds was left by a save that a crash cut short.
// Those are removed before the next save of the same list; best effort, as they harm nothing
// but the space they take.
void RemoveStaleTemporaryFiles(const std::string& target)
{
    struct CloseFolder {
        void operator()(DIR* folder) const { ::closedir(folder); }
    };
    const std::unique_ptr<DIR, CloseFolder> folder(::opendir(FolderOf(target).c_str()));
    if (!folder)
        return;
    const std::string prefix = TemporaryPrefix(target);
    const int folderFd = ::dirfd(folder.get());
    while (const dirent* item = ::readdir(folder.get())) {
        if (!IsTemporaryNameOf(item->d_name, prefix))
            continue;
        FileDescriptor stale(::openat(folderFd, item->d_name,
                                      O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat held, named;
        if (!stale.IsOpen() || ::fstat(stale.Get(), &held) != 0 || !S_ISREG(held.st_mode) ||
            ::flock(stale.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the same file under that name, now that its lock is ours.
        if (::fstatat(folderFd, item->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(held, named))
            ::unlinkat(folderFd, item->d_name, 0);
    }
}

// The file a list is saved to: a symbolic link is followed to the file it points to, also when
// that file does not exist yet, so that saving through a link writes the list and keeps the
// link.
std::string ResolveLinks(const std::string& path)
{
    std::string current = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        // st_size is only a hint (0 on some file systems): a full buffer may have been cut.
        std::string target(static_cast<std::size_t>(info.st_size) + 256, '\0');
        ssize_t length;
        while ((length = ::readlink(current.c_str(), target.data(), target.size())) >=
               static_cast<ssize_t>(target.size()))
            target.resize(target.size() * 2);
        if (length < 0)
            throw ErrorFor(path, errno);
        target.resize(static_cast<std::size_t>(length));
        current = target.starts_with('/') ? target : FolderOf(current) + "/" + target;
    }
    throw ErrorFor(path, ELOOP);
}

// Errors that say the file system cannot make unnamed files (O_TMPFILE): EOPNOTSUPP from the
// file system, EISDIR or EINVAL from a kernel without them.
bool UnnamedFilesUnsupported(int errnoValue)
{
    return errnoValue == EOPNOTSUPP || errnoValue == EISDIR || errnoValue == EINVAL;
}

// Errors that say the user may not add or replace a name in the folder.
bool FolderRefuses(int errnoValue)
{
    return errnoValue == EACCES || errnoValue == EPERM;
}

// The new contents of a list, in a file of their own until they take the list's place. Where
// the file system can, the file has no name while it is written (O_TMPFILE), so a crash leaves
// nothing behind; it gets a temporary name just before the rename that puts it in place.
// Elsewhere it is written under a temporary name, locked, which the next save of the same list
// removes if a crash left it.
class NewListFile {
public:
    explicit NewListFile(const std::string& target) : target_(target) {}
    ~NewListFile()
    {
        file_.Close();
        if (!name_.empty())
            ::unlink(name_.c_str());
    }
    NewListFile(const NewListFile&) = delete;
    NewListFile& operator=(const NewListFile&) = delete;

    // Makes the file; returns false when the folder does not let the user make one, with the
    // error kept for Refusal().
    bool Make()
    {
        // The unnamed file is linked in through /proc (linkat with AT_EMPTY_PATH needs a
        // privilege); without /proc a named file is used from the start. Mode 0666 is narrowed
        // by the umask and the folder's default ACL, as for any newly created file.
        if (::access("/proc/self/fd", X_OK) == 0) {
            file_.Reset(::open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
            if (file_.IsOpen()) {
                // Held until the rename: the file is named for a moment before it.
                ::flock(file_.Get(), LOCK_EX | LOCK_NB);
                return true;
            }
            if (!UnnamedFilesUnsupported(errno))
                return Refused(errno);
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = RandomTemporaryName(target_);
            // O_EXCL with a random name rather than mkstemp, so that the new file gets the
            // mode (umask, default ACL) any newly created file in that folder would get.
            file_.Reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!file_.IsOpen()) {
                if (errno == EEXIST)
                    continue;
                return Refused(errno);
            }
            // A save that removes stale files may have taken this one between its creation
            // and the lock: then it is no longer ours, and another name is tried.
            struct stat held, named;
            if (::flock(file_.Get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(file_.Get(), &held) == 0 &&
                ::stat(name.c_str(), &named) == 0 && SameFile(held, named)) {
                name_ = name;
                return true;
            }
            file_.Close();
        }
        throw ErrorFor(target_, EEXIST);
    }

    int Fd() const { return file_.Get(); }
    const EInOutError& Refusal() const { return refusal_; }

    // Takes over the owner and mode of the file being replaced.
    void KeepAttributesOf(const struct stat& replaced)
    {
        // Only root may give a file away; otherwise the new list stays the user's own, as it
        // would if the user had created it anew, so a refusal here is no failure.
        [[maybe_unused]] const int owned = ::fchown(file_.Get(), replaced.st_uid, replaced.st_gid);
        if (::fchmod(file_.Get(), replaced.st_mode & 07777) != 0)
            throw ErrorFor(target_, errno);
    }

    // Puts the written file in the list's place. Returns false when the folder does not let
    // the list be replaced (a sticky folder, the list another user's), and the list is as it was.
    bool Commit()
    {
        if (name_.empty())
            LinkUnnamedFile();
        if (::rename(name_.c_str(), target_.c_str()) != 0) {
            if (FolderRefuses(errno))
                return false;
            throw ErrorFor(target_, errno);
        }
        name_.clear();
        if (file_.Close() != 0)
            throw ErrorFor(target_, errno);
        SyncFolder();
        return true;
    }

private:
    bool Refused(int errnoValue)
    {
        if (!FolderRefuses(errnoValue))
            throw ErrorFor(target_, errnoValue);
        refusal_ = ErrorFor(target_, errnoValue);
        return false;
    }

    void LinkUnnamedFile()
    {
        const std::string fdPath = "/proc/self/fd/" + std::to_string(file_.Get());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = RandomTemporaryName(target_);
            if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                return;
            }
            if (errno != EEXIST)
                throw ErrorFor(target_, errno);
        }
        throw ErrorFor(target_, EEXIST);
    }

    // Makes the rename itself durable. Best effort: the list is already in place, and a
    // failure here is no reason to report the save as failed.
    void SyncFolder() const
    {
        FileDescriptor folder(::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.IsOpen())
            ::fsync(folder.Get());
    }

    const std::string& target_;
    std::string name_; // the file's temporary name while it has one
    FileDescriptor file_;
    EInOutError refusal_{0, ""};
};

// Opens an existing list for writing, without changing it: a list that the user may not write
// (mode 0444, another user's file) is refused with its error and left as it was, although the
// folder alone would let a rename replace it. Returns a closed descriptor when there is no list
// of that name yet.
FileDescriptor OpenListToReplace(const std::string& target, struct stat& existing)
{
    FileDescriptor list;
    if (::stat(target.c_str(), &existing) != 0) {
        if (errno != ENOENT)
            throw ErrorFor(target, errno);
        return list;
    }
    // Checked before the open: a FIFO or a device is never opened for writing.
    if (!S_ISREG(existing.st_mode))
        throw NotARegularFile();
    list.Reset(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!list.IsOpen())
        throw ErrorFor(target, errno);
    RequireRegularFile(list.Get(), target, existing);
    return list;
}

// The fallback for a list the user may write in a folder where no new file can be made (a
// read-only folder, or a sticky one such as /tmp where the list is another user's): such lists
// were saved before the atomic save came, and users keep shared lists that way, so the list is
// rewritten in place. Not atomic: a failure part-way leaves what was written, as a plain
// overwrite of the file does; a request to end the program waits for the rewrite to finish.
void RewriteInPlace(FileDescriptor& list, const std::string& target, const TListEntries& entries)
{
    const TUncutStep uncut;
    if (::ftruncate(list.Get(), 0) != 0)
        throw ErrorFor(target, errno);
    WriteEntries(list.Get(), target, entries);
    if (list.Close() != 0)
        throw ErrorFor(target, errno);
}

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

// The byte that ends a list's data, Ctrl-Z.
constexpr char kEndOfData = '\x1A';

// The first byte in [at, end) that the line splitter stops at (CR, a zero byte or 0x1A), or end.
// Sixteen bytes at a time where the processor has SSE2 (every x86-64), so that the lines of a
// big list are found at close to the speed of memory.
const char* NextStop(const char* at, const char* end)
{
#if defined(__SSE2__)
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    const __m128i endOfData = _mm_set1_epi8(kEndOfData);
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, zero)),
                                           _mm_cmpeq_epi8(bytes, endOfData));
        if (const int found = _mm_movemask_epi8(stops))
            return at + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    for (; at < end; ++at)
        if (*at == '\r' || *at == '\0' || *at == kEndOfData)
            return at;
    return end;
}

// Makes the room a big list is read into present in memory on a thread of its own, running
// ahead of the reading. The kernel clears every new page it hands out, which for a list of
// many megabytes is the largest single cost of its load; so that work goes to another core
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
    static constexpr std::size_t kLeast = 8 << 20; // below this a thread costs more than it saves
    static constexpr std::size_t kStep = 2 << 20;
    std::jthread worker;
};

bool EndsWithLe(const std::string& name)
{
    if (name.size() < 3)
        return false;
    const char* end = name.data() + name.size() - 3;
    return end[0] == '.' && (end[1] == 'l' || end[1] == 'L') && (end[2] == 'e' || end[2] == 'E');
}

} // namespace

EInOutError InOutErrorFromErrno(int errnoValue, bool folderMissing)
{
    switch (errnoValue) {
    case ENOENT:
        if (folderMissing)
            return EInOutError(3, "Invalid filename");
        return EInOutError(2, "File not found");
    case ENOTDIR:
        return EInOutError(3, "Invalid filename");
    case EMFILE:
    case ENFILE:
        return EInOutError(4, "Too many open files");
    case EACCES:
    case EPERM:
        return EInOutError(5, "File access denied");
    default:
        // The table's codes are Windows codes. A Linux error whose number is one of them but
        // means something else (EIO is 5, "File access denied" there; ENETDOWN is 100, "Read
        // beyond end of file") takes the Windows code for a failed device, ERROR_IO_DEVICE,
        // so that code and message always agree with the table.
        constexpr int kTableCodes[] = {2, 3, 4, 5, 100, 101, 106};
        constexpr int kIoDeviceError = 1117;
        const int code = std::find(std::begin(kTableCodes), std::end(kTableCodes), errnoValue) !=
                                 std::end(kTableCodes)
                             ? kIoDeviceError
                             : errnoValue;
        return EInOutError(code, "I/O error " + std::to_string(code));
    }
}

bool ListLineSplitter::Feed(std::string_view block)
{
    if (dataEnded_)
        return false;
    const char* at = block.data();
    const char* const end = at + block.size();
    if (at == end)
        return true;
    assert(!lineStart_ || at == fedEnd_); // an unfinished line goes on where the last block ended
    fedEnd_ = end;
    if (skipLineFeed_) {
        skipLineFeed_ = false;
        if (*at == '\n')
            ++at;
    }
    while (at < end) {
        if (!lineStart_)
            lineStart_ = at;
        const char* const stop = NextStop(at, end);
        if (stop == end)
            break; // the line goes on in the next block
        switch (*stop) {
        case '\0':
            if (!textEnd_)
                textEnd_ = stop;
            at = stop + 1;
            break;
        case kEndOfData:
            EndData(stop);
            return false;
        default: // CR
            EndLine(stop);
            at = stop + 1;
            if (at == end)
                skipLineFeed_ = true;
            else if (*at == '\n')
                ++at;
        }
    }
    return true;
}

void ListLineSplitter::Finish()
{
    if (!dataEnded_)
        EndData(fedEnd_);
}

// A line that has bytes before the end of the data is a line, also without a line end.
void ListLineSplitter::EndData(const char* dataEnd)
{
    dataEnded_ = true;
    if (lineStart_ && lineStart_ != dataEnd)
        EndLine(dataEnd);
}

void ListLineSplitter::EndLine(const char* lineEnd)
{
    const char* const textEnd = textEnd_ ? textEnd_ : lineEnd;
    const std::string_view text(lineStart_, static_cast<std::size_t>(textEnd - lineStart_));
    lineStart_ = textEnd_ = nullptr;
    line_(text);
}

void SplitListData(std::string_view data, const TListLineSink& line)
{
    ListLineSplitter splitter(line);
    splitter.Feed(data);
    splitter.Finish();
}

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
    ListLineSplitter splitter([&reading](std::string_view line) { reading.Line(line); });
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
        if (!splitter.Feed(std::string_view(room + done, static_cast<std::size_t>(count))))
            return; // a 0x1A ended the data: the rest of the file is never read
        done += static_cast<std::size_t>(count);
    }
    splitter.Finish();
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

void WriteListFile(const std::string& path, const TListEntries& entries)
{
    const std::string target = ResolveLinks(path);
    struct stat existing {};
    FileDescriptor list = OpenListToReplace(target, existing);
    RemoveStaleTemporaryFiles(target);

    {
        NewListFile file(target);
        if (file.Make()) {
            if (list.IsOpen())
                file.KeepAttributesOf(existing);
            WriteEntries(file.Fd(), target, entries);
            if (file.Commit())
                return;
        } else if (!list.IsOpen()) {
            throw file.Refusal();
        }
    }
    RewriteInPlace(list, target, entries);
}

std::string ListFileName(const std::string& chosen)
{
    return EndsWithLe(chosen) ? chosen : chosen + ".le";
}
