// The ".le" list files: how lines are read, the bytes written, errors, and that a failed save
// never costs the list already on disk.
#include "ChildProcess.h"
#include "components/listfiles/ListFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sstream>
#include <stddef.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;
using Entries = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

Entries ReadEntries(const std::string& path)
{
    Entries entries;
    ReadListFile(path, [&](std::string_view entry) { entries.emplace_back(entry); });
    return entries;
}

Entries NamesIn(const std::string& folder)
{
    Entries names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t OpenDescriptorCount()
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

struct stat StatOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

mode_t ModeOf(const std::string& path)
{
    return StatOf(path).st_mode & 07777;
}

// The I/O error an operation raised, as "code message", or "no error".
std::string ErrorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const EInOutError& error) {
        return std::to_string(error.ErrorCode) + " " + error.Message();
    }
    return "no error";
}

// Runs the operation in a child process, set up first by prepareChild, and hands back
// ErrorOf's result.
std::string ErrorOfInChild(const std::function<void()>& prepareChild,
                           const std::function<void()>& operation)
{
    return TextFromChild([&] {
        prepareChild();
        try {
            return ErrorOf(operation);
        } catch (const std::exception& other) {
            return "other exception: "s + other.what();
        }
    });
}

// Runs body in a child process and hands back its wait status.
int StatusOfChild(const std::function<void()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Root ignores file modes, so permission failures are tried as the user nobody.
void DropPrivileges()
{
    if (::geteuid() != 0)
        return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)
        ::_exit(2);
}

// A file system without unnamed files (O_TMPFILE), as NFS or FAT, for this process: the kernel
// refuses every open that asks for one with EOPNOTSUPP.
void RefuseUnnamedFiles()
{
    constexpr std::uint32_t kTmpFileBit = 020000000; // the kernel's __O_TMPFILE
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpFileBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        ::_exit(3);
}

// Ends the process with SIGXFSZ as soon as a file grows past 64 KiB: a crash in the middle of
// writing a big list.
void CrashPastSixtyFourKilobytes()
{
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_DFL);
}

// Names of the temporary files a save makes beside a list named lista.le.
bool IsTemporaryOfLista(const std::string& name)
{
    return name.size() == std::string(".lista.le.12345678.tmp").size() &&
           name.starts_with(".lista.le.") && name.ends_with(".tmp");
}

class ListFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/listfile-test.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The unprivileged children must reach the files inside.
        ::chmod(folder_.c_str(), 0755);
    }
    void TearDown() override
    {
        // Folders a test locked must be opened again to be removed.
        for (const auto& item : fs::directory_iterator(folder_))
            if (item.is_directory())
                ::chmod(item.path().c_str(), 0755);
        fs::remove_all(folder_);
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    std::string MakeFolder(const std::string& name) const
    {
        const std::string path = Path(name);
        EXPECT_EQ(::mkdir(path.c_str(), 0755), 0);
        return path;
    }
    static void Lock(const std::string& path, mode_t mode) { ::chmod(path.c_str(), mode); }
    // A file of the given owner and mode holding the bytes.
    void MakeFile(const std::string& path, const std::string& bytes, uid_t owner, mode_t mode) const
    {
        WriteBytes(path, bytes);
        EXPECT_EQ(::chown(path.c_str(), owner, owner == 0 ? 0 : kNoGroup), 0) << path;
        EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }

    std::string folder_;
};

struct ReaderCase {
    const char* name;
    std::string bytes;
    Entries entries;
};

