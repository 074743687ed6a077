#include "samples/TrackEditorSampleGo.h"

#include "cinematics/SequencerTrack.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "ui/cine/TrackEditorWnd.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UIEngineHook.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPictureButton.h"
#include "ui/toolkit/UICommandBar.h"
#include "ui/toolkit/UISlider.h"
#include "ui/toolkit/UITreeView.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCTrackEditorSampleGo, qIImmaterialGo, MetaClassOption_NoCopy,
                      &qCTrackEditorSampleGo::_RegisterMembers)

void qCTrackEditorSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Track editor sample"_qs);
    SetClassCategory(meta, GetScriptAndStructureCategory());
}

qCTrackEditorSampleGo::~qCTrackEditorSampleGo()
{
    TearDown();
}

bool qCTrackEditorSampleGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && s.SerializeObject(m_oDocument, "");
}

void qCTrackEditorSampleGo::FillSample()
{
    m_oDocument.m_fEndTime = 1.0f;
    auto* track = static_cast<qCSequencerTrackDefault*>(m_oDocument.AddDefaultTrack());
    // A float track keeps two keys at least: the defaults at both ends go once the others are in.
    const qCTVector<i32> defaults = track->GetKeyFrames();
    track->SetKey(12, 0.0f);
    track->SetKey(24, 1.0f);
    track->SetKey(36, 0.0f);
    for (i32 frame : defaults)
        track->RemoveKey(frame);
    m_oDocument.ApplyFrameRange();
}

void qCTrackEditorSampleGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    TearDown();
    qCUIDesktop* desktop = GetToolUiDesktop();
    if (!desktop)
    {
        qLogWarn("Tool sample: the program has no tool desktop, nothing is shown");
        return;
    }
    m_pDesktop = desktop;
    m_oDocument.RelinkTracks();
    m_pWindow = new qCTrackEditorWnd();
    m_pWindow->SetName("TrackEditor");
    m_pWindow->m_dKeyLast = qCTDelegate<void(qSUIKeyEvent&)>::FromFunction<&OnWindowKey>(this);
    desktop->AddChild(m_pWindow);
    m_pWindow->SetAutoWidth(false);
    m_pWindow->SetAutoHeight(false);
    m_pWindow->SetSize(desktop->m_iWidth, desktop->m_iHeight);
    m_pWindow->Build(&m_oDocument);
    m_pWindow->m_pKeyView->m_oView.m_fScale = kPixelsPerSecond;
    m_pWindow->m_pCurveView->m_oView.m_fScale = kPixelsPerSecond;
    m_pWindow->m_pCurveView->m_fVerticalZoom = kVerticalZoom;
    desktop->m_vUpdates.ConnectFunction<&OnDesktopUpdate>(this);
    m_iPlacedWidth = m_iPlacedHeight = -1;
}

void qCTrackEditorSampleGo::OnGameStop()
{
    TearDown();
    qIImmaterialGo::OnGameStop();
}

void qCTrackEditorSampleGo::OnDesktopUpdate(qCTrackEditorSampleGo* self, f32)
{
    if (!self->m_pWindow)
        return;
    const i32 width = self->m_pDesktop->m_iWidth;
    const i32 height = self->m_pDesktop->m_iHeight;
    if (width != self->m_iPlacedWidth || height != self->m_iPlacedHeight)
    {
        self->m_iPlacedWidth = width;
        self->m_iPlacedHeight = height;
        self->m_pWindow->SetPosition(0, 0);
        self->m_pWindow->SetSize(width, height);
        self->m_sReported = qCTString<>();
        self->m_iReportedFrame = -1;
        qLogInfo("Tool sample: placed for %dx%d", width, height);
    }
    // Read from the input keys: the window need not hold the keyboard focus.
    if (GetInputKeyState(qSInputKeyCode::A + ('C' - 'A')).IsJustPressed())
        self->m_pWindow->RunCommand("Curve View");
    if (GetInputKeyState(qSInputKeyCode::A + ('K' - 'A')).IsJustPressed())
        self->m_pWindow->RunCommand("Key View");
    self->Report();
}

void qCTrackEditorSampleGo::Report()
{
    if (m_oDocument.m_vTracks.IsEmpty())
        return;
    if (const i32 frame = m_oDocument.GetCurrentFrame(); frame != m_iReportedFrame)
    {
        m_iReportedFrame = frame;
        qLogInfo("Tool sample: current frame %d", frame);
    }
    const qCSequencerTrack* track = m_oDocument.m_vTracks[0];
    qCTString<> frames;
    for (i32 frame : track->m_viFrames)
        frames = qCTString<>::FromFormat("%s%s%d", frames.GetData() ? frames.GetData() : "", frames.IsEmpty() ? "" : " ",
                                         frame);
    const bool keyView = m_pWindow->m_bKeyView;
    const qCTString<> state = qCTString<>::FromFormat("%s|%s", frames.GetData(), keyView ? "keys" : "curves");
    if (state.GetLength() == m_sReported.GetLength() &&
        std::equal(state.begin(), state.end(), m_sReported.begin()))
        return;
    m_sReported = state;
    qLogInfo("Tool sample: key frames %s", frames.GetData());
    ReportLayout();
    qCUIWindow* view = keyView ? static_cast<qCUIWindow*>(m_pWindow->m_pKeyView)
                               : static_cast<qCUIWindow*>(m_pWindow->m_pCurveView);
    const qSUIPoint origin = view->GetClientOriginInRoot();
    for (u32 i = 0; i < track->m_viFrames.GetCount(); ++i)
    {
        const i32 frame = track->m_viFrames[i];
        if (keyView)
            qLogInfo("Tool sample: key %u at %d,%d", i + 1,
                     origin.m_iX + m_pWindow->m_pKeyView->m_oView.FrameToPixel(frame),
                     origin.m_iY + qSTrackViewLayout::RowLineY(1, m_pWindow->GetLineHeight()));
        else
        {
            const qCTrackCurvesEditionWnd& curves = *m_pWindow->m_pCurveView;
            const qCSequencerKeyframe* key = track->GetKeyAt(frame);
            const f32 value = key ? static_cast<const qCSequencerKeyframeDefault*>(key)->GetValue() : 0.0f;
            qLogInfo("Tool sample: curve point %u at %d,%d", i + 1, origin.m_iX + curves.ValueToX(f32(frame)),
                     origin.m_iY + curves.ValueToY(value));
        }
    }
    if (!keyView)
        qLogInfo("Tool sample: curve view shown");
}

