// The settings screen above the root state, without its description: the rows each opener gets,
// leaving with and without a restart-relevant change (the profile's save queued once, the notice
// shown once), the page resets, a rebound key that moves its own action only, and the audio output row
// over the audio layer's drivers.
#include "game/menus/TkSettingsMenuGs.h"

#include "app/EngineSettings.h"
#include "app/PerformanceProfile.h"
#include "audio_video/fmod/FModEventGo.h"
#include "audio_video/fmod/FModModule.h"
#include "audio_video/studio/StudioSystem.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game_framework/GameSceneTestSupport.h"
#include "game_framework/InputKeyAction.h"
#include "ui/elements/ElementAnim.h"
#include "ui/elements/Navigation.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkUiResources.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game_framework/GameLevel.h"
#include "game_objects/GameInputAtlas.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/SavesManager.h"
#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "ui/KeyBinder.h"
#include "ui/audio/AudioDriversTestSupport.h"
#include "ui/audio/AudioUiElements.h"
#include "ui/game_states/OptionElements.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIScrollPanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The game's desktop at 320 x 180 as the states' root while it lives: screens get a size.
struct SettingsScreenDesktop
{
    explicit SettingsScreenDesktop(qCTkGame& game)
        : m_pDesktop(qIGameState::GetUiDesktop()), m_pRoot(qIGameState::GetRootWindow())
    {
        game.RegisterUiLayers();
        qCUIDesktop* desktop = game.GetUiDesktop();
        desktop->SetSize(320, 180);
        qIGameState::SetUiDesktop(desktop, desktop);
    }
    ~SettingsScreenDesktop() { qIGameState::SetUiDesktop(m_pDesktop, m_pRoot); }
    qCUIDesktop* m_pDesktop;
    qCUIWindow* m_pRoot;
};
class TkSettingsMenuTest : public TkRootStateFixture
{
protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        // The root's game start reads the profile: the tests change it afterwards.
        Push();
    }
    qCTkSettingsMenuGs* Open(bool fullOptions)
    {
        auto* menu = new qCTkSettingsMenuGs();
        menu->SetScene(&Scene());
        menu->m_bFullOptions = fullOptions;
        menu->m_bInGame = !fullOptions;
        m_pRoot->PushChild(menu);
        return menu;
    }
    qCTkSettingsProfile& Profile() { return Scene().GetSavesSceneContext()->GetSettingsProfile(); }
    bool IsOpen(const qCTkSettingsMenuGs* menu)
    {
        return m_oGame.GetStateStack().FindStateOfKind(qCTkSettingsMenuGs::GetStaticMetaClass()) == menu;
    }
    void Frame() { m_oGame.GetStateStack().Update(m_oTime); }
    // The sample screen and its row screens.
    void LoadScreens()
    {
        for (const char* screen :
             {"Menus\\OptionMenuUiDesc.level.ot", "Menus\\OptionMenuStringElementUiDesc.level.ot",
              "Menus\\OptionMenuGaugeElementUiDesc.level.ot", "Menus\\OptionMenuToggleElementUiDesc.level.ot",
              "Menus\\OptionMenuKeyBindingElementUiDesc.level.ot"})
            ASSERT_TRUE(LoadSampleScreen(Scene(), screen));
    }
    // A frame in which that game action (and no other) was just pressed; whether the frame used it.
    bool PressAndRun(u32 index)
    {
        qCTkInputSceneContext* input = Scene().GetInputSceneContext();
        qCInputKeyAction* action = input->GetAction(index);
        for (u32 i = 0; i < input->GetActionCount(); ++i)
            input->GetAction(i)->Update(m_oTime);
        action->RequestSimulatedPress();
        action->Update(m_oTime);
        Frame();
        return action->IsConsumed();
    }
    // Frames of 0.02 s over that many seconds with that game action held down, then one with it up.
    void HoldAndRun(u32 index, f32 seconds)
    {
        qCTkInputSceneContext* input = Scene().GetInputSceneContext();
        for (f32 held = 0.0f; held < seconds; held += 0.02f)
        {
            m_oTime.Advance(0.02f);
            for (u32 i = 0; i < input->GetActionCount(); ++i)
            {
                if (i == index)
                    input->GetAction(i)->RequestSimulatedPress();
                input->GetAction(i)->Update(m_oTime);
            }
            Frame();
        }
        m_oTime.Advance(0.02f);
        for (u32 i = 0; i < input->GetActionCount(); ++i)
            input->GetAction(i)->Update(m_oTime);
        Frame();
    }
    static qCUIGameButton* Button(qCUIWindow* window, const char* name)
    {
        qCUIWindow* container = window ? window->FindDescendant(qCTString<>(name)) : nullptr;
        return container ? container->FindDescendantOf<qCUIGameButton>("BUTTON"_qs) : nullptr;
    }
};
} // namespace

TEST_F(TkSettingsMenuTest, TheOpenerDecidesTheRowsAndTheRestartMarks)
{
    const struct
    {
        bool m_bFull;
        u32 m_auRows[4];
    } cases[] = {{true, {11, 13, 10, 8}}, {false, {9, 9, 10, 8}}};
    for (const auto& c : cases)
    {
        CLogCapture log;
        qCTkSettingsMenuGs* menu = Open(c.m_bFull);
        for (u32 list = 0; list < 4; ++list)
            EXPECT_EQ(menu->GetList(list).m_vRows.GetCount(), c.m_auRows[list]) << c.m_bFull << " list " << list;
        EXPECT_EQ(menu->PageHasRestartOptions(0), c.m_bFull);
        EXPECT_EQ(menu->PageHasRestartOptions(1), c.m_bFull);
        EXPECT_FALSE(menu->PageHasRestartOptions(2));
        // The first row of page 0: the text language with its restart mark, else the vibration.
        const qCOptionsMenuElementGameUi* first = menu->GetList(0).m_vRows[0];
        EXPECT_EQ(dynamic_cast<const qCOptionsMenuLanguageElementGameUi*>(first) != nullptr, c.m_bFull);
        menu->Close();
        Frame();
        EXPECT_TRUE(log.Contains("Settings menu: closed"));
    }
    EXPECT_STREQ(Open(true)->GetLabel(28, "Option_Language", true).CStr(), "Option_Language*")
        << "no text resource: the key's name, marked";
}

