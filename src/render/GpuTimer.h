// GPU timers: how long the GPU spends on a stretch of rendering, measured with timestamp queries
// through the render module. Timers form a tree whose paths read "Pipeline > Pass". Without GPU
// timing switched on in the back end every measurement reads 0.
#pragma once

#include "kernel/containers/HierarchyNode.h"
#include "kernel/system/Timer.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

class qCGpuTimer : public qITimer, public qCTHierarchyNode<qCGpuTimer>
{
public:
    qCGpuTimer() = default;
    // Appended as the parent's last child when a parent is given.
    qCGpuTimer(const qCTStringRef<qChar>& name, qCGpuTimer* parent);
    qCGpuTimer(const qCGpuTimer&) = delete;
    qCGpuTimer& operator=(const qCGpuTimer&) = delete;
    // Leaves the parent; the children become roots; the module frees any query still held.
    ~qCGpuTimer() override;

    void Begin();
    void End();
    // The own measurement (resolved first) when not 0, else the sum over the children.
    f64 GetElapsed();
    f64 GetOwnElapsed();
    // The parent's path + " > " + the name.
    void AppendPath(qCTString<qChar>& out) const;
    // Clears the figures and queries of this timer and every descendant.
    void ResetMeasurements();

    // The timer interface names its path and figure GetPath and GetAverageMicroseconds; a GPU
    // timer answers them with its tree path and its elapsed time.
    void GetPath(qCTString<qChar>& out) const override { AppendPath(out); }
    f64 GetAverageMicroseconds() const override { return const_cast<qCGpuTimer*>(this)->GetElapsed(); }

    const qCTString<qChar>& GetName() const { return m_sName; }

    u64 m_uStartTime = 0;
    u64 m_uEndTime = 0;
    u32 m_uStartQuery = 0;
    u32 m_uEndQuery = 0;
    f64 m_fElapsed = 0.0;
    bool m_bResolved = true;

private:
    void Resolve();

    qCTString<qChar> m_sName;
};
