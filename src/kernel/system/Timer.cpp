/*
 * Measures stretches of code in cycle-counter ticks and arranges the timers in a tree that can be
 * searched, written as text or logged. Start and Stop enclose a stretch; Stop puts the difference
 * into a fixed ring of samples, from which averages and peaks are worked out on request. AddChild
 * and RemoveChild change the tree and tell the listeners of its root about each timer in the moved
 * subtree. Root timers also stand in one process-wide list guarded by a mutex, which covers that
 * list and not the trees or samples.
 */
#include "kernel/system/Timer.h"

#include "kernel/system/CycleCounter.h"
#include "kernel/system/Log.h"

#include <atomic>
#include <climits>
#include <mutex>

namespace
{
// The start number of the next timer started in this frame.
constinit std::atomic<u32> gNextStartOrder{0};

struct qSRootTimerList
{
    std::mutex m_Lock;
    qCTVector<qCRootTimer*> m_vpRoots;
};

qSRootTimerList& RootTimerList()
{
    // Never destroyed: roots that are static objects may leave the list during exit.
    static qSRootTimerList* s_pList = new qSRootTimerList;
    return *s_pList;
}

// Visits timer first and then its descendants. The lambda captures nothing, so root and direction
// reach it through context, which outlives the walk on this stack frame. Its answer of 0 keeps the
// walk going through the whole subtree.
u32 NotifySubtree(qCRootTimer* root, qCTimer2* timer, bool added)
{
    struct SContext
    {
        qCRootTimer* m_pRoot;
        bool m_bAdded;
    } context{root, added};
    return VisitTimerTree(timer, {&context, [](void* c, qCTimer2* t) -> u32 {
                                      const SContext& ctx = *static_cast<SContext*>(c);
                                      if (ctx.m_bAdded)
                                          NotifyTimerAdded(ctx.m_pRoot, t);
                                      else
                                          NotifyTimerRemoved(ctx.m_pRoot, t);
                                      return 0;
                                  }});
}

// printf's %d takes an int: larger figures are shown at the int's limit.
int ToInt(u64 value)
{
    return value > u64(INT_MAX) ? INT_MAX : int(value);
}

int ToInt(f64 value)
{
    // Written as a negated comparison so that NaN lands here too: NaN becomes 0, figures at or
    // below the lower limit become INT_MIN. Converting an out-of-range double to int would be
    // undefined behaviour.
    if (!(value > -2147483648.0))
        return value != value ? 0 : INT_MIN;
    return value < 2147483647.0 ? int(value) : INT_MAX;
}

// The recursion shares one depth: raised before the children and lowered after them, it is 0 only
// for the timer the report starts at, which therefore writes the CSV heading once.
void WriteTimer(const qCTimer2& timer, qCTString<qChar>& out, bool csv, int reference, u32& depth)
{
    const f64 microseconds = timer.GetAverageMicroseconds();
    if (csv)
    {
        if (depth == 0)
            out.Append("Name;Time (us);Percent;Count\n"_qs);
        timer.GetPath(out);
        out.Append(";"_qs);
        // The reference is in whole microseconds, so an average of 0.7 us at the top gives 0; the
        // test then writes 0.0 instead of dividing by zero.
        out.AppendFormat("%5d;%f;%4d\n", ToInt(microseconds), reference != 0 ? microseconds / reference : 0.0,
                         ToInt(u64(timer.GetSampleCount())));
    }
    else
    {
        for (u32 i = 0; i < depth; ++i)
            out.Append("    "_qs);
        if (const qCTimer2* parent = timer.GetParent())
        {
            // Share of the parent's average in whole percent, rounded down: 500 ticks under a
            // parent of 2000 give 500 * 100 / 2000 = 25. A parent with no ticks gets a blank
            // share.
            const u64 parentTicks = parent->GetAverageTicks();
            if (parentTicks != 0)
                out.AppendFormat("(% 3d%%)", ToInt(timer.GetAverageTicks() * 100 / parentTicks));
            else
                out.Append("(   %)"_qs);
        }
        out.Append(timer.GetName());
        out.AppendFormat("(% 5d us)(% 4d) : \r\n", ToInt(microseconds), ToInt(u64(timer.GetSampleCount())));
    }
    ++depth;
    for (const qCTimer2* child : timer.GetChildren())
        WriteTimer(*child, out, csv, reference, depth);
    --depth;
}
} // namespace

qCTStringRef<qChar> GetTimerValueKindName(u32 kind)
{
    // Indexed by kind, so the order must follow the constants of qSTimerValueKind.
    static constexpr qCTStringRef<qChar> kNames[qSTimerValueKind::Count] = {"Instant"_qs, "Mean"_qs, "Max"_qs};
    return kind < qSTimerValueKind::Count ? kNames[kind] : ""_qs;
}

