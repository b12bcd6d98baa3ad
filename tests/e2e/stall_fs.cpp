// A file system for the tests whose reads never return, as a network share that stopped
// answering: a name with a dot is a regular file of 1 MB, any other name a folder; looking
// names up answers at once, a read waits until the file system is taken down. A file whose name
// starts with "half" has the size and bytes of $STALL_SOURCE, but only its first half reads:
// a read past it waits as the others do. Usage:
//   stall_fs MOUNTPOINT -f     (unmount with fusermount3 -u -z)
#define FUSE_USE_VERSION 31
#include <algorithm>
#include <cerrno>
#include <fuse.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static int source = -1;
static off_t sourceSize = 0;

static bool IsHalf(const char *path)
{
    return source >= 0 && strncmp(strrchr(path, '/'), "/half", 5) == 0;
}

static int stall_getattr(const char *path, struct stat *st, struct fuse_file_info *)
{
    memset(st, 0, sizeof *st);
    if (strchr(strrchr(path, '/'), '.') == nullptr) {   // "/", "/share", "/share/sub"
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    st->st_mode = S_IFREG | 0644;
    st->st_nlink = 1;
    st->st_size = IsHalf(path) ? sourceSize : 1 << 20;
    return 0;
}

static int stall_open(const char *, struct fuse_file_info *fi)
{
    fi->direct_io = 1; // no page cache: every read reaches this program
    return 0;
}

static int stall_read(const char *path, char *buf, size_t size, off_t offset, struct fuse_file_info *)
{
    const off_t readable = sourceSize / 2;
    if (IsHalf(path) && offset < readable) {
        const size_t part = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(size), readable - offset));
        const ssize_t got = pread(source, buf, part, offset);
        return got < 0 ? -errno : static_cast<int>(got);
    }
    while (!fuse_interrupted())
        sleep(1);
    return -EINTR;
}

int main(int argc, char *argv[])
{
    if (const char *name = getenv("STALL_SOURCE")) {
        source = open(name, O_RDONLY);
        struct stat info {};
        if (source >= 0 && fstat(source, &info) == 0)
            sourceSize = info.st_size;
    }
    fuse_operations operations{};
    operations.getattr = stall_getattr;
    operations.open = stall_open;
    operations.read = stall_read;
    return fuse_main(argc, argv, &operations, nullptr);
}
