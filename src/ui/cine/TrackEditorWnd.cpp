/*
 * Runs the track editor window: a tree of tracks with value fields and key buttons beside it, a
 * command bar, and a key view and a curve view of which one is shown at a time. Build makes the
 * parts once and ties them to a document; DetachDocument cuts each link to it. Tracks and keys
 * share one selection list, which the tree, the views and the commands read. Desktop updates drive
 * playback and notice opened or closed tree items, after which the rows are rebuilt. Rows follow
 * the tree, so the tree must be rebuilt before them.
 */
#include "ui/cine/TrackEditorWnd.h"

#include "cinematics/EntityCpntTrackSequencer.h"
#include "cinematics/SequencerTrack.h"
#include "cinematics/SequencerTrackVec3.h"
#include "cinematics/TrackEditor.h"
#include "kernel/color/ColorConvert.h"
#include "kernel/system/Log.h"
#include "render/TextLayout.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UISplitterWindow.h"
#include "ui/toolkit/UITreeView.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <string>

// Windows are never copied: their meta copy refuses.
Q_META_CLASS_REGISTER(qCTrackEditorWnd, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCKeyframeEditionWnd, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTrackCurvesEditionWnd, qCUIWindow, MetaClassOption_NoCopy, nullptr)

i32 qSTrackView::PixelToFrame(i32 pixel) const
{
    // Goes through time, so pixels and times are turned into frames by the same rule.
    return SequencerTimeToFrame(m_uFramerate, PixelToTime(pixel));
}

i32 qSTrackView::TimeToFrame(f32 time) const
{
    return SequencerTimeToFrame(m_uFramerate, time);
}

// Frames between ruler labels; the larger p is, the closer the labels. 100 gives 50, 300 gives 5,
// and 1400 or more gives 1. The tests rely on their rising order.
i32 qSTrackView::DiscreteRulerStep(f32 p)
{
    if (p < 3.0f)
        return 5000;
    if (p < 5.0f)
        return 1000;
    if (p < 20.0f)
        return 500;
    if (p < 50.0f)
        return 100;
    if (p < 150.0f)
        return 50;
    if (p < 300.0f)
        return 10;
    if (p < 1400.0f)
        return 5;
    return 1;
}

// Seconds between labels. The large values are tested first, then the small ones upwards, and what
// is left, 20 up to and including 150, gets one second. So 3 gives 10 s, 150 gives 1 s and 300
// gives 0.1 s.
f32 qSTrackView::ContinuousRulerStep(f32 p)
{
    if (p >= 4000.0f)
        return 0.01f;
    if (p >= 300.0f)
        return 0.1f;
    if (p > 150.0f)
        return 0.5f;
    if (p < 2.0f)
        return 30.0f;
    if (p < 5.0f)
        return 10.0f;
    if (p < 10.0f)
        return 5.0f;
    if (p < 20.0f)
        return 2.0f;
    return 1.0f;
}

// Where labelling starts. A start of 12.37 with step 0.1 gives 12 + trunc(3.7) * 0.1 = 12.3, just
// before the view's edge. Steps of a second or more start at the whole second, here 12.
f32 qSTrackView::FirstContinuousLabel(f32 step) const
{
    const f32 whole = std::trunc(m_fViewStart);
    if (step >= 1.0f)
        return whole;
    return whole + std::trunc((m_fViewStart - whole) / step) * step;
}

// Rounds to the step's precision before printing, so float error from adding steps does not show:
// 0.30000001 prints as "0.3s". %g drops trailing zeros, so 2.0 prints as "2s". Whole-second steps
// cut off the fraction.
qCTString<> qSTrackView::ContinuousLabel(f32 time, f32 step)
{
    if (step < 0.1f)
        return qCTString<>::FromFormat("%gs", double(std::floor(time * 100.0f + 0.5f) / 100.0f));
    if (step < 1.0f)
        return qCTString<>::FromFormat("%gs", double(std::floor(time * 10.0f + 0.5f) / 10.0f));
    return qCTString<>::FromFormat("%ds", i32(time));
}

