#include "ui/cine/TrackEditorWnd.h"

#include "cinematics/EntityCpntTrackSequencer.h"
#include "cinematics/SequencerTrack.h"
#include "cinematics/SequencerTrackVec3.h"
#include "cinematics/TrackEditor.h"
#include "kernel/color/ColorConvert.h"
#include "kernel/system/Log.h"
#include "render/TextLayout.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

// Windows are never copied: their meta copy refuses.
Q_META_CLASS_REGISTER(qCTrackEditorWnd, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCKeyframeEditionWnd, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTrackCurvesEditionWnd, qCUIWindow, MetaClassOption_NoCopy, nullptr)

i32 qSTrackView::PixelToFrame(i32 pixel) const
{
    return SequencerTimeToFrame(m_uFramerate, PixelToTime(pixel));
}

i32 qSTrackView::TimeToFrame(f32 time) const
{
    return SequencerTimeToFrame(m_uFramerate, time);
}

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

f32 qSTrackView::FirstContinuousLabel(f32 step) const
{
    const f32 whole = std::trunc(m_fViewStart);
    if (step >= 1.0f)
        return whole;
    return whole + std::trunc((m_fViewStart - whole) / step) * step;
}

qCTString<> qSTrackView::ContinuousLabel(f32 time, f32 step)
{
    if (step < 0.1f)
        return qCTString<>::FromFormat("%gs", double(std::floor(time * 100.0f + 0.5f) / 100.0f));
    if (step < 1.0f)
        return qCTString<>::FromFormat("%gs", double(std::floor(time * 10.0f + 0.5f) / 10.0f));
    return qCTString<>::FromFormat("%ds", i32(time));
}

f32 qSTrackView::ZoomByWheel(f32 zoom, i32 wheel)
{
    if (wheel < 0)
        zoom /= kZoomStep;
    else if (wheel > 0)
        zoom *= kZoomStep;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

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

bool qSTrackView::IsCursorGrab(i32 x, i32 y, i32 viewY, i32 rulerHeight, i32 pictureWidth, i32 pictureHeight,
                               i32 cursorX) const
{
    if (y <= viewY)
        return false;
    if (y < rulerHeight)
        return true;
    return y < viewY + pictureHeight && std::abs(x - cursorX) < pictureWidth / 2;
}

f32 qSTrackView::StartCursorDrag(i32 x, i32 y)
{
    m_bDraggingCursor = true;
    m_iLastX = x;
    m_iLastY = y;
    return PixelToFrameTime(x);
}

bool qSTrackView::DragCursor(i32 x, f32& time)
{
    const f32 spf = GetSecondsPerFrame();
    const f32 moved = f32(x - m_iLastX) / m_fScale;
    if (!(std::fabs(moved) > spf) || spf <= 0.0f)
        return false;
    m_iLastX = x;
    time += std::trunc(moved / spf) * spf;
    return true;
}

i32 qSTrackView::KeyDragFrames(i32 x) const
{
    const f32 spf = GetSecondsPerFrame();
    const f32 moved = f32(x - m_iLastX) / m_fScale;
    if (!(std::fabs(moved) > spf) || spf <= 0.0f)
        return 0;
    return SequencerTimeToFrame(m_uFramerate, std::trunc(moved / spf) * spf);
}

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
bool IsKind(const qSTrackEditorSelection& entry, const qIMetaClass* kind)
{
    return entry.m_pClass && kind && entry.m_pClass->IsKindOf(kind);
}
} // namespace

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

void qCTrackEditorWnd::ToggleSelected(qISerializable* object)
{
    if (!object)
        return;
    const qSTrackEditorSelection entry{object, object->GetMetaClass(), {0, 0}};
    if (!Deselect(entry))
        Select(entry);
}

bool qCTrackEditorWnd::IsObjectSelected(const qISerializable* object) const
{
    for (const qSTrackEditorSelection& entry : m_vSelection)
        if (entry.m_pObject == object)
            return true;
    return false;
}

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
    if (m_pCurveView)
        m_pCurveView->Connect(nullptr, nullptr);
}

