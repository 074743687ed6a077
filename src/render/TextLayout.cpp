// Layout, measuring and wrapping of qCFont (Font.h) and the helpers of TextLayout.h.
#include "render/TextLayout.h"

#include "partitioning/TriangleMesh.h"

#include "kernel/text/Unicode.h"

#include <algorithm>
#include <cmath>

namespace
{
// The quad count and pen position when a character of a justified line begins.
struct SLayoutMark
{
    // Quads written before the character. Marks j and j + 1 therefore bound the quads of character
    // j, an empty range when it placed none.
    u32 m_uQuad = 0;
    f32 m_fPenX = 0.0f;
};

// Both corners are the pen plus the scaled glyph metrics: pen 10, size 2, offset 1 and width 8
// give x from 12 to 28. The texture corners go round the quad from (min, min) through (max, min),
// the order in which BuildTextMesh lays out its four vertices.
void WriteQuad(qS2dQuad& quad, const qSGlyph& glyph, f32 penX, f32 penY, f32 size, const qCColor& colour)
{
    const f32 x0 = penX + size * glyph.m_fXOffset;
    const f32 y0 = penY + size * glyph.m_fYOffset;
    quad.m_avTexCoords[0] = qCVec2(glyph.m_fUMin, glyph.m_fVMin);
    quad.m_avTexCoords[1] = qCVec2(glyph.m_fUMax, glyph.m_fVMin);
    quad.m_avTexCoords[2] = qCVec2(glyph.m_fUMax, glyph.m_fVMax);
    quad.m_avTexCoords[3] = qCVec2(glyph.m_fUMin, glyph.m_fVMax);
    quad.m_vPosition0 = qCVec2(x0, y0);
    quad.m_vPosition1 = qCVec2(x0 + size * glyph.m_fWidth, y0 + size * glyph.m_fHeight);
    for (qCColor& corner : quad.m_aColors)
        corner = colour;
}

// Moves the quads of the half-open range [from, to) sideways. Both x values get the same offset,
// so widths are kept, and an empty range does nothing.
void ShiftQuads(qS2dQuad* quads, u32 from, u32 to, f32 offset)
{
    for (u32 q = from; q < to; ++q)
    {
        quads[q].m_vPosition0.m_fX += offset;
        quads[q].m_vPosition1.m_fX += offset;
    }
}

// FindLayoutGlyph, with the common case (the code's own glyph, with an advance) inline: layout
// and measuring look a glyph up for every character.
[[gnu::always_inline]] inline const qSGlyph* LayoutGlyph(const qCFont& font, u32 codePoint)
{
    const qSFontData& data = font.GetData();
    // Code 0 never has a glyph.
    if (codePoint != 0 && codePoint < data.m_vCodeIndex.GetCount())
    {
        const i32 index = data.m_vCodeIndex.GetData()[codePoint];
        // A negative index marks a code without a glyph of its own. That case, a code past the
        // table and a glyph with a zero advance all fall through to FindLayoutGlyph.
        if (index >= 0 && u32(index) < data.m_vGlyphs.GetCount())
        {
            const qSGlyph* glyph = data.m_vGlyphs.GetData() + index;
            if (glyph->m_fXAdvance != 0.0f)
                return glyph;
        }
    }
    return font.FindLayoutGlyph(codePoint);
}

// LayoutUnits without a filter or justification, the common case: the pen stays in registers.
template <class C>
u32 LayoutPlainUnits(const qCFont& font, qS2dQuad* quads, u32 capacity, const C* text, u32 length, f32 x, f32 y,
                     const qSTextDrawStyle& style)
{
    const f32 size = style.m_fSize;
    const f32 lineAdvance = f32(font.GetLineHeight()) * size;
    // Any value other than 1 or 2 leaves the lines starting at x.
    const bool align = style.m_eHorizontalAlign == 1 || style.m_eHorizontalAlign == 2;
    const qCColor colour = style.m_cColor;
    f32 penX = x;
    f32 penY = y;
    u32 count = 0;
    u32 lineQuad = 0;
    const auto endLine = [&style, quads, align, x](f32 pen, u32 from, u32 to) {
        if (!align)
            return;
        f32 offset = style.m_fBoxWidth - (pen - x);
        if (style.m_eHorizontalAlign == 1)
            offset *= 0.5f;
        ShiftQuads(quads, from, to, offset);
    };
    for (u32 i = 0; i < length; ++i)
    {
        const u32 c = u32(text[i]);
        if (c == '\r')
            continue;
        if (c == '\n')
        {
            // A line can be aligned only once its full width is known, so its quads are written
            // flush left first and moved here, before the pen and lineQuad go on to the next line.
            endLine(penX, lineQuad, count);
            penX = x;
            penY += lineAdvance;
            lineQuad = count;
            continue;
        }
        const qSGlyph* glyph = LayoutGlyph(font, c);
        // A glyph without a positive advance places no quad and leaves the pen where it is.
        // Written as a negated comparison, the test drops a NaN advance too.
        if (!glyph || !(glyph->m_fXAdvance > 0.0f))
            continue;
        // A full buffer ends the layout, but the loop is left by break, so the part of the last
        // line that was placed still gets its alignment below.
        if (count >= capacity)
            break;
        qS2dQuad& quad = quads[count++];
        WriteQuad(quad, *glyph, penX, penY, size, colour);
        const f32 width = quad.m_vPosition1.m_fX - quad.m_vPosition0.m_fX;
        penX += size * glyph->m_fXAdvance + (quad.m_vPosition1.m_fX - quad.m_vPosition0.m_fX - width);
    }
    endLine(penX, lineQuad, count);
    return count;
}

// The layout over code units: bytes below 0x80 or UTF-16 units (one code point each).
template <class C>
u32 LayoutUnits(const qCFont& font, qS2dQuad* quads, u32 capacity, const C* text, u32 length, f32 x, f32 y,
                const qSTextDrawStyle& style, const qCTStringRef<qCharW>& wide)
{
    // Alignment alone does not need the slower path. Only a filter, which must see the state, or
    // justification, which must be able to go back, does.
    if (!style.m_pFilter && !style.m_bJustify)
        return LayoutPlainUnits(font, quads, capacity, text, length, x, y, style);
    qSTextLayoutState state;
    state.m_fLineHeight = f32(font.GetLineHeight());
    state.m_fSize = style.m_fSize;
    state.m_cColor = style.m_cColor;
    state.m_fStartX = x;
    state.m_fPenY = y;
    qITextDrawRectModifier* filter = style.m_pFilter;
    if (filter)
        filter->BeginText(state, wide);

    const f32 size = style.m_fSize;
    // Read after BeginText, so a line height that the filter sets there takes effect. Size, colour
    // and the pen's x come from locals and the style instead; changing their copies in the state
    // does not affect the layout.
    const f32 lineAdvance = state.m_fLineHeight * size;
    const bool justify = style.m_bJustify;
    const bool align = !justify && (style.m_eHorizontalAlign == 1 || style.m_eHorizontalAlign == 2);
    qCTVector<SLayoutMark> marks;
    if (justify)
        marks.Resize(length + 1);

    f32 penX = x;
    u32 count = 0;
    u32 lineQuad = 0;
    u32 lineChar = 0;
    const auto endLine = [&]() {
        // Justified text is not aligned here: a line that ends at a line feed or at the end of the
        // text stays flush left, and only lines broken for width are stretched.
        if (!align)
            return;
        f32 offset = style.m_fBoxWidth - (penX - x);
        if (style.m_eHorizontalAlign == 1)
            offset *= 0.5f;
        ShiftQuads(quads, lineQuad, count, offset);
    };
    const auto newLine = [&](u32 nextChar) {
        penX = x;
        // The pen's y lives in the state, so the filter can see it and can move it for the quads
        // that follow.
        state.m_fPenY += lineAdvance;
        lineQuad = count;
        lineChar = nextChar;
    };

    for (u32 i = 0; i < length; ++i)
    {
        const u32 c = u32(text[i]);
        // Taken before any character is skipped, so carriage returns, refused characters and
        // missing glyphs have a mark as well. The gap loop below reads the marks of every index in
        // the line.
        if (justify)
            marks[i] = {count, penX};
        if (c == '\r')
            continue;
        if (c == '\n')
        {
            endLine();
            newLine(i + 1);
            ++state.m_uLineFeeds;
            continue;
        }
        state.m_uChar = c;
        // Carriage returns and line feeds are handled above, so the filter is not asked about them
        // and cannot refuse a line break.
        if (filter && !filter->AcceptLayoutChar(state))
        {
            ++state.m_uRejected;
            continue;
        }
        const qSGlyph* glyph = LayoutGlyph(font, c);
        if (!glyph)
            continue;
        if (glyph->m_fXAdvance > 0.0f)
        {
            if (count >= capacity)
                break;
            qS2dQuad& quad = quads[count++];
            WriteQuad(quad, *glyph, penX, state.m_fPenY, size, style.m_cColor);
            state.m_uQuadCount = count;
            // The width before the filter runs. If the filter widens a quad from 10 to 14 and the
            // scaled advance is 12, the pen moves by 12 + 4 = 16, so the next glyph keeps its
            // distance.
            const f32 width = quad.m_vPosition1.m_fX - quad.m_vPosition0.m_fX;
            state.m_fAdvance = glyph->m_fXAdvance;
            if (filter)
                filter->ModifyQuad(state, quad);
            penX += size * glyph->m_fXAdvance + (quad.m_vPosition1.m_fX - quad.m_vPosition0.m_fX - width);
            state.m_fLastAdvance = glyph->m_fXAdvance;
        }
        // Tested after the glyph is placed, so the character that crosses the box width is already
        // in the quads and may have to be taken back.
        if (!justify || penX - x <= style.m_fBoxWidth)
            continue;
        // The loop has not reached the next character yet, and its mark is needed now: the break
        // may lie at i itself, and the ranges below end at the mark after the break.
        marks[i + 1] = {count, penX};

        // Back to the last separator of the line; what follows it starts the next line.
        u32 breakAt = i;
        bool found = IsTextSeparator(c);
        // Searches down to and including the first character of the line, but no further, so a
        // separator of an earlier line is never used.
        while (!found && breakAt > lineChar)
            found = IsTextSeparator(u32(text[--breakAt]));
        if (!found)
        {
            // One unbreakable run: the line keeps it all and overflows.
            newLine(i + 1);
            // i is left alone, so the next line starts right after the character that crossed the
            // width.
            continue;
        }
        // Setting the count back drops the quads placed after the separator; they are written
        // again on the next line. The pen goes back to the same point, just after the separator,
        // which makes penX - x the width of the shortened line.
        count = marks[breakAt + 1].m_uQuad;
        penX = marks[breakAt + 1].m_fPenX;
        state.m_uQuadCount = count;
        // The separators the line breaks at are no gap of its own.
        u32 runStart = breakAt;
        while (runStart > lineChar && IsTextSeparator(u32(text[runStart - 1])))
            --runStart;
        u32 runs = 0;
        // Counts where separator runs begin, so neighbouring separators make one gap. In "a  b c
        // d" broken before d, the double space and the space after b give two runs; the space at
        // the break lies past runStart.
        for (u32 j = lineChar; j < runStart; ++j)
            runs += IsTextSeparator(u32(text[j])) && (j == lineChar || !IsTextSeparator(u32(text[j - 1])));
        // A line without an inner gap, such as a single word, has nowhere to put the spare width
        // and stays flush left.
        if (runs)
        {
            // With a box of 100, a line of 90 and two runs the gap is 5: quads after the first run
            // move by 5, those after the second by 10.
            const f32 gap = (style.m_fBoxWidth - (penX - x)) / f32(runs);
            // The quads after each gap move by the gaps met so far.
            f32 offset = 0.0f;
            bool inGap = false;
            for (u32 j = lineChar; j <= breakAt; ++j)
            {
                const bool separator = IsTextSeparator(u32(text[j]));
                // The offset grows at the first character after a run, so the separators of the
                // run keep the earlier offset and the extra room opens in front of the next word.
                if (inGap && !separator)
                    offset += gap;
                inGap = separator && j < runStart;
                ShiftQuads(quads, marks[j].m_uQuad, marks[j + 1].m_uQuad, offset);
            }
        }
        newLine(breakAt + 1);
        // The loop's increment then goes on with the character after the break, which is laid out
        // afresh at the start of the new line.
        i = breakAt;
    }
    endLine();
    // Set again for EndText, since the filter may have changed the state's own count.
    state.m_uQuadCount = count;
    if (filter)
        filter->EndText(state);
    return count;
}

bool IsAscii(const qCTStringRef<qChar>& text)
{
    for (qChar c : text)
        if (u8(c) >= 0x80)
            return false;
    return true;
}

// A character without a glyph measures as zero, which agrees with the layout, where it does not
// move the pen.
[[gnu::always_inline]] inline f32 AdvanceOf(const qCFont& font, u32 codePoint)
{
    const qSGlyph* glyph = LayoutGlyph(font, codePoint);
    return glyph ? glyph->m_fXAdvance : 0.0f;
}
} // namespace

