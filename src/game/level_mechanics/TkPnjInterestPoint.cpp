/*
 * Seats a group of villagers on the spots of an interest point, has them play their animations
 * together and lets them go. A caller asks CanAccept and then Place, which fills the spots in four
 * passes and returns those left over. From there PostUpdate drives the states: Arriving until
 * every occupant stands on its spot, Acting while they play, CoolingDown, then Free again.
 * m_vpOccupants runs parallel to the settings' spots, with null for an empty one. AssignToSpot and
 * Release are a pair: the first adds a gravity hold and a despawn listener, the second takes both
 * back.
 */
#include "game/level_mechanics/TkPnjInterestPoint.h"

#include "entity/Entity.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/combat/TkPathCommon.h"
#include "game/level_mechanics/TkPnjController.h"
#include "game/player/TkCharacterAnimator.h"
#include "game/player/states/TkPlayAnimState.h"
#include "kernel/system/Log.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillPnjSpot(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklin Pnj Spot"_qs);
    metaClass->SetVersion(1, qCTkPnjSpot::kVersionMinor);
}
void FillInterestPointSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Pnj Interest Point"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntPnjInterestPointSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

bool SerializeSpotVec3(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") && s.SerializeFloat(v.m_fZ, "");
}

// The play-animation state of a machine, if it has one.
qCTkEntityCpntEnhancedStatePlayAnim* PlayAnimStateOf(const qCEntityCpntEnhancedStateMachine* machine)
{
    if (!machine)
        return nullptr;
    // The first state of the class or of a derived one wins; any further ones are ignored.
    for (qCEntityCpntEnhancedState* state : machine->GetStates())
        if (state && state->GetMetaClass()->IsKindOf(qCTkEntityCpntEnhancedStatePlayAnim::s_pMetaClass))
            return static_cast<qCTkEntityCpntEnhancedStatePlayAnim*>(state);
    return nullptr;
}

bool IsPlayAnim(const qCEntityCpntEnhancedState* state)
{
    return state && state->GetMetaClass()->IsKindOf(qCTkEntityCpntEnhancedStatePlayAnim::s_pMetaClass);
}

f32 AngleBetween(const qCVec3& a, const qCVec3& b)
{
    // The vectors need not be unit length, since the dot product is divided by both lengths: (0,
    // 0, 2) and (3, 0, 0) give a quarter turn, 1.5708. When one is nearly zero the angle counts as
    // 0, so a spot without a direction accepts any facing.
    const f32 lengths = std::sqrt(a.GetSquaredNorm() * b.GetSquaredNorm());
    if (lengths <= 1e-7f)
        return 0.0f;
    const f32 cosine = (a.m_fX * b.m_fX + a.m_fY * b.m_fY + a.m_fZ * b.m_fZ) / lengths;
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

void SetBodyAnimatorAnim(qCTkEntityCpntPnjController* npc, i32 anim)
{
    // A body without an animator is skipped. The animation number is passed on as a face
    // expression, and StopAnims sends -1 here.
    if (auto* animator = static_cast<qCTkEntityCpntCharacterAnimator*>(npc->GetAnimator()))
        animator->SetFaceExpression(anim);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkPnjSpot, qISerializable, MetaClassOption_NoCopy, &FillPnjSpot)
Q_META_CLASS_REGISTER(qCTkEntityCpntPnjInterestPointSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillInterestPointSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntPnjInterestPoint, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Spot

bool qCTkPnjSpot::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // Read into a local so that a refused type leaves the spot's own member as it was.
    u32 type = m_eRequiredCharacterType;
    if (!s.SerializeBool(m_bSpecificCharacter, "") || !s.SerializeUInt(type, ""))
        return false;
    // Only loading is checked; saving writes whatever the spot holds.
    if (!s.IsSaving() && type >= qCTkEntityCpntBaseControllerSettings::kCharacterTypeCount)
    {
        qLogError("Tiklin Pnj Spot: character type %u is not one of the 20 (0 to 19): the spot is refused", type);
        return false;
    }
    m_eRequiredCharacterType = type;
    if (!SerializeSpotVec3(s, m_v3Position) || !SerializeSpotVec3(s, m_v3Direction) ||
        !s.SerializeBool(m_bMandatory, "") || !s.SerializeInt(m_iTopBodyAnim, "") ||
        !s.SerializeObject(m_oAnimOptions, ""))
        return false;
    // Fields are read by the stored minor version: data of minor 0 ends before this one, and data
    // of minor 1 before the animator animation. A field that is not read keeps the value it
    // already has. A new field therefore belongs at the end, behind its own version test.
    if (minor >= 1)
    {
        u32 anim = static_cast<u32>(m_eMainLayerAnim);
        if (!s.SerializeUInt(anim, ""))
            return false;
        if (!s.IsSaving() && anim >= kMainLayerAnimCount)
        {
            qLogError("Tiklin Pnj Spot: main-layer animation %u is not one of the 60 (0 to 59): the spot is refused",
                      anim);
            return false;
        }
        m_eMainLayerAnim = static_cast<i32>(anim);
    }
    return minor < 2 || s.SerializeInt(m_iAnimatorAnim, "");
}

// ---------------------------------------------------------------------------------------------
// Settings

qCTkEntityCpntPnjInterestPointSettings::~qCTkEntityCpntPnjInterestPointSettings()
{
    // The settings own their spots, which are held as raw pointers in the list.
    for (qCTkPnjSpot* spot : m_vpSpots)
        delete spot;
}

bool qCTkEntityCpntPnjInterestPointSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeBool(m_bLoop, "") &&
           s.SerializeFloat(m_fCooldown, "") && TkSerializeOwnedPoints(s, m_vpSpots, "an interest point's spots");
}

