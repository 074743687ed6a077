/*
 * Runs a glide that costs energy, steers by the movement input and moves the entity directly.
 * CanEnter checks action, energy, height and number of flights; OnActivate takes the entry charge
 * and switches off the physic's gravity and slope handling; UpdateState drains energy, turns,
 * leans, sinks and advances; OnDeactivate gives the physic its switches back. Two rotations are
 * kept: the heading, which is the entity's own, and the visual one, which follows it with a lean
 * and gives the travel direction. The flight count lives in the abilities manager, and listeners
 * are told of it through PublishCount.
 */
#include "game/player/states/TkFlyState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkPlayerValues.h"
#include "game/player/states/TkPlayerStates.h"
#include "game/player/states/TkStateSupport.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillFlySettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enhanced State - Fly"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnhancedStateFlySettings::kVersionMajor,
                          qCTkEntityCpntEnhancedStateFlySettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Heading of a direction on the ground plane: atan2 of x over z.
f32 Heading(const qCVec3& v)
{
    // Straight along +Z gives 0 and along +X gives a quarter turn, about 1.571. The height
    // component is ignored, and the length of the vector doesn't matter.
    return std::atan2(v.m_fX, v.m_fZ);
}

// Brings an angle into the range from -pi, included, to pi, excluded, so a difference of two
// headings becomes the short way round. For example 3.5 becomes about -2.78.
f32 Wrap(f32 angle)
{
    while (angle >= kPi)
        angle -= 2.0f * kPi;
    while (angle < -kPi)
        angle += 2.0f * kPi;
    return angle;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateFlySettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillFlySettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateFly, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCTkEntityCpntEnhancedStateFlySettings::qCTkEntityCpntEnhancedStateFlySettings()
    : m_oFirstFlightSpeedValuePicker(this, qCEntityValueUnion(2.0f), true)
    , m_oMoveInputValuePicker(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true)
    , m_oMaxFlightsValuePicker(this, qCEntityValueUnion(i32(1)), true)
    , m_oMaxTurnRateValuePicker(this, qCEntityValueUnion(2.0f), true)
    , m_oTurnAccelerationValuePicker(this, qCEntityValueUnion(1.0f), true)
    , m_oMaxSteerAngleValuePicker(this, qCEntityValueUnion(2.5132742f), true)
{
    m_oAbilitiesManagerPicker.m_pOwner = this;
    // Limits the picker to the abilities manager's settings class; the low energy picker accepts
    // any component.
    m_oAbilitiesManagerPicker.m_pRequiredClass = qCTkEntityCpntAbilitiesManagerSettings::s_pMetaClass;
    m_oLowEnergyCpntPicker.m_pOwner = this;
}

bool qCTkEntityCpntEnhancedStateFlySettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s))
        return false;
    // Reads the layout field by field, in stored order. Data of version 18 drops three retired
    // floats, fills everything up to the first flight speed, and leaves the three turning pickers
    // at their constructor defaults of 2.0, 1.0 and about 2.51.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Retired fields of older layouts, read at their places and dropped.
    f32 retired = 0.0f;
    bool retiredFlag = false;
    u32 retiredWord = 0;
    // Takes whether this version has the field. When it doesn't, nothing is read and the result is
    // true, so the chain goes on; false comes only from a failed read.
    const auto old = [&](bool stored) { return !stored || s.SerializeFloat(retired, ""); };
    // The short-circuit order is the stored order, so these terms can't be regrouped by version or
    // by member.
    if (!old(v >= 1 && v <= 12) || (v >= 1 && !s.SerializeFloat(m_fLowestGlideSpeed, "")) ||
        (v >= 2 && !s.SerializeFloat(m_fGlideGravity, "")) || !old(v <= 17) ||
        (v == 2 && !s.SerializeBool(retiredFlag, "")) || !old(v >= 4 && v <= 12) || !old(v >= 5 && v <= 12) ||
        (v >= 6 && !s.SerializeObject(m_oMoveInputValuePicker, "")) || !old(v <= 18) ||
        (v >= 6 && !s.SerializeFloat(m_fMaxBankAngle, "")))
        return false;
    if (v >= 7 && (!s.SerializeFloat(m_fOrientationFollowRate, "") || !s.SerializeFloat(m_fForwardSpeed, "") ||
                   !s.SerializeFloat(m_v3FlyAxis.m_fX, "") || !s.SerializeFloat(m_v3FlyAxis.m_fY, "") ||
                   !s.SerializeFloat(m_v3FlyAxis.m_fZ, "")))
        return false;
    // The two equal tests stand for two separate floats stored one after the other; both are
    // needed to reach the wall flag.
    if (!old(v == 8) || !old(v <= 18) || !old(v <= 18) || (v >= 11 && !s.SerializeBool(m_bStopOnWall, "")))
        return false;
    if (v >= 12 && (!s.SerializeObject(m_oAbilitiesManagerPicker, "") || !s.SerializeUInt(m_uEnergyCharge, "") ||
                    !s.SerializeUInt(m_uEnergyDrainPerSecond, "")))
        return false;
    // A single word that only versions 15 and 16 hold, between the energy drain and the least
    // height.
    if ((v == 15 || v == 16) && !s.SerializeUInt(retiredWord, ""))
        return false;
    return (v < 14 || s.SerializeFloat(m_fMinHeight, "")) && (v < 16 || s.SerializeObject(m_oLowEnergyCpntPicker, "")) &&
           (v < 17 || s.SerializeObject(m_oMaxFlightsValuePicker, "")) &&
           (v < 18 || s.SerializeObject(m_oFirstFlightSpeedValuePicker, "")) &&
           (v < 19 || (s.SerializeObject(m_oMaxTurnRateValuePicker, "") && s.SerializeObject(m_oTurnAccelerationValuePicker, "") &&
                       s.SerializeObject(m_oMaxSteerAngleValuePicker, "")));
}

