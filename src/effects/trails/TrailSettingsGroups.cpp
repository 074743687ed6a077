#include "effects/trails/TrailSettingsGroups.h"

#include "meta/MetaClass.h"

namespace
{
void FillTrailEmitterSetting(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 5);
}
} // namespace

Q_META_CLASS_REGISTER(qI3dTrailEmitterSetting, qIRsSettings, MetaClassOption_Abstract, &FillTrailEmitterSetting)
Q_META_CLASS_REGISTER(qI3dTrailEmitter, qIRsRuntime, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qI3dTrailEffectorSetting, qIRsSettings, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qI3dTrailEffector, qIRsRuntime, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCTrailEmittersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillEmittersGroupClass)
Q_META_CLASS_REGISTER(qCTrailModifiersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillEffectorsGroupClass)
Q_META_CLASS_REGISTER(qCTrailRenderersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillRenderersGroupClass)
