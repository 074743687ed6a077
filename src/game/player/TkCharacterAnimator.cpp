/*
 * Chooses which animation component plays on a character's body, top, face and flower layers, and
 * keeps the visible entity placed on its controller's entity. The settings hold one picker per
 * animation label, and ResolveLinks turns them into per-layer tables indexed by the label's
 * position. BindController hooks the controller's two state machines: a state change starts an
 * entry animation, StepUpdate refines the choice every step, and PostUpdate follows the
 * controller, hands ended animations back to their loop and publishes values to listeners. Links
 * must be resolved before a layer can play, and UnbindController takes back whatever
 * BindController connected.
 */
#include "game/player/TkCharacterAnimator.h"

#include "animation/EntityAnimNode.h"
#include "app/Engine.h"
#include "animation/EntityAnimPlayer.h"
#include "entity/Entity.h"
#include "entity/EntityCpnt3dNode.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntEnhancedStateMove.h"
#include "entity/gameplay/SimpleMove.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/core/TkEnums.h"
#include "game_framework/GameScene.h"
#include "game_framework/InputKeyAction.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkVacuum.h"
#include "game/player/TkPlayerValues.h"
#include "game/player/states/TkPlayerStates.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/Log.h"
#include "maths/Random.h"
#include "maths/Vector.h"
#include "meta/MetaClass.h"

namespace
{
using Lists = qSTkCharacterAnimLists;

// The position of a label is the animation's index everywhere: in the stored pickers, in the
// component tables and in the numeric constants further down, where 38 is "Waiting: Yawn" and 23
// is "Walk Stealth". Inserting or moving an entry shifts all of these, so new labels belong at the
// end.
const char* const kBodyLabels[] = {
    "Fall", "Land", "Idle", "Jump", "Walk", "Run", "Fly", "Sprint", "Brake", "Hurt", "Death", "Splash Jump Loop",
    "Splash Land Power 1", "Splash Land Power 2", "Bump", "Spin Bump", "Jump Sprint", "Fall Sprint", "Bump Loop",
    "Idle LowLife", "Idle Fight", "Jump Perfect", "Splash Land Power 0", "Walk Stealth", "Idle Holding",
    "Walk Holding", "Turn Around", "Max Analog Jump", "Brake Sprint", "Land Soft", "Walk Slow", "Hurt No Damage",
    "Spotted", "Cutscene: Idle Neutral Talking", "Cutscene: Cough", "Cutscene: Wave", "Walk Contaminated",
    "Splash Jump Start", "Waiting: Yawn", "Waiting: Look Left Right", "Cutscene: Pointing",
    "Cutscene: Arms Crossed", "Cutscene: Sit", "Cutscene: Sleep", "Cutscene: Talking Confident", "Cutscene: Yes",
    "Cutscene: Talking Proud", "Waiting: Impatient", "Cutscene: Talking In Love", "Cutscene: Talking Pensive",
    "Slide", "Hover", "Cutscene: Talking Surprise", "Cutscene: Idle Cage", "Celebration", "Spawn", "Hurt Rapide",
    "Sit Floor", "Bunny Bondissant", "Hurt Deadzone"};
const char* const kTopLabels[] = {"Rifle Idle",        "Rifle Spray",   "Rifle Reload",
                                  "Top Push",          "Top Attract",   "Rifle Catch",
                                  "Rifle Inventory Not Empty", "Rifle Jammed", "Rifle Reduced",
                                  "Rifle Begin Spray", "Top Begin Attract", "Top Spotted",
                                  "Top Celebration",   "Top Neat Pattern"};
const char* const kFaceLabels[] = {"Neutral", "Confident", "Surprise", "Dreaming", "Sad",
                                   "Scared",  "Angry",     "Love",     "Happy"};
const char* const kMouthLabels[] = {"Open"};
const char* const kFlowerLabels[] = {"Idle", "Reload", "Tiklinizer Use", "Sprint", "Jump", "Landing"};
// These two counts are written again by hand in kLists. The face, mouth and flower counts there
// have no such check, so changing one of those label tables means updating its number in kLists as
// well.
static_assert(sizeof(kBodyLabels) / sizeof(kBodyLabels[0]) == 60);
static_assert(sizeof(kTopLabels) / sizeof(kTopLabels[0]) == 14);

// Describes one layer's animation list: its names, its labels and how many there are.
struct SList
{
    const char* m_pName;
    const char* m_pDisplayName;
    const char* const* m_ppLabels;
    // Bounds both the label lookup and the number of pickers a layer gets when its settings load.
    u32 m_uCount;
};
// Rows are indexed by layer number, so they must stay in the order body, top, face, mouth, flower.
const SList kLists[] = {
    {"qSTkCharacterMainLayerAnimList", "Tiklin anim", kBodyLabels, 60},
    {"qSTkCharacterTopLayerAnimList", "Tiklin top anim", kTopLabels, 14},
    {"qSTkCharacterFaceLayerAnimList", "Tiklin face anim", kFaceLabels, 9},
    {"qSTkCharacterMouthLayerAnimList", "Tiklin mouth anim", kMouthLabels, 1},
    {"qSTkTiklinizerFlowerAnimList", "Tiklinizer Flower anim", kFlowerLabels, 6},
};
// A layer at or above Flower reads the flower row, so an out-of-range layer never indexes past the
// table.
const SList& List(u32 layer)
{
    return kLists[layer < Lists::Flower ? layer : Lists::Flower];
}

// Handed to the registration macro as its fill callback. The version set here goes on the same
// meta class that Serialize passes to StoredMinor, so adding a stored field means raising the
// minor version and testing for it there.
void FillAnimatorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins character animator"_qs);
    metaClass->SetVersion(qCTkEntityCpntCharacterAnimatorSettings::kVersionMajor,
                          qCTkEntityCpntCharacterAnimatorSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Stores the four channels in the order red, green, blue, alpha and stops at the first that fails.
// The order is part of the stored format.
bool SerializeColour(qISerializer& s, qCColor& c)
{
    return s.SerializeFloat(c.m_fR, "") && s.SerializeFloat(c.m_fG, "") && s.SerializeFloat(c.m_fB, "") &&
           s.SerializeFloat(c.m_fA, "");
}

// A character faces along its local +Z axis. Head yaw, turn yaw and the developer look target all
// measure from this direction.
qCVec3 Forward(const qCEntity& entity)
{
    return entity.GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
}

} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntCharacterAnimatorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillAnimatorSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCharacterAnimator, qIEntityCpnt, MetaClassOption_None, nullptr)

u32 qSTkCharacterAnimLists::GetLayerAnimCount(u32 layer)
{
    return List(layer).m_uCount;
}

const char* qSTkCharacterAnimLists::GetListName(u32 layer)
{
    return List(layer).m_pName;
}

const char* qSTkCharacterAnimLists::GetDisplayName(u32 layer)
{
    return List(layer).m_pDisplayName;
}

// Gives an empty string for a value past the list, so it can be called with an unchecked index, as
// the warning in HandOverPlayedAnimation does.
const char* qSTkCharacterAnimLists::GetLabel(u32 layer, u32 value)
{
    const SList& list = List(layer);
    return value < list.m_uCount ? list.m_ppLabels[value] : "";
}

