// Fuzzes the list files on real files: the data goes into a file in a folder of its own, the
// real reader reads it, the real writer saves what was read (straight, over an existing list,
// or through a symbolic link), and the reader reads that back. Checks that the reader gives
// the splitter's lines, that the saved bytes are each entry followed by CR LF, that the round
// trip read -> write -> read gives the same entries byte for byte, that a save leaves no other
// file behind and keeps the mode of a list it replaces, and that a failing append ends the
// load with the entries before it. The first byte picks the variant; ListFileName and the
// errno table are checked on the data too.
#include "components/listfiles/ListLineSplitterProbe.h"
#include "components/listfiles/ListFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// The folder the files are made in: one per run, in memory where the system has /dev/shm.
// It is removed when the run ends; never freed, so that it outlives the exit handlers.
const std::string& Folder()
{
    static const std::string* const folder = [] {
        auto* pattern = new std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        *pattern += "/listfile-io-fuzz.XXXXXX";
        Require(::mkdtemp(pattern->data()) != nullptr, "mkdtemp");
        std::atexit([] { std::system(("rm -rf '" + Folder() + "'").c_str()); });
        return pattern;
    }();
    return *folder;
}

std::string Path(const char* name)
{
    return Folder() + "/" + name;
}

void PutBytes(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Require(fd >= 0, "open for the input");
    Require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
            "write the input");
    ::close(fd);
}

std::string GetBytes(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Require(fd >= 0, "open the saved list");
    char buffer[65536];
    for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(count));
    ::close(fd);
    return bytes;
}

Entries Read(const std::string& path)
{
    Entries entries;
    ReadListFile(path, [&](std::string_view entry) { entries.emplace_back(entry); });
    return entries;
}

std::vector<std::string> NamesInFolder()
{
    std::vector<std::string> names;
    DIR* folder = ::opendir(Folder().c_str());
    Require(folder != nullptr, "opendir");
    while (const dirent* item = ::readdir(folder))
        if (std::string_view(item->d_name) != "." && std::string_view(item->d_name) != "..")
            names.emplace_back(item->d_name);
    ::closedir(folder);
    return names;
}

void CheckListFileName(const std::string& chosen)
{
    const std::string saved = ListFileName(chosen);
    Require(saved == chosen || saved == chosen + ".le", "ListFileName adds at most .le");
    Require(saved.size() >= 3 && saved[saved.size() - 3] == '.' &&
                (saved[saved.size() - 2] | 0x20) == 'l' && (saved[saved.size() - 1] | 0x20) == 'e',
            "ListFileName ends in .le");
    Require(ListFileName(saved) == saved, "ListFileName keeps a name that ends in .le");
}

void CheckErrnoTable(int errnoValue, bool folderMissing)
{
    const EInOutError error = InOutErrorFromErrno(errnoValue, folderMissing);
    const int code = error.ErrorCode;
    if (code == 2 || code == 3 || code == 4 || code == 5)
        Require(error.Message() == (code == 2   ? "File not found"
                                    : code == 3 ? "Invalid filename"
                                    : code == 4 ? "Too many open files"
                                                : "File access denied"),
                "message of a table code");
    else
        Require(code != 100 && code != 101 && code != 106 && (code == errnoValue || code == 1117) &&
                    error.Message() == "I/O error " + std::to_string(code),
                "message of another code");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned variant = bytes[0];
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);

    CheckListFileName(std::string(data.substr(0, 64)));
    CheckErrnoTable(static_cast<int>(variant) * 3 % 160 - 1, variant & 0x80);

    // The reader on a real file gives the splitter's lines.
    const std::string input = Path("input.le");
    PutBytes(input, data);
    const Entries entries = Read(input);
    Entries split;
    SplitListData(data, [&](std::string_view entry) { split.emplace_back(entry); });
    Require(entries == split, "the reader gives the splitter's lines");

    // A failing append ends the load; the entries before it stay.
    if (!entries.empty() && (variant & 0x40)) {
        const std::size_t keep = variant % entries.size();
        Entries kept;
        try {
            ReadListFile(input, [&](std::string_view entry) {
                if (kept.size() == keep)
                    throw EOutOfResources();
                kept.emplace_back(entry);
            });
            Require(false, "the failing append went unnoticed");
        } catch (const EOutOfResources&) {
        }
        Require(kept == Entries(entries.begin(), entries.begin() + static_cast<long>(keep)),
                "the entries before a failing append stay");
    }

    // The writer: a new list, a list it replaces (whose mode it keeps), or through a link.
    const std::string list = Path("list.le");
    const std::string link = Path("link.le");
    ::unlink(list.c_str());
    ::unlink(link.c_str());
    const mode_t mode = 0600 | (variant & 0x3f);
    if (variant & 1)
        PutBytes(list, "old\r\n");
    ::chmod(list.c_str(), mode);
    const bool throughLink = variant & 2;
    if (throughLink)
        Require(::symlink("list.le", link.c_str()) == 0, "symlink");
    WriteListFile(throughLink ? link : list, entries);

    std::string expected;
    for (const std::string& entry : entries)
        expected += entry + "\r\n";
    Require(GetBytes(list) == expected, "the saved bytes are each entry and CR LF");
    Require(Read(list) == entries, "read -> write -> read gives the same entries");
    struct stat info;
    Require(::lstat(list.c_str(), &info) == 0 && S_ISREG(info.st_mode), "the list is a file");
    if (variant & 1)
        Require((info.st_mode & 07777) == mode, "the replaced list's mode is kept");
    if (throughLink)
        Require(::lstat(link.c_str(), &info) == 0 && S_ISLNK(info.st_mode), "the link is kept");
    Require(NamesInFolder().size() == (throughLink ? 3u : 2u), "a save leaves nothing else");
    return 0;
}
