/*
 * Tests window descriptions from the object that builds a window tree up to the holder and the
 * window that load such an object from a level. The first fixture needs no files and works on an
 * 800x600 desktop; the second writes small levels and loads them back. Ownership is the common
 * thread: an object keeps the window it built, a holder that loads a level takes the window over
 * and releases the level when unloaded, and a description window leaves the built window with its
 * description. Sizes in descriptions are fractions of the parent.
 */
#include "ui/game_states/WindowDesc.h"

#include "app/SettingsTestSupport.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/PosRotGo.h"
#include "game_framework/LevelTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/text/Language.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "ui/elements/GameButton.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
struct WindowDescTest : ::testing::Test
{
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;

    void SetUp() override
    {
        EnsureMetaStarted();
        // The desktop is created before the manager is initialised. It belongs to the manager, so
        // the fixture does not delete it.
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(800, 600);
        manager.Init();
        qIGameState::SetUiDesktop(desktop, desktop);
    }
    // The game states hold this desktop in a global setting, which has to be cleared before the
    // manager member is destroyed.
    void TearDown() override { qIGameState::SetUiDesktop(nullptr, nullptr); }
};

// Returns a raw pointer that the caller passes on with AddChild. Half the size in both directions
// makes 400x300 on the full desktop.
qC2dElementDesc* Element(const char* name)
{
    auto* desc = new qC2dElementDesc();
    desc->m_sName = name;
    desc->m_fSizeX = desc->m_fSizeY = 0.5f;
    return desc;
}

// Counts the holder's notifications, so a test can tell that a step ran once, or not at all for a
// call without effect.
struct SCountingHolder : qC2dWindowDescHolder
{
    int loaded = 0, unloaded = 0, shown = 0;
    void OnLoaded(qCUIWindow*) override { ++loaded; }
    void OnUnload() override { ++unloaded; }
    void OnShowChanged() override { ++shown; }
};
} // namespace

TEST_F(WindowDescTest, TheObjectBuildsOnceShowsHidesAndRebuildsAfterAHideAtOnce)
{
    qC2dWindowDescGo go;
    go.m_oRootElement.m_sName = "Screen";
    go.m_oRootElement.AddChild(Element("Panel"));
    // The first show builds the window. It fills the desktop and takes the default show/hide time
    // of 1 s as its fade.
    go.Sc_Show();
    qCUIWindow* first = go.GetWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetParent(), desktop);
    EXPECT_EQ(first->GetRect(), (qSUIRect{0, 0, 800, 600}));
    EXPECT_EQ(first->m_fFadeTime, 1.0f);
    go.Sc_Show();
    EXPECT_EQ(go.GetWindow(), first) << "shown again, not rebuilt";
    // A normal hide fades and keeps the window, so showing again returns the same pointer.
    // Sc_HideRightNow below removes the window from the desktop.
    go.Sc_Hide();
    go.Sc_Show();
    EXPECT_EQ(go.GetWindow(), first);
    go.Sc_SetElementText("Panel", "Hello");
    EXPECT_EQ(first->FindChild("Panel")->GetText(), qCTString<>("Hello"));
    go.Sc_HideRightNow();
    EXPECT_EQ(go.GetWindow(), nullptr);
    EXPECT_EQ(desktop->GetChildCount(), 1u) << "the tooltip only";

    // With a duration of 0 the window is fully opaque as soon as Build returns.
    go.m_fShowHideTime = 0.0f;
    go.Build();
    ASSERT_NE(go.GetWindow(), nullptr);
    EXPECT_TRUE(go.GetWindow()->IsVisible());
    EXPECT_EQ(go.GetWindow()->GetAlpha(), 1.0f) << "no fade";
}

