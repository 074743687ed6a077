/*
 * Builds a host window with a graph panel on the tool desktop, loads a shader graph into it and,
 * if asked, adds a pad window and a virtual pad. From then on the desktop's update signal drives
 * the object: each update lays the windows out again if the desktop changed size and logs the
 * first node's rectangle when it has changed. A set m_pDesktop marks that the windows and the
 * graph exist, and TearDown undoes everything, so it runs on stop, on destruction and before each
 * new start.
 */
#include "samples/GraphToolSampleGo.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/shadergraph/FileGraphNode.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "ui/2dGraphPanel.h"
#include "ui/toolkit/UIEngineHook.h"
#include "ui/toolkit/UIManager.h"
#include "ui/tools/InputPadTestWindow.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCGraphToolSampleGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCGraphToolSampleGo::_RegisterMembers)

namespace
{
constexpr i32 kGraphSampleGap = 8;
// The pad window beside the panel: wide and high enough for the union pad's column alone, so that
// the graph panel, the sample's subject, takes the rest of the window.
constexpr i32 kGraphSamplePadWidth = 360;
constexpr i32 kGraphSamplePadHeight = 400;
// SDL's controller button A.
constexpr u32 kGraphSampleButtonA = 0;

void LogGraphSampleRect(const char* what, const qSUIRect& r)
{
    qLogInfo("Tool sample: %s at %d,%d %dx%d", what, r.m_iX, r.m_iY, r.m_iWidth, r.m_iHeight);
}
} // namespace

void qCGraphToolSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Graph tool sample"_qs);
    SetClassCategory(meta, GetScriptAndStructureCategory());
    Q_META_ATTRIBUTE(meta, qCGraphToolSampleGo, m_sGraphFile, 0x42A70149u);
    Q_META_ATTRIBUTE(meta, qCGraphToolSampleGo, m_bHoldPadA, 0x42A7014Au);
}

qCGraphToolSampleGo::~qCGraphToolSampleGo()
{
    TearDown();
}

bool qCGraphToolSampleGo::Serialize(qISerializer& s)
{
    // Neither field is named, so the file name must stay ahead of the flag in the stored data.
    return qIImmaterialGo::Serialize(s) && s.SerializeString(m_sGraphFile, nullptr) && s.SerializeBool(m_bHoldPadA, nullptr);
}

void qCGraphToolSampleGo::OnGameStart()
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
    m_pHost = new qCUIWindow();
    m_pHost->SetName("GraphSampleHost");
    m_pHost->m_iFrameStyle = 3;
    m_pHost->SetMargins(2, 2, 2, 2);
    desktop->AddChild(m_pHost);
    m_pPanel = new qC2dGraphPanel();
    m_pHost->AddChild(m_pPanel);
    // The graph belongs to this object, not to the panel, and is deleted in TearDown.
    m_pGraph = new qCPixelShaderFxGraph();
    m_pPanel->SetGraph(m_pGraph);
    const qCTString<qChar> path = ResolveGraphFile(m_sGraphFile);
    // If the path is empty or loading fails the panel stays up with whatever the graph holds;
    // OnDesktopUpdate copes with a graph without nodes.
    if (!path.IsEmpty() && m_pPanel->Load(path.CStr()))
        qLogInfo("Tool sample: graph %s opened, %u nodes", m_sGraphFile.CStr(), m_pGraph->GetNodes().GetCount());
    if (m_bHoldPadA && !m_bPadAttached)
    {
        m_pPads = new qCUiInputPadTestWindow();
        m_pPads->m_bShowKeyList = false;
        desktop->AddChild(m_pPads);
        // The pad window is added before the attempt, so it stays and keeps its strip even when no
        // virtual pad can be attached.
        m_bPadAttached = AttachPlatformVirtualPad(m_oPad, 0x045E, 0x028E, "Sample pad");
        if (m_bPadAttached)
        {
            SetPlatformVirtualPadButton(m_oPad, kGraphSampleButtonA, true);
            qLogInfo("Tool sample: a virtual pad holds button A");
        }
        else
            qLogWarn("Tool sample: no virtual pad could be attached");
    }
    desktop->m_vUpdates.ConnectFunction<&OnDesktopUpdate>(this);
    // Impossible values, so that the first update places the windows and the first node's
    // rectangle counts as changed.
    m_iPlacedWidth = m_iPlacedHeight = -1;
    m_rNode = {-1, -1, -1, -1};
}

void qCGraphToolSampleGo::OnGameStop()
{
    TearDown();
    qIImmaterialGo::OnGameStop();
}

