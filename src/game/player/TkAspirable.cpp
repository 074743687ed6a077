/*
 * Moves an object that a vacuum draws in, holds, stores and throws, as a small state machine.
 * Catch, Pull, Drop and Throw set the state, timer or velocity, and PostUpdate turns them into
 * position and scale: a caught object shrinks towards the muzzle and stays at the barrel, and a
 * shrunken one grows back after a throw. The tuning values come from pickers bound in
 * ResolveLinks, so links have to be resolved before the object moves. The timer and a busy flag
 * are published at each update.
 */
#include "game/player/TkAspirable.h"

#include "entity/Entity.h"
#include "game/player/TkPlayerValues.h"
#include "game/player/TkVacuum.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillAspirableSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Aspirable"_qs);
    metaClass->SetVersion(qCTkEntityCpntAspirableSettings::kVersionMajor, qCTkEntityCpntAspirableSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// A hundredth of a unit and not zero, since a zero scale would leave a transform that cannot be
// inverted.
const qCVec3 kShrunk(0.01f, 0.01f, 0.01f);

qCVec3 Lerp(const qCVec3& a, const qCVec3& b, f32 k)
{
    // Weights 0 and 1 give exactly a and b. Throw depends on this when it compares the entity's
    // scale with the initial one for equality.
    return a * (1.0f - k) + b * k;
}

f32 Length(const qCVec3& v)
{
    return std::sqrt(v.Dot(v));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntAspirableSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillAspirableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntAspirable, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntAspirableSettings::qCTkEntityCpntAspirableSettings()
    : m_oCatchCpnt(this)
    , m_oThrowCpnt(this)
    , m_oPullCpnt(this)
    , m_oStopCpnt(this)
    , m_oSpeed(this, TkFloatValue(20.0f), true)
    , m_oPullAcceleration(this, TkFloatValue(4.0f), true)
    , m_oDeceleration(this, TkFloatValue(2.0f), true)
    , m_oTransitionTime(this, TkFloatValue(0.25f), true)
    , m_oCatchRadius(this, TkFloatValue(0.25f), true)
    , m_oReleasedOnStop(this, TkBoolValue(false), true)
    , m_oAnchored(this, TkBoolValue(false), true)
    , m_oAspirationTime(this, TkFloatValue(0.15f), true)
    , m_oAspiratedCpnt(this)
    , m_oBlockedCpnt(this)
{
    m_oTransform.SetOwner(this);
}

bool qCTkEntityCpntAspirableSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // True when saving or when the stored data is at least that minor, so saving writes each
    // current field and loading reads just those its version has. The steps below follow the
    // stored order and cannot be rearranged.
    auto at = [&](u32 minor) { return saving || v >= minor; };
    if (!s.SerializeObject(m_oCatchCpnt, "") || !s.SerializeObject(m_oThrowCpnt, ""))
        return false;
    if (!saving && v < 2)
    {
        // Before minor 2 these five values were plain floats, and minor 0 had no catch radius. The
        // array starts with the constructor's defaults, so minor 0 reads four floats and keeps
        // 0.25 for the radius. The results become the pickers' default values.
        f32 values[5] = {20.0f, 4.0f, 2.0f, 0.25f, 0.25f};
        for (u32 i = 0; i < (v >= 1 ? 5u : 4u); ++i)
            if (!s.SerializeFloat(values[i], ""))
                return false;
        qCEntityCpntValuePicker* pickers[5] = {&m_oSpeed, &m_oPullAcceleration, &m_oDeceleration, &m_oTransitionTime,
                                               &m_oCatchRadius};
        for (u32 i = 0; i < 5; ++i)
            pickers[i]->m_oDefault.SetFloat(values[i]);
    }
    if (at(2))
        for (qCEntityCpntValuePicker* picker :
             {&m_oSpeed, &m_oPullAcceleration, &m_oDeceleration, &m_oTransitionTime, &m_oCatchRadius})
            if (!s.SerializeObject(*picker, ""))
                return false;
    if (at(3) && (!s.SerializeObject(m_oPullCpnt, "") || !s.SerializeObject(m_oStopCpnt, "")))
        return false;
    if (at(4) && !s.SerializeBool(m_bInert, ""))
        return false;
    if (at(5) && !s.SerializeUInt(m_uInventorySlots, ""))
        return false;
    // Data up to minor 12 has one more picker at this place. It is read into a local and dropped,
    // only to bring the stream to the next field; saving does not write it.
    if (!saving && v <= 12)
    {
        qCEntityCpntValuePicker obsolete(this, TkFloatValue(0.0f), false);
        if (!s.SerializeObject(obsolete, ""))
            return false;
    }
    if (at(8) && (!s.SerializeObject(m_oAnchored, "") || !s.SerializeObject(m_oAspirationTime, "") ||
                  !s.SerializeObject(m_oAspiratedCpnt, "")))
        return false;
    if (at(9) && !s.SerializeObject(m_oReleasedOnStop, ""))
        return false;
    // Minor 10 alone stores this flag. Such data has its last field here: the steps from 11 on are
    // skipped and their members keep the values they had.
    if (!saving && v == 10)
    {
        bool obsolete = false;
        if (!s.SerializeBool(obsolete, ""))
            return false;
    }
    if (at(11) && !s.SerializeBool(m_bHeldWhileAspirated, ""))
        return false;
    if (at(12) && !s.SerializeBool(m_bHeavy, ""))
        return false;
    if (at(13) && !s.SerializeObject(m_oTransform, ""))
        return false;
    if (at(14) && (!m_oFilter.Serialize(s) || !s.SerializeObject(m_oBlockedCpnt, "")))
        return false;
    if (at(15) && !s.SerializeFloat(m_fBarrelBackOffset, ""))
        return false;
    if (at(16) && !s.SerializeBool(m_bKeyObject, ""))
        return false;
    return true;
}

const qIMetaClass* qCTkEntityCpntAspirableSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntAspirable::s_pMetaClass;
}

