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

const bool gSceneGetterSet = (SetCinematicSceneGetter(&SceneOfCinematic), true);
} // namespace

void SetScheduledVfxIniFile(const char* path)
{
    gsEffectsIni = path ? path : "";
}

Q_META_CLASS_REGISTER(qIVisualEffectRt, qISerializable, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCVfxEventCineBloc, qICineBloc, MetaClassOption_None, &FillVfxEventCineBloc)
Q_META_CLASS_REGISTER(qCVfxControlCineBloc, qIDurationCineBloc, MetaClassOption_None, &FillVfxControlCineBloc)

void qCVisualEffectRtPool::Clear()
{
    for (qIVisualEffectRt* runtime : m_vpRuntimes)
        delete runtime;
    m_vpRuntimes.Clear();
}

void qCVisualEffectSettings::SyncRuntimePool(qCVisualEffectRtPool& pool)
{
    bool matches = pool.m_vpRuntimes.GetCount() == m_vpEntries.GetCount();
    for (u32 i = 0; matches && i < m_vpEntries.GetCount(); ++i)
        matches = pool.m_vpRuntimes[i]->m_pEntry == m_vpEntries[i];
    if (!matches)
    {
        pool.Clear();
        for (SEntry* entry : m_vpEntries)
        {
            qIVisualEffectRt* runtime = entry->m_pfnCreate ? entry->m_pfnCreate() : nullptr;
            if (!runtime)
                continue;
            runtime->m_pEntry = entry;
            pool.m_vpRuntimes.Append(runtime);
        }
    }
    for (SEntry* entry : m_vpEntries)
        ++entry->m_uApplied;
}

qCScheduledVfxSettings::qCScheduledVfxSettings()
{
    m_bLoop = !gsEffectsIni.empty() && MiniIniGetInt("ScheduledVfxSettings", "DefaultLoop", 0, gsEffectsIni.c_str()) != 0;
}

void qCScheduledVfx::Stop(i32 value)
{
    m_bPlaying = false;
    m_oPool.Stop(value);
}

void qCScheduledVfx::Play()
{
    m_bPlaying = true;
    ++m_uPlays;
}

void qCScheduledVfx::ApplySettings(qCScheduledVfxSettings* settings, qCScheduledVfx& effect, i32 loopMode)
{
    if (!settings)
        return;
    if (settings != effect.m_pSettings)
    {
        effect.m_pSettings = settings;
        const bool playing = effect.IsPlaying();
        effect.Stop(1);
        ApplySettings(settings, effect, Loop_FromSettings);
        if (playing)
            effect.Play();
    }
    settings->m_oGroup.SyncRuntimePool(effect.m_oPool);
    effect.m_oTimeline.Deactivate();
    effect.m_oTimeline.CopyFrom(settings->m_oTimeline);
    effect.m_oTimeline.Activate();
    effect.m_bLoop = settings->m_bLoop;
    if (loopMode == Loop_Off || loopMode == Loop_On)
        effect.m_bLoop = loopMode == Loop_On;
    effect.m_fStartSpread = settings->m_fStartSpread;
    effect.m_fSpreadBase = effect.m_oTimeline.m_fDuration;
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

qIVisualEffectRt* qCScheduledVfx::FindRuntimeByType(const qIMetaClass* meta)
{
    qIVisualEffectRt* found = nullptr;
    const qIVisualEffectRt::Filter filter = [&](qIVisualEffectRt& runtime) {
        if (runtime.GetMetaClass() != meta)
            return qIVisualEffectRt::EWalk::GoOn;
        found = &runtime;
        return qIVisualEffectRt::EWalk::Stop;
    };
    for (qIVisualEffectRt* runtime : m_oPool.m_vpRuntimes)
    {
        if (!runtime->WalkFiltered(filter))
            break;
    }
    return found;
}
