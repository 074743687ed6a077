/*
 * Reads the label of the running SKU from an ini file, parses it into a record and keeps that
 * record in one global; it also stores and reflects the mastering SKU class. At start-up the hook
 * builds the ini path for ReadRunningSku, which has FromLabel parse the value and SetRunning store
 * the result. GetRunning reads the same global, so before the hook has run it gives the member
 * defaults. Nothing here locks the global.
 */
#include "resources/Sku.h"

#include "kernel/files/IniFile.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "resources/ResourceDatabase.h"

#include <cstring>

namespace
{
// Defined above the hook object at the end of the file, so it is constructed before that object
// is.
qCCurrentSku gRunningSku;

// The index of the label equal to text (same bytes, case kept), or 0.
template <u32 N>
u32 FindLabel(const char* const (&labels)[N], const qCTStringRef<qChar>& text)
{
    // A miss and a match with the first label both give 0, so FromLabel turns an unknown platform
    // text into the value of "Win32".
    for (u32 i = 0; i < N; ++i)
    {
        if (text == qCTStringRef<qChar>(labels[i]))
            return i;
    }
    return 0;
}

void FillCurrentSku(qIMetaClass* meta)
{
    meta->SetLabel("Running SKU Information"_qs);
    RegisterMetaAttribute<qCCurrentSku, &qCCurrentSku::m_eWinDistrib>(meta, 0x1312551Du, "m_eWinDistrib"_qs)
        ->SetLabel("Win distrib"_qs);
    RegisterMetaAttribute<qCCurrentSku, &qCCurrentSku::m_eMacDistrib>(meta, 0x1327D80Cu, "m_eMacDistrib"_qs)
        ->SetLabel("Mac distrib"_qs);
    RegisterMetaAttribute<qCCurrentSku, &qCCurrentSku::m_ePs4Distrib>(meta, 0x1312550Au, "m_ePs4Distrib"_qs)
        ->SetLabel("PS4 distrib"_qs);
    RegisterMetaAttribute<qCCurrentSku, &qCCurrentSku::m_ePs5Distrib>(meta, 0x15722F7Bu, "m_ePs5Distrib"_qs)
        ->SetLabel("PS5 distrib"_qs);
    RegisterMetaMethod<qCCurrentSku>(meta, 0x131A587Bu, "LaunchGameWithSimulatedSku"_qs,
                                     &qCCurrentSku::LaunchGameWithSimulatedSku)
        ->SetFlags(kMetaMethodFlag_ToolAction, true);
}
} // namespace

Q_META_CLASS_REGISTER(qCSku, qISerializable, MetaClassOption_None, &qCSku::_RegisterMembers)
Q_META_CLASS_REGISTER(qCCurrentSku, qCNullClass, MetaClassOption_ValueType, &FillCurrentSku)

qCSku::qCSku()
{
    // A default group holds the no-platform value; a default qCSku starts on a real platform
    // instead.
    m_oMasteringOptions.m_oSkuGroup.m_ePlatform = qSPlatform::Win32;
}

void qCSku::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel(" Sku "_qs);
    RegisterMetaProperty<qCSku>(meta, 160u, "GetSkuId/SetSkuId"_qs, &qCSku::GetSkuId, &qCSku::SetSkuId);
    RegisterMetaProperty<qCSku>(meta, 161u, "GetMasteringOptions/SetMasteringOptions"_qs,
                                &qCSku::GetMasteringOptions, &qCSku::SetMasteringOptions);
    RegisterMetaMethod<qCSku>(meta, 162u, "ComputeSkuId"_qs, &qCSku::ComputeSkuId)
        ->SetFlags(kMetaMethodFlag_ToolAction, true);
}

bool qCSku::Serialize(qISerializer& s)
{
    if (!s.SerializeString(m_sSkuId, nullptr) || !s.SerializeObject(m_oMasteringOptions, nullptr))
        return false;
    // Data of minor 0 holds one more bool after the options. It is read and dropped so that the
    // reader ends up past it; saving does not write it.
    if (!s.IsSaving() && s.GetClassVersion(kTypeId).m_uMinor == 0)
    {
        bool obsolete = false;
        return s.SerializeBool(obsolete, "");
    }
    return true;
}

