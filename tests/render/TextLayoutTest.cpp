#include "render/TextLayout.h"

#include "kernel/text/Unicode.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Line height 16, base 13; every glyph 8 x 12 with offsets (1, -2) and the given advance.
void MakeLayoutFont(qCFont& font, const std::u32string& codes, f32 advance = 10.0f)
{
    qSFontData& data = font.m_oData;
    data.Reset();
    data.m_uLineHeight = 16;
    data.m_uBase = 13;
    data.m_vCodeIndex.Resize(256);
    for (i32& entry : data.m_vCodeIndex)
        entry = -1;
    for (char32_t code : codes)
    {
        if (code >= data.m_vCodeIndex.GetCount())
        {
            const u32 old = data.m_vCodeIndex.GetCount();
            data.m_vCodeIndex.Resize(u32(code) + 1);
            for (u32 i = old; i < data.m_vCodeIndex.GetCount(); ++i)
                data.m_vCodeIndex[i] = -1;
        }
        data.m_vCodeIndex[u32(code)] = i32(data.m_vGlyphs.GetCount());
        qSGlyph& g = *data.m_vGlyphs.AppendDefault();
        g.m_fWidth = 8;
        g.m_fHeight = 12;
        g.m_fXOffset = 1;
        g.m_fYOffset = -2;
        g.m_fXAdvance = advance;
    }
    data.ComputeBounds();
}

const std::u32string kLetters = U"abcdefghij \t";

std::vector<qS2dQuad> Layout(const qCFont& font, const char* text, const qSTextDrawStyle& style, f32 x = 0,
                             f32 y = 0)
{
    std::vector<qS2dQuad> quads(std::string(text).size() + 1);
    u32 count = 0;
    qCFont::LayoutText(font, quads.data(), u32(quads.size()), count, qCTStringRef<>(text), x, y, style);
    quads.resize(count);
    return quads;
}

std::vector<f32> Lefts(const std::vector<qS2dQuad>& quads)
{
    std::vector<f32> out;
    for (const qS2dQuad& q : quads)
        out.push_back(q.m_vPosition0.m_fX);
    return out;
}
} // namespace

TEST(TextLayoutTest, QuadsFollowThePenAcrossLines)
{
    qCFont font;
    MakeLayoutFont(font, kLetters + U"\u00E9");
    qSTextDrawStyle style;
    style.m_fSize = 2.0f;
    style.m_cColor = qCColor(1, 0, 0, 1);
    font.m_oData.m_vGlyphs[0].m_fUMin = 0.25f;
    font.m_oData.m_vGlyphs[0].m_fVMax = 0.5f;
    // '\r' is ignored, '\n' moves down by line height x size.
    const std::vector<qS2dQuad> quads = Layout(font, "ab\r\nc", style, 5, 7);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[0].m_vPosition0.m_fX, 5 + 2 * 1);
    EXPECT_FLOAT_EQ(quads[0].m_vPosition0.m_fY, 7 - 2 * 2);
    EXPECT_FLOAT_EQ(quads[0].m_vPosition1.m_fX, 7 + 16);
    EXPECT_FLOAT_EQ(quads[0].m_vPosition1.m_fY, 3 + 24);
    EXPECT_FLOAT_EQ(quads[1].m_vPosition0.m_fX, 5 + 2 + 20);
    EXPECT_FLOAT_EQ(quads[2].m_vPosition0.m_fX, 7);
    EXPECT_FLOAT_EQ(quads[2].m_vPosition0.m_fY, 3 + 32);
    EXPECT_EQ(quads[0].m_avTexCoords[0].m_fX, 0.25f);
    EXPECT_EQ(quads[0].m_avTexCoords[2].m_fY, 0.5f);
    EXPECT_EQ(quads[0].m_avTexCoords[3].m_fX, 0.25f);
    for (const qCColor& corner : quads[1].m_aColors)
        EXPECT_EQ(corner, style.m_cColor);

    // The UTF-8 path places the same way; a character without glyph or counterpart adds nothing,
    // a tab draws with the glyph of code 9 when there is one.
    const struct
    {
        const char* m_pText;
        std::vector<f32> m_vLefts;
    } cases[] = {
        {"a\xC3\xA9" "b", {1, 11, 21}},     // e acute has its own glyph
        {"a\xE4\xB8\x80" "b", {1, 11}},     // no glyph, no counterpart
        {"a\xC3\xAA" "b", {1, 11, 21}},     // e circumflex drawn with "e"
        {"a\tb", {1, 11, 21}},
        {"a\xFF" "b", {1}},                 // invalid UTF-8 ends the text
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lefts(Layout(font, c.m_pText, qSTextDrawStyle())), c.m_vLefts) << c.m_pText;

    qCFont noTab;
    MakeLayoutFont(noTab, U"ab");
    EXPECT_EQ(Lefts(Layout(noTab, "a\tb", qSTextDrawStyle())), (std::vector<f32>{1, 11}));
}

