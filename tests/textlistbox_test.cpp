// The play list control: its errors, its current entry, its sideways scroll range, and its
// model's keeping of Qt's rules for item models.
#include "components/listfiles/ListLineSplitterProbe.h"
#include "components/playlist/EntryWidths.h"
#include "components/base/Exceptions.h"
#include "components/listfiles/ListLineSplitter.h"
#include "components/controls/TextListBox.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <span>

namespace {

int BruteForceExtent(const TTextListBox& list)
{
    int widest = 0;
    for (const std::string& entry : list.Entries())
        widest = std::max(widest, list.TextWidth(entry));
    return widest + list.TextWidth("x");
}

TEST(TextListBox, ReadingAPositionOutsideTheListRaisesTheListError)
{
    TTextListBox list(nullptr);
    list.Append("A");
    for (int index : {-1, 1, 42}) {
        try {
            list.Entry(index);
            FAIL() << "no error for " << index;
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
}

TEST(TextListBox, CurrentEntryIsMinusOneExactlyWhenEmpty)
{
    TTextListBox list(nullptr);
    EXPECT_EQ(list.ItemIndex(), -1);
    list.Append("A");
    EXPECT_EQ(list.ItemIndex(), 0);
    list.Append("B");
    list.SetItemIndex(1);
    list.Delete(1);
    EXPECT_EQ(list.ItemIndex(), 0);
    list.Delete(0);
    EXPECT_EQ(list.ItemIndex(), -1);
    list.BeginUpdate();
    list.Append("C");
    list.Append("D");
    list.EndUpdate();
    EXPECT_EQ(list.ItemIndex(), 0);
    EXPECT_EQ(list.model()->rowCount(), 2);
    EXPECT_EQ(list.ClipCounterText(), "  Clip 1/2");
    list.Clear();
    EXPECT_EQ(list.ClipCounterText(), "  Clip 0/0");
}

TEST(TextListBox, SettingTheCurrentEntryScrollsItIntoView)
{
    TTextListBox list(nullptr);
    list.resize(200, 100);
    list.show();
    for (int i = 0; i < 500; ++i)
        list.Append("entry " + std::to_string(i));
    list.SetItemIndex(400);
    EXPECT_EQ(list.ItemIndex(), 400);
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.model()->index(400, 0))));
}

// Append, delete-the-widest and clear, in random order, against a recount over every entry.
TEST(TextListBox, ScrollRangeFollowsTheWidestEntry)
{
    TTextListBox list(nullptr);
    list.resize(120, 80);
    list.show();
    std::mt19937 random(7);
    for (int step = 0; step < 400; ++step) {
        const int action = static_cast<int>(random() % 10);
        if (action < 6 || list.Count() == 0) {
            list.Append(std::string(1 + random() % 80, static_cast<char>('a' + random() % 26)));
        } else if (action < 9) {
            const std::vector<std::string> entries = list.Entries();
            const auto widest = std::max_element(entries.begin(), entries.end(),
                [&](const std::string& a, const std::string& b) { return list.TextWidth(a) < list.TextWidth(b); });
            list.Delete(static_cast<int>(widest - entries.begin()));
        } else {
            list.Clear();
        }
        ASSERT_EQ(list.HorizontalExtent(), BruteForceExtent(list)) << "after step " << step;
    }
    list.Append(std::string(300, 'W'));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), list.HorizontalExtent() - list.viewport()->width());
}