void qCCurrentSku::LaunchGameWithSimulatedSku()
{
    qCTString<qChar> label;
    m_oSkuGroup.GetClassLabel(label);
}

// The returned reference is the global itself, so changes made through it change what GetRunning
// gives.
qCCurrentSku& qCCurrentSku::SetRunning(const qCCurrentSku& record)
{
    gRunningSku = record;
    return gRunningSku;
}

const qCCurrentSku& qCCurrentSku::GetRunning()
{
    return gRunningSku;
}

// "Foo_PS5_NoCheat_SCEJ" gives product Foo, platform 9, cheats off and m_ePs5Distrib 2. Position
// alone tells the pieces apart, so a dropped empty piece shifts the later ones: "_Win64" makes
// Win64 the product.
qCCurrentSku qCCurrentSku::FromLabel(const qCTStringRef<qChar>& label)
{
    qCCurrentSku record;
    qCSkuGroup group;
    qCTStringRef<qChar> pieces[4];
    u32 count = 0;
    const qChar* text = label.GetData();
    const u32 length = label.GetLength();
    for (u32 i = 0; i < length && count < 4;)
    {
        u32 end = i;
        while (end < length && text[end] != '_')
            ++end;
        if (end > i)
            pieces[count++] = qCTStringRef<qChar>(text + i, end - i);
        // Steps over the underscore. After the last piece end equals length, so i becomes length +
        // 1 and the loop ends. Text after the fourth piece is not looked at.
        i = end + 1;
    }
    if (count >= 1)
        group.m_sProduct = pieces[0];
    if (count >= 2)
        group.m_ePlatform = qSPlatform::EType(FindLabel(kPlatformLabels, pieces[1]));
    // Without a third piece cheats stay off, the default; with one they are on unless it contains
    // "NoCheat".
    if (count >= 3)
        record.m_bCheatsEnabled = pieces[2].IndexOf(qCTStringRef<qChar>("NoCheat")) < 0;
    if (count >= 4)
    {
        const u32 platform = group.m_ePlatform;
        const qCTStringRef<qChar> platformLabel(GetPlatformLabel(platform));
        // The platform decides which field the fourth piece fills. A platform that matches no
        // branch, such as XOne, ignores the piece.
        if (platform <= qSPlatform::Linux || platform == qSPlatform::WinStore)
            record.m_eWinDistrib = qSWinDistrib::EType(FindLabel(kWinDistribLabels, pieces[3]));
        else if (platformLabel.IndexOf(qCTStringRef<qChar>("PS4")) >= 0)
            record.m_ePs4Distrib = qSSceDistrib::EType(FindLabel(kSceDistribLabels, pieces[3]));
        else if (platformLabel.IndexOf(qCTStringRef<qChar>("PS5")) >= 0)
            record.m_ePs5Distrib = qSSceDistrib::EType(FindLabel(kSceDistribLabels, pieces[3]));
    }
    record.m_oSkuGroup = group;
    return record;
}

void ReadRunningSku(const qCTString<qChar>& iniPath)
{
    qCIniFile ini;
    qChar buffer[1024];
    // A failed open or lookup also replaces a record set by an earlier call.
    if (ini.Open(iniPath) && ini.GetString("Resources", "CurrentSkuLabel", buffer, sizeof(buffer)))
        qCCurrentSku::SetRunning(qCCurrentSku::FromLabel(qCTStringRef<qChar>(buffer)));
    else
        qCCurrentSku::SetRunning(qCCurrentSku());
}

void ReadRunningSkuHook(bool start)
{
    if (!start)
        return;
    qCTString<qChar> path = GetResourceRoot();
    path.Append("EngineSettings.ini");
    ReadRunningSku(path);
}

namespace
{
qSInitHook gReadRunningSkuHook(&ReadRunningSkuHook, 3300);
}
