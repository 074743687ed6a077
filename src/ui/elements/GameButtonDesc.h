// The game button's look and its description: the style holds the per-state backgrounds,
// animations, colours, sounds, actions, overlay and text placement and a text style; the
// description holds the mode, the text, the per-state overlays and an embedded style, and builds
// and lays out the button from the chosen style (a live shared one of its style name, else its own).
#pragma once

#include "audio_video/audio/SoundDesc.h"
#include "render/Texture.h"
#include "resources/LocalSentence.h"
#include "ui/elements/ElemCoord.h"
#include "ui/elements/ElementDesc.h"
#include "ui/elements/SentenceListener.h"
#include "ui/elements/ElementStyle.h"
#include "ui/elements/GameButton.h"


class qCUIGameButtonStyle : public qI2dElementStyle
{
    Q_META_CLASS(qCUIGameButtonStyle, 0x0F447CC0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr u32 kStates = qSUIGameButtonState::Count;

    qCUIGameButtonStyle();
    // Deletes the actions.
    ~qCUIGameButtonStyle() override;
    qCUIGameButtonStyle(const qCUIGameButtonStyle&) = delete;
    qCUIGameButtonStyle& operator=(const qCUIGameButtonStyle&) = delete;

    bool Serialize(qISerializer& s) override;
    void LoadResources() override;
    void UnloadResources() override;

    qCTextureRef m_aoBackground[kStates];
    qCUIGameButtonStateAnim m_aoStateAnims[kStates];
    qCColor m_acBackground[kStates];
    qCColor m_acText[kStates];
    qCSoundDesc m_oActivateSound;
    qCSoundDesc m_oRefusedSound;
    qCSoundDesc m_oHoverSound;
    qCTVector<qIUIGameButtonAction*> m_vActions;
    qC2dElemCoord m_oOverlayPosition;
    qC2dElemCoord m_oOverlaySize;
    qC2dElemCoord m_oTextPosition;
    qC2dElemCoord m_oTextSize;
    qCTextStyle m_oTextStyle;
};

class qCUIGameButtonDesc : public qC2dElementDesc
{
    Q_META_CLASS(qCUIGameButtonDesc, 0x0F447CB6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;
    static constexpr u32 kStates = qSUIGameButtonState::Count;

    qCUIGameButtonDesc();

    bool Serialize(qISerializer& s) override;
    // Buttons once derived from the navigable description: that stored base stands for the
    // element description it derived from.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void LoadResources() override;
    void UnloadResources() override;
    // The chosen style's Standard background, width over height; 1 without one.
    f32 GetAspectRatio() const override;
    const qIMetaClass* GetStyleClass() const override { return qCUIGameButtonStyle::s_pMetaClass; }
    qI2dElementStyle* GetOwnStyle() override { return &m_oStyle; }
    // The chosen style's Standard background (a sprite sheet's loop cell), the first overlay,
    // outlines of an explicit overlay or text box, and the text sized as the button sizes it.
    void DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void* unused,
                           qCImRenderer& renderer) override;
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;
    // A sprite sheet's side follows one cell's proportions.
    i32 GetWidthFromHeight(const qSUIRect& parent, i32 height) const override;
    i32 GetHeightFromWidth(const qSUIRect& parent, i32 width) const override;
    void ApplyLayout(const qSUIRect& root) override;

    const qCUIGameButtonStyle& GetButtonStyle() const;
    // The raw text while the sentence has no index, else the sentence's text.
    qCTString<> GetDisplayText() const;

    i32 m_iMode = qSUIGameButtonMode::Push;
    qCUIGameButtonStyle m_oStyle;
    qCLocalSentence m_oText;
    qCTString<> m_sRawText;
    qCTextureRef m_aoOverlay[kStates];
    qCColor m_acOverlay[kStates];
    bool m_bListenToNavigable = true;

private:
    static void OnTextChanged(void* self, qIResource* text, u32 event);

    qCUiSentenceListener m_oListener;
};
