/*
 * Two timed blocs that each hold something outside themselves for their span. The skip bloc
 * activates a key action in OnStart and polls it in OnUpdate; the vibration bloc holds a request
 * in the scene's input context. OnStop gives either back, and so do the destructors, for a bloc
 * destroyed while playing.
 */
#include "game/cutscenes/TkCutsceneBlocs.h"

#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game_framework/Cinematic.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
template <class T>
void FillBloc(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
}
void FillSkipBloc(qIMetaClass* meta)
{
    FillBloc<qCTkSkipCineBloc>(meta, "Tiklins skip cine bloc");
}
void FillVibrationBloc(qIMetaClass* meta)
{
    FillBloc<qCTkVibrationCineBloc>(meta, "Tiklins vibration");
}
} // namespace

Q_META_CLASS_REGISTER(qCTkSkipCineBloc, qIDurationCineBloc, MetaClassOption_None, &FillSkipBloc)
Q_META_CLASS_REGISTER(qCTkVibrationCineBloc, qIDurationCineBloc, MetaClassOption_None, &FillVibrationBloc)

qCTkSkipCineBloc::~qCTkSkipCineBloc()
{
    m_oSkipAction.Unregister();
}

void qCTkSkipCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    m_bPlaying = true;
    // Set again at each start because a copied bloc takes its source's keys. Only slot 0 carries a
    // key code.
    m_oSkipAction.SetKey(0, kSkipKeyCode, 0);
    m_oSkipAction.SetKey(1, 0, 0);
    m_oSkipAction.SetKey(2, 0, 0);
    m_oSkipAction.Activate();
}

void qCTkSkipCineBloc::OnStop(const qSTime& time)
{
    qIDurationCineBloc::OnStop(time);
    m_bPlaying = false;
    m_oSkipAction.Unregister();
}

void qCTkSkipCineBloc::OnUpdate(const qSTime& time)
{
    qIDurationCineBloc::OnUpdate(time);
    if (!m_pCinematic || !m_oSkipAction.IsJustStroke() || m_oSkipAction.IsConsumed() || m_oSkipAction.IsBlocked() ||
        m_oSkipAction.IsDisabledByCategory())
        return;
    // The jump goes to the end of the span wherever in it the key is pressed: a bloc starting at
    // 12 with a duration of 3 skips to 15.
    m_pCinematic->GetPlayer().SkipTo(m_fStartTime + GetDuration());
}

qCTkVibrationCineBloc::qCTkVibrationCineBloc(const qCTkVibrationCineBloc& other)
    : qIDurationCineBloc(other), m_iTarget(other.m_iTarget), m_iMotors(other.m_iMotors),
      m_fIntensity(other.m_fIntensity)
{
    // A copy has not been started, whatever its source was doing. Its request pointers stay null,
    // so destroying it cannot stop the source's vibration.
    m_bPlaying = false;
}

qCTkVibrationCineBloc::~qCTkVibrationCineBloc()
{
    StopRequest();
}

bool qCTkVibrationCineBloc::Serialize(qISerializer& s)
{
    return qIDurationCineBloc::Serialize(s) && s.SerializeFloat(m_fIntensity, "") && s.SerializeInt(m_iMotors, "") &&
           s.SerializeInt(m_iTarget, "");
}

qCTkInputSceneContext* qCTkVibrationCineBloc::InputContext() const
{
    auto* scene = dynamic_cast<qCTkGameScene*>(GetScene());
    return scene ? scene->GetInputSceneContext() : nullptr;
}

void qCTkVibrationCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    m_bPlaying = true;
    // A second start without a stop would overwrite the pointer to the running request, and
    // nothing could end that vibration any more.
    StopRequest();
    // This also guards the unsigned conversion below, where -1 would become 4294967295.
    if (m_iTarget != 0 && m_iTarget != 1)
        return;
    if (qCTkInputSceneContext* input = InputContext())
    {
        // An intensity of 1.5 is sent as 1. The request ends through StopRequest, and the context
        // is kept beside it so that the stop reaches the one that made it.
        m_pRequest = input->AddVibration(u32(m_iTarget), u8(m_iMotors), std::clamp(m_fIntensity, 0.0f, 1.0f), -1.0f);
        m_pRequestContext = m_pRequest ? input : nullptr;
    }
}

void qCTkVibrationCineBloc::StopRequest()
{
    if (m_pRequest && m_pRequestContext)
        m_pRequestContext->StopVibration(m_pRequest);
    m_pRequest = nullptr;
    m_pRequestContext = nullptr;
}

void qCTkVibrationCineBloc::OnStop(const qSTime& time)
{
    StopRequest();
    qIDurationCineBloc::OnStop(time);
    m_bPlaying = false;
}
