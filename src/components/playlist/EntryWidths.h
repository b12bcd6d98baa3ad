#pragma once
// The widths of play list entries as the list draws them, from cached advances of single
// characters, so that a million entries are measured in the time it takes to read them.
//
// The list draws its entries in a plain font: no kerning, and no shaping for scripts that do
// not need it. Text in such a font is exactly as wide as the sum of its characters' advances.
// An entry that needs shaping (marks, joining or reordering scripts, characters beyond the basic
// plane, format controls) is drawn in the shaping font and measured whole; one with control
// characters is measured whole too.
//
// An entry is shown, and measured, by its first kShownBytes bytes: a list file may bring an
// entry of megabytes (a file of LF-separated paths is one entry), which the list keeps whole
// but which nobody scrolls through, and which would cost seconds to lay out at every paint.
// Control characters are shown as the replacement mark, so that every entry stays one line.

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class EntryWidths {
public:
    explicit EntryWidths(const QFont& font);

    // The font the list draws its entries in, made from the list's own font.
    static QFont PlainFont(QFont font);
    static bool IsPlain(const QFont& font);
    // The font for entries that need shaping.
    const QFont& ShapingFont() const { return shapingFont; }
    // The most of an entry that is shown: about as much as a person can scroll through.
    static constexpr std::size_t kShownBytes = 4096;
    // The part of an entry that is shown: its first kShownBytes bytes, cut back to the start
    // of a UTF-8 character.
    static std::string_view ShownPart(std::string_view entry);
    // The text of an entry as the list shows it.
    static QString DisplayText(std::string_view entry);
    static bool NeedsShaping(const QString& text);

    // The entry's width in pixels, as drawn: that of its shown part.
    int Width(std::string_view entry) const;
    // The same where the advances learnt so far give it without asking the font, else
    // kNotKnown. Touches nothing, so another thread may call it while this one does not
    // measure (which learns advances).
    static constexpr int kNotKnown = -1;
    int KnownWidth(std::string_view entry) const;

private:
    // Advances are kept in 64ths of a pixel, the unit the text layout adds them up in.
    static constexpr int32_t kUnknown = -1;
    static constexpr int32_t kMeasureWhole = -2;

    // The advance of a character, or kMeasureWhole.
    int32_t Advance(char16_t character) const
    {
        const int32_t advance = advances[character];
        return advance != kUnknown ? advance : Learn(character);
    }
    int32_t Learn(char16_t character) const;
    int Sum(std::string_view entry, bool mayAskFont) const;
    int MeasureWhole(const QString& text) const;
    int MeasureDecoded(std::string_view entry) const;
    static int Pixels(int64_t sixtyFourths) { return static_cast<int>((sixtyFourths + 32) >> 6); }

    QFont plainFont;
    QFont shapingFont;
    QFontMetricsF plainMetrics;
    mutable std::vector<int32_t> advances;   // one for each character of the basic plane
    // The advances of the bytes: ASCII ones (control characters as shown) learnt up front, since
    // most of a list is ASCII, and kNotAscii for the rest. Eight bytes are summed at a time,
    // and a byte that is not ASCII makes their sum negative.
    static constexpr int32_t kNotAscii = -(1 << 26);
    static constexpr int32_t kMostAdvance = 1 << 20;   // beyond any glyph; eight stay far from kNotAscii
    std::array<int32_t, 256> byteAdvances{};
    bool asciiPlain = true;   // no ASCII byte needs its entry measured whole
    // Adds the advances of the ASCII bytes from `at` on; returns where they end.
    std::size_t SumAscii(const unsigned char* bytes, std::size_t at, std::size_t size, int64_t& total) const;
};
