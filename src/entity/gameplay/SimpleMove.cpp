/*
 * Turns a picked input vector into a heading and a scalar speed and displaces the entity by them.
 * The settings read and write their pickers by position; ResolveLinks binds these to runtime
 * pickers, which must happen before their values are used. OnActivate sets the starting speed and
 * heading and registers the step; StepUpdate then carries both from one step to the next, reading
 * input, limits and scale afresh. The speed is stored unscaled, and the scale is applied where it
 * leaves the component: in the displacement, the published values and GetSpeed.
 */
#include "entity/gameplay/SimpleMove.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/BasicMove.h"
#include "entity/gameplay/SteeringAngle.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
// Compared with a squared length, so the cut-off is a length of about 0.0017.
constexpr f32 kSimpleMoveSmall = 3e-6f;

void FillSimpleMoveSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Simple Move (WIP Tiklins)"_qs);
    metaClass->SetVersion(qCEntityCpntSimpleMoveSettings::kVersionMajor, qCEntityCpntSimpleMoveSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryWipTiklins());
}

// Normalised when longer than the threshold, unchanged otherwise.
qCVec3 NormalisedInput(const qCVec3& v)
{
    qCVec3 out = v;
    if (out.GetSquaredNorm() > kSimpleMoveSmall)
        out.Normalize();
    return out;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntSimpleMoveSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillSimpleMoveSettings)
Q_META_CLASS_REGISTER(qCEntityCpntSimpleMove, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntSimpleMoveSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // Members are found by position alone, so this order and the minor checks below must match the
    // stored data; a moved line would shift all that follows.
    if (!s.SerializeObject(m_oInputPicker, "") || !s.SerializeObject(m_oMinSpeedPicker, "") ||
        !s.SerializeObject(m_oMaxSpeedPicker, "") || !s.SerializeObject(m_oAccelerationPicker, "") ||
        !s.SerializeObject(m_oTurnSpeedPicker, ""))
        return false;
    // Retired: a value picker and a steering angle, dropped on reading, defaults on writing.
    qCEntityCpntValuePicker retiredPicker;
    // Still has to be passed through the serializer, or the members behind it would be read from
    // the wrong place.
    qCSteeringAngleSettings retiredSteering;
    if (!s.SerializeObject(retiredPicker, "") || !s.SerializeObject(retiredSteering, ""))
        return false;
    if (minor >= 1 && !s.SerializeObject(m_oInitialSpeedPicker, ""))
        return false;
    bool retiredFlag = false;
    if (minor >= 2 && !s.SerializeBool(retiredFlag, ""))
        return false;
    if (minor >= 3 && !s.SerializeObject(m_oSpeedFromInputPicker, ""))
        return false;
    if (minor >= 4 && !s.SerializeObject(m_oCanStopPicker, ""))
        return false;
    if (minor >= 5 && !s.SerializeObject(m_oSpeedScalePicker, ""))
        return false;
    // Data below minor 6 ends here and leaves the picker at its default.
    return minor < 6 || s.SerializeObject(m_oFaceInputPicker, "");
}

bool qCEntityCpntSimpleMoveSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qIEntityCpntSettings::UpgradeClassInfo(record))
        return true;
    // Both must match: this class is expected and the stored name is the basic move's. A record
    // that expects another class keeps its name and id.
    if (record.m_uExpectedId != kTypeId ||
        qCTStringRef<qChar>(record.m_sFileName) != "qCEntityCpntBasicMoveSettings"_qs)
        return false;
    record.m_sFileName.Assign("qCEntityCpntSimpleMoveSettings"_qs);
    record.m_uFileId = kTypeId;
    return true;
}

const qIMetaClass* qCEntityCpntSimpleMoveSettings::GetCpntMetaClass() const
{
    return qCEntityCpntSimpleMove::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntSimpleMove::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntSimpleMoveSettings*>(m_pSettings);
    // Without settings the runtime pickers stay unbound.
    if (!settings)
        return;
    m_oInput.Bind(m_pEntity, settings->m_oInputPicker);
    m_oMinSpeed.Bind(m_pEntity, settings->m_oMinSpeedPicker);
    m_oMaxSpeed.Bind(m_pEntity, settings->m_oMaxSpeedPicker);
    m_oAcceleration.Bind(m_pEntity, settings->m_oAccelerationPicker);
    m_oTurnSpeed.Bind(m_pEntity, settings->m_oTurnSpeedPicker);
    m_oInitialSpeed.Bind(m_pEntity, settings->m_oInitialSpeedPicker);
    m_oSpeedFromInput.Bind(m_pEntity, settings->m_oSpeedFromInputPicker);
    m_oCanStop.Bind(m_pEntity, settings->m_oCanStopPicker);
    m_oSpeedScale.Bind(m_pEntity, settings->m_oSpeedScalePicker);
    m_oFaceInput.Bind(m_pEntity, settings->m_oFaceInputPicker);
}