void qCTkEntityCpntAspirableSettings::LoadResources(qCEntitySettings* owner)
{
    // A value picker added to the settings has to join this list and the one in UnloadResources,
    // so that each acquire is matched by a release, and it needs its Bind and Unbind in the
    // component.
    for (qCEntityCpntValuePicker* picker : {&m_oSpeed, &m_oPullAcceleration, &m_oDeceleration, &m_oTransitionTime,
                                            &m_oCatchRadius, &m_oReleasedOnStop, &m_oAnchored, &m_oAspirationTime})
        picker->AcquireValueResources();
    m_oTransform.SetOwner(this);
    m_oTransform.AcquireValueResources();
    qIEntityCpntSettings::LoadResources(owner);
}

void qCTkEntityCpntAspirableSettings::UnloadResources()
{
    // The exact reverse of LoadResources: base first, then the transform, then the pickers from
    // last to first.
    qIEntityCpntSettings::UnloadResources();
    m_oTransform.ReleaseValueResources();
    for (qCEntityCpntValuePicker* picker : {&m_oAspirationTime, &m_oAnchored, &m_oReleasedOnStop, &m_oCatchRadius,
                                            &m_oTransitionTime, &m_oDeceleration, &m_oPullAcceleration, &m_oSpeed})
        picker->ReleaseValueResources();
}

// ---------------------------------------------------------------------------------------------

const char* qCTkEntityCpntAspirable::GetStateLabel(u32 state)
{
    // Indexed by the state's number, so the labels have to stay in the order of the state values.
    // A number past the table gives an empty text.
    static const char* const kLabels[] = {"IDLE", "CAUGHT", "LAST_CAUGHT", "AT_BARREL", "IN_INVENTORY", "THROWN"};
    return state < 6 ? kLabels[state] : "";
}

// The motion state is kept; links are the copy's own. The component pointers, the vacuum and
// the listener lists would have the copy activate its original's components and publish to its
// listeners, and the transform listener sits in the original entity's lists: the copy picks and
// binds its own when its links are resolved.
qCTkEntityCpntAspirable::qCTkEntityCpntAspirable(const qCTkEntityCpntAspirable& other)
    : qIEntityCpnt(other)
    , m_eState(other.m_eState)
    , m_v3InitialScale(other.m_v3InitialScale)
    , m_v3Velocity(other.m_v3Velocity)
    , m_v3RestPosition(other.m_v3RestPosition)
    , m_fTimer(other.m_fTimer)
    , m_fAspiratedTime(other.m_fAspiratedTime)
    , m_bAspiratedThisFrame(other.m_bAspiratedThisFrame)
    , m_fReturnElapsed(other.m_fReturnElapsed)
    , m_v3ReturnStart(other.m_v3ReturnStart)
{
}

