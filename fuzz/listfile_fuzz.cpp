// Fuzzes how list data is cut into lines. Checks that no line keeps a line end, a zero byte or
// 0x1A; that the lines written back with CR LF are the data as the reader's rules read it; that
// cutting the data into blocks anywhere changes nothing; and that a saved list reads back.
#include "components/listfiles/ListLineSplitterProbe.h"
#include "components/listfiles/ListFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

using Entries = std::vector<std::string>;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The data as the rules read it, written out the way the writer would: nothing from the first
// 0x1A on, every line end (CR LF or CR alone) as CR LF, a last line end added where it is
// missing, and the rest of a line after a zero byte dropped. Done byte by byte, on purpose
// unlike the splitter's own block-wise working.
std::string AsWrittenBack(std::string_view data)
{
    std::string out;
    bool inLine = false;
    bool dropping = false;
    for (std::size_t i = 0; i < data.size() && data[i] != '\x1A'; ++i) {
        const char byte = data[i];
        if (byte == '\r') {
            out += "\r\n";
            inLine = dropping = false;
            if (i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
            continue;
        }
        inLine = true;
        dropping = dropping || byte == '\0';
        if (!dropping)
            out += byte;
    }
    if (inLine)
        out += "\r\n";
    return out;
}

Entries Split(std::string_view data)
{
    Entries entries;
    SplitListData(data, [&](std::string_view entry) { entries.emplace_back(entry); });
    return entries;
}

// Feeds the data in blocks of 0 to 16 bytes, the sizes taken from the data itself.
Entries SplitInBlocks(std::string_view data)
{
    Entries entries;
    ListLineSplitter splitter([&](std::string_view entry) { entries.emplace_back(entry); });
    std::size_t position = 0;
    for (std::size_t k = 0; position < data.size(); ++k) {
        const std::size_t length =
            k % 2 ? 0 : 1 + static_cast<unsigned char>(data[k % data.size()]) % 16;
        splitter.Feed(data.substr(position, length));
        position += std::min(length, data.size() - position);
    }
    splitter.Finish();
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    const Entries entries = Split(data);

    std::string written;
    for (const std::string& entry : entries) {
        Require(entry.find_first_of(std::string_view("\r\0\x1A", 3)) == std::string::npos);
        written += entry + "\r\n";
    }
    Require(written == AsWrittenBack(data));
    Require(SplitInBlocks(data) == entries);
    Require(Split(written) == entries);
    return 0;
}