// Leaving while another caller's save is under way: the profile's save waits in the saves
// context's queue for the manager and then writes the changed setting; the other save is kept, and
// a failed write session's mark is cleared.
TEST_F(TkSettingsMenuTest, LeavingWhileASaveRunsKeepsTheChangedSetting)
{
    qSSaveRequest failed;
    failed.m_eTarget = SaveTarget_Slot;
    failed.m_eOperation = SaveOperation_Save;
    failed.m_iSlot = 0;
    failed.m_eResult = SaveResult_WriteSessionFailed;
    Scene().OnSavesOperationDone(&failed);
    ASSERT_TRUE(Scene().AreSavesAborted());

    qCTkSettingsProfile other;
    qSSaveBuffer buffer;
    buffer.Setup(&other, "Other"_qs);
    GetSavesManager().StartSaveOne(buffer, 0.1f);
    ASSERT_FALSE(GetSavesManager().IsIdle());
    qCTkSettingsMenuGs* menu = Open(true);
    Profile().m_fMusicVolume = 0.3f;
    menu->Back();
    EXPECT_FALSE(Scene().AreSavesAborted());
    // The states' frames, then the scene's steps (the saves context's among them), as the root
    // runs them with its level loaded.
    for (int frame = 0; frame < 20; ++frame)
    {
        m_oTime.Advance(0.02f);
        EXPECT_TRUE(m_oGame.Update(m_oTime));
        Scene().Update(m_oTime);
    }
    if (!GetSavesManager().IsIdle())
        GetSavesManager().EndWrite();
    EXPECT_FALSE(IsOpen(menu));
    EXPECT_TRUE(std::filesystem::exists(ToPosixPath(buffer.GetPath(false)))) << "the other save is lost";
    qCTkSavesSceneContext* saves = Scene().GetSavesSceneContext();
    EXPECT_EQ(saves->GetSettingsSaveCount(), 1u);
    qCTkSettingsProfile read;
    ASSERT_TRUE(read.LoadFromFile(saves->GetSettingsBuffer().GetPath(false)));
    EXPECT_EQ(read.m_fMusicVolume, 0.3f);
}

TEST_F(TkSettingsMenuTest, LeavingSavesOnceAndAsksForARestartOnlyWhenNeeded)
{
    // The music volume alone: no notice, the state closes on the next frame.
    qCTkSettingsMenuGs* menu = Open(true);
    Profile().m_fMusicVolume = 0.3f;
    menu->Back();
    Frame();
    EXPECT_FALSE(IsOpen(menu));
    EXPECT_EQ(Scene().GetSavesSceneContext()->GetSettingsSaveCount(), 1u);

    // A language changed and changed back: no notice either.
    menu = Open(true);
    auto* language = dynamic_cast<qCOptionsMenuLanguageElementGameUi*>(menu->GetList(0).m_vRows[0]);
    ASSERT_NE(language, nullptr);
    language->SelectPrevious();
    EXPECT_TRUE(menu->NeedsRestart());
    language->SelectNext();
    EXPECT_FALSE(menu->NeedsRestart());
    menu->Back();
    Frame();
    EXPECT_FALSE(IsOpen(menu));

    // The graphic quality: the notice, once; its answer (after its fade) closes the settings.
    menu = Open(true);
    Profile().m_uGraphicQuality = 0;
    menu->Back();
    Frame();
    ASSERT_TRUE(IsOpen(menu));
    auto* notice = dynamic_cast<qCTkModalSystemMessageGs*>(m_oGame.GetStateStack().GetTop());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->m_uKind, u32(qCModalSystemMessageGs::Kind_OkOnly));
    notice->Confirm();
    for (int frame = 0; frame < 100 && IsOpen(menu); ++frame)
        Frame();
    EXPECT_FALSE(IsOpen(menu));
    EXPECT_EQ(Scene().GetSavesSceneContext()->GetSettingsSaveCount(), 3u);
}

// The resolution row edits the profile's width and height as its pair: a size no listed mode has
// falls back to the default (both 0), a mode chosen reaches both and the default clears both.
TEST_F(TkSettingsMenuTest, TheResolutionRowEditsTheProfilesWidthAndHeight)
{
    Profile().m_uResolutionWidth = 1234;
    Profile().m_uResolutionHeight = 567;
    qCTkSettingsMenuGs* menu = Open(true);
    qCOptionsMenuDisplayResolutionElementGameUi* row = nullptr;
    for (qCOptionsMenuElementGameUi* candidate : menu->GetList(1).m_vRows)
        if (auto* found = dynamic_cast<qCOptionsMenuDisplayResolutionElementGameUi*>(candidate))
            row = found;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Profile().m_uResolutionWidth, 0u);
    EXPECT_EQ(Profile().m_uResolutionHeight, 0u);
    row->m_vResolutions.Clear();
    row->m_vResolutions.Append({1600, 900, 60, 32});
    row->m_iIndex = -1;
    row->SelectPrevious();
    EXPECT_EQ(Profile().m_uResolutionWidth, 1600u);
    EXPECT_EQ(Profile().m_uResolutionHeight, 900u);
    EXPECT_TRUE(menu->NeedsRestart());
    row->SelectNext();
    EXPECT_EQ(Profile().m_uResolutionWidth, 0u);
    EXPECT_EQ(Profile().m_uResolutionHeight, 0u);
}

// Leaving applies the render switches at once: the vertical sync reaches the engine's frame
// settings whatever the opener (the pipeline's switches need the game's main view).
TEST_F(TkSettingsMenuTest, LeavingAppliesTheRenderSwitches)
{
    qSFrameSettings& frame = GetFrameSettings();
    const bool before = frame.m_bVSync;
    for (const bool full : {true, false})
    {
        SCOPED_TRACE(full);
        qCTkSettingsMenuGs* menu = Open(full);
        Profile().m_bVSync = !before;
        EXPECT_EQ(frame.m_bVSync, before) << "nothing before the menu leaves";
        menu->Back();
        Frame();
        ASSERT_FALSE(IsOpen(menu));
        EXPECT_EQ(frame.m_bVSync, !before);
        Profile().m_bVSync = before;
        Profile().ApplyRender(m_oGame);
        EXPECT_EQ(frame.m_bVSync, before);
    }
}

