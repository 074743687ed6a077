/*
 * Holds a palette in memory, repairs what older data lacks and pushes the result into the UI's
 * global palette. The constructor fills in the light preset, so an object has a full set of
 * colours before anything is read into it. Serialize passes freshly read colours to
 * UpgradeAfterRead, which rewrites single palette slots according to the stored minor version. The
 * preset setters change only the held colours; the UI sees them after Apply.
 */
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

constexpr u32 kTabBackground = 10;
constexpr u32 kFolderOpenClose = 8;
constexpr u32 kTextHelp = 22;
constexpr u32 kToolTipBackground = 26;
constexpr u32 kToolTipBorders = 27;
} // namespace

Q_META_CLASS_REGISTER(qCColorSchemeSettings, qISerializable, MetaClassOption_None, &FillColorSchemeSettings)

const qCColor& qCColorSchemeSettings::GetLightPresetColor(u32 index)
{
    // The palette table keeps the dark set first and the light set second.
    return GetSchemeAlternateColor(index);
}

const qCColor& qCColorSchemeSettings::GetDarkPresetColor(u32 index)
{
    return GetSchemeDefaultColor(index);
}

qCColorSchemeSettings::qCColorSchemeSettings()
{
    SetLightColors();
}

bool qCColorSchemeSettings::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    if (!SerializeVector(s, m_vColors))
        return false;
    // Saving uses the current minor, so the name is written; reading uses the stored one. Data of
    // minor 2 has no name, and m_sName then keeps its earlier value.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 3 && !s.SerializeString(m_sName, "Name"))
        return false;
    if (!s.IsSaving())
        UpgradeAfterRead(minor);
    return true;
}

void qCColorSchemeSettings::UpgradeAfterRead(u32 minor)
{
    // Colours added to the palette since the data was written come from the light preset.
    while (m_vColors.GetCount() < kSchemeColorCount)
        m_vColors.Append(GetLightPresetColor(m_vColors.GetCount()));
    // The steps add up, oldest first: minor 1 passes through all three blocks, minor 4 only
    // through the last, minor 5 through none. They index slots directly, so the padding above has
    // to come first.
    if (minor < 2)
    {
        for (u32 i = 14; i <= 16; ++i)
            m_vColors[i] = GetLightPresetColor(i);
    }
    if (minor <= 3)
    {
        // Tab backgrounds were black before they had a colour of their own; a folder colour of
        // the light scheme changed.
        if (m_vColors[kTabBackground] == qCColor(0, 0, 0, 1))
        {
            // The first colour tells the schemes apart by exact match; a customised one counts as
            // light.
            const bool dark = m_vColors[0] == GetDarkPresetColor(0);
            m_vColors[kTabBackground] = dark ? GetDarkPresetColor(kTabBackground) : GetLightPresetColor(kTabBackground);
        }
        if (m_vColors[0] == GetLightPresetColor(0))
            m_vColors[kFolderOpenClose] = GetLightPresetColor(kFolderOpenClose);
    }
    if (minor <= 4)
    {
        // Tool tips follow the scheme: a light help text means a dark scheme.
        const qCColor& help = m_vColors[kTextHelp];
        const f32 high = help.m_fR > help.m_fG ? (help.m_fR > help.m_fB ? help.m_fR : help.m_fB)
                                              : (help.m_fG > help.m_fB ? help.m_fG : help.m_fB);
        const f32 low = help.m_fR < help.m_fG ? (help.m_fR < help.m_fB ? help.m_fR : help.m_fB)
                                             : (help.m_fG < help.m_fB ? help.m_fG : help.m_fB);
        // The mean of the largest and smallest channel is the lightness. Channels 0.75, 0.5, 0.25
        // give exactly 0.5, which is not above the limit and so means a light scheme, unless the
        // colour equals the dark preset's.
        const bool dark = (high + low) * 0.5f > 0.5f || help == GetDarkPresetColor(kTextHelp);
        for (u32 i : {kToolTipBackground, kToolTipBorders})
            m_vColors[i] = dark ? GetDarkPresetColor(i) : GetLightPresetColor(i);
    }
}

void qCColorSchemeSettings::Apply()
{
    // Bounded by both sides; with a short array the remaining palette entries keep their colours.
    const u32 n = m_vColors.GetCount() < kSchemeColorCount ? m_vColors.GetCount() : kSchemeColorCount;
    for (u32 i = 0; i < n; ++i)
        SetSchemeColor(i, m_vColors[i]);
}

void qCColorSchemeSettings::SetLightColors()
{
    // Only grows: entries beyond the palette's size stay in a longer array.
    if (m_vColors.GetCount() < kSchemeColorCount)
        m_vColors.Resize(kSchemeColorCount);
    for (u32 i = 0; i < kSchemeColorCount; ++i)
        m_vColors[i] = GetLightPresetColor(i);
}

void qCColorSchemeSettings::SetDarkColors()
{
    if (m_vColors.GetCount() < kSchemeColorCount)
        m_vColors.Resize(kSchemeColorCount);
    for (u32 i = 0; i < kSchemeColorCount; ++i)
        m_vColors[i] = GetDarkPresetColor(i);
}
