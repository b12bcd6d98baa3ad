// Saving a list: each entry followed by CR LF, in a new file that replaces the list atomically,
// or in place where no new file can be made.
#include "components/listfiles/ListFileParts.h"
#include "components/listfiles/NewListFile.h"

#include <algorithm>
#include <cerrno>

using namespace listfile;

namespace {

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
    BlockWriter(int fd, const std::string& path, std::size_t total) : descriptor(fd), listPath(path)
    {
        pending.reserve(std::min(kBlockSize, total));
    }

    void Append(std::string_view bytes)
    {
        if (pending.size() + bytes.size() > kBlockSize)
            Flush();
        if (bytes.size() >= kBlockSize)
            WriteAll(descriptor, bytes, listPath);
        else
            pending.append(bytes);
    }
    void Flush()
    {
        WriteAll(descriptor, pending, listPath);
        pending.clear();
    }

private:
    int descriptor;
    const std::string& listPath;
    std::string pending;
};

} // namespace

namespace listfile {

std::size_t ListBytes(const TListEntries& entries)
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < entries.Count(); ++i)
        total += entries[i].size() + 2;
    return total;
}

// Writes the list's bytes and makes them durable.
void WriteEntries(int fd, const std::string& path, const TListEntries& entries)
{
    BlockWriter writer(fd, path, ListBytes(entries));
    for (std::size_t i = 0; i < entries.Count(); ++i) {
        writer.Append(entries[i]);
        writer.Append("\r\n");
    }
    writer.Flush();
    if (::fsync(fd) != 0)
        throw ErrorFor(path, errno);
}

} // namespace listfile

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

