/*
 * Drives a zone of navigables by code, by directional moves and by the pointer, and checks which
 * one ends up with the focus. The fixture puts a zone on a desktop and adds navigables that are
 * both its child windows and registered with it, each with a recorder writing to one shared log.
 * Comparing the whole log checks the order of events as well as their presence. The later tests
 * start from descriptions, whose links are names until windows are built and the links resolved.
 */
#include "ui/elements/Navigation.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Writes "<name>:<event>" for every notification it hears.
struct SRecorder : qINavigableListener
{
    std::vector<std::string>* m_pLog = nullptr;
    std::string m_sName;
    void Add(const std::string& what) { m_pLog->push_back(m_sName + ":" + what); }
    void OnEnabledChanged(bool on) override { Add(on ? "enabled" : "disabled"); }
    void OnHoverChanged(bool on) override { Add(on ? "hover" : "unhover"); }
    // The suffix tells a focus given by FocusFirst, logged as "A:focus by code", from one taken by
    // the pointer, logged as "B:focus".
    void OnFocusChanged(bool on, bool byCode) override { Add(std::string(on ? "focus" : "blur") + (byCode ? " by code" : "")); }
    void OnValidate() override { Add("validate"); }
};

// The pointer given to ConnectFunction arrives as the first argument, so each test can collect the
// values in its own vector.
void RecordValue(std::vector<bool>* out, const qCUINavigableListener::SEvent& event)
{
    out->push_back(event.m_bValue);
}

struct NavigationTest : ::testing::Test
{
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_pDesktop = m_oManager.CreateDesktop(nullptr, "Main");
        m_pDesktop->SetSize(320, 180);
        m_pZone = new qCUINavigableZone();
        m_pDesktop->AddChild(m_pZone);
    }
    // The zone is closed here because the fixture's members are destroyed in reverse order: the
    // log and the recorders would be gone before the manager.
    void TearDown() override
    {
        m_pZone->ClearNavigables();
        m_pZone->CloseAndDelete();
    }
    // n navigables named A, B, ... registered in order, each heard by a recorder.
    void Make(u32 n)
    {
        // Sized before the loop because the listeners are registered by address, and growing the
        // vector later could move them. For the same reason a test calls this once.
        m_vRecorders.resize(n);
        for (u32 i = 0; i < n; ++i)
        {
            auto* navigable = new qCUINavigable();
            navigable->SetName(qCTString<>(std::string(1, char('A' + i)).c_str()));
            m_pZone->AddChild(navigable);
            m_pZone->AddNavigable(navigable);
            m_vRecorders[i].m_pLog = &m_vLog;
            m_vRecorders[i].m_sName = std::string(1, char('A' + i));
            navigable->AddListener(&m_vRecorders[i]);
            m_vNavigables.push_back(navigable);
        }
    }
    qCUINavigable* N(u32 i) { return m_vNavigables[i]; }
    // The zone over the desktop, the navigables stacked 20 pixels high from its top.
    void Lay()
    {
        // A covers y 0 to 19 and B 20 to 39, both x 0 to 99. So (10, 10) is on A, (10, 30) on B
        // and (150, 150) on neither.
        m_pZone->SetPosition(0, 0);
        m_pZone->SetSize(320, 180);
        for (u32 i = 0; i < m_vNavigables.size(); ++i)
        {
            N(i)->SetPosition(0, i32(20 * i));
            N(i)->SetSize(100, 20);
        }
    }
    // One mouse update of the desktop: the pointer there, the left button held (bit 0) or not.
    void Pointer(i32 x, i32 y, u32 buttons) { m_oManager.SendCursor(m_pDesktop, x, y, buttons); }

    qCUIManager m_oManager;
    qCUIDesktop* m_pDesktop = nullptr;
    qCUINavigableZone* m_pZone = nullptr;
    std::vector<qCUINavigable*> m_vNavigables;
    std::vector<SRecorder> m_vRecorders;
    std::vector<std::string> m_vLog;
};
} // namespace