bool IsTextSeparator(u32 c)
{
    // Tabs, line feeds and the no-break space U+00A0 are not separators, so a justified line does
    // not break at them.
    return c == 0x20 || (c >= 0x2002 && c <= 0x200B);
}

u32 CountLines(const qCTStringRef<qChar>& utf8)
{
    // Starts at one, so an empty text is one line and "a\n" is two.
    u32 lines = 1;
    for (qChar c : utf8)
        lines += c == '\n';
    return lines;
}

u32 CountLines(const qCTStringRef<qCharW>& wide)
{
    u32 lines = 1;
    for (qCharW c : wide)
        lines += c == u'\n';
    return lines;
}

u32 qCFont::LayoutText(const qCFont& font, qS2dQuad* quads, u32 capacity, u32& quadCount,
                       const qCTStringRef<qChar>& utf8, f32 x, f32 y, const qSTextDrawStyle& style)
{
    // Below 0x80 a byte is its own code point, so the text can be laid out without converting it
    // to UTF-16 first.
    if (IsAscii(utf8))
        return LayoutAsciiText(font, quads, capacity, quadCount, utf8, x, y, style);
    qCTString<qCharW> wide;
    qSUnicode::Utf8ToWide(utf8, qSUnicode::kPolicySkip, nullptr, nullptr, wide);
    quadCount = LayoutUnits(font, quads, capacity, wide.GetData(), wide.GetLength(), x, y, style, wide);
    return quadCount;
}

