/*
 * Checks the input module from the events fed into it to the values callers read back. Most cases
 * share a fixture: platform keys, mouse buttons or engine input calls are recorded first, one step
 * then runs the module, and key states, actions and scans are read afterwards. The module is a
 * single shared instance and the engine input calls outlive a case, so the fixture saves, resets
 * and restores them around each one. The first three cases need no module and check the name
 * tables, the reflected event kinds and a lone key state.
 */
#include "input/InputModule.h"

#include "app/Engine.h"
#include "input/PadManager.h"
#include "kernel/files/IniFile.h"
#include "meta/MetaTestSupport.h"
#include "platform/Keyboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

TEST(InputKeys, NameTablesAndLookups)
{
    // Each row ties one code to its three names and its virtual key, with 0 where the key has
    // none. Indexed pads take 24 codes each from 166 on, so pad 2 button 9 is 166 + 2 * 24 + 9 =
    // 223.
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
        // The key name table holds the short names of codes 0 to 262; 263 means no key.
        EXPECT_STREQ(KeyNameTable[c.m_uCode], c.m_uCode < 263 ? c.m_pShort : "") << c.m_uCode;
    }
    EXPECT_EQ(qSKeyNameTable::kCount, 263u);
    // The lookup ignores case, so "numpad 5" finds "Numpad 5". An unknown name gives 0, the same
    // code as "None", so the result alone cannot tell the two apart.
    EXPECT_EQ(qSInputKeyCode::FromDisplayName("numpad 5"_qs), 42u);
    EXPECT_EQ(qSInputKeyCode::FromDisplayName("Nothing"_qs), 0u);
    // 263 still has the display name "---"; one code further the lookup must give an empty string.
    EXPECT_STREQ(qSInputKeyCode::GetDisplayName(264), "");
    // 166 + 1 * 24 + 3 = 193.
    EXPECT_EQ(qSInputKeyCode::GetPadKey(1, 3), 193u);
    // The first argument is what the action asks for, the second what is held: Any accepts Ctrl,
    // while asking for Ctrl with nothing held fails.
    EXPECT_TRUE(AcceptsModifiers(InputModifier_Any, InputModifier_Ctrl));
    EXPECT_FALSE(AcceptsModifiers(InputModifier_Ctrl, 0));
    EXPECT_TRUE(AcceptsModifiers(InputModifier_Ctrl | InputModifier_Alt, InputModifier_Ctrl | InputModifier_Alt));
}

TEST(InputKeys, EventKindsAreAReflectedEnumeration)
{
    EnsureMetaStarted();
    // The cast gives null if the type is not registered as an enumeration, and the assertion then
    // stops the case before the pointer is used.
    const auto* kinds = dynamic_cast<const qCEnumMetaClass*>(qSTMetaTypeOf<qSInputKeyEventKind::EType>::Get());
    ASSERT_NE(kinds, nullptr);
    EXPECT_STREQ(kinds->GetName().CStr(), "qSInputKeyEventKind::EType");
    EXPECT_STREQ(kinds->GetLabel().CStr(), "Input Event Kind");
    const char* names[] = {"JustStroke", "JustReleased", "Pressed"};
    const char* labels[] = {"Just stroke", "Just released", "Pressed"};
    ASSERT_EQ(kinds->GetValueCount(), 3u);
    for (u32 v = 0; v < 3; ++v)
    {
        // Index and numeric value must agree, so a kind can be looked up by its own value.
        EXPECT_EQ(kinds->GetValueAt(v)->GetValue(), v);
        EXPECT_STREQ(kinds->GetValueAt(v)->GetName().CStr(), names[v]);
        EXPECT_STREQ(kinds->GetValueAt(v)->GetLabel().CStr(), labels[v]);
    }
}

TEST(InputKeys, StateRecordsPressesHoldsAndReleases)
{
    qSInputKeyState key;
    key.m_uFlags |= 0x80; // owners' bits stay
    // The arguments are down, blocked, step length and current time. Held time counts from the
    // press, so the step that sees the press leaves it at 0 although 0.1 is passed; the next one
    // adds its 0.25.
    key.Update(true, false, 0.1f, 5.0f);
    EXPECT_TRUE(key.IsDown() && key.IsJustPressed() && !key.IsJustReleased());
    EXPECT_EQ(key.m_fPressTime, 5.0f);
    EXPECT_EQ(key.m_fHeldTime, 0.0f);
    // The blocked mark follows the latest update: set here, it is gone after the next update
    // passes false.
    key.Update(true, true, 0.25f, 5.25f);
    EXPECT_TRUE(key.IsDown() && !key.IsJustPressed() && key.IsBlocked());
    EXPECT_EQ(key.m_fHeldTime, 0.25f);
    key.Update(false, false, 0.1f, 5.35f);
    EXPECT_TRUE(!key.IsDown() && key.IsJustReleased() && !key.IsBlocked());
    EXPECT_EQ(key.m_uFlags & 0x80, 0x80);
}

