/*
 * Runs the companion through numbered states: 1 while it appears, 0 while it flies free, 4 while
 * it is held on the character, 2 while a recall runs out and 3 after a dismissal. PostUpdate
 * drives it all: it reads the second stick, advances the state, then, in state 0 only, runs the
 * ground probe, beam, height, drift, attach, dash and shock wave, in that order. The vertical
 * movers share m_fTargetHeight, which the entity's height is smoothed towards, so code that moves
 * the entity directly also writes it. Links must be resolved before activation, because OnActivate
 * reads the bound maximum energy.
 */
#include "game/player/TkLadybugController.h"

#include "cameras/CameraSceneContext.h"
#include "entity/Entity.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/gameplay/GpnQueries.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/hud/TkHud.h"
#include "game/menus/TkPlayGs.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkPlayerValues.h"
#include "game/player/TkSceneSlots.h"
#include "game_framework/GameScene.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/navigation/Gpn.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
void FillLadybugSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins Ladybug Controller"_qs);
    static_cast<qCMetaClass*>(meta)->SetVersion(qCTkEntityCpntLadybugControllerSettings::kVersionMajor,
                                                qCTkEntityCpntLadybugControllerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// The companion's key actions of the input context.
enum : u32
{
    // The values are indexes handed to GetAction, so they can change only together with the
    // numbering of the input context.
    kFireAction = 14,
    kTeleportAction = 15,
    kJumpAction = 16,
};

// True on each frame the key is down, for the beam and the jump. A missing context or action
// counts as not pressed, so callers need no null test of their own.
bool ActionHeld(const qCTkInputSceneContext* input, u32 index)
{
    const qCInputKeyAction* action = input ? input->GetAction(index) : nullptr;
    return action && action->IsPressed();
}

// True only for the press itself, for actions that must happen once per press, such as the
// teleport, the shock wave and the emoticons.
bool ActionStroke(const qCTkInputSceneContext* input, u32 index)
{
    const qCInputKeyAction* action = input ? input->GetAction(index) : nullptr;
    return action && action->IsJustStroke();
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntLadybugControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillLadybugSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntLadybugController, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntLadybugControllerSettings::qCTkEntityCpntLadybugControllerSettings()
    : m_oFireCpntPicker(this)
    , m_oAwayCpntPicker(this)
    , m_oMaxEnergyValuePicker(this, TkFloatValue(100.0f), true)
    , m_oRechargeCpntPicker(this)
    , m_oEmoticonCpntPicker(this)
    , m_oJumpCpntPicker(this)
    , m_oGlideCpntPicker(this)
    , m_oSuspendCpntPicker(this)
    , m_oShockWaveSpawnerPicker(this)
    , m_oShockWaveEndCpntPicker(this)
    , m_oBoostCpntPicker(this)
    , m_oAltShockWaveSpawnerPicker(this)
    , m_oAttachCpntPicker(this)
    , m_oEmoticonBlockCpntPicker(this)
    , m_oGaugeFactorValuePicker(this, TkFloatValue(1.0f), true)
    , m_oNoGroundValuePicker(this, TkBoolValue(false), true)
    , m_oBeamTraverserPicker(this)
{
    // The state pickers are a vector, so they cannot be built in the initialiser list like the
    // single pickers; this fills the empty vector to kStateCount.
    FixStatePickers();
}

// Brings the list to exactly kStateCount entries, whatever its length was: missing ones are
// appended as empty pickers and extra ones are cut from the end, so the surviving pickers keep
// their index. The index is the state number, so entries must never be removed from the front.
void qCTkEntityCpntLadybugControllerSettings::FixStatePickers()
{
    while (m_vStateCpntPickers.GetCount() < kStateCount)
        m_vStateCpntPickers.Append(qCEntityCpntPicker(this));
    while (m_vStateCpntPickers.GetCount() > kStateCount)
        m_vStateCpntPickers.RemoveAt(m_vStateCpntPickers.GetCount() - 1);
    // Pickers read by the serializer did not go through the constructor call above, so the owner
    // is set on each one again.
    for (u32 i = 0; i < m_vStateCpntPickers.GetCount(); ++i)
        m_vStateCpntPickers[i].m_pOwner = this;
}

// Fields are stored without names, in the order they are visited, so the order is the format. Each
// version number guards the fields it added, and fields beyond the stored version keep their
// defaults. A new field goes behind the next version number at the end; inserted anywhere else it
// would shift everything after it in existing data. The first failed read ends the whole chain
// with false.
bool qCTkEntityCpntLadybugControllerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    const auto F = [&s](f32& x) { return s.SerializeFloat(x, ""); };
    const auto O = [&s](qISerializable& o) { return s.SerializeObject(o, ""); };
    const auto V3 = [&s](qCVec3& x) {
        return s.SerializeFloat(x.m_fX, "") && s.SerializeFloat(x.m_fY, "") && s.SerializeFloat(x.m_fZ, "");
    };
    // Receives floats that have no member any more. They still have to be read, or the following
    // fields would start at the wrong place.
    f32 droppedFloat = 0.0f;
    if (v >= 1)
    {
        if (!O(m_oFireCpntPicker) || !O(m_oAwayCpntPicker) || !F(m_fAwayDistance) || !F(m_fRecallDistance) ||
            !F(m_fRecallTime) || !F(m_fAppearTime) || !SerializeVector(s, m_vStateCpntPickers))
            return false;
        // Stored data may hold fewer or more pickers than there are states, so the count and the
        // owners are restored right after the vector is read.
        FixStatePickers();
    }
    // The conditions run from left to right and stop at the first failure. For version 5, this
    // reads the five glide and height floats, one dropped float, the three jump and tilt floats,
    // the attached time and the sprint delay, then skips the rest. For version 8 the dropped float
    // is no longer there, so it is not read.
    if ((v >= 2 && (!F(m_fGlideRiseSpeed) || !F(m_fGlideFallSpeed) || !F(m_fHoverHeight) || !F(m_fGlideHeight) ||
                    !F(m_fHeightSmoothing))) ||
        (v >= 3 && v <= 7 && !F(droppedFloat)) ||
        (v >= 3 && (!F(m_fJumpGravity) || !F(m_fJumpHeight) || !F(m_fTiltFactor))) || (v >= 4 && !F(m_fAttachedTime)) ||
        (v >= 5 && !F(m_fSprintAttachDelay)) || (v >= 6 && !F(m_fFallSpeed)) || (v >= 7 && !F(m_fCoyoteTime)) ||
        (v >= 9 && (!O(m_oMaxEnergyValuePicker) || !s.SerializeUInt(m_uBeamDrain, "") || !O(m_oRechargeCpntPicker) ||
                    !s.SerializeUInt(m_uRechargeRate, ""))))
        return false;
    // A component picker, a value picker and a float that layouts 10 to 18 kept.
    qCEntityCpntPicker droppedPicker(this);
    qCEntityCpntValuePicker droppedValue(this, TkFloatValue(0.0f), true);
    if ((v >= 10 && v <= 18 && !O(droppedPicker)) || (v >= 11 && v <= 18 && !O(droppedValue)) ||
        (v >= 12 && v <= 18 && !F(droppedFloat)))
        return false;
    return (v < 13 || O(m_oEmoticonCpntPicker)) && (v < 14 || (O(m_oJumpCpntPicker) && O(m_oGlideCpntPicker))) &&
           (v < 15 || (s.SerializeBool(m_bShowScreenSphere, "") && V3(m_v3ScreenSphereOffset) && F(m_fScreenSphereRadius))) &&
           (v < 16 || O(m_oSuspendCpntPicker)) && (v < 17 || (F(m_fDashTime) && F(m_fDashSpeed))) &&
           (v < 18 || F(m_fBumpAttachRadius)) && (v < 19 || (O(m_oShockWaveSpawnerPicker) && F(m_fShockWaveCooldown))) &&
           (v < 20 || s.SerializeBool(m_bLeaveNeedsFreshStick, "")) && (v < 21 || O(m_oShockWaveEndCpntPicker)) &&
           (v < 22 || (F(m_fRegenCap) && F(m_fRegenRate))) && (v < 23 || (F(m_fBoostTime) && O(m_oBoostCpntPicker))) &&
           (v < 24 || O(m_oAltShockWaveSpawnerPicker)) && (v < 25 || F(m_fRegenDelay)) &&
           (v < 26 || F(m_fAttachCountdown)) && (v < 27 || O(m_oAttachCpntPicker)) &&
           (v < 28 || (F(m_fPlayer2MenuDelay) && O(m_oEmoticonBlockCpntPicker))) && (v < 29 || F(m_fPlayer2MenuDuration)) &&
           (v < 30 || (F(m_fPushTime) && F(m_fPushSpeed))) && (v < 31 || V3(m_v3DashDirection)) &&
           (v < 32 || O(m_oGaugeFactorValuePicker)) && (v < 33 || O(m_oNoGroundValuePicker)) &&
           (v < 34 || O(m_oBeamTraverserPicker));
}

// Only the value pickers hold resources of their own here. Each picker in this list needs its
// counterpart in UnloadResources, which releases them before the base unloads.
void qCTkEntityCpntLadybugControllerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCEntityCpntValuePicker* picker : {&m_oMaxEnergyValuePicker, &m_oGaugeFactorValuePicker, &m_oNoGroundValuePicker})
        picker->AcquireValueResources();
}

