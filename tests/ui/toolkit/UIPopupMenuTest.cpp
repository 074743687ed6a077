/*
 * Checks how the entries offered by several objects become one popup menu. Objects put items and
 * categories into a request, equal actions are merged into one entry with a count, and choosing
 * that entry runs the action of each offer. Subjects add their entries through the accesses
 * attached to their class, for which small test accesses are defined here. The last test covers
 * the global list of item records, which a stop hook empties.
 */
#include "kernel/system/StartHook.h"
#include "meta/Access.h"
#include "meta/MetaAdapter.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "meta/Subject.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPopupMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The reason also decides the enabled state: with an empty reason the item is enabled, with any
// text it is disabled.
qSPopupMenuItem Item(const char* name, i32 id, bool multi = true, const char* reason = "", const char* description = "")
{
    qSPopupMenuItem item;
    item.m_sName = name;
    item.m_aActionId[0] = id;
    item.m_bAllowsMultiSelection = multi;
    item.m_sDisabledReason = reason;
    item.m_bEnabled = *reason == 0;
    item.m_sDescription = description;
    return item;
}

// Records owner and context for each run, in order, so a test can see which offers were served by
// one click.
struct Runs
{
    std::vector<std::pair<void*, void*>> calls;
    void On(const qSPopupMenuGroupedItem& item) { calls.emplace_back(item.m_pOwner, item.m_pContext); }
};

struct PopupFixture : ::testing::Test
{
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;
    // Only the addresses of these three are used, to tell the owners of offers apart.
    int a = 0, b = 0, c = 0;
    void SetUp() override
    {
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(400, 300);
    }
    void TearDown() override
    {
        // Menus closed by a test are still queued at this point; these passes let the manager free
        // them before it is destroyed itself.
        for (u32 i = 0; i < 3; ++i)
            manager.Update(0.1f);
    }
};
} // namespace

TEST_F(PopupFixture, EntriesGroupActionsWithCountsEnabledStateAndReasons)
{
    // offers has one list of items per object. labels, tooltips and disabled run in parallel, one
    // element per expected menu entry.
    struct Case
    {
        std::vector<std::vector<qSPopupMenuItem>> offers;
        std::vector<std::string> labels;
        std::vector<std::string> tooltips;
        std::vector<bool> disabled;
    };
    const Case cases[] = {
        // One object, enabled: no count, the description after two line breaks.
        {{{Item("Rename", 1, false, "", "Gives a name")}}, {"Rename"}, {"\n\nGives a name"}, {false}},
        {{{Item("Rename", 1)}}, {"Rename"}, {""}, {false}},
        // Two objects, one refusing several: one disabled entry with both texts.
        {{{Item("Merge", 2, true, "", "Joins")}, {Item("Merge", 2, false)}},
         {"Merge [2]"},
         {"Applies to 2 elements\n\nJoins\n\nDisabled because of :\nDoes not support multi-selection"},
         {true}},
        // The same reason twice is listed once.
        {{{Item("Bake", 3, true, "Locked")}, {Item("Bake", 3, true, "Locked")}, {Item("Bake", 3, true)}},
         {"Bake [3]"},
         {"Applies to 3 elements\n\nDisabled because of :\nLocked"},
         {true}},
        // Different actions with the same name stay apart, in the order first offered.
        {{{Item("Go", 4), Item("Go", 5)}, {Item("Go", 5)}}, {"Go", "Go [2]"}, {"", "Applies to 2 elements"}, {false, false}},
    };
    for (const Case& k : cases)
    {
        qCTVector<qSPopupMenuOffer> offers;
        // Offer i belongs to owner i, so a case can hold at most three offers.
        void* owners[] = {&a, &b, &c};
        for (u32 i = 0; i < k.offers.size(); ++i)
        {
            qSPopupMenuOffer* offer = offers.AppendDefault();
            offer->m_pOwner = owners[i];
            for (const qSPopupMenuItem& item : k.offers[i])
                offer->m_vItems.Append(item);
        }
        qTPopupMenuGroups groups;
        qCUIMenu* menu = new qCUIMenu();
        BuildPopupMenu(groups, {}, offers, *menu);
        ASSERT_EQ(menu->GetItemCount(), k.labels.size());
        for (u32 i = 0; i < menu->GetItemCount(); ++i)
        {
            EXPECT_STREQ(menu->GetItem(i)->m_sLabel.CStr(), k.labels[i].c_str());
            EXPECT_STREQ(menu->GetItem(i)->m_sTooltip.CStr(), k.tooltips[i].c_str());
            EXPECT_EQ(menu->GetItem(i)->m_bDisabled, k.disabled[i]) << k.labels[i];
        }
        menu->CloseAndDelete();
    }
}

