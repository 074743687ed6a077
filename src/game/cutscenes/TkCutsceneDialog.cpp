/*
 * Plays a cutscene's authored dialog elements as a play list while the core component is active.
 * The data settings own the elements; activation copies their pointers, adds interludes and starts
 * index 0. From there StepUpdate counts a timer down and reads the next and skip keys, and Advance
 * ends, leaves and starts elements in that order. A stopping voice only sets the timer, so voiced
 * and unvoiced lines move on by the same path. Binding must come before activation, because the
 * pickers' results and scene contexts are fetched there, and deactivation undoes what activation
 * registered.
 */
#include "game/cutscenes/TkCutsceneDialog.h"

#include "app/Scheduler.h"
#include "audio_video/entity/EntityCpntFModEvent.h"
#include "cinematics/EntityCpntCinematic.h"
#include "entity/Entity.h"
#include "game/cameras/TkAnimatedCamera.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/core/TkTextKeys.h"
#include "game/cutscenes/Dialog.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/hud/TkHud.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/Game.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/StateSaveOwnership.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <map>
#include <string>

namespace
{
// T supplies the version constants, so a version raised in the settings class reaches its meta
// class without a change here.
template <class T>
void FillCutsceneSettings(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillDataSettings(qIMetaClass* meta)
{
    FillCutsceneSettings<qCTkEntityCpntCutsceneDialogDataSettings>(meta, "Cutscene Dialog Data");
}
void FillCoreSettings(qIMetaClass* meta)
{
    FillCutsceneSettings<qCTkEntityCpntCutsceneDialogCoreSettings>(meta, "Cutscene Dialog Core");
}

// Saving writes the current layout, so it uses the current minor; loading uses the minor stored
// with the data. The Serialize methods gate each member on this value, which lets one code path
// handle both directions.
u32 CutsceneStoredMinor(qISerializer& s, u32 typeId, u32 current)
{
    return s.IsSaving() ? current : s.GetClassVersion(typeId).m_uMinor;
}

// Accepts null, so callers can pass GetCurrentElement's result directly. Kinds derived from
// qCDialogLine count too, which is what makes the static casts after this test valid.
bool IsLine(const qIDialogBase* element)
{
    return element && element->GetMetaClass() && element->GetMetaClass()->IsKindOf(qCDialogLine::GetStaticMetaClass());
}

// Keeps the first occurrence and its position and drops later duplicates. BuildPresentKeys relies
// on this uniqueness when it removes a single entry.
void AddKey(qCTVector<qCTString<>>& keys, const qCTString<>& key)
{
    for (const qCTString<>& present : keys)
        if (present == key)
            return;
    keys.Append(key);
}

// Gives null for a null entity and for a scene of another kind, so callers need only the one test.
qCTkGameScene* GameSceneOf(const qCEntity* entity)
{
    return entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneDialogDataSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillDataSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneDialogData, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneDialogCoreSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillCoreSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneDialogCore, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

qCTString<> GetDialogSpeakerKey(const qCTString<>& sentenceId)
{
    qCTString<> key;
    // The field index counts from zero: in "A_B_C_D_E_BOB_01", index 5 is "BOB".
    GetUnderscoreField(key, sentenceId, 5);
    return key;
}

bool IsWalkieTalkieSentence(const qCTString<>& sentenceId)
{
    // A null character pointer becomes an empty string, which matches neither form.
    const std::string id = sentenceId.CStr() ? sentenceId.CStr() : "";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The size check keeps size() - 3 from wrapping around on ids shorter than three characters.
    return id.rfind("TW_", 0) == 0 || (id.size() >= 3 && id.compare(id.size() - 3, 3, "_TW") == 0);
}

bool IsInternalDialogEntry(const qCTString<>& name)
{
    static constexpr char kPrefix[] = "[INTERNAL]";
    // The terminating zero is left out, giving 10 characters; a name of exactly that length can
    // still match.
    constexpr u32 count = u32(sizeof(kPrefix) - 1);
    if (name.GetLength() < count)
        return false;
    const qChar* text = name.GetData();
    // The casts to unsigned char matter because tolower has undefined behaviour for negative
    // values, which a signed character can give.
    for (u32 i = 0; i < count; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(kPrefix[i])))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Dialog data

qCTkEntityCpntCutsceneDialogDataSettings::~qCTkEntityCpntCutsceneDialogDataSettings()
{
    // Both vectors hold owning raw pointers, and this is where they are freed. The core's play
    // list borrows the dialog elements, so it must not outlive these settings.
    DeleteOwned(m_vpDialogs);
    DeleteOwned(m_vpCharacters);
}

bool qCTkEntityCpntCutsceneDialogDataSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The order of the reads is the stored format, so a new member goes at the end under a higher
    // minor. Data stored at minor 2, for example, reads the dialogs and the character keys, then
    // leaves the characters empty and the type at its default of 4.
    const u32 minor = CutsceneStoredMinor(s, kTypeId, s_pMetaClass->GetClassVersion().m_u16Minor);
    if (minor >= 1 && !SerializeOwnedVector(s, m_vpDialogs, this))
        return false;
    if (minor >= 2 && !SerializeVector(s, m_vsCharacterKeys))
        return false;
    if (minor >= 3 && !SerializeOwnedVector(s, m_vpCharacters, this))
        return false;
    return minor < 4 ||
           SerializeTkEnum<qSTkCharacterType>(s, m_eCharacterType, "qCTkEntityCpntCutsceneDialogDataSettings",
                                              "m_eCharacterType");
}

const qIMetaClass* qCTkEntityCpntCutsceneDialogDataSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCutsceneDialogData::s_pMetaClass;
}

void qCTkEntityCpntCutsceneDialogDataSettings::LoadResources(qCEntitySettings* owner)
{
    // The base loads first and unloads last, so the elements' resources come and go inside the
    // base's own. Empty slots in the vector are skipped both ways.
    qIEntityCpntSettings::LoadResources(owner);
    for (qIDialogBase* element : m_vpDialogs)
        if (element)
            element->LoadResources(this);
}

void qCTkEntityCpntCutsceneDialogDataSettings::UnloadResources()
{
    for (qIDialogBase* element : m_vpDialogs)
        if (element)
            element->UnloadResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Core settings

qCTkEntityCpntCutsceneDialogCoreSettings::qCTkEntityCpntCutsceneDialogCoreSettings()
    : m_oDialogDataPicker(this), m_oEndCpntPicker(this), m_oCameraShotCpntPicker(this), m_oWalkieTalkieCpntPicker(this)
{
    // The picker works on settings here, so it asks for the settings class; BindPersistentData
    // later asks for the matching component class on the entity.
    m_oDialogDataPicker.m_pRequiredClass = qCTkEntityCpntCutsceneDialogDataSettings::GetStaticMetaClass();
}

bool qCTkEntityCpntCutsceneDialogCoreSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = CutsceneStoredMinor(s, kTypeId, s_pMetaClass->GetClassVersion().m_u16Minor);
    // The chain stops at the first failed read. Minors 4, 6 and 8 added no member here, so they
    // have no gate. Data at minor 5 reads up to the two input flags, and everything after them
    // keeps its default from the header.
    return (minor < 1 || s.SerializeObject(m_oDialogDataPicker, "")) &&
           (minor < 2 || s.SerializeFloat(m_fNoVoiceLineDuration, "")) &&
           (minor < 3 || s.SerializeObject(m_oEndCpntPicker, "")) &&
           (minor < 5 || (s.SerializeBool(m_bNextInput, "") && s.SerializeBool(m_bSkipInput, ""))) &&
           (minor < 7 || s.SerializeBool(m_bUnreadFlag, "")) && (minor < 9 || s.SerializeBool(m_bFitCinematics, "")) &&
           (minor < 10 || SerializeTkEnum<qSTkCutsceneType>(s, m_eCutsceneType,
                                                            "qCTkEntityCpntCutsceneDialogCoreSettings", "m_eCutsceneType")) &&
           (minor < 11 || s.SerializeObject(m_oCameraShotCpntPicker, "")) &&
           (minor < 12 || s.SerializeBool(m_bResetAnimatedCameras, "")) &&
           (minor < 13 || s.SerializeObject(m_oWalkieTalkieCpntPicker, "")) &&
           (minor < 14 || s.SerializeBool(m_bFadeOutFModEvents, ""));
}

const qIMetaClass* qCTkEntityCpntCutsceneDialogCoreSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCutsceneDialogCore::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Core

qCTkEntityCpntCutsceneDialogCore::qCTkEntityCpntCutsceneDialogCore() = default;

qCTkEntityCpntCutsceneDialogCore::~qCTkEntityCpntCutsceneDialogCore()
{
    // The listeners go first so that stopping the voice cannot call OnVoiceStopped on an object
    // that is being destroyed.
    m_oVoice.m_vListeners.Clear();
    m_oVoice.Stop(true);
}

void qCTkEntityCpntCutsceneDialogCore::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    const qCTkEntityCpntCutsceneDialogCoreSettings* settings = GetCoreSettings();
    if (settings)
    {
        // Picking by component class is what justifies the static cast on the next line. The other
        // three pickers accept any component, since only Activate and Deactivate are called on
        // their results.
        qIEntityCpnt* data = settings->m_oDialogDataPicker.PickOfType(m_pEntity, qCTkEntityCpntCutsceneDialogData::s_pMetaClass);
        m_pDialogData = static_cast<qCTkEntityCpntCutsceneDialogData*>(data);
        m_pEndCpnt = settings->m_oEndCpntPicker.Pick(m_pEntity);
        m_pCameraShotCpnt = settings->m_oCameraShotCpntPicker.Pick(m_pEntity);
        m_pWalkieTalkieCpnt = settings->m_oWalkieTalkieCpntPicker.Pick(m_pEntity);
    }
    if (qCTkGameScene* scene = GameSceneOf(m_pEntity))
    {
        m_pInput = scene->GetInputSceneContext();
        m_pProgression = scene->GetProgressionSceneContext();
    }
    m_pCutscenes = m_pEntity ? qCTkCutsceneSceneContext::Find(m_pEntity->GetScene()) : nullptr;
}