u32 qCFont::LayoutAsciiText(const qCFont& font, qS2dQuad* quads, u32 capacity, u32& quadCount,
                             const qCTStringRef<qChar>& ascii, f32 x, f32 y, const qSTextDrawStyle& style)
{
    // A filter sees the text as UTF-16 whichever path lays it out.
    qCTString<qCharW> wide;
    // The UTF-16 copy is handed to the filter's BeginText and to nothing else, so without a filter
    // it stays empty.
    if (style.m_pFilter)
        qSUnicode::Utf8ToWide(ascii, qSUnicode::kPolicySkip, nullptr, nullptr, wide);
    // Read as unsigned bytes, so a code is the byte value without sign extension.
    quadCount = LayoutUnits(font, quads, capacity, reinterpret_cast<const u8*>(ascii.GetData()), ascii.GetLength(), x, y,
                            style, wide);
    return quadCount;
}

u32 qCFont::LayoutText(const qCFont& font, qS2dQuad* quads, u32 capacity, u32& quadCount,
                       const qCTStringRef<qCharW>& wide, f32 x, f32 y, const qSTextDrawStyle& style)
{
    quadCount = LayoutUnits(font, quads, capacity, wide.GetData(), wide.GetLength(), x, y, style, wide);
    return quadCount;
}

