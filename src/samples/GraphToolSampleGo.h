// The graph tool sample: placed in a level, it shows on the main window's tool desktop the graph
// panel with a shader graph of the resource roots, alone. With its pad flag set it also shows the
// pad test window in a narrow strip beside the panel and attaches a virtual pad that holds button A.
// The rectangles a test needs are logged, and the first node's again whenever it moves.
#pragma once

#include "game_objects/GameObject.h"
#include "platform/VirtualPad.h"
#include "ui/toolkit/UIWindow.h"

class qC2dGraph;
class qC2dGraphPanel;
class qCUIDesktop;
class qCUIWindow;
class qCUiInputPadTestWindow;

class qCGraphToolSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCGraphToolSampleGo, 0x42A70148u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCGraphToolSampleGo() = default;
    ~qCGraphToolSampleGo() override;

    // The base object, then the graph file and the pad flag.
    bool Serialize(qISerializer& s) override;
    void OnGameStart() override;
    void OnGameStop() override;

    // The shader block opened in the panel (a file identifier of "ShaderBlocks").
    qCTString<qChar> m_sGraphFile;
    bool m_bHoldPadA = false;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void TearDown();
    void Place();
    static void OnDesktopUpdate(qCGraphToolSampleGo* self, f32 dt);

    qCUIDesktop* m_pDesktop = nullptr;
    qCUIWindow* m_pHost = nullptr;
    qC2dGraphPanel* m_pPanel = nullptr;
    qC2dGraph* m_pGraph = nullptr;
    qCUiInputPadTestWindow* m_pPads = nullptr;
    qSPlatformVirtualPad m_oPad;
    bool m_bPadAttached = false;
    i32 m_iPlacedWidth = -1;
    i32 m_iPlacedHeight = -1;
    qSUIRect m_rNode{-1, -1, -1, -1};
};