void qCTrackEditorWnd::DetachDocument()
{
    ConnectUpdates(nullptr);
    if (m_pDocument)
    {
        m_pDocument->RemoveTimeListeners(this);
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
    for (qSValueEdit& pair : m_vValueEdits)
        pair.m_pTrack = nullptr;
}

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
    view->SetAutoWidth(false);
    view->SetAutoHeight(false);
    PlaceViews();
}

void qCTrackEditorWnd::PlaceViews()
{
    if (!m_pViewContainer)
        return;
    // Placed by hand on every resize: the views take what the track list leaves.
    m_pViewContainer->SetPosition(kFirstPaneWidth, 0);
    m_pViewContainer->SetSize(std::max(1, m_iWidth - m_iMarginLeft - m_iMarginRight - kFirstPaneWidth),
                              std::max(1, m_iHeight - m_iMarginTop - m_iMarginBottom));
    if (m_pCommandBarWnd)
    {
        m_pCommandBarWnd->SetPosition(kFirstPaneWidth, 0);
        m_pCommandBarWnd->SetWidth(m_pViewContainer->m_iWidth);
    }
    for (qCUIWindow* view : {static_cast<qCUIWindow*>(m_pKeyView), static_cast<qCUIWindow*>(m_pCurveView)})
        if (view && view->GetParent() == m_pViewContainer)
        {
            view->SetPosition(0, 0);
            view->SetSize(m_pViewContainer->m_iWidth - m_pViewContainer->m_iMarginLeft - m_pViewContainer->m_iMarginRight,
                          m_pViewContainer->m_iHeight - m_pViewContainer->m_iMarginTop -
                              m_pViewContainer->m_iMarginBottom);
        }
}

void qCTrackEditorWnd::Build(qCTrackEditor* document)
{
    SetText(qCTString<>("Track Editor"));
    if (m_pViewContainer || !document)
        return;
    m_pDocument = document;
    document->m_pWindow = this;
    document->AddTimeListener(this, &OnDocumentTime);
    m_pViewContainer = AddWindow();
    m_pViewContainer->SetMargins(0, 0);
    m_pViewContainer->SetAutoWidth(false);
    m_pViewContainer->SetAutoHeight(false);
    m_pKeyView = new qCKeyframeEditionWnd();
    m_pCurveView = new qCTrackCurvesEditionWnd();
    m_pKeyView->Connect(this, document);
    m_pCurveView->Connect(this, document);
    FitView(m_bKeyView ? static_cast<qCUIWindow*>(m_pKeyView) : static_cast<qCUIWindow*>(m_pCurveView));
    document->ApplyFrameRange();
    BuildCommands();
    // Over the views' top strip, from the start of the views' side.
    m_pCommandBarWnd = m_oCommandBar.CreateWindow(this);
    m_pCommandBarWnd->SetLayouter(&qCUILayouterHorzFlow::Instance());
    m_pCommandBarWnd->m_uAnchor = qCUIWindow::Anchor_Top | qCUIWindow::Anchor_Left;
    m_pCommandBar = &m_oCommandBar;
    PlaceViews();
    ConnectUpdates(GetRoot());
    SyncValueEdits();
}

namespace
{
using qTCommandRun = qCTDelegate<void(qCUiSlotCommand&)>;

struct qSTrackEditorCommand
{
    const char* m_pName;
    const char* m_pCategory;
    const char* m_pIcon;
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
    for (const qSTrackEditorCommand& entry : kTrackEditorCommands)
        if (command.GetName() == qCTString<>(entry.m_pName))
        {
            entry.m_pRun(*window);
            return;
        }
}
} // namespace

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
        if (command->GetName() == qCTString<>("Play/Pause"))
            m_pPlayPause = command;
    }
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

bool qCTrackEditorWnd::RunCommand(const char* name)
{
    qIUiCommand* command = FindCommand(name);
    if (!command)
        return false;
    command->RunFromUi();
    return true;
}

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
    if (!HasState(State_Closing) && !HasState(State_Closed))
        ConnectUpdates(GetRoot());
}

void qCTrackEditorWnd::ConnectUpdates(qCUIDesktop* desktop)
{
    using Update = qCTDelegate<void(f32)>;
    // Only a window showing a document plays.
    if (!m_pDocument)
        desktop = nullptr;
    if (m_pUpdateDesktop == desktop)
        return;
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
    UpdatePlayPauseIcon();
    SyncValueEdits();
}

