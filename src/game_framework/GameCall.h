// Game calls: the actions level data hangs on game objects and on other calls. A call sits in a
// game-call signal that its owner fires with an argument block; every enabled call of the signal
// is then queued in the scene's delayed-call queue with its trigger time (scene time plus the
// call's delay), and the queue step runs it once the scene time reaches that time. A running call
// reads the argument block through its signal and resolves its game-object pointers through the
// signal's owner.
#pragma once

#include "app/Scheduler.h"
#include "kernel/containers/NodeList.h"
#include "maths/Vector.h"
#include "meta/GoPtr.h"
#include "serialisation/SerializableCall.h"

class qCCheckReport;
class qCGameCallSignal;
class qCGameScene;
class qIGame;
class qIGameAtom;
class qIGameSceneObject;

// What a fired call gets to see: copied by value into every queued entry.
struct qSGameCallArgs
{
    qIGame* m_pGame = nullptr;
    qCGameScene* m_pScene = nullptr;
    qIGameSceneObject* m_pSender = nullptr; // may be null
    qCVec3 m_vPosition{0.0f, 0.0f, 0.0f};

    qSGameCallArgs() = default;
    // Game and scene are the sender's; the position is the one given.
    qSGameCallArgs(qIGameSceneObject* sender, const qCVec3& position);
    // Game, scene and world position are the sender's.
    explicit qSGameCallArgs(qIGameSceneObject* sender);
};

class qIGameCall : public qISerializableCall0, public qIGoPtrOwner, public qCTNodeListNode<qIGameCall>
{
    Q_META_CLASS(qIGameCall, 0x0000202Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qIGameCall() = default;
    // The copy keeps the signal as the context of its look-ups but is not in its list.
    qIGameCall(const qIGameCall& other)
        : qISerializableCall0(other), qIGoPtrOwner(), qCTNodeListNode<qIGameCall>(), m_fDelay(other.m_fDelay),
          m_pSignal(other.m_pSignal)
    {
    }
    // A call deleted while attached leaves its signal and the queue.
    ~qIGameCall() override;

    // The delay (files that recorded this class as 1.0 hold none).
    bool Serialize(qISerializer& s) override;
    // Only game-call signals take game calls.
    void OnAttach(qCSerializableCallSignal0& signal) override;
    // Unlinks the call and drops its queued entries.
    void OnDetach(qCSerializableCallSignal0& signal) override;

    virtual void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
    {
        (void)pass;
        (void)report;
        (void)atom;
    }
    virtual void OnEnterScene() {}
    // Runs once every holder of the level has started its calls: links to other holders resolve here.
    virtual void PostLoadResources() {}
    virtual void OnExitScene() {}
    virtual void OnSceneChanged() {}

    // The look-ups go to the owner of the signal; without one, nothing is found.
    qSGoPtrContext GetContext(const qCTStringRef<qChar>& context) override;
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override;
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override;

    // The signal's current arguments: valid while the call runs from the queue.
    const qSGameCallArgs* GetArgs() const;
    // Runs the call with args as its signal's current arguments.
    void Run(const qSGameCallArgs& args);
    void Detach();

    qCGameCallSignal* GetSignal() const { return m_pSignal; }

    f32 m_fDelay = 0.0f;

private:
    friend class qCGameCallSignal;
    qCGameCallSignal* m_pSignal = nullptr;
};

class qCGameCallSignal : public qCSerializableCallSignal0
{
    Q_META_CLASS(qCGameCallSignal, 0x00002012u)

public:
    using CallList = qCTNodeList<qIGameCall>;

    explicit qCGameCallSignal(qIGoPtrOwner* owner) : m_pOwner(owner) {}
    qCGameCallSignal(const qCGameCallSignal&) = delete;
    qCGameCallSignal& operator=(const qCGameCallSignal&) = delete;
    ~qCGameCallSignal() override;

    // The base part, then (format 1.8 and later) a u32 1 and, when that is not 0, a bool false.
    bool Serialize(qISerializer& s) override;
    void OnCallAdded(qISerializableCall0& call, bool created) override;
    void OnCallRemoved(qISerializableCall0& call) override;

    // Sets the scene and the active flag, then starts every attached call, first to last.
    void Start(qCGameScene* scene);
    // Drops the queued entries of every attached call and stops it, first to last; then inactive.
    void Stop();
    void OnSceneChanged();
    // The post-load step of every attached call, first to last.
    void PostLoadResources();
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom);
    // Queues every enabled attached call; nothing without a scene.
    void Fire(const qSGameCallArgs& args);
    // The largest delay of the enabled calls; 0 without any.
    f32 GetMaxDelay() const;
    // "empty", "1 call", "{0} calls".
    void GetDescription(qCTString<qChar>& out) const;
    // The other signal's calls, cloned; a call that cannot be cloned is skipped.
    void Assign(const qCGameCallSignal& other);

    qIGoPtrOwner* GetOwner() const { return m_pOwner; }
    // The owner as a game atom; null when it is not one. Defined with the game atoms.
    qIGameAtom* GetOwnerAtom() const;
    qCGameScene* GetScene() const { return m_pScene; }
    bool IsActive() const { return m_bActive; }
    const CallList& GetAttachedCalls() const { return m_oCalls; }
    const qSGameCallArgs* GetCurrentArgs() const { return m_pCurrentArgs; }

private:
    friend class qIGameCall;
    const qSGameCallArgs* m_pCurrentArgs = nullptr;
    qIGoPtrOwner* m_pOwner;
    qCGameScene* m_pScene = nullptr;
    CallList m_oCalls;
    bool m_bActive = false;
};

// A signal member of an owner: read, then its calls attached.
bool SerializeGameCallSignal(qISerializer& s, qCGameCallSignal& signal);

// An entry of the delayed-call queue.
struct qSDelayedGameCall
{
    qSDelayedGameCall* m_pNext = nullptr;
    qIGameCall* m_pCall = nullptr;
    qSGameCallArgs m_oArgs;
    f32 m_fTrigger = -1.0f;
};

// The scene's delayed-call queue, sorted by trigger time, earliest first.
class qCGameCallScheduleStep : public qIScheduleStep
{
public:
    // Entries one pass runs at most: a call that keeps refiring itself at delay 0 cannot hang the
    // update; the rest wait for the next one.
    static constexpr u32 kMaxEntriesPerPass = 100000;

    qCGameCallScheduleStep() = default;
    ~qCGameCallScheduleStep() override { Clear(); }

    // Runs the entries due at time's total scene time, those queued meanwhile included.
    void Execute(const qSTime& time) override;
    // Goes in front of the first entry whose trigger time is not smaller.
    void Insert(qIGameCall* call, const qSGameCallArgs& args, f32 trigger);
    // Frees every entry of call, unrun.
    void RemoveCall(const qIGameCall* call);
    // Frees every entry, unrun.
    void Clear();

    u32 GetCount() const;
    const qSDelayedGameCall* GetHead() const { return m_pHead; }

private:
    qSDelayedGameCall* m_pHead = nullptr;
};
