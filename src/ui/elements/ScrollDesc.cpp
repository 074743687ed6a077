#include "ui/elements/ScrollDesc.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "ui/elements/PictureDesc.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIScrollPanel.h"

namespace
{
template <class T>
void FillDesc(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
}
void FillScrollBarDesc(qIMetaClass* meta)
{
    FillDesc<qC2dScrollBarDesc>(meta, "Scroll Bar");
}
void FillSplitPictureDesc(qIMetaClass* meta)
{
    FillDesc<qCUISplitPictureDesc>(meta, "2d Split Picture Desc");
}
void FillScrollPanelDesc(qIMetaClass* meta)
{
    FillDesc<qCUIScrollPanelDesc>(meta, "Scroll Panel");
}

u32 StoredMinor(qISerializer& s, u32 typeId, u32 newest)
{
    return s.IsSaving() ? newest : s.GetClassVersion(typeId).m_uMinor;
}

template <class T>
T& StyleOrOwn(qC2dElementDesc& desc, T& own)
{
    qI2dElementStyle* style = desc.GetStyle();
    return style ? *static_cast<T*>(style) : own;
}

// The old three-texture record: a count, then that many references; past the third are dropped.
bool ReadTextureParts(qISerializer& s, qCTextureRef (&textures)[3])
{
    u32 count = 0;
    if (!s.SerializeUInt(count, "Array.Length"))
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        qCTextureRef dropped;
        if (!(i < 3 ? textures[i] : dropped).Serialize(s))
            return false;
    }
    return true;
}
} // namespace

// ------------------------------------------------------------------------------------- scroll bar

bool qC2dScrollBarDesc::Serialize(qISerializer& s)
{
    if (!qC2dElementDesc::Serialize(s))
        return false;
    for (qCTextureRef& texture : m_aoTextures)
        if (!texture.Serialize(s))
            return false;
    if (!s.SerializeInt(m_iOrientation, ""))
        return false;
    return StoredMinor(s, kTypeId, kVersionMinor) < 1 || s.SerializeFloat(m_fBarFraction, "");
}

void qC2dScrollBarDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    for (qCTextureRef& texture : m_aoTextures)
        ResolveUiTexture(texture);
}

void qC2dScrollBarDesc::UnloadResources()
{
    for (qCTextureRef& texture : m_aoTextures)
        texture.Release();
    qC2dElementDesc::UnloadResources();
}

qCUIWindow* qC2dScrollBarDesc::CreateWindow(qCUIWindow* parent)
{
    auto* bar = new qCUIScrollBar();
    if (parent)
        parent->AddChild(bar);
    bar->m_bVertical = m_iOrientation == 1;
    bar->SetPosition(0.0f);
    bar->m_bFixedThumb = true;
    bar->m_fFixedThumb = m_fBarFraction;
    for (u32 i = 0; i < 3; ++i)
        bar->m_aSkinTextures[i] = m_aoTextures[i].GetPointer();
    return bar;
}

// ------------------------------------------------------------------------------------- split picture

qCUISplitPictureStyle& qCUISplitPictureDesc::GetSplitStyle()
{
    return StyleOrOwn(*this, m_oStyle);
}

bool qCUISplitPictureDesc::Serialize(qISerializer& s)
{
    if (!qC2dElementDesc::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, kTypeId, kVersionMinor);
    if (minor >= 3)
    {
        if (!s.SerializeObject(m_oStyle, ""))
            return false;
        if (!s.IsSaving() && minor < 5 && !s.SerializeString(m_sStyleName, ""))
            return false;
    }
    else if (!s.IsSaving())
    {
        // The picture stood inline before it had a style.
        if (minor >= 1)
        {
            if (!s.SerializeString(m_oStyle.m_oTexture.m_sFolder, "") ||
                !s.SerializeString(m_oStyle.m_oTexture.m_sName, ""))
                return false;
            m_oStyle.m_oTexture.UpdateEmpty();
        }
        if (minor >= 2)
        {
            i32 width = 0, height = 0;
            f32 dropped = 0.0f;
            if (!s.SerializeInt(width, "") || !s.SerializeInt(height, "") || !s.SerializeFloat(dropped, "") ||
                !m_oStyle.m_oBorderSize.Serialize(s))
                return false;
            m_oStyle.m_uBorderWidth = u32(width);
            m_oStyle.m_uBorderHeight = u32(height);
        }
    }
    f32 unused = 0.0f;
    return s.SerializeFloat(unused, "");
}

void qCUISplitPictureDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    m_oStyle.LoadResources();
}

void qCUISplitPictureDesc::UnloadResources()
{
    m_oStyle.UnloadResources();
    qC2dElementDesc::UnloadResources();
}

qCUIWindow* qCUISplitPictureDesc::CreateWindow(qCUIWindow* parent)
{
    auto* window = new qCUISplitPicture();
    if (parent)
        parent->AddChild(window);
    window->SetFlag(qCUIWindow::Flag_MouseTarget, false);
    const qCUISplitPictureStyle& style = GetSplitStyle();
    window->m_oTexture = style.m_oTexture.GetPointer();
    if (const qCTexture* texture = GetSizedUiTexture(style.m_oTexture))
    {
        window->m_aSourceA[0] = i32(style.m_uBorderWidth);
        window->m_aSourceA[1] = i32(style.m_uBorderHeight);
        window->m_aSourceB[0] = i32(texture->GetWidth()) - i32(style.m_uBorderWidth);
        window->m_aSourceB[1] = i32(texture->GetHeight()) - i32(style.m_uBorderHeight);
        window->m_aTiles[0] = i32(style.m_uTilesX);
        window->m_aTiles[1] = i32(style.m_uTilesY);
        window->m_cColor = style.m_cColor;
    }
    return window;
}

void qCUISplitPictureDesc::ApplyLayout(const qSUIRect& root)
{
    qC2dElementDesc::ApplyLayout(root);
    auto* window = static_cast<qCUISplitPicture*>(GetWindow());
    if (!window)
        return;
    const qC2dElemCoord& border = GetSplitStyle().m_oBorderSize;
    window->m_aDestBorder[0] = border.PixelX(root.m_iHeight, window->m_iWidth);
    window->m_aDestBorder[1] = border.PixelY(root.m_iHeight, window->m_iHeight);
}

// ------------------------------------------------------------------------------------- scroll panel

qCUISplitScrollBarStyle& qCUIScrollPanelDesc::GetBarStyle()
{
    return StyleOrOwn(*this, m_oStyle);
}

bool qCUIScrollPanelDesc::Serialize(qISerializer& s)
{
    if (!qC2dElementDesc::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, kTypeId, kVersionMinor);
    const bool reading = !s.IsSaving();
    qCTextureRef oldTextures[3];
    i32 oldOrientation = 1;
    qC2dElemCoord oldThickness;
    bool oldFlagC = false, oldHideBar = false;
    if (reading && minor < 5)
    {
        bool droppedBool = false;
        f32 droppedFloat = 0.0f;
        if (!ReadTextureParts(s, oldTextures) || !s.SerializeInt(oldOrientation, "") ||
            !oldThickness.Serialize(s) || !s.SerializeBool(oldFlagC, "") || !s.SerializeBool(oldHideBar, ""))
            return false;
        if (minor >= 1 && (!s.SerializeBool(droppedBool, "") || !s.SerializeFloat(droppedFloat, "")))
            return false;
        if (minor >= 2 && !s.SerializeBool(droppedBool, ""))
            return false;
        if (minor >= 3 && !s.SerializeBool(droppedBool, ""))
            return false;
    }
    if (minor >= 3 && !s.SerializeObject(m_oStyle, ""))
        return false;
    if (reading && minor < 6)
    {
        m_sStyleName.Clear();
        if (minor >= 4 && !s.SerializeString(m_sStyleName, ""))
            return false;
    }
    if (reading && minor < 5)
    {
        for (u32 i = 0; i < 3; ++i)
            m_oStyle.m_aoTexture[i] = oldTextures[i];
        m_oStyle.m_uOrientation = u32(oldOrientation);
        m_oStyle.m_oBarThickness = oldThickness;
        m_oStyle.m_bPanelFlagC = oldFlagC;
        m_oStyle.m_bHideBar = oldHideBar;
    }
    return true;
}

void qCUIScrollPanelDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    m_oStyle.LoadResources();
}

void qCUIScrollPanelDesc::UnloadResources()
{
    m_oStyle.UnloadResources();
    qC2dElementDesc::UnloadResources();
}

qCUIWindow* qCUIScrollPanelDesc::CreateWindow(qCUIWindow* parent)
{
    auto* panel = new qCUIScrollPanel();
    if (parent)
        parent->AddChild(panel);
    const qCUISplitScrollBarStyle& style = GetBarStyle();
    panel->Setup(style.m_uOrientation != 0, style.m_fScrollValue, style.m_bPanelFlagC, style.m_bHideBar);
    panel->SetThumbMode(style.m_bPanelFlagA, u8(style.m_bPanelFlagB), style.m_fPanelValue);
    return panel;
}

qCUIWindow* qCUIScrollPanelDesc::GetChildrenWindow() const
{
    auto* panel = static_cast<qCUIScrollPanel*>(GetWindow());
    return panel && panel->m_pContent ? panel->m_pContent : GetWindow();
}

void qCUIScrollPanelDesc::ApplyLayout(const qSUIRect& root)
{
    qC2dElementDesc::ApplyLayout(root);
    auto* panel = static_cast<qCUIScrollPanel*>(GetWindow());
    if (!panel)
        return;
    const qCUISplitScrollBarStyle& style = GetBarStyle();
    const qC2dElemCoord& thickness = style.m_oBarThickness;
    const i32 along = style.m_uOrientation != 0 ? panel->m_iHeight : panel->m_iWidth;
    const f32 a = f32(thickness.m_bInRootHeights ? root.m_iHeight : along);
    panel->m_iBarThickness = qUiPixel(a * (style.m_uOrientation != 0 ? thickness.m_fX : thickness.m_fY));
    panel->ArrangeChildren();
    if (!panel->m_pBar)
        return;
    for (u32 i = 0; i < qCUISplitScrollBarStyle::kParts; ++i)
    {
        const qCTexture* texture = GetSizedUiTexture(style.m_aoTexture[i]);
        if (!texture)
            continue;
        const i32 a2[2] = {style.m_aiBorderTexels[i][0], style.m_aiBorderTexels[i][1]};
        const i32 b2[2] = {i32(texture->GetWidth()) - a2[0], i32(texture->GetHeight()) - a2[1]};
        const qC2dElemCoord& size = style.m_aoBorderSize[i];
        const i32 border[2] = {qUiPixel(size.m_fX * f32(size.m_bInRootHeights ? root.m_iHeight : root.m_iWidth)),
                               qUiPixel(size.m_fY * f32(root.m_iHeight))};
        const i32 tiles[2] = {i32(style.m_auTiles[i][0]), i32(style.m_auTiles[i][1])};
        panel->m_pBar->SetSkin(style.m_bV2Option ? 1 : 0, i, style.m_aoTexture[i].GetPointer(), a2, b2, border, tiles,
                               style.m_acColor[i]);
    }
}

Q_META_CLASS_REGISTER(qC2dScrollBarDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillScrollBarDesc)
Q_META_CLASS_REGISTER(qCUISplitPictureDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillSplitPictureDesc)
Q_META_CLASS_REGISTER(qCUIScrollPanelDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillScrollPanelDesc)