TEST_F(WindowDescTest, ElementsAreFoundDirectChildrenFirstThenSubtreeBySubtree)
{
    // The tree holds X twice: under A and M at depth three, and under B at depth two. The deeper
    // one is found, so the search finishes A's subtree before it turns to B's.
    qC2dWindowDescGo go;
    go.m_oRootElement.m_sName = "Root";
    qC2dElementDesc* a = Element("A");
    qC2dElementDesc* deepInA = Element("X");
    qC2dElementDesc* mid = Element("M");
    mid->AddChild(deepInA);
    a->AddChild(mid);
    qC2dElementDesc* b = Element("B");
    qC2dElementDesc* shallowInB = Element("X");
    b->AddChild(shallowInB);
    go.m_oRootElement.AddChild(a);
    go.m_oRootElement.AddChild(b);
    EXPECT_EQ(go.FindDescendant("X"), deepInA) << "the earlier subtree wins";
    EXPECT_EQ(go.FindDescendant("B"), b);
    EXPECT_EQ(go.FindDescendant("Root"), nullptr);
    // Added as the root's third child. It now wins over both deeper ones, because direct children
    // are compared before any subtree is entered.
    go.m_oRootElement.AddChild(Element("X"));
    EXPECT_EQ(go.FindDescendant("X"), go.m_oRootElement.GetChildren()[2]) << "a direct child first";
}

TEST_F(WindowDescTest, StreamsItsFieldsAndItsTree)
{
    qC2dWindowDescGo written;
    written.m_bAutoBuild = true;
    // This fraction and the ratio below are exact in binary, so the values read back can be
    // compared for equality.
    written.m_fShowHideTime = 0.25f;
    written.m_oEditionParams.m_fRatio = 0.5f;
    written.m_oRootElement.m_sName = "Screen";
    const std::string text = SaveToText(written);
    qC2dWindowDescGo read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_TRUE(read.m_bAutoBuild);
    EXPECT_EQ(read.m_fShowHideTime, 0.25f);
    EXPECT_EQ(read.m_oEditionParams.m_fRatio, 0.5f);
    EXPECT_EQ(read.m_oRootElement.m_sName, qCTString<>("Screen"));
}

TEST_F(WindowDescTest, EditionParamsAreMadeAndCopiedThroughTheirClass)
{
    qIMetaClass* meta = qC2dElementEditionParam::GetStaticMetaClass();
    // An instance made by the class is also given back through the class. As the deleter of a
    // unique_ptr this also happens when an ASSERT leaves the test early.
    const auto drop = [meta](qC2dElementEditionParam* p) { meta->DeleteInstance(p); };
    using Owned = std::unique_ptr<qC2dElementEditionParam, decltype(drop)>;
    Owned made(static_cast<qC2dElementEditionParam*>(meta->CreateInstance()), drop);
    ASSERT_TRUE(made);
    // Each of the three arrays is a pair of width and height, with 1920x1080 as the default.
    for (const u32* pair : {made->m_auResolution1, made->m_auResolution2, made->m_auResolution3})
        EXPECT_TRUE(pair[0] == 1920u && pair[1] == 1080u);
    EXPECT_FALSE(made->m_bFlag);
    EXPECT_EQ(made->m_fRatio, 0.95f);
    EXPECT_TRUE(made->m_bActiveMirror);

    // Pairs are unsigned: a width past the signed range survives the stored form.
    qC2dElementEditionParam source;
    // Above 2147483647, the largest signed 32-bit value, but within the unsigned range.
    source.m_auResolution1[0] = 3000000000u;
    source.m_auResolution2[1] = 2160u;
    source.m_bFlag = true;
    source.m_fRatio = 0.5f;
    source.m_bActiveMirror = false;
    // The copy is a separate instance with its own deleter; source stays on the stack.
    Owned copy(static_cast<qC2dElementEditionParam*>(meta->CloneInstance(&source)), drop);
    ASSERT_TRUE(copy) << "the class copies";
    EXPECT_EQ(copy->m_auResolution1[0], 3000000000u);
    EXPECT_EQ(copy->m_auResolution2[1], 2160u);
    EXPECT_TRUE(copy->m_bFlag);
    EXPECT_EQ(copy->m_fRatio, 0.5f);
    EXPECT_FALSE(copy->m_bActiveMirror);
    const std::string text = SaveToText(source);
    // The four lines are the first two pairs in order: 3000000000 by the default 1080, then the
    // default 1920 by 2160. A signed form would show a negative number in the first line.
    EXPECT_NE(text.find("u|=3000000000\nu|=1080\nu|=1920\nu|=2160\n"), std::string::npos) << text;
    qC2dElementEditionParam read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_auResolution1[0], 3000000000u);
}

