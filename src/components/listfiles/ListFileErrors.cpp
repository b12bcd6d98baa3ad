// The I/O errors of the list files, from the system's errno.
#include "components/listfiles/ListFileParts.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sys/stat.h>

namespace {

bool IsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

namespace listfile {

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

} // namespace listfile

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

