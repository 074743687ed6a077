/*
 * Checks references to resources that are declared as static objects, link themselves into one
 * global list, and are bound to their class and loaded later. The list is walked to bind them all,
 * to load or unload the ones of one group, or to release them all. A reference without a path
 * stays empty through all of this. The four references below are shared by the tests, so each test
 * leaves them released, and their order of declaration decides their order in the list.
 */
#include "resources/GlobalResourceRef.h"
#include "resources/LibraryTestSupport.h"

#include "kernel/system/LogTestSupport.h"

#include <algorithm>

namespace
{
constexpr u32 kEditorGroup = 0x0F14D862u;
constinit u32 gOwnFlags = 0x5;

qCTGlobalResourceRef<qCTestResource, kEditorGroup> gEditorIcon("Editor"_qs, "Icon.png"_qs);
qCTGlobalResourceRef<qCTestResource, kEditorGroup> gEditorBorder("Editor"_qs, "Border.png"_qs, &gOwnFlags);
qCTGlobalResourceRef<qCTestResource, kEditorGroup> gEditorEmpty{qCTStringRef<>(), qCTStringRef<>()};
qCTGlobalResourceRef<qCTestResource> gMenu("Ui"_qs, "Menu.txt"_qs);

// Copies the list into a vector so that positions can be compared. The list pointer is tested
// first because it may be null.
std::vector<qIGlobalResourceRef*> ListedReferences()
{
    std::vector<qIGlobalResourceRef*> listed;
    if (qTGlobalResourceRefList* list = GetGlobalReferenceList())
        for (qIGlobalResourceRef* ref : *list)
            listed.push_back(ref);
    return listed;
}

i64 IndexOf(const std::vector<qIGlobalResourceRef*>& listed, const qIGlobalResourceRef* ref)
{
    const auto found = std::find(listed.begin(), listed.end(), ref);
    return found == listed.end() ? -1 : found - listed.begin();
}
} // namespace

// Objects of one source file are constructed in the order they are declared, and each puts itself
// at the front of the list. So the menu, declared last, has a smaller index than the border, and
// the border a smaller one than the icon.
TEST(GlobalResourceRef, StaticReferencesAreListedLastFirstAndBoundLater)
{
    EnsureMetaStarted();
    const std::vector<qIGlobalResourceRef*> listed = ListedReferences();
    const i64 icon = IndexOf(listed, &gEditorIcon);
    const i64 border = IndexOf(listed, &gEditorBorder);
    const i64 menu = IndexOf(listed, &gMenu);
    ASSERT_GE(icon, 0);
    EXPECT_LT(border, icon);
    EXPECT_LT(menu, border);
    EXPECT_EQ(gEditorBorder.GetGroup(), kEditorGroup);
    EXPECT_EQ(gEditorBorder.GetFlags(), &gOwnFlags);
    EXPECT_EQ(gMenu.GetGroup(), 0u);
    EXPECT_TRUE(gEditorEmpty.IsEmpty());

    // A copy takes the class and group with the given flags, no path, and joins the list.
    gMenu.SetResourceClass(nullptr);
    // Clearing the class first shows that binding really sets it again, whatever earlier code has
    // bound.
    EXPECT_EQ(gMenu.GetResourceClass(), nullptr);
    BindAllGlobalReferences();
    EXPECT_EQ(gMenu.GetResourceClass(), qCTestResource::s_pMetaClass);
    {
        qCTGlobalResourceRef<qCTestResource, kEditorGroup> source("Editor"_qs, "X.png"_qs);
        source.BindClass();
        struct Copy : qIGlobalResourceRef
        {
            using qIGlobalResourceRef::qIGlobalResourceRef;
            void BindClass() override {}
            void Unload() override {}
            void Load(const u32*) override {}
            void LoadOwn() override {}
            void Release() override {}
            qIResource* GetResource() const override { return nullptr; }
        } copy(source, &gOwnFlags);
        EXPECT_TRUE(copy.IsEmpty());
        EXPECT_EQ(copy.GetResourceClass(), qCTestResource::s_pMetaClass);
        EXPECT_EQ(copy.GetGroup(), kEditorGroup);
        EXPECT_EQ(copy.GetFlags(), &gOwnFlags);
        // The newest reference stands at the front, even one made on the stack.
        EXPECT_EQ(GetGlobalReferenceList()->GetFirst(), &copy);
    }
    // Both locals are gone and have unlinked themselves, so the menu is back at its old index. A
    // reference that stayed linked would leave a dangling pointer in the list.
    EXPECT_EQ(IndexOf(ListedReferences(), &gMenu), menu);
}