TEST_F(WindowDescTest, HoldersAdoptWindowsAndSplitLevelPaths)
{
    SCountingHolder holder;
    EXPECT_FALSE(holder.IsLoaded());
    // Unloading an empty holder is allowed and does not call OnUnload.
    holder.Unload();
    EXPECT_EQ(holder.unloaded, 0);
    EXPECT_EQ(holder.GetLevelName(), qCTString<>("<no level>"));
    // Without a scene there is nothing to load into, so Load refuses and the holder stays empty.
    EXPECT_FALSE(holder.Load(nullptr, "Ui\\Menus\\Test_Panels.level.ot", desktop, desktop->GetRect()));

    qCUIWindow* built = desktop->AddWindow();
    built->AddWindow()->SetName("Inner");
    built->GetFirstChild()->AddWindow()->SetName("Deep");
    auto* scene = reinterpret_cast<qCGameScene*>(&holder); // only stored
    // Attach adopts a window built elsewhere. OnLoaded runs as after a load, but there is no
    // level, so the level name stays at its placeholder text.
    holder.Attach(scene, built);
    EXPECT_TRUE(holder.IsLoaded());
    EXPECT_EQ(holder.loaded, 1);
    EXPECT_EQ(holder.GetLevelName(), qCTString<>("<no level>"));
    EXPECT_NE(holder.FindWindow("Deep"), nullptr);
    // Hides without a fade and reports it through OnShowChanged.
    holder.ShowWindowAtOnce(false);
    EXPECT_FALSE(built->IsVisible());
    EXPECT_EQ(holder.shown, 1);
    holder.Unload();
    EXPECT_EQ(holder.unloaded, 1);
    EXPECT_FALSE(holder.IsLoaded());

    struct SCase
    {
        const char* text;
        const char* folder;
        const char* name;
        bool empty;
    };
    // The path is split at the first separator, either slash, and the rest is written with
    // backslashes: "Ui/Menus/Test" gives folder "Ui" and name "Menus\Test". Without a separator
    // the path counts as empty, whereas "Ui\" does not, although its name is.
    const SCase cases[] = {{"Ui/Menus/Test", "Ui", "Menus\\Test", false},
                           {"\\Name", "", "Name", false},
                           {"NoSeparator", "", "", true},
                           {"", "", "", true},
                           {"Ui\\", "Ui", "", false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        qSResourcePath path;
        qC2dWindowDescHolder::ParseLevelPath(c.text, path);
        EXPECT_EQ(path.m_sFolder, qCTString<>(c.folder));
        EXPECT_EQ(path.m_sName, qCTString<>(c.name));
        EXPECT_EQ(path.m_bEmpty, c.empty);
    }
}

// A level's window description built in place, and the holder's searches by kind and class and
// its move to the front.
TEST_F(WindowDescTest, LevelsBuildTheirDescriptionAndHoldersSearchByKindAndClass)
{
    qCGameLevel level;
    EXPECT_EQ(qC2dWindowDescHolder::BuildFromLevel(level, desktop, ""_qs), nullptr) << "no description";
    auto* other = new qCPosRotGo();
    level.AddGameObject(other);
    // BuildFromLevel looks an object up by name, so both objects get one after joining the level.
    level.Rename(other, "Marker"_qs, false);
    auto* go = new qC2dWindowDescGo();
    go->m_oRootElement.m_sName = "Screen";
    go->m_oRootElement.AddChild(Element("Panel"));
    level.AddGameObject(go);
    level.Rename(go, "Desc"_qs, false);
    // Taken before the failing call to show that an object of the wrong class leaves no window
    // behind.
    const u32 children = desktop->GetChildCount();
    EXPECT_EQ(qC2dWindowDescHolder::BuildFromLevel(level, desktop, "Marker"_qs), nullptr) << "not a description";
    EXPECT_EQ(desktop->GetChildCount(), children) << "nothing built";
    // Returns the object itself, which keeps the window it built under the desktop.
    ASSERT_EQ(qC2dWindowDescHolder::BuildFromLevel(level, desktop, "Desc"_qs), go);
    ASSERT_NE(go->GetWindow(), nullptr);
    EXPECT_EQ(go->GetWindow()->GetParent(), desktop);
    EXPECT_NE(go->GetWindow()->FindChild("Panel"_qs), nullptr);
    go->Sc_HideRightNow();

    qCUIWindow* built = desktop->AddWindow();
    qCUIWindow* item = built->AddWindow();
    item->SetName("Item");
    auto* button = new qCUIGameButton();
    item->AddChild(button);
    // The button has the same name as the window around it: a search by name alone stops at the
    // outer window, while one that also asks for the button class passes over it.
    button->SetName("Item");
    auto* last = new qCUIGameButton();
    built->AddChild(last);
    last->SetName("Other");
    // Added after built, so it is the desktop's last child until the holder moves its own window
    // behind it.
    qCUIWindow* sibling = desktop->AddWindow();
    SCountingHolder holder;
    EXPECT_EQ(holder.FindWindowOfClass(qCUIGameButton::GetStaticMetaClass()), nullptr) << "no window";
    // Without a window the call has no effect.
    holder.ReattachWindow();
    holder.Attach(reinterpret_cast<qCGameScene*>(&holder), built);
    EXPECT_EQ(holder.FindWindow("Item"_qs), item);
    EXPECT_EQ(holder.FindWindowOfKind("Item"_qs, qCUIGameButton::GetStaticMetaClass()), button);
    EXPECT_EQ(holder.FindWindowOfKind("Other"_qs, qCUIGameButton::GetStaticMetaClass()), last);
    EXPECT_EQ(holder.FindWindowOfClass(qCUIGameButton::GetStaticMetaClass()), button) << "depth first";
    EXPECT_EQ(holder.FindWindowOfClass(qCUIWindow::GetStaticMetaClass()), item) << "never the window itself";
    EXPECT_EQ(sibling->GetNext(), nullptr);
    holder.ReattachWindow();
    EXPECT_EQ(built->GetParent(), desktop);
    EXPECT_EQ(built->GetNext(), nullptr) << "the parent's last child";
    EXPECT_EQ(sibling->GetNext(), built);
    // Takes the attached window away. The sibling was never the holder's, so it is closed by hand.
    holder.Unload();
    sibling->CloseAndDelete();
}

namespace
{
// A resource root whose "Levels" archive holds UI levels written by the engine's writer.
class WindowDescLevelTest : public LevelFolderTest
{
protected:
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(800, 600);
    }
    // A level with one window-description object (or none) whose root has a child "Panel".
    void WriteUiLevel(const char* name, bool withDesc)
    {
        // The level is a local used for writing; the description object is handed to it with
        // AddGameObject. Without one, the file is a valid level that has nothing to build.
        qCGameLevel level;
        if (withDesc)
        {
            auto* go = new qC2dWindowDescGo();
            go->m_oRootElement.m_sName = "Screen";
            go->m_oRootElement.AddChild(Element("Panel"));
            level.AddGameObject(go);
        }
        WriteLevelWith(name, level);
    }

    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;
};
} // namespace

