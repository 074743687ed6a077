/*
 * Throws the player off a bumper in one of two ways, chosen by IsTargeted. A targeted bump starts
 * at the bumper's origin and follows a closed-form parabola covering a given displacement in a
 * given time; a free bump starts where the player stands and is integrated until it stops rising.
 * OnActivate computes the launch velocity, places the entity and switches the physic's own
 * movement off, UpdateState then writes the position itself, and OnDeactivate switches the
 * movement back on. A free bump can finish with a hold in the air, or pass its vertical speed to
 * the physic.
 */
#include "game/player/states/TkBumpState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/gameplay/LookAt.h"
#include "entity/gameplay/SimpleMove.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkLadybugController.h"
#include "game/player/TkSceneSlots.h"
#include "game/player/states/TkStateSupport.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillBumpSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enhanced State - Bump"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnhancedStateBumpSettings::kVersionMajor,
                          qCTkEntityCpntEnhancedStateBumpSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// The level in which bumpers do not throw.
constexpr u32 kNoBumpLevel = 0;
} // namespace

// The settings class cannot be copied, while the runtime state registers without that option.
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateBumpSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillBumpSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateBump, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCTkEntityCpntEnhancedStateBumpSettings::qCTkEntityCpntEnhancedStateBumpSettings()
    : m_oGravityValue(this, qCEntityValueUnion(-9.81f), true)
    , m_oOriginValue(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true)
    , m_oTargetedValue(this, qCEntityValueUnion(false), true)
    , m_oSkipBumperCameraValue(this, qCEntityValueUnion(false), true)
    , m_oDisplacementValue(this, qCEntityValueUnion(qCVec3(0.0f, 1.0f, 0.0f)), true)
    , m_oDurationValue(this, qCEntityValueUnion(1.0f), true)
    , m_oApexHeightValue(this, qCEntityValueUnion(2.0f), true)
    , m_oHorizontalVelocityValue(this, qCEntityValueUnion(qCVec3(1.0f, 0.0f, 1.0f)), true)
{
    // Each picker needs its owner and the settings class it may point at; LoadResources sets the
    // owners again after loading.
    m_oCharacterPhysicPicker.m_pOwner = this;
    m_oCharacterPhysicPicker.m_pRequiredClass = qCTkEntityCpntCharacterPhysicSettings::s_pMetaClass;
    m_oSimpleMovePicker.m_pOwner = this;
    m_oSimpleMovePicker.m_pRequiredClass = qCEntityCpntSimpleMoveSettings::s_pMetaClass;
    m_oLookAtPicker.m_pOwner = this;
    m_oLookAtPicker.m_pRequiredClass = qCEntityCpntLookAtSettings::s_pMetaClass;
    m_oStateMachinePicker.m_pOwner = this;
    m_oStateMachinePicker.m_pRequiredClass = qCEntityCpntEnhancedStateMachineSettings::s_pMetaClass;
}

bool qCTkEntityCpntEnhancedStateBumpSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s))
        return false;
    // Each field below is read only from the version that introduced it, in stored order; a field
    // the data lacks keeps its present value. Version 4, for example, holds the physic picker,
    // gravity, the retired value, origin and displacement, so duration and all that follows stay
    // at their defaults on a new object.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oCharacterPhysicPicker, "") || !s.SerializeObject(m_oGravityValue, ""))
        return false;
    // Versions up to 4 kept one more value that nothing reads any more.
    qCEntityCpntValuePicker retired;
    if (v <= 4 && !s.SerializeObject(retired, ""))
        return false;
    return (v < 3 || s.SerializeObject(m_oOriginValue, "")) && (v < 4 || s.SerializeObject(m_oDisplacementValue, "")) &&
           (v < 5 || s.SerializeObject(m_oDurationValue, "")) &&
           (v < 6 || (s.SerializeObject(m_oApexHeightValue, "") && s.SerializeObject(m_oHorizontalVelocityValue, "") &&
                      s.SerializeObject(m_oTargetedValue, ""))) &&
           (v < 7 || s.SerializeObject(m_oSimpleMovePicker, "")) && (v < 8 || s.SerializeObject(m_oLookAtPicker, "")) &&
           (v < 9 || s.SerializeFloat(m_fHoldTime, "")) &&
           (v < 10 || (s.SerializeInt(m_iTargetedStateIndex, "") && s.SerializeObject(m_oStateMachinePicker, ""))) &&
           (v < 11 || s.SerializeObject(m_oSkipBumperCameraValue, ""));
}

