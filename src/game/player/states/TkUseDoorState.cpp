/*
 * Runs the walk through a door as a small machine in UpdateState, with m_pDoor, m_bTeleported and
 * m_bFadeShown as its memory. A door comes in through SetDoor, CanEnter takes or drops it, and
 * OnActivate tells it that the use has started. Each update heads for one target, the held door's
 * point before the teleport and the partner's exit point after it. EndUseAt closes a use from
 * inside the update, while LeaveDoor serves OnDeactivate and a door that leaves the scene. Both
 * call DropDoor after their last call on the door, since it clears the pointer.
 */
#include "game/player/states/TkUseDoorState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/level_mechanics/TkTeleportDoor.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkLadybugController.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillUseDoorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enhanced State - UseDoor"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntEnhancedStateUseDoorSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// The fade's time when no door says it.
constexpr f32 kDefaultFadeTime = 0.5f;
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateUseDoorSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillUseDoorSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateUseDoor, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

bool qCTkEntityCpntEnhancedStateUseDoorSettings::Serialize(qISerializer& s)
{
    // Data stored at minor version 0 has no speed; m_fSpeed then keeps the value it had, 4 by
    // default.
    return qCEntityCpntEnhancedStateSettings::Serialize(s) &&
           (StoredMinor(s, *s_pMetaClass) < 1 || s.SerializeFloat(m_fSpeed, ""));
}

const qIMetaClass* qCTkEntityCpntEnhancedStateUseDoorSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateUseDoor::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntEnhancedStateUseDoor::~qCTkEntityCpntEnhancedStateUseDoor()
{
    // The door entity's listener list points at this object, so the entry has to go before the
    // object does.
    DropDoor();
}

void qCTkEntityCpntEnhancedStateUseDoor::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    m_pController = m_pEntity ? static_cast<qCTkEntityCpntCharacterController*>(
                                    m_pEntity->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass))
                              : nullptr;
}

void qCTkEntityCpntEnhancedStateUseDoor::UnresolveLinks()
{
    m_pController = nullptr;
    qCEntityCpntEnhancedState::UnresolveLinks();
}

void qCTkEntityCpntEnhancedStateUseDoor::BindPersistentData()
{
    qCEntityCpntEnhancedState::BindPersistentData();
    m_bTeleported = false;
}

void qCTkEntityCpntEnhancedStateUseDoor::UnbindPersistentData()
{
    DropDoor();
    qCEntityCpntEnhancedState::UnbindPersistentData();
}

void qCTkEntityCpntEnhancedStateUseDoor::SetDoor(qCTkEntityCpntTeleportDoorController* door)
{
    // A door without an entity is refused as well, because the watch set below hangs on the
    // entity's own listener list.
    if (m_pDoor || !door || !door->GetEntity())
        return;
    m_pDoor = door;
    door->GetEntity()->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntEnhancedStateUseDoor::OnDoorGone>(this);
}

void qCTkEntityCpntEnhancedStateUseDoor::DropDoor()
{
    if (m_pDoor && m_pDoor->GetEntity())
        m_pDoor->GetEntity()->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntEnhancedStateUseDoor::OnDoorGone>(this);
    m_pDoor = nullptr;
}

void qCTkEntityCpntEnhancedStateUseDoor::OnDoorGone(qCEntity* entity)
{
    // The door goes with its entity (left-scene also comes on destruction, while its components
    // still live): the player steps out at its exit point, the far side is told, the state ends.
    if (m_pDoor && m_pDoor->GetEntity() == entity)
        LeaveDoor();
}

// Reads the exit point from the door, so the move comes before the drop. After EndUseAt no door is
// left, and the call from OnDeactivate leaves the player where it stands.
void qCTkEntityCpntEnhancedStateUseDoor::LeaveDoor()
{
    if (!m_pDoor)
        return;
    if (m_pEntity)
        m_pEntity->SetPosition(m_pDoor->GetWorldExitPoint(), "");
    m_pDoor->OnArrived();
    DropDoor();
}