void qCTkEntityCpntAspirable::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntAspirableSettings* settings = GetAspirableSettings();
    // Returning here leaves the component pointers null and the pickers unbound, which is why each
    // activation further down tests its pointer first.
    if (!settings || !m_pEntity)
        return;
    m_pThrowCpnt = settings->m_oThrowCpnt.Pick(m_pEntity);
    m_pCatchCpnt = settings->m_oCatchCpnt.Pick(m_pEntity);
    m_pPullCpnt = settings->m_oPullCpnt.Pick(m_pEntity);
    m_pStopCpnt = settings->m_oStopCpnt.Pick(m_pEntity);
    m_oSpeed.Bind(m_pEntity, settings->m_oSpeed);
    m_oPullAcceleration.Bind(m_pEntity, settings->m_oPullAcceleration);
    m_oDeceleration.Bind(m_pEntity, settings->m_oDeceleration);
    m_oTransitionTime.Bind(m_pEntity, settings->m_oTransitionTime);
    m_oCatchRadius.Bind(m_pEntity, settings->m_oCatchRadius);
    m_oReleasedOnStop.Bind(m_pEntity, settings->m_oReleasedOnStop);
    m_oAnchored.Bind(m_pEntity, settings->m_oAnchored);
    m_oAspirationTime.Bind(m_pEntity, settings->m_oAspirationTime);
    m_pAspiratedCpnt = settings->m_oAspiratedCpnt.Pick(m_pEntity);
    m_oTransformListener.Bind(m_pEntity, settings->m_oTransform);
    m_pBlockedCpnt = settings->m_oBlockedCpnt.Pick(m_pEntity);
}

void qCTkEntityCpntAspirable::UnresolveLinks()
{
    m_pThrowCpnt = m_pCatchCpnt = m_pPullCpnt = m_pStopCpnt = nullptr;
    for (qCEntityCpntValuePickerRt* picker : {&m_oSpeed, &m_oPullAcceleration, &m_oDeceleration, &m_oTransitionTime,
                                              &m_oCatchRadius, &m_oReleasedOnStop, &m_oAnchored, &m_oAspirationTime})
        picker->Unbind();
    m_pAspiratedCpnt = nullptr;
    m_oTransformListener.Unbind();
    m_pBlockedCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntAspirable::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Set after the base call so that it has the last word: an object starts idle once its
    // persistent data is bound, whatever state it had before.
    m_eState = State_Idle;
}

void qCTkEntityCpntAspirable::OnActivate()
{
    RegisterPostUpdate(kPostUpdatePriority);
    m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);
    if (m_pEntity)
    {
        // The position and scale at activation become the reference for later: an anchored object
        // returns to this position, and Drop and Throw lead back to this scale.
        m_v3RestPosition = m_pEntity->GetPosition();
        m_v3InitialScale = m_pEntity->GetScale();
    }
}

void qCTkEntityCpntAspirable::OnDeactivate()
{
    // An object deactivated while at the barrel counts as being in the inventory from then on.
    // Other states are kept, and without the post update none of them advances.
    MarkStored();
    UnregisterPostUpdate(kPostUpdatePriority);
}

qCEntityValueListeners* qCTkEntityCpntAspirable::GetValueListeners(u32 valueId)
{
    if (valueId == kTimerValueId)
        return &m_vTimerListeners;
    if (valueId == kBusyValueId)
        return &m_vBusyListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntAspirable::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qIEntityCpnt::DebugDraw(renderer, params);
    const qCTkEntityCpntAspirableSettings* settings = GetAspirableSettings();
    if (!renderer || !m_pEntity || !settings || !settings->m_bDebugDraw)
        return;
    const qCVec3 position = m_pEntity->GetPosition();
    renderer->DrawText3d(qCTString<>(GetStateLabel(m_eState)), position, 1.0f, qSImDrawParams());
    const f32 radius = GetCatchRadius();
    renderer->DrawSphere(qSImSphere(position, radius, radius * radius), qSImDrawParams());
    // The line is as long as the distance the object would cover in one second at its present
    // velocity.
    renderer->DrawLine(position, position + m_v3Velocity, qSImDrawParams());
    // Shows the segment that Throw casts its ray along, for objects that have a blocked component.
    if (m_pVacuum && m_pBlockedCpnt)
        renderer->DrawLine(m_pVacuum->GetMuzzle() - m_pVacuum->GetAimDirection() * settings->m_fBarrelBackOffset,
                           position, qSImDrawParams());
}

u32 qCTkEntityCpntAspirable::GetInventorySlots() const
{
    // Without settings an object takes one slot, is neither heavy nor a key object, and is held
    // while aspirated.
    return GetAspirableSettings() ? GetAspirableSettings()->m_uInventorySlots : 1;
}

