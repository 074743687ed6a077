// Per-performance-profile values: reflected objects holding one value per profile (thirteen) and a
// mode saying how many of them are independent (one, one per tier, one per profile). Code reads
// the current profile's value with Get; editors change the mode with SetMode; the object formats
// store all thirteen. Also the flag-set table (one bool value per flag) and the profile selector
// that switches content on or off per profile.
#pragma once

#include "app/PerformanceProfile.h"
#include "kernel/containers/Relocatable.h"
#include "kernel/serialize/Serializer.h"
#include "meta/EnumMetaClass.h"
#include "meta/Serializable.h"

#include <type_traits>

// The v-sync choices a profile can make.
struct qSVSync
{
    enum EType : u32
    {
        None = 0,
        Fps60 = 1,
        Fps30 = 2,
        Fps20 = 3,
        _Count = 4,
    };
    // "None", "60 FPS", "30 FPS", "20 FPS"; "_Count" for the count; "" past it.
    static const char* GetName(u32 value);
};

// Reflected as "qSVSync" ("V-sync"). No stored data names this enumeration by id: ids of the
// 0x7E51xxxx range are the program's own.
Q_META_ENUM(qSVSync::EType, 0x7E510100u)

class qIPerformanceProfileValue : public qISerializable
{
    Q_META_CLASS(qIPerformanceProfileValue, 0x001DA09Fu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    u32 m_eMode = qSPerformanceProfileMode::Single;

    // The mode part; the element classes add their values.
    bool Serialize(qISerializer& s) override;
    // Older files recorded the settings section class as a base of every value.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    // Whether switching to mode would drop values: for the single mode, any two values differ;
    // for the tier mode, some profile differs from its tier's representative.
    virtual bool WouldLoseData(u32 mode) const = 0;
    // Makes the values agree with the mode: the first value everywhere, or each tier's
    // representative over its tier.
    virtual void PropagateMode() = 0;
    // The same two under the names the per-profile graphic settings use.
    bool NeedsMode(u32 mode) const { return WouldLoseData(mode); }
    void ApplyMode() { PropagateMode(); }
    // The current profile's value as text, for editors.
    virtual void FormatCurrentValue(qCTString<qChar>& out) const = 0;

    // Changes the mode; when that would drop values the user is asked first (headless: yes), and
    // a "No" leaves mode and values as they were.
    void SetMode(u32 mode);

protected:
    // Profile to takes the value of profile from (the upgrades of old files).
    virtual void CopyProfileValue(u32 to, u32 from) = 0;
    // The upgrades after the values of a file of interface minor version minor were read.
    void UpgradeAfterRead(u32 minor);
    // The minor version of the interface recorded in the file being read.
    static u32 GetFileMinor(qISerializer& s);
};

// How one element type compares, is stored and is shown.
template <class T>
struct qSTProfileValueTraits;

template <>
struct qSTProfileValueTraits<bool>
{
    static bool Equal(bool a, bool b) { return a == b; }
    static bool Exchange(qISerializer& s, bool& v, const char* label);
    static void Format(bool v, qCTString<qChar>& out);
};

template <>
struct qSTProfileValueTraits<float>
{
    // Ordered comparison: a NaN differs from everything.
    static bool Equal(float a, float b) { return a == b; }
    static bool Exchange(qISerializer& s, float& v, const char* label);
    static void Format(float v, qCTString<qChar>& out);
};

template <>
struct qSTProfileValueTraits<i32>
{
    static bool Equal(i32 a, i32 b) { return a == b; }
    static bool Exchange(qISerializer& s, i32& v, const char* label);
    static void Format(i32 v, qCTString<qChar>& out);
};

template <>
struct qSTProfileValueTraits<u32>
{
    static bool Equal(u32 a, u32 b) { return a == b; }
    static bool Exchange(qISerializer& s, u32& v, const char* label);
    static void Format(u32 v, qCTString<qChar>& out);
};

template <>
struct qSTProfileValueTraits<qSVSync::EType>
{
    static bool Equal(qSVSync::EType a, qSVSync::EType b) { return a == b; }
    // Stored as an i32.
    static bool Exchange(qISerializer& s, qSVSync::EType& v, const char* label);
    // The name, then the number between brackets: "60 FPS(1)".
    static void Format(qSVSync::EType v, qCTString<qChar>& out);
};

// Thirteen values of T, one per profile, in profile order.
template <class T>
class qCTPerformanceProfileValue : public qIPerformanceProfileValue
{
    using Traits = qSTProfileValueTraits<T>;

public:
    T m_aValues[kPerformanceProfileCount];

