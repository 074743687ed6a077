/*
 * Turns actions fired by level data into changes on the running game scene. Each action class is
 * registered with a fill function that gives its meta class a label, a version and, for some, one
 * editable attribute. Serialize reads or writes the base part first and then the members in a
 * fixed stream order, with the version deciding whether later members are present. Call then looks
 * up the scene through GetTkGameCallScene, directly or through Progression, and returns without
 * effect when that yields null. The state itself lives in the scene and its contexts, so the
 * actions hold only their parameters.
 */
#include "game/core/TkGameCalls.h"

#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/pause/TkGamePauseGs.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/CheckReport.h"
#include "game_framework/Game.h"
#include "game_framework/GameState.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"

namespace
{
// A serializer has three modes here, and reading is the one left when it neither saves nor
// releases. Release passes therefore take the same path as saving in the version and range tests
// below.
bool IsReading(const qISerializer& s)
{
    return !s.IsSaving() && !s.IsReleasing();
}

// Reading a member the class stored from minor version 1: only when the file has it.
template <class C>
bool HasMinorOne(qISerializer& s)
{
    // The file's version is asked for only while reading. Saving and releasing get true, so saved
    // data has the newer member whatever version was loaded. A 1.0 file gives false and the caller
    // leaves the member at its default.
    return !IsReading(s) || s.GetClassVersion(C::kTypeId).m_uMinor >= 1;
}

// Bridges a typed enum member to SerializeTkEnum, which works on a u32. The member is assigned
// only after success, so a failed read leaves its earlier value in place.
template <class E>
bool SerializeEnum(qISerializer& s, E& member, u32 count, const char* className, const char* name)
{
    u32 value = u32(member);
    if (!SerializeTkEnum(s, value, count, className, name))
        return false;
    member = E(value);
    return true;
}

// Sets the label and version 1.minor. The minor must agree with Serialize: a class that asks
// HasMinorOne has to be registered with minor 1 here, or data it saves would be stamped 1.0 and
// its newer member skipped on the next read.
template <class C>
void SetUp(qIMetaClass* meta, const char* label, u16 minor)
{
    // The cast is unchecked, so the registry must hand the fill functions a real qCMetaClass.
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(1, minor);
}

void FillChangeLevel(qIMetaClass* meta)
{
    SetUp<qCTkChangeLevelGameCall>(meta, "Tiklins Change Level Game Call", 1);
    Q_META_ATTRIBUTE(meta, qCTkChangeLevelGameCall, m_oLevelToMove, 0x118F2D87u);
}
void FillAcquireAbility(qIMetaClass* meta)
{
    SetUp<qCTkAcquireAbilityGameCall>(meta, "Tiklins Acquire Ability Game Call", 1);
    Q_META_ATTRIBUTE(meta, qCTkAcquireAbilityGameCall, m_eAbilityToAcquire, 0x14D18C2Fu);
}
void FillUnlockDistrict(qIMetaClass* meta)
{
    SetUp<qCTkUnlockVillageDistrictGameCall>(meta, "Tiklins Unlock Village District Game Call", 0);
    Q_META_ATTRIBUTE(meta, qCTkUnlockVillageDistrictGameCall, m_eDistrictToUnlock, 0x14FCE277u);
}
void FillUnlockTravelPoint(qIMetaClass* meta)
{
    SetUp<qCTkUnlockTravelPointGameCall>(meta, "Tiklins Unlock Travel Point Game Call", 0);
    Q_META_ATTRIBUTE(meta, qCTkUnlockTravelPointGameCall, m_eNewMaxLevelCanTravel, 0x14FE2D59u);
}
void FillOpenPauseMenu(qIMetaClass* meta)
{
    SetUp<qCTkOpenPauseMenuGameCall>(meta, "Tiklins Open Pause Menu Game Call", 0);
    Q_META_ATTRIBUTE(meta, qCTkOpenPauseMenuGameCall, m_ePauseMenuToOpen, 0x14FCDA6Du);
}
// Builds a fill function for a class that publishes no attribute. The class name is pasted whole
// after Fill, giving names such as FillqCTkUnlockPNJGameCall, which the registrations below must
// spell the same way.
#define Q_TK_PLAIN_FILL(C, label, minor)                                                                         \
    void Fill##C(qIMetaClass* meta) { SetUp<C>(meta, label, minor); }
Q_TK_PLAIN_FILL(qCTkLoseTiklinizerGameCall, "Tiklins Lose Tiklinizer Game Call", 0)
Q_TK_PLAIN_FILL(qCTkBlockFastTravelGameCall, "Tiklins Block Fast Travel Game Call", 0)
Q_TK_PLAIN_FILL(qCTkUnlockPlayableCharacterGameCall, "Tiklins Unlock Playable Character Game Call", 0)
Q_TK_PLAIN_FILL(qCTkEncounterFirstFerrinGameCall, "Tiklins Encounter First Ferrin Game Call", 0)
Q_TK_PLAIN_FILL(qCTkChangePlayerCharacterGameCall, "Tiklins Change Player Character Game Call", 0)
Q_TK_PLAIN_FILL(qCTkChangeTinkwellPNJGameCall, "Tiklins Change Tinkwell PNJ Game Call", 1)
Q_TK_PLAIN_FILL(qCTkDisableAllInputsExceptCameraGameCall, "Tiklins Disable All Inputs Except Camera Game Call", 0)
Q_TK_PLAIN_FILL(qCTkUnlockPNJGameCall, "Tiklins Unlock PNJ Game Call", 1)
Q_TK_PLAIN_FILL(qCTkProgressAchievementGameCall, "Tiklin Achievement Progression", 0)
Q_TK_PLAIN_FILL(qCTkUpgradeAvailableGameCall, "Tiklins Upgrade Available Game Call", 0)
#undef Q_TK_PLAIN_FILL

qCTkProgressionSceneContext* Progression(const qIGameCall& call, const char* name)
{
    // Null has two causes: a refused record, which has been logged by then, or a scene that
    // returns no progression context, which adds no log line here. Callers treat both as nothing
    // to do.
    qCTkGameScene* scene = GetTkGameCallScene(call, name);
    return scene ? scene->GetProgressionSceneContext() : nullptr;
}
} // namespace

