// The play state above the root state: a new game plays in the first slot at difficulty 1 from the
// root settings' start level with the HUD shown and the mouse captured; leaving hides the HUD,
// releases the mouse, unloads the level played and starts the scene's game again for the menus. The
// start-level file, the level music, the sample's in-game settings level, and what leaving does in
// cheat mode and with a second player's pad request.
#include "game/menus/TkPlayGs.h"

#include "app/EngineTestSupport.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInGameSettingsGo.h"
#include "game/core/TkInputSceneContext.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/screens/TkHudSettings.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/SceneLevelSet.h"
#include "kernel/files/File.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

TEST_F(TkRootStateFixture, ANewGamePlaysWithTheHudAndLeavingGivesTheMenusTheirScene)
{
    Push();
    qCTkGameScene& scene = Scene();
    scene.GetHud().SetVisible(false, true);
    CLogCapture log;
    auto* play = new qCTkPlayGs();
    play->SetScene(&scene);
    m_pRoot->PushChild(play);
    EXPECT_EQ(qCTkPlayGs::GetInstance(), play);
    EXPECT_EQ(m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()), play);
    EXPECT_EQ(play->GetChosenLevel(), 0u);
    EXPECT_EQ(scene.GetDifficulty(), qCTkPlayGs::kNewGameDifficulty);
    EXPECT_TRUE(scene.GetHud().IsVisible());
    EXPECT_TRUE(log.Contains("HUD shown"));
    EXPECT_TRUE(log.Contains("a new game in save slot 1 at difficulty 1"));
    EXPECT_EQ(play->GetCursorMode(), qIGameState::CursorHide);
    EXPECT_TRUE(play->IsMouseCaptured());

    play->Close();
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_EQ(qCTkPlayGs::GetInstance(), nullptr);
    EXPECT_TRUE(log.Contains("HUD hidden"));
    // The scene's game runs again for the menu background (whose start shows the HUD at once
    // while no main menu exists).
    EXPECT_TRUE(scene.IsStarted());
    EXPECT_TRUE(scene.GetHud().IsInitialised());
}

TEST_F(TkRootStateFixture, ContinuingKeepsTheDifficulty)
{
    Push();
    Scene().SetDifficulty(2);
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    play->SetLoadFromSave(true);
    m_pRoot->PushChild(play);
    EXPECT_EQ(Scene().GetDifficulty(), 2u);
    EXPECT_LT(play->GetChosenLevel(), 15u);
}

// A new game starts on the root settings' start level, an index out of the table on the first; the
// start level's path is that level's entry.
TEST_F(TkRootStateFixture, ANewGameStartsOnTheRootSettingsStartLevel)
{
    Push();
    qCTkRootSettingsGo settings;
    // Levels the sample root holds already, so that a request changes nothing that is loaded.
    const char* const levels[] = {"Game\\Sample_Player.level.ot", "Game\\Game_Sub.level.ot",
                                  "Game\\Sample_Physics.level.ot", "Game\\Sample_Lit.level.ot"};
    for (u32 i = 0; i < qCTkRootSettingsGo::kLevelCount; ++i)
        settings.GetLevel(i).m_oLevelRef.Set("Levels"_qs, qCTStringRef<>(levels[i % 4]));
    qCTkRootSettingsGo* const sample = Scene().GetRootSettings();
    Scene().SetRootSettings(&settings);
    const struct
    {
        i32 m_iStart;
        u32 m_uPlayed;
    } cases[] = {{3, 3}, {0, 0}, {21, 21}, {22, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_iStart);
        settings.m_iStartLevel = c.m_iStart;
        auto* play = new qCTkPlayGs();
        play->SetScene(&Scene());
        m_pRoot->PushChild(play);
        EXPECT_EQ(play->GetChosenLevel(), c.m_uPlayed);
        EXPECT_EQ(play->GetStartLevelPath(), settings.GetLevel(c.m_uPlayed).m_oLevelRef);
        play->Close();
        m_oGame.GetStateStack().Update(m_oTime);
    }
    Scene().SetRootSettings(sample);
}