u32 qCFont::LayoutText(const qCFont& font, qCTVector<qS2dQuad>& quads, u32& quadCount,
                       const qCTStringRef<qChar>& utf8, f32 x, f32 y, const qSTextDrawStyle& style)
{
    // One quad per byte is enough, because a character takes at least one byte and places at most
    // one quad. The vector only grows, so its entries past quadCount may be left from earlier
    // calls.
    if (quads.GetCount() < utf8.GetLength())
        quads.Resize(utf8.GetLength());
    return LayoutText(font, quads.GetData(), quads.GetCount(), quadCount, utf8, x, y, style);
}

void qCFont::BuildTextMesh(const qCFont& font, qSTriangleMesh& mesh, const qCTStringRef<qChar>& utf8,
                           const qSTextDrawStyle& style)
{
    // One scratch for every build: text meshes are built on the main thread only.
    static qCTVector<qS2dQuad> quads;
    mesh.Clear();
    u32 count = 0;
    LayoutText(font, quads, count, utf8, 0.0f, 0.0f, style);
    for (u32 i = 0; i < count; ++i)
    {
        const qS2dQuad& q = quads[i];
        // The indices are relative to the vertices already in the mesh, so this must be read
        // before the quad's own four are added: 0 for the first quad, 4 for the second.
        const u32 first = mesh.GetNbVertices();
        qSTriangle* t = mesh.AddTriangles(2);
        // With y negated below, both triangles run counter-clockwise seen from +z, the side the
        // normals point to. Vertices 0 and 2 are the shared diagonal.
        t[0] = qSTriangle{first + 0, first + 2, first + 1};
        t[1] = qSTriangle{first + 2, first + 0, first + 3};
        qSVertex* v = mesh.AddVertices(4);
        const f32 xs[4] = {q.m_vPosition0.m_fX, q.m_vPosition1.m_fX, q.m_vPosition1.m_fX, q.m_vPosition0.m_fX};
        const f32 ys[4] = {q.m_vPosition0.m_fY, q.m_vPosition0.m_fY, q.m_vPosition1.m_fY, q.m_vPosition1.m_fY};
        for (u32 c = 0; c < 4; ++c)
        {
            // The layout's y grows downwards and the mesh's upwards, hence the sign.
            v[c].m_v3Position = qCVec3(xs[c], -ys[c], 0.0f);
            v[c].m_v3Normal = qCVec3(0.0f, 0.0f, 1.0f);
            v[c].m_v2TexCoord = q.m_avTexCoords[c];
            v[c].m_cColor = style.m_cColor;
        }
    }
}

