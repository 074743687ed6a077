/*
 * Holds the allow flags of a SKU filter, turns them into a display line, exposes them to
 * reflection by index and stores them by version. The distribution and cooking-option flags matter
 * only while their own switch is on and a platform that uses them passes the platform filter. The
 * label is built from the inside out: OptionsText makes the bracketed list of a family,
 * AddPlatform joins it to a platform name, GetPlatformsText collects these and GetClassLabel adds
 * the products. Serialize writes the newest layout and also reads older ones, which end earlier
 * and leave the later fields untouched.
 */
#include "resources/SkuFilter.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
// Cooking options per platform, by platform value.
constexpr u32 kCookingOptionCounts[qSPlatform::Count] = {2, 2, 1, 0, 1, 2, 1, 0, 0, 1, 1, 0};

// Replaces out with the list of the set flags. For the Windows distributions, flags 0 and 2 give
// "(Steam & DOVEL)". The two callables let one body serve both the plain arrays and the XOne
// vector, whose getter checks its range.
template <class Flags, class Label>
void OptionsText(qCTString<qChar>& out, u32 count, Flags flag, Label label)
{
    qCTString<qChar> text;
    bool all = true;
    for (u32 i = 0; i < count; ++i)
    {
        if (flag(i))
            AppendWithAmpersand(text, qCTStringRef<qChar>(label(i)));
        else
            all = false;
    }
    out.Clear();
    // All set and none set both give an empty text, so a caller cannot tell them apart by it. A
    // count of 0 ends here too.
    if (all || text.IsEmpty())
        return;
    out.Append("(");
    out.Append(text);
    out.Append(")");
}

// A bool flag of C read and written through an index: getter (index), setter (flag, index).
// Only indices below the count reach the accessors, which do not check them.
template <class C>
class qCTIndexedFlagProperty : public qIMetaProperty
{
public:
    using Getter = bool (C::*)(u32) const;
    using Setter = void (C::*)(bool, u32);

    // The count has to fit the storage behind the accessors, because it is the only bound checked
    // before the plain arrays are indexed.
    qCTIndexedFlagProperty(Getter getter, Setter setter, u32 count)
        : m_pGetter(getter), m_pSetter(setter), m_uCount(count)
    {
        SetValueType(GetMetaType<bool>());
    }

    bool IsArray() const override { return true; }
    // Without an object the size is 0, although the count itself does not depend on the object.
    u32 GetArraySize(const void* object) const override { return object ? m_uCount : 0; }
    bool GetValue(void* object, qCVariant& out, u32 index = kMetaWholeValue, i32 = 0) const override
    {
        if (!object || index >= m_uCount)
            return false;
        // The value is a local that ends with this call, so out is given an owned copy.
        const bool value = (static_cast<const C*>(object)->*m_pGetter)(index);
        return out.SetOwnedCopy(GetValueType(), &value);
    }
    bool SetValue(void* object, const qCVariant& value, u32 index = kMetaWholeValue, i32 = 0) const override
    {
        // AcceptsValue has to come before the cast below, which reads the variant's data as a
        // bool.
        if (!object || index >= m_uCount || !AcceptsValue(value))
            return false;
        (static_cast<C*>(object)->*m_pSetter)(*static_cast<const bool*>(value.GetValue()), index);
        return true;
    }

private:
    Getter m_pGetter;
    Setter m_pSetter;
    u32 m_uCount;
};

void RegisterIndexedFlag(qIMetaClass* meta, u32 id, const qCTStringRef<qChar>& name,
                         bool (qCSkuFiltering::*getter)(u32) const, void (qCSkuFiltering::*setter)(bool, u32),
                         u32 count)
{
    // The property is handed to the class and not deleted here.
    auto* property = new qCTIndexedFlagProperty<qCSkuFiltering>(getter, setter, count);
    AttachMetaProperty(meta, property, id, name);
}

// The older array form of data of minor 0, read into a temporary so that an array cut short
// leaves the field as it was.
template <class T, u32 N>
bool ReadOlderArray(qISerializer& s, T (&field)[N])
{
    // Starts from the present values, so an element the read does not fill keeps what the field
    // had.
    T values[N];
    for (u32 i = 0; i < N; ++i)
        values[i] = field[i];
    if (!SerializeArray(s, values))
        return false;
    for (u32 i = 0; i < N; ++i)
        field[i] = values[i];
    return true;
}

// X + S: the sub-list follows its platform directly.
void AddPlatform(qCTString<qChar>& out, const char* name, const qCTString<qChar>& sublist = qCTString<qChar>())
{
    // "Win" with the sub-list "(Steam)" becomes "Win(Steam)". The two are joined first, so " & "
    // goes only between platforms and not between a name and its list.
    qCTString<qChar> text(name);
    text.Append(sublist);
    AppendWithAmpersand(out, text);
}
} // namespace

