/*
 * Draws gauges by laying textured quads over one another, and builds those windows from serialized
 * descriptions. A description reads its textures and colours, resolves the textures in
 * LoadResources and copies everything but the fills into a new window in CreateWindow. From then
 * on the window's DrawContent reads its members anew on each draw, so an owner changes a gauge by
 * writing its fill or value. The warning gauge derives fill and colour first and then lets the
 * linear gauge draw them. Texture array indices are shared by description, window and stored data,
 * so their order has to stay the same in all three.
 */
#include "ui/entity_ui/Gauge.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/RenderModule.h"
#include "maths/IntVector.h"
#include "render/TextLayout.h"
#include "ui/elements/EditorPreview.h"
#include "ui/elements/PictureDesc.h"
#include "ui/toolkit/UIDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
// Takes the version from the class constants because Serialize picks its fields by the same minor
// number; a new stored field needs the constant raised and a matching test in Serialize.
void FillGaugeDesc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gauge"_qs);
    metaClass->SetVersion(qCUIGaugeDesc::kVersionMajor, qCUIGaugeDesc::kVersionMinor);
}

void FillCircularGaugeDesc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Circular Gauge"_qs);
    metaClass->SetVersion(qCUICircularGaugeDesc::kVersionMajor, qCUICircularGaugeDesc::kVersionMinor);
}

// Rejects null and zero-sized textures. The circular gauge divides by the texture's width and
// height, so this test has to come before that.
bool Drawable(const qCTexturePtr& texture)
{
    return texture && texture->HasSize() && texture->GetWidth() > 0 && texture->GetHeight() > 0;
}