const qIMetaClass* qCTkEntityCpntEnhancedStateFlySettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateFly::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateFlySettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    m_oAbilitiesManagerPicker.m_pOwner = this;
    m_oLowEnergyCpntPicker.m_pOwner = this;
    // The same six pickers are listed in UnloadResources, and the runtime state binds and unbinds
    // their counterparts. A new value picker has to join all of these lists, or its resources or
    // binding go out of balance.
    for (qCEntityCpntValuePicker* value : {&m_oFirstFlightSpeedValuePicker, &m_oMoveInputValuePicker, &m_oMaxFlightsValuePicker,
                                           &m_oMaxTurnRateValuePicker, &m_oTurnAccelerationValuePicker,
                                           &m_oMaxSteerAngleValuePicker})
        value->AcquireValueResources();
}

void qCTkEntityCpntEnhancedStateFlySettings::UnloadResources()
{
    // Released before the base unloads, the reverse of the order in LoadResources.
    for (qCEntityCpntValuePicker* value : {&m_oFirstFlightSpeedValuePicker, &m_oMoveInputValuePicker, &m_oMaxFlightsValuePicker,
                                           &m_oMaxTurnRateValuePicker, &m_oTurnAccelerationValuePicker,
                                           &m_oMaxSteerAngleValuePicker})
        value->ReleaseValueResources();
    qCEntityCpntEnhancedStateSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntEnhancedStateFly::qCTkEntityCpntEnhancedStateFly(const qCTkEntityCpntEnhancedStateFly& other)
    : qCEntityCpntEnhancedState(other)
    , m_fGlideStartTime(other.m_fGlideStartTime)
    , m_fGlideDuration(other.m_fGlideDuration)
    , m_fVerticalSpeed(other.m_fVerticalSpeed)
    , m_fTurnRate(other.m_fTurnRate)
    , m_fDrainPerSecond(other.m_fDrainPerSecond)
    , m_bFirstGlide(other.m_bFirstGlide)
    , m_bLowEnergy(other.m_bLowEnergy)
    , m_qHeading(other.m_qHeading)
    , m_qVisual(other.m_qVisual)
{
}

void qCTkEntityCpntEnhancedStateFly::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateFlySettings* settings = GetFlySettings();
    // Without settings or an entity the pointers stay as they were, and the methods below test
    // them before use.
    if (!settings || !m_pEntity)
        return;
    m_pManager = static_cast<qCTkEntityCpntAbilitiesManager*>(
        settings->m_oAbilitiesManagerPicker.PickOfType(m_pEntity, qCTkEntityCpntAbilitiesManager::s_pMetaClass));
    m_pLowEnergyCpnt = settings->m_oLowEnergyCpntPicker.Pick(m_pEntity);
    // Physic and controller are looked up on the entity by class and have no picker in the
    // settings, unlike the manager and the low energy component.
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(m_pEntity->FindCpnt(qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_pController = static_cast<qCTkEntityCpntCharacterController*>(
        m_pEntity->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
    m_oFirstFlightSpeed.Bind(m_pEntity, settings->m_oFirstFlightSpeedValuePicker);
    m_oMoveInput.Bind(m_pEntity, settings->m_oMoveInputValuePicker);
    m_oMaxFlights.Bind(m_pEntity, settings->m_oMaxFlightsValuePicker);
    m_oMaxTurnRate.Bind(m_pEntity, settings->m_oMaxTurnRateValuePicker);
    m_oTurnAcceleration.Bind(m_pEntity, settings->m_oTurnAccelerationValuePicker);
    m_oMaxSteerAngle.Bind(m_pEntity, settings->m_oMaxSteerAngleValuePicker);
}

void qCTkEntityCpntEnhancedStateFly::UnresolveLinks()
{
    m_pManager = nullptr;
    m_pLowEnergyCpnt = nullptr;
    m_pPhysic = nullptr;
    m_pController = nullptr;
    for (qCEntityCpntValuePickerRt* value :
         {&m_oFirstFlightSpeed, &m_oMoveInput, &m_oMaxFlights, &m_oMaxTurnRate, &m_oTurnAcceleration, &m_oMaxSteerAngle})
        value->Unbind();
    qCEntityCpntEnhancedState::UnresolveLinks();
}

void qCTkEntityCpntEnhancedStateFly::ResetDrainRate()
{
    const qCTkEntityCpntEnhancedStateFlySettings* settings = GetFlySettings();
    // UpdateState drains by this working copy, not by the setting, so the rate can differ from the
    // setting until it is put back here.
    m_fDrainPerSecond = settings ? f32(settings->m_uEnergyDrainPerSecond) : 0.0f;
}

void qCTkEntityCpntEnhancedStateFly::BindPersistentData()
{
    qCEntityCpntEnhancedState::BindPersistentData();
    // The stored action is replaced only when the lookup succeeds, so a failed one keeps the
    // earlier pointer.
    if (const qCInputKeyAction* action = TkFindAction(m_pEntity, TkAction_Fly))
        m_pFlyAction = action;
    const qCTkEntityCpntEnhancedStateFlySettings* settings = GetFlySettings();
    m_fDrainPerSecond = settings ? f32(settings->m_uEnergyDrainPerSecond) : 0.0f;
    m_fGlideStartTime = TkSceneTime(m_pEntity);
    // This mark is cleared here and not in OnActivate, so it carries over from one glide to the
    // next.
    m_bLowEnergy = false;
    m_fVerticalSpeed = 0.0f;
    m_bFirstGlide = false;
    m_qHeading.SetIdentity();
    m_qVisual.SetIdentity();
}

qCEntityValueListeners* qCTkEntityCpntEnhancedStateFly::GetValueListeners(u32 valueId)
{
    // Only the glide count is served from this state; other ids go to the base.
    return valueId == kGlideCountValueId ? &m_vCountListeners : qCEntityCpntEnhancedState::GetValueListeners(valueId);
}

void qCTkEntityCpntEnhancedStateFly::PublishCount() const
{
    // Listeners get 0 when there is no manager to hold the count.
    TkPublish(m_vCountListeners, TkIntValue(m_pManager ? i32(m_pManager->m_uGlideCount) : 0));
}

// More than a query although it is const: it may reset the manager's flight count, and with
// settings present it publishes the count on every call, whatever the answer.
bool qCTkEntityCpntEnhancedStateFly::CanEnter() const
{
    const qCTkEntityCpntEnhancedStateFlySettings* settings = GetFlySettings();
    if (!settings)
        return false;
    // Being thrown by either bump state, or moved by the mistral, gives the flights back. The
    // reset comes before the count is published and compared, so it already holds for this
    // attempt.
    if (m_pManager && m_pController)
    {
        const qCEntityCpntEnhancedStateMachine* machine = m_pController->GetMainStateMachine();
        const qCEntityCpntEnhancedState* current = machine ? machine->GetCurrentState() : nullptr;
        if (TkIsStateOf(current, qCTkEntityCpntEnhancedStateBump::s_pMetaClass) ||
            TkIsStateOf(current, qCTkEntityCpntEnhancedStateSpinBump::s_pMetaClass) || m_pController->IsMistralMoving())
            m_pManager->m_uGlideCount = 0;
    }
    PublishCount();
    const u32 count = m_pManager ? m_pManager->m_uGlideCount : 0;
    // The count is the number of flights already begun. With a maximum of 2, counts 0 and 1 pass
    // and 2 is refused. Infinite flight lifts this limit only; the energy and height conditions
    // below still apply.
    const bool countAllowed =
        count <= u32(m_oMaxFlights.GetValue().GetInt() - 1) || (m_pController && m_pController->IsInfiniteFlight());
    // Entry asks for the action with TkActionPressed, while UpdateState keeps the glide going with
    // TkActionHeld. The tank must cover the whole entry charge, since OnActivate takes it at once.
    return qCEntityCpntEnhancedState::CanEnter() && TkActionPressed(m_pFlyAction) && m_pManager &&
           m_pManager->GetTankAmount() >= f32(settings->m_uEnergyCharge) && m_pPhysic &&
           TkHeightAboveGround(m_pEntity, m_pPhysic) > settings->m_fMinHeight && countAllowed;
}

void qCTkEntityCpntEnhancedStateFly::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    const qCTkEntityCpntEnhancedStateFlySettings* settings = GetFlySettings();
    if (!settings || !m_pEntity)
        return;
    const f32 t = TkSceneTime(m_pEntity);
    m_bFirstGlide = false;
    if (m_pPhysic && m_pPhysic->GetGround().m_fHeight > m_fGlideStartTime)
    {
        m_fGlideStartTime = t;
        m_bFirstGlide = true;
    }
    // A first glide starts with the picked speed, 2.0 by default, and loses it to glide gravity.
    // Any other starts right at the lowest speed, which is also the floor UpdateState clamps to.
    m_fVerticalSpeed = m_bFirstGlide ? m_oFirstFlightSpeed.GetFloat() : settings->m_fLowestGlideSpeed;
    // Both rotations start from the entity's own, so the character begins without a lean and
    // travel doesn't jump.
    m_qHeading = m_pEntity->GetRotation();
    m_qVisual = m_qHeading;
    m_fTurnRate = 0.0f;
    m_fGlideDuration = 0.0f;
    // UpdateState sets the height and position itself, so the physic's gravity, slope movement and
    // step down would work against it. OnDeactivate must switch the same three back on.
    if (m_pPhysic)
    {
        m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, false);
        m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_MoveAlongSlope, false);
        m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_StepDown, false);
    }
    if (m_pManager)
    {
        // This charge is paid by infinite flight as well; only the drain per second is waived for
        // it.
        m_pManager->ConsumeEnergy(f32(settings->m_uEnergyCharge));
        ++m_pManager->m_uGlideCount;
    }
    // Comes after the increment so that listeners receive the new count.
    PublishCount();
}

