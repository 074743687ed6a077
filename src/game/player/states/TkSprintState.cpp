/*
 * Takes the player's sprint through an optional wind-up, acceleration, full speed and
 * deceleration, with a wall hit able to cut in. OnActivate charges the energy, switches gravity
 * off and chooses the first phase; UpdateState advances the phase timer and publishes speed and
 * phase to listeners. The speed is handed out that way rather than applied here, and the push back
 * from a wall is the one movement made directly. OnDeactivate undoes the gravity and reload
 * changes and stores the end time, against which CanEnter measures the cooldown. The component
 * links come from ResolveLinks, which therefore has to run before the state is entered.
 */
#include "game/player/states/TkSprintState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntValueAnim.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkLadybugController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkPlayerValues.h"
#include "game/player/states/TkStateSupport.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillSprintSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enhanced State - Sprint"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnhancedStateSprintSettings::kVersionMajor,
                          qCTkEntityCpntEnhancedStateSprintSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Leaves Y out, so falling or climbing does not count: (3, 10, 4) gives 5.
f32 HorizontalLength(const qCVec3& v)
{
    return std::sqrt(v.m_fX * v.m_fX + v.m_fZ * v.m_fZ);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateSprintSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillSprintSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateSprint, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCTkEntityCpntEnhancedStateSprintSettings::qCTkEntityCpntEnhancedStateSprintSettings()
    : m_oDirectionValue(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true)
{
    for (qCEntityCpntPicker* picker :
         {&m_oAbilitiesManagerPicker, &m_oWallHitCpntPicker, &m_oWindUpCpntPicker, &m_oSprintCpntPicker, &m_oTurnCpntPicker})
        picker->m_pOwner = this;
    m_oAbilitiesManagerPicker.m_pRequiredClass = qCTkEntityCpntAbilitiesManagerSettings::s_pMetaClass;
    // ResolveLinks casts this pick to a value animation, so the picker is limited to that class's
    // settings.
    m_oTurnCpntPicker.m_pRequiredClass = qCEntityCpntValueAnimSettings::s_pMetaClass;
}

bool qCTkEntityCpntEnhancedStateSprintSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s))
        return false;
    // The minor version decides which fields are present, and the reads must stay in this order
    // because it is the stored layout. Data of minor 4, for example, holds the seven floats, one
    // retired float, the manager picker and the ground charge, and ends there; later fields keep
    // their defaults.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Two retired fields of older layouts, read and dropped.
    f32 retiredFloat = 0.0f;
    u32 retiredWord = 0;
    if (v >= 1 && (!s.SerializeFloat(m_fMaxSprintTime, "") || !s.SerializeFloat(m_fSprintSpeed, "") ||
                   !s.SerializeFloat(m_fAccelerationTime, "") || !s.SerializeFloat(m_fDecelerationTime, "") ||
                   !s.SerializeFloat(m_fUnusedSpeed, "")))
        return false;
    if (v >= 2 && (!s.SerializeFloat(m_fMinSprintTime, "") || !s.SerializeFloat(m_fCooldown, "")))
        return false;
    if ((v == 3 || v == 4) && !s.SerializeFloat(retiredFloat, ""))
        return false;
    if (v >= 4 && (!s.SerializeObject(m_oAbilitiesManagerPicker, "") || !s.SerializeUInt(m_uGroundCharge, "")))
        return false;
    if (v >= 6 && (!s.SerializeFloat(m_fChargeGrowth, "") || !s.SerializeFloat(m_fChainWindow, "")))
        return false;
    // Minor 15 differs from 14 only in no longer holding this word, which is why it adds no field
    // of its own below.
    if (v >= 7 && v <= 14 && !s.SerializeUInt(retiredWord, ""))
        return false;
    return (v < 8 || s.SerializeObject(m_oWallHitCpntPicker, "")) && (v < 9 || s.SerializeFloat(m_fWindUpTime, "")) &&
           (v < 10 || s.SerializeObject(m_oWindUpCpntPicker, "")) && (v < 11 || s.SerializeObject(m_oSprintCpntPicker, "")) &&
           (v < 12 || s.SerializeObject(m_oDirectionValue, "")) && (v < 13 || s.SerializeUInt(m_uEnergyPerSecond, "")) &&
           (v < 14 || s.SerializeObject(m_oTurnCpntPicker, "")) && (v < 16 || s.SerializeFloat(m_fWallHitTime, "")) &&
           (v < 17 || (s.SerializeFloat(m_fWallPushSpeed, "") && s.SerializeFloat(m_fWallPushTime, "")));
}

