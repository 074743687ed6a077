/*
 * Holds lists of conditioned sentences, one list per character type, and shows one sentence at a
 * time through a text window and a dialog actor while the component is active. ResolveLinks picks
 * the UI and actor components and builds a runtime condition picker for each item. Every show
 * method first rebuilds m_oLines with RefreshLines, lets m_oLines choose, then passes the result
 * to AfterShow. PostUpdate, registered from OnActivate to OnDeactivate, handles the timeout and
 * the window's visibility by distance. The settings' Serialize also reads and writes the layouts
 * of earlier minor versions.
 */
#include "game/cutscenes/TkQuickBubbleCpnt.h"

#include "entity/Entity.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/TkDialogActor.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "game/player/TkCharacterController.h"
#include "game_framework/StateSaveOwnership.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/toolkit/UIWindow.h"

#include <cstdio>

namespace
{
void FillBubbleItem(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Quick Bubble Item"_qs);
    metaClass->SetVersion(qCTkQuickBubbleItem::kVersionMajor, qCTkQuickBubbleItem::kVersionMinor);
}
void FillBubbleSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Quick Bubble"_qs);
    // The minor registered here is the one Serialize saves by: at 5, all the version-gated fields
    // and the item lists are written.
    metaClass->SetVersion(qCTkEntityCpntQuickBubbleSettings::kVersionMajor,
                          qCTkEntityCpntQuickBubbleSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// The lambda allocates only where the slot is null, so reading creates sentences while writing
// passes existing pointers through. After a read the caller must free them with DeleteSentences;
// pointers borrowed for a write must not be freed.
bool SerializeSentences(qISerializer& s, qCTVector<qCLocalSentence*>& sentences)
{
    return SerializeVectorWith(s, sentences, [](qISerializer& ser, qCLocalSentence*& sentence, const char*) {
        if (!sentence)
            sentence = new qCLocalSentence();
        return sentence->Serialize(ser);
    });
}

void DeleteSentences(qCTVector<qCLocalSentence*>& sentences)
{
    for (qCLocalSentence* sentence : sentences)
        delete sentence;
    sentences.Clear();
}
} // namespace

// The settings own raw item pointers and delete their copy operations, hence NoCopy; the component
// may be copied because its copy constructor carries over nothing but the base.
Q_META_CLASS_REGISTER(qCTkQuickBubbleItem, qISerializable, MetaClassOption_NoCopy, &FillBubbleItem)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuickBubbleSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillBubbleSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuickBubble, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCTkQuickBubbleItem::Serialize(qISerializer& s)
{
    return s.SerializeObject(m_oValuePicker, "") && m_lsSentence.Serialize(s);
}

qCTkEntityCpntQuickBubbleSettings::qCTkEntityCpntQuickBubbleSettings() : m_oUiPicker(this), m_oActorPicker(this)
{
    // The pickers require the settings classes here, whereas ResolveLinks asks PickOfType for the
    // matching runtime component classes.
    m_oUiPicker.m_pRequiredClass = qCEntityCpntGameUiSettings::GetStaticMetaClass();
    m_oActorPicker.m_pRequiredClass = qCTkEntityCpntDialogActorSettings::GetStaticMetaClass();
}

qCTkEntityCpntQuickBubbleSettings::~qCTkEntityCpntQuickBubbleSettings()
{
    ClearItems();
}

// Also called before an older layout is read, because that path appends: without it a second read
// into the same object would keep the earlier items too.
void qCTkEntityCpntQuickBubbleSettings::ClearItems()
{
    for (qCTVector<qCTkQuickBubbleItem*>& list : m_avpItems)
        DeleteOwned(list);
}

bool qCTkEntityCpntQuickBubbleSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Releasing counts as neither reading nor saving, so it skips the branches for older lists and
    // reaches the current layout at the end.
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    // Saving takes the version from the registered class, the other passes from the stream. A 1.2
    // input, for instance, holds m_bSequential, the actor picker and m_bVoiceRequired but no
    // m_fMaxDistance, which keeps the value it had, 10 by default.
    const u32 minor = s.IsSaving() ? s_pMetaClass->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    const bool saving = s.IsSaving();
    if ((reading || saving) && minor <= 3)
    {
        // The former single list, read and dropped (written empty).
        qCTVector<qCLocalSentence*> dropped;
        const bool ok = SerializeSentences(s, dropped);
        // Freed before the result is tested, so a read that fails halfway does not leak the
        // sentences it had created.
        DeleteSentences(dropped);
        if (!ok)
            return false;
    }
    if (!s.SerializeBool(m_bUnread, "") || !s.SerializeFloat(m_fDisplayDuration, "") ||
        !s.SerializeObject(m_oUiPicker, ""))
        return false;
    if (minor >= 1 && !s.SerializeBool(m_bSequential, ""))
        return false;
    if (minor >= 2 && (!s.SerializeObject(m_oActorPicker, "") || !s.SerializeBool(m_bVoiceRequired, "")))
        return false;
    if (minor >= 3 && !s.SerializeFloat(m_fMaxDistance, ""))
        return false;
    if (reading && minor <= 4)
    {
        // 1.4 kept one sentence list per character type; older files end with empty lists.
        ClearItems();
        if (minor < 4)
            return true;
        u32 count = kTypeCount;
        s.Comment("typeof(_qCArray)");
        if (!s.SerializeUInt(count, ""))
            return false;
        // Rejected before the loop starts, so a damaged count such as 4000000000 ends in one error
        // message.
        if (u64(count) > s.GetBytesRemaining())
        {
            s.ReportError("qCTkEntityCpntQuickBubbleSettings: %u sentence lists, more than the input holds", count);
            return false;
        }
        for (u32 i = 0; i < count; ++i)
        {
            // Lists beyond kTypeCount are still read, since the stream has to move past them, but
            // they make no items: with a count of 22, lists 20 and 21 are thrown away. A count of
            // 5 fills types 0 to 4 and leaves the others empty.
            qCTVector<qCLocalSentence*> sentences;
            bool ok = SerializeSentences(s, sentences);
            if (ok && i < kTypeCount)
                for (const qCLocalSentence* sentence : sentences)
                {
                    // The sentence is copied by value because the temporary is deleted below. The
                    // item's picker stays as constructed, as this layout holds no conditions.
                    auto* item = new qCTkQuickBubbleItem();
                    item->m_lsSentence = *sentence;
                    m_avpItems[i].Append(item);
                }
            DeleteSentences(sentences);
            if (!ok)
                return false;
        }
        return true;
    }
    if (saving && minor <= 4)
    {
        // Older layouts: nothing more before 1.4, the items' sentences per character type in 1.4.
        if (minor < 4)
            return true;
        u32 count = kTypeCount;
        s.Comment("typeof(_qCArray)");
        if (!s.SerializeUInt(count, "Array.Length"))
            return false;
        for (qCTVector<qCTkQuickBubbleItem*>& list : m_avpItems)
        {
            // Borrows the addresses of the sentences inside the items, so this vector must not go
            // through DeleteSentences.
            qCTVector<qCLocalSentence*> sentences;
            for (qCTkQuickBubbleItem* item : list)
                sentences.Append(&item->m_lsSentence);
            if (!SerializeSentences(s, sentences))
                return false;
        }
        return true;
    }
    s.Comment("typeof(_qCArray)");
    u32 count = kTypeCount;
    if (!s.SerializeUInt(count, s.IsSaving() ? "Array.Length" : ""))
        return false;
    if (reading && u64(count) > s.GetBytesRemaining())
    {
        s.ReportError("qCTkEntityCpntQuickBubbleSettings: %u item lists, more than the input holds", count);
        return false;
    }
    // Only a read follows the count from the input; saving and releasing walk the fixed array.
    if (!reading)
        count = kTypeCount;
    for (u32 i = 0; i < count; ++i)
    {
        char label[32];
        // Gives "<array>[0]" to "<array>[19]" when saving; 32 bytes also hold the digits of any
        // larger index met while reading.
        std::snprintf(label, sizeof(label), "%s[%d]", "<array>", int(i));
        s.Comment(label);
        qCTVector<qCTkQuickBubbleItem*> dropped;
        // Surplus lists land in the throwaway vector, which keeps the stream in step without
        // indexing past m_avpItems. It is emptied before the result is tested, so a failure does
        // not leak either.
        qCTVector<qCTkQuickBubbleItem*>& list = i < kTypeCount ? m_avpItems[i] : dropped;
        const bool ok = SerializeOwnedVector(s, list, this);
        if (&list == &dropped)
            DeleteOwned(dropped);
        if (!ok)
            return false;
    }
    return true;
}