TEST(TextLayoutTest, AlignmentMovesEachLineInItsBox)
{
    qCFont font;
    MakeLayoutFont(font, kLetters);
    qSTextDrawStyle style;
    style.m_fBoxWidth = 100.0f;
    const struct
    {
        u32 m_uAlign;
        std::vector<f32> m_vLefts;
    } cases[] = {
        {0, {1, 11, 21, 31, 41, 51, 1}},
        {1, {21, 31, 41, 51, 61, 71, 46}},
        {2, {41, 51, 61, 71, 81, 91, 91}},
    };
    for (const auto& c : cases)
    {
        style.m_eHorizontalAlign = c.m_uAlign;
        // A line of width 60, then one of width 10.
        EXPECT_EQ(Lefts(Layout(font, "abcdef\ng", style)), c.m_vLefts) << c.m_uAlign;
    }
}

TEST(TextLayoutTest, JustifiedLinesBreakAtSeparatorsAndSpreadTheRest)
{
    qCFont font;
    MakeLayoutFont(font, kLetters);
    qSTextDrawStyle style;
    style.m_bJustify = true;
    style.m_fBoxWidth = 70.0f;
    style.m_eHorizontalAlign = 1; // no alignment with justification
    // "ab cd ef": the third word overflows; the kept line "ab cd " (60) has one gap, which takes
    // the 10 left; "ef" starts the next line.
    std::vector<qS2dQuad> quads = Layout(font, "ab cd ef", style);
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_EQ(Lefts(quads), (std::vector<f32>{1, 11, 21, 41, 51, 61, 1, 11}));
    EXPECT_FLOAT_EQ(quads[6].m_vPosition0.m_fY, 16 - 2);
    // The 8-bit path called directly lays out the same.
    std::vector<qS2dQuad> ascii(8);
    u32 count = 0;
    EXPECT_EQ(qCFont::LayoutAsciiText(font, ascii.data(), 8, count, "ab cd ef"_qs, 0, 0, style), 8u);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(Lefts(ascii), Lefts(quads));

    // A word longer than the box keeps its line (overflowing) and the next character starts a new one.
    quads = Layout(font, "abcdefghij", style);
    ASSERT_EQ(quads.size(), 10u);
    EXPECT_FLOAT_EQ(quads[7].m_vPosition0.m_fX, 71);
    EXPECT_FLOAT_EQ(quads[8].m_vPosition0.m_fX, 1);
    EXPECT_FLOAT_EQ(quads[8].m_vPosition0.m_fY, 14);

    // A run of separators is one gap, the run the line breaks at none; what follows a gap moves.
    style.m_fBoxWidth = 75.0f;
    quads = Layout(font, "a  b c dd", style);
    // Kept "a  b c " (70): two gaps of 2.5.
    EXPECT_EQ(Lefts(quads), (std::vector<f32>{1, 11, 21, 33.5f, 43.5f, 56, 66, 1, 11}));
}