// The quest hints switched off in the menu are hidden as soon as it closes, whatever the opener.
TEST_F(TkSettingsMenuTest, LeavingAppliesTheQuestHintsAtOnce)
{
    qCTkQuestSceneContext* quests = Scene().GetQuestSceneContext();
    ASSERT_NE(quests, nullptr);
    for (const bool full : {true, false})
    {
        SCOPED_TRACE(full);
        Profile().m_bQuestHints = true;
        quests->SetHintsShown(true);
        qCTkSettingsMenuGs* menu = Open(full);
        qCOptionsMenuToggleElementGameUi* hints = nullptr;
        for (qCOptionsMenuElementGameUi* row : menu->GetList(0).m_vRows)
            if (auto* toggle = dynamic_cast<qCOptionsMenuToggleElementGameUi*>(row);
                toggle && toggle->m_pValue == &Profile().m_bQuestHints)
                hints = toggle;
        ASSERT_NE(hints, nullptr);
        hints->SelectNext();
        EXPECT_FALSE(Profile().m_bQuestHints);
        EXPECT_TRUE(quests->AreHintsShown()) << "nothing before the menu leaves";
        menu->Back();
        Frame();
        ASSERT_FALSE(IsOpen(menu));
        EXPECT_FALSE(quests->AreHintsShown());
    }
}

// A new voice language: the menu music stops before the banks change and starts again after them,
// the music heard from the root state's scene (a profile without a scene of its own finds it).
TEST_F(TkSettingsMenuTest, AVoiceLanguageRestartsTheRootsMenuMusicAroundTheBanks)
{
    qCFModModule module;
    module.Init();
    qCLevelRecord* level = Scene().GetLevelSet().CreateEmptyLevel();
    auto* music = new qCBasicFModEventGo;
    music->SetName("MAINMENU"_qs);
    level->m_oLevel.AddGameObject(music);
    ASSERT_EQ(Scene().FindBasicFModEventGo("MAINMENU"_qs), music);
    qCTkSettingsProfile loose;
    loose.m_pGame = &m_oGame;
    loose.m_uVoiceLanguage = 2;
    CLogCapture log;
    EXPECT_EQ(loose.ApplyVoiceLanguage(), 2u);
    const std::string text = log.Text();
    const size_t stopped = text.find("Music: sound object \"MAINMENU\" stopped\n");
    const size_t voices = text.find("Settings: voices in ");
    const size_t started = text.find("Music: sound object \"MAINMENU\" started\n");
    ASSERT_NE(stopped, std::string::npos) << text;
    ASSERT_NE(voices, std::string::npos) << text;
    ASSERT_NE(started, std::string::npos) << text;
    EXPECT_LT(stopped, voices);
    EXPECT_LT(voices, started);
    module.Exit();
}

// Leaving after a new voice language sets the global "music_sequence" to 1: the menu music goes
// on from the menu's part.
TEST_F(TkSettingsMenuTest, LeavingAfterANewVoiceLanguageSetsTheMusicSequence)
{
    qCFModModule module;
    module.SetOutputType(qStudio::OutputType::Offline);
    module.EnableStudio();
    module.Init();
    ASSERT_NE(module.GetStudioSystem(), nullptr);
    const std::string bank = ::testing::TempDir() + "SettingsMusicSequence.bank";
    std::ofstream(bank) << "[Bank]\n[parameter:/music_sequence]\nValue=0\n";
    qStudio::BankHandle handle;
    ASSERT_EQ(module.GetStudioSystem()->LoadBankFile(bank.c_str(), &handle), qStudio::Result::Ok);
    for (const bool voiceChanged : {false, true})
    {
        ASSERT_EQ(module.GetStudioSystem()->SetParameterByName("music_sequence", 0.0f, false), qStudio::Result::Ok);
        qCTkSettingsMenuGs* menu = Open(true);
        Frame();
        ASSERT_TRUE(IsOpen(menu));
        if (voiceChanged)
            menu->ResetCurrentPage(); // page 0 of the title menu's settings: the voice language too
        menu->Close();
        Frame();
        ASSERT_FALSE(IsOpen(menu));
        float value = -1.0f;
        ASSERT_TRUE(module.GetGlobalParameter("music_sequence"_qs, &value, nullptr));
        EXPECT_EQ(value, voiceChanged ? 1.0f : 0.0f) << (voiceChanged ? "voice changed" : "voice kept");
    }
    module.Exit();
}

TEST_F(TkSettingsMenuTest, PageResetsRestoreTheirDefaults)
{
    // From the pause page: page 0 resets the text language but not the voice language.
    qCTkSettingsProfile& p = Profile();
    p.m_uTextLanguage = 1;
    p.m_uVoiceLanguage = 2;
    qCTkSettingsMenuGs* menu = Open(false);
    p.m_bInvertCameraY = true;
    p.m_fCameraSensitivity = 0.9f;
    menu->ResetCurrentPage();
    EXPECT_EQ(p.m_uTextLanguage, 33u);
    EXPECT_EQ(p.m_uVoiceLanguage, 2u);
    EXPECT_FALSE(p.m_bInvertCameraY);
    EXPECT_FLOAT_EQ(p.m_fCameraSensitivity, 0.5f);
    EXPECT_TRUE(menu->NeedsRestart()) << "the text language moved back to the default";

    // Page 1 resets the display values its rows do not show from the pause page.
    p.m_bWindowed = true;
    p.m_uGraphicQuality = 7;
    p.m_fSfxVolume = 0.2f;
    const u32 profile = GetPerformanceProfile();
    SetPerformanceProfile(0);
    menu->SelectPage(1);
    menu->ResetCurrentPage();
    EXPECT_FALSE(p.m_bWindowed);
    EXPECT_EQ(p.m_uGraphicQuality, 2u);
    EXPECT_FLOAT_EQ(p.m_fSfxVolume, 1.0f);
    EXPECT_EQ(GetPerformanceProfile(), 2u) << "the display values apply at once: \"PC_High\"";
    SetPerformanceProfile(profile);

    // The controls page resets the keys of the player in view only.
    p.m_auPrimaryBindings[2] = p.m_auPrimaryBindings[16] = qSInputKeyCode::A;
    menu->SelectPage(2);
    menu->SwitchPlayer();
    ASSERT_TRUE(menu->IsPlayer2View());
    // Player 2 has no device: the pad picture is shown and the reset does nothing.
    menu->ResetCurrentPage();
    EXPECT_EQ(p.m_auPrimaryBindings[16], u32(qSInputKeyCode::A));
    menu->SwitchPlayer();
    menu->ResetCurrentPage();
    EXPECT_EQ(p.m_auPrimaryBindings[2], u32(qSInputKeyCode::Ctrl));
    EXPECT_EQ(p.m_auPrimaryBindings[16], u32(qSInputKeyCode::A));
}

