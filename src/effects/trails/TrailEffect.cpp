#include "effects/trails/TrailEffect.h"

#include "meta/MetaClass.h"

namespace
{
Q_RS_CLASS_FILL(FillTrailEffectSetting, "Trail setting", 1, 2)
} // namespace

Q_META_CLASS_REGISTER(qC3dTrailEffect, qIRsRuntime, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qC3dTrailEffectSetting, qIRsSettings, MetaClassOption_NoCopy, &FillTrailEffectSetting)
