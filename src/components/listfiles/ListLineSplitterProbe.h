#pragma once
// What the tests and fuzzers feed the list-file line splitter directly, beside the reader.

#include "components/listfiles/ListLineSplitter.h"

// Splits the whole of the data as one block.
inline void SplitListData(std::string_view data, const TListLineSink& line)
{
    ListLineSplitter<const TListLineSink&> splitter(line);
    splitter.Feed(data);
    splitter.Finish();
}
