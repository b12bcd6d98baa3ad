#pragma once
// A file's bytes used where the kernel already keeps them (its page cache, mapped), and moved
// into the program's own memory on a thread of their own afterwards. A big list file is shown
// at once this way: a copy of tens of megabytes into memory the kernel must first clear is the
// larger part of a load, and it no longer comes before the list shows.
//
// While the bytes are still the file's, the file is held with a read lease: anyone who opens it
// to write or truncate it waits until the bytes are the program's own (at most the time of the
// copy), so the bytes never change or vanish under the list. A file that cannot be held (another
// user's, open for writing elsewhere, on a file system without leases) is not mapped at all.

#include <cstddef>
#include <memory>
#include <stop_token>
#include <thread>

class HeldFileBytes {
public:
    // The open file's first `size` bytes (fewer if it has shrunk since), held and mapped; null
    // when the file cannot be held or mapped, and the caller reads it instead. `size` > 0.
    static std::unique_ptr<HeldFileBytes> Hold(int fd, std::size_t size);
    // Stops a copy under way; the bytes are gone, and the file is let go.
    ~HeldFileBytes();
    HeldFileBytes(const HeldFileBytes&) = delete;
    HeldFileBytes& operator=(const HeldFileBytes&) = delete;

    // The bytes stay at this address for as long as this lives, before and after the copy.
    const char* Data() const { return bytes; }
    std::size_t Size() const { return size; }

    // Makes the bytes in [offset, offset + length) present before they are read: false when
    // the file system failed to give them (a failing disk, a network share's error), where
    // reading them would have ended the program.
    bool MakePresent(std::size_t offset, std::size_t length) const;

    // Starts moving the bytes into the program's own memory, on a thread; the file is let go
    // when they are. At most once.
    void StartCopy();
    // Returns once the bytes no longer need the file and the file is let go, so that it can be
    // written: what is left of the copy is made on the calling thread.
    void LetFileGo();

private:
    HeldFileBytes(int fd, char* bytes, std::size_t size, char* copy);
    void CopyRest(const std::stop_token& stop);

    int file;                // a descriptor of its own: the lease lasts as long as it is open
    char* bytes;             // mapped in whole pages
    std::size_t size;
    char* copy;              // room for the copy, reserved with the mapping, moved over it when done
    std::size_t copied = 0;  // bytes copied so far
    std::jthread copier;     // last: stopped and joined before the rest goes
};