const qIMetaClass* qCTkEntityCpntEnhancedStateBumpSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateBump::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateBumpSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    for (qCEntityCpntPicker* picker : {&m_oCharacterPhysicPicker, &m_oSimpleMovePicker, &m_oLookAtPicker, &m_oStateMachinePicker})
        picker->m_pOwner = this;
    // This list must stay the same as the one in UnloadResources, so that each acquired value is
    // released once.
    for (qCEntityCpntValuePicker* value : {&m_oGravityValue, &m_oOriginValue, &m_oTargetedValue, &m_oSkipBumperCameraValue,
                                           &m_oDisplacementValue, &m_oDurationValue, &m_oApexHeightValue,
                                           &m_oHorizontalVelocityValue})
        value->AcquireValueResources();
}

void qCTkEntityCpntEnhancedStateBumpSettings::UnloadResources()
{
    // Releases the values before the base class unloads, the reverse of the loading order.
    for (qCEntityCpntValuePicker* value : {&m_oGravityValue, &m_oOriginValue, &m_oTargetedValue, &m_oSkipBumperCameraValue,
                                           &m_oDisplacementValue, &m_oDurationValue, &m_oApexHeightValue,
                                           &m_oHorizontalVelocityValue})
        value->ReleaseValueResources();
    qCEntityCpntEnhancedStateSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntEnhancedStateBump::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateBumpSettings* settings = GetBumpSettings();
    if (!settings || !m_pEntity)
        return;
    // Each of the four links may come back null, and the later code tests each one before using
    // it.
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(
        settings->m_oCharacterPhysicPicker.PickOfType(m_pEntity, qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_pSimpleMove = static_cast<qCEntityCpntSimpleMove*>(
        settings->m_oSimpleMovePicker.PickOfType(m_pEntity, qCEntityCpntSimpleMove::s_pMetaClass));
    m_pLookAt = static_cast<qCEntityCpntLookAt*>(settings->m_oLookAtPicker.PickOfType(m_pEntity, qCEntityCpntLookAt::s_pMetaClass));
    m_pStateMachine = static_cast<qCEntityCpntEnhancedStateMachine*>(
        settings->m_oStateMachinePicker.PickOfType(m_pEntity, qCEntityCpntEnhancedStateMachine::s_pMetaClass));
    // The runtime values are bound to this entity here and read only when a bump starts or logs,
    // so OnActivate sees what the bumper supplies at that moment.
    m_oGravity.Bind(m_pEntity, settings->m_oGravityValue);
    m_oOrigin.Bind(m_pEntity, settings->m_oOriginValue);
    m_oTargeted.Bind(m_pEntity, settings->m_oTargetedValue);
    m_oSkipCamera.Bind(m_pEntity, settings->m_oSkipBumperCameraValue);
    m_oDisplacement.Bind(m_pEntity, settings->m_oDisplacementValue);
    m_oDuration.Bind(m_pEntity, settings->m_oDurationValue);
    m_oApexHeight.Bind(m_pEntity, settings->m_oApexHeightValue);
    m_oHorizontalVelocity.Bind(m_pEntity, settings->m_oHorizontalVelocityValue);
    if (!m_pWorldState)
        m_pWorldState = TkFindWorldState(m_pEntity);
}

void qCTkEntityCpntEnhancedStateBump::UnresolveLinks()
{
    m_pPhysic = nullptr;
    m_pSimpleMove = nullptr;
    m_pLookAt = nullptr;
    m_pStateMachine = nullptr;
    // Holds the same eight values that ResolveLinks binds; a value added there has to be unbound
    // here as well.
    for (qCEntityCpntValuePickerRt* value : {&m_oGravity, &m_oOrigin, &m_oTargeted, &m_oSkipCamera, &m_oDisplacement,
                                             &m_oDuration, &m_oApexHeight, &m_oHorizontalVelocity})
        value->Unbind();
    qCEntityCpntEnhancedState::UnresolveLinks();
}

void qCTkEntityCpntEnhancedStateBump::BindPersistentData()
{
    qCEntityCpntEnhancedState::BindPersistentData();
    const qCVec3 zero(0.0f, 0.0f, 0.0f);
    m_v3LaunchVelocity = m_v3StartPosition = m_v3Velocity = m_v3Position = m_v3Acceleration = zero;
    m_fFlightDuration = m_fStartTime = m_fElapsed = m_fHoldTimeLeft = 0.0f;
    m_bHold = false;
    m_uUpdateCount = 0;
}

void qCTkEntityCpntEnhancedStateBump::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    const qCTkEntityCpntEnhancedStateBumpSettings* settings = GetBumpSettings();
    if (!settings || !m_pEntity)
        return;
    m_bHold = false;
    // Gravity is held at -0.1 or stronger: a value of 0 or 3 becomes -0.1, while -9.81 passes
    // unchanged. Both launch formulas depend on a downward pull, and without it a free bump would
    // never reach a top.
    const f32 g = std::min(m_oGravity.GetFloat(), -0.1f);
    const qCVec3 p = m_pEntity->GetPosition();
    const qCVec3 origin = m_oOrigin.GetValue().GetVec3();
    m_fStartTime = TkSceneTime(m_pEntity);
    i32 row = GetFlagIndex();
    qCVec3 position = p;
    if (IsTargeted())
    {
        const f32 t = m_oDuration.GetFloat();
        const qCVec3 d = m_oDisplacement.GetValue().GetVec3();
        // A flight of no time (or a broken one) stays on the launch point and ends at once.
        const bool flies = t > 0.0f && std::isfinite(t);
        // Solves d = v * t + g * t * t / 2 for v. With d = (4, 1, 0), t = 1 and g = -9.81 the
        // launch velocity is (4, 5.905, 0), and after one second the height is 5.905 - 4.905 = 1.
        m_v3LaunchVelocity = flies ? qCVec3(d.m_fX / t, (d.m_fY - g * t * t * 0.5f) / t, d.m_fZ / t)
                                   : qCVec3(0.0f, 0.0f, 0.0f);
        m_v3StartPosition = origin;
        m_fFlightDuration = flies ? t : 0.0f;
        if (m_pSimpleMove)
            m_pSimpleMove->Deactivate();
        // A targeted bump takes its permitted transitions from another row of the matrix than the
        // state's own flag index.
        row = settings->m_iTargetedStateIndex;
        position = origin;
    }
    else
    {
        // The apex is measured from the bumper's origin, so height already gained is subtracted.
        // With an apex of 2 and the player 0.5 above the origin, 1.5 remains.
        const f32 h = m_oApexHeight.GetFloat() - (p.m_fY - origin.m_fY);
        const qCVec3 horizontal = m_oHorizontalVelocity.GetValue().GetVec3();
        // The vertical speed is the one that gravity uses up over h: for h = 1.5 and g = -9.81 it
        // is sqrt(29.43), about 5.42. A player already above the apex gives a negative h, which is
        // clamped to 0 to keep the square root valid, and the bump starts with no upward speed.
        m_v3LaunchVelocity = qCVec3(horizontal.m_fX, std::sqrt(-2.0f * g * std::max(h, 0.0f)), horizontal.m_fZ);
        m_v3StartPosition = p;
        if (m_pLookAt)
            m_pLookAt->Deactivate();
    }
    m_v3Velocity = m_v3LaunchVelocity;
    m_v3Position = m_v3StartPosition;
    // UpdateState moves the entity once before it tests for the end, so a flight of no time needs
    // zero acceleration as well as zero velocity to stay on the origin.
    m_v3Acceleration = qCVec3(0.0f, IsTargeted() && m_fFlightDuration <= 0.0f ? 0.0f : g, 0.0f);
    if (m_pStateMachine)
        if (const auto* machine = static_cast<const qCEntityCpntEnhancedStateMachineSettings*>(m_pStateMachine->GetSettings()))
            m_uAllowedMask = machine->m_oMatrix.GetMask(row);
    m_pEntity->SetPosition(position, "");
    // Gives the first active physic the new position as its last one, so that the jump to the
    // origin in a targeted bump does not remain as a difference between the two.
    for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
        if (cpnt->IsActive() && cpnt->GetMetaClass()->IsKindOf(qCTkEntityCpntCharacterPhysic::s_pMetaClass))
        {
            static_cast<qCTkEntityCpntCharacterPhysic*>(cpnt)->SetLastPosition(position);
            break;
        }
    // From here the state alone moves the character; OnDeactivate must turn the switches on again.
    if (m_pPhysic)
        m_pPhysic->SetMovementSwitches(false);
    m_uUpdateCount = 0;
    m_fElapsed = 0.0f;
    // A companion close by stays on the player through the bump.
    const qCTkEntityCpntCharacterController* player = qSTkSceneSlots::GetPlayer(m_pEntity->GetScene());
    // A null player gives a null companion and so a null companionEntity, which is what protects
    // the player access in the condition below.
    qCTkEntityCpntLadybugController* companion = player ? player->GetCompanion() : nullptr;
    const qCEntity* companionEntity = companion ? companion->GetEntity() : nullptr;
    if (companionEntity && player->GetEntity() && companion->GetCompanionSettings() &&
        companionEntity->GetPosition().IsNear(player->GetEntity()->GetPosition(), companion->GetCompanionSettings()->m_fBumpAttachRadius))
        companion->m_bStayAttached = true;
}

void qCTkEntityCpntEnhancedStateBump::OnDeactivate()
{
    if (m_pPhysic)
        m_pPhysic->SetMovementSwitches(true);
    // Clears the flag whether or not this bump had set it, and looks the companion up anew instead
    // of keeping a pointer from the launch.
    if (qCTkEntityCpntLadybugController* companion = qCTkEntityCpntLadybugController::FindPlayerCompanion(m_pEntity))
        companion->m_bStayAttached = false;
    qCEntityCpntEnhancedState::OnDeactivate();
}

i32 qCTkEntityCpntEnhancedStateBump::UpdateState(const qSTime& time)
{
    const qCTkEntityCpntEnhancedStateBumpSettings* settings = GetBumpSettings();
    // Tested before the hold as well, so a hold also ends at once when the level is kNoBumpLevel.
    if (!settings || !m_pEntity || (m_pWorldState && m_pWorldState->GetLevel() == kNoBumpLevel))
        return 1;
    const f32 dt = time.m_fElapsed;
    if (m_bHold)
    {
        // The time is tested before it is reduced, so the hold ends on the update after it runs
        // out: 0.1 with frames of 0.05 waits for two updates and ends on the third. Nothing moves
        // the entity here, and the vertical speed is not passed on.
        if (m_fHoldTimeLeft > 0.0f)
        {
            m_fHoldTimeLeft -= dt;
            return 0;
        }
        return 1;
    }
    const bool flatCeiling =
        m_pPhysic && m_pPhysic->GetCeiling().m_oCurrent.m_bFound && m_pPhysic->GetCeiling().m_oCurrent.m_bFlag;
    bool contact = flatCeiling;
    // The player normally leaves from the ground, so ground contact is ignored for the first
    // kGroundBlindUpdates updates; otherwise the launch surface itself could end the bump. A flat
    // ceiling counts from the first update.
    if (m_uUpdateCount < kGroundBlindUpdates)
        ++m_uUpdateCount;
    else
        contact = contact || (m_pPhysic && m_pPhysic->HasGroundContact());
    if (IsTargeted())
    {
        m_fElapsed += dt;
        const f32 s = m_fElapsed;
        // The position is worked out from the start point and the total elapsed time, so no error
        // builds up between frames, and anything else that moved the entity is overwritten.
        m_v3Position = m_v3StartPosition + m_v3LaunchVelocity * s + m_v3Acceleration * (s * s * 0.5f);
        m_pEntity->SetPosition(m_v3Position, "");
        // The contact was read before this frame's move, so the frame that ends the bump still
        // moves the player.
        return !contact && TkSceneTime(m_pEntity) < m_fStartTime + m_fFlightDuration ? 0 : 1;
    }
    // Unlike the targeted flight, this continues from where the entity is now, so a position
    // changed by other code is kept.
    m_v3Position = m_pEntity->GetPosition();
    // Velocity is updated before position, which makes the path fall short of the exact curve by
    // an amount that grows with the step. Cutting the frame into pieces of at most kSubStep limits
    // that loss of height at low frame rates; a frame of 2.5 steps runs two full ones and a half
    // one.
    for (f32 remaining = dt; remaining > 0.0f; remaining -= kSubStep)
    {
        const f32 h = std::min(remaining, kSubStep);
        m_v3Velocity = m_v3Velocity + m_v3Acceleration * h;
        m_v3Position = m_v3Position + m_v3Velocity * h;
    }
    m_pEntity->SetPosition(m_v3Position, "");
    // Past this line the bump has either touched something or stopped rising.
    if (!contact && m_v3Velocity.m_fY > 0.0f)
        return 0;
    // A log mark of each free bump's top, above the bumper's bump point (the bump run test reads it).
    if (!contact)
        qLogInfo("Bump state: free bump at its apex, %.2f m above the bump point",
                 double(m_v3Position.m_fY - m_oOrigin.GetValue().GetVec3().m_fY));
    // A contact leads to the hold just as the apex does; the first update of the hold comes on the
    // next frame.
    if (settings->m_fHoldTime > 0.0f)
    {
        m_fHoldTimeLeft = settings->m_fHoldTime;
        m_bHold = true;
        return 0;
    }
    if (m_pPhysic)
    {
        const auto* physic = m_pPhysic->GetPhysicSettings();
        // Only a free bump without a hold gets here. The physic takes over at the present vertical
        // speed, so the fall continues smoothly; the max limits downward speed only, turning -60
        // into -54.17 when there are no physic settings.
        m_pPhysic->m_fVerticalSpeed = std::max(m_v3Velocity.m_fY, physic ? physic->m_fMaxFallSpeed : -54.17f);
    }
    return 1;
}
