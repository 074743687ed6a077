#include "game_framework/CineBloc.h"

#include "kernel/serialize/Serializer.h"
#include "maths/Ramp.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
qFnCinematicScene gpSceneGetter = nullptr;

void FillDurationCineBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Duration cinematic bloc"_qs);
}

void FillFloatRampCineBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qIFloatRampCineBloc::kVersionMinor);
    meta->SetLabel("Float ramp"_qs);
}

void FillBasicFloatRampCineBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Basic Float ramp"_qs);
}

void FillCineBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qICineBloc::kVersionMinor);
    meta->SetLabel("Cinematic bloc"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qICineBloc, qISerializable, MetaClassOption_Abstract, &FillCineBloc)
Q_META_CLASS_REGISTER(qIDurationCineBloc, qICineBloc, MetaClassOption_Abstract, &FillDurationCineBloc)
Q_META_CLASS_REGISTER(qIFloatRampCineBloc, qIDurationCineBloc, MetaClassOption_Abstract, &FillFloatRampCineBloc)
Q_META_CLASS_REGISTER(qCBasicFloatRampCineBloc, qIFloatRampCineBloc, MetaClassOption_None, &FillBasicFloatRampCineBloc)

void SetCinematicSceneGetter(qFnCinematicScene getter)
{
    gpSceneGetter = getter;
}

qIGameScene* qICineBloc::GetScene() const
{
    return gpSceneGetter ? gpSceneGetter(m_pCinematic) : nullptr;
}

bool qICineBloc::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeFloat(m_fStartTime, ""))
        return false;
    if ((saving || minor >= 1) && !s.SerializeBool(m_bEnabled, ""))
        return false;
    if (!saving && (minor == 2 || minor == 3) && !s.IsCooked() && !s.SerializeString(m_sBlocName, ""))
        return false;
    if ((saving || minor >= 4) && !s.SerializeString(m_sBlocName, ""))
        return false;
    return !(saving || minor >= 3) || s.SerializeUInt(m_uRowKey, "");
}

bool qIDurationCineBloc::Serialize(qISerializer& s)
{
    return qICineBloc::Serialize(s) && s.SerializeFloat(m_fDuration, "");
}

qIFloatRampCineBloc::qIFloatRampCineBloc(f32 duration) : qIDurationCineBloc(duration)
{
    m_oRamp.m_v2Range = qCVec2(0.0f, 1.0f);
    m_oRamp.m_bClampHandles = true;
    m_oRamp.m_bLoop = false;
    m_oRamp.m_fSampleStep = qCControlPointCurve::kDefaultSampleStep;
    m_oRamp.ResetToLinear();
}

bool qIFloatRampCineBloc::Serialize(qISerializer& s)
{
    if (!qIDurationCineBloc::Serialize(s))
        return false;
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return m_oRamp.Serialize(s);
    qCFloatRamp old;
    old.SetRange(-3.4028235e38f, 3.4028235e38f);
    if (!old.Serialize(s))
        return false;
    m_oRamp.SetFromFloatRamp(old);
    return true;
}

f32 qIFloatRampCineBloc::EvaluateAt(f32 time) const
{
    return EvaluateNormalized(m_fDuration > 0.0f ? time / m_fDuration : 0.0f);
}