bool qSTkCharacterAnimLists::Serialize(qISerializer& s, u32& value, u32 layer, const char* className,
                                       const char* member)
{
    return SerializeTkEnum(s, value, GetLayerAnimCount(layer), className, member);
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntCharacterAnimatorSettings::qCTkEntityCpntCharacterAnimatorSettings()
    : m_oAttachCpntPicker(this)
    , m_oNodePickerA(this)
    , m_oWaitingEnabledPicker(this, TkBoolValue(true), true)
    , m_oValuePicker8(this, TkFloatValue(8.0f), true)
    , m_oWaitingMinDelayPicker(this, TkFloatValue(7.0f), true)
    , m_oWaitingMaxDelayPicker(this, TkFloatValue(12.0f), true)
    , m_oNodePickerB(this)
{
    // Data stored before minor version 10 has no curves and keeps this starting shape. The waiting
    // defaults above play the same part for data older than version 12: enabled, with a delay
    // between 7 and 12.
    for (qCControlPointCurve* curve : {&m_oGaugeCurveA, &m_oGaugeCurveB, &m_oGaugeCurveC})
        curve->ResetToOne();
}

// Reads or writes the fields in the exact order they were added, each guarded by the minor version
// that introduced it. Data of version 9, for example, holds the layers, locators, colours and
// first node picker, then the three dropped floats and the flower layer, but no curves, default
// face or waiting links. Reordering the tests would misread existing data. Any failure stops the
// chain and returns false.
bool qCTkEntityCpntCharacterAnimatorSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Receives the retired floats, which must still be consumed so that the fields after them are
    // read from the right place.
    f32 dropped = 0.0f;
    const auto layer = [&](u32 index) { return SerializeVector(s, m_avLayerPickers[index]); };
    if (!layer(Lists::Body) || (v >= 1 && !s.SerializeObject(m_oAbilityLocatorA, "")) ||
        (v >= 2 && !s.SerializeObject(m_oAbilityLocatorB, "")) || (v >= 3 && !s.SerializeObject(m_oAttachCpntPicker, "")) ||
        (v >= 4 && !layer(Lists::Top)) ||
        (v >= 5 && (!SerializeColour(s, m_cGaugeFullColor) || !SerializeColour(s, m_cGaugeEmptyColor))) ||
        (v >= 6 && (!layer(Lists::Face) || !layer(Lists::Mouth))) || (v >= 7 && !s.SerializeObject(m_oNodePickerA, "")))
        return false;
    // Versions 8 to 11 kept three floats that nothing reads any more.
    if (v >= 8 && v <= 11 && (!s.SerializeFloat(dropped, "") || !s.SerializeFloat(dropped, "") || !s.SerializeFloat(dropped, "")))
        return false;
    if ((v >= 9 && !layer(Lists::Flower)) ||
        (v >= 10 && (!m_oGaugeCurveA.Serialize(s) || !m_oGaugeCurveB.Serialize(s) || !m_oGaugeCurveC.Serialize(s))) ||
        (v >= 11 && !SerializeTkEnum(s, m_eDefaultFace, kFaceCount, "qCTkEntityCpntCharacterAnimatorSettings", "m_eDefaultFace")))
        return false;
    // Each version test is written as "older, or read successfully", so older data passes without
    // touching the stream and the fields keep their constructor values.
    return (v < 12 || (s.SerializeObject(m_oWaitingEnabledPicker, "") && s.SerializeObject(m_oValuePicker8, "") &&
                       s.SerializeObject(m_oWaitingMinDelayPicker, "") && s.SerializeObject(m_oWaitingMaxDelayPicker, ""))) &&
           (v < 13 || s.SerializeObject(m_oNodePickerB, ""));
}

const qIMetaClass* qCTkEntityCpntCharacterAnimatorSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCharacterAnimator::s_pMetaClass;
}

// Brings the loaded pickers into a usable state: stored layer tables may be shorter or longer than
// the current label lists, and owners are set again on each picker and on both locators. A locator
// gets its owner before it acquires its value resources.
void qCTkEntityCpntCharacterAnimatorSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (u32 layer = 0; layer < Lists::LayerCount; ++layer)
        ResizeLayerPickers(m_avLayerPickers[layer], Lists::GetLayerAnimCount(layer));
    for (qCEntityCpntPicker* picker : {&m_oAttachCpntPicker, &m_oNodePickerA, &m_oNodePickerB})
        picker->m_pOwner = this;
    for (qCEntity3dLocatorSettings* locator : {&m_oAbilityLocatorA, &m_oAbilityLocatorB})
    {
        locator->SetOwner(this);
        locator->AcquireValueResources();
    }
    for (qCEntityCpntValuePicker* picker :
         {&m_oWaitingEnabledPicker, &m_oValuePicker8, &m_oWaitingMinDelayPicker, &m_oWaitingMaxDelayPicker})
        picker->AcquireValueResources();
}

// Releases the same four value pickers and two locators that LoadResources acquired, before the
// base class unloads. A picker added to one list must be added to the other.
void qCTkEntityCpntCharacterAnimatorSettings::UnloadResources()
{
    for (qCEntityCpntValuePicker* picker :
         {&m_oWaitingEnabledPicker, &m_oValuePicker8, &m_oWaitingMinDelayPicker, &m_oWaitingMaxDelayPicker})
        picker->ReleaseValueResources();
    for (qCEntity3dLocatorSettings* locator : {&m_oAbilityLocatorA, &m_oAbilityLocatorB})
        locator->ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

qCTVector<qCEntityCpntPicker>& qCTkEntityCpntCharacterAnimatorSettings::GetLayerPickers(u32 layer)
{
    return m_avLayerPickers[layer < Lists::Flower ? layer : Lists::Flower];
}

const qCTVector<qCEntityCpntPicker>& qCTkEntityCpntCharacterAnimatorSettings::GetLayerPickers(u32 layer) const
{
    return m_avLayerPickers[layer < Lists::Flower ? layer : Lists::Flower];
}

// Makes the table exactly count long, trimming or adding at the end so that existing indices keep
// their meaning. With 60 body labels, a table stored with 58 pickers gains two empty ones, and one
// stored with 62 loses its last two.
void qCTkEntityCpntCharacterAnimatorSettings::ResizeLayerPickers(qCTVector<qCEntityCpntPicker>& pickers, u32 count)
{
    while (pickers.GetCount() > count)
        pickers.RemoveAt(pickers.GetCount() - 1);
    while (pickers.GetCount() < count)
        pickers.Append(qCEntityCpntPicker(this));
    // Runs over old and new entries alike, because pickers that came from stored data need their
    // owner and class filter just as much as those appended above.
    for (u32 i = 0; i < pickers.GetCount(); ++i)
    {
        pickers[i].m_pOwner = this;
        pickers[i].m_pRequiredClass = qIEntityCpntAnimaticNode::s_pMetaClass;
    }
}

// ---------------------------------------------------------------------------------------------

// The play state is kept; the component tables, the controller links and the listener lists are
// the copy's own, picked and bound when its links are resolved and its controller binds it: copied,
// they would have the copy play its original's animations and leave the original's machines and
// controller calling a listener that is not in their lists.
qCTkEntityCpntCharacterAnimator::qCTkEntityCpntCharacterAnimator(const qCTkEntityCpntCharacterAnimator& other)
    : qIEntityCpnt(other)
    , m_bSprintMomentum(other.m_bSprintMomentum)
    , m_uHeldCount(other.m_uHeldCount)
    , m_fWaitingTimer(other.m_fWaitingTimer)
{
    for (u32 layer = 0; layer < Lists::LayerCount; ++layer)
        m_auCurrentAnim[layer] = other.m_auCurrentAnim[layer];
}

// Looks up the components and scene context that the settings name. Without settings or an entity
// the tables stay empty, and since GetLayerCpnt then returns null, play requests do nothing.
void qCTkEntityCpntCharacterAnimator::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntCharacterAnimatorSettings* settings = GetAnimatorSettings();
    if (!settings || !m_pEntity)
        return;
    for (u32 layer = 0; layer < Lists::LayerCount; ++layer)
        ResolveLayer(settings->GetLayerPickers(layer), layer);
    m_pToolCpnt = settings->m_oAttachCpntPicker.Pick(m_pEntity);
    m_pNodeA = static_cast<qCEntityCpnt3dNode*>(settings->m_oNodePickerA.PickOfType(m_pEntity, qCEntityCpnt3dNode::s_pMetaClass));
    m_pNodeB = static_cast<qCEntityCpnt3dNode*>(settings->m_oNodePickerB.PickOfType(m_pEntity, qCEntityCpnt3dNode::s_pMetaClass));
    // Its play state (fight idles, the waiting clock) and walk flag choose animations.
    m_pWorldState = FindSceneContextOfSameType<qCTkWorldStateSceneContext>(m_pEntity->GetScene());
    m_oWaitingEnabled.Bind(m_pEntity, settings->m_oWaitingEnabledPicker);
    m_oValue8.Bind(m_pEntity, settings->m_oValuePicker8);
    m_oWaitingMinDelay.Bind(m_pEntity, settings->m_oWaitingMinDelayPicker);
    m_oWaitingMaxDelay.Bind(m_pEntity, settings->m_oWaitingMaxDelayPicker);
}

// Undoes ResolveLinks: the tables are emptied, the picked pointers nulled and the four value links
// unbound before the base class drops its own links.
void qCTkEntityCpntCharacterAnimator::UnresolveLinks()
{
    for (auto& table : m_avpLayerCpnts)
        table.Clear();
    m_pToolCpnt = nullptr;
    m_pNodeA = m_pNodeB = nullptr;
    m_pWorldState = nullptr;
    for (qCEntityCpntValuePickerRt* link : {&m_oWaitingEnabled, &m_oValue8, &m_oWaitingMinDelay, &m_oWaitingMaxDelay})
        link->Unbind();
    qIEntityCpnt::UnresolveLinks();
}

// Rebuilds one layer's table from its pickers. It clears first, so resolving again does not append
// a second set behind the first.
void qCTkEntityCpntCharacterAnimator::ResolveLayer(const qCTVector<qCEntityCpntPicker>& pickers, u32 layer)
{
    if (layer >= Lists::LayerCount)
        return;
    m_avpLayerCpnts[layer].Clear();
    // Appends one entry per picker whatever the pick returns, so a table index always equals the
    // label index. Skipping a failed pick would shift every animation after it.
    for (u32 i = 0; i < pickers.GetCount(); ++i)
        m_avpLayerCpnts[layer].Append(
            static_cast<qIEntityCpntAnimaticNode*>(pickers[i].PickOfType(m_pEntity, qIEntityCpntAnimaticNode::s_pMetaClass)));
}

