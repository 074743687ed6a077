/*
 * Lets an entity take part in conversations: it shows a sentence for a given time, plays voices
 * and reports its partner to value listeners. The settings and item classes only store and load
 * data; the component does the work. Callers set a dialog state, a partner and a sentence, and
 * PostUpdate then counts the sentence down, switches talking on and off, and refreshes the speech
 * window and the animator. Voices go through m_oSpeech, which the dialog scene context knows by
 * address, so they are released there before the speech is reset or the actor deactivates.
 */
#include "game/cutscenes/TkDialogActor.h"

#include "entity/Entity.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "game/player/TkCharacterAnimator.h"
#include "game/player/TkCharacterController.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/toolkit/UIWindow.h"

namespace
{
// T must supply kVersionMajor and kVersionMinor, the numbers that Serialize later compares stored
// data against.
template <class T>
void FillSerializable(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
}
void FillSentenceItem(qIMetaClass* meta)
{
    FillSerializable<qCTkSentenceItem>(meta, "Sentence Item");
}
void FillDialogItem(qIMetaClass* meta)
{
    FillSerializable<qCTkDialogItem>(meta, "Dialog Item");
}
void FillDialogActorSettings(qIMetaClass* meta)
{
    FillSerializable<qCTkEntityCpntDialogActorSettings>(meta, "Tiklins Dialog Actor");
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// The minor version of the layout being handled: the current one when saving, otherwise the one
// the serializer reports for the type.
u32 StoredMinor(qISerializer& s, u32 typeId, u32 current)
{
    return s.IsSaving() ? current : s.GetClassVersion(typeId).m_uMinor;
}

// Releasing is a third mode besides saving and reading, so testing for "not saving" alone would
// take a release pass for a load.
bool IsReading(qISerializer& s)
{
    return !s.IsSaving() && !s.IsReleasing();
}
} // namespace

Q_META_CLASS_REGISTER(qCTkSentenceItem, qISerializable, MetaClassOption_None, &FillSentenceItem)
Q_META_CLASS_REGISTER(qCTkDialogItem, qISerializable, MetaClassOption_NoCopy, &FillDialogItem)
Q_META_CLASS_REGISTER(qCTkEntityCpntDialogActorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillDialogActorSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntDialogActor, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCTkSentenceItem::Serialize(qISerializer& s)
{
    return m_lsSentence.Serialize(s) && s.SerializeFloat(m_fDuration, "");
}

qCTkDialogItem::qCTkDialogItem()
{
    // The condition value is a bool; LoadResources restores this default if stored data brought
    // another type.
    m_oValuePicker.m_oDefault = qCEntityValueUnion(false);
}

bool qCTkDialogItem::Serialize(qISerializer& s)
{
    if (!s.SerializeObject(m_oValuePicker, "") || !s.SerializeInt(m_iFirstSpeakerType, "") ||
        !s.SerializeInt(m_iSecondSpeakerType, "") || !s.SerializeFloat(m_fInterval, "") ||
        !s.SerializeFloat(m_fProbability, ""))
        return false;
    // The sentences are owned raw pointers, so the old ones are deleted before reading fills the
    // list again.
    if (IsReading(s))
        ClearSentences();
    // 1.0 stored bare sentences: each becomes an item of the default duration.
    const bool bare = (IsReading(s) || s.IsSaving()) &&
                      StoredMinor(s, kTypeId, s_pMetaClass->GetClassVersion().m_u16Minor) == 0;
    // A null item, as met while reading, is allocated here. In the bare layout only its text is
    // serialized, so a new item keeps the duration its constructor gave it; from minor 1 on the
    // whole item is handled, duration included.
    const bool ok = SerializeVectorWith(s, m_voSentences, [bare](qISerializer& ser, qCTkSentenceItem*& item, const char* label) {
        if (!item)
            item = new qCTkSentenceItem();
        return bare ? item->m_lsSentence.Serialize(ser) : ser.SerializeObject(*item, label);
    });
    // A failed read leaves an empty list, not a partly filled one.
    if (!ok && IsReading(s))
        ClearSentences();
    return ok;
}

qCTkDialogItem::~qCTkDialogItem()
{
    ClearSentences();
}

void qCTkDialogItem::ClearSentences()
{
    for (qCTkSentenceItem* item : m_voSentences)
        delete item;
    // Clearing after the deletes leaves no dangling pointers, so the function can run again, as it
    // does when a failed read is followed by destruction.
    m_voSentences.Clear();
}

void qCTkDialogItem::LoadResources(qIEntityCpntSettings* owner)
{
    m_oValuePicker.m_pOwner = owner;
    if (m_oValuePicker.m_oDefault.GetType() != qCEntityValueUnion::Type_Bool)
    {
        // A value already acquired must be released before it is overwritten, since the release
        // works on the value the picker holds at that time.
        if (m_bLoaded)
            m_oValuePicker.ReleaseValueResources();
        m_oValuePicker.m_oDefault = qCEntityValueUnion(false);
    }
    // The flag keeps a repeated load from acquiring the picker's value twice; UnloadResources
    // releases it only when the flag is set.
    if (!m_bLoaded)
        m_oValuePicker.AcquireValueResources();
    m_bLoaded = true;
    for (qCTkSentenceItem* item : m_voSentences)
        item->m_lsSentence.AcquireResource();
}

void qCTkDialogItem::UnloadResources()
{
    if (m_bLoaded)
        m_oValuePicker.ReleaseValueResources();
    m_bLoaded = false;
    for (qCTkSentenceItem* item : m_voSentences)
        item->m_lsSentence.ReleaseResource();
}

qCTkEntityCpntDialogActorSettings::qCTkEntityCpntDialogActorSettings() : m_oControllerPicker(this), m_oUiPicker(this)
{
    m_oControllerPicker.m_pRequiredClass = qCTkEntityCpntBaseController::GetStaticMetaClass();
    m_oUiPicker.m_pRequiredClass = qCEntityCpntGameUi::GetStaticMetaClass();
}

bool qCTkEntityCpntDialogActorSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oControllerPicker, ""))
        return false;
    // Minor 0 holds just the controller picker, 1 adds the voice cooldown, 2 the UI picker and the
    // text distance. Loading 1.1 data thus leaves the distance at its default.
    const u32 minor = StoredMinor(s, kTypeId, s_pMetaClass->GetClassVersion().m_u16Minor);
    if (minor >= 1 && !s.SerializeFloat(m_fVoiceCooldown, ""))
        return false;
    return minor < 2 || (s.SerializeObject(m_oUiPicker, "") && s.SerializeFloat(m_fTextMaxDistance, ""));
}