void qCTkEntityCpntEnhancedStateFly::OnDeactivate()
{
    // Switches all three on without regard to their state before the glide, so a switch that was
    // off earlier is on afterwards.
    if (m_pPhysic)
    {
        m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, true);
        m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_MoveAlongSlope, true);
        m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_StepDown, true);
    }
    qCEntityCpntEnhancedState::OnDeactivate();
}

// Returns 1 to end the glide and 0 to go on. The reasons to end are tested before energy is taken
// or the entity moved, so a last update changes neither.
i32 qCTkEntityCpntEnhancedStateFly::UpdateState(const qSTime& time)
{
    const qCTkEntityCpntEnhancedStateFlySettings* settings = GetFlySettings();
    if (!settings || !m_pEntity)
        return 1;
    const f32 dt = time.m_fElapsed;
    m_fGlideDuration += dt;
    // The duration restarts at each activation, so separate glides don't add up towards the
    // achievement.
    if (m_fGlideDuration >= kAchievementDuration)
        TkUnlockAchievement(m_pEntity, kGlideDurationAchievement);
    const bool infinite = m_pController && m_pController->IsInfiniteFlight();
    // With a rate of 30 and a step of 0.1 s this update needs 3 units, and a tank holding 2 ends
    // the glide. Infinite flight needs 0, so even an empty tank passes.
    const f32 drain = infinite ? 0.0f : dt * m_fDrainPerSecond;
    const f32 energy = m_pManager ? m_pManager->GetTankAmount() : 0.0f;
    const bool walkable = m_pPhysic && m_pPhysic->IsOnWalkableGround();
    // A wall stops the glide only once it no longer rises, so the upward part of a first glide can
    // go on along a wall.
    if (energy < drain || walkable || !TkActionHeld(m_pFlyAction) ||
        (m_fVerticalSpeed <= 0.0f && settings->m_bStopOnWall && TkFacesWall(m_pEntity, m_pPhysic, m_pController)))
        return 1;
    if (m_pManager)
    {
        m_pManager->ConsumeEnergy(drain);
        const auto* manager = static_cast<const qCTkEntityCpntAbilitiesManagerSettings*>(m_pManager->GetSettings());
        // Tested after the drain, so the component is activated on the very update that reaches
        // the mark. The flag limits this to one activation until the tank is seen above the mark
        // again.
        if (m_pManager->GetTankAmount() <= (manager ? manager->m_fMarkEnergy : 0.0f))
        {
            if (!m_bLowEnergy && m_pLowEnergyCpnt)
                m_pLowEnergyCpnt->Activate();
            m_bLowEnergy = true;
        }
        else
            m_bLowEnergy = false;
    }
    // Steering: the turn rate follows the input within the steer angle, else decays to none.
    const qCVec3 in = m_oMoveInput.GetValue().GetVec3();
    // The input's length scales the turning acceleration and the lean, so a half-pushed stick
    // gives half of each.
    const f32 inLength = std::sqrt(in.GetSquaredNorm());
    const f32 acceleration = m_oTurnAcceleration.GetFloat();
    const f32 maxRate = m_oMaxTurnRate.GetFloat();
    const qCVec3 forward = m_qHeading.Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    // Positive when the heading is ahead of the input's and negative when behind it. Facing +Z
    // with input along +X gives about -1.571.
    const f32 a = Wrap(Heading(forward) - Heading(in));
    // The rate moves against the sign of the difference: from 0, with -1.571, acceleration 1, full
    // input and a 0.5 s step, it becomes 0.5. Input almost straight behind lies past the default
    // limit of about 2.51, so it counts as no steering and the rate runs down, stopping at zero
    // from either side.
    if (inLength > 0.0f && std::fabs(a) < m_oMaxSteerAngle.GetFloat())
        m_fTurnRate = std::clamp(m_fTurnRate - acceleration * (a >= 0.0f ? 1.0f : -1.0f) * inLength * dt, -maxRate, maxRate);
    else if (m_fTurnRate > 0.0f)
        m_fTurnRate = std::max(0.0f, m_fTurnRate - acceleration * dt);
    else
        m_fTurnRate = std::min(0.0f, m_fTurnRate + acceleration * dt);
    qCQuaternion turn;
    turn.SetFromAxisAngle(dt * m_fTurnRate, qCVec3(0.0f, 1.0f, 0.0f));
    m_qHeading.SetProduct(turn, m_qHeading);
    // The heading is multiplied on every update, so it is normalized to keep rounding errors from
    // building up.
    m_qHeading.Normalize();
    m_pEntity->SetRotation(m_qHeading);
    // Banking into the turn: the visible character leans about the input crossed with up.
    qCQuaternion inverse(-m_qHeading.m_fX, -m_qHeading.m_fY, -m_qHeading.m_fZ, m_qHeading.m_fW);
    // The cross product gives a sideways axis, square to both up and the input, about which the
    // character tips.
    const qCVec3 up = m_qHeading.Rotate(qCVec3(0.0f, 1.0f, 0.0f));
    const qCVec3 w = inverse.Rotate(up.Cross(in));
    // Full input leans by the whole m_fMaxBankAngle. Without input the angle is 0 and the bank is
    // the identity, so the target is the plain heading and the character levels out.
    const f32 angle = inLength * settings->m_fMaxBankAngle;
    const f32 sine = std::sin(angle * 0.5f);
    const qCQuaternion bank(w.m_fX * sine, w.m_fY * sine, w.m_fZ * sine, std::cos(angle * 0.5f));
    qCQuaternion target;
    target.SetProduct(bank, m_qHeading);
    // Slerp writes its result into m_qVisual, so the starting rotation is passed as a copy.
    const qCQuaternion visual = m_qVisual;
    // Covers a share of the remaining way: with a rate of 4 and a step of 0.02 s it is 0.08, so
    // the lean builds up gradually and trails the heading.
    qCQuaternion::Slerp(m_qVisual, visual, target, dt * settings->m_fOrientationFollowRate);
    if (m_pController)
    {
        qCQuaternion relative;
        // The entity already carries the heading, so that part is taken out and the controller
        // gets only the difference. Passing m_qVisual itself would apply the heading twice.
        relative.SetProduct(m_qVisual, inverse);
        m_pController->SetVisualRotation(relative);
    }
    // Sinking down to the floor speed, then forward along the fly axis.
    // An endless glide holds its height; the arrow keys raise or lower it for this step only.
    if (infinite)
        m_fVerticalSpeed = 0.0f;
    // The lowest speed is a floor. With a gravity of -4, a floor of -1 and steps of 0.25 s, a
    // start at 2 goes to 1, 0 and -1 and then stays there.
    m_fVerticalSpeed = std::max(m_fVerticalSpeed + dt * settings->m_fGlideGravity, settings->m_fLowestGlideSpeed);
    // A local copy, so the fixed key speeds below never reach m_fVerticalSpeed or the physic.
    f32 speed = m_fVerticalSpeed;
    // The keys are read only in infinite flight and only if input services exist. Up wins when
    // both are held.
    if (const qIInputServices* keys = infinite ? GetInputServices() : nullptr)
    {
        if (keys->GetKeyFlags(qSInputKeyCode::Up) & qSInputKeyState::kDown)
            speed = 10.0f;
        else if (keys->GetKeyFlags(qSInputKeyCode::Down) & qSInputKeyState::kDown)
            speed = -10.0f;
    }
    // Taken from the visual rotation updated above, so the path bends a little later than the
    // heading turns. Only the ground components are used; height comes from speed alone, so a
    // direction that points up or down shortens the forward travel.
    const qCVec3 direction = TravelDirection();
    m_pEntity->SetPosition(m_pEntity->GetPosition() + qCVec3(direction.m_fX * settings->m_fForwardSpeed * dt,
                                                             speed * dt,
                                                             direction.m_fZ * settings->m_fForwardSpeed * dt),
                           "");
    if (m_pPhysic)
    {
        const auto* physic = m_pPhysic->GetPhysicSettings();
        // Keeps the physic's own vertical speed in step with the glide while its gravity is off,
        // and never below its fall limit. The constant stands in when the physic has no settings.
        m_pPhysic->m_fVerticalSpeed = std::max(m_fVerticalSpeed, physic ? physic->m_fMaxFallSpeed : -54.17f);
    }
    return 0;
}