void qCTrackEditorWnd::OnDocumentTime(void* self, qCTrackEditor*)
{
    static_cast<qCTrackEditorWnd*>(self)->RefreshValueEdits();
}

namespace
{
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
    if (m_pDocument)
        AddRows(*this, m_pDocument->m_vpTracks, 0, out);
}

void qCTrackEditorWnd::SetExpanded(qCSequencerTrack* track, bool expanded)
{
    m_vCollapsed.Remove(track);
    if (!expanded && track)
        m_vCollapsed.Append(track);
}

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
    SyncValueEdits();
}

void qCTrackEditorWnd::ShowKeyView()
{
    if (m_bKeyView || !m_pKeyView || !m_pCurveView)
        return;
    if (m_pViewContainer)
        m_pViewContainer->RemoveChild(m_pCurveView);
    FitView(m_pKeyView);
    m_bKeyView = true;
}

void qCTrackEditorWnd::ShowCurveView()
{
    if (!m_bKeyView || !m_pKeyView || !m_pCurveView)
        return;
    if (m_pViewContainer)
        m_pViewContainer->RemoveChild(m_pKeyView);
    // The curve view shows the time span the key view showed.
    m_pCurveView->m_oView.m_fViewStart = m_pKeyView->m_oView.m_fViewStart;
    m_pCurveView->m_oView.m_fScale = m_pKeyView->m_oView.m_fScale;
    FitView(m_pCurveView);
    m_bKeyView = false;
}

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
    UpdatePlayPauseIcon();
}

void qCTrackEditorWnd::AddKeyframe()
{
    if (!m_pDocument || m_vSelection.IsEmpty())
        return;
    const i32 frame = m_pDocument->GetCurrentFrame();
    for (qCSequencerTrack* track : GetSelectedTracks())
        track->AddDefaultKeyAndNotify(frame);
}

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
            track->RemoveKey(track->GetKeyTime(key));
            if (m_pDocument)
                m_pDocument->AdoptDefaultTrack(track);
        }
        ++deleted;
    }
    DeselectKeys();
    return deleted;
}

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

qCTString<> qCTrackEditorWnd::FormatValue(f32 value)
{
    const f32 scaled = value * 100.0f;
    const f32 fraction = scaled - std::floor(scaled);
    const f32 rounded = (fraction < 0.5f ? std::floor(scaled) : std::ceil(scaled)) * 0.01f;
    return qCTString<>::FromFormat("%g", double(rounded));
}

qCTString<> qCTrackEditorWnd::GetValueText(const qCSequencerTrack* track) const
{
    const auto* floatTrack = dynamic_cast<const qCSequencerTrackDefault*>(track);
    if (!floatTrack || !m_pDocument)
        return qCTString<>();
    return FormatValue(floatTrack->m_oCurve.GetPointAt(f32(m_pDocument->GetCurrentFrame())).m_fY);
}

qCTString<> qCTrackEditorWnd::ApplyValueText(qCSequencerTrack* track, const qCTString<>& text)
{
    const std::string copy(text.GetData() ? text.GetData() : "", text.GetLength());
    char* end = nullptr;
    const f32 value = std::strtof(copy.c_str(), &end);
    if (!track || !m_pDocument || end == copy.c_str() || std::isinf(value) || std::isnan(value))
        return qCTString<>("0");
    track->SetKeyAndNotify(m_pDocument->GetCurrentFrame(), value);
    m_pDocument->AdoptDefaultTrack(track);
    return text;
}

void qCTrackEditorWnd::RefreshValueEdits()
{
    // Rows may have gone since the last frame: the fields follow them first.
    SyncValueEdits();
    for (const qSValueEdit& pair : m_vValueEdits)
        if (pair.m_pEdit && !pair.m_pEdit->HasFocus())
            pair.m_pEdit->SetText(GetValueText(pair.m_pTrack));
}

qCUIEdit* qCTrackEditorWnd::GetValueEdit(const qCSequencerTrack* track) const
{
    for (const qSValueEdit& pair : m_vValueEdits)
        if (pair.m_pTrack == track)
            return pair.m_pEdit;
    return nullptr;
}

