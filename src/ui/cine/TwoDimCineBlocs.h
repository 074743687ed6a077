// Cinematic blocs that show a picture or a line of text on screen over their span: placed and
// sized relative to the UI desktop's root window every update, faded in and out at the ends.
#pragma once

#include "game_framework/CineBloc.h"
#include "kernel/color/Color.h"
#include "render/Font.h"
#include "render/Texture.h"
#include "resources/ResourceRef.h"
#include "ui/LocalText.h"

class qCUIWindow;

class qICineBloc2dElement : public qICineBloc
{
    Q_META_CLASS(qICineBloc2dElement, 0x02509193u)

public:
    static constexpr u16 kVersionMinor = 2;

    qICineBloc2dElement() = default;
    // Every stored member; no window.
    qICineBloc2dElement(const qICineBloc2dElement& other);
    qICineBloc2dElement& operator=(const qICineBloc2dElement&) = delete;
    ~qICineBloc2dElement() override;

    // The base, position, duration, fade; sizes and anchors from 1.1 (1.0 stored the centre),
    // the fit flag from 1.2.
    bool Serialize(qISerializer& s) override;
    // Records of "qCCineBloc2dElement" 1.0 are this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    bool HasDuration() const override { return true; }
    f32 GetDuration() const override { return m_fDuration; }
    void SetDuration(f32 duration) override { m_fDuration = duration; }
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;
    // The element's window, a new child of parent.
    virtual qCUIWindow* CreateWindow(qCUIWindow* parent) = 0;
    // The window would start left of its parent.
    virtual void ShrinkToWidth(i32 parentWidth, i32 parentHeight) { (void)parentWidth, (void)parentHeight; }

    // Sizes by the ratios (keeping the aspect on the other axis) and places by the anchors.
    void UpdateLayout();
    // A new window for a changed content, at the old one's opacity.
    void RecreateWindow();
    f32 GetOpacityAt(f32 t) const;
    qCUIWindow* GetWindow() const { return m_pWindow; }
    // 0 for 0, 0.5 for 1, 1 for any other anchor.
    static f32 AnchorFactor(u32 anchor);

    f32 m_fPosX = 0.5f;
    f32 m_fPosY = 0.5f;
    f32 m_fWidthRatio = 0.0f;
    f32 m_fHeightRatio = 0.0f;
    f32 m_fDuration = 2.0f;
    f32 m_fFadeDuration = 0.5f;
    u32 m_eParentAnchorX = 0;
    u32 m_eParentAnchorY = 0;
    u32 m_eWindowAnchorX = 0;
    u32 m_eWindowAnchorY = 0;
    bool m_bFitToParent = true;

protected:
    qCUIWindow* m_pWindow = nullptr;

private:
    void DeleteWindow();
};

class qCCineBloc2dPicture : public qICineBloc2dElement
{
    Q_META_CLASS(qCCineBloc2dPicture, 0x02509471u)

public:
    static constexpr u32 kLoadFlags = 0x2A1;

    qCCineBloc2dPicture() = default;
    qCCineBloc2dPicture(const qCCineBloc2dPicture&) = default;

    // The element, the texture, the zoom.
    bool Serialize(qISerializer& s) override;
    // The texture reference's file name, as stored (sub-folders included).
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Activate() override;
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;

    const qCResourceRef& GetTexRef() const { return m_rrTexture; }
    void SetTexRef(const qCResourceRef& texture);
    f32 GetZoom() const { return m_fZoom; }
    void SetZoom(f32 zoom);
    static void _RegisterMembers(qIMetaClass* meta);

    qCTResourceRef<qCTexture> m_rrTexture;
    f32 m_fZoom = 1.0f;
};

class qCCineBloc2dText : public qICineBloc2dElement
{
    Q_META_CLASS(qCCineBloc2dText, 0x025091A6u)

public:
    static constexpr u16 kVersionMinor = 2;
    static constexpr f32 kMinScale = 0.001f;
    static constexpr f32 kMaxScale = 1000.0f;

    qCCineBloc2dText() = default;
    qCCineBloc2dText(const qCCineBloc2dText&) = default;

    // The element, text, scale, colour; the localised text from 1.1, the font from 1.2.
    bool Serialize(qISerializer& s) override;
    // The literal text.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Activate() override;
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;
    // Scales the text down so that the label fits the parent's width.
    void ShrinkToWidth(i32 parentWidth, i32 parentHeight) override;
    // The sentence of the localised text when one is set, else the literal text.
    const qCTString<>& GetShownText() const;

    f32 m_fTextScale = 1.0f;
    qCTString<> m_sText;
    qCColor m_oTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    qCTResourceRef<qCFont> m_rrFont;
    qCTResourceRef<qCLocalText> m_rrLocalText;
    u32 m_uSentenceIndex = 0;
};
