// The docking sample: on the main window's tool desktop, a command bar over a dock holding three
// coloured tool windows as tabs, with empty desktop below it. A tab undocked with the right button
// floats in a window of its own. The arrangement is saved when the game stops ("DockLayout.ot" in
// the game's configuration folder) and applied when it starts; the rectangles a test needs are
// logged.
#pragma once

#include "game_objects/GameObject.h"
#include "ui/editor/UiDockLayout.h"
#include "ui/toolkit/UICommandBar.h"

class qCUIDesktop;
class qCUIDockTabWindow;
class qCUIWindow;
class qISerializer;

// A tab of the sample: a solid colour (its state) and its name.
class qCDockSampleTabWindow : public qCUIWindow
{
    Q_META_CLASS(qCDockSampleTabWindow, 0x42A7D0C6u)

public:
    void DrawContent(qCUiDrawer& drawer) override;
    bool SerializeTabState(qISerializer& s);
    static void _RegisterMembers(qIMetaClass* meta);

    i32 m_iColour = 0;
};

class qCToolDockSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCToolDockSampleGo, 0x42A7D0C5u)

public:
    static constexpr u32 kTabCount = 3;

    qCToolDockSampleGo() = default;
    ~qCToolDockSampleGo() override;

    void OnGameStart() override;
    // Saves the arrangement, then takes the windows down.
    void OnGameStop() override;

    // The layout file's engine path (empty without a configuration folder).
    static qCTString<> GetLayoutPath();
    static void _RegisterMembers(qIMetaClass* meta);

private:
    void TearDown();
    void Place();
    void LogPlaces();
    void LogTooltip();
    void ApplySavedLayout();
    static void OnDesktopUpdate(qCToolDockSampleGo* self, f32 dt);
    static void OnGather(qCToolDockSampleGo* self, qCUiSlotCommand& command);

    qCUIDesktop* m_pDesktop = nullptr;
    qCUIWindow* m_pTool = nullptr;
    qCUIDockTabWindow* m_pDock = nullptr;
    qCUICommandBar m_oBar;
    i32 m_iPlacedWidth = -1;
    i32 m_iPlacedHeight = -1;
    u32 m_uFrames = 0;
    bool m_bLogged = false;
    // Floating docks seen at the last log: one more or less logs the places again.
    u32 m_uFloating = 0;
    bool m_bLayoutPending = false;
    // The arrangement as the last frame left it: the stop closes the floating docks' windows (and
    // sends their tabs home) before the game stops, so the layout saved is the one seen last.
    qCUiDockLayout m_oLastLayout;
    bool m_bLayoutSeen = false;
    // The window whose tooltip shows, logged as it changes.
    const qCUIWindow* m_pTooltipOwner = nullptr;
};