// Needs m_pEntity and m_pDoor, which UpdateState has checked. The fade time comes by value because
// the door is already dropped when the fade is taken down. With door and fade both cleared here,
// the later OnDeactivate has neither to deal with.
void qCTkEntityCpntEnhancedStateUseDoor::EndUseAt(const qCVec3& at, f32 fadeTime)
{
    m_pEntity->SetPosition(at, "");
    m_pDoor->OnArrived();
    DropDoor();
    if (m_bFadeShown)
        HideFade(fadeTime, 0.0f);
}

bool qCTkEntityCpntEnhancedStateUseDoor::CanEnter() const
{
    // An entity without a character controller passes the ground test. Despite the const, a
    // refusal changes the state: the offer is gone for the next call.
    if (qCEntityCpntEnhancedState::CanEnter() && m_pDoor &&
        (!m_pController || m_pController->IsOnWalkableGround()))
        return true;
    // An offer that cannot be taken now is dropped: the door offers itself again.
    const_cast<qCTkEntityCpntEnhancedStateUseDoor*>(this)->DropDoor();
    return false;
}

qCTkGameScene* qCTkEntityCpntEnhancedStateUseDoor::GetTkScene() const
{
    return m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
}

void qCTkEntityCpntEnhancedStateUseDoor::ShowFade(f32 fadeTime)
{
    if (qCTkGameScene* scene = GetTkScene())
        scene->GetScreenFade().Show(fadeTime);
    // Set even when no scene was found, so the steps of UpdateState that wait on the flag run the
    // same way without a screen to darken.
    m_bFadeShown = true;
}

void qCTkEntityCpntEnhancedStateUseDoor::HideFade(f32 fadeTime, f32 hold)
{
    if (qCTkGameScene* scene = GetTkScene())
        scene->GetScreenFade().Hide(fadeTime, hold);
    m_bFadeShown = false;
}

void qCTkEntityCpntEnhancedStateUseDoor::SetCompanionForcedAttach(bool on)
{
    if (qCTkEntityCpntLadybugController* companion = m_pController ? m_pController->GetCompanion() : nullptr)
        companion->m_bForcedAttach = on;
}

void qCTkEntityCpntEnhancedStateUseDoor::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    if (m_pDoor)
        m_pDoor->OnUseStarted();
    SetCompanionForcedAttach(true);
}

void qCTkEntityCpntEnhancedStateUseDoor::OnDeactivate()
{
    if (m_bFadeShown)
    {
        // The fade time is read before LeaveDoor drops the door; the default stands in when the
        // door is already gone.
        const qCTkEntityCpntTeleportDoorControllerSettings* door = m_pDoor ? m_pDoor->GetDoorSettings() : nullptr;
        HideFade(door ? door->m_fFadeTime : kDefaultFadeTime, 0.5f);
    }
    // Interrupted, or ended at a door that does not teleport.
    LeaveDoor();
    SetCompanionForcedAttach(false);
    qCEntityCpntEnhancedState::OnDeactivate();
}

