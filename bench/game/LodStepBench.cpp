// One LOD step over 10,000 entity LOD components queued at one level of a category: the budgeted
// slice (spread 1: every component, spread 8: an eighth) re-evaluated by a distance computer with
// a fixed reference, each component going back to the tail of its queue. Reported per component
// visited.
#include "game/core/TkEntityCpntLod.h"
#include "game/core/TkLod.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr u32 kComponents = 10000;

// The camera computer's test without an entity: every component is at the origin.
class CFixedComputer : public qITkLodComputer
{
public:
    explicit CFixedComputer(qCTkLODSettings& level) : m_rLevel(level) {}
    void ComputeLevel(qCTkEntityCpntLod& cpnt) override
    {
        benchmark::DoNotOptimize(IsWithin(m_rLevel, cpnt));
        m_rLevel.m_oQueue.Append(&cpnt);
    }
    bool IsWithin(const qCTkLODSettings& level, const qCTkEntityCpntLod&) const override
    {
        return m_v3Reference.IsNear(qCVec3(0.0f, 0.0f, 0.0f), level.GetDistance());
    }
    qIMetaClass* GetMetaClass() const override { return qITkLodComputer::GetStaticMetaClass(); }

    qCTkLODSettings& m_rLevel;
};

void LodStep(benchmark::State& state)
{
    qCTkLODSettings level;
    level.m_oDistance.SetAll(20.0f);
    level.m_uSpreadSteps = u32(state.range(0));
    std::vector<qCTkEntityCpntLod> cpnts(kComponents);
    for (qCTkEntityCpntLod& cpnt : cpnts)
        level.m_oQueue.Append(&cpnt);
    CFixedComputer computer(level);
    computer.SetReference(qCVec3(12.0f, 3.0f, -8.0f));
    const u32 perStep = kComponents / level.m_uSpreadSteps + (level.m_uSpreadSteps > 1 ? 1 : 0);
    for (auto _ : state)
        level.ProcessQueue(computer, false);
    state.SetItemsProcessed(i64(state.iterations()) * i64(perStep));
    level.m_oQueue.UnlinkAll();
}
BENCHMARK(LodStep)->Arg(1)->Arg(8);
} // namespace
