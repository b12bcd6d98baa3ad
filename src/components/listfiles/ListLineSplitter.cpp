/*
 * Splits data fed as one block, then hands on an unended last line.
 */
#include "components/listfiles/ListLineSplitter.h"

void SplitListData(std::string_view data, const TListLineSink& line)
{
    ListLineSplitter<const TListLineSink&> splitter(line);
    splitter.Feed(data);
    splitter.Finish();
}