void qCTrackEditorWnd::SyncValueEdits()
{
    qCTVector<qSTrackRow> rows;
    CollectRows(rows);
    qCTVector<qSValueEdit> wanted;
    for (u32 i = 0; i < rows.GetCount(); ++i)
        if (rows[i].m_pTrack->GetMetaClass() == qCSequencerTrackDefault::s_pMetaClass)
            wanted.Append(qSValueEdit{rows[i].m_pTrack, nullptr, i});
    bool same = wanted.GetCount() == m_vValueEdits.GetCount();
    for (u32 i = 0; same && i < wanted.GetCount(); ++i)
        same = wanted[i].m_pTrack == m_vValueEdits[i].m_pTrack && wanted[i].m_uRow == m_vValueEdits[i].m_uRow;
    if (same)
        return;
    for (const qSValueEdit& pair : m_vValueEdits)
        if (pair.m_pEdit)
            pair.m_pEdit->CloseAndDelete();
    m_vValueEdits = wanted;
    for (qSValueEdit& pair : m_vValueEdits)
    {
        auto* edit = new qCUIEdit();
        AddChild(edit);
        edit->SetAutoWidth(false);
        edit->SetAutoHeight(false);
        const qSUIRect row = GetRowRect(pair.m_uRow);
        edit->SetPosition(kTreeWidth, row.m_iY);
        edit->SetSize(kValueWidth, kLineHeight);
        edit->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&OnValueEdited>(this);
        edit->SetText(GetValueText(pair.m_pTrack));
        pair.m_pEdit = edit;
    }
}

qCUIWindow* qCTrackEditorWnd::OnValueEdited(qCTrackEditorWnd* self, const qSUIChangeEvent& event)
{
    // Typing is not a value yet: Return or the focus leaving commits it.
    if (!event.m_bFinal)
        return event.m_pSender;
    for (const qSValueEdit& pair : self->m_vValueEdits)
        if (pair.m_pEdit && pair.m_pEdit == event.m_pSender)
        {
            const qCTString<> shown = self->ApplyValueText(pair.m_pTrack, pair.m_pEdit->GetText());
            if (shown.GetLength() != pair.m_pEdit->GetText().GetLength() ||
                !std::equal(shown.begin(), shown.end(), pair.m_pEdit->GetText().begin()))
                pair.m_pEdit->SetText(shown);
            break;
        }
    return event.m_pSender;
}

qSUIRect qCTrackEditorWnd::GetRowRect(u32 row) const
{
    return {0, kCommandBarHeight + 16 + i32(row) * kLineHeight, kFirstPaneWidth, kLineHeight};
}

qCSequencerTrack* qCTrackEditorWnd::HitRow(i32 x, i32 y) const
{
    qCTVector<qSTrackRow> rows;
    CollectRows(rows);
    qCSequencerTrack* hit = nullptr;
    for (u32 i = 0; i < rows.GetCount(); ++i)
    {
        const qSUIRect r = GetRowRect(i);
        if (x > r.m_iX && x <= r.m_iX + r.m_iWidth && y > r.m_iY && y <= r.m_iY + r.m_iHeight)
            hit = rows[i].m_pTrack;
    }
    return hit;
}

void qCTrackEditorWnd::OnMouseEvent(qSUIMouseEvent& event)
{
    m_pHoveredTrack = HitRow(event.m_iX, event.m_iY);
    if (!m_pHoveredTrack || !event.m_oState.m_aButtons[qSUIMouseState::Left].m_uPressed)
        return;
    // The row's two key buttons sit right of its value field.
    qCTVector<qSTrackRow> rows;
    CollectRows(rows);
    for (u32 i = 0; i < rows.GetCount(); ++i)
    {
        if (rows[i].m_pTrack != m_pHoveredTrack)
            continue;
        const i32 buttons = kTreeWidth + kValueWidth;
        if (event.m_iX > buttons && event.m_iX <= buttons + kKeyButtonWidth)
            GoToPreviousKey(m_pHoveredTrack);
        else if (event.m_iX > buttons + kKeyButtonWidth && event.m_iX <= buttons + 2 * kKeyButtonWidth)
            GoToNextKey(m_pHoveredTrack);
        else if (event.m_iX <= kTreeWidth && i32(rows[i].m_uDepth) * 12 + 12 >= event.m_iX &&
                 !m_pHoveredTrack->m_vpChildren.IsEmpty())
            SetExpanded(m_pHoveredTrack, !rows[i].m_bExpanded);
        else if (event.m_iX <= kTreeWidth)
        {
            DeselectTracks();
            ToggleSelected(m_pHoveredTrack);
        }
    }
}