void qCTkEntityCpntCutsceneDialogCore::UnbindPersistentData()
{
    // None of these pointers is owned. The key actions given through SetKeyActions are not reset,
    // so they survive an unbind and a new bind.
    m_pDialogData = nullptr;
    m_pEndCpnt = m_pCameraShotCpnt = m_pWalkieTalkieCpnt = nullptr;
    m_pInput = nullptr;
    m_pCutscenes = nullptr;
    m_pProgression = nullptr;
    qIEntityCpnt::UnbindPersistentData();
}

void qCTkEntityCpntCutsceneDialogCore::SetKeyActions(qCInputKeyAction* next, qCInputKeyAction* skip)
{
    m_pGivenNext = next;
    m_pGivenSkip = skip;
}

qCTString<> qCTkEntityCpntCutsceneDialogCore::GetPlayerKey() const
{
    if (!m_pProgression)
        return qCTString<>();
    return qCTString<>(qSTkEnumTables::GetCharacterKey(m_pProgression->GetCurrentCharacter()));
}

qIDialogBase* qCTkEntityCpntCutsceneDialogCore::GetCurrentElement() const
{
    // The index is -1 while the dialog is inactive; testing the sign before the cast keeps it from
    // becoming a huge unsigned index.
    return m_iCurrent >= 0 && u32(m_iCurrent) < m_vpPlayList.GetCount() ? m_vpPlayList[u32(m_iCurrent)] : nullptr;
}

