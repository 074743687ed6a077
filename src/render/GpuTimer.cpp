/*
 * Forwards begin, end, resolve and release of a GPU timer to the render module, and does nothing
 * when there is none. Reading a time first resolves the timer, unless m_bResolved is already set,
 * then takes its own figure or sums its children.
 */
#include "render/GpuTimer.h"

#include "render/RenderModule.h"

namespace
{
qIRenderModule* Module()
{
    return qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
}
} // namespace

qCGpuTimer::qCGpuTimer(const qCTStringRef<qChar>& name, qCGpuTimer* parent) : m_sName(name)
{
    if (parent)
        parent->LinkChild(this);
}

// The node part unlinks the timer from its parent and its children.
qCGpuTimer::~qCGpuTimer()
{
    // Runs before the base destructors, so the timer is still linked into its tree during this
    // call.
    if (qIRenderModule* module = Module())
        module->ReleaseGpuTimer(*this);
}

void qCGpuTimer::Begin()
{
    if (qIRenderModule* module = Module())
        module->BeginGpuTimer(*this);
}

void qCGpuTimer::End()
{
    if (qIRenderModule* module = Module())
        module->EndGpuTimer(*this);
}

void qCGpuTimer::Resolve()
{
    if (m_bResolved)
        return;
    if (qIRenderModule* module = Module())
        module->ResolveGpuTimer(*this);
}

f64 qCGpuTimer::GetOwnElapsed()
{
    Resolve();
    return m_fElapsed;
}

f64 qCGpuTimer::GetElapsed()
{
    Resolve();
    if (m_fElapsed != 0.0)
        return m_fElapsed;
    // With an own figure of 0 and children reading 120 and 80, the answer is 200.
    f64 sum = 0.0;
    for (qCGpuTimer* child : GetChildren())
        sum += child->GetElapsed();
    return sum;
}

void qCGpuTimer::AppendPath(qCTString<qChar>& out) const
{
    if (GetParent())
    {
        // The recursion writes the root's name first; out is appended to, never cleared.
        GetParent()->AppendPath(out);
        out.AppendCStr(" > ");
    }
    out.Append(m_sName);
}

void qCGpuTimer::ResetMeasurements()
{
    m_uStartTime = m_uEndTime = 0;
    m_uStartQuery = m_uEndQuery = 0;
    m_fElapsed = 0.0;
    // Lets the next read ask the module again.
    m_bResolved = false;
    for (qCGpuTimer* child : GetChildren())
        child->ResetMeasurements();
}
