/*
 * Drives the key binder through simulated hardware input. The fixture builds a desktop, starts the
 * input module and opens a binder whose delegates write into a result object. A case records
 * platform key or button states, then runs a frame, in which the input module steps before the
 * binder looks at the keys. The chosen key or the cancellation reaches the delegates when the case
 * calls Leave, not in the frame that decides it.
 */
#include "ui/KeyBinder.h"

#include "app/Engine.h"
#include "input/InputModule.h"
#include "meta/MetaTestSupport.h"
#include "platform/Keyboard.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

namespace
{
struct SResult
{
    u32 m_uKey = 0;
    bool m_bCancelled = false;
    void OnChosen(u32 key) { m_uKey = key; }
    void OnCancel(u32) { m_bCancelled = true; }
    // True lets a key through. Only 5 is turned down.
    bool Refuses82And5(u32 key) { return key != 5; }
};

class KeyBinderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pDesktop = m_oManager.CreateDesktop(nullptr, "Main");
        m_pDesktop->SetSize(400, 300);
        m_oManager.Init();
        qIGameState::SetUiDesktop(m_pDesktop, m_pDesktop);
        m_pInput = qCInputModule::GetInstance();
        ASSERT_NE(m_pInput, nullptr);
        // Kept before Init so that TearDown can put the engine's calls back after Exit.
        m_oCalls = GetEngineInputCalls();
        ReleasePlatformKeys();
        m_pInput->Init();
        // A counter left by an earlier case would block this one's first steps.
        m_pInput->SetInputBlockCounter(0);
        m_oBinder.m_dChosen = qCGameOptionsInputKeyBinderGs::KeyDelegate::FromMember<&SResult::OnChosen>(&m_oResult);
        m_oBinder.m_dCancel = qCGameOptionsInputKeyBinderGs::KeyDelegate::FromMember<&SResult::OnCancel>(&m_oResult);
        // The binder opens here, so its window exists before the first frame of a case.
        m_oBinder.SetActive(m_oTime, true);
        m_oBinder.Enter(m_oTime);
    }
    void TearDown() override
    {
        m_pInput->Exit();
        ReleasePlatformKeys();
        SetEngineInputCalls(&m_oCalls);
        qIGameState::SetUiDesktop(nullptr, nullptr);
    }
    // One input step, then the binder's update.
    void Frame()
    {
        m_oTime.Advance(0.1f);
        m_pInput->Execute(m_oTime);
        m_oBinder.Update(m_oTime);
    }

    qCUIManager m_oManager;
    qCUIDesktop* m_pDesktop = nullptr;
    qCInputModule* m_pInput = nullptr;
    qSEngineInputCalls m_oCalls;
    qSTime m_oTime;
    SResult m_oResult;
    qCGameOptionsInputKeyBinderGs m_oBinder;
};
} // namespace

TEST_F(KeyBinderTest, TheOpeningKeyIsNotTakenAndTheNextPressIs)
{
    ASSERT_NE(m_oBinder.m_pWindow, nullptr);
    EXPECT_EQ(m_oBinder.m_pWindow->GetName(), qCTString<>("KeyBinder"));
    EXPECT_EQ(m_oBinder.m_pWindow->GetRect(), (qSUIRect{0, 0, 400, 300})) << "an invisible layer over the menu";
    EXPECT_EQ(m_oBinder.m_pWindow->m_cColor.m_fA, 0.0f);
    RecordPlatformScancode(40, true); // Return opened the binder: pressed in the first step
    Frame();
    EXPECT_TRUE(m_oBinder.m_bStarted);
    EXPECT_EQ(m_oBinder.m_uChosenKey, 0u);
    RecordPlatformScancode(40, false);
    // The binder started in the frame before, so this press is the first it may take.
    RecordPlatformMouseButton(1, true);
    Frame();
    EXPECT_EQ(m_oBinder.m_uChosenKey, u32(qSInputKeyCode::MouseLeft));
    EXPECT_TRUE(m_oBinder.IsClosing());
    m_oBinder.Leave(m_oTime);
    EXPECT_EQ(m_oResult.m_uKey, u32(qSInputKeyCode::MouseLeft));
    EXPECT_EQ(m_oBinder.m_pWindow, nullptr);
    EXPECT_EQ(m_pDesktop->FindChild(qCTString<>("KeyBinder")), nullptr);
    // SetUp left the counter at 0, and it stands at 1 once the binder has been left.
    EXPECT_EQ(m_pInput->GetInputBlockCounter(), 1);
}

TEST_F(KeyBinderTest, RefusedRangesWaitAndEscapeCancels)
{
    m_oBinder.m_bAcceptMouse = false;
    m_oBinder.m_bAcceptKeyboard = true;
    Frame(); // starts
    RecordPlatformMouseButton(1, true);
    Frame();
    // With the mouse range off the click is passed over and the binder goes on waiting.
    EXPECT_EQ(m_oBinder.m_uChosenKey, 0u);
    EXPECT_FALSE(m_oBinder.IsClosing());
    RecordPlatformScancode(41, true); // Escape
    Frame();
    EXPECT_TRUE(m_oBinder.IsClosing());
    m_oBinder.Leave(m_oTime);
    EXPECT_TRUE(m_oResult.m_bCancelled);
    // A cancelled binder must not report a key as well.
    EXPECT_EQ(m_oResult.m_uKey, 0u);
}

// In one step a later range wins over an earlier one, an allowed key over Escape; the engine's
// excluded keys and the filter's refusals are passed over.
TEST_F(KeyBinderTest, LaterRangesWinAndExcludedOrFilteredKeysAreIgnored)
{
    m_oBinder.m_dFilter =
        qCGameOptionsInputKeyBinderGs::FilterDelegate::FromMember<&SResult::Refuses82And5>(&m_oResult);
    // This frame only starts the binder; keys pressed before it would not be taken.
    Frame();
    RecordPlatformScancode(70, true); // PrintScreen: excluded by the engine
    RecordPlatformScancode(8, true);  // E (5): refused by the filter
    Frame();
    EXPECT_FALSE(m_oBinder.IsClosing());
    RecordPlatformScancode(70, false);
    RecordPlatformScancode(8, false);
    // A frame with both keys up, so that the next one sees only the new presses.
    Frame();
    RecordPlatformScancode(41, true); // Escape
    RecordPlatformScancode(4, true);  // A
    Frame();
    EXPECT_EQ(m_oBinder.m_uChosenKey, u32(qSInputKeyCode::A)) << "the allowed key beats Escape";
    RecordPlatformMouseButton(3, true); // right button in the same step as a keyboard key
    RecordPlatformScancode(5, true);    // B
    // The binder already holds A from the last frame. Clearing it by hand makes the next frame's
    // choice visible on the same binder.
    m_oBinder.m_uChosenKey = 0;
    Frame();
    EXPECT_EQ(m_oBinder.m_uChosenKey, u32(qSInputKeyCode::MouseRight)) << "the mouse wins over the keyboard";
    EXPECT_TRUE(qCGameOptionsInputKeyBinderGs::IsEngineExcluded(103));
    EXPECT_FALSE(qCGameOptionsInputKeyBinderGs::IsEngineExcluded(101));
}