// NoCopy goes with the deleted copy constructor of this class, whose spawner pointer cannot be
// copied. The other classes registered here stay copyable and use None.
Q_META_CLASS_REGISTER(qCTkChangeLevelGameCall, qIGameCall, MetaClassOption_NoCopy, &FillChangeLevel)
Q_META_CLASS_REGISTER(qCTkAcquireAbilityGameCall, qIGameCall, MetaClassOption_None, &FillAcquireAbility)
Q_META_CLASS_REGISTER(qCTkUnlockVillageDistrictGameCall, qIGameCall, MetaClassOption_None, &FillUnlockDistrict)
Q_META_CLASS_REGISTER(qCTkUnlockTravelPointGameCall, qIGameCall, MetaClassOption_None, &FillUnlockTravelPoint)
Q_META_CLASS_REGISTER(qCTkLoseTiklinizerGameCall, qIGameCall, MetaClassOption_None, &FillqCTkLoseTiklinizerGameCall)
Q_META_CLASS_REGISTER(qCTkBlockFastTravelGameCall, qIGameCall, MetaClassOption_None, &FillqCTkBlockFastTravelGameCall)
Q_META_CLASS_REGISTER(qCTkUnlockPlayableCharacterGameCall, qIGameCall, MetaClassOption_None,
                      &FillqCTkUnlockPlayableCharacterGameCall)
Q_META_CLASS_REGISTER(qCTkEncounterFirstFerrinGameCall, qIGameCall, MetaClassOption_None,
                      &FillqCTkEncounterFirstFerrinGameCall)
