/*
 * Lists the files of one folder on a title menu screen and starts the game from the one the player
 * picks. Enter loads the screen, finds its parts and hands the file names to SetEntries, which
 * builds an entry window per name. Keys, focus changes and the pointer meet in Highlight and Pick,
 * which take an index into m_vNames; button user values, window names and the order of the zone's
 * navigables have to agree with that index. Without a screen the list still answers the menu keys.
 * Leave drops the screen pointers and the names before the base class leaves.
 */
#include "game/menus/TkCheatSaveSelectMenuGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/menus/TkMainMenuGs.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkUiResources.h"
#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "resources/ResourceDatabase.h"
#include "ui/elements/ElementDesc.h"
#include "ui/elements/Navigation.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIScrollPanel.h"

#include <cstdio>

Q_META_CLASS_REGISTER(qCTkCheat_SaveSelectMenuGs, qIWindowDescGs, MetaClassOption_NoCopy, nullptr)

namespace
{
// A file name holding a separator ('\\' is a plain character in a POSIX name) would name another
// file once joined to the folder: such a file is left out rather than another one read.
bool IsSafeSaveName(const qCTString<>& name)
{
    // An empty name joined to the folder would give the folder itself, so it is refused before the
    // scan.
    if (name.IsEmpty())
        return false;
    for (const char* c = name.CStr(); *c; ++c)
        if (*c == '\\' || *c == '/')
            return false;
    return true;
}

// A direct child of that name and kind first, else the first match below.
template <class T>
T* CheatFind(qCUIWindow* window, const char* name)
{
    if (!window)
        return nullptr;
    const qCTString<> wanted(name);
    // A child with the right name but another type is passed over and the next sibling tried; the
    // deeper search runs when no direct child fits.
    for (qCUIWindow* child = window->GetFirstChild(); child; child = child->GetNext())
        if (child->GetName() == wanted)
            if (auto* typed = dynamic_cast<T*>(child))
                return typed;
    return window->FindDescendantOf<T>(wanted);
}

void CheatShow(qCUIWindow* window, bool show, bool immediate)
{
    if (window)
        window->Show(show, immediate);
}
} // namespace

qCTkCheat_SaveSelectMenuGs::qCTkCheat_SaveSelectMenuGs() = default;

void qCTkCheat_SaveSelectMenuGs::ListSaves(const qCTString<>& root, qCTVector<qCTString<>>& out)
{
    // No separator is put between root and the folder name, so root has to end with its own:
    // "Data\" becomes "Data\_Cheat_Saves\" here.
    qCTString<qChar> folder(root);
    folder.Append(qCTStringRef<qChar>(kFolder));
    folder.AppendChar('\\');
    qCFileList files;
    ListFolder(folder, files, "*"_qs, false, false);
    for (const qSFileListEntry& file : files)
    {
        // Names are added behind whatever out already holds; it is not cleared first.
        if (IsSafeSaveName(file.m_Name))
            out.Append(file.m_Name);
        else
            qLogWarn("%s%s: a developer save name with a path in it is left out", folder.CStr(), file.m_Name.CStr());
    }
}

qCTString<> qCTkCheat_SaveSelectMenuGs::GetEntryTitle(u32 index, const qCTString<>& name)
{
    char number[16];
    // Ten digits at most, three characters of separator and the ending zero make 14, which fits
    // the 16. Index 0 gives "1 - ".
    std::snprintf(number, sizeof(number), "%u - ", index + 1);
    qCTString<> title(number);
    title.Append(name);
    return title;
}

void qCTkCheat_SaveSelectMenuGs::Enter(const qSTime& time)
{
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    const qSResourcePath level("Ui"_qs, "Menus\\Cheat_SaveSelectMenu.level.ot"_qs);
    // A failed load does not stop the state: BindScreen then finds no window, the zone stays null
    // and Update moves the highlight itself.
    if (!root || !m_oHolder.Load(&root->GetScene(), level, qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer),
                                 qCTkRootGs::GetLayerRect()))
        qLogWarn("Ui\\Menus\\Cheat_SaveSelectMenu.level.ot: not loaded; the developer saves answer the keys only");
    qIGameState::Enter(time);
    BindScreen();
    qCTVector<qCTString<>> names;
    // Pick chooses its root by the same test; the two have to change together, or the path would
    // not lead to the listed file.
    ListSaves(m_sSavesRoot.IsEmpty() ? GetResourceRoot() : m_sSavesRoot, names);
    SetEntries(names);
}