const qIMetaClass* qCTkEntityCpntDialogActorSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntDialogActor::s_pMetaClass;
}

void qCTkEntityCpntDialogActor::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntDialogActorSettings* settings = Settings();
    m_pController = settings ? static_cast<qCTkEntityCpntBaseController*>(settings->m_oControllerPicker.PickOfType(
                                   m_pEntity, qCTkEntityCpntBaseController::GetStaticMetaClass()))
                             : nullptr;
    m_pUi = settings ? static_cast<qCEntityCpntGameUi*>(
                           settings->m_oUiPicker.PickOfType(m_pEntity, qCEntityCpntGameUi::GetStaticMetaClass()))
                     : nullptr;
    // The speech object has no access to the settings, so its entity and minimum interval are
    // copied in here; 5 is the interval without settings.
    m_oSpeech.m_pEntity = m_pEntity;
    m_oSpeech.m_fMinInterval = settings ? settings->m_fVoiceCooldown : 5.0f;
}

void qCTkEntityCpntDialogActor::UnresolveLinks()
{
    m_pController = nullptr;
    m_pUi = nullptr;
    // The window was found through the UI, so its pointer goes with it; FindTextWindow searches
    // again only when this is null.
    m_pTextWindow = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntDialogActor::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // The speech is reset by assigning a new one, but the entity and interval come from
    // ResolveLinks and must be carried over.
    qCTkDialogActorSpeech fresh;
    fresh.m_pEntity = m_oSpeech.m_pEntity;
    fresh.m_fMinInterval = m_oSpeech.m_fMinInterval;
    // This has to come before the assignment below, which would wipe the speaking state being
    // tested.
    if (m_oSpeech.IsSpeaking())
        if (qCTkDialogSceneContext* context = GetDialogContext())
            context->ReleaseVoicesOf(&m_oSpeech);
    m_oSpeech = fresh;
    m_pPartner = nullptr;
    m_pSentence = nullptr;
}

