/*
 * Keeps the names, colours, visibility and presets of the navigation flags in one process-wide
 * manager, which the small flag-set value consults for its colour and for an optional serialise
 * hook. Each flag name doubles as the label of the matching reflected member of the flag set, so
 * every rename here also updates that label. The settings section carries names and colours
 * through serialisation, and its Apply pushes them into the manager. Start hooks add that section
 * by default and empty the manager's names and presets at shutdown.
 */
#include "game_framework/navigation/DetourFlags.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <algorithm>
#include <string>

qCColor qCDetourFlagSet::GetColour() const
{
    return qCDetourFlagsMgr::GetInstance().GetFlagsColour(u8(m_u8Flags & kAll));
}

bool qCDetourFlagSet::Serialize(qISerializer& s)
{
    // Saving writes kStoredVersion; loading replaces it with the version in the data, which
    // decides how much is read below.
    u32 version = kStoredVersion;
    if (!s.SerializeUInt(version, nullptr) || !s.SerializeUChar(m_u8Flags, nullptr))
        return false;
    // The hook runs between the flags and the spare fields, so whatever it reads must match what
    // it wrote at this same position.
    if (const qCDetourFlagsMgr::SerializeHook hook = qCDetourFlagsMgr::GetInstance().GetSerializeHook())
        if (!hook(s, *this, version))
            return false;
    // Placeholders that keep the layout: saved as 0 and false, discarded on load. A version 0
    // record has neither, version 1 only the byte, version 2 both.
    u8 spareByte = 0;
    bool spareBool = false;
    if (version >= 1 && !s.SerializeUChar(spareByte, nullptr))
        return false;
    return version < 2 || s.SerializeBool(spareBool, nullptr);
}

namespace
{
// The label of flag n's accessor follows the flag's name.
void LabelFlagMember(u32 n, const qCTString<qChar>& name)
{
    // The manager's constructor gets here through Reset, possibly before the class exists;
    // registration then takes the label from the manager itself. The name comes in as a parameter
    // because calling GetInstance here would re-enter the static's initialisation.
    if (!IsMetaClassReady(qCDetourFlagSet::GetStaticMetaClass()))
        return;
    if (qIMetaMember* member = qCDetourFlagSet::GetStaticMetaClass()->FindMemberById(qCDetourFlagSet::kFlagMemberId + n, false))
        member->SetLabel(name);
}

template <u32 N>
void RegisterFlagMember(qIMetaClass* meta)
{
    using C = qCDetourFlagSet;
    char name[] = "Flag0";
    // Replaces the one digit, so N must stay below 10: N = 3 gives "Flag3".
    name[4] = char('0' + N);
    if (auto* property = RegisterMetaProperty<C>(meta, C::kFlagMemberId + N, qCTStringRef<qChar>(name),
                                                 &C::GetFlag<N>, &C::SetFlag<N>))
        property->SetLabel(qCDetourFlagsMgr::GetInstance().GetFlagName(N));
}

void FillDetourFlagSet(qIMetaClass* meta)
{
    RegisterFlagMember<0>(meta);
    RegisterFlagMember<1>(meta);
    RegisterFlagMember<2>(meta);
    RegisterFlagMember<3>(meta);
    RegisterFlagMember<4>(meta);
    RegisterFlagMember<5>(meta);
}
} // namespace

qCDetourFlagsMgr& qCDetourFlagsMgr::GetInstance()
{
    static qCDetourFlagsMgr s_oInstance;
    return s_oInstance;
}

qCDetourFlagsMgr::qCDetourFlagsMgr()
{
    Reset();
}

void qCDetourFlagsMgr::Reset()
{
    static const qCColor colours[kFlagCount] = {{0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1},
                                                {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}};
    for (u32 i = 0; i < kFlagCount; ++i)
    {
        m_asNames[i].Assign(qCTStringRef<qChar>(("Flag " + std::to_string(i)).c_str()));
        LabelFlagMember(i, m_asNames[i]);
        m_aColours[i] = colours[i];
        m_abVisible[i] = true;
        m_abUsed[i] = false;
    }
    m_vPresets.Clear();
    m_pfnColourHook = nullptr;
    m_pfnSerializeHook = nullptr;
    m_pfnExtraTest = nullptr;
}

void qCDetourFlagsMgr::Clear()
{
    // Colours, visibility, used marks and hooks survive; only Reset restores those.
    for (u32 i = 0; i < kFlagCount; ++i)
    {
        m_asNames[i].Assign(qCTStringRef<qChar>(""));
        LabelFlagMember(i, m_asNames[i]);
    }
    m_vPresets.Clear();
}

void qCDetourFlagsMgr::SetFlagName(u32 index, const char* name)
{
    SetFlagName(index, qCTStringRef<qChar>(name ? name : ""));
}

void qCDetourFlagsMgr::SetFlagName(u32 index, const qCTStringRef<qChar>& name)
{
    if (index >= kFlagCount)
        return;
    m_asNames[index].Assign(name);
    LabelFlagMember(index, m_asNames[index]);
}

const qCTString<qChar>& qCDetourFlagsMgr::GetFlagName(u32 index) const
{
    // A static, so the reference returned for an index out of range stays valid.
    static const qCTString<qChar> s_sEmpty;
    return index < kFlagCount ? m_asNames[index] : s_sEmpty;
}

