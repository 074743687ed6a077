// The game's input context: its 49 actions and their keys by device, the assignment of keyboard and
// pads to the two players, the keyboard/pad switch, player 2 joining and quitting, the play state
// switching game play off, and the pad vibrations. Pads and keys are fakes behind the context's
// own interfaces.
#include "game/core/TkInputSceneContext.h"

#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameInputAtlas.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "platform/Keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using K = qSInputKeyCode;

class CFakePads : public qITkPadPort
{
public:
    struct SPad
    {
        i32 m_iSlot;
        bool m_bActive = false;
        f32 m_afMotors[2] = {};
    };
    std::vector<SPad> m_vPads;
    u32 m_uWanted = 0;
    u32 m_uRefreshes = 0;

    u32 GetOpenCount() const override { return u32(m_vPads.size()); }
    i32 GetOpenSlot(u32 index) const override { return index < m_vPads.size() ? m_vPads[index].m_iSlot : -1; }
    bool HasActivity(u32 index) const override { return index < m_vPads.size() && m_vPads[index].m_bActive; }
    u32 GetWantedCount() const override { return m_uWanted; }
    void SetWantedCount(u32 count) override { m_uWanted = count; }
    void Refresh() override { ++m_uRefreshes; }
    void Close(u32 index) override
    {
        if (index < m_vPads.size())
            m_vPads.erase(m_vPads.begin() + index);
    }
    SPad* Find(i32 slot)
    {
        for (SPad& pad : m_vPads)
            if (pad.m_iSlot == slot)
                return &pad;
        return nullptr;
    }
    f32 GetMotor(i32 slot, u32 motor) const override
    {
        const SPad* pad = const_cast<CFakePads*>(this)->Find(slot);
        return pad ? pad->m_afMotors[motor & 1] : 0.0f;
    }
    void SetMotor(i32 slot, u32 motor, f32 value) override
    {
        if (SPad* pad = Find(slot))
            pad->m_afMotors[motor & 1] = value;
    }
    void Listen(qCTkInputSceneContext*, bool) override {}
};

// Keys struck this frame.
class CFakeKeys : public qIInputServices
{
public:
    qSInputKeyState m_aStates[K::Count];

    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    const qSInputKeyState& GetKeyState(u32 code) const override { return m_aStates[code < K::Count ? code : 0]; }
    void Strike(u32 code) { m_aStates[code].m_uFlags = qSInputKeyState::kExists | qSInputKeyState::kDown | qSInputKeyState::kJustPressed; }
    void ReleaseAll()
    {
        for (qSInputKeyState& state : m_aStates)
            state = qSInputKeyState();
    }
};

class TkInputSceneContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The prompt registry the program's start hook makes.
        m_bOwnRegistry = !qCGameInputAtlasManager::GetInstance();
        if (m_bOwnRegistry)
            qCGameInputAtlasManager::OnInitHook(true);
        m_pPrevious = SetInputServices(&m_oKeys);
        SetPlatformKeyboardFrenchOverride(0);
        qCInputKeyAction::SetEnabledCategories(~0u);
        m_pScene = std::make_unique<qCGameScene>();
        m_pWorld = m_pScene->CreateContext<qCTkWorldStateSceneContext>();
        m_pInput = new qCTkInputSceneContext();
        m_pInput->SetPadPort(&m_oPads);
        m_pInput->SetSettingsProfile(&m_oProfile);
        m_pInput->SetWorldState(m_pWorld);
        m_pScene->AddContext(m_pInput);
        m_pInput->StartInputs();
    }
    void TearDown() override
    {
        m_pScene.reset();
        SetInputServices(m_pPrevious);
        SetPlatformKeyboardFrenchOverride(-1);
        qCInputKeyAction::SetEnabledCategories(~0u);
        if (m_bOwnRegistry)
            qCGameInputAtlasManager::OnInitHook(false);
    }
    void Frame()
    {
        m_pInput->Update(qSTime());
        m_oKeys.ReleaseAll();
    }
    u32 Key(u32 action, u32 slot) const { return m_pInput->GetAction(action)->GetKey(slot).m_uKey; }

    CFakePads m_oPads;
    CFakeKeys m_oKeys;
    qIInputServices* m_pPrevious = nullptr;
    qCTkSettingsProfile m_oProfile;
    std::unique_ptr<qCGameScene> m_pScene;
    qCTkWorldStateSceneContext* m_pWorld = nullptr;
    qCTkInputSceneContext* m_pInput = nullptr;
    bool m_bOwnRegistry = false;
};
} // namespace

