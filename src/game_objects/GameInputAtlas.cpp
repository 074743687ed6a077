#include "game_objects/GameInputAtlas.h"

#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/system/StartHook.h"

#include <algorithm>
#include <cstring>

namespace
{
qCGameInputAtlasManager* gInputAtlasManager = nullptr;

qSInitHook gInputAtlasManagerHook(&qCGameInputAtlasManager::OnInitHook, 3000);

// Codes with a glyph or a name: 263 is "no key", and codes beyond come from bad settings.
bool IsDisplayableCode(u32 code)
{
    return code < qSKeyBindingEntry::kNoKey;
}

bool SameName(const qCTString<qChar>& a, const qCTStringRef<qChar>& b)
{
    return a.GetLength() == b.GetLength() && std::memcmp(a.GetData(), b.GetData(), a.GetLength()) == 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// qCGameInputAtlas

bool qCGameInputAtlas::GetGlyph(u32 code, Glyph& out) const
{
    if (!IsDisplayableCode(code))
        return false;
    for (const Entry& entry : m_vGlyphs)
        if (entry.m_uCode == code)
        {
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
            entry.m_oGlyph = glyph;
            return;
        }
    m_vGlyphs.push_back(Entry{code, glyph});
}

void qCGameInputAtlas::SetKeyBackground(const Glyph& glyph)
{
    m_oBackground = glyph;
    m_bHasBackground = true;
}

// ---------------------------------------------------------------------------------------------
// qCGameInputAtlasManager

qCGameInputAtlasManager* qCGameInputAtlasManager::GetInstance()
{
    return gInputAtlasManager;
}

void qCGameInputAtlasManager::OnInitHook(bool start)
{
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
    static ChangeListeners listeners;
    return listeners;
}

qCGameInputAtlas* qCGameInputAtlasManager::CreateAtlas()
{
    m_vAtlases.push_back(new qCGameInputAtlas());
    return m_vAtlases.back();
}

void qCGameInputAtlasManager::RegisterAtlas(const qCTStringRef<qChar>& name, qCGameInputAtlas* atlas)
{
    for (auto& [registered, mapped] : m_vByName)
        if (SameName(registered, name))
        {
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
    m_pCurrent = atlas;
    GetChangeListeners().Invoke(atlas);
}

void qCGameInputAtlasManager::SetDefaultAtlas(qCGameInputAtlas* atlas)
{
    m_pDefault = atlas;
    Refresh();
}

void qCGameInputAtlasManager::Refresh()
{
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
    m_vActions.push_back(entry);
}

void qCGameInputAtlasManager::AddAction(const qSKeyBindingEntry& entry)
{
    m_vActions.push_back(entry);
}

bool qCGameInputAtlasManager::SetActionCodes(const qCTStringRef<qChar>& name,
                                             const u32 (&group)[qSKeyBindingEntry::kGroupSize])
{
    for (qSKeyBindingEntry& entry : m_vActions)
        if (SameName(entry.m_sName, name))
        {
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
    m_pCurrent = m_pDefault = m_pKeyboard = nullptr;
}

void qCGameInputAtlasManager::ChooseGroup(bool forceKeyboard, bool forcePad, u32& group,
                                          const qCGameInputAtlas*& atlas) const
{
    if (forceKeyboard)
    {
        group = qSKeyBindingEntry::Group_Keyboard;
        atlas = m_pKeyboard;
    }
    else if (forcePad)
    {
        group = qSKeyBindingEntry::Group_Pad;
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
        slot.m_bHasGlyph = atlas && atlas->GetGlyph(code, slot.m_oGlyph);
        // Codes from the player's settings beyond the name table get no name.
        slot.m_pName = IsDisplayableCode(code) ? qSInputKeyCode::GetShortName(code) : "";
        count = i + 1;
    }
    return count;
}

void LayoutInputDisplaySlots(u32 count, const qCVec2& topLeft, const qCVec2& bottomRight, const f32 (&factors)[4],
                             qSInputDisplayRect (&rects)[4], qCVec2 (&plus)[2])
{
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
        rects[0] = {i32(left + w * (1.0f - f)), i32(top + h * (1.0f - f) * 0.5f), i32(f * w), i32(f * h)};
        break;
    }
    case 2:
    {
        const f32 f = factors[1];
        const i32 sw = i32(f * w), sh = i32(f * h);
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
            const i32 y = i32(top + f32(i32(f3 * o)) + f32(i32(fn * f3 * o)) - f32(i32(fn * (f4 - 0.5f) * o)));
            rects[n] = {x, y, sw, sh};
            if (n > 0)
                plus[n - 1] = qCVec2(f32(x) + (f4 - 1.0f) * f32(sw), f32(y) + (f4 - 0.5f) * f32(sh));
        }
        break;
    }
    case 4:
    {
        const f32 f = factors[3];
        const i32 sw = i32(f * w), sh = i32(f * h);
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