TEST_F(NavigationTest, MovesSkipWhatCannotBeSelectedAndEndAtMissingLinksAndCycles)
{
    m_pZone->FocusFirst();
    EXPECT_EQ(m_pZone->GetFocus(), nullptr) << "an empty zone";
    EXPECT_FALSE(m_pZone->CanMoveRight());
    m_pZone->MoveRight();

    Make(3);
    m_pZone->BuildRow();
    m_pZone->FocusFirst();
    EXPECT_EQ(m_vLog, (std::vector<std::string>{"A:focus by code"}));
    N(1)->SetEnabled(false);
    EXPECT_TRUE(m_pZone->CanMoveRight());
    m_pZone->MoveRight();
    EXPECT_EQ(m_pZone->GetFocus(), N(2)) << "the disabled middle is skipped";
    m_pZone->MoveLeft();
    EXPECT_EQ(m_pZone->GetFocus(), N(0));
    N(2)->SetEnabled(false);
    EXPECT_FALSE(m_pZone->CanMoveRight());
    m_pZone->MoveRight();
    EXPECT_EQ(m_pZone->GetFocus(), N(0));

    // A -> B -> C -> A with B and C disabled: the chain comes back to A and ends.
    N(2)->m_apLinks[qCUINavigable::Right] = N(0);
    EXPECT_FALSE(m_pZone->CanMoveRight());
    // A link to itself finds itself, and the zone refuses to focus what has the focus.
    N(0)->m_apLinks[qCUINavigable::Up] = N(0);
    qCTVector<qCUINavigable*> visited;
    // The search itself accepts the starting navigable when a link leads back to it; it is the
    // zone that then does nothing, which the empty log below shows.
    EXPECT_EQ(N(0)->Find(qCUINavigable::Up, visited), N(0));
    m_vLog.clear();
    m_pZone->MoveUp();
    EXPECT_TRUE(m_vLog.empty());

    // Hidden: focus by code works, a move does not.
    N(1)->SetEnabled(true);
    N(1)->HideNow();
    EXPECT_FALSE(m_pZone->TryFocus(N(1)));
    EXPECT_TRUE(m_pZone->SetFocus(N(1), false));
    // A covered zone refuses moves.
    N(1)->ShowNow();
    m_pZone->SetState(qCUIWindow::State_Blocked, true);
    // B has the focus and A is enabled and visible, so the blocked state is the only thing left to
    // refuse this move.
    EXPECT_FALSE(m_pZone->TryFocus(N(0)));
    m_pZone->SetState(qCUIWindow::State_Blocked, false);
}

TEST_F(NavigationTest, GridsLinkRowsAndColumnsWithoutWrapping)
{
    Make(7);
    // The rows are A B C, D E F and G. G is index 6, so its upper link is 6 - 3 = 3, which is D,
    // and F has nothing below because 5 + 3 = 8 is past the end. Each later build replaces the
    // links of the one before: with one row, G loses its upper link.
    m_pZone->BuildGrid(3);
    EXPECT_EQ(N(6)->m_apLinks[qCUINavigable::Up], N(3));
    EXPECT_EQ(N(6)->m_apLinks[qCUINavigable::Left], nullptr) << "it starts row 2";
    EXPECT_EQ(N(5)->m_apLinks[qCUINavigable::Down], nullptr);
    EXPECT_EQ(N(2)->m_apLinks[qCUINavigable::Right], nullptr);
    EXPECT_EQ(N(3)->m_apLinks[qCUINavigable::Left], nullptr);
    EXPECT_EQ(N(1)->m_apLinks[qCUINavigable::Down], N(4));
    m_pZone->BuildGrid(0);
    EXPECT_EQ(N(3)->m_apLinks[qCUINavigable::Left], N(2)) << "one row";
    EXPECT_EQ(N(6)->m_apLinks[qCUINavigable::Up], nullptr);
    m_pZone->BuildColumn();
    EXPECT_EQ(N(6)->m_apLinks[qCUINavigable::Up], N(5));
}

