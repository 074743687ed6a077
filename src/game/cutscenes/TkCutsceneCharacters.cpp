/*
 * Stages the characters of a cutscene dialog, giving each the animations of the current line, its
 * defaults or a built-in fallback. Databases join the cutscene context when they enter the scene
 * and turn names into spawned characters. The handler follows three signals of the dialog core: a
 * start builds one record per character, an end stops the animations, and leaving the element
 * drops the records. Records hold bare pointers and have listeners on the controller and its play
 * state, so Disconnect must come before a record is reset or deleted.
 */
#include "game/cutscenes/TkCutsceneCharacters.h"

#include "animation/DialogAnimated.h"
#include "entity/Entity.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/Dialog.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/cutscenes/TkDialogActor.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/player/TkCharacterAnimator.h"
#include "game/player/TkCharacterController.h"
#include "game/player/states/TkGreetStates.h"
#include "game/player/states/TkPlayAnimState.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/StateSaveOwnership.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
template <u16 Minor>
void Fill(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<>(label));
    metaClass->SetVersion(1, Minor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillCharacter(qIMetaClass* meta)
{
    Fill<0>(meta, "Tiklins Cutscene Character");
}
void FillDatabase(qIMetaClass* meta)
{
    Fill<0>(meta, "Tiklins Cutscene Characters Database Go");
}
void FillHandlerSettings(qIMetaClass* meta)
{
    Fill<qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings::kVersionMinor>(
        meta, "Tiklins Cutscene Characters Animations Handler");
}

// The cast relies on the lookup by T's own class. A null entity gives null, so callers can pass
// the result of GetEntity unchecked.
template <class T>
T* FindOn(const qCEntity* entity)
{
    return entity ? static_cast<T*>(entity->FindCpnt(T::GetStaticMetaClass())) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkCutsceneCharacter, qISerializable, MetaClassOption_NoCopy, &FillCharacter)
Q_META_CLASS_REGISTER(qCTkCutsceneCharactersDatabaseGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillDatabase)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings, qIEntityCpntSettings,
                      MetaClassOption_NoCopy, &FillHandlerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneCharactersAnimationsHandler, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCTkCutsceneCharacter::Serialize(qISerializer& s)
{
    return s.SerializeString(m_sName, "") && m_oSpawner.Serialize(s);
}

// Null covers both an unresolved link and a spawner without an entity. The spawner is asked on
// each call, so the result follows what it holds at that moment.
qCEntity* qCTkCutsceneCharacter::GetEntity() const
{
    const auto* spawner = static_cast<const qCEntitySpawnerGo*>(m_oSpawner.GetTarget());
    return spawner ? spawner->GetEntity() : nullptr;
}

qCTkCutsceneCharactersDatabaseGo::~qCTkCutsceneCharactersDatabaseGo()
{
    DeleteOwned(m_vpCharacters);
}

bool qCTkCutsceneCharactersDatabaseGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && SerializeOwnedVector(s, m_vpCharacters, this);
}

qCTkCutsceneSceneContext* qCTkCutsceneCharactersDatabaseGo::Cutscenes() const
{
    auto* scene = dynamic_cast<qCTkGameScene*>(GetScene());
    return scene ? scene->GetCutsceneSceneContext() : nullptr;
}

// Entries may be null. Each gets the database as its relay object before its spawner link is
// resolved. This runs on entering a scene and again when the scene changes.
void qCTkCutsceneCharactersDatabaseGo::ResolveEntries()
{
    for (qCTkCutsceneCharacter* character : m_vpCharacters)
        if (character)
        {
            character->SetRelayGo(this);
            character->m_oSpawner.Get(2);
        }
}

void qCTkCutsceneCharactersDatabaseGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    // Resolved before joining the context, so that a search through the context finds entries with
    // their spawners in place.
    ResolveEntries();
    if (qCTkCutsceneSceneContext* cutscenes = Cutscenes())
        cutscenes->AddCharactersDatabase(this);
}

void qCTkCutsceneCharactersDatabaseGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    ResolveEntries();
}