TEST(TextLayoutTest, MeasuringCountsLinesAndWidestLine)
{
    qCFont font;
    MakeLayoutFont(font, kLetters);
    qCVec2 size;
    f32 last = -1;
    qCFont::MeasureText(size, font, "ab\ncd", 1.5f, 0xFFFFFFFFu, &last);
    EXPECT_FLOAT_EQ(size.m_fX, 30.0f);
    EXPECT_FLOAT_EQ(size.m_fY, 48.0f);
    EXPECT_FLOAT_EQ(last, 30.0f);
    qCFont::MeasureText(size, font, "abc\nd\r", 1.0f, 0xFFFFFFFFu, &last);
    EXPECT_FLOAT_EQ(size.m_fX, 30.0f);
    EXPECT_FLOAT_EQ(last, 10.0f);
    // maxChars counts the characters the filter accepts.
    struct SNoB : qITextDrawRectModifier
    {
        bool AcceptMeasureChar(u32 c) override { return c != 'b'; }
    } noB;
    qCFont::MeasureText(size, font, "abbbcd", 1.0f, 3, &last, &noB);
    EXPECT_FLOAT_EQ(size.m_fX, 30.0f);

    // The wide form ends the whole text like a line: no last line; a line cut short adds no height.
    qCFont::MeasureText(size, font, u"ab\ncd", 1.0f, 0xFFFFFFFFu, &last);
    EXPECT_FLOAT_EQ(size.m_fX, 20.0f);
    EXPECT_FLOAT_EQ(size.m_fY, 32.0f);
    EXPECT_FLOAT_EQ(last, 0.0f);
    qCFont::MeasureText(size, font, u"ab\ncd", 1.0f, 4, &last);
    EXPECT_FLOAT_EQ(size.m_fY, 16.0f);
    EXPECT_FLOAT_EQ(last, 10.0f);
    EXPECT_FLOAT_EQ(qCFont::MeasureText(font, "ab\nc", 2.0f).m_fX, 20.0f);

    EXPECT_FLOAT_EQ(MeasureTextWidth(font, "ab\ncd", 0.5f), 20.0f);
    EXPECT_EQ(CountLines("a\n\nb"_qs), 3u);
    EXPECT_EQ(CountLines(u"a"_qs), 1u);
}

TEST(TextLayoutTest, WrappingBreaksBetweenWordsAndInsideLongOnes)
{
    qCFont font;
    MakeLayoutFont(font, kLetters);
    const struct
    {
        const char* m_pText;
        f32 m_fWidth;
        const char* m_pWrapped;
    } cases[] = {
        {"abc def", 50, "abc\ndef"},    // the space becomes the line feed
        {"abc def", 80, "abc def"},     // fits: returned as it is
        {"abcdefgh", 35, "abc\ndef\ngh"}, // a long word breaks before what does not fit
        {"ab\ncd ef", 45, "ab\ncd\nef"},
        {"abcdef", 5, "\na\nb\nc\nd\ne\nf"}, // nothing fits: even the first character breaks first
    };
    for (const auto& c : cases)
    {
        qCTString<> text(c.m_pText);
        qCTString<> out;
        qCTString<qCharW> work;
        const qCTString<>& wrapped = qCFont::WrapText(out, font, text, work, c.m_fWidth, 1.0f);
        EXPECT_EQ(std::string(wrapped.CStr()), c.m_pWrapped) << c.m_pText << " in " << c.m_fWidth;
    }
    // Twice the size halves the room.
    qCTString<> out;
    qCTString<qCharW> work;
    qCTString<> text("abc def");
    EXPECT_EQ(std::string(qCFont::WrapText(out, font, text, work, 100, 2.0f).CStr()), "abc\ndef");
}

TEST(TextLayoutTest, PositionInABoxFollowsVerticalAlignment)
{
    qCFont font;
    MakeLayoutFont(font, kLetters);
    qSTextDrawStyle style;
    style.m_fSize = 1.25f; // one line is 20 high
    const struct
    {
        u32 m_uAlign;
        f32 m_fTop, m_fBottom;
        f32 m_fY;
    } cases[] = {
        {0, 10, 110, 10},
        {1, 10, 110, 50},                   // (100 - 20) / 2 below the top
        {2, 10, 110, 110 - 13 * 1.25f},     // the baseline on the bottom
        {1, 110, 10, 70},                   // y up: mirrored
        {2, 110, 10, 10 + 20 - 3 * 1.25f},
    };
    for (const auto& c : cases)
    {
        style.m_eVerticalAlign = c.m_uAlign;
        qCVec2 position;
        qCFont::ComputeTextPosition(qCTString<>("abc"), 5, c.m_fTop, 300, c.m_fBottom, font, style, position);
        EXPECT_FLOAT_EQ(position.m_fX, 5) << c.m_uAlign;
        EXPECT_FLOAT_EQ(position.m_fY, c.m_fY) << c.m_uAlign << " " << c.m_fTop;
    }
    // Justified text counts its wrapped lines.
    style.m_bJustify = true;
    style.m_eVerticalAlign = 1;
    qCVec2 position;
    qCFont::ComputeTextPosition(qCTString<>("abc def"), 0, 0, 50, 100, font, style, position);
    EXPECT_FLOAT_EQ(position.m_fY, 30);
}

