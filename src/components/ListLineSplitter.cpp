#include "components/ListLineSplitter.h"

#include <cassert>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The byte that ends a list's data, Ctrl-Z.
constexpr char kEndOfData = '\x1A';

// The first byte in [at, end) that the line splitter stops at (CR, a zero byte or 0x1A), or end.
// Sixteen bytes at a time where the processor has SSE2 (every x86-64), so that the lines of a
// big list are found at close to the speed of memory.
const char* NextStop(const char* at, const char* end)
{
#if defined(__SSE2__)
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    const __m128i endOfData = _mm_set1_epi8(kEndOfData);
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, zero)),
                                           _mm_cmpeq_epi8(bytes, endOfData));
        if (const int found = _mm_movemask_epi8(stops))
            return at + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    for (; at < end; ++at)
        if (*at == '\r' || *at == '\0' || *at == kEndOfData)
            return at;
    return end;
}

} // namespace

bool ListLineSplitter::Feed(std::string_view block)
{
    if (dataEnded_)
        return false;
    const char* at = block.data();
    const char* const end = at + block.size();
    if (at == end)
        return true;
    assert(!lineStart_ || at == fedEnd_); // an unfinished line goes on where the last block ended
    fedEnd_ = end;
    if (skipLineFeed_) {
        skipLineFeed_ = false;
        if (*at == '\n')
            ++at;
    }
    while (at < end) {
        if (!lineStart_)
            lineStart_ = at;
        const char* const stop = NextStop(at, end);
        if (stop == end)
            break; // the line goes on in the next block
        switch (*stop) {
        case '\0':
            if (!textEnd_)
                textEnd_ = stop;
            at = stop + 1;
            break;
        case kEndOfData:
            EndData(stop);
            return false;
        default: // CR
            EndLine(stop);
            at = stop + 1;
            if (at == end)
                skipLineFeed_ = true;
            else if (*at == '\n')
                ++at;
        }
    }
    return true;
}

void ListLineSplitter::Finish()
{
    if (!dataEnded_)
        EndData(fedEnd_);
}

// A line that has bytes before the end of the data is a line, also without a line end.
void ListLineSplitter::EndData(const char* dataEnd)
{
    dataEnded_ = true;
    if (lineStart_ && lineStart_ != dataEnd)
        EndLine(dataEnd);
}

void ListLineSplitter::EndLine(const char* lineEnd)
{
    const char* const textEnd = textEnd_ ? textEnd_ : lineEnd;
    const std::string_view text(lineStart_, static_cast<std::size_t>(textEnd - lineStart_));
    lineStart_ = textEnd_ = nullptr;
    line_(text);
}

void SplitListData(std::string_view data, const TListLineSink& line)
{
    ListLineSplitter splitter(line);
    splitter.Feed(data);
    splitter.Finish();
}