// Delete asks before a page reset. While the question covers the menu, the menu holds none of its
// keys (they are the message's keys at the message's priority), so Escape answers the question
// (no: the page keeps its values) instead of leaving the menu, which takes its keys back after.
TEST_F(TkSettingsMenuTest, TheResetQuestionAnswersItsKeysWhileTheMenuLetsGoOfItsOwn)
{
    // The message's keys as the root state gives them, taken while a message is open.
    qCInputKeyAction confirm(qSInputKeyCode::Return, 0), cancel(qSInputKeyCode::Escape, 0);
    for (qCInputKeyAction* key : {&confirm, &cancel})
    {
        key->SetPriority(qTkUiResources::kMenuKeyPriority);
        key->SetExclusive(true);
    }
    qCModalSystemMessageGs::SetKeys(&confirm, &cancel);
    const auto heldByMenu = [&](u32 code) {
        u32 count = 0;
        for (qCInputKeyAction* action : qCInputKeyAction::GetRegisteredActions())
            if (action->GetKeyCode() == code && action->IsExclusive() &&
                action->GetPriority() == qTkUiResources::kMenuKeyPriority && action != &confirm && action != &cancel)
                ++count;
        return count;
    };
    qCTkSettingsMenuGs* menu = Open(false);
    Frame();
    ASSERT_TRUE(IsOpen(menu));
    // The menu reads the input context's actions and holds no keys of its own.
    EXPECT_EQ(heldByMenu(qSInputKeyCode::Return), 0u);
    EXPECT_EQ(heldByMenu(qSInputKeyCode::Escape), 0u);
    Profile().m_bInvertCameraY = true;
    menu->AskReset();
    Frame();
    auto* question = dynamic_cast<qCTkModalSystemMessageGs*>(m_oGame.GetStateStack().GetTop());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->m_uKind, u32(qCModalSystemMessageGs::Kind_Navigable));
    EXPECT_EQ(heldByMenu(qSInputKeyCode::Return), 0u);
    EXPECT_EQ(heldByMenu(qSInputKeyCode::Escape), 0u);
    confirm.Register();
    cancel.Register();
    for (int frame = 0; frame < 100 && !question->IsAnswered(); ++frame)
    {
        SimulateKey(cancel, true);
        Frame();
    }
    SimulateKey(cancel, false);
    EXPECT_TRUE(question->IsAnswered());
    EXPECT_FALSE(question->IsConfirmed());
    confirm.Unregister();
    cancel.Unregister();
    for (int frame = 0; frame < 100 && m_oGame.GetStateStack().GetTop() != menu; ++frame)
        Frame();
    ASSERT_EQ(m_oGame.GetStateStack().GetTop(), menu) << "Escape answered the question, not the menu";
    EXPECT_TRUE(Profile().m_bInvertCameraY) << "no: the page keeps its values";
    EXPECT_EQ(heldByMenu(qSInputKeyCode::Return), 0u);
    EXPECT_EQ(heldByMenu(qSInputKeyCode::Escape), 0u);
    qCModalSystemMessageGs::SetKeys(nullptr, nullptr);
}

// The row's input display names the action and shows its keyboard key from the prompts' table.
TEST_F(TkSettingsMenuTest, ARowRebindsItsOwnActionOnly)
{
    const bool ownPrompts = !qCGameInputAtlasManager::GetInstance();
    if (ownPrompts)
        qCGameInputAtlasManager::OnInitHook(true);
    const qCGameInputAtlasManager& prompts = *qCGameInputAtlasManager::GetInstance();
    LoadScreens();
    qCTkSettingsMenuGs* menu = Open(true);
    const auto& rows = menu->GetList(2).m_vRows;
    auto* fly = dynamic_cast<qCOptionsMenuKeyBindingElementGameUi*>(rows[0]);
    auto* sprint = dynamic_cast<qCOptionsMenuKeyBindingElementGameUi*>(rows[1]);
    ASSERT_NE(fly, nullptr);
    ASSERT_NE(sprint, nullptr);
    EXPECT_FALSE(fly->m_bAcceptPad);
    // No refused keys of the row's own: the binder's capture refuses Escape, PrintScreen and the rest.
    EXPECT_TRUE(fly->m_vExcludedKeys.IsEmpty());
    EXPECT_TRUE(fly->IsKeyAllowed(qSInputKeyCode::MouseRight));
    EXPECT_TRUE(fly->IsKeyAllowed(qSInputKeyCode::MouseLeft));
    CLogCapture log;
    const u32 j = qSInputKeyCode::A + 9;
    fly->OnKeyChosen(j);
    EXPECT_EQ(Profile().m_auPrimaryBindings[1], j);
    // The unlisted jump keeps Space.
    EXPECT_EQ(Profile().m_auPrimaryBindings[0], 78u);
    EXPECT_TRUE(log.Contains("Settings menu: Player Fly bound to J"));
    ASSERT_NE(fly->m_pInputDisplay, nullptr);
    EXPECT_STREQ(fly->m_pInputDisplay->m_sActionName.CStr(), "Player Fly");
    EXPECT_TRUE(fly->m_pInputDisplay->m_bKeyboardGlyphs);
    qSInputDisplaySlot slots[qSKeyBindingEntry::kGroupSize];
    ASSERT_EQ(prompts.ComputeSlots("Player Fly"_qs, true, false, slots), 1u);
    EXPECT_STREQ(slots[0].m_pName, "J");
    // Several actions may share a key.
    sprint->OnKeyChosen(j);
    EXPECT_EQ(Profile().m_auPrimaryBindings[2], j);
    EXPECT_EQ(Profile().m_auPrimaryBindings[1], j);
    EXPECT_EQ(Profile().m_auPrimaryBindings[3], u32(qSInputKeyCode::MouseLeft));
    // What a test of the program reads beside its picture of the controls page.
    menu->SelectPage(0);
    menu->SelectPage(2);
    EXPECT_TRUE(log.Contains("Settings menu: player 1 keys shown: Player Fly J, Player Sprint J, Player Fire ")) << log.Text();
    menu->Close();
    Frame();
    if (ownPrompts)
        qCGameInputAtlasManager::OnInitHook(false);
}

