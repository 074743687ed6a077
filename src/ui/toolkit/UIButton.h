// The two clickable controls: a framed button with an optional square icon and a centred text that
// clicks on a press and release inside it, and a check box (a box picture from the skin beside a
// label) that toggles on a press.
#pragma once

#include "render/Texture.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIPressable.h"

class qCUILabel;
class qCUIPicture;

class qCUIButton : public qCUIWindow
{
    Q_META_CLASS(qCUIButton, 0x167Fu)

public:
    qCUIButton();

    // The text measured with the font (one line high when empty); an icon adds its side + 4.
    void UpdateContent() override;
    void SetText(const qCTString<>& text) override;
    void DrawContent(qCUiDrawer& drawer) override;
    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;
    void OnMouseLeave() override;
    void SetIcon(const qCTexturePtr& icon);
    i32 GetTextAlignH() const { return m_iTextAlignH; }
    void SetTextAlignH(i32 h) { m_iTextAlignH = h; }
    i32 GetTextAlignV() const { return m_iTextAlignV; }
    void SetTextAlignV(i32 v) { m_iTextAlignV = v; }
    void SetTextAlign(i32 h, i32 v)
    {
        m_iTextAlignH = h;
        m_iTextAlignV = v;
    }

    qCUIPressableHelper m_oPressable;
    qCTDelegate<void(qSUIMouseEvent&)> m_dClick;
    qCTexturePtr m_oIcon;
    qCColor m_cIconColor = {1.0f, 1.0f, 1.0f, 1.0f};
    i32 m_iTextAlignH = 1;
    i32 m_iTextAlignV = 1;
};

class qCUICheckBox : public qCUILayoutWindow
{
    Q_META_CLASS(qCUICheckBox, 0x1684u)

public:
    qCUICheckBox();

    // A left press this frame toggles.
    void OnMouseEvent(qSUIMouseEvent& event) override;
    void SetTextColor(const qCColor& colour) override;
    void SetText(const qCTString<>& text) override;

    // Flips between checked and unchecked (the third state becomes checked), then tells the toggle
    // delegate and OnChange; nothing when disabled in the tree.
    void Toggle(const qSUIMouseEvent* event = nullptr);
    // No delegate, no OnChange.
    void SetChecked(bool checked);
    bool IsChecked() const { return m_uChecked == 1; }
    void SetBoxColor(const qCColor& colour);
    // The box shows the skin's checked or unchecked cell; another state the plain white texture.
    void UpdateBox();

    qCTDelegate<void(qSUIMouseEvent&)> m_dToggle;
    u8 m_uChecked = 0;
    bool m_bToggleOnClick = true;
    qCUIPicture* m_pBox = nullptr;
    qCUILabel* m_pLabel = nullptr;
};
