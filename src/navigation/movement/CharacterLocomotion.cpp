/*
 * Runs a two-state walk, idle or moving, once per step. StepUpdate splits the steering vector into
 * a part along the current velocity and a part across it, then hands over to UpdateIdle or
 * UpdateMoving; SwitchTo pairs Leave with Enter when the state changes. The velocity lives in
 * m_oVelocityModifier, which the entity holds only between OnActivate and OnDeactivate.
 * ResolveLinks has to bind the value pickers before activation reads them. On a replica, SyncState
 * and UpdateReplica drive the same state switch from streamed snapshots instead of steering.
 */
#include "navigation/movement/CharacterLocomotion.h"

#include "entity/EntityCpntNetwork.h"
#include "game_framework/Network.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/ModifiersHolder.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "kernel/containers/DelegateVector.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <cmath>

namespace
{
void FillLocomotionSettings(qIMetaClass* meta)
{
    // The cast is unchecked, so this callback depends on being handed a qCMetaClass by the
    // registration.
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Character Locomotion"_qs);
    metaClass->SetVersion(qCEntityCpntCharacterLocomotionSettings::kVersionMajor,
                          qCEntityCpntCharacterLocomotionSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Move"));
    // Stored by Serialize, not by member id: the ids are drawn.
    using C = qCEntityCpntCharacterLocomotionSettings;
    SetPendingMemberGroup("Locomotion"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oMinMoveSpeed, 0);
    Q_META_ATTRIBUTE(meta, C, m_oMaxMoveSpeed, 0);
    Q_META_ATTRIBUTE(meta, C, m_oMoveAcceleration, 0);
    Q_META_ATTRIBUTE(meta, C, m_oMoveTurningSpeed, 0);
    Q_META_ATTRIBUTE(meta, C, m_oTurnSettings, 0);
    SetPendingMemberGroup("Look At Input"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bOrientWithSpeed, 0);
    Q_META_ATTRIBUTE(meta, C, m_bStrafe, 0);
    Q_META_ATTRIBUTE(meta, C, m_oUseLookAtValuePicker, 0);
    Q_META_ATTRIBUTE(meta, C, m_oLookAtValuePicker, 0);
    SetPendingMemberGroup("Steering Input"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oSteeringValuePicker, 0);
    Q_META_ATTRIBUTE(meta, C, m_fStaticToMoveSteering, 0);
    Q_META_ATTRIBUTE(meta, C, m_fMoveToStaticSteering, 0);
    SetPendingMemberGroup("Anims"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oGraphicObject, 0);
    Q_META_ATTRIBUTE(meta, C, m_oSlowMoveAnimSpeed, 0);
    Q_META_ATTRIBUTE(meta, C, m_oFastMoveAnimSpeed, 0);
    Q_META_ATTRIBUTE(meta, C, m_oLinkToIdleState, 0);
    Q_META_ATTRIBUTE(meta, C, m_oLinkToMoveState, 0);
    SetPendingMemberGroup(""_qs);
}

// Unit ground vector for a heading in radians: 0 gives (0, 0, 1) and pi/2 gives (1, 0, 0). A
// growing heading therefore turns from +Z towards +X, which fixes the signs used in UpdateMoving.
qCVec3 DirectionOf(f32 heading)
{
    return qCVec3(std::sin(heading), 0.0f, std::cos(heading));
}

// Heading of b minus heading of a, wrapped.
f32 YawDifference(const qCVec3& a, const qCVec3& b)
{
    // Without the wrap, headings of 3.0 and -3.0 would differ by -6.0, although the turn between
    // them is only about 0.28 radians.
    return WrapAngle(HeadingOf(b) - HeadingOf(a));
}

// Rotation about the Y axis alone, built from the half angle: a heading of pi/2 gives about (0,
// 0.707, 0, 0.707), which takes +Z to +X just as DirectionOf does.
qCQuaternion RotationOf(f32 heading)
{
    return qCQuaternion(0.0f, std::sin(heading * 0.5f), 0.0f, std::cos(heading * 0.5f));
}

// Callers compare the result with 3e-6, so a speed below about 0.0017 counts as having no
// direction.
f32 LengthSquared(const qCVec3& v)
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}

// Older layouts store a plain float where a picker's Float default now stands.
bool PlainFloat(qISerializer& s, qCEntityCpntValuePicker& picker)
{
    // Starting from the present default makes one call serve both ways: saving writes this value,
    // loading overwrites it. Only the default goes through an old layout; anything else the picker
    // holds is not stored.
    f32 value = picker.m_oDefault.GetFloat();
    if (!s.SerializeFloat(value, nullptr))
        return false;
    if (!s.IsSaving())
        picker.m_oDefault.SetFloat(value);
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntCharacterLocomotionSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillLocomotionSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCharacterLocomotion, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntCharacterLocomotionSettings::qCEntityCpntCharacterLocomotionSettings()
{
    m_oGraphicObject.m_pRequiredClass = qCEntityCpnt3dGraphicObject::s_pMetaClass;
}

// The order of the reads is the stored format, so a line may not move, and a new member needs a
// new minor with its own condition. A minor 5 record, for example, holds four plain speeds, the
// steering and look-at pickers, the strafe flag, both thresholds, the turn settings, one plain
// animation speed, the graphic object, both links and the dropped bool. Members absent from a
// layout keep the values they had. A failure returns at once, with the earlier members already
// changed.
bool qCEntityCpntCharacterLocomotionSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The layout of the stored minor, both ways: registering an older version writes that layout.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Turning speed comes before acceleration here, while the picker form at the end stores
    // acceleration first.
    if (v <= 8 && (!PlainFloat(s, m_oMinMoveSpeed) || !PlainFloat(s, m_oMaxMoveSpeed) ||
                   !PlainFloat(s, m_oMoveTurningSpeed) || !PlainFloat(s, m_oMoveAcceleration)))
        return false;
    if (v >= 1 && !s.SerializeObject(m_oSteeringValuePicker, nullptr))
        return false;
    if (v >= 2 && !s.SerializeObject(m_oLookAtValuePicker, nullptr))
        return false;
    if (v >= 3 && !s.SerializeBool(m_bStrafe, nullptr))
        return false;
    if (v >= 7 && !s.SerializeBool(m_bOrientWithSpeed, nullptr))
        return false;
    if (!s.SerializeFloat(m_fStaticToMoveSteering, nullptr) || !s.SerializeFloat(m_fMoveToStaticSteering, nullptr) ||
        !s.SerializeObject(m_oTurnSettings, nullptr))
        return false;
    // The slow animation speed exists only from minor 6; before that the fast one stands alone.
    if (v <= 9 && ((v >= 6 && !PlainFloat(s, m_oSlowMoveAnimSpeed)) || !PlainFloat(s, m_oFastMoveAnimSpeed)))
        return false;
    if (v >= 10 && (!s.SerializeObject(m_oSlowMoveAnimSpeed, nullptr) || !s.SerializeObject(m_oFastMoveAnimSpeed, nullptr)))
        return false;
    if (v <= 3)
    {
        // The six old pickers have no member any more, but their data must still be consumed or
        // everything after them would be read from the wrong place.
        qCEntityCpntPicker dropped[6];
        if (!SerializeArray(s, dropped))
            return false;
    }
    if (v >= 5 && (!s.SerializeObject(m_oGraphicObject, nullptr) || !s.SerializeObject(m_oLinkToIdleState, nullptr) ||
                   !s.SerializeObject(m_oLinkToMoveState, nullptr)))
        return false;
    if (v <= 10)
    {
        bool dropped = false;
        if (!s.SerializeBool(dropped, nullptr))
            return false;
    }
    if (v >= 8 && !s.SerializeObject(m_oUseLookAtValuePicker, nullptr))
        return false;
    return v < 9 || (s.SerializeObject(m_oMinMoveSpeed, nullptr) && s.SerializeObject(m_oMaxMoveSpeed, nullptr) &&
                     s.SerializeObject(m_oMoveAcceleration, nullptr) && s.SerializeObject(m_oMoveTurningSpeed, nullptr));
}

bool qCEntityCpntCharacterLocomotionSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (RenameLoadedClass(record, "qCEntityCpntCharacterMoveSettings"_qs, "qCEntityCpntCharacterLocomotionSettings"_qs))
        return true;
    return qIEntityCpntSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCEntityCpntCharacterLocomotionSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCharacterLocomotion::s_pMetaClass;
}