qIDialogBase* qCTkEntityCpntCutsceneDialogCore::GetNextElement(bool last) const
{
    // OnDeactivate asks with last set: with no next element, LeaveElement has no reason to keep an
    // actor running.
    if (last || m_iCurrent < 0)
        return nullptr;
    const u32 next = u32(m_iCurrent) + 1;
    return next < m_vpPlayList.GetCount() ? m_vpPlayList[next] : nullptr;
}

qCInputKeyAction* qCTkEntityCpntCutsceneDialogCore::FindSkipAction() const
{
    // A given action takes precedence over the input context's; with neither, the result is null
    // and StepUpdate does not look for a skip press.
    return m_pGivenSkip ? m_pGivenSkip : (m_pInput ? m_pInput->GetAction(kSkipAction) : nullptr);
}

bool qCTkEntityCpntCutsceneDialogCore::HasCameraActor(const qIDialogBase* element) const
{
    // LeaveElement passes the next element here, which is null at the end of the dialog, and that
    // counts as no camera shot.
    if (!element)
        return false;
    for (const qCEntityCpntPicker& picker : element->m_vActorPickers)
        if (picker.PickOfType(m_pEntity, qCTkEntityCpntAnimatedCamera::GetStaticMetaClass()))
            return true;
    return false;
}

