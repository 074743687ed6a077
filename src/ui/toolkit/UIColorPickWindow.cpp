/*
 * Edits one colour through linked views: a zone, two strips, swatches, a hex text and numeric
 * fields. Handlers for colour input call SetRgb, SetHsv or SetHsl, which update the shared colour
 * and model values together and end in Refresh, where the fields are rewritten and the listener is
 * told. The multiplier is kept beside the 0..1 colour and applied only in GetColor. Cursors move
 * from the model values in UpdateCursors or, during a drag, straight from the mouse. Ok stores the
 * result in the history before its final event.
 */
#include "ui/toolkit/UIColorPickWindow.h"

#include "game_objects/EditorControlBehaviour.h"
#include "kernel/color/ColorConvert.h"
#include "resources/Library.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UIColorZoneWindow.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

Q_META_CLASS_REGISTER(qCColorPickWindow, qCUIWindow, MetaClassOption_NoCopy, nullptr)

namespace
{
u8 ToByte(f32 channel)
{
    return u8(i32(channel * 255.0f));
}

u32 ToTexel(const qCColor& c)
{
    return MakeRgba8(ToByte(c.m_fR), ToByte(c.m_fG), ToByte(c.m_fB), ToByte(c.m_fA));
}

// The zone's pixel at column c, row r: saturation grows to the right, value upwards.
u32 ZoneTexel(f32 hue, i32 c, i32 r)
{
    qCColor colour(0.0f, 0.0f, 0.0f, 1.0f);
    // Dividing by 255, not 256, lets the edges reach the full range: column 255, row 0 is the pure
    // hue, and the whole of row 255 is black.
    HsvToRgb(colour, hue, f32(c) / 255.0f, 1.0f - f32(r) / 255.0f);
    return ToTexel(colour);
}

qCTexturePtr MakeTexture(u32 width, u32 height)
{
    qCTexturePtr texture = GetTextureLibrary().CreateDynamic();
    if (texture)
    {
        texture->Lock();
        texture->SetFormat(TextureFormat_RGBA8);
        texture->SetSize(qCUInt2(width, height));
        texture->Unlock();
    }
    return texture;
}

// Writes every texel through fill(x, y) inside one edit of the texture.
template <class TFill>
void FillTexture(const qCTexturePtr& texture, TFill fill)
{
    // A texture that could not be created is skipped here, so callers need no test of their own.
    if (!texture)
        return;
    texture->Lock();
    if (u8* pixels = texture->LockPixels(4))
    {
        const u32 w = texture->GetWidth();
        const u32 h = texture->GetHeight();
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x)
            {
                const u32 texel = fill(i32(x), i32(y));
                // The copy offset is in bytes, four per texel, with rows packed one after another:
                // x 2, y 1 in a 256 wide texture is texel 258, byte 1032.
                std::memcpy(pixels + (u64(y) * w + x) * 4, &texel, 4);
            }
        texture->MarkDirty(TextureDirty_Pixels);
    }
    // Runs even when no pixels were obtained, so that each Lock has its Unlock.
    texture->Unlock();
}