TEST_F(TkInputSceneContextTest, TheFortyNineActionsTakeTheirKeysGroupsRepeatsAndRanks)
{
    CLogCapture log;
    Frame();
    ASSERT_EQ(m_pInput->GetPlayerDevice(false), qCTkInputSceneContext::DeviceKeyboard);
    EXPECT_TRUE(log.Contains("Game: player 1 on the keyboard, moves W A S D")) << log.Text();
    ASSERT_EQ(m_pInput->GetActionCount(), 49u);
    // Keyboard player: the profile's key, then the secondary key when it is a keyboard or mouse key.
    EXPECT_EQ(Key(0, 0), u32(K::Space));
    EXPECT_EQ(Key(0, 1), u32(K::NoKey));
    EXPECT_EQ(Key(22, 0), u32(K::Up));
    EXPECT_EQ(Key(22, 1), u32(K::NoKey)); // a pad button as secondary is dropped for the keyboard
    // Player 2 has no device: its actions have no key.
    EXPECT_EQ(Key(14, 0), u32(K::NoKey));
    // Any-device actions: default key, pad button as written, secondary.
    EXPECT_EQ(Key(12, 0), u32(K::Return));
    EXPECT_EQ(Key(12, 1), u32(K::UnionPad));
    EXPECT_EQ(Key(35, 1), K::GetPadKey(0, 14));
    for (u32 i = 0; i < 49; ++i)
    {
        const qCInputKeyAction* action = m_pInput->GetAction(i);
        EXPECT_STREQ(action->GetName().CStr(), qSTkInputActions::Get(i).m_pName);
        EXPECT_EQ(action->GetCategoryMask(), qSTkInputActions::GetGroup(i));
        EXPECT_TRUE(action->IsRegistered());
        if (i > 0)
        {
            EXPECT_GT(action->GetPriority(), m_pInput->GetAction(i - 1)->GetPriority()) << i;
        }
    }
    EXPECT_EQ(qSTkInputActions::GetGroup(49), 1u);
    // The profile's key replaces the default once rebound.
    m_oProfile.m_auPrimaryBindings[0] = K::A + ('J' - 'A');
    m_pInput->Rebind();
    EXPECT_EQ(Key(0, 0), u32(K::A + ('J' - 'A')));
    // Movement sticks follow the layout.
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_aiUp[0], i32(K::A + ('W' - 'A')));
    SetPlatformKeyboardFrenchOverride(1);
    m_pInput->Rebind();
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_aiUp[0], i32(K::Z));
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_aiLeft[0], i32(K::A + ('Q' - 'A')));
    EXPECT_EQ(m_pInput->GetRightStick(0).m_aiUp[0], i32(K::Up));
    ASSERT_NE(m_pInput->FindPrompt("Left Stick Up"), nullptr);
    EXPECT_EQ(m_pInput->FindPrompt("Left Stick Up")->m_aauCodes[0][0], u32(K::Z));
    // Prompts show indexed pad 0 buttons as first-pad ones, any-device ones as tool-pad ones.
    EXPECT_EQ(m_pInput->FindPrompt("Player Jump")->m_aauCodes[1][0], u32(K::FirstPad));
    EXPECT_EQ(m_pInput->FindPrompt("Player 2 Join")->m_aauCodes[4][0], u32(K::FirstPad));
    EXPECT_EQ(m_pInput->FindPrompt("Unlock Feature")->m_aauCodes[1][0], u32(K::ToolPad + 14));
}

