// A small font for tool UI tests and fuzzing, made in code.
#pragma once

#include "render/Font.h"

// Line height 16; every glyph of "a" to "z", space and "A" to "Z" advances 10.
inline void MakeTestUiFont(qCFont& font)
{
    qSFontData& data = font.m_oData;
    data.Reset();
    data.m_uLineHeight = 16;
    data.m_uBase = 13;
    data.m_vCodeIndex.Resize(128);
    for (i32& entry : data.m_vCodeIndex)
        entry = -1;
    for (u32 code = 32; code < 128; ++code)
    {
        if (code != ' ' && !(code >= 'a' && code <= 'z') && !(code >= 'A' && code <= 'Z'))
            continue;
        data.m_vCodeIndex[code] = i32(data.m_vGlyphs.GetCount());
        qSGlyph& g = *data.m_vGlyphs.AppendDefault();
        g.m_fWidth = 8;
        g.m_fHeight = 12;
        g.m_fXAdvance = 10;
    }
    data.ComputeBounds();
}
