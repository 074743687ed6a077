/*
 * Collects menu items from several objects, merges those with the same action into one entry, and
 * runs a chosen entry on every object in its group. In a request, Offer or AddSubject fill the
 * offers, then Open builds the menu and shows it. The entries point into the request's State,
 * which holds the groups and copies of the subjects, so State must live as long as the menu and is
 * freed by the menu's close delegate. Offers added after Build do not reach the menu.
 */
#include "ui/toolkit/UIPopupMenu.h"

#include "kernel/system/StartHook.h"
#include "kernel/text/Format.h"
#include "meta/Access.h"
#include "meta/Subject.h"
#include "render/Texture.h"
#include "ui/toolkit/UIManager.h"

#include <cstdio>

void GatherPopupMenuGroups(const qCTVector<qSPopupMenuOffer>& offers, qTPopupMenuGroups& groups)
{
    for (const qSPopupMenuOffer& offer : offers)
        for (const qSPopupMenuItem& item : offer.m_vItems)
        {
            qTPopupMenuGroup* group = nullptr;
            // Comparing with a group's first item is enough, as its members all share one action.
            // Three objects offering delete and one offering duplicate give two groups, of 3 and
            // 1. The groups are not cleared first, so items join those already there.
            for (qTPopupMenuGroup& known : groups)
                if (!known.IsEmpty() && known[0].SameAction(item))
                {
                    group = &known;
                    break;
                }
            if (!group)
                group = groups.AppendDefault();
            qSPopupMenuGroupedItem* grouped = group->AppendDefault();
            // Copies only the base part of the grouped item; the owner, which the offered item
            // lacks, is added next.
            static_cast<qSPopupMenuItem&>(*grouped) = item;
            grouped->m_pOwner = offer.m_pOwner;
        }
}

namespace
{
void SetIcon(qCUIItem& item, const qCTString<>& path)
{
    if (!path.IsEmpty())
        GetTextureLibrary().GetResourceByPath(item.m_oIcon, path, nullptr);
}
} // namespace

void BuildPopupMenu(qTPopupMenuGroups& groups, const qCTVector<qSPopupMenuCategory>& categories,
                    const qCTVector<qSPopupMenuOffer>& offers, qCUIMenu& menu)
{
    // The entries keep the address of groups, so the caller's vector must stay in place and alive
    // until the menu is gone.
    GatherPopupMenuGroups(offers, groups);
    for (const qSPopupMenuCategory& category : categories)
    {
        qSUIMenuItem* header = menu.AddItem(category.m_sName);
        SetIcon(*header, category.m_sIcon);
        header->m_bDisabled = true;
        header->m_bHeader = true;
    }
    for (u32 g = 0; g < groups.GetCount(); ++g)
    {
        const qTPopupMenuGroup& group = groups[g];
        if (group.IsEmpty())
            continue;
        const u32 n = group.GetCount();
        const qSPopupMenuGroupedItem& first = group[0];
        qCTString<> label = first.m_sName;
        if (n >= 2)
        {
            char count[16];
            // A 32-bit count has at most ten digits, so it fits the buffer with its terminator.
            std::snprintf(count, sizeof(count), "%u", n);
            label.Append(" [");
            label.Append(count);
            label.Append("]");
        }
        bool enabled = true;
        bool multi = true;
        for (const qSPopupMenuGroupedItem& item : group)
        {
            // One refusing object is enough to disable the entry for the whole group.
            enabled = enabled && item.m_bEnabled;
            multi = multi && item.m_bAllowsMultiSelection;
        }
        qCTString<> reasons;
        // Multi-selection support matters only from two items on; a single item that lacks it
        // stays enabled.
        if (n >= 2 && !multi)
        {
            enabled = false;
            reasons = "Does not support multi-selection";
        }
        for (const qSPopupMenuGroupedItem& item : group)
        {
            // Objects often give the same reason, so one already found in the gathered text is not
            // added again. The search is for a substring, and it covers the multi-selection
            // message too.
            if (item.m_sDisabledReason.IsEmpty() || reasons.IndexOf(item.m_sDisabledReason) >= 0)
                continue;
            if (!reasons.IsEmpty())
                reasons.Append("\n");
            reasons.Append(item.m_sDisabledReason);
        }
        qCTString<> tooltip;
        if (n > 1)
            FormatText(tooltip, "Applies to {} elements", n);
        if (!first.m_sDescription.IsEmpty())
        {
            tooltip.Append("\n\n");
            tooltip.Append(first.m_sDescription);
        }
        if (!reasons.IsEmpty())
        {
            tooltip.Append("\n\nDisabled because of :\n");
            tooltip.Append(reasons);
        }
        qSUIMenuItem* entry = menu.AddItemByPath(label);
        SetIcon(*entry, first.m_sIcon);
        entry->m_sTooltip = tooltip;
        entry->m_bDisabled = !enabled;
        // The click handler finds the group again by this index, so the groups must not be
        // reordered once the menu is built.
        entry->m_uUserValue = g;
        entry->AddSelectionDelegate(qTUIMenuItemDelegate::FromFunction<&OnPopupMenuEntryClicked>(&groups));
    }
}

