// Physics flags: the 64 collision groups every physics object and query carries, their names,
// colours and presets, the filters built from them, and the user flags that tag surfaces.
// Two parties collide when each one's group meets the other's mask. Main thread only.
#pragma once

#include "app/ApplicationSettings.h"
#include "app/Flags.h"
#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"
#include "meta/Serializable.h"

class qISerializer;

// A collision filter: the groups a party belongs to, the groups it collides with, and the preset
// it was built from (-1 for none).
class qCPhysicFilter
{
    Q_META_VALUE_CLASS(qCPhysicFilter, 0x0C5DD138u)

public:
    static constexpr u32 kVersion = 1;

    i32 m_iPresetId = -1;
    u64 m_uGroup = 0;
    u64 m_uMask = 0;

    constexpr qCPhysicFilter() = default;
    constexpr qCPhysicFilter(i32 presetId, u64 group, u64 mask) : m_iPresetId(presetId), m_uGroup(group), m_uMask(mask) {}

    // -1 drops the tie and keeps the masks; another id copies the first preset of that id, and an
    // unknown id changes nothing.
    void SetPreset(i32 id);
    // Version, preset id (when the version's low half is not 0), group, mask, all unnamed. After
    // reading, a preset id that a preset carries replaces the stored masks.
    bool Serialize(qISerializer& s);

    // Both parties' groups meet the other's mask.
    bool Collides(const qCPhysicFilter& other) const { return Collides(m_uGroup, m_uMask, other.m_uGroup, other.m_uMask); }
    static constexpr bool Collides(u64 groupA, u64 maskA, u64 groupB, u64 maskB)
    {
        return (groupA & maskB) != 0 && (groupB & maskA) != 0;
    }

    // The preset id plays no part: an object's filter is replaced only when a mask differs.
    friend bool operator==(const qCPhysicFilter& a, const qCPhysicFilter& b)
    {
        return a.m_uGroup == b.m_uGroup && a.m_uMask == b.m_uMask;
    }
};

// The filter that collides with everything.
inline constexpr qCPhysicFilter kPhysicFilterAll{-1, ~u64(0), ~u64(0)};

// One word of physics flags.
class qCPhysicFlagSet
{
    Q_META_VALUE_CLASS(qCPhysicFlagSet, 0x0C5DCF11u)

public:
    u64 m_uFlags = 0;

    void Clear() { m_uFlags = 0; }
    void SetAll() { m_uFlags = ~u64(0); }
    // The bit is taken modulo 64.
    void Set(u32 bit, bool on)
    {
        const u64 b = u64(1) << (bit & 63u);
        m_uFlags = on ? (m_uFlags | b) : (m_uFlags & ~b);
    }
    bool IsSet(u32 bit) const { return (m_uFlags >> (bit & 63u)) & 1u; }
};

// The user flags of a physics object (surface properties named by the game).
class qCPhysicUserFlagSet : public qCTFlagSet<qCPhysicUserFlagsMgr>
{
    Q_META_CLASS(qCPhysicUserFlagSet, 0x14F64B10u)

public:
    using qCTFlagSet<qCPhysicUserFlagsMgr>::qCTFlagSet;

    // The flag set's stored form, written by the physics user flags manager.
    bool Serialize(qISerializer& s);
};

// A named filter the game registers; filters refer to it by its id.
struct qSPhysicFilterPreset
{
    qCTString<qChar> m_sName;
    qCTString<qChar> m_sIcon;
    i32 m_iId = -1;
    u64 m_uGroup = 0;
    u64 m_uMask = 0;
};

template <>
struct qSIsRelocatable<qSPhysicFilterPreset> : std::true_type
{
};

// The process-wide registry of the 64 physics flags and the filter presets.
class qSPhysicFlags
{
public:
    static constexpr u32 kFlagCount = 64;
    using MaskColourFn = qCColor (*)(u64 mask);

    static qSPhysicFlags& GetInstance();

    // Names "Flag 0" to "Flag 63", the default palette, all in use, no presets.
    qSPhysicFlags();
    qSPhysicFlags(const qSPhysicFlags&) = delete;
    qSPhysicFlags& operator=(const qSPhysicFlags&) = delete;

    // Indices are 0 to 63; callers keep them in range.
    bool IsFlagUsed(u32 i) const { return m_abUsed[i]; }
    void SetFlagUsed(u32 i, bool used) { m_abUsed[i] = used; }
    const qCTString<qChar>& GetFlagName(u32 i) const { return m_asNames[i]; }
    void SetFlagName(u32 i, const qCTStringRef<qChar>& name) { m_asNames[i].Assign(name); }
    const qCColor& GetFlagColour(u32 i) const { return m_aColours[i]; }
    void SetFlagColour(u32 i, const qCColor& colour) { m_aColours[i] = colour; }
    // The default colour of flag i after construction.
    static qCColor GetDefaultFlagColour(u32 i);

    // The function's result when one is set; otherwise the flags' colours of the mask, summed and
    // averaged (opaque black for an empty mask).
    qCColor GetMaskColour(u64 mask) const;
    void SetMaskColourFunction(MaskColourFn fn) { m_pfnMaskColour = fn; }

    // Ids are not checked for duplicates: lookups take the first.
    void AddPreset(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& icon, i32 id, u64 group, u64 mask);
    const qSPhysicFilterPreset* FindPreset(i32 id) const;
    void ClearPresets();
    const qCTVector<qSPhysicFilterPreset>& GetPresets() const { return m_vPresets; }

    // Back to the state after construction (tests, shutdown of a test process).
    void Reset();

private:
    bool m_abUsed[kFlagCount];
    qCTString<qChar> m_asNames[kFlagCount];
    qCColor m_aColours[kFlagCount];
    MaskColourFn m_pfnMaskColour = nullptr;
    qCTVector<qSPhysicFilterPreset> m_vPresets;
};

// The "Physic Flags" settings section: the project's names and colours of the 64 flags.
class qCPhysicFlagsApplicationSettingsSection : public qIApplicationSettingsSection
{
    Q_META_CLASS(qCPhysicFlagsApplicationSettingsSection, 0x15516F7Cu)

public:
    class qCFlag : public qISerializable
    {
        Q_META_CLASS(qCFlag, 0x15518D72u)

    public:
        qCTString<qChar> m_sName;
        qCColor m_oColour{1, 1, 1, 1};

        // Name, then the colour's four floats.
        bool Serialize(qISerializer& s) override;
        // The name, or "(Hidden)" without one.
        void GetClassLabel(qCTString<qChar>& out) const override;
    };

    qCFlag m_aFlags[qSPhysicFlags::kFlagCount];

    // The section base, then the 64 flags as a fixed array: a file with fewer resets the rest to
    // their defaults, one with more drops the surplus.
    bool Serialize(qISerializer& s) override;
    // Names and colours into the registry; a flag is in use exactly when it has a name.
    void Apply() override;
};

// Start hook 3200: a default "Physic Flags" section when the settings lack one.
void CreatePhysicFlagsSectionHook(bool start);
// Start hook 1750: nothing at start; at stop the presets go and every flag name is emptied.
void ResetPhysicFlagsHook(bool start);
