// Text layout over a bitmap font: the style a text is drawn with, the filter a caller may hook into
// the layout, and the helpers around measuring (line counts, fitting, ellipsis). The layout, measuring
// and wrapping operations themselves are members of qCFont (Font.h).
#pragma once

#include "kernel/color/Color.h"
#include "render/2dQuad.h"
#include "render/Font.h"

class qITextDrawRectModifier;

struct qSTextDrawStyle
{
    qCColor m_cColor;
    // Scale applied to font pixels.
    f32 m_fSize = 1.0f;
    f32 m_fBoxWidth = 0.0f;
    // 0 left, 1 centre, 2 right.
    u32 m_eHorizontalAlign = 0;
    // 0 top, 1 centre, other bottom.
    u32 m_eVerticalAlign = 0;
    // Breaks lines at separators to fill the box width; also means word-wrapping for positioning.
    bool m_bJustify = false;
    bool m_bExactHeight = false;
    qITextDrawRectModifier* m_pFilter = nullptr;
};

// What the layout shows its filter.
struct qSTextLayoutState
{
    f32 m_fLineHeight = 0.0f;
    f32 m_fSize = 1.0f;
    // xadvance of the last placed glyph.
    f32 m_fLastAdvance = 0.0f;
    // xadvance of the glyph whose quad the filter is adjusting.
    f32 m_fAdvance = 0.0f;
    u32 m_uChar = 0;
    u32 m_uQuadCount = 0;
    u32 m_uLineFeeds = 0;
    qCColor m_cColor;
    f32 m_fStartX = 0.0f;
    f32 m_fPenY = 0.0f;
    // Characters the filter refused, so that quads can be matched to characters.
    u32 m_uRejected = 0;
};

class qITextDrawRectModifier
{
public:
    virtual ~qITextDrawRectModifier() = default;
    // Asked for every character of a layout (state.m_uChar); false skips it.
    virtual bool AcceptLayoutChar(qSTextLayoutState&) { return true; }
    // Asked by the measuring operations.
    virtual bool AcceptMeasureChar(u32) { return true; }
    // May change a quad once written; a change of its width moves the pen as well.
    virtual void ModifyQuad(qSTextLayoutState&, qS2dQuad&) {}
    virtual void BeginText(qSTextLayoutState&, const qCTStringRef<qCharW>&) {}
    virtual void EndText(qSTextLayoutState&) {}
};
// The character filter a text draw or measure may be given.
using qITextFilter = qITextDrawRectModifier;

// Space and U+2002 to U+200B.
bool IsTextSeparator(u32 c);
// 1 + number of '\n'.
u32 CountLines(const qCTStringRef<qChar>& utf8);
u32 CountLines(const qCTStringRef<qCharW>& wide);
// Sum of the advances of every character (no line handling) x scale.
f32 MeasureTextWidth(const qCFont& font, const char* utf8, f32 scale);
// Characters of the first line that fit width (font pixels x the font's scale); width becomes the
// width they take. 0 when width is below 1.
u32 CountFittingChars(const qCFont& font, f32& width, const qCTStringRef<qChar>& utf8);
// out = text when it fits maxWidth, else its longest prefix that fits with "..." after it.
void TruncateWithEllipsis(const qCFont& font, qCTString<>& out, const qCTStringRef<qChar>& utf8, f32 maxWidth);