// Each entry's width, taken from cached advances, against the whole text measured in the font
// the list draws that entry in. The names are bytes as the file system gives them.
TEST(TextListBox, EntriesAreAsWideAsTheListDrawsThem)
{
    const std::vector<std::string> names = {
        "/home/utente/Video/vacanze/clip numero 0000001.avi",
        "/v/AVATAR Tea WAVE To office fiancée.avi",         // kerning pairs and ligatures
        "/v/Caff\xC3\xA8 perch\xC3\xA9 citt\xC3\xA0.avi",   // UTF-8 accents
        "/v/Caff\xE8 perch\xE9.avi",                          // Latin-1 bytes, not UTF-8
        "/v/caff\xE8",                                         // ... one at the very end
        "/v/\xA8\xE8\xC3.avi",                                 // stray bytes in a row
        "/v/10 \xE2\x82\xAC \xE2\x80\x94 \xE2\x80\x9C" "film\xE2\x80\x9D.avi",   // three-byte UTF-8
        "/v/broken \xE2\x82 \xC3.avi",                       // cut-off UTF-8
        "/v/\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 \xD0\x9A\xD0\xB8.avi",   // Greek, Cyrillic
        "/v/\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9.avi",   // Arabic: joined
        "/v/e\xCC\x81te\xCC\x81.avi",                        // combining accents
        "/v/\xF0\x9F\x8E\xAC film.avi",                        // beyond the basic plane
        "/v/tab\there.avi",                                   // a control character
        "",
    };
    TTextListBox list(nullptr);
    for (const std::string& name : names)
        list.Append(name);
    QCoreApplication::processEvents();
    for (int row = 0; row < list.Count(); ++row) {
        const QModelIndex index = list.model()->index(row, 0);
        const QVariant rowFont = index.data(Qt::FontRole);
        const QFont drawnIn = rowFont.isValid() ? rowFont.value<QFont>().resolve(list.font()) : list.font();
        const int drawn = QFontMetrics(drawnIn).horizontalAdvance(index.data().toString());
        EXPECT_EQ(list.TextWidth(names[row]), drawn) << "entry " << row;
        // A second measure comes from the cache and must agree.
        EXPECT_EQ(list.TextWidth(names[row]), drawn) << "entry " << row << ", again";
    }
    EXPECT_FALSE(list.model()->index(9, 0).data(Qt::FontRole).value<QFont>().styleStrategy() & QFont::PreferNoShaping)
        << "Arabic is drawn shaped";
}

// Entries are summed only from where they differ from the entry measured before them; each
// must come out as wide as when measured alone.
TEST(TextListBox, EntriesThatShareTheirStartAreAsWideAsEachAlone)
{
    const TTextListBox list(nullptr);
    const EntryWidths shared(list.font());
    const char* const pieces[] = {"a", "W", "/", " ", "\t", "\xE8", "\xA8", "\xC3\xA8", "\xE2\x82\xAC", "\xC3", "\xD8\xA7"};
    std::mt19937 random(23);
    std::string entry = "/home/utente/Video/";
    for (int i = 0; i < 2000; ++i) {
        entry.resize(std::uniform_int_distribution<std::size_t>(0, entry.size())(random));
        for (int n = std::uniform_int_distribution<int>(0, 6)(random); n > 0; --n)
            entry += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
        ASSERT_EQ(shared.Width(entry), EntryWidths(list.font()).Width(entry)) << "entry " << i;
    }
}

TEST(TextListBox, ANewFontMeasuresTheEntriesAgain)
{
    TTextListBox list(nullptr);
    list.Append(std::string(40, 'W'));
    const int before = list.HorizontalExtent();
    QFont bigger = list.font();
    bigger.setPointSize(bigger.pointSize() * 2);
    bigger.setKerning(true);
    list.setFont(bigger);
    EXPECT_EQ(list.HorizontalExtent(), BruteForceExtent(list));
    EXPECT_GT(list.HorizontalExtent(), before * 3 / 2);
    EXPECT_FALSE(list.font().kerning()) << "entries are drawn as they are measured";
}

// The list packs its entries' bytes together and packs them again when deletions have left
// more holes than entries: entries deleted and moved around leave the others' bytes intact.
TEST(TextListBox, EntriesKeepTheirBytesThroughDeletionsAndMoves)
{
    TTextListBox list(nullptr);
    std::vector<std::string> expected{std::string(3 << 20, 'L')};   // bigger than a block
    list.Append(expected.back());
    for (int i = 0; i < 12000; ++i) {
        expected.push_back("/v/" + std::to_string(i) + std::string(190, static_cast<char>('a' + i % 26)));
        list.Append(expected.back());
    }
    list.Delete(0);
    expected.erase(expected.begin());
    for (int i = 0; i < 9000; ++i) {
        const int last = list.Count() - 1 - i % 2;
        list.Delete(last);
        expected.erase(expected.begin() + last);
        if (i % 1000 == 0) {
            list.Move(0, list.Count() - 1);
            std::rotate(expected.begin(), expected.begin() + 1, expected.end());
        }
    }
    EXPECT_EQ(list.Entries(), expected);
    list.Append("after");
    expected.push_back("after");
    EXPECT_EQ(list.Entries(), expected);
}

