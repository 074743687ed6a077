#include "ui/KeyBinder.h"

#include "app/Engine.h"
#include "input/InputModule.h"
#include "platform/Keyboard.h"

#include <gtest/gtest.h>

namespace
{
struct SResult
{
    u32 m_uKey = 0;
    bool m_bCancelled = false;
};

class KeyBinderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pInput = qCInputModule::GetInstance();
        ASSERT_NE(m_pInput, nullptr);
        m_oCalls = GetEngineInputCalls();
        ReleasePlatformKeys();
        m_pInput->Init();
        m_oBinder.SetKeyCallback(&m_oResult, [](void* object, u32 key) { static_cast<SResult*>(object)->m_uKey = key; });
        m_oBinder.SetCancelCallback(&m_oResult, [](void* object) { static_cast<SResult*>(object)->m_bCancelled = true; });
        m_oBinder.Enter(m_oTime);
    }
    void TearDown() override
    {
        m_pInput->Exit();
        ReleasePlatformKeys();
        SetEngineInputCalls(&m_oCalls);
    }
    // One input step, then the binder's update.
    void Frame()
    {
        m_oTime.Advance(0.1f);
        m_pInput->Execute(m_oTime);
        m_oBinder.Update(m_oTime);
    }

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
    EXPECT_STREQ(m_oBinder.m_pWindow->m_sName.GetData(), "KeyBinder");
    RecordPlatformScancode(40, true); // Return opened the binder: pressed in the first step
    Frame();
    EXPECT_TRUE(m_oBinder.m_bStarted);
    EXPECT_EQ(m_oBinder.m_uCapturedKey, 0u);
    RecordPlatformScancode(40, false);
    RecordPlatformMouseButton(1, true);
    Frame();
    EXPECT_EQ(m_oBinder.m_uCapturedKey, u32(qSInputKeyCode::MouseLeft));
    EXPECT_TRUE(m_oBinder.IsClosing());
    m_oBinder.Leave(m_oTime);
    EXPECT_EQ(m_oResult.m_uKey, u32(qSInputKeyCode::MouseLeft));
    EXPECT_EQ(m_oBinder.m_pWindow, nullptr);
    EXPECT_EQ(m_pInput->GetInputBlockCounter(), 1);
}

TEST_F(KeyBinderTest, RefusedRangesWaitAndEscapeCancels)
{
    m_oBinder.m_bAcceptMouse = false;
    m_oBinder.m_bAcceptKeyboard = true;
    Frame(); // starts
    RecordPlatformMouseButton(1, true);
    Frame();
    EXPECT_EQ(m_oBinder.m_uCapturedKey, 0u);
    EXPECT_FALSE(m_oBinder.IsClosing());
    RecordPlatformScancode(41, true); // Escape
    Frame();
    EXPECT_TRUE(m_oBinder.IsClosing());
    m_oBinder.Leave(m_oTime);
    EXPECT_TRUE(m_oResult.m_bCancelled);
    EXPECT_EQ(m_oResult.m_uKey, 0u);
}
