// Schedulers and schedule steps: all per-frame work runs as steps kept in a scheduler's list by
// priority (higher first, equal priorities in insertion order) and executed once per Update.
// Steps may be added and removed while their scheduler runs, the running step included.
//
// Kinds of step: call steps (one bound function), the signal step (a list of bound functions) and
// array steps, which run one member function over every object registered with them, serially or
// split into task sets over the main task scheduler's threads.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Singleton.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"

#include <type_traits>

class qCCriticalSection;

// The frame time handed to every step: elapsed seconds of this frame (at most 0.1) and seconds
// since the frame clock started.
struct qSTime
{
    float m_fElapsed = 0.0f;
    float m_fTotal = 0.0f;

    // A step of dt seconds.
    void Advance(float dt)
    {
        m_fElapsed = dt;
        m_fTotal += dt;
    }
    // Moves the total to t; the step is the distance moved, which is returned.
    float SetTotal(float t)
    {
        m_fElapsed = t - m_fTotal;
        m_fTotal = t;
        return m_fElapsed;
    }
};
static_assert(sizeof(qSTime) == 8);

// The key a step is found by.
struct qSScheduleStepKey
{
    i32 m_iPriority = 0;
    u32 m_uStepTypeId = 0;
};

// The key of an array step: the settings apply when the step is created.
struct qSArrayScheduleStepKey
{
    i32 m_iPriority = 0;
    u32 m_uStepTypeId = 0;
    bool m_bMultithreaded = false;
    i32 m_iParallelThreshold = 1;
};

class qCScheduler;

class qIScheduleStep : public qCTNodeListNode<qIScheduleStep>
{
public:
    qIScheduleStep() = default;
    explicit qIScheduleStep(i32 priority) : m_iPriority(priority) {}
    explicit qIScheduleStep(const qSScheduleStepKey& key)
        : m_iPriority(key.m_iPriority), m_uStepTypeId(key.m_uStepTypeId)
    {
    }
    qIScheduleStep(const qIScheduleStep&) = delete;
    qIScheduleStep& operator=(const qIScheduleStep&) = delete;
    // A step destroyed while linked leaves its list.
    virtual ~qIScheduleStep() = default;

    virtual void Execute(const qSTime& time) = 0;
    // Before the step is linked by AddStep.
    virtual void _OnAdded() {}
    // After the step was unlinked by its scheduler.
    virtual void _OnRemoved() {}
    // Polled after each Execute: a finished step is taken out of the list.
    virtual bool IsFinished() { return false; }

    i32 GetPriority() const { return m_iPriority; }
    // Takes effect the next time the step is added.
    void SetPriority(i32 priority) { m_iPriority = priority; }
    u32 GetStepTypeId() const { return m_uStepTypeId; }
    void SetStepTypeId(u32 typeId) { m_uStepTypeId = typeId; }
    bool IsDeletedWhenRemoved() const { return m_bDeleteWhenRemoved; }
    // The step must then have been made with new: its scheduler deletes it when it takes the step
    // out because it is finished, and when the scheduler itself goes.
    void SetDeleteWhenRemoved(bool deleteWhenRemoved) { m_bDeleteWhenRemoved = deleteWhenRemoved; }
    bool IsRunning() const { return m_bRunning; }

private:
    friend class qCScheduler;

    i32 m_iPriority = 0;
    u32 m_uStepTypeId = 0;
    bool m_bDeleteWhenRemoved = false;
    bool m_bRunning = false;
};

class qCScheduler
{
public:
    using StepList = qCTNodeList<qIScheduleStep>;

    qCScheduler() = default;
    qCScheduler(const qCScheduler&) = delete;
    qCScheduler& operator=(const qCScheduler&) = delete;
    // Steps still listed are unlinked; those deleted when removed are deleted.
    ~qCScheduler();

    // Calls _OnAdded, then links the step before the first step of strictly lower priority (at
    // the tail when none). A step linked elsewhere is moved.
    void AddStep(qIScheduleStep* step);
    // Runs every step once, in list order; see the source for steps added or removed meanwhile.
    void Update(const qSTime& time);

    qIScheduleStep* FindStep(i32 priority, u32 stepTypeId) const;
    qIScheduleStep* FindStepByType(u32 stepTypeId) const;

    // From inside the running step's Execute: unlink it as soon as Execute returns (and delete it
    // when deleteStep is set). Outside Update it does nothing.
    void RemoveCurrentStep(bool deleteStep);
    // Unlinks the step (a step of another list is left alone) and calls its _OnRemoved.
    void UnlinkStep(qIScheduleStep* step);

