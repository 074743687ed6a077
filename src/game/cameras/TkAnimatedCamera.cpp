#include "game/cameras/TkAnimatedCamera.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillAnimatedCameraSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Animated Camera"_qs);
    metaClass->SetVersion(qCTkEntityCpntAnimatedCameraSettings::kVersionMajor,
                          qCTkEntityCpntAnimatedCameraSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntAnimatedCameraSettings, qCEntityCpntCinematicSettings, MetaClassOption_NoCopy,
                      &FillAnimatedCameraSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntAnimatedCamera, qCEntityCpntCinematic, MetaClassOption_NoCopy, nullptr)

bool qCTkEntityCpntAnimatedCameraSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntCinematicSettings::Serialize(s))
        return false;
    const u32 minor = s.IsSaving() ? s_pMetaClass->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 1 && (!s.SerializeFloat(m_fBlendInTime, "") || !s.SerializeFloat(m_fBlendOutTime, "")))
        return false;
    return minor < 2 || (s.SerializeBool(m_bOverrideNearFar, "") && s.SerializeFloat(m_vNearFar.m_fX, "") &&
                         s.SerializeFloat(m_vNearFar.m_fY, ""));
}

const qIMetaClass* qCTkEntityCpntAnimatedCameraSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntAnimatedCamera::s_pMetaClass;
}
