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

// Pushes count actions per run: each its own step, or merging into one.
void PushActions(benchmark::State& state, bool merging)
{
    const u32 count = u32(state.range(0));
    for (auto _ : state)
    {
        u32 value = 0;
        qCUndoStack stack;
        for (u32 i = 0; i < count; ++i)
        {
            auto* action = new BenchAction(&value, merging);
            if (merging)
                stack.Push(action);
            else
                stack.PushStep(action);
        }
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(stack.GetCount());
    }
    state.SetItemsProcessed(i64(state.iterations()) * count);
}

void BM_UndoStackPlainSteps(benchmark::State& state)
{
    PushActions(state, false);
}
BENCHMARK(BM_UndoStackPlainSteps)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_UndoStackMerging(benchmark::State& state)
{
    PushActions(state, true);
}
BENCHMARK(BM_UndoStackMerging)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
} // namespace
