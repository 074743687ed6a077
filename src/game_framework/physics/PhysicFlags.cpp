/*
 * Keeps one process-wide registry of 64 flag names, colours and in-use marks plus a list of filter
 * presets. Filters copy their group and mask from it by preset id, on request and again after
 * loading, so a preset registered only after a filter was read does not reach that filter. The
 * settings section holds names and colours of its own until Apply pushes them into the registry.
 * One hook adds that section at start, another empties names and presets at stop.
 */
#include "game_framework/physics/PhysicFlags.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"

#include <algorithm>

void qCPhysicFilter::SetPreset(i32 id)
{
    // Handled before the lookup: -1 is also the id of a default-constructed preset, so an entry
    // registered under it can never be picked here.
    if (id == -1)
    {
        m_iPresetId = -1;
        return;
    }
    if (const qSPhysicFilterPreset* preset = qSPhysicFlags::GetInstance().FindPreset(id))
    {
        // The values are copied, so later changes to the registry leave this filter as it is until
        // SetPreset runs again.
        m_iPresetId = preset->m_iId;
        m_uGroup = preset->m_uGroup;
        m_uMask = preset->m_uMask;
    }
}

bool qCPhysicFilter::Serialize(qISerializer& s)
{
    u32 version = kVersion;
    if (!s.SerializeUInt(version, nullptr))
        return false;
    // Saving writes kVersion, whose low half is 1, so the id is always written. Loading overwrites
    // version first: a stored 0x00010000 has low half 0, no id is read, and m_iPresetId keeps its
    // earlier value.
    if ((version & 0xFFFFu) != 0 && !s.SerializeInt(m_iPresetId, nullptr))
        return false;
    if (!s.SerializeUInt64(m_uGroup, nullptr) || !s.SerializeUInt64(m_uMask, nullptr))
        return false;
    // A preset changed since the file was written wins over the stored masks.
    if (!s.IsSaving() && m_iPresetId != -1)
        SetPreset(m_iPresetId);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Registry

namespace
{
constexpr qCColor kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1}, kCyan{0, 1, 1, 1}, kMagenta{1, 0, 1, 1},
    kYellow{1, 1, 0, 1}, kDarkBlue{0, 0, 0.5f, 1}, kDarkGreen{0, 0.5f, 0, 1}, kDarkRed{0.5f, 0, 0, 1},
    kWhite{1, 1, 1, 1}, kLightGrey{0.75f, 0.75f, 0.75f, 1}, kDarkGrey{0.25f, 0.25f, 0.25f, 1},
    kLightBlue{0.5f, 0.5f, 1, 1}, kLightGreen{0.5f, 1, 0.5f, 1}, kLightRed{1, 0.5f, 0.5f, 1}, kOrange{1, 0.6f, 0, 1};

constexpr qCColor kFirstColours[16] = {kBlue,     kGreen,     kRed,      kCyan,       kMagenta,   kYellow,
                                       kDarkBlue, kDarkGreen, kDarkRed,  kWhite,      kLightGrey, kDarkGrey,
                                       kLightBlue, kLightGreen, kLightRed, kOrange};
constexpr qCColor kRepeatedColours[6] = {kLightBlue, kLightGreen, kLightRed, kOrange, kOrange, kOrange};
} // namespace

qSPhysicFlags& qSPhysicFlags::GetInstance()
{
    // Built on the first call, so static initialisers in other source files can already use the
    // registry.
    static qSPhysicFlags s_Flags;
    return s_Flags;
}

qSPhysicFlags::qSPhysicFlags()
{
    Reset();
}

// The first 16 flags have their own entries, 16 and 17 are orange, and the rest cycle through six
// colours: flag 24 gives (24 - 18) % 6 = 0, light blue, and flag 63 gives 45 % 6 = 3, orange.
qCColor qSPhysicFlags::GetDefaultFlagColour(u32 i)
{
    if (i < 16)
        return kFirstColours[i];
    if (i < 18)
        return kOrange;
    return kRepeatedColours[(i - 18) % 6];
}

void qSPhysicFlags::Reset()
{
    for (u32 i = 0; i < kFlagCount; ++i)
    {
        m_abUsed[i] = true;
        m_asNames[i].Clear();
        m_asNames[i].AppendFormat("Flag %u", i);
        m_aColours[i] = GetDefaultFlagColour(i);
    }
    m_pfnMaskColour = nullptr;
    ClearPresets();
}

qCColor qSPhysicFlags::GetMaskColour(u64 mask) const
{
    if (m_pfnMaskColour)
        return m_pfnMaskColour(mask);
    qCColor colour{0, 0, 0, 1};
    u32 count = 0;
    for (u32 i = 0; i < kFlagCount; ++i)
    {
        if (!((mask >> i) & 1u))
            continue;
        const qCColor& c = m_aColours[i];
        // Each channel is capped while summing, before the division below. With the default
        // colours, mask 3 (blue and green) sums to (0, 1, 1, 1) and, scaled by 0.5, returns (0,
        // 0.5, 0.5, 0.5).
        colour.m_fR = std::min(colour.m_fR + c.m_fR, 1.0f);
        colour.m_fG = std::min(colour.m_fG + c.m_fG, 1.0f);
        colour.m_fB = std::min(colour.m_fB + c.m_fB, 1.0f);
        colour.m_fA = std::min(colour.m_fA + c.m_fA, 1.0f);
        ++count;
    }
    // An empty mask skips the division by zero and keeps the starting black.
    if (count > 0)
    {
        const f32 scale = 1.0f / f32(count);
        colour.m_fR = std::min(colour.m_fR * scale, 1.0f);
        colour.m_fG = std::min(colour.m_fG * scale, 1.0f);
        colour.m_fB = std::min(colour.m_fB * scale, 1.0f);
        colour.m_fA = std::min(colour.m_fA * scale, 1.0f);
    }
    return colour;
}