void qCTkEntityCpntLadybugControllerSettings::UnloadResources()
{
    for (qCEntityCpntValuePicker* picker : {&m_oMaxEnergyValuePicker, &m_oGaugeFactorValuePicker, &m_oNoGroundValuePicker})
        picker->ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

const qIMetaClass* qCTkEntityCpntLadybugControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntLadybugController::s_pMetaClass;
}

void qCTkEntityCpntLadybugController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    if (!settings || !m_pEntity)
        return;
    // Cleared first so that resolving again does not append a second set behind the old one. A
    // picker that finds nothing still appends its null, which keeps the index equal to the state
    // number.
    m_vpStateCpnts.Clear();
    for (u32 i = 0; i < settings->m_vStateCpntPickers.GetCount(); ++i)
        m_vpStateCpnts.Append(settings->m_vStateCpntPickers[i].Pick(m_pEntity));
    m_pFireCpnt = settings->m_oFireCpntPicker.Pick(m_pEntity);
    m_pRechargeCpnt = settings->m_oRechargeCpntPicker.Pick(m_pEntity);
    m_pAwayCpnt = settings->m_oAwayCpntPicker.Pick(m_pEntity);
    m_pEmoticonCpnt = settings->m_oEmoticonCpntPicker.Pick(m_pEntity);
    m_pEmoticonBlockCpnt = settings->m_oEmoticonBlockCpntPicker.Pick(m_pEntity);
    m_pJumpCpnt = settings->m_oJumpCpntPicker.Pick(m_pEntity);
    m_pGlideCpnt = settings->m_oGlideCpntPicker.Pick(m_pEntity);
    m_pSuspendCpnt = settings->m_oSuspendCpntPicker.Pick(m_pEntity);
    m_pBeamTraverser = PickGpnTraverser(m_pEntity, settings->m_oBeamTraverserPicker);
    m_pBoostCpnt = settings->m_oBoostCpntPicker.Pick(m_pEntity);
    m_pAttachCpnt = settings->m_oAttachCpntPicker.Pick(m_pEntity);
    // The cast is unchecked and relies on PickOfType being given the spawner's class.
    m_pShockWaveSpawner = static_cast<qCEntityCpntEntitySpawner*>(
        settings->m_oShockWaveSpawnerPicker.PickOfType(m_pEntity, qCEntityCpntEntitySpawner::s_pMetaClass));
    m_pAltShockWaveSpawner = static_cast<qCEntityCpntEntitySpawner*>(
        settings->m_oAltShockWaveSpawnerPicker.PickOfType(m_pEntity, qCEntityCpntEntitySpawner::s_pMetaClass));
    m_pShockWaveEndCpnt = settings->m_oShockWaveEndCpntPicker.Pick(m_pEntity);
    m_oMaxEnergyValuePicker.Bind(m_pEntity, settings->m_oMaxEnergyValuePicker);
    m_oGaugeFactor.Bind(m_pEntity, settings->m_oGaugeFactorValuePicker);
    m_oNoGround.Bind(m_pEntity, settings->m_oNoGroundValuePicker);
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(m_pEntity->FindCpnt(qCTkEntityCpntCharacterPhysic::s_pMetaClass));
}

