/*
 * Moves per-profile values between memory and files, changes their mode and registers their
 * classes for reflection. A load runs the interface part first, which reads what the file's minor
 * version has of it, then the thirteen elements through the traits of their type, then
 * UpgradeAfterRead, which needs those elements in place. A save takes the same path without the
 * upgrades. SetMode works on values in memory: it asks before a loss, stores the mode and lets
 * PropagateMode rewrite the values. The flag table reuses the same array form, while the selector
 * stores a plain mask.
 */
#include "app/PerformanceProfileValue.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/MessageBox.h"
#include "meta/Access.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/Subject.h"

#include <cstdio>
#include <iterator>

const char* qSVSync::GetName(u32 value)
{
    static constexpr const char* kNames[] = {"None", "60 FPS", "30 FPS", "20 FPS", "_Count"};
    // The test is <= because the table has a fifth entry, for _Count; 5 and above give the empty
    // text.
    return value <= _Count ? kNames[value] : "";
}

namespace
{
void FillVSync(qIMetaClass* meta)
{
    // _Count has no row: GetName knows it, but it is not among the values described to reflection.
    static const qSMetaEnumValueDesc kValues[] = {
        {qSVSync::None, qSVSync::GetName(qSVSync::None), qSVSync::GetName(qSVSync::None)},
        {qSVSync::Fps60, qSVSync::GetName(qSVSync::Fps60), qSVSync::GetName(qSVSync::Fps60)},
        {qSVSync::Fps30, qSVSync::GetName(qSVSync::Fps30), qSVSync::GetName(qSVSync::Fps30)},
        {qSVSync::Fps20, qSVSync::GetName(qSVSync::Fps20), qSVSync::GetName(qSVSync::Fps20)},
    };
    FillEnumMetaClass(meta, "qSVSync", "V-sync", kValues, u32(std::size(kValues)));
}
} // namespace

Q_META_ENUM_REGISTER(qSVSync::EType, &FillVSync)

// ---------------------------------------------------------------------------------------------
// The interface

bool qIPerformanceProfileValue::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // Saving writes the layout of minor 6; reading follows the version in the file. A file of
    // minor 1 has none of these fields, minor 4 the mode alone, minor 5 the mode, one bool and a
    // bool array, minor 6 the mode and one bool. The order below is the file layout, so moving a
    // step would misread all that follows.
    const u32 minor = s.IsSaving() ? kVersionMinor : GetFileMinor(s);
    if (minor >= 2)
    {
        // SerializeInt works on an i32, so the unsigned mode passes through a local, and a failed
        // read leaves m_eMode as it was.
        i32 mode = i32(m_eMode);
        if (!s.SerializeInt(mode, "m_eMode"))
            return false;
        m_eMode = u32(mode);
    }
    if (minor >= 5)
    {
        // Written as true and ignored: the files keep the field's place.
        bool unused = true;
        if (!s.SerializeBool(unused, nullptr))
            return false;
    }
    if (!s.IsSaving() && minor == 5)
    {
        // Files of that version carried thirteen more bools, read and dropped.
        bool dropped[kPerformanceProfileCount] = {};
        s.Comment("typeof(_qCArray)");
        // The array has to be read although its content is dropped, because the element values
        // come right after it in the file.
        const bool ok = SerializeProfileArray(
            s, dropped, "Array[%d]",
            [](qISerializer& ser, bool& v, const char* label) { return ser.SerializeBool(v, label); },
            [](bool& v) { v = false; });
        if (!ok)
            return false;
    }
    return true;
}

bool qIPerformanceProfileValue::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base class's upgrades are tried first; a true from them ends the search.
    if (qISerializable::UpgradeClassInfo(record))
        return true;
    return KeepLoadedClass(record, "qIApplicationSettingsSection"_qs);
}