void qCTkCheat_SaveSelectMenuGs::BindScreen()
{
    qCUIWindow* window = m_oHolder.GetWindow();
    if (!window)
        return;
    // This is the element's description, not a window, and it is searched below LEFT_FRAME only.
    if (qC2dElementDesc* top = m_oHolder.GetRootElement())
        if (qC2dElementDesc* left = qC2dWindowDescGo::FindDescendantOf(*top, "LEFT_FRAME"_qs))
            m_pTemplate = qC2dWindowDescGo::FindDescendantOf(*left, "CHAPTER_TEMPLATE_FRAME"_qs);
    // The template stands hidden in the screen: entries are built from its description.
    if (qCUIWindow* shown = window->FindDescendant("CHAPTER_TEMPLATE_FRAME"_qs))
        shown->Show(false, false);
    m_pZone = window->FindDescendantOf<qCUINavigableZone>("CHAPTERS_FRAME"_qs);
    m_pScroll = window->FindDescendantOf<qCUIScrollPanel>("SCROLL_FRAME"_qs);
    // With both missing, the warning names the template. A missing scroll panel is not reported.
    if (!m_pTemplate || !m_pZone)
        qLogWarn("Ui\\Menus\\Cheat_SaveSelectMenu.level.ot: no \"%s\"; the developer saves are not shown",
                 m_pTemplate ? "CHAPTERS_FRAME" : "LEFT_FRAME\\CHAPTER_TEMPLATE_FRAME");
}

void qCTkCheat_SaveSelectMenuGs::BuildList()
{
    if (!m_pTemplate || !m_pZone || m_vNames.IsEmpty())
        return;
    // While this is set, OnZoneFocus and OnEntryHovered do nothing, so focus and hover events
    // raised during the build cannot run Highlight on a half-built list.
    m_bBuilding = true;
    // The navigables are forgotten before their windows are deleted, so the zone keeps no pointers
    // to them. The loop below relies on CloseAndDelete taking the child out of the zone; otherwise
    // it would not end.
    m_pZone->ClearNavigables();
    while (qCUIWindow* old = m_pZone->GetFirstChild())
        old->CloseAndDelete();
    qTkMenus::PrepareScrollList(m_pScroll, m_pZone);
    const qSUIRect rect = qCTkRootGs::GetLayerRect();
    i32 height = 0;
    for (u32 i = 0; i < m_vNames.GetCount(); ++i)
    {
        qCUIWindow* entry = m_pTemplate->BuildWindows(m_pZone, rect);
        // The built tree belongs to the zone: the template's description keeps no window.
        m_pTemplate->ForgetWindows();
        // A failed build ends the list here, and the entries already built stay usable.
        if (!entry)
            break;
        if (auto* button = CheatFind<qCUIGameButton>(entry, "BUTTON"))
        {
            // The user value ties the button to its name: OnEntryActive and OnEntryHovered read it
            // back as the index into m_vNames.
            button->SetUserValue(i);
            button->m_dActivated.ConnectMember<&qCTkCheat_SaveSelectMenuGs::OnEntryActive>(this);
            button->m_dHovered.ConnectMember<&qCTkCheat_SaveSelectMenuGs::OnEntryHovered>(this);
            button->Show(true, false);
        }
        if (auto* title = CheatFind<qCUILabel>(entry, "TITLE"))
        {
            title->SetText(GetEntryTitle(i, m_vNames[i]));
            title->OnRefresh();
            title->Show(true, false);
        }
        CheatShow(entry->FindDescendant("BG"_qs), false, true);
        // Entries are stacked by their own height: with 40, entry 2 stands at 80. The last height
        // is kept for fitting the scroll list after the loop.
        height = entry->m_iHeight;
        entry->SetPosition(0, height * i32(i));
        char name[32];
        // Entries come from one template, so each gets a name of its own for GetEntryWindow to
        // find. It counts from 0, unlike the title: CHAPTER_0_FRAME shows "1 - ".
        std::snprintf(name, sizeof(name), "CHAPTER_%u_FRAME", i);
        entry->SetName(qCTString<>(name));
        entry->Show(true, true);
    }
    // The links are built once the entries are in place and positioned; the wrap below then
    // overwrites the two outer ones.
    m_pZone->BuildColumn();
    // The column wraps round: down from the last entry is the first, up from the first the last.
    const qCTVector<qCUINavigable*>& entries = m_pZone->GetNavigables();
    if (entries.GetCount() > 1)
    {
        entries[0]->m_apLinks[qCUINavigable::Up] = entries[entries.GetCount() - 1];
        entries[entries.GetCount() - 1]->m_apLinks[qCUINavigable::Down] = entries[0];
    }
    for (qCUINavigable* navigable : entries)
        navigable->m_dValidated.ConnectMember<&qCTkCheat_SaveSelectMenuGs::OnEntryValidated>(this);
    m_pZone->m_dFocusChanged.ConnectMember<&qCTkCheat_SaveSelectMenuGs::OnZoneFocus>(this);
    // The focus callback is already connected here, but m_bBuilding still holds it back; the first
    // entry is highlighted by the ShowHighlight call at the end, without the bounce.
    if (!entries.IsEmpty())
        m_pZone->FocusFirst(entries[0]);
    qTkMenus::FitScrollList(m_pScroll, m_pZone, m_vNames.GetCount(), height);
    m_bBuilding = false;
    ShowHighlight(0, true);
}