// Undoes ResolveLinks. The listeners go first, while the objects they are connected to are still
// known; after that no link may be left pointing into the entity.
void qCTkEntityCpntLadybugController::UnresolveLinks()
{
    ConnectListeners(false);
    m_vpStateCpnts.Clear();
    m_pFireCpnt = m_pRechargeCpnt = m_pAwayCpnt = m_pEmoticonCpnt = m_pEmoticonBlockCpnt = nullptr;
    m_pJumpCpnt = m_pBoostCpnt = m_pAttachCpnt = m_pShockWaveEndCpnt = nullptr;
    m_pGlideCpnt = m_pSuspendCpnt = nullptr;
    m_pBeamTraverser = nullptr;
    m_oNoGround.Unbind();
    m_pShockWaveSpawner = m_pAltShockWaveSpawner = m_pShockWave = nullptr;
    m_oMaxEnergyValuePicker.Unbind();
    m_oGaugeFactor.Unbind();
    m_pPhysic = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

f32 qCTkEntityCpntLadybugController::MaxEnergy() const
{
    return m_oMaxEnergyValuePicker.GetValue().GetFloat();
}

void qCTkEntityCpntLadybugController::OnActivate()
{
    // An index beyond the state list, so that SetState finds no old state component to deactivate
    // on the first change.
    m_uState = 0xFFFFFFFFu;
    SetState(1);
    // Both values start full and equal, so the first HUD update sees no change of energy.
    m_fEnergy = m_fPrevEnergy = MaxEnergy();
    if (m_pEntity)
    {
        // Starts the smoothing at the present height; a target left from an earlier activation
        // would pull the companion away as soon as it is free.
        m_fTargetHeight = m_pEntity->GetPosition().m_fY;
        m_qHandRotation = m_qPrevRotation = m_pEntity->GetRotation();
    }
    RegisterPostUpdate(kPostUpdatePriority);
    RegisterLastUpdate(kLastUpdatePriority);
    m_fDrainTime = 0.0f;
    m_bDashing = m_bDrifting = m_bPushArmed = m_bAttachCounting = false;
    m_fDashTime = m_fDriftTime = m_fAttachCountdown = 0.0f;
    m_bReturnRequested = false;
    ConnectListeners(true);
    if (qCTkHud* hud = GetHud())
        hud->ShowP2Indicator(false);
}

// Always disconnects first, so calling it twice with true never connects a listener twice. The
// m_pListened pointers remember which object was really connected, and removal goes to that object
// rather than to whatever the scene or the link offers now.
void qCTkEntityCpntLadybugController::ConnectListeners(bool connect)
{
    if (m_pListenedInput)
    {
        m_pListenedInput->GetPlayer2Listeners().RemoveMember<&qCTkEntityCpntLadybugController::OnPlayer2Flag>(this);
        m_pListenedInput->GetPlayer2PadLostListeners().RemoveMember<&qCTkEntityCpntLadybugController::OnPadLost>(this);
        m_pListenedInput = nullptr;
    }
    if (m_pListenedEmoticon)
    {
        m_pListenedEmoticon->m_oDeactivationEndSignal.RemoveMember<&qCTkEntityCpntLadybugController::OnEmoticonEnded>(this);
        m_pListenedEmoticon = nullptr;
    }
    if (m_pListenedWorld)
    {
        m_pListenedWorld->GetPlayStateListeners().RemoveMember<&qCTkEntityCpntLadybugController::_OnWorldLevelChanged>(this);
        m_pListenedWorld = nullptr;
    }
    if (!connect || !m_pEntity)
        return;
    // In a scene of another type the cast gives null and the world listener is simply left out.
    if (auto* scene = dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()))
        if ((m_pListenedWorld = scene->GetWorldStateSceneContext()))
            m_pListenedWorld->GetPlayStateListeners().ConnectMember<&qCTkEntityCpntLadybugController::_OnWorldLevelChanged>(this);
    if ((m_pListenedInput = qCTkInputSceneContext::Find(m_pEntity->GetScene())))
    {
        m_pListenedInput->GetPlayer2Listeners().ConnectMember<&qCTkEntityCpntLadybugController::OnPlayer2Flag>(this);
        m_pListenedInput->GetPlayer2PadLostListeners().ConnectMember<&qCTkEntityCpntLadybugController::OnPadLost>(this);
    }
    if ((m_pListenedEmoticon = m_pEmoticonCpnt))
        m_pListenedEmoticon->m_oDeactivationEndSignal.ConnectMember<&qCTkEntityCpntLadybugController::OnEmoticonEnded>(this);
}

void qCTkEntityCpntLadybugController::_OnWorldLevelChanged(u32 oldState, u32 newState)
{
    (void)oldState;
    // Only a change to 0 asks for the return. The flag stays up until ShouldAttach has acted on it
    // and state 4 clears it.
    if (newState == 0)
        m_bReturnRequested = true;
}

void qCTkEntityCpntLadybugController::OnPlayer2Flag(bool joined)
{
    // Leaving does not lower the flag. It is consumed when the next appearance ends, which may be
    // well after the join.
    if (joined)
        m_bPlayer2Used = true;
}

void qCTkEntityCpntLadybugController::OnPadLost(bool)
{
    RequestReturn();
}

void qCTkEntityCpntLadybugController::OnEmoticonEnded(qIEntityCpnt*)
{
    // Takes the icon off the indicator once the emoticon component has finished; PlayEmoticon put
    // it there.
    if (qCTkHud* hud = GetHud())
        hud->SetP2IndicatorIcon(false, 0);
}

// Null without an entity, in a scene that is not a game scene, and until the HUD is initialised,
// so each caller tests the result before use.
qCTkHud* qCTkEntityCpntLadybugController::GetHud() const
{
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    return scene && scene->GetHud().IsInitialised() ? &scene->GetHud() : nullptr;
}

void qCTkEntityCpntLadybugController::OnDeactivate()
{
    UnregisterPostUpdate(kPostUpdatePriority);
    UnregisterLastUpdate(kLastUpdatePriority);
    m_pShockWave = nullptr;
    ConnectListeners(false);
    if (qCTkHud* hud = GetHud())
        hud->ShowP2Indicator(false);
    // Listeners would otherwise keep the last opacity and beam target of a companion that no
    // longer updates, so both are set back to zero.
    TkPublish(m_vHudTimeListeners, TkFloatValue(0.0f));
    TkPublish(m_vBeamTargetListeners, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)));
}

// Turns the away component on beyond the away distance and off within it. Squared lengths are
// compared to spare the root: with a distance of 5, an offset of (3, 0, 4) gives 25 against 25,
// which is not farther, so the component goes off. State 1 is left out and keeps whatever was set
// before.
void qCTkEntityCpntLadybugController::UpdateAwayFeedback()
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    const qCEntity* character = m_pCharacter ? m_pCharacter->GetEntity() : nullptr;
    if (!settings || !character || !m_pEntity || !m_pAwayCpnt || m_uState == 1)
        return;
    const qCVec3 d = character->GetPosition() - m_pEntity->GetPosition();
    if (d.Dot(d) > settings->m_fAwayDistance * settings->m_fAwayDistance)
        m_pAwayCpnt->Activate();
    else
        m_pAwayCpnt->Deactivate();
}

void qCTkEntityCpntLadybugController::PlayEmoticon(u32 index)
{
    // Published before the component test, so listeners hear of the emoticon even when no
    // component plays it.
    TkPublish(m_vEmoticonListeners, qCEntityValueUnion(i32(index)));
    if (!m_pEmoticonCpnt)
        return;
    // Deactivating first lets the same emoticon restart while it is still showing. The icon is set
    // last because the deactivation can signal OnEmoticonEnded, which clears it.
    m_pEmoticonCpnt->Deactivate();
    m_pEmoticonCpnt->Activate();
    if (qCTkHud* hud = GetHud())
        hud->SetP2IndicatorIcon(true, index);
}

void qCTkEntityCpntLadybugController::UpdateEmoticons(const bool pressed[4])
{
    if (!m_pEmoticonCpnt || (m_pEmoticonBlockCpnt && m_pEmoticonBlockCpnt->IsActive()))
        return;
    // Only while a pad is connected (rather than while play is on).
    const qCTkInputSceneContext* input = m_pEntity ? qCTkInputSceneContext::Find(m_pEntity->GetScene()) : nullptr;
    if (!input || input->GetOpenPadCount() == 0)
        return;
    // One emoticon per frame: with several keys struck together the lowest index wins.
    for (u32 i = 0; i < 4; ++i)
        if (pressed[i])
        {
            PlayEmoticon(i);
            return;
        }
}