void qIPerformanceProfileValue::SetMode(u32 mode)
{
    if (mode == m_eMode)
        return;
    // With 5 everywhere but 7 in PS4_Pro, a change to Tiers asks, because PC_High represents that
    // tier and holds 5; a yes turns the 7 into 5. A change to Individual never asks, since nothing
    // is overwritten.
    if (WouldLoseData(mode))
    {
        qCTString<qChar> text;
        text.AppendFormat("Changing performance profile mode from %s to %s may cause a data loss.\nDo you want to "
                          "proceed ?",
                          GetPerformanceProfileModeName(m_eMode), GetPerformanceProfileModeName(mode));
        if (!AskYesNo(text.CStr(), "Performance profile mode change", "Yes", "No", qMessageBoxWarning))
            return;
    }
    // The mode goes first: PropagateMode reads m_eMode to decide which values to copy.
    m_eMode = mode;
    PropagateMode();
}

void qIPerformanceProfileValue::UpgradeAfterRead(u32 minor)
{
    // Files this old hold no mode, so it is derived from the values as the narrowest mode that
    // would overwrite none of them. Single is tried before Tiers because equal values pass both
    // tests.
    if (minor < 2)
    {
        if (!WouldLoseData(qSPerformanceProfileMode::Single))
            m_eMode = qSPerformanceProfileMode::Single;
        else if (!WouldLoseData(qSPerformanceProfileMode::Tiers))
            m_eMode = qSPerformanceProfileMode::Tiers;
        else
            m_eMode = qSPerformanceProfileMode::Individual;
    }
    // The blocks add up: a file of minor 2 gets all four copies, one of minor 3 only PC_VeryHigh,
    // a later one none. Each copy replaces what the read left in that profile.
    if (minor < 3)
    {
        // The profiles added since take the values of their nearest elders.
        CopyProfileValue(qSPerformanceProfile::PS5_Classic, qSPerformanceProfile::PS4_Pro);
        CopyProfileValue(qSPerformanceProfile::XSeries_S, qSPerformanceProfile::XOne_Scorpio);
        CopyProfileValue(qSPerformanceProfile::XSeries_X, qSPerformanceProfile::XOne_Scorpio);
    }
    if (minor < 4)
        CopyProfileValue(qSPerformanceProfile::PC_VeryHigh, qSPerformanceProfile::PC_High);
}

// kTypeId is the interface's own id here, so every value class is upgraded by the interface's
// version, not by one of its own.
u32 qIPerformanceProfileValue::GetFileMinor(qISerializer& s)
{
    return s.GetClassVersion(kTypeId).m_uMinor;
}

// ---------------------------------------------------------------------------------------------
// Elements

bool qSTProfileValueTraits<bool>::Exchange(qISerializer& s, bool& v, const char* label)
{
    return s.SerializeBool(v, label);
}

void qSTProfileValueTraits<bool>::Format(bool v, qCTString<qChar>& out)
{
    out.Append(v ? "true" : "false");
}

bool qSTProfileValueTraits<float>::Exchange(qISerializer& s, float& v, const char* label)
{
    return s.SerializeFloat(v, label);
}

// %g keeps six significant digits and drops trailing zeros: 1.0f shows as "1" and 1234567.0f as
// "1.23457e+06". Files are not affected, as they get the value through Exchange.
void qSTProfileValueTraits<float>::Format(float v, qCTString<qChar>& out)
{
    out.AppendFormat("%g", double(v));
}

bool qSTProfileValueTraits<i32>::Exchange(qISerializer& s, i32& v, const char* label)
{
    return s.SerializeInt(v, label);
}

void qSTProfileValueTraits<i32>::Format(i32 v, qCTString<qChar>& out)
{
    out.AppendFormat("%d", v);
}

bool qSTProfileValueTraits<u32>::Exchange(qISerializer& s, u32& v, const char* label)
{
    return s.SerializeUInt(v, label);
}

void qSTProfileValueTraits<u32>::Format(u32 v, qCTString<qChar>& out)
{
    out.AppendFormat("%u", v);
}

bool qSTProfileValueTraits<qSVSync::EType>::Exchange(qISerializer& s, qSVSync::EType& v, const char* label)
{
    // The local keeps v unchanged when the read or the range check fails. The check runs on saving
    // too, so a value of 4 makes the save fail.
    i32 stored = i32(v);
    if (!s.SerializeInt(stored, label))
        return false;
    // A value past the choices would index the names beyond their table.
    if (stored < 0 || stored >= i32(qSVSync::_Count))
        return false;
    v = qSVSync::EType(u32(stored));
    return true;
}