qCUIWindow* qCTkCheat_SaveSelectMenuGs::GetEntryWindow(u32 index) const
{
    if (!m_pZone)
        return nullptr;
    char name[32];
    std::snprintf(name, sizeof(name), "CHAPTER_%u_FRAME", index);
    return m_pZone->FindDescendant(qCTString<>(name));
}

// Changes only how an entry looks; m_uHighlighted is left to the caller. An entry that was not
// built is skipped, which lets Highlight work without a screen.
void qCTkCheat_SaveSelectMenuGs::ShowHighlight(u32 index, bool on)
{
    qCUIWindow* entry = GetEntryWindow(index);
    if (!entry)
        return;
    CheatShow(entry->FindDescendant("BG"_qs), on, false);
    if (auto* title = CheatFind<qCUILabel>(entry, "TITLE"))
        title->SetTextColor(on ? kHighlightedTitle : kPlainTitle);
    // The range is the entry's top and bottom within the zone: at 80 with height 40 it is 80 to
    // 120.
    if (on && m_pScroll)
        m_pScroll->ScrollIntoView(f32(entry->m_iY), f32(entry->m_iY + entry->m_iHeight));
}

void qCTkCheat_SaveSelectMenuGs::OnEntryActive(const qCUIGameButton::SEvent& event)
{
    if (IsActive() && !IsClosing() && event.m_pButton)
        Pick(u32(event.m_pButton->GetUserValue()));
}

// The result serves as an index into m_vNames, so the zone has to hold its navigables in the order
// of the names. The ~0u for no match is past any list, and Highlight and Pick refuse it by their
// range checks.
u32 qCTkCheat_SaveSelectMenuGs::FindEntry(const qCUINavigable* navigable) const
{
    const qCTVector<qCUINavigable*>& entries = m_pZone ? m_pZone->GetNavigables() : qCTVector<qCUINavigable*>();
    for (u32 i = 0; i < entries.GetCount(); ++i)
        if (entries[i] == navigable)
            return i;
    return ~0u;
}

void qCTkCheat_SaveSelectMenuGs::OnEntryValidated(qCUINavigable* navigable)
{
    if (IsActive() && !IsClosing())
        Pick(FindEntry(navigable));
}

void qCTkCheat_SaveSelectMenuGs::OnZoneFocus(qCUINavigable* navigable)
{
    // Highlight itself may move the focus and so come back here; the comparison with
    // m_uHighlighted ends that round trip.
    const u32 index = FindEntry(navigable);
    if (!m_bBuilding && index != m_uHighlighted)
        Highlight(index);
}

void qCTkCheat_SaveSelectMenuGs::OnEntryHovered(const qCUIGameButton::SEvent& event)
{
    if (!m_bBuilding && event.m_pButton && u32(event.m_pButton->GetUserValue()) != m_uHighlighted)
        Highlight(u32(event.m_pButton->GetUserValue()));
}

void qCTkCheat_SaveSelectMenuGs::SetEntries(const qCTVector<qCTString<>>& names)
{
    m_vNames = names;
    // Reset before the build, so that an index from a longer earlier list is not kept.
    m_uHighlighted = 0;
    qLogInfo("Developer saves: %u listed", m_vNames.GetCount());
    for (u32 i = 0; i < m_vNames.GetCount(); ++i)
        qLogInfo("Developer saves: %s", GetEntryTitle(i, m_vNames[i]).CStr());
    BuildList();
}

void qCTkCheat_SaveSelectMenuGs::Highlight(u32 index)
{
    if (index >= m_vNames.GetCount())
        return;
    // The old entry is restored while m_uHighlighted still names it; after the assignment its
    // index would be lost.
    ShowHighlight(m_uHighlighted, false);
    m_uHighlighted = index;
    if (qCUIWindow* entry = GetEntryWindow(index))
        if (const qC2dElementAnim* bounce = qCTkGame::FindUiAnimation(qCTkGame::UiAnim_Bouncy))
            entry->PlayAnim(bounce, false);
    ShowHighlight(index, true);
    if (m_pZone)
    {
        // Brings the zone's focus along when the highlight came from the pointer. m_uHighlighted
        // is already set, so the resulting OnZoneFocus finds nothing to change. The range check
        // covers a zone with fewer entries than names.
        const qCTVector<qCUINavigable*>& entries = m_pZone->GetNavigables();
        if (index < entries.GetCount() && m_pZone->GetFocus() != entries[index])
            m_pZone->TryFocus(entries[index]);
    }
    qLogInfo("Developer saves: %s highlighted", GetEntryTitle(index, m_vNames[index]).CStr());
}