    // Appends object to the step of TStep's class with the key's priority and type id, creating
    // that step (deleted when removed, with the key's mode and threshold) when there is none.
    template <class TStep>
    TStep* AddToArrayStep(typename TStep::Object* object, const qSArrayScheduleStepKey& key);
    // Takes object out of the array step of that key; a step left empty outside its own run is
    // unlinked (and deleted when so marked): a step has no flag that keeps it while empty. A key
    // naming no array step changes nothing.
    void RemoveFromArrayStep(void* object, const qSScheduleStepKey& key);

    u32 GetStepCount() const { return m_oSteps.GetCount(); }
    const StepList& GetSteps() const { return m_oSteps; }
    // The step whose Execute runs now; null outside Update.
    qIScheduleStep* GetCurrentStep() const { return m_pCurrentStep; }

private:
    class qIArrayScheduleStep* FindArrayStep(i32 priority, u32 stepTypeId) const;

    StepList m_oSteps;
    qIScheduleStep* m_pCurrentStep = nullptr;
    bool m_bRemoveCurrentStep = false;
    bool m_bDeleteCurrentStep = false;
    // Where Update goes on when the running step was unlinked during its own Execute.
    qIScheduleStep* m_pResumeStep = nullptr;
    bool m_bResumeSet = false;
};

// The scheduler updated once per engine frame.
class qCMainScheduler : public qCScheduler, public qCTSingleton<qCMainScheduler>
{
public:
    qCMainScheduler() = default;
};

// A step calling one function with an object and the time.
class qCCallScheduleStep : public qIScheduleStep
{
public:
    using Call = qCTDelegate<void(const qSTime&)>;

    qCCallScheduleStep() = default;
    explicit qCCallScheduleStep(i32 priority) : qIScheduleStep(priority) {}
    qCCallScheduleStep(i32 priority, const Call& call) : qIScheduleStep(priority), m_oCall(call) {}

    void Execute(const qSTime& time) override { m_oCall(time); }

    void SetCall(const Call& call) { m_oCall = call; }
    // TMethod of object, called with the time.
    template <auto TMethod>
    void BindMember(qTMethodClass<TMethod>* object)
    {
        m_oCall = Call::template FromMember<TMethod>(object);
    }
    const Call& GetCall() const { return m_oCall; }

private:
    Call m_oCall;
};

// The main scheduler's list of bound functions, called in connection order every frame. Functions
// may connect and disconnect while the list is being called: none is skipped or called twice, and
// those connected meanwhile are called in the same frame.
class qCSignalScheduleStep : public qIScheduleStep
{
public:
    using Signal = qCDelegateList<void(const qSTime&)>;
    static constexpr i32 kPriority = 300;

    qCSignalScheduleStep() : qIScheduleStep(kPriority) {}

    void Execute(const qSTime& time) override { m_oSignal.Invoke(time); }

    // Appends (object, function); the pair is removed by value.
    Signal& GetSignal() { return m_oSignal; }
    bool Connect(const Signal::Delegate& delegate) { return m_oSignal.Connect(delegate); }
    bool Disconnect(const qSDelegate& delegate) { return m_oSignal.Remove(delegate); }

private:
    Signal m_oSignal;
};

// The signal step of the main scheduler, made by its start hook; null outside the run.
qCSignalScheduleStep* GetSignalScheduleStep();
void SignalStepHook(bool start);

// The class-independent part of array steps: the objects, the pass state and the lock that
// guards removals during a parallel pass.
//
// A removal closes the array up at once, keeping order; during a parallel pass it waits for the
// pass's end, and a serial pass steps back with it so that no object is skipped.
class qIArrayScheduleStep : public qIScheduleStep
{
public:
    enum : i32
    {
        kPassIdle = -1,
        kPassParallel = -2,
    };

    qIArrayScheduleStep() = default;
    ~qIArrayScheduleStep() override;

    bool IsFinished() override { return IsEmpty(); }

    // Creates the lock when the step becomes multithreaded, deletes it when it stops being so.
    void SetMultithreaded(bool multithreaded);
    bool IsMultithreaded() const { return m_bMultithreaded; }
    // A multithreaded step runs a parallel pass only with more objects than this.
    void SetParallelThreshold(i32 threshold) { m_iParallelThreshold = threshold; }
    i32 GetParallelThreshold() const { return m_iParallelThreshold; }

    // Objects must not be added during a parallel pass (the workers read the array). An object
    // added twice is called twice; each removal takes out its first remaining entry.
    void AddObject(void* object);
    // During a parallel pass the object is only recorded and leaves when the pass ends; during a
    // serial pass the pass goes on with the object that followed it. Either way the others keep
    // their order. An absent object changes nothing.
    void RemoveObject(void* object);
    bool IsEmpty();

    u32 GetObjectCount() const { return m_vpObjects.GetCount(); }
    // The index-th object in call order.
    void* GetObject(u32 index) const { return m_vpObjects[index]; }
    // kPassIdle, kPassParallel, or the index of the next object of a serial pass.
    i32 GetPassState() const { return m_iPassState; }

protected:
    // The task set of a parallel pass.
    class _qCTaskSet;

