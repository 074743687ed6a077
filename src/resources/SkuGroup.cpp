/*
 * Keeps the label tables of the SKU enumerations, registers those enumerations for reflection,
 * answers questions about platform families, and stores and labels a SKU group. The tables are
 * indexed by enumeration value, so one table serves the reflected enumeration, the label lookups
 * and, for platforms and distributions, the parsing of the running SKU's label. A group is stored
 * as product and platform, followed by the cooking options in newer data.
 */
#include "resources/SkuGroup.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <cstring>
#include <iterator>

// The position of a label is its enumeration value, and FromLabel turns a found position back into
// one, so reordering changes what a label means. FromLabel splits at underscores, so a label must
// not contain one. Too few entries would compile and leave null pointers at the end.
const char* const kPlatformLabels[qSPlatform::Count] = {"Win32", "Win64", "Mac",  "Linux",   "PS4",   "XOne",
                                                        "Switch", "Android", "Ios", "PS5", "XSeries", "WinStore"};
const char* const kWinDistribLabels[qSWinDistrib::Count] = {"Steam", "NoDRM", "DOVEL", "EOS"};
const char* const kMacDistribLabels[qSMacDistrib::Count] = {"Steam", "DOVEL", "AppStore"};
const char* const kSceDistribLabels[qSSceDistrib::Count] = {"SCEE", "SCEA", "SCEJ", "SCEAsia"};

namespace
{
// The sizes of these tables come from their entries and not from the enumeration's Count, so an
// added option has to be added in both places.
const char* const kXOneApiNames[] = {"DX11", "DX12"};
const char* const kXSeriesApiNames[] = {"DX12"};
const char* const kMacApiNames[] = {"OpenGL"};
const char* const kWinApiNames[] = {"OpenGL", "DX12"};
const char* const kPS4ApiNames[] = {"Gnm"};
const char* const kPS5ApiNames[] = {"PGnm"};
const char* const kSwitchApiNames[] = {"OpenGL"};

// Same order as kPlatformLabels, but the texts differ for Switch ("Switch64") and WinStore
// ("WinStore64"), so the two tables cannot stand in for each other.
const char* const kPlatformFolderNames[qSPlatform::Count] = {"Win32",   "Win64", "Mac", "Linux",   "PS4",
                                                             "XOne",    "Switch64", "Android", "Ios", "PS5",
                                                             "XSeries", "WinStore64"};

// N is taken from the table, so the reflected enumeration gets exactly one value per label: the
// Mac distributions give 0 "Steam", 1 "DOVEL" and 2 "AppStore".
template <u32 N>
void FillEnum(qIMetaClass* meta, const char* name, const char* label, const char* const (&labels)[N])
{
    qSMetaEnumValueDesc values[N];
    for (u32 i = 0; i < N; ++i)
        values[i] = {i, "i", labels[i]};
    FillEnumMetaClass(meta, name, label, values, N);
}

// These small functions bind a table and its names, because the registration below takes a
// function with the meta class as its only argument.
void FillPlatform(qIMetaClass* m) { FillEnum(m, "qSPlatform", "Platform", kPlatformLabels); }
void FillWinDistrib(qIMetaClass* m) { FillEnum(m, "qSWinDistrib", "Windows distrib", kWinDistribLabels); }
void FillMacDistrib(qIMetaClass* m) { FillEnum(m, "qSMacDistrib", "Mac distrib", kMacDistribLabels); }
void FillSceDistrib(qIMetaClass* m) { FillEnum(m, "qSSceDistrib", "Sce distrib", kSceDistribLabels); }
void FillWinCooking(qIMetaClass* m) { FillEnum(m, "qSWinCookingOptions", "Windows Cooking Options", kWinApiNames); }
void FillMacCooking(qIMetaClass* m) { FillEnum(m, "qSMacCookingOptions", "Mac Cooking Options", kMacApiNames); }
void FillXOneCooking(qIMetaClass* m) { FillEnum(m, "qSXOneCookingOptions", "XOne Cooking Options", kXOneApiNames); }
void FillXSeriesCooking(qIMetaClass* m)
{
    FillEnum(m, "qSXSeriesCookingOptions", "XSeries Cooking Options", kXSeriesApiNames);
}
void FillPS4Cooking(qIMetaClass* m) { FillEnum(m, "qSPS4CookingOptions", "PS4 Cooking Options", kPS4ApiNames); }
void FillPS5Cooking(qIMetaClass* m) { FillEnum(m, "qSPS5CookingOptions", "PS5 Cooking Options", kPS5ApiNames); }
void FillSwitchCooking(qIMetaClass* m)
{
    FillEnum(m, "qSSwitchCookingOptions", "Switch Cooking Options", kSwitchApiNames);
}
} // namespace

