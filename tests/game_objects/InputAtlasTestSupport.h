// A keyboard atlas with a glyph for Space, made current in keyboard mode, and an action bound to
// Space alone: what the input displays' drawing tests draw.
#pragma once

#include "game_framework/InputKeys.h"
#include "game_objects/GameInputAtlas.h"

inline void AddSpaceGlyphAction(qCGameInputAtlasManager& atlases, const qCTStringRef<qChar>& action)
{
    qCGameInputAtlas* keyboard = atlases.CreateAtlas();
    qCGameInputAtlas::Glyph glyph{};
    glyph.m_av2Uv[1] = qCVec2(0.5f, 0.0f);
    keyboard->SetGlyph(qSInputKeyCode::Space, glyph);
    atlases.SetKeyboardAtlas(keyboard);
    atlases.SetKeyboardMode(true);
    atlases.Refresh();
    const u32 none = qSKeyBindingEntry::kNoKey;
    const u32 groups[5][4] = {{qSInputKeyCode::Space, none, none, none}, {none, none, none, none}};
    atlases.AddAction(action, groups);
}