const qIMetaClass* qCTkEntityCpntEnhancedStateSprintSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateSprint::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateSprintSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    for (qCEntityCpntPicker* picker :
         {&m_oAbilitiesManagerPicker, &m_oWallHitCpntPicker, &m_oWindUpCpntPicker, &m_oSprintCpntPicker, &m_oTurnCpntPicker})
        picker->m_pOwner = this;
    // Paired with the release in UnloadResources, which runs before the base class unloads, the
    // reverse of the order here.
    m_oDirectionValue.AcquireValueResources();
}

void qCTkEntityCpntEnhancedStateSprintSettings::UnloadResources()
{
    m_oDirectionValue.ReleaseValueResources();
    qCEntityCpntEnhancedStateSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntEnhancedStateSprint::qCTkEntityCpntEnhancedStateSprint(const qCTkEntityCpntEnhancedStateSprint& other)
    : qCEntityCpntEnhancedState(other)
    , m_uPhase(other.m_uPhase)
    , m_fLastEndTime(other.m_fLastEndTime)
    , m_fPhaseTimer(other.m_fPhaseTimer)
    , m_v3LastPosition(other.m_v3LastPosition)
    , m_fSprintedDistance(other.m_fSprintedDistance)
    , m_fStartSpeed(other.m_fStartSpeed)
    , m_fCurrentSpeed(other.m_fCurrentSpeed)
    , m_uConsecutiveCount(other.m_uConsecutiveCount)
    , m_fLastStartTime(other.m_fLastStartTime)
    , m_v3LastDirection(other.m_v3LastDirection)
    , m_fWallHitTimeLeft(other.m_fWallHitTimeLeft)
    , m_fPushTimeLeft(other.m_fPushTimeLeft)
{
}

// The copy constructor carries over phase, timers and counters but none of these links, so a
// copied state gets its own here. Without settings or an entity they are left as they were.
void qCTkEntityCpntEnhancedStateSprint::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateSprintSettings* settings = GetSprintSettings();
    if (!settings || !m_pEntity)
        return;
    m_pManager = static_cast<qCTkEntityCpntAbilitiesManager*>(
        settings->m_oAbilitiesManagerPicker.PickOfType(m_pEntity, qCTkEntityCpntAbilitiesManager::s_pMetaClass));
    m_pWallHitCpnt = settings->m_oWallHitCpntPicker.Pick(m_pEntity);
    // Replaced only when the lookup finds an action, and not cleared by UnresolveLinks, so an
    // action set earlier survives a scene that has none.
    if (const qCInputKeyAction* action = TkFindAction(m_pEntity, TkAction_Sprint))
        m_pSprintAction = action;
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(m_pEntity->FindCpnt(qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_pWindUpCpnt = settings->m_oWindUpCpntPicker.Pick(m_pEntity);
    m_pSprintCpnt = settings->m_oSprintCpntPicker.Pick(m_pEntity);
    m_oDirection.Bind(m_pEntity, settings->m_oDirectionValue);
    m_pTurnCpnt = static_cast<qCEntityCpntValueAnim*>(
        settings->m_oTurnCpntPicker.PickOfType(m_pEntity, qCEntityCpntValueAnim::s_pMetaClass));
    m_pController = static_cast<qCTkEntityCpntCharacterController*>(
        m_pEntity->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
}

void qCTkEntityCpntEnhancedStateSprint::UnresolveLinks()
{
    m_pManager = nullptr;
    m_pWallHitCpnt = nullptr;
    m_pPhysic = nullptr;
    m_pWindUpCpnt = nullptr;
    m_pSprintCpnt = nullptr;
    m_pTurnCpnt = nullptr;
    m_pController = nullptr;
    m_oDirection.Unbind();
    qCEntityCpntEnhancedState::UnresolveLinks();
}

void qCTkEntityCpntEnhancedStateSprint::BindPersistentData()
{
    // Both times restart at zero on the scene clock, so the first sprint is also refused until the
    // scene time exceeds the cooldown.
    qCEntityCpntEnhancedState::BindPersistentData();
    m_fLastEndTime = 0.0f;
    m_fLastStartTime = 0.0f;
}

qCEntityValueListeners* qCTkEntityCpntEnhancedStateSprint::GetValueListeners(u32 valueId)
{
    if (valueId == kSpeedValueId)
        return &m_vSpeedListeners;
    if (valueId == kPhaseValueId)
        return &m_vPhaseListeners;
    if (valueId == kDirectionValueId)
        return &m_vDirectionListeners;
    // Any id other than the sprint's three values is left to the base state.
    return qCEntityCpntEnhancedState::GetValueListeners(valueId);
}

void qCTkEntityCpntEnhancedStateSprint::Publish(qCEntityValueListeners& listeners, const qCEntityValueUnion& value)
{
    TkPublish(listeners, value);
}

// Sets the strength from the physic's settings before switching gravity on again. It can be called
// repeatedly, as happens when a wall hit is followed by OnDeactivate.
void qCTkEntityCpntEnhancedStateSprint::RestoreGravity()
{
    if (!m_pPhysic)
        return;
    if (const auto* physic = m_pPhysic->GetPhysicSettings())
        m_pPhysic->SetGravity(physic->m_fGravity);
    m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, true);
}

// Without a physic the sprint counts as airborne. The settings are not checked here, so callers
// must have done so.
u32 qCTkEntityCpntEnhancedStateSprint::BaseCharge() const
{
    const qCTkEntityCpntEnhancedStateSprintSettings* settings = GetSprintSettings();
    return m_pPhysic && m_pPhysic->HasGroundContact() ? settings->m_uGroundCharge : settings->m_uAirCharge;
}

bool qCTkEntityCpntEnhancedStateSprint::CanEnter() const
{
    const qCTkEntityCpntEnhancedStateSprintSettings* settings = GetSprintSettings();
    if (!settings || !qCEntityCpntEnhancedState::CanEnter() || !TkActionPressed(m_pSprintAction))
        return false;
    // A manager is required to enter, although the later steps tolerate its absence. The tank is
    // compared with the base charge, without the growth for chained sprints.
    if (!m_pManager || m_pManager->GetTankAmount() < f32(BaseCharge()))
        return false;
    return TkSceneTime(m_pEntity) - m_fLastEndTime > settings->m_fCooldown;
}

void qCTkEntityCpntEnhancedStateSprint::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    const qCTkEntityCpntEnhancedStateSprintSettings* settings = GetSprintSettings();
    if (!settings || !m_pEntity)
        return;
    Publish(m_vDirectionListeners, m_oDirection.GetValue());
    // The count is still the one left by the previous start, as it is updated further down. With a
    // growth of 1.5, a base charge of 5 and a count of 1 the result is 7.5, of which 7 is consumed
    // because the conversion drops the fraction. The upper limit is the largest float below 2 to
    // the 32nd, which keeps the conversion to u32 in range.
    const f32 charge = std::pow(settings->m_fChargeGrowth, f32(m_uConsecutiveCount)) * f32(BaseCharge());
    if (m_pManager)
        m_pManager->ConsumeEnergy(f32(u32(std::min(charge, 4294967040.0f))));
    m_fStartSpeed = 0.0f;
    if (m_pPhysic)
    {
        // Read before the phases begin, because acceleration blends up from this speed and
        // deceleration blends back down to it.
        m_fStartSpeed = HorizontalLength(m_pPhysic->GetAverageVelocity());
        m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, false);
    }
    m_fPhaseTimer = 0.0f;
    m_fCurrentSpeed = m_fStartSpeed;
    Publish(m_vSpeedListeners, TkFloatValue(m_fStartSpeed));
    const f32 t = TkSceneTime(m_pEntity);
    // The window runs from start to start. With a window of 2 and a last start at 10, a sprint at
    // 11.5 raises the count, while one at 12 sets it back to 0.
    m_uConsecutiveCount = t < settings->m_fChainWindow + m_fLastStartTime ? m_uConsecutiveCount + 1 : 0;
    m_fLastStartTime = t;
    // Without a wind-up time the sprint component goes on at once; otherwise UpdateState activates
    // it when the wind-up ends.
    if (settings->m_fWindUpTime > 0.0f)
    {
        m_uPhase = Phase_WindUp;
        if (m_pWindUpCpnt)
            m_pWindUpCpnt->Activate();
    }
    else
    {
        m_uPhase = Phase_Acceleration;
        if (m_pSprintCpnt)
            m_pSprintCpnt->Activate();
    }
    Publish(m_vPhaseListeners, TkIntValue(i32(m_uPhase)));
    if (m_pManager)
        m_pManager->m_bReloadAllowed = false;
    m_fSprintedDistance = 0.0f;
    m_v3LastPosition = m_pEntity->GetPosition();
}

