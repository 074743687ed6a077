// UI commands: named actions of the tool UI reached by a shortcut (run when its keys are
// released), a command bar button or an entry of the bar's "More..." menu. The bar decides every
// frame whether the focus lies in its scope (available); the flag gates only the shortcut.
#pragma once

#include "game_framework/InputKeyAction.h"
#include "meta/Serializable.h"
#include "render/Texture.h"
#include "ui/toolkit/UIWindow.h"

class qCUICommandBar;
class qCUICommandCategory;
class qIMetaMethod;

class qIUiCommand : public qIBase
{
    Q_META_CLASS(qIUiCommand, 0x014D108Du)

public:
    // Key codes a shortcut slot may hold.
    static constexpr u32 kFirstKey = 1;
    static constexpr u32 kLastKey = 262;

    qIUiCommand();
    ~qIUiCommand() override;
    qIUiCommand(const qIUiCommand&) = delete;
    qIUiCommand& operator=(const qIUiCommand&) = delete;

    virtual void Update(f32 frameTime, bool available);
    virtual void Run() {}
    // The button and menu path: no availability test.
    virtual void RunFromUi() { Run(); }
    virtual void WriteScript(qCTString<>& out) { (void)out; }

    void SetName(const qCTString<>& name);
    void SetDescription(const qCTString<>& text) { m_sDescription = text; }
    // The key action's name becomes "Editor|" and the category's name.
    void SetCategory(qCUICommandCategory* category);
    // Slot 0 takes the key and the low four modifier bits; registered only with a valid key.
    void SetShortcut(u32 keyCode, u32 modifiers);
    // A texture that cannot be loaded leaves no icon.
    void SetIcon(const qCTString<>& path);
    void SetEnabled(bool enabled);
    void SetToggled(bool toggled) { m_bToggled = toggled; }
    void SetRightClickable(bool on);
    // Flashes the command's visible button, then runs.
    void Execute();
    // The shortcut's release.
    void OnShortcut();
    // A button click: from UI, with the click event while the command runs.
    void OnButtonClicked(qSUIMouseEvent& event);
    // Some slot holds a key in 1..262.
    bool HasValidKey() const;
    // The valid keys with their modifiers ("Ctrl+S"), empty without one.
    qCTString<> GetShortcutText() const;

    const qCTString<>& GetName() const { return m_sName; }
    const qCTString<>& GetDescription() const { return m_sDescription; }
    const qCTexturePtr& GetIcon() const { return m_oIcon; }
    qCInputKeyAction& GetKeyAction() { return m_oShortcut; }
    const qCInputKeyAction& GetKeyAction() const { return m_oShortcut; }
    bool IsEnabled() const { return m_bEnabled; }
    bool IsAvailable() const { return m_bAvailable; }
    bool IsToggled() const { return m_bToggled; }
    bool IsFromUi() const { return m_bFromUi; }
    bool IsRightClickable() const { return m_bRightClickable; }

    qCTString<> m_sName;
    qCTString<> m_sDescription;
    qCTexturePtr m_oIcon;
    qCInputKeyAction m_oShortcut;
    qCUICommandBar* m_pBar = nullptr;
    qCUICommandCategory* m_pCategory = nullptr;
    qCUIWindow* m_pButton = nullptr;
    qSUIMouseEvent* m_pInvokingEvent = nullptr;
    bool m_bRightClickable = false;
    bool m_bAlwaysActive = false;
    bool m_bInToolbar = false;
    bool m_bEnabled = true;
    bool m_bAvailable = true;
    bool m_bToggled = false;
    bool m_bFromUi = false;
};

// Runs and updates through delegates the creating tool sets.
class qCUiSlotCommand : public qIUiCommand
{
public:
    void Update(f32 frameTime, bool available) override;
    // Refused while disabled or while a modal window is open.
    void Run() override;
    // Refused while disabled.
    void RunFromUi() override;
    void WriteScript(qCTString<>& out) override { out.AppendCStr("// Unscripted command "); }

    qCTDelegate<void(qCUiSlotCommand&)> m_dRun;
    qCTDelegate<void(qCUiSlotCommand&, bool)> m_dUpdate;
};

// Calls an argument-less reflected method on an object and writes that call as script.
class qCUiReflexiveCommand : public qIUiCommand
{
public:
    void SetTarget(void* target, const char* targetName, const qIMetaMethod* method);
    // Nothing unless both the target and the method are set.
    void Run() override;
    // "name.Method(param, param);".
    void WriteScript(qCTString<>& out) override;

    const qIMetaMethod* m_pMethod = nullptr;
    void* m_pTarget = nullptr;
    qCTString<> m_sTargetName;
};