    // Mode "Single"; the values are zero until the owner fills them.
    qCTPerformanceProfileValue() : m_aValues{} {}
    explicit qCTPerformanceProfileValue(const T& value) { SetAll(value); }

    // The value of the current profile.
    const T& Get() const
    {
        const u32 profile = GetPerformanceProfile();
        return m_aValues[profile < kPerformanceProfileCount ? profile : kDefaultPerformanceProfile];
    }
    T& GetForProfile(u32 profile) { return m_aValues[profile]; }
    const T& GetForProfile(u32 profile) const { return m_aValues[profile]; }
    // The value in every profile; the mode is unchanged.
    void SetAll(const T& value)
    {
        for (T& v : m_aValues)
            v = value;
    }
    bool AreAllValuesEqual() const
    {
        for (u32 i = 1; i < kPerformanceProfileCount; ++i)
            if (!Traits::Equal(m_aValues[i], m_aValues[0]))
                return false;
        return true;
    }

    bool WouldLoseData(u32 mode) const override
    {
        if (mode == qSPerformanceProfileMode::Single)
            return !AreAllValuesEqual();
        if (mode == qSPerformanceProfileMode::Tiers)
        {
            for (u32 i = 0; i < kPerformanceProfileCount; ++i)
                if (!Traits::Equal(m_aValues[i], m_aValues[GetPerformanceTierProfile(GetPerformanceProfileTier(i))]))
                    return true;
        }
        return false;
    }

    void PropagateMode() override
    {
        if (m_eMode == qSPerformanceProfileMode::Single)
        {
            for (u32 i = 1; i < kPerformanceProfileCount; ++i)
                m_aValues[i] = m_aValues[0];
        }
        else if (m_eMode == qSPerformanceProfileMode::Tiers)
        {
            for (u32 i = 0; i < kPerformanceProfileCount; ++i)
            {
                const u32 representative = GetPerformanceTierProfile(GetPerformanceProfileTier(i));
                if (i != representative)
                    m_aValues[i] = m_aValues[representative];
            }
        }
    }

    void FormatCurrentValue(qCTString<qChar>& out) const override { Traits::Format(Get(), out); }

    // The mode part, then the values as a fixed array, then the upgrades of older files.
    bool Serialize(qISerializer& s) override;

protected:
    void CopyProfileValue(u32 to, u32 from) override { m_aValues[to] = m_aValues[from]; }
};

// The fixed-array form of per-profile values and flag tables: the u32 "Array.Length", then each
// element under its label, each followed by a line-break comment. Reading takes the first
// min(stored, N) elements, reads further ones into a scratch and drops them, and hands the elements
// the file does not cover to reset (or leaves them when reset is null).
namespace qPerformanceProfileDetail
{
// Writes or reads the stored element count.
bool ArrayLength(qISerializer& s, u32& count, u32 n);
void ElementLabel(char (&out)[48], const char* format, u32 index);
} // namespace qPerformanceProfileDetail

template <class T, u32 N, class F, class R>
bool SerializeProfileArray(qISerializer& s, T (&values)[N], const char* labelFormat, F&& exchange, R&& reset)
{
    char label[48];
    u32 count = N;
    if (!qPerformanceProfileDetail::ArrayLength(s, count, N))
        return false;
    if (s.IsSaving() || s.IsReleasing())
    {
        for (u32 i = 0; i < N; ++i)
        {
            qPerformanceProfileDetail::ElementLabel(label, labelFormat, i);
            if (!exchange(s, values[i], label))
                return false;
            s.Comment("\n");
        }
        return true;
    }
    // Each stored element reads at least one value: a count larger than the input fails there.
    for (u32 i = 0; i < count; ++i)
    {
        if (i < N)
        {
            if (!exchange(s, values[i], ""))
                return false;
            continue;
        }
        T scratch{};
        if (!exchange(s, scratch, ""))
            return false;
    }
    for (u32 i = count; i < N; ++i)
        reset(values[i]);
    return true;
}

template <class T>
bool qCTPerformanceProfileValue<T>::Serialize(qISerializer& s)
{
    if (!qIPerformanceProfileValue::Serialize(s))
        return false;
    s.Comment("typeof(_qCArray)");
    const bool ok = SerializeProfileArray(
        s, m_aValues, "Array[%d]", [](qISerializer& ser, T& v, const char* label) { return Traits::Exchange(ser, v, label); },
        [](T& v) { v = T{}; });
    if (!ok)
        return false;
    if (!s.IsSaving())
        UpgradeAfterRead(GetFileMinor(s));
    return true;
}

template <class T>
class qCTNumericPerformanceProfileValue : public qCTPerformanceProfileValue<T>
{
public:
    using qCTPerformanceProfileValue<T>::qCTPerformanceProfileValue;
};

class qCBoolPerformanceProfileValue : public qCTPerformanceProfileValue<bool>
{
    Q_META_CLASS(qCBoolPerformanceProfileValue, 0x138E5455u)

public:
    using qCTPerformanceProfileValue<bool>::qCTPerformanceProfileValue;
};

class qCFloatPerformanceProfileValue : public qCTNumericPerformanceProfileValue<float>
{
    Q_META_CLASS(qCFloatPerformanceProfileValue, 0x138E5454u)

public:
    using qCTNumericPerformanceProfileValue<float>::qCTNumericPerformanceProfileValue;
};

class qCIntPerformanceProfileValue : public qCTNumericPerformanceProfileValue<i32>
{
    Q_META_CLASS(qCIntPerformanceProfileValue, 0x138E5456u)

public:
    using qCTNumericPerformanceProfileValue<i32>::qCTNumericPerformanceProfileValue;
};

class qCUIntPerformanceProfileValue : public qCTNumericPerformanceProfileValue<u32>
{
    Q_META_CLASS(qCUIntPerformanceProfileValue, 0x13144256u)

public:
    using qCTNumericPerformanceProfileValue<u32>::qCTNumericPerformanceProfileValue;
};

class qCVSyncPerformanceProfileValue : public qCTPerformanceProfileValue<qSVSync::EType>
{
    Q_META_CLASS(qCVSyncPerformanceProfileValue, 0x138E53F1u)

public:
    using qCTPerformanceProfileValue<qSVSync::EType>::qCTPerformanceProfileValue;
};

// A light count chosen from a drop-down. Two are equal when their counts are.
class qCUIntLightWithDropDown : public qISerializable
{
    Q_META_CLASS(qCUIntLightWithDropDown, 0x10B99020u)

public:
    u32 m_uCount = 0;

