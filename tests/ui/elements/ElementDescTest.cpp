/*
 * Checks element descriptions, the tree from which windows are built: how a rectangle follows from
 * position, size and pivot, how the tree is streamed, and how it is linked to windows. Windows are
 * created from a description, laid out and either kept, destroyed or handed over, after which they
 * can be bound again by name. Most layout cases use the default position and pivot of one half,
 * which centres the element in its parent. The later tests cover click handlers and the edits that
 * change a live tree.
 */
#include "ui/elements/ElementDesc.h"

#include "app/SettingsTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A kind with the aspect ratio of a 2:1 picture.
class qCWideDesc : public qC2dElementDesc
{
public:
    f32 GetAspectRatio() const override { return 2.0f; }
};

// The half size is the base of many expected rectangles below; position and pivot keep their
// defaults.
qC2dElementDesc* Named(const char* name, f32 sx = 0.5f, f32 sy = 0.5f)
{
    auto* desc = new qC2dElementDesc();
    desc->m_sName = name;
    desc->m_fSizeX = sx;
    desc->m_fSizeY = sy;
    return desc;
}

// The context is the address of an int. The tests compare that address to see which handler a
// description holds, without raising a click.
void Count(void* calls, const qC2dElementDesc::SClick&, qC2dElementDesc&, qSUIMouseEvent&)
{
    ++*static_cast<int*>(calls);
}
} // namespace

TEST(ElementDesc, ComputesItsRectangleFromPositionSizeAndPivot)
{
    struct SCase
    {
        const char* what;
        qSUIRect parent;
        void (*setup)(qC2dElementDesc&);
        qSUIRect expected;
    };
    // The left edge is the parent's left plus position times extent minus pivot times own size:
    // the centred half gives 0.5 * 1000 - 0.5 * 500 = 250 across and 0.5 * 500 - 0.5 * 250 = 125
    // down.
    const SCase cases[] = {
        {"defaults fill the parent", {0, 0, 1920, 1080}, [](qC2dElementDesc&) {}, {0, 0, 1920, 1080}},
        {"centred half", {0, 0, 1000, 500}, [](qC2dElementDesc& d) { d.m_fSizeX = d.m_fSizeY = 0.5f; },
         {250, 125, 500, 250}},
        {"width in heights", {0, 0, 1000, 500},
         [](qC2dElementDesc& d) {
             // The width is a fraction of the parent's height here: 0.1 * 500 = 50.
             d.m_bWidthInHeights = true;
             d.m_fSizeX = 0.1f;
             d.m_fPositionX = d.m_fPivotX = 0.0f;
         },
         {0, 0, 50, 500}},
        {"position in root heights", {0, 0, 1000, 500},
         [](qC2dElementDesc& d) {
             // Both coordinates are multiples of the root's height: 1.0 * 1080 and 0.5 * 1080. The
             // size stays relative to the parent at 100 x 50, and half of it is taken off for the
             // pivot.
             d.m_bPositionInRootHeights = true;
             d.m_fPositionX = 1.0f;
             d.m_fSizeX = d.m_fSizeY = 0.1f;
         },
         {1080 - 50, 540 - 25, 100, 50}},
        {"half pixels round down", {0, 0, 21, 21},
         [](qC2dElementDesc& d) {
             d.m_fPositionX = d.m_fPositionY = d.m_fPivotX = d.m_fPivotY = 0.0f;
             d.m_fSizeX = 0.5f;
             // Gives 10.51 pixels, just past the half, so the height rounds up to 11 while the
             // width of 10.5 goes down to 10.
             d.m_fSizeY = 10.51f / 21.0f;
         },
         {0, 0, 10, 11}},
    };
    // The root's size matters only where a position is given in root heights, so a single one
    // serves all the other cases.
    const qSUIRect root = {0, 0, 1920, 1080};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        qC2dElementDesc desc;
        c.setup(desc);
        EXPECT_EQ(desc.ComputeRect(c.what[0] == 'd' ? c.parent : root, c.parent), c.expected);
    }
    qCWideDesc wide;
    // A width of 0 means it is derived from the aspect ratio: the height is 0.25 * 800 = 200, the
    // width 2 * 200 = 400, and centring gives 300 on both axes.
    wide.m_fSizeX = 0.0f;
    wide.m_fSizeY = 0.25f;
    EXPECT_EQ(wide.ComputeRect(root, {0, 0, 1000, 800}), (qSUIRect{300, 300, 400, 200})) << "width from the aspect";
}

