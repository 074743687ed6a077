// Tool UI costs over trees of 1,000 and 10,000 windows: one mouse dispatch plus one layout pass,
// and one walk of the tree through the drawer (rectangles counted, not drawn), per iteration.
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

#include <benchmark/benchmark.h>

namespace
{
struct CountingDrawer : qCUiDrawer
{
    u64 rects = 0;
    void UiFillRect(const qSUIRect&, const qCColor&) override { ++rects; }
    void UiOutlineRect(const qSUIRect&, f32, const qCColor&) override { ++rects; }
    void ApplyClip() override {}
    void ApplyTransform() override {}
};

// Panels of 10 framed windows in rows under the desktop.
void Build(qCUIDesktop* desktop, i64 count)
{
    for (i64 made = 0; made < count;)
    {
        qCUIWindow* panel = desktop->AddWindow();
        panel->SetLayouter(&qCUILayouterHorzMini::Instance(1));
        panel->SetPosition(i32(made % 700), i32((made / 10) % 500));
        panel->SetSize(300, 30);
        ++made;
        for (int i = 0; i < 9 && made < count; ++i, ++made)
        {
            qCUIWindow* w = panel->AddWindow();
            w->SetSize(20, 20);
            w->m_iFrameStyle = 3;
        }
    }
}

struct BenchTree
{
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;
    explicit BenchTree(i64 count)
    {
        desktop = manager.CreateDesktop(nullptr, "Bench");
        desktop->SetSize(1024, 768);
        manager.Init();
        Build(desktop, count);
    }
};

void BM_UiDispatchAndLayout(benchmark::State& state)
{
    BenchTree tree(state.range(0));
    qCUIManager& manager = tree.manager;
    qCUIDesktop* desktop = tree.desktop;
    i32 x = 0;
    for (auto _ : state)
    {
        x = (x + 7) % 1000;
        manager.SendCursor(desktop, x, x % 700, (x & 16) ? 1u : 0u);
        for (qCUIWindow* panel = desktop->GetFirstChild(); panel; panel = panel->GetNext())
            panel->Layout(true);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiDispatchAndLayout)->Arg(1000)->Arg(10000);

void BM_UiRenderWalk(benchmark::State& state)
{
    BenchTree tree(state.range(0));
    qCUIDesktop* desktop = tree.desktop;
    CountingDrawer drawer;
    for (auto _ : state)
    {
        desktop->RenderRootWith(drawer, nullptr);
        benchmark::DoNotOptimize(drawer.rects);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiRenderWalk)->Arg(5000);
} // namespace