Q_META_ENUM_REGISTER(qSPlatform::EType, &FillPlatform)
Q_META_ENUM_REGISTER(qSWinDistrib::EType, &FillWinDistrib)
Q_META_ENUM_REGISTER(qSMacDistrib::EType, &FillMacDistrib)
Q_META_ENUM_REGISTER(qSSceDistrib::EType, &FillSceDistrib)
Q_META_ENUM_REGISTER(qSWinCookingOptions::EType, &FillWinCooking)
Q_META_ENUM_REGISTER(qSMacCookingOptions::EType, &FillMacCooking)
Q_META_ENUM_REGISTER(qSXOneCookingOptions::EType, &FillXOneCooking)
Q_META_ENUM_REGISTER(qSXSeriesCookingOptions::EType, &FillXSeriesCooking)
Q_META_ENUM_REGISTER(qSPS4CookingOptions::EType, &FillPS4Cooking)
Q_META_ENUM_REGISTER(qSPS5CookingOptions::EType, &FillPS5Cooking)
Q_META_ENUM_REGISTER(qSSwitchCookingOptions::EType, &FillSwitchCooking)

const char* GetWinCookingOptionLabel(u32 value) { return kWinApiNames[value]; }
// None of the cooking-option lookups checks its range: here only 0 is valid, as the Mac table has
// one entry. Callers compare with Count first, as GetClassLabel does.
const char* GetMacCookingOptionLabel(u32 value) { return kMacApiNames[value]; }
const char* GetXOneCookingOptionLabel(u32 value) { return kXOneApiNames[value]; }
const char* GetXSeriesCookingOptionLabel(u32 value) { return kXSeriesApiNames[value]; }
const char* GetPS4CookingOptionLabel(u32 value) { return kPS4ApiNames[value]; }
const char* GetPS5CookingOptionLabel(u32 value) { return kPS5ApiNames[value]; }
const char* GetSwitchCookingOptionLabel(u32 value) { return kSwitchApiNames[value]; }

// Takes any value: those from Count up, such as that of a group without a platform, give "None"
// instead of reading past the table.
const char* GetPlatformLabel(u32 platform)
{
    return platform < qSPlatform::Count ? kPlatformLabels[platform] : "None";
}

const char* GetPlatformFolderName(u32 platform)
{
    return platform < qSPlatform::Count ? kPlatformFolderNames[platform] : "None";
}

bool IsMobilePlatform(u32 p) { return p == qSPlatform::Android || p == qSPlatform::Ios; }

// Overlaps with the Xbox and PlayStation tests below, so a platform can belong to more than one
// family.
bool IsConsolePlatform(u32 p)
{
    return p == qSPlatform::PS4 || p == qSPlatform::XOne || p == qSPlatform::Switch || p == qSPlatform::PS5 ||
           p == qSPlatform::XSeries;
}

// WinStore does not count as desktop here, so GetClassLabel gives it no cooking-option suffix.
bool IsWindowsDesktopPlatform(u32 p) { return p == qSPlatform::Win32 || p == qSPlatform::Win64; }

bool IsXboxOrWinStorePlatform(u32 p)
{
    return p == qSPlatform::XOne || p == qSPlatform::XSeries || p == qSPlatform::WinStore;
}

bool IsPlayStationPlatform(u32 p) { return p == qSPlatform::PS4 || p == qSPlatform::PS5; }

// Looks for the names anywhere in the text, so a whole label such as "Foo_Win64_DX12" matches too.
// "WinStore" contains none of them and gives false.
bool IsPcPlatformName(const qCTStringRef<qChar>& text)
{
    for (const char* name : {"Win32", "Win64", "Mac", "Linux", "Pc"})
    {
        if (text.IndexOf(qCTStringRef<qChar>(name)) >= 0)
            return true;
    }
    return false;
}

Q_META_CLASS_REGISTER(qCSkuGroup, qISerializable, MetaClassOption_None, &qCSkuGroup::_RegisterMembers)