// --- Component ------------------------------------------------------------------------------------

void qCEntityCpntCharacterLocomotion::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntCharacterLocomotionSettings* settings = Settings();
    if (!settings)
        return;
    // The heading gets a pointer into the settings object, not a copy, so that object must stay
    // alive while the heading is in use.
    m_oHeading.m_pSettings = &settings->m_oTurnSettings;
    m_oMinSpeed.Bind(m_pEntity, settings->m_oMinMoveSpeed);
    m_oMaxSpeed.Bind(m_pEntity, settings->m_oMaxMoveSpeed);
    m_oAcceleration.Bind(m_pEntity, settings->m_oMoveAcceleration);
    m_oTurningSpeed.Bind(m_pEntity, settings->m_oMoveTurningSpeed);
    m_oSteering.Bind(m_pEntity, settings->m_oSteeringValuePicker);
    m_oLookAt.Bind(m_pEntity, settings->m_oLookAtValuePicker);
    m_oUseLookAt.Bind(m_pEntity, settings->m_oUseLookAtValuePicker);
    m_oSlowAnimSpeed.Bind(m_pEntity, settings->m_oSlowMoveAnimSpeed);
    m_oFastAnimSpeed.Bind(m_pEntity, settings->m_oFastMoveAnimSpeed);
    // The class passed to PickOfType is what justifies the static_cast. The graphic object is
    // optional: UpdateMoving uses a scale of 1 without it.
    m_pGraphicObject = static_cast<qCEntityCpnt3dGraphicObject*>(
        settings->m_oGraphicObject.PickOfType(m_pEntity, qCEntityCpnt3dGraphicObject::s_pMetaClass));
    m_pIdleLink = settings->m_oLinkToIdleState.Pick(m_pEntity);
    m_pMoveLink = settings->m_oLinkToMoveState.Pick(m_pEntity);
}

