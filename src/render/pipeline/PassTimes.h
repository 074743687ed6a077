// Developer figures of where a frame goes: with the switch "-passtimes" every layer a pipeline
// runs is timed to completion (the GPU's queue drained before and after it) and each pipeline logs
// the mean time of its layers every five seconds. The waits keep the CPU and the GPU from
// overlapping, so a timed run shows the share of each layer, not the program's frame rate.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

#include <vector>

class qIRenderLayer;
class qIRenderModule;

class qCPassTimes
{
public:
    // Nanoseconds between two logs.
    static constexpr u64 kLogIntervalNs = 5'000'000'000ull;

    // The switch, read once from the program's arguments; SetEnabled overrides it (tests).
    static bool IsEnabled();
    static void SetEnabled(bool on);

    // Drains the queue and starts the clock of the frame's preparation (culling and set-up).
    void BeginPreparation(qIRenderModule* module);
    void EndPreparation(qIRenderModule* module);
    // Drains the queue and starts the clock of a run of layers.
    void BeginLayers(qIRenderModule* module);
    // Drains the queue and adds the time since the last mark to layer.
    void EndLayer(const qIRenderLayer& layer, qIRenderModule* module);
    // Counts a frame; every kLogIntervalNs logs the means under owner's name and starts over.
    void EndFrame(const char* owner);
    // The log line EndFrame writes, from the figures gathered so far over seconds.
    void Format(const char* owner, f64 seconds, qCTString<>& out) const;

    struct SEntry
    {
        const qIRenderLayer* m_pLayer = nullptr; // null: the preparation
        qCTString<> m_sName;
        u64 m_uNanoseconds = 0;
    };
    // Called by the Begin and End operations with the measured time; tests feed it directly.
    void Add(const qIRenderLayer* layer, const qCTStringRef<>& name, u64 nanoseconds);
    void AddFrame() { ++m_uFrames; }
    const std::vector<SEntry>& GetEntries() const { return m_vEntries; }
    void Reset();

private:
    std::vector<SEntry> m_vEntries;
    u64 m_uMark = 0;
    u64 m_uPeriodStart = 0;
    u32 m_uFrames = 0;
};