void qCTkEntityCpntCutsceneDialogCore::_OnScenePaused(bool paused)
{
    if (m_bVoicePlaying && m_oVoice.HasInstance())
        SetInstancePaused(m_oVoice.GetInstance(), paused);
}

void qCTkEntityCpntCutsceneDialogCore::SetTimer(f32 seconds)
{
    // The new time replaces one already running. Zero means the next StepUpdate, which is how
    // OnVoiceStopped leaves the audio callback before the element changes.
    m_bTimerRunning = true;
    m_fTimer = seconds;
}

void qCTkEntityCpntCutsceneDialogCore::FitCinematics()
{
    // Totals per cinematic component, in component order so that scaling is deterministic.
    std::map<qCEntityCpntCinematic*, f32> totals;
    for (qIDialogBase* element : m_vpPlayList)
    {
        if (!element)
            continue;
        for (const qCEntityCpntPicker& picker : element->m_vActorPickers)
            if (auto* cine = static_cast<qCEntityCpntCinematic*>(
                    picker.PickOfType(m_pEntity, qCEntityCpntCinematic::GetStaticMetaClass())))
                totals[cine] += element->GetDuration();
    }
    for (const auto& [cine, total] : totals)
        if (total > 1e-7f)
        {
            // Fitted from the authored timeline each time: a replay neither scales the blocs twice
            // nor from the endless length an animated camera gives its own playing copy.
            if (const qCEntityCpntCinematicSettings* settings = cine->GetCinematicSettings())
                cine->GetCinematic().RestoreTimingsFrom(settings->m_oCinematic);
            cine->GetCinematic().ScaleDuration(total);
        }
}

// Collects the keys of the characters present, from the lines, the authored list and the player.
// Which lines count depends on the cutscene type; a type named in none of the tests takes nothing
// from its lines.
void qCTkEntityCpntCutsceneDialogCore::BuildPresentKeys()
{
    m_vsPresentKeys.Clear();
    const u32 type = GetCutsceneType();
    const qCTString<> player = GetPlayerKey();
    for (qIDialogBase* element : m_vpPlayList)
    {
        if (!IsLine(element))
            continue;
        const auto* line = static_cast<const qCDialogLine*>(element);
        // All Grimoire lines share the empty token, so together they add at most one empty key.
        const qCTString<> token = type == qSTkCutsceneType::Grimoire ? qCTString<>() : GetDialogSpeakerKey(line->m_lsText.m_sId);
        bool add = type == qSTkCutsceneType::Secondary || type == qSTkCutsceneType::Grimoire ||
                   type == qSTkCutsceneType::Monologue;
        // With player "BOB" in a Quest, a plain line spoken by "ANN" adds ANN, but her
        // walkie-talkie line does not, since she is only heard. BOB's own lines count either way.
        // In a WalkieTalkie cutscene only the player's lines count.
        if (type == qSTkCutsceneType::Quest || type == qSTkCutsceneType::WalkieTalkie)
            add = token == player ||
                  (type == qSTkCutsceneType::Quest && !IsWalkieTalkieSentence(line->m_lsText.m_sId));
        if (add)
            AddKey(m_vsPresentKeys, token);
    }
    if (m_pDialogData && m_pDialogData->GetDataSettings())
        for (const qCTString<>& key : m_pDialogData->GetDataSettings()->m_vsCharacterKeys)
            AddKey(m_vsPresentKeys, key);
    if (type == qSTkCutsceneType::Quest || type == qSTkCutsceneType::Secondary)
        AddKey(m_vsPresentKeys, player);
    // Runs after every source has been added, so the key is dropped wherever it came from. One
    // removal is enough because AddKey lets no duplicate in.
    for (u32 i = 0; i < m_vsPresentKeys.GetCount(); ++i)
        if (m_vsPresentKeys[i] == "MRV"_qs)
        {
            m_vsPresentKeys.RemoveAt(i);
            break;
        }
}