qCTimer2::qCTimer2() : qCTimer2("Unnamed"_qs)
{
}

// Keeps the address of the frequency and not its value, so ToMicroseconds uses whatever the
// frequency is at the time of the conversion.
qCTimer2::qCTimer2(const qCTStringRef<qChar>& name) : m_sName(name), m_pFrequency(&GetCycleFrequency())
{
}

qCTimer2::qCTimer2(const qCTStringRef<qChar>& name, qCTimer2* parent) : qCTimer2(name)
{
    if (parent)
        parent->AddChild(this);
}

qCTimer2::~qCTimer2()
{
    // Leaves the parent while its own children are still attached, so the root's listeners hear of
    // the entire subtree going.
    if (GetParent())
        GetParent()->RemoveChild(this);
    // Children are detached, not deleted; each becomes the top of its own tree.
    while (qCTimer2* child = GetChildren().GetLast())
        RemoveChild(child);
}

void qCTimer2::Start()
{
    // Starting a root restarts the numbering: the root takes 0, and the timers started after it
    // take 1, 2 and so on.
    m_uStartOrder = m_bIsRoot ? 0 : gNextStartOrder.load(std::memory_order_relaxed);
    gNextStartOrder.store(m_uStartOrder + 1, std::memory_order_relaxed);
    // Read last, so that the bookkeeping above is not measured.
    m_uStartTick = ReadCycleCounter();
}

void qCTimer2::Stop()
{
    AddSample(ReadCycleCounter() - m_uStartTick);
}

void qCTimer2::AddSample(u64 ticks)
{
    m_uLastSample = ticks;
    // The index is wrapped here and not after the increment, so between calls it may equal
    // kRingSize.
    if (m_uRingIndex >= kRingSize)
        m_uRingIndex = 0;
    // A full ring overwrites its oldest sample, which leaves the sum.
    if (m_uSampleCount >= kRingSize)
        m_uRingSum -= m_aRing[m_uRingIndex].m_uTicks;
    m_uRingSum += ticks;
    // The number stored is the count before this sample, which gives the newest sample an age of 1
    // in GetDecayingPeakTicks.
    m_aRing[m_uRingIndex] = {m_uSampleCount, ticks};
    ++m_uSampleCount;
    ++m_uRingIndex;
}

u64 qCTimer2::GetAverageTicks() const
{
    if (m_uSampleCount == 0)
        return 0;
    if (m_uSampleCount >= kRingSize)
        return m_uRingSum >> 8;
    return m_uRingSum / m_uSampleCount;
}

u64 qCTimer2::GetMaxTicks() const
{
    u64 largest = 0;
    for (u32 i = 0, n = GetRingCount(); i < n; ++i)
        if (m_aRing[i].m_uTicks > largest)
            largest = m_aRing[i].m_uTicks;
    return largest;
}

u64 qCTimer2::GetDecayingPeakTicks() const
{
    const u32 n = GetRingCount();
    u64 largest = 0;
    for (u32 i = 0; i < n; ++i)
    {
        const SSample& sample = m_aRing[i];
        const u32 age = m_uSampleCount - sample.m_uSequence;
        // The weight comes to 1 - (age / n) cubed. With n = 4, ages 1, 2 and 4 weigh about 0.98,
        // 0.875 and 0, so a peak fades slowly at first and then quickly. A sequence number not
        // below the count would make the age wrap; it gets w = 0 and thus weight 0.
        const f32 w = sample.m_uSequence < m_uSampleCount ? 1.0f - f32(age) / f32(n) : 0.0f;
        const f32 weight = (w - 1.0f) * (w - 1.0f) * (w - 1.0f) + 1.0f;
        const f64 value = f64(sample.m_uTicks) * f64(weight);
        const u64 weighted = value > 0.0 ? u64(value) : 0;
        if (weighted > largest)
            largest = weighted;
    }
    return largest;
}

u64 qCTimer2::GetRecentAverageTicks(u32 count) const
{
    u32 n = GetRingCount();
    if (count < n)
        n = count;
    if (n == 0)
        return 0;
    u64 sum = 0;
    u32 index = m_uRingIndex;
    for (u32 i = 0; i < n; ++i)
    {
        // Steps back from the next write position, newest sample first. Both 0 and kRingSize lead
        // to the last slot, which covers the index AddSample leaves unwrapped.
        index = (index == 0 ? kRingSize : index) - 1;
        sum += m_aRing[index].m_uTicks;
    }
    return sum / n;
}

