// Context menus over a selection: every selected object offers popup menu items; the offers are
// grouped by action (one entry per action, whatever the number of objects: "Delete [3]"), each
// entry enabled only when every object may run it, with the reasons in its tooltip; choosing it
// runs the action on every object that offered it. The request collects the offers, builds the
// menu and opens it.
#pragma once

#include "meta/PopupMenu.h"
#include "ui/toolkit/UIMenu.h"

class qCSubject;

// One selected object and what it offered.
struct qSPopupMenuOffer
{
    void* m_pOwner = nullptr;
    qCTVector<qSPopupMenuItem> m_vItems;
};

template <>
struct qSIsRelocatable<qSPopupMenuOffer> : std::true_type
{
};

using qTPopupMenuGroup = qCTVector<qSPopupMenuGroupedItem>;
using qTPopupMenuGroups = qCTVector<qTPopupMenuGroup>;

// Groups by action id pair, in the order actions were first offered; items keep the offer order.
void GatherPopupMenuGroups(const qCTVector<qSPopupMenuOffer>& offers, qTPopupMenuGroups& groups);
// Gathers the groups, then adds the category headers and one entry per group to the menu. Each
// entry's user value is its group index; its click runs OnPopupMenuEntryClicked on groups.
void BuildPopupMenu(qTPopupMenuGroups& groups, const qCTVector<qSPopupMenuCategory>& categories,
                    const qCTVector<qSPopupMenuOffer>& offers, qCUIMenu& menu);
// Every set action delegate of the chosen entry's group, in order.
void OnPopupMenuEntryClicked(qTPopupMenuGroups* groups, qSUIMenuEvent& event);

// The identifiers of the two entries every object's own context menu may get.
constexpr i32 kPopupMenuDuplicateId = 0x132D0558;
constexpr i32 kPopupMenuDeleteId = 0x132D0557;
// The member-change kind the new object's watchers are told with after "Duplicate".
constexpr u32 kPopupMenuDuplicatedKind = 0;
// The "Duplicate" (kPopupMenuDuplicateId) or "Delete" (any other id) item with its icon, for
// several objects at once.
qSPopupMenuItem MakePopupMenuItem(i32 id, const qCTDelegate<void(const qSPopupMenuGroupedItem&)>& action, bool enabled);

// Item records kept beside the popup menus; the program's stop (start-up hook 10000) deletes them.
qCTVector<qSPopupMenuItem*>& GetPopupMenuItemRecords();
void ReleasePopupMenuItemRecords();
// Nothing at start; at stop, ReleasePopupMenuItemRecords.
void PopupMenuItemRecordsHook(bool start);

// Builds and opens one context menu. The menu and what its entries refer to (the groups, the
// subjects asked) live until the menu closes; a request whose menu was never opened deletes it.
class qCPopupMenuRequest
{
public:
    qCPopupMenuRequest();
    ~qCPopupMenuRequest();
    qCPopupMenuRequest(const qCPopupMenuRequest&) = delete;
    qCPopupMenuRequest& operator=(const qCPopupMenuRequest&) = delete;

    // The sink through which owner (a selected object) offers its items; valid until the next call.
    qIPopupMenu& Offer(void* owner);
    // Asks the subject's popup-menu access for its entries, then, when it is the owner's own
    // object, adds "Duplicate" and "Delete" as its duplicate and delete accesses allow.
    void AddSubject(const qCSubject& subject, const qCSubject& owner);
    // Fills the menu from the offers (once).
    void Build();
    // Builds when needed and opens the menu at the pointer; a menu without items is closed and
    // deleted instead (false). The request forgets the menu either way.
    bool Open(qCUIWindow* root, qCUIWindow* owner);
    qCUIMenu* GetMenu() const { return m_pMenu; }
    const qCTVector<qSPopupMenuCategory>& GetCategories() const { return m_vCategories; }
    const qCTVector<qSPopupMenuOffer>& GetOffers() const { return m_vOffers; }

    // Owned by the menu once it is made: freed by its close delegate.
    struct State;

private:
    qCUIMenu* m_pMenu = nullptr;
    State* m_pState = nullptr;
    bool m_bBuilt = false;
    qCTVector<qSPopupMenuCategory> m_vCategories;
    qCTVector<qSPopupMenuOffer> m_vOffers;
    _qCPopupMenu m_oSink{nullptr, nullptr, nullptr};
};