qCTkDialogSceneContext* qCTkEntityCpntDialogActor::GetDialogContext() const
{
    // A context set on the component wins over the scene's. The result can be null, for instance
    // without an entity.
    if (m_pContext)
        return m_pContext;
    return m_pEntity ? qCTkDialogSceneContext::Find(m_pEntity->GetScene()) : nullptr;
}

f32 qCTkEntityCpntDialogActor::SceneTime() const
{
    return m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
}

void qCTkEntityCpntDialogActor::TellAnimatorTalk(f32 weight) const
{
    // Without a controller, or with an animator of another class, the call has no effect.
    if (auto* animator = m_pController ? dynamic_cast<qCTkEntityCpntCharacterAnimator*>(m_pController->GetAnimator())
                                       : nullptr)
        animator->SetTalkWeight(weight);
}

void qCTkEntityCpntDialogActor::TellAnimatorLookAt(const qCVec3& target) const
{
    if (auto* animator = m_pController ? dynamic_cast<qCTkEntityCpntCharacterAnimator*>(m_pController->GetAnimator())
                                       : nullptr)
        animator->SetLookAtTarget(target);
}

void qCTkEntityCpntDialogActor::SetTalking(bool talking)
{
    m_oSpeech.SetTalking(talking, SceneTime());
    TellAnimatorTalk(talking ? 1.0f : 0.0f);
}

void qCTkEntityCpntDialogActor::SetDialogState(i32 state)
{
    // Stored before publishing, so a listener that reads the state back sees the new one. Setting
    // the same state again publishes it again.
    m_iDialogState = state;
    PublishEntityValue(m_vDialogStateListeners, qCEntityValueUnionArg(state));
}

bool qCTkEntityCpntDialogActor::PlayVoice(const qCTString<>& sentenceId, bool forced)
{
    return m_oSpeech.Speak(GetDialogContext(), sentenceId, forced, SceneTime());
}

bool qCTkEntityCpntDialogActor::IsAmbientDialogAllowed() const
{
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    const qCTkWorldStateSceneContext* world = scene ? scene->GetWorldStateSceneContext() : nullptr;
    // Only the cutscene play state forbids ambient dialog; where no world state can be found it is
    // allowed.
    return !world || world->GetPlayState() != qCTkWorldStateSceneContext::PlayState_Cutscene;
}

void qCTkEntityCpntDialogActor::SetSentence(const qCLocalSentence* sentence, f32 duration)
{
    // Only the pointer is kept, so the sentence must stay alive until it is replaced or its time
    // runs out. A null sentence sets the time to 0 whatever duration is passed.
    m_pSentence = sentence;
    m_fSentenceTimeLeft = sentence ? duration : 0.0f;
}

void qCTkEntityCpntDialogActor::FindTextWindow()
{
    // The window can be found only once the UI is built, so OnActivate may come too early;
    // UpdateSpeechWindow tries again until it succeeds.
    if (!m_pTextWindow && m_pUi && m_pUi->IsBuilt())
        m_pTextWindow = m_pUi->GetHolder().FindWindow(qCTString<>(kTextWindowName));
}

void qCTkEntityCpntDialogActor::OnActivate()
{
    RegisterPostUpdate(kPostUpdatePriority);
    FindTextWindow();
}