// Hands out the lists that TkPublish feeds elsewhere in this class. An id not handled here goes to
// the base, so a new published value needs its own case.
qCEntityValueListeners* qCTkEntityCpntLadybugController::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kMoveDirectionValueId:
        return &m_vMoveListeners;
    case kEnergyRatioValueId:
        return &m_vEnergyListeners;
    case kEnergyNotGrowingValueId:
        return &m_vNotGrowingListeners;
    case kEnergyChangeValueId:
        return &m_vChangeListeners;
    case kHudTimeValueId:
        return &m_vHudTimeListeners;
    case kEmoticonValueId:
        return &m_vEmoticonListeners;
    case kBeamTargetValueId:
        return &m_vBeamTargetListeners;
    default:
        return qIEntityCpnt::GetValueListeners(valueId);
    }
}

// The single place where the state changes. It switches the state components and then clears what
// belongs to the old state: timers, jump, hover, beam, boost and the shock wave cooldown. Dash,
// drift and the attach countdown are not touched, so a caller that wants a dash sets it up around
// this call. Entering the current state again restarts its component and its time.
void qCTkEntityCpntLadybugController::SetState(u32 state)
{
    // The bound test covers both the start value of OnActivate and a list that has not been
    // resolved.
    if (m_uState < m_vpStateCpnts.GetCount() && m_vpStateCpnts[m_uState])
        m_vpStateCpnts[m_uState]->Deactivate();
    m_uState = state;
    if (m_uState < m_vpStateCpnts.GetCount() && m_vpStateCpnts[m_uState])
        m_vpStateCpnts[m_uState]->Activate();
    m_fStateTime = 0.0f;
    m_fHoldTime = 0.0f;
    m_bJumping = false;
    m_bHovering = false;
    qIEntityCpnt::DeactivateCpnt(nullptr, m_pGlideCpnt);
    qIEntityCpnt::DeactivateCpnt(nullptr, m_pFireCpnt);
    qIEntityCpnt::DeactivateCpnt(nullptr, m_pJumpCpnt);
    qIEntityCpnt::DeactivateCpnt(nullptr, m_pBoostCpnt);
    m_bBoost = false;
    m_fBoostTime = 0.0f;
    m_fShockWaveTimer = 0.0f;
}

// Allows one wave at a time. A running wave blocks everything until its spawned entities are gone,
// then the cooldown runs, then the end component is activated once, and only then is the key
// looked at. A press during the wave or the cooldown is lost, not stored.
void qCTkEntityCpntLadybugController::UpdateShockWave(f32 dt, bool pressed)
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    if (!settings)
        return;
    if (m_pShockWave)
    {
        // A wave that spawned nothing (or whose entities are gone) has ended.
        if (!m_pShockWave->m_vpSpawnedEntities.IsEmpty())
            return;
        m_pShockWave = nullptr;
        // The cooldown starts counting in this same call. With 0.5 seconds and frames of 0.1, this
        // frame already leaves 0.4; with a cooldown of 0, the end component and a new wave can
        // both come in this frame.
        m_fShockWaveTimer = settings->m_fShockWaveCooldown;
        m_bShockWaveEndPending = true;
    }
    if (m_fShockWaveTimer > 0.0f)
    {
        m_fShockWaveTimer -= dt;
        if (m_fShockWaveTimer > 0.0f)
            return;
        m_fShockWaveTimer = 0.0f;
    }
    if (m_bShockWaveEndPending)
    {
        m_bShockWaveEndPending = false;
        if (m_pShockWaveEndCpnt)
            m_pShockWaveEndCpnt->Activate();
    }
    // The alternative spawner is used only during a boost and only if one was picked; otherwise
    // the normal one serves.
    qCEntityCpntEntitySpawner* spawner = m_bBoost && m_pAltShockWaveSpawner ? m_pAltShockWaveSpawner : m_pShockWaveSpawner;
    if (!pressed || !spawner)
        return;
    // A fresh activation spawns again.
    spawner->Deactivate();
    spawner->Activate();
    m_pShockWave = spawner;
}

// Must be called once per frame: the previous centred flag is how WantsToLeave knows that the
// stick has just been moved.
void qCTkEntityCpntLadybugController::SetStick(const qCVec3& cameraSpace, bool centred)
{
    m_bStickWasCentred = m_bStickCentred;
    m_bStickCentred = centred;
    m_v3Stick = cameraSpace;
}

// The stick or the teleport key can ask to leave. With a fresh stick required, only the frame in
// which it leaves the centre counts, so a stick held since before the attachment does nothing. The
// stick is tested first and gives a direction; the key alone leaves the direction at zero.
bool qCTkEntityCpntLadybugController::WantsToLeave(bool teleportPressed, qCVec3& outDirection) const
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    outDirection = qCVec3(0.0f, 0.0f, 0.0f);
    if (settings && !m_bStickCentred && (!settings->m_bLeaveNeedsFreshStick || m_bStickWasCentred))
    {
        const qCEntity* character = m_pCharacter ? m_pCharacter->GetEntity() : nullptr;
        const qCVec3 launch = character ? character->GetRotation().Rotate(settings->m_v3DashDirection) : settings->m_v3DashDirection;
        // The character-relative launch direction and the stick are added without normalising, so
        // their sum also scales the dash speed. A launch of (0, 1, 0) and a stick of (1, 0, 0)
        // give (1, 1, 0), about 1.41 times the set speed.
        outDirection = launch + m_v3Stick;
        return true;
    }
    return teleportPressed;
}

void qCTkEntityCpntLadybugController::SetGround(bool found, f32 y, f32 time)
{
    m_bGroundFound = found;
    // A miss keeps the last height and time, which the coyote time and the height control still
    // need.
    if (found)
    {
        m_fGroundY = y;
        m_fGroundTime = time;
    }
}

void qCTkEntityCpntLadybugController::UpdateStates(const qSTime& time, bool launchPressed)
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    // State 0 has no time limit, so its state time stays at the zero SetState gave it.
    if (!settings || m_uState == 0)
        return;
    m_fStateTime += time.m_fElapsed;
    switch (m_uState)
    {
    case 1:
        if (m_fStateTime > settings->m_fAppearTime)
        {
            SetState(0);
            // A newly joined player 2 is shown its controls once the companion is free.
            if (m_bPlayer2Used)
                if (qCTkPlayGs* play = qCTkPlayGs::GetInstance())
                    play->RequestPlayer2Menu(settings->m_fPlayer2MenuDelay, settings->m_fPlayer2MenuDuration);
            m_bPlayer2Used = false;
        }
        break;
    case 2:
        // The recall time passes where the companion is; only then does it jump to the character
        // and appear again.
        if (m_fStateTime > settings->m_fRecallTime)
        {
            _TeleportBesideCharacter();
            SetState(1);
        }
        break;
    case 3:
        if (m_fStateTime > settings->m_fRecallTime)
        {
            // The change to state 1 comes before the notification is queued, so whoever handles it
            // finds the dismissal already finished.
            SetState(1);
            if (m_pEntity)
                m_pEntity->QueueDeferredNotify();
        }
        break;
    case 4:
        // Being on the character fulfils any return request. Left standing, it would pull the
        // companion back as soon as it was launched.
        m_bReturnRequested = false;
        // Held on the character while a state keeps it there.
        if (qCVec3 direction; !m_bForcedAttach && !m_bStayAttached && m_fStateTime > settings->m_fAttachedTime &&
                              WantsToLeave(launchPressed, direction))
            Launch(direction);
        break;
    default:
        break;
    }
}