TEST_F(PopupFixture, CategoriesOnceAndAClickRunsEveryOffersAction)
{
    Runs runs;
    qCPopupMenuRequest request;
    qSPopupMenuCategory category;
    category.m_sName = "Edit";
    // The part before the bar names the category, so the entry goes under the "Edit" header and is
    // labelled "Delete" alone.
    qSPopupMenuItem remove = Item("Edit|Delete", kPopupMenuDeleteId);
    remove.m_dAction = qCTDelegate<void(const qSPopupMenuGroupedItem&)>::FromMember<&Runs::On>(&runs);
    for (int* owner : {&a, &b})
    {
        qIPopupMenu& sink = request.Offer(owner);
        sink.AddCategory(category);
        sink.AddItem(remove);
    }
    // Both owners add the same category, which must be kept once.
    EXPECT_EQ(request.GetCategories().GetCount(), 1u);
    // Building first lets the entries be checked before the menu is shown.
    request.Build();
    qCUIMenu* menu = request.GetMenu();
    ASSERT_EQ(menu->GetItemCount(), 2u);
    EXPECT_TRUE(menu->GetItem(0)->m_bHeader);
    EXPECT_TRUE(menu->GetItem(0)->m_bDisabled);
    EXPECT_STREQ(menu->GetItem(1)->m_sLabel.CStr(), "Delete [2]");
    manager.DispatchMouse(desktop, {20, 20}, {});
    ASSERT_TRUE(request.Open(desktop, nullptr));
    // Opening hands the menu over and the request lets go of it, so the pointer had to be fetched
    // before this.
    EXPECT_EQ(request.GetMenu(), nullptr);
    menu->SetCurrentItem(1);
    manager.DispatchKey(74, true);
    ASSERT_EQ(runs.calls.size(), 2u);
    // The single entry runs once per offer, in the order of the offers. Offer was given only an
    // owner, which then serves as the context too.
    EXPECT_EQ(runs.calls[0], std::make_pair(static_cast<void*>(&a), static_cast<void*>(&a)));
    EXPECT_EQ(runs.calls[1], std::make_pair(static_cast<void*>(&b), static_cast<void*>(&b)));
    EXPECT_TRUE(manager.IsQueuedForDeletion(menu));
}

TEST_F(PopupFixture, AnEmptyRequestShowsNothing)
{
    qCPopupMenuRequest request;
    request.Offer(&a);
    // An offer without items counts as empty: Open reports false and puts no window on the
    // desktop.
    EXPECT_FALSE(request.Open(desktop, nullptr));
    EXPECT_EQ(desktop->GetChildCount(), 0u);
    // A request never opened frees its menu and state with it (checked by the sanitizers).
    qCPopupMenuRequest unused;
    unused.Offer(&b).AddItem(Item("x", 1));
}

namespace
{
// Refuses in CanDelete, so the Delete entry is still listed but disabled.
class CTestDelete : public qIDeleteAccess
{
public:
    bool CanDelete(const qCSubject&) const override { return false; }
    bool Delete(const qCSubject&) override { return true; }
};

// Makes a static integer stand for the copy, so its address differs from the original's and the
// test can tell which of the two the watchers were told about.
class CTestDuplicate : public qIDuplicateAccess
{
public:
    const qCSubject& Duplicate(const qCSubject& subject, qCSubject& out) override
    {
        ++s_iCopies;
        out.SetValue(&s_iMade, subject.GetValueType());
        return out;
    }
    static inline int s_iCopies = 0;
    static inline int s_iMade = 0;
};

// What the watchers of the thing's class were told: the subject, the changed one and the kind.
struct STold
{
    void* m_pSubject;
    void* m_pChanged;
    u32 m_uKind;
};
// Global because RecordTold is a plain function and has no object to store into; the test clears
// it before use.
std::vector<STold> g_vTold;
u32 RecordTold(const qCSubject& subject, const qCSubject& changed, u32 kind)
{
    g_vTold.push_back({subject.GetValueObject(), changed.GetValueObject(), kind});
    return 1;
}

class CTestPopup : public qIPopupMenuAccess
{
public:
    void FillPopupMenu(const qCSubject&, const qCSubject&, qIPopupMenu& menu) override
    {
        qSPopupMenuItem item;
        item.m_sName = "Own";
        item.m_aActionId[0] = 9;
        menu.AddItem(item);
    }
};
} // namespace