void qCFont::MeasureText(qCVec2& size, const qCFont& font, const char* utf8, f32 scale, u32 maxChars,
                         f32* lastLineWidth, qITextDrawRectModifier* filter)
{
    f32 widest = 0.0f;
    f32 line = 0.0f;
    u32 lines = 1;
    u32 considered = 0;
    u32 state = qSUnicode::kAccept;
    u32 codePoint = 0;
    // A null text measures like an empty one: no width and the height of one line. maxChars counts
    // characters the filter accepts, line feeds and carriage returns included, not bytes.
    for (const char* p = utf8 ? utf8 : ""; *p && considered < maxChars; ++p)
    {
        // A byte below 0x80 between sequences is its own code point.
        if (state == qSUnicode::kAccept && u8(*p) < 0x80)
            codePoint = u8(*p);
        else
        {
            state = qSUnicode::DecodeStep(state, codePoint, u8(*p));
            // A malformed sequence ends the measuring, and the result covers the text before it.
            if (state == qSUnicode::kReject)
                break;
            if (state != qSUnicode::kAccept)
                continue;
        }
        if (filter && !filter->AcceptMeasureChar(codePoint))
            continue;
        ++considered;
        if (codePoint == '\n')
        {
            widest = std::max(widest, line);
            line = 0.0f;
            ++lines;
        }
        else if (codePoint != '\r')
            line += AdvanceOf(font, codePoint);
    }
    // The last line has no line feed to close it, so it is compared here.
    widest = std::max(widest, line);
    size = qCVec2(widest * scale, f32(font.GetLineHeight()) * scale * f32(lines));
    if (lastLineWidth)
        *lastLineWidth = line * scale;
}