void qCTkEntityCpntLadybugController::Launch(const qCVec3& direction)
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    if (!settings || !m_pEntity)
        return;
    // The order matters: the height target is taken from the present position so that smoothing
    // does not drag the dash, and the dash is armed after SetState has put the companion into
    // state 0, the only state in which PostUpdate steps it.
    m_pEntity->SetRotation(m_qHandRotation);
    m_fTargetHeight = m_pEntity->GetPosition().m_fY;
    m_v3DashDirection = direction;
    SetState(0);
    m_bDashing = true;
    m_fDashTime = settings->m_fDashTime;
}

// Decides between jumping, hovering and falling from the held key, then moves the target height in
// sub-steps. Holding the key first jumps for the jump duration, then hovers; releasing it falls at
// once and resets the hold time, which makes the next press a new jump.
void qCTkEntityCpntLadybugController::_UpdateHeightControl(const qSTime& time, bool jumpHeld)
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    if (!settings || !m_pEntity)
        return;
    // The ground counts as near for a short while after it was last seen. With a coyote time of
    // 0.2, ground stored at 10.0 still allows a jump at 10.15 but not at 10.3.
    const bool nearGround = m_bGroundFound || time.m_fTotal - m_fGroundTime <= settings->m_fCoyoteTime;
    if (!jumpHeld || !nearGround)
    {
        // If only the ground is missing, the hold time is kept, so a key still held over a gap
        // cannot earn a full new jump when ground comes back.
        StopHeightEffects();
        if (!jumpHeld)
            m_fHoldTime = 0.0f;
    }
    else if (!m_bJumping)
    {
        // A jump cut short (by a ceiling) starts again while its time is not used up.
        if (m_fJumpDuration >= m_fHoldTime)
        {
            m_bJumping = true;
            // This equals the square root of twice the height over gravity: a height of 2 and a
            // gravity of 4 give 1 second. The time ends the jump even if the target has reached
            // its cap earlier.
            m_fJumpDuration =
                std::sqrt(2.0f * settings->m_fJumpHeight * settings->m_fJumpGravity) / settings->m_fJumpGravity;
            if (m_pJumpCpnt)
                m_pJumpCpnt->Activate();
        }
        else if (!m_bHovering)
        {
            m_bHovering = true;
            if (m_pGlideCpnt)
                m_pGlideCpnt->Activate();
        }
    }
    // One ground height serves all sub-steps of the frame, since the probe has already run.
    const f32 g = m_fGroundY;
    // Cuts long frames into short steps so that caps and smoothing act alike at low frame rates.
    // With a limit of 0.02, a frame of 0.05 runs as 0.02, 0.02 and 0.01; the remainder then turns
    // negative and ends the loop.
    for (f32 left = time.m_fElapsed; left > 0.0f; left -= kMaxSubStep)
    {
        const f32 dt = std::min(left, kMaxSubStep);
        if (m_bJumping)
        {
            m_fTargetHeight = std::min(m_fTargetHeight + dt * settings->m_fJumpGravity, g + settings->m_fJumpHeight);
            m_fHoldTime += dt;
            // A ceiling ends the jump before its time is used up. The hold time then stays below
            // the duration, which is what lets the jump start again on a later frame.
            if (m_fHoldTime > m_fJumpDuration || (m_pPhysic && m_pPhysic->m_oCeiling.m_oCurrent.m_bFound))
            {
                m_bJumping = false;
                qIEntityCpnt::DeactivateCpnt(nullptr, m_pJumpCpnt);
            }
        }
        else if (m_bHovering)
        {
            const f32 hover = g + settings->m_fGlideHeight;
            // Below the hover height the target rises and stops exactly there; above it, as after
            // a higher jump, it sinks at the glide speed.
            if (m_fTargetHeight <= hover)
                m_fTargetHeight = std::min(m_fTargetHeight + dt * settings->m_fGlideRiseSpeed, hover);
            else
                m_fTargetHeight -= dt * settings->m_fGlideFallSpeed;
        }
        else
        {
            // With the key still held but no ground near, the companion glides down instead of
            // dropping at the fall speed. The hover height is a floor only when the probe found
            // ground, so over a gap nothing stops the fall.
            m_fTargetHeight -= dt * (jumpHeld ? settings->m_fGlideFallSpeed : settings->m_fFallSpeed);
            if (m_bGroundFound)
                m_fTargetHeight = std::max(m_fTargetHeight, g + settings->m_fHoverHeight);
        }
        _SmoothHeightStep(dt);
    }
}

// The flags tell which component this control switched on, so only that one is switched off. They
// are cleared last for that reason.
void qCTkEntityCpntLadybugController::StopHeightEffects()
{
    if (m_bJumping)
        qIEntityCpnt::DeactivateCpnt(nullptr, m_pJumpCpnt);
    if (m_bHovering)
        qIEntityCpnt::DeactivateCpnt(nullptr, m_pGlideCpnt);
    m_bJumping = m_bHovering = false;
}

void qCTkEntityCpntLadybugController::_SmoothHeightStep(f32 dt)
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    if (!settings || !m_pEntity)
        return;
    qCVec3 position = m_pEntity->GetPosition();
    // Covers a share of the remaining distance. From 1 towards 2 with a smoothing of 10 and a step
    // of 0.02 the share is 0.2, giving 1.2. The clamp keeps a large step from overshooting the
    // target.
    position.m_fY += (m_fTargetHeight - position.m_fY) * std::clamp(dt * settings->m_fHeightSmoothing, 0.0f, 1.0f);
    m_pEntity->SetPosition(position, "Ladybug");
}

// Leans the companion into its turns. The yaw since the last update, times the speed, gives a
// wanted bank that m_fBank approaches gradually. In the other states the bank fades out, except in
// state 4, where the rotation belongs to the character placement and is left alone.
void qCTkEntityCpntLadybugController::_UpdateBank(f32 dt)
{
    // A frame without time has no turn rate, and the bank below divides by dt.
    if (dt == 0.0f || !m_pEntity)
        return;
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    const f32 d = std::clamp(4.0f * dt, 0.0f, 1.0f);
    const qCVec3 forward = m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    if (m_uState == 0 && m_pPhysic && settings)
    {
        const qCVec3 v = m_pPhysic->GetAverageVelocity();
        const f32 speed = std::sqrt(v.Dot(v));
        const qCVec3 before = m_qPrevRotation.Rotate(qCVec3(0.0f, 0.0f, 1.0f));
        // The signed angle about the vertical axis between the old and new facing. Turning from
        // (0, 0, 1) to (1, 0, 0) gives atan2(1, 0), a positive quarter turn. Using both sine and
        // cosine keeps the sign right past a quarter turn.
        const f32 yaw = std::atan2(before.m_fZ * forward.m_fX - before.m_fX * forward.m_fZ,
                                   before.m_fX * forward.m_fX + before.m_fZ * forward.m_fZ);
        // Dividing by dt turns the angle into a rate, so the lean does not depend on the frame
        // rate. A yaw of 0.02 in 0.02 seconds at speed 5 with a tilt factor of 10 gives 0.5 before
        // the limit.
        const f32 target = std::clamp(yaw * speed * settings->m_fTiltFactor / (dt * 100.0f), -kMaxBank, kMaxBank);
        m_fBank = (1.0f - d) * m_fBank + target * d;
    }
    else if (m_uState != 4)
        m_fBank *= 1.0f - d;
    if (m_uState != 4)
    {
        qCQuaternion upright, roll, banked;
        // The upright rotation is rebuilt from the flattened facing each time. Applying the roll
        // to the present rotation instead would add the bank to the one already in it.
        upright.SetLookRotation(qCVec3(forward.m_fX, 0.0f, forward.m_fZ), qCVec3(0.0f, 1.0f, 0.0f));
        roll.SetFromAxisAngle(m_fBank, qCVec3(0.0f, 0.0f, 1.0f));
        banked.SetProduct(roll, upright);
        m_pEntity->SetRotation(banked);
    }
    // Stored in state 4 too, so that the first free frame measures its turn from the last attached
    // pose and not from an old one.
    m_qPrevRotation = m_pEntity->GetRotation();
}

