// The developer save list: the folder's files in order (sub-folders and names with a path in them
// left out), the entry titles counted from 1, the highlight moving round the list, and a pick
// that names the chosen file and closes the list while one past the list does nothing; on the
// sample screen, the entries built from its template and driven by the list's keys, and the picked
// developer save played in the current slot.
#include "game/menus/TkCheatSaveSelectMenuGs.h"

#include "game/core/TkGame.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game/menus/TkMainMenuGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/menus/TkUiResources.h"
#include "game_framework/GameSceneTestSupport.h"
#include "game_framework/InputKeyAction.h"
#include "ui/elements/ElementAnim.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIScrollPanel.h"
#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "meta/Serializable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST(TkCheatSaveSelect, ListsEveryFileOfTheFolderButOneNamingAnotherPath)
{
    EnsureMetaStarted();
    char pattern[] = "/tmp/qcheat-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = std::string(pattern) + "/_Cheat_Saves";
    std::filesystem::create_directories(folder + "/Sub");
    for (const char* name : {"a", "b", "c..d", "e\\f"})
        std::ofstream(folder + "/" + name) << "save";
    qCTVector<qCTString<>> names;
    CLogCapture log;
    qCTkCheat_SaveSelectMenuGs::ListSaves(FromPosixPath((std::string(pattern) + "/").c_str()), names);
    std::vector<std::string> listed;
    for (const qCTString<>& name : names)
        listed.push_back(name.CStr());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a", "b", "c..d"})) << "two dots inside a name are no path";
    EXPECT_TRUE(log.Contains("e\\f: a developer save name with a path in it is left out"));
    EXPECT_STREQ(qCTkCheat_SaveSelectMenuGs::GetEntryTitle(1, "b"_qs).CStr(), "2 - b");
    std::filesystem::remove_all(pattern);
}

