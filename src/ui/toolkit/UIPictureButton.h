// A clickable picture with an optional centred caption: highlighted while hovered (or, in the
// focus-driven mode, while focused), it clicks on a press and release over it.
#pragma once

#include "render/Texture.h"
#include "ui/toolkit/UIPressable.h"
#include "ui/toolkit/UIWindow.h"

class qCUIPictureButton : public qCUIWindow
{
    Q_META_CLASS(qCUIPictureButton, 0x167Bu)

public:
    qCUIPictureButton();
    ~qCUIPictureButton() override;

    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;
    void OnMouseLeave() override;
    bool OnActivate(qSUIPoint) override;
    // The highlight or normal picture over the client area.
    void DrawContent(qCUiDrawer& drawer) override;
    // Calls the click delegate at the centre with all buttons released.
    void ClickAtCentre();
    bool IsHighlighted() const;

    qSUIPoint m_oLastPointer;
    qCTDelegate<void(qSUIMouseEvent&)> m_dClick;
    qCUIPressableHelper m_oPress;
    qCTexturePtr m_oPicture;
    qCTexturePtr m_oHighlightPicture;
    f32 m_aPictureRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    f32 m_aHighlightRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    qCColor m_cPicture = {1.0f, 1.0f, 1.0f, 1.0f};
    qCColor m_cHighlight = {1.0f, 1.0f, 1.0f, 1.0f};
    qCColor m_cHighlightText = {1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_fTextScale = 1.0f;
    bool m_bHandCursor = true;
    bool m_bHighlightOnFocus = false;
};