void qCTkEntityCpntLadybugController::_DashStep(f32 dt)
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    if (!m_bDashing || !settings || !m_pEntity)
        return;
    if (m_fDashTime <= 0.0f)
    {
        m_bDashing = false;
        return;
    }
    // Adding the character's velocity makes the dash relative to it, so a launch from a running
    // character still gets away from it.
    qCVec3 follow(0.0f, 0.0f, 0.0f);
    if (m_pCharacter && m_pCharacter->GetPhysic())
        follow = m_pCharacter->GetPhysic()->GetAverageVelocity();
    const qCVec3 position = m_pEntity->GetPosition() + m_v3DashDirection * (dt * settings->m_fDashSpeed) + follow * dt;
    m_pEntity->SetPosition(position, "Ladybug");
    m_fDashTime -= dt;
    // The height target follows the dash, or the height control would pull the companion back
    // afterwards.
    m_fTargetHeight = position.m_fY;
}

void qCTkEntityCpntLadybugController::SetDriftDirection(const qCVec3& v)
{
    const f32 squared = v.Dot(v);
    // Normalised so that the push speed alone sets the pace. Vectors shorter than about 0.0017
    // become zero, which avoids dividing by almost nothing, and a zero direction ends the drift at
    // its next step.
    m_v3DriftDirection = squared > 3e-6f ? v * (1.0f / std::sqrt(squared)) : qCVec3(0.0f, 0.0f, 0.0f);
}

// Sets only the time; the direction has to come from SetDriftDirection. Starting again during a
// drift restarts the full time.
void qCTkEntityCpntLadybugController::StartDrift()
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    m_bDrifting = true;
    m_fDriftTime = settings ? settings->m_fPushTime : 0.2f;
}

void qCTkEntityCpntLadybugController::_DriftStep(f32 dt)
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    if (!m_bDrifting || !settings || !m_pEntity)
        return;
    if (m_fDriftTime > 0.0f && m_v3DriftDirection.Dot(m_v3DriftDirection) > 0.0f)
    {
        const qCVec3 position = m_pEntity->GetPosition() + m_v3DriftDirection * (settings->m_fPushSpeed * dt);
        m_pEntity->SetPosition(position, "Ladybug");
        m_fDriftTime -= dt;
        m_fTargetHeight = position.m_fY;
    }
    else
    {
        m_bDrifting = false;
        m_v3DriftDirection = qCVec3(0.0f, 0.0f, 0.0f);
    }
}

// Keeps the energy and the boost. Firing drains energy and renews the regeneration delay; not
// firing waits out that delay and then regenerates. The recharge and boost part runs in both
// cases.
void qCTkEntityCpntLadybugController::_UpdateFire(const qSTime& time, bool fireHeld)
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    if (!settings)
        return;
    const f32 dt = time.m_fElapsed;
    if (!fireHeld)
    {
        qIEntityCpnt::DeactivateCpnt(nullptr, m_pFireCpnt);
        m_fDrainTime = 0.0f;
        // Regeneration only lifts the energy to its cap and never lowers it: with a cap of 30, an
        // energy of 29.9 stops at 30, while 60 stays at 60.
        if (m_fRegenDelay > 0.0f)
            m_fRegenDelay -= dt;
        else if (m_fEnergy < settings->m_fRegenCap)
            m_fEnergy = std::min(m_fEnergy + dt * settings->m_fRegenRate, settings->m_fRegenCap);
    }
    else
    {
        m_fDrainTime += dt;
        // The drained time is charged and cleared at once. A drain of 10 over a frame of 0.02
        // costs 0.2, and during a boost the time is cleared without the cost. With a drain of 0
        // nothing is charged and the time only adds up until the key is released.
        const f32 drain = static_cast<f32>(settings->m_uBeamDrain) * m_fDrainTime;
        if (drain > 0.0f)
        {
            if (!m_bBoost)
                m_fEnergy = std::max(m_fEnergy - drain, 0.0f);
            m_fDrainTime = 0.0f;
        }
        if (m_pFireCpnt)
        {
            // Tested after the drain, so the beam stops in the very frame that empties the energy.
            if (m_fEnergy > 0.0f)
                m_pFireCpnt->Activate();
            else
                m_pFireCpnt->Deactivate();
        }
        m_fRegenDelay = settings->m_fRegenDelay;
    }
    if (m_pRechargeCpnt && m_pRechargeCpnt->IsActive())
    {
        // Recharging is bound by the full maximum, not by the regeneration cap, and renews the
        // boost time every frame. The boost therefore starts to run out only when the recharge
        // component goes inactive.
        m_fEnergy = std::min(m_fEnergy + static_cast<f32>(settings->m_uRechargeRate) * dt, MaxEnergy());
        m_bBoost = true;
        m_fBoostTime = settings->m_fBoostTime;
        if (m_pBoostCpnt && !m_pBoostCpnt->IsActive())
            m_pBoostCpnt->Activate();
    }
    else if (m_bBoost)
    {
        m_fBoostTime -= dt;
        if (m_fBoostTime <= 0.0f)
        {
            m_bBoost = false;
            m_fBoostTime = 0.0f;
            qIEntityCpnt::DeactivateCpnt(nullptr, m_pBoostCpnt);
        }
    }
}

// Updates the energy, then publishes where the beam goes: the first non-null node of the
// traverser, or the zero vector if there is none. Nothing is published while the key is up, so
// listeners then keep the last target.
void qCTkEntityCpntLadybugController::UpdateBeam(const qSTime& time, bool fireHeld)
{
    _UpdateFire(time, fireHeld);
    if (!fireHeld)
        return;
    m_v3BeamTarget = qCVec3(0.0f, 0.0f, 0.0f);
    if (m_pBeamTraverser)
    {
        qCTVector<qCGpn*> nodes;
        m_pBeamTraverser->TraverseGpn(nodes);
        for (const qCGpn* node : nodes)
            if (node)
            {
                m_v3BeamTarget = node->m_v3Position;
                break;
            }
    }
    TkPublish(m_vBeamTargetListeners, qCEntityValueUnion(m_v3BeamTarget));
}