bool qCTkEntityCpntAspirable::IsHeavy() const
{
    return GetAspirableSettings() && GetAspirableSettings()->m_bHeavy;
}

bool qCTkEntityCpntAspirable::IsKeyObject() const
{
    return GetAspirableSettings() && GetAspirableSettings()->m_bKeyObject;
}

bool qCTkEntityCpntAspirable::IsHeldWhileAspirated() const
{
    return !GetAspirableSettings() || GetAspirableSettings()->m_bHeldWhileAspirated;
}

f32 qCTkEntityCpntAspirable::TransitionTime() const
{
    // The result is used as a divisor, so it is kept above zero. With a setting of 0 the time
    // becomes 0.0001 s, and the transition ends on the first frame of normal length.
    return std::max(m_oTransitionTime.GetValue().GetFloat(), 1e-4f);
}

void qCTkEntityCpntAspirable::Catch(qCTkEntityCpntVacuum* vacuum, bool last)
{
    // A repeated catch during the transition is ignored; it would otherwise set the timer back to
    // 0 each time, and the object would not arrive. From the other states a catch starts a new
    // transition.
    if (m_eState == State_Caught || m_eState == State_LastCaught)
        return;
    m_pVacuum = vacuum;
    m_fTimer = 0.0f;
    m_eState = last ? State_LastCaught : State_Caught;
    if (m_pCatchCpnt)
        m_pCatchCpnt->Activate();
}

void qCTkEntityCpntAspirable::Pull(qCTkEntityCpntVacuum* vacuum, f32 force)
{
    if (!vacuum || !m_pEntity)
        return;
    const qCVec3 d = m_pEntity->GetPosition() - vacuum->GetMuzzle();
    // An object closer than about 0.0017 units to the muzzle has no useful direction and is left
    // as it is.
    if (d.Dot(d) <= 3e-6f)
        return;
    const f32 frame = GetLastPhaseTime().m_fElapsed;
    // The offset is not normalised, so the change grows with the distance: 2 units away, with a
    // force of size 1, an acceleration of 4 and a frame of 0.05 s, the velocity changes by 0.4.
    m_v3Velocity = m_v3Velocity + d * (force * m_oPullAcceleration.GetValue().GetFloat() * frame);
    const f32 speed = Length(m_v3Velocity);
    // Limits the speed and keeps the direction. At 25 with a maximum of 20 the factor is 20 / 25 =
    // 0.8, below the maximum it is 1. The test keeps a speed near zero out of the division.
    if (speed * speed > 3e-6f)
        m_v3Velocity = m_v3Velocity * (std::min(m_oSpeed.GetValue().GetFloat(), speed) / speed);
    if (m_pPullCpnt)
        m_pPullCpnt->Activate();
}

void qCTkEntityCpntAspirable::Aspirate(f32 dt, f32)
{
    // For an anchored object PostUpdate clears the flag, so several calls between two updates
    // activate the component once, while the time adds up over all of them.
    if (!m_bAspiratedThisFrame && m_pAspiratedCpnt)
        m_pAspiratedCpnt->Activate();
    m_bAspiratedThisFrame = true;
    m_fAspiratedTime += dt;
}

void qCTkEntityCpntAspirable::Drop()
{
    // Ends any state at once: the scale jumps back without a transition, and with the velocity at
    // zero the object counts as resting in UpdateIdle.
    m_eState = State_Idle;
    m_fTimer = 0.0f;
    m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);
    m_pVacuum = nullptr;
    if (m_pEntity)
        m_pEntity->SetScale(m_v3InitialScale);
}

