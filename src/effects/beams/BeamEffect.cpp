#include "effects/beams/BeamEffect.h"

#include "meta/MetaClass.h"

namespace
{
Q_RS_CLASS_FILL(FillBeamEffectSetting, "Beam setting", 1, 1)
} // namespace

Q_META_CLASS_REGISTER(qC3dBeamEffect, qIRsRuntime, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qC3dBeamEffectSetting, qIRsSettings, MetaClassOption_NoCopy, &FillBeamEffectSetting)
