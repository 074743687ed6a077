// The developer save list: the folder's files in order (sub-folders and names with a path in them
// left out), the entry titles counted from 1, the highlight moving round the list, and a pick
// that names the chosen file and closes the list while one past the list does nothing.
#include "game/menus/TkCheatSaveSelectMenuGs.h"

#include "game/core/TkGame.h"
#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

TEST(TkCheatSaveSelect, ListsTheFolderFilesLeavingOutUnsafeNames)
{
    EnsureMetaStarted();
    char pattern[] = "/tmp/qcheat-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = std::string(pattern) + "/_Cheat_Saves";
    std::filesystem::create_directories(folder + "/Sub");
    for (const char* name : {"a", "b", "c..d"})
        std::ofstream(folder + "/" + name) << "save";
    qCTVector<qCTString<>> names;
    CLogCapture log;
    qCTkCheat_SaveSelectMenuGs::ListSaves(FromPosixPath((std::string(pattern) + "/").c_str()), names);
    std::vector<std::string> listed;
    for (const qCTString<>& name : names)
        listed.push_back(name.CStr());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(log.Contains("c..d: a developer save name with a path in it is left out"));
    EXPECT_STREQ(qCTkCheat_SaveSelectMenuGs::GetEntryTitle(1, "b"_qs).CStr(), "2 - b");
    std::filesystem::remove_all(pattern);
}

TEST(TkCheatSaveSelect, TheListClosesOutsideCheatModeAndPicksInsideIt)
{
    EnsureMetaStarted();
    qCTkGame game;
    const qSTime time{0.02f, 1.0f};
    // No engine, no cheat mode: the list closes at once.
    auto* menu = new qCTkCheat_SaveSelectMenuGs();
    game.PushState(time, menu);
    EXPECT_EQ(game.GetStateStack().FindStateOfKind(qCTkCheat_SaveSelectMenuGs::GetStaticMetaClass()), nullptr);

    qCTkCheat_SaveSelectMenuGs list;
    list.MoveHighlight(true);
    EXPECT_EQ(list.GetHighlighted(), 0u) << "an empty list has nothing to move";
    list.Pick(0);
    EXPECT_TRUE(list.GetChosenSave().m_sName.IsEmpty()) << "a pick past the list does nothing";
    EXPECT_TRUE(list.GetChosenSave().m_bEmpty);

    qCTVector<qCTString<>> names;
    names.Append("a"_qs);
    names.Append("b"_qs);
    list.SetEntries(names);
    list.MoveHighlight(false);
    EXPECT_EQ(list.GetHighlighted(), 1u) << "up from the first is the last";
    list.MoveHighlight(true);
    EXPECT_EQ(list.GetHighlighted(), 0u) << "down from the last is the first";
    CLogCapture log;
    list.Pick(1);
    EXPECT_STREQ(list.GetChosenSave().m_sFolder.CStr(), "_Cheat_Saves");
    EXPECT_STREQ(list.GetChosenSave().m_sName.CStr(), "b");
    EXPECT_FALSE(list.GetChosenSave().m_bEmpty);
    EXPECT_TRUE(log.Contains("Developer saves: _Cheat_Saves\\b chosen"));
}