void OnPopupMenuEntryClicked(qTPopupMenuGroups* groups, qSUIMenuEvent& event)
{
    // The index is checked at its full width before it is narrowed to 32 bits below.
    if (!groups || !event.m_pItem || event.m_pItem->m_uUserValue >= groups->GetCount())
        return;
    // The actions may close the menu that owns the groups: they run from a copy.
    const qTPopupMenuGroup group = (*groups)[u32(event.m_pItem->m_uUserValue)];
    for (const qSPopupMenuGroupedItem& item : group)
        if (item.m_dAction.IsBound())
            item.m_dAction(item);
}

qSPopupMenuItem MakePopupMenuItem(i32 id, const qCTDelegate<void(const qSPopupMenuGroupedItem&)>& action, bool enabled)
{
    qSPopupMenuItem item;
    const bool duplicate = id == kPopupMenuDuplicateId;
    item.m_sName = duplicate ? "Duplicate" : "Delete";
    item.m_sIcon = duplicate ? "Editor\\Icon\\icon-duplicate.png" : "Editor\\Icon\\delete.png";
    item.m_aActionId[0] = id;
    item.m_bEnabled = enabled;
    item.m_bAllowsMultiSelection = true;
    item.m_dAction = action;
    return item;
}

qCTVector<qSPopupMenuItem*>& GetPopupMenuItemRecords()
{
    // Built on first use, so callers need no set-up order. The vector holds plain pointers and
    // owns the records.
    static qCTVector<qSPopupMenuItem*> s_vRecords;
    return s_vRecords;
}

void ReleasePopupMenuItemRecords()
{
    qCTVector<qSPopupMenuItem*>& records = GetPopupMenuItemRecords();
    for (qSPopupMenuItem* record : records)
        delete record;
    // Cleared after the deletes, so a second release finds nothing to delete again.
    records.Clear();
}

void PopupMenuItemRecordsHook(bool start)
{
    if (!start)
        ReleasePopupMenuItemRecords();
}

namespace
{
qSInitHook gPopupMenuItemRecordsHook(&PopupMenuItemRecordsHook, 10000);
} // namespace

// ------------------------------------------------------------------------------------ request

struct qCPopupMenuRequest::State
{
    qTPopupMenuGroups m_vGroups;
    // The subjects the entries act on.
    qCTVector<qCSubject*> m_vSubjects;

    // The subjects are heap copies made by AddSubject, and this is where they are deleted.
    ~State()
    {
        for (qCSubject* subject : m_vSubjects)
            delete subject;
    }

    static void Free(State* state, qSUIMenuEvent& event)
    {
        // The menu's link to the state and this delegate are removed before the delete, so the
        // menu keeps no pointer to freed memory.
        if (event.m_pMenu)
        {
            event.m_pMenu->m_uUserValue = 0;
            event.m_pMenu->m_vCloseDelegates.Remove(qTUIMenuDelegate::FromFunction<&State::Free>(state));
        }
        delete state;
    }
};

namespace
{
void DuplicateSubject(void*, const qSPopupMenuGroupedItem& item)
{
    const auto* subject = static_cast<const qCSubject*>(item.m_pContext);
    if (!subject)
        return;
    if (auto* access = subject->GetAccessOf<qIDuplicateAccess>())
    {
        qCSubject copy;
        access->Duplicate(*subject, copy);
        // A duplicate that yields no value ends here, and no watcher is told.
        if (!copy.HasValue())
            return;
        // The new object's watchers learn of it as of any change: the copy stands as a root.
        qCRecSubject made;
        // Only the value is moved out; the aspect and index are still read from the copy
        // afterwards.
        made.GetValue() = std::move(copy.GetValue());
        made.SetAspect(copy.GetAspect());
        made.SetIndex(copy.GetIndex());
        NotifyMemberChange(made, kPopupMenuDuplicatedKind);
    }
}

void DeleteSubject(void*, const qSPopupMenuGroupedItem& item)
{
    const auto* subject = static_cast<const qCSubject*>(item.m_pContext);
    if (!subject)
        return;
    if (auto* access = subject->GetAccessOf<qIDeleteAccess>())
        access->Delete(*subject);
}
} // namespace

