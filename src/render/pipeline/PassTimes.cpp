/*
 * Charges elapsed time to layers through one running mark: each End call adds the time since the
 * mark to an entry and moves the mark on, so consecutive layers need no new Begin. A Begin call
 * must come first, since it sets the mark and, if none is open, the logging period. Totals gather
 * per layer across frames until EndFrame logs and clears them.
 */
#include "render/pipeline/PassTimes.h"

#include "app/CommandLine.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "platform/Clock.h"
#include "render/RenderModule.h"
#include "render/pipeline/RenderLayer.h"

namespace
{
// -1: not read yet.
int s_iEnabled = -1;

void Drain(qIRenderModule* module)
{
    if (module)
        module->Finish();
}
} // namespace

bool qCPassTimes::IsEnabled()
{
    if (s_iEnabled < 0)
        s_iEnabled = GetCommandLineBool(qSApplicationArgs::GetInstance(), "-passtimes", false) ? 1 : 0;
    return s_iEnabled == 1;
}

void qCPassTimes::SetEnabled(bool on)
{
    // Set before the first IsEnabled call, this keeps the command line from being read at all.
    s_iEnabled = on ? 1 : 0;
}

void qCPassTimes::BeginPreparation(qIRenderModule* module)
{
    BeginLayers(module);
}

void qCPassTimes::EndPreparation(qIRenderModule* module)
{
    Drain(module);
    const u64 now = GetMonotonicNanoseconds();
    // The null layer is the preparation's own key, so its time adds up in one entry across frames.
    Add(nullptr, "(preparation)"_qs, now - m_uMark);
    m_uMark = now;
}

void qCPassTimes::BeginLayers(qIRenderModule* module)
{
    Drain(module);
    m_uMark = GetMonotonicNanoseconds();
    if (m_uPeriodStart == 0)
        m_uPeriodStart = m_uMark;
}

void qCPassTimes::EndLayer(const qIRenderLayer& layer, qIRenderModule* module)
{
    Drain(module);
    const u64 now = GetMonotonicNanoseconds();
    Add(&layer, layer.GetName(), now - m_uMark);
    m_uMark = now;
}

void qCPassTimes::Add(const qIRenderLayer* layer, const qCTStringRef<>& name, u64 nanoseconds)
{
    // By layer: several layers may share a name (or have none).
    for (SEntry& entry : m_vEntries)
        if (entry.m_pLayer == layer)
        {
            entry.m_uNanoseconds += nanoseconds;
            return;
        }
    SEntry& entry = m_vEntries.emplace_back();
    entry.m_pLayer = layer;
    entry.m_sName = name.IsEmpty() ? "(unnamed)"_qs : name;
    entry.m_uNanoseconds = nanoseconds;
}

void qCPassTimes::EndFrame(const char* owner)
{
    ++m_uFrames;
    const u64 now = GetMonotonicNanoseconds();
    // A zero start means no Begin call since the last reset, so there is no period to measure.
    if (m_uPeriodStart == 0 || now - m_uPeriodStart < kLogIntervalNs)
        return;
    qCTString<> line;
    Format(owner, f64(now - m_uPeriodStart) * 1e-9, line);
    qLogInfo("%s", line.CStr());
    Reset();
}

void qCPassTimes::Format(const char* owner, f64 seconds, qCTString<>& out) const
{
    const f64 frames = m_uFrames ? f64(m_uFrames) : 1.0;
    u64 total = 0;
    for (const SEntry& entry : m_vEntries)
        total += entry.m_uNanoseconds;
    out.AppendFormat("%s: pass times over %u frames in %.1f s, %.2f ms a frame timed:", owner, m_uFrames, seconds,
                     f64(total) * 1e-6 / frames);
    // Shares are of the timed total, not of the period: 50,000,000 ns over 10 frames, out of
    // 200,000,000, prints 5.00 ms (25 %).
    for (const SEntry& entry : m_vEntries)
        out.AppendFormat(" %s %.2f ms (%.0f %%),", entry.m_sName.CStr(), f64(entry.m_uNanoseconds) * 1e-6 / frames,
                         total ? 100.0 * f64(entry.m_uNanoseconds) / f64(total) : 0.0);
    // Drops the last entry's comma; without entries the heading's colon must stay.
    if (!m_vEntries.empty())
        out.TruncateBy(1);
}

void qCPassTimes::Reset()
{
    m_vEntries.clear();
    m_uFrames = 0;
    m_uPeriodStart = 0;
}