// Collects the rules Qt's model tester finds broken, for as long as it lives; every other
// message goes where it went before.
class ModelTesterReports {
public:
    ModelTesterReports()
    {
        Reports().clear();
        Previous() = qInstallMessageHandler(&Collect);
    }
    ~ModelTesterReports() { qInstallMessageHandler(Previous()); }
    ModelTesterReports(const ModelTesterReports&) = delete;
    ModelTesterReports& operator=(const ModelTesterReports&) = delete;

    static QStringList& Reports()
    {
        static QStringList reports;
        return reports;
    }

private:
    static QtMessageHandler& Previous()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    static void Collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && qstrcmp(context.category, "qt.modeltest") == 0)
            Reports().append(message);
        else if (Previous())
            Previous()(type, context, message);
    }
};

// Every kind of change the list makes (appends shown at the next turn of the event loop or at
// the end of an update, deletions that first show pending appends, moves both ways, a clear)
// reaches the view as Qt's item model rules have it.
TEST(TextListBox, ItsModelKeepsQtsItemModelRules)
{
    TTextListBox list(nullptr);
    list.resize(200, 100);
    list.show();
    const ModelTesterReports reports;
    const QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Warning);

    for (const char* entry : {"a", "bb", "ccc"})
        list.Append(entry);
    QCoreApplication::processEvents();
    {
        const TListUpdate update(list);
        for (int i = 0; i < 20; ++i)
            list.Append("entry " + std::to_string(i));
    }
    list.Move(0, 5);
    list.Move(7, 1);
    list.SetItemIndex(10);
    list.Append("pending");
    list.Delete(2);
    list.Delete(list.Count() - 1);
    list.Append("pending again");
    list.Move(list.Count() - 1, 0);
    list.Clear();
    list.Append("after the clear");
    QCoreApplication::processEvents();

    EXPECT_EQ(list.model()->rowCount(), 1);
    EXPECT_TRUE(ModelTesterReports::Reports().isEmpty()) << ModelTesterReports::Reports().join('\n').toStdString();
}

TEST(TextListBox, DeletingTheWidestOrClearingReturnsTheViewToItsLeftEdge)
{
    TTextListBox list(nullptr);
    list.resize(120, 80);
    list.show();
    list.Append("short");
    list.Append(std::string(200, 'M'));
    QCoreApplication::processEvents();
    list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
    ASSERT_GT(list.horizontalScrollBar()->value(), 0);
    list.Delete(1);
    EXPECT_EQ(list.horizontalScrollBar()->value(), 0);
}

// An entry of megabytes (one line of 3 MB; a file of LF-ended paths, which the format reads as
// one entry) is kept whole, but shown and measured by its start only, on one line: the scroll
// range reaches the end of what is drawn and no further.
TEST(TextListBox, AnEntryOfMegabytesIsKeptWholeAndShownByItsStart)
{
    std::string oneLine = "/v/";
    while (oneLine.size() < 3'000'000)
        oneLine += "cartella con un nome lungo/";
    std::string paths;
    for (int i = 0; i < 100'000; ++i)
        paths += "/v/clip numero " + std::to_string(i) + ".avi\n";
    std::string accents = "/";   // two-byte characters, so that the cut falls inside one
    for (int i = 0; i < 5000; ++i)
        accents += "\xC3\xA8";

    TTextListBox list(nullptr);
    list.resize(200, 100);
    list.show();
    for (const std::string* entry : {&oneLine, &paths, &accents})
        list.Append(*entry);
    QCoreApplication::processEvents();

    EXPECT_EQ(list.Entry(0), oneLine);
    EXPECT_EQ(list.Entry(1), paths);
    int widest = 0;
    for (int row = 0; row < list.Count(); ++row) {
        SCOPED_TRACE(row);
        const std::string entry = list.Entry(row);
        const QModelIndex index = list.model()->index(row, 0);
        const QString shown = index.data().toString();
        const QVariant rowFont = index.data(Qt::FontRole);
        const QFont drawnIn = rowFont.isValid() ? rowFont.value<QFont>().resolve(list.font()) : list.font();
        EXPECT_LE(shown.size(), static_cast<qsizetype>(EntryWidths::kShownBytes));
        EXPECT_FALSE(shown.contains(QChar('\n'))) << "one line per entry";
        EXPECT_EQ(list.TextWidth(entry), QFontMetrics(drawnIn).horizontalAdvance(shown));
        widest = std::max(widest, list.TextWidth(entry));
    }
    const QString accentsShown = list.model()->index(2, 0).data().toString();
    EXPECT_EQ(accentsShown, QString("/") + QString(accentsShown.size() - 1, QChar(0xE8)))
        << "the cut falls between characters";
    EXPECT_EQ(list.HorizontalExtent(), widest + list.TextWidth("x"));
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), list.HorizontalExtent() - list.viewport()->width());
}