qCPopupMenuRequest::qCPopupMenuRequest()
{
    m_pMenu = new qCUIMenu();
    // State is tied to the menu at once, so closing the menu frees it whether or not it was ever
    // opened.
    m_pState = new State();
    m_pMenu->m_uUserValue = reinterpret_cast<u64>(m_pState);
    m_pMenu->m_vCloseDelegates.Append(qTUIMenuDelegate::FromFunction<&State::Free>(m_pState));
}

qCPopupMenuRequest::~qCPopupMenuRequest()
{
    // A menu never opened goes with its request (its close delegate frees the state).
    if (m_pMenu)
        m_pMenu->CloseAndDelete();
}

qIPopupMenu& qCPopupMenuRequest::Offer(void* owner)
{
    qSPopupMenuOffer* offer = nullptr;
    // An owner asked for twice gets its existing offer back, and its items add up there.
    for (qSPopupMenuOffer& known : m_vOffers)
        if (known.m_pOwner == owner)
            offer = &known;
    if (!offer)
    {
        offer = m_vOffers.AppendDefault();
        offer->m_pOwner = owner;
    }
    // The sink points at the item vector inside the offer. Adding another offer may move it, which
    // is why the sink is remade on each call.
    m_oSink = _qCPopupMenu(&m_vCategories, &offer->m_vItems, owner);
    return m_oSink;
}

void qCPopupMenuRequest::AddSubject(const qCSubject& subject, const qCSubject& owner)
{
    // Once Open has run, the state belongs to the menu and further subjects are ignored.
    if (!m_pState)
        return;
    // An entry may be clicked long after the caller's subject is gone, so a copy is kept in State
    // until the menu closes.
    auto* kept = new qCSubject(subject);
    m_pState->m_vSubjects.Append(kept);
    Offer(subject.GetValueObject());
    // The entries act on the kept copy of the subject.
    for (qSPopupMenuOffer& offer : m_vOffers)
        if (offer.m_pOwner == subject.GetValueObject())
            m_oSink = _qCPopupMenu(&m_vCategories, &offer.m_vItems, kept);
    qIPopupMenu& sink = m_oSink;
    if (auto* access = subject.GetAccessOf<qIPopupMenuAccess>())
        access->FillPopupMenu(subject, owner, sink);
    // Both object and type must match: a subject at the owner's address but of another type gets
    // its own entries, without duplicate or delete.
    const bool own = subject.GetValueObject() == owner.GetValueObject() && subject.GetValueType() == owner.GetValueType();
    if (!own)
        return;
    using Action = qCTDelegate<void(const qSPopupMenuGroupedItem&)>;
    // Having the access is what adds the entry; CanDuplicate only decides whether it is enabled.
    // Delete below works alike.
    if (auto* duplicate = subject.GetAccessOf<qIDuplicateAccess>())
        sink.AddItem(MakePopupMenuItem(kPopupMenuDuplicateId, Action::FromFunction<&DuplicateSubject>(static_cast<void*>(nullptr)),
                                       duplicate->CanDuplicate(subject)));
    if (auto* remove = subject.GetAccessOf<qIDeleteAccess>())
        sink.AddItem(MakePopupMenuItem(kPopupMenuDeleteId, Action::FromFunction<&DeleteSubject>(static_cast<void*>(nullptr)),
                                       remove->CanDelete(subject)));
}

void qCPopupMenuRequest::Build()
{
    if (m_bBuilt || !m_pMenu || !m_pState)
        return;
    m_bBuilt = true;
    BuildPopupMenu(m_pState->m_vGroups, m_vCategories, m_vOffers, *m_pMenu);
}

bool qCPopupMenuRequest::Open(qCUIWindow* root, qCUIWindow* owner)
{
    if (!m_pMenu)
        return false;
    // Must come before the pointers are cleared, as Build does nothing without them.
    Build();
    qCUIMenu* menu = m_pMenu;
    // Forgotten before the menu is closed or opened: the destructor then does not close it a
    // second time, and no pointer is left to a state that the close frees.
    m_pMenu = nullptr;
    m_pState = nullptr;
    if (menu->GetItemCount() == 0 || !root)
    {
        menu->CloseAndDelete();
        return false;
    }
    menu->OpenPopup(root, owner);
    return true;
}
