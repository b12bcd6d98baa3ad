/*
 * Works out the pixel width of an entry by adding up character advances remembered in a table with
 * one slot per UTF-16 unit. Width walks the entry as raw ASCII bytes first and, on meeting a byte
 * of 0x80 or above, as decoded text. A character that cannot simply be added is marked
 * kMeasureWhole, and one such mark sends the whole text to the font metrics instead.
 */
#include "platform/EntryWidths.h"

#include <QByteArray>
#include <QFile>
#include <cmath>

namespace {

// Characters drawn one after another at their own advance in the plain font.
bool AddsItsAdvance(QChar character)
{
    // Half of a surrogate pair has no width of its own, and the table holds single 16-bit units.
    if (character.isSurrogate())
        return false;
    switch (character.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Other_Control:
        return false;
    default:
        break;
    }
    switch (character.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        return true;
    default:
        return false;
    }
}

} // namespace

EntryWidths::EntryWidths(const QFont& font)
    : plainFont(PlainFont(font)), shapingFont(font), plainMetrics(plainFont), advances(0x10000, kUnknown)
{
    shapingFont.setKerning(false);
    shapingFont.setStyleStrategy(QFont::PreferDefault);
}

QFont EntryWidths::PlainFont(QFont font)
{
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

bool EntryWidths::IsPlain(const QFont& font)
{
    return !font.kerning() && font.styleStrategy() == QFont::PreferNoShaping;
}

QString EntryWidths::DisplayText(std::string_view entry)
{
    return QFile::decodeName(QByteArray::fromRawData(entry.data(), static_cast<qsizetype>(entry.size())));
}

bool EntryWidths::NeedsShaping(const QString& text)
{
    // A control character forces whole measuring but does not by itself call for the shaping font:
    // "a", a tab and "b" are measured whole in the plain font.
    for (QChar character : text)
        if (!AddsItsAdvance(character) && character.category() != QChar::Other_Control)
            return true;
    return false;
}

int32_t EntryWidths::Learn(char16_t character) const
{
    const QChar c(character);
    // Kept in 1/64 pixel: an advance of 7.25 is stored as 464, so rounding does not pile up over a
    // long entry.
    const int32_t advance =
        AddsItsAdvance(c) ? static_cast<int32_t>(std::lround(plainMetrics.horizontalAdvance(c) * 64)) : kMeasureWhole;
    advances[character] = advance;
    return advance;
}

int EntryWidths::MeasureWhole(const QString& text) const
{
    return QFontMetrics(NeedsShaping(text) ? shapingFont : plainFont).horizontalAdvance(text);
}

int EntryWidths::Width(std::string_view entry) const
{
    // Plain ASCII is its own text: no decoding.
    int64_t sum = 0;
    bool ascii = true;
    for (unsigned char byte : entry) {
        if (byte >= 0x80) {
            ascii = false;
            break;
        }
        const int32_t advance = Advance(byte);
        if (advance == kMeasureWhole)
            return MeasureWhole(DisplayText(entry));
        sum += advance;
    }
    if (ascii)
        return Pixels(sum);

    const QString text = DisplayText(entry);
    // The ASCII part summed so far is dropped, since the decoded text is walked from its start.
    sum = 0;
    for (QChar character : text) {
        const int32_t advance = Advance(character.unicode());
        if (advance == kMeasureWhole)
            return MeasureWhole(text);
        sum += advance;
    }
    return Pixels(sum);
}
