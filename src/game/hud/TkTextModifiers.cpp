/*
 * Works in two passes. While a label is laid out, ModifyQuad turns each layout state into a glyph
 * for ModifyGlyph, which blanks, colours or reserves quads and records the icons; PostDraw then
 * draws the records and clears them. Skipping and colouring last from one glyph to the next, so
 * glyphs must arrive in text order.
 */
#include "game/hud/TkTextModifiers.h"

#include "game/menus/TkInputIcons.h"
#include "game_objects/GameInputAtlas.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILabel.h"

namespace
{
bool IsKeyboardMode()
{
    const qCGameInputAtlasManager* manager = qCGameInputAtlasManager::GetInstance();
    return manager && manager->IsKeyboardMode();
}

// White with zero alpha: the quad keeps its place but shows nothing.
void ClearLook(qS2dQuad& quad)
{
    for (qCVec2& uv : quad.m_avTexCoords)
        uv = qCVec2(0.0f, 0.0f);
    for (qCColor& colour : quad.m_aColors)
        colour = qCColor(1.0f, 1.0f, 1.0f, 0.0f);
}
} // namespace

void qCTkTextDrawRectModifier::ModifyGlyph(const SGlyph& glyph, qS2dQuad& quad)
{
    // After ten icons every further glyph keeps the quad the layout gave it, until ClearIcons.
    if (m_uIconCount >= kMaxIcons)
        return;
    const u32 n = IconNumberOfCharacter(glyph.m_uChar);
    // With a pad the four left-stick directions written in a row show as one stick icon.
    if (m_bSkipping)
    {
        // Ending the skip before the tests below lets the last direction itself take the icon's
        // room; up and whatever stands between are dropped.
        if (n == qSTkInputIcons::kLeftStickRight)
            m_bSkipping = false;
    }
    else if (n == qSTkInputIcons::kLeftStickUp && !IsKeyboardMode())
        m_bSkipping = true;

    const bool icon = n <= qSTkInputIcons::kLastInputIcon;
    const bool colourSwitch = n >= qSTkInputIcons::kFirstColourSwitch && n < qSTkInputIcons::kNone;
    if (icon)
        m_auIcons[m_uIconCount] = n;
    else if (colourSwitch)
    {
        // Any switch flips the colouring, so the second one ends a coloured run whatever its
        // number.
        m_bColored = !m_bColored;
        if (m_pColours)
            m_cColor = m_pColours[n - qSTkInputIcons::kFirstColourSwitch];
    }

    if (glyph.m_uChar == kInvisibleChar || m_bSkipping || colourSwitch)
    {
        // No room and nothing shown; it is not coloured either, so that it stays invisible.
        ClearLook(quad);
        // Takes back the pen's move: a line height of 20 and a fraction of 0.3 give 6.
        quad.m_vPosition1.m_fX -= glyph.m_fSize * glyph.m_fAdvance;
        return;
    }
    if (icon)
    {
        ClearLook(quad);
        // The room is a square: a line height of 20 at scale 1.5 gives sides of 30, from the top
        // of the line.
        const f32 half = glyph.m_fSize * glyph.m_fScale * 0.5f;
        quad.m_vPosition0.m_fY = glyph.m_fLineTop;
        quad.m_vPosition1.m_fX = quad.m_vPosition0.m_fX + 2.0f * half;
        quad.m_vPosition1.m_fY = glyph.m_fLineTop + 2.0f * half;
        m_aQuads[m_uIconCount] = quad;
        m_aiIconValues[m_uIconCount] = glyph.m_iValue;
        // Counted last, since the count is the index for all three arrays; a number written for a
        // skipped direction is simply overwritten.
        ++m_uIconCount;
        return;
    }
    if (m_bColored)
        for (qCColor& colour : quad.m_aColors)
            colour = m_cColor;
}

void qCTkTextDrawRectModifier::ModifyQuad(qSTextLayoutState& state, qS2dQuad& quad)
{
    SGlyph glyph;
    // Past the 16-bit range nothing is reserved (and 0 would read as an icon).
    glyph.m_uChar = state.m_uChar > 0xFFFFu ? u16(0xFFFFu) : u16(state.m_uChar);
    glyph.m_fScale = state.m_fSize;
    glyph.m_fSize = state.m_fLineHeight;
    // The advance as a fraction of the size, so that size x advance is the pen's move.
    glyph.m_fAdvance = state.m_fLineHeight > 0.0f ? state.m_fAdvance * state.m_fSize / state.m_fLineHeight : 0.0f;
    // The opacity the icon is drawn at: the layout draws every glyph whole.
    glyph.m_iValue = 1;
    glyph.m_fLineTop = state.m_fPenY;
    ModifyGlyph(glyph, quad);
}

void qCTkTextPostDrawer::PostDraw(qC2dDrawer& drawer, qCTkTextDrawRectModifier& modifier)
{
    if (!m_bHasRootState)
        return;
    const bool keyboard = IsKeyboardMode();
    for (u32 i = 0; m_pDisplay && i < modifier.GetIconCount(); ++i)
    {
        const qS2dQuad& room = modifier.GetIconQuad(i);
        const u32 icon = modifier.GetIcon(i);
        if (icon == qSTkInputIcons::kRightStick && keyboard)
        {
            if (!m_pMousePicture || !m_pMousePicture->m_oTexture.Get())
                continue;
            // A fresh quad, because the recorded one had its texture coordinates and colours
            // cleared; only its corners are of use.
            qS2dQuad picture;
            picture.m_vPosition0 = room.m_vPosition0;
            picture.m_vPosition1 = room.m_vPosition1;
            for (qCColor& colour : picture.m_aColors)
                colour = m_pMousePicture->m_cColor;
            drawer.DrawBatch(m_pMousePicture->m_oTexture, &picture, 1, true);
            continue;
        }
        const qCTString<> input = InputNameOfIconNumber(icon);
        m_pDisplay->DrawAction(drawer, room.m_vPosition0, room.m_vPosition1, qCTStringRef<qChar>(input),
                               f32(modifier.GetIconValue(i)));
    }
    // Frees the ten places for the next text.
    modifier.ClearIcons();
}

void qCTkTextPostDrawer::PostDraw(qC2dDrawer& drawer, qITextDrawRectModifier* modifier)
{
    // A modifier of another kind, or none, draws nothing.
    if (auto* own = dynamic_cast<qCTkTextDrawRectModifier*>(modifier))
        PostDraw(drawer, *own);
}