TEST(GlobalResourceRef, LoadBeforeTheLibrariesAreRegisteredIsAnErrorAndStaysUnresolved)
{
    EnsureMetaStarted();
    // Unloading everything also takes the libraries off their classes, so the load below finds
    // none for the menu's class, logs that class and holds nothing.
    UnloadAllResources();
    CLogCapture log;
    gMenu.LoadOwn();
    EXPECT_EQ(gMenu.Get(), nullptr);
    EXPECT_TRUE(log.Contains("qCTestResource", qSLogLevel::Error));
}

// Loading a group leaves references of other groups alone, and releasing a reference does not
// delete its resource: that takes the purge at the end.
TEST_F(LibraryTest, GlobalReferencesLoadAndReleaseByGroup)
{
    Write("Root/Editor/Icon.png", "icon");
    Write("Root/Ui/Menu.txt", "menu");
    Open();
    // Holding nothing, unloading does nothing.
    gEditorIcon.Unload();
    gEditorIcon.Release();
    EXPECT_EQ(gEditorIcon.Get(), nullptr);

    // These flags are for references without flags of their own. The icon has none and is loaded
    // with 0; the border points to its own 0x5 and keeps that.
    u32 flags = 0;
    LoadGlobalReferences(kEditorGroup, &flags);
    // The engine's own references of the editor group hold resources too (missing ones here).
    u32 engineHeld = 0;
    for (const qIGlobalResourceRef* ref : ListedReferences())
        if (ref->GetGroup() == kEditorGroup && ref != &gEditorIcon && ref != &gEditorBorder && ref != &gEditorEmpty &&
            ref->GetResource())
            ++engineHeld;
    ASSERT_NE(gEditorIcon.Get(), nullptr);
    EXPECT_EQ(gEditorIcon.Get()->m_sContent, "icon"_qs);
    EXPECT_EQ(gEditorIcon.Get()->GetLoadFlags(), 0u);
    // Its own flags win; a missing file is held as a missing resource.
    ASSERT_NE(gEditorBorder.Get(), nullptr);
    EXPECT_EQ(gEditorBorder.Get()->GetLoadFlags(), 0x5u);
    EXPECT_TRUE(gEditorBorder.Get()->IsMissing());
    EXPECT_EQ(gEditorEmpty.Get(), nullptr);
    EXPECT_EQ(gMenu.Get(), nullptr);

    // The menu is in group 0, so the group load passed it by. Loaded on its own without flags, it
    // gets the library's default of 1.
    gMenu.LoadOwn();
    ASSERT_NE(gMenu.Get(), nullptr);
    EXPECT_EQ(gMenu.Get()->GetLoadFlags(), 1u);

    UnloadGlobalReferences(kEditorGroup);
    EXPECT_EQ(gEditorIcon.Get(), nullptr);
    EXPECT_NE(gMenu.Get(), nullptr);
    ReleaseAllGlobalReferences();
    EXPECT_EQ(gMenu.Get(), nullptr);
    // Icon, border and menu make 3, the missing border included, since a missing resource is
    // cached like any other. The held engine references were counted earlier because their number
    // depends on what is linked in.
    EXPECT_EQ(PurgeUnusedResources(), 3u + engineHeld);
}