TEST_F(WindowDescLevelTest, HoldersLoadTheirLevelsWindowAndReleaseTheLevelWhenUnloaded)
{
    WriteUiLevel("Panels.level.ot", true);
    WriteUiLevel("Empty.level.ot", false);
    Open();
    qCGameScene scene;
    SCountingHolder holder;
    // The rectangle differs from the desktop's, as a holder may be placed on a part of it.
    ASSERT_TRUE(holder.Load(&scene, "Levels\\Panels.level.ot", desktop, {0, 96, 800, 450}));
    EXPECT_TRUE(holder.IsLoaded());
    EXPECT_EQ(holder.loaded, 1);
    EXPECT_EQ(holder.GetLevelName(), qCTString<>("Levels\\Panels.level.ot"));
    ASSERT_NE(holder.GetWindow(), nullptr);
    EXPECT_EQ(holder.GetWindow()->GetParent(), desktop);
    // The holder has taken the window from the root element, so the description no longer refers
    // to it.
    EXPECT_EQ(holder.GetRootElement()->GetWindow(), nullptr) << "handed over";
    ASSERT_NE(holder.FindWindow("Panel"), nullptr);
    // The level stays registered in the scene for as long as the holder is loaded, and goes
    // together with the window.
    EXPECT_NE(scene.GetLevelSet().FindRecord(qSResourcePath("Levels"_qs, "Panels.level.ot"_qs)), nullptr);
    holder.Unload();
    EXPECT_EQ(holder.unloaded, 1);
    EXPECT_EQ(desktop->GetChildCount(), 0u);
    EXPECT_EQ(scene.GetLevelSet().FindRecord(qSResourcePath("Levels"_qs, "Panels.level.ot"_qs)), nullptr);

    CLogCapture log;
    // This level loads but contains no description. The holder reports the error, releases the
    // level and stays unloaded.
    EXPECT_FALSE(holder.Load(&scene, "Levels\\Empty.level.ot", desktop, {0, 0, 800, 600}));
    EXPECT_TRUE(log.Contains({"Levels\\Empty.level.ot", "no window description"}, qSLogLevel::Error));
    EXPECT_FALSE(holder.IsLoaded());
    EXPECT_EQ(scene.GetLevelSet().FindRecord(qSResourcePath("Levels"_qs, "Empty.level.ot"_qs)), nullptr)
        << "the level is not kept";
}