void qCEntityCpntCharacterLocomotion::UnresolveLinks()
{
    m_pGraphicObject = nullptr;
    m_pIdleLink = m_pMoveLink = nullptr;
    // Each picker bound in ResolveLinks must also be in this list; one left out would stay bound
    // after the links are gone.
    for (qCEntityCpntValuePickerRt* picker : {&m_oMinSpeed, &m_oMaxSpeed, &m_oAcceleration, &m_oTurningSpeed,
                                              &m_oSteering, &m_oLookAt, &m_oUseLookAt, &m_oSlowAnimSpeed,
                                              &m_oFastAnimSpeed})
        picker->Unbind();
    qIEntityCpnt::UnresolveLinks();
}

// The returned lists are members of this component, so the pointers last no longer than it does.
// An id not handled here goes to the base class.
qCEntityValueListeners* qCEntityCpntCharacterLocomotion::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kMinSpeedValueId:
        return &m_vMinSpeedListeners;
    case kMaxSpeedValueId:
        return &m_vMaxSpeedListeners;
    case kHeadingOffsetValueId:
        return &m_vHeadingOffsetListeners;
    case kAnimSpeedFactorValueId:
        return &m_vAnimSpeedFactorListeners;
    case kSpeedRatioValueId:
        return &m_vSpeedRatioListeners;
    default:
        return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCEntityCpntCharacterLocomotion::OnActivate()
{
    if (!m_pEntity)
        return;
    m_pEntity->m_vTeleportListeners.Append(
        qCEntity::EntityListener::FromMember<&qCEntityCpntCharacterLocomotion::_OnTeleported>(this));
    m_pEntity->m_vImpulseListeners.Append(
        qCEntity::ImpulseListener::FromMember<&qCEntityCpntCharacterLocomotion::_OnImpulse>(this));
    m_pEntity->GetVelocityModifiers().AddModifier(&m_oVelocityModifier);
    m_oHeading.Reset(m_pEntity->GetRotation().GetYaw());
    // An impulse may enter the moving state before the first step, and Enter reads this flag, so
    // it must not claim a look-at heading that no step has computed.
    m_bLookAt = false;
    m_oMinSpeed.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntCharacterLocomotion::_OnMinSpeedChanged>(
            this));
    m_oMaxSpeed.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntCharacterLocomotion::_OnMaxSpeedChanged>(
            this));
    // The callbacks only report later changes, so the starting limits are published once by hand.
    Publish(m_vMinSpeedListeners, m_oMinSpeed.GetFloat());
    Publish(m_vMaxSpeedListeners, m_oMaxSpeed.GetFloat());
    m_fHeadingOffset = 0.0f;
    Publish(m_vHeadingOffsetListeners, m_fHeadingOffset);
    m_bMoving = false;
    // Enter is called directly because there is no earlier state to leave. Setting the flags first
    // means IsMoving already answers correctly when the idle link activates.
    m_bInState = true;
    Enter(false);
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntCharacterLocomotion::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
    // Leave needs the old m_bMoving to know which linked component to deactivate, so it runs
    // before the flags are cleared.
    if (m_bInState)
        Leave(m_bMoving);
    m_bInState = false;
    m_bMoving = false;
    m_fForward = m_fLateral = 0.0f;
    m_bLookAt = false;
    if (m_pEntity)
    {
        // The delegate is built again from the same method and object as in OnActivate, which is
        // how the matching entry is found.
        RemoveFirstDelegate(m_pEntity->m_vTeleportListeners,
                            qCEntity::EntityListener::FromMember<&qCEntityCpntCharacterLocomotion::_OnTeleported>(this));
        RemoveFirstDelegate(m_pEntity->m_vImpulseListeners,
                            qCEntity::ImpulseListener::FromMember<&qCEntityCpntCharacterLocomotion::_OnImpulse>(this));
        m_pEntity->GetVelocityModifiers().RemoveModifier(&m_oVelocityModifier);
    }
    m_oMinSpeed.SetChangeCallback({});
    m_oMaxSpeed.SetChangeCallback({});
    // OnActivate adds the modifier before Enter zeroes it, so a velocity left here would be on the
    // entity for a moment at the next activation.
    m_oVelocityModifier.m_v3Value = qCVec3(0.0f, 0.0f, 0.0f);
}