namespace
{
void LogRect(const char* name, const qCUIWindow* window)
{
    if (!window)
        return;
    const qSUIPoint at = window->GetPositionInRoot();
    qLogInfo("Tool sample: %s at %d,%d %dx%d", name, at.m_iX, at.m_iY, window->m_iWidth, window->m_iHeight);
}
} // namespace

void qCTrackEditorSampleGo::ReportLayout()
{
    const qCSequencerTrack* track = m_oDocument.m_vTracks[0];
    const qCTrackEditorWnd& window = *m_pWindow;
    if (const qCUITreeView* tree = window.m_pTrackTree)
    {
        // The first track's row: the one under "Root".
        const qSUIPoint client = tree->GetClientOriginInRoot();
        const i32 line = window.GetLineHeight();
        qLogInfo("Tool sample: track row at %d,%d %dx%d", client.m_iX, client.m_iY + line,
                 tree->m_iWidth - tree->m_iMarginLeft - tree->m_iMarginRight, line);
    }
    LogRect("command bar", window.m_pCommandBarWnd);
    // Each command category's panel, with how many of its buttons show a picture inside it.
    for (const qCUICommandCategory* category : window.m_oCommandBar.m_vCategories)
    {
        const qCUIWindow* panel = category->m_pPanel;
        if (!panel)
            continue;
        const qSUIPoint at = panel->GetPositionInRoot();
        u32 shown = 0;
        for (const qIUiCommand* command : category->m_vCommands)
        {
            const qCUIWindow* button = command->m_pButton;
            if (!button || !button->IsVisible())
                continue;
            const qSUIPoint b = button->GetPositionInRoot();
            const auto* picture = static_cast<const qCUIPictureButton*>(button);
            const qCTexturePtr& icon = command->GetIcon() ? command->GetIcon() : picture->m_oPicture;
            if (icon && !icon->IsMissing() && b.m_iX >= at.m_iX && b.m_iX + button->m_iWidth <= at.m_iX + panel->m_iWidth &&
                b.m_iY >= at.m_iY && b.m_iY + button->m_iHeight <= at.m_iY + panel->m_iHeight)
                ++shown;
        }
        qLogInfo("Tool sample: category %s at %d,%d %dx%d, %u of %u pictures shown", category->m_sName.CStr(), at.m_iX,
                 at.m_iY, panel->m_iWidth, panel->m_iHeight, shown, category->m_vCommands.GetCount());
    }
    LogRect("value field", window.GetValueEdit(track));
    LogRect("previous key button", window.GetKeyButton(track, false));
    LogRect("next key button", window.GetKeyButton(track, true));
    const qCUIWindow* ruler = window.m_bKeyView ? static_cast<const qCUIWindow*>(window.m_pKeyView->m_pRuler)
                                                : static_cast<const qCUIWindow*>(window.m_pCurveView->m_pRuler);
    LogRect("ruler", ruler);
    if (const qCUIEdit* edit = window.GetValueEdit(track))
    {
        const qCTString<>& text = edit->GetText();
        qLogInfo("Tool sample: value field shows %.*s", i32(text.GetLength()), text.GetData() ? text.GetData() : "");
    }
}

void qCTrackEditorSampleGo::OnWindowKey(qCTrackEditorSampleGo* self, qSUIKeyEvent& event)
{
    if (event.m_bReleased || !self->m_pWindow)
        return;
    if (event.m_uKeyCode == qSInputKeyCode::A + ('C' - 'A'))
    {
        self->m_pWindow->RunCommand("Curve View");
        event.m_bHandled = true;
    }
    else if (event.m_uKeyCode == qSInputKeyCode::A + ('K' - 'A'))
    {
        self->m_pWindow->RunCommand("Key View");
        event.m_bHandled = true;
    }
}

void qCTrackEditorSampleGo::TearDown()
{
    if (!m_pDesktop)
        return;
    if (GetToolUiDesktop() == m_pDesktop)
    {
        m_pDesktop->m_vUpdates.Remove(qCTDelegate<void(f32)>::FromFunction<&OnDesktopUpdate>(this));
        // The document goes with this object, maybe before the window.
        if (m_pWindow)
        {
            m_pWindow->DetachDocument();
            m_pWindow->CloseAndQueueDelete();
        }
    }
    m_pDesktop = nullptr;
    m_pWindow = nullptr;
}
