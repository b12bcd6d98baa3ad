// A big list file's bytes used where the kernel keeps them: the file is held against writers
// until the bytes are the program's own, they never change under the list, and a file that
// cannot be held is read as before.
#include "ChildProcess.h"
#include "components/HeldFileBytes.h"
#include "components/ListFile.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

class HeldFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // 3.4 MB of 17-byte lines: big enough to be held rather than read.
        for (int i = 0; i < 200000; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "entry%010d\r\n", i);
            bytes += line;
        }
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A writer's open that must not wait: refused while the file is held.
    bool WriterOpensAtOnce() const
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    }

    QTemporaryDir folder;
    std::string path = folder.filePath("grande.le").toStdString();
    std::string bytes;
};

// Takes held bytes as the play list does, keeping them for its lines.
class HoldingReading final : public TListReading {
public:
    std::vector<std::unique_ptr<HeldFileBytes>> held;
    std::vector<std::unique_ptr<char[]>> rooms;
    Entries lines;
    std::vector<std::size_t> expected;

    bool TakesHeldBytes() const override { return true; }
    void Keep(std::unique_ptr<HeldFileBytes> bytes) override { held.push_back(std::move(bytes)); }
    char* Room(std::size_t size) override
    {
        rooms.push_back(std::make_unique<char[]>(size));
        return rooms.back().get();
    }
    void Expect(std::size_t moreLines) override { expected.push_back(moreLines); }
    void Line(std::string_view line) override { lines.emplace_back(line); }
};

TEST_F(HeldFile, AWriterWaitsUntilTheBytesAreTheProgramsOwnAndThenChangesNothingInThem)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::unique_ptr<HeldFileBytes> held = HeldFileBytes::Hold(fd, bytes.size());
    ::close(fd);
    ASSERT_NE(held, nullptr) << "this file system or user cannot take a lease";
    ASSERT_EQ(std::string_view(held->Data(), held->Size()), bytes);
    EXPECT_FALSE(WriterOpensAtOnce());

    // A writer that empties the file and writes another list, as a shell's ">" does.
    std::atomic<bool> written = false;
    std::thread writer([&] {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "other\r\n";
        written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(written) << "the writer did not wait for the held file";
    held->LetFileGo();
    writer.join();
    EXPECT_TRUE(written);
    // Read after the file was emptied: a byte of a page the file no longer has would have
    // ended the program.
    EXPECT_EQ(std::string_view(held->Data(), held->Size()), bytes);
    EXPECT_TRUE(WriterOpensAtOnce());
}

TEST_F(HeldFile, GoingWhileTheCopyRunsLetsTheFileGo)
{
    for (int round = 0; round < 5; ++round) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::unique_ptr<HeldFileBytes> held = HeldFileBytes::Hold(fd, bytes.size());
        ::close(fd);
        ASSERT_NE(held, nullptr);
        held->StartCopy();
        held.reset();
        EXPECT_TRUE(WriterOpensAtOnce()) << "round " << round;
    }
}

TEST_F(HeldFile, TheReaderSplitsHeldBytesAsItSplitsReadOnes)
{
    std::string data = bytes + "last line without an end";
    data.insert(1 << 20, std::string("with a\0zero byte\r\n", 18));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    Entries read;
    ReadListFile(path, [&](std::string_view line) { read.emplace_back(line); });

    HoldingReading holding;
    ReadListFile(path, holding);
    ASSERT_EQ(holding.held.size(), 1u) << "the file was read, not held";
    EXPECT_EQ(holding.lines, read);
    EXPECT_EQ(read.size(), 200002u);
    // The first block foretells the lines still to come, give or take a little.
    ASSERT_EQ(holding.expected.size(), 1u);
    const double linesAfterTheFirstBlock = 200002.0 - (1 << 20) / 17.0;
    EXPECT_NEAR(static_cast<double>(holding.expected[0]) / linesAfterTheFirstBlock, 1.0, 0.05);
    holding.held[0]->LetFileGo();
    EXPECT_TRUE(WriterOpensAtOnce());
}

// The room for the lines to come is made present at once, so a first block of short lines
// must not ask for room by their length: here a megabyte of empty lines before one long line.
TEST_F(HeldFile, TheLinesToComeAreNeverGuessedShorterThanSixteenBytes)
{
    const std::string data = [] {
        std::string lines;
        for (int i = 0; i < (1 << 19); ++i)
            lines += "\r\n";
        return lines + std::string(3 << 20, 'x');
    }();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    HoldingReading holding;
    ReadListFile(path, holding);
    ASSERT_EQ(holding.expected.size(), 1u);
    EXPECT_LE(holding.expected[0], (3u << 20) / 16);
    ASSERT_EQ(holding.lines.size(), (1u << 19) + 1);
    EXPECT_EQ(holding.lines.back().size(), 3u << 20);
}

// Runs body in a child process whose kernel refuses to make a whole block (1 MiB) of a mapping
// present, as when the file system fails to give its pages; hands back what body returned.
std::string InChildWhereBlocksFail(const std::function<std::string()>& body)
{
    return TextFromChild([&] {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_madvise, 0, 5),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, MADV_POPULATE_READ, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1 << 20, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EFAULT),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return std::string("no seccomp filter");
        return body();
    });
}

TEST_F(HeldFile, ABlockTheFileSystemFailsToGiveIsAnIoErrorNotTheProgramsEnd)
{
    const std::string result = InChildWhereBlocksFail([this] {
        HoldingReading holding;
        try {
            ReadListFile(path, holding);
        } catch (const EInOutError& error) {
            return std::to_string(error.ErrorCode) + " after " + std::to_string(holding.lines.size()) +
                   " lines, held " + std::to_string(holding.held.size());
        }
        return std::string("no error");
    });
    EXPECT_EQ(result, "1117 after 0 lines, held 1");
}

TEST_F(HeldFile, AFileOpenForWritingElsewhereIsReadAsBefore)
{
    const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    HoldingReading holding;
    ReadListFile(path, holding);
    ::close(writer);
    EXPECT_TRUE(holding.held.empty());
    ASSERT_EQ(holding.lines.size(), 200000u);
    EXPECT_EQ(holding.lines.front(), "entry0000000000");
    EXPECT_EQ(holding.lines.back(), "entry0000199999");
}

} // namespace