void AppendWithAmpersand(qCTString<qChar>& out, const qCTStringRef<qChar>& text)
{
    if (!out.IsEmpty())
        out.Append(" & ");
    out.Append(text);
}

Q_META_CLASS_REGISTER(qCSkuFiltering, qISerializable, MetaClassOption_None, &qCSkuFiltering::_RegisterMembers)

void qCSkuFiltering::_RegisterMembers(qIMetaClass* meta)
{
    // The minor number set here is the one Serialize compares with when it reads older data; a new
    // stored field needs a higher minor and its own check there.
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Sku filtering for Mastering"_qs);
    RegisterMetaProperty<qCSkuFiltering>(meta, 0x132E02B8u, "GetPlatformFiltering/SetPlatformFiltering"_qs,
                                         &qCSkuFiltering::GetPlatformFiltering,
                                         &qCSkuFiltering::SetPlatformFiltering);
    RegisterMetaProperty<qCSkuFiltering>(meta, 0x132E02D8u, "GetProductFiltering/SetProductFiltering"_qs,
                                         &qCSkuFiltering::GetProductFiltering, &qCSkuFiltering::SetProductFiltering);
    RegisterMetaProperty<qCSkuFiltering>(meta, 0x132E02F3u, "GetDistribFiltering/SetDistribFiltering"_qs,
                                         &qCSkuFiltering::GetDistribFiltering, &qCSkuFiltering::SetDistribFiltering);
    RegisterMetaProperty<qCSkuFiltering>(meta, 0x15CFBE0Eu,
                                         "GetCookingOptionFiltering/SetCookingOptionFiltering"_qs,
                                         &qCSkuFiltering::GetCookingOptionFiltering,
                                         &qCSkuFiltering::SetCookingOptionFiltering);
    // For these indexed flags the last argument is the array bound of the matching member. The
    // setters take the flag first and the index second, the order SetValue calls them in.
    RegisterIndexedFlag(meta, 0x132E03ADu, "GetPlatformsAllowed/SetPlatformsAllowed"_qs,
                        &qCSkuFiltering::GetPlatformsAllowed, &qCSkuFiltering::SetPlatformsAllowed, qSPlatform::Count);
    RegisterIndexedFlag(meta, 0x132E03C7u, "GetProductsAllowed/SetProductsAllowed"_qs,
                        &qCSkuFiltering::GetProductsAllowed, &qCSkuFiltering::SetProductsAllowed, kMaxProducts);
    RegisterIndexedFlag(meta, 0x132E03FCu, "GetWinDistribAllowed/SetWinDistribAllowed"_qs,
                        &qCSkuFiltering::GetWinDistribAllowed, &qCSkuFiltering::SetWinDistribAllowed,
                        qSWinDistrib::Count);
    RegisterIndexedFlag(meta, 0x132E040Bu, "GetMacDistribAllowed/SetMacDistribAllowed"_qs,
                        &qCSkuFiltering::GetMacDistribAllowed, &qCSkuFiltering::SetMacDistribAllowed,
                        qSMacDistrib::Count);
    RegisterIndexedFlag(meta, 0x132E041Au, "GetPs4DistribAllowed/SetPs4DistribAllowed"_qs,
                        &qCSkuFiltering::GetPs4DistribAllowed, &qCSkuFiltering::SetPs4DistribAllowed,
                        qSSceDistrib::Count);
    RegisterIndexedFlag(meta, 0x15722D35u, "GetPs5DistribAllowed/SetPs5DistribAllowed"_qs,
                        &qCSkuFiltering::GetPs5DistribAllowed, &qCSkuFiltering::SetPs5DistribAllowed,
                        qSSceDistrib::Count);
    RegisterIndexedFlag(meta, 0x15CFBE14u, "GetXOneCookingOptionAllowed/SetXOneCookingOptionAllowed"_qs,
                        &qCSkuFiltering::GetXOneCookingOptionAllowed, &qCSkuFiltering::SetXOneCookingOptionAllowed,
                        qSXOneCookingOptions::Count);
}

qCSkuFiltering::qCSkuFiltering()
{
    // Each platform's vector gets one entry per cooking option, so Linux, with 0 options, stays
    // empty and XOne gets 2.
    for (u32 p = 0; p < qSPlatform::Count; ++p)
        m_avCookingOptionsAllowed[p].Resize(kCookingOptionCounts[p]);
    for (u32 p = 0; p < qSPlatform::Count; ++p)
    {
        // Sets each flag explicitly instead of relying on what Resize leaves in new entries.
        for (u32 i = 0; i < kCookingOptionCounts[p]; ++i)
            m_avCookingOptionsAllowed[p][i] = false;
    }
}