void qCTrackEditorWnd::OnKey(qSUIKeyEvent& event)
{
    if (m_pCurveView && !m_pCurveView->m_bDeleteNotConsumed)
    {
        m_pCurveView->m_bDeleteNotConsumed = true;
        return;
    }
    if (event.m_bReleased || event.m_uKeyCode != kTrackEditorDeleteKey || !m_pDocument)
        return;
    for (qCSequencerTrack* track : GetSelectedTracks())
        m_pDocument->DeleteTrack(track);
    DeselectTracks();
    SyncValueEdits();
}

void qCTrackEditorWnd::OnResize(const qSUIRect& old)
{
    qCUIWindow::OnResize(old);
    PlaceViews();
}

void qCTrackEditorWnd::DrawContent(qCUiDrawer& drawer)
{
    qCUIWindow::DrawContent(drawer);
    const qSUIPoint o = {drawer.m_oOrigin.m_iX + m_iMarginLeft, drawer.m_oOrigin.m_iY + m_iMarginTop};
    // The command bar's strip over the whole width.
    drawer.UiFillRect({o.m_iX, o.m_iY, m_iWidth - m_iMarginLeft - m_iMarginRight, kCommandBarHeight},
                      GetSchemeColor(4));
    qCTVector<qSTrackRow> rows;
    CollectRows(rows);
    const qCFontPtr& font = GetFontSettings();
    for (u32 i = 0; i < rows.GetCount(); ++i)
    {
        const qSUIRect r = GetRowRect(i);
        const qSUIRect at = {o.m_iX + r.m_iX, o.m_iY + r.m_iY, r.m_iWidth, r.m_iHeight};
        qCSequencerTrack* track = rows[i].m_pTrack;
        if (track == m_pHoveredTrack || IsObjectSelected(track))
            drawer.UiFillRect({at.m_iX, at.m_iY, kTreeWidth, at.m_iHeight}, qCColor(0.75f, 0.75f, 0.75f, 1.0f));
        const i32 indent = i32(rows[i].m_uDepth) * 12;
        if (!track->m_vpChildren.IsEmpty())
            drawer.UiFillRect({at.m_iX + indent + 2, at.m_iY + 6, 6, rows[i].m_bExpanded ? 2 : 6}, qCColor::Black);
        if (font)
        {
            qSTextDrawStyle style;
            style.m_cColor = qCColor::Black;
            drawer.UiDrawText(track->m_sName, {at.m_iX + indent + 12, at.m_iY, kTreeWidth - indent - 12, at.m_iHeight},
                              font, style);
            if (track->GetMetaClass() == qCSequencerTrackDefault::s_pMetaClass && !GetValueEdit(track))
                drawer.UiDrawText(GetValueText(track), {at.m_iX + kTreeWidth, at.m_iY, kValueWidth, at.m_iHeight}, font,
                                  style);
        }
        if (track->GetMetaClass() == qCSequencerTrackDefault::s_pMetaClass ||
            track->GetMetaClass() == qCSequencerTrackActivateCpnt::s_pMetaClass)
        {
            const i32 bx = at.m_iX + kTreeWidth + kValueWidth;
            drawer.UiOutlineRect({bx + 1, at.m_iY + 1, kKeyButtonWidth - 2, at.m_iHeight - 2}, 1.0f, qCColor::Black);
            drawer.UiOutlineRect({bx + kKeyButtonWidth + 1, at.m_iY + 1, kKeyButtonWidth - 2, at.m_iHeight - 2}, 1.0f,
                                 qCColor::Black);
        }
    }
}
