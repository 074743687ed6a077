// Styles: named, shareable looks of 2D elements (how a text is set, how a split picture is cut and
// tinted, how a scroll bar is drawn). Every description embeds a style of the kind it needs and
// may name a shared one; a live shared style of that name and class wins. Style game objects make
// their styles live by adding them to the style manager while they are in a scene.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"
#include "render/Font.h"
#include "render/Texture.h"
#include "ui/elements/ElemCoord.h"
#include "ui/elements/NamedRegistry.h"

class qI2dElementStyle : public qISerializable
{
    Q_META_CLASS(qI2dElementStyle, 0x00C14E35u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // Resolves / releases the style's resources; nothing here.
    virtual void LoadResources() {}
    virtual void UnloadResources() {}

    // Not stored: the carrying game object gives its own name.
    qCTString<> m_sName;
};

// The live styles in registration order; it owns none.
class qC2dElementStyleMgr
{
public:
    static qC2dElementStyleMgr& Get();

    // The first live style of the class (or one derived from it) with exactly this name; null for
    // none.
    qI2dElementStyle* FindStyle(const qIMetaClass* styleClass, const qCTString<>& name) const;
    void AddStyle(qI2dElementStyle* style) { m_oStyles.Add(style); }
    // The first occurrence.
    void RemoveStyle(qI2dElementStyle* style) { m_oStyles.Remove(style); }
    u32 GetCount() const { return m_oStyles.GetCount(); }

private:
    qCTNamedRegistry<qI2dElementStyle> m_oStyles;
};

enum qETextFitMode : u32
{
    TextFit_None = 0,
    TextFit_GrowToWidth = 1,
    TextFit_ShrinkToWidth = 2,
    TextFit_WrapToBox = 3,
    TextFit_ScaleToWidth = 4,
};

class qCTextStyle : public qI2dElementStyle
{
    Q_META_CLASS(qCTextStyle, 0x0AF82FDAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    bool Serialize(qISerializer& s) override;
    void LoadResources() override;
    void UnloadResources() override;
    // The held font, else the render module's default font.
    qCFont* GetFont() const;

    qCFontRef m_oFont;
    qCColor m_cColor = {1.0f, 1.0f, 1.0f, 1.0f};
    // Glyph height as a fraction of the screen height.
    f32 m_fRelativeHeight = 1.0f / 72.0f;
    bool m_bJustify = false;
    bool m_bUpperCase = false;
    // 0 left, 1 centred, 2 right.
    u32 m_uHorizontalAlign = 1;
    // 0 top, 1 centred, other bottom.
    u32 m_uVerticalAlign = 1;
    u32 m_eFitMode = TextFit_None;
};

// A nine-slice picture.
class qCUISplitPictureStyle : public qI2dElementStyle
{
    Q_META_CLASS(qCUISplitPictureStyle, 0x0B662C3Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    bool Serialize(qISerializer& s) override;
    void LoadResources() override;
    void UnloadResources() override;

    qCTextureRef m_oTexture;
    // Texels of the left and right / top and bottom borders in the texture.
    u32 m_uBorderWidth = 0;
    u32 m_uBorderHeight = 0;
    bool m_bV4Option = true;
    f32 m_fV5Factor = 1.0f;
    // On-screen border size.
    qC2dElemCoord m_oBorderSize;
    // Repetitions of the middle part; 0 derives them from the aspect ratios.
    u32 m_uTilesX = 1;
    u32 m_uTilesY = 1;
    qCColor m_cColor = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A scroll panel's bar, three split pictures.
class qCUISplitScrollBarStyle : public qI2dElementStyle
{
    Q_META_CLASS(qCUISplitScrollBarStyle, 0x0F9F5101u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr u32 kParts = 3;

    qCUISplitScrollBarStyle();
    bool Serialize(qISerializer& s) override;
    void LoadResources() override;
    void UnloadResources() override;

    // 0 horizontal along the bottom edge, 1 vertical along the right edge.
    u32 m_uOrientation = 1;
    qC2dElemCoord m_oBarThickness;
    bool m_bPanelFlagA = false;
    bool m_bPanelFlagB = false;
    f32 m_fPanelValue = 1.0f;
    f32 m_fScrollValue = 0.0f;
    bool m_bV2Option = false;
    qCTextureRef m_aoTexture[kParts];
    qCColor m_acColor[kParts] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    i32 m_aiBorderTexels[kParts][2] = {{1, 1}, {1, 1}, {1, 1}};
    qC2dElemCoord m_aoBorderSize[kParts];
    qC2dElemCoord m_aoPartCoord[kParts];
    f32 m_afPartValue[kParts] = {};
    u32 m_auTiles[kParts][2] = {{1, 1}, {1, 1}, {1, 1}};
    bool m_abPartFlag[kParts] = {};
    bool m_bPanelFlagC = false;
    bool m_bHideBar = false;
};
