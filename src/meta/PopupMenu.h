// What an object offers to a context menu opened over a selection: popup menu items (one action
// each, identified by a pair of integers so that the offers of several objects can be grouped) and
// categories (header entries). Objects offer them through qIPopupMenu; the tool UI groups and
// shows them.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

struct qSPopupMenuGroupedItem;

struct qSPopupMenuItem
{
    // "/" in the name places the entry in a submenu, "|" under a category header.
    qCTString<> m_sName;
    qCTString<> m_sDescription;
    // Why the action cannot run for this object; empty when it can.
    qCTString<> m_sDisabledReason;
    qCTString<> m_sIcon;
    // Items with equal pairs are the same action.
    i32 m_aActionId[2] = {0, 0};
    i32 m_iValue = 0;
    bool m_bEnabled = true;
    bool m_bAllowsMultiSelection = false;
    // Called with the grouped item (its context and owner) when the entry is chosen.
    qCTDelegate<void(const qSPopupMenuGroupedItem&)> m_dAction;
    // The object the item was offered for.
    void* m_pContext = nullptr;

    bool SameAction(const qSPopupMenuItem& other) const
    {
        return m_aActionId[0] == other.m_aActionId[0] && m_aActionId[1] == other.m_aActionId[1];
    }
};

template <>
struct qSIsRelocatable<qSPopupMenuItem> : std::true_type
{
};

// An item as grouped for a selection: the selected object whose adapter offered it.
struct qSPopupMenuGroupedItem : qSPopupMenuItem
{
    void* m_pOwner = nullptr;
};

template <>
struct qSIsRelocatable<qSPopupMenuGroupedItem> : std::true_type
{
};

struct qSPopupMenuCategory
{
    qCTString<> m_sName;
    qCTString<> m_sDescription;
    qCTString<> m_sIcon;
};

template <>
struct qSIsRelocatable<qSPopupMenuCategory> : std::true_type
{
};

class qIPopupMenu
{
public:
    virtual ~qIPopupMenu() = default;
    virtual void AddItem(const qSPopupMenuItem& item) = 0;
    virtual void AddCategory(const qSPopupMenuCategory& category) = 0;
};

// Collects the offers of one object: items get the context pointer; a category is kept once by name.
class _qCPopupMenu : public qIPopupMenu
{
public:
    _qCPopupMenu(qCTVector<qSPopupMenuCategory>* categories, qCTVector<qSPopupMenuItem>* items, void* context)
        : m_pCategories(categories), m_pItems(items), m_pContext(context)
    {
    }

    void AddItem(const qSPopupMenuItem& item) override
    {
        if (!m_pItems)
            return;
        qSPopupMenuItem* copy = m_pItems->Append(item);
        copy->m_pContext = m_pContext;
    }

    void AddCategory(const qSPopupMenuCategory& category) override
    {
        if (!m_pCategories)
            return;
        for (const qSPopupMenuCategory& known : *m_pCategories)
            if (known.m_sName == category.m_sName)
                return;
        m_pCategories->Append(category);
    }

private:
    qCTVector<qSPopupMenuCategory>* m_pCategories;
    qCTVector<qSPopupMenuItem>* m_pItems;
    void* m_pContext;
};