TEST(TkCheatSaveSelect, TheListOpensForWhoeverPushesItAndPicksInsideIt)
{
    EnsureMetaStarted();
    qCTkGame game;
    const qSTime time{0.02f, 1.0f};
    // No engine and no cheat setting: the title menu's row decides who sees the list, not the list.
    auto* menu = new qCTkCheat_SaveSelectMenuGs();
    game.PushState(time, menu);
    EXPECT_EQ(game.GetStateStack().FindStateOfKind(qCTkCheat_SaveSelectMenuGs::GetStaticMetaClass()), menu);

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

namespace
{
// The game's desktop at 320 x 180 as the states' root while it lives: screens get a size.
struct CheatScreenDesktop
{
    explicit CheatScreenDesktop(qCTkGame& game)
        : m_pDesktop(qIGameState::GetUiDesktop()), m_pRoot(qIGameState::GetRootWindow())
    {
        game.RegisterUiLayers();
        qCUIDesktop* desktop = game.GetUiDesktop();
        desktop->SetSize(320, 180);
        qIGameState::SetUiDesktop(desktop, desktop);
    }
    ~CheatScreenDesktop() { qIGameState::SetUiDesktop(m_pDesktop, m_pRoot); }
    qCUIDesktop* m_pDesktop;
    qCUIWindow* m_pRoot;
};

class TkCheatSaveScreenTest : public TkRootStateFixture
{
protected:
    void Frame() { m_oGame.GetStateStack().Update(m_oTime); }
    // The game's menu key of that input action.
    void TapMenu(u32 action)
    {
        qCInputKeyAction* key = Scene().GetInputSceneContext()->GetAction(action);
        ASSERT_NE(key, nullptr) << action;
        SimulateKey(*key, true);
        Frame();
        SimulateKey(*key, false);
    }
};

// A developer save as the sample data holds them: the slot's save data in an object binary file.
void WriteDeveloperSave(const std::string& path, u32 level, const char* checkpoint, u32 difficulty)
{
    qCTkPlayerSaveData data;
    data.Reset();
    data.m_oPlayerProgression.m_eCurrentLevel = level;
    data.m_oPlayerProgression.m_sCheckpointName = qCTString<qChar>(checkpoint);
    data.m_oPlayerProgression.m_eDifficulty = difficulty;
    data.m_oPlayerProgression.m_eLowestDifficulty = difficulty;
    data.m_oPlayerProgression.m_uMoney = 77;
    ASSERT_TRUE(SaveObjectToFile(&data, FromPosixPath(path.c_str()), true)) << path;
}

// What an entry shows: its title, whether its "BG" is visible and whether its title is dark grey.
struct SCheatEntryLook
{
    std::string m_sTitle;
    bool m_bBackground = false;
    bool m_bDark = false;
};
bool RecordShow(std::vector<bool>* atOnce, qSUIWindowEvent& event, bool immediate)
{
    atOnce->push_back(immediate);
    return event.m_bVisible;
}

SCheatEntryLook CheatEntryLook(const qCTkCheat_SaveSelectMenuGs& menu, u32 index)
{
    SCheatEntryLook look;
    const qCUIWindow* entry = menu.GetEntryWindow(index);
    if (!entry)
        return look;
    if (const auto* title = entry->FindDescendantOf<qCUILabel>("TITLE"_qs))
    {
        look.m_sTitle = title->GetText().CStr();
        look.m_bDark = title->m_cTextColor == qCTkCheat_SaveSelectMenuGs::kHighlightedTitle;
    }
    const qCUIWindow* bg = entry->FindDescendant("BG"_qs);
    look.m_bBackground = bg && bg->IsVisible();
    return look;
}
} // namespace

// The sample screen's list: an entry a file built from the template, one row below the other, the
// highlight (background, dark title) moved round by the game's menu keys and kept in view, validate
// picks the highlighted file once and the list closes.
TEST_F(TkCheatSaveScreenTest, TheSampleScreenListsTheFilesAndTheKeysPickOne)
{
    const CheatScreenDesktop desktop(m_oGame);
    Push();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\Cheat_SaveSelectMenu.level.ot"));
    char pattern[] = "/tmp/qcheatscreen-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::filesystem::create_directories(std::string(pattern) + "/_Cheat_Saves");
    for (u32 i = 0; i < 7; ++i)
        WriteDeveloperSave(std::string(pattern) + "/_Cheat_Saves/" + char('a' + i), i + 1, "DevPoint", 1);
    // The bounce the highlight plays, when the sample data brought none.
    qC2dElementAnim bouncy;
    bouncy.m_sName = "Bouncy";
    const bool registered = qCTkGame::FindUiAnimation(qCTkGame::UiAnim_Bouncy) == nullptr;
    if (registered)
        qC2dElementAnimMgr::Get().AddAnim(&bouncy);
    const qC2dElementAnim* bounce = qCTkGame::FindUiAnimation(qCTkGame::UiAnim_Bouncy);

    // Opened from the title menu, which is then asked to play from the picked file.
    auto* title = new qCTkMainMenuGs();
    m_pRoot->PushChild(title);
    Frame();
    ASSERT_EQ(m_oGame.GetStateStack().GetTop(), title);
    auto* menu = new qCTkCheat_SaveSelectMenuGs();
    menu->m_sSavesRoot = FromPosixPath((std::string(pattern) + "/").c_str());
    title->PushChild(menu);
    Frame();
    ASSERT_EQ(m_oGame.GetStateStack().GetTop(), menu);
    const u32 count = menu->GetNames().GetCount();
    ASSERT_EQ(count, 7u);
    ASSERT_NE(menu->m_oHolder.GetWindow(), nullptr);
    const qCUIWindow* shownTemplate = menu->m_oHolder.GetWindow()->FindDescendant("CHAPTER_TEMPLATE_FRAME"_qs);
    ASSERT_NE(shownTemplate, nullptr);
    EXPECT_FALSE(shownTemplate->IsVisible()) << "the template stands hidden";
    ASSERT_NE(menu->GetEntryWindow(0), nullptr);
    const i32 height = menu->GetEntryWindow(0)->m_iHeight;
    ASSERT_GT(height, 0);
    for (u32 i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        const qCUIWindow* entry = menu->GetEntryWindow(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetPosition().m_iY, height * i32(i));
        const SCheatEntryLook look = CheatEntryLook(*menu, i);
        EXPECT_EQ(look.m_sTitle, qCTkCheat_SaveSelectMenuGs::GetEntryTitle(i, menu->GetNames()[i]).CStr());
        EXPECT_EQ(look.m_bBackground, i == 0);
        EXPECT_EQ(look.m_bDark, i == 0);
        EXPECT_EQ(entry->GetAnim(), nullptr) << "nothing bounces before the highlight moves";
    }
    EXPECT_EQ(menu->GetEntryWindow(count), nullptr);

    // Up from the first is the last, which scrolls into view; Down goes round to the first again.
    qCUIScrollPanel* scroll = menu->GetScrollPanel();
    ASSERT_NE(scroll, nullptr);
    // The backgrounds change with their fade, the new one in and the old one out: each show
    // records whether it was asked at once.
    std::vector<bool> atOnce[2];
    qCUIWindow* backgrounds[2] = {menu->GetEntryWindow(0)->FindDescendant("BG"_qs),
                                  menu->GetEntryWindow(count - 1)->FindDescendant("BG"_qs)};
    for (u32 i = 0; i < 2; ++i)
    {
        ASSERT_NE(backgrounds[i], nullptr);
        backgrounds[i]->m_dShow = qCTDelegate<bool(qSUIWindowEvent&, bool)>::FromFunction<&RecordShow>(&atOnce[i]);
    }
    TapMenu(qSTkInputActions::NavigateUp);
    EXPECT_EQ(menu->GetHighlighted(), count - 1);
    for (u32 i = 0; i < 2; ++i)
    {
        EXPECT_EQ(atOnce[i], std::vector<bool>{false}) << i;
        backgrounds[i]->m_dShow = {};
    }
    EXPECT_EQ(menu->GetEntryWindow(count - 1)->GetAnim(), bounce) << "the highlighted entry bounces";
    EXPECT_TRUE(CheatEntryLook(*menu, count - 1).m_bBackground);
    EXPECT_TRUE(CheatEntryLook(*menu, count - 1).m_bDark);
    EXPECT_FALSE(CheatEntryLook(*menu, 0).m_bBackground);
    EXPECT_FALSE(CheatEntryLook(*menu, 0).m_bDark);
    ASSERT_NE(scroll->m_pContent, nullptr);
    EXPECT_LT(scroll->m_pContent->GetPosition().m_iY, 0) << "the last of seven rows is below the view at first";
    TapMenu(qSTkInputActions::NavigateDown);
    TapMenu(qSTkInputActions::NavigateDown);
    EXPECT_EQ(menu->GetHighlighted(), 1u);

    CLogCapture log;
    const std::string chosen = menu->GetNames()[1].CStr();
    // The log names the file with the system's separators.
    std::string savesRoot = menu->m_sSavesRoot.CStr();
    std::replace(savesRoot.begin(), savesRoot.end(), '\\', '/');
    TapMenu(qSTkInputActions::NavigateValidate);
    EXPECT_TRUE(log.Contains("Developer saves: _Cheat_Saves\\" + chosen + " chosen"));
    const std::string played = "Main menu: play from the save file " + savesRoot + "_Cheat_Saves/" + chosen;
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [&](const auto& line) { return line.m_sText == played; }),
              1)
        << "one pick\n"
        << log.Text();
    EXPECT_TRUE(log.Contains("Game: prepare a continued game")) << log.Text();
    // The file's game in the current slot, played from its level once the list has gone.
    for (int frame = 0; frame < 10 && !m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass());
         ++frame)
        Frame();
    EXPECT_EQ(m_oGame.GetStateStack().FindStateOfKind(qCTkCheat_SaveSelectMenuGs::GetStaticMetaClass()), nullptr);
    auto* play = static_cast<qCTkPlayGs*>(m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()));
    ASSERT_NE(play, nullptr) << log.Text();
    // File "a" holds level 1, "b" level 2 and so on.
    const u32 level = u32(chosen[0] - 'a') + 1;
    EXPECT_EQ(play->GetChosenLevel(), level) << "the picked file's level";
    EXPECT_TRUE(log.Contains("qCTkPlayGs: continuing save slot 1 at level " + std::to_string(level) + ", difficulty 1"))
        << log.Text();
    const qCTkPlayerSaveData* data = Scene().GetSavesSceneContext()->GetSaveData(0);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->m_oPlayerProgression.m_sCheckpointName.CStr(), "DevPoint");
    EXPECT_EQ(data->m_oPlayerProgression.m_uMoney, 77u);
    EXPECT_TRUE(Scene().IsRestorePending()) << "the checkpoint is taken once the level is there";
    if (registered)
        qC2dElementAnimMgr::Get().RemoveAnim(&bouncy);
    std::filesystem::remove_all(pattern);
}

