/*
 * Turns three element descriptions, a scroll bar, a nine-slice picture and a scroll panel, into
 * windows, editor previews and serialized data. Serialize reads each layout the class has had and
 * writes the newest; older inline fields are moved into the style object the picture and panel now
 * own. Those two fetch their style through one helper at each use, so preview, window creation and
 * layout agree on whether the shared or the own style counts. CreateWindow sets what does not
 * depend on screen size, and ApplyLayout later fills in pixel sizes from the root rectangle, so it
 * needs the window to exist.
 */
#include "ui/elements/ScrollDesc.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "ui/elements/EditorPreview.h"
#include "ui/elements/PictureDesc.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIScrollPanel.h"

#include <cmath>

namespace
{
// Label and version go into the meta class from T's own constants, so a version bump in the header
// is enough. T must be the class that is being registered, since nothing here compares it with
// meta.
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

// Minor version that steers the Serialize branches. Saving yields the newest one, so a writer goes
// through the same conditions as a reader of current data; reading yields the minor recorded in
// the data for typeId.
u32 StoredMinor(qISerializer& s, u32 typeId, u32 newest)
{
    return s.IsSaving() ? newest : s.GetClassVersion(typeId).m_uMinor;
}

// The cast is unchecked, so GetStyle must give null or a style of type T. The result is a
// reference to either the shared or the own style: changing it while a shared style is in use
// changes that shared style, not own.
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
    // Surplus references must still be read, because the fields that follow start after the last
    // of them. With a count of 5, entries 0 to 2 are kept and 3 and 4 go to the temporary; with a
    // count of 2, textures[2] stays as the caller made it.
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
    // No count is stored here, unlike in ReadTextureParts: the data holds exactly three references
    // in array order.
    for (qCTextureRef& texture : m_aoTextures)
        if (!texture.Serialize(s))
            return false;
    if (!s.SerializeInt(m_iOrientation, ""))
        return false;
    // Minor 0 ends before the fraction, so a bar read from such data keeps the fraction it already
    // had, 0.1 for a new object.
    return StoredMinor(s, kTypeId, kVersionMinor) < 1 || s.SerializeFloat(m_fBarFraction, "");
}

void qC2dScrollBarDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    for (qCTextureRef& texture : m_aoTextures)
        ResolveUiTexture(texture);
}

// Mirrors LoadResources: the own textures go first, the base's resources last.
void qC2dScrollBarDesc::UnloadResources()
{
    for (qCTextureRef& texture : m_aoTextures)
        texture.Release();
    qC2dElementDesc::UnloadResources();
}