const qIMetaClass* qCTkEntityCpntPnjInterestPointSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntPnjInterestPoint::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Interest point

qCTkEntityCpntPnjInterestPoint::qCTkEntityCpntPnjInterestPoint(const qCTkEntityCpntPnjInterestPoint& other)
    : qIEntityCpnt(other), m_eState(other.m_eState), m_fTimer(other.m_fTimer),
      m_uMandatoryCount(other.m_uMandatoryCount), m_vpOccupants(other.m_vpOccupants)
{
}

qCTkEntityCpntPnjInterestPoint::~qCTkEntityCpntPnjInterestPoint()
{
    // Occupants must not keep a listener into a point that is gone.
    for (qCTkEntityCpntPnjController* npc : m_vpOccupants)
        if (npc && npc->GetEntity())
            npc->GetEntity()->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntPnjInterestPoint::OnOccupantDespawned>(this);
}

u32 qCTkEntityCpntPnjInterestPoint::SpotCount() const
{
    const qCTkEntityCpntPnjInterestPointSettings* settings = PointSettings();
    return settings ? settings->m_vpSpots.GetCount() : 0u;
}

void qCTkEntityCpntPnjInterestPoint::SetState(EState state)
{
    m_eState = state;
    // PostUpdate adds up m_fTimer during the cooldown, so it must start from zero on entry. The
    // other states do not use it.
    if (state == State_CoolingDown || state == State_Free)
        m_fTimer = 0.0f;
}

void qCTkEntityCpntPnjInterestPoint::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // Counted from zero because links can be resolved more than once. CanAccept and Place rely on
    // this number rather than going through the spots again.
    m_uMandatoryCount = 0;
    if (const qCTkEntityCpntPnjInterestPointSettings* settings = PointSettings())
        for (const qCTkPnjSpot* spot : settings->m_vpSpots)
            m_uMandatoryCount += spot->m_bMandatory ? 1u : 0u;
}

void qCTkEntityCpntPnjInterestPoint::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    SetState(State_Free);
    // One null entry for each spot, so that index i means the same spot in both lists. The old
    // entries are dropped without a Release; occupants must have been let go by
    // UnbindPersistentData before.
    m_vpOccupants.Clear();
    for (u32 i = 0; i < SpotCount(); ++i)
        m_vpOccupants.Append(nullptr);
}

void qCTkEntityCpntPnjInterestPoint::UnbindPersistentData()
{
    // Release writes into m_vpOccupants, so the loop walks a copy. Without this release the
    // villagers would keep their gravity hold and their despawn listener.
    for (qCTkEntityCpntPnjController* npc : qCTVector<qCTkEntityCpntPnjController*>(m_vpOccupants))
        if (npc)
            Release(npc);
    qIEntityCpnt::UnbindPersistentData();
}

void qCTkEntityCpntPnjInterestPoint::OnActivate()
{
    // The flag keeps registration single, and OnDeactivate undoes it only when it was made, with
    // the same priority.
    if (!m_bRegistered)
        RegisterPostUpdate(kPostUpdatePriority);
    m_bRegistered = true;
}

void qCTkEntityCpntPnjInterestPoint::OnDeactivate()
{
    if (m_bRegistered)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bRegistered = false;
}

