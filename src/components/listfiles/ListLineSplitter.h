#pragma once
// The lines of list data, by the reader's rules.

#include "components/base/ByteBlock.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A line of a list file, as a view of the bytes it was read into.
using TListLineSink = std::function<void(std::string_view line)>;

// The byte that ends a list's data, Ctrl-Z.
inline constexpr char kListEndOfData = '\x1A';

// The first byte in [at, end) that ends a line's text or the data (CR, a zero byte or 0x1A), or
// end. Sixteen bytes at a time where the processor has SSE2 (every x86-64), so that the lines
// of a big list are found at close to the speed of memory.
inline const char* NextListStop(const char* at, const char* end)
{
#if defined(__SSE2__)
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    const __m128i endOfData = _mm_set1_epi8(kListEndOfData);
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, zero)),
                                           _mm_cmpeq_epi8(bytes, endOfData));
        if (const int found = _mm_movemask_epi8(stops))
            return at + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    for (; at < end; ++at)
        if (*at == '\r' || *at == '\0' || *at == kListEndOfData)
            return at;
    return end;
}

// The first CR or 0x1A in [at, end), or end: the end of a line whose text a zero byte has
// already ended, so that a run of zero bytes (a sparse file) is passed over as fast.
inline const char* NextListLineEnd(const char* at, const char* end)
{
#if defined(__SSE2__)
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i endOfData = _mm_set1_epi8(kListEndOfData);
    const auto stopsIn = [&](const char* from) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        return _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, endOfData));
    };
    // Sixty-four bytes a turn while nothing is found: a sparse file's zeros go by at the speed
    // of memory.
    for (; end - at >= 64; at += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(stopsIn(at), stopsIn(at + 16)),
                                         _mm_or_si128(stopsIn(at + 32), stopsIn(at + 48)));
        if (_mm_movemask_epi8(any))
            break;
    }
    for (; end - at >= 16; at += 16)
        if (const int found = _mm_movemask_epi8(stopsIn(at)))
            return at + __builtin_ctz(static_cast<unsigned>(found));
#endif
    for (; at < end; ++at)
        if (*at == '\r' || *at == kListEndOfData)
            return at;
    return end;
}

// The text of a line that goes on over blocks, gathered in a block of its own that grows in
// place where it can (a big block grows by remapping, without a copy), and that the line's
// taker may keep as it is (moving from Block() during the sink's call).
class GatheredText {
public:
    void Append(const char* bytes, std::size_t count)
    {
        if (count == 0)
            return;
        if (size + count > capacity)
            Grow(size + count);
        std::memcpy(block.get() + size, bytes, count);
        size += count;
    }
    std::string_view View() const { return {block ? block.get() : "", size}; }
    ByteBlock& Block() { return block; }
    std::size_t Size() const { return size; }
    // Ready for the next line; a block that was taken is not missed.
    void Clear()
    {
        size = 0;
        if (!block)
            capacity = 0;
    }

private:
    void Grow(std::size_t needed)
    {
        const std::size_t wanted = std::max({needed, 2 * capacity, std::size_t(4096)});
        char* const grown = static_cast<char*>(std::realloc(block.get(), wanted));
        if (!grown)
            throw std::bad_alloc();
        (void)block.release();
        block.reset(grown);
        capacity = wanted;
    }

    ByteBlock block;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

// Splits list data into lines as the reader does. The data comes in blocks of any size, from
// anywhere in memory; the lines do not depend on where the blocks are cut. Lines end at CR or
// CR LF (LF alone is text), the data ends at the first 0x1A, and a zero byte ends a line's
// text. A line that lies within one block is handed on as a view of it; one that goes on over
// blocks is gathered as it comes, only its text (nothing after a zero byte), and handed on
// as a view of that. Either view is valid during the sink's call only. The sink is called with
// each line; a reader of a big list gives its own, which is called without going through a
// std::function.
template <class Sink = TListLineSink>
class ListLineSplitter {
public:
    explicit ListLineSplitter(Sink line) : sink(std::move(line)) {}

    // Takes the next block of the data. Returns false once the data has ended (0x1A seen),
    // after which further blocks are ignored.
    bool Feed(std::string_view block);
    // The text gathered of a line that goes on over blocks: during the sink's call for that
    // line, the line's bytes, which the sink may take.
    GatheredText& Gathered() { return gathered; }
    // The end of the file: hands on a last line that has no line end.
    void Finish()
    {
        if (!dataEnded && goesOn)
            EndLine({});
        dataEnded = true;
    }

private:
    // Kept inside Feed's loop: a call per line is a tenth of a big list's splitting.
    [[gnu::always_inline]] void EndLine(std::string_view lastPart)
    {
        textEnded = false;
        if (!goesOn) {
            sink(lastPart);
            return;
        }
        goesOn = false;
        gathered.Append(lastPart.data(), lastPart.size());
        sink(gathered.View());
        gathered.Clear();
    }

    Sink sink;
    GatheredText gathered;       // the text so far of a line that began in an earlier block
    bool goesOn = false;         // a line began in an earlier block and has not ended
    bool textEnded = false;      // a zero byte ended the unfinished line's text
    bool skipLineFeed = false;   // the last block ended in CR: an LF opening the next is dropped
    bool dataEnded = false;
};

template <class Sink>
bool ListLineSplitter<Sink>::Feed(std::string_view block)
{
    if (dataEnded)
        return false;
    const char* at = block.data();
    const char* const end = at + block.size();
    if (at == end)
        return true;
    if (skipLineFeed) {
        skipLineFeed = false;
        if (*at == '\n')
            ++at;
    }
    while (at < end) {
        // The line's text in this block is [at, textEnd); stop is where the line ends.
        const char* textEnd = at;
        const char* stop;
        if (textEnded) {
            stop = NextListLineEnd(at, end);
        } else {
            stop = textEnd = NextListStop(at, end);
            if (stop != end && *stop == '\0') {
                textEnded = true;
                stop = NextListLineEnd(stop + 1, end);
            }
        }
        if (stop == end) { // the line goes on in the next block
            gathered.Append(at, static_cast<std::size_t>(textEnd - at));
            goesOn = true;
            return true;
        }
        if (*stop == kListEndOfData) {
            // A line with bytes before the end of the data is a line, also without a line end.
            if (goesOn || stop != at)
                EndLine({at, static_cast<std::size_t>(textEnd - at)});
            dataEnded = true;
            return false;
        }
        EndLine({at, static_cast<std::size_t>(textEnd - at)});
        at = stop + 1;
        if (at == end)
            skipLineFeed = true;
        else if (*at == '\n')
            ++at;
    }
    return true;
}