qCVec3 qCTkEntityCpntEnhancedStateFly::TravelDirection() const
{
    const qCTkEntityCpntEnhancedStateFlySettings* settings = GetFlySettings();
    qCVec3 axis = settings ? settings->m_v3FlyAxis : qCVec3(0.0f, 1.0f, 0.0f);
    // Makes the axis unit length so that m_fForwardSpeed alone sets the pace: (0, 3, 4) becomes
    // (0, 0.6, 0.8). A nearly zero axis is left as it is, which avoids dividing by almost nothing
    // and gives next to no forward travel.
    if (axis.GetSquaredNorm() > 3e-6f)
        axis = axis * (1.0f / std::sqrt(axis.GetSquaredNorm()));
    return m_qVisual.Rotate(axis);
}

void qCTkEntityCpntEnhancedStateFly::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    // The base draws first, even when this state's own lines are turned off in the settings.
    qCEntityCpntEnhancedState::DebugDraw(renderer, params);
    const qCTkEntityCpntEnhancedStateFlySettings* settings = GetFlySettings();
    if (!renderer || !m_pEntity || !settings || !settings->m_bDebugDraw)
        return;
    const qCVec3 p = m_pEntity->GetPosition();
    const qCVec3 travel = TravelDirection();
    // Red is the travel direction, green its opposite and blue the heading. The angle between red
    // and blue shows how far travel differs from the heading.
    const qCVec3 segments[3][2] = {{p, p + travel * 2.0f},
                                   {p, p - travel * 2.0f},
                                   {p, p + m_qHeading.Rotate(qCVec3(0.0f, 0.0f, 1.0f)) * 2.0f}};
    const qCColor colours[3] = {qCColor(1.0f, 0.0f, 0.0f, 1.0f), qCColor(0.0f, 1.0f, 0.0f, 1.0f),
                                qCColor(0.0f, 0.0f, 1.0f, 1.0f)};
    for (u32 i = 0; i < 3; ++i)
    {
        qSImDrawParams draw = qSImDrawParams::GetDefault();
        draw.m_oColor = colours[i];
        qSImPointView points;
        points.m_uCount = 2;
        // Passes a pointer into the local array, which outlives the draw call below.
        points.m_pPoints = segments[i];
        renderer->DrawLineStrip(points, draw);
    }
}