// The prompts go into the registry the input displays draw from, with the glyph sets of every pad
// kind and the keyboard; a display of "Player Jump" shows the player's own key, and leaving the
// inputs clears the registry.
TEST_F(TkInputSceneContextTest, InputDisplaysShowThePlayersKeysFromThePromptRegistry)
{
    qCGameInputAtlasManager* prompts = qCGameInputAtlasManager::GetInstance();
    ASSERT_NE(prompts, nullptr);
    for (const char* kind : {"", "PAD_X360", "PAD_XONE", "XSERIES controller", "PAD_DSS", "PAD_DS4", "PAD_NSNP", "KEYBOARD"})
        EXPECT_NE(prompts->FindAtlas(qCTStringRef<qChar>(kind)), nullptr) << kind;
    EXPECT_EQ(prompts->FindAtlas("PAD_XONE"_qs), prompts->FindAtlas(""_qs)) << "one set for three names";
    EXPECT_EQ(prompts->FindAtlas("PAD_X360"_qs), prompts->FindAtlas(""_qs));
    EXPECT_NE(prompts->FindAtlas("PAD_DS4"_qs), prompts->FindAtlas(""_qs));
    EXPECT_EQ(prompts->GetDefaultAtlas(), prompts->FindAtlas(""_qs));
    EXPECT_EQ(prompts->GetKeyboardAtlas(), prompts->FindAtlas("KEYBOARD"_qs));

    u32 jump = 0;
    while (std::strcmp(qSTkInputActions::Get(jump).m_pName, "Player Jump") != 0)
        ++jump;
    m_oProfile.m_auPrimaryBindings[jump] = K::A + ('J' - 'A');
    m_pInput->Rebind();
    const qSKeyBindingEntry* entry = m_pInput->FindPrompt("Player Jump");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_aauCodes[0][0], u32(K::A + ('J' - 'A')));
    EXPECT_EQ(entry->m_aauCodes[0][1], 263u);
    EXPECT_EQ(entry->m_aauCodes[2][1], 263u);
    qSInputDisplaySlot slots[qSKeyBindingEntry::kGroupSize];
    ASSERT_EQ(prompts->ComputeSlots("Player Jump"_qs, true, false, slots), 1u);
    EXPECT_STREQ(slots[0].m_pName, "J");

    m_pInput->StopInputs();
    EXPECT_EQ(m_pInput->FindPrompt("Player Jump"), nullptr);
    EXPECT_EQ(prompts->FindAtlas("KEYBOARD"_qs), nullptr);
}

TEST_F(TkInputSceneContextTest, Player1SwitchesBetweenPadAndKeyboard)
{
    m_oPads.m_vPads.push_back({0});
    Frame();
    ASSERT_EQ(m_pInput->GetPlayerDevice(false), 0);
    EXPECT_EQ(Key(0, 0), K::GetPadKey(0, 0));
    EXPECT_EQ(Key(22, 1), K::GetPadKey(0, 12));
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_iPad, 0);
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_aiUp[0], 0);
    // A mouse button is no keyboard activity.
    m_oKeys.Strike(K::MouseLeft);
    Frame();
    EXPECT_EQ(m_pInput->GetPlayerDevice(false), 0);
    m_oKeys.Strike(K::A + ('H' - 'A'));
    Frame();
    ASSERT_EQ(m_pInput->GetPlayerDevice(false), qCTkInputSceneContext::DeviceKeyboard);
    EXPECT_EQ(Key(0, 0), u32(K::Space));
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_iPad, -1);
    m_oPads.m_vPads[0].m_bActive = true;
    Frame();
    EXPECT_EQ(m_pInput->GetPlayerDevice(false), 0);
}