void qCFont::MeasureText(qCVec2& size, const qCFont& font, const qCharW* wide, f32 scale, u32 maxChars,
                         f32* lastLineWidth, qITextDrawRectModifier* filter)
{
    static const qCharW kEmpty[1] = {0};
    f32 widest = 0.0f;
    f32 line = 0.0f;
    // Lines are counted where they end, at a line feed or at the terminating zero, so "a\nb" gives
    // 2.
    u32 lineEnds = 0;
    u32 considered = 0;
    for (const qCharW* p = wide ? wide : kEmpty; considered < maxChars; ++p)
    {
        const u32 c = *p;
        // The terminating zero is kept from the filter: refusing it would carry the loop past the
        // end of the string.
        if (c != 0 && filter && !filter->AcceptMeasureChar(c))
            continue;
        ++considered;
        if (c == 0 || c == '\n')
        {
            widest = std::max(widest, line);
            line = 0.0f;
            ++lineEnds;
            if (c == 0)
                break;
        }
        else if (c != '\r')
            line += AdvanceOf(font, c);
    }
    widest = std::max(widest, line);
    size = qCVec2(widest * scale, f32(font.GetLineHeight()) * scale * f32(lineEnds));
    if (lastLineWidth)
        *lastLineWidth = line * scale;
}

qCVec2 qCFont::MeasureText(const qCFont& font, const char* utf8, f32 scale, u32 maxChars)
{
    qCVec2 size;
    f32 last = 0.0f;
    MeasureText(size, font, utf8, scale, maxChars, &last, nullptr);
    // The width returned is that of the last line, the height that of the whole text: "abc\nd"
    // gives the width of d and two lines of height.
    return qCVec2(last, size.m_fY);
}

qCVec2 qCFont::MeasureText(const qCFont& font, const qCharW* wide, f32 scale, u32 maxChars)
{
    qCVec2 size;
    f32 last = 0.0f;
    MeasureText(size, font, wide, scale, maxChars, &last, nullptr);
    return qCVec2(last, size.m_fY);
}

f32 qCFont::GetTextWidth(const char* utf8, f32 scale) const
{
    return MeasureTextWidth(*this, utf8, scale);
}

f32 MeasureTextWidth(const qCFont& font, const char* utf8, f32 scale)
{
    f32 width = 0.0f;
    u32 state = qSUnicode::kAccept;
    u32 codePoint = 0;
    for (const char* p = utf8 ? utf8 : ""; *p; ++p)
    {
        state = qSUnicode::DecodeStep(state, codePoint, u8(*p));
        if (state == qSUnicode::kReject)
            break;
        // Line feeds are looked up like other characters, so the parts of a text with several
        // lines add up to one width.
        if (state == qSUnicode::kAccept)
            width += AdvanceOf(font, codePoint);
    }
    return width * scale;
}

const qCTString<>& qCFont::WrapText(qCTString<>& out, const qCFont& font, const qCTString<>& utf8,
                                    qCTString<qCharW>& work, f32 maxWidth, f32 scale, qITextDrawRectModifier* filter)
{
    qCVec2 size;
    MeasureText(size, font, utf8.CStr(), scale, 0xFFFFFFFFu, nullptr, filter);
    // The width is truncated first, so a line of 100.7 still counts as fitting 100. In that case
    // the caller gets back a reference to its own text, with out and work untouched; otherwise the
    // reference is to out.
    if (!(maxWidth < std::trunc(size.m_fX)))
        return utf8;
    work.Clear();
    qSUnicode::Utf8ToWide(utf8, qSUnicode::kPolicySkip, nullptr, nullptr, work);
    qCTString<qCharW> wrapped;
    WrapLines(font, work, wrapped, maxWidth, scale);
    out.Clear();
    qSUnicode::WideToUtf8(out, wrapped);
    return out;
}

void qCFont::WrapLines(const qCFont& font, const qCTStringRef<qCharW>& text, qCTString<qCharW>& out, f32 maxWidth,
                       f32 size)
{
    qCTString<qCharW> word;
    f32 wordWidth = 0.0f;
    f32 lineWidth = 0.0f;
    for (qCharW unit : text)
    {
        const u32 c = unit;
        const qSGlyph* glyph = font.FindGlyph(c);
        const f32 advance = glyph ? glyph->m_fXAdvance * size : 0.0f;
        if (c == '\n' || c == ' ')
        {
            // out holds the finished words and lineWidth their width on the current line, while
            // word is still pending. A space is added without a width check, so only a visible
            // character can force a break.
            out.Append(word);
            out.AppendChar(qCharW(c));
            lineWidth = c == ' ' ? lineWidth + wordWidth + advance : 0.0f;
            word.Clear();
            wordWidth = 0.0f;
        }
        else if (lineWidth + wordWidth + advance <= maxWidth)
        {
            word.AppendChar(unit);
            wordWidth += advance;
        }
        else if (lineWidth != 0.0f)
        {
            // The word moves to a line of its own, in place of the space before it.
            if (out.EndsWith(qCharW(' ')))
                out.SetCharAt(out.GetLength() - 1, u'\n');
            else
                out.AppendChar(u'\n');
            word.AppendChar(unit);
            wordWidth += advance;
            lineWidth = 0.0f;
        }
        else
        {
            // A word wider than the line breaks before the character.
            out.Append(word);
            out.AppendChar(u'\n');
            word.Clear();
            word.AppendChar(unit);
            wordWidth = advance;
        }
    }
    // The last word has no space or line feed after it to flush it.
    out.Append(word);
}

