// The navigation mesh's six polygon flags: their names, colours and visibility, the presets area
// marks pick from, which are in use, and the extra test a game may add to the flag manager's own
// acceptance of a navigation object. A polygon's Detour area and its Detour flags carry the same
// six bits. Main thread only.
#pragma once

#include "app/ApplicationSettings.h"
#include "game_framework/physics/PhysicFlags.h"
#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"
#include "platform/Types.h"

class qISerializer;

// One byte of navigation flags: bits 0 to 5 are the six flags; bit 6 means something only in an
// area mark's value; bit 7 carries nothing.
class qCDetourFlagSet
{
    Q_META_VALUE_CLASS(qCDetourFlagSet, 0x0000E1F6u)

public:
    static constexpr u8 kAll = 63;
    static constexpr u32 kStoredVersion = 3;
    // The reflected accessor of flag n has the member id kFlagMemberId + n; tools label it with
    // the flag's name.
    static constexpr u32 kFlagMemberId = 0x10174164u;

    u8 m_u8Flags = 0;

    void Clear() { m_u8Flags = 0; }
    void SetAll() { m_u8Flags = kAll; }
    void Set(u8 flags) { m_u8Flags = flags; }
    void SetFlag(u32 n, bool on) { m_u8Flags = on ? u8(m_u8Flags | (1u << n)) : u8(m_u8Flags & ~(1u << n)); }
    bool TestFlag(u32 n) const { return (m_u8Flags >> n) & 1u; }
    template <u32 N>
    bool GetFlag() const
    {
        return TestFlag(N);
    }
    template <u32 N>
    void SetFlag(bool on)
    {
        SetFlag(N, on);
    }
    // Both drop bits 6 and 7.
    void Toggle(qCDetourFlagSet other) { m_u8Flags = u8((m_u8Flags ^ other.m_u8Flags) & kAll); }
    void Invert() { m_u8Flags = u8(~m_u8Flags & kAll); }
    qCColor GetColour() const;
    // Version 3, the byte, the manager's hook's own values when it has one, then a byte and a bool
    // that older readers expect (written as zero, ignored when read).
    bool Serialize(qISerializer& s);
};

struct qSDetourFlagPreset
{
    qCTString<qChar> m_sName;
    qCTString<qChar> m_sDescription;
    i32 m_iId = -1;
    u8 m_u8Value = 0;
    u8 m_u8Mask = 0;
};
// Strings hold no pointer into themselves.
template <>
struct qSIsRelocatable<qSDetourFlagPreset> : std::true_type
{
};

// What the extra test asks of a navigation object: its usability for an (empty) value set.
class qIDetourUsability
{
public:
    virtual ~qIDetourUsability() = default;
    virtual i32 QueryUsability() const = 0;
};

class qCDetourFlagsMgr
{
public:
    static constexpr u32 kFlagCount = 6;
    using ExtraTest = bool (*)(const qIDetourUsability& object);
    using ColourHook = void (*)(qCColor& out, u8 flags);
    using SerializeHook = bool (*)(qISerializer& s, qCDetourFlagSet& flags, u32 version);

    static qCDetourFlagsMgr& GetInstance();

    // "Flag 0" to "Flag 5" in blue, green, red, cyan, magenta and yellow, all visible, none in
    // use, no presets, hooks or extra test.
    qCDetourFlagsMgr();
    virtual ~qCDetourFlagsMgr() = default;
    void Reset();
    // Empties the six names and the presets.
    virtual void Clear();

    // Indices at or past 6 are ignored (and read as "" and unused).
    void SetFlagName(u32 index, const char* name);
    const qCTString<qChar>& GetFlagName(u32 index) const;
    void SetFlagUsed(u32 index, bool used);
    bool IsFlagUsed(u32 index) const { return index < kFlagCount && m_abUsed[index]; }

    void SetFlagName(u32 index, const qCTStringRef<qChar>& name);
    const qCColor& GetColour(u32 index) const { return m_aColours[index < kFlagCount ? index : 0]; }
    void SetColour(u32 index, const qCColor& colour);
    bool IsVisible(u32 index) const { return index < kFlagCount && m_abVisible[index]; }
    void SetVisible(u32 index, bool visible);

    void AddFlagPreset(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& description, i32 id, u8 value,
                       u8 mask);
    const qCTVector<qSDetourFlagPreset>& GetFlagPresets() const { return m_vPresets; }
    const qSDetourFlagPreset* FindFlagPreset(i32 id) const;

    // The hook's colour when one is installed; else the flags' colours added (each component at
    // most 1) and divided by their count; opaque black for none.
    qCColor GetFlagsColour(u8 flags) const;
    // A polygon's drawing colour packed as 0xAABBGGRR: its flags' colour, alpha scaled by alpha/255.
    u32 GetAreaColour(u8 area, u8 alpha) const;
    void SetColourHook(ColourHook hook) { m_pfnColourHook = hook; }
    void SetSerializeHook(SerializeHook hook) { m_pfnSerializeHook = hook; }
    SerializeHook GetSerializeHook() const { return m_pfnSerializeHook; }

    void SetExtraTest(ExtraTest test) { m_pfnExtraTest = test; }
    ExtraTest GetExtraTest() const { return m_pfnExtraTest; }
    // The manager's own test accepts every object; the extra test, when set, must agree.
    bool Accepts(const qIDetourUsability& object) const { return !m_pfnExtraTest || m_pfnExtraTest(object); }

private:
    qCTString<qChar> m_asNames[kFlagCount];
    qCColor m_aColours[kFlagCount];
    bool m_abVisible[kFlagCount] = {};
    bool m_abUsed[kFlagCount] = {};
    qCTVector<qSDetourFlagPreset> m_vPresets;
    ColourHook m_pfnColourHook = nullptr;
    SerializeHook m_pfnSerializeHook = nullptr;
    ExtraTest m_pfnExtraTest = nullptr;
};

// The application settings section "Detour Flags": a name and a colour for each of the six flags,
// with the same flag record as the physics section's.
class qCDetourFlagsApplicationSettingsSection : public qIApplicationSettingsSection
{
    Q_META_CLASS(qCDetourFlagsApplicationSettingsSection, 0x1557C26Eu)

public:
    using qCFlag = qCPhysicFlagsApplicationSettingsSection::qCFlag;

    qCFlag m_aFlags[qCDetourFlagsMgr::kFlagCount];

    // The section base, then the six flags as a fixed array: a file with fewer resets the rest to
    // their defaults, one with more drops the surplus.
    bool Serialize(qISerializer& s) override;
    // Names and colours into the manager; a flag is visible exactly when it has a name.
    void Apply() override;
};

// Start hook 3200: a default "Detour Flags" section when the settings lack one.
void CreateDetourFlagsSectionHook(bool start);
// Start hook 1750: nothing at start; at stop the manager is cleared.
void ClearDetourFlagsHook(bool start);
