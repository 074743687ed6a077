#include "effects/ParticleEffector.h"

#include "effects/framework/ActiveProperty.h"
#include "kernel/serialize/Serializer.h"
#include "render/scenegraph/SceneGraph.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
u32 gEffectorRandomState = 1;

void FillEffectorSetting(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    RegisterActiveProperty<qI3dParticleEffectorSetting>(meta);
}
} // namespace

Q_META_CLASS_REGISTER(qI3dParticleEffectorSetting, qIRsSettings, MetaClassOption_Abstract, &FillEffectorSetting)
Q_META_CLASS_REGISTER(qI3dParticleEffector, qIRsRuntime, MetaClassOption_Abstract, nullptr)

bool qI3dParticleEffectorSetting::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr);
}

u32& GetSharedEffectorRandomState()
{
    return gEffectorRandomState;
}

void qI3dParticleEffector::_ApplySettings(qIRsSettings* settings)
{
    m_pSettings = static_cast<qI3dParticleEffectorSetting*>(settings);
    OnSettingsSet();
}

void qI3dParticleEffector::_ReleaseSettings()
{
    m_pSettings = nullptr;
    OnSettingsCleared();
}

void qI3dParticleEffector::OnSettingsSet()
{
    m_bEnabled = m_pSettings->m_bActive;
}

qCMatrix4 EditorDrawMatrix(const qI3dGraphNode* parent, const qCMatrix4& simulation)
{
    qCMatrix4 m;
    m.SetProduct(parent->GetWorldMatrix(), simulation);
    return m;
}