Q_META_CLASS_REGISTER(qCTkChangePlayerCharacterGameCall, qIGameCall, MetaClassOption_None,
                      &FillqCTkChangePlayerCharacterGameCall)
Q_META_CLASS_REGISTER(qCTkChangeTinkwellPNJGameCall, qIGameCall, MetaClassOption_None,
                      &FillqCTkChangeTinkwellPNJGameCall)
Q_META_CLASS_REGISTER(qCTkDisableAllInputsExceptCameraGameCall, qIGameCall, MetaClassOption_None,
                      &FillqCTkDisableAllInputsExceptCameraGameCall)
Q_META_CLASS_REGISTER(qCTkUnlockPNJGameCall, qIGameCall, MetaClassOption_None, &FillqCTkUnlockPNJGameCall)
Q_META_CLASS_REGISTER(qCTkProgressAchievementGameCall, qIGameCall, MetaClassOption_None,
                      &FillqCTkProgressAchievementGameCall)
Q_META_CLASS_REGISTER(qCTkUpgradeAvailableGameCall, qIGameCall, MetaClassOption_None,
                      &FillqCTkUpgradeAvailableGameCall)
Q_META_CLASS_REGISTER(qCTkOpenPauseMenuGameCall, qIGameCall, MetaClassOption_None, &FillOpenPauseMenu)

qCTkGameScene* GetTkGameCallScene(const qIGameCall& call, const char* name)
{
    const qSGameCallArgs* args = call.GetArgs();
    // The cast gives null both for a missing scene and for a scene of another type, so one test
    // covers the two. The game is tested as well, which lets callers use GetArgs()->m_pGame after
    // a non-null result.
    qCTkGameScene* scene = args ? dynamic_cast<qCTkGameScene*>(args->m_pScene) : nullptr;
    if (!args || !args->m_pGame || !scene)
    {
        qLogWarn("%s: refused, its record has no game or no game scene", name);
        return nullptr;
    }
    return scene;
}

// ---------------------------------------------------------------------------------------------
// Change level

bool qCTkChangeLevelGameCall::Serialize(qISerializer& s)
{
    // The short-circuit order is the stream order: base, resource, spawner, then level. Reordering
    // these operands would make existing data unreadable.
    if (!qIGameCall::Serialize(s) || !m_oLevelResource.Serialize(s) || !m_oSpawnerGo.Serialize(s))
        return false;
    // A 1.0 file ends this class's data here, and m_oLevelToMove keeps its default of 3.
    if (!HasMinorOne<qCTkChangeLevelGameCall>(s))
        return true;
    return SerializeEnum(s, m_oLevelToMove, qSTkLevel::Count, "qCTkChangeLevelGameCall", "m_oLevelToMove");
}

void qCTkChangeLevelGameCall::GetClassLabel(qCTString<qChar>& out) const
{
    if (const qCGameObject* spawner = m_oSpawnerGo.GetTarget())
        out = spawner->GetName();
    else
        out.Assign("<Not set>"_qs);
}

void qCTkChangeLevelGameCall::Call()
{
    qCTkGameScene* scene = GetTkGameCallScene(*this, "qCTkChangeLevelGameCall");
    // Repeated firing is harmless: a load in progress or a request for the level already running
    // ends here. With level 3 current and m_oLevelToMove at 3, neither a load nor a save is
    // requested.
    if (!scene || scene->AreLevelsLoading() || u32(m_oLevelToMove) == scene->GetCurrentLevel())
        return;
    scene->RequestLevel(u32(m_oLevelToMove));
    scene->RequestSave(qCTkGameScene::SaveLevelChanging);
}

void qCTkChangeLevelGameCall::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    (void)atom;
    // Only pass 0 reports, so running further passes does not repeat the warning.
    if (pass != 0 || m_oSpawnerGo.GetContextName() != "scene"_qs)
        return;
    qCTString<qChar> text("The spawner pointer names the scene context: "_qs);
    text.Append(m_oSpawnerGo.GetPath());
    report.AddWarning(text, this);
}

