/*
 * Connects a command's shortcut and button to one Execute path, which highlights the button and
 * then calls the virtual Run. The shortcut arrives through the release callback set in the
 * constructor, the button through OnButtonClicked, and m_bFromUi records which it was. The derived
 * commands run either a delegate or a reflected method.
 */
#include "ui/toolkit/UICommand.h"

#include "meta/MetaMethod.h"
#include "ui/toolkit/UICommandBar.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPictureButton.h"

#include <cfloat>

namespace
{
void CommandShortcutReleased(void* context, qCInputKeyAction&)
{
    static_cast<qIUiCommand*>(context)->OnShortcut();
}
} // namespace

qIUiCommand::qIUiCommand()
{
    // The key action keeps a raw pointer to this command, which is why the destructor unregisters
    // it.
    m_oShortcut.SetReleaseCallback(this, &CommandShortcutReleased);
}

qIUiCommand::~qIUiCommand()
{
    if (m_oShortcut.IsRegistered())
        m_oShortcut.Unregister();
}

void qIUiCommand::Update(f32, bool available)
{
    m_bAvailable = available;
}

void qIUiCommand::SetName(const qCTString<>& name)
{
    m_sName = name;
    m_oShortcut.SetGroupLabel(name.CStr());
}

void qIUiCommand::SetCategory(qCUICommandCategory* category)
{
    m_pCategory = category;
    qCTString<> name("Editor|");
    if (category)
        name.Append(category->m_sName);
    m_oShortcut.SetName(name.CStr());
}

bool qIUiCommand::HasValidKey() const
{
    for (u32 slot = 0; slot < 3; ++slot)
    {
        const u32 key = m_oShortcut.GetKey(slot).m_uKey;
        if (key >= kFirstKey && key <= kLastKey)
            return true;
    }
    return false;
}

void qIUiCommand::SetShortcut(u32 keyCode, u32 modifiers)
{
    // Taken out before the key changes and registered again only if some slot holds a valid key,
    // so key code 0 can clear the shortcut.
    if (m_oShortcut.IsRegistered())
        m_oShortcut.Unregister();
    // The high modifier bits survive: an old 0x25 with new modifiers 0x2 gives 0x22.
    const u8 upper = u8(m_oShortcut.GetKey(0).m_uModifiers & 0xF0);
    m_oShortcut.SetKey(0, keyCode & 0xFFFF, u8(upper | (modifiers & 0xF)));
    if (HasValidKey())
        m_oShortcut.Register();
}

qCTString<> qIUiCommand::GetShortcutText() const
{
    qCTString<> text;
    if (HasValidKey())
        m_oShortcut.AppendShortcutText(text);
    return text;
}

void qIUiCommand::SetIcon(const qCTString<>& path)
{
    qCTexturePtr icon;
    if (!path.IsEmpty())
        GetTextureLibrary().GetResourceByPath(icon, path, nullptr);
    m_oIcon = icon;
}

void qIUiCommand::SetEnabled(bool enabled)
{
    m_bEnabled = enabled;
    if (m_pButton)
        m_pButton->SetEnabled(enabled);
}

void qIUiCommand::SetRightClickable(bool on)
{
    if (on == m_bRightClickable)
        return;
    m_bRightClickable = on;
    // The cast requires m_pButton to be a qCUIPictureButton whenever it is set.
    if (auto* button = static_cast<qCUIPictureButton*>(m_pButton))
        button->m_oPress.m_bRight = on;
}

void qIUiCommand::Execute()
{
    if (m_pBar)
    {
        qCUIWindow* button = m_pBar->FindButton(this);
        if (button && button->GetGlobalAlpha() > 0.0f && button->GetRoot())
            button->GetRoot()->Highlight(*button, FLT_MAX);
    }
    Run();
}

void qIUiCommand::OnShortcut()
{
    // Only availability is tested here; the enabled flag is left to Run.
    if (!m_bAlwaysActive && !m_bAvailable)
        return;
    m_bFromUi = false;
    Execute();
}

void qIUiCommand::OnButtonClicked(qSUIMouseEvent& event)
{
    m_bFromUi = true;
    m_pInvokingEvent = &event;
    Execute();
    // The event belongs to the caller, so the pointer is cleared once the command has run.
    m_pInvokingEvent = nullptr;
}

Q_META_CLASS_REGISTER(qIUiCommand, qCNullClass, MetaClassOption_Abstract, nullptr)

// ---- slot command

void qCUiSlotCommand::Update(f32 frameTime, bool available)
{
    // Runs before the base stores the new availability, so IsAvailable still gives the previous
    // one inside the delegate; the argument has the new one.
    m_dUpdate(*this, available);
    qIUiCommand::Update(frameTime, available);
}

void qCUiSlotCommand::Run()
{
    const qCUIManager* manager = GetUIManager();
    const bool modal = manager && !manager->GetModalStack().IsEmpty();
    if (m_bEnabled && !modal)
        m_dRun(*this);
}

void qCUiSlotCommand::RunFromUi()
{
    if (m_bEnabled)
        m_dRun(*this);
}

// ---- reflexive command

void qCUiReflexiveCommand::SetTarget(void* target, const char* targetName, const qIMetaMethod* method)
{
    m_pTarget = target;
    m_sTargetName = qCTString<>(targetName ? targetName : "");
    m_pMethod = method;
}

void qCUiReflexiveCommand::Run()
{
    if (!m_pTarget || !m_pMethod)
        return;
    m_pMethod->Invoke(m_pTarget, qCVariantVector(), nullptr);
}

void qCUiReflexiveCommand::WriteScript(qCTString<>& out)
{
    if (!m_pTarget || !m_pMethod)
        return;
    out.Append(m_sTargetName);
    out.AppendCStr(".");
    out.Append(m_pMethod->GetName());
    out.AppendCStr("(");
    for (u32 i = 0; i < m_pMethod->GetArgumentCount(); ++i)
    {
        if (i)
            out.AppendCStr(", ");
        // Writes parameter names, not values: a method Move with x and y on "box" gives
        // "box.Move(x, y);".
        out.Append(m_pMethod->GetArgument(i)->GetName());
    }
    out.AppendCStr(");");
}
