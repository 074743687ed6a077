// The engine's base for the bottom state of the game-state stack: the start-up road before the
// game's menus (queued intro states one at a time, an optional save warning, then the engagement
// screen) and the modal messages for a lost pad or profile. The game derives its root from it and
// supplies the engaged hook; once the engagement is over, the root closes when the game's last
// menu pops back to it.
#pragma once

#include "game_framework/GameState.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "ui/game_states/EngagementGs.h"

class qCModalSystemMessageGs;

// What the pad layer tells the root about the main pad: whether it was and is connected.
struct qSPadStatusInfo
{
    u32 m_uWasConnected = 0;
    u32 m_uIsConnected = 0;
};

class qCConsolesRootGs : public qIGameState
{
    Q_META_CLASS(qCConsolesRootGs, 0x0F4D95E2u)

public:
    enum EPhase : u32
    {
        Phase_Start = 0,
        Phase_Intro = 1,
        Phase_WarnSave = 2,
        Phase_WaitReadyForEngage = 3,
        Phase_Engagement = 4,
        Phase_Engaged = 5,
        Phase_NotStarted = 6,
    };

    // Seconds between two pad detections while no main pad is bound.
    static constexpr f32 kPadDetectionInterval = 2.0f;

    qCConsolesRootGs();
    ~qCConsolesRootGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void OnUncovering(const qSTime& time) override;
    void Update(const qSTime& time) override;
    void PostUpdate(const qSTime& time) override;

    virtual void GetPadDisconnectedTexts(const qSPadStatusInfo&, qCTString<>&, qCTString<>&) {}
    virtual void ReturnToEngagement();
    virtual void OnWaitForEngagement(bool) {}
    virtual void OnEngaged(const qSTime& time) = 0;
    virtual void OnEngagementModalCreated(qCEngagementGs*) {}
    virtual const char* GetLanguageSlotName() const { return "GAM"; }
    virtual void ShowPadDisconnected(const qSPadStatusInfo& info);
    virtual void OnPadMessageClosed();
    virtual void ShowProfileDisconnected();
    virtual void OnProfileMessageClosed();
    virtual void NotifyRootListeners() {}

    // The pad layer's report on the main pad (connected to the pad manager while entered).
    void OnPadStatus(const qSPadStatusInfo& info);

    void SetWarnSaveState(qIGameState* state) { m_pWarnSaveState = state; }
    bool IsIntroQueueEmpty() const { return m_vIntroQueue.IsEmpty(); }
    // The game appends intro states in the order they run; the root owns them until pushed.
    qCTVector<qIGameState*>& GetIntroQueue() { return m_vIntroQueue; }
    void SetEngagementClass(const qIMetaClass* meta) { m_pEngagementClass = meta; }
    void SetEngagementDesc(const qSEngagementDesc& desc) { m_oEngagementDesc = desc; }
    void SetEngagementModalDesc(const qSEngagementDesc& desc) { m_oEngagementModalDesc = desc; }
    void SetPadDisconnectedTexts(const qCTString<>& title, const qCTString<>& message)
    {
        m_sPadTitle = title;
        m_sPadMessage = message;
    }
    void SetProfileDisconnectedTexts(const qCTString<>& title, const qCTString<>& message)
    {
        m_sProfileTitle = title;
        m_sProfileMessage = message;
    }
    void StartIntros() { m_uPhase = Phase_Intro; }
    void SetReadyForEngagement() { m_bReadyForEngagement = true; }
    void SetSkipEngagement(bool skip) { m_bSkipEngagement = skip; }
    void SetSetGameLanguage(bool set) { m_bSetGameLanguage = set; }
    // Sets the language slot to its preferred language when that is a language.
    void ApplyPreferredGameLanguage();
    static const char* GetPhaseName(u32 phase);
    // A new engagement state over the current top state, as its pending child.
    void PushEngagementModal(const qSTime& time);

    u32 GetPhase() const { return m_uPhase; }
    qCEngagementGs* GetEngagementState() const { return m_pEngagement; }
    qCModalSystemMessageGs* GetPadMessage() const { return m_pPadMessage; }
    qCModalSystemMessageGs* GetProfileMessage() const { return m_pProfileMessage; }
    // The pad driver's main pad index (its requested pad count): the root asks for 1 while entered.
    virtual u32 GetMainPadIndex() const;

protected:
    // The number of pads the pad layer found; tests stand in for it.
    virtual u32 GetDetectedPadCount() const;
    virtual bool HasMainPad() const;
    virtual void DetectPads();
    virtual void SetMainPadIndex(u32 index);
    // The saves manager's per-frame update; a root that updates it elsewhere leaves this empty.
    virtual void UpdateSaves(const qSTime& time);
    // The message state the pad and profile messages use; the game's own class where it has one.
    virtual qCModalSystemMessageGs* NewMessage() const;

private:
    qCEngagementGs* CreateEngagement(const qSEngagementDesc& desc) const;
    qCModalSystemMessageGs* OpenMessage(const qCTString<>& title, const qCTString<>& message,
                                        const qCTDelegate<void(qCModalSystemMessageGs*, bool)>& closed);
    static void PadMessageResult(qCConsolesRootGs* root, qCModalSystemMessageGs*, bool);
    static void ProfileMessageResult(qCConsolesRootGs* root, qCModalSystemMessageGs*, bool);

    qSEngagementDesc m_oEngagementDesc;
    qSEngagementDesc m_oEngagementModalDesc;
    qCTString<> m_sProfileTitle = "Profile disco title not set";
    qCTString<> m_sProfileMessage = "Profile disco message not set";
    qCTString<> m_sPadTitle = "Pad disco title not set";
    qCTString<> m_sPadMessage = "Pad disco message not set";
    qCTVector<qIGameState*> m_vIntroQueue;
    qIGameState* m_pWarnSaveState = nullptr;
    const qIMetaClass* m_pEngagementClass = nullptr;
    qCEngagementGs* m_pEngagement = nullptr;
    qCModalSystemMessageGs* m_pPadMessage = nullptr;
    qCModalSystemMessageGs* m_pProfileMessage = nullptr;
    u32 m_uPhase = Phase_NotStarted;
    f32 m_fLastDetection = -1.0e30f;
    bool m_bReadyForEngagement = false;
    bool m_bSkipEngagement = false;
    bool m_bSetGameLanguage = true;
};