void qCGraphToolSampleGo::Place()
{
    const i32 width = m_pDesktop->m_iWidth;
    const i32 height = m_pDesktop->m_iHeight;
    // Called on every desktop update, so an unchanged size must end here, or the layout and its
    // log lines would repeat each time.
    if (width == m_iPlacedWidth && height == m_iPlacedHeight)
        return;
    m_iPlacedWidth = width;
    m_iPlacedHeight = height;
    // Alone, the panel takes the window; beside the pad window, what that strip leaves.
    const i32 padStrip = m_pPads ? kGraphSampleGap + kGraphSamplePadWidth : 0;
    // On a 1280x720 desktop with the pad window, the strip is 368 and the panel 1280 - 16 - 368 =
    // 896 wide; alone it would be 1264. The lower bound of 12 keeps the width inside the host's
    // margins positive.
    const i32 panelWidth = std::max(width - 2 * kGraphSampleGap - padStrip, 4 + kGraphSampleGap);
    m_pHost->SetPosition(kGraphSampleGap, kGraphSampleGap);
    m_pHost->SetSize(panelWidth, height - 2 * kGraphSampleGap);
    m_pPanel->SetPosition(0, 0);
    // The 4 is the host's margins of 2 on either side.
    m_pPanel->SetSize(panelWidth - 4, height - 2 * kGraphSampleGap - 4);
    qLogInfo("Tool sample: placed for %dx%d", width, height);
    LogGraphSampleRect("graph panel", {kGraphSampleGap, kGraphSampleGap, panelWidth, height - 2 * kGraphSampleGap});
    if (!m_pPads)
        return;
    // In the same example the pad window starts at 16 + 896 = 912 and takes the remaining 368, up
    // to the right edge.
    m_pPads->SetPosition(2 * kGraphSampleGap + panelWidth, 0);
    m_pPads->SetSize(width - 2 * kGraphSampleGap - panelWidth, std::min(height, kGraphSamplePadHeight));
    const qSUIPoint pads = m_pPads->GetPositionInRoot();
    const qCVec2 a = GetPadTestLayout()[0];
    // The union pad's column starts 20 below the window's top.
    qLogInfo("Tool sample: pad button A at %d,%d", pads.m_iX + i32(a.m_fX), pads.m_iY + 20 + i32(a.m_fY));
}

void qCGraphToolSampleGo::OnDesktopUpdate(qCGraphToolSampleGo* self, f32)
{
    self->Place();
    if (!self->m_pGraph || self->m_pGraph->GetNodes().IsEmpty())
        return;
    // The rectangle is relative to the panel; adding the panel's client origin gives root
    // coordinates, as for the pad button. A node at 40,30 with the origin at 10,10 is logged at
    // 50,40.
    qSUIRect rect = self->m_pPanel->GetNodeRectInPanel(self->m_pGraph->GetNodes()[0]);
    const qSUIPoint origin = self->m_pPanel->GetClientOriginInRoot();
    rect.m_iX += origin.m_iX;
    rect.m_iY += origin.m_iY;
    // Logged once it rests: a drag logs its end, not every step.
    if (!(rect == self->m_rNode) && !self->m_pPanel->m_bLeftDown)
    {
        self->m_rNode = rect;
        LogGraphSampleRect("graph node", rect);
    }
}

void qCGraphToolSampleGo::TearDown()
{
    // The pad is detached whether or not the desktop still exists, since it belongs to the
    // platform and not to the windows.
    if (m_bPadAttached)
    {
        DetachPlatformVirtualPad(m_oPad);
        m_bPadAttached = false;
    }
    if (!m_pDesktop)
        return;
    // If the program's tool desktop is gone or replaced, the stored window pointers may be stale
    // and are only forgotten, not used.
    if (GetToolUiDesktop() == m_pDesktop)
    {
        // The delegate must name the same function and object as the connection made in
        // OnGameStart, or updates would go on calling this object.
        m_pDesktop->m_vUpdates.Remove(qCTDelegate<void(f32)>::FromFunction<&OnDesktopUpdate>(this));
        // The panel lets go of the graph first: its window is only queued for deletion and can
        // outlive the graph deleted below.
        m_pPanel->SetGraph(nullptr);
        // The panel is not listed because it is the host's child; the pad window may be null.
        for (qCUIWindow* window : {m_pHost, static_cast<qCUIWindow*>(m_pPads)})
            if (window)
                window->CloseAndQueueDelete();
    }
    delete m_pGraph;
    m_pGraph = nullptr;
    m_pDesktop = nullptr;
    m_pHost = nullptr;
    m_pPanel = nullptr;
    m_pPads = nullptr;
}