void qCFont::ComputeTextPosition(const qCTString<>& text, f32 left, f32 top, f32 right, f32 bottom,
                                 const qCFont& font, const qSTextDrawStyle& style, qCVec2& position)
{
    position.m_fX = left;
    if (style.m_eVerticalAlign == 0)
    {
        position.m_fY = top;
        return;
    }
    f32 height = 0.0f;
    if (style.m_bJustify)
    {
        qCTString<> wrapped;
        qCTString<qCharW> work;
        // The result refers either to text or to wrapped, so wrapped has to stay alive until the
        // measuring is done.
        const qCTString<>& lines = WrapText(wrapped, font, text, work, right - left, style.m_fSize, style.m_pFilter);
        qCVec2 size;
        MeasureText(size, font, lines.CStr(), style.m_fSize, 0xFFFFFFFFu, nullptr, style.m_pFilter);
        height = size.m_fY;
    }
    else if (style.m_bExactHeight)
    {
        qCVec2 size;
        MeasureText(size, font, text.CStr(), style.m_fSize, 0xFFFFFFFFu, nullptr, style.m_pFilter);
        height = size.m_fY;
    }
    else
        height = f32(font.GetLineHeight()) * style.m_fSize * f32(CountLines(text));
    // Used for bottom alignment. With a line height of 32, a base of 26 and size 1 it is -6, so a
    // single line in a box ending at 100 starts at 100 - 32 + 6 = 74, and 74 + 26 is the bottom
    // edge again.
    f32 baseline = (f32(font.GetBase()) - f32(font.GetLineHeight())) * style.m_fSize;
    if (top >= bottom)
    {
        // A box whose y grows upwards.
        height = -height;
        baseline = -baseline;
    }
    if (style.m_eVerticalAlign == 1)
        position.m_fY = (bottom - top - height) * 0.5f + top;
    else
        position.m_fY = bottom - height - baseline;
}

qCVec2 qCFont::ComputeAlignedTextPosition(const qCFont& font, f32 left, f32 top, f32 right, f32 bottom,
                                          const qCTString<>& utf8, const qSTextDrawStyle& style)
{
    f32 width = 0.0f;
    f32 height = 0.0f;
    u32 horizontal = style.m_eHorizontalAlign;
    const u32 vertical = style.m_eVerticalAlign;
    if (style.m_bJustify)
    {
        // Wrapped text fills the box's width: only its height places it.
        horizontal = 0;
        if (vertical != 0)
        {
            qCTString<> wrapped;
            qCTString<qCharW> work;
            const qCTString<>& lines = WrapText(wrapped, font, utf8, work, right - left, style.m_fSize, style.m_pFilter);
            qCVec2 size;
            MeasureText(size, font, lines.CStr(), style.m_fSize, 0xFFFFFFFFu, nullptr, style.m_pFilter);
            height = size.m_fY;
        }
    }
    else if (horizontal != 0)
    {
        qCVec2 size;
        MeasureText(size, font, utf8.CStr(), style.m_fSize, 0xFFFFFFFFu, nullptr, style.m_pFilter);
        width = size.m_fX;
        height = size.m_fY;
    }
    else if (vertical != 0)
        height = f32(font.GetLineHeight()) * f32(CountLines(utf8)) * style.m_fSize;

    qCVec2 position(left, top);
    // In a box from 0 to 200 a text 80 wide starts at 60 when centred and at 120 when right
    // aligned. The width is that of the widest line, so the text is placed as one block.
    if (horizontal == 1)
        position.m_fX = (right - left - width) * 0.5f + left;
    else if (horizontal != 0)
        position.m_fX = right - width;
    if (vertical == 1)
        position.m_fY = (bottom - top - height) * 0.5f + top;
    else if (vertical != 0)
        position.m_fY = bottom - height - (f32(font.GetBase()) - f32(font.GetLineHeight())) * style.m_fSize;
    return position;
}