void qCEntityCpntCharacterLocomotion::StepUpdate(const qSTime& time)
{
    if (!m_pEntity)
        return;
    // A replica follows the snapshots its authority streams; it steers nothing itself.
    const qIEntityCpntSettings* settings = GetSettings();
    // The replica path needs all of this: saved component state, a network component on the
    // entity, and a network object that is not driven here. If one is missing, the character
    // steers locally.
    if (settings && settings->m_bSaveCpntState)
        if (const auto* network =
                static_cast<const qCEntityCpntNetwork*>(m_pEntity->FindCpnt(qCEntityCpntNetwork::GetStaticMetaClass())))
            if (const qINetworkObject* object = network->GetNetworkObject(); object && !object->IsDrivenHere())
            {
                UpdateReplica(m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f);
                return;
            }
    if (!m_bInState)
        return;
    const qCVec3 s = m_oSteering.GetValue().GetVec3();
    const qCVec3& v = m_oVelocityModifier.m_v3Value;
    const f32 v2 = LengthSquared(v);
    if (v2 > 3e-6f)
    {
        const f32 length = std::sqrt(v2);
        // Projects the steering on the direction of travel and on its perpendicular. With velocity
        // (0, 0, 2) and steering (1, 0, 1), forward is 1 and lateral is -1; a negative lateral
        // means a pull towards +X.
        m_fForward = (s[0] * v[0] + s[1] * v[1] + s[2] * v[2]) / length;
        m_fLateral = (v[0] * s[2] - v[2] * s[0]) / length;
    }
    else
    {
        // With no direction of travel to project on, the whole horizontal strength counts as
        // forward. This is the usual case when idle, and it is what UpdateIdle compares with its
        // threshold.
        m_fForward = std::sqrt(s[0] * s[0] + s[2] * s[2]);
        m_fLateral = 0.0f;
    }
    const qCVec3 look = m_oUseLookAt.GetValue().GetBool() ? m_oLookAt.GetValue().GetVec3() : qCVec3(0.0f, 0.0f, 0.0f);
    // A zero vector means there is no look-at, even when the use flag is on, since it has no
    // heading.
    m_bLookAt = look[0] != 0.0f || look[1] != 0.0f || look[2] != 0.0f;
    if (m_bLookAt)
        m_fLookAtHeading = HeadingOf(look);
    if (m_bMoving)
        UpdateMoving(time);
    else
        UpdateIdle(time);
    m_fForward = m_fLateral = 0.0f;
}