void qCTkEntityCpntLadybugController::ProbeGround(const qSTime& time)
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    if (!settings || !m_pEntity)
        return;
    const qCVec3 position = m_pEntity->GetPosition();
    // The ray reaches as deep as the larger of the two heights, so the ground is still found from
    // the top of a hover or a jump. At height 5 with 2 and 3, it runs from 5.3 down to 2. Starting
    // a little above the position also catches ground the companion has sunk into slightly.
    const f32 depth = std::max(settings->m_fGlideHeight, settings->m_fJumpHeight);
    m_v3ProbeFrom = position + qCVec3(0.0f, 0.3f, 0.0f);
    m_v3ProbeTo = position - qCVec3(0.0f, depth, 0.0f);
    qIPhysicWorld* world = m_pEntity->GetScene() ? m_pEntity->GetScene()->GetPhysicWorld() : nullptr;
    // The companion's own physic filter: what it collides with is its ground.
    const auto* physicSettings = m_pPhysic ? m_pPhysic->GetPhysicSettings() : nullptr;
    const qCPhysicFilter filter = physicSettings ? physicSettings->m_oPhysicFilter : qCPhysicFilter();
    qCVec3 point;
    bool hit = world && world->RayCastClosest(filter, m_v3ProbeFrom, m_v3ProbeTo, &point, nullptr, nullptr);
    // The setting can declare that there is no ground here, for instance to let the companion
    // fall; the hit is then treated as a miss. An unbound value is not read.
    if (hit && m_oNoGround.GetSettings() && m_oNoGround.GetValue().GetBool())
        hit = false;
    ApplyGroundProbe(hit, hit ? point.m_fY : 0.0f, time.m_fTotal);
}

void qCTkEntityCpntLadybugController::ApplyGroundProbe(bool hit, f32 y, f32 total)
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    if (!settings || !m_pEntity)
        return;
    m_bGroundFound = hit;
    // Resting on something above the probe's ground (a ledge the ray missed), the ground counts
    // as seen where it was stored.
    if (m_pPhysic && m_pPhysic->HasGroundContact() && hit && y + settings->m_fHoverHeight < m_pEntity->GetPosition().m_fY)
    {
        m_bGroundFound = true;
        return;
    }
    // During a jump the stored ground stays that of the take-off, so the top of the jump does not
    // move when the companion passes over a step.
    if (hit && !m_bJumping)
    {
        m_fGroundY = y;
        m_fGroundTime = total;
    }
}

// Returns whether the height control may run. While suspended, the target height follows the
// entity and a push is armed; the first call after the suspension starts the drift, so one
// suspension gives one push.
bool qCTkEntityCpntLadybugController::UpdateSuspend()
{
    if (m_pSuspendCpnt && m_pSuspendCpnt->IsActive())
    {
        if (m_pEntity)
            m_fTargetHeight = m_pEntity->GetPosition().m_fY;
        m_bPushArmed = true;
        return false;
    }
    if (m_bPushArmed)
    {
        m_bPushArmed = false;
        StartDrift();
    }
    return true;
}

bool qCTkEntityCpntLadybugController::IsScreenSphereVisible() const
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    // Counting as visible when it cannot be tested keeps the off-screen indicator hidden.
    if (!settings || !scene)
        return true;
    return scene->IsSphereInFrustum(m_pEntity->GetPosition() + settings->m_v3ScreenSphereOffset,
                                    settings->m_fScreenSphereRadius);
}

void qCTkEntityCpntLadybugController::UpdateHud()
{
    qCTkHud* hud = GetHud();
    if (!hud || !m_pEntity)
        return;
    const f32 maximum = MaxEnergy();
    // The gauge compares with the previous energy, so it must come before _PublishEnergy, which
    // stores the present energy as the previous one. During a boost it is refreshed even without a
    // change.
    if (maximum > 0.0f && (m_fEnergy != m_fPrevEnergy || m_bBoost))
        hud->SetCompanionGauge(m_fEnergy / maximum);
    _PublishEnergy();
    if (m_fEnergy > 0.0f)
        TkPublish(m_vHudTimeListeners, TkFloatValue(hud->GetCompanionGaugeOpacity()));
    const bool shown = m_uState == 0 && !IsScreenSphereVisible();
    if (shown)
        hud->UpdateP2Indicator(m_pEntity->GetPosition());
    // Shown or hidden only when the state differs, whereas the position above is passed on every
    // frame while the indicator is wanted.
    if (shown != hud->IsP2IndicatorShown())
        hud->ShowP2Indicator(shown);
}

void qCTkEntityCpntLadybugController::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    if (!renderer || !settings || !m_pEntity)
        return;
    const qCVec3 position = m_pEntity->GetPosition();
    const qCVec3 side = m_pEntity->GetRotation().Rotate(qCVec3(1.0f, 0.0f, 0.0f));
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    for (const auto& [height, colour] : {std::pair{settings->m_fJumpHeight, qCColor(1.0f, 0.5f, 0.0f, 1.0f)},
                                         std::pair{settings->m_fGlideHeight, qCColor(0.0f, 0.6f, 1.0f, 1.0f)}})
    {
        // The two heights are drawn above the stored ground, orange for the jump and blue for the
        // glide. The probe ray is green when ground was found and red when not.
        const qCVec3 at(position.m_fX, m_fGroundY + height, position.m_fZ);
        draw.m_oColor = colour;
        renderer->DrawLine(at - side, at + side, draw);
    }
    draw.m_oColor = m_bGroundFound ? qCColor(0.0f, 1.0f, 0.0f, 1.0f) : qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    renderer->DrawLine(m_v3ProbeFrom, m_v3ProbeTo, draw);
    if (settings->m_bDebugDraw && settings->m_bShowScreenSphere)
    {
        draw.m_oColor = qCColor(1.0f, 1.0f, 0.0f, 1.0f);
        renderer->DrawSphereCircles(position + settings->m_v3ScreenSphereOffset, settings->m_fScreenSphereRadius, draw);
    }
}

// Publishes the change, the ratio and whether the energy failed to grow, then makes the present
// energy the previous one. With a maximum of 100, a factor of 0.5 and a fall from 80 to 75, the
// values are -0.025, 0.375 and true. An unchanged energy also counts as not growing.
void qCTkEntityCpntLadybugController::_PublishEnergy()
{
    const f32 maximum = MaxEnergy();
    // Written this way round, the test rejects a maximum that is not a number as well as zero and
    // negative ones, before the divisions below.
    if (!(maximum > 0.0f))
        return;
    // The gauge shows the ratios scaled by the factor, kept within 0 to 1.
    const f32 factor = m_oGaugeFactor.GetSettings() ? std::clamp(m_oGaugeFactor.GetFloat(), 0.0f, 1.0f) : 1.0f;
    if (m_fEnergy != m_fPrevEnergy || m_bBoost)
        TkPublish(m_vChangeListeners, TkFloatValue((m_fEnergy - m_fPrevEnergy) / maximum * factor));
    TkPublish(m_vEnergyListeners, TkFloatValue(m_fEnergy / maximum * factor));
    TkPublish(m_vNotGrowingListeners, TkBoolValue(m_fPrevEnergy >= m_fEnergy));
    m_fPrevEnergy = m_fEnergy;
}