void qCTkEntityCpntPnjInterestPoint::GetSpotWorld(u32 spot, qCVec3& position, qCVec3& direction) const
{
    const qCTkEntityCpntPnjInterestPointSettings* settings = PointSettings();
    const qCTkPnjSpot* s = settings && spot < settings->m_vpSpots.GetCount() ? settings->m_vpSpots[spot] : nullptr;
    // An unknown spot falls back to the entity's own position, or the origin without an entity,
    // and faces along world z, so both outputs are set on every path.
    if (!s || !m_pEntity)
    {
        position = m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
        direction = qCVec3(0.0f, 0.0f, 1.0f);
        return;
    }
    const qCQuaternion rotation = m_pEntity->GetRotation();
    // Spots are stored relative to the entity. With the entity at (10, 0, 0) and turned so that
    // its z axis points along world x, a spot at (0, 0, 2) lies at (12, 0, 0). The direction is
    // only rotated, never moved.
    position = m_pEntity->GetPosition() + rotation.Rotate(s->m_v3Position);
    direction = rotation.Rotate(s->m_v3Direction);
}

bool qCTkEntityCpntPnjInterestPoint::CanAccept(const Group& npcs) const
{
    if (npcs.GetCount() < m_uMandatoryCount || m_eState != State_Free)
        return false;
    qCTVector<u32> types;
    // A null entry becomes ~0u, a type that no loaded spot can require, as loading refuses types
    // from 20 up.
    for (const qCTkEntityCpntPnjController* npc : npcs)
        types.Append(npc ? npc->GetCharacterType() : ~0u);
    // Each mandatory spot takes its type out of the list, so one villager cannot satisfy two
    // spots. Two spots that both require type 3 refuse a group of types 3 and 5: the first finds
    // the 3, the second finds none. Mandatory spots open to any type are covered by the head count
    // above.
    if (const qCTkEntityCpntPnjInterestPointSettings* settings = PointSettings())
        for (const qCTkPnjSpot* spot : settings->m_vpSpots)
            if (spot->m_bMandatory && spot->m_bSpecificCharacter && !types.Remove(spot->m_eRequiredCharacterType))
                return false;
    return true;
}

qCTkEntityCpntPnjInterestPoint::Group qCTkEntityCpntPnjInterestPoint::Place(const Group& npcs, bool teleport)
{
    Group remaining;
    for (qCTkEntityCpntPnjController* npc : npcs)
        if (npc)
            remaining.Append(npc);
    // The state is not checked here. CanAccept must have agreed first, as placing on a busy point
    // would overwrite occupants without releasing them.
    SetState(State_Arriving);
    const qCTkEntityCpntPnjInterestPointSettings* settings = PointSettings();
    if (!settings)
        return remaining;
    // The shorter of the two lists bounds every index used below, in the settings and in the
    // occupants.
    const u32 count = std::min(settings->m_vpSpots.GetCount(), m_vpOccupants.GetCount());
    u32 placed = 0;
    auto takeOfType = [&](u32 i, u32 type) {
        // Takes the first villager of the type, or leaves the spot empty if there is none.
        // Removing inside the loop is fine because the lambda returns straight after it, before
        // the shifted indices could be used.
        for (u32 n = 0; n < remaining.GetCount(); ++n)
            if (remaining[n]->GetCharacterType() == type)
            {
                AssignToSpot(remaining[n], i, teleport);
                remaining.RemoveAt(n);
                ++placed;
                return;
            }
    };
    auto takeFirst = [&](u32 i) {
        if (remaining.IsEmpty())
            return;
        AssignToSpot(remaining[0], i, teleport);
        remaining.RemoveAt(0);
        ++placed;
    };
    // The passes go from strictest to loosest. Mandatory spots for a given type choose first; if
    // the open ones went before them, they could use up the only villager of a required type.
    for (u32 i = 0; i < count; ++i)
        if (settings->m_vpSpots[i]->m_bMandatory && settings->m_vpSpots[i]->m_bSpecificCharacter)
            takeOfType(i, settings->m_vpSpots[i]->m_eRequiredCharacterType);
    for (u32 i = 0; i < count; ++i)
        if (settings->m_vpSpots[i]->m_bMandatory && !settings->m_vpSpots[i]->m_bSpecificCharacter)
            takeFirst(i);
    for (u32 i = 0; i < count; ++i)
    {
        const qCTkPnjSpot* spot = settings->m_vpSpots[i];
        if (spot->m_bMandatory || !spot->m_bSpecificCharacter)
            continue;
        // Optional spots are served only if the group is larger than the number of mandatory ones.
        // Each take moves one villager from remaining to placed, so the sum stays the group's
        // size: with 2 mandatory spots, a group of 3 goes on and a group of 2 stops here.
        if (placed + remaining.GetCount() <= m_uMandatoryCount)
            break;
        takeOfType(i, spot->m_eRequiredCharacterType);
    }
    // Whoever is left fills the optional spots open to any type, in list order. Those still
    // without a spot after this are returned to the caller.
    for (u32 i = 0; i < count && !remaining.IsEmpty(); ++i)
        if (!settings->m_vpSpots[i]->m_bMandatory && !settings->m_vpSpots[i]->m_bSpecificCharacter &&
            !m_vpOccupants[i])
            takeFirst(i);
    return remaining;
}