u64 qCTimer2::GetTicks(u32 kind) const
{
    switch (kind)
    {
    case qSTimerValueKind::Instant:
        return m_uLastSample;
    case qSTimerValueKind::Mean:
        return GetAverageTicks();
    case qSTimerValueKind::Max:
        // Max means the fading peak, not the plain maximum of GetMaxTicks, so an old spike loses
        // its hold.
        return GetDecayingPeakTicks();
    default:
        return 0;
    }
}

f64 qCTimer2::ToMicroseconds(u64 ticks) const
{
    // The frequency is in ticks per second: 3000 ticks at 3000000000 give 1 microsecond.
    return f64(ticks) / *m_pFrequency * 1000000.0;
}

void qCTimer2::GetPath(qCTString<qChar>& out) const
{
    if (GetParent())
    {
        // The ancestors write themselves first, giving for example Root>Frame>Draw.
        GetParent()->GetPath(out);
        out.AppendChar('>');
    }
    out.Append(m_sName);
}

f64 qCTimer2::GetAverageMicroseconds() const
{
    return ToMicroseconds(GetAverageTicks());
}

void qCTimer2::Reset()
{
    // Old ring entries may stay: with the count at 0, each slot is overwritten before AddSample
    // would subtract it from the sum. The start tick is kept, so a timer reset while running can
    // still be stopped.
    m_uRingIndex = 0;
    m_uSampleCount = 0;
    m_uRingSum = 0;
    m_uLastSample = 0;
}

void qCTimer2::ResetTree()
{
    Reset();
    for (qCTimer2* child : GetChildren())
        child->ResetTree();
}

qCTimer2* qCTimer2::FindByName(const qCTStringRef<qChar>& name)
{
    // Depth first, a timer before its children, so among equal names the first one met wins.
    if (qCTStringRef<qChar>(m_sName) == name)
        return this;
    for (qCTimer2* child : GetChildren())
        if (qCTimer2* found = child->FindByName(name))
            return found;
    return nullptr;
}

qCRootTimer* qCTimer2::GetRoot() const
{
    const qCTimer2* top = this;
    while (top->GetParent())
        top = top->GetParent();
    // The flag guards the downcast. Under a plain top timer the result is null, and changes in
    // that tree notify nobody.
    return top->m_bIsRoot ? static_cast<qCRootTimer*>(const_cast<qCTimer2*>(top)) : nullptr;
}

bool qCTimer2::AddChild(qCTimer2* child)
{
    // Refusing the timer itself and its ancestors keeps the tree free of cycles, which would make
    // the walks endless.
    if (!child || IsSelfOrAncestor(child))
        return false;
    // The old parent lets go first, so the listeners of the old root hear of the removal before
    // those of the new root hear of the addition.
    if (child->GetParent())
        child->GetParent()->RemoveChild(child);
    LinkChild(child);
    if (qCRootTimer* root = GetRoot())
        NotifySubtree(root, child, true);
    return true;
}

bool qCTimer2::RemoveChild(qCTimer2* child)
{
    if (!child || child->GetParent() != this)
        return false;
    // Told before unlinking, the reverse of AddChild, so listeners can still read the timer's full
    // path.
    if (qCRootTimer* root = GetRoot())
        NotifySubtree(root, child, false);
    UnlinkChild(child);
    return true;
}

void qCTimer2::SetName(const qCTStringRef<qChar>& name)
{
    m_sName = name;
    if (qCRootTimer* root = GetRoot())
        NotifyTimerNameChanged(root, this);
}

qCRootTimer::qCRootTimer()
{
    // Named before the root flag is set, so GetRoot finds no root yet and no name change is
    // announced.
    SetName("Root"_qs);
    m_bIsRoot = true;
    Register();
}

qCRootTimer::~qCRootTimer()
{
    // The listeners hear of the children leaving while they are still listening.
    while (qCTimer2* child = GetChildren().GetLast())
        RemoveChild(child);
    if (qCTimer2* parent = GetParent())
        parent->RemoveChild(this);
    // Cleared before the base destructor runs, so GetRoot no longer casts this object to a root.
    m_bIsRoot = false;
    if (m_bRegistered)
    {
        qSRootTimerList& list = RootTimerList();
        std::lock_guard<std::mutex> lock(list.m_Lock);
        list.m_vpRoots.Remove(this);
    }
}

void qCRootTimer::Register()
{
    m_bRegistered = true;
    qSRootTimerList& list = RootTimerList();
    std::lock_guard<std::mutex> lock(list.m_Lock);
    // Calling Register again leaves a single entry, which is all the destructor needs to remove.
    if (!list.m_vpRoots.Contains(this))
        list.m_vpRoots.Append(this);
}

