// What a play list entry may name: a local file, made absolute, and given to the engine as a
// file:// address that names its bytes exactly.
#include "components/base/FileUri.h"
#include "media/EntryPolicy.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <random>
#include <regex>
#include <unistd.h>

namespace {

TEST(EntryPolicyTest, EntriesBecomeEscapedLocalFileAddresses)
{
    struct Case {
        const char* entry;
        const char* url;   // null: refused
    };
    const Case cases[] = {
        {"/v/clip.avi", "file:///v/clip.avi"},
        {"/v/a b%.avi", "file:///v/a%20b%25.avi"},
        {"/v/http://x.avi", "file:///v/http%3A//x.avi"},
        {"/v/\xE8.avi", "file:///v/%E8.avi"},
        {"/v/${path}.avi", "file:///v/%24%7Bpath%7D.avi"},
        {"/v/a~b_c-d.e", "file:///v/a~b_c-d.e"},
        {"http://host/x.avi", nullptr},
        {"lavfi://testsrc", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        auto path = EntryPolicy::LocalPath(c.entry);
        // Stops the test on a mismatch, so c.url can't be null when it is compared as text below.
        ASSERT_EQ(path.has_value(), c.url != nullptr);
        if (path) {
            EXPECT_EQ(EntryPolicy::FileUrl(*path), c.url);
        }
    }
}

// The one decoder for URIs from outside (drops, the media controls' OpenUri).
TEST(EntryPolicyTest, FileUrisFromOutsideDecodeToLocalPathsOrNothing)
{
    struct Case {
        const char* uri;
        const char* path;   // null: refused
    };
    // The host may be empty or localhost in either case, without user or port. Escapes are decoded
    // once and the result is not tidied: "%2e%2E/a%2Fb" gives "../a/b", its escaped slash now a
    // separator. A zero byte, a broken escape, or a query or fragment mark, even with nothing
    // after it, refuses the whole URI.
    const Case cases[] = {
        {"file:///v/clip.avi", "/v/clip.avi"},
        {"file://localhost/v/a%20b.avi", "/v/a b.avi"},
        {"FILE://LocalHost/v/x", "/v/x"},
        {"file:/v/x.avi", "/v/x.avi"},
        {"file:///v/caff%E8.avi", "/v/caff\xE8.avi"},
        {"file:///v/citt\xC3\xA0.avi", "/v/citt\xC3\xA0.avi"},     // UTF-8 handed over unescaped
        {"file:///v/%2e%2E/a%2Fb", "/v/../a/b"},
        {"file:///v/(1)+[x]'!$&,;=:@.avi", nullptr},               // "[" and "]" are not path characters
        {"file:///v/(1)+'!$&,;=:@~.avi", "/v/(1)+'!$&,;=:@~.avi"},
        {"file:///home/user/a%00b", nullptr},
        {"file://otherhost/etc/hostname", nullptr},
        {"file://localhost:80/v/a.avi", nullptr},
        {"file://user@localhost/v/a.avi", nullptr},
        {"file:///v/a.avi?t=1", nullptr},
        {"file:///v/a.avi?", nullptr},
        {"file:///v/a.avi#x", nullptr},
        {"file:///v/a%2.avi", nullptr},
        {"file:///v/a%zz.avi", nullptr},
        {"file:///v/a b.avi", nullptr},
        {"file:///v/a\tb.avi", nullptr},
        {"file:v/a.avi", nullptr},
        {"file://", nullptr},
        {"file://localhost", nullptr},
        {"files:///v/a.avi", nullptr},
        {"http://host/v/a.avi", nullptr},
        {"/v/a.avi", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        const std::optional<std::string> path = FileUri::LocalPath(c.uri);
        ASSERT_EQ(path.has_value(), c.path != nullptr);
        if (path) {
            EXPECT_EQ(*path, c.path);
            // Compares optionals, so a URI made by Of that LocalPath refused would fail here too.
            EXPECT_EQ(FileUri::LocalPath(FileUri::Of(*path)), path) << "its own URI names it again";
        }
    }
}

TEST(EntryPolicyTest, RelativePathsAreMadeAbsoluteAgainstTheCurrentFolder)
{
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    // In the root folder the base must be empty, or the expected path would begin with two
    // slashes.
    const std::string base = std::string(folder) == "/" ? "" : folder;
    EXPECT_EQ(EntryPolicy::AbsolutePath("clip.avi"), base + "/clip.avi");
    // The folder is only put in front: ".." stays in the path unresolved.
    EXPECT_EQ(EntryPolicy::AbsolutePath("a/../b c.avi"), base + "/a/../b c.avi");
    EXPECT_EQ(EntryPolicy::AbsolutePath("/v/clip.avi"), "/v/clip.avi");
    // An empty entry stays empty and does not turn into the current folder.
    EXPECT_EQ(EntryPolicy::AbsolutePath(""), "");
    EXPECT_EQ(EntryPolicy::LocalPath("clip.avi"), base + "/clip.avi");
}

// Escaping by the letter of the rule: every byte but the unreserved characters and "/".
std::string ReferenceUrl(const std::string& path)
{
    std::string url = "file://";
    // Unsigned matters: where char is signed, byte E8 would reach the format as FFFFFFE8 and be
    // cut to "%FF".
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                           c == '~' || c == '/';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the closing zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

// Random entries over every byte, weighted towards the characters an address is made of, so
// that both rules meet schemes, near-schemes and escapes often.
std::string RandomEntry(std::mt19937& random)
{
    static const std::string kNear = "abcXYZ019+.-:/%~_ ";
    // Both bounds are inclusive. Bytes start at 1, so no entry holds a zero byte.
    std::uniform_int_distribution<int> length(0, 24), byte(1, 255), pick(0, 3);
    std::uniform_int_distribution<std::size_t> near(0, kNear.size() - 1);
    std::string entry;
    for (int i = length(random); i > 0; --i)
        entry += pick(random) == 0 ? static_cast<char>(byte(random)) : kNear[near(random)];
    if (pick(random) == 0)
        entry.insert(std::min<std::size_t>(entry.size(), 3), "://");
    return entry;
}

TEST(EntryPolicyTest, RandomEntriesAreJudgedAndEscapedByTheLetterOfTheRule)
{
    const std::regex address("^[A-Za-z][A-Za-z0-9+.-]*://");
    // The fixed seed repeats the same entries on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261216);
    int addresses = 0;
    for (int i = 0; i < 100000; ++i) {
        const std::string entry = RandomEntry(random);
        const bool expected = std::regex_search(entry, address);
        ASSERT_EQ(EntryPolicy::NamesAddress(entry), expected) << entry;
        addresses += expected;
        const std::string path = "/" + entry;
        ASSERT_EQ(EntryPolicy::FileUrl(path), ReferenceUrl(path)) << entry;
    }
    EXPECT_GT(addresses, 1000);   // the table met enough addresses to mean something
}

} // namespace