// "StartLevel.ini" names a level below "Levels" in its first line, backslashes made slashes; a text
// that names nothing or leaves "Levels" is refused with a warning naming the file.
TEST(TkPlayStartLevel, TheStartLevelTextNamesALevelBelowLevelsOnly)
{
    const struct
    {
        const char* m_pText;
        const char* m_pName; // null: refused
    } cases[] = {
        {"Game\\Sample_Player.level.ot\r\nrest", "Game/Sample_Player.level.ot"},
        {"  Game/Other.level.ot \t\n", "Game/Other.level.ot"},
        {"Game\\...\\x.level.ot", "Game/.../x.level.ot"},
        {"", nullptr},
        {" \r\n", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\share\\x", nullptr},
        {"C:\\Levels\\x.level.ot", nullptr},
        {"..\\..\\x.level.ot", nullptr},
        {"Game\\..\\..\\x.level.ot", nullptr},
        {"Game\\..", nullptr},
        {"Game\x01x.level.ot", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pText);
        CLogCapture log;
        qCTString<qChar> name("kept"_qs);
        EXPECT_EQ(qCTkPlayGs::ParseStartLevelText(c.m_pText, "/x/StartLevel.ini", name), c.m_pName != nullptr);
        if (c.m_pName)
            EXPECT_STREQ(name.CStr(), c.m_pName);
        else
        {
            EXPECT_STREQ(name.CStr(), "kept");
            EXPECT_TRUE(log.Contains("/x/StartLevel.ini"));
        }
    }
}

TEST(TkPlayStartLevel, TheStartLevelFileReplacesTheTablesEntryWhenItIsSound)
{
    EnsureMetaStarted();
    qCTkRootSettingsGo settings;
    settings.GetLevel(2).m_oLevelRef.Set("Levels"_qs, "Game\\Table.level.ot"_qs);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tk-start-level-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "StartLevel.ini";
    const qCTString<qChar> ini = FromPosixPath(file.c_str());
    // No file: the table's entry.
    EXPECT_EQ(qCTkPlayGs::BuildStartLevelPath(&settings, 2, ini), settings.GetLevel(2).m_oLevelRef);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("Game\\Dev.level.ot\r\n", out);
    std::fclose(out);
    EXPECT_EQ(qCTkPlayGs::BuildStartLevelPath(&settings, 2, ini), qCResourceRef("Levels"_qs, "Game/Dev.level.ot"_qs));
    out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("..\\..\\Outside.level.ot", out);
    std::fclose(out);
    EXPECT_EQ(qCTkPlayGs::BuildStartLevelPath(&settings, 2, ini), settings.GetLevel(2).m_oLevelRef);
    // Without root settings nothing but the file names a path.
    EXPECT_TRUE(qCTkPlayGs::BuildStartLevelPath(nullptr, 2, ini).IsEmpty());
    std::filesystem::remove_all(folder);
}

// The sample's in-game settings and HUD settings live in the in-game settings level alone, so
// whatever set of levels plays beside it, one of each is registered: none in any other level, one
// of each in that level, its game event naming the sample bank's music.
TEST(TkPlayInGameSettings, OnlyTheInGameSettingsLevelHoldsTheInGameAndHudSettings)
{
    EnsureMetaStarted();
    qCTString<> folder;
    AppendExecutableFolder(folder);
    folder.Append("..\\..\\..\\data\\TiklinsResources\\Levels\\Game"_qs);
    NormalisePath(folder, false);
    const std::filesystem::path game = ToPosixPath(folder);
    ASSERT_TRUE(std::filesystem::is_directory(game)) << game;
    u32 levels = 0;
    bool sawSettingsLevel = false;
    for (const auto& entry : std::filesystem::directory_iterator(game))
    {
        const std::string name = entry.path().filename().string();
        if (name.size() < 9 || name.compare(name.size() - 9, 9, ".level.ot") != 0)
            continue;
        SCOPED_TRACE(name);
        ++levels;
        const bool settingsLevel = name == "InGame_Settings.level.ot";
        sawSettingsLevel |= settingsLevel;
        if (!settingsLevel)
        {
            // Every other level's class tables name neither class.
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text.find("qCTkHudSettingsGo["), std::string::npos);
            EXPECT_EQ(text.find("qCTkInGameSettingsGo["), std::string::npos);
            continue;
        }
        qCGameLevel level;
        ASSERT_TRUE(ReadLevelTextFile(&level, entry.path().c_str(), nullptr, nullptr));
        u32 hud = 0, inGame = 0;
        const qCTkInGameSettingsGo* settings = nullptr;
        for (qCGameObject* object : level.GetGameObjects())
        {
            hud += dynamic_cast<qCTkHudSettingsGo*>(object) != nullptr;
            if (auto* found = dynamic_cast<qCTkInGameSettingsGo*>(object))
            {
                ++inGame;
                settings = found;
            }
        }
        EXPECT_EQ(hud, 1u);
        EXPECT_EQ(inGame, 1u);
        if (settings)
        {
            EXPECT_EQ(settings->m_oGameEvent.m_rProject.GetName(), "Bank\\Tiklins.bankset"_qs);
            EXPECT_FALSE(settings->m_oGameEvent.IsIdEmpty());
        }
    }
    EXPECT_TRUE(sawSettingsLevel);
    EXPECT_GT(levels, 10u);
}