TEST_F(TkInputSceneContextTest, Player2JoinsQuitsAndLosesItsPad)
{
    std::vector<bool> heard;
    struct SListener
    {
        std::vector<bool>* m_pHeard;
        void On(bool joined) { m_pHeard->push_back(joined); }
    } listener{&heard};
    m_pInput->GetPlayer2Listeners().ConnectMember<&SListener::On>(&listener);

    // One pad, player 1 on it: player 2 takes the keyboard.
    m_oPads.m_vPads.push_back({0});
    Frame();
    m_pInput->Player2Join();
    EXPECT_EQ(m_oPads.m_uWanted, 2u);
    EXPECT_TRUE(m_pWorld->GetFlag(6));
    Frame();
    EXPECT_EQ(m_pInput->GetPlayerDevice(false), 0);
    EXPECT_EQ(m_pInput->GetPlayerDevice(true), qCTkInputSceneContext::DeviceKeyboard);
    EXPECT_EQ(Key(14, 0), u32(K::Shift));
    EXPECT_EQ(Key(14, 1), u32(K::MouseLeft));
    m_pInput->Player2Join(); // already in: only the listeners again
    m_pInput->Player2Quit();
    EXPECT_EQ(m_pInput->GetPlayerDevice(true), qCTkInputSceneContext::DeviceNone);
    EXPECT_EQ(m_oPads.m_uWanted, 1u);
    EXPECT_FALSE(m_pWorld->GetFlag(6));
    EXPECT_EQ(Key(14, 0), u32(K::NoKey));
    EXPECT_EQ(heard, (std::vector<bool>{true, true, false}));

    // Two pads: player 2 gets the second; unplugging it leaves player 2 without a device.
    m_oPads.m_vPads.push_back({1});
    m_pInput->Player2Join();
    Frame();
    ASSERT_EQ(m_pInput->GetPlayerDevice(true), 1);
    EXPECT_EQ(Key(16, 0), K::GetPadKey(1, 0));
    m_oPads.m_vPads.pop_back();
    m_pInput->OnPadEvent(true, false, 1);
    EXPECT_EQ(m_pInput->GetPlayerDevice(true), qCTkInputSceneContext::DeviceNone);
    EXPECT_TRUE(m_pInput->IsReassignmentRequested());
    // Player 1 on the only pad and no keyboard left over: player 2 gets the keyboard.
    Frame();
    EXPECT_EQ(m_pInput->GetPlayerDevice(true), qCTkInputSceneContext::DeviceKeyboard);
    // A pad plugged while player 2 holds the keyboard resets both players.
    m_oPads.m_vPads.push_back({1});
    m_pInput->OnPadEvent(false, true, 1);
    EXPECT_EQ(m_pInput->GetPlayerDevice(false), qCTkInputSceneContext::DeviceNone);
    EXPECT_EQ(m_pInput->GetPlayerDevice(true), qCTkInputSceneContext::DeviceNone);
    Frame();
    EXPECT_EQ(m_pInput->GetPlayerDevice(false), 0);
    EXPECT_EQ(m_pInput->GetPlayerDevice(true), 1);
}

TEST_F(TkInputSceneContextTest, PlayStateZeroSwitchesGamePlayOffAndClearsTheSticks)
{
    Frame();
    ASSERT_EQ(m_pInput->GetLeftStick(0).m_aiUp[0], i32(K::A + ('W' - 'A')));
    m_pWorld->AddToCounter(0, 1); // a cutscene
    EXPECT_EQ(m_pWorld->GetPlayState(), 0u);
    EXPECT_TRUE(m_pInput->GetAction(0)->IsDisabledByCategory());
    EXPECT_FALSE(m_pInput->GetAction(22)->IsDisabledByCategory());
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_aiUp[0], 0);
    EXPECT_EQ(m_pInput->GetRightStick(0).m_aiUp[0], 0);
    // A rebind meanwhile leaves the sticks alone.
    m_pInput->Rebind();
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_aiUp[0], 0);
    m_pWorld->AddToCounter(0, -1);
    EXPECT_EQ(m_pWorld->GetPlayState(), 4u);
    EXPECT_FALSE(m_pInput->GetAction(0)->IsDisabledByCategory());
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_aiUp[0], i32(K::A + ('W' - 'A')));

    // Camera-only: the movement stick goes, the camera stick stays, a rebind keeps it so.
    m_pInput->DisableAllInputsExceptCamera(true);
    m_pInput->Rebind();
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_aiUp[0], 0);
    EXPECT_EQ(m_pInput->GetRightStick(0).m_aiUp[0], i32(K::Up));
    EXPECT_TRUE(m_pInput->GetAction(0)->IsDisabledByCategory());
    m_pInput->DisableAllInputsExceptCamera(false);
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_aiUp[0], i32(K::A + ('W' - 'A')));
}