namespace
{
// Gathers callback calls as text, so one comparison shows how often the action fired. It has to
// outlive the action registered with its address.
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
        // The instance is shared between cases, which is why leftover keys and counters have to be
        // cleared here.
        m_pModule = qCInputModule::GetInstance();
        ASSERT_NE(m_pModule, nullptr);
        // Copied before Init so that TearDown can put back the calls that were in place before
        // this case.
        m_oPreviousCalls = GetEngineInputCalls();
        ReleasePlatformKeys();
        m_pModule->Init();
        // A counter left by an earlier case would block this one's first steps.
        m_pModule->SetInputBlockCounter(0);
    }
    void TearDown() override
    {
        m_pModule->Exit();
        ReleasePlatformKeys();
        SetEngineInputCalls(&m_oPreviousCalls);
    }
    // Runs the module once, 0.1 seconds later. Whatever was recorded since the last step is seen
    // together, so a press and its release need a step between them to be noticed separately.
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
    // The return value says whether the key changed in the latest step, and the flag gives the
    // direction. A held key has no transition; the release below returns true with the flag false.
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
    // Both keys go up for a whole step, so that the next PrintScreen counts as a new press.
    RecordPlatformScancode(224, false);
    RecordPlatformScancode(70, false);
    Step();
    // A counter of 1 blocks just the next step. The press falls in that step and is lost, so the
    // log grows only after the key is released and pressed again.
    m_pModule->SetInputBlockCounter(1);
    RecordPlatformScancode(70, true);
    Step();
    EXPECT_EQ(presses.m_sLog, "press;");
    RecordPlatformScancode(70, false);
    Step();
    RecordPlatformScancode(70, true);
    Step();
    EXPECT_EQ(presses.m_sLog, "press;press;");

    // Unregistered while the log it points to still exists.
    calls.m_pUnregisterKeyAction(action);
    EXPECT_EQ(m_pModule->GetEngineActionCount(), 0u);
}

TEST_F(InputModuleTest, KeyActionsFollowTheKeyTableInsideTheStep)
{
    // The action reads its keys through the input services, so the module has to be the installed
    // one.
    ASSERT_EQ(GetInputServices(), m_pModule);
    qCInputKeyAction jump(qSInputKeyCode::Space, 0);
    jump.Register();
    RecordPlatformScancode(44, true); // Space
    RecordPlatformMouseButton(1, true);
    Step();
    EXPECT_TRUE(jump.IsJustStroke());
    // Button 1 is reported as the lowest bit of the mask, hence 1.
    EXPECT_EQ(GetEngineInputCalls().m_pGetMouseButtons(), 1u);
    EXPECT_EQ(m_pModule->GetKeyFlags(qSInputKeyCode::Space) & 0x0C, 0x0Cu);
    EXPECT_STREQ(m_pModule->GetKeyName(qSInputKeyCode::Space), "Space");
    // Nothing new is recorded, so the same held key turns from a stroke into a plain press.
    Step();
    EXPECT_FALSE(jump.IsJustStroke());
    EXPECT_TRUE(jump.IsPressed());
    jump.Unregister();
    RecordPlatformScancode(44, false);
    Step();
    EXPECT_FALSE(jump.IsPressed());
}

TEST_F(InputModuleTest, WheelAndDoubleClicksGiveOneStepPresses)
{
    const qSEngineInputCalls& calls = GetEngineInputCalls();
    ASSERT_NE(calls.m_pSetWheelDirection, nullptr);
    // Two wheel calls and two double clicks before one step still give a single press of each key.
    calls.m_pSetWheelDirection(3);
    calls.m_pSetWheelDirection(1);
    calls.m_pAddDoubleClick(0);
    calls.m_pAddDoubleClick(0);
    Step();
    // These references point into the live key table, so the checks after the second step read the
    // new state without fetching it again.
    const qSInputKeyState& up = m_pModule->GetKeyState(qSInputKeyCode::MouseWheelUp);
    const qSInputKeyState& left = m_pModule->GetKeyState(qSInputKeyCode::MouseDoubleLeft);
    EXPECT_TRUE(up.IsJustPressed());
    EXPECT_TRUE(left.IsJustPressed());
    EXPECT_FALSE(m_pModule->GetKeyState(qSInputKeyCode::MouseDoubleRight).IsDown());
    // Wheel and double clicks have no release event of their own: a step without new input
    // releases them.
    Step();
    EXPECT_TRUE(up.IsJustReleased());
    EXPECT_TRUE(left.IsJustReleased());
    // The sign picks the wheel key; a size of 2 still gives one press.
    calls.m_pSetWheelDirection(-2);
    Step();
    EXPECT_TRUE(m_pModule->GetKeyState(qSInputKeyCode::MouseWheelDown).IsJustPressed());
}