void qSTProfileValueTraits<qSVSync::EType>::Format(qSVSync::EType v, qCTString<qChar>& out)
{
    out.AppendFormat("%s(%u)", qSVSync::GetName(v), u32(v));
}

bool qSTProfileValueTraits<qCUIntLightWithDropDown>::Exchange(qISerializer& s, qCUIntLightWithDropDown& v,
                                                              const char* label)
{
    return s.SerializeObject(v, label);
}

void qSTProfileValueTraits<qCUIntLightWithDropDown>::Format(const qCUIntLightWithDropDown& v, qCTString<qChar>& out)
{
    out.AppendFormat("%u", v.m_uCount);
}

bool qCUIntLightWithDropDown::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // The cast keeps all 32 bits: a count of 4294967295 is stored as -1 and comes back unchanged.
    i32 count = i32(m_uCount);
    if (!s.SerializeInt(count, "m_uCount"))
        return false;
    m_uCount = u32(count);
    return true;
}

namespace qPerformanceProfileDetail
{
bool ArrayLength(qISerializer& s, u32& count, u32 n)
{
    // Set before the call so that saving writes n. Reading replaces it with the stored count,
    // which may be below or above n; SerializeProfileArray handles both.
    count = n;
    return s.SerializeUInt(count, s.IsSaving() ? "Array.Length" : "");
}

void ElementLabel(char (&out)[48], const char* format, u32 index)
{
    // out is a reference to an array, so sizeof gives 48 and not a pointer's size; longer text is
    // cut and still terminated. The format must hold exactly one %d, as in "Array[%d]", which
    // gives "Array[12]" for index 12.
    std::snprintf(out, sizeof(out), format, int(index));
}
} // namespace qPerformanceProfileDetail

// ---------------------------------------------------------------------------------------------
// Flag tables and selectors

qCFlagSetPerformanceProfileValue::qCFlagSetPerformanceProfileValue()
{
    // All thirteen values are filled even in mode Single, because Get picks by profile and never
    // looks at the mode. Without this the flags would start as false.
    for (qCBoolPerformanceProfileValue& value : m_aValues)
    {
        value.m_eMode = qSPerformanceProfileMode::Single;
        value.SetAll(true);
    }
}

bool qCFlagSetPerformanceProfileValue::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // The empty reset keeps elements the file does not cover as they were. A file with 40 flags
    // read into a new object leaves flags 40 to 63 on.
    return SerializeProfileArray(
        s, m_aValues, "<array>[%d]",
        [](qISerializer& ser, qCBoolPerformanceProfileValue& v, const char* label) {
            return ser.SerializeObject(v, label);
        },
        [](qCBoolPerformanceProfileValue&) {});
}

u64 qCFlagSetPerformanceProfileValue::GetMask() const
{
    u64 mask = 0;
    // The 1 is widened before the shift because i goes up to 63, past the width of an int. With
    // only flags 0 and 5 on, the mask is 33. It holds for the current profile only, so it must be
    // taken again after a change.
    for (u32 i = 0; i < kFlagCount; ++i)
        if (m_aValues[i].Get())
            mask |= u64(1) << i;
    return mask;
}

bool qCPerformanceProfileSelector::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // The 16-bit mask travels as a u32, and the member changes only after a good read: a stored
    // 0x12345 becomes 0x2345.
    u32 mask = m_uProfileMask;
    if (!s.SerializeUInt(mask, "m_uProfileMask"))
        return false;
    m_uProfileMask = u16(mask & 0xFFFFu);
    return true;
}

bool qCPerformanceProfileSelector::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qISerializable::UpgradeClassInfo(record))
        return true;
    // The former id is tried before the former name; the first upgrade that applies ends the
    // search.
    if (RetypeLoadedClass(record, 0x0EF10027u, kTypeId))
        return true;
    return RenameLoadedClass(record, "qCPlatformProfileSelector"_qs, "qCPerformanceProfileSelector"_qs);
}

// ---------------------------------------------------------------------------------------------
// Reflection