// Asking for the state already held does nothing, so an impulse during movement neither restarts
// the move link nor resets the speed. Otherwise the old state is left before the new one is
// entered, which keeps the two links from being active together through this code.
void qCEntityCpntCharacterLocomotion::SwitchTo(bool moving, const qSTime&)
{
    if (m_bInState && moving == m_bMoving)
        return;
    if (m_bInState)
        Leave(m_bMoving);
    m_bMoving = moving;
    m_bInState = true;
    Enter(moving);
}

void qCEntityCpntCharacterLocomotion::Enter(bool moving)
{
    if (!moving)
    {
        m_fSpeed = 0.0f;
        m_oVelocityModifier.m_v3Value = qCVec3(0.0f, 0.0f, 0.0f);
        m_fHeadingOffset = 0.0f;
        Publish(m_vHeadingOffsetListeners, m_fHeadingOffset);
        if (m_pIdleLink)
            m_pIdleLink->Activate();
        return;
    }
    const qCEntityCpntCharacterLocomotionSettings* settings = Settings();
    // The offset is the velocity heading minus the look-at heading, so the caller must store the
    // new velocity before switching. UpdateIdle and _OnImpulse both do.
    m_fHeadingOffset = settings && settings->m_bStrafe && m_bLookAt
                           ? YawDifference(DirectionOf(m_fLookAtHeading), m_oVelocityModifier.m_v3Value)
                           : 0.0f;
    Publish(m_vHeadingOffsetListeners, m_fHeadingOffset);
    m_fSpeed = m_oMinSpeed.GetFloat();
    if (m_pMoveLink)
        m_pMoveLink->Activate();
}

void qCEntityCpntCharacterLocomotion::Leave(bool moving)
{
    if (!moving)
    {
        if (m_pIdleLink)
            m_pIdleLink->Deactivate();
        return;
    }
    if (m_pMoveLink)
        m_pMoveLink->Deactivate();
    // Puts the animation outputs back to neutral, a factor of 1 and a ratio of 0, because
    // UpdateIdle does not publish them.
    m_fAnimSpeedFactor = 1.0f;
    m_fSpeedRatio = 0.0f;
    Publish(m_vAnimSpeedFactorListeners, m_fAnimSpeedFactor);
    Publish(m_vSpeedRatioListeners, m_fSpeedRatio);
}

void qCEntityCpntCharacterLocomotion::TurnAndFace(f32 dt)
{
    // The rotation is rebuilt from the heading alone, so any pitch or roll the entity had is lost
    // at each call.
    m_pEntity->SetRotation(RotationOf(m_oHeading.Update(dt)));
}

void qCEntityCpntCharacterLocomotion::UpdateIdle(const qSTime& time)
{
    if (m_bLookAt)
        m_oHeading.SetTarget(m_fLookAtHeading);
    // Turning goes on while idle, before the threshold test, so a character can finish a turn or
    // follow its look-at on the spot.
    TurnAndFace(time.m_fElapsed);
    const qCEntityCpntCharacterLocomotionSettings* settings = Settings();
    if (!settings || m_fForward < settings->m_fStaticToMoveSteering)
        return;
    const f32 h = HeadingOf(m_oSteering.GetValue().GetVec3());
    // Velocity and heading target are set before SwitchTo because Enter reads the velocity for the
    // heading offset. The start is immediate, at the minimum speed and straight along the
    // steering.
    m_oVelocityModifier.m_v3Value = DirectionOf(h) * m_oMinSpeed.GetFloat();
    m_oHeading.SetTarget(h);
    SwitchTo(true, time);
}

