// The game's text draw modifiers: the modifier turns the reserved characters of a text (input
// icons, colour switches, the invisible character 172) into room for an icon or into nothing while
// a label lays the text out, and remembers where each icon goes; the post drawer then draws each
// remembered icon with the game's input display. Their owner (the HUD, a menu) tells them the
// colours the switches select, the input display and mouse picture to draw with, and whether a
// root game state runs.
#pragma once

#include "kernel/color/Color.h"
#include "render/TextLayout.h"
#include "ui/toolkit/UILabel.h"

class qC2dDrawer;
class qCUIGameInputDisplay;
class qCUIPicture;
class qCUiDrawer;

class qCTkTextDrawRectModifier : public qITextDrawRectModifier
{
public:
    static constexpr u32 kMaxIcons = 10;
    static constexpr u32 kInvisibleChar = 172;

    // What the layout knows of a glyph: its character, scale, pixel size, advance, a value handed
    // on to the input display (the opacity its icon is drawn at), and the top of its line.
    struct SGlyph
    {
        u16 m_uChar = 0;
        f32 m_fScale = 1.0f;
        f32 m_fSize = 0.0f;
        f32 m_fAdvance = 0.0f;
        i32 m_iValue = 0;
        f32 m_fLineTop = 0.0f;
    };

    qCTkTextDrawRectModifier() = default;
    qCTkTextDrawRectModifier(const qCTkTextDrawRectModifier&) = default;
    qCTkTextDrawRectModifier& operator=(const qCTkTextDrawRectModifier&) = default;

    void ModifyGlyph(const SGlyph& glyph, qS2dQuad& quad);
    // The layout's hook: the state's character, scale, line height, advance and pen line.
    void ModifyQuad(qSTextLayoutState& state, qS2dQuad& quad) override;

    // The five colours the switches select (null: the owner's screen is not loaded, and a switch
    // toggles the colouring without changing the colour).
    void SetColours(const qCColor* colours) { m_pColours = colours; }
    void ClearIcons() { m_uIconCount = 0; }

    u32 GetIconCount() const { return m_uIconCount; }
    u32 GetIcon(u32 i) const { return m_auIcons[i]; }
    const qS2dQuad& GetIconQuad(u32 i) const { return m_aQuads[i]; }
    i32 GetIconValue(u32 i) const { return m_aiIconValues[i]; }
    bool IsColored() const { return m_bColored; }
    bool IsSkipping() const { return m_bSkipping; }
    const qCColor& GetColor() const { return m_cColor; }

private:
    u32 m_auIcons[kMaxIcons] = {};
    // Copies of the icons' quads as laid out: the layout's quads may move once it has them.
    qS2dQuad m_aQuads[kMaxIcons];
    u32 m_uIconCount = 0;
    i32 m_aiIconValues[kMaxIcons] = {};
    bool m_bSkipping = false;
    bool m_bColored = false;
    qCColor m_cColor = {1.0f, 1.0f, 1.0f, 1.0f};
    const qCColor* m_pColours = nullptr;
};

class qCTkTextPostDrawer : public qITextPostDrawer
{
public:
    // Draws each remembered icon over its room and forgets them; nothing (the record kept) without
    // a root game state. Without the input display nothing is drawn, but the record is cleared.
    void PostDraw(qC2dDrawer& drawer, qCTkTextDrawRectModifier& modifier);
    // The label hook: the same when the label's modifier is the game's.
    void PostDraw(qC2dDrawer& drawer, qITextDrawRectModifier* modifier) override;

    void SetHasRootState(bool has) { m_bHasRootState = has; }
    // The input display (whose style the icons take) and the mouse picture; null while the owner's
    // screen is not loaded.
    void SetDisplays(qCUIGameInputDisplay* display, qCUIPicture* mousePicture)
    {
        m_pDisplay = display;
        m_pMousePicture = mousePicture;
    }

private:
    bool m_bHasRootState = false;
    qCUIGameInputDisplay* m_pDisplay = nullptr;
    qCUIPicture* m_pMousePicture = nullptr;
};