void qCTkEntityCpntCutsceneDialogCore::OnActivate()
{
    m_oVoice.m_vListeners.Append({this, &qCTkEntityCpntCutsceneDialogCore::OnVoiceStopped});
    RegisterStepUpdate(kStepPriority);
    m_bStepRegistered = true;
    const qCTkEntityCpntCutsceneDialogCoreSettings* settings = GetCoreSettings();
    // The list borrows its elements: authored ones stay with the data settings, interludes with
    // m_vpInterludes. Null entries are dropped here, so the last entry can be dereferenced further
    // down.
    m_vpPlayList.Clear();
    if (m_pDialogData && m_pDialogData->GetDataSettings())
        for (qIDialogBase* element : m_pDialogData->GetDataSettings()->m_vpDialogs)
            if (element)
                m_vpPlayList.Append(element);
    // Must come before the closing interlude is added: that one lasts FLT_MAX and shares the last
    // element's actors, so its length would swamp their cinematic totals.
    if (settings && settings->m_bFitCinematics)
        FitCinematics();
    // The closing interlude never times out; it holds the actors of the last element (none for an
    // empty dialog).
    auto closing = std::make_unique<qCDialogInterlude>(FLT_MAX);
    if (m_vpPlayList.GetCount() != 0)
        closing->m_vActorPickers = m_vpPlayList[m_vpPlayList.GetCount() - 1]->m_vActorPickers;
    m_vpPlayList.Append(closing.get());
    // Moving the unique_ptr does not move the interlude itself, so the raw pointer already in the
    // play list stays valid.
    m_vpInterludes.push_back(std::move(closing));
    // A Quest starts with a short interlude that has no actors. Three authored elements then give
    // five entries, with the opening at index 0 and the closing at index 4.
    if (GetCutsceneType() == qSTkCutsceneType::Quest)
    {
        auto opening = std::make_unique<qCDialogInterlude>(kOpeningInterlude);
        *m_vpPlayList.InsertAt(0) = opening.get();
        m_vpInterludes.push_back(std::move(opening));
    }
    BuildPresentKeys();
    // The cutscene's own sounds fade out rather than cut when they stop.
    if (settings && settings->m_bFadeOutFModEvents && m_pEntity)
    {
        qCTVector<qIEntityCpnt*> events;
        m_pEntity->GetCpntsOfType(events, qCEntityCpntFModEvent::GetStaticMetaClass());
        for (qIEntityCpnt* event : events)
            static_cast<qCEntityCpntFModEvent*>(event)->SetFadeOutOnStop(true);
    }
    m_pNextAction = m_pSkipAction = nullptr;
    if (settings && settings->m_bNextInput)
        m_pNextAction = m_pGivenNext ? m_pGivenNext : (m_pInput ? m_pInput->GetAction(kNextAction) : nullptr);
    if (settings && settings->m_bSkipInput)
    {
        m_pSkipAction = FindSkipAction();
        m_oOnSkipEnabled.Invoke();
    }
    // The scene is remembered so that OnDeactivate disconnects from the same one that was
    // connected here.
    m_pPauseScene = m_pEntity ? dynamic_cast<qCGameScene*>(m_pEntity->GetScene()) : nullptr;
    if (m_pPauseScene)
        m_pPauseScene->GetPauseListeners().ConnectMember<&qCTkEntityCpntCutsceneDialogCore::_OnScenePaused>(this);
    m_iCurrent = 0;
    m_fDialogTime = 0.0f;
    m_bFinished = false;
    // Comes last because it needs the finished play list, the index and the key actions, and
    // because it signals listeners that may query them.
    StartElement();
}