// The game's "Navigate Cancel" (Escape, or the pad's B) closes the list; a highlight moved plays no
// effect of its own.
TEST_F(TkCheatSaveScreenTest, TheGamesCancelClosesTheList)
{
    const CheatScreenDesktop desktop(m_oGame);
    Push();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\Cheat_SaveSelectMenu.level.ot"));
    char pattern[] = "/tmp/qcheatcancel-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::filesystem::create_directories(std::string(pattern) + "/_Cheat_Saves");
    for (u32 i = 0; i < 2; ++i)
        WriteDeveloperSave(std::string(pattern) + "/_Cheat_Saves/" + char('a' + i), i + 1, "DevPoint", 1);
    auto* menu = new qCTkCheat_SaveSelectMenuGs();
    menu->m_sSavesRoot = FromPosixPath((std::string(pattern) + "/").c_str());
    m_pRoot->PushChild(menu);
    Frame();
    ASSERT_EQ(m_oGame.GetStateStack().GetTop(), menu);
    CLogCapture log;
    TapMenu(qSTkInputActions::NavigateDown);
    EXPECT_EQ(menu->GetHighlighted(), 1u);
    EXPECT_FALSE(log.Contains("UI effect"));
    TapMenu(29); // "Navigate Cancel"
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(m_oGame.GetStateStack().FindStateOfKind(qCTkCheat_SaveSelectMenuGs::GetStaticMetaClass()), nullptr);
    std::filesystem::remove_all(pattern);
}

