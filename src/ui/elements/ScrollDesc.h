// Descriptions of a stand-alone scroll bar, of a nine-slice picture and of a scroll panel whose
// children are built inside its scrolled content. The last two carry a style of their own and use
// a live shared style of their style name instead while there is one.
#pragma once

#include "render/Texture.h"
#include "ui/elements/ElementDesc.h"
#include "ui/elements/ElementStyle.h"

class qC2dScrollBarDesc : public qC2dElementDesc
{
    Q_META_CLASS(qC2dScrollBarDesc, 200243872u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    bool Serialize(qISerializer& s) override;
    void LoadResources() override;
    void UnloadResources() override;
    // The background over the element and the bar texture over the bar's share, unturned.
    void DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void* unused,
                           qCImRenderer& renderer) override;
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;

    // Background, bar, third part.
    qCTextureRef m_aoTextures[3];
    // 0 horizontal, 1 vertical.
    i32 m_iOrientation = 1;
    // The bar's share of the bar's length.
    f32 m_fBarFraction = 0.1f;
};

class qCUISplitPictureDesc : public qC2dElementDesc
{
    Q_META_CLASS(qCUISplitPictureDesc, 191245379u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    bool Serialize(qISerializer& s) override;
    void LoadResources() override;
    void UnloadResources() override;
    const qIMetaClass* GetStyleClass() const override { return qCUISplitPictureStyle::s_pMetaClass; }
    qI2dElementStyle* GetOwnStyle() override { return &m_oStyle; }
    // The nine slices: corners at the on-screen border size, edges and centre repeated; nothing
    // without a texture of known size.
    void DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void* unused,
                           qCImRenderer& renderer) override;
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;
    // Also the on-screen border size, which may follow the root's height.
    void ApplyLayout(const qSUIRect& root) override;
    qCUISplitPictureStyle& GetSplitStyle();

    qCUISplitPictureStyle m_oStyle;
};

class qCUIScrollPanelDesc : public qC2dElementDesc
{
    Q_META_CLASS(qCUIScrollPanelDesc, 12617668u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    bool Serialize(qISerializer& s) override;
    void LoadResources() override;
    void UnloadResources() override;
    const qIMetaClass* GetStyleClass() const override { return qCUISplitScrollBarStyle::s_pMetaClass; }
    qI2dElementStyle* GetOwnStyle() override { return &m_oStyle; }
    // The bar's strip outlined in green.
    void DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void* unused,
                           qCImRenderer& renderer) override;
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;
    // The scrolled content.
    qCUIWindow* GetChildrenWindow() const override;
    // Also the bar's thickness and its three parts' looks.
    void ApplyLayout(const qSUIRect& root) override;
    qCUISplitScrollBarStyle& GetBarStyle();

    qCUISplitScrollBarStyle m_oStyle;
};