void qCTkChangeLevelGameCall::OnEnterScene()
{
    // The spawner pointer follows the scene's life: it is fetched on entry, unresolved on exit so
    // that no target is held past the scene, and resolved again when the scene changes.
    m_oSpawnerGo.Get(2);
}

void qCTkChangeLevelGameCall::OnExitScene()
{
    m_oSpawnerGo.Unresolve();
}

void qCTkChangeLevelGameCall::OnSceneChanged()
{
    m_oSpawnerGo._Reresolve();
}

// ---------------------------------------------------------------------------------------------
// Progression calls

bool qCTkAcquireAbilityGameCall::Serialize(qISerializer& s)
{
    if (!qIGameCall::Serialize(s) ||
        !SerializeEnum(s, m_eAbilityToAcquire, qSTkAbilities::Count, "qCTkAcquireAbilityGameCall",
                       "m_eAbilityToAcquire"))
        return false;
    // True when saving too, so the old bool is never written back and saved data takes the 1.1
    // layout.
    if (HasMinorOne<qCTkAcquireAbilityGameCall>(s))
        return true;
    // The value has no use any more, but it must still be consumed, or whatever follows in a 1.0
    // stream would be read one field early.
    bool dropped = false;
    return s.SerializeBool(dropped, nullptr);
}

void qCTkAcquireAbilityGameCall::Call()
{
    qCTkProgressionSceneContext* progression = Progression(*this, "qCTkAcquireAbilityGameCall");
    if (!progression)
        return;
    const u32 ability = u32(m_eAbilityToAcquire);
    // Sampled before the grant, because afterwards a first grant and a repeated one look alike.
    // The state is asked for again below, so a grant that did not take effect is not logged as
    // acquired.
    const bool had = progression->IsAbilityAcquired(ability);
    progression->SetAbilityUnlocked(ability, true);
    // Level data grants abilities: the first grant of each is worth a line.
    if (!had && progression->IsAbilityAcquired(ability))
        qLogInfo("Game: ability \"%s\" acquired", qSTkAbilities::GetLabel(ability));
}

bool qCTkUnlockVillageDistrictGameCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && SerializeEnum(s, m_eDistrictToUnlock, qSTkVillageDistricts::Count,
                                                     "qCTkUnlockVillageDistrictGameCall", "m_eDistrictToUnlock");
}

void qCTkUnlockVillageDistrictGameCall::Call()
{
    if (qCTkProgressionSceneContext* progression = Progression(*this, "qCTkUnlockVillageDistrictGameCall"))
        progression->UnlockVillageDistrict(u32(m_eDistrictToUnlock));
}

bool qCTkUnlockTravelPointGameCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && SerializeEnum(s, m_eNewMaxLevelCanTravel, qSTkLevel::Count,
                                                     "qCTkUnlockTravelPointGameCall", "m_eNewMaxLevelCanTravel");
}

void qCTkUnlockTravelPointGameCall::Call()
{
    qCTkGameScene* scene = GetTkGameCallScene(*this, "qCTkUnlockTravelPointGameCall");
    qCTkProgressionSceneContext* progression = scene ? scene->GetProgressionSceneContext() : nullptr;
    // The highest level can only rise. With 2 stored, a call for 2 or 1 returns here without a
    // save, while a call for 3 stores 3 and requests one.
    if (!progression || i32(m_eNewMaxLevelCanTravel) <= progression->GetHighestLevelVisited())
        return;
    progression->SetHighestLevelVisited(i32(m_eNewMaxLevelCanTravel));
    scene->RequestSave(qCTkGameScene::SaveMaxLevelVisited);
}

bool qCTkLoseTiklinizerGameCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && s.SerializeBool(m_bGiveBack, nullptr);
}