TEST_F(PopupFixture, SubjectsOfferTheirOwnEntriesThenDuplicateAndDeleteAsTheirAccessesAllow)
{
    EnsureMetaStarted();
    auto* meta = new qCMetaClass;
    meta->SetName("PopupThing"_qs);
    meta->Finalize();
    AttachAdapter<qIDeleteAccess, CTestDelete>(meta);
    AttachAdapter<qIDuplicateAccess, CTestDuplicate>(meta);
    AttachAdapter<qIPopupMenuAccess, CTestPopup>(meta);
    AttachAdapter<qIMemberNotificationAccess, qCFuncMemberNotificationAccess>(meta, nullptr, 0, {}, &RecordTold);
    g_vTold.clear();
    int thing = 0, other = 0;
    qCSubject subject, owner;
    subject.SetValue(&thing, meta);
    owner.SetValue(&other, meta);
    struct Case
    {
        const qCSubject* owner;
        std::vector<std::string> labels;
    } cases[] = {{&subject, {"Own", "Duplicate", "Delete"}}, {&owner, {"Own"}}};
    for (const Case& c : cases)
    {
        qCPopupMenuRequest request;
        request.AddSubject(subject, *c.owner);
        request.Build();
        qCUIMenu* menu = request.GetMenu();
        std::vector<std::string> labels;
        for (u32 i = 0; i < menu->GetItemCount(); ++i)
            labels.emplace_back(menu->GetItem(i)->m_sLabel.CStr());
        EXPECT_EQ(labels, c.labels);
        // Only the full menu is opened. Its second entry, Duplicate, is chosen and must copy
        // exactly once.
        if (labels.size() == 3)
        {
            EXPECT_FALSE(menu->GetItem(1)->m_bDisabled);
            EXPECT_TRUE(menu->GetItem(2)->m_bDisabled);
            manager.DispatchMouse(desktop, {20, 20}, {});
            ASSERT_TRUE(request.Open(desktop, nullptr));
            menu->SetCurrentItem(1);
            manager.DispatchKey(74, true);
            EXPECT_EQ(CTestDuplicate::s_iCopies, 1);
            // The copy's watchers are told once, of the copy itself, never of the original.
            ASSERT_EQ(g_vTold.size(), 1u);
            EXPECT_EQ(g_vTold[0].m_pSubject, &CTestDuplicate::s_iMade);
            EXPECT_EQ(g_vTold[0].m_pChanged, &CTestDuplicate::s_iMade);
            EXPECT_EQ(g_vTold[0].m_uKind, 0u);
        }
    }
    // Gives the manager a pass to free the menu closed above while the class it was built for
    // still exists.
    manager.Update(0.1f);
    delete meta;
}

// The records kept beside the menus go when the program stops (hook 10000), not when it starts.
TEST(PopupMenuItemRecords, TheStopHookDeletesThem)
{
    qSInitHookList* list = GetInitHookListAlways();
    const qSInitHook* found = nullptr;
    // The list ends either at null or at the end marker, and both have to stop the walk.
    for (qSInitHook* hook = list->m_pFirst; hook && hook != InitHookEnd(); hook = hook->m_pNext)
        if (hook->m_pCallback == &PopupMenuItemRecordsHook)
            found = hook;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_uPriority, 10000u);
    auto* record = new qSPopupMenuItem();
    record->m_sName = "Kept";
    GetPopupMenuItemRecords().Append(record);
    // The callback gets true for start and false for stop. Calling it directly tries both without
    // starting or stopping the program.
    found->m_pCallback(true);
    // The count of 1 requires the global list to have been empty before this test.
    ASSERT_EQ(GetPopupMenuItemRecords().GetCount(), 1u);
    // The record was allocated here but belongs to the list once appended: the hook deletes it,
    // and the test must not.
    found->m_pCallback(false);
    EXPECT_TRUE(GetPopupMenuItemRecords().IsEmpty());
}
