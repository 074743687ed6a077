// A cutscene's dialog on its entity: the dialog data component carries the authored elements and
// the character lists; the dialog core plays them while active, one element at a time, advancing on
// the voice's end, a timer or the player's next key, ending the dialog on a held skip key, fitting
// the entity's cinematics to the spoken lines and activating an end component at the end. Other
// cutscene components follow the core through its signals.
#pragma once

#include "audio_video/fmod/Event.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"

#include <memory>
#include <vector>

class qCDialogAnimatedCharacter;
class qCDialogLine;
class qCGameScene;
class qCInputKeyAction;
class qCTkCutsceneSceneContext;
class qCTkInputSceneContext;
class qCTkProgressionSceneContext;
class qIDialogBase;

// The sixth "_"-separated field of a sentence id: the speaking character's key ("" with fewer than
// five separators; the rest of the id without a sixth).
qCTString<> GetDialogSpeakerKey(const qCTString<>& sentenceId);
// "TW_" first or "_TW" last.
bool IsWalkieTalkieSentence(const qCTString<>& sentenceId);
// "[INTERNAL]" first, in any case: the dialog core's internal entries.
bool IsInternalDialogEntry(const qCTString<>& name);

class qCTkEntityCpntCutsceneDialogDataSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCutsceneDialogDataSettings, 0x1405516Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCTkEntityCpntCutsceneDialogDataSettings() = default;
    qCTkEntityCpntCutsceneDialogDataSettings(const qCTkEntityCpntCutsceneDialogDataSettings&) = delete;
    qCTkEntityCpntCutsceneDialogDataSettings& operator=(const qCTkEntityCpntCutsceneDialogDataSettings&) = delete;
    ~qCTkEntityCpntCutsceneDialogDataSettings() override;

    // The base, then the dialog (1.1), the character keys (1.2), the characters (1.3) and the
    // character type (1.4, at most 19).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Every element's resources come and go with these.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTVector<qIDialogBase*> m_vpDialogs; // owned, in playing order
    qCTVector<qCTString<>> m_vsCharacterKeys;
    qCTVector<qCDialogAnimatedCharacter*> m_vpCharacters; // owned
    u32 m_eCharacterType = 4;
};

class qCTkEntityCpntCutsceneDialogData : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCutsceneDialogData, 0x14055174u)

public:
    const qCTkEntityCpntCutsceneDialogDataSettings* GetDataSettings() const
    {
        return static_cast<const qCTkEntityCpntCutsceneDialogDataSettings*>(m_pSettings);
    }
};

class qCTkEntityCpntCutsceneDialogCoreSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCutsceneDialogCoreSettings, 0x140526FBu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;

    qCTkEntityCpntCutsceneDialogCoreSettings();

    // The base, then each member from the minor version that added it.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oDialogDataPicker;
    f32 m_fNoVoiceLineDuration = 3.0f;
    qCEntityCpntPicker m_oEndCpntPicker;
    bool m_bNextInput = false;
    bool m_bSkipInput = true;
    bool m_bUnreadFlag = false; // stored only
    bool m_bFitCinematics = false;
    u32 m_eCutsceneType = 0;
    qCEntityCpntPicker m_oCameraShotCpntPicker;
    bool m_bResetAnimatedCameras = false;
    qCEntityCpntPicker m_oWalkieTalkieCpntPicker;
    bool m_bFadeOutFModEvents = false;
};

class qCTkEntityCpntCutsceneDialogCore : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCutsceneDialogCore, 0x140526FFu)