i32 qCTkEntityCpntEnhancedStateUseDoor::UpdateState(const qSTime& time)
{
    const qCTkEntityCpntEnhancedStateUseDoorSettings* settings = GetUseDoorSettings();
    const qCTkEntityCpntTeleportDoorControllerSettings* door = m_pDoor ? m_pDoor->GetDoorSettings() : nullptr;
    if (!m_pDoor || !door || !settings || !m_pEntity)
        return 1;
    const f32 dt = time.m_fElapsed;
    const f32 now = time.m_fTotal;
    const f32 speed = settings->m_fSpeed;
    qCTkEntityCpntTeleportDoorController* partner = m_pDoor->GetPartner();
    const qCVec3 pos = m_pEntity->GetPosition();
    // A partner gone after the teleport leaves nothing to walk to: the walk out ends here.
    const qCVec3 target = m_bTeleported ? (partner ? partner->GetWorldExitPoint() : pos) : m_pDoor->GetWorldDoorPoint();
    qCVec3 dir = target - pos;
    const f32 distance = std::sqrt(dir.Dot(dir));
    // At distance 0 this avoids a division by zero and leaves dir zero, which the test below sends
    // to its else branch.
    if (distance > 0.0f)
        dir = dir * (1.0f / distance);
    qCQuaternion facing(0.0f, 0.0f, 0.0f, 1.0f);
    const qCVec3 flat(dir.m_fX, 0.0f, dir.m_fZ);
    // For a dir of length 1 this holds once its level part is longer than about 0.0017, the root
    // of 3e-6. With a target straight above or below there is no heading to take, so the present
    // rotation stays. Teleport below uses facing too.
    if (flat.Dot(flat) > 3e-6f)
    {
        facing.SetLookRotation(flat, qCVec3(0.0f, 1.0f, 0.0f));
        m_pEntity->SetRotation(facing);
    }
    else
        facing = m_pEntity->GetRotation();
    qCTkGameScene* scene = GetTkScene();
    const bool sectorsReady = !scene || scene->AreSectorsReady();
    // Arrival means that this frame's step would pass the target. At speed 4 and 0.02 s the step
    // is 0.08: from 0.1 away the player walks on, from 0.05 away it has arrived.
    if (!(dt * speed > distance))
    {
        if (door->m_bFade)
        {
            // The fade starts early enough to be complete at the door: with a fade time of 0.5 and
            // speed 4 it begins (0.5 + 0.1) * 4 = 2.4 units away, leaving 0.1 s to spare.
            if (!m_bTeleported && !m_bFadeShown && (door->m_fFadeTime + 0.1f) * speed >= distance)
                ShowFade(door->m_fFadeTime);
            else if (m_bTeleported && m_bFadeShown && now - m_fTeleportTime > door->m_fFadeInDelay &&
                     (sectorsReady || now - m_fTeleportTime > kMaxWorldWait))
                HideFade(door->m_fFadeTime, 0.0f);
        }
        // The fade may have been taken down just above, and then the walk out starts in this same
        // frame.
        if (m_bTeleported && (m_bFadeShown || (!sectorsReady && now - m_fTeleportTime <= kMaxWorldWait)))
            return 0;
        m_pEntity->SetPosition(pos + dir * (dt * speed), "");
        return 0;
    }
    if (m_bTeleported)
    {
        // The walk out is done.
        m_bTeleported = false;
        EndUseAt(target, door->m_fFadeTime);
        return 1;
    }
    // At the door. A teleporting door whose partner has left the scene cannot send the player
    // anywhere: the use ends at this door's point, and the fade, if shown, is taken down.
    if (!door->m_bNoTeleport && !partner)
    {
        EndUseAt(m_pDoor->GetWorldDoorPoint(), door->m_fFadeTime);
        return 1;
    }
    const bool teleports = !door->m_bNoTeleport;
    if (teleports)
    {
        // m_pDoor remains the door walked into; the flag alone switches the target to the partner,
        // and the next update begins the walk out.
        m_bTeleported = true;
        m_pEntity->Teleport(partner->GetWorldDoorPoint(), facing);
        // A log mark of the passage (the door and adventure run tests wait on it).
        qLogInfo("Player: through the door to (%.2f, %.2f, %.2f)", double(partner->GetWorldDoorPoint().m_fX),
                 double(partner->GetWorldDoorPoint().m_fY), double(partner->GetWorldDoorPoint().m_fZ));
        if (door->m_bFade)
        {
            // The exit direction is relative to the partner's entity, so that entity's rotation
            // turns it into a world direction.
            const qCVec3 arrival = partner->GetEntity()->GetRotation().Rotate(partner->GetExitDirection());
            if (scene)
                scene->RequestCameraReset(arrival);
            m_fTeleportTime = now;
        }
    }
    // A door that does not teleport gets this call too. It then returns 1 with m_pDoor not yet
    // dropped by this state, leaving the step to the exit point and any fade to OnDeactivate.
    m_pDoor->OnTeleported();
    return teleports ? 0 : 1;
}
