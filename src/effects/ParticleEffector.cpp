#include "effects/ParticleEffector.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillEffectorSetting(qIMetaClass* meta)
{
    using C = qI3dParticleEffectorSetting;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    if (auto* active = RegisterMetaProperty<C>(meta, 0x04BF409Eu, "GetActive/UiSetActive"_qs, &C::GetActive, &C::UiSetActive))
        active->SetLabel("Active"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qI3dParticleEffectorSetting, qISerializable, MetaClassOption_Abstract, &FillEffectorSetting)
Q_META_CLASS_REGISTER(qI3dParticleEffector, qCNullClass, MetaClassOption_Abstract, nullptr)

bool qI3dParticleEffectorSetting::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr);
}

void qI3dParticleEffector::SetSettings(qI3dParticleEffectorSetting* settings)
{
    if (settings == m_pSettings)
        return;
    m_pSettings = settings;
    if (settings)
        OnSettingsSet();
    else
        OnSettingsCleared();
}

void qI3dParticleEffector::OnSettingsSet()
{
    m_bEnabled = m_pSettings->m_bActive;
}