// Resets the play state to its starting point: no current animation, no states, nothing held and
// no look target. The controller link is left alone. Until a state change or RefreshCurrentStates
// fills m_pMainState, StepUpdate keeps the body idling.
void qCTkEntityCpntCharacterAnimator::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    for (u32& anim : m_auCurrentAnim)
        anim = Lists::kNone;
    m_pMainState = nullptr;
    m_pTopState = nullptr;
    m_uHeldCount = 0;
    m_bSprintMomentum = false;
    m_v3FollowPosition = qCVec3(0.0f, 0.0f, 0.0f);
    m_qFollowRotation.SetIdentity();
    m_fHeadYaw = 0.0f;
    m_v3LookAtTarget = qCVec3(0.0f, 0.0f, 0.0f);
    m_fWaitingTimer = 0.0f;
    m_bAttracting = false;
}

void qCTkEntityCpntCharacterAnimator::OnActivate()
{
    RegisterStepUpdate(kStepPriority);
    RegisterPostUpdate(kPostUpdatePriority);
    if (m_pEntity)
    {
        // Takes the entity's own pose as the follow reference, so that the first FollowController
        // does not take the distance from the origin for movement of the visual.
        m_v3FollowPosition = m_pEntity->GetPosition();
        m_qFollowRotation = m_pEntity->GetRotation();
    }
    PublishEntityValue(m_oVisibilityListeners, qCEntityValueUnionArg(TkFloatValue(1.0f)));
    PublishEntityValue(m_oActivationListeners, qCEntityValueUnionArg(TkFloatValue(1.0f)));
}

// Mirrors OnActivate with the same two priorities. It also unbinds the controller, so that the
// machines' signals do not keep calling a component that is switched off.
void qCTkEntityCpntCharacterAnimator::OnDeactivate()
{
    UnregisterStepUpdate(kStepPriority);
    UnregisterPostUpdate(kPostUpdatePriority);
    UnbindController();
}

// Maps a value id to the list its listeners join. Ids not handled here go to the base class.
qCEntityValueListeners* qCTkEntityCpntCharacterAnimator::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kLocomotionSpeedValueId:
        // The locomotion speed and the "main state changed" pulse share this list. A state change
        // therefore sends 1.0 to speed listeners, and the next step can replace it with the real
        // speed.
        return &m_oMainChangedListeners;
    case kTopAnimValueId:
        return &m_oTopAnimListeners;
    case kTopChangedValueId:
        return &m_oTopChangedListeners;
    case kVisibilityValueId:
        return &m_oVisibilityListeners;
    case kGaugeColourValueId:
        return &m_oGaugeColourListeners;
    case kActivationValueId:
        return &m_oActivationListeners;
    case kFaceForcedValueId:
        return &m_oFaceForcedListeners;
    case kAnimFlagValueId:
        return &m_oAnimFlagListeners;
    case kHeadYawValueId:
        return &m_oHeadYawListeners;
    case kTurnYawValueId:
        return &m_oTurnYawListeners;
    case kEnergyRatioValueId:
        return &m_oEnergyRatioListeners;
    case kGaugeCurveValueIds[0]:
        return &m_aoGaugeCurveListeners[0];
    case kGaugeCurveValueIds[1]:
        return &m_aoGaugeCurveListeners[1];
    case kGaugeCurveValueIds[2]:
        return &m_aoGaugeCurveListeners[2];
    default:
        return qIEntityCpnt::GetValueListeners(valueId);
    }
}

// The single bounds check for the tables. It returns null for a bad layer, an index past the table
// or a slot whose picker found nothing, and callers rely on that null to mean "cannot play".
qIEntityCpntAnimaticNode* qCTkEntityCpntCharacterAnimator::GetLayerCpnt(u32 anim, u32 layer) const
{
    if (layer >= Lists::LayerCount || anim >= m_avpLayerCpnts[layer].GetCount())
        return nullptr;
    return m_avpLayerCpnts[layer][anim];
}

// Starts an animation on a layer unless it is already showing, so the step code can ask for the
// same one every frame without restarting it. With force the showing test is skipped. An entry
// without a component leaves both the layer and m_auCurrentAnim as they were.
void qCTkEntityCpntCharacterAnimator::PlayLayerAnim(u32 anim, u32 layer, bool force)
{
    if (anim == Lists::kNone)
        return;
    qIEntityCpntAnimaticNode* cpnt = GetLayerCpnt(anim, layer);
    if (!cpnt || (!force && IsShown(*cpnt)))
        return;
    Restart(*cpnt);
    m_auCurrentAnim[layer] = anim;
}

bool qCTkEntityCpntCharacterAnimator::IsShown(const qIEntityCpntAnimaticNode& cpnt)
{
    // Entries sharing an anim player stay active when another takes the player over: only the
    // player's current input is seen.
    const qCEntityCpntAnimPlayer* player = cpnt.GetPlayer();
    // Without a player, being active is enough. The cast brings the component to the type the
    // player keeps its input as, so that the two pointers compare as the same base.
    return cpnt.IsActive() && (!player || player->GetCurrentInput() == static_cast<const qIEntityCpntBlendable*>(&cpnt));
}

void qCTkEntityCpntCharacterAnimator::Restart(qIEntityCpntAnimaticNode& cpnt)
{
    // An active component ignores a second activation: one blended out by its player starts over.
    if (cpnt.IsActive() && !IsShown(cpnt))
        cpnt.Deactivate();
    cpnt.Activate();
}

// The animation must be the one on show and not yet finished. One that is still active but whose
// player has moved on to another input counts as not playing.
bool qCTkEntityCpntCharacterAnimator::IsLayerAnimPlaying(u32 anim, u32 layer, f32 dt) const
{
    const qIEntityCpntAnimaticNode* cpnt = GetLayerCpnt(anim, layer);
    return cpnt && IsShown(*cpnt) && !cpnt->IsFinished(dt);
}

// Looping animations never count as ending. Unlike IsLayerAnimPlaying, this does not ask whether
// the animation is on show.
bool qCTkEntityCpntCharacterAnimator::WillLayerAnimEnd(u32 anim, u32 layer, f32 dt) const
{
    const qIEntityCpntAnimaticNode* cpnt = GetLayerCpnt(anim, layer);
    return cpnt && !cpnt->IsLooping() && cpnt->IsFinished(dt);
}

f32 qCTkEntityCpntCharacterAnimator::GetLayerAnimProgress(u32 anim, u32 layer) const
{
    const qIEntityCpntAnimaticNode* cpnt = GetLayerCpnt(anim, layer);
    // Written as a negated "greater than", so a zero, negative or NaN duration gives 0 instead of
    // reaching the division. A time of 1.5 in a 3 second animation gives 0.5.
    if (!cpnt || !(cpnt->GetDuration() > 0.0f))
        return 0.0f;
    return cpnt->GetTime() / cpnt->GetDuration();
}

// Attaches this animator to a controller, or detaches it when given null. The old binding is
// always dropped first, so rebinding, even to the same controller, does not connect the signals
// twice.
void qCTkEntityCpntCharacterAnimator::BindController(qCTkEntityCpntBaseController* controller)
{
    UnbindController();
    if (!controller)
        return;
    m_pController = controller;
    // Lets the animator unbind itself when the controller's entity leaves the scene, instead of
    // keeping pointers into it.
    if (qCEntity* owner = controller->GetEntity())
        owner->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntCharacterAnimator::_OnControllerEntityRemoved>(this);
    m_pMainMachine = controller->GetMainStateMachine();
    m_pTopMachine = controller->GetSecondStateMachine();
    if (m_pMainMachine)
        m_pMainMachine->m_oChangeBeginSignal.ConnectMember<&qCTkEntityCpntCharacterAnimator::_OnMainStateChanged>(this);
    if (m_pTopMachine)
        m_pTopMachine->m_oChangeBeginSignal.ConnectMember<&qCTkEntityCpntCharacterAnimator::_OnTopStateChanged>(this);
    m_pAbilitiesManager = controller->GetAbilitiesManager();
    if (qCEntity* followed = controller->GetEntity())
    {
        // The reference pose and the visual's pose are set to the same values. If the visual
        // stayed where it was while the reference moved, the next FollowController would take the
        // gap for the visual's own movement and push it onto the controller.
        m_v3FollowPosition = followed->GetPosition();
        m_qFollowRotation = followed->GetRotation();
        if (m_pEntity && m_pEntity != followed)
        {
            m_pEntity->SetRotation(m_qFollowRotation);
            m_pEntity->SetPosition(m_v3FollowPosition, "Entity::Follow");
        }
    }
    // The tool component is shown exactly when the controller has an abilities manager.
    if (m_pToolCpnt)
    {
        if (m_pAbilitiesManager)
            m_pToolCpnt->Activate();
        else
            m_pToolCpnt->Deactivate();
    }
    // The tool's two anchors ride on the visible body while it is bound.
    const qCTkEntityCpntCharacterAnimatorSettings* settings = GetAnimatorSettings();
    if (qCTkEntityCpntAbilitiesManager* manager = BoundAbilitiesManager(); manager && settings && m_pEntity)
    {
        manager->BindFirstNodeLocator(m_pEntity, settings->m_oAbilityLocatorA);
        manager->BindSecondNodeLocator(m_pEntity, settings->m_oAbilityLocatorB);
    }
    // Done last, so that the controller receives an animator whose machines, tool and anchors are
    // already in place.
    controller->BindAnimator(this);
}