void qCTkEntityCpntAspirable::Throw(qCTkEntityCpntVacuum* vacuum)
{
    if (!m_pEntity)
        return;
    const qCVec3& scale = m_pEntity->GetScale();
    // An object caught as the last one does not shrink, so it is still at its initial scale and
    // goes straight to idle. A shrunken one enters the thrown state and grows back first. Both
    // fly, since UpdateIdle moves the object in either state.
    const bool unshrunk = scale.m_fX == m_v3InitialScale.m_fX && scale.m_fY == m_v3InitialScale.m_fY &&
                          scale.m_fZ == m_v3InitialScale.m_fZ;
    m_eState = unshrunk ? State_Idle : State_Thrown;
    m_fTimer = 0.0f;
    // Without a vacuum the object leaves along +Z with a multiplier of 1, and no blocking test is
    // made.
    const qCVec3 direction = vacuum ? vacuum->GetAimDirection() : qCVec3(0.0f, 0.0f, 1.0f);
    const f32 multiplier = vacuum ? vacuum->GetThrowMultiplier() : 1.0f;
    // The multiplier may take the object past the speed that limits Pull: 20 times 1.5 gives 30,
    // and nothing here cuts it down.
    m_v3Velocity = direction * (m_oSpeed.GetValue().GetFloat() * multiplier);
    // A zero velocity has no direction to look along, so the rotation is then left alone.
    if (m_v3Velocity.Dot(m_v3Velocity) > 0.0f)
    {
        qCQuaternion rotation;
        rotation.SetLookRotation(m_v3Velocity, qCVec3(0.0f, 1.0f, 0.0f));
        m_pEntity->SetRotation(rotation);
    }
    qIEntityCpnt::DeactivateCpnt(nullptr, m_pCatchCpnt);
    if (m_pThrowCpnt)
        m_pThrowCpnt->Activate();
    const qCTkEntityCpntAspirableSettings* settings = GetAspirableSettings();
    qIPhysicWorld* world = m_pEntity->GetScene() ? m_pEntity->GetScene()->GetPhysicWorld() : nullptr;
    if (m_pBlockedCpnt && vacuum && settings && world)
    {
        // The ray starts behind the muzzle by the back offset, so an obstacle between that point
        // and the muzzle is found as well. A hit only activates the blocked component; the
        // velocity and the throw component stay as set above.
        const qCVec3 from = vacuum->GetMuzzle() - direction * settings->m_fBarrelBackOffset;
        if (world->RayCastClosest(settings->m_oFilter, from, m_pEntity->GetPosition(), nullptr, nullptr, nullptr))
            m_pBlockedCpnt->Activate();
    }
}

void qCTkEntityCpntAspirable::GetHoldTransform(qCQuaternion& rotation, qCVec3& offset) const
{
    // The outputs are set to no rotation and no offset first, so they are valid even when the
    // early return is taken because no transform is set.
    rotation.SetIdentity();
    offset = qCVec3(0.0f, 0.0f, 0.0f);
    if (!m_oTransformListener.GetValue(0).GetSettings())
        return;
    using T = qCEntity3dTransformPicker;
    auto picked = [this](T::EValue value) { return m_oTransformListener.GetValue(value).GetFloat(); };
    offset = qCVec3(picked(T::PositionX), picked(T::PositionY), picked(T::PositionZ));
    rotation.SetFromEuler(qCVec3(picked(T::RotationX), picked(T::RotationY), picked(T::RotationZ)));
}

void qCTkEntityCpntAspirable::MarkStored()
{
    if (m_eState == State_AtBarrel)
        m_eState = State_InInventory;
}

void qCTkEntityCpntAspirable::UpdateIdle(f32 dt)
{
    const qCTkEntityCpntAspirableSettings* settings = GetAspirableSettings();
    // The comparison with exact zero works because the slowing below clamps the speed to 0 and
    // multiplies the velocity by it.
    const bool resting = m_v3Velocity.m_fX == 0.0f && m_v3Velocity.m_fY == 0.0f && m_v3Velocity.m_fZ == 0.0f;
    if (resting)
    {
        // Only an anchored object that is not held while aspirated goes back to its rest position;
        // others stay where they stopped.
        if (!IsAnchored() || IsHeldWhileAspirated())
            return;
        const qCVec3 position = m_pEntity->GetPosition();
        if (position.m_fX == m_v3RestPosition.m_fX && position.m_fY == m_v3RestPosition.m_fY &&
            position.m_fZ == m_v3RestPosition.m_fZ)
            return;
        // Zero marks the first frame of the return, when the starting point is stored. With a
        // return time of 1 s and frames of 0.25 s the weights are 0, 0.25, 0.5, 0.75 and 1. If a
        // frame steps past the end, the branch below puts the object exactly on its rest position,
        // and the equality test above then ends the work.
        if (m_fReturnElapsed == 0.0f)
            m_v3ReturnStart = position;
        const f32 returnTime = settings ? settings->m_fReturnTime : 1.0f;
        if (m_fReturnElapsed <= returnTime)
        {
            m_pEntity->SetPosition(Lerp(m_v3ReturnStart, m_v3RestPosition, m_fReturnElapsed / returnTime), "Aspirable");
            m_fReturnElapsed += dt;
        }
        else
            m_pEntity->SetPosition(m_v3RestPosition, "Aspirable");
        return;
    }
    m_pEntity->SetPosition(m_pEntity->GetPosition() + m_v3Velocity * dt, "Aspirable");
    const f32 speed = Length(m_v3Velocity);
    // With a speed of 20, a deceleration of 2 and a frame of 0.1 s the new speed is 19.8 and the
    // velocity is scaled by 0.99. The position above has already moved at the speed before
    // slowing.
    const f32 slowed = std::max(0.0f, speed - dt * m_oDeceleration.GetValue().GetFloat());
    if (m_v3Velocity.Dot(m_v3Velocity) > 3e-6f)
    {
        m_v3Velocity = m_v3Velocity * (slowed / speed);
        // Reached once per stop, since the next update finds the velocity at zero and takes the
        // resting branch.
        if (slowed == 0.0f && m_pStopCpnt)
            m_pStopCpnt->Activate();
    }
    // Motion of its own cancels a return in progress; the next one starts from wherever the object
    // comes to rest.
    m_fReturnElapsed = 0.0f;
}

