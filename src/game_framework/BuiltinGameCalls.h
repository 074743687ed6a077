// The game calls the framework ships: a conditional call that fires one of two nested signals, a
// random call that fires one of several weighted nested signals, a log call and a call that sets
// the scene's master level. Nested signals and probes belong to their call and resolve game
// objects through it: the call starts, stops, checks and re-scenes them with itself, so a tree of
// calls behaves as one.
#pragma once

#include "game_framework/GameCall.h"
#include "game_framework/GameProbe.h"
#include "resources/ResourceRef.h"
#include "kernel/system/Log.h"

class qCConditionalGameCall : public qIGameCall
{
    Q_META_CLASS(qCConditionalGameCall, 0x000022E4u)

public:
    qCConditionalGameCall() = default;
    qCConditionalGameCall(const qCConditionalGameCall&) = delete;
    qCConditionalGameCall& operator=(const qCConditionalGameCall&) = delete;
    // Stops what a running call still has queued: nothing of the tree outlives it.
    ~qCConditionalGameCall() override;

    bool Serialize(qISerializer& s) override;
    // The probe's label followed by " ?".
    void GetClassLabel(qCTString<qChar>& out) const override;
    // One evaluation; nothing fired when the test is missing or cannot be evaluated.
    void Call() override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnSceneChanged() override;

    qCGameProbe m_oProbe{this};
    qCGameCallSignal m_oSignalSuccess{this};
    qCGameCallSignal m_oSignalFailure{this};
};

class qCRandomGameCall;

class qCRandomGameCallEntry : public qISerializable, public qIGoPtrOwnerRelay
{
    Q_META_CLASS(qCRandomGameCallEntry, 0x00001F64u)

public:
    qCRandomGameCallEntry() = default;
    qCRandomGameCallEntry(const qCRandomGameCallEntry&) = delete;
    qCRandomGameCallEntry& operator=(const qCRandomGameCallEntry&) = delete;

    bool Serialize(qISerializer& s) override;
    // "Signal %d (% 3.00f%%)" within a call, else the class label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom) { m_oSignal.Check(pass, report, atom); }
    // The owner of the owner call's signal.
    qIGoPtrOwner* GetRelayTarget() const override;

    qCRandomGameCall* GetOwnerCall() const { return m_pOwnerCall; }
    void SetOwnerCall(qCRandomGameCall* call) { m_pOwnerCall = call; }

    qCGameCallSignal m_oSignal{this};
    f32 m_fProbability = 1.0f;

private:
    qCRandomGameCall* m_pOwnerCall = nullptr;
};

class qCRandomGameCall : public qIGameCall
{
    Q_META_CLASS(qCRandomGameCall, 0x00001F63u)

public:
    qCRandomGameCall() = default;
    qCRandomGameCall(const qCRandomGameCall&) = delete;
    qCRandomGameCall& operator=(const qCRandomGameCall&) = delete;
    ~qCRandomGameCall() override;

    bool Serialize(qISerializer& s) override;
    // Picks an entry (the project's rand()) and fires its signal.
    void Call() override;
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnSceneChanged() override;

    f32 GetTotalWeight() const;
    bool FindEntry(const qCRandomGameCallEntry* entry, u32* index = nullptr) const;
    qCRandomGameCallEntry* GetEntry(u32 index) const
    {
        return index < m_vpEntries.GetCount() ? m_vpEntries[index] : nullptr;
    }
    u32 GetEntryCount() const { return m_vpEntries.GetCount(); }
    // The call owns the entry from now on; started at once while the call's signal is active.
    void AddEntry(qCRandomGameCallEntry* entry);
    qCRandomGameCallEntry* CreateEntry();
    // A clone right after the entry; false when the index is out of range or the clone fails.
    bool DuplicateEntry(u32 index);
    void RemoveEntry(u32 index);
    // The index the weights give for a draw of the project's rand(); -1 without entries.
    i32 PickEntry() const;

private:
    void StartEntry(qCRandomGameCallEntry& entry);

    qCTVector<qCRandomGameCallEntry*> m_vpEntries;
};

class qCLogGameCall : public qIGameCall
{
    Q_META_CLASS(qCLogGameCall, 0x00001F60u)

public:
    qCLogGameCall() = default;
    qCLogGameCall(const qCLogGameCall& other) = default;

    // The message, then the level as an i32: a level outside 0 to 5 fails the read.
    bool Serialize(qISerializer& s) override;
    // The level name, a blank, the message.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // Writes the message to the engine log at its level.
    void Call() override;

    qCTString<qChar> m_sMsg;
    qSLogLevel::EType m_eLevel = qSLogLevel::Info;
};

class qCSetMasterLevelGameCall : public qIGameCall
{
    Q_META_CLASS(qCSetMasterLevelGameCall, 0x000005D2u)

public:
    qCSetMasterLevelGameCall() = default;
    qCSetMasterLevelGameCall(const qCSetMasterLevelGameCall& other) = default;

    bool Serialize(qISerializer& s) override;
    // "This level" for an empty reference, else its file name.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // Requests the level (an empty reference: the sender's own level) as the scene's master level.
    void Call() override;
    virtual void SetLevelRef(qCResourceRef ref) { m_oLevelRef = static_cast<qCResourceRef&&>(ref); }

    qCResourceRef m_oLevelRef;
};