// A list file's entries are appended in runs during an update and measured when it ends, those
// the advances learnt so far give on a thread of their own, the rest (characters met for the
// first time, text drawn shaped or decoded) on the window thread. They come one at a time or
// in runs. Every width kept must be the entry's own: the extent, worked out
// from the kept widths, is checked as the widest entries are deleted one after another.
class EntriesAppendedInRuns : public testing::TestWithParam<std::size_t> {};

TEST_P(EntriesAppendedInRuns, KeepTheWidthsTheyMeasureAlone)
{
    const std::size_t run = GetParam();
    const std::vector<std::string> awkward = {
        "/v/\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9 ",   // Arabic: drawn shaped
        "/v/\xE2\x82\xAC \xE2\x80\x94 ",   // characters not met before
        "/v/Caff\xE8 ",                       // Latin-1 bytes
        "/v/\xA8\xE8\xC3 ",                   // stray bytes in a row
        "/v/e\xCC\x81 ",                       // a combining accent
        "/v/tab\there ",                       // a control character
    };
    std::vector<std::string> entries;
    for (int i = 0; i < 30000; ++i)
        entries.push_back("/home/utente/Video/clip numero " + std::to_string(i) + ".avi");
    for (std::size_t k = 0; k < awkward.size(); ++k)   // wider than the plain ones, and apart
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(k * 5000), awkward[k] + std::string(40 + 3 * k, 'W'));
    std::string data;
    for (const std::string& entry : entries)
        data += entry + "\r\n";

    TTextListBox list(nullptr);
    {
        const TListUpdate update(list);
        const char* line = data.data();
        std::vector<std::string_view> lines;
        for (const std::string& entry : entries) {
            lines.emplace_back(line, entry.size());
            line += entry.size() + 2;
        }
        for (std::size_t from = 0; from < lines.size(); from += run) {
            const auto some = std::span(lines).subspan(from, std::min(run, lines.size() - from));
            list.Append(some);
        }
    }
    ASSERT_EQ(list.Entries(), entries);
    for (std::size_t deleted = 0; deleted <= awkward.size(); ++deleted) {
        SCOPED_TRACE(deleted);
        ASSERT_EQ(list.HorizontalExtent(), BruteForceExtent(list));
        const std::vector<std::string> now = list.Entries();
        const auto widest = std::max_element(now.begin(), now.end(), [&](const std::string& a, const std::string& b) {
            return list.TextWidth(a) < list.TextWidth(b);
        });
        list.Delete(static_cast<int>(widest - now.begin()));
    }
}
INSTANTIATE_TEST_SUITE_P(TextListBox, EntriesAppendedInRuns, testing::Values(1, 1024, 30006),
                         [](const auto& param) { return "RunsOf" + std::to_string(param.param); });