// A scene that holds in-game settings already (a root started without the menus loads their level
// itself) keeps them through play: no second copy, so one HUD settings object stays registered.
TEST_F(TkRootStateFixture, PlayKeepsTheInGameSettingsTheSceneHolds)
{
    Push();
    qCTkInGameSettingsGo settings;
    Scene().SetInGameSettings(&settings);
    CLogCapture log;
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    m_pRoot->PushChild(play);
    EXPECT_TRUE(log.Contains("the scene's in-game settings are kept"));
    EXPECT_FALSE(log.Contains("InGame_Settings.level.ot in the data"));
    EXPECT_TRUE(log.Contains("no level music (the in-game settings' event has none)"));
    EXPECT_FALSE(play->GetLevelMusic().HasInstance());
    EXPECT_EQ(Scene().GetInGameSettings(), &settings);
    play->Close();
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_FALSE(log.Contains("InGame_Settings.level.ot unloaded"));
    EXPECT_EQ(Scene().GetInGameSettings(), &settings);
    Scene().SetInGameSettings(nullptr);
}

// Play leaving with its level not there yet, before the loading screen took the request over and
// after it asked for the level set: the request is dropped, the screen stopped, and no later scene
// update loads that level for the menus; the next play's request loads as ever.
TEST_F(TkRootStateFixture, LeavingPlayDropsTheLevelItAskedForThatIsNotThereYet)
{
    Push();
    qCTkRootSettingsGo settings;
    // Levels the sample root holds already: a request applied changes the master level only.
    for (u32 i = 0; i < qCTkRootSettingsGo::kLevelCount; ++i)
        settings.GetLevel(i).m_oLevelRef.Set("Levels"_qs, "Game\\Sample_Physics.level.ot"_qs);
    qCTkRootSettingsGo* const sample = Scene().GetRootSettings();
    Scene().SetRootSettings(&settings);
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\LoadingScreen.level.ot"));
    Scene().SetUpLevelLoadingScreen(qIGameState::GetRootWindow());
    qCTkLoadingScreen& screen = Scene().GetLevelLoadingScreen();
    ASSERT_NE(screen.GetWindow(), nullptr);
    const qSResourcePath before = Scene().GetMasterLevel();
    const qSResourcePath& level = settings.GetLevel(0).m_oLevelRef;
    ASSERT_NE(before, level);
    const auto frame = [&] {
        m_oTime.Advance(0.2f);
        Scene().Update(m_oTime);
    };
    const struct
    {
        bool m_bTakenOver;
        const char* m_pWhy;
    } cases[] = {{false, "not taken over yet"}, {true, "its level set was not applied yet"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pWhy);
        auto* play = new qCTkPlayGs();
        play->SetScene(&Scene());
        m_pRoot->PushChild(play);
        ASSERT_TRUE(screen.IsActive());
        for (int i = 0; i < 5 && c.m_bTakenOver && !screen.IsLoadStarted(); ++i)
            frame();
        ASSERT_EQ(Scene().IsLevelRequestPending(), !c.m_bTakenOver);
        ASSERT_EQ(Scene().GetRequestedMasterLevel().IsEmpty(), !c.m_bTakenOver);
        CLogCapture log;
        play->Close();
        m_oGame.GetStateStack().Update(m_oTime);
        EXPECT_TRUE(log.Contains(std::string("Game: the request for Levels\\Game\\Sample_Physics.level.ot is dropped, "
                                             "play has left (") + c.m_pWhy + ")"))
            << log.Text();
        EXPECT_FALSE(Scene().IsLevelRequestPending());
        EXPECT_TRUE(Scene().GetRequestedMasterLevel().IsEmpty());
        EXPECT_FALSE(Scene().AreLevelsLoading()) << "saves wait for no level change";
        EXPECT_FALSE(screen.IsActive());
        for (int i = 0; i < 8; ++i)
            frame();
        EXPECT_EQ(Scene().GetMasterLevel(), before) << "the menus' scene never got play's level";
    }
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    m_pRoot->PushChild(play);
    for (int i = 0; i < 8 && Scene().GetMasterLevel() != level; ++i)
        frame();
    EXPECT_EQ(Scene().GetMasterLevel(), level);
    EXPECT_FALSE(screen.IsActive()) << "the level set applied stopped the screen";
    play->Close();
    m_oGame.GetStateStack().Update(m_oTime);
    Scene().UnloadLevelLoadingScreen();
    Scene().SetRootSettings(sample);
}