void qCTkEntityCpntDialogActor::OnDeactivate()
{
    // The priority must be the one used in OnActivate.
    UnregisterPostUpdate(kPostUpdatePriority);
    if (qCTkDialogSceneContext* context = GetDialogContext())
    {
        // The context lets go of this actor and its speech before the partner pointer is cleared.
        context->EndConversationsOf(this);
        context->ReleaseVoicesOf(&m_oSpeech);
    }
    m_pPartner = nullptr;
}

void qCTkEntityCpntDialogActor::UpdateSpeechWindow()
{
    if (!m_pUi)
        return;
    FindTextWindow();
    if (!m_pSentence)
    {
        m_pUi->Deactivate();
        if (m_pTextWindow)
            m_pTextWindow->SetVisible(false);
    }
    else
    {
        m_pUi->Activate();
        if (m_pTextWindow)
        {
            m_pTextWindow->SetText(m_pSentence->GetText());
            auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
            const qCEntity* player = scene ? scene->GetPlayerEntity() : nullptr;
            const f32 range = Settings() ? Settings()->m_fTextMaxDistance : 10.0f;
            // The limit is inclusive: with a range of 10, a player offset by (6, 0, 8) is exactly
            // 10 away and sees the text. Without a player the window stays hidden, though the UI
            // remains active.
            const bool near =
                player && m_pEntity && (player->GetPosition() - m_pEntity->GetPosition()).GetNorm() <= range;
            m_pTextWindow->SetVisible(near);
        }
    }
    // The tree is laid out again around the text shown or hidden.
    m_pUi->Relayout();
}

void qCTkEntityCpntDialogActor::PostUpdate(const qSTime& time)
{
    // State 0 skips the sentence and its window, but the partner values and the look-at target
    // below are still updated.
    if (m_iDialogState != 0)
    {
        if (m_pSentence && !IsTalking())
            SetTalking(true);
        // A sentence of 1.0 s with frames of 0.4 s goes to 0.6, 0.2 and then -0.2, so it ends in
        // the third frame.
        if (m_fSentenceTimeLeft > 0.0f)
            m_fSentenceTimeLeft -= time.m_fElapsed;
        // Also a line given no time at all: it ends at once, and the conversation moves on.
        if (m_fSentenceTimeLeft <= 0.0f)
        {
            SetTalking(false);
            m_pSentence = nullptr;
        }
        // Runs after the countdown, so a sentence that has just ended disappears in the same
        // frame.
        UpdateSpeechWindow();
    }
    if (m_pPartner && m_pPartner->GetEntity() && m_pEntity)
    {
        // The direction is not normalized: for a partner offset by (3, 0, 4) listeners get that
        // vector and a distance of 5. Without a partner both are zero, so a distance of 0 does not
        // by itself mean that someone is there.
        const qCVec3 toPartner = m_pPartner->GetEntity()->GetPosition() - m_pEntity->GetPosition();
        PublishEntityValue(m_vDirectionListeners, qCEntityValueUnionArg(toPartner));
        PublishEntityValue(m_vDistanceListeners, qCEntityValueUnionArg(toPartner.GetNorm()));
    }
    else
    {
        PublishEntityValue(m_vDistanceListeners, qCEntityValueUnionArg(0.0f));
        PublishEntityValue(m_vDirectionListeners, qCEntityValueUnionArg(qCVec3(0.0f, 0.0f, 0.0f)));
    }
    // The actor looks at its partner only while it has no sentence of its own; otherwise the
    // target is the zero vector. The test uses m_pSentence as the countdown above left it.
    const bool lookAtPartner = m_pPartner && m_pPartner->GetEntity() && !m_pSentence;
    TellAnimatorLookAt(lookAtPartner ? m_pPartner->GetEntity()->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f));
}

qCEntityValueListeners* qCTkEntityCpntDialogActor::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kPartnerDirectionValueId:
        return &m_vDirectionListeners;
    case kDialogStateValueId:
        return &m_vDialogStateListeners;
    case kPartnerDistanceValueId:
        return &m_vDistanceListeners;
    default:
        // Value ids not handled here are passed to the base class.
        return qIEntityCpnt::GetValueListeners(valueId);
    }
}
