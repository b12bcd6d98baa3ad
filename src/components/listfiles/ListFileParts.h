#pragma once
// The pieces the list-file reader and writer are built from, shared between the files of one
// concern each: the descriptor they hold files by, the paths, the errors, and the steps of a
// save. Not for use outside the list files.

#include "components/listfiles/ListFile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace listfile {

// Big blocks keep the number of system calls low for lists of a million lines.
constexpr std::size_t kBlockSize = 1 << 20;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : descriptor(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;

    void Reset(int fd)
    {
        Close();
        descriptor = fd;
    }
    int Get() const { return descriptor; }
    bool IsOpen() const { return descriptor >= 0; }
    // Returns the result of close(); the descriptor is gone either way.
    int Close()
    {
        if (descriptor < 0)
            return 0;
        const int result = ::close(descriptor);
        descriptor = -1;
        return result;
    }

private:
    int descriptor;
};

// Paths (ListFileName.cpp).
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

// Errors (ListFileErrors.cpp): the I/O error for a failed call on `path`, telling a missing
// file from a missing folder; and the refusal of anything that is not a regular file.
EInOutError ErrorFor(const std::string& path, int errnoValue);
EInOutError NotARegularFile();

// Open files (ListFileSystem.cpp).
void RequireRegularFile(int fd, const std::string& path, struct stat& info);
bool SameFile(const struct stat& a, const struct stat& b);

// Writing (ListFileWriter.cpp): the list's bytes, each entry followed by CR LF, made durable;
// and how many they are.
std::size_t ListBytes(const TListEntries& entries);
void WriteEntries(int fd, const std::string& path, const TListEntries& entries);

// Temporary files of a save (TemporaryListFiles.cpp).
std::string RandomTemporaryName(const std::string& target);
void RemoveStaleTemporaryFiles(const std::string& target);

// Symbolic links (ListFileLinks.cpp).
std::string ResolveLinks(const std::string& path);

// The rewrite in place (ListFileInPlace.cpp).
FileDescriptor OpenListToReplace(const std::string& target, struct stat& existing);
void RewriteInPlace(FileDescriptor& list, const std::string& target, const TListEntries& entries);

} // namespace listfile