// The window-description object shows its members and script methods to level data and the
// editor, in the "Ui" category; what it stores stays its own streaming.
TEST_F(WindowDescTest, TheObjectReflectsItsMembersAndScriptMethods)
{
    const qIMetaClass* meta = qC2dWindowDescGo::GetStaticMetaClass();
    EXPECT_EQ(GetClassCategory(meta).GetName(), qCTString<qChar>("Ui"));
    EXPECT_EQ(GetClassCategory(meta).GetIconPath(), qCTString<qChar>("Editor\\Icon\\2dDesc.png"));
    // Fields are looked up by id and then compared by name, so a changed id fails here even if the
    // name stays. A null label means the label is not compared.
    const struct
    {
        u32 id;
        const char* name;
        const char* label;
    } fields[] = {{0x0789521Du, "m_bAutoBuild", "Auto build"},
                  {0x0789521Cu, "m_oRootElement", nullptr},
                  {0x07898857u, "m_fShowHideTime", "Show/hide duration"}};
    for (const auto& f : fields)
    {
        SCOPED_TRACE(f.name);
        const auto* field = meta->FindAttributeById<qIMetaField>(f.id, false);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetName(), qCTString<qChar>(f.name));
        if (f.label)
        {
            EXPECT_EQ(field->GetLabel(), qCTString<qChar>(f.label));
        }
    }
    EXPECT_EQ(meta->FindAttributeById<qIMetaField>(0x07898857u, false)->GetConstraints().GetCount(), 1u)
        << "the duration is at least 0";

    const struct
    {
        const char* name;
        u32 arguments;
        const char* firstArgument;
    } methods[] = {{"Sc_Show", 0, nullptr},        {"Sc_HideRightNow", 0, nullptr},
                   {"Sc_Hide", 0, nullptr},        {"Sc_ShowElement", 1, "ElementName"},
                   {"Sc_HideElement", 1, "ElementName"}, {"Sc_SetElementText", 2, "ElementName"}};
    for (const auto& m : methods)
    {
        SCOPED_TRACE(m.name);
        const qIMetaMethod* method = meta->FindMethodByName(qCTStringRef<qChar>(m.name), false);
        ASSERT_NE(method, nullptr);
        // An ASSERT, because the check below reads argument 0 and must not run if the count is
        // wrong.
        ASSERT_EQ(method->GetArgumentCount(), m.arguments);
        if (m.firstArgument)
        {
            EXPECT_EQ(method->GetArgument(0)->GetName(), qCTString<qChar>(m.firstArgument));
        }
    }
    // The one method with a second argument, which the table does not cover.
    EXPECT_EQ(meta->FindMethodByName("Sc_SetElementText"_qs, false)->GetArgument(1)->GetName(), qCTString<qChar>("Title"));
}

