// A tool UI drawer that places and lays every text out into the glyph quads a render module would
// be handed, and draws nothing, and a font made in memory: for measuring and fuzzing the text path
// without a GPU or font files.
#pragma once

#include "render/TextLayout.h"
#include "ui/toolkit/UIDrawer.h"

struct qCGlyphQuadDrawer : qCUiDrawer
{
    void ApplyClip() override {}
    void ApplyTransform() override {}
    void UiDrawText(const qCTString<>& text, const qSUIRect& box, const qCFontPtr& font, const qSTextDrawStyle& style) override
    {
        if (!font || text.IsEmpty())
            return;
        qCVec2 position;
        qCFont::ComputeTextPosition(text, f32(box.m_iX), f32(box.m_iY), f32(box.m_iX + box.m_iWidth),
                                    f32(box.m_iY + box.m_iHeight), *font, style, position);
        m_uLastWritten = 0;
        m_uCount += qCFont::LayoutText(*font, m_vQuads, m_uLastWritten, text, position.m_fX, position.m_fY, style);
        OnTextLaidOut();
    }
    // After each text: m_uLastWritten quads of m_vQuads are its own.
    virtual void OnTextLaidOut() {}

    qCTVector<qS2dQuad> m_vQuads;
    u32 m_uCount = 0;
    u32 m_uLastWritten = 0;
};

// Line height 16 (base 13); a glyph 12 high and width wide for each code below count, advancing by
// advance(code).
template <class Advance>
void MakeGlyphTableFont(qCFont& font, u32 count, f32 width, Advance advance)
{
    qSFontData& data = font.m_oData;
    data.Reset();
    data.m_uLineHeight = 16;
    data.m_uBase = 13;
    data.m_vCodeIndex.Resize(count);
    for (u32 code = 0; code < count; ++code)
    {
        data.m_vCodeIndex[code] = i32(data.m_vGlyphs.GetCount());
        qSGlyph& g = *data.m_vGlyphs.AppendDefault();
        g.m_fWidth = width;
        g.m_fHeight = 12;
        g.m_fXAdvance = advance(code);
    }
    data.ComputeBounds();
}
