// Cutscene characters: a level's characters databases map the dialog's character keys to the
// spawners of their entities; the animations handler of a cutscene entity finds the characters of
// each line through them, makes the speaker talk and turns the others' gaze to it, and lets them go
// when the dialog moves on.
#pragma once

#include "animation/DialogAnimated.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoPtrList.h"
#include "kernel/containers/Vector.h"
#include "meta/GoPtr.h"

class qCTkCutsceneSceneContext;
class qCTkEntityCpntBaseController;
class qCTkEntityCpntCutsceneDialogCore;
class qCTkEntityCpntDialogActor;
class qCTkEntityCpntEnhancedStatePlayAnim;
class qCTkProgressionSceneContext;
class qCTkWorldStateSceneContext;
class qIDialogBase;

class qCTkCutsceneCharacter : public qISerializable, public qCGoPtrOwnerGoRelay
{
    Q_META_CLASS(qCTkCutsceneCharacter, 0x145D3618u)

public:
    qCTkCutsceneCharacter() = default;
    qCTkCutsceneCharacter(const qCTkCutsceneCharacter&) = delete;
    qCTkCutsceneCharacter& operator=(const qCTkCutsceneCharacter&) = delete;

    // The key, then the spawner pointer.
    bool Serialize(qISerializer& s) override;
    // The spawned entity, when the spawner is resolved and holds one.
    qCEntity* GetEntity() const;

    qCTString<> m_sName;
    qCTGoPtr<qCEntitySpawnerGo> m_oSpawner{this, 3};
};

class qCTkCutsceneCharactersDatabaseGo : public qIImmaterialGo
{
    Q_META_CLASS(qCTkCutsceneCharactersDatabaseGo, 0x14A85B3Au)

public:
    qCTkCutsceneCharactersDatabaseGo() = default;
    qCTkCutsceneCharactersDatabaseGo(const qCTkCutsceneCharactersDatabaseGo&) = delete;
    ~qCTkCutsceneCharactersDatabaseGo() override;

    // The object, then the characters.
    bool Serialize(qISerializer& s) override;
    // Entries resolve in this object's contexts; the database joins the cutscene context.
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;

    // The first entry of that exact key whose spawned entity has a base controller; null when none.
    const qCTkCutsceneCharacter* Find(const qCTString<>& name) const;

    qCTVector<qCTkCutsceneCharacter*> m_vpCharacters; // owned

private:
    void ResolveEntries();
    qCTkCutsceneSceneContext* Cutscenes() const;
};

class qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings, 0x14137EC8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings();

    // The base, the core picker (1.1), an obsolete pointer vector dropped (1.2 and 1.3), the look-at
    // flag (1.5).
    bool Serialize(qISerializer& s) override;
    // Files naming the quest settings of old are read as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oDialogCorePicker;
    bool m_bLookAtSpeaker = true;
};

// One character during a line.
struct qSTkCutsceneRuntimeCharacter
{
    virtual ~qSTkCutsceneRuntimeCharacter() = default;
    bool IsEmpty() const { return !pController && !pLineCharacter && !pDefaultCharacter && !pDialogActor && sName.IsEmpty(); }
    void Reset()
    {
        pLineCharacter = nullptr;
        pDefaultCharacter = nullptr;
        pDialogActor = nullptr;
        pPlayAnimState = nullptr;
        sName.Clear();
        iAnimationIndex = -1;
    }

    qCTkEntityCpntBaseController* pController = nullptr;
    const qCDialogAnimatedCharacter* pLineCharacter = nullptr;
    const qCDialogAnimatedCharacter* pDefaultCharacter = nullptr;
    qCTkEntityCpntDialogActor* pDialogActor = nullptr;
    // The play-animation state whose finished list holds the handler for this record.
    qCTkEntityCpntEnhancedStatePlayAnim* pPlayAnimState = nullptr;
    qCTString<> sName;
    // The animation of the chosen list being played; -1 before the first.
    i32 iAnimationIndex = -1;
};