// The level played leaves the scene with play, and the next play loads it again. Play that leaves
// before its level came, with the in-game settings level loaded last, leaves the scene's master
// level (the menus') where it is.
TEST_F(TkRootStateFixture, LeavingPlayUnloadsItsLevelAndTheNextPlayLoadsItAgain)
{
    Push();
    qCTkRootSettingsGo settings;
    for (u32 i = 0; i < qCTkRootSettingsGo::kLevelCount; ++i)
        settings.GetLevel(i).m_oLevelRef.Set("Levels"_qs, "Game\\Game_Sub.level.ot"_qs);
    qCTkRootSettingsGo* const sample = Scene().GetRootSettings();
    Scene().SetRootSettings(&settings);
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\LoadingScreen.level.ot"));
    Scene().SetUpLevelLoadingScreen(qIGameState::GetRootWindow());
    TkSampleLevelFiles files(Scene());
    ASSERT_TRUE(files.IsOpen());
    const qSResourcePath level = settings.GetLevel(0).m_oLevelRef;
    const qSResourcePath inGame(qCTStringRef<>(qCTkPlayGs::kInGameSettingsArchive),
                                qCTStringRef<>(qCTkPlayGs::kInGameSettingsLevel));
    const auto frame = [&] {
        m_oTime.Advance(0.2f);
        Scene().Update(m_oTime);
    };
    const auto play = [&] {
        auto* state = new qCTkPlayGs();
        state->SetScene(&Scene());
        m_pRoot->PushChild(state);
        return state;
    };
    const auto leave = [&](qCTkPlayGs* state) {
        state->Close();
        m_oGame.GetStateStack().Update(m_oTime);
    };
    CLogCapture log;
    for (int game = 1; game <= 2; ++game)
    {
        SCOPED_TRACE(game);
        qCTkPlayGs* state = play();
        EXPECT_EQ(files.Count(inGame), 1u);
        for (int i = 0; i < 10 && Scene().GetMasterLevel() != level; ++i)
            frame();
        ASSERT_EQ(Scene().GetMasterLevel(), level);
        EXPECT_EQ(files.Count(level), 1u) << "play's request loaded it";
        leave(state);
        EXPECT_TRUE(Scene().GetMasterLevel().IsEmpty());
        EXPECT_EQ(files.Count(level), 0u);
        EXPECT_EQ(Scene().GetLevelSet().FindRecord(level), nullptr) << "nothing else held it";
        EXPECT_EQ(files.Count(inGame), 0u);
        EXPECT_TRUE(log.Contains("qCTkPlayGs: game level Levels\\Game\\Game_Sub.level.ot unloaded"));
        int applied = 0;
        for (const auto& line : log.Lines())
            applied += line.m_sText.find("Game: level set of level 0 applied") != std::string::npos;
        EXPECT_EQ(applied, game) << "each play applies its level set";
    }

    // The menus' master level, then play gone before its level came: the in-game settings level
    // is the last one loaded.
    const qSResourcePath menus("Levels"_qs, "Game\\Game_Neighbour.level.ot"_qs);
    Scene().RequestMasterLevel(menus);
    frame();
    ASSERT_EQ(Scene().GetMasterLevel(), menus);
    ASSERT_EQ(files.Count(menus), 1u);
    qCTkPlayGs* state = play();
    const qCSceneLevelSet::Paths& loaded = Scene().GetLevelSet().GetLoadedPaths();
    ASSERT_EQ(loaded[loaded.GetCount() - 1], inGame);
    CLogCapture second;
    leave(state);
    EXPECT_EQ(Scene().GetMasterLevel(), menus);
    EXPECT_EQ(files.Count(menus), 1u);
    EXPECT_FALSE(second.Contains("qCTkPlayGs: game level")) << second.Text();
    Scene().UnloadMasterLevel();
    Scene().UnloadLevelLoadingScreen();
    Scene().SetRootSettings(sample);
}