TEST(ElementDesc, StreamsTheTreeAndReadsOldPivotAlignments)
{
    EnsureMetaStarted();
    qC2dElementDesc root;
    root.m_sName = "Root";
    root.m_fRotation = 0.25f;
    root.m_sStyleName = "Panel";
    root.m_sAnimName = "Pop";
    root.m_fPivotX = 0.0f;
    root.AddChild(Named("A"));
    root.AddChild(Named("B"));
    const std::string text = SaveToText(root);
    qC2dElementDesc read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    ASSERT_EQ(read.GetChildren().GetCount(), 2u);
    EXPECT_EQ(read.GetChildren()[1]->m_sName, qCTString<>("B"));
    EXPECT_EQ(read.GetChildren()[1]->GetParent(), &read);
    EXPECT_EQ(read.m_sStyleName, qCTString<>("Panel"));
    EXPECT_EQ(read.m_sAnimName, qCTString<>("Pop"));
    EXPECT_FLOAT_EQ(read.m_fRotation, 0.25f);

    // A child listed twice is refused, and what was read is freed once.
    std::string twice = text;
    // A child is stored as a reference, a line of an 11-character marker followed by an id.
    // Searching backwards finds the last list with two entries and then the first entry of that
    // same list; copying its id over the second makes both name one object.
    const size_t second = twice.rfind("Vector[1]=&");
    ASSERT_NE(second, std::string::npos) << text;
    const size_t first = twice.rfind("Vector[0]=&", second);
    const std::string firstRef = twice.substr(first + 11, twice.find('\n', first) - first - 11);
    twice.replace(second + 11, twice.find('\n', second) - second - 11, firstRef);
    {
        CLogCapture log;
        qC2dElementDesc refused;
        EXPECT_FALSE(LoadFromText(twice, refused)) << twice;
        EXPECT_TRUE(log.Contains({"Root", "listed twice"}, qSLogLevel::Error));
    }

    // A subtree that loops back (A lists B, B lists A) is refused: building it would never end.
    {
        qC2dElementDesc chain;
        chain.m_sName = "Chain";
        qC2dElementDesc* a = Named("A");
        a->AddChild(Named("B"));
        chain.AddChild(a);
        std::string loop = SaveToText(chain);
        const size_t aRef = loop.rfind("Vector[0]=&"); // the root lists A
        ASSERT_NE(aRef, std::string::npos) << loop;
        const std::string aId = loop.substr(aRef + 11, loop.find('\n', aRef) - aRef - 11);
        // B is the one description here without children, so the first empty list in the text is
        // B's. The 17 characters of that line are replaced by a list of one entry that names A.
        const size_t empty = loop.find("u|Vector.Length=0");
        ASSERT_NE(empty, std::string::npos) << loop;
        loop.replace(empty, 17, "u|Vector.Length=1\nVector[0]=&" + aId);
        CLogCapture log;
        qC2dElementDesc refused;
        EXPECT_FALSE(LoadFromText(loop, refused)) << loop;
        EXPECT_TRUE(log.Contains({"loops back"}, qSLogLevel::Error)) << loop;
    }

    // A 1.5 file: no size flags, two alignments (right, top) instead of the pivot, and nothing
    // after the render window's place up to the rotation.
    qC2dElementDesc leaf;
    leaf.m_sName = "Leaf";
    std::string old = SaveToText(leaf);
    ASSERT_TRUE(SetRecordedVersion(old, "qC2dElementDesc", "1.5"));
    // Keeps the recorded header and exchanges the body between the braces. The old values carry no
    // names, so their order alone decides which field each of them fills.
    const size_t open = old.find("{\n") + 2;
    old.erase(open, old.rfind('}') - open);
    old.insert(open, "b|=0\nb|=1\nf|=1\nf|=0.5\nb|=1\nf|=0.2\nf|=0.3\nu|=2\nu|=0\ns|=Leaf\nb|=0\nf|=0.5\nu|=0\n"
                     "u|Vector.Length=0\n");
    qC2dElementDesc older;
    ASSERT_TRUE(LoadFromText(old, older)) << old;
    // The stored alignments 2 and 0 become the pivots 1 and 0, the right and the top edge.
    EXPECT_EQ(older.m_fPivotX, 1.0f);
    EXPECT_EQ(older.m_fPivotY, 0.0f);
    EXPECT_FALSE(older.m_bPositionInRootHeights) << "reset with the alignments";
    EXPECT_FALSE(older.m_bSizeRelativeToRoot);
    EXPECT_FALSE(older.m_bVisible);
    EXPECT_FLOAT_EQ(older.m_fRotation, 0.5f);
    EXPECT_FLOAT_EQ(older.m_fSizeY, 0.3f);
}