// Returns the manager as the concrete class when it is of that kind and null otherwise, so the
// locator calls are skipped for another kind of manager.
qCTkEntityCpntAbilitiesManager* qCTkEntityCpntCharacterAnimator::BoundAbilitiesManager() const
{
    if (!m_pAbilitiesManager || !m_pAbilitiesManager->GetMetaClass()->IsKindOf(qCTkEntityCpntAbilitiesManager::s_pMetaClass))
        return nullptr;
    return static_cast<qCTkEntityCpntAbilitiesManager*>(m_pAbilitiesManager);
}

// Undoes BindController step by step. Every pointer is tested before use and cleared afterwards,
// so a second call finds nothing left to do. It runs on rebinding, on deactivation and when the
// controller's entity leaves the scene.
void qCTkEntityCpntCharacterAnimator::UnbindController()
{
    // The vacuum lives on the controller's entity.
    m_pTopVacuum = nullptr;
    if (m_pAbilitiesManager && m_pToolCpnt)
        m_pToolCpnt->Deactivate();
    // This must come before m_pAbilitiesManager is cleared, because BoundAbilitiesManager reads
    // that pointer. It takes the two anchors off this animator's entity.
    if (qCTkEntityCpntAbilitiesManager* manager = BoundAbilitiesManager())
    {
        manager->RebindFirstNodeLocator();
        manager->RebindSecondNodeLocator();
    }
    m_pAbilitiesManager = nullptr;
    if (m_pMainMachine)
        m_pMainMachine->m_oChangeBeginSignal.RemoveMember<&qCTkEntityCpntCharacterAnimator::_OnMainStateChanged>(this);
    if (m_pTopMachine)
        m_pTopMachine->m_oChangeBeginSignal.RemoveMember<&qCTkEntityCpntCharacterAnimator::_OnTopStateChanged>(this);
    m_pMainMachine = nullptr;
    m_pTopMachine = nullptr;
    if (m_pController)
        if (qCEntity* owner = m_pController->GetEntity())
            owner->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntCharacterAnimator::_OnControllerEntityRemoved>(this);
    // If another animator has since bound itself to the controller, its registration is left in
    // place.
    if (m_pController && m_pController->GetAnimator() == this)
        m_pController->BindAnimator(nullptr);
    m_pController = nullptr;
}

void qCTkEntityCpntCharacterAnimator::_OnControllerEntityRemoved(qCEntity*)
{
    UnbindController();
}

// Gives the world position of the first picked node, or the origin when that picker found none. A
// caller cannot tell the two apart from the value alone.
qCVec3 qCTkEntityCpntCharacterAnimator::GetFirstNodePosition() const
{
    return m_pNodeA ? m_pNodeA->GetNode().GetWorldMatrix().GetTranslation() : qCVec3(0.0f, 0.0f, 0.0f);
}

// Copies the current state of both machines without starting an entry animation or publishing
// anything, unlike the two change handlers.
void qCTkEntityCpntCharacterAnimator::RefreshCurrentStates()
{
    m_pMainState = m_pMainMachine ? m_pMainMachine->GetCurrentState() : nullptr;
    m_pTopState = m_pTopMachine ? m_pTopMachine->GetCurrentState() : nullptr;
}

// Picks the animation that marks the moment a state begins. States without an entry animation of
// their own fall through to MainAnimForState, so moving or standing starts directly on its
// continuing animation.
u32 qCTkEntityCpntCharacterAnimator::MainAnimOnEnter(const qCEntityCpntEnhancedState* state) const
{
    // Momentum from a sprint wins over a perfect jump: with both set, the sprint jump plays.
    if (TkIsState<qCTkEntityCpntEnhancedStateJump>(state))
    {
        if (m_bSprintMomentum)
            return Lists::JumpSprint;
        return static_cast<const qCTkEntityCpntEnhancedStateJump*>(state)->m_bPerfectJump ? Lists::JumpPerfect
                                                                                           : Lists::Jump;
    }
    if (TkIsState<qCTkEntityCpntEnhancedStateHurt>(state))
    {
        // World state flag 0 overrides the choice by damage, so it gives the deadzone animation
        // whether or not the hit does damage.
        if (m_pWorldState && m_pWorldState->GetFlag(0))
            return Lists::HurtDeadzone;
        return static_cast<const qCTkEntityCpntEnhancedStateHurt*>(state)->IsDamagingHit() ? Lists::Hurt
                                                                                            : Lists::HurtNoDamage;
    }
    if (TkIsState<qCTkEntityCpntEnhancedStateDeath>(state))
        return Lists::Death;
    if (TkIsState<qCTkEntityCpntEnhancedStateSplashJump>(state))
        return Lists::SplashJumpStart;
    if (TkIsState<qCTkEntityCpntEnhancedStateSpinBump>(state))
        return Lists::SpinBump;
    if (TkIsState<qCTkEntityCpntEnhancedStateBump>(state))
        return Lists::Bump;
    if (TkIsState<qCTkEntityCpntEnhancedStatePlayAnim>(state))
        return static_cast<u32>(static_cast<const qCTkEntityCpntEnhancedStatePlayAnim*>(state)->GetRequestedAnimation());
    if (TkIsState<qCTkEntityCpntEnhancedStateGreet>(state))
        return Lists::CutsceneWave;
    if (TkIsState<qCTkEntityCpntEnhancedStateTurnAround>(state))
        return Lists::TurnAround;
    return MainAnimForState(state);
}

// Picks the animation a state goes on with after its entry animation. kNone means the state has no
// continuing one, and the body keeps what it shows until the step code or the next state chooses.
u32 qCTkEntityCpntCharacterAnimator::MainAnimForState(const qCEntityCpntEnhancedState* state) const
{
    if (TkIsState<qCEntityCpntEnhancedStateMove>(state) || TkIsState<qCTkEntityCpntEnhancedStateUseDoor>(state))
        return m_uHeldCount > 0 ? Lists::WalkHolding : Lists::Walk;
    if (TkIsState<qCTkEntityCpntEnhancedStateFall>(state))
        return m_bSprintMomentum ? Lists::FallSprint : Lists::Fall;
    if (TkIsState<qCTkEntityCpntEnhancedStateFly>(state))
        return Lists::Fly;
    if (TkIsState<qCTkEntityCpntEnhancedStateBump>(state) || TkIsState<qCTkEntityCpntEnhancedStateSpinBump>(state))
        return Lists::BumpLoop;
    if (TkIsState<qCTkEntityCpntEnhancedStateSlide>(state))
        return Lists::Slide;
    if (TkIsState<qCTkEntityCpntEnhancedStatePlayAnim>(state))
    {
        const auto* playAnim = static_cast<const qCTkEntityCpntEnhancedStatePlayAnim*>(state);
        return playAnim->GetOptions().m_bLoop ? static_cast<u32>(playAnim->GetRequestedAnimation()) : Lists::kNone;
    }
    // These states are listed so that they do not reach the idle fallback below. Without this test
    // a finished hurt or death animation, for example, would be replaced by Idle while the state
    // is still running.
    if (TkIsState<qCTkEntityCpntEnhancedStateJump>(state) || TkIsState<qCTkEntityCpntEnhancedStateSprint>(state) ||
        TkIsState<qCTkEntityCpntEnhancedStateHurt>(state) || TkIsState<qCTkEntityCpntEnhancedStateDeath>(state) ||
        TkIsState<qCTkEntityCpntEnhancedStateSplashJump>(state) || TkIsState<qCTkEntityCpntEnhancedStateGreet>(state) ||
        TkIsState<qCTkEntityCpntEnhancedStateTurnAround>(state))
        return Lists::kNone;
    return m_uHeldCount > 0 ? Lists::IdleHolding : Lists::Idle;
}

