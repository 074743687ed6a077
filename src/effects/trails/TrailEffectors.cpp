/*
 * Gives trail effectors their common base: an active flag that settings store and runtimes copy,
 * and a random state that is either the effect's own or one shared by all.
 */
#include "effects/trails/TrailEffectors.h"

#include "effects/framework/ActiveProperty.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
u32 gSharedEffectorState = 1;

// Every effector's own data writes the active flag.
void FillTrailEffectorSetting(qIMetaClass* meta)
{
    RegisterActiveProperty<qI3dTrailEffectorSetting>(meta);
}
} // namespace

Q_META_CLASS_REGISTER(qI3dTrailEffectorSetting, qIRsSettings, MetaClassOption_Abstract, &FillTrailEffectorSetting)
Q_META_CLASS_REGISTER(qI3dTrailEffector, qIRsRuntime, MetaClassOption_Abstract, nullptr)

u32& GetSharedTrailEffectorRandomState()
{
    return gSharedEffectorState;
}

bool qI3dTrailEffectorSetting::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr);
}

void qI3dTrailEffector::SetRandomState(u32* state)
{
    // Keeps the pointer, so the state passed in must outlive its use.
    m_pRandomState = state ? state : &GetSharedTrailEffectorRandomState();
}

void qI3dTrailEffector::_ApplySettings(qIRsSettings* settings)
{
    // A flag changed later takes effect when settings are next applied.
    m_bActive = static_cast<const qI3dTrailEffectorSetting*>(settings)->m_bActive;
}