TEST_F(TkInputSceneContextTest, VibrationsKeepTheStrongerRequestUntilStopped)
{
    m_oPads.m_vPads.push_back({0});
    Frame();
    EXPECT_EQ(m_pInput->AddVibration(2, 0, 1.0f), nullptr);
    qSTkVibrationRequest* weak = m_pInput->AddVibration(0, 0, 0.3f);
    qSTkVibrationRequest* strong = m_pInput->AddVibration(0, 0, 0.8f, 0.0f);
    m_pInput->UpdateVibrations();
    // The zero-length one expired at once; the endless one drives the motor.
    EXPECT_EQ(m_pInput->GetVibrationCount(), 1u);
    EXPECT_FLOAT_EQ(m_oPads.m_vPads[0].m_afMotors[0], 0.3f);
    strong = m_pInput->AddVibration(0, 0, 0.8f);
    m_pInput->UpdateVibrations();
    EXPECT_FLOAT_EQ(m_oPads.m_vPads[0].m_afMotors[0], 0.8f);
    EXPECT_TRUE(m_pInput->StopVibration(strong));
    EXPECT_FALSE(m_pInput->StopVibration(strong));
    EXPECT_FLOAT_EQ(m_oPads.m_vPads[0].m_afMotors[0], 0.0f);
    m_pInput->UpdateVibrations();
    EXPECT_FLOAT_EQ(m_oPads.m_vPads[0].m_afMotors[0], 0.3f);
    // Switched off in the profile: still tracked, the motor stays at 0.
    m_oProfile.m_bVibration = false;
    EXPECT_TRUE(m_pInput->SetVibrationIntensity(weak, 0.2f));
    m_pInput->UpdateVibrations();
    EXPECT_EQ(m_pInput->GetVibrationCount(), 1u);
    EXPECT_FLOAT_EQ(m_oPads.m_vPads[0].m_afMotors[0], 0.0f);
    EXPECT_TRUE(m_pInput->StopVibrations(0, 0));
    EXPECT_EQ(m_pInput->GetVibrationCount(), 0u);
    // No request left: the motor written directly is still zeroed.
    m_oProfile.m_bVibration = true;
    m_oProfile.m_fVibrationStrength = 1.0f;
    m_pInput->SetPadVibration(0, 1, 0.6f, false);
    EXPECT_FLOAT_EQ(m_oPads.m_vPads[0].m_afMotors[1], 0.6f);
    EXPECT_FALSE(m_pInput->StopVibrations(0, 1));
    EXPECT_FLOAT_EQ(m_oPads.m_vPads[0].m_afMotors[1], 0.0f);
}

// The menus title an action with its UI text key: 0-7 give 141-148, 9-11 149-151, 14-21 152-159,
// 22-27 160-165; 8, 12 and 13 have none, nor has an index outside the table.
TEST(TkInputActionsTest, EachActionNamesItsMenuTextKey)
{
    const struct
    {
        u32 action;
        i32 key;
    } cases[] = {{0, 141},  {7, 148},  {8, -1},   {9, 149},  {11, 151}, {12, -1},
                 {13, -1},  {14, 152}, {21, 159}, {22, 160}, {27, 165}, {49, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(qSTkInputActions::GetActionTextKey(c.action), c.key) << "action " << c.action;
}