const qIMetaClass* qCTkEntityCpntQuickBubbleSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntQuickBubble::s_pMetaClass;
}

void qCTkEntityCpntQuickBubbleSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCTVector<qCTkQuickBubbleItem*>& list : m_avpItems)
        for (qCTkQuickBubbleItem* item : list)
        {
            if (!item)
                continue;
            // Owner and default are in place before the picker acquires its resources. The default
            // is a Bool because RefreshLines enables a line only for a value of that type.
            item->m_oValuePicker.SetOwner(this);
            item->m_oValuePicker.m_oDefault = qCEntityValueUnion(false);
            item->m_oValuePicker.AcquireValueResources();
            item->m_lsSentence.AcquireResource();
        }
}

// Undoes LoadResources in reverse: the sentence before its picker, and the base class last.
void qCTkEntityCpntQuickBubbleSettings::UnloadResources()
{
    for (qCTVector<qCTkQuickBubbleItem*>& list : m_avpItems)
        for (qCTkQuickBubbleItem* item : list)
        {
            if (!item)
                continue;
            item->m_lsSentence.ReleaseResource();
            item->m_oValuePicker.ReleaseValueResources();
        }
    qIEntityCpntSettings::UnloadResources();
}

qCTkEntityCpntQuickBubble::~qCTkEntityCpntQuickBubble()
{
    FreePickers();
}