void qCTkEntityCpntEnhancedStateSprint::OnDeactivate()
{
    // The state can be left in any phase, so everything a phase may have changed is put back here
    // without looking at the phase.
    if (m_pManager)
        m_pManager->m_bReloadAllowed = true;
    RestoreGravity();
    m_fLastEndTime = TkSceneTime(m_pEntity);
    if (m_pSprintCpnt)
        m_pSprintCpnt->Deactivate();
    if (m_pWindUpCpnt)
        m_pWindUpCpnt->Deactivate();
    if (qCTkEntityCpntLadybugController* companion = qCTkEntityCpntLadybugController::FindPlayerCompanion(m_pEntity))
        companion->m_bStayAttached = false;
    qCEntityCpntEnhancedState::OnDeactivate();
}

i32 qCTkEntityCpntEnhancedStateSprint::UpdateState(const qSTime& time)
{
    const qCTkEntityCpntEnhancedStateSprintSettings* settings = GetSprintSettings();
    if (!settings || !m_pEntity)
        return 1;
    const f32 dt = time.m_fElapsed;
    // Switches gravity off again if something else turned it on during the sprint. The wall hit is
    // exempt because it restores gravity on purpose.
    if (m_uPhase != Phase_WallHit && m_pPhysic && m_pPhysic->GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity))
        m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, false);
    const qCVec3 direction = m_oDirection.GetValue().GetVec3();
    const qCVec3 zero(0.0f, 0.0f, 0.0f);
    if (m_pTurnCpnt)
    {
        // Compares with the direction of the previous update, not with the one at the last
        // activation. A jump of 0.2 in yaw starts the turn component, while a slow turn of 0.05
        // per update does not, however far it goes. A first direction after none also starts it.
        if (!(direction == zero) &&
            (m_v3LastDirection == zero || std::fabs(ComputeYawDelta(m_v3LastDirection, direction)) > 0.1f))
            m_pTurnCpnt->Activate();
        else if (direction == zero && m_pTurnCpnt->IsActive())
            m_pTurnCpnt->Deactivate();
    }
    m_v3LastDirection = direction;
    // The request is consumed here, so it ends one sprint and does not carry into the next.
    if (m_bStopRequest)
    {
        m_bStopRequest = false;
        return 1;
    }
    // The controller's own search, when it runs one, names the target.
    if (m_pController && m_pController->HasTargetSearch())
        SetTarget(m_pController->IsTargetFound(), m_pController->GetTargetPosition());
    // The distance is horizontal, so a target straight above or below also counts as reached.
    if (m_bTargetFound && HorizontalLength(m_v3TargetPosition - m_pEntity->GetPosition()) < 0.5f)
        return 1;
    m_fPhaseTimer += dt;
    // Wind-up and wall hit set no speed of their own and so publish zero.
    m_fCurrentSpeed = 0.0f;
    // Tested in every phase, the wall hit included, so continued contact renews both timers and
    // activates the component again. The hit time therefore counts from the last update that faced
    // the wall.
    if (TkFacesWall(m_pEntity, m_pPhysic, m_pController))
    {
        if (m_pWallHitCpnt)
            m_pWallHitCpnt->Activate();
        m_uPhase = Phase_WallHit;
        m_fWallHitTimeLeft = settings->m_fWallHitTime;
        m_fPushTimeLeft = settings->m_fWallPushTime;
        RestoreGravity();
    }
    switch (m_uPhase)
    {
    case Phase_WindUp:
        // The timer restarts from zero and the overshoot is dropped: with a wind-up of 0.1 and
        // steps of 0.0625 the change comes at 0.125. The speed published in this update is still
        // zero.
        if (m_fPhaseTimer >= settings->m_fWindUpTime)
        {
            m_uPhase = Phase_Acceleration;
            m_fPhaseTimer = 0.0f;
            if (m_pWindUpCpnt)
                m_pWindUpCpnt->Deactivate();
            if (m_pSprintCpnt)
                m_pSprintCpnt->Activate();
        }
        break;
    case Phase_Acceleration:
    {
        // A zero acceleration time gives the full ratio and avoids the division. Starting at 4
        // towards 12 over 0.5, a timer of 0.125 gives a ratio of 0.25 and a speed of 6.
        const f32 r = settings->m_fAccelerationTime > 0.0f
                          ? std::clamp(m_fPhaseTimer / settings->m_fAccelerationTime, 0.0f, 1.0f) : 1.0f;
        m_fCurrentSpeed = (1.0f - r) * m_fStartSpeed + r * settings->m_fSprintSpeed;
        if (m_fPhaseTimer >= settings->m_fAccelerationTime)
        {
            m_uPhase = Phase_FullSpeed;
            m_fPhaseTimer = 0.0f;
        }
        break;
    }
    case Phase_FullSpeed:
    {
        m_fCurrentSpeed = settings->m_fSprintSpeed;
        const f32 drain = f32(settings->m_uEnergyPerSecond) * dt;
        const f32 energy = m_pManager ? m_pManager->GetTankAmount() : 0.0f;
        qCTkEntityCpntLadybugController* companion = qCTkEntityCpntLadybugController::FindPlayerCompanion(m_pEntity);
        // Full speed ends on overtime, on release after the minimum time, or when the tank cannot
        // pay for this step. Both times count from the start of this phase, not of the sprint. At
        // 20 per second a step of 0.05 needs 1 unit; without a manager the energy counts as zero,
        // so any positive drain ends the phase.
        if (m_fPhaseTimer > settings->m_fMaxSprintTime ||
            (!TkActionHeld(m_pSprintAction) && m_fPhaseTimer >= settings->m_fMinSprintTime) || drain > energy)
        {
            m_uPhase = Phase_Deceleration;
            m_fPhaseTimer = 0.0f;
            if (companion)
                companion->m_bStayAttached = false;
            break;
        }
        if (m_pManager)
            m_pManager->ConsumeEnergy(drain);
        // A long enough run at full speed takes the companion along.
        if (companion && !companion->IsRecharging() && companion->GetCompanionSettings() &&
            m_fPhaseTimer > companion->GetCompanionSettings()->m_fSprintAttachDelay)
            companion->m_bStayAttached = true;
        break;
    }
    case Phase_Deceleration:
    {
        const f32 r = settings->m_fDecelerationTime > 0.0f
                          ? std::clamp(m_fPhaseTimer / settings->m_fDecelerationTime, 0.0f, 1.0f) : 1.0f;
        // The mirror of the acceleration: from 12 back to a start speed of 4, half the time gives
        // 8.
        m_fCurrentSpeed = (1.0f - r) * settings->m_fSprintSpeed + r * m_fStartSpeed;
        break;
    }
    case Phase_WallHit:
    {
        // Tested before the decrement, so with 0.125 left and steps of 0.0625 two updates pass and
        // the third ends the state.
        if (m_fWallHitTimeLeft <= 0.0f)
            return 1;
        // Moves the entity against its own forward axis, by 0.2 for a speed of 4 and a step of
        // 0.05. As zero still passes the test, a push time of zero gives one step of push.
        if (m_fPushTimeLeft >= 0.0f)
        {
            const qCVec3 forward = m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
            const qCVec3 offset = forward * (-settings->m_fWallPushSpeed * dt);
            if (!(offset == zero))
                m_pEntity->SetPosition(m_pEntity->GetPosition() + offset, "");
            m_fPushTimeLeft -= dt;
        }
        m_fWallHitTimeLeft -= dt;
        break;
    }
    default:
        break;
    }
    Publish(m_vSpeedListeners, TkFloatValue(m_fCurrentSpeed));
    Publish(m_vPhaseListeners, TkIntValue(i32(m_uPhase)));
    // Deceleration lasts only on the ground: in the air it ends in the same update it began, so an
    // airborne sprint has no slowdown. With no physic the player counts as grounded.
    const bool grounded = !m_pPhysic || m_pPhysic->HasGroundContact();
    if (m_uPhase != Phase_Deceleration || (m_fPhaseTimer <= settings->m_fDecelerationTime && grounded))
    {
        if (m_pManager)
            m_pManager->ConsumeEnergy(0.0f);
        const qCVec3 moved = m_pEntity->GetPosition() - m_v3LastPosition;
        // Steps shorter than about 0.0017 are not counted, and since the last position moves on
        // regardless they do not add up later. The length is three-dimensional, so height changes
        // count.
        if (moved.GetSquaredNorm() > 3e-6f)
        {
            const f32 before = m_fSprintedDistance;
            m_fSprintedDistance += std::sqrt(moved.GetSquaredNorm());
            // The distance only grows during a sprint, so the crossing is seen at most once per
            // activation: a step from 99.9 to 100.2 triggers it, the next one does not.
            if (before < 100.0f && m_fSprintedDistance >= 100.0f)
                TkUnlockAchievement(m_pEntity, kSprintLengthAchievement);
        }
        m_v3LastPosition = m_pEntity->GetPosition();
        return 0;
    }
    // Published only when deceleration runs out; the earlier returns leave listeners with the last
    // phase they were given.
    m_uPhase = Phase_Ended;
    Publish(m_vPhaseListeners, TkIntValue(i32(m_uPhase)));
    return 1;
}