std::vector<ReaderCase> ReaderCases()
{
    const std::string longLine(100000, 'x');
    // 17-byte lines put a CR at the last byte of a 1 MiB block and its LF at the first byte of
    // the next, so a line end falls astride two reads.
    std::string manyBytes;
    Entries manyEntries;
    for (int i = 0; i < 200000; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "entry%010d", i);
        manyEntries.emplace_back(line);
        manyBytes += line + "\r\n"s;
    }
    return {
        {"empty file", "", {}},
        {"CR LF ends lines", "a\r\nb\r\n", {"a", "b"}},
        {"CR alone ends lines", "a\rb\r", {"a", "b"}},
        {"LF alone stays in the text", "a\nb\n", {"a\nb\n"}},
        {"LF before CR is text", "a\n\rb", {"a\n", "b"}},
        {"last line without line end", "a\r\nb", {"a", "b"}},
        {"only a line end", "\r\n", {""}},
        {"empty line in the middle", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"CR then CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"0x1A ends the data", "a\r\nb\x1A" "c\r\nd\r\n", {"a", "b"}},
        {"0x1A first", "\x1A" "a\r\n", {}},
        {"0x1A between CR and LF", "a\r\x1A\nb", {"a"}},
        {"zero byte cuts the rest of its line", "ab\0cd\r\nef\r\n"s, {"ab", "ef"}},
        {"zero byte first in a line", "\0x\r\ny"s, {"", "y"}},
        {"0x1A after a zero byte still ends the data", "a\0b\x1A" "c\r\nd"s, {"a"}},
        {"blanks are kept", "  a b \t\r\n", {"  a b \t"}},
        {"non-UTF-8 bytes unchanged", "\xff\xfe\x80\xe8.avi\r\n", {"\xff\xfe\x80\xe8.avi"}},
        {"a 100k line reads whole", longLine + "\r\ny", {longLine, "y"}},
        {"line ends astride read blocks", manyBytes, manyEntries},
        // Lines over several 1 MiB blocks: gathered whole, or up to their zero byte only.
        {"a 3 MB line over blocks", std::string(3 << 20, 'w') + "\r\nz", {std::string(3 << 20, 'w'), "z"}},
        {"zero bytes over blocks", "ab" + std::string(3 << 20, '\0') + "cd\r\ny", {"ab", "y"}},
        {"a sparse file's zero bytes", std::string(3 << 20, '\0'), {""}},
    };
}

TEST_F(ListFileTest, ReaderFollowsTheLineRules)
{
    for (const ReaderCase& row : ReaderCases()) {
        SCOPED_TRACE(row.name);
        WriteBytes(Path("case.le"), row.bytes);
        EXPECT_EQ(ReadEntries(Path("case.le")), row.entries);

        // Cut into one-byte blocks, the data must give the same lines.
        Entries fed;
        ListLineSplitter splitter([&](std::string_view entry) { fed.emplace_back(entry); });
        const std::string_view data = row.bytes;
        for (std::size_t at = 0; at < data.size(); ++at)
            splitter.Feed(data.substr(at, 1));
        splitter.Finish();
        EXPECT_EQ(fed, row.entries);
    }
}

