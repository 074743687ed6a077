/*
 * Builds a popup whose items share one heap-allocated state holding the target links and the
 * candidate entries. An item carries just an index into those entries; choosing it adds the link
 * and refreshes the editor, and closing the menu frees the state.
 */
#include "ui/tools/LevelLinkAddMenu.h"

#include "game_framework/LevelLinkMenu.h"
#include "game_objects/EditorControlBehaviour.h"
#include "ui/toolkit/UIMenu.h"

namespace
{
// What the items act on, owned by the menu until it closes.
struct SLinkMenuState
{
    qCGameLevelLinkVector* m_pLinks = nullptr;
    qCTVector<qSLevelLinkMenuEntry> m_vEntries;

    static void Free(SLinkMenuState* state, qSUIMenuEvent& event)
    {
        // The delegate goes before the state it points to, so the menu keeps no pointer to freed
        // memory.
        if (event.m_pMenu)
            event.m_pMenu->m_vCloseDelegates.Remove(qTUIMenuDelegate::FromFunction<&SLinkMenuState::Free>(state));
        delete state;
    }
    static void Choose(SLinkMenuState* state, qSUIMenuEvent& event)
    {
        // The stored index is checked before use; an event without an item does nothing.
        if (!event.m_pItem || event.m_pItem->m_uUserValue >= state->m_vEntries.GetCount())
            return;
        // The editor is refreshed only when a link was really added.
        if (AddLevelLinkFromMenu(*state->m_pLinks, state->m_vEntries[u32(event.m_pItem->m_uUserValue)]))
            RefreshEditorControl();
    }
};
} // namespace

qCUIMenu* CreateLevelLinkAddMenu(qCGameLevelLinkVector& links, qCGameLevelDatabase& database)
{
    auto* state = new SLinkMenuState();
    state->m_pLinks = &links;
    state->m_vEntries = GetLevelLinkMenuEntries(database, links);
    // No menu exists yet to free the state, so it is freed here.
    if (state->m_vEntries.IsEmpty())
    {
        delete state;
        return nullptr;
    }
    auto* menu = new qCUIMenu();
    menu->m_vCloseDelegates.Append(qTUIMenuDelegate::FromFunction<&SLinkMenuState::Free>(state));
    for (u32 i = 0; i < state->m_vEntries.GetCount(); ++i)
    {
        qSUIMenuItem* item = menu->AddItem(state->m_vEntries[i].m_sLabel);
        item->m_uUserValue = i;
        item->AddSelectionDelegate(qTUIMenuItemDelegate::FromFunction<&SLinkMenuState::Choose>(state));
    }
    return menu;
}

bool OpenLevelLinkAddMenu(qCUIWindow* root, qCUIWindow* owner, qCGameLevelLinkVector& links,
                          qCGameLevelDatabase& database)
{
    if (!root)
        return false;
    qCUIMenu* menu = CreateLevelLinkAddMenu(links, database);
    if (!menu)
        return false;
    menu->OpenPopup(root, owner);
    return true;
}