void qCTkCheat_SaveSelectMenuGs::MoveHighlight(bool down)
{
    const u32 count = m_vNames.GetCount();
    if (count == 0)
        return;
    // Adding count before subtracting keeps the unsigned value from going below zero: with 3
    // entries, up from 0 gives (0 + 3 - 1) % 3 = 2, and down from 2 gives 3 % 3 = 0.
    Highlight(down ? (m_uHighlighted + 1) % count : (m_uHighlighted + count - 1) % count);
}

void qCTkCheat_SaveSelectMenuGs::Pick(u32 index)
{
    // One pick: the entry's navigable and its button may both report the same one.
    if (index >= m_vNames.GetCount() || IsClosing())
        return;
    // The choice is stored before closing and can still be read through GetChosenSave afterwards.
    // As kFolder is not empty, m_bEmpty becomes false.
    m_oChosen.m_sFolder = qCTString<>(kFolder);
    m_oChosen.m_sName = m_vNames[index];
    m_oChosen.m_bEmpty = m_oChosen.m_sFolder.IsEmpty() && m_oChosen.m_sName.IsEmpty();
    qLogInfo("Developer saves: %s\\%s chosen", m_oChosen.m_sFolder.CStr(), m_oChosen.m_sName.CStr());
    if (qCUIWindow* window = m_oHolder.GetWindow())
        window->Show(false, false);
    Close();
    // The title menu below plays from the chosen file; without it the list only closes.
    qIGame* game = GetGame();
    // The lookup asks for this very class, which is what the static_cast relies on.
    auto* menu = game ? static_cast<qCTkMainMenuGs*>(
                            game->GetStateStack().FindStateOfKind(qCTkMainMenuGs::GetStaticMetaClass()))
                      : nullptr;
    if (!menu)
        return;
    // For root "Data\" and file "a" the path is "Data\_Cheat_Saves\a".
    qCTString<> path(m_sSavesRoot.IsEmpty() ? GetResourceRoot() : m_sSavesRoot);
    path.Append(m_oChosen.m_sFolder);
    path.AppendChar('\\');
    path.Append(m_oChosen.m_sName);
    menu->StartFromSaveFile(path);
}

void qCTkCheat_SaveSelectMenuGs::Update(const qSTime&)
{
    if (!IsActive() || IsClosing())
        return;
    // The game's menu keys, pad's as well as keyboard's: on the screen they move the zone's focus
    // (which highlights) and validate the focused entry (which picks, with the back effect).
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    const qCTkGameScene* scene = root ? &root->GetScene() : nullptr;
    auto* game = dynamic_cast<qCTkGame*>(GetGame());
    // Either the zone handles the keys or the branch below does, never both in one update, so a
    // press moves the highlight once.
    if (game && m_pZone && !m_pZone->GetNavigables().IsEmpty())
        game->HandleMenuNavigationInputs(m_pZone, 3, true);
    else
    {
        if (qTkMenuUi::Take(qTkMenuUi::Action(scene, qTkMenuUi::kDown)))
            MoveHighlight(true);
        if (qTkMenuUi::Take(qTkMenuUi::Action(scene, qTkMenuUi::kUp)))
            MoveHighlight(false);
        if (qTkMenuUi::Take(qTkMenuUi::Action(scene, qTkMenuUi::kValidate)))
            Pick(m_uHighlighted);
    }
    // A pick made above may already have closed the list; the cancel action is then not taken.
    if (!IsClosing() && qTkMenuUi::Take(qTkMenuUi::Action(scene, qTkMenuUi::kCancel)))
        Close();
}

void qCTkCheat_SaveSelectMenuGs::OnCovered(const qSTime&)
{
    if (qCUIWindow* window = m_oHolder.GetWindow())
        window->Show(false, false);
}

void qCTkCheat_SaveSelectMenuGs::Leave(const qSTime& time)
{
    // The callbacks are removed while the zone pointer is still held, and before the base class
    // leaves.
    if (m_pZone)
    {
        m_pZone->m_dFocusChanged.RemoveMember<&qCTkCheat_SaveSelectMenuGs::OnZoneFocus>(this);
        for (qCUINavigable* navigable : m_pZone->GetNavigables())
            navigable->m_dValidated.RemoveMember<&qCTkCheat_SaveSelectMenuGs::OnEntryValidated>(this);
    }
    m_pTemplate = nullptr;
    m_pZone = nullptr;
    m_pScroll = nullptr;
    // With no names left, Highlight and Pick refuse every index.
    m_vNames.Clear();
    qIWindowDescGs::Leave(time);
}