bool qCSkuFiltering::GetXOneCookingOptionAllowed(u32 i) const
{
    const qCTVector<bool>& v = m_avCookingOptionsAllowed[qSPlatform::XOne];
    // Loading may leave the vector shorter than the option count, hence the check against its real
    // size.
    return i < v.GetCount() && v[i];
}

void qCSkuFiltering::SetXOneCookingOptionAllowed(bool on, u32 i)
{
    qCTVector<bool>& v = m_avCookingOptionsAllowed[qSPlatform::XOne];
    // Grows the vector up to the index and fills the gap with false: on an empty vector, index 1
    // appends two entries and then sets the second.
    while (v.GetCount() <= i)
        v.Append(false);
    v[i] = on;
}

bool qCSkuFiltering::IsXOneCookingOptionRelevant() const
{
    // With platform filtering off, every platform is covered, so the XOne flag is not consulted.
    // The distribution queries below follow the same pattern.
    return m_bCookingOptionFiltering && (!m_bPlatformFiltering || m_abPlatformsAllowed[qSPlatform::XOne]);
}

bool qCSkuFiltering::IsPs5DistribRelevant() const
{
    return m_bDistribFiltering && (!m_bPlatformFiltering || m_abPlatformsAllowed[qSPlatform::PS5]);
}

bool qCSkuFiltering::IsPs4DistribRelevant() const
{
    return m_bDistribFiltering && (!m_bPlatformFiltering || m_abPlatformsAllowed[qSPlatform::PS4]);
}

bool qCSkuFiltering::IsMacDistribRelevant() const
{
    return m_bDistribFiltering && (!m_bPlatformFiltering || m_abPlatformsAllowed[qSPlatform::Mac]);
}

bool qCSkuFiltering::IsWinDistribRelevant() const
{
    // Win32, Win64 and Linux share one set of distribution flags, so any one of them is enough.
    // GetPlatformsText likewise puts the same sub-list after all three.
    return m_bDistribFiltering &&
           (!m_bPlatformFiltering || m_abPlatformsAllowed[qSPlatform::Win32] ||
            m_abPlatformsAllowed[qSPlatform::Win64] || m_abPlatformsAllowed[qSPlatform::Linux]);
}

void qCSkuFiltering::GetXOneCookingOptionsText(qCTString<qChar>& out) const
{
    OptionsText(
        out, qSXOneCookingOptions::Count, [this](u32 i) { return GetXOneCookingOptionAllowed(i); },
        GetXOneCookingOptionLabel);
}

void qCSkuFiltering::GetPs5DistribText(qCTString<qChar>& out) const
{
    OptionsText(
        out, qSSceDistrib::Count, [this](u32 i) { return m_abPs5DistribAllowed[i]; },
        [](u32 i) { return kSceDistribLabels[i]; });
}

void qCSkuFiltering::GetPs4DistribText(qCTString<qChar>& out) const
{
    OptionsText(
        out, qSSceDistrib::Count, [this](u32 i) { return m_abPs4DistribAllowed[i]; },
        [](u32 i) { return kSceDistribLabels[i]; });
}

void qCSkuFiltering::GetMacDistribText(qCTString<qChar>& out) const
{
    OptionsText(
        out, qSMacDistrib::Count, [this](u32 i) { return m_abMacDistribAllowed[i]; },
        [](u32 i) { return kMacDistribLabels[i]; });
}

void qCSkuFiltering::GetWinDistribText(qCTString<qChar>& out) const
{
    OptionsText(
        out, qSWinDistrib::Count, [this](u32 i) { return m_abWinDistribAllowed[i]; },
        [](u32 i) { return kWinDistribLabels[i]; });
}