// Both alignments of a UTF-8 text in a box: "abc" is 30 wide and one 20-high line at size 1.25
// (advance 10 x 3 x 1.25 = 37.5 wide).
TEST(TextLayoutTest, AlignedPositionPlacesTheTextInItsBox)
{
    qCFont font;
    MakeLayoutFont(font, kLetters);
    qSTextDrawStyle style;
    style.m_fSize = 1.25f;
    const f32 width = 37.5f;
    const struct
    {
        u32 m_uHorizontal, m_uVertical;
        f32 m_fX, m_fY;
    } cases[] = {
        {0, 0, 10, 20},
        {1, 0, (200 - 10 - width) * 0.5f + 10, 20},
        {2, 0, 200 - width, 20},
        {0, 1, 10, 60},                    // (100 - 20) / 2 below the top
        {0, 2, 10, 120 - 13 * 1.25f},      // the baseline on the bottom
        {1, 1, (200 - 10 - width) * 0.5f + 10, 60},
    };
    for (const auto& c : cases)
    {
        style.m_eHorizontalAlign = c.m_uHorizontal;
        style.m_eVerticalAlign = c.m_uVertical;
        const qCVec2 at = qCFont::ComputeAlignedTextPosition(font, 10, 20, 200, 120, qCTString<>("abc"), style);
        EXPECT_FLOAT_EQ(at.m_fX, c.m_fX) << c.m_uHorizontal << c.m_uVertical;
        EXPECT_FLOAT_EQ(at.m_fY, c.m_fY) << c.m_uHorizontal << c.m_uVertical;
    }
    // Too wide for the box: right-aligned text starts left of it.
    style.m_eHorizontalAlign = 2;
    style.m_eVerticalAlign = 0;
    EXPECT_LT(qCFont::ComputeAlignedTextPosition(font, 10, 20, 30, 120, qCTString<>("abc"), style).m_fX, 10.0f);
    // A wrapping style ignores the horizontal alignment and counts its wrapped lines.
    style.m_bJustify = true;
    style.m_eVerticalAlign = 1;
    const qCVec2 wrapped = qCFont::ComputeAlignedTextPosition(font, 0, 0, 50, 100, qCTString<>("abc def"), style);
    EXPECT_FLOAT_EQ(wrapped.m_fX, 0);
    EXPECT_FLOAT_EQ(wrapped.m_fY, 30);
}

// The UTF-16 form agrees with the UTF-8 one, y-up boxes included.
TEST(TextLayoutTest, WidePositionMatchesTheUtf8One)
{
    qCFont font;
    MakeLayoutFont(font, kLetters);
    qSTextDrawStyle style;
    style.m_fSize = 1.25f;
    qCTString<qCharW> wide;
    qSUnicode::Utf8ToWide("abc\nde"_qs, qSUnicode::kPolicySkip, nullptr, nullptr, wide);
    for (u32 align : {0u, 1u, 2u})
        for (bool exact : {false, true})
            for (const qCVec2 box : {qCVec2(10, 110), qCVec2(110, 10)})
            {
                style.m_eVerticalAlign = align;
                style.m_bExactHeight = exact;
                qCVec2 expected;
                qCFont::ComputeTextPosition(qCTString<>("abc\nde"), 5, box.m_fX, 300, box.m_fY, font, style, expected);
                const qCVec2 at = qCFont::ComputeTextPositionWide(font, 5, box.m_fX, 300, box.m_fY, wide, style);
                EXPECT_FLOAT_EQ(at.m_fX, 5);
                EXPECT_FLOAT_EQ(at.m_fY, expected.m_fY) << align << exact << box.m_fX;
            }
}

TEST(TextLayoutTest, FittingAndEllipsis)
{
    qCFont font;
    MakeLayoutFont(font, kLetters + U".");
    font.m_oData.m_vGlyphs.Last()->m_fXAdvance = 4.0f; // "..." is 12 wide
    f32 width = 35.0f;
    EXPECT_EQ(CountFittingChars(font, width, "abcdef\ngh"_qs), 3u);
    EXPECT_FLOAT_EQ(width, 30.0f);
    width = 0.5f;
    EXPECT_EQ(CountFittingChars(font, width, "abc"_qs), 0u);

    qCTString<> out;
    TruncateWithEllipsis(font, out, "abcdef"_qs, 60.0f);
    EXPECT_EQ(std::string(out.CStr()), "abcdef");
    TruncateWithEllipsis(font, out, "abcdef"_qs, 45.0f);
    EXPECT_EQ(std::string(out.CStr()), "abc...");
}