void qCDetourFlagsMgr::SetFlagUsed(u32 index, bool used)
{
    if (index < kFlagCount)
        m_abUsed[index] = used;
}

void qCDetourFlagsMgr::SetColour(u32 index, const qCColor& colour)
{
    if (index < kFlagCount)
        m_aColours[index] = colour;
}

void qCDetourFlagsMgr::SetVisible(u32 index, bool visible)
{
    if (index < kFlagCount)
        m_abVisible[index] = visible;
}

void qCDetourFlagsMgr::AddFlagPreset(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& description, i32 id,
                                     u8 value, u8 mask)
{
    qSDetourFlagPreset preset;
    preset.m_sName.Assign(name);
    preset.m_sDescription.Assign(description);
    preset.m_iId = id;
    preset.m_u8Value = value;
    preset.m_u8Mask = mask;
    m_vPresets.Append(preset);
}

// The first preset with the id wins, as adding does not check for duplicates. The pointer goes
// into the vector: don't keep it across AddFlagPreset, Clear or Reset.
const qSDetourFlagPreset* qCDetourFlagsMgr::FindFlagPreset(i32 id) const
{
    for (const qSDetourFlagPreset& preset : m_vPresets)
        if (preset.m_iId == id)
            return &preset;
    return nullptr;
}

qCColor qCDetourFlagsMgr::GetFlagsColour(u8 flags) const
{
    qCColor out(0.0f, 0.0f, 0.0f, 1.0f);
    if (m_pfnColourHook)
    {
        m_pfnColourHook(out, flags);
        return out;
    }
    // Sums the colours of the set flags, capping each channel at 1, then divides by their number.
    // With the default colours, flags 0 and 1 (value 3) sum to (0, 1, 1, 1) and give (0, 0.5, 0.5,
    // 0.5). No flags leave opaque black.
    u32 count = 0;
    for (u32 n = 0; n < kFlagCount; ++n)
    {
        if (!((flags >> n) & 1u))
            continue;
        const qCColor& c = m_aColours[n];
        out.m_fR = std::min(out.m_fR + c.m_fR, 1.0f);
        out.m_fG = std::min(out.m_fG + c.m_fG, 1.0f);
        out.m_fB = std::min(out.m_fB + c.m_fB, 1.0f);
        out.m_fA = std::min(out.m_fA + c.m_fA, 1.0f);
        ++count;
    }
    if (count > 0)
    {
        const f32 k = f32(count);
        out = qCColor(std::min(out.m_fR / k, 1.0f), std::min(out.m_fG / k, 1.0f), std::min(out.m_fB / k, 1.0f),
                      std::min(out.m_fA / k, 1.0f));
    }
    return out;
}

u32 qCDetourFlagsMgr::GetAreaColour(u8 area, u8 alpha) const
{
    const qCColor c = GetFlagsColour(u8(area & qCDetourFlagSet::kAll));
    const f32 factor = std::clamp(f32(alpha) * (1.0f / 255.0f), 0.0f, 1.0f);
    // Red lands in the lowest byte and alpha in the highest, fractions cut off: area 3 with alpha
    // 255 and the default colours gives 0x7F7F7F00. Channels must lie in 0 to 1 to stay within
    // their bytes, which a colour hook has to ensure itself.
    return u32(c.m_fR * 255.0f) | (u32(c.m_fG * 255.0f) << 8) | (u32(c.m_fB * 255.0f) << 16) |
           (u32(c.m_fA * factor * 255.0f) << 24);
}

bool qCDetourFlagsApplicationSettingsSection::Serialize(qISerializer& s)
{
    return qIApplicationSettingsSection::Serialize(s) && SerializeArray(s, m_aFlags);
}

void qCDetourFlagsApplicationSettingsSection::Apply()
{
    qCDetourFlagsMgr& flags = qCDetourFlagsMgr::GetInstance();
    for (u32 i = 0; i < qCDetourFlagsMgr::kFlagCount; ++i)
    {
        flags.SetFlagName(i, m_aFlags[i].m_sName);
        flags.SetColour(i, m_aFlags[i].m_oColour);
        // An empty name in the settings hides the flag.
        flags.SetVisible(i, !m_aFlags[i].m_sName.IsEmpty());
    }
}

void CreateDetourFlagsSectionHook(bool start)
{
    if (start)
        qGlApplicationSettings.AddDefaultSection(qCDetourFlagsApplicationSettingsSection::kTypeId, nullptr);
}

void ClearDetourFlagsHook(bool start)
{
    if (!start)
        qCDetourFlagsMgr::GetInstance().Clear();
}

namespace
{
qSInitHook gCreateDetourFlagsSectionHook(&CreateDetourFlagsSectionHook, 3200);
qSInitHook gClearDetourFlagsHook(&ClearDetourFlagsHook, 1750);

void FillDetourFlagsSection(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Detour Flags"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCDetourFlagSet, qCNullClass, MetaClassOption_ValueType, &FillDetourFlagSet)
Q_META_CLASS_REGISTER(qCDetourFlagsApplicationSettingsSection, qIApplicationSettingsSection, MetaClassOption_None,
                      &FillDetourFlagsSection)