namespace
{
// An engine whose internal settings allow the cheats.
class CPlayCheatEngine : public qCTestEngine
{
public:
    explicit CPlayCheatEngine(bool cheats) { m_oInternalSettings.m_bCheatsAllowed = cheats; }
};
} // namespace

// Leaving play in cheat mode dumps the scene's statistics samples (named after the current level,
// which the stopped game has cleared), never without cheats; a second player's pad still awaited
// is given up either way.
TEST_F(TkRootStateFixture, LeavingPlayDumpsTheStatisticsInCheatModeAndEndsThePadRequest)
{
    Push();
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    ASSERT_NE(input, nullptr);
    for (const bool cheats : {true, false})
    {
        SCOPED_TRACE(cheats);
        qSEngineTestGuard guard;
        CPlayCheatEngine engine(cheats);
        engine.SetInstance();
        auto* play = new qCTkPlayGs();
        play->SetScene(&Scene());
        m_pRoot->PushChild(play);
        Scene().TakeStatisticsSample();
        ASSERT_EQ(Scene().GetStatistics().GetCount(), 1u);
        input->Player2Join();
        ASSERT_TRUE(input->IsPlayer2Joined());
        CLogCapture log;
        play->Close();
        m_oGame.GetStateStack().Update(m_oTime);
        EXPECT_EQ(log.Contains("Game: statistics dump StatDump_LVL23_"), cheats) << log.Text();
        EXPECT_EQ(Scene().GetStatistics().GetCount(), cheats ? 0u : 1u);
        EXPECT_FALSE(input->IsPlayer2Joined());
        EXPECT_TRUE(log.Contains("Game: player 2 quit"));
        for (int i = 0; i < 5 && Scene().IsStatisticsDumpRunning(); ++i)
            m_oGame.GetStateStack().Update(m_oTime);
        EXPECT_FALSE(Scene().IsStatisticsDumpRunning());
    }
}