void qCTkLoseTiklinizerGameCall::Call()
{
    // The flag is inverted: the default false marks the Tiklinizer as lost and true clears that
    // mark, so one class serves both directions.
    if (qCTkProgressionSceneContext* progression = Progression(*this, "qCTkLoseTiklinizerGameCall"))
        progression->SetTiklinizerLost(!m_bGiveBack);
}

bool qCTkBlockFastTravelGameCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && s.SerializeBool(m_bUnblock, nullptr);
}

void qCTkBlockFastTravelGameCall::Call()
{
    // Inverted in the same way: the default false blocks fast travel and true lifts the block.
    if (qCTkProgressionSceneContext* progression = Progression(*this, "qCTkBlockFastTravelGameCall"))
        progression->SetFastTravelBlocked(!m_bUnblock);
}

bool qCTkCharacterGameCall::Serialize(qISerializer& s)
{
    // Two classes share this method, so the name passed for error messages comes from the meta
    // class of the actual object, not from a literal as elsewhere.
    return qIGameCall::Serialize(s) &&
           SerializeTkEnum(s, m_eCharacter, qSTkCharacterType::Count, GetMetaClass()->GetName().GetData(),
                           "m_eCharacter");
}

void qCTkUnlockPlayableCharacterGameCall::Call()
{
    if (qCTkProgressionSceneContext* progression = Progression(*this, "qCTkUnlockPlayableCharacterGameCall"))
        progression->SetCharacterUnlocked(m_eCharacter, true);
}

void qCTkChangePlayerCharacterGameCall::Call()
{
    if (qCTkProgressionSceneContext* progression = Progression(*this, "qCTkChangePlayerCharacterGameCall"))
    {
        // Both the current and the selected character are set, so the two agree after the call.
        progression->SetCurrentCharacter(m_eCharacter);
        progression->SetSelectedCharacter(m_eCharacter);
    }
}

void qCTkEncounterFirstFerrinGameCall::Call()
{
    if (qCTkProgressionSceneContext* progression = Progression(*this, "qCTkEncounterFirstFerrinGameCall"))
        progression->SetFirstFerrinEncountered();
}

bool qCTkChangeTinkwellPNJGameCall::Serialize(qISerializer& s)
{
    if (!qIGameCall::Serialize(s) || !s.SerializeBool(m_bCutscene, nullptr))
        return false;
    // Data of version 1.0 leaves m_bPresent at true, which Call turns into a cleared "Not Present"
    // flag.
    return !HasMinorOne<qCTkChangeTinkwellPNJGameCall>(s) || s.SerializeBool(m_bPresent, nullptr);
}

void qCTkChangeTinkwellPNJGameCall::Call()
{
    qCTkGameScene* scene = GetTkGameCallScene(*this, "qCTkChangeTinkwellPNJGameCall");
    qCTkWorldStateSceneContext* world = scene ? scene->GetWorldStateSceneContext() : nullptr;
    if (!world)
        return;
    // This flag stores absence, hence the negation. Both flags are written on each call, so a call
    // replaces the earlier shop state and does not add to it. The defaults clear both.
    world->SetFlag(4, !m_bPresent); // "Tinkwell Shop : Not Present"
    world->SetFlag(3, m_bCutscene); // "Tinkwell Shop : Cutscene"
}

bool qCTkDisableAllInputsExceptCameraGameCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && s.SerializeBool(m_bDisable, nullptr);
}

void qCTkDisableAllInputsExceptCameraGameCall::Call()
{
    qCTkGameScene* scene = GetTkGameCallScene(*this, "qCTkDisableAllInputsExceptCameraGameCall");
    if (qCTkInputSceneContext* input = scene ? scene->GetInputSceneContext() : nullptr)
        input->DisableAllInputsExceptCamera(m_bDisable);
}