// Tells whether a line is heard over the walkie-talkie from someone other than the player, in
// which case StartElement activates the walkie-talkie component. In a Quest the sentence id must
// mark it as such; in a WalkieTalkie cutscene any other speaker will do.
bool qCTkEntityCpntCutsceneDialogCore::IsOtherWalkieTalkie(const qCDialogLine& line) const
{
    const u32 type = GetCutsceneType();
    const qCTString<> token = GetDialogSpeakerKey(line.m_lsText.m_sId);
    if (type == qSTkCutsceneType::Quest)
        return IsWalkieTalkieSentence(line.m_lsText.m_sId) && !(token == GetPlayerKey());
    if (type == qSTkCutsceneType::WalkieTalkie)
        return !(token == GetPlayerKey());
    return false;
}

void qCTkEntityCpntCutsceneDialogCore::StartElement()
{
    qIDialogBase* element = GetCurrentElement();
    if (!element)
        return;
    m_bStarted = true;
    m_bEnded = false;
    m_fElementTime = 0.0f;
    for (const qCEntityCpntPicker& picker : element->m_vActorPickers)
        if (qIEntityCpnt* actor = picker.Pick(m_pEntity))
            actor->Activate();
    // A camera shot can be skipped while it plays.
    if (m_pCameraShotCpnt && HasCameraActor(element))
    {
        // This sets the skip action even when the settings' skip input is off.
        m_pSkipAction = FindSkipAction();
        m_oOnSkipEnabled.Invoke();
        m_pCameraShotCpnt->Activate();
    }
    const qCTkEntityCpntCutsceneDialogCoreSettings* settings = GetCoreSettings();
    const f32 noVoice = settings ? settings->m_fNoVoiceLineDuration : 3.0f;
    if (IsLine(element))
    {
        auto* line = static_cast<qCDialogLine*>(element);
        if (m_pWalkieTalkieCpnt && IsOtherWalkieTalkie(*line))
            m_pWalkieTalkieCpnt->Activate();
        // No timer is set while a voice plays; OnVoiceStopped sets it when the voice ends. A line
        // without a voice, or whose voice does not play, lasts the no-voice time instead.
        if (line->HasVoice() && line->m_oVoiceEvent.Play2d(m_oVoice))
        {
            m_bVoicePlaying = true;
            qLogInfo("Cutscene: voice of %s", line->m_lsText.m_sId.CStr());
        }
        else
            SetTimer(noVoice);
    }
    else
        SetTimer(element->GetDuration());
    m_oOnElementStarted.Invoke(element);
}

void qCTkEntityCpntCutsceneDialogCore::StopVoice()
{
    // Cleared before the stop so that OnVoiceStopped ignores a stop made by the dialog itself;
    // otherwise it would set a zero timer for an element that is already ending.
    m_bVoicePlaying = false;
    if (m_oVoice.HasInstance())
    {
        m_oVoice.Stop(true);
        m_oVoice.Release();
    }
    if (m_pWalkieTalkieCpnt)
        m_pWalkieTalkieCpnt->Deactivate();
}

void qCTkEntityCpntCutsceneDialogCore::EndElement()
{
    qIDialogBase* element = GetCurrentElement();
    m_bEnded = true;
    StopVoice();
    // Stops the old element's countdown, so that it cannot cut the next one short.
    StopTimer();
    if (element)
        m_oOnElementEnded.Invoke(element);
}

void qCTkEntityCpntCutsceneDialogCore::LeaveElement(bool last)
{
    qIDialogBase* element = GetCurrentElement();
    m_bStarted = false;
    m_bEnded = false;
    m_fElementTime = 0.0f;
    if (!element)
        return;
    // Listeners hear this before the actors are deactivated and while the index still points at
    // the element being left.
    m_oOnElementLeft.Invoke(element);
    qIDialogBase* next = GetNextElement(last);
    for (const qCEntityCpntPicker& picker : element->m_vActorPickers)
    {
        qIEntityCpnt* actor = picker.Pick(m_pEntity);
        if (!actor)
            continue;
        bool kept = false;
        if (next)
            for (const qCEntityCpntPicker& other : next->m_vActorPickers)
                kept = kept || other.Pick(m_pEntity) == actor;
        if (!kept)
            actor->Deactivate();
    }
    // Two camera shots in a row keep the shot component active and skip enabled between them.
    if (!m_pCameraShotCpnt || HasCameraActor(next))
        return;
    m_pCameraShotCpnt->Deactivate();
    m_oOnSkipDisabled.Invoke();
    m_pSkipAction = nullptr;
}

