// A speaking character of the open world: the dialog actor shows its sentence in the speech window
// above the character, makes the controller talk and look at its partner, publishes its dialog
// state and the way to its partner, and says voice lines through the dialog scene context with a
// cooldown. Two actors hold a conversation over a dialog item, a list of sentence items said in turn.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "game/cutscenes/TkQuickBubble.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "resources/LocalSentence.h"

#include <cfloat>

class qCEntityCpntGameUi;
class qCTkDialogSceneContext;
class qCTkEntityCpntBaseController;
class qCUIWindow;

class qCTkSentenceItem : public qISerializable
{
    Q_META_CLASS(qCTkSentenceItem, 0x15187714u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr f32 kDefaultDuration = 5.0f;

    // The sentence, then the duration.
    bool Serialize(qISerializer& s) override;

    f32 m_fDuration = kDefaultDuration;
    qCLocalSentence m_lsSentence;
};

class qCTkDialogItem : public qISerializable
{
    Q_META_CLASS(qCTkDialogItem, 0x15187713u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTkDialogItem();
    qCTkDialogItem(const qCTkDialogItem&) = delete;
    qCTkDialogItem& operator=(const qCTkDialogItem&) = delete;
    ~qCTkDialogItem() override;

    // The condition, the two speaker types, interval and probability; then the sentence items (1.0
    // stored bare sentences: each becomes an item of the default duration).
    bool Serialize(qISerializer& s) override;
    // The condition reads as a Bool (false by default); every sentence acquires its text.
    void LoadResources(qIEntityCpntSettings* owner);
    void UnloadResources();
    bool IsLoaded() const { return m_bLoaded; }

    // Read by the non-player character manager that picks conversations.
    qCEntityCpntValuePicker m_oValuePicker;
    i32 m_iFirstSpeakerType = -1; // -1: any
    i32 m_iSecondSpeakerType = -1;
    f32 m_fInterval = 120.0f;
    f32 m_fProbability = 0.5f;
    // Owned, each stored as an embedded object; held by pointer so that a shown sentence stays put.
    qCTVector<qCTkSentenceItem*> m_voSentences;

private:
    void ClearSentences();

    bool m_bLoaded = false;
};

class qCTkEntityCpntDialogActorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntDialogActorSettings, 0x14289B1Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntDialogActorSettings();

    // The base, the controller picker; the cooldown from 1.1; the UI picker and the text distance
    // from 1.2.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oControllerPicker;
    f32 m_fVoiceCooldown = 5.0f;
    qCEntityCpntPicker m_oUiPicker;
    f32 m_fTextMaxDistance = 10.0f;
};

class qCTkEntityCpntDialogActor : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntDialogActor, 0x14289B1Eu)

public:
    static constexpr u32 kPartnerDirectionValueId = 0x1429E7C2u;
    static constexpr u32 kDialogStateValueId = 0x1429E7C3u;
    static constexpr u32 kPartnerDistanceValueId = 0x1429E7C4u;
    static constexpr i32 kPostUpdatePriority = 1000;
    static constexpr const char* kTextWindowName = "DIALOG_TEXT";

    qCTkEntityCpntDialogActor() = default;
    // The copy is unbound: links, partner and sentence come again.
    qCTkEntityCpntDialogActor(const qCTkEntityCpntDialogActor& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    // In a conversation: talks while a sentence shows and counts its time down; the speech window
    // follows the sentence and the player's distance. Always: the way to the partner and the look-at.
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    // Leaves the phase and any conversation; a voice of its own stops.
    void OnDeactivate() override;

    // A change records the scene time; the controller's animator talks (1) or stops (0) either way.
    void SetTalking(bool talking);
    void SetDialogState(i32 state);
    // Refused while a voice plays or, unless forced, within the cooldown of the last talking change.
    bool PlayVoice(const qCTString<>& sentenceId, bool forced);
    // Conversations need the world state out of the cutscene play state.
    bool IsAmbientDialogAllowed() const;

    void SetPartner(qCTkEntityCpntDialogActor* partner) { m_pPartner = partner; }
    qCTkEntityCpntDialogActor* GetPartner() const { return m_pPartner; }
    // A busy actor is not greeted.
    void SetBusy(bool busy) { m_bBusy = busy; }
    bool IsBusy() const { return m_bBusy; }
    // The actor of the character this one greets; null when none.
    void SetGreetTarget(qCTkEntityCpntDialogActor* target) { m_pGreetTarget = target; }
    qCTkEntityCpntDialogActor* GetGreetTarget() const { return m_pGreetTarget; }
    // The sentence to show for duration seconds (not owned); null clears it.
    void SetSentence(const qCLocalSentence* sentence, f32 duration);
    const qCLocalSentence* GetSentence() const { return m_pSentence; }
    f32 GetSentenceTimeLeft() const { return m_fSentenceTimeLeft; }
    i32 GetDialogState() const { return m_iDialogState; }
    bool IsTalking() const { return m_oSpeech.IsTalking(); }
    bool IsVoicePlaying() const { return m_oSpeech.IsSpeaking(); }
    f32 GetTalkChangeTime() const { return m_oSpeech.GetTalkingChangeTime(); }
    qCTkDialogActorSpeech& GetSpeech() { return m_oSpeech; }
    qCTkEntityCpntBaseController* GetController() const { return m_pController; }
    qCEntityCpntGameUi* GetUi() const { return m_pUi; }
    qCUIWindow* GetTextWindow() const { return m_pTextWindow; }
    // The scene's dialog context; tests may give one.
    void SetDialogContext(qCTkDialogSceneContext* context) { m_pContext = context; }
    qCTkDialogSceneContext* GetDialogContext() const;

    // What the controller's animator gets told; the character animator when there is one.
    void TellAnimatorTalk(f32 weight) const;
    void TellAnimatorLookAt(const qCVec3& target) const;

private:
    const qCTkEntityCpntDialogActorSettings* Settings() const
    {
        return static_cast<const qCTkEntityCpntDialogActorSettings*>(m_pSettings);
    }
    f32 SceneTime() const;
    void FindTextWindow();
    void UpdateSpeechWindow();

    qCTkEntityCpntBaseController* m_pController = nullptr;
    qCEntityCpntGameUi* m_pUi = nullptr;
    qCUIWindow* m_pTextWindow = nullptr;
    qCTkDialogSceneContext* m_pContext = nullptr;
    qCTkEntityCpntDialogActor* m_pPartner = nullptr;
    bool m_bBusy = false;
    qCTkEntityCpntDialogActor* m_pGreetTarget = nullptr;
    const qCLocalSentence* m_pSentence = nullptr;
    qCTkDialogActorSpeech m_oSpeech;
    i32 m_iDialogState = 0;
    f32 m_fSentenceTimeLeft = 0.0f;
    qCEntityValueListeners m_vDirectionListeners;
    qCEntityValueListeners m_vDialogStateListeners;
    qCEntityValueListeners m_vDistanceListeners;
};
