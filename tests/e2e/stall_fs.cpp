// A file system for the tests whose reads never return, as a network share that stopped
// answering: a name with a dot is a regular file of 1 MB, any other name a folder; looking
// names up answers at once, a read waits until the file system is taken down. Usage:
//   stall_fs MOUNTPOINT -f     (unmount with fusermount3 -u -z)
#define FUSE_USE_VERSION 31
#include <cerrno>
#include <fuse.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
    st->st_size = 1 << 20;
    return 0;
}

static int stall_open(const char *, struct fuse_file_info *fi)
{
    fi->direct_io = 1; // no page cache: every read reaches this program
    return 0;
}

static int stall_read(const char *, char *, size_t, off_t, struct fuse_file_info *)
{
    while (!fuse_interrupted())
        sleep(1);
    return -EINTR;
}

int main(int argc, char *argv[])
{
    fuse_operations operations{};
    operations.getattr = stall_getattr;
    operations.open = stall_open;
    operations.read = stall_read;
    return fuse_main(argc, argv, &operations, nullptr);
}