void qC2dScrollBarDesc::DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void*,
                                          qCImRenderer& renderer)
{
    const qSUiPreviewBox box = UiPreviewBox(ComputeRect(root, parent), parent);
    const qSImDrawParams params(qSImDrawParams::GetDefault(), qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    if (qCTexture* background = m_aoTextures[0].Get())
        DrawUiPreviewQuad(renderer, box, background, nullptr, params);
    // The bar starts at the box's top or left edge and takes its share of the length. With top
    // 100, bottom 300 and a fraction of 0.1, it ends at 100 + 200 * 0.1 = 120. An orientation
    // other than 1 counts as horizontal, the same test CreateWindow uses.
    qSUiPreviewBox bar = box;
    if (m_iOrientation == 1)
        bar.m_fBottom = box.m_fTop + (box.m_fBottom - box.m_fTop) * m_fBarFraction;
    else
        bar.m_fRight = box.m_fLeft + (box.m_fRight - box.m_fLeft) * m_fBarFraction;
    if (qCTexture* texture = m_aoTextures[1].Get())
        DrawUiPreviewQuad(renderer, bar, texture, nullptr, params);
}

qCUIWindow* qC2dScrollBarDesc::CreateWindow(qCUIWindow* parent)
{
    auto* bar = new qCUIScrollBar();
    if (parent)
        parent->AddChild(bar);
    bar->m_bVertical = m_iOrientation == 1;
    // The described bar has no content to measure, so it stands at position 0 with a thumb of
    // fixed share, taken from m_fBarFraction.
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

// Three layouts follow the base data: from minor 3 a style object, in minors 1 and 2 the picture's
// fields inline, in minor 0 neither. All of them end with one float. Saving takes the first
// branch, as StoredMinor then returns 5.
bool qCUISplitPictureDesc::Serialize(qISerializer& s)
{
    if (!qC2dElementDesc::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, kTypeId, kVersionMinor);
    if (minor >= 3)
    {
        if (!s.SerializeObject(m_oStyle, ""))
            return false;
        // Minors 3 and 4 hold the style name right after the style. From minor 5 on it is no
        // longer at this place, so reading it there would swallow the closing float.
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
            // Folder and name were written straight into the reference's fields, so its empty
            // state has to be brought in line with them.
            m_oStyle.m_oTexture.UpdateEmpty();
        }
        if (minor >= 2)
        {
            // The float between the height and the border size has no field any more, but it must
            // be read to reach the border size.
            i32 width = 0, height = 0;
            f32 dropped = 0.0f;
            if (!s.SerializeInt(width, "") || !s.SerializeInt(height, "") || !s.SerializeFloat(dropped, "") ||
                !m_oStyle.m_oBorderSize.Serialize(s))
                return false;
            m_oStyle.m_uBorderWidth = u32(width);
            m_oStyle.m_uBorderHeight = u32(height);
        }
    }
    // Part of every layout: discarded when reading, written as 0 when saving. Leaving it out would
    // shift whatever is serialized after this object.
    f32 unused = 0.0f;
    return s.SerializeFloat(unused, "");
}

// The own style is loaded whether or not a shared one currently replaces it, so GetSplitStyle can
// fall back to it. The shared style is not touched here.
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
    // The texture pointer is set in any case, but the slice corners, tiles and colour need a known
    // texture size. Without one the window keeps its own defaults for them.
    const qCUISplitPictureStyle& style = GetSplitStyle();
    window->m_oTexture = style.m_oTexture.GetPointer();
    if (const qCTexture* texture = GetSizedUiTexture(style.m_oTexture))
    {
        // A and B are the texel corners of the middle part. A 64 by 64 texture with borders of 16
        // gives A = (16, 16) and B = (48, 48). The border's size on screen is left to ApplyLayout.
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

namespace
{
// Repetitions of a middle part: the count that keeps its texels at the borders' scale, the
// ceiling above a half; a count below 2 (and borders of no size) 1.
u32 SplitTiles(u32 stored, f32 inner, f32 border, f32 fraction)
{
    if (stored != 0)
        return stored;
    // On-screen middle-to-border ratio divided by the same ratio in the texture. With a 16 texel
    // border in 64, fraction is 0.25 and the texture's ratio 0.5 / 0.25 = 2. A 16 pixel border
    // around 120 inner pixels gives 7.5 / 2 = 3.75, so 4 tiles; 112 inner pixels give exactly 3.5,
    // which stays at 3.
    const f32 ratio = (inner / border) / ((1.0f - 2.0f * fraction) / fraction);
    // Catches the divisions by zero from a zero border or a fraction of 0.5, and the negative
    // ratios from borders that overlap.
    if (!std::isfinite(ratio) || ratio < 1.0f)
        return 1;
    const f32 whole = std::floor(ratio);
    const f32 count = ratio - whole > 0.5f ? whole + 1.0f : whole;
    // The cap bounds the number of quads the preview draws and keeps the conversion to u32 in
    // range. A stored count has returned above and is not capped.
    return count < 2.0f ? 1u : u32(std::fmin(count, 4096.0f));
}
} // namespace

void qCUISplitPictureDesc::DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void*,
                                             qCImRenderer& renderer)
{
    const qCUISplitPictureStyle& style = GetSplitStyle();
    const qCTexture* sized = GetSizedUiTexture(style.m_oTexture);
    // Must come before the border shares below, which divide by the texture's width and height.
    if (!sized)
        return;
    qCTexture* texture = style.m_oTexture.Get();
    const qSUIRect r = ComputeRect(root, parent);
    // ComputeRect's result is relative to the parent, so the parent's origin is added to get root
    // positions.
    const f32 x = f32(r.m_iX + parent.m_iX), y = f32(r.m_iY + parent.m_iY);
    const f32 cw = f32(style.m_oBorderSize.PixelX(root.m_iHeight, r.m_iWidth));
    const f32 ch = f32(style.m_oBorderSize.PixelY(root.m_iHeight, r.m_iHeight));
    const f32 iw = f32(r.m_iWidth) - 2.0f * cw, ih = f32(r.m_iHeight) - 2.0f * ch;
    // The border's share of the texture, 16 / 64 = 0.25 for instance, so the middle runs from k to
    // 1 - k across and from j to 1 - j down.
    const f32 k = f32(style.m_uBorderWidth) / f32(sized->GetWidth());
    const f32 j = f32(style.m_uBorderHeight) / f32(sized->GetHeight());
    const u32 nx = SplitTiles(style.m_uTilesX, iw, cw, k);
    const u32 ny = SplitTiles(style.m_uTilesY, ih, ch, j);
    const qSImDrawParams params =
        UiPreviewParams(UiPreviewBox(r, parent), m_fRotation, style.m_cColor);
    // Takes the target's position and size in pixels, then the texture region from 0 to 1. All
    // slices share params, which is built from the whole element's box and rotation.
    auto quad = [&](f32 px, f32 py, f32 pw, f32 ph, f32 u0, f32 v0, f32 u1, f32 v1) {
        qCVec2 uv[4];
        UiPreviewRegion(u0, v0, u1, v1, uv);
        DrawUiPreviewQuad(renderer, UiPreviewBoxOfPixels(px, py, pw, ph), texture, uv, params);
    };
    const f32 right = x + cw + iw, bottom = y + ch + ih;
    quad(x, y, cw, ch, 0.0f, 0.0f, k, j);
    quad(right, y, cw, ch, 1.0f - k, 0.0f, 1.0f, j);
    quad(x, bottom, cw, ch, 0.0f, 1.0f - j, k, 1.0f);
    quad(right, bottom, cw, ch, 1.0f - k, 1.0f - j, 1.0f, 1.0f);
    // Tiles divide the inner area evenly and are stretched to fit, so no tile is cut off: 128
    // inner pixels and 4 tiles give 32 each. SplitTiles never returns 0, so the division holds.
    const f32 tw = iw / f32(nx), th = ih / f32(ny);
    for (u32 row = 0; row < ny; ++row)
        for (u32 column = 0; column < nx; ++column)
            quad(x + cw + tw * f32(column), y + ch + th * f32(row), tw, th, k, j, 1.0f - k, 1.0f - j);
    for (u32 column = 0; column < nx; ++column)
    {
        quad(x + cw + tw * f32(column), y, tw, ch, k, 0.0f, 1.0f - k, j);
        quad(x + cw + tw * f32(column), bottom, tw, ch, k, 1.0f - j, 1.0f - k, 1.0f);
    }
    for (u32 row = 0; row < ny; ++row)
    {
        quad(x, y + ch + th * f32(row), cw, th, 0.0f, j, k, 1.0f - j);
        quad(right, y + ch + th * f32(row), cw, th, 1.0f - k, j, 1.0f, 1.0f - j);
    }
}

// The border is worked out from the window's size as it stands after the base layout, so the base
// call has to stay first. Before CreateWindow there is no window and nothing more to do.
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

// Below minor 5 the bar's settings stood inline ahead of the style, and minors 1, 2 and 3 each
// added fields to that block. They are read into locals and moved into m_oStyle at the end. Saving
// writes just the base and the style object.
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
    // Minors 4 and 5 store the name after the style. For older data it is cleared, so a name from
    // before the read cannot select a shared style.
    if (reading && minor < 6)
    {
        m_sStyleName.Clear();
        if (minor >= 4 && !s.SerializeString(m_sStyleName, ""))
            return false;
    }
    // Has to follow the style read: minors 3 and 4 hold both forms, and the inline values win. All
    // three textures are replaced, even those a short record left empty.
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
    // Bar thickness and part skins are missing here on purpose of order: they depend on the root's
    // size and are set in ApplyLayout.
    const qCUISplitScrollBarStyle& style = GetBarStyle();
    panel->Setup(style.m_uOrientation != 0, style.m_fScrollValue, style.m_bPanelFlagC, style.m_bHideBar);
    panel->SetThumbMode(style.m_bPanelFlagA, u8(style.m_bPanelFlagB), style.m_fPanelValue);
    return panel;
}