TEST_F(NavigationTest, TheMouseFocusesAndValidatesOrInClickModeOnlyHoversAndFocuses)
{
    Make(2);
    Lay();
    m_pZone->FocusFirst();
    m_vLog.clear();
    // Starting away from both makes the next step a real move onto B, which takes the focus from
    // A. The full click gives the first validate. With m_bClickOnPress the press alone gives the
    // second, as the pointer then leaves with the button still down. Leaving logs an unhover but
    // no blur: B keeps the focus.
    Pointer(150, 150, 0);
    Pointer(10, 30, 0);
    Pointer(10, 30, 1);
    Pointer(10, 30, 0);
    N(1)->m_bClickOnPress = true;
    Pointer(10, 30, 1);
    Pointer(150, 150, 1);
    EXPECT_EQ(m_vLog, (std::vector<std::string>{"A:blur", "B:focus", "B:validate", "B:validate", "B:unhover"}));

    m_vLog.clear();
    // Lets go of the button held above before the mode changes, so that the press on A is a new
    // one. In this mode hovering leaves the focus with B until the click, and the click validates
    // nothing.
    Pointer(150, 150, 0);
    m_pZone->m_bClickToFocus = true;
    Pointer(10, 10, 0);
    Pointer(10, 10, 1);
    Pointer(10, 10, 0);
    Pointer(150, 150, 0);
    EXPECT_EQ(m_vLog, (std::vector<std::string>{"A:hover", "B:blur", "A:focus", "A:unhover"}));
}

// A pointer that rests over a navigable takes the focus only once it moves: not when the screen
// opens under it, and not back from the keys when another look of a row appears under it.
TEST_F(NavigationTest, ARestingPointerLeavesTheFocusToTheKeys)
{
    Make(3);
    Lay();
    // C lies exactly over B and starts hidden, so swapping the two later changes the window under
    // a pointer that has not moved.
    N(2)->SetPosition(0, 20);
    N(2)->HideNow();
    Pointer(10, 30, 0);
    m_pZone->FocusFirst();
    Pointer(10, 30, 0);
    Pointer(10, 30, 0);
    EXPECT_EQ(m_pZone->GetFocus(), N(0)) << "the screen opened under the pointer";
    Pointer(11, 30, 0);
    EXPECT_EQ(m_pZone->GetFocus(), N(1)) << "a move takes it";
    // The keys move the focus away and the row under the pointer changes its look.
    EXPECT_TRUE(m_pZone->SetFocus(N(0), false));
    N(1)->HideNow();
    N(2)->ShowNow();
    Pointer(11, 30, 0);
    Pointer(11, 30, 0);
    EXPECT_EQ(m_pZone->GetFocus(), N(0)) << "the key's move stays";
    Pointer(12, 31, 0);
    EXPECT_EQ(m_pZone->GetFocus(), N(2));
}

TEST_F(NavigationTest, RemovingTheFocusRefocusesTheFirstAndListenersReportTheirNavigable)
{
    Make(3);
    m_pZone->FocusFirst(N(2));
    m_vLog.clear();
    m_pZone->RemoveNavigable(N(2));
    EXPECT_EQ(m_vLog, (std::vector<std::string>{"C:blur", "A:focus by code"}));
    EXPECT_EQ(N(2)->m_pZone, nullptr);
    // B leaves without the focus. A leaves last while holding it, and with nobody left to take
    // over, the focus becomes null.
    N(1)->LeaveZone();
    N(0)->LeaveZone();
    EXPECT_EQ(m_pZone->GetFocus(), nullptr);
    EXPECT_TRUE(m_pZone->GetNavigables().IsEmpty());

    // A listener window under a disabled navigable says so as it attaches.
    N(1)->SetEnabled(false);
    auto* listener = new qCUINavigableListener();
    std::vector<bool> enabled;
    listener->m_dEnabledChanged.ConnectFunction<&RecordValue>(&enabled);
    N(1)->AddChild(listener);
    // The refresh finds the navigable among the parents and reports its current state once, even
    // though that state did not just change.
    listener->OnRefresh();
    EXPECT_EQ(listener->m_pNavigable, N(1));
    EXPECT_EQ(enabled, (std::vector<bool>{false}));
    N(1)->SetEnabled(true);
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
}