TEST_F(ListFileTest, EntriesBeforeAFailingAppendStayAndTheFileIsClosed)
{
    WriteBytes(Path("lista.le"), "a\r\nb\r\nc\r\nd\r\n");
    const std::size_t descriptorsBefore = OpenDescriptorCount();
    Entries list;
    const auto appendUpToTwo = [&](std::string_view entry) {
        if (list.size() == 2)
            throw EOutOfResources();
        list.emplace_back(entry);
    };
    EXPECT_THROW(ReadListFile(Path("lista.le"), appendUpToTwo), EOutOfResources);
    EXPECT_EQ(list, (Entries{"a", "b"}));
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST_F(ListFileTest, WriterWritesEachEntryThenCrLf)
{
    const struct {
        Entries entries;
        std::string bytes;
    } rows[] = {
        {{}, ""},
        {{"A", "B"}, "A\r\nB\r\n"},
        {{""}, "\r\n"},
        {{" a ", "", "\xff\n"}, " a \r\n\r\n\xff\n\r\n"},
    };
    for (const auto& row : rows) {
        WriteListFile(Path("lista.le"), row.entries);
        EXPECT_EQ(ReadBytes(Path("lista.le")), row.bytes);
    }
}

TEST_F(ListFileTest, AwkwardEntriesSurviveSaveAndLoad)
{
    const Entries entries = {
        "/home/utente/Video/clip.avi", "\xe8\xff\xfe non-UTF-8.avi", "a\nb", "",
        "  blanks  ",                  std::string(100000, 'p'),     std::string(3 << 20, 'q'),
    };
    WriteListFile(Path("lista.le"), entries);
    Entries list = {"already there"};
    ReadListFile(Path("lista.le"), [&](std::string_view entry) { list.emplace_back(entry); });
    Entries expected = {"already there"};
    expected.insert(expected.end(), entries.begin(), entries.end());
    EXPECT_EQ(list, expected);
}

TEST(ListFileErrors, ErrnoMapsToCodeAndMessage)
{
    const struct {
        int errnoValue;
        bool folderMissing;
        int code;
        const char* message;
    } rows[] = {
        {ENOENT, false, 2, "File not found"},   {ENOENT, true, 3, "Invalid filename"},
        {ENOTDIR, false, 3, "Invalid filename"}, {EMFILE, false, 4, "Too many open files"},
        {ENFILE, false, 4, "Too many open files"}, {EACCES, false, 5, "File access denied"},
        {EPERM, false, 5, "File access denied"}, {ENOSPC, false, 28, "I/O error 28"},
        {EISDIR, false, 21, "I/O error 21"},     {EFBIG, false, 27, "I/O error 27"},
        // Linux numbers that are table codes of another meaning: a failed device.
        {EIO, false, 1117, "I/O error 1117"},    {ENETDOWN, false, 1117, "I/O error 1117"},
    };
    for (const auto& row : rows) {
        const EInOutError error = InOutErrorFromErrno(row.errnoValue, row.folderMissing);
        EXPECT_EQ(error.ErrorCode, row.code) << row.errnoValue;
        EXPECT_EQ(error.Message(), row.message) << row.errnoValue;
    }
}

TEST_F(ListFileTest, FailuresRaiseTheirIoError)
{
    WriteBytes(Path("plain.le"), "a\r\n");
    MakeFolder("folder");
    MakeFolder("closed");
    WriteBytes(Path("closed/inside.le"), "a\r\n");
    Lock(Path("closed"), 0);
    WriteBytes(Path("unreadable.le"), "a\r\n");
    ::chmod(Path("unreadable.le").c_str(), 0);
    // Special files are no lists: none is read or written, and none makes the command wait.
    ASSERT_EQ(::symlink("/dev/zero", Path("zero.le").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", Path("null.le").c_str()), 0);
    ASSERT_EQ(::mkfifo(Path("fifo.le").c_str(), 0666), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Path("socket.le").c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(listener);

    const auto read = [](const std::string& path) { return [path] { ReadEntries(path); }; };
    const auto write = [](const std::string& path) {
        return [path] { WriteListFile(path, {"x"}); };
    };
    const struct {
        const char* name;
        std::function<void()> operation;
        bool unprivileged;
        const char* error;
    } rows[] = {
        {"read a missing file", read(Path("missing.le")), false, "2 File not found"},
        {"read in a missing folder", read(Path("nowhere/lista.le")), false, "3 Invalid filename"},
        {"read below a file", read(Path("plain.le/lista.le")), false, "3 Invalid filename"},
        {"read a folder", read(Path("folder")), false, "5 File access denied"},
        {"read an endless device", read(Path("zero.le")), false, "5 File access denied"},
        {"read a FIFO nobody writes", read(Path("fifo.le")), false, "5 File access denied"},
        {"read a socket", read(Path("socket.le")), false, "5 File access denied"},
        {"read in a closed folder", read(Path("closed/inside.le")), true, "5 File access denied"},
        {"read an unreadable file", read(Path("unreadable.le")), true, "5 File access denied"},
        {"write in a missing folder", write(Path("nowhere/lista.le")), false, "3 Invalid filename"},
        {"write over a folder", write(Path("folder")), false, "5 File access denied"},
        {"write over a FIFO", write(Path("fifo.le")), false, "5 File access denied"},
        {"write through a link to a device", write(Path("null.le")), false, "5 File access denied"},
        {"write in a closed folder", write(Path("closed/inside.le")), true, "5 File access denied"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string error = row.unprivileged ? ErrorOfInChild(DropPrivileges, row.operation)
                                                   : ErrorOf(row.operation);
        EXPECT_EQ(error, row.error);
    }
    EXPECT_EQ(NamesIn(folder_), (Entries{"closed", "fifo.le", "folder", "null.le", "plain.le",
                                         "socket.le", "unreadable.le", "zero.le"}));
    EXPECT_TRUE(fs::is_fifo(Path("fifo.le")));
}

// A file that keeps growing while it is read (a log, a file still being copied in) is read up
// to the size it had when it was opened, so the load ends.
TEST_F(ListFileTest, AGrowingFileIsReadToItsSizeAtTheOpen)
{
    WriteBytes(Path("growing.le"), "a\r\nb\r\n");
    std::ofstream writer(Path("growing.le"), std::ios::binary | std::ios::app);
    Entries list;
    ReadListFile(Path("growing.le"), [&](std::string_view entry) {
        list.emplace_back(entry);
        writer << "more\r\n" << std::flush; // a line more for every line read
    });
    EXPECT_EQ(list, (Entries{"a", "b"}));
}

// A save that fails part-way, here at the file size limit, leaves the old list byte for byte.
TEST_F(ListFileTest, FailedSaveKeepsTheOldFileAndLeavesNoTrace)
{
    std::string oldBytes;
    for (int i = 0; i < 1000; ++i)
        oldBytes += "/home/utente/Video/vecchia/clip" + std::to_string(i) + ".avi\r\n";
    WriteBytes(Path("lista.le"), oldBytes);
    const Entries bigList(100000, std::string(68, 'n'));

    const auto limitFileSize = [] {
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
    };
    const std::string error =
        ErrorOfInChild(limitFileSize, [&] { WriteListFile(Path("lista.le"), bigList); });

    EXPECT_EQ(error, "27 I/O error 27");
    EXPECT_EQ(ReadBytes(Path("lista.le")), oldBytes);
    EXPECT_EQ(NamesIn(folder_), (Entries{"lista.le"}));
}

TEST_F(ListFileTest, SaveReplacesAnExistingFileAndKeepsItsMode)
{
    WriteBytes(Path("lista.le"), "old one\r\nold two\r\n");
    ::chmod(Path("lista.le").c_str(), 0604);

    WriteListFile(Path("lista.le"), {"new"});

    EXPECT_EQ(ReadBytes(Path("lista.le")), "new\r\n");
    EXPECT_EQ(ModeOf(Path("lista.le")), 0604u);
    EXPECT_EQ(NamesIn(folder_), (Entries{"lista.le"}));
}

TEST_F(ListFileTest, NewFileGetsTheModeTheUmaskGives)
{
    const mode_t previous = ::umask(027);
    WriteListFile(Path("lista.le"), {"a"});
    ::umask(previous);
    EXPECT_EQ(ModeOf(Path("lista.le")), 0640u);
}

// A crash in the middle of a save leaves the old list and no other file behind.
TEST_F(ListFileTest, ACrashDuringASaveLeavesNothingBehind)
{
    WriteBytes(Path("lista.le"), "old\r\n");
    const int status = StatusOfChild([&] {
        CrashPastSixtyFourKilobytes();
        WriteListFile(Path("lista.le"), Entries(100000, std::string(68, 'n')));
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_EQ(ReadBytes(Path("lista.le")), "old\r\n");
    EXPECT_EQ(NamesIn(folder_), (Entries{"lista.le"}));
}

// Where the file system cannot make unnamed files, the new list is written under a temporary
// name, which a crash leaves behind. The next save of the same list removes it, and leaves the
// file of a save still running and those of other lists alone.
TEST_F(ListFileTest, WithoutUnnamedFilesTheNextSaveRemovesWhatACrashLeft)
{
    WriteBytes(Path("lista.le"), "old\r\n");
    const int crashed = StatusOfChild([&] {
        RefuseUnnamedFiles();
        CrashPastSixtyFourKilobytes();
        WriteListFile(Path("lista.le"), Entries(100000, std::string(68, 'n')));
    });
    ASSERT_TRUE(WIFSIGNALED(crashed) && WTERMSIG(crashed) == SIGXFSZ) << crashed;
    const Entries afterCrash = NamesIn(folder_);
    ASSERT_EQ(afterCrash.size(), 2u);
    EXPECT_TRUE(IsTemporaryOfLista(afterCrash[0])) << afterCrash[0];
    EXPECT_EQ(ReadBytes(Path("lista.le")), "old\r\n");

    WriteBytes(Path(".lista.le.0000abcd.tmp"), "a save running now");
    const int running = ::open(Path(".lista.le.0000abcd.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    WriteBytes(Path(".altra.le.0000abcd.tmp"), "another list's");

    const int saved = StatusOfChild([&] {
        RefuseUnnamedFiles();
        WriteListFile(Path("lista.le"), {"new"});
    });
    ::close(running);

    EXPECT_EQ(saved, 0);
    EXPECT_EQ(ReadBytes(Path("lista.le")), "new\r\n");
    EXPECT_EQ(NamesIn(folder_),
              (Entries{".altra.le.0000abcd.tmp", ".lista.le.0000abcd.tmp", "lista.le"}));
}

// Saving opens the list itself for writing: an existing list the user may not write is
// refused and left as it was, although the folder would let a rename replace it.
TEST_F(ListFileTest, AListTheUserMayNotWriteIsRefusedAndKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of two owners";
    const std::string shared = MakeFolder("shared");
    Lock(shared, 0777);
    MakeFile(shared + "/read-only.le", "old\r\n", kNobody, 0444);
    MakeFile(shared + "/another-users.le", "old\r\n", 0, 0644);
    for (const char* name : {"read-only.le", "another-users.le"}) {
        SCOPED_TRACE(name);
        const std::string list = shared + "/" + name;
        const struct stat before = StatOf(list);

        EXPECT_EQ(ErrorOfInChild(DropPrivileges, [&] { WriteListFile(list, {"new"}); }),
                  "5 File access denied");

        const struct stat after = StatOf(list);
        EXPECT_EQ(ReadBytes(list), "old\r\n");
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
    }
    EXPECT_EQ(NamesIn(shared), (Entries{"another-users.le", "read-only.le"}));
}

// A list the user may write in a folder where the user can make no new file (read-only, or
// sticky with the list another user's, so the list cannot be replaced) is rewritten in place;
// a new list cannot be made there.
TEST_F(ListFileTest, AWritableListWhereNoFileCanBeMadeIsRewrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder the test user cannot change";
    const struct {
        const char* folder;
        mode_t mode;
    } rows[] = {{"read-only", 0555}, {"sticky", 01777}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        const std::string folder = MakeFolder(row.folder);
        const std::string list = folder + "/lista.le";
        MakeFile(list, "old one\r\nold two\r\n", 0, 0666);
        Lock(folder, row.mode);
        const struct stat before = StatOf(list);

        EXPECT_EQ(ErrorOfInChild(DropPrivileges, [&] { WriteListFile(list, {"new"}); }), "no error");

        const struct stat after = StatOf(list);
        EXPECT_EQ(ReadBytes(list), "new\r\n");
        EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten in place";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, 0u);
        EXPECT_EQ(NamesIn(folder), (Entries{"lista.le"}));
    }
    EXPECT_EQ(ErrorOfInChild(DropPrivileges, [&] { WriteListFile(Path("read-only/new.le"), {"x"}); }),
              "5 File access denied");
    EXPECT_EQ(NamesIn(Path("read-only")), (Entries{"lista.le"}));
}

// Saving through a symbolic link writes the list it points to and keeps the link; the list
// keeps its mode, and its owner where the saving user may give it (root may).
TEST_F(ListFileTest, SaveThroughALinkWritesTheListItPointsTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to save as another user";
    const std::string shared = MakeFolder("shared");
    Lock(shared, 0777);
    const std::string readOnly = MakeFolder("read-only");
    MakeFile(readOnly + "/lista.le", "old\r\n", 0, 0666);
    Lock(readOnly, 0555);
    const struct {
        const char* name;
        const char* pointsTo; // from the link's folder
        uid_t owner;
        mode_t mode;
        bool asNobody;
    } rows[] = {
        {"own list, as nobody", "own.le", kNobody, 0640, true},
        {"nobody's list, as root", "nobodys.le", kNobody, 0604, false},
        {"list in a read-only folder, as nobody", "../read-only/lista.le", 0, 0666, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string list = shared + "/" + row.pointsTo;
        if (!fs::exists(list))
            MakeFile(list, "old\r\n", row.owner, row.mode);
        const std::string link = shared + "/link.le";
        fs::remove(link);
        ASSERT_EQ(::symlink(row.pointsTo, link.c_str()), 0);
        const auto save = [&] { WriteListFile(link, {"new"}); };

        EXPECT_EQ(row.asNobody ? ErrorOfInChild(DropPrivileges, save) : ErrorOf(save), "no error");

        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), row.pointsTo);
        EXPECT_EQ(ReadBytes(list), "new\r\n");
        EXPECT_EQ(ModeOf(list), row.mode);
        EXPECT_EQ(StatOf(list).st_uid, row.owner);
    }
    EXPECT_EQ(NamesIn(shared), (Entries{"link.le", "nobodys.le", "own.le"}));
    EXPECT_EQ(NamesIn(readOnly), (Entries{"lista.le"}));
}

// A link to a list not made yet: the list is made where the link points, and the link stays.
TEST_F(ListFileTest, SaveThroughADanglingLinkMakesTheListItNames)
{
    ASSERT_EQ(::symlink("new.le", Path("link.le").c_str()), 0);
    WriteListFile(Path("link.le"), {"new"});
    EXPECT_TRUE(fs::is_symlink(Path("link.le")));
    EXPECT_EQ(ReadBytes(Path("new.le")), "new\r\n");
}

TEST(ListFileName, AddsLeUnlessTheNameEndsInIt)
{
    const struct {
        const char* chosen;
        const char* saved;
    } rows[] = {
        {"lista", "lista.le"},
        {"lista.le", "lista.le"},
        {"LISTA.LE", "LISTA.LE"},
        {"lista.Le", "lista.Le"},
        {"lista.le.txt", "lista.le.txt.le"},
        {"x.lee", "x.lee.le"},
        {"/home/utente/le", "/home/utente/le.le"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ListFileName(row.chosen), row.saved);
}

} // namespace