TEST_F(TkSettingsMenuTest, TheAudioOutputRowWalksTheDriversAndResetsToTheSystemDefault)
{
    qCFModModule module;
    module.SetOutputObject(std::make_unique<CThreeDriversOutput>());
    module.Init();
    Profile().m_iAudioDriver = 1;
    qCTkSettingsMenuGs* menu = Open(false);
    qFModOptionsMenuAudioDriverElementGameUi* row = menu->GetAudioRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(menu->GetList(1).m_vRows[3], row) << "after the three volumes";
    EXPECT_STREQ(row->GetCaption().CStr(), "Headphones");
    CLogCapture log;
    row->SelectNext();
    EXPECT_EQ(Profile().m_iAudioDriver, 2);
    EXPECT_TRUE(log.Contains("Settings menu: audio output 2 (HDMI)"));
    EXPECT_FALSE(row->CanSelectNext());
    menu->SelectPage(1);
    menu->ResetCurrentPage();
    EXPECT_EQ(Profile().m_iAudioDriver, -1);
    EXPECT_EQ(row->GetIndex(), -1);
    EXPECT_STREQ(row->GetCaption().CStr(), "Option_Default");
    menu->Close();
    Frame();
    module.Exit();
}

// The sample screen's tabs: a click on a tab's button shows its page, and the tab of the page
// shown changes nothing.
TEST_F(TkSettingsMenuTest, ATabClickShowsItsPage)
{
    LoadScreens();
    qCTkSettingsMenuGs* menu = Open(true);
    Frame();
    qCUIWindow* window = menu->GetWindow();
    ASSERT_NE(window, nullptr);
    const auto tab = [&](const char* name) { return Button(window, name); };
    ASSERT_NE(tab("CATEG_2_BUTTON"), nullptr);
    CLogCapture log;
    tab("CATEG_2_BUTTON")->Press();
    EXPECT_EQ(menu->GetCurrentPage(), 2u);
    tab("CATEG_1_BUTTON")->Press();
    EXPECT_EQ(menu->GetCurrentPage(), 1u);
    tab("CATEG_1_BUTTON")->Press();
    EXPECT_EQ(menu->GetCurrentPage(), 1u);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Settings menu: page 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("Settings menu: page 1"), text.rfind("Settings menu: page 1")) << "once: " << text;
    menu->Close();
    Frame();
}

// On the sample screen: the current category in its selected look, the others in their unselected
// one, an unselected look's button showing its page; the content and the black backdrop fade in
// from the title menu; the reset button asks before a reset and the back button leaves.
TEST_F(TkSettingsMenuTest, TheCategoryLooksAndThePromptBarOfTheSampleScreen)
{
    LoadScreens();
    qCTkSettingsMenuGs* menu = Open(true);
    Frame();
    qCUIWindow* window = menu->GetWindow();
    ASSERT_NE(window, nullptr);
    qCUIWindow* zone = window->FindDescendant("NAV_CATEG_ZONE"_qs);
    ASSERT_NE(zone, nullptr);
    EXPECT_FALSE(zone->FindDescendant("CATEGORIES_FRAME_CONSOLE"_qs)->IsVisible());
    EXPECT_FALSE(zone->FindDescendant("CATEG_UNSELECT_CONSOLE"_qs)->IsVisible());
    const auto looks = [&] {
        std::string shown;
        for (const char* look : {"CATEG_0_BUTTON", "CATEG_1_BUTTON", "CATEG_2_BUTTON", "CATEG_0_UNSELECT",
                                 "CATEG_1_UNSELECT", "CATEG_2_UNSELECT"})
            shown += zone->FindDescendant(qCTString<>(look))->IsVisible() ? '1' : '0';
        return shown;
    };
    EXPECT_EQ(looks(), "100011");
    ASSERT_NE(Button(zone, "CATEG_2_UNSELECT"), nullptr);
    Button(zone, "CATEG_2_UNSELECT")->Press();
    EXPECT_EQ(menu->GetCurrentPage(), 2u);
    EXPECT_EQ(looks(), "001110");
    for (const char* faded : {"CONTENT_FRAME", "BLACK"})
    {
        qCUIWindow* fading = window->FindDescendant(qCTString<>(faded));
        ASSERT_NE(fading, nullptr) << faded;
        EXPECT_TRUE(fading->IsVisible()) << faded;
    }
    qCUIGameButton* reset = Button(window, "OTHER_INPUT");
    qCUIGameButton* back = Button(window, "BACK_INPUT");
    ASSERT_TRUE(reset && back);
    CLogCapture log;
    reset->Press();
    EXPECT_TRUE(log.Contains("Settings menu: reset button pressed"));
    Frame();
    qIGameState* question =
        m_oGame.GetStateStack().FindStateOfKind(qCTkModalSystemMessageGs::GetStaticMetaClass());
    ASSERT_NE(question, nullptr);
    question->Close();
    Frame();
    Frame();
    back->Press();
    EXPECT_TRUE(menu->IsClosingRequested());
    for (int frame = 0; frame < 10 && IsOpen(menu); ++frame)
        Frame();
    EXPECT_FALSE(IsOpen(menu));
}