// Falls back to the panel itself while it has no content window, and gives null before the panel
// is created.
qCUIWindow* qCUIScrollPanelDesc::GetChildrenWindow() const
{
    auto* panel = static_cast<qCUIScrollPanel*>(GetWindow());
    return panel && panel->m_pContent ? panel->m_pContent : GetWindow();
}

void qCUIScrollPanelDesc::DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void*,
                                            qCImRenderer& renderer)
{
    const qCUISplitScrollBarStyle& style = GetBarStyle();
    qSUIRect strip = ComputeRect(root, parent);
    const qC2dElemCoord& thickness = style.m_oBarThickness;
    // The thickness is a fraction of the root's height or of the element's own side. For
    // orientation 1, a 200 by 100 element and a fraction of 0.25, t is 25 and the strip moves
    // right by 175, against the right edge. An orientation above 1 leaves the strip covering the
    // element.
    const i32 along = thickness.m_bInRootHeights ? root.m_iHeight
                                                 : (style.m_uOrientation != 0 ? strip.m_iHeight : strip.m_iWidth);
    const i32 t = qUiPixel(thickness.m_fX * f32(along));
    if (style.m_uOrientation == 0)
    {
        strip.m_iY += strip.m_iHeight - t;
        strip.m_iHeight = t;
    }
    else if (style.m_uOrientation == 1)
    {
        strip.m_iX += strip.m_iWidth - t;
        strip.m_iWidth = t;
    }
    const qSUiPreviewBox box = UiPreviewBox(strip, parent);
    const qSImDrawParams params(qSImDrawParams::GetDefault(), qCColor(0.0f, 1.0f, 0.0f, 1.0f));
    renderer.DrawRect2d(box.TopLeft(), box.BottomRight(), 0.0f, params);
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
    // Stored before ArrangeChildren runs, so the children are arranged with the new thickness in
    // place.
    panel->m_iBarThickness = qUiPixel(a * (style.m_uOrientation != 0 ? thickness.m_fX : thickness.m_fY));
    panel->ArrangeChildren();
    if (!panel->m_pBar)
        return;
    for (u32 i = 0; i < qCUISplitScrollBarStyle::kParts; ++i)
    {
        // A part without a texture of known size is passed over and keeps the skin it had.
        const qCTexture* texture = GetSizedUiTexture(style.m_aoTexture[i]);
        if (!texture)
            continue;
        // Middle corners in texels, as for the split picture: a 32 texel side with a border of 8
        // gives 8 and 24. The on-screen border is scaled by the root, not by the panel.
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

// The fill function must belong to the class on the same line, since it takes the version from its
// template argument and not from the meta class.
Q_META_CLASS_REGISTER(qC2dScrollBarDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillScrollBarDesc)
Q_META_CLASS_REGISTER(qCUISplitPictureDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillSplitPictureDesc)
Q_META_CLASS_REGISTER(qCUIScrollPanelDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillScrollPanelDesc)