void qCSkuGroup::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("SKU group"_qs);
    // Reflection only: the stored order is set by Serialize, not by the order of these lines.
    Q_META_ATTRIBUTE(meta, qCSkuGroup, m_sProduct, 0x130C144Bu);
    Q_META_ATTRIBUTE(meta, qCSkuGroup, m_ePlatform, 0x130C1480u);
    Q_META_ATTRIBUTE(meta, qCSkuGroup, m_eWinCookingOptions, 0x15286491u);
    Q_META_ATTRIBUTE(meta, qCSkuGroup, m_eMacCookingOptions, 0x15286498u);
    Q_META_ATTRIBUTE(meta, qCSkuGroup, m_eXOneCookingOptions, 0x1528649Cu);
    Q_META_ATTRIBUTE(meta, qCSkuGroup, m_eXSeriesCookingOptions, 0x152864A0u);
    Q_META_ATTRIBUTE(meta, qCSkuGroup, m_ePS4CookingOptions, 0x152864A4u);
    Q_META_ATTRIBUTE(meta, qCSkuGroup, m_ePS5CookingOptions, 0x152864A8u);
    Q_META_ATTRIBUTE(meta, qCSkuGroup, m_eSwitchCookingOptions, 0x152864ACu);
}

namespace
{
// The platform as an i32, like any enumeration, except that the no-platform value a default
// group holds and saves reads back too; anything past it fails the read and leaves the field.
bool SerializePlatform(qISerializer& s, qSPlatform::EType& platform)
{
    // Reads into a copy, so a failed or refused read does not touch the field.
    i32 stored = i32(platform);
    if (!s.SerializeInt(stored, nullptr))
        return false;
    if (s.IsSaving())
        return true;
    // The cast turns negative values into large ones, so a single comparison refuses both ends: -1
    // becomes 4294967295.
    if (u32(stored) > qSPlatform::kNone)
    {
        s.ReportError("the platform value %d, past the no-platform value (%u)", stored, qSPlatform::kNone);
        return false;
    }
    platform = qSPlatform::EType(stored);
    return true;
}
} // namespace

bool qCSkuGroup::Serialize(qISerializer& s)
{
    if (!s.SerializeString(m_sProduct, nullptr) || !SerializePlatform(s, m_ePlatform))
        return false;
    // Data of minor 0 ends after the platform, so the cooking options keep the values they had.
    // Saving does not stop here and writes them in full.
    if (!s.IsSaving() && s.GetClassVersion(kTypeId).m_uMinor < 1)
        return true;
    return SerializeEnum(s, m_eWinCookingOptions) && SerializeEnum(s, m_eMacCookingOptions) &&
           SerializeEnum(s, m_eXOneCookingOptions) && SerializeEnum(s, m_eXSeriesCookingOptions) &&
           SerializeEnum(s, m_ePS4CookingOptions) && SerializeEnum(s, m_ePS5CookingOptions) &&
           SerializeEnum(s, m_eSwitchCookingOptions);
}

// Product "Foo" on Win64 with option 1 gives "Foo_Win64_DX12"; on PS4 it gives "Foo_PS4". The
// third piece is a cooking option, whereas FromLabel reads a third piece as the build, so the two
// formats agree only in product and platform.
void qCSkuGroup::GetClassLabel(qCTString<qChar>& out) const
{
    qCTString<qChar> text = m_sProduct;
    text.Append("_");
    text.Append(GetPlatformLabel(m_ePlatform));
    // The Count test keeps an out-of-range option away from the unchecked lookup; such a group is
    // labelled without a suffix. Only the Windows desktop platforms and XOne have more than one
    // option, and only they get one.
    if (IsWindowsDesktopPlatform(m_ePlatform) && m_eWinCookingOptions < qSWinCookingOptions::Count)
    {
        text.Append("_");
        text.Append(GetWinCookingOptionLabel(m_eWinCookingOptions));
    }
    else if (m_ePlatform == qSPlatform::XOne && m_eXOneCookingOptions < qSXOneCookingOptions::Count)
    {
        text.Append("_");
        text.Append(GetXOneCookingOptionLabel(m_eXOneCookingOptions));
    }
    // Assigned at the end, so the old content of out is replaced and not extended.
    out = text;
}
