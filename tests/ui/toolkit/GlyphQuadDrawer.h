// A tool UI drawer that places and lays every text out into the glyph quads a render module would
// be handed, and draws nothing: for measuring and fuzzing the text path without a GPU.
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