void qCTkEntityCpntPnjInterestPoint::AssignToSpot(qCTkEntityCpntPnjController* npc, u32 spot, bool teleport)
{
    if (!npc || spot >= m_vpOccupants.GetCount() || !npc->GetEntity())
        return;
    qCVec3 position, direction;
    GetSpotWorld(spot, position, direction);
    qCQuaternion facing;
    facing.SetLookRotation(direction, qCVec3(0.0f, 1.0f, 0.0f));
    m_vpOccupants[spot] = npc;
    // A villager that despawns while seated must be dropped from the list; OnOccupantDespawned
    // does that. Release removes this listener again.
    npc->GetEntity()->m_oDespawnListeners.ConnectMember<&qCTkEntityCpntPnjInterestPoint::OnOccupantDespawned>(this);
    // The targets are set in both cases. Without a teleport they are what brings the villager to
    // the spot; with one, they match the place it is put.
    npc->SetTargetPosition(position);
    npc->SetTargetDirection(direction);
    if (teleport)
        npc->GetEntity()->Teleport(position, facing);
    // Adds one reason to keep gravity off, taken back by Release.
    npc->ChangeHold(false);
}

void qCTkEntityCpntPnjInterestPoint::Release(qCTkEntityCpntPnjController* npc)
{
    // The loop variable is a reference to the pointer, so clearing it empties the slot itself. A
    // null argument must not match an empty slot, and a villager that is not seated here changes
    // nothing, which keeps its hold count balanced.
    for (qCTkEntityCpntPnjController*& occupant : m_vpOccupants)
        if (occupant == npc && npc)
        {
            occupant = nullptr;
            if (npc->GetEntity())
                npc->GetEntity()->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntPnjInterestPoint::OnOccupantDespawned>(
                    this);
            npc->ChangeHold(true);
            return;
        }
}

void qCTkEntityCpntPnjInterestPoint::OnOccupantDespawned(qCEntity* entity)
{
    for (qCTkEntityCpntPnjController* npc : m_vpOccupants)
        if (npc && npc->GetEntity() == entity)
        {
            // The slot becomes empty and the others carry on: PostUpdate passes over null slots,
            // so a point still waiting for arrivals no longer waits for this one.
            Release(npc);
            return;
        }
}

void qCTkEntityCpntPnjInterestPoint::StopAnims(qCTkEntityCpntPnjController* npc)
{
    if (!npc)
        return;
    if (qCTkEntityCpntEnhancedStatePlayAnim* play = PlayAnimStateOf(npc->GetMainStateMachine()))
        play->Stop();
    if (qCTkEntityCpntEnhancedStatePlayAnim* play = PlayAnimStateOf(npc->GetSecondStateMachine()))
        play->Stop();
    SetBodyAnimatorAnim(npc, -1);
}

void qCTkEntityCpntPnjInterestPoint::StartAnims(qCTkEntityCpntPnjController* npc, const qCTkPnjSpot& spot)
{
    // For each of the three animations -1 means none, and what runs on that layer is left alone. A
    // machine without a play-animation state is skipped as well.
    if (spot.m_eMainLayerAnim != -1)
        if (qCTkEntityCpntEnhancedStatePlayAnim* play = PlayAnimStateOf(npc->GetMainStateMachine()))
            play->Play(spot.m_eMainLayerAnim, spot.m_oAnimOptions);
    if (spot.m_iTopBodyAnim != -1)
        if (qCTkEntityCpntEnhancedStatePlayAnim* play = PlayAnimStateOf(npc->GetSecondStateMachine()))
            play->Play(spot.m_iTopBodyAnim, spot.m_oAnimOptions);
    if (spot.m_iAnimatorAnim != -1)
        SetBodyAnimatorAnim(npc, spot.m_iAnimatorAnim);
}

bool qCTkEntityCpntPnjInterestPoint::HasArrived(const qCTkEntityCpntPnjController* npc, u32 spot) const
{
    const qCEntity* entity = npc->GetEntity();
    if (!entity)
        return false;
    qCVec3 position, direction;
    GetSpotWorld(spot, position, direction);
    // Height is ignored in the distance, so uneven ground under the spot cannot hold up the
    // arrival. Place and facing must both fit: a villager on the spot that is still turning has
    // not arrived.
    return TkHorizontalSquaredDistance(entity->GetPosition(), position) <= kArrivalSquaredDistance &&
           AngleBetween(qCTkEntityCpntPnjController::Facing(entity->GetRotation()), direction) <= kArrivalAngle;
}

