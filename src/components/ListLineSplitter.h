#pragma once
// The lines of list data, by the reader's rules.

#include <functional>
#include <string_view>
#include <utility>

// A line of a list file, as a view of the bytes it was read into.
using TListLineSink = std::function<void(std::string_view line)>;

// Splits list data into lines as the reader does. The data comes in blocks of any size, each
// one following the block before it in memory (the data stays where it is), and a line is
// handed on as a view of it; the lines do not depend on where the blocks are cut. Lines end at
// CR or CR LF (LF alone is text), the data ends at the first 0x1A, and a zero byte ends a
// line's text.
class ListLineSplitter {
public:
    explicit ListLineSplitter(TListLineSink line) : line_(std::move(line)) {}

    // Takes the next block of the data. Returns false once the data has ended (0x1A seen),
    // after which further blocks are ignored.
    bool Feed(std::string_view block);
    // The end of the file: hands on a last line that has no line end.
    void Finish();

private:
    void EndLine(const char* lineEnd);
    void EndData(const char* dataEnd);

    TListLineSink line_;
    const char* lineStart_ = nullptr; // the unfinished line's first byte, if it has one yet
    const char* textEnd_ = nullptr;   // where a zero byte ended the unfinished line's text
    const char* fedEnd_ = nullptr;    // the end of the blocks fed so far
    bool skipLineFeed_ = false;       // the last block ended in CR: an LF opening the next is dropped
    bool dataEnded_ = false;
};

// The whole of the data in one block.
void SplitListData(std::string_view data, const TListLineSink& line);