// Builds on what out already holds, so pass an empty string: old text would be joined with " & "
// and would also suppress "No platform".
void qCSkuFiltering::GetPlatformsText(qCTString<qChar>& out) const
{
    if (!m_bPlatformFiltering)
    {
        AppendWithAmpersand(out, "All platforms"_qs);
        return;
    }
    // These sub-lists stay empty while their switch is off. Empty means "no restriction to show",
    // which is what allows the group names below.
    qCTString<qChar> w, m, p4, p5, x;
    if (m_bDistribFiltering)
    {
        GetWinDistribText(w);
        GetMacDistribText(m);
        GetPs4DistribText(p4);
        GetPs5DistribText(p5);
    }
    if (m_bCookingOptionFiltering)
        GetXOneCookingOptionsText(x);
    const bool* a = m_abPlatformsAllowed;
    using P = qSPlatform;

    // "PC" has no place for a sub-list, so it is used only when all four platforms are allowed and
    // neither list has text. Otherwise each platform is named with its own list.
    if (a[P::Win32] && a[P::Win64] && a[P::Mac] && a[P::Linux] && w.IsEmpty() && m.IsEmpty())
        AddPlatform(out, "PC");
    else
    {
        // Both Windows versions take the same list, so they merge even when it has text:
        // "Win(Steam)" instead of "Win32(Steam) & Win64(Steam)".
        if (a[P::Win32] && a[P::Win64])
            AddPlatform(out, "Win", w);
        else
        {
            if (a[P::Win32])
                AddPlatform(out, "Win32", w);
            if (a[P::Win64])
                AddPlatform(out, "Win64", w);
        }
        if (a[P::Mac])
            AddPlatform(out, "Mac", m);
        if (a[P::Linux])
            AddPlatform(out, "Linux", w);
    }
    if (a[P::WinStore])
        AddPlatform(out, "WinStore");

    // All five consoles without a sub-list become "Consoles". If only SCEE is allowed for PS4, the
    // result is "PS4(SCEE) & PS5 & XOne & XSeries & Switch".
    if (a[P::PS4] && a[P::XOne] && a[P::Switch] && a[P::PS5] && a[P::XSeries] && p4.IsEmpty() && p5.IsEmpty() &&
        x.IsEmpty())
        AddPlatform(out, "Consoles");
    else
    {
        if (a[P::PS4])
            AddPlatform(out, "PS4", p4);
        if (a[P::PS5])
            AddPlatform(out, "PS5", p5);
        if (a[P::XOne])
            AddPlatform(out, "XOne", x);
        if (a[P::XSeries])
            AddPlatform(out, "XSeries");
        if (a[P::Switch])
            AddPlatform(out, "Switch");
    }

    // No sub-list belongs to the phones, so the two flags alone decide.
    if (a[P::Android] && a[P::Ios])
        AddPlatform(out, "Phones");
    else
    {
        if (a[P::Android])
            AddPlatform(out, "Android");
        if (a[P::Ios])
            AddPlatform(out, "Ios");
    }
    // Reached with empty text when platform filtering is on but no platform is allowed.
    if (out.IsEmpty())
        AddPlatform(out, "No platform");
}

void qCSkuFiltering::GetClassLabel(qCTString<qChar>& out) const
{
    // Each half is built in its own empty string, which GetPlatformsText needs for its separators,
    // and out is then replaced.
    qCTString<qChar> platforms, products;
    GetPlatformsText(platforms);
    GetProductsText(products);
    out = platforms;
    out.Append(" - ");
    out.Append(products);
}

// The order of the reads is the stored layout. Minor 1 ends after the five arrays, minor 2 adds
// the PS5 array, and minor 3 adds the cooking-option switch and the XOne flags. A failure returns
// false at once, with the fields read before it already changed.
bool qCSkuFiltering::Serialize(qISerializer& s)
{
    if (!s.SerializeBool(m_bPlatformFiltering, nullptr) || !s.SerializeBool(m_bProductFiltering, nullptr) ||
        !s.SerializeBool(m_bDistribFiltering, nullptr))
        return false;
    // Saving takes the current minor, so it passes each check below and writes the full layout.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // The older array form differs only by its leading comment and element names, which readers
    // do not look at.
    if (minor == 0)
    {
        // Each array is replaced only when read whole, but arrays before a failed one keep their
        // new values.
        return ReadOlderArray(s, m_abPlatformsAllowed) && ReadOlderArray(s, m_abProductsAllowed) &&
               ReadOlderArray(s, m_abWinDistribAllowed) && ReadOlderArray(s, m_abMacDistribAllowed) &&
               ReadOlderArray(s, m_abPs4DistribAllowed);
    }
    if (!SerializeArray(s, m_abPlatformsAllowed) || !SerializeArray(s, m_abProductsAllowed) ||
        !SerializeArray(s, m_abWinDistribAllowed) || !SerializeArray(s, m_abMacDistribAllowed) ||
        !SerializeArray(s, m_abPs4DistribAllowed))
        return false;
    // Older data ends here. The PS5 flags and cooking-option fields keep the values they had,
    // which in a new object are false.
    if (minor < 2)
        return true;
    if (!SerializeArray(s, m_abPs5DistribAllowed))
        return false;
    if (minor < 3)
        return true;
    // The cooking-option switch is stored here and not with the other three, because data older
    // than minor 3 does not have it.
    return s.SerializeBool(m_bCookingOptionFiltering, nullptr) &&
           SerializeVector(s, m_avCookingOptionsAllowed[qSPlatform::XOne]);
}
