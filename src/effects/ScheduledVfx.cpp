/*
 * Runs effects from a timeline whose blocs point back at the effect or at its runtime pool.
 * ApplySettings does the binding: it syncs the pool to the settings' group, copies the settings'
 * timeline into the effect and then connects each copied bloc. Play and Stop only switch the
 * playing state, apart from Stop also stopping the pool's effects. Static initialisers register
 * the two bloc classes and the function that gives a cinematic's scene.
 */
#include "effects/ScheduledVfx.h"

#include "kernel/files/MiniIni.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <string>

namespace
{
std::string gsEffectsIni;

void FillVfxEventCineBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 1);
    meta->SetLabel("Game Named Event"_qs);
}

void FillVfxControlCineBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 1);
    meta->SetLabel("VFX Schedule"_qs);
}

// Blocs reach their cinematic's scene through this.
qIGameScene* SceneOfCinematic(const qCCinematic* cinematic)
{
    return cinematic ? cinematic->m_pScene : nullptr;
}

// The comma expression runs the setter during static initialisation; the constant exists only to
// make that call happen.
const bool gSceneGetterSet = (SetCinematicSceneGetter(&SceneOfCinematic), true);
} // namespace

void SetScheduledVfxIniFile(const char* path)
{
    // Read once by each settings constructor, so a path set later does not change settings that
    // already exist. Null becomes the empty path.
    gsEffectsIni = path ? path : "";
}

Q_META_CLASS_REGISTER(qCVfxEventCineBloc, qICineBloc, MetaClassOption_None, &FillVfxEventCineBloc)
Q_META_CLASS_REGISTER(qCVfxControlCineBloc, qIDurationCineBloc, MetaClassOption_None, &FillVfxControlCineBloc)

qCScheduledVfxSettings::qCScheduledVfxSettings()
{
    // With no path the ini file is not read and the flag is false; a missing key gives the default
    // 0, which is also false.
    m_bLoop = !gsEffectsIni.empty() && MiniIniGetInt("ScheduledVfxSettings", "DefaultLoop", 0, gsEffectsIni.c_str()) != 0;
}

void qCScheduledVfx::Stop(bool immediate)
{
    m_bPlaying = false;
    m_oPool.StopEffects(immediate);
}

void qCScheduledVfx::Play()
{
    m_bPlaying = true;
    // Counts every call, including the restart made by ApplySettings.
    ++m_uPlays;
}

void qCScheduledVfx::ApplySettings(qCScheduledVfxSettings* settings, qCScheduledVfx& effect, i32 loopMode)
{
    if (!settings)
        return;
    // New settings are stored before the nested call, so that call finds them equal, skips this
    // branch and recurses no further. The steps below then run a second time, now with the
    // caller's loopMode.
    if (settings != effect.m_pSettings)
    {
        effect.m_pSettings = settings;
        // Read before Stop, which clears the flag.
        const bool playing = effect.IsPlaying();
        effect.Stop(true);
        ApplySettings(settings, effect, Loop_FromSettings);
        if (playing)
            effect.Play();
    }
    settings->m_oGroup.SyncRuntimePool(effect.m_oPool);
    effect.m_oTimeline.Deactivate();
    effect.m_oTimeline.CopyFrom(settings->m_oTimeline);
    effect.m_oTimeline.Activate();
    effect.m_bLoop = settings->m_bLoop;
    // Off (0) gives false and On (1) gives true; another value, such as Loop_FromSettings (2),
    // keeps the flag just taken from the settings.
    if (loopMode == Loop_Off || loopMode == Loop_On)
        effect.m_bLoop = loopMode == Loop_On;
    effect.m_fStartSpread = settings->m_fStartSpread;
    effect.m_fSpreadBase = effect.m_oTimeline.m_fDuration;
    // Must follow CopyFrom, as the pointers belong in the effect's own blocs and not in those of
    // the settings.
    for (qICineBloc* bloc : effect.m_oTimeline.m_vpBlocs)
    {
        switch (bloc->GetTypeId())
        {
        case qCVfxEventCineBloc::kTypeId:
            static_cast<qCVfxEventCineBloc*>(bloc)->m_pOwner = &effect;
            break;
        case qCVfxControlCineBloc::kTypeId:
            static_cast<qCVfxControlCineBloc*>(bloc)->Bind(&settings->m_oGroup, &effect.m_oPool);
            break;
        default:
            break;
        }
    }
}

qIRsRuntime* qCScheduledVfx::FindRuntimeByType(const qIMetaClass* meta)
{
    qCTypeRuntimeFilter filter(meta);
    m_oPool.TraverseEffects(filter);
    return filter.m_pFound;
}
