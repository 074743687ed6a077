// The input context on the real pad manager with a virtual pad: player 1 takes the pad, the
// keyboard takes over on a key stroke, the pad's activity takes it back, and unplugging the pad
// leaves player 1 on the keyboard.
#include "game/core/TkInputSceneContext.h"

#include "game_framework/GameScene.h"
#include "input/PadCandidates.h"
#include "input/PadManager.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "platform/Keyboard.h"
#include "platform/PadLibraries.h"
#include "platform/VirtualPad.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using K = qSInputKeyCode;

class CStruckKeys : public qIInputServices
{
public:
    qSInputKeyState m_aStates[K::Count];
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    const qSInputKeyState& GetKeyState(u32 code) const override { return m_aStates[code < K::Count ? code : 0]; }
};

class TkInputVirtualPadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        ResetPlatformPads();
        qSPadCandidates::s_bHidEnabled = false;
        qSPadCandidates::s_bSonyEnabled = false;
        m_rPads.CloseAllPads();
        m_pPrevious = SetInputServices(&m_oKeys);
        SetPlatformKeyboardFrenchOverride(0);
    }
    void TearDown() override
    {
        m_pScene.reset();
        m_rPads.CloseAllPads();
        m_rPads.SetPadCount(0);
        qSPadCandidates::Get().Clear();
        DetachPlatformVirtualPad(m_oPad);
        ResetPlatformPads();
        qSPadCandidates::s_bSonyEnabled = true;
        SetInputServices(m_pPrevious);
        SetPlatformKeyboardFrenchOverride(-1);
    }
    void Frame()
    {
        m_rPads.ReadAllPads();
        m_pInput->Update(qSTime());
        for (qSInputKeyState& state : m_oKeys.m_aStates)
            state = qSInputKeyState();
    }

    qCInputPadManager& m_rPads = qCInputPadManager::Get();
    qSPlatformVirtualPad m_oPad;
    CStruckKeys m_oKeys;
    qIInputServices* m_pPrevious = nullptr;
    std::unique_ptr<qCGameScene> m_pScene;
    qCTkInputSceneContext* m_pInput = nullptr;
};
} // namespace

TEST_F(TkInputVirtualPadTest, Player1MovesBetweenTheVirtualPadAndTheKeyboard)
{
    if (!AttachPlatformVirtualPad(m_oPad, 0x045E, 0x028E, "Test pad"))
        GTEST_SKIP() << "SDL refuses virtual pads here";
    // Joystick axes rest at 0, which a controller reads as half-pressed triggers.
    SetPlatformVirtualPadAxis(m_oPad, 4, -32768);
    SetPlatformVirtualPadAxis(m_oPad, 5, -32768);
    qCInputPadManager::OnDeviceChange(0x8000);
    m_pScene = std::make_unique<qCGameScene>();
    m_pInput = new qCTkInputSceneContext();
    m_pInput->SetPadPort(&GetTkPadManagerPort());
    m_pScene->AddContext(m_pInput); // wants one pad: the manager opens the virtual one
    ASSERT_EQ(m_rPads.GetConnectedCount(), 1u);
    CLogCapture log;
    Frame();
    ASSERT_EQ(m_pInput->GetPlayerDevice(false), 0) << log.Text();
    EXPECT_EQ(m_pInput->GetAction(0)->GetKey(0).m_uKey, K::GetPadKey(0, 0));
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_iPad, 0);

    m_oKeys.m_aStates[K::A + ('G' - 'A')].m_uFlags = qSInputKeyState::kExists | qSInputKeyState::kDown | qSInputKeyState::kJustPressed;
    Frame();
    ASSERT_EQ(m_pInput->GetPlayerDevice(false), qCTkInputSceneContext::DeviceKeyboard);
    EXPECT_EQ(m_pInput->GetAction(0)->GetKey(0).m_uKey, u32(K::Space));

    SetPlatformVirtualPadButton(m_oPad, 0, true);
    Frame();
    EXPECT_EQ(m_pInput->GetPlayerDevice(false), 0);
    SetPlatformVirtualPadButton(m_oPad, 0, false);

    // Unplugged: the manager drops it at its next read, player 1 loses it and is reassigned.
    DetachPlatformVirtualPad(m_oPad);
    Frame();
    EXPECT_TRUE(log.Contains("Game: player 1 has no device")) << log.Text();
    Frame();
    EXPECT_EQ(m_pInput->GetPlayerDevice(false), qCTkInputSceneContext::DeviceKeyboard);
    EXPECT_EQ(m_pInput->GetLeftStick(0).m_iPad, -1);
}