qCVec2 qCFont::ComputeTextPositionWide(const qCFont& font, f32 left, f32 top, f32 right, f32 bottom,
                                       const qCTString<qCharW>& wide, const qSTextDrawStyle& style)
{
    qCVec2 position(left, top);
    if (style.m_eVerticalAlign == 0)
        return position;
    f32 height = 0.0f;
    if (style.m_bJustify)
    {
        qCTString<qCharW> wrapped;
        // Wraps without first measuring whether the text fits, unlike WrapText; a text that fits
        // comes out without added breaks.
        WrapLines(font, wide, wrapped, right - left, style.m_fSize);
        qCVec2 size;
        MeasureText(size, font, wrapped.CStr(), style.m_fSize, 0xFFFFFFFFu, nullptr, style.m_pFilter);
        height = size.m_fY;
    }
    else if (style.m_bExactHeight)
    {
        qCVec2 size;
        MeasureText(size, font, wide.CStr(), style.m_fSize, 0xFFFFFFFFu, nullptr, style.m_pFilter);
        height = size.m_fY;
    }
    else
        height = f32(font.GetLineHeight()) * f32(CountLines(wide)) * style.m_fSize;
    f32 baseline = (f32(font.GetBase()) - f32(font.GetLineHeight())) * style.m_fSize;
    if (top >= bottom)
    {
        // A box whose y grows upwards.
        height = -height;
        baseline = -baseline;
    }
    if (style.m_eVerticalAlign == 1)
        position.m_fY = (bottom - top - height) * 0.5f + top;
    else
        position.m_fY = bottom - height - baseline;
    return position;
}

u32 CountFittingChars(const qCFont& font, f32& width, const qCTStringRef<qChar>& utf8)
{
    if (width < 1.0f)
    {
        width = 0.0f;
        return 0;
    }
    const f32 scale = font.GetData().m_fScale;
    f32 used = 0.0f;
    u32 fitting = 0;
    u32 state = qSUnicode::kAccept;
    u32 codePoint = 0;
    for (qChar c : utf8)
    {
        state = qSUnicode::DecodeStep(state, codePoint, u8(c));
        if (state == qSUnicode::kReject || (state == qSUnicode::kAccept && codePoint == '\n'))
            break;
        if (state != qSUnicode::kAccept)
            continue;
        const f32 advance = AdvanceOf(font, codePoint) * scale;
        // Tested before adding, so the width handed back never exceeds the one given: with 25 to
        // fill and 10 per character, two fit and width becomes 20.
        if (used + advance > width)
            break;
        used += advance;
        ++fitting;
    }
    width = used;
    return fitting;
}

void TruncateWithEllipsis(const qCFont& font, qCTString<>& out, const qCTStringRef<qChar>& utf8, f32 maxWidth)
{
    const f32 scale = font.GetData().m_fScale;
    const qCTString<> text(utf8);
    if (MeasureTextWidth(font, text.CStr(), scale) <= maxWidth)
    {
        out = text;
        return;
    }
    // The room can be negative when the dots alone are too wide. CountFittingChars then returns 0
    // and the result is just the dots. With a limit of 100, dots of 30 and 10 per character, seven
    // characters are kept.
    f32 room = maxWidth - MeasureTextWidth(font, "...", scale);
    const u32 fitting = CountFittingChars(font, room, text);
    out.Clear();
    // The count is in characters, so it is turned into bytes to keep from cutting a UTF-8 sequence
    // in half.
    out.Append(qCTStringRef<>(text.GetData(), qSUnicode::GetCharsByteLength(text.CStr(), fitting)));
    out.Append("..."_qs);
}