void qCEntityCpntSimpleMove::UnresolveLinks()
{
    for (qCEntityCpntValuePickerRt* picker : {&m_oInput, &m_oMinSpeed, &m_oMaxSpeed, &m_oAcceleration, &m_oTurnSpeed,
                                              &m_oInitialSpeed, &m_oSpeedFromInput, &m_oCanStop, &m_oSpeedScale,
                                              &m_oFaceInput})
        picker->Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntSimpleMove::GetValueListeners(u32 valueId)
{
    // The base class is asked first, so its listeners win for an id that both know.
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    switch (valueId)
    {
    case kSpeedValueId:
        return &m_vSpeedListeners;
    case kHeadingValueId:
        return &m_vHeadingListeners;
    case kTargetSpeedValueId:
        return &m_vTargetSpeedListeners;
    case kInputValueId:
        return &m_vInputListeners;
    default:
        return nullptr;
    }
}

f32 qCEntityCpntSimpleMove::GetSpeedScale() const
{
    return m_oSpeedScale.GetSettings() ? m_oSpeedScale.GetFloat() : 1.0f;
}

f32 qCEntityCpntSimpleMove::GetSpeed() const
{
    return m_fSpeed * GetSpeedScale();
}

f32 qCEntityCpntSimpleMove::GetTargetSpeed(const qCVec3& input) const
{
    // Only an exactly zero input gives 0; a tiny one already gives nearly the minimum speed.
    if (input.m_fX == 0.0f && input.m_fY == 0.0f && input.m_fZ == 0.0f)
        return 0.0f;
    // Needs the input before normalisation, since its length is the blend factor. With speeds 2
    // and 6, a length of 0.5 gives 0.5 * 2 + 0.5 * 6 = 4, and a length of 3 counts as 1 and gives
    // 6.
    const f32 t = std::min(1.0f, input.GetNorm());
    return (1.0f - t) * m_oMinSpeed.GetFloat() + t * m_oMaxSpeed.GetFloat();
}

void qCEntityCpntSimpleMove::OnActivate()
{
    m_fSpeed = 0.0f;
    m_v3Heading = qCVec3(0.0f, 0.0f, 0.0f);
    m_v3LastInput = qCVec3(0.0f, 0.0f, 0.0f);
    const qCVec3 input = m_oInput.GetValue().GetVec3();
    if (m_oSpeedFromInput.GetValue().GetBool())
    {
        m_v3Heading = input;
        if (input.GetSquaredNorm() != 0.0f)
            m_fSpeed = GetTargetSpeed(input);
        m_v3Heading = NormalisedInput(m_v3Heading);
    }
    else
        m_fSpeed = m_oInitialSpeed.GetFloat();
    // With a zero input the heading stays zero, and the first step that has input sets it.
    m_v3Heading = m_oFaceInput.GetValue().GetBool() ? NormalisedInput(input) : qCEntityMotionValues::GetForward(m_pEntity);
    // The guard keeps a repeated activation from registering the step twice.
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntSimpleMove::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
}

void qCEntityCpntSimpleMove::StepUpdate(const qSTime& time)
{
    if (!m_pEntity)
        return;
    const f32 dt = time.m_fElapsed;
    qCVec3 input = m_oInput.GetValue().GetVec3();
    const bool none = input.m_fX == 0.0f && input.m_fY == 0.0f && input.m_fZ == 0.0f;
    // No heading yet: the input's direction is taken at once, without the turn limit.
    if (m_v3Heading.m_fX == 0.0f && m_v3Heading.m_fY == 0.0f && m_v3Heading.m_fZ == 0.0f)
        m_v3Heading = NormalisedInput(input);
    else if (!none)
    {
        // Radians allowed in this step: a turn speed of 2 and a step of 0.1 s allow 0.2 either
        // way.
        const f32 limit = dt * m_oTurnSpeed.GetFloat();
        const f32 delta = std::clamp(ComputeYawDelta(m_v3Heading, input), -limit, limit);
        // A rotation about the y axis, built from the half angle; it leaves the heading's y
        // component as it is.
        const qCQuaternion turn(0.0f, std::sin(delta * 0.5f), 0.0f, std::cos(delta * 0.5f));
        m_v3Heading = turn.Rotate(m_v3Heading);
    }
    // Must come before the next line, which discards the input's length.
    const f32 target = GetTargetSpeed(input);
    input = NormalisedInput(input);
    const f32 step = dt * m_oAcceleration.GetFloat();
    // The dot product lowers the target while the heading is off the input: 60 degrees apart, a
    // target of 4 counts as 2. From speed 1 with a step of 0.5 the speed becomes 1.5. An input
    // pointing backward gives a negative goal and so brakes; no input gives a goal of 0.
    m_fSpeed += std::clamp(input.Dot(m_v3Heading) * target - m_fSpeed, -step, step);
    const f32 maxSpeed = m_oMaxSpeed.GetFloat();
    const f32 minSpeed = m_oCanStop.GetValue().GetBool() ? 0.0f : m_oMinSpeed.GetFloat();
    // Applied after the acceleration limit, so a speed below the minimum jumps up to it at once.
    // The inner max keeps the range valid when the maximum is below the minimum; the minimum then
    // wins.
    m_fSpeed = std::clamp(m_fSpeed, minSpeed, std::max(minSpeed, maxSpeed));
    const f32 scale = GetSpeedScale();
    // A change of scale acts in the same step, with no acceleration limit: speed 4, scale 0.5 and
    // 0.1 s move the entity by 0.2 along a unit heading.
    m_pEntity->SetPositionRaw(m_pEntity->GetPosition() + m_v3Heading * (m_fSpeed * dt * scale), "");
    PublishEntityValue(m_vSpeedListeners, qCEntityValueUnionArg(m_fSpeed * scale));
    PublishEntityValue(m_vHeadingListeners, qCEntityValueUnionArg(m_v3Heading));
    // The target goes out without the reduction for a heading that is off the input.
    PublishEntityValue(m_vTargetSpeedListeners, qCEntityValueUnionArg(target * scale));
    PublishEntityValue(m_vInputListeners, qCEntityValueUnionArg(input));
    // Stored after publishing, so a listener calling GetLastInput during the calls above still
    // gets the former step's input.
    m_v3LastInput = input;
}
