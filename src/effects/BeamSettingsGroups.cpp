#include "effects/BeamSettingsGroups.h"

#include "meta/MetaClass.h"

namespace
{
void FillBeamEmitterSetting(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qI3dBeamEmitterSetting, qIRsSettings, MetaClassOption_Abstract, &FillBeamEmitterSetting)
Q_META_CLASS_REGISTER(qI3dBeamEmitter, qIRsRuntime, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCBeamEmittersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillEmittersGroupClass)
Q_META_CLASS_REGISTER(qCBeamModifiersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillEffectorsGroupClass)
Q_META_CLASS_REGISTER(qCBeamRenderersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillRenderersGroupClass)