// Order matters here: the heading offset uses the velocity of the step before, then speed and
// direction are updated, then the body turns, and the animation values come from the new speed.
// The stop test is last because entering idle zeroes the speed and velocity.
void qCEntityCpntCharacterLocomotion::UpdateMoving(const qSTime& time)
{
    const qCEntityCpntCharacterLocomotionSettings* settings = Settings();
    if (!settings)
        return;
    const f32 dt = time.m_fElapsed;
    const f32 min = m_oMinSpeed.GetFloat(), max = m_oMaxSpeed.GetFloat();
    qCVec3& v = m_oVelocityModifier.m_v3Value;
    if (settings->m_bStrafe)
    {
        const qCVec3 facing = m_bLookAt ? DirectionOf(m_fLookAtHeading)
                                        : m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
        m_fHeadingOffset = YawDifference(facing, v);
    }
    else
        m_fHeadingOffset = 0.0f;
    Publish(m_vHeadingOffsetListeners, m_fHeadingOffset);

    // At a minimum speed of 0 the velocity can vanish and lose its direction; the heading target
    // then stands in for it.
    f32 a = LengthSquared(v) > 3e-6f ? HeadingOf(v) : m_oHeading.m_fTarget;
    // Steering along the motion accelerates and steering against it brakes. With acceleration 2,
    // forward 0.5 and a step of 0.1 s, the speed grows by 0.1.
    m_fSpeed += m_oAcceleration.GetFloat() * m_fForward * dt;
    if (m_fSpeed < min)
        m_fSpeed = min;
    else if (m_fSpeed > max)
        m_fSpeed = max;
    // Lateral is negative for a pull towards +X, so subtracting it raises the angle that way.
    a -= m_oTurningSpeed.GetFloat() * m_fLateral * dt;
    v = qCVec3(std::sin(a) * m_fSpeed, 0.0f, std::cos(a) * m_fSpeed);

    // Look-at wins over the travel direction, but only when strafing. If neither case applies, the
    // heading keeps its last target.
    if (m_bLookAt && settings->m_bStrafe)
        m_oHeading.SetTarget(m_fLookAtHeading);
    else if (settings->m_bOrientWithSpeed)
        m_oHeading.SetTarget(a);
    TurnAndFace(dt);

    const f32 slow = m_oSlowAnimSpeed.GetFloat();
    f32 k = slow;
    // Equal limits would divide by zero, so the ratio is then fixed at 1 and the slow animation
    // speed is used.
    if (max - min > 1e-7f)
    {
        m_fSpeedRatio = (m_fSpeed - min) / (max - min);
        k = slow + (m_oFastAnimSpeed.GetFloat() - slow) * m_fSpeedRatio;
    }
    else
        m_fSpeedRatio = 1.0f;
    Publish(m_vSpeedRatioListeners, m_fSpeedRatio);
    const auto* graphic =
        m_pGraphicObject ? static_cast<const qCEntityCpnt3dGraphicObjectSettings*>(m_pGraphicObject->GetSettings())
                         : nullptr;
    const f32 scale = graphic ? graphic->m_fUniformScale : 1.0f;
    // The playback factor matches the animation to the ground speed. With limits 1 and 5, speed 2
    // and animation speeds 1 and 3, the ratio is 0.25, k is 1.5 and the factor about 1.33; a
    // graphic scaled by 2 covers twice the ground and needs half of that.
    m_fAnimSpeedFactor = m_fSpeed / k / scale;
    Publish(m_vAnimSpeedFactorListeners, m_fAnimSpeedFactor);

    // Stopping takes both a pull below the threshold, -0.5 by default, and a speed already down at
    // the minimum. Starting needs at least 0.5 by default, and the gap keeps the state from
    // flickering.
    if (settings->m_fMoveToStaticSteering > m_fForward && min >= m_fSpeed)
        SwitchTo(false, time);
}

void qCEntityCpntCharacterLocomotion::_OnTeleported(qCEntity* entity)
{
    // The velocity vector is kept, so a moving character goes on in the same direction, with its
    // speed raised to at least the minimum at the next step.
    m_fSpeed = 0.0f;
    m_oHeading.Reset((entity ? entity : m_pEntity)->GetRotation().GetYaw());
}

void qCEntityCpntCharacterLocomotion::_OnImpulse(const qCVec3& velocity, const qCVec3&)
{
    // While moving, the next step takes its direction from this sum but its length from m_fSpeed.
    m_oVelocityModifier.m_v3Value = m_oVelocityModifier.m_v3Value + velocity;
    SwitchTo(true, qSTime());
}