// A save file read straight into the current slot: a file that is missing, empty or not save data
// is refused naming it and leaves the slot's game as it was; a developer save replaces it whole
// and the slot then holds a game to continue.
TEST_F(TkCheatSaveScreenTest, ASaveFileReplacesTheSlotsGameOnlyWhenItReads)
{
    Push();
    qCTkSavesSceneContext* saves = Scene().GetSavesSceneContext();
    ASSERT_NE(saves, nullptr);
    Scene().SelectSaveSlot(1);
    qCTkPlayerSaveData* data = saves->GetSaveData(1);
    ASSERT_NE(data, nullptr);
    data->m_oPlayerProgression.m_eCurrentLevel = 5;
    data->m_oPlayerProgression.m_sCheckpointName = "Kept"_qs;
    data->m_oPlayerProgression.m_abAbilities[2] = true;
    ASSERT_FALSE(saves->IsSlotUsed(1));

    char pattern[] = "/tmp/qsavefile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    std::ofstream(folder + "/Empty.ob");
    std::ofstream(folder + "/Text.ob") << "save";
    WriteDeveloperSave(folder + "/Good.ob", 3, "DevPoint", 0);
    std::string good;
    {
        std::ifstream in(folder + "/Good.ob", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(folder + "/Cut.ob", std::ios::binary) << good.substr(0, good.size() - 12);
    for (const char* name : {"Missing.ob", "Empty.ob", "Text.ob", "Cut.ob"})
    {
        SCOPED_TRACE(name);
        CLogCapture log;
        const qCTString<> path = FromPosixPath((folder + "/" + name).c_str());
        EXPECT_FALSE(Scene().LoadSaveFile(path));
        EXPECT_TRUE(log.Contains(name, qSLogLevel::Error)) << log.Text();
        EXPECT_EQ(data->m_oPlayerProgression.m_eCurrentLevel, 5u);
        EXPECT_STREQ(data->m_oPlayerProgression.m_sCheckpointName.CStr(), "Kept");
        EXPECT_TRUE(data->m_oPlayerProgression.m_abAbilities[2]);
        EXPECT_FALSE(saves->IsSlotUsed(1));
    }
    CLogCapture log;
    ASSERT_TRUE(Scene().LoadSaveFile(FromPosixPath((folder + "/Good.ob").c_str()))) << log.Text();
    EXPECT_EQ(data->m_oPlayerProgression.m_eCurrentLevel, 3u);
    EXPECT_STREQ(data->m_oPlayerProgression.m_sCheckpointName.CStr(), "DevPoint");
    EXPECT_EQ(data->m_oPlayerProgression.m_eDifficulty, 0u);
    EXPECT_FALSE(data->m_oPlayerProgression.m_abAbilities[2]) << "the slot's game is replaced whole";
    EXPECT_TRUE(saves->IsSlotUsed(1));
    EXPECT_EQ(saves->GetSaveData(0)->m_oPlayerProgression.m_sCheckpointName.CStr(), std::string()) << "slot 1 untouched";
    // The file named as the system writes it.
    EXPECT_TRUE(log.Contains("Game: save file " + folder + "/Good.ob read into save slot 2: level 3, checkpoint 'DevPoint'"))
        << log.Text();
    EXPECT_FALSE(log.Contains("", qSLogLevel::Error)) << log.Text();
    std::filesystem::remove_all(pattern);
}
