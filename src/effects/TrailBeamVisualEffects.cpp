/*
 * Registers the trail and beam kinds of visual effect, a runtime class and a settings class for
 * each, with their labels. The settings classes also reflect their embedded effect description,
 * while the runtimes have only a label.
 */
#include "effects/TrailBeamVisualEffects.h"

#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillTrail(qIMetaClass* meta) { meta->SetLabel("Visual effect trail"_qs); }
void FillBeam(qIMetaClass* meta) { meta->SetLabel("Visual effect beam"_qs); }
} // namespace

void qCVisualEffectTrailSetting::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("VFX Trail"_qs);
    // Stored by the class's own serialisation: reflected for editing only.
    Q_META_ATTRIBUTE(meta, qCVisualEffectTrailSetting, m_oEffectSetting, kEffectSettingMemberId);
}

void qCVisualEffectBeamSetting::_RegisterMembers(qIMetaClass* meta)
{
    // The member id comes from the shared settings template, so trail and beam use the same one
    // and a change there affects both.
    meta->SetLabel("VFX Beam"_qs);
    Q_META_ATTRIBUTE(meta, qCVisualEffectBeamSetting, m_oEffectSetting, kEffectSettingMemberId);
}

// The runtime template deletes its copy constructor, which matches the no-copy option.
Q_META_CLASS_REGISTER(qCVisualEffectTrail, qIVisualEffect, MetaClassOption_NoCopy, &FillTrail)
Q_META_CLASS_REGISTER(qCVisualEffectTrailSetting, qIVisualEffectSetting, MetaClassOption_NoCopy,
                      &qCVisualEffectTrailSetting::_RegisterMembers)
Q_META_CLASS_REGISTER(qCVisualEffectBeam, qIVisualEffect, MetaClassOption_NoCopy, &FillBeam)
Q_META_CLASS_REGISTER(qCVisualEffectBeamSetting, qIVisualEffectSetting, MetaClassOption_NoCopy,
                      &qCVisualEffectBeamSetting::_RegisterMembers)