void qCTkEntityCpntCutsceneDialogCore::Advance()
{
    // The last entry cannot be advanced from, so the closing interlude stays current until the
    // component is deactivated.
    if (m_iCurrent < 0 || u32(m_iCurrent) + 1 >= m_vpPlayList.GetCount())
        return;
    EndElement();
    LeaveElement(false);
    // The index moves only after LeaveElement, which uses it to find both the element being left
    // and the one that follows.
    ++m_iCurrent;
    StartElement();
    // With three entries, moving from index 1 to 2 gives 2 + 1 == 3, so the end component is
    // activated as the closing interlude starts.
    if (u32(m_iCurrent) + 1 == m_vpPlayList.GetCount())
        FinishNow();
}

void qCTkEntityCpntCutsceneDialogCore::FinishNow()
{
    if (m_bFinished)
        return;
    // Set before the activation, so a call that comes back here from the end component does
    // nothing.
    m_bFinished = true;
    if (m_pEndCpnt)
        m_pEndCpnt->Activate();
}

void qCTkEntityCpntCutsceneDialogCore::OnVoiceStopped(void* object, qCFModEventInstance*, u32 reason)
{
    auto* core = static_cast<qCTkEntityCpntCutsceneDialogCore*>(object);
    if (!core->m_bVoicePlaying)
        return;
    core->m_bVoicePlaying = false;
    qLogInfo("Cutscene: voice ended (%s)", reason == 2 ? "it could not start" : "its line moves on");
    // The audio layer is inside its own callback: the line moves on from the next step; a voice that
    // failed to start leaves its line for the no-voice time instead.
    const qCTkEntityCpntCutsceneDialogCoreSettings* settings = core->GetCoreSettings();
    core->SetTimer(reason == 2 ? (settings ? settings->m_fNoVoiceLineDuration : 3.0f) : 0.0f);
}

bool qCTkEntityCpntCutsceneDialogCore::HasVoiceListener() const
{
    for (const qCFModEventInstance::Delegate& listener : m_oVoice.m_vListeners)
        if (listener.m_pObject == this)
            return true;
    return false;
}

void qCTkEntityCpntCutsceneDialogCore::RemoveVoiceListener()
{
    // Walks backwards so that removing an entry does not shift one that is still to be checked.
    // Listeners of other objects stay.
    for (u32 i = m_oVoice.m_vListeners.GetCount(); i-- > 0;)
        if (m_oVoice.m_vListeners[i].m_pObject == this)
            m_oVoice.m_vListeners.RemoveAt(i);
}

void qCTkEntityCpntCutsceneDialogCore::EndSkipHold()
{
    // Release, a completed hold and deactivation all come here; the test makes the ended signal
    // fire once per hold.
    if (!m_bSkipHeld)
        return;
    m_bSkipHeld = false;
    m_oOnSkipHoldEnded.Invoke();
}

f32 qCTkEntityCpntCutsceneDialogCore::GetSkipHoldTime() const
{
    const auto* scene = m_pEntity ? dynamic_cast<const qCGameScene*>(m_pEntity->GetScene()) : nullptr;
    // Falls back to the global game instance when the entity has no game scene or the scene has no
    // game. With no game at all, the normal 1.5 s applies.
    const qIGame* game = scene && scene->GetGame() ? scene->GetGame() : qIGame::GetInstance();
    return game && game->IsFastDialog() ? kFastSkipHoldTime : kSkipHoldTime;
}