// A render window name links the window to the deferred render window of that name anywhere under
// the parent's top-level window; a name that matches nothing leaves it unlinked.
TEST(ElementDesc, ARenderWindowNameLinksTheWindowToThatDeferredWindow)
{
    EnsureMetaStarted();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(400, 300);
    auto* holder = new qCUIWindow();
    desktop->AddChild(holder);
    auto* layer = new qCUIDeferredRenderWindow();
    holder->AddChild(layer);
    // The layer needs its name before the description creates its window, because the link is
    // already there right after CreateWindows. It hangs below a sibling of the parent, so
    // searching the parent's own children would miss it.
    layer->SetName("Layer3D"_qs);
    auto* parent = new qCUIWindow();
    desktop->AddChild(parent);

    qC2dElementDesc hud;
    hud.m_sName = "Hud";
    hud.m_sRenderWindowName = "Layer3D";
    hud.CreateWindows(parent);
    ASSERT_NE(hud.GetWindow(), nullptr);
    EXPECT_EQ(hud.GetWindow()->GetRenderTarget(), layer);
    hud.DestroyWindows(false);

    qC2dElementDesc other;
    other.m_sRenderWindowName = "Nowhere";
    other.CreateWindows(parent);
    EXPECT_EQ(other.GetWindow()->GetRenderTarget(), nullptr);
    other.DestroyWindows(false);
}

TEST(ElementDesc, BuildsLaysOutHandsOverAndBindsItsWindows)
{
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(1000, 500);
    qC2dElementDesc screen;
    screen.m_sName = "Screen";
    qC2dElementDesc* panel = Named("Panel");
    panel->m_bVisible = false;
    panel->AddChild(Named("Inner"));
    screen.AddChild(panel);
    screen.AddChild(Named("Side", 0.1f, 0.1f));

    qCUIWindow* built = screen.BuildWindows(desktop, desktop->GetRect());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(screen.GetWindow(), nullptr) << "handed over";
    EXPECT_EQ(built->GetRect(), (qSUIRect{0, 0, 1000, 500}));
    qCUIWindow* panelWindow = built->FindChild("Panel");
    ASSERT_NE(panelWindow, nullptr);
    EXPECT_FALSE(panelWindow->IsVisible());
    EXPECT_EQ(panelWindow->GetRect(), (qSUIRect{250, 125, 500, 250}));
    // Rectangles are relative to the parent window: inside the panel of 500 x 250 the half-sized
    // child starts at 125 and 62.5, which rounds down to 62.
    EXPECT_EQ(panelWindow->FindChild("Inner")->GetRect(), (qSUIRect{125, 62, 250, 125}));

    // An extra unnamed window between them does not stop the binding.
    built->AddChild(new qCUIWindow());
    // Moves Side behind the window just added, which puts the unnamed one between the two that
    // have descriptions.
    built->FindChild("Side")->BringToFront();
    ASSERT_TRUE(screen.BindWindows(built));
    EXPECT_EQ(panel->GetWindow(), panelWindow);
    // Changing the description and laying out again must move the existing window from x = 250 to
    // 0, which shows that the binding works and not merely that it reports success.
    panel->m_fPositionX = 0.0f;
    panel->m_fPivotX = 0.0f;
    screen.UpdateLayout(desktop->GetRect());
    EXPECT_EQ(panelWindow->m_iX, 0);
    // Drops the links only; the windows stay with the tree and are closed on their own further
    // down.
    screen.ForgetWindows();

    panelWindow->FindChild("Inner")->SetName("Renamed");
    EXPECT_FALSE(screen.BindWindows(built)) << "a child description finds no window";
    // Needed after a failed binding too, so that no description still refers to a window once the
    // tree is closed.
    screen.ForgetWindows();
    built->CloseAndDelete();
}

