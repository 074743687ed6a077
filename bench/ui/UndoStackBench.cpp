// The editor's undo stack with its default limits: pushing n plain actions, each its own step (the
// history stays at 20 steps), and n merging actions, each absorbing the one below it (a drag). Both
// must grow linearly: 1,000,000 pushes take about ten times 100,000.
#include "ui/editor/UndoStack.h"

#include <benchmark/benchmark.h>

namespace
{
struct BenchAction : qIUndoAction
{
    explicit BenchAction(u32* value, bool merges) : m_pValue(value), m_bMerges(merges) {}
    const qCTString<>& GetClassName() const override
    {
        static const qCTString<> name("BenchAction");
        return name;
    }
    bool Do() override
    {
        ++*m_pValue;
        return true;
    }
    void Undo() override { --*m_pValue; }
    bool MergeWith(qIUndoAction* previous) override { return m_bMerges && dynamic_cast<BenchAction*>(previous); }
    u32* m_pValue;
    bool m_bMerges;
};

void BM_UndoStackPlainSteps(benchmark::State& state)
{
    const u32 count = u32(state.range(0));
    for (auto _ : state)
    {
        u32 value = 0;
        qCUndoStack stack;
        for (u32 i = 0; i < count; ++i)
            stack.PushStep(new BenchAction(&value, false));
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(stack.GetCount());
    }
    state.SetItemsProcessed(i64(state.iterations()) * count);
}
BENCHMARK(BM_UndoStackPlainSteps)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_UndoStackMerging(benchmark::State& state)
{
    const u32 count = u32(state.range(0));
    for (auto _ : state)
    {
        u32 value = 0;
        qCUndoStack stack;
        for (u32 i = 0; i < count; ++i)
            stack.Push(new BenchAction(&value, true));
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(stack.GetCount());
    }
    state.SetItemsProcessed(i64(state.iterations()) * count);
}
BENCHMARK(BM_UndoStackMerging)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
} // namespace
