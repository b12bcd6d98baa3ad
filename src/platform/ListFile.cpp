#include "platform/ListFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Big blocks keep the number of system calls low for lists of a million lines.
constexpr std::size_t kBlockSize = 1 << 20;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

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
    BlockWriter(int fd, const std::string& path) : fd_(fd), path_(path)
    {
        buffer_.reserve(kBlockSize);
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

// A new file beside the target that takes the target's place on Commit, and is removed if it
// never does.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& target) : target_(target)
    {
        // O_EXCL with a random name rather than mkstemp, so that the new file gets the mode
        // (umask, default ACL) any newly created file in that folder would get.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && !file_.IsOpen(); ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
            // Cut a long base name so that the temporary name still fits a folder entry.
            name_ = FolderOf(target) + "/." + BaseNameOf(target).substr(0, 200) + suffix;
            file_.Reset(::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!file_.IsOpen() && errno != EEXIST)
                throw ErrorFor(target, errno);
        }
        if (!file_.IsOpen())
            throw ErrorFor(target, EEXIST);
    }
    ~ReplacementFile()
    {
        if (!committed_) {
            file_.Close();
            ::unlink(name_.c_str());
        }
    }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    int Fd() const { return file_.Get(); }

    // Takes over the owner and mode of the file being replaced.
    void KeepAttributesOf(const struct stat& replaced)
    {
        // Only root may give a file away; otherwise the new list stays the user's own, as it
        // would if the user had created it anew, so a refusal here is no failure.
        [[maybe_unused]] const int owned = ::fchown(file_.Get(), replaced.st_uid, replaced.st_gid);
        if (::fchmod(file_.Get(), replaced.st_mode & 07777) != 0)
            throw ErrorFor(target_, errno);
    }

    void Commit()
    {
        if (::fsync(file_.Get()) != 0 || file_.Close() != 0)
            throw ErrorFor(target_, errno);
        if (::rename(name_.c_str(), target_.c_str()) != 0)
            throw ErrorFor(target_, errno);
        committed_ = true;
        SyncFolder();
    }

private:
    // Makes the rename itself durable. Best effort: the list is already in place, and a
    // failure here is no reason to report the save as failed.
    void SyncFolder() const
    {
        const std::string folderPath = FolderOf(target_);
        FileDescriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.IsOpen())
            ::fsync(folder.Get());
    }

    const std::string& target_;
    std::string name_;
    FileDescriptor file_;
    bool committed_ = false;
};

// Saving through a symbolic link replaces the list the link points to and keeps the link.
std::string ResolveLink(const std::string& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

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
        return EInOutError(errnoValue, "I/O error " + std::to_string(errnoValue));
    }
}

bool ListLineSplitter::Feed(std::string_view block)
{
    if (dataEnded_)
        return false;
    const auto endOfData = block.find('\x1A');
    if (endOfData != std::string_view::npos)
        block = block.substr(0, endOfData);

    if (skipLineFeed_ && !block.empty()) {
        if (block.front() == '\n')
            block.remove_prefix(1);
        skipLineFeed_ = false;
    }
    while (!block.empty()) {
        const auto carriageReturn = block.find('\r');
        if (carriageReturn == std::string_view::npos) {
            AddText(block);
            break;
        }
        AddText(block.substr(0, carriageReturn));
        EndLine();
        block.remove_prefix(carriageReturn + 1);
        if (block.empty())
            skipLineFeed_ = true;
        else if (block.front() == '\n')
            block.remove_prefix(1);
    }

    if (endOfData != std::string_view::npos) {
        Finish();
        return false;
    }
    return true;
}

void ListLineSplitter::Finish()
{
    if (lineStarted_)
        EndLine();
    dataEnded_ = true;
}

void ListLineSplitter::AddText(std::string_view text)
{
    if (text.empty())
        return;
    lineStarted_ = true;
    if (textCut_)
        return;
    const auto zero = text.find('\0');
    if (zero != std::string_view::npos) {
        text = text.substr(0, zero);
        textCut_ = true;
    }
    line_.append(text);
}

void ListLineSplitter::EndLine()
{
    std::string entry = std::move(line_);
    line_.clear();
    lineStarted_ = false;
    textCut_ = false;
    appendEntry_(std::move(entry));
}

void SplitListData(std::string_view data, const TListEntrySink& appendEntry)
{
    ListLineSplitter splitter(appendEntry);
    splitter.Feed(data);
    splitter.Finish();
}

void ReadListFile(const std::string& path, const TListEntrySink& appendEntry)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        throw ErrorFor(path, errno);

    ListLineSplitter splitter(appendEntry);
    const std::unique_ptr<char[]> block(new char[kBlockSize]);
    for (;;) {
        const ssize_t count = ::read(file.Get(), block.get(), kBlockSize);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // The line being read when the failure happened is not handed on.
            throw ErrorFor(path, errno);
        }
        if (count == 0)
            break;
        if (!splitter.Feed(std::string_view(block.get(), static_cast<std::size_t>(count))))
            return; // a 0x1A ended the data: the rest of the file is never read
    }
    splitter.Finish();
}

void WriteListFile(const std::string& path, const std::vector<std::string>& entries)
{
    const std::string target = ResolveLink(path);
    struct stat existing;
    const bool replacing = ::stat(target.c_str(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode))
        throw InOutErrorFromErrno(EISDIR);

    ReplacementFile file(target);
    if (replacing)
        file.KeepAttributesOf(existing);
    BlockWriter writer(file.Fd(), target);
    for (const std::string& entry : entries) {
        writer.Append(entry);
        writer.Append("\r\n");
    }
    writer.Flush();
    file.Commit();
}

std::string ListFileName(const std::string& chosen)
{
    return EndsWithLe(chosen) ? chosen : chosen + ".le";
}
