#include "app/ColorSchemeSettings.h"

#include "kernel/color/ColorConvert.h"
#include "meta/MetaClass.h"
#include "kernel/serialize/Serializer.h"

namespace
{
void FillColorSchemeSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetVersion(qCColorSchemeSettings::kVersionMajor, qCColorSchemeSettings::kVersionMinor);
    metaClass->SetLabel("Color scheme settings"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCColorSchemeSettings, qISerializable, MetaClassOption_None, &FillColorSchemeSettings)

bool qCColorSchemeSettings::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool ok = SerializeVectorWith(s, m_aColors, [](qISerializer& ser, qCColor& c, const char*) {
        return SerializeFloat4(ser, &c.m_fR);
    });
    if (!ok)
        return false;
    if ((s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 3) && !s.SerializeString(m_sName, "Name"))
        return false;
    if (!s.IsSaving())
    {
        // Colours added to the scheme since the data was written come from the second set.
        const u32 stored = m_aColors.GetCount();
        GrowToSchemeSize();
        for (u32 i = stored; i < kSchemeColorCount; ++i)
            m_aColors[i] = GetSchemeAlternateColor(i);
    }
    return true;
}

void qCColorSchemeSettings::Apply()
{
    const u32 n = m_aColors.GetCount() < kSchemeColorCount ? m_aColors.GetCount() : kSchemeColorCount;
    for (u32 i = 0; i < n; ++i)
        SetSchemeColor(i, m_aColors[i]);
}

void qCColorSchemeSettings::GrowToSchemeSize()
{
    if (m_aColors.GetCount() < kSchemeColorCount)
        m_aColors.Resize(kSchemeColorCount); // new colours are opaque white
}

void qCColorSchemeSettings::ResetToFirstSet()
{
    GrowToSchemeSize();
    for (u32 i = 0; i < kSchemeColorCount; ++i)
        m_aColors[i] = GetSchemeDefaultColor(i);
}

void qCColorSchemeSettings::ResetToSecondSet()
{
    GrowToSchemeSize();
    for (u32 i = 0; i < kSchemeColorCount; ++i)
        m_aColors[i] = GetSchemeAlternateColor(i);
}