// A state the menu opens waits for the next walk to be pushed: the reset and back buttons pressed
// meanwhile neither replace it (the first would be lost) nor close the menu under it.
TEST_F(TkSettingsMenuTest, ThePromptButtonsWaitForTheStateOpeningAbove)
{
    LoadScreens();
    qCTkSettingsMenuGs* menu = Open(true);
    Frame();
    qCUIWindow* window = menu->GetWindow();
    ASSERT_NE(window, nullptr);
    qCUIGameButton* reset = Button(window, "OTHER_INPUT");
    qCUIGameButton* back = Button(window, "BACK_INPUT");
    ASSERT_TRUE(reset && back);
    auto* opening = new qCTkModalSystemMessageGs();
    menu->SetPendingChild(opening);
    reset->Press();
    back->Press();
    EXPECT_EQ(menu->GetPendingChild(), opening);
    EXPECT_FALSE(menu->IsClosingRequested());
    Frame();
    ASSERT_EQ(m_oGame.GetStateStack().GetTop(), opening);
    opening->Close();
    for (int frame = 0; frame < 10 && m_oGame.GetStateStack().GetTop() != menu; ++frame)
        Frame();
    EXPECT_EQ(m_oGame.GetStateStack().GetTop(), menu);
    EXPECT_TRUE(IsOpen(menu));
}

// The rows move with the game's "Navigate Down" and "Navigate Up" actions, each press used up.
TEST_F(TkSettingsMenuTest, TheGamesMenuKeysMoveTheShownRows)
{
    LoadScreens();
    qCTkSettingsMenuGs* menu = Open(true);
    Frame();
    qCUINavigableZone* zone = menu->GetList(0).m_pZone;
    ASSERT_NE(zone, nullptr);
    ASSERT_GT(zone->GetNavigables().GetCount(), 1u);
    const qCUINavigable* first = zone->GetFocus();
    ASSERT_NE(first, nullptr);
    const auto press = [&](u32 index) { return PressAndRun(index); };
    EXPECT_TRUE(press(qSTkInputActions::NavigateDown));
    EXPECT_NE(zone->GetFocus(), first) << "moved down";
    EXPECT_TRUE(press(qSTkInputActions::NavigateUp));
    EXPECT_EQ(zone->GetFocus(), first) << "and up again";
    EXPECT_FALSE(press(qSTkInputActions::NavigateUp)) << "the first row cannot move up: the press stays";
    menu->Close();
    Frame();
}

// With player 1 on pad 0 the menu answers the pad through the input context's actions: the
// D-pad's right raises the focused music gauge, button 3 asks for the page reset and button 1
// goes back.
TEST_F(TkSettingsMenuTest, APadDrivesTheMenu)
{
    using K = qSInputKeyCode;
    LoadScreens();
    CTestInputServices keys(nullptr);
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    ASSERT_NE(input, nullptr);
    input->SetPlayerDevice(0, 0, true);
    Profile().m_fMusicVolume = 0.5f;
    qCTkSettingsMenuGs* menu = Open(true);
    Frame();
    ASSERT_TRUE(IsOpen(menu));
    // One frame with that pad button just down, then one with every button up.
    const auto padFrame = [&](u32 button) {
        for (bool down : {true, false})
        {
            m_oTime.Advance(0.02f);
            for (qSInputKeyState& key : keys.m_aKeys)
                key = qSInputKeyState();
            if (down)
                keys.m_aKeys[K::GetPadKey(0, button)].m_uFlags =
                    qSInputKeyState::kExists | qSInputKeyState::kDown | qSInputKeyState::kJustPressed;
            for (u32 i = 0; i < input->GetActionCount(); ++i)
                input->GetAction(i)->Update(m_oTime);
            Frame();
        }
    };
    menu->SelectPage(1);
    const qCTkSettingsMenuGs::SList& sound = menu->GetList(1);
    ASSERT_GT(sound.m_vRows.GetCount(), 1u);
    auto* music = dynamic_cast<qCOptionsMenuRatioElementGameUi*>(sound.m_vRows[1]);
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->m_pMainButton && music->m_pMainButton->m_pNavigable);
    ASSERT_TRUE(sound.m_pZone->SetFocus(music->m_pMainButton->m_pNavigable, true));
    padFrame(15);
    EXPECT_FLOAT_EQ(Profile().m_fMusicVolume, 0.51f) << "the D-pad's right";
    padFrame(14);
    EXPECT_FLOAT_EQ(Profile().m_fMusicVolume, 0.5f) << "the D-pad's left";

    padFrame(3);
    auto* question = dynamic_cast<qCTkModalSystemMessageGs*>(m_oGame.GetStateStack().GetTop());
    ASSERT_NE(question, nullptr) << "button 3 asks before a reset";
    question->Close();
    for (int frame = 0; frame < 100 && m_oGame.GetStateStack().GetTop() != menu; ++frame)
        Frame();
    ASSERT_EQ(m_oGame.GetStateStack().GetTop(), menu);
    EXPECT_FALSE(menu->IsClosingRequested());
    padFrame(1);
    EXPECT_FALSE(IsOpen(menu)) << "button 1 goes back";
}

// Records each change of a window's visibility: shown or hidden, at once or with its fade.
struct SShowRecord
{
    std::vector<std::pair<bool, bool>> m_vChanges;
    static bool OnShow(SShowRecord* self, qSUIWindowEvent& event, bool immediate)
    {
        self->m_vChanges.emplace_back(event.m_bVisible, immediate);
        return event.m_bVisible;
    }
};

// The player arrows fade in on the controls page and fade out on the others.
TEST_F(TkSettingsMenuTest, TheCentreArrowsFadeWithTheControlsPage)
{
    LoadScreens();
    qCTkSettingsMenuGs* menu = Open(true);
    Frame();
    qCUIWindow* arrows = menu->GetWindow()->FindDescendant("CENTER_ARROW_FRAME"_qs);
    ASSERT_NE(arrows, nullptr);
    SShowRecord shows;
    arrows->m_dShow = qCTDelegate<bool(qSUIWindowEvent&, bool)>::FromFunction<&SShowRecord::OnShow>(&shows);
    menu->SelectPage(qCTkSettingsMenuGs::kControlsPage);
    Frame();
    menu->SelectPage(0);
    Frame();
    const std::vector<std::pair<bool, bool>> faded = {{true, false}, {false, false}};
    EXPECT_EQ(shows.m_vChanges, faded);
    arrows->m_dShow = {};
    menu->Close();
    Frame();
}

