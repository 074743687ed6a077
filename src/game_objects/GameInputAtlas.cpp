/*
 * Turns an action name into an on-screen prompt for the keys or pad buttons bound to it. The
 * manager owns the atlases, maps device names to them and keeps one current, telling listeners
 * when that changes. Drawing looks up the action's codes, picks the binding group and atlas, lays
 * the slots out in a box by their count, and queues a glyph, or the key's name, for each used
 * slot. The choice of group and atlas is made in one place, so the codes looked up and the texture
 * drawn belong together.
 */
#include "game_objects/GameInputAtlas.h"

#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/system/StartHook.h"
#include "render/2dDrawer.h"
#include "render/TextLayout.h"

#include <algorithm>
#include <cstring>

namespace
{
// Null until the start hook runs and again after the stop hook, so GetInstance can answer null.
qCGameInputAtlasManager* gInputAtlasManager = nullptr;

qSInitHook gInputAtlasManagerHook(&qCGameInputAtlasManager::OnInitHook, 3000);

// Codes with a glyph or a name: 263 is "no key", and codes beyond come from bad settings.
bool IsDisplayableCode(u32 code)
{
    return code < qSKeyBindingEntry::kNoKey;
}

bool SameName(const qCTString<qChar>& a, const qCTStringRef<qChar>& b)
{
    // Lengths are compared first, so memcmp stays inside both strings. The match is by bytes:
    // "Pad" and "pad" are different names.
    return a.GetLength() == b.GetLength() && std::memcmp(a.GetData(), b.GetData(), a.GetLength()) == 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// qCGameInputAtlas

bool qCGameInputAtlas::Glyph::IsNone() const
{
    // Coordinates covering the whole texture, corner by corner in this order, mark a glyph as
    // absent. One differing value makes it a real glyph, so a picture that fills its entire
    // texture cannot be stored as one.
    static constexpr f32 kWhole[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (u32 i = 0; i < 4; ++i)
        if (m_av2Uv[i].m_fX != kWhole[i][0] || m_av2Uv[i].m_fY != kWhole[i][1])
            return false;
    return true;
}

bool qCGameInputAtlas::GetGlyph(u32 code, Glyph& out) const
{
    if (!IsDisplayableCode(code))
        return false;
    for (const Entry& entry : m_vGlyphs)
        if (entry.m_uCode == code)
        {
            // The search can end here because SetGlyph keeps one entry per code. On every false
            // return out is left untouched.
            if (entry.m_oGlyph.IsNone())
                return false;
            out = entry.m_oGlyph;
            return true;
        }
    return false;
}

void qCGameInputAtlas::SetGlyph(u32 code, const Glyph& glyph)
{
    if (!IsDisplayableCode(code))
        return;
    for (Entry& entry : m_vGlyphs)
        if (entry.m_uCode == code)
        {
            // Replaced in place, so setting a whole-texture glyph makes GetGlyph answer false for
            // the code again.
            entry.m_oGlyph = glyph;
            return;
        }
    m_vGlyphs.push_back(Entry{code, glyph});
}

void qCGameInputAtlas::SetKeyBackground(const Glyph& glyph)
{
    m_oBackground = glyph;
    m_bHasBackground = !glyph.IsNone();
}

void qCGameInputAtlas::SetTexturePath(const qCTextureRef& ref)
{
    m_oTextureRef = ref;
    if (m_oTextureRef.IsEmpty())
        return;
    m_oTextureRef.Resolve();
    m_pTexture = m_oTextureRef.GetPointer();
}

// ---------------------------------------------------------------------------------------------
// qCGameInputAtlasManager

qCGameInputAtlasManager* qCGameInputAtlasManager::GetInstance()
{
    return gInputAtlasManager;
}

void qCGameInputAtlasManager::OnInitHook(bool start)
{
    // A repeated start keeps the existing manager. Stop clears the pointer after the delete, so a
    // second stop does nothing and a later start can create a new one.
    if (start && !gInputAtlasManager)
        gInputAtlasManager = new qCGameInputAtlasManager();
    else if (!start)
    {
        delete gInputAtlasManager;
        gInputAtlasManager = nullptr;
    }
}

qCGameInputAtlasManager::ChangeListeners& qCGameInputAtlasManager::GetChangeListeners()
{
    // Created at the first call and not part of the manager, so listeners can be added before it
    // exists and stay when it is deleted.
    static ChangeListeners listeners;
    return listeners;
}

qCGameInputAtlas* qCGameInputAtlasManager::CreateAtlas()
{
    // The manager owns the atlas and deletes it in Clear. Callers must not delete it, nor use the
    // pointer after that.
    m_vAtlases.push_back(new qCGameInputAtlas());
    return m_vAtlases.back();
}

void qCGameInputAtlasManager::RegisterAtlas(const qCTStringRef<qChar>& name, qCGameInputAtlas* atlas)
{
    for (auto& [registered, mapped] : m_vByName)
        if (SameName(registered, name))
        {
            // Registering a name again points it to the new atlas. The old one is not deleted, as
            // several names may share an atlas and ownership lies with m_vAtlases.
            mapped = atlas;
            return;
        }
    m_vByName.emplace_back(qCTString<qChar>(name), atlas);
}

qCGameInputAtlas* qCGameInputAtlasManager::FindAtlas(const qCTStringRef<qChar>& name) const
{
    for (const auto& [registered, mapped] : m_vByName)
        if (SameName(registered, name))
            return mapped;
    return nullptr;
}

// Falls back to the default atlas when there are no input services, no device name or no atlas
// under that name. The result is null if no default is set either.
qCGameInputAtlas* qCGameInputAtlasManager::GetDeviceAtlas() const
{
    const qIInputServices* services = GetInputServices();
    const char* device = services ? services->GetMainDeviceName() : nullptr;
    if (device)
        if (qCGameInputAtlas* atlas = FindAtlas(qCTStringRef<qChar>(device)))
            return atlas;
    return m_pDefault;
}

void qCGameInputAtlasManager::SetCurrentAtlas(qCGameInputAtlas* atlas)
{
    if (atlas == m_pCurrent)
        return;
    // Stored before the listeners run, so one that asks the manager already sees the new atlas.
    // The early return above keeps repeated refreshes from notifying anyone, and listeners must
    // accept null.
    m_pCurrent = atlas;
    GetChangeListeners().Invoke(atlas);
}

void qCGameInputAtlasManager::SetDefaultAtlas(qCGameInputAtlas* atlas)
{
    m_pDefault = atlas;
    // The default may be what the device lookup answers, so the current atlas is worked out again.
    Refresh();
}

void qCGameInputAtlasManager::Refresh()
{
    // In keyboard mode without a keyboard atlas, neither branch runs and the current atlas stays.
    if (!m_bKeyboardMode)
        SetCurrentAtlas(GetDeviceAtlas());
    else if (m_pKeyboard)
        SetCurrentAtlas(m_pKeyboard);
}

const qSKeyBindingEntry* qCGameInputAtlasManager::FindAction(const qCTStringRef<qChar>& name) const
{
    for (const qSKeyBindingEntry& entry : m_vActions)
        if (SameName(entry.m_sName, name))
            return &entry;
    return nullptr;
}

void qCGameInputAtlasManager::AddAction(
    const qCTStringRef<qChar>& name, const u32 (&groups)[qSKeyBindingEntry::kGroupCount][qSKeyBindingEntry::kGroupSize])
{
    qSKeyBindingEntry entry;
    entry.m_sName.Assign(name);
    for (u32 g = 0; g < qSKeyBindingEntry::kGroupCount; ++g)
        for (u32 i = 0; i < qSKeyBindingEntry::kGroupSize; ++i)
            entry.m_aauCodes[g][i] = groups[g][i];
    // No search for an equal name is made. If there are two, lookups find the one added first;
    // FindOrAddAction avoids the second entry.
    m_vActions.push_back(entry);
}

void qCGameInputAtlasManager::AddAction(const qSKeyBindingEntry& entry)
{
    m_vActions.push_back(entry);
}

qSKeyBindingEntry& qCGameInputAtlasManager::FindOrAddAction(const qCTStringRef<qChar>& name)
{
    for (qSKeyBindingEntry& entry : m_vActions)
        if (SameName(entry.m_sName, name))
            return entry;
    m_vActions.emplace_back();
    m_vActions.back().m_sName.Assign(name);
    return m_vActions.back();
}

bool qCGameInputAtlasManager::SetActionCodes(const qCTStringRef<qChar>& name,
                                             const u32 (&group)[qSKeyBindingEntry::kGroupSize])
{
    for (qSKeyBindingEntry& entry : m_vActions)
        if (SameName(entry.m_sName, name))
        {
            // Only the keyboard codes are replaced; the pad group keeps its own. An unknown action
            // is not created, and the caller gets false.
            std::copy(std::begin(group), std::end(group), entry.m_aauCodes[qSKeyBindingEntry::Group_Keyboard]);
            return true;
        }
    return false;
}

void qCGameInputAtlasManager::Clear()
{
    for (qCGameInputAtlas* atlas : m_vAtlases)
        delete atlas;
    m_vAtlases.clear();
    m_vActions.clear();
    m_vByName.clear();
    // These point into the atlases just deleted, so they are reset together. They are assigned
    // directly, which means change listeners are not called.
    m_pCurrent = m_pDefault = m_pKeyboard = nullptr;
}

void qCGameInputAtlasManager::ChooseGroup(bool forceKeyboard, bool forcePad, u32& group,
                                          const qCGameInputAtlas*& atlas) const
{
    // Keyboard wins when both flags are set.
    if (forceKeyboard)
    {
        group = qSKeyBindingEntry::Group_Keyboard;
        atlas = m_pKeyboard;
    }
    else if (forcePad)
    {
        group = qSKeyBindingEntry::Group_Pad;
        // Asks for the device's atlas, not m_pCurrent, which in keyboard mode may be the
        // keyboard's.
        atlas = GetDeviceAtlas();
    }
    else
    {
        group = m_bKeyboardMode ? qSKeyBindingEntry::Group_Keyboard : qSKeyBindingEntry::Group_Pad;
        atlas = m_pCurrent;
    }
}

u32 qCGameInputAtlasManager::ComputeSlots(const qCTStringRef<qChar>& action, bool forceKeyboard, bool forcePad,
                                          qSInputDisplaySlot (&slots)[qSKeyBindingEntry::kGroupSize]) const
{
    // Reset before the lookup, so an unknown action leaves no slots from an earlier call in the
    // caller's array.
    for (qSInputDisplaySlot& slot : slots)
        slot = qSInputDisplaySlot();
    const qSKeyBindingEntry* entry = FindAction(action);
    if (!entry)
        return 0;
    u32 group = 0;
    const qCGameInputAtlas* atlas = nullptr;
    ChooseGroup(forceKeyboard, forcePad, group, atlas);
    u32 count = 0;
    for (u32 i = 0; i < qSKeyBindingEntry::kGroupSize; ++i)
    {
        const u32 code = entry->m_aauCodes[group][i];
        if (code == qSKeyBindingEntry::kNoKey)
            continue;
        qSInputDisplaySlot& slot = slots[i];
        slot.m_bUsed = true;
        // Without an atlas, or without a glyph for the code, the slot stays used and is drawn by
        // its name.
        slot.m_bHasGlyph = atlas && atlas->GetGlyph(code, slot.m_oGlyph);
        // Codes from the player's settings beyond the name table get no name.
        slot.m_pName = IsDisplayableCode(code) ? qSInputKeyCode::GetShortName(code) : "";
        // This is the last used position plus one, not the number of keys: codes "key, none, key"
        // give 3, with the middle slot unused. Slots keep their positions, so callers must test
        // m_bUsed.
        count = i + 1;
    }
    return count;
}

void LayoutInputDisplaySlots(u32 count, const qCVec2& topLeft, const qCVec2& bottomRight, const f32 (&factors)[4],
                             qSInputDisplayRect (&rects)[4], qCVec2 (&plus)[2])
{
    // Everything is zeroed first, so a count of 0 or above 4 yields empty rectangles, and plus
    // means something only for a count of 3.
    for (qSInputDisplayRect& rect : rects)
        rect = qSInputDisplayRect();
    plus[0] = plus[1] = qCVec2(0.0f, 0.0f);
    const f32 left = topLeft.m_fX, top = topLeft.m_fY;
    const f32 w = bottomRight.m_fX - left, h = bottomRight.m_fY - top;
    switch (count)
    {
    case 1:
    {
        const f32 f = factors[0];
        // One slot sits at the right edge, centred vertically. A 100 by 40 box at (0, 0) with
        // factor 0.5 gives x 50, y 10 and a size of 50 by 20.
        rects[0] = {i32(left + w * (1.0f - f)), i32(top + h * (1.0f - f) * 0.5f), i32(f * w), i32(f * h)};
        break;
    }
    case 2:
    {
        const f32 f = factors[1];
        const i32 sw = i32(f * w), sh = i32(f * h);
        // Both slots start half a slot height below the top, one at each side. With factor 0.5 in
        // a 100 by 40 box they are 50 by 20, at (0, 10) and (50, 10).
        const i32 y = i32(top + f32(sh) * 0.5f);
        rects[0] = {i32(left), y, sw, sh};
        rects[1] = {i32(left + w * (1.0f - f)), y, sw, sh};
        break;
    }
    case 3:
    {
        const f32 f3 = factors[2], f4 = factors[3];
        const i32 sw = i32(f3 * w), sh = i32(f3 * h);
        const f32 p = f4 * w, o = f4 * h;
        for (u32 n = 0; n < 3; ++n)
        {
            const f32 fn = f32(n);
            const i32 x = i32(left + fn * p);
            // The slots step down to the right. In a 100 by 40 box at (0, 0) with f3 0.25 and f4
            // 0.375, p is 37.5 and o is 15, giving (0, 3), (37, 7) and (75, 13). Each term is cut
            // to an integer on its own, so merging the casts can move a slot by a pixel.
            const i32 y = i32(top + f32(i32(f3 * o)) + f32(i32(fn * f3 * o)) - f32(i32(fn * (f4 - 0.5f) * o)));
            rects[n] = {x, y, sw, sh};
            // The sign is placed relative to the slot that follows it, so there are two for three
            // slots. In the example above the first lands at (21.375, 5.75).
            if (n > 0)
                plus[n - 1] = qCVec2(f32(x) + (f4 - 1.0f) * f32(sw), f32(y) + (f4 - 0.5f) * f32(sh));
        }
        break;
    }
    case 4:
    {
        const f32 f = factors[3];
        const i32 sw = i32(f * w), sh = i32(f * h);
        // The first slot stands above the middle of a row made by the other three, like arrow
        // keys. Factor 0.25 in a 100 by 40 box gives (25, 5) over (0, 15), (25, 15) and (50, 15).
        rects[0] = {i32(left + f32(sw)), i32(top + f32(sh) * 0.5f), sw, sh};
        const i32 y = i32(top + f32(sh) * 0.5f + f32(sh));
        for (u32 n = 1; n < 4; ++n)
            rects[n] = {i32(left + f32(n - 1) * f32(sw)), y, sw, sh};
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing a prompt

namespace
{
qCColor FadedColor(const qCColor& color, f32 opacity)
{
    qCColor out = color;
    // Only alpha is scaled, so the style's own transparency is kept and multiplied.
    out.m_fA *= opacity;
    return out;
}

// One quad over the slot rectangle, untransformed: glyph coordinates and rectangle as they are.
void QueuePromptQuad(qC2dDrawer& drawer, const qCTexturePtr& texture, const qCGameInputAtlas::Glyph& glyph,
                     const qSInputDisplayRect& rect, const qCColor& color)
{
    qS2dQuad quad;
    for (u32 i = 0; i < 4; ++i)
    {
        quad.m_avTexCoords[i] = glyph.m_av2Uv[i];
        quad.m_aColors[i] = color;
    }
    quad.m_vPosition0 = qCVec2(f32(rect.m_iX), f32(rect.m_iY));
    quad.m_vPosition1 = qCVec2(f32(rect.m_iX + rect.m_iWidth), f32(rect.m_iY + rect.m_iHeight));
    drawer.DrawQuads(texture, &quad, 1);
}

void QueuePromptText(qC2dDrawer& drawer, const qCFont& font, const char* text, const qCVec2& corner, f32 boxWidth,
                     f32 scale, const qCColor& color, const qSInputDisplayStyle& style)
{
    qSTextDrawStyle textStyle;
    textStyle.m_cColor = color;
    // Unlike the quads, text goes through the drawer's transform here: size and box width take its
    // scale, and the corner is transformed below.
    textStyle.m_fSize = scale * drawer.GetScale();
    textStyle.m_fBoxWidth = boxWidth * drawer.GetScale();
    textStyle.m_eHorizontalAlign = style.m_eHorizontalAlign;
    textStyle.m_eVerticalAlign = style.m_eVerticalAlign;
    const qCVec2 at = drawer.Transform(corner);
    u32 count = 0;
    qCFont::LayoutText(font, drawer.m_vGlyphQuads, count, qCTStringRef<qChar>(text), at.m_fX, at.m_fY, textStyle);
    // The count is tested first because taking the address of element 0 needs at least one quad in
    // the buffer.
    if (count > 0)
        drawer.DrawQuads(font.GetPageTexture(), &drawer.m_vGlyphQuads[0], count);
}

// The scale that fits a name into its slot at 60 %; 0 when the name measures nothing.
f32 FitPromptName(const qCFont& font, const char* name, const qSInputDisplayRect& rect)
{
    qCVec2 size(0.0f, 0.0f);
    // Measured at scale 1, so slot size divided by text size is itself a scale. A name of 80 by 20
    // in a slot of 40 by 30 gives the smaller of 0.5 and 1.5, times 0.6: 0.3.
    qCFont::MeasureText(size, font, name, 1.0f);
    const i32 widest = i32(size.m_fX), tall = i32(size.m_fY);
    // Sizes below one pixel are cut to 0 and end here, which also keeps the divisions below from
    // dividing by zero.
    if (widest <= 0 || tall <= 0)
        return 0.0f;
    return 0.6f * std::min(f32(rect.m_iWidth) / f32(widest), f32(rect.m_iHeight) / f32(tall));
}
} // namespace

void qCGameInputAtlasManager::DrawInputDisplay(qC2dDrawer& drawer, const qCVec2& topLeft, const qCVec2& bottomRight,
                                               const qCTStringRef<qChar>& action, f32 opacity,
                                               const qSInputDisplayStyle& style) const
{
    qSInputDisplaySlot slots[qSKeyBindingEntry::kGroupSize];
    const u32 count = ComputeSlots(action, style.m_bForceKeyboard, style.m_bForcePad, slots);
    if (count == 0)
        return;
    u32 group = 0;
    const qCGameInputAtlas* atlas = nullptr;
    // ComputeSlots does not hand back its atlas, so it is chosen again with the same flags; the
    // glyph coordinates then match the texture.
    ChooseGroup(style.m_bForceKeyboard, style.m_bForcePad, group, atlas);
    qSInputDisplayRect rects[4];
    qCVec2 plus[2];
    LayoutInputDisplaySlots(count, topLeft, bottomRight, style.m_afLayout, rects, plus);
    const qCColor glyphColor = FadedColor(style.m_cGlyphColor, opacity);
    const qCColor textColor = FadedColor(style.m_cTextColor, opacity);
    const qCFont* font = style.m_pFont;
    const f32 lineHeight = font ? f32(font->GetLineHeight()) : 0.0f;
    // A named local, because texture is a reference and needs something that lives until the loop
    // ends.
    const qCTexturePtr noTexture;
    const qCTexturePtr& texture = atlas ? atlas->m_pTexture : noTexture;

    for (u32 n = 0; n < count; ++n)
    {
        const qSInputDisplayRect& rect = rects[n];
        // The "+" between the three slots, whether or not the slot after it is used.
        if (count == 3 && n > 0 && font && lineHeight > 0.0f)
            QueuePromptText(drawer, *font, "+", plus[n - 1], f32(rect.m_iWidth), f32(rect.m_iHeight) / lineHeight,
                            textColor, style);
        // Unused slots below count are passed over but still take their place in the layout.
        const qSInputDisplaySlot& slot = slots[n];
        if (!slot.m_bUsed)
            continue;
        if (slot.m_bHasGlyph)
        {
            QueuePromptQuad(drawer, texture, slot.m_oGlyph, rect, glyphColor);
            continue;
        }
        if (!slot.m_pName || !*slot.m_pName)
            continue;
        // Queued before the name so that it lies beneath it, and in the text colour. It is drawn
        // even when there is no font for the name.
        if (const qCGameInputAtlas::Glyph* background = atlas ? atlas->GetKeyBackground() : nullptr)
            QueuePromptQuad(drawer, texture, *background, rect, textColor);
        if (!font)
            continue;
        // A style scale of 0 asks for fitting. If the fit is also 0, the name has nothing to show
        // and is skipped.
        const f32 scale = style.m_fTextScale != 0.0f ? style.m_fTextScale : FitPromptName(*font, slot.m_pName, rect);
        if (scale == 0.0f)
            continue;
        QueuePromptText(drawer, *font, slot.m_pName, qCVec2(f32(rect.m_iX), f32(rect.m_iY)), f32(rect.m_iWidth),
                        scale, textColor, style);
    }
}