class qCTkEntityCpntCutsceneCharactersAnimationsHandler : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCutsceneCharactersAnimationsHandler, 0x14137EC9u)

public:
    // Face animation 0 and "Idle": what a character without animations of its own plays.
    static constexpr u32 kDefaultBodyAnimation = 2;

    qCTkEntityCpntCutsceneCharactersAnimationsHandler();
    // The copy takes the links, the records of the characters and the default animation, its
    // default list holding its own; it listens to the characters' controllers and states itself,
    // so that it lets go of a character that goes and its records never outlive what they name.
    qCTkEntityCpntCutsceneCharactersAnimationsHandler(const qCTkEntityCpntCutsceneCharactersAnimationsHandler& other);
    ~qCTkEntityCpntCutsceneCharactersAnimationsHandler() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;

    // The dialog core's signals.
    void OnLineStarted(qIDialogBase* element);
    void OnLineEnded(qIDialogBase* element);
    void OnElementFinished(qIDialogBase* element);
    void OnControllerDeactivating(qIEntityCpnt* controller);
    // The next animation of the record's list (the line's, the dialog's default for the character,
    // else the built-in idle); the last one repeats.
    void PlayNextAnimation(qSTkCutsceneRuntimeCharacter& record, bool fromFinished);
    // A record's animation ended: the next one of its list plays.
    void OnAnimationFinished(qCTkEntityCpntEnhancedStatePlayAnim* state);
    // The speaker's record, or a new record among the others.
    qSTkCutsceneRuntimeCharacter& AddRecord(bool speaker);
    const qCTVector<qCDialogAnimatedCharacterAnimation*>& GetDefaultAnimations() const { return m_vpDefaultAnimations; }

    const qSTkCutsceneRuntimeCharacter& GetSpeaker() const { return m_oSpeaker; }
    u32 GetOtherCount() const { return m_vOthers.GetCount(); }
    const qSTkCutsceneRuntimeCharacter& GetOther(u32 i) const { return *m_vOthers[i]; }
    void SetCutsceneContext(qCTkCutsceneSceneContext* context) { m_pCutsceneContext = context; }
    void SetWorldState(qCTkWorldStateSceneContext* worldState) { m_pWorldState = worldState; }
    qCTkProgressionSceneContext* GetProgression() const { return m_pProgression; }

private:
    const qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings* Settings() const
    {
        return static_cast<const qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings*>(m_pSettings);
    }
    // The next element is an interlude the characters keep their state through.
    bool InterludeFollows() const;
    void ChoosePartner(qSTkCutsceneRuntimeCharacter& record, qCTkEntityCpntDialogActor* fallback);
    void Disconnect(qSTkCutsceneRuntimeCharacter& record);
    void Connect(qSTkCutsceneRuntimeCharacter& record);
    void StopAnimation(qSTkCutsceneRuntimeCharacter& record);
    const qCDialogAnimatedCharacter* FindDefaultCharacter(const qCTString<>& key) const;
    void ReleaseAll();
    // Every record's dialog actor looks at nobody (when the speaker set their partners).
    void ClearPartners();
    bool HasRecordOf(const qCTkEntityCpntBaseController* controller) const;

    qCTkEntityCpntCutsceneDialogCore* m_pDialogCore = nullptr;
    qCTkCutsceneSceneContext* m_pCutsceneContext = nullptr;
    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    qCTkProgressionSceneContext* m_pProgression = nullptr;
    qSTkCutsceneRuntimeCharacter m_oSpeaker;
    qCTVector<qSTkCutsceneRuntimeCharacter*> m_vOthers; // owned
    qCDialogAnimatedCharacterAnimation m_oDefaultAnimation;
    qCTVector<qCDialogAnimatedCharacterAnimation*> m_vpDefaultAnimations; // the one above
};