void qCTkEntityCpntCutsceneDialogCore::StepUpdate(const qSTime& time)
{
    const f32 dt = time.m_fElapsed;
    if (m_bTimerRunning)
    {
        m_fTimer -= dt;
        if (m_fTimer <= 0.0f)
            Advance();
    }
    if (m_bSkipHeld)
    {
        // The hold is counted before the keys are read, so the step of the press itself adds
        // nothing. With steps of 0.5 s and a threshold of 1.5 s, progress goes 0.33, 0.67, 1.0 and
        // the dialog finishes on the third step after the press.
        m_fSkipHeldTime += dt;
        const f32 threshold = GetSkipHoldTime();
        m_oOnSkipHoldProgress.Invoke(std::clamp(m_fSkipHeldTime / threshold, 0.0f, 1.0f));
        if (m_fSkipHeldTime >= threshold)
        {
            // The index does not move: the current element stays started until OnDeactivate ends
            // and leaves it.
            FinishNow();
            EndSkipHold();
        }
    }
    // Once finished, neither key is read any more, so a late press cannot advance or start a new
    // hold.
    if (m_bFinished)
        return;
    const qIDialogBase* element = GetCurrentElement();
    f32 least = kLeastNextTime;
    if (IsLine(element))
        least = std::max(static_cast<const qCDialogLine*>(element)->m_fMinDuration, kLeastNextTime);
    m_fElementTime += dt;
    m_fDialogTime += dt;
    if (m_pSkipAction)
    {
        if (m_pSkipAction->IsJustReleased())
            EndSkipHold();
        else if (m_pSkipAction->IsJustStroke() && !m_bSkipHeld)
        {
            m_bSkipHeld = true;
            m_fSkipHeldTime = 0.0f;
            m_oOnSkipHoldStarted.Invoke();
        }
    }
    if (m_pNextAction && m_pNextAction->IsJustStroke())
    {
        if (GetCutsceneType() == qSTkCutsceneType::Secondary)
            m_pNextAction->ConsumeKeys();
        // Skip is read first, so when both keys are pressed in the same step the hold starts and
        // the line stays.
        if (m_fElementTime > least && !m_bSkipHeld)
        {
            Advance();
            if (qCTkGameScene* scene = GameSceneOf(m_pEntity))
                scene->GetHud().PlayNextDialogueIcon();
        }
    }
}

void qCTkEntityCpntCutsceneDialogCore::OnDeactivate()
{
    // Removed first, so that the voice stopped by EndElement below does not report back to a core
    // that is shutting down.
    RemoveVoiceListener();
    if (m_bStepRegistered)
    {
        UnregisterStepUpdate(kStepPriority);
        m_bStepRegistered = false;
    }
    if (m_bStarted && !m_bEnded)
        EndElement();
    // Needs the index and the play list, so it comes before both are reset. The current entry may
    // be an interlude, which must still exist at this point.
    LeaveElement(true);
    m_iCurrent = -1;
    // The borrowed pointers are dropped before the interludes they point to are freed. m_bFinished
    // is left as it is, so IsFinished still answers for this run until the next activation.
    m_vpPlayList.Clear();
    m_vpInterludes.clear();
    m_vsPresentKeys.Clear();
    EndSkipHold();
    // The game camera goes back to the game: the entity's animated cameras let go of it.
    const qCTkEntityCpntCutsceneDialogCoreSettings* settings = GetCoreSettings();
    if (settings && settings->m_bResetAnimatedCameras && m_pEntity)
    {
        qCTVector<qIEntityCpnt*> cameras;
        m_pEntity->GetCpntsOfType(cameras, qCTkEntityCpntAnimatedCamera::GetStaticMetaClass());
        for (qIEntityCpnt* camera : cameras)
            static_cast<qCTkEntityCpntAnimatedCamera*>(camera)->RemoveCameraModifiers();
    }
    m_pNextAction = nullptr;
    // LeaveElement may already have sent this for a camera shot, so listeners have to accept it
    // twice in a row.
    m_oOnSkipDisabled.Invoke();
    m_pSkipAction = nullptr;
    if (m_pPauseScene)
        m_pPauseScene->GetPauseListeners().RemoveMember<&qCTkEntityCpntCutsceneDialogCore::_OnScenePaused>(this);
    m_pPauseScene = nullptr;
}
