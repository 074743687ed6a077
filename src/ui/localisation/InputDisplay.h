// Input displays: a screen element that shows the keys or pad buttons of a named game action with
// the glyphs of the device in use. The description names the action and the look; the window reads
// the input atlas manager's current state each time it draws.
#pragma once

#include "kernel/color/Color.h"
#include "ui/elements/ElementDesc.h"

class qC2dDrawer;

class qCUIGameInputDisplay : public qCUIWindow
{
    Q_META_CLASS(qCUIGameInputDisplay, 246714180u)

public:
    // The key names' colour and the glyphs' colour together.
    void SetTextColor(const qCColor& colour) override;
    // The action's prompt over the window at its global opacity; nothing without an action or an
    // entry for it.
    void DrawContent(qCUiDrawer& drawer) override;
    // The named action's prompt in this display's style over the rectangle from topLeft to
    // bottomRight, its glyphs' and names' alpha times opacity (text icons draw other actions
    // through one display, at the opacity their text hands on).
    void DrawAction(qC2dDrawer& drawer, const qCVec2& topLeft, const qCVec2& bottomRight,
                    const qCTStringRef<qChar>& action, f32 opacity) const;

    qCTString<> m_sActionName;
    i32 m_iPlayerIndex = -1;
    bool m_bKeyboardGlyphs = false;
    bool m_bPadGlyphs = false;
    // The glyph size as a fraction of the window for one to four keys; the last is also the step
    // between three keys.
    f32 m_afScales[4] = {1.0f, 0.5f, 0.4f, 0.33f};
    qCColor m_cGlyphColor = {1.0f, 1.0f, 1.0f, 1.0f};
    // 0: a key name is fitted to its key.
    f32 m_fNameSize = 0.0f;
    u32 m_uHorizontalAlign = 1;
    u32 m_uVerticalAlign = 1;
};

class qCUIGameInputDisplayDesc : public qC2dElementDesc
{
    Q_META_CLASS(qCUIGameInputDisplayDesc, 208256771u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 7;

    bool Serialize(qISerializer& s) override;
    // The name, else the action name, else the class label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;

    // The two are exclusive: setting one clears the other.
    void SetKeyboardGlyphs(bool on);
    void SetPadGlyphs(bool on);
    bool GetKeyboardGlyphs() const { return m_bKeyboardGlyphs; }
    bool GetPadGlyphs() const { return m_bPadGlyphs; }

    // Whether stored 1.6 data holds only the player index after the style name (the other product
    // line's data, known by its resource root's name).
    static bool IsPlayerIndexForm(const qCTString<>& resourceRoot);

    qCTString<> m_sActionName;
    f32 m_afScales[4] = {1.0f, 0.5f, 0.4f, 0.33f};
    qCColor m_cGlyphColor = {1.0f, 1.0f, 1.0f, 1.0f};
    // A text style for the key names (the base's style name is the element's own).
    qCTString<> m_sTextStyleName;
    i32 m_iPlayerIndex = -1;

private:
    bool m_bKeyboardGlyphs = false;
    bool m_bPadGlyphs = false;
};
