// A clickable 2D button: a picture with a hover picture and a localised text over it in its own
// font, colours and zoom. Only a named button clicks and takes part in directional navigation.
#pragma once

#include "kernel/color/Color.h"
#include "render/Font.h"
#include "render/Texture.h"
#include "resources/LocalSentence.h"
#include "ui/elements/ElementDesc.h"
#include "ui/elements/SentenceListener.h"

struct qSUIMouseEvent;

class qC2dButtonDesc : public qC2dElementDesc
{
    Q_META_CLASS(qC2dButtonDesc, 126437327u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;


    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    // Also listens to the sentence's text resource for reloads.
    void LoadResources() override;
    void UnloadResources() override;
    // The picture's width over height; 1 without one.
    f32 GetAspectRatio() const override;
    // The picture's rectangle, upright as the window shows it, and the text over it in its font,
    // else the desktop's default font; nothing without a picture.
    void DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void* unused,
                           qCImRenderer& renderer) override;
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;
    // The text scale follows the window height, the zoom and the font's line height.
    void ApplyLayout(const qSUIRect& root) override;

    // The raw text while the sentence has no index, else the sentence's text.
    qCTString<> GetDisplayText() const;
    const qCFontRef& Ui_GetFont() const { return m_oFont; }
    const qCTextureRef& Ui_GetPic() const { return m_oPicture; }
    const qCTextureRef& Ui_GetPicHover() const { return m_oPictureHover; }
    void Ui_SetFont(const qCResourceRef& ref);
    void Ui_SetPic(const qCResourceRef& ref);
    void Ui_SetPicHover(const qCResourceRef& ref);
    // Resolves the three references again, then lays out again.
    void OnChanged() override;

    qCLocalSentence m_oText;
    qCTString<> m_sTempText;
    qCColor m_oTextColor = {0.0f, 0.0f, 0.0f, 1.0f};
    qCColor m_oTextColorHover = {1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_fTextZoom = 0.9f;
    qCFontRef m_oFont;
    qCColor m_oPictureColor = {1.0f, 1.0f, 1.0f, 1.0f};
    qCColor m_oPictureColorHover = {1.0f, 1.0f, 1.0f, 1.0f};
    qCTextureRef m_oPicture;
    qCTextureRef m_oPictureHover;
    // x, y, width, height as fractions of the texture (reflected as a float rectangle).
    f32 m_oPictureUvs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    f32 m_oPictureUvsHover[4] = {0.0f, 0.0f, 1.0f, 1.0f};

private:
    static void OnTextChanged(void* self, qIResource* text, u32 event);
    static void OnClick(qC2dButtonDesc* self, qSUIMouseEvent& event);
    void ResolveReferences();

    qCUiSentenceListener m_oListener;
};