i32 Clamp255(i32 v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// A finite number at the start of the text; false when none was read.
bool ReadNumber(const qCTString<>& text, f32& out)
{
    const char* s = text.CStr();
    char* end = nullptr;
    const f32 v = std::strtof(s, &end);
    // Text after the number is ignored, so "0.5x" reads as 0.5. The finite test turns away "nan",
    // "inf" and numbers too large for a float; out is then left untouched.
    if (end == s || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// The constructor reads and AddToHistory writes under these keys, so changing the format loses
// touch with colours stored before.
qCTString<> HistoryKey(u32 index)
{
    return qCTString<>::FromFormat("ColorPickerHistory.%u", index);
}

} // namespace

// Tolerates small rounding differences that an exact comparison would reject. The index may be
// null and is written only on a match; a NaN channel makes the sum NaN, which never matches.
template <>
bool qCTVector<qCColor>::Find(const qCColor& c, u32* index) const
{
    for (u32 i = 0; i < m_uCount; ++i)
    {
        const qCColor& e = m_pData[i];
        if (std::fabs(e.m_fR - c.m_fR) + std::fabs(e.m_fG - c.m_fG) + std::fabs(e.m_fB - c.m_fB) +
                std::fabs(e.m_fA - c.m_fA) <
            4e-6f)
        {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

qCColorPickWindow::qCColorPickWindow()
{
    const i32 L = m_iMarginLeft;
    const i32 T = m_iMarginTop;
    // Kept because UpdateCursors and the drag handlers place the cursors from this same origin
    // long after construction.
    m_iLeft = L;
    m_iTop = T;
    SetFlag(Flag_ClipChildren, false);

    m_oCursorTexture = MakeTexture(1, 1);
    m_oZoneTexture = MakeTexture(256, 256);
    m_oHueTexture = MakeTexture(1, 256);
    m_oAlphaTexture = MakeTexture(1, 256);
    FillTexture(m_oCursorTexture, [](i32, i32) { return MakeRgba8(0, 0, 0, 255); });
    // Row y stands for hue y / 255, the same mapping OnHueStripMouse uses to turn a mouse row back
    // into a hue.
    FillTexture(m_oHueTexture, [](i32, i32 y) {
        qCColor c(0.0f, 0.0f, 0.0f, 1.0f);
        HslToRgb(c, f32(y) / 255.0f, 1.0f, 0.5f);
        return ToTexel(c);
    });
    // White at the top stands for alpha 1 and black at the bottom for alpha 0, matching the
    // inverted row in OnAlphaStripMouse.
    FillTexture(m_oAlphaTexture, [](i32, i32 y) { return MakeRgba8(u8(255 - y), u8(255 - y), u8(255 - y), 255); });

    auto addPicture = [this](const qCTexturePtr& texture, i32 x, i32 y, i32 w, i32 h) {
        qCUIPicture* picture = AddPicture(qCTString<>());
        picture->SetTexture(texture);
        picture->SetMargins(0, 0, 0, 0);
        picture->SetPosition(x, y);
        picture->SetSize(w, h);
        return picture;
    };
    m_pZone = addPicture(m_oZoneTexture, L, T, 256, 256);
    m_pZone->m_dMouse = qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qCColorPickWindow::OnZoneMouse>(this);
    m_pHueStrip = addPicture(m_oHueTexture, L + 260, T, 16, 256);
    m_pHueStrip->m_dMouse = qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qCColorPickWindow::OnHueStripMouse>(this);
    m_pAlphaStrip = addPicture(m_oAlphaTexture, L + 280, T, 16, 256);
    m_pAlphaStrip->m_dMouse =
        qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qCColorPickWindow::OnAlphaStripMouse>(this);
    m_pZoneCursorH = addPicture(m_oCursorTexture, L, T, 256, 1);
    m_pZoneCursorV = addPicture(m_oCursorTexture, L, T, 1, 256);
    m_pHueCursor = addPicture(m_oCursorTexture, L + 260, T, 16, 1);
    m_pAlphaCursor = addPicture(m_oCursorTexture, L + 280, T, 16, 1);
    // The cursors lie over the zone and strips, so they give up the mouse and leave presses to the
    // pictures that carry the handlers.
    for (qCUIPicture* cursor : {m_pZoneCursorH, m_pZoneCursorV, m_pHueCursor, m_pAlphaCursor})
        cursor->SetFlag(Flag_MouseTarget, false);

    m_pOldPreview = AddSwatch(L, T + 260, m_cInitial);
    m_pOldPreview->SetSize(32, 16);
    m_pNewPreview = AddSwatch(L + 32, T + 260, m_cColor);
    m_pNewPreview->SetSize(32, 16);

    m_pHex = new qCUIEdit();
    AddChild(m_pHex);
    m_pHex->SetPosition(L + 68, T + 256);
    m_pHex->SetSize(84, 24);
    m_pHex->m_dChange =
        qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromMember<&qCColorPickWindow::OnHexChange>(this);
    qCUILabel* multiplierLabel = AddLabel("Multiplier");
    multiplierLabel->SetPosition(m_pHex->GetRight() + 4, T + 256);
    // The multiplier field and the model value column share this x, so the label must be placed
    // before its right edge is read.
    const i32 fieldX = multiplierLabel->GetRight() + 4;
    m_pMultiplier = AddSpinner(fieldX, T + 256, false);
    m_pMultiplier->m_dChange =
        qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromMember<&qCColorPickWindow::OnMultiplierChange>(this);

    static const char* const kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    static const char* const kModel[4] = {"Hue", "Saturat.", "Light", "Value"};
    const auto onField =
        qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromMember<&qCColorPickWindow::OnFieldChange>(this);
    // The slots follow EField: channels in 0..3, model values in 4..7. OnFieldChange and GetField
    // use the enum as the index, so the labels, the slots and the enum must keep one order.
    for (u32 row = 0; row < 4; ++row)
    {
        const i32 y = T + 280 + 24 * i32(row);
        AddLabel(kChannels[row])->SetPosition(20, y);
        m_apFields[row] = AddSpinner(L + 68, y, false);
        m_apByteFields[row] = AddSpinner(L + 112, y, true);
        AddLabel(kModel[row])->SetPosition(L + 156, y);
        m_apFields[4 + row] = AddSpinner(fieldX, y, false);
        m_apFields[row]->m_dChange = onField;
        m_apByteFields[row]->m_dChange = onField;
        m_apFields[4 + row]->m_dChange = onField;
    }

    const i32 y0 = T + 380;
    qCUILabel* basics = AddLabel("Basics");
    basics->SetPosition(20, y0);
    const i32 y1 = y0 + basics->m_iHeight;
    // Seventeen greys, because both ends are included: k = 0 is black, k = 8 is mid grey and k =
    // 16 is white.
    for (i32 k = 0; k <= 16; ++k)
    {
        qCColor c(0.0f, 0.0f, 0.0f, 1.0f);
        HslToRgb(c, 0.0f, 0.0f, f32(k) / 16.0f);
        m_vBasicSwatches.Append(AddSwatch(L + 16 * k, y1, c));
    }
    // Sixteen hues per row at k / 16, stopping at 15/16 because hue 1 would repeat the red of hue
    // 0. The first row has lightness 0.5, the second is darker at 0.25.
    for (i32 row = 1; row <= 2; ++row)
        for (i32 k = 0; k < 16; ++k)
        {
            qCColor c(0.0f, 0.0f, 0.0f, 1.0f);
            HslToRgb(c, f32(k) / 16.0f, 1.0f, row == 1 ? 0.5f : 0.25f);
            m_vBasicSwatches.Append(AddSwatch(L + 16 * k, y1 + 16 * row, c));
        }
    qCUILabel* history = AddLabel("History");
    history->SetPosition(20, y1 + 48);
    const i32 y2 = y1 + 48 + history->m_iHeight;

    // The entries need their final count before the loop below hands out their addresses to be
    // filled from the store.
    m_vHistory.Resize(kHistorySize);
    for (qCColor& entry : m_vHistory)
        entry = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    m_vHistorySwatches.Resize(kHistorySize);
    for (u32 i = 0; i < kHistorySize; ++i)
    {
        m_vHistorySwatches[i] = nullptr;
        qCUiEditorControl::Get().GetColor(HistoryKey(i), &m_vHistory[i]);
    }
    for (u32 k = 0; k < kHistorySize; ++k)
    {
        // Sixteen swatches to a row: entry 17 lands in column 1 of the second row, at L + 16, y2 +
        // 16.
        qCUIColorZoneWindow* swatch = AddSwatch(L + 16 * i32(k % 16), y2 + 16 * i32(k / 16), m_vHistory[k]);
        swatch->SetUserValue(k);
        m_vHistorySwatches[k] = swatch;
    }

    qCUIButton* ok = AddButton("Ok");
    ok->SetPosition(L + 64, T + y2 + 32);
    ok->SetSize(104, 24);
    ok->m_dClick = qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qCColorPickWindow::OnOk>(this);
    qCUIButton* cancel = AddButton("Cancel");
    cancel->SetPosition(L + 168, T + y2 + 32);
    cancel->SetSize(104, 24);
    cancel->m_dClick = qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qCColorPickWindow::OnCancel>(this);
    m_pOk = ok;
    m_pCancel = cancel;
    SetSize(L + 306 + m_iMarginRight, T + y2 + 32 + ok->m_iHeight + 4 + m_iMarginBottom);
}

qCColorPickWindow::~qCColorPickWindow() = default;

// Creates a child swatch that reports to OnSwatchMouse. The previews are built here too, so a
// press on the old preview brings its colour back. A size of 14 in a grid of 16 leaves a gap of
// two units.
qCUIColorZoneWindow* qCColorPickWindow::AddSwatch(i32 x, i32 y, const qCColor& colour)
{
    qCUIColorZoneWindow* swatch = AddColorZone();
    swatch->m_cColor = colour;
    swatch->SetPosition(x, y);
    swatch->SetSize(14, 14);
    swatch->m_dMouse = qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qCColorPickWindow::OnSwatchMouse>(this);
    return swatch;
}

// The byte flag matters only for the four channels; for hue, saturation, light and value it is
// ignored. A field past Field_Value gives null.
qCUISpinner* qCColorPickWindow::GetField(EField field, bool byteField) const
{
    if (byteField && field <= Field_Alpha)
        return m_apByteFields[field];
    return field <= Field_Value ? m_apFields[field] : nullptr;
}

// Loads a colour without telling the listener. For (4, 2, 1) the largest channel is 4, so the
// picker edits (1, 0.5, 0.25) with multiplier 4, and GetColor multiplies back to the input.
void qCColorPickWindow::SetColor(const qCColor& c)
{
    // Kept unsplit, with channels above 1 intact, because OnCancel returns exactly this colour.
    m_cInitial = c;
    m_pOldPreview->m_cColor = c;
    const f32 m = std::fmax(c.m_fR, std::fmax(c.m_fG, c.m_fB));
    qCColor working = c;
    m_fMultiplier = 1.0f;
    if (m > 1.0f)
    {
        working = qCColor(c.m_fR / m, c.m_fG / m, c.m_fB / m, c.m_fA);
        m_fMultiplier = m;
    }
    // Comes after the multiplier is set, since Refresh writes the multiplier's text.
    SetRgb(working, true, false);
}

void qCColorPickWindow::GetColor(qCColor* out) const
{
    *out = qCColor(m_cColor.m_fR * m_fMultiplier, m_cColor.m_fG * m_fMultiplier, m_cColor.m_fB * m_fMultiplier,
                   m_cColor.m_fA);
}

void qCColorPickWindow::SetRgb(const qCColor& c, bool moveCursors, bool notify)
{
    m_cColor = c;
    // Clamped before the conversions, so the model values describe the colour that is kept.
    // Callers with brighter colours must split off the multiplier first, as SetColor does.
    m_cColor.Clamp();
    RgbToHsv(m_cColor, m_fHue, m_fSaturation, m_fValue);
    // The HSL hue and saturation go into throwaway locals; the members keep the HSV ones and only
    // the lightness is taken.
    f32 h = 0.0f;
    f32 s = 0.0f;
    RgbToHsl(m_cColor, h, s, m_fLight);
    Refresh(moveCursors, notify);
}

// Stores h, s and v as given instead of deriving them back from the colour. A grey or black has no
// hue of its own, so deriving it would lose the hue the user had chosen.
void qCColorPickWindow::SetHsv(f32 h, f32 s, f32 v, bool moveCursors)
{
    m_fHue = h;
    m_fSaturation = s;
    m_fValue = v;
    HsvToRgb(m_cColor, h, s, v);
    f32 hh = 0.0f;
    f32 ss = 0.0f;
    RgbToHsl(m_cColor, hh, ss, m_fLight);
    Refresh(moveCursors, true);
}

// The HSL counterpart of SetHsv: the three inputs are stored as given and only the HSV value is
// derived.
void qCColorPickWindow::SetHsl(f32 h, f32 s, f32 l, bool moveCursors)
{
    m_fHue = h;
    m_fSaturation = s;
    m_fLight = l;
    HslToRgb(m_cColor, h, s, l);
    f32 hh = 0.0f;
    f32 ss = 0.0f;
    RgbToHsv(m_cColor, hh, ss, m_fValue);
    Refresh(moveCursors, true);
}

void qCColorPickWindow::Refresh(bool moveCursors, bool notify)
{
    if (moveCursors)
        UpdateCursors();
    m_pMultiplier->SetText(qCTString<>::FromFormat("%g", double(m_fMultiplier)));
    m_pNewPreview->m_cColor = m_cColor;
    qCTString<> hex;
    m_cColor.ToHexString(hex);
    m_pHex->SetText(hex);
    const f32 channels[4] = {m_cColor.m_fR, m_cColor.m_fG, m_cColor.m_fB, m_cColor.m_fA};
    for (u32 i = 0; i < 4; ++i)
    {
        m_apFields[i]->SetValue(channels[i]);
        // Both columns are handed the same 0..1 channel, although the text of the byte column is
        // read back on the 0..255 scale in OnFieldChange.
        m_apByteFields[i]->SetValue(channels[i]);
    }
    const f32 model[4] = {m_fHue, m_fSaturation, m_fLight, m_fValue};
    for (u32 i = 0; i < 4; ++i)
        m_apFields[4 + i]->SetValue(model[i]);
    // Comes last, so a listener that queries the picker finds the colour, model values and fields
    // already in step.
    if (notify && m_dListener.IsBound())
        Notify(false);
}

// Callers test that the listener is bound first. The event lives on the stack and carries no
// colour; a listener gets it from the picker through GetColor.
void qCColorPickWindow::Notify(bool final)
{
    qSColorPickEvent event;
    event.m_pPicker = this;
    event.m_bFinal = final;
    m_dListener(event);
}

void qCColorPickWindow::UpdateCursors()
{
    const i32 L = m_iLeft;
    const i32 T = m_iTop;
    // Value grows upwards, so the row is inverted: value 0.75 gives 0.25 * 255 = 63.75, truncated
    // to row 63.
    m_pZoneCursorH->SetPosition(L, T + i32((1.0f - m_fValue) * 255.0f));
    m_pZoneCursorV->SetPosition(L + i32(m_fSaturation * 255.0f), T);
    m_pHueCursor->SetPosition(L + 260, T + i32(m_fHue * 255.0f));
    m_pAlphaCursor->SetPosition(L + 280, T + i32((1.0f - m_cColor.m_fA) * 255.0f));
    // The hue may have changed along with the cursors, and each zone pixel depends on it. This
    // recomputes 65536 texels, which drags in the zone and alpha strip avoid by passing
    // moveCursors as false.
    FillZone();
}

void qCColorPickWindow::FillZone()
{
    const f32 hue = m_fHue;
    FillTexture(m_oZoneTexture, [hue](i32 c, i32 r) { return ZoneTexel(hue, c, r); });
}

// Each picture has its own dragging flag, set only by a press on it, so moving over a picture with
// the button already held does nothing.
bool qCColorPickWindow::TrackDrag(qSUIMouseEvent& event, bool& dragging)
{
    const auto& left = event.m_oState.m_aButtons[qSUIMouseState::Left];
    if (left.m_uPressed)
    {
        event.m_pWindow->SetCapture();
        dragging = true;
    }
    else if (left.m_uReleased)
    {
        event.m_pWindow->ReleaseCapture();
        dragging = false;
    }
    // The release event itself ends here, so the colour stays at the last held position. Without a
    // listener no drag changes the colour.
    if (!dragging || !left.m_uHeld || !m_dListener.IsBound())
        return false;
    // A captured mouse can leave the picture: x = 300 becomes 255 and y = -12 becomes 0. The
    // handlers rely on this range for the texel offset and for the division by 255.
    event.m_iX = Clamp255(event.m_iX);
    event.m_iY = Clamp255(event.m_iY);
    return true;
}

void qCColorPickWindow::OnZoneMouse(qSUIMouseEvent& event)
{
    if (!TrackDrag(event, m_bZoneDragging))
        return;
    // The pixel as the zone shows it: a pick that moved the hue (a grey) leaves the zone unfilled.
    u32 texel = ZoneTexel(m_fHue, event.m_iX, event.m_iY);
    // The size test guards the fixed row stride of 256 in the copy; the largest offset is then
    // 262140, the last texel. Otherwise the texel computed above is used.
    if (m_oZoneTexture && m_oZoneTexture->m_pPixels && m_oZoneTexture->GetWidth() == 256 &&
        m_oZoneTexture->GetHeight() == 256)
        std::memcpy(&texel, m_oZoneTexture->m_pPixels + (u64(event.m_iY) * 256 + u64(event.m_iX)) * 4, 4);
    qCColor picked;
    ColorFromRgba8(picked, texel);
    // Zone texels are all opaque, so the alpha being edited is carried over by hand.
    picked.m_fA = m_cColor.m_fA;
    SetRgb(picked, false, true);
    // Placed from the mouse rather than the model values, which went through 8 bit texels and
    // could put the cursors off the pointer.
    m_pZoneCursorH->SetPosition(m_iLeft, m_iTop + event.m_iY);
    m_pZoneCursorV->SetPosition(m_iLeft + event.m_iX, m_iTop);
}

void qCColorPickWindow::OnHueStripMouse(qSUIMouseEvent& event)
{
    if (!TrackDrag(event, m_bHueDragging))
        return;
    SetHsv(f32(event.m_iY) / 255.0f, m_fSaturation, m_fValue, false);
    // SetHsv was told not to move the cursors and so did not refill the zone, but the new hue
    // needs it. The zone cursors stay, as saturation and value are unchanged.
    FillZone();
    m_pHueCursor->SetPosition(m_iLeft + 260, m_iTop + event.m_iY);
}

void qCColorPickWindow::OnAlphaStripMouse(qSUIMouseEvent& event)
{
    if (!TrackDrag(event, m_bAlphaDragging))
        return;
    // Row 0 is opaque: y = 51 gives 1 - 0.2 = alpha 0.8.
    SetRgb(qCColor(m_cColor.m_fR, m_cColor.m_fG, m_cColor.m_fB, 1.0f - f32(event.m_iY) / 255.0f), false, true);
    m_pAlphaCursor->SetPosition(m_iLeft + 280, m_iTop + event.m_iY);
}

void qCColorPickWindow::OnSwatchMouse(qSUIMouseEvent& event)
{
    if (event.m_oState.m_aButtons[qSUIMouseState::Left].m_uPressed)
        SetRgb(static_cast<qCUIColorZoneWindow*>(event.m_pWindow)->m_cColor, true, true);
}

qCUIWindow* qCColorPickWindow::OnHexChange(const qSUIChangeEvent& event)
{
    // Waits for the final change, because SetRgb rewrites this text through Refresh and would
    // disturb it during typing.
    if (!event.m_bFinal)
        return this;
    // A text with fewer than three fields leaves the colour opaque white.
    qCColor colour(1.0f, 1.0f, 1.0f, 1.0f);
    colour.FromHexString(m_pHex->GetText().CStr());
    SetRgb(colour, true, true);
    return this;
}

qCUIWindow* qCColorPickWindow::OnMultiplierChange(const qSUIChangeEvent& event)
{
    f32 number = 0.0f;
    if (!event.m_bFinal || !ReadNumber(m_pMultiplier->GetText(), number))
        return this;
    // Changes only the scale applied in GetColor; the 0..1 colour and the other fields stay, so
    // there is no Refresh.
    m_fMultiplier = number;
    if (m_dListener.IsBound())
        Notify(false);
    return this;
}

qCUIWindow* qCColorPickWindow::OnFieldChange(const qSUIChangeEvent& event)
{
    f32 x = 0.0f;
    if (!event.m_bFinal || !event.m_pSender || !ReadNumber(event.m_pSender->GetText(), x))
        return this;
    // 8 is one past the last EField and means no field found yet; a sender that matches neither
    // array reaches the default case and changes nothing.
    u32 field = 8;
    for (u32 i = 0; i < 4; ++i)
        if (event.m_pSender == m_apByteFields[i])
        {
            field = i;
            // Brings the byte text to the 0..1 scale before the common clamp: 51 becomes 0.2, and
            // 300 becomes about 1.18 and then 1.
            x /= 255.0f;
        }
    for (u32 i = 0; i < 8 && field == 8; ++i)
        if (event.m_pSender == m_apFields[i])
            field = i;
    x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    qCColor copy = m_cColor;
    switch (field)
    {
    case Field_Red: copy.m_fR = x; SetRgb(copy, true, true); break;
    case Field_Green: copy.m_fG = x; SetRgb(copy, true, true); break;
    case Field_Blue: copy.m_fB = x; SetRgb(copy, true, true); break;
    case Field_Alpha: copy.m_fA = x; SetRgb(copy, true, true); break;
    // Hue, saturation and light are edited as an HSL triple; only the value field goes through
    // HSV.
    case Field_Hue: SetHsl(x, m_fSaturation, m_fLight, true); break;
    case Field_Saturation: SetHsl(m_fHue, x, m_fLight, true); break;
    case Field_Light: SetHsl(m_fHue, m_fSaturation, x, true); break;
    case Field_Value: SetHsv(m_fHue, m_fSaturation, x, true); break;
    default: break;
    }
    return this;
}

void qCColorPickWindow::CloseTopModal()
{
    qCUIManager* manager = GetUIManager();
    if (!manager)
        return;
    if (qCUIWindow* top = manager->GetTopModal())
        manager->QueueForDeletion(top);
}

void qCColorPickWindow::OnOk(qSUIMouseEvent&)
{
    qCColor result;
    GetColor(&result);
    AddToHistory(result);
    if (m_dListener.IsBound())
        Notify(true);
    CloseTopModal();
}

void qCColorPickWindow::OnCancel(qSUIMouseEvent&)
{
    m_cColor = m_cInitial;
    // The initial colour still holds its full brightness. With a multiplier of 4 left over, (4, 2,
    // 1) would come out of GetColor as (16, 8, 4).
    m_fMultiplier = 1.0f;
    if (m_dListener.IsBound())
        Notify(true);
    CloseTopModal();
}

// "%g" keeps six significant digits. For channels up to 1 the rounding adds up to at most 2e-6
// over four channels, below the 4e-6 that Find allows.
void qCColorPickWindow::WriteColor(const qCTString<>& key, const qCColor& c)
{
    qCUiEditorControl::Get().SetValue(
        key, qCTString<>::FromFormat("[%g|%g|%g|%g]", double(c.m_fR), double(c.m_fG), double(c.m_fB), double(c.m_fA)));
}

// One entry leaves before one enters, so a filled history keeps its count. The colour must not
// refer to an entry of m_vHistory, since the removal would shift or drop it; OnOk passes a local.
void qCColorPickWindow::AddToHistory(const qCColor& colour)
{
    u32 found = 0;
    if (FindColor(colour, &found))
        RemoveAt(found);
    else if (!m_vHistory.IsEmpty())
        RemoveLast();
    *m_vHistory.InsertAt(0) = colour;
    // The insertion shifts entries, so swatches and stored values are rewritten by position
    // instead of only the first.
    for (u32 i = 0; i < m_vHistory.GetCount() && i < m_vHistorySwatches.GetCount(); ++i)
    {
        if (m_vHistorySwatches[i])
            m_vHistorySwatches[i]->m_cColor = m_vHistory[i];
        WriteColor(HistoryKey(i), m_vHistory[i]);
    }
}

qCUISpinner* qCColorPickWindow::AddSpinner(i32 x, i32 y, bool byteMode)
{
    auto* spinner = new qCUISpinner();
    AddChild(spinner);
    if (byteMode)
        spinner->SetByteMode();
    spinner->SetPosition(x, y);
    spinner->SetSize(40, 24);
    return spinner;
}