// Without an entity or scene host the clock reads 0, so a bubble started that way measures no
// elapsed time and does not time out.
f32 qCTkEntityCpntQuickBubble::SceneTime() const
{
    return m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
}

void qCTkEntityCpntQuickBubble::FreePickers()
{
    for (qCTVector<qCEntityCpntValuePickerRt*>& list : m_avpPickers)
        DeleteOwned(list);
}

void qCTkEntityCpntQuickBubble::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntQuickBubbleSettings* settings = Settings();
    if (!settings)
        return;
    m_pUi = static_cast<qCEntityCpntGameUi*>(settings->m_oUiPicker.PickOfType(m_pEntity, qCEntityCpntGameUi::GetStaticMetaClass()));
    m_pActor = static_cast<qCTkEntityCpntDialogActor*>(
        settings->m_oActorPicker.PickOfType(m_pEntity, qCTkEntityCpntDialogActor::GetStaticMetaClass()));
    // Emptied first, so that a repeated ResolveLinks does not append a second set behind the old
    // one.
    FreePickers();
    for (u32 type = 0; type < qCTkEntityCpntQuickBubbleSettings::kTypeCount; ++type)
        for (const qCTkQuickBubbleItem* item : settings->m_avpItems[type])
        {
            // A null item gets a picker too, left unbound: RefreshLines looks pickers up by the
            // item's index, and a gap would shift the later conditions onto the wrong sentences.
            auto* picker = new qCEntityCpntValuePickerRt();
            if (item && m_pEntity)
                picker->Bind(m_pEntity, item->m_oValuePicker);
            m_avpPickers[type].Append(picker);
        }
}