TEST(TextLayoutTest, FilterSkipsCharactersAndAdjustsQuads)
{
    qCFont font;
    MakeLayoutFont(font, kLetters);
    struct SFilter : qITextDrawRectModifier
    {
        u32 m_uBegun = 0;
        u32 m_uEnded = 0;
        bool AcceptLayoutChar(qSTextLayoutState& state) override { return state.m_uChar != 'b'; }
        void ModifyQuad(qSTextLayoutState&, qS2dQuad& quad) override { quad.m_vPosition1.m_fX += 5; }
        void BeginText(qSTextLayoutState&, const qCTStringRef<qCharW>& text) override { m_uBegun = text.GetLength(); }
        void EndText(qSTextLayoutState& state) override { m_uEnded = state.m_uRejected; }
    } filter;
    qSTextDrawStyle style;
    style.m_pFilter = &filter;
    // A widened quad pushes the pen by as much.
    EXPECT_EQ(Lefts(Layout(font, "abc", style)), (std::vector<f32>{1, 16}));
    EXPECT_EQ(filter.m_uBegun, 3u);
    EXPECT_EQ(filter.m_uEnded, 1u);
}

// Without a filter or justification the layout takes its own path: it must place every quad as the
// general path does (a filter that changes nothing takes that one).
TEST(TextLayoutTest, PlainLayoutPlacesQuadsAsTheFilteredOne)
{
    qCFont font;
    MakeLayoutFont(font, kLetters);
    // 'c' has no advance of its own; 'x' has no glyph.
    font.m_oData.m_vGlyphs[u32(font.m_oData.m_vCodeIndex['c'])].m_fXAdvance = 0.0f;
    struct SPassFilter : qITextDrawRectModifier
    {
    } pass;
    const char* texts[] = {"abc", "ab\ncd\r\nef", "a x c", "", "\n\n", "jihgfedcba ab", "a\xC3\xA9" "b", "x"};
    for (const char* text : texts)
        for (u32 align = 0; align < 3; ++align)
            for (const f32 size : {1.0f, 1.5f})
                for (const u32 capacity : {2u, 64u})
                {
                    qSTextDrawStyle style;
                    style.m_fSize = size;
                    style.m_fBoxWidth = 50.0f;
                    style.m_eHorizontalAlign = align;
                    style.m_cColor = qCColor(0.25f, 0.5f, 0.75f, 1.0f);
                    qS2dQuad plain[64] = {}, filtered[64] = {};
                    u32 plainCount = 0, filteredCount = 0;
                    qCFont::LayoutText(font, plain, capacity, plainCount, qCTStringRef<>(text), 3.0f, 7.0f, style);
                    style.m_pFilter = &pass;
                    qCFont::LayoutText(font, filtered, capacity, filteredCount, qCTStringRef<>(text), 3.0f, 7.0f, style);
                    SCOPED_TRACE(std::string(text) + " align " + std::to_string(align) + " size " +
                                 std::to_string(size) + " capacity " + std::to_string(capacity));
                    ASSERT_EQ(plainCount, filteredCount);
                    EXPECT_EQ(std::memcmp(plain, filtered, sizeof(qS2dQuad) * plainCount), 0);
                }
}

// Bytes below 0x80 are read straight; one inside a broken sequence still ends the measure.
TEST(TextLayoutTest, MeasuringStopsAtABrokenSequenceBeforeAnAsciiByte)
{
    qCFont font;
    MakeLayoutFont(font, kLetters);
    EXPECT_EQ(qCFont::MeasureText(font, "ab\xC3" "cd", 1.0f).m_fX, 20.0f);
    EXPECT_EQ(qCFont::MeasureText(font, "ab\xC3\xA9" "cd", 1.0f).m_fX, 50.0f) << "e for e-acute";
    EXPECT_EQ(MeasureTextWidth(font, "ab\xC3" "cd", 1.0f), 20.0f);
}
