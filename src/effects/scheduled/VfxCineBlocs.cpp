/*
 * Registers the two timeline blocs with the meta system and carries out their loading, starting
 * and stopping. ResolveEffect looks up the control bloc's name in a settings group and keeps a
 * bare pointer to the matching runtime, which OnStart and OnStop then use. That binding has to
 * come before the start, since a control bloc without an effect only records that it is playing.
 * The event bloc holds no effect and just passes its name on.
 */
#include "effects/scheduled/VfxCineBlocs.h"

#include "effects/framework/VisualEffect.h"
#include "game_framework/CheckReport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameProbe.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillVfxEventCineBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCVfxEventCineBloc::kVersionMinor);
    meta->SetLabel("Game Named Event"_qs);
}

void FillVfxControlCineBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCVfxControlCineBloc::kVersionMinor);
    meta->SetLabel("VFX Schedule"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCVfxEventCineBloc, qICineBloc, MetaClassOption_None, &FillVfxEventCineBloc)
Q_META_CLASS_REGISTER(qCVfxControlCineBloc, qIDurationCineBloc, MetaClassOption_None, &FillVfxControlCineBloc)

bool qCVfxEventCineBloc::Serialize(qISerializer& s)
{
    if (!qICineBloc::Serialize(s))
        return false;
    // Only 1.0 data carry a separate name after the base part, so it is read here and never
    // written.
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return true;
    return s.SerializeString(m_sBlocName, "");
}

void qCVfxEventCineBloc::OnStart(const qSTime&)
{
    m_bPlaying = true;
    const qCGameNamedEvent event(m_sBlocName);
    if (m_pListener)
        m_pListener->OnNamedEvent(event);
    if (m_pCinematic && m_pCinematic->m_pEventReceiver)
        m_pCinematic->m_pEventReceiver->OnNamedEvent(event);
}

bool qCVfxControlCineBloc::Serialize(qISerializer& s)
{
    if (!qIDurationCineBloc::Serialize(s) || !s.SerializeString(m_sVfxName, ""))
        return false;
    // Loading 1.0 data ends here and leaves the stored flag at the value it had.
    if (!s.IsSaving() && s.GetClassVersion(kTypeId).m_uMinor < 1)
        return true;
    return s.SerializeBool(m_bStoredFlag, "");
}

void qCVfxControlCineBloc::OnStart(const qSTime&)
{
    m_bPlaying = true;
    if (!m_pEffect)
        return;
    // Keeps its default value when the bloc's scene is null or not a qCGameScene.
    qSTime time;
    if (const auto* scene = dynamic_cast<const qCGameScene*>(GetScene()))
        time = scene->GetSceneTime();
    m_pEffect->Start(time);
}

void qCVfxControlCineBloc::OnStop(const qSTime&)
{
    m_bPlaying = false;
    if (m_pEffect)
        m_pEffect->Stop(false);
}

void qCVfxControlCineBloc::ResolveEffect(const qCVisualEffectSettings& group,
                                         const qCTVector<qIVisualEffect*>& effects)
{
    // Cleared first, so a failed lookup can't leave a pointer from an earlier binding.
    m_pEffect = nullptr;
    if (m_sVfxName.IsEmpty())
        return;
    for (u32 i = 0; i < group.GetCount(); ++i)
    {
        const auto* entry = static_cast<const qIVisualEffectSetting*>(group.GetSettings(i));
        if (entry && entry->m_sName == m_sVfxName)
        {
            // The first match settles it: with entries "a", "b", "b", a bloc named "b" takes
            // effects[1], even when that is null.
            m_pEffect = i < effects.GetCount() ? effects[i] : nullptr;
            return;
        }
    }
}

void qCVfxControlCineBloc::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    (void)pass;
    if (m_sVfxName.IsEmpty())
        report.AddWarning("CineBloc with empty VFX name found"_qs, object);
}
