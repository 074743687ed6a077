/*
 * Commands are filed in categories through AddCommand, and CreateWindow turns those categories
 * into panels of buttons under one bar window. Buttons, menu items and panels carry the address of
 * their command or category in m_uUserValue, which is how drawing, lookup and display modes get
 * back from a window to its data. While the bar window is joined to a desktop, OnUpdate leads
 * through UpdateAvailability to IsAvailableFor, and the answer goes to the commands. Categories
 * own their commands, and Clear takes the window down before deleting the categories, because the
 * windows hold raw pointers into them.
 */
#include "ui/toolkit/UICommandBar.h"

#include "kernel/color/ColorConvert.h"
#include "meta/DocWriter.h"
#include "meta/MetaRegistry.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIMenu.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPictureButton.h"

namespace
{
bool NameIs(const qCUIWindow* window, const char* name)
{
    return window->m_sName == qCTString<>(name);
}

qCTexturePtr LoadEditorTexture(const char* path)
{
    qCTexturePtr texture;
    GetTextureLibrary().GetResourceByPath(texture, qCTString<>(path), nullptr);
    return texture;
}

// A changed tooltip text hides the shared tooltip the button shows.
void SetButtonTooltip(qCUIWindow* button, const qCTString<>& text)
{
    // Equal text returns early, so setting the same tooltip again doesn't close one that is being
    // shown.
    if (button->m_sTooltip == text)
        return;
    button->m_sTooltip = text;
    const qCUIManager* manager = GetUIManager();
    if (manager && manager->GetTooltipOwner() == button)
        button->HideTooltip();
}

void OutlinePanel(qCUIWindow* window, qCUiDrawer& drawer)
{
    drawer.UiOutlineRect({drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, window->m_iWidth, window->m_iHeight - 1}, 0.5f,
                         GetSchemeColor(1));
}

// Replaces the picture button's drawing: toggled background, then the icon, grey when disabled.
void DrawCommandButton(qCUIPictureButton* button, qCUiDrawer& drawer)
{
    // BuildPanel installs this drawing before it stores the command, so a zero user value is
    // possible and draws nothing.
    const auto* command = reinterpret_cast<const qIUiCommand*>(button->m_uUserValue);
    if (!command)
        return;
    // White leaves the icon's own colours as they are and 0.5 darkens them. The alpha is then
    // taken from the button in both cases, so the icon fades together with its window.
    qCColor colour = command->IsEnabled() ? qCColor{1.0f, 1.0f, 1.0f, 1.0f} : qCColor{0.5f, 0.5f, 0.5f, 0.5f};
    colour.m_fA = button->GetGlobalAlpha();
    const qSUIRect rect = {drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, button->m_iWidth, button->m_iHeight};
    static const f32 kFull[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (command->IsToggled() && command->m_pCategory && command->m_pCategory->m_oToggledTexture)
        drawer.UiDrawPicture(command->m_pCategory->m_oToggledTexture, kFull, rect, colour);
    // The icon is read from the command at each draw, so one set after the panel was built shows
    // up without a rebuild. The button's own picture is the fallback.
    const qCTexturePtr& icon = command->GetIcon() ? command->GetIcon() : button->m_oPicture;
    if (icon)
        drawer.UiDrawPicture(icon, kFull, rect, colour);
}
} // namespace

// ---- category

qCUICommandCategory::qCUICommandCategory(const qCTString<>& name)
    : m_sName(name), m_oToggledTexture(LoadEditorTexture("Editor\\Icon\\toolbar-toggled.png"))
{
}

qCUICommandCategory::~qCUICommandCategory()
{
    // The vector holds raw pointers, so clearing it alone would leak the commands. Pointers handed
    // out by AddSlotCommand or AddReflexiveCommand end their life here too.
    for (qIUiCommand* command : m_vCommands)
        delete command;
    m_vCommands.Clear();
    m_oSizeUpdater.Detach();
}

// The command's address is the search key, in the same 64-bit form that BuildPanel stores in the
// button. The result is null before the panel is built.
qCUIWindow* qCUICommandCategory::FindCommandButton(const qIUiCommand* command) const
{
    if (!m_pPanel)
        return nullptr;
    const qCUIWindow* row = m_pPanel->FindChild(qCTString<>("CmdToolBarBtns"));
    return row ? row->FindCommandButton(u64(reinterpret_cast<uintptr_t>(command))) : nullptr;
}

void qCUICommandCategory::OnCaptionMouse(qSUIMouseEvent& event)
{
    if (!event.m_oState.m_aButtons[qSUIMouseState::Left].m_uDoubleClicked || !m_pBar)
        return;
    // The modes are 0 for no command buttons, 1 for toolbar commands and 2 for all commands. From
    // mode 0 or 1 this category goes to 2 and the others get 2 & 1 = 0, so they collapse. From
    // mode 2 it goes back to 1 and the others get 1 & 1 = 1.
    const i32 mode = m_iDisplayMode < 2 ? 2 : 1;
    for (qCUICommandCategory* category : m_pBar->m_vCategories)
        m_pBar->SetDisplayMode(category, category == this ? mode : (mode & 1));
}

void qCUICommandCategory::OnMoreClicked(qSUIMouseEvent& event)
{
    qCUIWindow* button = event.m_pWindow;
    qCUIDesktop* root = button ? button->GetRoot() : nullptr;
    if (!root)
        return;
    auto* menu = new qCUIMenu();
    // The menu is filled anew on each click, so names, shortcuts and icons are those of this
    // moment.
    for (qIUiCommand* command : GetMoreCommands())
    {
        qSUIMenuItem* item = menu->AddItem(GetMenuLabel(*command));
        // OnMoreChosen reads this address back and looks it up in m_vCommands before using it.
        item->m_uUserValue = u64(reinterpret_cast<uintptr_t>(command));
        item->m_sTooltip = command->GetDescription();
        item->m_oIcon = command->GetIcon();
        item->AddSelectionDelegate(qTUIMenuItemDelegate::FromMember<&qCUICommandCategory::OnMoreChosen>(this));
    }
    menu->OpenPopup(root, button);
}

void qCUICommandCategory::OnMoreChosen(qSUIMenuEvent& event)
{
    if (!event.m_pItem)
        return;
    // The command must still be one of ours: the menu may outlive a rebuilt bar.
    auto* command = reinterpret_cast<qIUiCommand*>(uintptr_t(event.m_pItem->m_uUserValue));
    if (m_vCommands.Contains(command))
        command->RunFromUi();
}

qCTVector<qIUiCommand*> qCUICommandCategory::GetMoreCommands() const
{
    qCTVector<qIUiCommand*> commands;
    // Mode 2 filters like mode 1, although SetDisplayMode hides the "More..." button in that mode.
    // Entries keep the order in which the commands were filed.
    for (qIUiCommand* command : m_vCommands)
        if (m_iDisplayMode == 0 || !command->m_bInToolbar)
            commands.Append(command);
    return commands;
}

qCTString<> qCUICommandCategory::GetMenuLabel(const qIUiCommand& command)
{
    qCTString<> label = command.GetName();
    if (command.HasValidKey())
    {
        label.AppendCStr(" [");
        label.Append(command.GetShortcutText());
        label.AppendCStr("]");
    }
    return label;
}

// ---- bar

qCUICommandCategory* qCUICommandBar::FindCategory(const qCTString<>& name) const
{
    for (qCUICommandCategory* category : m_vCategories)
        if (category->m_sName == name)
            return category;
    return nullptr;
}

// Creating on first use keeps one category per name, and categories keep the order of their first
// mention. One created after CreateWindow stays without a panel, since panels are built there.
qCUICommandCategory* qCUICommandBar::GetCategory(const qCTString<>& name)
{
    if (qCUICommandCategory* found = FindCategory(name))
        return found;
    auto* category = new qCUICommandCategory(name);
    category->m_pBar = this;
    m_vCategories.Append(category);
    return category;
}

// The category owns the command from here on and deletes it in its destructor, so a command must
// come from new and be filed just once. A null command is ignored and creates no category.
void qCUICommandBar::AddCommand(qIUiCommand* command, const qCTString<>& name, const qCTString<>& categoryName,
                                const qCTString<>& iconPath, u32 keyCode, u32 modifiers, bool inToolbar)
{
    if (!command)
        return;
    qCUICommandCategory* category = GetCategory(categoryName);
    category->m_vCommands.Append(command);
    command->m_pBar = this;
    command->SetName(name);
    command->m_bInToolbar = inToolbar;
    command->SetCategory(category);
    command->SetShortcut(keyCode, modifiers);
    // An empty path leaves the command's icon untouched. If it has none, BuildPanel uses a
    // placeholder picture.
    if (!iconPath.IsEmpty())
        command->SetIcon(iconPath);
}

qCUiSlotCommand* qCUICommandBar::AddSlotCommand(const qCTString<>& name, const qCTString<>& category,
                                                const qCTString<>& iconPath)
{
    auto* command = new qCUiSlotCommand();
    // Key code and modifiers are zero, and the command gets a toolbar button in mode 1.
    AddCommand(command, name, category, iconPath, 0, 0, true);
    return command;
}

qCUiReflexiveCommand* qCUICommandBar::AddReflexiveCommand(const qCTString<>& name, const qCTString<>& category,
                                                          const qCTString<>& iconPath, u32 keyCode, u32 modifiers)
{
    auto* command = new qCUiReflexiveCommand();
    // Filed outside the toolbar: in mode 1 its button is hidden and the command is reached through
    // the "More..." menu or its shortcut.
    AddCommand(command, name, category, iconPath, keyCode, modifiers, false);
    return command;
}

// The window and the categories point back to this very bar object, so it must stay at its address
// while they are in use. Bar height and caption placement are read here; later changes to those
// fields don't reach panels already built.
qCUICommandBarWnd* qCUICommandBar::CreateWindow(qCUIWindow* parent)
{
    auto* window = new qCUICommandBarWnd();
    if (parent)
        parent->AddChild(window);
    // Must be set before the BuildPanel loop, which adds the panels to m_pBarWindow.
    m_pBarWindow = window;
    window->SetLayouter(&qCUILayouterHorzMini::Instance());
    window->m_pBar = this;
    window->SetPosition(0, 0);
    window->SetMargins(0, 0, 0, 0);
    window->FillParentWidth();
    window->SetAutoWidth(false);
    window->m_uUserValue = u64(reinterpret_cast<uintptr_t>(this));
    window->m_uAnchor = qCUIWindow::Anchor_Top | qCUIWindow::Anchor_Left | qCUIWindow::Anchor_Right;
    // The height has to be in place before the panels are built, because BuildPanel derives panel,
    // row and button sizes from it.
    window->SetHeight(m_iBarHeight);
    window->SetAutoHeight(false);
    for (qCUICommandCategory* category : m_vCategories)
        BuildPanel(*category);
    window->RequestLayout();
    return window;
}

// Sizes are worked out from the outside in: the bar's height gives the panel, the panel less its
// margins and caption gives the row, and the row less its margins gives the side of the square
// buttons.
void qCUICommandBar::BuildPanel(qCUICommandCategory& category)
{
    const bool above = m_bCaptionsBeside == 0;
    qCUIWindow* panel = m_pBarWindow->AddWindow();
    category.m_pPanel = panel;
    panel->m_uUserValue = u64(reinterpret_cast<uintptr_t>(&category));
    panel->SetName(qCTString<>("CmdToolBar"));
    if (above)
        panel->SetLayouter(&qCUILayouterVertMini::Instance());
    else
        panel->SetLayouter(&qCUILayouterHorzMini::Instance());
    panel->m_iAnchorLeft = 1;
    panel->m_iAnchorTop = 0;
    panel->m_iAnchorRight = -1;
    panel->m_iAnchorBottom = 0;
    panel->SetHeight(m_pBarWindow->m_iHeight);
    panel->SetAutoHeight(false);
    panel->m_dDraw = qCTDelegate<void(qCUiDrawer&)>::FromFunction<&OutlinePanel>(panel);

    qCUILabel* caption = panel->AddLabel(category.m_sName);
    caption->m_iAlignH = 0;
    caption->m_iAnchorLeft = 1;
    caption->m_iAnchorRight = 1;
    caption->m_iAnchorBottom = 0;
    caption->m_iAnchorTop = above ? -5 : 0;
    caption->m_dMouse = qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qCUICommandCategory::OnCaptionMouse>(&category);
    caption->SetName(qCTString<>("CmdBarCatBtn"));
    caption->UpdateContent();
    caption->SetTextColor(GetSchemeColor(17));

    qCUILayoutWindow* row = panel->AddLayoutWindow(&qCUILayouterHorzMini::Instance());
    row->SetName(qCTString<>("CmdToolBarBtns"));
    // Only a caption above the buttons takes height from the row. With a caption 18 high the sum
    // is 0 - 5 + 18 = 13, so a panel of 55 without margins leaves a row of 42.
    const i32 captionHeight =
        above ? caption->m_iAnchorBottom + caption->m_iAnchorTop + caption->m_iHeight : 0;
    i32 rowHeight = panel->m_iHeight - panel->m_iMarginTop - panel->m_iMarginBottom - captionHeight;
    // A bar too low for both gives up the caption: a panel of 20 with the same caption would leave
    // 7, so the caption is hidden and the row gets all 20. A caption beside the row costs no
    // height, so there the panel's margins are given up instead.
    if (rowHeight < 10)
    {
        if (above)
        {
            caption->SetVisible(false);
            rowHeight = panel->m_iHeight - panel->m_iMarginTop - panel->m_iMarginBottom;
        }
        else
        {
            rowHeight = panel->m_iHeight;
        }
    }
    row->SetHeight(rowHeight);
    row->SetAutoHeight(false);
    // Side of the square buttons: a row of 42 with margins of 2 above and below gives 38.
    const i32 g = rowHeight - row->m_iMarginTop - row->m_iMarginBottom;

    for (qIUiCommand* command : category.m_vCommands)
    {
        qCUIPictureButton* button =
            row->AddPictureButton(command->GetIcon() ? command->GetIcon() : LoadEditorTexture("Editor\\Icon\\unknonw32.png"));
        qCTString<> tooltip = command->GetName();
        if (command->HasValidKey())
        {
            tooltip.AppendCStr("\n(");
            tooltip.Append(command->GetShortcutText());
            tooltip.AppendCStr(")");
        }
        SetButtonTooltip(button, tooltip);
        button->m_iMinWidth = g;
        button->m_iMinHeight = g;
        button->ApplyContentSize();
        // Set after ApplyContentSize so that the button ends up square whatever size its picture
        // has.
        button->SetSize(g, g);
        button->m_oPress.m_bRight = command->IsRightClickable();
        // The delegate holds a raw pointer, so the command has to outlive the button. Clear keeps
        // to that order.
        button->m_dClick = qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qIUiCommand::OnButtonClicked>(command);
        button->m_dDraw = qCTDelegate<void(qCUiDrawer&)>::FromFunction<&DrawCommandButton>(button);
        button->SetName(qCTString<>("CmdBtn"));
        button->m_uUserValue = u64(reinterpret_cast<uintptr_t>(command));
        button->SetEnabled(command->IsEnabled());
        command->m_pButton = button;
    }

    // Its user value is the category, not a command, so code that walks the row must check for the
    // name "CmdBtn" before casting.
    qCUIPictureButton* more = row->AddPictureButton(LoadEditorTexture("Editor\\Icon\\MoreOption32.png"));
    more->SetHeight(g);
    more->SetAutoHeight(false);
    SetButtonTooltip(more, qCTString<>("More..."));
    more->SetName(qCTString<>("CmdBarMoreBtn"));
    more->m_uUserValue = u64(reinterpret_cast<uintptr_t>(&category));
    more->m_dClick = qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qCUICommandCategory::OnMoreClicked>(&category);

    // Comes last because it works on the finished row. It also applies a mode that was chosen
    // before the window existed.
    SetDisplayMode(&category, category.m_iDisplayMode);
}

qCUIWindow* qCUICommandBar::FindButton(const qIUiCommand* command) const
{
    if (!m_pBarWindow)
        return nullptr;
    const u64 value = u64(reinterpret_cast<uintptr_t>(command));
    for (qCUIWindow* panel = m_pBarWindow->GetFirstChild(); panel; panel = panel->GetNext())
    {
        if (!NameIs(panel, "CmdToolBar"))
            continue;
        const qCUIWindow* row = panel->FindChild(qCTString<>("CmdToolBarBtns"));
        if (!row)
            return nullptr;
        if (qCUIWindow* button = row->FindCommandButton(value))
            return button;
    }
    return nullptr;
}

void qCUICommandBar::SetDisplayMode(qCUICommandCategory* category, i32 mode)
{
    if (!category)
        return;
    // Stored before the panel check, so a mode set without a window is kept until BuildPanel
    // applies it.
    category->m_iDisplayMode = mode;
    if (!category->m_pPanel)
        return;
    qCUIWindow* row = category->m_pPanel->FindChild(qCTString<>("CmdToolBarBtns"));
    if (!row)
        return;
    for (qCUIWindow* child = row->GetFirstChild(); child; child = child->GetNext())
    {
        if (!NameIs(child, "CmdBtn"))
            continue;
        const auto* command = reinterpret_cast<const qIUiCommand*>(child->m_uUserValue);
        child->SetVisible(mode == 0 ? false : (mode == 1 ? command->m_bInToolbar : true));
    }
    // Every command of the category counts, also one filed after the buttons were made.
    bool anyOut = false;
    for (const qIUiCommand* command : category->m_vCommands)
        anyOut |= !command->m_bInToolbar;
    // Mode 0 shows the button because the menu is then the way to the commands, mode 1 shows it if
    // some command lies outside the toolbar, and mode 2 has nothing left to offer.
    if (qCUIWindow* more = row->FindChild(qCTString<>("CmdBarMoreBtn")))
        more->SetVisible(mode == 0 ? true : (mode == 1 ? anyOut : false));
}

bool qCUICommandBar::IsAvailableFor(const qCUIWindow* focus) const
{
    if (!m_bEnabled || !m_pBarWindow || !m_pBarWindow->IsEnabled() ||
        m_pBarWindow->HasState(qCUIWindow::State_Blocked))
        return false;
    if (!focus)
        return false;
    // No shortcut runs while the user types.
    static const qIMetaClass* const edit = FindMetaClassByName("qCUIEdit", false);
    // The class is looked up once, on the first call that gets this far. If the lookup gave null,
    // this test is skipped.
    if (edit && focus->IsKindOf(edit))
        return false;
    // A window counts as within itself, so focus on the scope window is enough.
    const auto within = [focus](const qCUIWindow* window) {
        return window && (focus == window || focus->IsDescendantOf(window));
    };
    // The bar's parent is in scope without being listed, which covers the other content of the
    // window that holds the bar. m_vScopeWindows adds further windows.
    bool inScope = within(m_pBarWindow->GetParent());
    for (u32 i = 0; !inScope && i < m_vScopeWindows.GetCount(); ++i)
        inScope = within(m_vScopeWindows[i]);
    if (!inScope)
        return false;
    // Exclusion is tested last and wins: focus inside both a scope window and an excluded one
    // makes the commands unavailable.
    for (const qCUIWindow* excluded : m_vExcludedWindows)
        if (within(excluded))
            return false;
    return true;
}

// Focus is judged once per call, so all commands get the same answer. They are updated when
// unavailable as well, and a missing manager counts as no focus.
void qCUICommandBar::UpdateAvailability(f32 frameTime)
{
    const qCUIManager* manager = GetUIManager();
    const bool available = IsAvailableFor(manager ? manager->GetFocus() : nullptr);
    for (qCUICommandCategory* category : m_vCategories)
        for (qIUiCommand* command : category->m_vCommands)
            command->Update(frameTime, available);
}

void qCUICommandBar::WriteDoc(qIDocWriter& writer) const
{
    for (const qCUICommandCategory* category : m_vCategories)
    {
        writer.Heading1(category->m_sName);
        const qCTString<> none;
        // The six empty strings fill the heading columns that have no use here.
        writer.TableHeader(qCTString<>("Command"), qCTString<>("Shortcut"), none, none, none, none, none, none);
        for (const qIUiCommand* command : category->m_vCommands)
        {
            writer.BeginRow();
            writer.Cell(command->GetName());
            writer.Cell(command->GetShortcutText());
            writer.EndRow();
        }
        writer.EndTable();
    }
}

// The bar's destructor frees nothing, so this has to be called explicitly. Copies of the bar share
// the same pointers and must not use them afterwards.
void qCUICommandBar::Clear()
{
    if (m_pBarWindow)
    {
        qCUICommandBarWnd* window = m_pBarWindow;
        // Cleared before closing, so a call into the bar while the window closes finds no window
        // and returns early.
        m_pBarWindow = nullptr;
        window->CloseAndDelete();
    }
    for (qCUICommandCategory* category : m_vCategories)
        delete category;
    m_vCategories.Clear();
}

Q_META_CLASS_REGISTER(qCUICommandBar, qCNullClass, MetaClassOption_ValueType, nullptr)

// ---- bar window

qCUICommandBarWnd::~qCUICommandBarWnd()
{
    Leave();
}

// Can be called repeatedly: without a joined desktop it does nothing. Destructor, closing and root
// change all pass through here, since the desktop's update list holds a raw pointer to this
// window.
void qCUICommandBarWnd::Leave()
{
    if (m_pJoined)
        m_pJoined->m_vUpdates.RemoveMember<&qCUICommandBarWnd::OnUpdate>(this);
    m_pJoined = nullptr;
}

void qCUICommandBarWnd::OnRootChanged(qCUIDesktop* oldRoot)
{
    qCUIWindow::OnRootChanged(oldRoot);
    // m_pJoined still names the old desktop here, while GetRoot already gives the new one. Leaving
    // first also prevents a double connection.
    Leave();
    if (qCUIDesktop* root = GetRoot())
    {
        root->m_vUpdates.ConnectMember<&qCUICommandBarWnd::OnUpdate>(this);
        m_pJoined = root;
    }
}

void qCUICommandBarWnd::OnClose()
{
    qCUIWindow::OnClose();
    Leave();
}

void qCUICommandBarWnd::OnUpdate(f32 frameTime)
{
    // CreateWindow attaches the window to its parent before it sets m_pBar, so the pointer can
    // still be null.
    if (m_pBar)
        m_pBar->UpdateAvailability(frameTime);
}

void qCUICommandBarWnd::DrawContent(qCUiDrawer& drawer)
{
    const qSUIRect rect = {drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, m_iWidth, m_iHeight};
    drawer.UiFillRect(rect, GetSchemeColor(0));
    drawer.UiOutlineRect({rect.m_iX, rect.m_iY, m_iWidth, m_iHeight - 1}, 0.5f, GetSchemeColor(1));
}