// The whole texture over rect, upright or turned by 180 degrees (texel (0, 0) at the bottom right).
void DrawOverRect(qCUiDrawer& drawer, const qCTexturePtr& texture, const qSUIRect& rect, bool turned,
                  const qCColor& colour)
{
    static constexpr f32 kUpright[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    static constexpr f32 kTurned[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    drawer.UiDrawQuad(texture, turned ? kTurned : kUpright, rect, colour);
}

// The colour's own alpha is replaced by the opacity, not multiplied with it: a layer colour with
// alpha 0.5 in a window of opacity 1 is drawn with alpha 1.
qCColor WithOpacity(const qCColor& colour, f32 opacity)
{
    return qCColor(colour.m_fR, colour.m_fG, colour.m_fB, opacity);
}

// At most two conversions, each of a floating kind, with flags, width and precision: the two
// doubles are all the format is handed, so nothing else may read the arguments.
bool IsSafeValueFormat(const char* format)
{
    // Examples: "%.1f / %.0f" passes, "%5.1f%%" passes with one conversion counted, while "%d",
    // "%s", "%*f" and a third "%f" are refused.
    u32 conversions = 0;
    for (const char* c = format; *c; ++c)
    {
        if (*c != '%')
            continue;
        ++c;
        // A doubled percent sign prints itself and takes no argument, so it isn't counted.
        if (*c == '%')
            continue;
        // strchr also finds the terminating zero of its set, so without the test of *c the loop
        // would run past the end of the format.
        while (*c && std::strchr("-+ #0", *c))
            ++c;
        while (*c >= '0' && *c <= '9')
            ++c;
        if (*c == '.')
            for (++c; *c >= '0' && *c <= '9';)
                ++c;
        // A format that ends inside a conversion, such as a lone "%" at the end, stops here before
        // the outer loop can step over the terminator.
        if (!*c || !std::strchr("fFeEgGaA", *c) || ++conversions > 2)
            return false;
    }
    return true;
}

void ResolveAll(qCTextureRef* refs, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        ResolveUiTexture(refs[i]);
}

void ReleaseAll(qCTextureRef* refs, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        refs[i].Release();
}

// A new gauge window under parent holding its own pointers to the description's textures.
template <class TWindow, size_t N>
TWindow* NewGaugeWindow(qCUIWindow* parent, qCTextureRef (&refs)[N])
{
    // N comes from the description's array and also bounds the writes to the window's array, so
    // both must have the same length and index order. Without a parent the window is returned
    // unattached and the caller has to place it.
    auto* window = new TWindow();
    if (parent)
        parent->AddChild(window);
    for (size_t i = 0; i < N; ++i)
        window->m_apTextures[i] = refs[i].GetPointer();
    return window;
}

template <size_t N>
bool SerializeRefs(qISerializer& s, qCTextureRef (&refs)[N])
{
    // The array order is the stored order: renumbering the layer enum would make existing data
    // load into the wrong layers.
    for (qCTextureRef& ref : refs)
        if (!ref.Serialize(s))
            return false;
    return true;
}

// Two equal keys make the ramp white over its whole range, so the full texture keeps its own
// colours until a description supplies another ramp.
void WhiteRamp(qCColorRamp& ramp)
{
    ramp.Clear();
    ramp.SetKey(0.0f, qCColor(1, 1, 1, 1));
    ramp.SetKey(1.0f, qCColor(1, 1, 1, 1));
}
} // namespace

// -------------------------------------------------------------------------------- linear gauge

qCUIGauge::qCUIGauge()
{
    SetMargins(0, 0, 0, 0);
}

// Only the size loses the margins; the position is the drawer's origin as it stands. A window of
// 200 x 20 with margins of 5 on every side gives 190 x 10.
qSUIRect qCUIGauge::GaugeRect(const qCUiDrawer& drawer) const
{
    return {drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, m_iWidth - m_iMarginLeft - m_iMarginRight,
            m_iHeight - m_iMarginTop - m_iMarginBottom};
}

// The fill is capped at 1 but not at 0, so callers must pass a positive one, as DrawContent does.
// Example: a gauge at x 10, 200 wide, filled from right to left by 0.25 gives along = 50 and spans
// x 160 to 210.
qCUIGauge::SFill qCUIGauge::StretchRect(const qSUIRect& g, i32 direction, f32 fill)
{
    fill = std::min(fill, 1.0f);
    const bool across = direction == UIGauge_LeftToRight || direction == UIGauge_RightToLeft;
    const i32 along = i32(f32(across ? g.m_iWidth : g.m_iHeight) * fill);
    switch (direction)
    {
    case UIGauge_LeftToRight:
        return {g.m_iX, g.m_iY, g.m_iX + along, g.m_iY + g.m_iHeight};
    case UIGauge_RightToLeft:
        return {g.m_iX + g.m_iWidth - along, g.m_iY, g.m_iX + g.m_iWidth, g.m_iY + g.m_iHeight};
    case UIGauge_UpToDown:
        return {g.m_iX, g.m_iY, g.m_iX + g.m_iWidth, g.m_iY + along};
    default:
        return {g.m_iX, g.m_iY + g.m_iHeight - along, g.m_iX + g.m_iWidth, g.m_iY + g.m_iHeight};
    }
}

// The same gauge as a crop: x = 10 - i32(-0.75 * 200) = 160 and width 50, the area StretchRect
// gives. A fill above 1 isn't capped and makes the clip larger than the gauge, which shows nothing
// more because the quad drawn under it still ends at the gauge's edges.
qSUIRect qCUIGauge::CropRect(const qSUIRect& g, i32 direction, f32 fill)
{
    switch (direction)
    {
    case UIGauge_LeftToRight:
        return {g.m_iX, g.m_iY, i32(f32(g.m_iWidth) * fill), g.m_iHeight};
    case UIGauge_RightToLeft:
        return {g.m_iX - i32((fill - 1.0f) * f32(g.m_iWidth)), g.m_iY, i32(f32(g.m_iWidth) * fill), g.m_iHeight};
    case UIGauge_UpToDown:
        return {g.m_iX, g.m_iY, g.m_iWidth, i32(f32(g.m_iHeight) * fill)};
    default:
        return {g.m_iX, g.m_iY - i32((fill - 1.0f) * f32(g.m_iHeight)), g.m_iWidth, i32(f32(g.m_iHeight) * fill)};
    }
}

void qCUIGauge::DrawLayer(qCUiDrawer& drawer, const qSUIRect& gauge, u32 layer, f32 fill, f32 opacity)
{
    const qCTexturePtr& texture = m_apTextures[layer];
    if (!Drawable(texture))
        return;
    const qCColor colour = WithOpacity(m_acColors[layer], opacity);
    // Stretching squeezes the whole texture into the filled part; cropping keeps the texture at
    // full gauge size and reveals a part of it.
    if (!m_bCrop)
    {
        const SFill r = StretchRect(gauge, m_iDirection, fill);
        DrawOverRect(drawer, texture, {r.m_iX0, r.m_iY0, r.m_iX1 - r.m_iX0, r.m_iY1 - r.m_iY0}, false, colour);
        return;
    }
    const qSUIRect clip = CropRect(gauge, m_iDirection, fill);
    // Small fills truncate to nothing: 0.004 of 200 pixels is 0.8, which becomes 0.
    if (clip.m_iWidth <= 0 || clip.m_iHeight <= 0)
        return;
    // The window tree sets every window's clip before drawing it: nothing to restore.
    drawer.SetClipRect(drawer.m_pTarget, {clip.m_iX, clip.m_iY, clip.m_iWidth, clip.m_iHeight});
    DrawOverRect(drawer, texture, gauge, false, colour);
}

void qCUIGauge::DrawContent(qCUiDrawer& drawer)
{
    const qSUIRect gauge = GaugeRect(drawer);
    const f32 opacity = GetGlobalAlpha();
    // The back has to be drawn first, both to lie underneath and because a cropped layer leaves
    // its clip set, which would cut a back drawn after it.
    if (Drawable(m_apTextures[Back]))
        DrawOverRect(drawer, m_apTextures[Back], gauge, false, WithOpacity(m_acColors[Back], opacity));
    // The secondary lies under the primary and starts at the same edge, so it shows only where it
    // is longer. With primary 0.4 and secondary 0.7 it stays visible from 0.4 to 0.7; with
    // secondary 0.3 it would be hidden and is skipped.
    if (m_fSecondaryFill > 0.0f && m_fSecondaryFill > m_fPrimaryFill)
        DrawLayer(drawer, gauge, Secondary, m_fSecondaryFill, opacity);
    if (m_fPrimaryFill > 0.0f)
        DrawLayer(drawer, gauge, Primary, m_fPrimaryFill, opacity);
}

// ------------------------------------------------------------------------------- warning gauge

qCUIWarningGauge::qCUIWarningGauge()
{
    SetSize(200, 20);
    m_acColors[Back] = qCColor(0.8f, 0.8f, 0.8f, 1.0f);
    m_acColors[Primary] = kGreen;
    // Plain white textures let the layer colours show unchanged. Without a render module the
    // layers have no texture and are skipped, while DrawContent still goes on to the marker and
    // the texts.
    if (qIRenderModule::HasInstance())
        m_apTextures[Back] = m_apTextures[Primary] = qIRenderModule::GetInstance()->GetWhiteTexture();
    m_fPrimaryFill = 0.0f;
    // Has no effect by itself: the secondary layer gets no texture here, and DrawLayer returns for
    // a layer without one.
    m_fSecondaryFill = 1.0f;
}

qCTString<> qCUIWarningGauge::FormatValue() const
{
    if (m_sValueFormat.IsEmpty() || !IsSafeValueFormat(m_sValueFormat.CStr()))
        return qCTString<>();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format isn't a literal, so the compiler can't check it against the arguments;
    // IsSafeValueFormat has done that above. A format with one conversion shows the value alone.
    return qCTString<>::FromFormat(m_sValueFormat.CStr(), double(m_fValue), double(m_fMaximum));
#pragma GCC diagnostic pop
}

void qCUIWarningGauge::DrawContent(qCUiDrawer& drawer)
{
    // Without a maximum there is no fraction to show and no place for the marker.
    const bool scaled = m_fMaximum > 0.0f;
    // Fill and primary colour are overwritten on each draw, so writing them from outside has no
    // lasting effect. With threshold 70 and maximum 100, a value of 50 is green at 0.5, 70 is
    // already orange, 100 is red at 1, and 130 is red with a fill of 1.3 that StretchRect caps.
    m_fPrimaryFill = scaled ? m_fValue / m_fMaximum : 0.0f;
    if (!scaled || m_fValue < m_fThreshold)
        m_acColors[Primary] = kGreen;
    else
        m_acColors[Primary] = m_fValue < m_fMaximum ? kOrange : kRed;
    qCUIGauge::DrawContent(drawer);

    const qCInt2 corner(drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY);
    if (scaled)
    {
        // Threshold 70 of 100 on a width of 200 puts the marker 140 pixels from the left. It
        // measures the full width from the left, so it meets the fill only with zero margins, as
        // the base constructor sets them, and the left to right direction.
        const i32 x = corner.m_iX + i32(f32(m_iWidth) * m_fThreshold / m_fMaximum);
        drawer.DrawLineInt(qCInt2(x, corner.m_iY), qCInt2(x, corner.m_iY + m_iHeight), 2.0f, kMarker);
    }
    const qSUIRect box = {corner.m_iX, corner.m_iY, m_iWidth, m_iHeight};
    qSTextDrawStyle style;
    style.m_cColor = qCColor(0, 0, 0, 1);
    style.m_fSize = drawer.GetScale();
    style.m_fBoxWidth = f32(m_iWidth);
    if (!GetText().IsEmpty())
        drawer.UiDrawText(GetText(), box, qCFontPtr(), style);
    const qCTString<> value = FormatValue();
    if (value.IsEmpty())
        return;
    // Changed only after the caption has been drawn with the same style object, so the caption
    // keeps the default alignment.
    style.m_eHorizontalAlign = 2;
    style.m_eVerticalAlign = 1;
    drawer.UiDrawText(value, box, qCFontPtr(), style);
}

// ------------------------------------------------------------------------------ circular gauge

qCUICircularGauge::qCUICircularGauge()
{
    SetMargins(0, 0, 0, 0);
    WhiteRamp(m_oColorRamp);
}

// Half a turn of fill is half a turn of texture: 0.5 gives pi, or 0 when mirrored, which is the
// upright texture. A fill of 1 gives 2 pi, or -pi when mirrored.
f32 qCUICircularGauge::FillAngle(f32 fill, bool mirror)
{
    const f32 angle = fill * 6.2831855f;
    return mirror ? 3.1415927f - angle : angle;
}

// Builds the ring from half-ring textures in layers: two empty halves, then the full half turned
// by the fill, then one fixed half. The fixed half must come last, since up to 0.5 it hides the
// part of the turned half that lies outside the filled range.
void qCUICircularGauge::DrawContent(qCUiDrawer& drawer)
{
    const qCTexturePtr& empty = m_apTextures[HalfEmpty];
    const qCTexturePtr& full = m_apTextures[HalfFull];
    if (!Drawable(empty))
        return;
    const f32 o = GetGlobalAlpha();
    // Only the ramp lookup is clamped; the angle below uses the fill as written.
    const qCColor ramp = m_oColorRamp.Evaluate(std::clamp(m_fFill, 0.0f, 1.0f));
    const qCColor fillColour(ramp.m_fR * o, ramp.m_fG * o, ramp.m_fB * o, o);
    const qCColor emptyColour(1, 1, 1, o);
    const qSUIRect rect = {drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, m_iWidth - m_iMarginLeft - m_iMarginRight,
                           m_iHeight - m_iMarginTop - m_iMarginBottom};
    DrawOverRect(drawer, empty, rect, false, emptyColour);
    DrawOverRect(drawer, empty, rect, true, emptyColour);
    // Written as a negation so that a NaN fill also ends here, leaving the empty ring.
    if (!(m_fFill > 0.0f) || !Drawable(full))
        return;
    // The half-full texture's coordinates turn about its centre; the corners outside it show
    // nothing as long as the texture's edge is transparent.
    const f32 theta = FillAngle(m_fFill, m_bMirror);
    const f32 w = f32(full->GetWidth());
    const f32 h = f32(full->GetHeight());
    // Half the texture's diagonal, the distance from its centre to a corner. The first corner
    // starts three eighths of a turn back: for a 64 x 64 texture at theta 0 the radius is about
    // 45.25 and the corner comes out at (0, 0), the upright layout.
    const f32 radius = std::sqrt(w * w / 4.0f + h * h / 4.0f);
    f32 uv[4][2];
    f32 a = theta - 2.3561945f;
    for (f32(&corner)[2] : uv)
    {
        // As fractions of the texture.
        corner[0] = (w / 2.0f + radius * std::cos(a)) / w;
        corner[1] = (h / 2.0f + radius * std::sin(a)) / h;
        a += 1.5707964f;
    }
    drawer.UiDrawQuad(full, uv, rect, fillColour);
    // Mirrored at 0.25, the full half is turned by pi / 2 and the turned empty half covers what
    // sticks out, leaving a quarter. Mirrored at 0.75, the upright full half supplies the first
    // 0.5 and the turned one adds the remaining quarter.
    if (m_fFill > 0.5f)
        DrawOverRect(drawer, full, rect, !m_bMirror, fillColour);
    else
        DrawOverRect(drawer, empty, rect, m_bMirror, emptyColour);
}

// -------------------------------------------------------------------------------- descriptions

bool qCUIGaugeDesc::Serialize(qISerializer& s)
{
    // Saving uses the current version and so writes every field; loading follows the version the
    // data was stored with. Data of minor version 2 has colours but no direction or crop flag, and
    // those members keep the values they had.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qC2dElementDesc::Serialize(s) || !SerializeRefs(s, m_aoTextures))
        return false;
    if (minor >= 2)
        for (qCColor& colour : m_acColors)
            if (!::Serialize(s, colour))
                return false;
    if (minor < 3)
        return true;
    return s.SerializeInt(m_iDirection, "") && s.SerializeBool(m_bCrop, "");
}

void qCUIGaugeDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    ResolveAll(m_aoTextures, qCUIGauge::LayerCount);
}

