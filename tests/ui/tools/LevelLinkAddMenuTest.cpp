// The link editor's "add" menu offers the database's levels a link vector lacks, in link order;
// choosing one appends its link with the new-link flags, keeps the vector sorted and tells the
// editor that the edited object changed.
#include "ui/tools/LevelLinkAddMenu.h"

#include "game_framework/LevelDatabase.h"
#include "game_objects/EditorControlTestSupport.h"
#include "resources/ResourceTestSupport.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Gives each test a database of five levels in two folders, with a UI manager and a desktop for
// the menus to open on.
class LevelLinkAddMenuTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        m_pDesktop = m_oManager.CreateDesktop(nullptr, "Main");
        m_pDesktop->SetSize(400, 300);
        Write("Root/Levels/Archive.ini", "[Updates]\nLoadOnDemand=0\n");
        // The names mix upper and lower case and are written out of order, so the order the menu
        // shows has to come from sorting.
        Write("Root/Levels/c.level.ot");
        Write("Root/Levels/a.level.ot");
        Write("Root/Levels/B.level.ot");
        Write("Root/Levels/D.level.ot");
        Write("Root/Extra/Hub.level.ot");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // database that failed to build.
        ASSERT_TRUE(BuildDatabaseFromFolders());
    }
    void TearDown() override
    {
        // These updates give the manager frames in which to deal with windows queued for deletion,
        // such as the menu that closes after a choice, before the base fixture is torn down.
        for (u32 i = 0; i < 3; ++i)
            m_oManager.Update(0.1f);
        ResourceFolderTest::TearDown();
    }
    static qCGameLevelLink Link(const char* folder, const char* name)
    {
        return qCGameLevelLink(qSResourcePath(qCTStringRef<>(folder), qCTStringRef<>(name)), 7);
    }
    // Copies the labels into standard strings, so that a whole menu can be compared, and printed
    // on failure, in one check.
    static std::vector<std::string> Labels(const qCUIMenu& menu)
    {
        std::vector<std::string> labels;
        for (u32 i = 0; i < menu.GetItemCount(); ++i)
            labels.emplace_back(menu.GetItem(i)->m_sLabel.CStr());
        return labels;
    }

    qCUIManager m_oManager;
    // Created by the manager in SetUp; the fixture holds a plain pointer and does not delete it.
    qCUIDesktop* m_pDesktop = nullptr;
    qCGameLevelDatabase m_oDatabase;
};
} // namespace

TEST_F(LevelLinkAddMenuTest, ChoosingALevelAppendsItsLinkAndMarksTheEditedObjectChanged)
{
    CTestEditorBehaviour behaviour;
    CCountingEditorControl control;
    behaviour.m_pControl = &control;
    // Declared after the behaviour and the control, so it is destroyed before them and does not
    // outlive what it was given.
    CEditorBehaviourScope scope(&behaviour);

    qCGameLevelLinkVector links;
    // With one of the five levels linked, four are left for the menu.
    links.Append(Link("Levels", "a.level.ot"));
    qCUIMenu* menu = CreateLevelLinkAddMenu(links, m_oDatabase);
    ASSERT_NE(menu, nullptr);
    // Folder first, then the file, as unsigned bytes: upper case before lower case.
    EXPECT_EQ(Labels(*menu), (std::vector<std::string>{"Extra/Hub.level.ot", "Levels/B.level.ot", "Levels/D.level.ot",
                                                       "Levels/c.level.ot"}));
    m_oManager.DispatchMouse(m_pDesktop, {20, 20}, {});
    menu->OpenPopup(m_pDesktop, nullptr);
    // Item 3 is the last label, Levels/c.level.ot, and Return chooses the current item.
    menu->SetCurrentItem(3);
    m_oManager.DispatchKey(qSInputKeyCode::Return, true);

    ASSERT_EQ(links.GetCount(), 2u);
    EXPECT_EQ(links[0].m_oRef.m_sName, "a.level.ot"_qs);
    EXPECT_EQ(links[1].m_oRef.m_sFolder, "Levels"_qs);
    EXPECT_EQ(links[1].m_oRef.m_sName, "c.level.ot"_qs);
    EXPECT_EQ(links[1].m_uFlag, 1u) << "the first word of the level's unique id";
    EXPECT_TRUE(control.m_bDirty);
    EXPECT_EQ(control.m_uRefreshes, 1u);
    // The chosen menu is queued for deletion, so the pointer is reassigned below and the old menu
    // is not touched again.
    EXPECT_TRUE(m_oManager.IsQueuedForDeletion(menu));

    // The next menu lacks the new link; the vector stays sorted after the next choice.
    menu = CreateLevelLinkAddMenu(links, m_oDatabase);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Labels(*menu), (std::vector<std::string>{"Extra/Hub.level.ot", "Levels/B.level.ot", "Levels/D.level.ot"}));
    menu->OpenPopup(m_pDesktop, nullptr);
    menu->SetCurrentItem(0);
    m_oManager.DispatchKey(qSInputKeyCode::Return, true);
    ASSERT_EQ(links.GetCount(), 3u);
    // The folder is compared before the name, so Extra/Hub.level.ot goes in front of both links in
    // Levels and takes index 0.
    EXPECT_EQ(links[0].m_oRef.m_sFolder, "Extra"_qs);
    EXPECT_EQ(control.m_uRefreshes, 2u);
}

TEST_F(LevelLinkAddMenuTest, NoMenuOpensWhenEveryLevelIsLinked)
{
    qCGameLevelLinkVector links;
    for (const qCGameLevelLink& link : {Link("Levels", "c.level.ot"), Link("Levels", "a.level.ot"),
                                        Link("Levels", "B.level.ot"), Link("Levels", "D.level.ot"),
                                        Link("Extra", "Hub.level.ot")})
        links.Append(link);
    EXPECT_EQ(CreateLevelLinkAddMenu(links, m_oDatabase), nullptr);
    EXPECT_FALSE(OpenLevelLinkAddMenu(m_pDesktop, nullptr, links, m_oDatabase));
    // One level can now be added, so the null root is what makes the next call fail; the same call
    // with the desktop as root succeeds.
    links.RemoveAt(0);
    EXPECT_FALSE(OpenLevelLinkAddMenu(nullptr, nullptr, links, m_oDatabase)) << "no root";
    ASSERT_TRUE(OpenLevelLinkAddMenu(m_pDesktop, nullptr, links, m_oDatabase));
    EXPECT_EQ(links.GetCount(), 4u) << "opening adds nothing";
}