public:
    static constexpr i32 kStepPriority = 1002;
    static constexpr f32 kSkipHoldTime = 1.5f;
    static constexpr f32 kFastSkipHoldTime = 0.25f;
    static constexpr f32 kLeastNextTime = 0.5f;
    static constexpr f32 kOpeningInterlude = 0.15f;
    // The input actions of the next and skip keys.
    static constexpr u32 kNextAction = 47;
    static constexpr u32 kSkipAction = 46;

    using ElementSignal = qCDelegateList<void(qIDialogBase*)>;
    using Signal = qCDelegateList<void()>;
    using ProgressSignal = qCDelegateList<void(f32)>;

    qCTkEntityCpntCutsceneDialogCore();
    ~qCTkEntityCpntCutsceneDialogCore() override;
    qCTkEntityCpntCutsceneDialogCore(const qCTkEntityCpntCutsceneDialogCore&) = delete;
    qCTkEntityCpntCutsceneDialogCore& operator=(const qCTkEntityCpntCutsceneDialogCore&) = delete;

    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void StepUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Ends and leaves the current element and starts the next; the closing interlude activates
    // the end component.
    void Advance();
    // The end component activates once.
    void FinishNow();
    qIDialogBase* GetNextElement(bool last) const;
    void SetTimer(f32 seconds);
    void StopTimer() { m_bTimerRunning = false; }

    const qCTkEntityCpntCutsceneDialogCoreSettings* GetCoreSettings() const
    {
        return static_cast<const qCTkEntityCpntCutsceneDialogCoreSettings*>(m_pSettings);
    }
    u32 GetCutsceneType() const { return GetCoreSettings() ? GetCoreSettings()->m_eCutsceneType : 0; }
    const qCTVector<qIDialogBase*>& GetPlayList() const { return m_vpPlayList; }
    i32 GetCurrentIndex() const { return m_iCurrent; }
    qIDialogBase* GetCurrentElement() const;
    // How long skip is held to end the dialog: short when the scene's game has fast dialogs.
    f32 GetSkipHoldTime() const;
    bool IsFinished() const { return m_bFinished; }
    bool IsVoicePlaying() const { return m_bVoicePlaying; }
    // Whether the voice's stops reach the core: only while it is active.
    bool HasVoiceListener() const;
    bool IsSkipHeld() const { return m_bSkipHeld; }
    f32 GetElementTime() const { return m_fElementTime; }
    const qCTVector<qCTString<>>& GetPresentKeys() const { return m_vsPresentKeys; }
    // The player character's key ("" without a progression context).
    qCTString<> GetPlayerKey() const;
    // Tests and tools give the key actions when no input context is there to give them.
    void SetKeyActions(qCInputKeyAction* next, qCInputKeyAction* skip);

    ElementSignal m_oOnElementStarted;
    ElementSignal m_oOnElementEnded;
    ElementSignal m_oOnElementLeft;
    Signal m_oOnSkipEnabled;
    Signal m_oOnSkipDisabled;
    Signal m_oOnSkipHoldStarted;
    ProgressSignal m_oOnSkipHoldProgress;
    Signal m_oOnSkipHoldEnded;

private:
    static void OnVoiceStopped(void* object, qCFModEventInstance* holder, u32 reason);
    // A pause of the scene pauses a playing voice; the resume resumes it.
    void _OnScenePaused(bool paused);
    // An actor of element is an animated camera: a camera shot.
    bool HasCameraActor(const qIDialogBase* element) const;
    qCInputKeyAction* FindSkipAction() const;
    void StartElement();
    void EndElement();
    void LeaveElement(bool last);
    void StopVoice();
    void FitCinematics();
    void BuildPresentKeys();
    void EndSkipHold();
    void RemoveVoiceListener();
    bool IsOtherWalkieTalkie(const qCDialogLine& line) const;

    qCTkEntityCpntCutsceneDialogData* m_pDialogData = nullptr;
    qIEntityCpnt* m_pEndCpnt = nullptr;
    qIEntityCpnt* m_pCameraShotCpnt = nullptr;
    qIEntityCpnt* m_pWalkieTalkieCpnt = nullptr;
    qCTkInputSceneContext* m_pInput = nullptr;
    qCTkCutsceneSceneContext* m_pCutscenes = nullptr;
    qCTkProgressionSceneContext* m_pProgression = nullptr;
    qCTVector<qIDialogBase*> m_vpPlayList;
    std::vector<std::unique_ptr<qIDialogBase>> m_vpInterludes;
    i32 m_iCurrent = -1;
    qCFModEvent2dInstance m_oVoice;
    bool m_bVoicePlaying = false;
    bool m_bStarted = false;
    bool m_bEnded = false;
    bool m_bTimerRunning = false;
    f32 m_fTimer = 0.0f;
    f32 m_fElementTime = 0.0f;
    f32 m_fDialogTime = 0.0f;
    bool m_bSkipHeld = false;
    f32 m_fSkipHeldTime = 0.0f;
    bool m_bFinished = false;
    bool m_bStepRegistered = false;
    qCInputKeyAction* m_pNextAction = nullptr;
    qCInputKeyAction* m_pSkipAction = nullptr;
    qCInputKeyAction* m_pGivenNext = nullptr;
    qCInputKeyAction* m_pGivenSkip = nullptr;
    qCTVector<qCTString<>> m_vsPresentKeys;
    qCGameScene* m_pPauseScene = nullptr;
};