// Releases in the reverse order of LoadResources: own textures first, the base last.
void qCUIGaugeDesc::UnloadResources()
{
    ReleaseAll(m_aoTextures, qCUIGauge::LayerCount);
    qC2dElementDesc::UnloadResources();
}

// The fills aren't part of the description, so a new gauge shows its primary layer full until the
// owner writes a value.
qCUIWindow* qCUIGaugeDesc::CreateWindow(qCUIWindow* parent)
{
    auto* gauge = NewGaugeWindow<qCUIGauge>(parent, m_aoTextures);
    std::copy(std::begin(m_acColors), std::end(m_acColors), gauge->m_acColors);
    gauge->m_iDirection = m_iDirection;
    gauge->m_bCrop = m_bCrop;
    return gauge;
}

qCUICircularGaugeDesc::qCUICircularGaugeDesc()
{
    WhiteRamp(m_oColorRamp);
}

bool qCUICircularGaugeDesc::Serialize(qISerializer& s)
{
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qC2dElementDesc::Serialize(s) || !SerializeRefs(s, m_aoTextures) || !m_oColorRamp.Serialize(s))
        return false;
    // Data of minor version 0 ends after the ramp; the mirror flag then keeps its value.
    return minor < 1 || s.SerializeBool(m_bMirror, "");
}

void qCUICircularGaugeDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    ResolveAll(m_aoTextures, qCUICircularGauge::TextureCount);
}

void qCUICircularGaugeDesc::UnloadResources()
{
    ReleaseAll(m_aoTextures, qCUICircularGauge::TextureCount);
    qC2dElementDesc::UnloadResources();
}

qCUIWindow* qCUICircularGaugeDesc::CreateWindow(qCUIWindow* parent)
{
    auto* gauge = NewGaugeWindow<qCUICircularGauge>(parent, m_aoTextures);
    gauge->m_oColorRamp = m_oColorRamp;
    gauge->m_bMirror = m_bMirror;
    return gauge;
}

// -------------------------------------------------------------------------------- editor previews

void qCUIGaugeDesc::DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void*,
                                      qCImRenderer& renderer)
{
    const qSUiPreviewBox box = UiPreviewBox(ComputeRect(root, parent), parent);
    const qSImDrawParams params = UiPreviewParams(box, m_fRotation, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    // The band between fractions a and b of the length from the fill origin.
    const auto band = [&](f32 a, f32 b) {
        qSUiPreviewBox out = box;
        const f32 w = box.GetWidth(), h = box.GetHeight();
        // Preview boxes have their top at the larger y, so downwards subtracts here where
        // StretchRect adds. With top 100 and height 100, the secondary band from 0.5 to 0.75 of an
        // up to down gauge runs from y 50 to y 25.
        switch (m_iDirection)
        {
        case UIGauge_LeftToRight:
            out.m_fLeft = box.m_fLeft + w * a;
            out.m_fRight = box.m_fLeft + w * b;
            break;
        case UIGauge_RightToLeft:
            out.m_fLeft = box.m_fRight - w * b;
            out.m_fRight = box.m_fRight - w * a;
            break;
        case UIGauge_UpToDown:
            out.m_fTop = box.m_fTop - h * a;
            out.m_fBottom = box.m_fTop - h * b;
            break;
        default: // any other value fills from the bottom
            out.m_fBottom = box.m_fBottom + h * a;
            out.m_fTop = box.m_fBottom + h * b;
            break;
        }
        return out;
    };
    const struct
    {
        u32 m_uLayer;
        f32 m_fFrom, m_fTo;
    } bands[] = {{qCUIGauge::Primary, 0.0f, 0.5f}, {qCUIGauge::Secondary, 0.5f, 0.75f}, {qCUIGauge::Back, 0.75f, 1.0f}};
    for (const auto& b : bands)
        DrawUiPreviewQuad(renderer, band(b.m_fFrom, b.m_fTo), m_aoTextures[b.m_uLayer].Get(), nullptr,
                          qSImDrawParams(params, m_acColors[b.m_uLayer]));
}

void qCUICircularGaugeDesc::DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void*,
                                              qCImRenderer& renderer)
{
    qCTexture* empty = m_aoTextures[qCUICircularGauge::HalfEmpty].Get();
    qCTexture* full = m_aoTextures[qCUICircularGauge::HalfFull].Get();
    if (!empty || !full)
        return;
    const qSUiPreviewBox box = UiPreviewBox(ComputeRect(root, parent), parent);
    const qSImDrawParams white = UiPreviewParams(box, m_fRotation, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    const qSImDrawParams fill(white, m_oColorRamp.Evaluate(0.5f));
    // Swapping the region's corners turns the texture by 180 degrees, as kTurned does for the
    // window.
    qCVec2 upright[4], turned[4];
    UiPreviewRegion(0.0f, 0.0f, 1.0f, 1.0f, upright);
    UiPreviewRegion(1.0f, 1.0f, 0.0f, 0.0f, turned);
    // The same halves that DrawContent leaves visible at a fill of 0.5: mirrored, the full half is
    // upright; otherwise it is the turned one.
    if (m_bMirror)
    {
        DrawUiPreviewQuad(renderer, box, full, upright, fill);
        DrawUiPreviewQuad(renderer, box, empty, turned, white);
    }
    else
    {
        DrawUiPreviewQuad(renderer, box, empty, upright, white);
        DrawUiPreviewQuad(renderer, box, full, turned, fill);
    }
}

namespace
{
void FillGaugeDirection(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {UIGauge_LeftToRight, "LeftToRight", "Horizontal (Left to Right)"},
        {UIGauge_RightToLeft, "RightToLeft", "Horizontal (Right to Left)"},
        {UIGauge_UpToDown, "UpToDown", "Vertical (Up to Down)"},
        {UIGauge_DownToUp, "DownToUp", "Vertical (Down to Up)"},
    };
    // The count has to follow the table. A new direction also needs its own case in StretchRect,
    // CropRect and the preview's band, or it fills from the bottom.
    FillEnumMetaClass(meta, "qEUIGaugeDirection", "Gauge direction", kValues, 4);
}
} // namespace

Q_META_ENUM_REGISTER(qEUIGaugeDirection, &FillGaugeDirection)
Q_META_CLASS_REGISTER(qCUIGauge, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIWarningGauge, qCUIGauge, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUICircularGauge, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIGaugeDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillGaugeDesc)
Q_META_CLASS_REGISTER(qCUICircularGaugeDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillCircularGaugeDesc)