    qCUIntLightWithDropDown() = default;
    explicit qCUIntLightWithDropDown(u32 count) : m_uCount(count) {}

    // The count as an i32.
    bool Serialize(qISerializer& s) override;

    friend bool operator==(const qCUIntLightWithDropDown& a, const qCUIntLightWithDropDown& b)
    {
        return a.m_uCount == b.m_uCount;
    }
};

template <>
struct qSTProfileValueTraits<qCUIntLightWithDropDown>
{
    static bool Equal(const qCUIntLightWithDropDown& a, const qCUIntLightWithDropDown& b) { return a == b; }
    // An embedded object.
    static bool Exchange(qISerializer& s, qCUIntLightWithDropDown& v, const char* label);
    static void Format(const qCUIntLightWithDropDown& v, qCTString<qChar>& out);
};

class qCUIntLightWithDropDownPerformanceValue : public qCTPerformanceProfileValue<qCUIntLightWithDropDown>
{
    Q_META_CLASS(qCUIntLightWithDropDownPerformanceValue, 0x10B99021u)

public:
    using qCTPerformanceProfileValue<qCUIntLightWithDropDown>::qCTPerformanceProfileValue;
};

// One bool value per flag of a flags manager: whether the flag is on in each profile.
class qCFlagSetPerformanceProfileValue : public qISerializable
{
    Q_META_CLASS(qCFlagSetPerformanceProfileValue, 0x14F3D89Bu)

public:
    static constexpr u32 kFlagCount = 64;

    qCBoolPerformanceProfileValue m_aValues[kFlagCount];

    // Every flag on in every profile, mode "Single".
    qCFlagSetPerformanceProfileValue();

    // The 64 elements as a fixed array of embedded objects.
    bool Serialize(qISerializer& s) override;
    // Bit i: flag i's value for the current profile.
    u64 GetMask() const;
};

// The profiles a piece of content is for: bit i selects profile i.
class qCPerformanceProfileSelector : public qISerializable
{
    Q_META_CLASS(qCPerformanceProfileSelector, 0x101872D7u)

public:
    u16 m_uProfileMask = 0xFFFF;

    bool IsSelected(u32 profile) const { return profile < 16 && (m_uProfileMask >> profile) & 1u; }
    // The mask as a u32; reading keeps its low 16 bits.
    bool Serialize(qISerializer& s) override;
    // Files of the class's former id and former name.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
};

template <>
struct qSIsRelocatable<qCFloatPerformanceProfileValue> : std::true_type
{
};