// The top layer's entry animation. kNone tells _OnTopStateChanged that the state does not drive
// the arms, and the rifle idle is used instead.
u32 qCTkEntityCpntCharacterAnimator::TopAnimOnEnter(const qCEntityCpntEnhancedState* state) const
{
    if (TkIsState<qCTkEntityCpntEnhancedStateSpray>(state))
        return Lists::RifleBeginSpray;
    if (TkIsState<qCTkEntityCpntEnhancedStateVacuuming>(state))
        return Lists::TopBeginAttract;
    if (TkIsState<qCTkEntityCpntEnhancedStatePlayAnim>(state))
        return static_cast<u32>(static_cast<const qCTkEntityCpntEnhancedStatePlayAnim*>(state)->GetRequestedAnimation());
    if (TkIsState<qCTkEntityCpntEnhancedStateReload>(state))
        return Lists::RifleReload;
    return Lists::kNone;
}

// The top layer's continuing animation. Reload names the same entry here as on entering, so it
// plays again if the state outlasts the animation.
u32 qCTkEntityCpntCharacterAnimator::TopAnimForState(const qCEntityCpntEnhancedState* state) const
{
    if (TkIsState<qCTkEntityCpntEnhancedStateSpray>(state))
        return Lists::RifleSpray;
    if (TkIsState<qCTkEntityCpntEnhancedStateReload>(state))
        return Lists::RifleReload;
    // The vacuum state has two directions, and this flag selects between pulling and pushing.
    if (TkIsState<qCTkEntityCpntEnhancedStateVacuuming>(state))
        return static_cast<const qCTkEntityCpntEnhancedStateVacuuming*>(state)->m_bAttracting ? Lists::TopAttract
                                                                                              : Lists::TopPush;
    if (TkIsState<qCTkEntityCpntEnhancedStatePlayAnim>(state))
    {
        const auto* playAnim = static_cast<const qCTkEntityCpntEnhancedStatePlayAnim*>(state);
        return playAnim->GetOptions().m_bLoop ? static_cast<u32>(playAnim->GetRequestedAnimation()) : Lists::kNone;
    }
    return Lists::kNone;
}

// Routes to the body or top rule. Other layers have no state-driven loop and get kNone.
u32 qCTkEntityCpntCharacterAnimator::AnimForState(const qCEntityCpntEnhancedState* state, u32 layer) const
{
    if (layer == Lists::Body)
        return MainAnimForState(state);
    if (layer == Lists::Top)
        return TopAnimForState(state);
    return Lists::kNone;
}

void qCTkEntityCpntCharacterAnimator::DrawIdleWait()
{
    // The waiting rule's own steps: a draw between the two delay links from the game's generator
    // (state × 214013 + 2531011, bits 16 to 30), not a fifth of one base wait.
    m_uRandom = m_uRandom * 214013u + 2531011u;
    const f32 low = m_oWaitingMinDelay.GetValue().GetFloat();
    const f32 high = m_oWaitingMaxDelay.GetValue().GetFloat();
    // Fifteen random bits scale to 0 through 1, both ends included. With delays of 7 and 12, a
    // draw of 0 waits 7, a draw of 32767 waits 12, and one near the middle waits about 9.5.
    m_fWaitingTimer = low + (high - low) * static_cast<f32>((m_uRandom >> 16) & 0x7FFF) / 32767.0f;
}

bool qCTkEntityCpntCharacterAnimator::IsPlayingAny(std::initializer_list<u32> anims, u32 layer, f32 dt) const
{
    for (u32 anim : anims)
        if (IsLayerAnimPlaying(anim, layer, dt))
            return true;
    return false;
}

// Runs the standing idle: it plays Idle, counts the waiting timer down, and once the timer is
// below zero plays one fidget and draws a new delay. With a timer of 0.01 and steps of 0.016, one
// step brings it to -0.006 and the next one starts the fidget.
void qCTkEntityCpntCharacterAnimator::StepWaiting(f32 dt)
{
    constexpr u32 kYawn = 38, kLookLeftRight = 39, kImpatient = 47;
    if (m_oWaitingEnabled.GetValue().GetBool() && m_fWaitingTimer < 0.0f)
    {
        m_uRandom = m_uRandom * 214013u + 2531011u;
        // Two bits select one of four slots. Yawn fills two of them, so it comes up half the time
        // and the other two a quarter each.
        const u32 pick[4] = {kYawn, kLookLeftRight, kImpatient, kYawn};
        PlayLayerAnim(pick[(m_uRandom >> 16) & 3], Lists::Body, false);
        DrawIdleWait();
        return;
    }
    // Leaves a running fidget alone. Without this the Idle below would cut it off on the next
    // step. The timer also stands still meanwhile.
    if (IsPlayingAny({kYawn, kLookLeftRight, kImpatient}, Lists::Body, dt))
        return;
    PlayLayerAnim(Lists::Idle, Lists::Body, false);
    const u32 top = GetCurrentAnim(Lists::Top);
    // Time counts only while the arms are free and the world's play state is not 0. Otherwise the
    // timer keeps its value and goes on later.
    if ((top == Lists::kNone || top == Lists::RifleIdle) && m_pWorldState && m_pWorldState->GetPlayState() != 0)
        m_fWaitingTimer -= dt;
}

// Turns a number into a flag: anything above zero is true, and zero or below is false.
void qCTkEntityCpntCharacterAnimator::SetAnimFlag(f32 x)
{
    PublishEntityValue(m_oAnimFlagListeners, qCEntityValueUnionArg(TkBoolValue(x > 0.0f)));
}

// Forces a face, or releases it with a negative index. After a release m_iForcedFace is -1, so the
// next StepUpdate applies the default face again if the settings name one other than 0.
void qCTkEntityCpntCharacterAnimator::SetFaceExpression(i32 index)
{
    if (index < 0)
    {
        PublishEntityValue(m_oFaceForcedListeners, qCEntityValueUnionArg(TkBoolValue(false)));
        m_iForcedFace = -1;
        return;
    }
    PublishEntityValue(m_oFaceForcedListeners, qCEntityValueUnionArg(TkBoolValue(true)));
    // The index is remembered only when the face has a component. Until then m_iForcedFace keeps
    // its old value, and for a default face StepUpdate asks again each step.
    if (GetLayerCpnt(static_cast<u32>(index), Lists::Face))
    {
        PlayLayerAnim(static_cast<u32>(index), Lists::Face, false);
        m_iForcedFace = index;
    }
}

// Eases the head toward the look target, or back to straight ahead when there is none. The eased
// yaw is kept between frames and published every time, so listeners also receive the return to
// zero.
void qCTkEntityCpntCharacterAnimator::UpdateHeadYaw(f32 dt)
{
    constexpr u32 kCutsceneCough = 34, kCutsceneSleep = 43;
    // The share of the remaining angle covered this frame. At dt 0.02 it is about 0.38. From
    // roughly 0.053 upward it is held at 1, so a long frame lands on the goal instead of
    // overshooting it.
    const f32 w = std::min(1.0f, dt * 6.2831853f * 3.0f);
    // The zero vector stands for "no target", which is also how StepDeveloperKeys clears it.
    const bool target = m_v3LookAtTarget.m_fX != 0.0f || m_v3LookAtTarget.m_fY != 0.0f || m_v3LookAtTarget.m_fZ != 0.0f;
    const u32 body = GetCurrentAnim(Lists::Body);
    // While the cough or sleep cutscene animation plays, the target is ignored and the head eases
    // back to the centre.
    if (target && m_pEntity && body != kCutsceneCough && body != kCutsceneSleep)
    {
        const qCVec3 direction = m_v3LookAtTarget - m_pEntity->GetPosition();
        // Clamped before the easing, so a target behind the character turns the head to its limit
        // and no further.
        const f32 yaw = std::clamp(ComputeYawDelta(Forward(*m_pEntity), direction), -kMaxHeadYaw, kMaxHeadYaw);
        m_fHeadYaw = (1.0f - w) * m_fHeadYaw + w * yaw;
    }
    else
        m_fHeadYaw = (1.0f - w) * m_fHeadYaw;
    PublishEntityValue(m_oHeadYawListeners, qCEntityValueUnionArg(TkFloatValue(m_fHeadYaw)));
}