void qCRootTimer::AddListener(qITimerListener* listener)
{
    if (listener)
        m_Listeners.Append(listener);
}

void qCRootTimer::RemoveListener(qITimerListener* listener)
{
    // Unlink takes only the node, so the Contains test is what stops a listener of another root
    // from being taken out here.
    if (listener && m_Listeners.Contains(listener))
        qCTNodeList<qITimerListener>::Unlink(listener);
}

void qCRootTimer::WriteReport(qCTString<qChar>& out, const qCTStringRef<qChar>& mode) const
{
    const int reference = ToInt(GetAverageMicroseconds());
    u32 depth = 0;
    // Any non-empty mode selects the CSV form, whatever its text.
    WriteTimer(*this, out, !mode.IsEmpty(), reference, depth);
}

qCTVector<qCRootTimer*> GetRootTimers()
{
    qSRootTimerList& list = RootTimerList();
    std::lock_guard<std::mutex> lock(list.m_Lock);
    // The copy is made while the lock is held, so the caller walks its own vector. The timers it
    // points to are not kept alive by it.
    return list.m_vpRoots;
}

void NotifyTimerAdded(qCRootTimer* root, qCTimer2* timer)
{
    if (!root)
        return;
    // A listener may leave the list while it is told: take the next one first.
    for (qITimerListener* l = root->GetListeners().GetFirst(), *next; l != root->GetListeners().GetEnd(); l = next)
    {
        next = qCTNodeList<qITimerListener>::Next(l);
        l->OnTimerAdded(timer);
    }
}

void NotifyTimerRemoved(qCRootTimer* root, qCTimer2* timer)
{
    if (!root)
        return;
    for (qITimerListener* l = root->GetListeners().GetFirst(), *next; l != root->GetListeners().GetEnd(); l = next)
    {
        next = qCTNodeList<qITimerListener>::Next(l);
        l->OnTimerRemoved(timer);
    }
}

void NotifyTimerNameChanged(qCRootTimer* root, qCTimer2* timer)
{
    if (!root)
        return;
    for (qITimerListener* l = root->GetListeners().GetFirst(), *next; l != root->GetListeners().GetEnd(); l = next)
    {
        next = qCTNodeList<qITimerListener>::Next(l);
        l->OnTimerNameChanged(timer);
    }
}

u32 VisitTimerTree(qCTimer2* timer, const qSTimerVisitor& visitor)
{
    if (!timer || !visitor.m_pfnVisit)
        return 0;
    // An answer of 0 goes on to the children, 1 skips them but lets the siblings continue, and
    // anything else ends the whole walk, passed up as 2.
    const u32 answer = visitor.m_pfnVisit(visitor.m_pContext, timer);
    if (answer == 1)
        return 0;
    if (answer != 0)
        return 2;
    for (qCTimer2* child : timer->GetChildren())
        if (VisitTimerTree(child, visitor) != 0)
            return 2;
    return 0;
}

void LogTimerReport(const qCRootTimer& root, const qCTStringRef<qChar>& mode)
{
    qCTString<qChar> report;
    root.WriteReport(report, mode);
    u32 start = 0;
    const u32 length = report.GetLength();
    // Runs one step past the end so that a last line without a line break is logged too. In
    // ab\r\ncd, ab is logged at index 2, the empty piece between \r and \n is skipped, and cd is
    // logged at index 6.
    for (u32 i = 0; i <= length; ++i)
    {
        if (i < length && report[i] != '\r' && report[i] != '\n')
            continue;
        if (i > start)
            qLogInfo("%.*s", int(i - start), report.GetData() + start);
        start = i + 1;
    }
}

void qSProfileSnapshot::Fill(const qCTStringRef<qChar>& name, const qCTVector<qITimer*>& first,
                             const qCTVector<qITimer*>& second)
{
    m_sName = name;
    // Earlier entries are dropped, then first is taken before second. Null timers are skipped and
    // a timer in both lists appears twice.
    m_vEntries.Clear();
    for (const qCTVector<qITimer*>* list : {&first, &second})
        for (const qITimer* timer : *list)
        {
            if (!timer)
                continue;
            qSProfileSnapshotEntry* entry = m_vEntries.AppendDefault();
            // Path and time are stored as values, so the snapshot does not need the timers
            // afterwards.
            timer->GetPath(entry->m_sPath);
            entry->m_fMicroseconds = timer->GetAverageMicroseconds();
        }
}