void qCTkCutsceneCharactersDatabaseGo::OnExitScene()
{
    // The steps of OnEnterScene in reverse: the database leaves the context before its links are
    // dropped, so no search reaches unresolved entries. The base comes last because Cutscenes
    // still needs the scene.
    if (qCTkCutsceneSceneContext* cutscenes = Cutscenes())
        cutscenes->RemoveCharactersDatabase(this);
    for (qCTkCutsceneCharacter* character : m_vpCharacters)
        if (character)
            character->m_oSpawner.Unresolve();
    qIImmaterialGo::OnExitScene();
}

// A matching name is not enough: the character must be spawned and have a controller. Of two
// entries with the same name, the first still unspawned and the second spawned, the second is
// returned.
const qCTkCutsceneCharacter* qCTkCutsceneCharactersDatabaseGo::Find(const qCTString<>& name) const
{
    for (const qCTkCutsceneCharacter* character : m_vpCharacters)
        if (character && character->m_sName == name && FindOn<qCTkEntityCpntBaseController>(character->GetEntity()))
            return character;
    return nullptr;
}

qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings::qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings()
    : m_oDialogCorePicker(this)
{
    m_oDialogCorePicker.m_pRequiredClass = qCTkEntityCpntCutsceneDialogCoreSettings::GetStaticMetaClass();
}

bool qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    const u32 minor = s.IsSaving() ? s_pMetaClass->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    // What follows the base depends on the minor version: nothing for 0, the picker for 1, the
    // picker and a list for 2 and 3, the picker alone for 4, the picker and the look flag from 5.
    if (minor >= 1 && !s.SerializeObject(m_oDialogCorePicker, ""))
        return false;
    // Releasing skips this block, as the list is a local that holds nothing between calls. The
    // bytes must still be read for versions 2 and 3, or the rest of the data would be taken from
    // the wrong position.
    if ((reading || s.IsSaving()) && (minor == 2 || minor == 3))
    {
        // An obsolete list, read and dropped (written empty).
        qCTVector<qISerializable*> dropped;
        const bool ok = SerializeOwnedObjects(s, dropped, this);
        // Deleted before the result is tested, so that a read failing halfway does not leak the
        // objects already made.
        for (qISerializable* object : dropped)
            delete object;
        if (!ok)
            return false;
    }
    return minor < 5 || s.SerializeBool(m_bLookAtSpeaker, "");
}

bool qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // Data stored under this other class name is redirected here by replacing both the name and
    // the type id. Records of any other name go to the base.
    if (qCTStringRef<qChar>(record.m_sFileName) == "qCTkEntityCpntCutsceneQuestSettings"_qs)
    {
        record.m_sFileName.Assign("qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings"_qs);
        record.m_uFileId = s_pMetaClass->GetTypeId();
        return true;
    }
    return qIEntityCpntSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCutsceneCharactersAnimationsHandler::s_pMetaClass;
}

qCTkEntityCpntCutsceneCharactersAnimationsHandler::qCTkEntityCpntCutsceneCharactersAnimationsHandler()
{
    m_oDefaultAnimation.m_oLayerAnimation.m_uAnimation = kDefaultBodyAnimation;
    // The list points at a member of this same object, so its entry must never be deleted. It also
    // gives PlayNextAnimation a fallback that is never empty.
    m_vpDefaultAnimations.Append(&m_oDefaultAnimation);
}

qCTkEntityCpntCutsceneCharactersAnimationsHandler::qCTkEntityCpntCutsceneCharactersAnimationsHandler(
    const qCTkEntityCpntCutsceneCharactersAnimationsHandler& other)
    : qIEntityCpnt(other), m_pDialogCore(other.m_pDialogCore), m_pCutsceneContext(other.m_pCutsceneContext),
      m_pWorldState(other.m_pWorldState), m_pProgression(other.m_pProgression), m_oSpeaker(other.m_oSpeaker)
{
    // The values are copied and the list rebuilt, because copying the list itself would leave it
    // pointing into the source handler.
    m_oDefaultAnimation.m_eFaceAnim = other.m_oDefaultAnimation.m_eFaceAnim;
    m_oDefaultAnimation.m_oLayerAnimation.m_uAnimation = other.m_oDefaultAnimation.m_oLayerAnimation.m_uAnimation;
    m_vpDefaultAnimations.Append(&m_oDefaultAnimation);
    // The copied record has the source's pointers but none of its listeners, which belong to the
    // source's address.
    Connect(m_oSpeaker);
    for (const qSTkCutsceneRuntimeCharacter* record : other.m_vOthers)
    {
        // Each handler deletes its own records, so sharing them would free them twice.
        auto* copy = new qSTkCutsceneRuntimeCharacter(*record);
        m_vOthers.Append(copy);
        Connect(*copy);
    }
}