TEST_F(InputModuleTest, BlockCounterBlocksTheNextStepsAndKeepsHeldKeys)
{
    qCInputKeyAction action(qSInputKeyCode::A, 0);
    action.Register();
    // A is recorded before three steps. The first two are blocked and take the counter from 2 to
    // 0; the third is free.
    m_pModule->SetInputBlockCounter(2);
    RecordPlatformScancode(4, true); // A
    Step();
    EXPECT_TRUE(m_pModule->GetKeyState(qSInputKeyCode::A).IsBlocked());
    EXPECT_FALSE(action.IsJustStroke());
    Step();
    EXPECT_TRUE(m_pModule->GetKeyState(qSInputKeyCode::A).IsBlocked());
    Step();
    const qSInputKeyState& a = m_pModule->GetKeyState(qSInputKeyCode::A);
    EXPECT_FALSE(a.IsBlocked());
    EXPECT_TRUE(a.IsDown());
    EXPECT_FALSE(a.IsJustPressed()); // the press is not reported again
    // Held time runs on while blocked: 0 at the press, then 0.1 for each of the two later steps.
    EXPECT_NEAR(a.m_fHeldTime, 0.2f, 1e-5f);
    EXPECT_FALSE(action.IsJustStroke());
    EXPECT_TRUE(action.IsPressed());
    action.Unregister();

    // Only the steps count the block down: starting the module again leaves it.
    m_pModule->SetInputBlockCounter(2);
    m_pModule->Exit();
    m_pModule->Init();
    EXPECT_EQ(m_pModule->GetInputBlockCounter(), 2);
    Step();
    Step();
    EXPECT_EQ(m_pModule->GetInputBlockCounter(), 0);
}

TEST_F(InputModuleTest, LosingTheFocusReleasesHeldKeys)
{
    qIEngine* engine = qIEngine::GetInstance();
    if (!engine)
        GTEST_SKIP() << "no engine in this binary";
    auto* previous = engine->m_pFocusTest;
    // The lambda captures nothing, so the flag it reads must be static.
    static bool s_bFocus = true;
    engine->m_pFocusTest = [](const qIEngine*) { return s_bFocus; };
    RecordPlatformScancode(44, true);
    Step();
    // The scancode stays recorded as down throughout. Losing the focus alone reads as a release,
    // and regaining it as a fresh press.
    s_bFocus = false;
    Step();
    EXPECT_TRUE(m_pModule->GetKeyState(qSInputKeyCode::Space).IsJustReleased());
    s_bFocus = true;
    Step();
    EXPECT_TRUE(m_pModule->GetKeyState(qSInputKeyCode::Space).IsJustPressed());
    // The engine outlives this case, so its own focus test goes back in.
    engine->m_pFocusTest = previous;
}

TEST_F(InputModuleTest, TypedTextScansAndKeyNames)
{
    const qSEngineInputCalls& calls = GetEngineInputCalls();
    calls.m_pAddTypedCharacter('h');
    // A value above one byte must stay a single code point. Typed text can be read at once,
    // without a step.
    calls.m_pAddTypedCharacter(0x20AC);
    EXPECT_TRUE(m_pModule->HasTypedText());
    EXPECT_EQ(m_pModule->GetTypedCodePoints().GetCount(), 2u);
    EXPECT_EQ(m_pModule->GetTypedCodePoints()[1], 0x20ACu);
    m_pModule->ClearTypedText();
    EXPECT_FALSE(m_pModule->HasTypedText());

    // The any-key scan prefers the keyboard over the mouse.
    RecordPlatformMouseButton(1, true);
    RecordPlatformScancode(5, true); // B
    Step();
    u32 code = 0;
    EXPECT_TRUE(m_pModule->ScanAny(qCInputModule::EScan::JustPressed, code));
    EXPECT_EQ(code, u32(qSInputKeyCode::A + 1));
    EXPECT_TRUE(m_pModule->ScanMouse(qCInputModule::EScan::Held, code));
    EXPECT_EQ(code, u32(qSInputKeyCode::MouseLeft));
    // A scan that finds nothing also sets the code to 0, overwriting the one found before.
    EXPECT_FALSE(m_pModule->ScanFirstPad(qCInputModule::EScan::Held, false, code));
    EXPECT_EQ(code, 0u);
    // With B blocked, the same scan in the same step passes over it and reaches the mouse button.
    m_pModule->BlockKey(qSInputKeyCode::A + 1);
    EXPECT_TRUE(m_pModule->ScanAny(qCInputModule::EScan::JustPressed, code));
    EXPECT_EQ(code, u32(qSInputKeyCode::MouseLeft));

    // Existing keys: the double clicks and the phone key have no source.
    EXPECT_FALSE(m_pModule->GetKeyFlags(qSInputKeyCode::MouseDoubleLeft) & qSInputKeyState::kExists);
    EXPECT_FALSE(m_pModule->GetKeyFlags(qSInputKeyCode::PhoneBack) & qSInputKeyState::kExists);
    EXPECT_TRUE(m_pModule->GetKeyFlags(qSInputKeyCode::MouseWheelUp) & qSInputKeyState::kExists);
    EXPECT_TRUE(m_pModule->GetKeyFlags(qSInputKeyCode::GetPadKey(3, 23)) & qSInputKeyState::kExists);
    EXPECT_TRUE(qSInputKeyState().Test(qSInputKeyEventKind::JustStroke) == false);
    EXPECT_STREQ(qSInputKeyEventKind::GetName(qSInputKeyEventKind::Pressed), "Pressed");
}