// Uses only the sign of the wheel: 3 notches in one event zoom as far as 1. A wheel of 0 still
// clamps. The curve view uses it for its value axis as well.
f32 qSTrackView::ZoomByWheel(f32 zoom, i32 wheel)
{
    if (wheel < 0)
        zoom /= kZoomStep;
    else if (wheel > 0)
        zoom *= kZoomStep;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

// Returns whether the scale changed, which it does not at a zoom limit.
bool qSTrackView::ZoomAt(i32 wheel, i32 x)
{
    if (wheel == 0)
        return false;
    const f32 old = m_fScale;
    m_fScale = ZoomByWheel(old, wheel);
    // The time under the pointer stays where it is.
    m_fViewStart += f32(x) / old - f32(x) / m_fScale;
    return m_fScale != old;
}

// Inside the ruler's height a press at any x takes the cursor. Below it, only a press on the
// cursor's picture does: with a width of 16, x may be at most 7 pixels away.
bool qSTrackView::IsCursorGrab(i32 x, i32 y, i32 viewY, i32 rulerHeight, i32 pictureWidth, i32 pictureHeight,
                               i32 cursorX) const
{
    if (y <= viewY)
        return false;
    if (y < rulerHeight)
        return true;
    return y < viewY + pictureHeight && std::abs(x - cursorX) < pictureWidth / 2;
}

// Begins a cursor drag and returns the time of the frame under the press, which becomes the
// cursor's time if the caller sets it. The stored x is the base for DragCursor.
f32 qSTrackView::StartCursorDrag(i32 x, i32 y)
{
    m_bDraggingCursor = true;
    m_iLastX = x;
    m_iLastY = y;
    return PixelToFrameTime(x);
}

// Moves time by whole frames. At 0.04 s per frame and scale 100, 3 pixels are 0.03 s and change
// nothing; m_iLastX stays, so small moves add up. 10 pixels are 2.5 frames and add 0.08 s.
bool qSTrackView::DragCursor(i32 x, f32& time)
{
    const f32 spf = GetSecondsPerFrame();
    const f32 moved = f32(x - m_iLastX) / m_fScale;
    // Written as a negated comparison, so a NaN also counts as no move. The test on spf guards the
    // division below.
    if (!(std::fabs(moved) > spf) || spf <= 0.0f)
        return false;
    m_iLastX = x;
    time += std::trunc(moved / spf) * spf;
    return true;
}

// Same measure as DragCursor but const: m_iLastX stays, so a caller that applies the frames has to
// move it on itself. Part frames are cut towards zero in both directions.
i32 qSTrackView::KeyDragFrames(i32 x) const
{
    const f32 spf = GetSecondsPerFrame();
    const f32 moved = f32(x - m_iLastX) / m_fScale;
    if (!(std::fabs(moved) > spf) || spf <= 0.0f)
        return 0;
    return SequencerTimeToFrame(m_uFramerate, std::trunc(moved / spf) * spf);
}

// Returns the pan in seconds: 50 pixels at scale 100 are 0.5. Both stored positions advance at
// each call, so the next result counts from here; dy may be null when the vertical move is not
// wanted.
f32 qSTrackView::PanBy(i32 x, i32 y, i32* dy)
{
    const i32 dx = x - m_iPanX;
    if (dy)
        *dy = y - m_iPanY;
    m_iPanX = x;
    m_iPanY = y;
    return f32(dx) / m_fScale;
}

namespace
{
// Derived classes match too. A missing class on either side is no match.
bool IsKind(const qSTrackEditorSelection& entry, const qIMetaClass* kind)
{
    return entry.m_pClass && kind && entry.m_pClass->IsKindOf(kind);
}
} // namespace

// The selection mixes tracks and keys. The class stored in the entry is what makes the static_cast
// valid, so an entry's class and object must always belong together.
qCTVector<qCSequencerTrack*> qCTrackEditorWnd::GetSelectedTracks() const
{
    qCTVector<qCSequencerTrack*> out;
    for (const qSTrackEditorSelection& entry : m_vSelection)
        if (IsKind(entry, qCSequencerTrack::s_pMetaClass))
            out.Append(static_cast<qCSequencerTrack*>(entry.m_pObject));
    return out;
}

qCTVector<qCSequencerKeyframeDefault*> qCTrackEditorWnd::GetSelectedFloatKeys() const
{
    qCTVector<qCSequencerKeyframeDefault*> out;
    for (const qSTrackEditorSelection& entry : m_vSelection)
        if (IsKind(entry, qCSequencerKeyframeDefault::s_pMetaClass))
            out.Append(static_cast<qCSequencerKeyframeDefault*>(entry.m_pObject));
    return out;
}

// Walks backwards so that a removal does not shift entries still to be tested. It reads the stored
// class and not the object, so it works on entries whose object is already gone. The keys' own
// m_bSelected flags are not touched.
void qCTrackEditorWnd::DeselectKind(const qIMetaClass* kind)
{
    for (u32 i = m_vSelection.GetCount(); i-- > 0;)
        if (IsKind(m_vSelection[i], kind))
            m_vSelection.RemoveAt(i);
}

void qCTrackEditorWnd::DeselectKeys()
{
    DeselectKind(qCSequencerKeyframe::s_pMetaClass);
}

void qCTrackEditorWnd::DeselectTracks()
{
    DeselectKind(qCSequencerTrack::s_pMetaClass);
}

bool qCTrackEditorWnd::Deselect(const qSTrackEditorSelection& entry)
{
    u32 index = 0;
    if (!m_vSelection.IndexOf(entry, index))
        return false;
    m_vSelection.RemoveAt(index);
    return true;
}

bool qCTrackEditorWnd::IsSelected(const qSTrackEditorSelection& entry) const
{
    return m_vSelection.Contains(entry);
}

// Deselect doubles as the test: false means the entry was not there, so it is added.
void qCTrackEditorWnd::ToggleSelected(qISerializable* object)
{
    if (!object)
        return;
    const qSTrackEditorSelection entry{object, object->GetMetaClass(), {0, 0}};
    if (!Deselect(entry))
        Select(entry);
}

// Compares the pointer alone, whatever class or position the entry carries.
bool qCTrackEditorWnd::IsObjectSelected(const qISerializable* object) const
{
    for (const qSTrackEditorSelection& entry : m_vSelection)
        if (entry.m_pObject == object)
            return true;
    return false;
}

// Each entry's class must be, or derive from, the class of the entry after it. An empty or single
// selection is uniform.
bool qCTrackEditorWnd::IsSelectionUniform() const
{
    for (u32 i = 1; i < m_vSelection.GetCount(); ++i)
        if (!IsKind(m_vSelection[i - 1], m_vSelection[i].m_pClass))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Building, rows and commands

qCTrackEditorWnd::~qCTrackEditorWnd()
{
    // Done while the tree, fields and views still exist, since it writes to them; the base class
    // destroys the children later.
    DetachDocument();
    m_oCommandBar.Clear();
    m_pCommandBarWnd = nullptr;
    // The view shown goes with the children (and forgets itself here); the other one is ours alone.
    if (m_pKeyView && !m_pKeyView->GetParent())
        delete m_pKeyView;
    if (m_pCurveView && !m_pCurveView->GetParent())
        delete m_pCurveView;
    // The shown one is deleted after this window has become a plain window.
    if (m_pKeyView)
        m_pKeyView->Connect(nullptr, nullptr);
    // Deleting a view cleared its member, so just the one still parented gets here. With its owner
    // null, its destructor will not write to this window.
    if (m_pCurveView)
        m_pCurveView->Connect(nullptr, nullptr);
}

namespace
{
void UnlinkItems(const qCTVector<qCSequencerTrack*>& tracks)
{
    for (qCSequencerTrack* track : tracks)
    {
        track->m_pTreeItem = nullptr;
        UnlinkItems(track->m_vpChildren);
    }
}
} // namespace

// Has to run while m_pDocument is still set, and before the tree is cleared.
void qCTrackEditorWnd::UnlinkTreeItems()
{
    // The tracks outlive the tree's items: no link may outlive them.
    if (m_pDocument)
        UnlinkItems(m_pDocument->m_vTracks);
}

// Drops every pointer into the document but leaves the widgets standing. It may be called again,
// or with no document, as when the destructor follows CloseForDocument. The steps that need the
// document come before m_pDocument is cleared.
void qCTrackEditorWnd::DetachDocument()
{
    ConnectUpdates(nullptr);
    if (m_pDocument)
    {
        UnlinkTreeItems();
        m_pDocument->RemoveTimeListeners(this);
        // Another window may have taken the document over meanwhile; its link is left alone.
        if (m_pDocument->m_pWindow == this)
            m_pDocument->m_pWindow = nullptr;
    }
    m_pDocument = nullptr;
    if (m_pKeyView)
        m_pKeyView->Connect(this, nullptr);
    if (m_pCurveView)
        m_pCurveView->Connect(this, nullptr);
    m_vSelection.Clear();
    m_pHoveredTrack = nullptr;
    // Fields and buttons stay on screen without a track. Null is handled further on: GetValueText
    // gives an empty text, and the go-to-key methods return at once.
    for (qSValueEdit& pair : m_vValueEdits)
        pair.m_pTrack = nullptr;
    for (qCTVector<qSKeyButton>* buttons : {&m_vPrevKeyButtons, &m_vNextKeyButtons})
        for (qSKeyButton& pair : *buttons)
            pair.m_pTrack = nullptr;
    m_vRowRects.Clear();
}

// Updates stop first, so no playback step reaches a window that is closing. m_pPlayPause points at
// a command of the bar being cleared; UpdatePlayPauseIcon does nothing once it is null.
void qCTrackEditorWnd::OnClose()
{
    ConnectUpdates(nullptr);
    qCUIWindow::OnClose();
    m_oCommandBar.Clear();
    m_pCommandBarWnd = nullptr;
    m_pPlayPause = nullptr;
}

void qCTrackEditorWnd::FitView(qCUIWindow* view)
{
    if (!m_pViewContainer || !view)
        return;
    m_pViewContainer->AddChild(view);
    view->FillParent(true);
}

void qCTrackEditorWnd::PlaceViews()
{
    if (!m_pSplitter)
        return;
    // The splitter lays out its panes, whose listeners fit what they hold.
    m_pSplitter->FillParent(true);
    m_pSplitter->LayoutPanes();
    // Called directly as well, so the contents are fitted even if no pane's resize listener ran.
    FitPanes();
}

// Goes from the outside in: the inner splitter is laid out before the view container, which sits
// in one of its panes and takes its size from it.
void qCTrackEditorWnd::FitPanes()
{
    if (!m_pSplitter)
        return;
    if (m_pInnerSplitter)
    {
        m_pInnerSplitter->FillParent(true);
        m_pInnerSplitter->LayoutPanes();
    }
    FitViewContainer();
    if (m_pRowPanel && m_pRowPanel->GetParent())
    {
        // Fitted to the pane, then moved beside the tree: the pane cuts off what lies past its edge.
        const qCUIWindow& pane = *m_pRowPanel->GetParent();
        m_pRowPanel->SetSize(pane.m_iWidth - pane.m_iMarginLeft - pane.m_iMarginRight,
                             pane.m_iHeight - pane.m_iMarginTop - pane.m_iMarginBottom);
    }
    if (m_pCommandBarWnd)
    {
        // The bar stays at the start of the views' side, over the views, as wide as that side: at
        // the splitter's width its row would run past the pane's edge, cut off instead of wrapping.
        m_pCommandBarWnd->SetPosition(m_pSplitter->m_pFirst->m_iWidth, 0);
        // With a splitter of 1000 and a first pane of 300, the bar starts at 300 and is 700 wide.
        // The lower limit of 1 covers a first pane as wide as the splitter.
        m_pCommandBarWnd->SetWidth(std::max(1, m_pSplitter->m_iWidth - m_pSplitter->m_pFirst->m_iWidth));
    }
}

// The hidden view has no parent and is skipped; FitView sizes it when it is shown.
void qCTrackEditorWnd::FitViewContainer()
{
    if (!m_pViewContainer)
        return;
    m_pViewContainer->FillParent(true);
    for (qCUIWindow* view : {static_cast<qCUIWindow*>(m_pKeyView), static_cast<qCUIWindow*>(m_pCurveView)})
        if (view && view->GetParent() == m_pViewContainer)
            view->FillParent(true);
}

void qCTrackEditorWnd::OnPaneResized(const qSUIResizeEvent&)
{
    FitPanes();
}

// Fits the container alone. FitPanes would lay out the inner splitter again from inside that
// splitter's own resize event.
void qCTrackEditorWnd::OnViewPaneResized(const qSUIResizeEvent&)
{
    FitViewContainer();
}

namespace
{
// The document is going: the window forgets it, then closes unless it is closing already.
void CloseForDocument(qCTrackEditorWnd* window)
{
    window->DetachDocument();
    window->Close();
}

// Null while the window is not on a desktop, so callers have to test the result.
qCDelegateList<void(f32)>* DesktopUpdatesOf(qCTrackEditorWnd* window)
{
    qCUIDesktop* root = window->GetRoot();
    return root ? &root->m_vUpdates : nullptr;
}

void RefreshCurvesOf(qCTrackEditorWnd* window)
{
    if (window->m_pCurveView)
        window->m_pCurveView->UpdateGraph();
}

void CloseOwner(qCUIWindow* window)
{
    window->Close();
}
} // namespace

// Builds once: a second call, or one without a document, sets the title and returns. The order
// matters below: the tree exists before the rows, the commands before the bar's window, and the
// views are connected before they build their rulers.
void qCTrackEditorWnd::Build(qCTrackEditor* document)
{
    SetText(qCTString<>("Track Editor"));
    if (m_pSplitter || !document)
        return;
    m_pDocument = document;
    document->m_pWindow = this;
    // The document reaches its window through these plain functions. The table is static, so it is
    // shared by all documents; each function therefore takes the window as an argument.
    qCTrackEditor::s_oWindowCalls = {&CloseForDocument, &DesktopUpdatesOf, &RefreshCurvesOf, &CloseOwner};

    m_pSplitter = new qCUISplitterWindow();
    AddChild(m_pSplitter);
    m_pSplitter->m_pFirst->SetAutoWidth(false);
    m_pSplitter->m_pFirst->SetWidth(kFirstPaneWidth);
    m_pSplitter->FillParent(true);
    m_pSplitter->LayoutPanes();

    qCUIWindow& first = *m_pSplitter->m_pFirst;
    m_pTrackTree = first.AddTreeViewChild();
    // The row panel stands at y 16 and BuildRows adds kCommandBarHeight to its rows, while the
    // tree has both amounts in its own y. Change them together or the fields drift from their tree
    // lines.
    m_pTrackTree->SetPosition(0, kCommandBarHeight + 16);
    m_pTrackTree->SetAutoWidth(false);
    m_pTrackTree->SetWidth(kTreeWidth);
    // The window stands on the light tool desktop, where the toolkit's white text would not show.
    m_pTrackTree->SetTextColor(qCColor::Black);
    m_pTrackTree->m_dChange =
        qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&OnTreeSelectionChanged>(this);
    RebuildTree();

    m_pRowPanel = first.AddLayoutWindow();
    m_pRowPanel->FillParent(true);
    m_pRowPanel->SetPosition(kTreeWidth, 16);

    // The views' side: the view container in the splitter's sized first pane, the tool panels in
    // the rest.
    m_pInnerSplitter = new qCUISplitterWindow();
    m_pSplitter->m_pSecond->AddChild(m_pInnerSplitter);
    m_pInnerSplitter->FillParent(true);
    m_pInnerSplitter->LayoutPanes();

    // Registered with this as the key, which DetachDocument uses to remove it again.
    document->AddTimeListener(this, &OnDocumentTime);

    m_pViewContainer = m_pInnerSplitter->m_pFirst->AddLayoutWindow();
    m_pViewContainer->FillParent(true);
    m_pKeyView = new qCKeyframeEditionWnd();
    m_pCurveView = new qCTrackCurvesEditionWnd();
    // Only the shown view gets a parent. The other is held by its pointer alone, and the
    // destructor deletes it.
    FitView(m_bKeyView ? static_cast<qCUIWindow*>(m_pKeyView) : static_cast<qCUIWindow*>(m_pCurveView));

    qCUILayoutWindow* tools = m_pInnerSplitter->m_pSecond->AddLayoutWindow();
    tools->FillParent(true);
    tools->SetY(100);
    tools->SetLayouter(&qCUILayouterHorzEqual::Instance());

    BuildCommands();
    m_pCommandBarWnd = m_oCommandBar.CreateWindow(m_pSplitter);
    m_pCommandBarWnd->SetLayouter(&qCUILayouterHorzFlow::Instance());
    // Placed and sized with the splitter by PlaceViews, not by its anchors.
    m_pCommandBarWnd->m_uAnchor = qCUIWindow::Anchor_Top | qCUIWindow::Anchor_Left;
    m_pCommandBar = &m_oCommandBar;

    // A splitter's bar moved: what its panes hold follows.
    for (qCUIWindow* pane : {static_cast<qCUIWindow*>(m_pSplitter->m_pFirst), static_cast<qCUIWindow*>(m_pSplitter->m_pSecond)})
        pane->m_vResizeListeners.ConnectMember<&qCTrackEditorWnd::OnPaneResized>(this);
    m_pInnerSplitter->m_pFirst->m_vResizeListeners.ConnectMember<&qCTrackEditorWnd::OnViewPaneResized>(this);

    m_pKeyView->Connect(this, document);
    // A selection change in the key view is passed on as a change of this window.
    m_pKeyView->m_dSelectionChanged = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromMember<&qCUIWindow::OnChange>(
        static_cast<qCUIWindow*>(this));
    m_pKeyView->BuildRuler();
    m_pCurveView->Connect(this, document);
    m_pCurveView->Init();

    // Sizes first, then rows: BuildRows reads the widths of the window and the row panel.
    PlaceViews();
    RebuildRows();
    // Called for its side effect: it stores the present expansion, so the first desktop update
    // does not rebuild rows that were just made.
    HasExpansionChanged();
    // The root may still be null here; OnRootChanged connects once the window gets a desktop.
    ConnectUpdates(GetRoot());
}

namespace
{
using qTCommandRun = qCTDelegate<void(qCUiSlotCommand&)>;

// One button of the command bar. The name is also the key by which a click finds its entry again,
// so names must be unique in the table.
struct qSTrackEditorCommand
{
    const char* m_pName;
    const char* m_pCategory;
    const char* m_pIcon;
    // A plain function pointer, so the table's lambdas cannot capture anything; the window comes
    // in as the argument.
    void (*m_pRun)(qCTrackEditorWnd&);
};

void StepTime(qCTrackEditorWnd& window, void (qCTrackEditor::*step)())
{
    if (qCTrackEditor* document = window.GetDocument())
        (document->*step)();
}

constexpr const char* kPauseIcon = "Editor\\Icon\\32-pause.png";
constexpr const char* kPlayIcon = "Editor\\Icon\\32-play.png";

// The bar's order is the order of this table.
const qSTrackEditorCommand kTrackEditorCommands[] = {
    {"Add Track", "Tracks", "Editor\\Icon\\Button-Add-icon.png", [](qCTrackEditorWnd& w) { w.AddTrack(0); }},
    {"Add VFX Track", "Tracks", "Editor\\Icon\\icon_vfx.png", [](qCTrackEditorWnd& w) { w.AddTrack(1); }},
    {"Add 3D Vector Track", "Tracks", "Editor\\Icon\\16-locator.png",
     [](qCTrackEditorWnd& w) { w.AddTrack(2); }},
    {"Key View", "View", "Editor\\Icon\\32-key.png", [](qCTrackEditorWnd& w) { w.ShowKeyView(); }},
    {"Curve View", "View", "Editor\\Icon\\16-sinus.png", [](qCTrackEditorWnd& w) { w.ShowCurveView(); }},
    {"Continuous Time View", "View", "Editor\\Icon\\32-sablier.png",
     [](qCTrackEditorWnd& w) { w.SetContinuousTime(true); }},
    {"Discrete Time View", "View", "Editor\\Icon\\32-frames.png",
     [](qCTrackEditorWnd& w) { w.SetContinuousTime(false); }},
    {"Back to first frame", "TimeControl", "Editor\\Icon\\32-back_to_start.png",
     [](qCTrackEditorWnd& w) { StepTime(w, &qCTrackEditor::GoToStart); }},
    {"Back one frame", "TimeControl", "Editor\\Icon\\32-back.png",
     [](qCTrackEditorWnd& w) { StepTime(w, &qCTrackEditor::StepBack); }},
    {"Play/Pause", "TimeControl", kPauseIcon, [](qCTrackEditorWnd& w) { w.TogglePlaying(); }},
    {"Forward one frame", "TimeControl", "Editor\\Icon\\32-forward.png",
     [](qCTrackEditorWnd& w) { StepTime(w, &qCTrackEditor::StepForward); }},
    {"Forward to last frame", "TimeControl", "Editor\\Icon\\32-forward_to_end.png",
     [](qCTrackEditorWnd& w) { StepTime(w, &qCTrackEditor::GoToEnd); }},
    {"Add Keyframe", "Keyframes", "Editor\\Icon\\Button-Add-icon.png",
     [](qCTrackEditorWnd& w) { w.AddKeyframe(); }},
};
// Every command runs here: the entry of the command's name does the work.
void RunTrackEditorCommand(qCTrackEditorWnd* window, qCUiSlotCommand& command)
{
    // The first entry with the command's name runs; a name not in the table does nothing.
    for (const qSTrackEditorCommand& entry : kTrackEditorCommands)
        if (command.GetName() == qCTString<>(entry.m_pName))
        {
            entry.m_pRun(*window);
            return;
        }
}
} // namespace

// Fills the bar once. The second test catches commands added before m_pCommandBar is set, which
// Build does only after creating the bar's window.
void qCTrackEditorWnd::BuildCommands()
{
    if (m_pCommandBar || !m_oCommandBar.m_vCategories.IsEmpty())
        return;
    for (const qSTrackEditorCommand& entry : kTrackEditorCommands)
    {
        qCUiSlotCommand* command = m_oCommandBar.AddSlotCommand(qCTString<>(entry.m_pName),
                                                                qCTString<>(entry.m_pCategory),
                                                                qCTString<>(entry.m_pIcon));
        command->m_dRun = qTCommandRun::FromFunction<&RunTrackEditorCommand>(this);
        // Matched by name, so renaming the table entry without this text would leave m_pPlayPause
        // unset and its icon fixed.
        if (command->GetName() == qCTString<>("Play/Pause"))
            m_pPlayPause = command;
    }
    // The table gives the button the pause icon, so the flag has to say "playing" to match. For a
    // stopped document the next call then sees a difference and puts up the play icon; with false
    // it would return early and leave pause showing.
    m_bShownPlaying = true;
    UpdatePlayPauseIcon();
}

qIUiCommand* qCTrackEditorWnd::FindCommand(const char* name) const
{
    const qCTString<> wanted(name);
    for (const qCUICommandCategory* category : m_oCommandBar.m_vCategories)
        for (qIUiCommand* command : category->m_vCommands)
            if (command->GetName() == wanted)
                return command;
    return nullptr;
}

// Runs a command by name along the same path as the bar. False means that no command has this
// name.
bool qCTrackEditorWnd::RunCommand(const char* name)
{
    qIUiCommand* command = FindCommand(name);
    if (!command)
        return false;
    command->RunFromUi();
    return true;
}

// Called at each desktop update, so it touches the icon only when the state differs from the one
// shown. No document counts as not playing.
void qCTrackEditorWnd::UpdatePlayPauseIcon()
{
    const bool playing = m_pDocument && m_pDocument->m_bPlaying;
    if (!m_pPlayPause || playing == m_bShownPlaying)
        return;
    m_bShownPlaying = playing;
    m_pPlayPause->SetIcon(qCTString<>(playing ? kPauseIcon : kPlayIcon));
}

void qCTrackEditorWnd::OnRootChanged(qCUIDesktop* oldRoot)
{
    qCUIWindow::OnRootChanged(oldRoot);
    // OnClose has already disconnected; connecting again while the window leaves its desktop would
    // undo that.
    if (!HasState(State_Closing) && !HasState(State_Closed))
        ConnectUpdates(GetRoot());
}

// Moves the update connection to the given desktop; null disconnects. Asking for the present
// desktop changes nothing, so the window is never in a desktop's list twice.
void qCTrackEditorWnd::ConnectUpdates(qCUIDesktop* desktop)
{
    using Update = qCTDelegate<void(f32)>;
    // Only a window showing a document plays.
    if (!m_pDocument)
        desktop = nullptr;
    if (m_pUpdateDesktop == desktop)
        return;
    // Removal works by comparing delegates, so this one is built from the same method and object
    // as the connected one.
    if (m_pUpdateDesktop)
        m_pUpdateDesktop->m_vUpdates.Remove(Update::FromMember<&qCTrackEditorWnd::OnDesktopUpdate>(this));
    m_pUpdateDesktop = desktop;
    if (desktop)
        desktop->m_vUpdates.ConnectMember<&qCTrackEditorWnd::OnDesktopUpdate>(this);
}

void qCTrackEditorWnd::OnDesktopUpdate(f32 dt)
{
    if (!m_pDocument)
        return;
    m_pDocument->AdvancePlayback(dt);
    // After the advance, so a stop during it shows in the same update. Row rebuilding comes last
    // and belongs here, outside any field's or button's handler.
    UpdatePlayPauseIcon();
    SyncValueEdits();
}

// self is the pointer given to AddTimeListener in Build. The go-to-key methods reach the fields
// this way.
void qCTrackEditorWnd::OnDocumentTime(void* self, qCTrackEditor*)
{
    static_cast<qCTrackEditorWnd*>(self)->RefreshValueEdits();
}

namespace
{
// A track lies in its own subtree. track is compared by address and never read, so it may point to
// a track that has been deleted; root must be alive.
bool IsInSubtree(const qCSequencerTrack* track, const qCSequencerTrack* root)
{
    if (track == root)
        return true;
    for (const qCSequencerTrack* child : root->m_vpChildren)
        if (IsInSubtree(track, child))
            return true;
    return false;
}

// OnKey uses this to ask whether a track still exists after others were deleted.
bool IsInTree(const qCTVector<qCSequencerTrack*>& tracks, const qCSequencerTrack* track)
{
    for (const qCSequencerTrack* root : tracks)
        if (IsInSubtree(track, root))
            return true;
    return false;
}

// Null for a track the tree does not hold. The track itself must be alive, as its link is read.
qCUITreeViewItem* ItemOf(const qCSequencerTrack* track)
{
    return static_cast<qCUITreeViewItem*>(track->m_pTreeItem);
}

// Lists parents before children, in the order the tree shows them. A collapsed track is listed,
// its children are not.
void AddRows(const qCTrackEditorWnd& window, const qCTVector<qCSequencerTrack*>& tracks, u32 depth,
             qCTVector<qSTrackRow>& out)
{
    for (qCSequencerTrack* track : tracks)
    {
        const bool expanded = window.IsExpanded(track);
        out.Append(qSTrackRow{track, depth, expanded});
        if (expanded)
            AddRows(window, track->m_vpChildren, depth + 1, out);
    }
}
} // namespace

void qCTrackEditorWnd::CollectRows(qCTVector<qSTrackRow>& out) const
{
    out.Clear();
    // A collapsed root item hides all tracks. Without a root item they count as visible.
    if (!m_pDocument || (m_pRootItem && !m_pRootItem->m_bExpanded))
        return;
    AddRows(*this, m_pDocument->m_vTracks, 0, out);
}

bool qCTrackEditorWnd::IsExpanded(const qCSequencerTrack* track) const
{
    // A track the tree does not show yet is shown expanded.
    const qCUITreeViewItem* item = m_pTrackTree ? ItemOf(track) : nullptr;
    return !item || item->m_bExpanded;
}

// Does not rebuild the rows; the next desktop update notices the change through
// HasExpansionChanged.
void qCTrackEditorWnd::SetExpanded(qCSequencerTrack* track, bool expanded)
{
    if (qCUITreeViewItem* item = track && m_pTrackTree ? ItemOf(track) : nullptr)
        m_pTrackTree->SetExpanded(item, expanded, false);
}

i32 qCTrackEditorWnd::GetLineHeight() const
{
    return m_pTrackTree ? m_pTrackTree->GetRowHeight() : kLineHeight;
}

void qCTrackEditorWnd::AddTreeItems(const qCTVector<qCSequencerTrack*>& tracks, qCUITreeViewItem* parent)
{
    for (qCSequencerTrack* track : tracks)
    {
        qCUITreeViewItem* item = m_pTrackTree->CreateChildItem(parent, track->m_sName, true);
        // The link by which a track finds its tree line again; UnlinkTreeItems resets it before
        // the items go.
        track->m_pTreeItem = item;
        AddTreeItems(track->m_vpChildren, item);
    }
}

// The links are cut before Clear destroys the items they point to. The rows are left stale:
// callers follow up with RebuildRows, then HasExpansionChanged to store the new state.
void qCTrackEditorWnd::RebuildTree()
{
    if (!m_pTrackTree)
        return;
    m_pHoveredTrack = nullptr;
    UnlinkTreeItems();
    m_pTrackTree->Clear();
    m_pRootItem = m_pTrackTree->CreateChildItem(m_pTrackTree->GetRoot(), qCTString<>("Root"), true);
    if (m_pDocument)
        AddTreeItems(m_pDocument->m_vTracks, m_pRootItem);
}

qCUIWindow* qCTrackEditorWnd::OnTreeSelectionChanged(qCTrackEditorWnd* self, const qSUIChangeEvent& event)
{
    // Replaces the shared selection, keys included, by the tracks of the selected items. An item
    // without a track, such as the root line, adds nothing.
    self->m_vSelection.Clear();
    if (self->m_pDocument && self->m_pTrackTree)
        for (qCUITreeViewItem* item : self->m_pTrackTree->GetSelection())
            if (qCSequencerTrack* track = self->m_pDocument->FindTrackByItem(item))
                self->m_vSelection.Append(qSTrackEditorSelection{track, track->GetMetaClass(), {0, 0}});
    return event.m_pSender;
}

namespace
{
// Flattens the tree into one byte per item, parent before children. Closed items are entered as
// well, so the length depends on the items and not on what is open.
void SnapshotFrom(const qCUITreeViewItem* item, qCTVector<u8>& out)
{
    for (const qCUITreeViewItem* child : item->m_vChildren)
    {
        out.Append(child->m_bExpanded ? 1 : 0);
        SnapshotFrom(child, out);
    }
}
} // namespace

// Compares and stores in one go, so asking twice gives false the second time. Going from 1,1,0 to
// 1,0,0 is a change, as is a different item count. Swapping tracks with equal flags goes
// unnoticed, which is why code that changes the tracks rebuilds the rows itself.
bool qCTrackEditorWnd::HasExpansionChanged()
{
    qCTVector<u8> now;
    if (m_pTrackTree)
        SnapshotFrom(m_pTrackTree->GetRoot(), now);
    bool changed = now.GetCount() != m_vExpandedSnapshot.GetCount();
    for (u32 i = 0; !changed && i < now.GetCount(); ++i)
        changed = now[i] != m_vExpandedSnapshot[i];
    m_vExpandedSnapshot = now;
    return changed;
}

// The lists are emptied before DeleteChildren, so none keeps a pointer to a deleted widget. Never
// call it from a row widget's own handler: it deletes that widget.
void qCTrackEditorWnd::RebuildRows()
{
    m_vValueEdits.Clear();
    m_vPrevKeyButtons.Clear();
    m_vNextKeyButtons.Clear();
    m_vRowRects.Clear();
    if (m_pRowPanel)
        m_pRowPanel->DeleteChildren();
    if (!m_pDocument || (m_pRootItem && !m_pRootItem->m_bExpanded))
        return;
    u32 counter = 0;
    BuildRows(m_pDocument->m_vTracks, counter);
}

qCUIButton* qCTrackEditorWnd::AddKeyButton(qCSequencerTrack* track, i32 x, i32 y, bool next)
{
    // The icon comes through a hidden picture of the panel, whose texture the button takes.
    qCUIPicture* picture = m_pRowPanel->AddPicture(
        qCTString<>(next ? "Editor\\Icon\\32-forward.png" : "Editor\\Icon\\32-back.png"));
    picture->SetVisibleNow(false);
    auto* button = m_pRowPanel->AddButton(qCTString<>());
    button->SetIcon(picture->m_oTexture);
    // White arrows would vanish on the light face.
    button->m_cIconColor = qCColor(0.1f, 0.1f, 0.2f, 1.0f);
    button->SetAutoWidth(false);
    button->SetAutoHeight(false);
    const qCTexturePtr& icon = picture->m_oTexture;
    // Without a loaded icon the button becomes a square of one line height. BuildRows places the
    // second button by the first one's width.
    const i32 width = icon && icon->HasSize() ? i32(icon->GetWidth()) : GetLineHeight();
    button->SetPosition(x, y);
    button->SetSize(width, GetLineHeight());
    using Click = qCTDelegate<void(qSUIMouseEvent&)>;
    button->m_dClick = next ? Click::FromFunction<&OnNextKey>(this) : Click::FromFunction<&OnPreviousKey>(this);
    (next ? m_vNextKeyButtons : m_vPrevKeyButtons).Append(qSKeyButton{track, button});
    return button;
}

// counter is shared by the whole recursion and counts the visible lines. Tracks without fields
// take a number too, which keeps each field level with its tree line.
void qCTrackEditorWnd::BuildRows(const qCTVector<qCSequencerTrack*>& tracks, u32& counter)
{
    const i32 line = GetLineHeight();
    // The tree's client origin in this window's client area.
    qSUIPoint origin = {0, 0};
    if (m_pTrackTree)
    {
        // Adds up positions from the tree to this window. The tree's margins are taken here, so
        // the loop adds margins and scroll only for the windows around it.
        origin = {m_pTrackTree->m_iMarginLeft, m_pTrackTree->m_iMarginTop};
        for (const qCUIWindow* w = m_pTrackTree; w && w != this; w = w->GetParent())
        {
            origin.m_iX += w->m_iX;
            origin.m_iY += w->m_iY;
            if (w != m_pTrackTree)
            {
                origin.m_iX += w->m_iMarginLeft + w->m_iScrollX;
                origin.m_iY += w->m_iMarginTop + w->m_iScrollY;
            }
        }
    }
    for (qCSequencerTrack* track : tracks)
    {
        // The track's row band, from the tree's client origin.
        const i32 width = m_bKeyView ? m_iWidth - origin.m_iX : (m_pRowPanel ? m_pRowPanel->m_iWidth : 0);
        // Every visible track gets a band, even one without widgets, because HitRow works from
        // these rectangles.
        m_vRowRects.Append(qSRowRect{track, {origin.m_iX, line * i32(counter) + origin.m_iY - 5, width, line}});
        const i32 n = i32(counter++);
        // A collapsed track keeps its band and number but gets no field, no buttons and no child
        // rows.
        if (!IsExpanded(track))
            continue;
        const qIMetaClass* meta = track->GetMetaClass();
        // An exact class match, so a derived track class gets no field here.
        const bool isFloat = meta == qCSequencerTrackDefault::s_pMetaClass;
        if (m_pRowPanel && (isFloat || meta == qCSequencerTrackActivateCpnt::s_pMetaClass))
        {
            const i32 y = kCommandBarHeight + line * n + 24;
            if (isFloat)
            {
                qCUIEdit* edit = m_pRowPanel->AddEdit();
                edit->SetAutoWidth(false);
                edit->SetAutoHeight(false);
                edit->SetPosition(0, y);
                edit->SetSize(kValueWidth, line);
                // White text would not show on the light field.
                edit->SetTextColor(qCColor::Black);
                edit->m_dChange =
                    qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&OnValueEdited>(this);
                edit->SetText(GetValueText(track));
                // Listed after its first text is set: a change event from that SetText finds no
                // entry in OnValueEdited and writes no key.
                m_vValueEdits.Append(qSValueEdit{track, edit});
            }
            qCUIButton* previous = AddKeyButton(track, kValueWidth, y, false);
            AddKeyButton(track, kValueWidth + previous->m_iWidth, y, true);
        }
        BuildRows(track->m_vpChildren, counter);
    }
}

// The buttons share this handler; the pressed window tells which track is meant. After a detach
// the stored track is null, and GoToPreviousKey ignores it.
void qCTrackEditorWnd::OnPreviousKey(qCTrackEditorWnd* self, qSUIMouseEvent& event)
{
    for (const qSKeyButton& pair : self->m_vPrevKeyButtons)
        if (pair.m_pButton == event.m_pWindow)
        {
            self->GoToPreviousKey(pair.m_pTrack);
            return;
        }
}

void qCTrackEditorWnd::OnNextKey(qCTrackEditorWnd* self, qSUIMouseEvent& event)
{
    for (const qSKeyButton& pair : self->m_vNextKeyButtons)
        if (pair.m_pButton == event.m_pWindow)
        {
            self->GoToNextKey(pair.m_pTrack);
            return;
        }
}

qCUIButton* qCTrackEditorWnd::GetKeyButton(const qCSequencerTrack* track, bool next) const
{
    for (const qSKeyButton& pair : next ? m_vNextKeyButtons : m_vPrevKeyButtons)
        if (pair.m_pTrack == track)
            return pair.m_pButton;
    return nullptr;
}

// Kind 0 adds a float track, 1 a component activation track and any other value a 3D vector track.
void qCTrackEditorWnd::AddTrack(u32 kind)
{
    if (!m_pDocument)
        return;
    if (kind == 0)
        m_pDocument->AddDefaultTrack();
    else if (kind == 1)
        m_pDocument->AddActivateCpntTrack();
    else
        m_pDocument->AddVec3Track();
    // Tree first, since the rows read their expansion from its items; then the new state is stored
    // so that the next update does not build the rows again.
    RebuildTree();
    RebuildRows();
    HasExpansionChanged();
}

void qCTrackEditorWnd::ShowKeyView()
{
    if (m_bKeyView || !m_pKeyView || !m_pCurveView)
        return;
    if (m_pViewContainer)
        m_pViewContainer->RemoveChild(m_pCurveView);
    FitView(m_pKeyView);
    m_bKeyView = true;
    // The width of the row bands depends on m_bKeyView, so the flag is set before the rows are
    // made.
    RebuildRows();
}

// Mirror of ShowKeyView: out with one view, in with the other, then the flag, then the rows.
void qCTrackEditorWnd::ShowCurveView()
{
    if (!m_bKeyView || !m_pKeyView || !m_pCurveView)
        return;
    if (m_pViewContainer)
        m_pViewContainer->RemoveChild(m_pKeyView);
    FitView(m_pCurveView);
    m_bKeyView = false;
    RebuildRows();
}

// Set in both views, so the time mode survives a switch between them.
void qCTrackEditorWnd::SetContinuousTime(bool continuous)
{
    if (m_pKeyView)
        m_pKeyView->m_oView.m_bContinuous = continuous;
    if (m_pCurveView)
        m_pCurveView->m_oView.m_bContinuous = continuous;
}

void qCTrackEditorWnd::TogglePlaying()
{
    if (m_pDocument)
        m_pDocument->TogglePlaying();
    // At once, without waiting for the next desktop update.
    UpdatePlayPauseIcon();
}

void qCTrackEditorWnd::AddKeyframe()
{
    if (!m_pDocument || m_vSelection.IsEmpty())
        return;
    // The tree's own selection names the tracks: a press in the key view may have replaced the
    // shared selection with keys while the tree items stay selected.
    if (!m_pTrackTree)
        return;
    // Read once, so that every selected track gets its key at the same frame.
    const i32 frame = m_pDocument->GetCurrentFrame();
    for (qCUITreeViewItem* item : m_pTrackTree->GetSelection())
        if (qCSequencerTrack* track = m_pDocument->FindTrackByItem(item))
            track->AddDefaultKeyAndNotify(frame);
}

// Returns how many key entries were selected, counting a key without a track, for which there is
// nothing to remove.
u32 qCTrackEditorWnd::DeleteSelectedKeys()
{
    u32 deleted = 0;
    for (const qSTrackEditorSelection& entry : m_vSelection)
    {
        if (!IsKind(entry, qCSequencerKeyframe::s_pMetaClass))
            continue;
        auto* key = static_cast<qCSequencerKeyframe*>(entry.m_pObject);
        if (qCSequencerTrack* track = key->m_pTrack)
        {
            // The key may be gone after this line, so it is not used again; the track was fetched
            // beforehand.
            track->RemoveKey(track->GetKeyTime(key));
            if (m_pDocument)
                m_pDocument->AdoptDefaultTrack(track);
        }
        ++deleted;
    }
    // The entries may now name deleted keys. Removing them is still possible because DeselectKind
    // looks at the stored class only.
    DeselectKeys();
    return deleted;
}

// Needs at least one key on the track. The listeners are called by hand after SetTime, and through
// them the value fields show the values at the new time.
void qCTrackEditorWnd::GoToNextKey(qCSequencerTrack* track)
{
    if (!m_pDocument || !track || track->m_viFrames.IsEmpty())
        return;
    m_pDocument->SetTime(m_pDocument->FrameToTime(track->NextKeyFrame(m_pDocument->GetCurrentFrame())));
    m_pDocument->CallTimeListeners();
}

void qCTrackEditorWnd::GoToPreviousKey(qCSequencerTrack* track)
{
    if (!m_pDocument || !track || track->m_viFrames.IsEmpty())
        return;
    m_pDocument->SetTime(m_pDocument->FrameToTime(track->PrevKeyFrame(m_pDocument->GetCurrentFrame())));
    m_pDocument->CallTimeListeners();
}

// Rounds to two decimals, halves upwards: 1.234 becomes 1.23 and -0.125 becomes -0.12. %g then
// keeps six significant digits, so 12345.67 shows as 12345.7.
qCTString<> qCTrackEditorWnd::FormatValue(f32 value)
{
    const f32 scaled = value * 100.0f;
    const f32 fraction = scaled - std::floor(scaled);
    const f32 rounded = (fraction < 0.5f ? std::floor(scaled) : std::ceil(scaled)) * 0.01f;
    return qCTString<>::FromFormat("%g", double(rounded));
}

qCTString<> qCTrackEditorWnd::GetValueText(const qCSequencerTrack* track) const
{
    // A null track, or one that is not a float track, ends here with an empty text.
    const auto* floatTrack = dynamic_cast<const qCSequencerTrackDefault*>(track);
    if (!floatTrack || !m_pDocument)
        return qCTString<>();
    // The curve's x axis is in frames, so it is asked with the frame number and not with seconds.
    return FormatValue(floatTrack->m_oCurve.GetPointAt(f32(m_pDocument->GetCurrentFrame())).m_fY);
}

// Sets a key at the current frame and returns the text the field should show. A leading number is
// enough: "2.5abc" sets 2.5 and the text stays as typed. Without a number no key is set and "0"
// comes back.
qCTString<> qCTrackEditorWnd::ApplyValueText(qCSequencerTrack* track, const qCTString<>& text)
{
    const std::string copy(text.GetData() ? text.GetData() : "", text.GetLength());
    char* end = nullptr;
    const f32 value = std::strtof(copy.c_str(), &end);
    // end still at the start means that nothing was parsed. strtof accepts "inf" and "nan" and
    // gives infinity on overflow, so those are turned away here, before they reach the curve.
    if (!track || !m_pDocument || end == copy.c_str() || std::isinf(value) || std::isnan(value))
        return qCTString<>("0");
    track->SetKeyAndNotify(m_pDocument->GetCurrentFrame(), value);
    m_pDocument->AdoptDefaultTrack(track);
    return text;
}

void qCTrackEditorWnd::RefreshValueEdits()
{
    // The fields are made again only from the window's update: a listener may run inside a
    // field's or a button's own handler.
    for (const qSValueEdit& pair : m_vValueEdits)
        if (pair.m_pEdit)
            pair.m_pEdit->SetText(GetValueText(pair.m_pTrack));
}

qCUIEdit* qCTrackEditorWnd::GetValueEdit(const qCSequencerTrack* track) const
{
    for (const qSValueEdit& pair : m_vValueEdits)
        if (pair.m_pTrack == track)
            return pair.m_pEdit;
    return nullptr;
}

// Rebuilds only after an item was opened, closed, added or removed. An unneeded rebuild would
// throw away the field the user is typing in.
void qCTrackEditorWnd::SyncValueEdits()
{
    if (HasExpansionChanged())
        RebuildRows();
}

qCUIWindow* qCTrackEditorWnd::OnValueEdited(qCTrackEditorWnd* self, const qSUIChangeEvent& event)
{
    // Typing is not a value yet: the field is read once the focus has left it.
    if (event.m_pSender && event.m_pSender->HasFocus())
        return event.m_pSender;
    for (const qSValueEdit& pair : self->m_vValueEdits)
        if (pair.m_pEdit && pair.m_pEdit == event.m_pSender)
        {
            const qCTString<> shown = self->ApplyValueText(pair.m_pTrack, pair.m_pEdit->GetText());
            // Written back only when it differs, so an accepted text is not set again. Lengths are
            // compared first, because std::equal would otherwise read past a shorter field text.
            if (shown.GetLength() != pair.m_pEdit->GetText().GetLength() ||
                !std::equal(shown.begin(), shown.end(), pair.m_pEdit->GetText().begin()))
                pair.m_pEdit->SetText(shown);
            break;
        }
    return event.m_pSender;
}

// A row past the end gives an empty rectangle, so callers may ask without knowing the count.
qSUIRect qCTrackEditorWnd::GetRowRect(u32 row) const
{
    return row < m_vRowRects.GetCount() ? m_vRowRects[row].m_rRect : qSUIRect{};
}

// Returns the track under the point and recolours the tree lines on the way: the hovered line and
// the selected ones grey, the rest fully transparent. It reads the tracks in m_vRowRects, so the
// rows must be rebuilt whenever tracks are deleted.
qCSequencerTrack* qCTrackEditorWnd::HitRow(i32 x, i32 y)
{
    static const qCColor kHover(0.75f, 0.75f, 0.75f, 1.0f);
    static const qCColor kNone(1.0f, 1.0f, 1.0f, 0.0f);
    qCSequencerTrack* hit = nullptr;
    for (const qSRowRect& row : m_vRowRects)
    {
        const qSUIRect& r = row.m_rRect;
        // Left and top edges belong to the row, right and bottom do not, so rows that touch never
        // both match.
        const bool inside = x >= r.m_iX && x < r.m_iX + r.m_iWidth && y >= r.m_iY && y < r.m_iY + r.m_iHeight;
        if (inside)
            hit = row.m_pTrack;
        else if (qCUITreeViewItem* item = m_pTrackTree ? ItemOf(row.m_pTrack) : nullptr)
            item->m_cBackground = IsObjectSelected(row.m_pTrack) ? kHover : kNone;
    }
    if (qCUITreeViewItem* item = hit && m_pTrackTree ? ItemOf(hit) : nullptr)
        item->m_cBackground = kHover;
    return hit;
}

void qCTrackEditorWnd::OnMouseEvent(qSUIMouseEvent& event)
{
    // The row panel's fields and buttons take the press themselves: rows are rebuilt when the
    // tree changes, not on every press (that would delete the button being pressed).
    m_pHoveredTrack = HitRow(event.m_iX, event.m_iY);
}

void qCTrackEditorWnd::OnKey(qSUIKeyEvent& event)
{
    // The curve view clears this flag when it handles Delete itself. The event that follows is
    // swallowed once here and the flag set again, so one press cannot delete both keys and tracks.
    if (m_pCurveView && !m_pCurveView->m_bDeleteNotConsumed)
    {
        m_pCurveView->m_bDeleteNotConsumed = true;
        return;
    }
    if (event.m_bReleased || event.m_uKeyCode != kTrackEditorDeleteKey || !m_pDocument)
        return;
    // A copy, since the selection it comes from is emptied before the tracks are deleted.
    const qCTVector<qCSequencerTrack*> tracks = GetSelectedTracks();
    if (tracks.IsEmpty())
        return;
    // Nothing may point into a track once it is gone: the tree's selection, the hovered track and
    // the selected keys of the deleted tracks (or of their children) go first.
    if (m_pTrackTree)
        m_pTrackTree->m_vSelection.Clear();
    m_pHoveredTrack = nullptr;
    DeselectTracks();
    for (qCSequencerTrack* track : tracks)
    {
        if (!track->m_bDeletable)
            continue;
        // Runs before the deletion because it reads m_pTrack from each key. Keys of tracks that
        // cannot be deleted stay selected.
        for (u32 i = m_vSelection.GetCount(); i-- > 0;)
            if (IsKind(m_vSelection[i], qCSequencerKeyframe::s_pMetaClass) &&
                IsInSubtree(static_cast<qCSequencerKeyframe*>(m_vSelection[i].m_pObject)->m_pTrack, track))
                m_vSelection.RemoveAt(i);
    }
    for (qCSequencerTrack* track : tracks)
        // A child goes with a parent deleted before it.
        if (IsInTree(m_pDocument->m_vTracks, track))
            m_pDocument->DeleteTrack(track);
    RebuildTree();
    RebuildRows();
    HasExpansionChanged();
}

void qCTrackEditorWnd::OnResize(const qSUIRect& old)
{
    qCUIWindow::OnResize(old);
    // The order counts: the row bands take their width from the window and panel sizes set here.
    PlaceViews();
    RebuildRows();
}

void qCTrackEditorWnd::DrawContent(qCUiDrawer& drawer)
{
    qCUIWindow::DrawContent(drawer);
    // The bar follows the splitter's bar.
    if (m_pCommandBarWnd && m_pSplitter)
    {
        // Compared at each draw, but the bar is moved and resized only when the first pane's width
        // has changed.
        const i32 x = m_pSplitter->m_pFirst->m_iWidth;
        if (m_pCommandBarWnd->m_iX != x)
        {
            m_pCommandBarWnd->SetPosition(x, m_pCommandBarWnd->m_iY);
            m_pCommandBarWnd->SetWidth(std::max(1, m_pSplitter->m_iWidth - x));
        }
        m_pCommandBarWnd->m_rPrevRect.m_iX = x;
    }
}
