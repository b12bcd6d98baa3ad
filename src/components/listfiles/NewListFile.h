#pragma once
// The atomic replace of a saved list: its new contents go to a file of their own, which takes
// the list's place only once it is completely written.

#include "components/listfiles/ListFileParts.h"

#include <string>
#include <sys/stat.h>

namespace listfile {

// The new contents of a list, in a file of their own until they take the list's place. Where
// the file system can, the file has no name while it is written (O_TMPFILE), so a crash leaves
// nothing behind; it gets a temporary name just before the rename that puts it in place.
// Elsewhere it is written under a temporary name, locked, which the next save of the same list
// removes if a crash left it.
class NewListFile {
public:
    explicit NewListFile(const std::string& target) : listPath(target) {}
    ~NewListFile();
    NewListFile(const NewListFile&) = delete;
    NewListFile& operator=(const NewListFile&) = delete;

    // Makes the file; returns false when the folder does not let the user make one, with the
    // error kept for Refusal().
    bool Make();

    int Fd() const { return handle.Get(); }
    const EInOutError& Refusal() const { return refusal; }

    // Takes over the owner and mode of the file being replaced.
    void KeepAttributesOf(const struct stat& replaced);

    // Puts the written file in the list's place. Returns false when the folder does not let
    // the list be replaced (a sticky folder, the list another user's), and the list is as it was.
    bool Commit();

private:
    bool Refused(int errnoValue);
    void LinkUnnamedFile();
    void SyncFolder() const;

    const std::string& listPath;
    std::string temporaryName; // the file's temporary name while it has one
    FileDescriptor handle;
    EInOutError refusal{0, ""};
};

} // namespace listfile
