// The ".le" list files: how lines are read, the bytes written, errors, and that a failed save
// never costs the list already on disk.
#include "platform/ListFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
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
    ReadListFile(path, [&](std::string&& entry) { entries.push_back(std::move(entry)); });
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

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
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
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        prepareChild();
        std::string result;
        try {
            result = ErrorOf(operation);
        } catch (const std::exception& other) {
            result = "other exception: "s + other.what();
        }
        const bool sent = ::write(channel[1], result.data(), result.size()) ==
                          static_cast<ssize_t>(result.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[256];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(count));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed: " + result;
    return result;
}

// Root ignores file modes, so permission failures are tried as the user nobody.
void DropPrivileges()
{
    if (::geteuid() != 0)
        return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(2);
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
        ListLineSplitter splitter([&](std::string&& entry) { fed.push_back(std::move(entry)); });
        for (char byte : row.bytes)
            splitter.Feed(std::string_view(&byte, 1));
        splitter.Finish();
        EXPECT_EQ(fed, row.entries);
    }
}

TEST_F(ListFileTest, EntriesBeforeAFailingAppendStayAndTheFileIsClosed)
{
    WriteBytes(Path("lista.le"), "a\r\nb\r\nc\r\nd\r\n");
    const std::size_t descriptorsBefore = OpenDescriptorCount();
    Entries list;
    const auto appendUpToTwo = [&](std::string&& entry) {
        if (list.size() == 2)
            throw EOutOfResources();
        list.push_back(std::move(entry));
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
    ReadListFile(Path("lista.le"), [&](std::string&& entry) { list.push_back(std::move(entry)); });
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
        {"read a folder", read(Path("folder")), false, "21 I/O error 21"},
        {"read in a closed folder", read(Path("closed/inside.le")), true, "5 File access denied"},
        {"read an unreadable file", read(Path("unreadable.le")), true, "5 File access denied"},
        {"write in a missing folder", write(Path("nowhere/lista.le")), false, "3 Invalid filename"},
        {"write over a folder", write(Path("folder")), false, "21 I/O error 21"},
        {"write in a closed folder", write(Path("closed/inside.le")), true, "5 File access denied"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string error = row.unprivileged ? ErrorOfInChild(DropPrivileges, row.operation)
                                                   : ErrorOf(row.operation);
        EXPECT_EQ(error, row.error);
    }
    EXPECT_EQ(NamesIn(folder_), (Entries{"closed", "folder", "plain.le", "unreadable.le"}));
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

TEST_F(ListFileTest, SaveInAReadOnlyFolderKeepsTheOldFile)
{
    const std::string locked = MakeFolder("locked");
    WriteBytes(locked + "/lista.le", "old\r\n");
    Lock(locked, 0555);

    const std::string error =
        ErrorOfInChild(DropPrivileges, [&] { WriteListFile(locked + "/lista.le", {"new"}); });

    EXPECT_EQ(error, "5 File access denied");
    EXPECT_EQ(ReadBytes(locked + "/lista.le"), "old\r\n");
    EXPECT_EQ(NamesIn(locked), (Entries{"lista.le"}));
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

TEST_F(ListFileTest, SaveThroughALinkReplacesTheListItPointsTo)
{
    WriteBytes(Path("real.le"), "old\r\n");
    ASSERT_EQ(::symlink("real.le", Path("link.le").c_str()), 0);

    WriteListFile(Path("link.le"), {"new"});

    EXPECT_TRUE(fs::is_symlink(Path("link.le")));
    EXPECT_EQ(ReadBytes(Path("real.le")), "new\r\n");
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
