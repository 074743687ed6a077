// Level seeds of the beam settings for the fuzz corpora: a VFX object whose beam entry holds every
// beam part, one class at a time written at each of its stored versions.
#include "effects/TrailBeamVisualEffects.h"
#include "effects/beams/BeamEmitter.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "effects/LevelSeedsTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
template <class T>
T* MakeSeedPart()
{
    // The object is created through the meta class, as the registration tests do, and not with
    // new. T must therefore be concrete, or there is no instance for the caller to fill.
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}

// Every beam part with values off their defaults, in a VFX object and an instance playing it.
void AddBeamSeedObjects(qCGameLevel& level)
{
    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName("Settings"_qs);
    auto* beam = MakeSeedPart<qCVisualEffectBeamSetting>();
    // The cine bloc below names this same string, so change both together.
    beam->m_sName = "VFX Beam"_qs;
    // A reference into the beam entry, so everything added through it ends up in the part handed
    // to the settings further down.
    qC3dBeamEffectSetting& effect = beam->m_oEffectSetting;
    effect.m_uRandomSeed = 9;
    auto* emitter = MakeSeedPart<qC3dBeamEmitterSettings>();
    emitter->m_uTextureMode = 1;
    emitter->m_fTextureLength = 0.5f;
    emitter->m_bEndFollowsOrientation = true;
    emitter->m_v3EndOffset = qCVec3(0.0f, 2.0f, -3.0f);
    effect.m_oEmitters.AddSettings(emitter);
    // The three ramps go in with the values their creation gives them; the fade, oscillation and
    // offset parts below get some values of their own.
    effect.m_oEffectors.AddSettings(MakeSeedPart<qC3dBeamEffectorAlphaRampSetting>());
    effect.m_oEffectors.AddSettings(MakeSeedPart<qC3dBeamEffectorColorRampSetting>());
    effect.m_oEffectors.AddSettings(MakeSeedPart<qC3dBeamEffectorSizeRampSetting>());
    auto* fade = MakeSeedPart<qC3dBeamEffectorFadeSetting>();
    fade->m_fFadeInTime = 0.5f;
    fade->m_eType = qSBeamEffectorFadeType::Slide;
    effect.m_oEffectors.AddSettings(fade);
    auto* oscillation = MakeSeedPart<qC3dBeamEffectorOscillationSetting>();
    oscillation->m_uAxis = 2;
    effect.m_oEffectors.AddSettings(oscillation);
    auto* offset = MakeSeedPart<qC3dBeamEffectorRandomOffsetSetting>();
    offset->m_v3EndRange = qCVec3(0.5f, 0.5f, 0.5f);
    offset->m_v2Interval = qCVec2(0.1f, 0.3f);
    effect.m_oEffectors.AddSettings(offset);
    effect.m_oEffectors.AddSettings(MakeSeedPart<qC3dBeamEffectorUvOffsetSetting>());
    effect.m_oRenderers.AddSettings(MakeSeedPart<qC3dBillboardBeamRendererSetting>());
    auto* tube = MakeSeedPart<qC3dMeshBeamRendererSetting>();
    tube->m_uSideCount = 5;
    effect.m_oRenderers.AddSettings(tube);
    // Taken by reference as well: the beam entry and the cine bloc must land in the object's own
    // settings, not in a copy.
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    settings.m_oSetting.AddSettings(beam);
    // The bloc refers to the beam entry by name and not by pointer, so the link can be written out
    // as text.
    auto* control = new qCVfxControlCineBloc;
    control->m_sVfxName = "VFX Beam"_qs;
    settings.m_oCine.AddBloc(control);
    level.AddGameObject(settingsGo);
    auto* instance = new qCVFxGo;
    instance->SetName("Instance"_qs);
    // The path ends in the name given to the settings object above. Renaming one without the other
    // would leave the instance pointing at nothing in this level.
    instance->m_pSettings.SetPath("level:Settings"_qs);
    instance->m_bPlayOnStart = true;
    level.AddGameObject(instance);
}
} // namespace

// Writes the level text and binary seeds (Q_SEED_DIR: the fuzz corpus folder), each read back.
TEST(BeamSeeds, DISABLED_WriteFuzzSeeds)
{
    // GoogleTest skips tests with the DISABLED_ prefix unless asked to run them, so an ordinary
    // test run writes no files.
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Without the variable the test ends here, before a null folder can reach the writer.
    ASSERT_NE(dir, nullptr);
    // Each label completes a seed name, for example Scene_Beams_Fade, so labels must stay unique.
    // A new beam part needs a row here as well as an object in AddBeamSeedObjects.
    const std::pair<const qIMetaClass*, const char*> classes[] = {
        {qCVisualEffectBeamSetting::GetStaticMetaClass(), "VisualEffectBeam"},
        {qC3dBeamEffectSetting::GetStaticMetaClass(), "BeamEffect"},
        {qC3dBeamEmitterSettings::GetStaticMetaClass(), "DirectEmitter"},
        {qC3dBeamEffectorAlphaRampSetting::GetStaticMetaClass(), "AlphaRamp"},
        {qC3dBeamEffectorColorRampSetting::GetStaticMetaClass(), "ColorRamp"},
        {qC3dBeamEffectorSizeRampSetting::GetStaticMetaClass(), "SizeRamp"},
        {qC3dBeamEffectorFadeSetting::GetStaticMetaClass(), "Fade"},
        {qC3dBeamEffectorOscillationSetting::GetStaticMetaClass(), "Oscillation"},
        {qC3dBeamEffectorRandomOffsetSetting::GetStaticMetaClass(), "RandomOffset"},
        {qC3dBeamEffectorUvOffsetSetting::GetStaticMetaClass(), "UvOffset"},
        {qC3dBillboardBeamRendererSetting::GetStaticMetaClass(), "BillboardRenderer"},
        {qC3dMeshBeamRendererSetting::GetStaticMetaClass(), "MeshRenderer"},
    };
    for (const auto& [meta, label] : classes)
        WriteLevelSeedVersions(dir, meta, std::string("Scene_Beams_") + label, &AddBeamSeedObjects);
}