TEST_F(InputModuleTest, MouseDeltaAndCursorLock)
{
    // The arguments are window width, height and cursor x, y. The second call moves from (50, 20)
    // to (60, 30): delta x is 10, normalised x is 60 / 200 = 0.3 and normalised delta y is 10 /
    // 100 = 0.1.
    m_pModule->SetMainWindowState(200, 100, 50, 20);
    m_pModule->SetMainWindowState(200, 100, 60, 30);
    EXPECT_EQ(m_pModule->GetMouseDelta().m_fX, 10.0f);
    EXPECT_FLOAT_EQ(m_pModule->GetNormalisedMousePosition().m_fX, 0.3f);
    EXPECT_FLOAT_EQ(m_pModule->GetNormalisedMouseDelta().m_fY, 0.1f);
    EXPECT_EQ(m_pModule->GetTimeSinceMouseMove(), 0.0f);
    m_pModule->SetMainWindowState(200, 100, 60, 30);
    EXPECT_EQ(m_pModule->GetMouseDelta().m_fX, 0.0f);

    // Locked, every frame measures from the lock centre.
    m_pModule->SetCursorLock(true);
    EXPECT_TRUE(m_pModule->IsCursorHidden());
    m_pModule->SetMainWindowState(200, 100, 65, 30);
    // The cursor was at x = 60 when the lock was set, so 65 gives 5 again on this repeated call.
    // Unlocked, an unchanged position would give 0.
    m_pModule->SetMainWindowState(200, 100, 65, 30);
    EXPECT_EQ(m_pModule->GetMouseDelta().m_fX, 5.0f);
    m_pModule->SetCursorLock(false);
    EXPECT_FALSE(m_pModule->IsCursorHidden());
}

// `IgnoreJoysticks` of section `Inputs` is read as an integer: any value but 0 ignores the pads;
// a missing key or a value that is no integer allows them.
TEST_F(InputModuleTest, IgnoreJoysticksComesFromTheInputsSection)
{
    const char* tmp = std::getenv("TMPDIR");
    // The process id keeps test processes running side by side from sharing the file.
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/" + std::to_string(getpid()) + "_ignore.ini";
    const qCIniFile* previous = m_pModule->GetSettingsIni();
    const struct
    {
        const char* m_pText;
        bool m_bIgnore;
    } cases[] = {{"[Inputs]\nIgnoreJoysticks = 1\n", true},  {"[Inputs]\nIgnoreJoysticks = 7\n", true},
                 {"[Inputs]\nIgnoreJoysticks = 0\n", false}, {"[Inputs]\nIgnoreJoysticks = yes\n", false},
                 {"[Inputs]\nOther = 1\n", false},           {"[Other]\nIgnoreJoysticks = 1\n", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pText);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the file is opened. Each pass replaces the text of the one before.
        std::ofstream(path) << c.m_pText;
        qCIniFile ini;
        ASSERT_TRUE(ini.Open(qCTStringRef<qChar>(path.c_str())));
        // The module keeps this pointer, while the settings object lasts for one pass only. It has
        // to be replaced before settings are read again.
        m_pModule->SetSettingsIni(&ini);
        m_pModule->ReadSettings();
        EXPECT_EQ(m_pModule->GetIgnoreJoysticks(), c.m_bIgnore);
        // The flag must also reach the pad manager, not just the module.
        EXPECT_EQ(qCInputPadManager::Get().GetIgnorePads(), c.m_bIgnore);
    }
    m_pModule->SetSettingsIni(previous);
    // Reading again brings the flag back in line with the restored settings.
    m_pModule->ReadSettings();
    std::remove(path.c_str());
}
