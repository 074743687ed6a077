// The track editor's key view with 1,000 and 10,000 keys on one float track, one key selected and
// dragged back and forth each frame: the drag step, then the view drawn (rectangles counted).
#include "cinematics/SequencerTrack.h"
#include "cinematics/TrackEditor.h"
#include "meta/MetaTestSupport.h"
#include "ui/cine/TrackEditorWnd.h"
#include "ui/toolkit/UIDrawer.h"

#include <benchmark/benchmark.h>

namespace
{
struct KeyCountingDrawer : qCUiDrawer
{
    u64 rects = 0;
    void UiFillRect(const qSUIRect&, const qCColor&) override { ++rects; }
    void UiOutlineRect(const qSUIRect&, f32, const qCColor&) override { ++rects; }
    void ApplyClip() override {}
    void ApplyTransform() override {}
};

// A document of one float track with keys on every other frame (so that a dragged key always
// finds room), open in a track editor window.
struct SKeyViewSetup
{
    explicit SKeyViewSetup(i32 count)
    {
        EnsureMetaStarted();
        document.m_fEndTime = f32(count * 2) / 60.0f;
        track = static_cast<qCSequencerTrackDefault*>(document.AddDefaultTrack());
        for (i32 i = 1; i <= count; ++i)
            track->SetKey(i * 2, f32(i % 7));
        track->RemoveKey(0);
        window = new qCTrackEditorWnd();
        window->SetSize(1400, 400);
        window->Build(&document);
    }
    ~SKeyViewSetup() { delete window; }
    SKeyViewSetup(const SKeyViewSetup&) = delete;
    SKeyViewSetup& operator=(const SKeyViewSetup&) = delete;

    qCTrackEditor document;
    qCSequencerTrackDefault* track = nullptr;
    qCTrackEditorWnd* window = nullptr;
};

void BM_KeyViewDragAndDraw(benchmark::State& state)
{
    const i32 count = i32(state.range(0));
    SKeyViewSetup setup(count);
    qCSequencerTrackDefault* track = setup.track;
    qCTrackEditorWnd* window = setup.window;
    qCKeyframeEditionWnd* view = window->m_pKeyView;
    view->m_oView.m_fScale = 3000.0f; // 50 pixels a frame: each key its own marker, 60 pixels one frame of drag
    qCSequencerKeyframe* dragged = track->GetKeyAt(2);
    window->ToggleSelected(dragged);
    view->m_bDraggingKeys = true;
    KeyCountingDrawer drawer;
    i32 x = 0;
    bool right = true;
    for (auto _ : state)
    {
        // One frame to the right, then back.
        x += right ? 60 : -60;
        right = !right;
        qSUIMouseEvent event;
        event.m_iX = x;
        event.m_oState.m_aButtons[qSUIMouseState::Left].m_uHeld = 1;
        view->OnMouseEvent(event);
        drawer.rects = 0;
        view->DrawContent(drawer);
        benchmark::DoNotOptimize(drawer.rects);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_KeyViewDragAndDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
// The same document drawn without a drag: the markers alone.
void BM_KeyViewDraw(benchmark::State& state)
{
    const i32 count = i32(state.range(0));
    SKeyViewSetup setup(count);
    KeyCountingDrawer drawer;
    for (auto _ : state)
    {
        drawer.rects = 0;
        setup.window->m_pKeyView->DrawContent(drawer);
        benchmark::DoNotOptimize(drawer.rects);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_KeyViewDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