void qSPhysicFlags::AddPreset(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& icon, i32 id, u64 group,
                              u64 mask)
{
    qSPhysicFilterPreset preset;
    preset.m_sName.Assign(name);
    preset.m_sIcon.Assign(icon);
    preset.m_iId = id;
    preset.m_uGroup = group;
    preset.m_uMask = mask;
    m_vPresets.Append(std::move(preset));
}

// The result points into m_vPresets: use it before the next AddPreset or ClearPresets, as
// SetPreset does by copying at once.
const qSPhysicFilterPreset* qSPhysicFlags::FindPreset(i32 id) const
{
    for (const qSPhysicFilterPreset& preset : m_vPresets)
        if (preset.m_iId == id)
            return &preset;
    return nullptr;
}

void qSPhysicFlags::ClearPresets()
{
    m_vPresets = qCTVector<qSPhysicFilterPreset>();
}

// ---------------------------------------------------------------------------------------------
// Settings section

bool qCPhysicFlagsApplicationSettingsSection::qCFlag::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // Passing the address of m_fR relies on the colour's four floats lying next to each other, red
    // first.
    return s.SerializeString(m_sName, "m_sName") && SerializeFloat4(s, &m_oColour.m_fR);
}

void qCPhysicFlagsApplicationSettingsSection::qCFlag::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_sName.IsEmpty())
        out.Assign("(Hidden)");
    else
        out.Assign(m_sName);
}

bool qCPhysicFlagsApplicationSettingsSection::Serialize(qISerializer& s)
{
    if (!qIApplicationSettingsSection::Serialize(s))
        return false;
    return SerializeArray(s, m_aFlags);
}

// Overwrites all 64 entries, including the "Flag N" names. An entry left at its defaults gives its
// flag an empty name, white, and not in use.
void qCPhysicFlagsApplicationSettingsSection::Apply()
{
    qSPhysicFlags& flags = qSPhysicFlags::GetInstance();
    for (u32 i = 0; i < qSPhysicFlags::kFlagCount; ++i)
    {
        flags.SetFlagName(i, m_aFlags[i].m_sName);
        flags.SetFlagColour(i, m_aFlags[i].m_oColour);
        flags.SetFlagUsed(i, !m_aFlags[i].m_sName.IsEmpty());
    }
}

void CreatePhysicFlagsSectionHook(bool start)
{
    if (start)
        qGlApplicationSettings.AddDefaultSection(qCPhysicFlagsApplicationSettingsSection::kTypeId, nullptr);
}

// Narrower than Reset: colours, in-use marks and the mask colour function stay as they were.
void ResetPhysicFlagsHook(bool start)
{
    if (start)
        return;
    qSPhysicFlags& flags = qSPhysicFlags::GetInstance();
    flags.ClearPresets();
    for (u32 i = 0; i < qSPhysicFlags::kFlagCount; ++i)
        flags.SetFlagName(i, qCTStringRef<qChar>(""));
}

// ---------------------------------------------------------------------------------------------
// Reflection

namespace
{
qSInitHook gCreatePhysicFlagsSectionHook(&CreatePhysicFlagsSectionHook, 3200);
qSInitHook gResetPhysicFlagsHook(&ResetPhysicFlagsHook, 1750);

// The user flags' manager, current for the whole run.
qCPhysicUserFlagsMgr gPhysicUserFlagsMgr;

// The label is a template argument so that each instance is a plain function taking only the meta
// class, as registration expects. A string literal cannot be such an argument, hence the named
// arrays below.
template <const char* Label>
void FillLabel(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel(qCTStringRef<qChar>(Label));
}

constexpr char kSectionLabel[] = "Physic Flags";
constexpr char kFlagLabel[] = "Flag";
} // namespace

Q_META_CLASS_REGISTER(qCPhysicFilter, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCPhysicFlagSet, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCPhysicUserFlagSet, qIFlagSet, MetaClassOption_None, nullptr)

bool qCPhysicUserFlagSet::Serialize(qISerializer& s)
{
    return gPhysicUserFlagsMgr.SerializeFlagSet(s, *this, "typeof(_qCTFlagSet)");
}
// Reflected under its own short name.
using qCFlag = qCPhysicFlagsApplicationSettingsSection::qCFlag;
Q_META_CLASS_REGISTER(qCFlag, qISerializable, MetaClassOption_None,
                      (&FillLabel<kFlagLabel>))
Q_META_CLASS_REGISTER(qCPhysicFlagsApplicationSettingsSection, qIApplicationSettingsSection, MetaClassOption_None,
                      (&FillLabel<kSectionLabel>))