// Clearing or changing the font while a list file is read in: the entries read before the
// clear are gone, and the widths are those of the font in use.
TEST(TextListBox, ClearAndFontChangeDuringAReadKeepTheWidthsRight)
{
    std::string data;
    std::vector<std::string_view> lines;
    for (int i = 0; i < 50000; ++i)
        data += "/home/utente/Video/clip numero " + std::to_string(i) + ".avi\r";
    TTextListBox list(nullptr);
    {
        const TListUpdate update(list);
        SplitListData(data, [&](std::string_view line) { lines.push_back(line); });
        list.Append(lines);
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        list.Append(lines);
        QFont bigger = list.font();
        bigger.setPointSize(bigger.pointSize() + 6);
        list.setFont(bigger);
    }
    ASSERT_EQ(list.Count(), 50000);
    EXPECT_EQ(list.HorizontalExtent(), BruteForceExtent(list));
}

// A long run is shown before its widths are measured: the measuring goes on on another thread
// while the window answers, and the scroll range follows by itself. Whatever changes the list,
// or asks for widths, before then takes the finished widths first.
struct ChangeBeforeMeasured {
    const char* name;
    std::function<void(TTextListBox&)> change;
};

class LongRunShownFirst : public testing::TestWithParam<ChangeBeforeMeasured> {};

TEST_P(LongRunShownFirst, TheScrollRangeFollowsTheWidestEntry)
{
    std::string data;
    for (int i = 0; i < 60000; ++i)
        data += "/home/utente/Video/clip numero " + std::to_string(i) + (i == 45000 ? std::string(120, 'W') + " pi\xC3\xB9" : i == 20000 ? std::string(100, 'W') : "") + ".avi\r\n";
    TTextListBox list(nullptr);
    std::vector<std::string_view> lines;
    {
        const TListUpdate update(list);
        SplitListData(data, [&](std::string_view line) { lines.push_back(line); });
        list.Append(lines);
    }
    EXPECT_EQ(list.model()->rowCount(), 60000) << "the rows are shown when the update ends";
    GetParam().change(list);

    // Measured apart, with a measure of the list's own font.
    const EntryWidths alone(list.font());
    int widest = 0;
    for (const std::string& entry : list.Entries())
        widest = std::max(widest, alone.Width(entry));
    // The column is as wide as the widest entry where that is wider than the view.
    const int extent = widest + alone.Width("x");
    if (list.Count() > 0) {
        ASSERT_GT(extent, list.viewport()->width());
        for (int turn = 0; turn < 1000 && list.columnWidth(0) != extent; ++turn) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        EXPECT_EQ(list.columnWidth(0), extent);
    }
    EXPECT_EQ(list.HorizontalExtent(), BruteForceExtent(list));
}

INSTANTIATE_TEST_SUITE_P(
    TextListBox, LongRunShownFirst,
    testing::Values(ChangeBeforeMeasured{"Nothing", [](TTextListBox&) {}},
                    ChangeBeforeMeasured{"DeleteTheWidest", [](TTextListBox& list) { list.Delete(45000); }},
                    ChangeBeforeMeasured{"DeleteAnother", [](TTextListBox& list) { list.Delete(0); }},
                    ChangeBeforeMeasured{"Move", [](TTextListBox& list) { list.Move(45000, 3); }},
                    ChangeBeforeMeasured{"AppendAWiderOne", [](TTextListBox& list) { list.Append(std::string(200, 'W')); }},
                    ChangeBeforeMeasured{"Clear", [](TTextListBox& list) { list.Clear(); }},
                    ChangeBeforeMeasured{"AskAWidth", [](TTextListBox& list) { EXPECT_GT(list.TextWidth("\xE2\x82\xAC"), 0); }},
                    ChangeBeforeMeasured{"ChangeTheFont",
                                         [](TTextListBox& list) {
                                             QFont bigger = list.font();
                                             bigger.setPointSize(bigger.pointSize() + 6);
                                             list.setFont(bigger);
                                         }},
                    ChangeBeforeMeasured{"Destroy", [](TTextListBox&) {
                                             // A list that goes while its entries are measured.
                                             TTextListBox other(nullptr);
                                             std::string more;
                                             for (int i = 0; i < 60000; ++i)
                                                 more += "/v/" + std::to_string(i) + "\r";
                                             const TListUpdate update(other);
                                             SplitListData(more, [&](std::string_view line) {
                                                 other.Append(std::span(&line, 1));
                                             });
                                         }}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
