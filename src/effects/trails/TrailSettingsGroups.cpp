#include "effects/trails/TrailSettingsGroups.h"

#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCTrailEmittersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillEmittersGroupClass)
Q_META_CLASS_REGISTER(qCTrailModifiersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillEffectorsGroupClass)
Q_META_CLASS_REGISTER(qCTrailRenderersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillRenderersGroupClass)
