// Tool UI costs over trees of 1,000 and 10,000 windows: one mouse dispatch plus one layout pass,
// and one walk of the tree through the drawer (rectangles counted, not drawn), per iteration; 5,000
// windows rendered into a render command buffer as the engine renders a desktop; and
// 2,000 labels of 20 characters measured, laid out and recorded into glyph quads per frame.
#include "UiBenchSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderCommand.h"
#include "render/RenderModuleTestSupport.h"
#include "render/TextLayout.h"
#include "ui/toolkit/GlyphQuadDrawer.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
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

// Panels of 10 framed windows (the panel and 9 children in a row), every one on the desktop and
// drawn: a fill and an outline each, as the peer draws its rectangles.
void BuildFramed(qCUIDesktop* desktop, i64 count)
{
    for (i64 made = 0, panels = 0; made < count; ++panels)
    {
        qCUIWindow* panel = desktop->AddWindow();
        panel->SetPosition(i32(panels % 4) * 250, i32((panels / 4) * 6 % 730));
        panel->SetSize(212, 28);
        panel->m_iFrameStyle = 3;
        ++made;
        for (int i = 0; i < 9 && made < count; ++i, ++made)
        {
            qCUIWindow* w = panel->AddWindow();
            w->SetPosition(2 + i * 23, 2);
            w->SetSize(20, 20);
            w->m_iFrameStyle = 3;
        }
    }
}

struct BenchTree
{
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;
    explicit BenchTree(i64 count, void (*build)(qCUIDesktop*, i64) = &Build)
    {
        desktop = manager.CreateDesktop(nullptr, "Bench");
        desktop->SetSize(1024, 768);
        manager.Init();
        build(desktop, count);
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
    state.counters["rects/frame"] = f64(drawer.rects) / f64(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiRenderWalk)->Arg(5000);

// The engine's path: 5,000 framed windows rendered into a render command buffer (fills, outline
// lines, clips), the buffer emptied each frame, with a render module whose white texture is on the
// "GPU".
void BM_UiRenderRecorded(benchmark::State& state)
{
    EnsureMetaStarted();
    qCRecordingRenderModuleScope module;
    module->CreateDefaultResources();
    {
        BenchTree tree(state.range(0), &BuildFramed);
        CountingDrawer counter;
        tree.desktop->RenderRootWith(counter, nullptr);
        if (counter.rects != 2 * u64(state.range(0)))
        {
            state.SkipWithError("not every window draws its frame");
            return;
        }
        qCRenderCommandBuffer commands;
        u64 recorded = 0;
        for (auto _ : state)
        {
            commands.Reset();
            tree.desktop->RenderRoot(nullptr, nullptr, &commands);
            recorded += commands.GetCount();
        }
        state.counters["commands/frame"] = f64(recorded) / f64(state.iterations());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiRenderRecorded)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Each frame every label gets its other 20-character text (measured again), the desktop is laid
// out and drawn into quads.
void BM_UiLabels(benchmark::State& state)
{
    static qCFont* s_pFont = [] {
        auto* font = new qCFont();
        MakeGlyphTableFont(*font, 128, 7.0f, [](u32) { return 8.0f; });
        return font;
    }();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Bench");
    desktop->SetSize(1920, 1080);
    manager.Init();
    desktop->SetFont(qCFontPtr(s_pFont));
    const i64 count = state.range(0);
    std::vector<qCUILabel*> labels;
    qCTString<> texts[2][2000];
    for (i64 i = 0; i < count && i < 2000; ++i)
    {
        char a[32], b[32];
        std::snprintf(a, sizeof(a), "Label %04d of 2000 A", int(i));
        std::snprintf(b, sizeof(b), "Label %04d of 2000 B", int(i));
        texts[0][i] = qCTString<>(a);
        texts[1][i] = qCTString<>(b);
        qCUILabel* label = desktop->AddLabel(texts[0][i]);
        label->SetPosition(i32(i % 10) * 190, i32(i / 10) * 5);
        labels.push_back(label);
    }
    qCGlyphQuadDrawer drawer;
    u32 frame = 0;
    u64 quads = 0;
    for (auto _ : state)
    {
        frame ^= 1;
        for (size_t i = 0; i < labels.size(); ++i)
            labels[i]->SetText(texts[frame][i]);
        desktop->Layout(true);
        drawer.m_uCount = 0;
        desktop->RenderRootWith(drawer, nullptr);
        quads += drawer.m_uCount;
        benchmark::DoNotOptimize(drawer.m_vQuads.GetData());
    }
    state.counters["quads/frame"] = f64(quads) / f64(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
    desktop->SetFont(qCFontPtr());
}
BENCHMARK(BM_UiLabels)->Arg(2000)->Unit(benchmark::kMicrosecond);
} // namespace