    // Runs the bound member on objects first to end - 1 (called by the parallel pass's jobs).
    virtual void _RunRange(u32 first, u32 end, const qSTime& time) = 0;
    // True when this Execute must split the objects over the task scheduler.
    bool UsesParallelPass() const;
    // Submits the objects as a task set, helps until it is done, then applies the removals.
    void RunParallelPass(const qSTime& time);

    i32 m_iPassState = kPassIdle;
    i32 m_iParallelThreshold = 1;
    bool m_bMultithreaded = false;
    // In insertion order.
    qCTVector<void*> m_vpObjects;
    qCTVector<void*> m_vpPendingRemovals;
    qCCriticalSection* m_pLock = nullptr;
    bool m_bLockCreated = false;
};

// An array step calling TMember of T on each of its objects with the time.
template <class T, void (T::*TMember)(const qSTime&)>
class qCTArrayScheduleStep : public qIArrayScheduleStep
{
public:
    using Object = T;

    void Execute(const qSTime& time) override
    {
        if (UsesParallelPass())
        {
            RunParallelPass(time);
            return;
        }
        // The count is read on every turn: objects appended during the pass run in it.
        m_iPassState = 0;
        while (u32(m_iPassState) < m_vpObjects.GetCount())
        {
            const u32 index = u32(m_iPassState++);
            T* object = static_cast<T*>(m_vpObjects[index]);
            if constexpr (requires(const T& t) { t.PrefetchForStep(0u); })
            {
                // Objects lie apart in memory: warm the next ones' lines while this one runs, in
                // two stages (an object's own lines, then what they point at once they are in).
                const u32 count = m_vpObjects.GetCount();
                if (index + kPrefetchFar < count)
                    if (const void* farObject = m_vpObjects[index + kPrefetchFar])
                        static_cast<const T*>(farObject)->PrefetchForStep(0u);
                if (index + kPrefetchNear < count)
                    if (const void* nearObject = m_vpObjects[index + kPrefetchNear])
                        static_cast<const T*>(nearObject)->PrefetchForStep(1u);
            }
            (object->*TMember)(time);
        }
        m_iPassState = kPassIdle;
    }

protected:
    static constexpr u32 kPrefetchFar = 4;
    static constexpr u32 kPrefetchNear = 2;

    // Removals wait for the end of a parallel pass.
    void _RunRange(u32 first, u32 end, const qSTime& time) override
    {
        for (u32 i = first; i < end; ++i)
            (static_cast<T*>(m_vpObjects[i])->*TMember)(time);
    }
};

// An array step whose key is fixed by the class: game atoms join and leave it by class alone. The
// task-set flag is part of the step's identity only: a join always makes a serial step, since
// game atoms are updated on the thread that runs their scene.
template <class T, void (T::*TMember)(const qSTime&), i32 TPriority, u32 TStepTypeId, bool TTaskSet = false>
class qCTGameAtomArrayScheduleStep : public qCTArrayScheduleStep<T, TMember>
{
public:
    static constexpr i32 kPriority = TPriority;
    static constexpr u32 kStepTypeId = TStepTypeId;
    static constexpr bool kTaskSet = TTaskSet;
    static constexpr qSArrayScheduleStepKey kKey{TPriority, TStepTypeId, false, 1};

    static qCTGameAtomArrayScheduleStep* Join(qCScheduler& scheduler, T* object)
    {
        return scheduler.AddToArrayStep<qCTGameAtomArrayScheduleStep>(object, kKey);
    }
    static void Leave(qCScheduler& scheduler, T* object)
    {
        scheduler.RemoveFromArrayStep(object, qSScheduleStepKey{TPriority, TStepTypeId});
    }
};

template <class TStep>
TStep* qCScheduler::AddToArrayStep(typename TStep::Object* object, const qSArrayScheduleStepKey& key)
{
    static_assert(std::is_base_of_v<qIArrayScheduleStep, TStep>, "an array step class is required");
    // Only a step of the caller's class takes the object: another class would call another member.
    for (qIScheduleStep* step : m_oSteps)
    {
        if (step->GetPriority() != key.m_iPriority || step->GetStepTypeId() != key.m_uStepTypeId)
            continue;
        if (TStep* found = dynamic_cast<TStep*>(step))
        {
            found->AddObject(object);
            return found;
        }
    }
    TStep* created = new TStep();
    created->SetStepTypeId(key.m_uStepTypeId);
    created->SetPriority(key.m_iPriority);
    created->SetDeleteWhenRemoved(true);
    created->SetMultithreaded(key.m_bMultithreaded);
    created->SetParallelThreshold(key.m_iParallelThreshold);
    created->AddObject(object);
    AddStep(created);
    return created;
}
