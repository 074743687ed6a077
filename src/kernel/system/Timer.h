// Profiling timers: named sections of code measured frame after frame, kept as a tree under a root
// timer. Each timer remembers its last 256 measurements and derives averages, a maximum and a
// decaying peak from them; a root writes the figures of its whole tree as a report.
//
// Times are cycle-counter ticks (kernel/system/CycleCounter.h), turned into microseconds with the
// process-wide cycle frequency.
#pragma once

#include "kernel/containers/HierarchyNode.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

// What profiling displays read from any timer, whatever it measures.
class qITimer
{
public:
    virtual ~qITimer() = default;
    // Appends the timer's path of names.
    virtual void GetPath(qCTString<qChar>& out) const = 0;
    virtual f64 GetAverageMicroseconds() const = 0;
};

class qCTimer2;
class qCRootTimer;

// Told of the changes of a root timer's tree.
class qITimerListener : public qCTNodeListNode<qITimerListener>
{
public:
    virtual ~qITimerListener() = default;
    virtual void OnTimerAdded(qCTimer2* timer) = 0;
    virtual void OnTimerRemoved(qCTimer2* timer) = 0;
    virtual void OnTimerNameChanged(qCTimer2* timer) = 0;
};

// The kinds of reading of GetTicks.
struct qSTimerValueKind
{
    enum EType : u32
    {
        Instant, // the last sample
        Mean,    // the average of the ring
        Max,     // the decaying peak
        Count
    };
};
// "Instant", "Mean", "Max"; the empty text for a kind out of range.
qCTStringRef<qChar> GetTimerValueKindName(u32 kind);

class qCTimer2 : public qITimer, public qCTHierarchyNode<qCTimer2>
{
public:
    static constexpr u32 kRingSize = 256;

    struct SSample
    {
        u32 m_uSequence = 0; // the sample count before this sample was added
        u64 m_uTicks = 0;
    };

    // Named "Unnamed".
    qCTimer2();
    explicit qCTimer2(const qCTStringRef<qChar>& name);
    // Appended to parent's children (null: a top timer).
    qCTimer2(const qCTStringRef<qChar>& name, qCTimer2* parent);
    // Leaves its parent and lets go of its children (which then stand alone), telling the
    // listeners of the root.
    ~qCTimer2() override;
    qCTimer2(const qCTimer2&) = delete;
    qCTimer2& operator=(const qCTimer2&) = delete;

    // Start numbers the timers started in a frame: a root restarts the numbering at 0.
    void Start();
    // Adds the ticks since the last Start as a sample.
    void Stop();
    void AddSample(u64 ticks);

    // Readings in ticks.
    u64 GetAverageTicks() const;
    u64 GetMaxTicks() const;
    // The largest sample weighted by its age: the newest weighs almost 1, the oldest 0, along a
    // cubic in between.
    u64 GetDecayingPeakTicks() const;
    // The average of the last min(count, samples, 256) samples; 0 when there is none.
    u64 GetRecentAverageTicks(u32 count) const;
    // By qSTimerValueKind; 0 for a kind out of range.
    u64 GetTicks(u32 kind) const;

    f64 ToMicroseconds(u64 ticks) const;
    void GetPath(qCTString<qChar>& out) const override;
    f64 GetAverageMicroseconds() const override;

    // Forgets every sample (the tree keeps its shape).
    void Reset();
    void ResetTree();

    // This timer or the first one of its subtree (depth first, children in order) with the name.
    qCTimer2* FindByName(const qCTStringRef<qChar>& name);
    // The top of the tree when it is a root timer; null otherwise.
    qCRootTimer* GetRoot() const;

    // Appends child to the children and tells the root's listeners of the child and its subtree.
    // A child in another tree leaves it first. Refused (false) for null, this timer or one of its
    // ancestors, which would make a loop.
    bool AddChild(qCTimer2* child);
    // Tells the root's listeners of the child and its subtree, then unlinks it. False when child
    // is not a child of this timer.
    bool RemoveChild(qCTimer2* child);
    void SetName(const qCTStringRef<qChar>& name);

    const qCTString<qChar>& GetName() const { return m_sName; }
    u64 GetLastSample() const { return m_uLastSample; }
    u32 GetSampleCount() const { return m_uSampleCount; }
    u32 GetRingCount() const { return m_uSampleCount < kRingSize ? m_uSampleCount : kRingSize; }
    const f64* GetFrequency() const { return m_pFrequency; }
    u32 GetStartOrder() const { return m_uStartOrder; }
    bool IsRoot() const { return m_bIsRoot; }

protected:
    bool m_bIsRoot = false;

private:
    qCTString<qChar> m_sName;
    const f64* m_pFrequency;
    u32 m_uSampleCount = 0;
    SSample m_aRing[kRingSize];
    u32 m_uRingIndex = 0;
    u64 m_uLastSample = 0;
    u64 m_uRingSum = 0;
    u64 m_uStartTick = 0;
    u32 m_uStartOrder = 0;
};

// The top of a timer tree: named "Root", listed among the process's root timers while it lives,
// and the keeper of the listeners told of its tree's changes.
class qCRootTimer : public qCTimer2
{
public:
    qCRootTimer();
    ~qCRootTimer() override;

    // Lists the root among the root timers unless it is listed already.
    void Register();
    bool IsRegistered() const { return m_bRegistered; }

    void AddListener(qITimerListener* listener);
    void RemoveListener(qITimerListener* listener);
    const qCTNodeList<qITimerListener>& GetListeners() const { return m_Listeners; }

    // Appends the figures of the tree: indented text when mode is empty, else lines of
    // semicolon-separated values under a header line.
    void WriteReport(qCTString<qChar>& out, const qCTStringRef<qChar>& mode) const;

private:
    bool m_bRegistered = false;
    qCTNodeList<qITimerListener> m_Listeners;
};

// The root timers alive now, in the order they were listed.
qCTVector<qCRootTimer*> GetRootTimers();

// Tell every listener of root of one timer.
void NotifyTimerAdded(qCRootTimer* root, qCTimer2* timer);
void NotifyTimerRemoved(qCRootTimer* root, qCTimer2* timer);
void NotifyTimerNameChanged(qCRootTimer* root, qCTimer2* timer);

// A walk over a timer tree: the function's answer 0 goes on into the timer's children, 1 skips
// them, anything else stops the walk.
struct qSTimerVisitor
{
    void* m_pContext = nullptr;
    u32 (*m_pfnVisit)(void* context, qCTimer2* timer) = nullptr;
};
// Depth first, children in order. 2 when the walk was stopped, else 0.
u32 VisitTimerTree(qCTimer2* timer, const qSTimerVisitor& visitor);

// Writes the report of root through the log, one line a message (Info).
void LogTimerReport(const qCRootTimer& root, const qCTStringRef<qChar>& mode);

// The averages of a set of timers at one moment, by path.
struct qSProfileSnapshotEntry
{
    qCTString<qChar> m_sPath;
    f64 m_fMicroseconds = 0.0;
};
template <>
struct qSIsRelocatable<qSProfileSnapshotEntry> : std::true_type
{
};

struct qSProfileSnapshot
{
    qCTString<qChar> m_sName;
    qCTVector<qSProfileSnapshotEntry> m_vEntries;

    // Replaces the contents with name and the path and average of each timer of first, then of
    // second (null pointers are skipped).
    void Fill(const qCTStringRef<qChar>& name, const qCTVector<qITimer*>& first, const qCTVector<qITimer*>& second);
};