TEST_F(NavigationTest, DescriptionsRegisterWithTheNearestZoneAndLinkByName)
{
    qCUINavigableZoneDesc zone;
    zone.m_sName = "Menu";
    const char* names[] = {"Play", "Options", "Quit"};
    for (u32 i = 0; i < 3; ++i)
    {
        auto* navigable = new qCUINavigableDesc();
        navigable->m_sName = names[i];
        navigable->m_asLinkNames[qCUINavigable::Up] = i > 0 ? names[i - 1] : "";
        navigable->m_asLinkNames[qCUINavigable::Down] = i < 2 ? names[i + 1] : "Missing";
        zone.AddChild(navigable);
    }
    const std::string text = SaveToText(zone);
    qCUINavigableZoneDesc read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    qCUIWindow* built = read.BuildWindows(m_pDesktop, m_pDesktop->GetRect());
    auto* menu = dynamic_cast<qCUINavigableZone*>(built);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetNavigables().GetCount(), 3u);
    // Has to follow the building of all the windows, because a link can name a later one: Play
    // points down to Options.
    menu->ResolveLinks();
    menu->FocusFirst();
    menu->MoveDown();
    menu->MoveDown();
    EXPECT_EQ(menu->GetFocus()->GetName(), qCTString<>("Quit"));
    EXPECT_FALSE(menu->CanMoveDown()) << "a missing window ends the links";
    menu->ClearNavigables();
    built->CloseAndDelete();

    // Descriptions copy through their class.
    const qCUINavigableDesc& first = *static_cast<const qCUINavigableDesc*>(zone.GetChildren()[1]);
    auto* copy = static_cast<qCUINavigableDesc*>(qCUINavigableDesc::s_pMetaClass->CloneInstance(&first));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_sName, qCTString<>("Options"));
    EXPECT_EQ(copy->m_asLinkNames[qCUINavigable::Up], qCTString<>("Play"));
    qCUINavigableDesc::s_pMetaClass->DeleteInstance(copy);
}

// Link names laid out by a grid's column count: up, down, left, right of each description.
TEST(NavigableGridTest, LinksFollowTheColumnCount)
{
    std::vector<qCUINavigableDesc> storage(6);
    qCTVector<qCUINavigableDesc*> descriptions;
    for (u32 i = 0; i < 6; ++i)
    {
        storage[i].m_sName = qCTString<>(std::string(1, char('a' + i)).c_str());
        // Shows that old links are cleared and not just added to: with 0 columns no description
        // may keep an upper link.
        storage[i].m_asLinkNames[qCUINavigable::Up] = "stale"_qs;
        *descriptions.AppendDefault() = &storage[i];
    }
    auto links = [&](u32 i) {
        std::string out;
        for (const qCTString<>& name : storage[i].m_asLinkNames)
            out += (name.IsEmpty() ? std::string("-") : std::string(name.CStr())) + " ";
        return out;
    };
    // The same descriptions go through all cases, so each must also overwrite the links of the
    // last. With 3 columns, a reads "- d - b ": nothing above, d below, nothing left, b right.
    // With 4, the second row holds only e and f, so c has nothing below, as 2 + 4 = 6 is past the
    // end. Zero columns means a single row.
    const struct
    {
        u32 m_uColumns;
        std::vector<std::string> m_vLinks; // up down left right of each
    } cases[] = {
        {3, {"- d - b ", "- e a c ", "- f b - ", "a - - e ", "b - d f ", "c - e - "}},
        {1, {"- b - - ", "a c - - ", "b d - - ", "c e - - ", "d f - - ", "e - - - "}},
        {0, {"- - - b ", "- - a c ", "- - b d ", "- - c e ", "- - d f ", "- - e - "}},
        {4, {"- e - b ", "- f a c ", "- - b d ", "- - c - ", "a - - f ", "b - e - "}},
    };
    for (const auto& c : cases)
    {
        LinkNavigableGrid(descriptions, c.m_uColumns);
        for (u32 i = 0; i < 6; ++i)
            EXPECT_EQ(links(i), c.m_vLinks[i]) << c.m_uColumns << " columns, description " << i;
    }
    // An empty list has nothing to link; the call only has to return.
    LinkNavigableGrid(qCTVector<qCUINavigableDesc*>(), 3);
}
