#include "effects/TrailBeamVisualEffects.h"

#include "meta/MetaClass.h"

namespace
{
void FillTrail(qIMetaClass* meta) { meta->SetLabel("Visual effect trail"_qs); }
void FillTrailSetting(qIMetaClass* meta) { meta->SetLabel("VFX Trail"_qs); }
void FillBeam(qIMetaClass* meta) { meta->SetLabel("Visual effect beam"_qs); }
void FillBeamSetting(qIMetaClass* meta) { meta->SetLabel("VFX Beam"_qs); }
} // namespace

Q_META_CLASS_REGISTER(qCVisualEffectTrail, qIVisualEffect, MetaClassOption_NoCopy, &FillTrail)
Q_META_CLASS_REGISTER(qCVisualEffectTrailSetting, qIVisualEffectSetting, MetaClassOption_NoCopy, &FillTrailSetting)
Q_META_CLASS_REGISTER(qCVisualEffectBeam, qIVisualEffect, MetaClassOption_NoCopy, &FillBeam)
Q_META_CLASS_REGISTER(qCVisualEffectBeamSetting, qIVisualEffectSetting, MetaClassOption_NoCopy, &FillBeamSetting)