TEST(ElementDesc, ClickHandlersGoToEveryDescriptionOfTheNameThatHasNone)
{
    qC2dElementDesc root;
    qC2dElementDesc* left = Named("Left");
    left->AddChild(Named("Ok"));
    qC2dElementDesc* right = Named("Right");
    right->AddChild(Named("Ok"));
    root.AddChild(left);
    root.AddChild(right);
    int calls = 0, other = 0;
    // The name is searched in the whole subtree even without the recursive flag, and it does not
    // stop at the first match: both Ok descriptions get the handler, the ones on the way to them
    // do not.
    root.SetClickHandler({&calls, &Count}, "Ok", false);
    EXPECT_EQ(left->GetChildren()[0]->GetClickHandler().m_pContext, &calls);
    EXPECT_EQ(right->GetChildren()[0]->GetClickHandler().m_pContext, &calls);
    EXPECT_FALSE(left->GetClickHandler().IsSet());

    // Recursive from the root: those without one get it; a description with one keeps it and its
    // subtree is not searched.
    root.SetClickHandler({&other, &Count}, qCTString<>(), true);
    EXPECT_EQ(left->GetClickHandler().m_pContext, &other);
    EXPECT_EQ(left->GetChildren()[0]->GetClickHandler().m_pContext, &calls);
    EXPECT_EQ(root.FindChild("Right"), right);
    EXPECT_EQ(root.FindChild("right"), nullptr);
}