void qCTkEntityCpntPnjInterestPoint::ReleaseAll()
{
    for (qCTkEntityCpntPnjController* npc : qCTVector<qCTkEntityCpntPnjController*>(m_vpOccupants))
        if (npc)
        {
            // Animations are stopped while the villager still belongs to the point; Release alone
            // does not stop them.
            StopAnims(npc);
            Release(npc);
        }
}

void qCTkEntityCpntPnjInterestPoint::PostUpdate(const qSTime& time)
{
    const qCTkEntityCpntPnjInterestPointSettings* settings = PointSettings();
    if (!settings)
        return;
    const u32 count = std::min(settings->m_vpSpots.GetCount(), m_vpOccupants.GetCount());
    switch (m_eState)
    {
    case State_Free: return;
    case State_Arriving:
        // One occupant still on the way holds back all of them, so that the animations start in
        // the same update. With no occupants at all the point passes straight on to Acting.
        for (u32 i = 0; i < count; ++i)
            if (m_vpOccupants[i] && !HasArrived(m_vpOccupants[i], i))
                return;
        for (u32 i = 0; i < count; ++i)
            if (m_vpOccupants[i])
                StartAnims(m_vpOccupants[i], *settings->m_vpSpots[i]);
        SetState(State_Acting);
        return;
    case State_Acting:
        // A villager without a main state machine plays nothing: it is let go at once.
        for (u32 i = 0; i < count; ++i)
            if (m_vpOccupants[i] && !m_vpOccupants[i]->GetMainStateMachine())
            {
                StopAnims(m_vpOccupants[i]);
                Release(m_vpOccupants[i]);
            }
        // From here on every remaining occupant has a main state machine, which is why both loops
        // below use it without a test.
        if (settings->m_bLoop)
        {
            for (u32 i = 0; i < count; ++i)
                if (qCTkEntityCpntPnjController* npc = m_vpOccupants[i])
                {
                    const qCEntityCpntEnhancedState* current = npc->GetMainStateMachine()->GetCurrentState();
                    // The main machine has left its play-animation state, so the animation is over
                    // and all of the spot's animations start again. With m_bLoop set, this update
                    // never moves on to the cooldown.
                    if (current && !IsPlayAnim(current))
                        StartAnims(npc, *settings->m_vpSpots[i]);
                }
            return;
        }
        for (u32 i = 0; i < count; ++i)
            if (qCTkEntityCpntPnjController* npc = m_vpOccupants[i])
            {
                const qCEntityCpntEnhancedState* current = npc->GetMainStateMachine()->GetCurrentState();
                // One villager still playing keeps the whole group in place, and a machine with no
                // current state counts as still playing. Only when all have moved on to another
                // state is the group released together.
                if (!current || IsPlayAnim(current))
                    return;
            }
        ReleaseAll();
        SetState(State_CoolingDown);
        return;
    case State_CoolingDown:
        m_fTimer += time.m_fElapsed;
        // Strictly greater: with a cooldown of 1 s and steps of 0.25 s, the fourth step reaches
        // 1.0 and waits, and the fifth frees the point. Even a cooldown of 0 needs one update with
        // elapsed time.
        if (m_fTimer > settings->m_fCooldown)
            SetState(State_Free);
        return;
    }
}

void qCTkEntityCpntPnjInterestPoint::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qIEntityCpnt::DebugDraw(renderer, params);
    const qCTkEntityCpntPnjInterestPointSettings* settings = PointSettings();
    // Either the caller's request or the settings' own switch is enough to draw.
    const bool asked = (params && params->IsRequested()) || (settings && settings->m_bDebugDraw);
    if (!renderer || !settings || !asked)
        return;
    for (u32 i = 0; i < settings->m_vpSpots.GetCount(); ++i)
    {
        qCVec3 position, direction;
        GetSpotWorld(i, position, direction);
        renderer->DrawCylinder(qSImCylinder(position, 0.5f, 0.1f, -0.1f, true, 16, 4), qSImDrawParams());
        renderer->DrawLine(position, position + direction * 0.5f, qSImDrawParams());
        // A second, narrower cylinder inside the first marks a mandatory spot.
        if (settings->m_vpSpots[i]->m_bMandatory)
            renderer->DrawCylinder(qSImCylinder(position, 0.4f, 0.1f, -0.1f, true, 16, 4), qSImDrawParams());
    }
}