// The navigation keys repeat every 0.2 s while held, but a menu counts only the key going down: a
// hold of 0.3 s moves one row, or one page.
TEST_F(TkSettingsMenuTest, AHeldKeyMovesOneRowOrOnePage)
{
    LoadScreens();
    qCTkSettingsMenuGs* menu = Open(true);
    Frame();
    qCUINavigableZone* zone = menu->GetList(0).m_pZone;
    ASSERT_NE(zone, nullptr);
    ASSERT_GT(zone->GetNavigables().GetCount(), 3u);
    const qCUINavigable* first = zone->GetFocus();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(zone->CanMoveDown());
    zone->MoveDown();
    const qCUINavigable* second = zone->GetFocus();
    ASSERT_TRUE(zone->SetFocus(const_cast<qCUINavigable*>(first), true));
    HoldAndRun(qSTkInputActions::NavigateDown, 0.3f);
    EXPECT_EQ(zone->GetFocus(), second) << "one row for one hold";
    HoldAndRun(qSTkInputActions::NavigateCategRight, 0.3f);
    EXPECT_EQ(menu->GetCurrentPage(), 1u) << "one page for one hold";
    HoldAndRun(qSTkInputActions::NavigateCategRight, 0.1f);
    EXPECT_EQ(menu->GetCurrentPage(), 2u) << "a fresh press moves on";
    menu->Close();
    Frame();
}

// The category keys move the tab focus along the sample screen's tab row and press the tab they
// reach, each press used up; the last tab goes no further.
TEST_F(TkSettingsMenuTest, TheCategoryKeysWalkTheTabRow)
{
    LoadScreens();
    qCTkSettingsMenuGs* menu = Open(true);
    Frame();
    auto* zone = menu->GetWindow()->FindDescendantOf<qCUINavigableZone>("NAV_CATEG_ZONE"_qs);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetNavigables().GetCount(), 6u) << "each tab's two looks";
    const auto focused = [&] { return std::string(zone->GetFocus() ? zone->GetFocus()->GetName().GetData() : "-"); };
    EXPECT_EQ(focused(), "CATEG_0_BUTTON");
    const auto press = [&](u32 index) { return PressAndRun(index); };
    using A = qSTkInputActions;
    EXPECT_FALSE(press(A::NavigateCategLeft)) << "no tab left of the first";
    EXPECT_EQ(menu->GetCurrentPage(), 0u);
    EXPECT_TRUE(press(A::NavigateCategRight));
    EXPECT_EQ(menu->GetCurrentPage(), 1u);
    EXPECT_EQ(focused(), "CATEG_1_BUTTON") << "the focus on the selected look";
    EXPECT_TRUE(press(A::NavigateCategRight));
    EXPECT_EQ(menu->GetCurrentPage(), 2u);
    EXPECT_FALSE(press(A::NavigateCategRight)) << "the last tab goes no further";
    EXPECT_EQ(menu->GetCurrentPage(), 2u);
    EXPECT_TRUE(press(A::NavigateCategLeft));
    EXPECT_EQ(menu->GetCurrentPage(), 1u);
    EXPECT_EQ(focused(), "CATEG_1_BUTTON");
    menu->Close();
    Frame();
}

// On the controls page, the player in view whose pad picture shows has no select prompt and no
// reset button: their presses and the validate key do nothing there; the keyboard player and the
// other pages keep both.
TEST_F(TkSettingsMenuTest, APadPictureInViewHidesTheSelectPromptAndTheReset)
{
    LoadScreens();
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    input->SetPlayerDevice(0, qCTkInputSceneContext::DeviceKeyboard, true);
    input->SetPlayerDevice(1, qCTkInputSceneContext::DeviceNone, true);
    qCTkSettingsMenuGs* menu = Open(true);
    Frame();
    qCUIWindow* window = menu->GetWindow();
    ASSERT_NE(window, nullptr);
    qCUIWindow* select = window->FindDescendant("SELECT_INPUT"_qs);
    qCUIWindow* reset = window->FindDescendant("OTHER_INPUT"_qs);
    qCUIWindow* arrows = window->FindDescendant("CENTER_ARROW_FRAME"_qs);
    ASSERT_TRUE(select && reset && arrows);
    const auto asked = [&] {
        return m_oGame.GetStateStack().FindStateOfKind(qCTkModalSystemMessageGs::GetStaticMetaClass()) != nullptr;
    };
    menu->SelectPage(2);
    EXPECT_TRUE(select->IsVisible() && reset->IsVisible()) << "player 1 on the keyboard";
    Button(arrows, "RIGHT")->Press();
    ASSERT_TRUE(menu->IsPlayer2View());
    EXPECT_FALSE(select->IsVisible()) << "player 2's pad picture";
    EXPECT_FALSE(reset->IsVisible());
    Button(window, "OTHER_INPUT")->Press();
    Frame();
    EXPECT_FALSE(asked()) << "no reset under a pad picture";
    CLogCapture log;
    Button(window, "SELECT_INPUT")->Press();
    menu->ResetCurrentPage();
    EXPECT_FALSE(log.Contains("Settings menu: page 2 reset"));
    menu->SelectPage(0);
    EXPECT_TRUE(select->IsVisible() && reset->IsVisible()) << "another page";
    menu->SelectPage(2);
    EXPECT_FALSE(select->IsVisible() || reset->IsVisible()) << "player 2 still in view";
    Button(arrows, "LEFT")->Press();
    EXPECT_TRUE(select->IsVisible() && reset->IsVisible()) << "back to player 1";
    Button(window, "OTHER_INPUT")->Press();
    Frame();
    EXPECT_TRUE(asked());
    menu->Close();
    Frame();
}

