// UIMenu.h: menus of reflected classes.
#include "ui/toolkit/UIMenu.h"

#include "kernel/system/Process.h"
#include "kernel/text/TextView.h"
#include "meta/MetaClass.h"
#include "meta/MetaItem.h"
#include "meta/MetaRegistry.h"

#include <algorithm>

namespace
{
constexpr u32 kClassHidden = 0x40;
constexpr u32 kClassNotCreatable = 0x80;

// An empty path leaves the slot as it was, so an item without an icon path keeps its empty icon.
void LoadIcon(qCTexturePtr& slot, const qCTString<>& path)
{
    if (!path.IsEmpty())
        GetTextureLibrary().GetResourceByPath(slot, path, nullptr);
}
} // namespace

// Works in two passes: it first collects the distinct categories in order of first appearance,
// then adds each header followed by its sorted classes. Null entries are skipped in both passes.
// Items are added to whatever the menu already holds.
void qCUIMenu::BuildClassMenu(const qCTVector<const qIMetaClass*>& classes, const qTUIMenuItemDelegate& handler,
                              const qCTString<>& prefix)
{
    qCTVector<const qCMetaClassCategory*> groups;
    for (const qIMetaClass* meta : classes)
    {
        if (!meta)
            continue;
        const qCMetaClassCategory* category = &GetCategory(meta);
        bool known = false;
        // Categories are compared by name, not by address, so two category objects with the same
        // name share one header, which takes the icon of the first.
        for (const qCMetaClassCategory* group : groups)
            known = known || group->GetName() == category->GetName();
        if (!known)
            groups.Append(category);
    }
    const bool developer = GetRunMode() == qRunModeDeveloper;
    for (const qCMetaClassCategory* group : groups)
    {
        qCTVector<const qIMetaClass*> members;
        for (const qIMetaClass* meta : classes)
            if (meta && GetCategory(meta).GetName() == group->GetName())
                members.Append(meta);
        // Sorts by class name, not by the display name shown, so the rows can look unordered.
        // Equal names keep their input order.
        std::stable_sort(members.begin(), members.end(), [](const qIMetaClass* a, const qIMetaClass* b) {
            return qCTTextView<>(a->GetName().CStr()).Less(b->GetName().CStr());
        });
        // No separator is added: prefix "New/" with category "Render" gives "New/Render", while
        // "New" would give "NewRender".
        qCTString<> headerPath = prefix;
        headerPath.Append(group->GetName());
        qSUIMenuItem* header = AddItemByPath(headerPath);
        header->m_bHeader = true;
        header->m_bDisabled = true;
        LoadIcon(header->m_oIcon, group->GetIconPath());
        for (const qIMetaClass* meta : members)
        {
            qCTString<> label = meta->GetDisplayName();
            // Display name "Light" of class "qCLight" becomes "Light (qCLight)" in developer mode.
            if (developer)
            {
                label.Append(" (");
                label.Append(meta->GetName());
                label.Append(")");
            }
            qCTString<> path = prefix;
            path.Append(label);
            // Groups come one after the other: each class lands after its own header.
            qSUIMenuItem* item = AddItemByPath(path);
            header->m_vChildren.Append(item);
            item->m_iExtraWidth = 10;
            item->AddSelectionDelegate(handler);
            // Holds the bare pointer; a handler casts it back to const qIMetaClass* to learn which
            // class was chosen.
            item->m_uUserValue = reinterpret_cast<u64>(meta);
            // The cast gives null when there is no icon data or it is of another type, and the
            // item then has no icon.
            if (const auto* icon = dynamic_cast<const qCIconMetaItemUserDataBase*>(meta->FindIconUserData()))
                LoadIcon(item->m_oIcon, icon->GetIconPath());
        }
    }
}

qCUIMenu* qCUIMenu::CreateClassMenu(const qCTVector<const qIMetaClass*>& classes, const qTUIMenuItemDelegate& handler,
                                    const qCTString<>& prefix)
{
    auto* menu = new qCUIMenu();
    menu->BuildClassMenu(classes, handler, prefix);
    return menu;
}

// Flags 0x41 & 0xC0 leave 0x40, so that class is refused; 0x01 leaves 0 and passes. Null is
// refused.
bool qCUIMenu::DefaultClassFilter(const qIMetaClass* meta)
{
    return meta && (meta->GetFlags() & (kClassHidden | kClassNotCreatable)) == 0;
}

void qCUIMenu::BuildDerivedClassMenu(const qIMetaClass* base, const qTUIMenuItemDelegate& handler, const qCTString<>& prefix,
                                     qTUIClassFilter filter)
{
    if (!base)
        return;
    qCTVector<const qIMetaClass*> classes;
    for (const qIMetaClass* meta : MetaRegistry().m_vClasses)
        if (meta && meta != base && meta->IsKindOf(base))
            classes.Append(meta);
    // The loop skips base, so it enters the list just once, here, even if it is registered.
    classes.Append(base);
    qCTVector<const qIMetaClass*> kept;
    // The 0x40 test applies even without a filter; classes flagged 0x80 stay unless the filter
    // refuses them.
    for (const qIMetaClass* meta : classes)
        if ((meta->GetFlags() & kClassHidden) == 0 && (!filter || filter(meta)))
            kept.Append(meta);
    BuildClassMenu(kept, handler, prefix);
}

// Passes the default filter, so classes flagged 0x80 are dropped too. A null base yields an empty
// menu, not null.
qCUIMenu* qCUIMenu::CreateDerivedClassMenu(const qIMetaClass* base, const qTUIMenuItemDelegate& handler,
                                           const qCTString<>& prefix)
{
    auto* menu = new qCUIMenu();
    menu->BuildDerivedClassMenu(base, handler, prefix, &DefaultClassFilter);
    return menu;
}