void qCTkEntityCpntQuickBubble::UnresolveLinks()
{
    m_pUi = nullptr;
    m_pActor = nullptr;
    // The window was found in the UI component's holder, so it is forgotten together with m_pUi;
    // OnActivate looks it up again.
    m_pTextWindow = nullptr;
    FreePickers();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntQuickBubble::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_oLines = qCTkQuickBubbleLines();
    m_fStartTime = 0.0f;
    m_pTextWindow = nullptr;
    // Needs the actor link from ResolveLinks. Without an actor or controller the former type
    // stays, 14 on a fresh component.
    if (m_pActor && m_pActor->GetController())
        m_uCharacterType = m_pActor->GetController()->GetCharacterType();
}

void qCTkEntityCpntQuickBubble::RefreshLines()
{
    const qCTkEntityCpntQuickBubbleSettings* settings = Settings();
    // Only the lists are cleared, not the whole object: what m_oLines remembers between remarks
    // has to survive for ShowNext to continue a sequence.
    m_oLines.m_vLists.Clear();
    for (u32 type = 0; settings && type < qCTkEntityCpntQuickBubbleSettings::kTypeCount; ++type)
    {
        qCTVector<qCTkQuickBubbleLines::SItem>* list = m_oLines.m_vLists.AppendDefault();
        const qCTVector<qCTkQuickBubbleItem*>& items = settings->m_avpItems[type];
        for (u32 i = 0; i < items.GetCount(); ++i)
        {
            qCTkQuickBubbleLines::SItem* line = list->AppendDefault();
            if (!items[i])
            {
                // The null item keeps its place as a disabled line, so line indices go on matching
                // the settings' list.
                line->m_bEnabled = false;
                continue;
            }
            line->m_sSentenceId = items[i]->m_lsSentence.m_sId;
            // Points into the settings' item, so the line is valid only as long as that item
            // lives.
            line->m_pSentence = &items[i]->m_lsSentence;
            const qCEntityCpntValuePickerRt* picker = i < m_avpPickers[type].GetCount() ? m_avpPickers[type][i] : nullptr;
            line->m_bEnabled = picker && picker->GetValue().GetType() == qCEntityValueUnion::Type_Bool &&
                               picker->GetValue().GetBool();
        }
    }
    m_oLines.m_uCharacterType = m_uCharacterType;
    m_oLines.m_bSpeechRequired = settings && settings->m_bVoiceRequired;
    m_oLines.m_bHasTextWindow = m_pTextWindow != nullptr;
    m_oLines.m_pLinkedCpnt = m_pUi;
    m_oLines.m_pActor = m_pActor ? &m_pActor->GetSpeech() : nullptr;
    // An actor's context is taken even when it is null; the scene is searched only when there is
    // no actor.
    m_oLines.m_pContext = m_pActor ? m_pActor->GetDialogContext()
                                   : m_pEntity ? qCTkDialogSceneContext::Find(m_pEntity->GetScene()) : nullptr;
    m_oLines.m_fSceneTime = SceneTime();
}

void qCTkEntityCpntQuickBubble::AfterShow(bool shown)
{
    // A refused line leaves the window's former text and the actor's state untouched.
    if (!shown)
        return;
    if (m_pTextWindow)
        m_pTextWindow->SetText(m_oLines.GetShownText());
    // The speech already talks; the actor tells its animator too.
    if (m_pActor)
        m_pActor->SetTalking(true);
}

// The index counts within the list of the current character type. False means that there is no
// such line or that PlayLine did not show it.
bool qCTkEntityCpntQuickBubble::ShowItem(u32 index, bool forced)
{
    RefreshLines();
    const qCTVector<qCTkQuickBubbleLines::SItem>* list = m_oLines.CurrentList();
    if (!list || index >= list->GetCount())
        return false;
    const bool shown = m_oLines.PlayLine((*list)[index], forced);
    AfterShow(shown);
    return shown;
}

void qCTkEntityCpntQuickBubble::ShowFirst()
{
    RefreshLines();
    AfterShow(m_oLines.StartSequence());
}

void qCTkEntityCpntQuickBubble::ShowRandom()
{
    RefreshLines();
    AfterShow(m_oLines.PlayRandomLine());
}