void qCTkEntityCpntLadybugController::TeleportTo(const qCVec3& position, const qCQuaternion& rotation)
{
    if (!m_pEntity)
        return;
    // "Entity::Teleport", then the teleport listeners.
    m_pEntity->Teleport(position, rotation);
}

void qCTkEntityCpntLadybugController::LastUpdate(const qSTime&)
{
    // PostUpdate does not move the companion in state 4; this placement alone makes it follow the
    // character.
    if (m_uState == 4)
        PlaceOnCharacter();
}

void qCTkEntityCpntLadybugController::PlaceOnCharacter()
{
    // The character's animator carries no attachment locator: the character's own pose stands in.
    if (const qCEntity* character = m_pCharacter ? m_pCharacter->GetEntity() : nullptr)
        TeleportTo(character->GetPosition(), character->GetRotation());
}

void qCTkEntityCpntLadybugController::_TeleportBesideCharacter()
{
    qCEntity* character = m_pCharacter ? m_pCharacter->GetEntity() : nullptr;
    if (!character)
        return;
    // "In front of" the character is, by the teleport's own rule, one unit along its own x axis.
    const qCQuaternion& rotation = character->GetRotation();
    TeleportTo(character->GetPosition() + rotation.Rotate(qCVec3(1.0f, 0.0f, 0.0f)), rotation);
    // The teleport may have changed the height a great deal, and the old target would pull the
    // companion back to where it came from.
    m_fTargetHeight = m_pEntity->GetPosition().m_fY;
}

void qCTkEntityCpntLadybugController::Dismiss()
{
    // A repeated call would otherwise restart the state time and put the end of the dismissal off.
    if (m_uState != 3)
        SetState(3);
}

// The flags and the key decide on their own, even without a character or settings; only the
// distance test needs those. With a recall distance of 10, an offset of (6, 0, 8) gives 100
// against 100 and does not attach yet.
bool qCTkEntityCpntLadybugController::ShouldAttach(bool teleportPressed) const
{
    if (m_bForcedAttach || m_bStayAttached || m_bReturnRequested || teleportPressed)
        return true;
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    const qCEntity* character = m_pCharacter ? m_pCharacter->GetEntity() : nullptr;
    if (!settings || !character || !m_pEntity)
        return false;
    const qCVec3 d = character->GetPosition() - m_pEntity->GetPosition();
    return d.Dot(d) > settings->m_fRecallDistance * settings->m_fRecallDistance;
}

// Attaching takes two stages: a reason to attach starts a countdown, and its end enters state 4.
// Once it counts, the reason is not tested again, so coming back into range does not cancel it;
// leaving state 0 does. Counting begins on the next call, so even a countdown of 0 attaches one
// frame later.
void qCTkEntityCpntLadybugController::UpdateAttach(f32 dt, bool teleportPressed)
{
    const qCTkEntityCpntLadybugControllerSettings* settings = GetLadybugSettings();
    if (!settings || m_uState != 0)
    {
        m_bAttachCounting = false;
        return;
    }
    if (m_bAttachCounting)
    {
        m_fAttachCountdown -= dt;
        if (m_fAttachCountdown <= 0.0f)
        {
            m_bAttachCounting = false;
            m_fAttachCountdown = 0.0f;
            SetState(4);
        }
        return;
    }
    if (!ShouldAttach(teleportPressed))
        return;
    m_bAttachCounting = true;
    m_fAttachCountdown = settings->m_fAttachCountdown;
    if (m_pAttachCpnt)
        m_pAttachCpnt->Activate();
}

void qCTkEntityCpntLadybugController::PostUpdate(const qSTime& time)
{
    if (!m_pEntity)
        return;
    if (!m_pCharacter)
    {
        // Looked up until a player exists in the scene and then kept for later frames.
        m_pCharacter = qSTkSceneSlots::GetPlayer(m_pEntity->GetScene());
        // A companion the level placed (not spawned by the character) joins a character that has
        // none, so that the character's states (doors, bumps, sprints) reach it.
        if (m_pCharacter && !m_pCharacter->GetCompanion())
            m_pCharacter->SetCompanion(m_pEntity, this);
    }
    qCTkInputSceneContext* input = qCTkInputSceneContext::Find(m_pEntity->GetScene());
    qCCameraSceneContext* cameras = FindSceneContextOfKind<qCCameraSceneContext>(m_pEntity->GetScene());
    if (input && cameras)
    {
        const qCVec2 stick = input->GetLeftStick(1).GetValue();
        // The centred flag comes from the raw stick rather than from the camera-relative vector,
        // so it does not depend on the camera.
        SetStick(qCTkEntityCpntCharacterController::CameraRelativeMove(stick, cameras->GetOutputCamera()),
                 stick.m_fX == 0.0f && stick.m_fY == 0.0f);
        TkPublish(m_vMoveListeners, qCEntityValueUnion(m_v3Stick));
    }
    else
        SetStick(qCVec3(0.0f, 0.0f, 0.0f), true);
    UpdateAwayFeedback();
    _UpdateBank(time.m_fElapsed);
    // Runs before the free block, so a companion that has just appeared or been launched is
    // already handled as free in this frame.
    UpdateStates(time, ActionStroke(input, kTeleportAction));
    if (m_uState == 0)
    {
        ProbeGround(time);
        auto* scene = dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene());
        const qCTkProgressionSceneContext* progression = scene ? scene->GetProgressionSceneContext() : nullptr;
        // Without the ability UpdateBeam is not called at all, so regeneration, recharging and the
        // boost time stand still too.
        if (progression && progression->IsAbilityUsable(qSTkAbilities::Spray))
            UpdateBeam(time, ActionHeld(input, kFireAction));
        // UpdateSuspend has to be the first operand: it must run every free frame to arm the push,
        // and it may start a drift that the tests after it then see. The height control yields to
        // dash and drift because they set the height themselves.
        if (UpdateSuspend() && !m_bDashing && !m_bDrifting)
            _UpdateHeightControl(time, ActionHeld(input, kJumpAction));
        // The push moves before the recall test looks at the distance; the dash after it.
        for (f32 left = time.m_fElapsed; left > 0.0f; left -= kMaxSubStep)
            _DriftStep(std::min(left, kMaxSubStep));
        UpdateAttach(time.m_fElapsed, ActionStroke(input, kTeleportAction));
        for (f32 left = time.m_fElapsed; left > 0.0f; left -= kMaxSubStep)
            _DashStep(std::min(left, kMaxSubStep));
        UpdateShockWave(time.m_fElapsed, ActionStroke(input, kShockWaveAction));
    }
    UpdateHud();
    bool emoticons[4];
    // The four emoticon actions must have consecutive indexes in the input context.
    for (u32 i = 0; i < 4; ++i)
        emoticons[i] = ActionStroke(input, kFirstEmoticonAction + i);
    UpdateEmoticons(emoticons);
}

qCTkEntityCpntLadybugController* qCTkEntityCpntLadybugController::FindPlayerCompanion(const qCEntity* entity)
{
    // Works for an entity anywhere in the scene, not just the character's own; null if the entity,
    // the player or the companion is missing.
    const qCTkEntityCpntCharacterController* player = entity ? qSTkSceneSlots::GetPlayer(entity->GetScene()) : nullptr;
    return player ? player->GetCompanion() : nullptr;
}
