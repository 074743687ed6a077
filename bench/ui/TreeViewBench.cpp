// Tree views of 10,000 and 100,000 items (folders of 100 rows) on a 1024 x 768 desktop: per
// iteration one typed character filters the whole tree ("7": a flat list of the matching rows)
// and the visible rows are drawn (rectangles counted, not drawn); the filter is cleared untimed, and
// the caches are then filled with other data, as a frame drawn between two typed characters
// would: both trees are filtered from memory, not the smaller one from the caches.
#include "UiBenchSupport.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UITreeView.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void BM_TreeViewFilterAndDraw(benchmark::State& state)
{
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Bench");
    desktop->SetSize(1024, 768);
    manager.Init();
    auto* view = new qCUITreeView();
    desktop->AddChild(view);
    view->SetAutoWidth(false);
    view->SetAutoHeight(false);
    view->SetSize(1024, 768);
    view->SetState(qCUIWindow::State_LayoutSuspended, true);
    const i64 count = state.range(0);
    qCUITreeViewItem* folder = nullptr;
    for (i64 n = 0; n < count; ++n)
    {
        if (n % 100 == 0)
            folder = view->CreateChildItem(nullptr, qCTString<>::FromFormat("Folder %lld", static_cast<long long>(n / 100)), true);
        qCUITreeViewItem* row = view->CreateChildItem(folder, qCTString<>::FromFormat("Item %lld", static_cast<long long>(n)), false);
        row->m_cBackground = {0.2f, 0.2f, 0.2f, 1.0f};
    }
    view->SetState(qCUIWindow::State_LayoutSuspended, false);
    view->UpdateContent();
    CountingDrawer drawer;
    u64 drawn = 0;
    std::vector<u64> other(size_t(64) << 17);
    u64 sum = 0;
    for (auto _ : state)
    {
        view->SetFilter("7");
        drawer.rects = 0;
        desktop->RenderRootWith(drawer, nullptr);
        drawn = drawer.rects;
        benchmark::DoNotOptimize(drawn);
        state.PauseTiming();
        view->SetFilter("");
        for (u64& word : other)
            sum += ++word;
        benchmark::DoNotOptimize(sum);
        state.ResumeTiming();
    }
    state.counters["rects"] = f64(drawn);
    state.counters["item_bytes"] = f64(sizeof(qCUITreeViewItem));
}
} // namespace

BENCHMARK(BM_TreeViewFilterAndDraw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