qCTkEntityCpntCutsceneCharactersAnimationsHandler::~qCTkEntityCpntCutsceneCharactersAnimationsHandler()
{
    ReleaseAll();
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = Settings();
    m_pDialogCore = settings ? static_cast<qCTkEntityCpntCutsceneDialogCore*>(settings->m_oDialogCorePicker.PickOfType(
                                   m_pEntity, qCTkEntityCpntCutsceneDialogCore::GetStaticMetaClass()))
                             : nullptr;
    if (!m_pDialogCore)
        return;
    using H = qCTkEntityCpntCutsceneCharactersAnimationsHandler;
    // These connections are paired with the removals in UnresolveLinks. Connecting twice without a
    // removal between would handle each element twice.
    m_pDialogCore->m_oOnElementStarted.ConnectMember<&H::OnLineStarted>(this);
    m_pDialogCore->m_oOnElementEnded.ConnectMember<&H::OnLineEnded>(this);
    m_pDialogCore->m_oOnElementLeft.ConnectMember<&H::OnElementFinished>(this);
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::UnresolveLinks()
{
    if (m_pDialogCore)
    {
        using H = qCTkEntityCpntCutsceneCharactersAnimationsHandler;
        m_pDialogCore->m_oOnElementStarted.RemoveMember<&H::OnLineStarted>(this);
        m_pDialogCore->m_oOnElementEnded.RemoveMember<&H::OnLineEnded>(this);
        m_pDialogCore->m_oOnElementLeft.RemoveMember<&H::OnElementFinished>(this);
    }
    // The core's signals are disconnected first, then the records go with their listeners on the
    // characters.
    ReleaseAll();
    m_pDialogCore = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    if (auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr)
    {
        // Without a game scene these stay as they were. OnLineStarted does nothing while the
        // cutscene context is null.
        m_pCutsceneContext = scene->GetCutsceneSceneContext();
        m_pWorldState = scene->GetWorldStateSceneContext();
        m_pProgression = scene->GetProgressionSceneContext();
    }
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::UnbindPersistentData()
{
    m_pCutsceneContext = nullptr;
    m_pWorldState = nullptr;
    m_pProgression = nullptr;
    qIEntityCpnt::UnbindPersistentData();
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnLineStarted(qIDialogBase* element)
{
    if (!m_pDialogCore || !element || !m_pCutsceneContext)
        return;
    // The test accepts derived classes, so an animated line counts as a line too; an interlude
    // leaves line null.
    const qIMetaClass* meta = element->GetMetaClass();
    const auto* line = meta && meta->IsKindOf(qCDialogLine::GetStaticMetaClass()) ? static_cast<const qCDialogLine*>(element)
                                                                                 : nullptr;
    const u32 type = m_pDialogCore->GetCutsceneType();
    // The opening interlude of a quest dialog stages the characters too.
    if (!line && !(type == qSTkCutsceneType::Quest && m_pDialogCore->GetCurrentIndex() == 0))
        return;
    // The key stays empty for an interlude and in a Grimoire cutscene. No named character is then
    // the speaker, and those present all go into m_vOthers.
    const qCTString<> speakerKey =
        line && type != qSTkCutsceneType::Grimoire ? GetDialogSpeakerKey(line->m_lsText.m_sId) : qCTString<>();
    const auto* animated = meta && meta->IsKindOf(qCDialogAnimated::GetStaticMetaClass())
                               ? static_cast<const qCDialogAnimated*>(element)
                               : nullptr;
    // Characters still held through an interlude are staged afresh: a record kept and a new one
    // for the same character would both listen to its play-animation state and step it twice.
    ClearPartners();
    ReleaseAll();
    for (const qCTString<>& key : m_pDialogCore->GetPresentKeys())
    {
        // Databases are searched in the context's order and the first match wins. A key without a
        // spawned, controlled character is passed over and the others are still staged.
        const qCTkCutsceneCharacter* found = nullptr;
        for (const qCTkCutsceneCharactersDatabaseGo* database : m_pCutsceneContext->GetCharactersDatabases())
            if (database && (found = database->Find(key)) != nullptr)
                break;
        if (!found)
            continue;
        qCEntity* entity = found->GetEntity();
        qCTkEntityCpntBaseController* controller = FindOn<qCTkEntityCpntBaseController>(entity);
        // Two keys spawning one character give it one record, the first key's.
        if (!controller || HasRecordOf(controller))
            continue;
        const bool speaks = key == speakerKey;
        qSTkCutsceneRuntimeCharacter* record = &AddRecord(speaks);
        record->pController = controller;
        // The speaker takes the line's main character without a name check, the others are looked
        // up by exact name. A plain line gives null, which sends PlayNextAnimation to the default
        // character.
        record->pLineCharacter = animated ? (speaks ? &animated->m_oCharacter : animated->FindCharacter(key)) : nullptr;
        record->pDefaultCharacter = FindDefaultCharacter(key);
        record->pDialogActor = FindOn<qCTkEntityCpntDialogActor>(entity);
        record->sName = key;
        // A character can go while the element is still running. This signal drops its record
        // before the pointers in it go stale.
        record->pController->m_oDeactivationBeginSignal
            .ConnectMember<&qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnControllerDeactivating>(this);
        // A secondary conversation takes a greeting character out of its greeting.
        qCEntityCpntEnhancedStateMachine* machine = controller->GetMainStateMachine();
        const qCEntityCpntEnhancedState* current = machine ? machine->GetCurrentState() : nullptr;
        if (type == qSTkCutsceneType::Secondary && current && current->GetMetaClass() &&
            current->GetMetaClass()->IsKindOf(qCTkEntityCpntEnhancedStateGreet::GetStaticMetaClass()))
            machine->SetState(nullptr, true);
    }
    // Partners are chosen only after the loop, when all records exist: a line may tell a character
    // to look at one that comes later in the list. Without a speaker no partners are set.
    if (!m_oSpeaker.IsEmpty())
    {
        if (m_oSpeaker.pDialogActor)
            m_oSpeaker.pDialogActor->SetTalking(true);
        if (Settings() && Settings()->m_bLookAtSpeaker)
        {
            // The speaker has no fallback partner, while the others look at the speaker unless the
            // line names someone else.
            ChoosePartner(m_oSpeaker, nullptr);
            for (qSTkCutsceneRuntimeCharacter* other : m_vOthers)
                ChoosePartner(*other, m_oSpeaker.pDialogActor);
        }
    }
    PlayNextAnimation(m_oSpeaker, false);
    for (qSTkCutsceneRuntimeCharacter* other : m_vOthers)
        PlayNextAnimation(*other, false);
}

// The controller must not be null: an empty speaker record holds a null controller and would match
// it.
bool qCTkEntityCpntCutsceneCharactersAnimationsHandler::HasRecordOf(const qCTkEntityCpntBaseController* controller) const
{
    if (m_oSpeaker.pController == controller)
        return true;
    for (const qSTkCutsceneRuntimeCharacter* other : m_vOthers)
        if (other->pController == controller)
            return true;
    return false;
}

// The speaker's record is a member reused for each element, the others are allocated and owned by
// m_vOthers. The reference is to the record and not to its slot in the vector, so it survives
// later appends.
qSTkCutsceneRuntimeCharacter& qCTkEntityCpntCutsceneCharactersAnimationsHandler::AddRecord(bool speaker)
{
    return speaker ? m_oSpeaker : **m_vOthers.Append(new qSTkCutsceneRuntimeCharacter());
}

const qCDialogAnimatedCharacter* qCTkEntityCpntCutsceneCharactersAnimationsHandler::FindDefaultCharacter(
    const qCTString<>& key) const
{
    const qCTkEntityCpntCutsceneDialogCoreSettings* core = m_pDialogCore ? m_pDialogCore->GetCoreSettings() : nullptr;
    // The picker belongs to the dialog core's settings, so it is resolved from the core's entity
    // and not from the handler's. The character returned stays owned by the data settings.
    const auto* data = core ? static_cast<const qCTkEntityCpntCutsceneDialogData*>(core->m_oDialogDataPicker.PickOfType(
                                  m_pDialogCore->GetEntity(), qCTkEntityCpntCutsceneDialogData::GetStaticMetaClass()))
                            : nullptr;
    const qCTkEntityCpntCutsceneDialogDataSettings* settings = data ? data->GetDataSettings() : nullptr;
    if (settings)
        for (const qCDialogAnimatedCharacter* character : settings->m_vpCharacters)
            if (character && character->m_sName == key)
                return character;
    return nullptr;
}

namespace
{
// Matches the exact class, so a state of a derived class is passed over.
qCTkEntityCpntEnhancedStatePlayAnim* PlayAnimStateOf(const qCTkEntityCpntBaseController* controller)
{
    const qCEntityCpntEnhancedStateMachine* machine = controller ? controller->GetMainStateMachine() : nullptr;
    if (machine)
        for (qCEntityCpntEnhancedState* state : machine->GetStates())
            if (state && state->GetMetaClass() == qCTkEntityCpntEnhancedStatePlayAnim::GetStaticMetaClass())
                return static_cast<qCTkEntityCpntEnhancedStatePlayAnim*>(state);
    return nullptr;
}

qCTkEntityCpntCharacterAnimator* AnimatorOf(const qCTkEntityCpntBaseController* controller)
{
    return controller ? dynamic_cast<qCTkEntityCpntCharacterAnimator*>(controller->GetAnimator()) : nullptr;
}
} // namespace

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::PlayNextAnimation(qSTkCutsceneRuntimeCharacter& record,
                                                                          bool fromFinished)
{
    if (record.IsEmpty())
        return;
    const qCTVector<qCDialogAnimatedCharacterAnimation*>* list = nullptr;
    // The line's animations come first, then the character's defaults, then the built-in one. An
    // empty list counts as none, so the chosen list has at least one entry and last is never
    // negative.
    if (record.pLineCharacter && record.pLineCharacter->m_vpAnimations.GetCount() != 0)
        list = &record.pLineCharacter->m_vpAnimations;
    else if (record.pDefaultCharacter && record.pDefaultCharacter->m_vpAnimations.GetCount() != 0)
        list = &record.pDefaultCharacter->m_vpAnimations;
    else
    {
        // Outside the plain play state the player's character is left to its own states.
        const auto* scene = m_pEntity ? dynamic_cast<const qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
        const qCEntity* player = scene ? scene->GetPlayerEntity() : nullptr;
        // Returning here leaves the player's character untouched: no face, no animation and no
        // listener. It applies only when neither the line nor the defaults have animations for it.
        if (m_pWorldState && m_pWorldState->GetPlayState() != 0 && record.pController && player &&
            record.pController->GetEntity() == player)
            return;
        list = &m_vpDefaultAnimations;
    }
    const i32 last = i32(list->GetCount()) - 1;
    // A negative index means that nothing has played yet. With three animations the calls give 0,
    // 1, 2, and a further one would give 3 and is held at 2. With a single animation index 0 is
    // already the last, so it loops at once.
    record.iAnimationIndex = record.iAnimationIndex < 0 ? 0 : record.iAnimationIndex + 1;
    if (record.iAnimationIndex > last)
        record.iAnimationIndex = last;
    const qCDialogAnimatedCharacterAnimation* animation = (*list)[u32(record.iAnimationIndex)];
    if (!animation)
        return;
    // The animator's face request is the index alone: it plays the same face whether the list
    // started or moved on.
    if (qCTkEntityCpntCharacterAnimator* animator = AnimatorOf(record.pController))
        animator->SetFaceExpression(i32(animation->m_eFaceAnim));
    // The last animation loops; the others play once and hand over to the next.
    qCTkAnimationOptions options;
    options.m_fSpeed = 1.0f;
    options.m_bLoop = record.iAnimationIndex == last;
    qCTkEntityCpntEnhancedStatePlayAnim* state = PlayAnimStateOf(record.pController);
    if (!state)
        return;
    state->Play(i32(animation->m_oLayerAnimation.m_uAnimation), options);
    // When called from the finished signal the record is already connected, and the listeners are
    // left alone while that signal is being sent. A second connection to the same state would
    // advance the list two steps at each finish.
    if (!fromFinished && record.pPlayAnimState != state)
    {
        if (record.pPlayAnimState)
            record.pPlayAnimState->GetFinishedListeners()
                .RemoveMember<&qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnAnimationFinished>(this);
        state->GetFinishedListeners().ConnectMember<&qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnAnimationFinished>(
            this);
        record.pPlayAnimState = state;
    }
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnAnimationFinished(qCTkEntityCpntEnhancedStatePlayAnim* state)
{
    // The state is the only clue to whose animation finished. A state that no record holds is
    // ignored.
    qSTkCutsceneRuntimeCharacter* record = nullptr;
    if (state && m_oSpeaker.pPlayAnimState == state)
        record = &m_oSpeaker;
    for (u32 i = 0; state && !record && i < m_vOthers.GetCount(); ++i)
        if (m_vOthers[i]->pPlayAnimState == state)
            record = m_vOthers[i];
    if (!record)
        return;
    // The old face is cleared first; PlayNextAnimation then sets the one of the next animation, or
    // of the last again once the list is at its end.
    if (qCTkEntityCpntCharacterAnimator* animator = AnimatorOf(record->pController))
        animator->SetFaceExpression(-1);
    state->Stop();
    PlayNextAnimation(*record, true);
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::StopAnimation(qSTkCutsceneRuntimeCharacter& record)
{
    if (record.IsEmpty())
        return;
    // The listener goes before the state is stopped, so a finished signal sent by the stop cannot
    // start the next animation. Clearing the pointer keeps Disconnect from removing the listener
    // again. The record itself stays until the element is left.
    if (record.pPlayAnimState)
    {
        record.pPlayAnimState->GetFinishedListeners()
            .RemoveMember<&qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnAnimationFinished>(this);
        record.pPlayAnimState = nullptr;
    }
    if (qCTkEntityCpntCharacterAnimator* animator = AnimatorOf(record.pController))
        animator->SetFaceExpression(-1);
    if (qCTkEntityCpntEnhancedStatePlayAnim* state = PlayAnimStateOf(record.pController))
        state->Stop();
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::ChoosePartner(qSTkCutsceneRuntimeCharacter& record,
                                                                      qCTkEntityCpntDialogActor* fallback)
{
    if (!record.pDialogActor)
        return;
    qCTkEntityCpntDialogActor* partner = nullptr;
    // Looks for the named character among the speaker and the others. A name that is not present,
    // or a character without a dialog actor, leaves partner null and the fallback applies.
    if (record.pLineCharacter && !record.pLineCharacter->m_sLookAtName.IsEmpty())
    {
        if (m_oSpeaker.sName == record.pLineCharacter->m_sLookAtName)
            partner = m_oSpeaker.pDialogActor;
        for (u32 i = 0; !partner && i < m_vOthers.GetCount(); ++i)
            if (m_vOthers[i]->sName == record.pLineCharacter->m_sLookAtName)
                partner = m_vOthers[i]->pDialogActor;
    }
    if (!partner)
        partner = fallback;
    // Serves a speaker in a two-character scene: with one other present it looks at that one. With
    // two or more and no name given there is no obvious choice, and SetPartner is not called.
    if (!partner && m_vOthers.GetCount() == 1)
        partner = m_vOthers[0]->pDialogActor;
    if (partner)
        record.pDialogActor->SetPartner(partner);
}

// A deactivating core counts as having no interlude next, so the callers clean up instead of
// holding the characters. Only the exact interlude class matches.
bool qCTkEntityCpntCutsceneCharactersAnimationsHandler::InterludeFollows() const
{
    if (!m_pDialogCore || m_pDialogCore->IsDeactivating())
        return false;
    const qIDialogBase* next = m_pDialogCore->GetNextElement(false);
    return next && next->GetMetaClass() == qCDialogInterlude::GetStaticMetaClass();
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnLineEnded(qIDialogBase*)
{
    // Done before the interlude test: the speaker stops talking in any case, only the animations
    // carry on.
    if (m_oSpeaker.pDialogActor)
        m_oSpeaker.pDialogActor->SetTalking(false);
    // Through an interlude the characters keep their animations.
    if (InterludeFollows())
        return;
    StopAnimation(m_oSpeaker);
    for (qSTkCutsceneRuntimeCharacter* other : m_vOthers)
        StopAnimation(*other);
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnElementFinished(qIDialogBase*)
{
    // For a line, an interlude and a line, the records outlive the first line and are dropped when
    // the interlude is left, since what follows it is not an interlude.
    if (InterludeFollows())
        return;
    // ClearPartners reads the records that ReleaseAll empties, so it must come first.
    ClearPartners();
    ReleaseAll();
}

// Removes the listeners but keeps pController, so the caller must reset or delete the record
// afterwards. The play state is cleared, so a second call does not remove its listener again.
void qCTkEntityCpntCutsceneCharactersAnimationsHandler::Disconnect(qSTkCutsceneRuntimeCharacter& record)
{
    if (record.pController)
        record.pController->m_oDeactivationBeginSignal
            .RemoveMember<&qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnControllerDeactivating>(this);
    if (record.pPlayAnimState)
    {
        record.pPlayAnimState->GetFinishedListeners()
            .RemoveMember<&qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnAnimationFinished>(this);
        record.pPlayAnimState = nullptr;
    }
}

// The counterpart of Disconnect, used for copied records. Records made by OnLineStarted are
// connected step by step, there and in PlayNextAnimation.
void qCTkEntityCpntCutsceneCharactersAnimationsHandler::Connect(qSTkCutsceneRuntimeCharacter& record)
{
    using H = qCTkEntityCpntCutsceneCharactersAnimationsHandler;
    if (record.pController)
        record.pController->m_oDeactivationBeginSignal.ConnectMember<&H::OnControllerDeactivating>(this);
    if (record.pPlayAnimState)
        record.pPlayAnimState->GetFinishedListeners().ConnectMember<&H::OnAnimationFinished>(this);
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::ClearPartners()
{
    // The same conditions under which OnLineStarted sets partners: a speaker and the look flag.
    // Otherwise the actors' partners were not set here and are left alone.
    if (m_oSpeaker.IsEmpty() || !Settings() || !Settings()->m_bLookAtSpeaker)
        return;
    if (m_oSpeaker.pDialogActor)
        m_oSpeaker.pDialogActor->SetPartner(nullptr);
    for (qSTkCutsceneRuntimeCharacter* other : m_vOthers)
        if (other->pDialogActor)
            other->pDialogActor->SetPartner(nullptr);
}

void qCTkEntityCpntCutsceneCharactersAnimationsHandler::ReleaseAll()
{
    Disconnect(m_oSpeaker);
    m_oSpeaker.Reset();
    // HasRecordOf and OnControllerDeactivating compare this pointer, so an emptied speaker must
    // not keep its old controller.
    m_oSpeaker.pController = nullptr;
    for (qSTkCutsceneRuntimeCharacter* other : m_vOthers)
    {
        Disconnect(*other);
        delete other;
    }
    m_vOthers.Clear();
}

// Runs while the controller is sending its deactivation signal and drops that character's record
// alone, so the rest of the cast plays on.
void qCTkEntityCpntCutsceneCharactersAnimationsHandler::OnControllerDeactivating(qIEntityCpnt* controller)
{
    if (controller == m_oSpeaker.pController)
    {
        Disconnect(m_oSpeaker);
        m_oSpeaker.Reset();
        m_oSpeaker.pController = nullptr;
        return;
    }
    for (u32 i = 0; i < m_vOthers.GetCount(); ++i)
        if (m_vOthers[i]->pController == controller)
        {
            Disconnect(*m_vOthers[i]);
            delete m_vOthers[i];
            m_vOthers.RemoveAt(i);
            // HasRecordOf allows one record per controller, so the search can end here. Going on
            // would also skip the record that moved into the freed slot.
            return;
        }
}
