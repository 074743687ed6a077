// The command bar of a tool window: commands filed in named categories, a bar window with one
// panel per category (caption, a row of square picture buttons, a "More..." button for the rest),
// availability from the keyboard focus every frame, and the command list as documentation.
#pragma once

#include "kernel/containers/Vector.h"
#include "ui/toolkit/UICommand.h"
#include "ui/toolkit/UIWindowUpdater.h"

class qIDocWriter;
class qCUICommandBar;
class qCUICommandBarWnd;
struct qSUIMenuEvent;

class qCUICommandCategory
{
public:
    explicit qCUICommandCategory(const qCTString<>& name);
    // Deletes the commands; the size updater leaves its window.
    ~qCUICommandCategory();
    qCUICommandCategory(const qCUICommandCategory&) = delete;
    qCUICommandCategory& operator=(const qCUICommandCategory&) = delete;

    // The "CmdBtn" of the command in the panel's button row.
    qCUIWindow* FindCommandButton(const qIUiCommand* command) const;
    // The caption's mouse handler: a left double click expands this category (or, when it is
    // expanded, returns every category to its toolbar commands).
    void OnCaptionMouse(qSUIMouseEvent& event);
    // Opens the menu of GetMoreCommands at the clicked button.
    void OnMoreClicked(qSUIMouseEvent& event);
    void OnMoreChosen(qSUIMenuEvent& event);
    // The "More..." menu's entries: every command in mode 0, else those out of the toolbar.
    qCTVector<qIUiCommand*> GetMoreCommands() const;
    // "Name [Ctrl+S]" for a menu entry.
    static qCTString<> GetMenuLabel(const qIUiCommand& command);

    qCTString<> m_sName;
    qCTVector<qIUiCommand*> m_vCommands;
    qCUICommandBar* m_pBar = nullptr;
    qCUIWindow* m_pPanel = nullptr;
    i32 m_iDisplayMode = 1;
    qCTexturePtr m_oToggledTexture;
    qCSizeWindowUpdater m_oSizeUpdater;
};

class qCUICommandBar
{
    Q_META_VALUE_CLASS(qCUICommandBar, 0x01A6B009u)

public:
    static constexpr const char* kDefaultIcon = "Editor\\Icon\\Document-icon.png";

    qCUICommandBar() = default;
    // Shares the categories and the bar window of the source: Clear runs once per shared set.
    qCUICommandBar(const qCUICommandBar&) = default;
    qCUICommandBar& operator=(const qCUICommandBar&) = default;
    ~qCUICommandBar() = default;

    qCUICommandCategory* GetCategory(const qCTString<>& name);
    qCUICommandCategory* FindCategory(const qCTString<>& name) const;
    void AddCommand(qIUiCommand* command, const qCTString<>& name, const qCTString<>& category,
                    const qCTString<>& iconPath, u32 keyCode, u32 modifiers, bool inToolbar);
    qCUiSlotCommand* AddSlotCommand(const qCTString<>& name, const qCTString<>& category,
                                    const qCTString<>& iconPath = qCTString<>(kDefaultIcon));
    qCUiReflexiveCommand* AddReflexiveCommand(const qCTString<>& name, const qCTString<>& category,
                                              const qCTString<>& iconPath, u32 keyCode, u32 modifiers);
    qCUICommandBarWnd* CreateWindow(qCUIWindow* parent);
    qCUIWindow* FindButton(const qIUiCommand* command) const;
    void SetDisplayMode(qCUICommandCategory* category, i32 mode);
    // Works out whether the focus lies in scope and hands that to every command.
    void UpdateAvailability(f32 frameTime);
    // Whether the commands are available with that focus window (the rule UpdateAvailability runs).
    bool IsAvailableFor(const qCUIWindow* focus) const;
    void WriteDoc(qIDocWriter& writer) const;
    void Clear();
    void SetEnabled(bool enabled) { m_bEnabled = enabled ? 1 : 0; }

    qCTVector<qCUICommandCategory*> m_vCategories;
    qCUICommandBarWnd* m_pBarWindow = nullptr;
    qCTVector<qCUIWindow*> m_vExcludedWindows;
    qCTVector<qCUIWindow*> m_vScopeWindows;
    i32 m_bEnabled = 1;
    i32 m_iBarHeight = 55;
    u8 m_bCaptionsBeside = 0;

private:
    void BuildPanel(qCUICommandCategory& category);
};

// The bar's window: while it has a root it updates its bar's availability every frame.
class qCUICommandBarWnd : public qCUIWindow
{
public:
    ~qCUICommandBarWnd() override;
    void OnRootChanged(qCUIDesktop* oldRoot) override;
    void OnClose() override;
    void OnUpdate(f32 frameTime);
    // The bar's scheme fill with its outline.
    void DrawContent(qCUiDrawer& drawer) override;

    qCUICommandBar* m_pBar = nullptr;

private:
    void Leave();
    qCUIDesktop* m_pJoined = nullptr;
};