// A window with a UI level of its own: built under itself from the stream, laid out again on a
// resize and on a change of the "MNU" language, focusing by name; closing or deleting it leaves
// the slot, and a level without a description leaves it empty.
TEST_F(WindowDescLevelTest, DescriptionWindowsBuildTheirOwnLevelAndFollowResizesAndTheMenuLanguage)
{
    WriteUiLevel("Panels.level.ot", true);
    WriteUiLevel("Empty.level.ot", false);
    Open();
    qIGameState::SetUiDesktop(desktop, desktop);
    // Language slots are global. The test replaces them with its own two and has to know whether
    // to set up the usual ones again at the end.
    const bool hadSlots = GetLanguageSlotCount() > 0;
    DestroyLanguageSlots();
    AddLanguageSlot("SYS"_qs, qLanguageEN);
    AddLanguageSlot("MNU"_qs, qLanguageEN);

    auto* window = new qC2dWindowDescWindow();
    desktop->AddChild(window);
    // Sized before the load, so the first layout already gives Panel half of 400, which is 200.
    window->SetSize(400, 300);
    ASSERT_TRUE(window->LoadFromStream(LevelPath("Panels.level.ot")));
    EXPECT_TRUE(window->IsLoaded());
    qC2dElementDesc* root = window->GetRootElement();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetWindow(), nullptr);
    EXPECT_EQ(root->GetWindow()->GetParent(), window) << "the description keeps its window";
    qCUIWindow* panel = root->GetWindow()->FindChild(qCTString<>("Panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->m_iWidth, 200);

    window->SetSize(200, 100);
    EXPECT_EQ(panel->m_iWidth, 100) << "laid out again on a resize";
    // Changing the description does not move the window by itself. The language change lays it out
    // again, and a quarter of 200 is 50.
    root->FindChild(qCTString<>("Panel"))->m_fSizeX = 0.25f;
    SetSlotLanguage("MNU"_qs, qLanguageFR);
    EXPECT_EQ(panel->m_iWidth, 50) << "laid out again on the menu language";

    window->FocusWindow(qCTString<>("Panel"));
    EXPECT_EQ(manager.GetFocus(), panel);
    // An unknown name leaves the focus where it was.
    window->FocusWindow(qCTString<>("Nowhere"));
    EXPECT_EQ(manager.GetFocus(), panel);

    auto* empty = new qC2dWindowDescWindow();
    desktop->AddChild(empty);
    {
        CLogCapture log;
        EXPECT_FALSE(empty->LoadFromStream(LevelPath("Empty.level.ot")));
        EXPECT_TRUE(log.Contains({"no window description"}, qSLogLevel::Error));
    }
    EXPECT_FALSE(empty->IsLoaded());
    EXPECT_EQ(empty->GetRootElement(), nullptr);
    // The failed load leaves no root element and no half-built child window.
    EXPECT_EQ(empty->GetFirstChild(), nullptr);

    // Closed, or deleted without a close: neither stays among the slot's listeners.
    window->CloseAndDelete();
    auto* deleted = new qC2dWindowDescWindow();
    desktop->AddChild(deleted);
    ASSERT_TRUE(deleted->LoadFromStream(LevelPath("Panels.level.ot")));
    delete deleted;
    // Switching the language after both windows are gone would call into freed memory if either
    // had stayed a listener of the slot.
    SetSlotLanguage("MNU"_qs, qLanguageEN);
    empty->CloseAndDelete();

    // Clears the global desktop and the test's slots, so later tests find what they had before.
    qIGameState::SetUiDesktop(nullptr, nullptr);
    DestroyLanguageSlots();
    if (hadSlots)
        LanguageSlotsHook(true);
}