// Synchronises in both directions: first the visual's own movement is passed to the controller's
// entity, then the visual is placed on that entity. Nothing happens when both are the same entity,
// since it would be following itself.
void qCTkEntityCpntCharacterAnimator::FollowController()
{
    qCEntity* followed = m_pController ? m_pController->GetEntity() : nullptr;
    if (!followed || !m_pEntity || followed == m_pEntity)
        return;
    // What the visual moved on its own since the last follow goes to the controller entity.
    const qCVec3 moved = m_pEntity->GetPosition() - m_v3FollowPosition;
    qCQuaternion turned;
    if (!(m_pEntity->GetRotation() == m_qFollowRotation))
    {
        // For a unit quaternion, negating the vector part gives the inverse. Multiplying the
        // current rotation by it leaves just the turn made since the last follow.
        qCQuaternion inverse(-m_qFollowRotation.m_fX, -m_qFollowRotation.m_fY, -m_qFollowRotation.m_fZ,
                             m_qFollowRotation.m_fW);
        turned.SetProduct(m_pEntity->GetRotation(), inverse);
        turned.Normalize();
    }
    // Skips the writes when the visual has neither moved nor turned, so the controller's entity is
    // not repositioned every frame for nothing.
    if (moved.Dot(moved) > 0.0f || !(turned == qCQuaternion()))
    {
        qCQuaternion rotation;
        rotation.SetProduct(followed->GetRotation(), turned);
        followed->SetRotation(rotation);
        followed->SetPosition(followed->GetPosition() + moved, "Entity::Follow");
    }
    // The visual shows the controller's lean (or a state's bank) on top of the body's rotation.
    qCQuaternion shown;
    shown.SetProduct(m_pController->GetVisualRotation(), followed->GetRotation());
    m_pEntity->SetRotation(shown);
    m_pEntity->SetPosition(followed->GetPosition(), "Entity::Follow");
    m_pEntity->SetScale(followed->GetScale());
    // Read back after placing, with the lean included. Storing the controller's bare rotation
    // instead would make the lean look like a turn of the visual next frame, and it would be fed
    // into the controller again and again.
    m_v3FollowPosition = m_pEntity->GetPosition();
    m_qFollowRotation = m_pEntity->GetRotation();
}

// Publishes the tank's fill as a colour, a ratio and three curve values. It stays silent during a
// reload, because StepToolTopLayer then drives the same curve listeners from the reload's progress
// and the two would overwrite each other.
void qCTkEntityCpntCharacterAnimator::PublishGauge()
{
    auto* manager = static_cast<qCTkEntityCpntAbilitiesManager*>(m_pAbilitiesManager);
    if (!manager || TkIsState<qCTkEntityCpntEnhancedStateReload>(m_pTopState) || !GetAnimatorSettings())
        return;
    const qCTkEntityCpntCharacterAnimatorSettings* settings = GetAnimatorSettings();
    const f32 capacity = manager->GetTankCapacity();
    // A tank without capacity counts as empty. An amount of 30 in a capacity of 120 gives 0.25, so
    // the colour lies a quarter of the way from the empty colour to the full one.
    const f32 r = capacity > 0.0f ? manager->GetTankAmount() / capacity : 0.0f;
    const qCColor& a = settings->m_cGaugeEmptyColor;
    const qCColor& b = settings->m_cGaugeFullColor;
    const qCColor colour(a.m_fR + (b.m_fR - a.m_fR) * r, a.m_fG + (b.m_fG - a.m_fG) * r, a.m_fB + (b.m_fB - a.m_fB) * r,
                         a.m_fA + (b.m_fA - a.m_fA) * r);
    qCEntityValueUnion value;
    value.SetColor(colour);
    PublishEntityValue(m_oGaugeColourListeners, qCEntityValueUnionArg(value));
    PublishEntityValue(m_oEnergyRatioListeners, qCEntityValueUnionArg(TkFloatValue(r)));
    const qCControlPointCurve* curves[3] = {&settings->m_oGaugeCurveA, &settings->m_oGaugeCurveB, &settings->m_oGaugeCurveC};
    // The curves are sampled within 0 to 1, while the ratio and colour above use the unclamped
    // value.
    for (u32 i = 0; i < 3; ++i)
        PublishEntityValue(m_aoGaugeCurveListeners[i],
                           qCEntityValueUnionArg(TkFloatValue(curves[i]->GetPointAt(std::clamp(r, 0.0f, 1.0f)).m_fY)));
}

// Starts a state's animation without asking whether it is already on show, and records it as the
// layer's current one either way.
void qCTkEntityCpntCharacterAnimator::Enter(u32 anim, u32 layer)
{
    if (anim == Lists::kNone)
        return;
    if (qIEntityCpntAnimaticNode* cpnt = GetLayerCpnt(anim, layer))
    {
        Restart(*cpnt);
        m_auCurrentAnim[layer] = anim;
    }
}

void qCTkEntityCpntCharacterAnimator::_OnMainStateChanged(qCEntityCpntEnhancedState* oldState,
                                                          qCEntityCpntEnhancedState* newState)
{
    using Sprint = qCTkEntityCpntEnhancedStateSprint;
    // Momentum must be settled before the animation is chosen, because MainAnimOnEnter reads it
    // for the sprint versions of jump and fall. When either state is null it keeps its value.
    if (oldState && newState)
    {
        if (TkIsState<Sprint>(newState) && !TkIsState<Sprint>(oldState))
            m_bSprintMomentum = true;
        else if (TkIsState<Sprint>(oldState))
        {
            const u32 phase = static_cast<Sprint*>(oldState)->m_uPhase;
            // Leaving a sprint in phases 3 to 5 loses the momentum, and any other phase keeps it.
            // A jump out of phase 2 therefore uses the sprint jump, and one out of phase 4 the
            // normal jump.
            m_bSprintMomentum = phase < 3 || phase > 5;
        }
        else if (!(TkIsState<qCTkEntityCpntEnhancedStateJump>(oldState) &&
                   TkIsState<qCTkEntityCpntEnhancedStateFall>(newState)))
            m_bSprintMomentum = false;
    }
    if (newState)
    {
        // Standing begins with a fresh waiting delay, so time left over from an earlier stand does
        // not set off a fidget at once. Idle Holding does not draw one.
        const u32 anim = MainAnimOnEnter(newState);
        if (anim == Lists::Idle)
            DrawIdleWait();
        Enter(anim, Lists::Body);
    }
    else
        PlayLayerAnim(Lists::Idle, Lists::Body, false);
    // Must come before UpdateFlowerLayer, which reads the stored states and not the arguments of
    // this handler.
    m_pMainState = newState;
    PublishEntityValue(m_oMainChangedListeners, qCEntityValueUnionArg(TkFloatValue(1.0f)));
    UpdateFlowerLayer();
}

// Starts the arm animation of the new top state and tells listeners whether the state drives the
// arms. A null state, or one without an entry animation, returns the arms to the rifle idle and
// sends false.
void qCTkEntityCpntCharacterAnimator::_OnTopStateChanged(qCEntityCpntEnhancedState*, qCEntityCpntEnhancedState* newState)
{
    qCEntityValueUnion driven;
    const u32 anim = newState ? TopAnimOnEnter(newState) : Lists::kNone;
    if (anim != Lists::kNone)
    {
        Enter(anim, Lists::Top);
        driven.SetBool(true);
        PublishEntityValue(m_oTopAnimListeners, qCEntityValueUnionArg(driven));
        // Using the tool restarts the waiting delay, so that a fidget does not follow directly on
        // an action.
        DrawIdleWait();
    }
    else
    {
        Enter(Lists::RifleIdle, Lists::Top);
        driven.SetBool(false);
        PublishEntityValue(m_oTopAnimListeners, qCEntityValueUnionArg(driven));
    }
    m_pTopState = newState;
    PublishEntityValue(m_oTopChangedListeners, qCEntityValueUnionArg(TkFloatValue(1.0f)));
    UpdateFlowerLayer();
}

// Chooses the flower animation from both states. The body's sprint and jump come before anything
// the tool does, so spraying during a jump still shows the jump. Without a main state the layer is
// left as it is.
void qCTkEntityCpntCharacterAnimator::UpdateFlowerLayer()
{
    if (!m_pMainState)
        return;
    u32 anim = Lists::FlowerIdle;
    if (TkIsState<qCTkEntityCpntEnhancedStateSprint>(m_pMainState))
        anim = Lists::FlowerSprint;
    else if (TkIsState<qCTkEntityCpntEnhancedStateJump>(m_pMainState))
        anim = Lists::FlowerJump;
    else if (TkIsState<qCTkEntityCpntEnhancedStateSpray>(m_pTopState) ||
             TkIsState<qCTkEntityCpntEnhancedStateVacuuming>(m_pTopState))
        anim = Lists::FlowerUse;
    else if (TkIsState<qCTkEntityCpntEnhancedStateReload>(m_pTopState))
        anim = Lists::FlowerReload;
    PlayLayerAnim(anim, Lists::Flower, false);
}

// Uses the same listener list as the state change pulse, so the last value published within a step
// is the one that stays.
void qCTkEntityCpntCharacterAnimator::PublishLocomotionSpeed(f32 speed)
{
    PublishEntityValue(m_oMainChangedListeners, qCEntityValueUnionArg(TkFloatValue(speed)));
}

