// Flags: 64-bit masks whose bits are named project-wide. A flags manager holds the 64 flag
// definitions (name, two switches, colour) of one family; the object flags manager, whose family
// is the flags of game objects and entities, lives in the "Flags" application settings section
// beside a per-profile table that can switch each flag off on some profiles. Other families
// (physics user flags) instantiate the same templates. Main thread only.
#pragma once

#include "app/ApplicationSettings.h"
#include "app/PerformanceProfileValue.h"
#include "kernel/color/Color.h"
#include "kernel/containers/NodeList.h"
#include "meta/Serializable.h"

// A mask of 64 flags: bit i set means flag i is set.
class qIFlagSet
{
    Q_META_CLASS(qIFlagSet, 0x110C833Fu)

public:
    u64 m_uMask = 0;

    qIFlagSet() = default;
    explicit qIFlagSet(u64 mask) : m_uMask(mask) {}
    qIFlagSet(const qIFlagSet&) = default;
    qIFlagSet& operator=(const qIFlagSet&) = default;
    virtual ~qIFlagSet() = default;

    bool IsSet(u32 bit) const { return (m_uMask >> (bit & 63u)) & 1u; }
    // The bit is taken modulo 64.
    void Set(u32 bit, bool on)
    {
        const u64 b = u64(1) << (bit & 63u);
        m_uMask = on ? (m_uMask | b) : (m_uMask & ~b);
    }

    void Assign(const qIFlagSet& other) { m_uMask = other.m_uMask; }

    friend bool operator==(const qIFlagSet& a, const qIFlagSet& b) { return a.m_uMask == b.m_uMask; }
};

// A flag set tied to one manager family.
template <class TMgr>
class qCTFlagSet : public qIFlagSet
{
public:
    using qIFlagSet::qIFlagSet;
};

class qCObjectFlagsMgr;

// The flag set of game objects and entities.
class qCObjectFlagSet : public qCTFlagSet<qCObjectFlagsMgr>
{
    Q_META_CLASS(qCObjectFlagSet, 0x14F4E4E4u)

public:
    using qCTFlagSet<qCObjectFlagsMgr>::qCTFlagSet;
};

// One flag's definition.
class qCFlagDef : public qISerializable
{
    Q_META_CLASS(qCFlagDef, 0x143C5E1Eu)

public:
    qCTString<qChar> m_sName;
    bool m_bOption = false;     // stored and copied; nothing reads it
    bool m_bPerProfile = false; // any definition set: the per-profile table decides which flags are on
    qCColor m_oColor{1, 1, 1, 1};

    // Name, option, per-profile switch, then the colour's four floats.
    bool Serialize(qISerializer& s) override;
    // The flag's name.
    void GetClassLabel(qCTString<qChar>& out) const override { out.Assign(m_sName); }
};

// The 64 definitions of one family. Every manager is in the global list of managers for its whole
// life.
class qIFlagsMgr : public qISerializable, public qCTGlobalListNode<qIFlagsMgr>
{
    Q_META_CLASS(qIFlagsMgr, 0x143C422Du)

public:
    static constexpr u32 kFlagCount = 64;

    qCFlagDef m_aFlagDefs[kFlagCount];

    // Names the definitions "Flag 0" to "Flag 63".
    qIFlagsMgr();
    qIFlagsMgr(const qIFlagsMgr& other);
    qIFlagsMgr& operator=(const qIFlagsMgr&) = delete;

    // The definitions as a fixed array of embedded objects; a file that holds fewer leaves the
    // others as they are.
    bool Serialize(qISerializer& s) override;
    // Empties every name.
    virtual void ClearNames();
    // Stores or loads one flag set's mask: a zero u32, the mask in the bit-field form, a zero u64
    // in the same form, a zero u32. Reading changes the mask only; the type name is not stored.
    virtual bool SerializeFlagSet(qISerializer& s, qIFlagSet& flagSet, const char* typeName);
    // Whether any definition has its per-profile switch set.
    bool HasPerProfileFlag() const;
    bool HasFlagWithSecondOption() const { return HasPerProfileFlag(); }
    // The index of the first definition named exactly name (case counts), or -1.
    i32 FindFlag(const qCTStringRef<qChar>& name) const;
};

// A manager family T with its current instance: one process-wide pointer, set by the owner
// (MakeCurrent), never by construction, and cleared when the current manager is destroyed.
template <class T>
class qCTFlagsMgr : public qIFlagsMgr
{
public:
    qCTFlagsMgr() = default;
    qCTFlagsMgr(const qCTFlagsMgr& other) : qIFlagsMgr(other) {}
    ~qCTFlagsMgr() override
    {
        if (s_pCurrent == this)
            s_pCurrent = nullptr;
    }

    static T* GetCurrent() { return s_pCurrent; }
    void MakeCurrent() { s_pCurrent = static_cast<T*>(this); }
    bool IsCurrent() const { return s_pCurrent == this; }

private:
    static inline T* s_pCurrent = nullptr;
};

class qCObjectFlagsMgr : public qCTFlagsMgr<qCObjectFlagsMgr>
{
    Q_META_CLASS(qCObjectFlagsMgr, 0x143C533Au)
};

// The current object flags manager: null before the Flags section is applied and after it is
// destroyed.
qCObjectFlagsMgr* GetCurrentObjectFlagsMgr();

// The family of the physics user flags. The physics subsystem keeps one static manager, current
// from its construction; copies are not made current.
class qCPhysicUserFlagsMgr : public qCTFlagsMgr<qCPhysicUserFlagsMgr>
{
public:
    qCPhysicUserFlagsMgr() { MakeCurrent(); }
    qCPhysicUserFlagsMgr(const qCPhysicUserFlagsMgr& other) : qCTFlagsMgr<qCPhysicUserFlagsMgr>(other) {}
};

// The "Flags" application settings section: the object flags manager and the per-profile table.
class qCFlagsApplicationSettingsSection : public qIApplicationSettingsSection
{
    Q_META_CLASS(qCFlagsApplicationSettingsSection, 0x14667C45u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCObjectFlagsMgr m_oFlagsMgr;
    qCFlagSetPerformanceProfileValue m_oFlagSetProfile; // all true: every flag on everywhere

    // The section base, the manager, then (files of minor 1 on) the per-profile table.
    bool Serialize(qISerializer& s) override;
    // Makes the section's manager the current object flags manager.
    void Apply() override;
};

// The flags of a family active on the current profile: all 64 unless some definition of manager
// asks for per-profile activation, in which case flag j is on when the table holds true for it on
// the current profile. All 64 without a manager or a table.
u64 ComputeActiveFlags(const qIFlagsMgr* manager, const qCFlagSetPerformanceProfileValue* profileTable);
// The same for the object flags and the Flags section's table.
u64 ComputeActiveObjectFlags(const qCObjectFlagsMgr* manager, const qCFlagsApplicationSettingsSection* section);
// The same for the current manager and the Flags section of the process's settings.
u64 ComputeActiveObjectFlags();

// Start hook 3200: a default "Flags" section when the settings lack one.
void CreateFlagsSectionHook(bool start);
// Start hook 1750: nothing at start; at stop every live flags manager drops its names, so that no
// name outlives the heap it came from.
void ClearFlagNamesHook(bool start);