bool qCTkUnlockPNJGameCall::Serialize(qISerializer& s)
{
    if (!qIGameCall::Serialize(s) || !s.SerializeInt(m_eCharacter, nullptr))
        return false;
    // Version 1.0 data had no flag and keeps the default true, so those calls still unlock.
    return !HasMinorOne<qCTkUnlockPNJGameCall>(s) || s.SerializeBool(m_bUnlock, nullptr);
}

void qCTkUnlockPNJGameCall::Call()
{
    if (qCTkProgressionSceneContext* progression = Progression(*this, "qCTkUnlockPNJGameCall"))
        progression->SetNpcUnlocked(m_eCharacter, m_bUnlock);
}

bool qCTkProgressAchievementGameCall::Serialize(qISerializer& s)
{
    if (!qIGameCall::Serialize(s))
        return false;
    // Goes through a local so that a value out of range never reaches the member.
    i32 value = m_eAchievement;
    if (!s.SerializeInt(value, nullptr))
        return false;
    // The range test applies to loaded values only; saving and releasing finish here.
    if (!IsReading(s))
        return true;
    // Compared as signed, so -1 is caught by the first test and does not become a huge unsigned
    // number. The bound in the message is a literal, so a change to Count needs the text changed
    // with it.
    if (value < 0 || value >= i32(qSTkAchievement::Count))
    {
        qLogError("qCTkProgressAchievementGameCall: achievement %d is not one of 0 to 27", value);
        return false;
    }
    m_eAchievement = value;
    return true;
}

void qCTkProgressAchievementGameCall::Call()
{
    qCTkGameScene* scene = GetTkGameCallScene(*this, "qCTkProgressAchievementGameCall");
    // The conversion to unsigned expects a value that is not negative, which the range test in
    // Serialize ensures for loaded data.
    if (scene)
        scene->ProgressAchievement(u32(m_eAchievement));
}

bool qCTkUpgradeAvailableGameCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) &&
           SerializeTkEnum(s, m_eUpgrade, qSTkUpgradeItems::Count, "qCTkUpgradeAvailableGameCall", "m_eUpgrade");
}

void qCTkUpgradeAvailableGameCall::Call()
{
    if (qCTkProgressionSceneContext* progression = Progression(*this, "qCTkUpgradeAvailableGameCall"))
        progression->MakeUpgradeAvailable(m_eUpgrade);
}

// ---------------------------------------------------------------------------------------------
// Pause menu

bool qCTkOpenPauseMenuGameCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && SerializeEnum(s, m_ePauseMenuToOpen, qSTkGamePauseSubMenus::Count,
                                                     "qCTkOpenPauseMenuGameCall", "m_ePauseMenuToOpen");
}

void qCTkOpenPauseMenuGameCall::Call()
{
    qCTkGameScene* scene = GetTkGameCallScene(*this, "qCTkOpenPauseMenuGameCall");
    // The scene is tested first because both questions after it are put to the scene.
    if (!scene || scene->IsLevelRequestPending() || !scene->IsPauseAllowed())
        return;
    // The call's own rules: pausing allowed, and over the play state only, never over a menu or a
    // pause already open (a shop over the play state keeps it closed).
    qIGame* game = GetArgs()->m_pGame;
    qIGameState* play = game ? game->GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()) : nullptr;
    // A child already in place and one still pending both count as covering the play state, so a
    // call fired while another state is on its way does not stack a pause on top of it.
    if (!play || play->IsClosing() || play->GetChild() || play->GetPendingChild())
        return;
    // Created only after the last refusal, so no early return has an object to free. The scene,
    // page and background are set before PushChild, so the play state receives a pause that is
    // already configured. No pointer to it is kept here afterwards.
    auto* pause = new qCTkGamePauseGs();
    pause->SetScene(scene);
    pause->SetPauseMenuToOpen(m_ePauseMenuToOpen);
    pause->m_bShowMainBackground = true;
    play->PushChild(pause);
}