// The editor's edits move a built element's window at once, against the main root window.
TEST(ElementDesc, EditsLayTheWindowsOutAgain)
{
    EnsureMetaStarted();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(1000, 500);
    struct SCase
    {
        const char* what;
        void (*edit)(qC2dElementDesc&);
        qSUIRect expected;
    };
    // Every edit starts from {250, 125, 500, 250}. Position x 0.25 gives 250 - 250 = 0; a width of
    // 0.2 gives 200 pixels from 500 - 100 = 400; pivot x 0 puts the left edge on the middle, 500;
    // pivot y 1 puts the bottom edge there, so the top is at 0.
    const SCase cases[] = {
        {"position x", [](qC2dElementDesc& d) { d.SetPositionX(0.25f); }, {0, 125, 500, 250}},
        {"position y", [](qC2dElementDesc& d) { d.SetPositionY(0.25f); }, {250, 0, 500, 250}},
        {"width", [](qC2dElementDesc& d) { d.SetWidthFactor(0.2f); }, {400, 125, 200, 250}},
        {"height", [](qC2dElementDesc& d) { d.SetHeightFactor(1.0f); }, {250, 0, 500, 500}},
        {"pivot x", [](qC2dElementDesc& d) { d.SetPivotX(0.0f); }, {500, 125, 500, 250}},
        {"pivot y", [](qC2dElementDesc& d) { d.SetPivotY(1.0f); }, {250, 0, 500, 250}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        qC2dElementDesc panel;
        panel.m_fSizeX = panel.m_fSizeY = 0.5f;
        // No layout is requested here, so the expected rectangle can only come from the edit
        // itself. A fresh panel per case keeps the edits from adding up.
        panel.CreateWindows(desktop);
        c.edit(panel);
        EXPECT_EQ(panel.GetWindow()->GetRect(), c.expected);
        panel.DestroyWindows(false);
    }
    qC2dElementDesc unbuilt;
    unbuilt.SetRotation(0.5f);
    EXPECT_FLOAT_EQ(unbuilt.m_fRotation, 0.5f) << "stored without a window";
}

TEST(ElementDesc, TheEditorsTreeOperations)
{
    EnsureMetaStarted();
    qC2dElementDesc root;
    qC2dElementDesc* a = Named("A");
    qC2dElementDesc* b = Named("B");
    root.AddChild(a);
    root.AddChild(b);
    a->AddChild(Named("A1"));

    qC2dElementDesc* added = root.AddNewChild(qC2dElementDesc::GetStaticMetaClass());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetParent(), &root);
    EXPECT_TRUE(added->AreResourcesLoaded());
    EXPECT_EQ(root.AddNewChild(FindMetaClassByName("qC2dElementAnim")), nullptr) << "not a description";

    a->m_fPositionX = 0.125f;
    // The copy is deep: it has its own child, whose parent is the copy. It takes the source's
    // place in the list and pushes the source back by one.
    qC2dElementDesc* copy = root.DuplicateChild(a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetIndexInParent(), 0u) << "at the source's index";
    EXPECT_EQ(a->GetIndexInParent(), 1u);
    EXPECT_EQ(copy->m_sName, qCTString<>("A"));
    EXPECT_FLOAT_EQ(copy->m_fPositionX, 0.125f);
    ASSERT_EQ(copy->GetChildren().GetCount(), 1u);
    EXPECT_EQ(copy->GetChildren()[0]->GetParent(), copy);
    EXPECT_EQ(root.DuplicateChild(copy->GetChildren()[0]), nullptr) << "not a direct child";

    // Root: copy (A1'), A (A1), B, added: pre-order numbers 0 root, 1 copy, 2 A1', 3 A, 4 A1, 5 B.
    EXPECT_EQ(root.CountDescendants(), 6u);
    EXPECT_EQ(b->GetTreeIndex(), 5u);
    EXPECT_EQ(a->GetChildren()[0]->GetTreeIndex(), 4u);
    EXPECT_EQ(root.GetTreeIndex(), 0u);
    bool before = false;
    // The return value says whether the two can be compared, the second argument receives the
    // answer; descriptions with different parents have no order.
    ASSERT_TRUE(a->IsBefore(*b, before));
    EXPECT_TRUE(before);
    EXPECT_FALSE(a->IsBefore(*a->GetChildren()[0], before)) << "not siblings";

    // Moving a description under itself or one of its descendants would cut that part off from the
    // root and close a loop.
    EXPECT_FALSE(root.CanMoveUnder(a)) << "the root";
    EXPECT_FALSE(a->CanMoveUnder(a->GetChildren()[0])) << "under its own subtree";
    EXPECT_FALSE(a->MoveUnder(a));
    // B leaves the root's list as it joins A's: A then holds A1 and B, the root the copy, A and
    // the added one.
    ASSERT_TRUE(b->MoveUnder(a));
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(a->GetChildren().GetCount(), 2u);
    EXPECT_EQ(root.GetChildren().GetCount(), 3u);

    qC2dElementDesc* replacement = Named("R");
    ASSERT_TRUE(root.ReplaceChild(copy, replacement));
    EXPECT_EQ(root.GetChildren()[0], replacement);
    EXPECT_EQ(replacement->GetParent(), &root);
    // Accepting A here would put it into the tree twice, as it is already a child of the root.
    EXPECT_FALSE(root.ReplaceChild(replacement, a)) << "a description that has a parent";
    EXPECT_TRUE(root.RemoveChild(added));
    EXPECT_FALSE(root.RemoveChild(b)) << "not a direct child";
    // Left are R, A, A1 and B; the root itself is not counted.
    EXPECT_EQ(root.CountDescendants(), 4u);
}
