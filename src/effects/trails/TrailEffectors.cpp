#include "effects/trails/TrailEffectors.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
u32 gSharedEffectorState = 1;

// The active flag is edited through its accessors; every effector's own data writes it.
void FillTrailEffectorSetting(qIMetaClass* meta)
{
    using C = qI3dTrailEffectorSetting;
    if (auto* active = RegisterMetaProperty<C>(meta, 0x04BF409Eu, "GetActive/UiSetActive"_qs, &C::GetActive, &C::UiSetActive))
        active->SetLabel("Active"_qs);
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
    m_pRandomState = state ? state : &GetSharedTrailEffectorRandomState();
}

void qI3dTrailEffector::_ApplySettings(qIRsSettings* settings)
{
    m_bActive = static_cast<const qI3dTrailEffectorSetting*>(settings)->m_bActive;
}
