#include "entity/graphics/EntityCpntShadowController.h"

#include "app/PerformanceProfile.h"
#include "entity/EntitySettings.h"
#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillShadowControllerSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Shadow Controller"_qs);
    AddCategory(meta, GetEntityCpntCategory("Graphic"));
}

void FillCascadedShadowControllerSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Cascaded shadow controller"_qs);
    AddCategory(meta, GetEntityCpntCategory("Graphic"));
}
} // namespace

Q_META_CLASS_REGISTER(qIEntityCpntShadowControllerSettings, qIEntityCpntSettings, MetaClassOption_Abstract,
                      &FillShadowControllerSettings)
Q_META_CLASS_REGISTER(qIEntityCpntShadowController, qIEntityCpnt, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntCascadedShadowControllerSettings, qIEntityCpntShadowControllerSettings,
                      MetaClassOption_NoCopy, &FillCascadedShadowControllerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCascadedShadowController, qIEntityCpntShadowController, MetaClassOption_NoCopy,
                      nullptr)

const qIMetaClass* qIEntityCpntShadowControllerSettings::GetCpntMetaClass() const
{
    return qIEntityCpntShadowController::s_pMetaClass;
}

qCEntityCpntCascadedShadowControllerSettings::qCEntityCpntCascadedShadowControllerSettings()
    : m_oLight(this), m_oCascadeCount(0)
{
}

bool qCEntityCpntCascadedShadowControllerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oLight, "") ||
        !s.SerializeUInt(m_uShadowMapMultiplier, "") || !s.SerializeObject(m_oCascadeCount, ""))
        return false;
    for (qCPerformanceCascadeInfo& cascade : m_aCascades)
        if (!s.SerializeObject(cascade, ""))
            return false;
    return true;
}

const qIMetaClass* qCEntityCpntCascadedShadowControllerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCascadedShadowController::s_pMetaClass;
}

i32 qCEntityCpntCascadedShadowControllerSettings::GetActiveCascadeCount() const
{
    const i32 count = m_oCascadeCount.Get();
    return count < 0 ? 0 : (count > i32(kCascades) ? i32(kCascades) : count);
}

void qCEntityCpntCascadedShadowControllerSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntShadowControllerSettings::Check(pass, report, owner);
    if (pass != 0)
        return;
    for (u32 i = 0; i < kCascades; ++i)
        for (u32 profile = 0; profile < kPerformanceProfileCount; ++profile)
        {
            const i32 interval = m_aCascades[i].m_oUpdateInterval.GetForProfile(profile);
            if (interval >= 1)
                continue;
            qCTString<qChar> message;
            message.AppendFormat("%s: cascade %u updates every %d frames in profile %u; it is drawn every frame",
                                 m_oName.GetNameString().CStr(), i, interval, profile);
            report.AddWarning(message, owner ? owner->GetOwnerGo() : nullptr);
            break;
        }
}
