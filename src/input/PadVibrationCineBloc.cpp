/*
 * Feeds a float ramp into the two default motor amplitudes of the main pad while a cinematic bloc
 * plays. OnStart chooses the route: without a step, OnUpdate writes the amplitudes itself; with
 * one, OnUpdate merely stores the time, and the step's Execute writes them when the scheduler runs
 * it. The bloc owns its step, so OnStop unlinks it from the scene before deleting it.
 */
#include "input/PadVibrationCineBloc.h"

#include "app/Scheduler.h"
#include "game_framework/GameScene.h"
#include "input/PadManager.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <algorithm>

namespace
{
// Looked up afresh on each call, so a change of main pad during play is picked up at the next
// write.
qCInputPadVibrationState& MainRequest()
{
    qCInputPadManager& pads = qCInputPadManager::Get();
    return pads.GetMainPad() ? pads.GetMainPad()->m_oState.m_oVibration
                             : qCInputPadManager::GetSharedNeutralState().m_oVibration;
}
} // namespace

Q_META_CLASS_REGISTER(qCInputPadVibrationCineBloc, qIFloatRampCineBloc, MetaClassOption_None,
                      &qCInputPadVibrationCineBloc::_RegisterMembers)

void qCInputPadVibrationCineBloc::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 1);
    meta->SetLabel("Input pad vibration along float ramp"_qs);
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationCineBloc, m_fMagnitude, NextMemberId());
}

void qCInputPadVibrationScheduleStep::Execute(const qSTime&)
{
    if (m_pBloc)
        m_pBloc->ApplyVibration(m_fTime);
}

qCInputPadVibrationCineBloc::qCInputPadVibrationCineBloc(const qCInputPadVibrationCineBloc& other)
    : qIFloatRampCineBloc(other), m_fMagnitude(other.m_fMagnitude), m_iStepPriority(other.m_iStepPriority)
{
    // m_pStep is absent from the initialiser list and so starts as null; two blocs sharing one
    // step would both delete it.
    m_pCinematic = nullptr;
    m_bPlaying = false;
}

qCInputPadVibrationCineBloc::~qCInputPadVibrationCineBloc()
{
    if (m_pStep)
        OnStop(qSTime{});
}

void qCInputPadVibrationCineBloc::ApplyVibration(f32 time)
{
    // A ramp value of 0.8 with magnitude 2 gives 1.6, cut to 1; a NaN fails the comparison and
    // gives 0.
    const f32 v = EvaluateAt(time) * m_fMagnitude;
    const f32 amplitude = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
    qCInputPadVibrationState& request = MainRequest();
    request.m_fDefaultLeft = request.m_fDefaultRight = amplitude;
}

void qCInputPadVibrationCineBloc::OnStart(const qSTime& time)
{
    qIFloatRampCineBloc::OnStart(time);
    qIGameScene* scene = GetScene();
    if (m_iStepPriority == kNoStep || !scene)
    {
        ApplyVibration(0.0f);
        return;
    }
    m_pStep = new qCInputPadVibrationScheduleStep(this, m_iStepPriority);
    scene->GetScaledSteps().AddStep(m_pStep);
}

void qCInputPadVibrationCineBloc::OnUpdate(const qSTime& time)
{
    if (m_pStep)
        m_pStep->m_fTime = time.m_fTotal;
    else
        ApplyVibration(time.m_fTotal);
}

void qCInputPadVibrationCineBloc::OnStop(const qSTime& time)
{
    qCInputPadVibrationState& request = MainRequest();
    request.m_fDefaultLeft = request.m_fDefaultRight = 0.0f;
    if (m_pStep)
    {
        if (qIGameScene* scene = GetScene())
            scene->GetScaledSteps().UnlinkStep(m_pStep);
        delete m_pStep;
        m_pStep = nullptr;
    }
    qIFloatRampCineBloc::OnStop(time);
}

bool qCInputPadVibrationCineBloc::Serialize(qISerializer& s)
{
    if (!qIFloatRampCineBloc::Serialize(s) || !s.SerializeFloat(m_fMagnitude, "m_fMagnitude"))
        return false;
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return s.SerializeInt(m_iStepPriority, "m_iStepPriority");
    // Data older than minor version 1 holds no priority, so such a bloc applies its ramp directly
    // in OnUpdate.
    m_iStepPriority = kNoStep;
    return true;
}