// Refines the body animation from details that change inside a state, such as move phase or
// landing. True means this step's choice is complete. False asks StepUpdate to keep the state's
// continuing animation running.
bool qCTkEntityCpntCharacterAnimator::StepMainLayer(f32 dt)
{
    // These are positions in kBodyLabels, so they must follow any change to that table.
    constexpr u32 kBrake = 8, kWalkStealth = 23, kMaxAnalogJump = 27, kBrakeSprint = 28, kLandSoft = 29,
                  kWalkSlow = 30, kWalkContaminated = 36, kHover = 51, kHurtRapide = 56, kBunny = 58, kIdleLowLife = 19,
                  kIdleFight = 20, kSplashLoop = 11;
    // Indexed by the splash jump's variant: variant 0 plays entry 22, variant 1 entry 12 and
    // variant 2 entry 13, the landings labelled power 0, 1 and 2.
    constexpr u32 kSplashLand[3] = {22, 12, 13};
    qCEntityCpntEnhancedState* state = m_pMainState;
    const qCTkEntityCpntBaseController* controller = m_pController;
    // While the vacuum is pulling, the character does not use the holding poses even if something
    // is held.
    const bool holding = m_uHeldCount > 0 && !m_bAttracting;
    const auto play = [this](u32 anim) { PlayLayerAnim(anim, Lists::Body, false); };
    if (TkIsState<qCEntityCpntEnhancedStateMove>(state))
    {
        const auto* move = static_cast<const qCEntityCpntEnhancedStateMove*>(state);
        const i32 phase = move->GetMovePhase();
        const bool locked = controller && controller->IsDirectionLocked();
        if (phase == qCEntityCpntEnhancedStateMove::Phase_Brake)
            play(kBrake);
        else if (!holding || locked)
        {
            const bool contaminated = controller && controller->GetContaminatedLink().GetValue().GetBool();
            if (contaminated && !locked)
                play(kWalkContaminated);
            else if (phase == qCEntityCpntEnhancedStateMove::Phase_Slow)
                play(kWalkSlow);
            else if (phase == qCEntityCpntEnhancedStateMove::Phase_Move)
                play(m_pWorldState && m_pWorldState->GetWalkFlag() ? kWalkStealth : u32(Lists::Walk));
            else if (phase == qCEntityCpntEnhancedStateMove::Phase_Run)
                play(Lists::Run);
        }
        else
            play(Lists::WalkHolding);
        if (const qCEntityCpntSimpleMove* simple = move->GetSimpleMove())
            PublishLocomotionSpeed(simple->GetSpeed());
        return true;
    }
    if (TkIsState<qCTkEntityCpntEnhancedStateJump>(state))
    {
        const auto* jump = static_cast<const qCTkEntityCpntEnhancedStateJump*>(state);
        // The entry animation goes on until the jump button's hold is complete. Chained jumps
        // never switch.
        if (!jump->IsChained() && jump->IsHoldComplete())
            play(kMaxAnalogJump);
        return true;
    }
    if (TkIsState<qCTkEntityCpntEnhancedStateSprint>(state))
    {
        const auto* sprint = static_cast<const qCTkEntityCpntEnhancedStateSprint*>(state);
        const u32 phase = sprint->GetSprintPhase();
        if (phase == qCTkEntityCpntEnhancedStateSprint::Phase_WallHit || phase == qCTkEntityCpntEnhancedStateSprint::Phase_Deceleration)
        {
            play(phase == qCTkEntityCpntEnhancedStateSprint::Phase_WallHit ? kHurtRapide : kBrakeSprint);
            PublishLocomotionSpeed(1.0f);
        }
        else
        {
            // During the wind-up no new body animation is asked for, so the previous one stays
            // visible while the speed is already published.
            if (phase != qCTkEntityCpntEnhancedStateSprint::Phase_WindUp)
                play(Lists::Sprint);
            PublishLocomotionSpeed(sprint->GetSprintSpeed());
        }
        return true;
    }
    if (TkIsState<qCTkEntityCpntEnhancedStateFall>(state))
    {
        auto* fall = static_cast<qCTkEntityCpntEnhancedStateFall*>(state);
        // The state raises a flag when a landing begins, and clearing it here makes each landing
        // start once. If both flags are up, the hard landing is served first and the soft one
        // waits for the next step.
        if (fall->m_bHardLandingStarted)
        {
            play(Lists::Land);
            fall->m_bHardLandingStarted = false;
        }
        else if (fall->m_bLandingStarted)
        {
            play(kLandSoft);
            // The landing feedback: the flower's "Landing" entry.
            PlayLayerAnim(Lists::FlowerLanding, Lists::Flower, true);
            fall->m_bLandingStarted = false;
        }
        else if (controller && controller->IsMistralMoving())
            play(kHover);
        return true;
    }
    if (TkIsState<qCTkEntityCpntEnhancedStateSplashJump>(state))
    {
        const auto* splash = static_cast<const qCTkEntityCpntEnhancedStateSplashJump*>(state);
        const qCTkEntityCpntCharacterPhysic* physic = splash->GetPhysic();
        // Without settings the variant becomes 3, which fails the test below, so no landing
        // animation is chosen and the table is not read past its end.
        const u32 variant = splash->GetSplashJumpSettings() ? splash->GetSplashJumpSettings()->m_uVariant : 3u;
        if (splash->IsImpactPending())
            play(kSplashLoop);
        else if (splash->IsBouncing())
            play(kBunny);
        else if (physic && physic->HasGroundContact() && variant < 3)
            play(kSplashLand[variant]);
        return true;
    }
    if (TkIsState<qCTkEntityCpntEnhancedStatePlayAnim>(state))
    {
        // The request's own animation plays (handed over after the choice); the speed goes out.
        PublishLocomotionSpeed(static_cast<const qCTkEntityCpntEnhancedStatePlayAnim*>(state)->GetOptions().m_fSpeed);
        return false;
    }
    if (TkIsState<qCTkEntityCpntEnhancedStateUseDoor>(state))
    {
        if (const auto* settings = static_cast<const qCTkEntityCpntEnhancedStateUseDoorSettings*>(state->GetSettings()))
            PublishLocomotionSpeed(settings->m_fSpeed);
        return false;
    }
    // Compares the exact class, so a derived state with no rule above returns false instead of
    // being treated as standing.
    if (!state || state->GetMetaClass() != qCEntityCpntEnhancedState::GetStaticMetaClass())
        return false;
    // The plain state: standing.
    PublishLocomotionSpeed(1.0f);
    // The order is a priority: turning on the spot, low health, a fight, holding something, and
    // last the waiting idle. The waiting clock therefore stands still whenever one of the earlier
    // cases applies.
    if (controller && controller->IsTurning())
        play(holding ? u32(Lists::WalkHolding) : u32(Lists::Walk));
    else if (controller && controller->IsHealthLow())
        play(kIdleLowLife);
    else if (controller && controller->IsPlayer() && m_pWorldState &&
             (m_pWorldState->GetPlayState() == 2 || m_pWorldState->GetPlayState() == 3))
        play(kIdleFight);
    else if (holding)
        play(Lists::IdleHolding);
    else
        StepWaiting(dt);
    return true;
}

void qCTkEntityCpntCharacterAnimator::StepUpdate(const qSTime& time)
{
    // The states the step rules name choose there; any other's continuing animation plays again
    // once it has run out. Without a state the body idles: choosing nothing would leave a body no
    // state drives (a stand-in dressed in the player's visual) with no pose at all, and it would
    // not be drawn.
    if (!m_pMainMachine || !m_pMainState)
        StepWaiting(time.m_fElapsed);
    else if (!StepMainLayer(time.m_fElapsed))
    {
        // Reached for states that gave no final choice, such as using a door or a looping
        // requested animation. The forced play runs only once the animation is no longer playing,
        // so it does not restart in the middle.
        const u32 body = MainAnimForState(m_pMainState);
        if (body != Lists::kNone && !IsLayerAnimPlaying(body, Lists::Body, time.m_fElapsed))
            PlayLayerAnim(body, Lists::Body, true);
    }
    if (!StepToolTopLayer(time.m_fElapsed))
    {
        const u32 top = m_pTopState ? TopAnimForState(m_pTopState) : Lists::kNone;
        if (top != Lists::kNone && !IsLayerAnimPlaying(top, Lists::Top, time.m_fElapsed))
            PlayLayerAnim(top, Lists::Top, true);
    }
    // The top and body hand-overs are separate because a requested animation may run on either
    // machine, and its index belongs to that layer's own list.
    HandOverPlayedAnimation(m_pMainState, Lists::Body);
    HandOverPlayedAnimation(m_pTopState, Lists::Top);
    const qCTkEntityCpntCharacterAnimatorSettings* settings = GetAnimatorSettings();
    // Face 0 counts as having no default, so nothing is forced for it. Once a face is forced this
    // test fails, and a face chosen elsewhere is not overwritten each step.
    if (m_iForcedFace < 0 && settings && settings->m_eDefaultFace != 0)
        SetFaceExpression(static_cast<i32>(settings->m_eDefaultFace));
}