namespace
{
// Editors show a value as its current profile's value.
class qCProfileValueStringFormatAccess : public qIStringFormatAccess
{
public:
    void Format(const qCSubject& subject, qCTString<qChar>& out, const qCTStringRef<qChar>&) override
    {
        void* object = subject.GetValueObject();
        // Without an object, out is left as it came in.
        if (!object)
            return;
        // Every value class derives from the interface alone: the object is its qIBase.
        static_cast<const qIPerformanceProfileValue*>(static_cast<qIBase*>(object))->FormatCurrentValue(out);
    }
};

// Text may be true only for classes derived from qIPerformanceProfileValue, because the attached
// adapter casts the object to that type unchecked. The light value, the flag table and the
// selector derive from qISerializable alone and so pass false.
template <const char* Label, bool Text = true>
void FillProfileValue(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(Label));
    if constexpr (Text)
        AttachAdapter<qIStringFormatAccess, qCProfileValueStringFormatAccess>(metaClass);
}

void FillInterface(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    // GetFileMinor reads this version back from files. A new field in the interface's Serialize
    // needs a higher kVersionMinor and a test against it, or older files would be read out of
    // step.
    metaClass->SetVersion(qIPerformanceProfileValue::kVersionMajor, qIPerformanceProfileValue::kVersionMinor);
    metaClass->SetLabel("Performance profile value"_qs);
}

// Named arrays, because a string literal cannot be a template argument and FillProfileValue takes
// its label as one.
constexpr char kBoolLabel[] = "Bool performance profile value";
constexpr char kFloatLabel[] = "Float performance profile value";
constexpr char kIntLabel[] = "Int performance profile value";
constexpr char kUIntLabel[] = "UInt performance profile value";
constexpr char kVSyncLabel[] = "V-sync performance profile value";
constexpr char kLightValueLabel[] = "Light Performance Value";
constexpr char kLightLabel[] = "Light Value";
constexpr char kFlagSetLabel[] = "FlagSet performance profile value";
constexpr char kSelectorLabel[] = "Platform profile selector";
} // namespace

// Abstract because the interface has pure virtual methods. In the registrations below, the
// parentheses around an instantiation with two template arguments keep its comma from splitting
// the macro argument.
Q_META_CLASS_REGISTER(qIPerformanceProfileValue, qISerializable, MetaClassOption_Abstract, &FillInterface)
Q_META_CLASS_REGISTER(qCBoolPerformanceProfileValue, qIPerformanceProfileValue, MetaClassOption_None,
                      (&FillProfileValue<kBoolLabel>))
Q_META_CLASS_REGISTER(qCFloatPerformanceProfileValue, qIPerformanceProfileValue, MetaClassOption_None,
                      (&FillProfileValue<kFloatLabel>))
Q_META_CLASS_REGISTER(qCIntPerformanceProfileValue, qIPerformanceProfileValue, MetaClassOption_None,
                      (&FillProfileValue<kIntLabel>))
Q_META_CLASS_REGISTER(qCUIntPerformanceProfileValue, qIPerformanceProfileValue, MetaClassOption_None,
                      (&FillProfileValue<kUIntLabel>))
Q_META_CLASS_REGISTER(qCVSyncPerformanceProfileValue, qIPerformanceProfileValue, MetaClassOption_None,
                      (&FillProfileValue<kVSyncLabel>))
Q_META_CLASS_REGISTER(qCUIntLightWithDropDownPerformanceValue, qIPerformanceProfileValue, MetaClassOption_None,
                      (&FillProfileValue<kLightValueLabel>))
Q_META_CLASS_REGISTER(qCUIntLightWithDropDown, qISerializable, MetaClassOption_None,
                      (&FillProfileValue<kLightLabel, false>))
Q_META_CLASS_REGISTER(qCFlagSetPerformanceProfileValue, qISerializable, MetaClassOption_None,
                      (&FillProfileValue<kFlagSetLabel, false>))
Q_META_CLASS_REGISTER(qCPerformanceProfileSelector, qISerializable, MetaClassOption_None,
                      (&FillProfileValue<kSelectorLabel, false>))

// Float values are held in vectors by the classes that keep one per entry.
Q_META_COLLECTION_INSTANCE(qCFloatPerformanceProfileValue)
