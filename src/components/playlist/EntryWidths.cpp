#include "components/playlist/EntryWidths.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

// What a control character is shown as: line ends and tabs inside an entry would otherwise
// break its one line or draw nothing.
constexpr char16_t kControlShownAs = 0xFFFD;

bool IsControlCharacter(int character)
{
    return character < 0x20 || character == 0x7F;
}

// Characters drawn one after another at their own advance in the plain font.
bool AddsItsAdvance(QChar character)
{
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

// The next character of well-formed UTF-8 in the basic plane, or -1 for anything else (bytes
// that are not UTF-8, characters beyond the plane), which the decoder of the file system's
// names then handles.
int NextCharacter(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto follows = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return text[at++];
    if (lead >= 0xC2 && lead <= 0xDF && follows(at + 1)) {
        const int character = (lead & 0x1F) << 6 | (byte(at + 1) & 0x3F);
        at += 2;
        return character;
    }
    if (lead >= 0xE0 && lead <= 0xEF && follows(at + 1) && follows(at + 2)) {
        const int character = (lead & 0x0F) << 12 | (byte(at + 1) & 0x3F) << 6 | (byte(at + 2) & 0x3F);
        if (character < 0x800 || (character >= 0xD800 && character <= 0xDFFF))
            return -1;
        at += 3;
        return character;
    }
    return -1;
}

// A byte that starts no well-formed character and is not followed by one that could continue
// it: the decoder of the file system's names shows it as one replacement mark, as it shows a
// Latin-1 accent between ASCII letters.
bool StandsAlone(std::string_view text, std::size_t at)
{
    return at + 1 >= text.size() || (static_cast<unsigned char>(text[at + 1]) & 0xC0) != 0x80;
}

} // namespace

EntryWidths::EntryWidths(const QFont& font)
    : plainFont(PlainFont(font)), shapingFont(font), plainMetrics(plainFont), advances(0x10000, kUnknown)
{
    shapingFont.setKerning(false);
    shapingFont.setStyleStrategy(QFont::PreferDefault);
    byteAdvances.fill(kNotAscii);
    for (int byte = 0; byte < 0x80; ++byte) {
        const int32_t advance = Advance(IsControlCharacter(byte) ? kControlShownAs : static_cast<char16_t>(byte));
        // An advance beyond any real glyph's would not leave the sum of eight bytes signed as
        // the check for other bytes needs; such a font is measured entry by entry.
        asciiPlain = asciiPlain && advance >= 0 && advance < kMostAdvance;
        byteAdvances[byte] = advance;
    }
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

std::string_view EntryWidths::ShownPart(std::string_view entry)
{
    if (entry.size() <= kShownBytes)
        return entry;
    // Back over at most three continuation bytes, so that a character is not cut in two.
    std::size_t end = kShownBytes;
    const auto continues = [&](std::size_t at) { return (static_cast<unsigned char>(entry[at]) & 0xC0) == 0x80; };
    for (int backed = 0; backed < 3 && end > 0 && continues(end); ++backed)
        --end;
    return entry.substr(0, end);
}

QString EntryWidths::DisplayText(std::string_view entry)
{
    const std::string_view shown = ShownPart(entry);
    QString text = QFile::decodeName(QByteArray::fromRawData(shown.data(), static_cast<qsizetype>(shown.size())));
    for (QChar& character : text)
        if (IsControlCharacter(character.unicode()))
            character = QChar(kControlShownAs);
    return text;
}

bool EntryWidths::NeedsShaping(const QString& text)
{
    for (QChar character : text)
        if (!AddsItsAdvance(character) && character.category() != QChar::Other_Control)
            return true;
    return false;
}

int32_t EntryWidths::Learn(char16_t character) const
{
    const QChar c(character);
    const int32_t advance =
        AddsItsAdvance(c) ? static_cast<int32_t>(std::lround(plainMetrics.horizontalAdvance(c) * 64)) : kMeasureWhole;
    advances[character] = advance;
    return advance;
}

int EntryWidths::MeasureWhole(const QString& text) const
{
    return QFontMetrics(NeedsShaping(text) ? shapingFont : plainFont).horizontalAdvance(text);
}

// Two sums of four, added apart, so that the additions do not wait on each other; the sum is
// kept in a local, which the byte pointer could otherwise be taken to alias.
std::size_t EntryWidths::SumAscii(const unsigned char* bytes, std::size_t at, std::size_t size, int64_t& total) const
{
    const auto advance = [this, bytes](std::size_t i) { return byteAdvances[bytes[i]]; };
    int64_t sum = 0;
    for (; at + 8 <= size; at += 8) {
        const int32_t low = advance(at) + advance(at + 1) + advance(at + 2) + advance(at + 3);
        const int32_t high = advance(at + 4) + advance(at + 5) + advance(at + 6) + advance(at + 7);
        if ((low | high) < 0)
            break; // a byte that is not ASCII: the rest one by one
        sum += low + high;
    }
    for (; at < size && bytes[at] < 0x80; ++at)
        sum += advance(at);
    total += sum;
    return at;
}

int EntryWidths::Width(std::string_view entry) const
{
    return Sum(entry, true);
}

int EntryWidths::KnownWidth(std::string_view entry) const
{
    return Sum(entry, false);
}

int EntryWidths::Sum(std::string_view entry, bool mayAskFont) const
{
    entry = ShownPart(entry);
    if (!asciiPlain)
        return mayAskFont ? MeasureWhole(DisplayText(entry)) : kNotKnown;
    const auto* bytes = reinterpret_cast<const unsigned char*>(entry.data());
    int64_t sum = 0;
    for (std::size_t at = SumAscii(bytes, 0, entry.size(), sum); at < entry.size();
         at = SumAscii(bytes, at, entry.size(), sum)) {
        const std::size_t start = at;
        int character = NextCharacter(entry, at);
        if (character < 0) {
            if (!StandsAlone(entry, start))
                return mayAskFont ? MeasureDecoded(entry) : kNotKnown;
            at = start + 1;
            character = kControlShownAs;
        }
        const int32_t learnt = advances[static_cast<char16_t>(character)];
        if (learnt == kUnknown && !mayAskFont)
            return kNotKnown;
        const int32_t advance = learnt != kUnknown ? learnt : Learn(static_cast<char16_t>(character));
        if (advance == kMeasureWhole)
            return mayAskFont ? MeasureWhole(DisplayText(entry)) : kNotKnown;
        sum += advance;
    }
    return Pixels(sum);
}

// Text that is not plain UTF-8 is measured as the decoder of the file system's names shows it.
int EntryWidths::MeasureDecoded(std::string_view entry) const
{
    const QString text = DisplayText(entry);
    int64_t sum = 0;
    for (QChar character : text) {
        const int32_t advance = Advance(character.unicode());
        if (advance == kMeasureWhole)
            return MeasureWhole(text);
        sum += advance;
    }
    return Pixels(sum);
}
