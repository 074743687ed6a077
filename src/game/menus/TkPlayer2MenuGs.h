// The second player's menu, opened by the play state when a newly joined second player's companion
// is free. With a popup duration it first shows a short popup page for that long (game time, the
// scene running), then the presentation page and the page of the second player's controls for the
// device they use (the keyboard's key rows, else the pad's picture); Validate or Cancel moves to
// the next page and leaves after the controls. The scene is paused from the presentation on. While
// it is on the stack a modal message leaves the game scene's pause alone.
#pragma once

#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkStateMenu.h"
#include "app/DeviceChange.h"

#include <memory>
#include <vector>

class qCTkGame;
class qCTkGameScene;
class qCTkInputSceneContext;
class qCUINavigable;
class qCUINavigableZone;
class qCUIScrollPanel;

class qCTkPlayer2MenuGs : public qCTkStateMenu
{
    Q_META_CLASS(qCTkPlayer2MenuGs, 0x15E23C52u)

public:
    enum EPage : i32
    {
        Page_Popup = 0,
        Page_Presentation = 1,
        Page_Controls = 2,
        Page_Closed = 3,
    };
    // The device pictures: the keyboard's list, then the pads'.
    enum EPicture : u32
    {
        Picture_Keyboard = 0,
        Picture_XOne = 1,
        Picture_XSeries = 2,
        Picture_Ps4 = 3,
        Picture_Ps5 = 4,
        Picture_Switch = 5,
        Picture_Count = 6,
    };
    static constexpr u32 kFirstRowAction = 14;
    static constexpr u32 kRowCount = 8;

    qCTkPlayer2MenuGs() = default;
    ~qCTkPlayer2MenuGs() override;

    // Set by the creator before the push; a negative or non-finite duration skips the popup page.
    void SetPopupDuration(f32 seconds);
    f32 GetPopupDuration() const { return m_fPopupDuration; }
    f32 GetPopupTimer() const { return m_fPopupTimer; }
    i32 GetPage() const { return m_iPage; }
    u32 GetRowCount() const { return u32(m_vRows.size()); }
    qCUIWindow* GetRowWindow(u32 row) const;
    i32 GetFocusedRow() const { return m_iFocusedRow; }
    // The picture shown for the second player's device (Picture_Count before the first check).
    u32 GetShownPicture() const { return m_uShownPicture; }
    qCUIWindow* GetWindow() const { return m_oHolder.GetWindow(); }

    // The picture of a device kind ("KEYBOARD", "PAD_DS4", ...); every kind without its own shows
    // the Xbox One pad.
    static u32 GetPictureForKind(const char* kind);
    // The device kind of a player ("KEYBOARD", a pad's model name, else "PAD_XONE").
    static const char* GetDeviceKind(const qCTkInputSceneContext* input, bool second);
    // The layout name of the input module's pad in a device's slot (0-3); null for the keyboard,
    // an empty slot or a pad of no known layout.
    static const char* GetPadLayout(i32 device);
    // The row title's UI text key of action 14 to 21.
    static const char* GetRowTitleKey(u32 action);

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;
    void OnCovered(const qSTime&) override {}
    void OnUncovered(const qSTime&) override {}

    // The select button's listener: the next page; past the controls the menu closes.
    void OnNextPressed();
    // Shows the picture of the second player's device.
    void OnDeviceChanged(bool);
    // The process-wide device-change list's entry: the main window's device notices reach the
    // menu on show.
    static qSDeviceChangeListener GetProcessDeviceListener();

private:
    void BindWindows();
    void BindPromptBar();
    void Restart();
    void ShowPage();
    void BuildControlRows();
    qC2dWindowDescHolder* CreateRow();
    void ClickSelect();
    void OnRowFocused(qCUINavigable* navigable);
    void FocusRow(i32 row, bool feedback);
    void ReleaseRows();
    void OnSelect() { OnNextPressed(); }

    qCTkGame* m_pGame = nullptr;
    qCTkGameScene* m_pScene = nullptr;
    qSTkBackSelectPrompts m_oPrompts;
    qCUIWindow* m_pPopupFrame = nullptr;
    qCUIWindow* m_pPresentationFrame = nullptr;
    qCUIWindow* m_pControlsFrame = nullptr;
    qCUIScrollPanel* m_pKeyboardPanel = nullptr;
    qCUINavigableZone* m_pKeyboardList = nullptr;
    i32 m_iPage = Page_Popup;
    f32 m_fPopupTimer = 0.0f;
    f32 m_fPopupDuration = 0.0f;
    qCUIWindow* m_apPictures[Picture_Count] = {};
    u32 m_uShownPicture = Picture_Count;
    std::vector<std::unique_ptr<qC2dWindowDescHolder>> m_vRows;
    i32 m_iFocusedRow = -1;
    bool m_bPausedScene = false;
    bool m_bListening = false;
    // The menu the process-wide entry speaks for: one second-player menu shows at a time.
    static qCTkPlayer2MenuGs* s_pDeviceListener;
    static void OnProcessDeviceChange(u32 code, u64 data);
};
