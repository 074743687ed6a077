#include "input/InputModule.h"

#include "app/Engine.h"
#include "platform/Keyboard.h"

#include <gtest/gtest.h>

#include <string>

TEST(InputKeys, NameTablesAndLookups)
{
    const struct
    {
        u32 m_uCode;
        const char* m_pDisplay;
        const char* m_pIdentifier;
        const char* m_pShort;
        u32 m_uVirtualKey;
    } cases[] = {
        {0, "None", "KEY_None", "", 0},
        {1, "A", "KEY_A", "A", 'A'},
        {36, "9", "KEY_N9", "9", '9'},
        {42, "Numpad 5", "KEY_Numpad5", "N5", 101},
        {58, "F12", "KEY_F12", "F12", 123},
        {82, "PrintScreen", "KEY_PrintScreen", "PrtSc", 44},
        {84, "\xC2\xB2", "KEY_QuoteDbl", "DbQu", 222},
        {87, "Mouse left button double", "KEY_MouseButtonDoubleLeft", "MsDbLt", 0},
        {94, "First pad button 0 QuadDown", "KEY_FirstPadButton0", "FpBt0", 0},
        {140, "Tool Pad right stick left", "KEY_ToolPadButton22", "TpRtStLt", 0},
        {166 + 48 + 9, "Indexed pad 2 button 9 Start", "KEY_IndexedPad2Button9", "Ip2Bt9", 0},
        {261, "Indexed pad 3 right stick right", "KEY_IndexedPad3Button23", "Ip3RtStRt", 0},
        {262, "Phone button back", "KEY_PhoneBack", "Back", 0},
        {263, "---", "", "---", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(qSInputKeyCode::GetDisplayName(c.m_uCode), c.m_pDisplay) << c.m_uCode;
        EXPECT_STREQ(qSInputKeyCode::GetIdentifier(c.m_uCode), c.m_pIdentifier) << c.m_uCode;
        EXPECT_STREQ(qSInputKeyCode::GetShortName(c.m_uCode), c.m_pShort) << c.m_uCode;
        EXPECT_EQ(qSInputKeyCode::GetVirtualKey(c.m_uCode), c.m_uVirtualKey) << c.m_uCode;
    }
    EXPECT_EQ(qSInputKeyCode::FromDisplayName("numpad 5"_qs), 42u);
    EXPECT_EQ(qSInputKeyCode::FromDisplayName("Nothing"_qs), 0u);
    EXPECT_STREQ(qSInputKeyCode::GetDisplayName(264), "");
    EXPECT_EQ(qSInputKeyCode::GetPadKey(1, 3), 193u);
    EXPECT_TRUE(AcceptsModifiers(InputModifier_Any, InputModifier_Ctrl));
    EXPECT_FALSE(AcceptsModifiers(InputModifier_Ctrl, 0));
    EXPECT_TRUE(AcceptsModifiers(InputModifier_Ctrl | InputModifier_Alt, InputModifier_Ctrl | InputModifier_Alt));
}

TEST(InputKeys, StateRecordsPressesHoldsAndReleases)
{
    qSInputKeyState key;
    key.m_uFlags |= 0x80; // owners' bits stay
    key.Update(true, false, 0.1f, 5.0f);
    EXPECT_TRUE(key.IsDown() && key.IsJustPressed() && !key.IsJustReleased());
    EXPECT_EQ(key.m_fPressTime, 5.0f);
    EXPECT_EQ(key.m_fHeldTime, 0.0f);
    key.Update(true, true, 0.25f, 5.25f);
    EXPECT_TRUE(key.IsDown() && !key.IsJustPressed() && key.IsBlocked());
    EXPECT_EQ(key.m_fHeldTime, 0.25f);
    key.Update(false, false, 0.1f, 5.35f);
    EXPECT_TRUE(!key.IsDown() && key.IsJustReleased() && !key.IsBlocked());
    EXPECT_EQ(key.m_uFlags & 0x80, 0x80);
}

namespace
{
struct SPresses
{
    std::string m_sLog;
};

void OnPress(void* user)
{
    static_cast<SPresses*>(user)->m_sLog += "press;";
}

class InputModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pModule = qCInputModule::GetInstance();
        ASSERT_NE(m_pModule, nullptr);
        m_oPreviousCalls = GetEngineInputCalls();
        ReleasePlatformKeys();
        m_pModule->Init();
    }
    void TearDown() override
    {
        m_pModule->Exit();
        ReleasePlatformKeys();
        SetEngineInputCalls(&m_oPreviousCalls);
    }
    void Step()
    {
        m_oTime.Advance(0.1f);
        m_pModule->Execute(m_oTime);
    }

    qCInputModule* m_pModule = nullptr;
    qSEngineInputCalls m_oPreviousCalls;
    qSTime m_oTime;
};
} // namespace