// Refines the arm animation while the tool is in use. True keeps StepUpdate from applying the
// state's continuing animation. It also tracks the vacuum's held count, which selects the holding
// poses of the body.
bool qCTkEntityCpntCharacterAnimator::StepToolTopLayer(f32 dt)
{
    constexpr u32 kRifleCatch = 5, kRifleJammed = 7, kRifleReduced = 8;
    const auto publishAttract = [this](bool on) {
        PublishEntityValue(m_oTopAnimListeners, qCEntityValueUnionArg(TkBoolValue(on)));
    };
    if (TkIsState<qCTkEntityCpntEnhancedStateVacuuming>(m_pTopState))
    {
        auto* vacuuming = static_cast<qCTkEntityCpntEnhancedStateVacuuming*>(m_pTopState);
        m_pTopVacuum = vacuuming->GetVacuum();
        if (!vacuuming->m_bAttracting)
            PlayLayerAnim(Lists::TopPush, Lists::Top, false);
        else if (vacuuming->IsCatchPulse())
        {
            publishAttract(true);
            if (!IsLayerAnimPlaying(Lists::TopBeginAttract, Lists::Top, dt))
            {
                PlayLayerAnim(kRifleCatch, Lists::Top, true);
                vacuuming->ClearCatchPulse();
            }
        }
        else if (IsLayerAnimPlaying(kRifleCatch, Lists::Top, dt))
            publishAttract(true);
        else if (vacuuming->IsAttractActive())
        {
            publishAttract(true);
            // Stays set through later catches and is cleared when the vacuum state ends.
            m_bAttracting = true;
            if (!IsLayerAnimPlaying(Lists::TopBeginAttract, Lists::Top, dt))
                PlayLayerAnim(Lists::TopAttract, Lists::Top, false);
        }
        else
            publishAttract(false);
    }
    else
        m_bAttracting = false;
    // The vacuum pointer is kept after its state ends, so the count stays up to date while the
    // character walks around holding something. UnbindController clears the pointer.
    if (m_pTopVacuum)
        m_uHeldCount = m_pTopVacuum->GetRawCount();
    if (TkIsState<qCTkEntityCpntEnhancedStateVacuuming>(m_pTopState))
        return true;
    if (TkIsState<qCTkEntityCpntEnhancedStateSpray>(m_pTopState))
    {
        // The opening animation finishes first. After that the spray's phase decides every step: 1
        // shows the jammed rifle, 2 the reduced one and any other value the normal spray.
        if (!IsLayerAnimPlaying(Lists::RifleBeginSpray, Lists::Top, dt))
        {
            const i32 phase = static_cast<qCTkEntityCpntEnhancedStateSpray*>(m_pTopState)->GetPhase();
            PlayLayerAnim(phase == 1 ? kRifleJammed : phase == 2 ? kRifleReduced : u32(Lists::RifleSpray), Lists::Top, false);
        }
        return true;
    }
    if (TkIsState<qCTkEntityCpntEnhancedStateReload>(m_pTopState))
    {
        const auto* reload = static_cast<const qCTkEntityCpntEnhancedStateReload*>(m_pTopState);
        const f32 duration = reload->GetDuration();
        // The fraction still to go, so it falls from 1 to 0: with 0.5 left of 2 seconds the curves
        // are read at 0.25. A duration of zero reads them at 0.
        const f32 r = duration > 0.0f ? std::clamp(reload->GetRemaining() / duration, 0.0f, 1.0f) : 0.0f;
        if (const qCTkEntityCpntCharacterAnimatorSettings* settings = GetAnimatorSettings())
        {
            const qCControlPointCurve* curves[3] = {&settings->m_oGaugeCurveA, &settings->m_oGaugeCurveB,
                                                    &settings->m_oGaugeCurveC};
            for (u32 i = 0; i < 3; ++i)
                PublishEntityValue(m_aoGaugeCurveListeners[i], qCEntityValueUnionArg(TkFloatValue(curves[i]->GetPointAt(r).m_fY)));
        }
        // False on purpose: the curves are published here, while StepUpdate keeps the reload
        // animation itself running.
        return false;
    }
    if (TkIsState<qCTkEntityCpntEnhancedStatePlayAnim>(m_pTopState))
        PublishEntityValue(m_oTopChangedListeners,
                           qCEntityValueUnionArg(TkFloatValue(
                               static_cast<const qCTkEntityCpntEnhancedStatePlayAnim*>(m_pTopState)->GetOptions().m_fSpeed)));
    return false;
}

// Gives a play-animation state the component that its requested index stands for on this layer.
// Other states and negative requests are ignored.
void qCTkEntityCpntCharacterAnimator::HandOverPlayedAnimation(qCEntityCpntEnhancedState* state, u32 layer)
{
    if (!TkIsState<qCTkEntityCpntEnhancedStatePlayAnim>(state))
        return;
    auto* playAnim = static_cast<qCTkEntityCpntEnhancedStatePlayAnim*>(state);
    const i32 requested = playAnim->GetRequestedAnimation();
    if (requested < 0)
        return;
    if (qIEntityCpntAnimaticNode* cpnt = GetLayerCpnt(static_cast<u32>(requested), layer))
    {
        playAnim->SetPlayedAnimation(cpnt);
        return;
    }
    // The play then ends at its first step; said once per request.
    if (m_aiMissingLogged[layer] == requested)
        return;
    m_aiMissingLogged[layer] = requested;
    qLogWarn("Tiklins character animator '%s': the requested animation %d \"%s\" of the %s list has no "
             "component: the play ends",
             m_pSettings ? m_pSettings->m_oName.GetNameString().CStr() : "", requested, Lists::GetLabel(layer, static_cast<u32>(requested)),
             Lists::GetListName(layer));
}

// Lets the developer keys try out the flag, faces and look target while they are held: a press
// applies the effect and a release takes it back. Nothing is read unless cheats are allowed.
void qCTkEntityCpntCharacterAnimator::StepDeveloperKeys(bool cheatsAllowed)
{
    if (!cheatsAllowed)
        return;
    // Positions in kFaceLabels for keys 1 to 3: Happy, Sad and Angry.
    constexpr i32 kFaces[3] = {8, 4, 6};
    for (u32 i = 0; i < 5; ++i)
    {
        const qSInputKeyState& key = GetInputKeyState(kDeveloperKeys[i]);
        const bool pressed = key.IsJustPressed(), released = key.IsJustReleased();
        if (!pressed && !released)
            continue;
        // Key 0 drives the flag, keys 1 to 3 the faces and key 4 the look target, placed one unit
        // ahead of the character. Releasing key 4 sets the zero vector, which means no target.
        if (i == 0)
            SetAnimFlag(pressed ? 1.0f : 0.0f);
        else if (i < 4)
            SetFaceExpression(pressed ? kFaces[i - 1] : -1);
        else if (pressed && m_pEntity)
            SetLookAtTarget(m_pEntity->GetPosition() + Forward(*m_pEntity));
        else
            SetLookAtTarget(qCVec3(0.0f, 0.0f, 0.0f));
    }
}

// Runs after the step has chosen the animations. The visual follows the controller before the turn
// yaw is measured, so that the yaw uses this frame's facing.
void qCTkEntityCpntCharacterAnimator::PostUpdate(const qSTime& time)
{
    const qIEngine* engine = qIEngine::GetInstance();
    StepDeveloperKeys(engine && engine->GetInternalSettings().m_bCheatsAllowed);
    UpdateHeadYaw(time.m_fElapsed);
    FollowController();
    PlayLoopsOfEndedLayers();
    PublishGauge();
    if (!m_pController || !m_pEntity)
        return;
    const qCVec3 velocity = m_pController->GetVelocity();
    // A velocity of zero has no direction to compare with, so standing still publishes a yaw of 0.
    const bool moving = velocity.m_fX != 0.0f || velocity.m_fY != 0.0f || velocity.m_fZ != 0.0f;
    PublishEntityValue(m_oTurnYawListeners,
                       qCEntityValueUnionArg(TkFloatValue(moving ? ComputeYawDelta(Forward(*m_pEntity), velocity) : 0.0f)));
}

void qCTkEntityCpntCharacterAnimator::PlayLoopsOfEndedLayers()
{
    // A one-shot animation that ran out gives the layer back to its state's loop.
    for (u32 layer : {u32(Lists::Body), u32(Lists::Top)})
    {
        const u32 current = m_auCurrentAnim[layer];
        const qIEntityCpntAnimaticNode* cpnt = GetLayerCpnt(current, layer);
        // Looping or unfinished animations keep the layer, as does a layer whose current entry has
        // no component.
        if (!cpnt || cpnt->IsLooping() || !cpnt->IsFinished(0.0f))
            continue;
        // A finished yawn in the standing state, for example, leads to Idle, or to Idle Holding
        // when something is held. Arms without a state return to the rifle idle, which
        // AnimForState would not give them.
        const u32 loop = layer == Lists::Top && !m_pTopState
                             ? u32(Lists::RifleIdle)
                             : AnimForState(layer == Lists::Body ? m_pMainState : m_pTopState, layer);
        // When the loop is the entry that just ended, it is not started here. Replaying a state's
        // own animation is left to StepUpdate.
        if (loop != Lists::kNone && loop != current)
            PlayLayerAnim(loop, layer, true);
    }
}