// Each page of the sample screen scrolls its rows: the list as tall as its rows, a row a wheel
// step, the panel's content the list's size.
TEST_F(TkSettingsMenuTest, EachPageScrollsItsRows)
{
    const SettingsScreenDesktop desktop(m_oGame);
    LoadScreens();
    qCTkSettingsMenuGs* menu = Open(true);
    Frame();
    for (u32 page = 0; page < 4; ++page)
    {
        SCOPED_TRACE(page);
        const qCTkSettingsMenuGs::SList& list = menu->GetList(page);
        auto* panel = dynamic_cast<qCUIScrollPanel*>(list.m_pFrame);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(list.m_pZone, nullptr);
        ASSERT_FALSE(list.m_vRows.IsEmpty());
        const i32 rowHeight = list.m_vRows[0]->GetWindow()->m_iHeight;
        ASSERT_GT(rowHeight, 0);
        EXPECT_EQ(list.m_pZone->m_iHeight, rowHeight * i32(list.m_vRows.GetCount()));
        EXPECT_EQ(panel->m_iWheelStep, rowHeight);
        ASSERT_NE(panel->m_pContent, nullptr);
        EXPECT_EQ(panel->m_pContent->m_iHeight, list.m_pZone->m_iHeight);
    }
    menu->Close();
    Frame();
}

// The controls page shows a player on the keyboard the key list and a player on a pad (or without
// a device) one pad picture, the Xbox One one without a known model; a device change follows.
TEST_F(TkSettingsMenuTest, EachPlayerSeesTheKeysOrOnePadPicture)
{
    LoadScreens();
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    input->SetPlayerDevice(0, qCTkInputSceneContext::DeviceKeyboard, true);
    input->SetPlayerDevice(1, qCTkInputSceneContext::DeviceNone, true);
    qCTkSettingsMenuGs* menu = Open(true);
    Frame();
    qCUIWindow* window = menu->GetWindow();
    ASSERT_NE(window, nullptr);
    static const char* const kPads[] = {"XONE_CONTROLLER", "XSERIES_CONTROLLER", "PS4_CONTROLLER", "PS5_CONTROLLER",
                                        "SWITCH_CONTROLLER"};
    // The shown picture of a player's layout group (-1 none, -2 more than one).
    const auto shownPad = [&](bool second) {
        int shown = -1;
        for (int i = 0; i < 5; ++i)
        {
            const std::string name = std::string(second ? "P2_" : "") + kPads[i];
            qCUIWindow* picture = window->FindDescendant(qCTString<>(name.c_str()));
            EXPECT_NE(picture, nullptr) << name;
            if (picture && picture->IsVisible())
                shown = shown == -1 ? i : -2;
        }
        return shown;
    };
    EXPECT_EQ(shownPad(false), -1);
    EXPECT_TRUE(menu->GetList(2).m_pZone->IsVisible());
    EXPECT_EQ(shownPad(true), 0);
    EXPECT_FALSE(menu->GetList(3).m_pZone->IsVisible());
    // Only a key list has its scroll bar.
    const auto barHidden = [&](u32 list) {
        auto* panel = dynamic_cast<qCUIScrollPanel*>(menu->GetList(list).m_pFrame);
        return panel ? panel->m_bBarHidden : true;
    };
    EXPECT_FALSE(barHidden(2));
    EXPECT_TRUE(barHidden(3));
    // Player 2's pictures name the hover's hold (without the game's texts, by their keys).
    auto* hold = window->FindDescendant("P2_PS4_CONTROLLER"_qs)->FindDescendantOf<qCUILabel>("HOVER"_qs);
    ASSERT_NE(hold, nullptr);
    EXPECT_STREQ(hold->GetText().CStr(), "Input_Hover Input_Hold");
    input->SetPlayerDevice(1, qCTkInputSceneContext::DeviceKeyboard, true);
    EXPECT_EQ(shownPad(true), -1);
    EXPECT_TRUE(menu->GetList(3).m_pZone->IsVisible());
    EXPECT_FALSE(barHidden(3));
    menu->Close();
    Frame();
}

// The arrow pair of the sample screen switches the controls page's player: shown on that page
// only, right to player 2 and left back, each only from the other player's view.
TEST_F(TkSettingsMenuTest, TheArrowsSwitchTheControlsPlayer)
{
    LoadScreens();
    qCTkSettingsMenuGs* menu = Open(true);
    Frame();
    qCUIWindow* window = menu->GetWindow();
    qCUIWindow* arrows = window ? window->FindDescendant("CENTER_ARROW_FRAME"_qs) : nullptr;
    ASSERT_NE(arrows, nullptr);
    qCUIGameButton* left = Button(arrows, "LEFT");
    qCUIGameButton* right = Button(arrows, "RIGHT");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_FALSE(arrows->IsVisible());
    right->Press();
    EXPECT_FALSE(menu->IsPlayer2View()) << "not on the controls page";
    menu->SelectPage(2);
    Frame();
    EXPECT_TRUE(arrows->IsVisible());
    const struct
    {
        bool m_bRight, m_bPlayer2;
    } presses[] = {{false, false}, {true, true}, {true, true}, {false, false}};
    // Each switch opens the lists out from their sides.
    qC2dElementAnim fromLeft, fromRight;
    fromLeft.m_sName = "ExpandSizeShowLeft"_qs;
    fromRight.m_sName = "ExpandSizeShowRight"_qs;
    qC2dElementAnimMgr::Get().AddAnim(&fromLeft);
    qC2dElementAnimMgr::Get().AddAnim(&fromRight);
    for (const auto& p : presses)
    {
        menu->GetList(2).m_pFrame->StopAnim();
        menu->GetList(3).m_pFrame->StopAnim();
        const bool switches = menu->IsPlayer2View() != p.m_bPlayer2;
        (p.m_bRight ? right : left)->Press();
        EXPECT_EQ(menu->IsPlayer2View(), p.m_bPlayer2) << p.m_bRight;
        EXPECT_EQ(menu->GetList(2).m_pFrame->GetAnim(), switches ? &fromLeft : nullptr) << p.m_bRight;
        EXPECT_EQ(menu->GetList(3).m_pFrame->GetAnim(), switches ? &fromRight : nullptr) << p.m_bRight;
    }
    qC2dElementAnimMgr::Get().RemoveAnim(&fromLeft);
    qC2dElementAnimMgr::Get().RemoveAnim(&fromRight);
    menu->GetList(2).m_pFrame->StopAnim();
    menu->GetList(3).m_pFrame->StopAnim();
    menu->SelectPage(0);
    Frame();
    EXPECT_FALSE(arrows->IsVisible());
    menu->Close();
    Frame();
}