TEST_F(InputModuleTest, EngineActionsFireOnceAPressThroughTheEngineCalls)
{
    const qSEngineInputCalls& calls = GetEngineInputCalls();
    ASSERT_NE(calls.m_pRegisterKeyAction, nullptr);
    SPresses presses;
    const u32 printScreen = qSInputKeyCode::PrintScreen;
    void* action = calls.m_pRegisterKeyAction("Take screen shot", &printScreen, 1, 0, &OnPress, &presses);
    ASSERT_NE(action, nullptr);

    RecordPlatformScancode(70, true); // PrintScreen
    Step();
    Step(); // held: no second press
    EXPECT_EQ(presses.m_sLog, "press;");
    bool pressed = false;
    EXPECT_FALSE(calls.m_pGetKeyTransition(qSInputKeyCode::PrintScreen, pressed));
    RecordPlatformScancode(70, false);
    Step();
    EXPECT_TRUE(calls.m_pGetKeyTransition(qSInputKeyCode::PrintScreen, pressed));
    EXPECT_FALSE(pressed);

    // Without modifiers, Ctrl held keeps the action from firing; a blocked step reports nothing.
    RecordPlatformScancode(224, true);
    RecordPlatformScancode(70, true);
    Step();
    EXPECT_EQ(presses.m_sLog, "press;");
    RecordPlatformScancode(224, false);
    RecordPlatformScancode(70, false);
    Step();
    m_pModule->SetInputBlockCounter(1);
    RecordPlatformScancode(70, true);
    Step();
    EXPECT_EQ(presses.m_sLog, "press;");
    RecordPlatformScancode(70, false);
    Step();
    RecordPlatformScancode(70, true);
    Step();
    EXPECT_EQ(presses.m_sLog, "press;press;");

    calls.m_pUnregisterKeyAction(action);
    EXPECT_EQ(m_pModule->GetEngineActionCount(), 0u);
}

TEST_F(InputModuleTest, GameFrameworkActionsReadTheirKeysState)
{
    ASSERT_EQ(GetInputServices(), m_pModule);
    qCInputKeyAction jump(qSInputKeyCode::Space, 0);
    jump.Activate();
    RecordPlatformScancode(44, true); // Space
    RecordPlatformMouseButton(1, true);
    Step();
    EXPECT_TRUE(jump.IsFreshPress());
    EXPECT_EQ(GetEngineInputCalls().m_pGetMouseButtons(), 1u);
    EXPECT_EQ(m_pModule->GetKeyFlags(qSInputKeyCode::Space) & 0x0C, 0x0Cu);
    EXPECT_STREQ(m_pModule->GetKeyName(qSInputKeyCode::Space), "Space");
    Step();
    EXPECT_FALSE(jump.IsFreshPress());
    EXPECT_TRUE(jump.IsHeld());
    jump.Unregister();
    RecordPlatformScancode(44, false);
    Step();
    EXPECT_EQ(jump.GetState(), 0u);
}