void qCTkEntityCpntAspirable::PostUpdate(const qSTime& time)
{
    if (!m_pEntity)
        return;
    const f32 dt = time.m_fElapsed;
    // Without a vacuum the target is the object's own position, so the transitions below leave it
    // in place.
    const qCVec3 barrel = m_pVacuum ? m_pVacuum->GetMuzzle() : m_pEntity->GetPosition();
    switch (m_eState)
    {
    case State_Caught:
    {
        m_fTimer += dt;
        // Every weight stops at 1: past the transition time an unclamped weight would carry the
        // object beyond the barrel and a thrown one beyond its own size for good, the more so
        // the longer the frame.
        const f32 k2 = m_fTimer / TransitionTime();
        const f32 k = std::min(1.0f, k2);
        m_pEntity->SetScale(Lerp(m_v3InitialScale, kShrunk, k));
        // Starts from the present position and not from where the catch began, so the path follows
        // a moving barrel and speeds up. With a still barrel, weights of 0.2 and then 0.4 cover
        // 0.2 + 0.8 * 0.4 = 0.52 of the way. The scale, in contrast, is blended from its fixed
        // initial value.
        m_pEntity->SetPosition(Lerp(m_pEntity->GetPosition(), barrel, std::min(k2, 1.0f)), "Aspirable");
        if (m_fTimer >= TransitionTime())
        {
            m_eState = State_AtBarrel;
            // Happens once, on the update that reaches the barrel, and only for objects that take
            // no inventory slot.
            if (GetInventorySlots() == 0)
                m_pEntity->QueueDeferredNotify();
        }
        break;
    }
    // The last caught object keeps its scale and goes directly to the inventory state, without the
    // stop at the barrel.
    case State_LastCaught:
        m_fTimer += dt;
        m_pEntity->SetPosition(Lerp(m_pEntity->GetPosition(), barrel, std::min(m_fTimer / TransitionTime(), 1.0f)),
                               "Aspirable");
        if (m_fTimer >= TransitionTime())
            m_eState = State_InInventory;
        break;
    case State_AtBarrel:
        m_fTimer += dt;
        m_pEntity->SetPosition(barrel, "Aspirable");
        break;
    // The position is left alone here; the timer goes on counting from the catch, as it is not
    // reset on the way in.
    case State_InInventory:
        m_fTimer += dt;
        break;
    case State_Thrown:
        m_fTimer += dt;
        m_pEntity->SetScale(Lerp(kShrunk, m_v3InitialScale, std::min(m_fTimer / TransitionTime(), 1.0f)));
        // The object becomes idle as soon as it is full size, usually still in flight. The busy
        // flag published below is then false although UpdateIdle goes on moving it.
        if (m_fTimer >= TransitionTime())
            m_eState = State_Idle;
        UpdateIdle(dt);
        break;
    case State_Idle:
        UpdateIdle(dt);
        break;
    }
    TkPublish(m_vTimerListeners, TkFloatValue(m_fTimer));
    TkPublish(m_vBusyListeners, TkBoolValue(m_eState != State_Idle));
    if (IsAnchored())
    {
        // The flag still being false means that Aspirate was not called since the previous update,
        // so the aspiration has ended. Resetting the time makes the deactivation happen once. The
        // flag is cleared only after this test; clearing it earlier would end every aspiration at
        // once.
        if (m_fAspiratedTime > 0.0f && !m_bAspiratedThisFrame)
        {
            m_fAspiratedTime = 0.0f;
            qIEntityCpnt::DeactivateCpnt(nullptr, m_pAspiratedCpnt);
        }
        m_bAspiratedThisFrame = false;
    }
}