// Only passes the new limit on to listeners; UpdateMoving reads the picker itself at each step.
void qCEntityCpntCharacterLocomotion::_OnMinSpeedChanged(const qCEntityValueUnion& value)
{
    Publish(m_vMinSpeedListeners, value.GetFloat());
}

void qCEntityCpntCharacterLocomotion::_OnMaxSpeedChanged(const qCEntityValueUnion& value)
{
    Publish(m_vMaxSpeedListeners, value.GetFloat());
}

bool qCEntityCpntCharacterLocomotion::SyncState(qIEntityStateStream& stream)
{
    if (stream.IsWriting())
    {
        // These indices are paired with the listener lists in UpdateReplica, so both must change
        // together.
        m_oCurrent.m_afValues[0] = m_oMinSpeed.GetFloat();
        m_oCurrent.m_afValues[1] = m_oMaxSpeed.GetFloat();
        m_oCurrent.m_afValues[2] = m_fHeadingOffset;
        m_oCurrent.m_afValues[3] = m_fAnimSpeedFactor;
        m_oCurrent.m_afValues[4] = m_fSpeedRatio;
        if (m_pEntity)
        {
            m_oCurrent.m_v3Position = m_pEntity->GetPosition();
            m_oCurrent.m_qRotation = m_pEntity->GetRotation();
        }
        m_oCurrent.m_bMoving = IsMoving();
    }
    else
        m_oPrevious = m_oCurrent;
    for (f32& value : m_oCurrent.m_afValues)
        if (!stream.SerializeFloat(value))
            return false;
    qCQuaternion& q = m_oCurrent.m_qRotation;
    for (f32* f : {&m_oCurrent.m_v3Position.m_fX, &m_oCurrent.m_v3Position.m_fY, &m_oCurrent.m_v3Position.m_fZ,
                   &q.m_fX, &q.m_fY, &q.m_fZ, &q.m_fW})
        if (!stream.SerializeFloat(*f))
            return false;
    if (!stream.SerializeBool(m_oCurrent.m_bMoving))
        return false;
    // The stamp is not streamed: each side uses its own scene time, so a replica measures when
    // snapshots arrived.
    m_oCurrent.m_fStamp = m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
    return true;
}

void qCEntityCpntCharacterLocomotion::UpdateReplica(f32 sceneTime)
{
    // A stamp of -1 marks a snapshot that was never filled.
    if (!m_pEntity || m_oPrevious.m_fStamp == -1.0f || m_oCurrent.m_fStamp == -1.0f)
        return;
    // The added time stretches the interval so that motion does not run out exactly when the next
    // snapshot is due. With stamps 1.0 and 1.1, scene time 1.1 gives t of about 0.75; t reaches 1
    // near 1.133 and the clamp then holds the last state.
    const f32 span = m_oCurrent.m_fStamp + 0.033333335f - m_oPrevious.m_fStamp;
    f32 t = span != 0.0f ? (sceneTime - m_oPrevious.m_fStamp) / span : 1.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    f32 values[5];
    for (u32 i = 0; i < 5; ++i)
        values[i] = m_oPrevious.m_afValues[i] + (m_oCurrent.m_afValues[i] - m_oPrevious.m_afValues[i]) * t;
    qCEntityValueListeners* lists[5] = {&m_vMinSpeedListeners, &m_vMaxSpeedListeners, &m_vHeadingOffsetListeners,
                                        &m_vAnimSpeedFactorListeners, &m_vSpeedRatioListeners};
    for (u32 i = 0; i < 5; ++i)
        Publish(*lists[i], values[i]);
    const qCVec3 position = m_oPrevious.m_v3Position + (m_oCurrent.m_v3Position - m_oPrevious.m_v3Position) * t;
    qCQuaternion rotation;
    qCQuaternion::Slerp(rotation, m_oPrevious.m_qRotation, m_oCurrent.m_qRotation, t);
    // No moved notification: a replica only shows where its authority went.
    m_pEntity->SetPositionRaw(position, "");
    m_pEntity->SetRotation(rotation);
    // Goes through the normal switch so that the linked idle and move components change here too.
    SwitchTo(m_oCurrent.m_bMoving, qSTime());
}