bool qCTkEntityCpntQuickBubble::ShowNext()
{
    RefreshLines();
    // The return value tells whether the sequence goes on, and PostUpdate restarts its timer on
    // that alone; text and talking change only if the line was really shown.
    const bool inside = m_oLines.PlayNextLine();
    AfterShow(inside && m_oLines.WasLastShown());
    return inside;
}

void qCTkEntityCpntQuickBubble::OnActivate()
{
    if (m_pActor && m_pActor->GetController())
        m_uCharacterType = m_pActor->GetController()->GetCharacterType();
    // Comes before the choice, because RefreshLines notes whether a window exists and AfterShow
    // writes into it. A window already found or given through SetTextWindow is kept.
    if (!m_pTextWindow && m_pUi && m_pUi->IsBuilt())
        m_pTextWindow = m_pUi->GetHolder().FindWindow(qCTString<>(qCTkEntityCpntDialogActor::kTextWindowName));
    const qCTkEntityCpntQuickBubbleSettings* settings = Settings();
    if (settings && settings->m_bSequential)
        ShowFirst();
    else
        ShowRandom();
    // The timer starts even when no line was shown, so such an activation still lasts the display
    // duration.
    m_fStartTime = SceneTime();
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntQuickBubble::OnDeactivate()
{
    UnregisterPostUpdate(kPostUpdatePriority);
    if (m_pUi)
        m_pUi->Deactivate();
    if (!m_pActor)
        return;
    if (m_pActor->IsTalking())
        m_pActor->SetTalking(false);
    // Sent even if the actor has stopped talking, as after a timeout, where PostUpdate calls
    // SetTalking(false) before Deactivate.
    m_pActor->TellAnimatorTalk(0.0f);
    m_pActor->SetPartner(nullptr);
}

void qCTkEntityCpntQuickBubble::PostUpdate(const qSTime&)
{
    const qCTkEntityCpntQuickBubbleSettings* settings = Settings();
    if (!settings)
        return;
    const f32 now = SceneTime();
    // With a start at 10 and a duration of 3 the remark still stands at 13 and ends just after,
    // unless a voice is playing; then the test is repeated on the next update.
    if (settings->m_fDisplayDuration >= 0.0f && now - m_fStartTime > settings->m_fDisplayDuration &&
        (!m_pActor || !m_pActor->IsVoicePlaying()))
    {
        if (settings->m_bSequential && ShowNext())
        {
            // Returning here leaves the window's visibility to the next update.
            m_fStartTime = now;
            return;
        }
        if (m_pActor)
            m_pActor->SetTalking(false);
        Deactivate();
        return;
    }
    if (!m_pUi || !m_pUi->IsActive() || !m_pActor || !m_pTextWindow)
        return;
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    const qCEntity* player = scene ? scene->GetPlayerEntity() : nullptr;
    // These are the lists of the last show call; conditions are not evaluated again on each
    // update.
    const qCTVector<qCTkQuickBubbleLines::SItem>* list = m_oLines.CurrentList();
    // No player counts as far away, and so does a player at exactly m_fMaxDistance.
    const bool near = player && m_pEntity &&
                      (player->GetPosition() - m_pEntity->GetPosition()).GetNorm() < settings->m_fMaxDistance;
    m_pTextWindow->SetVisible(near && list && !list->IsEmpty());
    // The tree is laid out again around the remark shown or hidden.
    m_pUi->Relayout();
}

void qCTkEntityCpntQuickBubble::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCTkEntityCpntQuickBubbleSettings* settings = Settings();
    if (!renderer || !settings || !settings->m_bDebugDraw || !m_pEntity)
        return;
    qSImDrawParams params = qSImDrawParams::GetDefault();
    // Green while active, red otherwise.
    params.m_oColor = IsActive() ? qCColor(0.0f, 1.0f, 0.0f, 1.0f) : qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    renderer->DrawHorizontalCircle(m_pEntity->GetPosition(), settings->m_fMaxDistance, params);
}
