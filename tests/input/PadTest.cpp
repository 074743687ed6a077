/*
 * Drives the pad manager and the input module with virtual pads and a replaced set of hidapi
 * calls, and checks what comes out as sticks, buttons, keys and motor speeds. A test attaches a
 * pad, sets a pad count so that the manager opens it through the XInput, Sony or HID path, changes
 * the pad's inputs and then calls ReadAllPads or Execute to see them. The manager, the candidates,
 * the description table and the HID switches are shared by the tests, so each test starts from a
 * known state and cleans up what it installed. Descriptions and raw reports are also tested
 * directly, without a manager.
 */
#include "input/InputModule.h"
#include "input/InputSettings.h"
#include "input/PadCandidates.h"
#include "input/PadDescription.h"
#include "input/PadManager.h"
#include "platform/VirtualPad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{
constexpr u16 kXboxVendor = 0x045E, kXboxProduct = 0x028E;
constexpr u16 kSonyVendor = 0x054C, kDualSense = 0x0CE6;

// SDL controller axes and buttons.
enum : u32
{
    AxisLeftX = 0,
    AxisLeftY = 1,
    AxisTriggerLeft = 4,
    ButtonA = 0,
    ButtonDpadLeft = 13,
};

// The manager is a single shared object, so pads, strength and family switches left by one test
// would reach the next. Both detection families start off, and a test that needs one turns it on
// itself.
class PadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetPlatformPads();
        qSPadCandidates::s_bHidEnabled = false;
        qSPadCandidates::s_bSonyEnabled = false;
        m_rPads.CloseAllPads();
        m_rPads.SetVibrationStrength(1.0f);
        m_rPads.EnableVibration(true);
    }
    void TearDown() override
    {
        // Pads are closed before their virtual devices are detached, so the drivers let go of
        // devices that still exist.
        m_rPads.CloseAllPads();
        qSPadCandidates::Get().Clear();
        for (qSPlatformVirtualPad& pad : m_aPads)
            DetachPlatformVirtualPad(pad);
        ResetPlatformPads();
        qSPadCandidates::s_bSonyEnabled = true;
    }
    qSPlatformVirtualPad& Attach(u32 i, u16 vendor, u16 product)
    {
        // EXPECT is used because a fatal ASSERT returns without a value, which does not compile in
        // a function returning a reference.
        EXPECT_TRUE(AttachPlatformVirtualPad(m_aPads[i], vendor, product, "Test pad"));
        // Joystick axes rest at 0, which a controller reads as half-pressed triggers.
        SetTrigger(m_aPads[i], AxisTriggerLeft, 0);
        SetTrigger(m_aPads[i], AxisTriggerLeft + 1, 0);
        // Tells the manager that a device arrived, so the next change of the pad count can find
        // the new pad.
        qCInputPadManager::OnDeviceChange(0x8000);
        return m_aPads[i];
    }

    // The controller's trigger 0 to 32767 comes from the joystick's whole range.
    static void SetTrigger(qSPlatformVirtualPad& pad, u32 axis, i32 value)
    {
        // Doubling and shifting spreads 0 to 32767 over the signed axis: 0 becomes -32768, 3856
        // becomes -25056 and 32767 becomes 32766. The sum is done in i32, as the doubled value may
        // not fit i16 before the shift.
        SetPlatformVirtualPadAxis(pad, axis, i16(value * 2 - 32768));
    }

    qCInputPadManager& m_rPads = qCInputPadManager::Get();
    qSPlatformVirtualPad m_aPads[3];
};

struct SSlotLog
{
    std::string m_sText;
};

void OnSlot(void* context, const qCInputPadManager::SSlotChange& change)
{
    auto* log = static_cast<SSlotLog*>(context);
    // m_pNew is null when a slot is emptied, so connecting and then losing the first pad logs
    // "0+;0-;".
    log->m_sText += std::to_string(change.m_iSlot) + (change.m_pNew ? "+" : "-") + ";";
}
} // namespace

TEST(PadState, StickRuleDeadZonesAndMerge)
{
    qSInputPadState state;
    // The left stick has a length of about 0.22 and falls inside the dead zone as a whole. The
    // right one has a length of 5, is cut to length 1 and becomes 0.6 and 0.8.
    state.SetSticks(0.2f, 0.1f, 3.0f, 4.0f);
    EXPECT_EQ(state.m_oLeftStick.m_fX, 0.0f); // inside 0.24
    EXPECT_FLOAT_EQ(state.m_oRightStick.m_fX, 0.6f);
    // Positive y means down, so the down analog carries 0.8 and the up analog stays 0.
    EXPECT_FLOAT_EQ(state.m_aAnalogs[qSInputPadState::RightDown].m_fValue, 0.8f);
    EXPECT_EQ(state.m_aAnalogs[qSInputPadState::RightUp].m_fValue, 0.0f);
    state.SetTriggers(0.005f, 0.5f);
    EXPECT_EQ(state.m_aAnalogs[qSInputPadState::Lt].m_fValue, 0.0f);
    // The axis is right minus left taken from the raw values: 0.5 - 0.005 = 0.495, although the
    // left trigger itself reads 0.
    EXPECT_FLOAT_EQ(state.m_oTriggerAxis.m_fX, 0.495f);
    EXPECT_FALSE(state.IsNeutral());
    state.ResetInputs();
    EXPECT_TRUE(state.IsNeutral());
    EXPECT_STREQ(qSInputPadState::GetAnalogName(15), "AngularSpeedZ");
}

// A slot listener that closes the pads it is told about again (as the game's prompt refresh does
// when fewer pads are wanted) is told once per pad, not called back without end.
TEST_F(PadTest, AListenerThatClosesPadsAgainHearsEachDropOnce)
{
    Attach(0, kXboxVendor, kXboxProduct);
    m_rPads.SetPadCount(1);
    ASSERT_EQ(m_rPads.GetConnectedCount(), 1u);
    struct SCloser
    {
        qCInputPadManager* m_pPads;
        u32 m_uHeard = 0;
    } closer{&m_rPads};
    auto onSlot = [](void* context, const qCInputPadManager::SSlotChange& change) {
        auto* c = static_cast<SCloser*>(context);
        // Connections are not counted, as the first test ends the condition. The limit of 8 stops
        // the recursion if the manager keeps calling back, so a failure shows as a wrong count and
        // not as a stack overflow.
        if (change.m_pNew || ++c->m_uHeard > 8)
            return;
        // Goes back into the manager while SetPadCount(0) is still dropping the pad.
        c->m_pPads->RemovePad(c->m_pPads->GetMainPad());
    };
    m_rPads.AddSlotListener(&closer, onSlot);
    m_rPads.SetPadCount(0);
    // closer is a local, so the listener has to leave before the test returns. It is removed with
    // the same context and function it was added with.
    m_rPads.RemoveSlotListener(&closer, onSlot);
    EXPECT_EQ(closer.m_uHeard, 1u);
    EXPECT_EQ(m_rPads.GetConnectedCount(), 0u);
    EXPECT_EQ(m_rPads.GetMainPad(), nullptr);
}

TEST_F(PadTest, XInputPadReadsVibratesAndLeaves)
{
    qSPlatformVirtualPad& pad = Attach(0, kXboxVendor, kXboxProduct);
    SSlotLog log;
    m_rPads.AddSlotListener(&log, &OnSlot);
    m_rPads.SetPadCount(1);
    ASSERT_EQ(m_rPads.GetConnectedCount(), 1u);
    const qCInputPadManager::SPadNode* main = m_rPads.GetMainPad();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_iSlot, 0);
    EXPECT_STREQ(main->m_pDriver->m_sApiName.GetData(), "Win : XInput");
    EXPECT_STREQ(main->m_pDriver->m_sModelId.GetData(), "PAD_XONE");
    EXPECT_STREQ(main->m_pDriver->m_sModelLabel.GetData(), "XONE controller");
    EXPECT_EQ(main->m_pDriver->m_uVendorId, 0x045E);
    // The driver reports a fixed product id for this family, not the 0x028E the pad was attached
    // with.
    EXPECT_EQ(main->m_pDriver->m_uProductId, 0x02D1);
    EXPECT_STREQ(main->m_pDriver->GetButtonLabel(0), "A");
    EXPECT_STREQ(main->m_pDriver->GetButtonLabel(12), "D-pad up");

    // Both axes at the end give (-1, -1), about 1.41 long, which is brought back to length 1: each
    // part becomes -0.7071.
    SetPlatformVirtualPadAxis(pad, AxisLeftX, -32768);
    SetPlatformVirtualPadAxis(pad, AxisLeftY, -32768); // pushed up
    // 3856 * 255 / 32767 is 30, which does not yet count as a press of the trigger button; 3985
    // further down gives 31 and sets bit 6.
    SetTrigger(pad, AxisTriggerLeft, 3856); // byte 30
    SetPlatformVirtualPadButton(pad, ButtonA, true);
    SetPlatformVirtualPadButton(pad, ButtonDpadLeft, true);
    m_rPads.GetMainState().m_oVibration.m_fDefaultLeft = 1.0f;
    m_rPads.SetVibrationStrength(0.5f);
    m_rPads.ReadAllPads();
    const qSInputPadState& state = m_rPads.GetMainState();
    EXPECT_NEAR(state.m_oLeftStick.m_fX, -0.7071f, 1e-3f);
    EXPECT_NEAR(state.m_oLeftStick.m_fY, -0.7071f, 1e-3f);
    // The low 16 bits are the pad's own buttons, here A as bit 0 and D-pad left as bit 14. Stick
    // directions follow from bit 16 on, so they are masked out and tested separately.
    EXPECT_EQ(state.m_uButtons & 0xFFFF, (1u << 0) | (1u << 14));
    EXPECT_TRUE(state.m_uButtons & (1u << 16)); // left stick up
    EXPECT_TRUE(state.m_uButtons & (1u << 18)); // left stick left
    // Amplitude 1.0 times strength 0.5 times 65535 is 32767.5, cut to 32767.
    EXPECT_EQ(pad.m_uLowRumble, 32767);
    EXPECT_EQ(pad.m_uHighRumble, 0);
    // With a single pad connected the union of the pads' buttons equals that pad's buttons.
    EXPECT_EQ(m_rPads.GetUnionState().m_uButtons, state.m_uButtons);

    SetTrigger(pad, AxisTriggerLeft, 3985); // byte 31
    m_rPads.ReadAllPads();
    EXPECT_TRUE(m_rPads.GetMainState().m_uButtons & (1u << 6));

    // The set XInput part wins over the amplitudes; disabling stops the motors, the request stays.
    m_rPads.SetVibrationStrength(1.0f);
    // The reference is kept so that the request can be looked at again after vibration has been
    // disabled.
    qCInputPadVibrationState& request = m_rPads.GetMainState().m_oVibration;
    request.SetXInputState({1000, 2000});
    m_rPads.ReadAllPads();
    EXPECT_EQ(pad.m_uLowRumble, 1000);
    EXPECT_EQ(pad.m_uHighRumble, 2000);
    m_rPads.EnableVibration(false);
    m_rPads.ReadAllPads();
    EXPECT_EQ(pad.m_uLowRumble, 0);
    EXPECT_TRUE(request.m_bXInputStateSet);
    m_rPads.EnableVibration(true);

    // Unplugged: dropped at the next read; the neutral state stands in.
    DetachPlatformVirtualPad(pad);
    // Detaching alone changes nothing in the manager; the failing read is what empties the slot
    // and tells the listeners.
    m_rPads.ReadAllPads();
    EXPECT_EQ(m_rPads.GetConnectedCount(), 0u);
    EXPECT_EQ(m_rPads.GetMainPad(), nullptr);
    EXPECT_TRUE(m_rPads.GetMainState().IsNeutral());
    EXPECT_EQ(log.m_sText, "0+;0-;");
    m_rPads.RemoveSlotListener(&log, &OnSlot);
}

TEST_F(PadTest, PadCountConnectsAndTrimsBySlot)
{
    Attach(0, kXboxVendor, kXboxProduct);
    Attach(1, kXboxVendor, kXboxProduct);
    Attach(2, kXboxVendor, kXboxProduct);
    m_rPads.SetPadCount(1);
    // Three pads are attached, but no more are opened than the count asks for.
    EXPECT_EQ(m_rPads.GetConnectedCount(), 1u);
    m_rPads.SetPadCount(3);
    ASSERT_EQ(m_rPads.GetConnectedCount(), 3u);
    EXPECT_NE(m_rPads.GetSlot(2), nullptr);
    EXPECT_EQ(m_rPads.GetMainPad()->m_iSlot, 0);
    // Lowering the count removes the highest slots and stops their motors.
    m_rPads.GetSlot(2)->m_oState.m_oVibration.m_fDefaultLeft = 1.0f;
    m_rPads.ReadAllPads();
    // Shows that the motor really runs before the count is lowered; without this the 0 checked
    // below would prove nothing.
    EXPECT_EQ(m_aPads[2].m_uLowRumble, 65535);
    m_rPads.SetPadCount(1);
    EXPECT_EQ(m_rPads.GetConnectedCount(), 1u);
    EXPECT_EQ(m_rPads.GetSlot(1), nullptr);
    EXPECT_EQ(m_aPads[2].m_uLowRumble, 0);
    m_rPads.SetIgnorePads(true);
    // Ignoring pads drops the connected one but keeps the wanted count, so a pad connects again as
    // soon as ignoring ends.
    EXPECT_EQ(m_rPads.GetConnectedCount(), 0u);
    m_rPads.SetIgnorePads(false);
    EXPECT_EQ(m_rPads.GetConnectedCount(), 1u);
}

TEST_F(PadTest, SonyPadsAreGenericWhileTheirFamilyIsOffAndSonyWithTriggerEffectsAndMotors)
{
    qSPlatformVirtualPad& pad = Attach(0, kSonyVendor, kDualSense);
    m_rPads.SetPadCount(1);
    ASSERT_EQ(m_rPads.GetConnectedCount(), 1u) << "the Sony family is off: read as a generic pad";
    EXPECT_STREQ(m_rPads.GetMainPad()->m_pDriver->m_sApiName.GetData(), "Win : XInput");
    SetPlatformVirtualPadButton(pad, ButtonA, true);
    m_rPads.GetMainState().m_oVibration.m_fDefaultLeft = 1.0f;
    m_rPads.ReadAllPads();
    EXPECT_EQ(m_rPads.GetMainState().m_uButtons & 0xFFFF, 1u);
    EXPECT_EQ(pad.m_uLowRumble, 65535);
    m_rPads.GetMainState().m_oVibration.m_fDefaultLeft = 0.0f;
    SetPlatformVirtualPadButton(pad, ButtonA, false);

    // An open pad keeps its driver. Going down to 0 and up again makes the manager open the same
    // device anew, now through the Sony path.
    m_rPads.SetPadCount(0);
    qSPadCandidates::s_bSonyEnabled = true;
    m_rPads.SetPadCount(1);
    ASSERT_EQ(m_rPads.GetConnectedCount(), 1u);
    const qCWindowsPadDriver* driver = m_rPads.GetMainPad()->m_pDriver;
    EXPECT_STREQ(driver->m_sApiName.GetData(), "Win : SCE");
    EXPECT_STREQ(driver->m_sModelId.GetData(), "PAD_DSS");
    EXPECT_STREQ(driver->m_sModelLabel.GetData(), "Dual Sense");
    EXPECT_EQ(driver->m_uProductId, 0x0CE6);
    EXPECT_STREQ(driver->GetButtonLabel(0), "Cross");

    qSInputPadState& state = m_rPads.GetMainState();
    // The two amplitudes differ on purpose: both motors are expected to get the larger one. 0.8 *
    // 255 is 204, and times 257 this widens a byte to 16 bits, with 255 reaching 65535.
    state.m_oVibration.m_fDefaultLeft = 0.2f;
    state.m_oVibration.m_fDefaultRight = 0.8f;
    qCSceInputPadTriggerValue weapon;
    weapon.m_auBytes[0] = qCSceInputPadTriggerValue::Weapon;
    state.m_aTriggerEffects[1].SetSceTrigger(weapon);
    // Writing the byte directly leaves the set flag off, unlike SetSceTrigger above, so this
    // effect must not be sent.
    state.m_aTriggerEffects[0].m_oSceState.m_auBytes[0] = 3; // not set: sent as off
    SetPlatformVirtualPadButton(pad, ButtonA, true);
    SetPlatformVirtualPadAxis(pad, AxisLeftX, -32768); // byte 0: -1
    SetPlatformVirtualPadAxis(pad, AxisLeftY, 0);      // byte 128: 0.0039
    m_rPads.ReadAllPads();
    EXPECT_EQ(state.m_uButtons & 0xFFFF, 1u); // cross
    EXPECT_NEAR(state.m_oLeftStick.m_fX, -1.0f, 1e-4f);
    EXPECT_NEAR(state.m_oLeftStick.m_fY, 0.0039f, 1e-4f); // the dead zone is radial: kept beside x
    EXPECT_EQ(state.m_oRightStick.m_fX, 0.0f);             // bytes 128: inside the dead zone
    EXPECT_EQ(pad.m_uLowRumble, 204 * 257);
    EXPECT_EQ(pad.m_uHighRumble, 204 * 257);
    // Guards the indexing below, which reaches byte 21. The right trigger's part begins at byte 10
    // and the left one's at byte 21.
    ASSERT_GE(pad.m_vLastEffect.size(), 32u);
    EXPECT_EQ(pad.m_vLastEffect[10], 2); // right trigger: weapon
    // The test set the mode byte alone, so start and end come from the defaults of the trigger
    // value.
    EXPECT_EQ(pad.m_vLastEffect[11], 3); // start
    EXPECT_EQ(pad.m_vLastEffect[12], 5); // end
    EXPECT_EQ(pad.m_vLastEffect[21], 0); // left trigger off

    DetachPlatformVirtualPad(pad);
    m_rPads.ReadAllPads();
    EXPECT_EQ(m_rPads.GetConnectedCount(), 0u);
}

// Two Sony pads, one taken: at exit the other is closed, also when the HID library never
// started (its user id opens again afterwards).
TEST_F(PadTest, TheSonyPadsNobodyTookAreClosedAtExit)
{
    Attach(0, kSonyVendor, kDualSense);
    Attach(1, kSonyVendor, kDualSense);
    qSPadCandidates::s_bSonyEnabled = true;
    ASSERT_FALSE(qSPadCandidates::s_bHidStarted);
    m_rPads.SetPadCount(1);
    ASSERT_EQ(m_rPads.GetConnectedCount(), 1u);
    i32 untaken = -1;
    // The entry looked for has both a user id and an open handle; the pad taken by the manager
    // must not be mistaken for it.
    for (const qSSonyCandidate& candidate : qSPadCandidates::Get().m_aSony)
        if (candidate.m_iUserId != -1 && candidate.m_iHandle != -1)
            untaken = candidate.m_iUserId;
    ASSERT_NE(untaken, -1) << "the second pad waits as a candidate";
    // A user id that is still open cannot be opened a second time, so the negative result shows
    // that the candidate holds it.
    EXPECT_LT(PlatformScePadOpen(untaken), 0) << "still open";
    SonyPadLibraryHook(false);
    EXPECT_EQ(qSPadCandidates::Get().m_uSonyCount, 0u);
    // Opening succeeds now just because the hook closed the candidate's handle. The test closes
    // the new handle itself, so the user id is free again.
    const i32 handle = PlatformScePadOpen(untaken);
    EXPECT_GE(handle, 0) << "closed at exit";
    PlatformScePadClose(handle);
}

TEST_F(PadTest, ModuleTurnsPadsIntoKeys)
{
    qCInputModule* module = qCInputModule::GetInstance();
    ASSERT_NE(module, nullptr);
    module->Init();
    EXPECT_EQ(module->GetMainDeviceName(), nullptr) << "no pad, no device";
    EXPECT_EQ(GetMainInputDevice(), nullptr);
    qSPlatformVirtualPad& pad = Attach(0, kXboxVendor, kXboxProduct);
    m_rPads.SetPadCount(1);
    SetPlatformVirtualPadButton(pad, ButtonA, true);
    qSTime time;
    time.Advance(0.1f);
    // Execute reads the pads and then updates the key states, so the press set above becomes
    // visible here and not earlier.
    module->Execute(time);
    // Prompt atlases are chosen by this name, through the installed services too.
    ASSERT_NE(module->GetMainDeviceName(), nullptr);
    EXPECT_STREQ(module->GetMainDeviceName(), "PAD_XONE");
    ASSERT_NE(GetMainInputDevice(), nullptr);
    EXPECT_EQ(GetMainInputDevice(), m_rPads.GetMainPad()->m_pDriver);
    ASSERT_NE(GetInputServices(), nullptr);
    EXPECT_STREQ(GetInputServices()->GetMainDeviceName(), "PAD_XONE");
    // One press of A is seen under several codes: the first pad's, the tool pad's and the union's.
    // The code made by GetPadKey(1, 0) stays up.
    EXPECT_TRUE(module->GetKeyState(qSInputKeyCode::FirstPad).IsJustPressed());
    EXPECT_TRUE(module->GetKeyState(qSInputKeyCode::ToolPad).IsDown());
    EXPECT_TRUE(module->GetKeyState(qSInputKeyCode::UnionPad).IsDown());
    EXPECT_TRUE(module->GetKeyState(qSInputKeyCode::GetPadKey(0, 0)).IsDown());
    EXPECT_FALSE(module->GetKeyState(qSInputKeyCode::GetPadKey(1, 0)).IsDown());
    u32 code = 0;
    EXPECT_TRUE(module->ScanAny(qCInputModule::EScan::Held, code));
    // Several codes are held by the same button, and the scan reports the union code among them.
    EXPECT_EQ(code, u32(qSInputKeyCode::UnionPad));

    // Each readout pairs an analog index with the place for its value. -1 can be told from what
    // the module writes, and index 16 lies one past the last analog, AngularSpeedZ at 15.
    qSInputAnalogReadout readouts[2] = {{0, -1.0f}, {16, -1.0f}};
    module->SetAnalogReadouts(readouts, 2);
    SetPlatformVirtualPadAxis(pad, AxisLeftY, -32768);
    time.Advance(0.1f);
    module->Execute(time);
    EXPECT_FLOAT_EQ(readouts[0].m_fValue, 1.0f); // LeftUp
    EXPECT_EQ(readouts[1].m_fValue, -1.0f);      // no such axis: left alone
    // readouts is a local array, so the module has to let go of it before the test ends.
    module->SetAnalogReadouts(nullptr, 0);
    // A binding with default settings already follows the main pad's left stick, where up is
    // negative y.
    qSInputStickBinding binding;
    EXPECT_FLOAT_EQ(binding.GetValue().m_fY, -1.0f);

    DetachPlatformVirtualPad(pad);
    time.Advance(0.1f);
    module->Execute(time);
    // Losing the pad must end the press with a release edge, or the key would stay down without a
    // device.
    EXPECT_TRUE(module->GetKeyState(qSInputKeyCode::FirstPad).IsJustReleased());
    EXPECT_EQ(module->GetMainDeviceName(), nullptr) << "the pad left";
    EXPECT_EQ(GetMainInputDevice(), nullptr);
    module->Exit();
}

// ---- HID

namespace
{
// State behind the replaced hidapi calls. A path without queued reports reads as "nothing
// arrived", while an empty report in the queue stands for a read error.
struct SHidDouble
{
    std::vector<qSPlatformHidDeviceInfo> m_vDevices;
    std::map<std::string, std::vector<std::vector<u8>>> m_Reports; // per path, oldest first
    std::vector<std::string> m_vOpen;
    u32 m_uCloses = 0;
};
// The calls are plain function pointers and cannot capture, so they reach the double through this
// pointer. It must be set before the first call and stay set until the last device is closed.
SHidDouble* gpHid = nullptr;

qSPlatformHidCalls HidDouble()
{
    qSPlatformHidCalls calls;
    calls.m_pInit = [] { return 0; };
    calls.m_pExit = [] { return 0; };
    calls.m_pEnumerate = [](u16 vendor, u16 product) {
        std::vector<qSPlatformHidDeviceInfo> found;
        for (const auto& d : gpHid->m_vDevices)
            if (d.m_uVendorId == vendor && d.m_uProductId == product)
                found.push_back(d);
        return found;
    };
    calls.m_pOpenPath = [](const char* path) {
        gpHid->m_vOpen.push_back(path);
        // The handle is the position in m_vOpen plus one: the first open gives 1, so no handle is
        // null. The list never shrinks, which keeps the handles of closed devices from being used
        // again.
        return reinterpret_cast<qSPlatformHidDevice*>(gpHid->m_vOpen.size());
    };
    calls.m_pReadTimeout = [](qSPlatformHidDevice* device, u8* buffer, u32 size, i32) -> i32 {
        const std::string& path = gpHid->m_vOpen[reinterpret_cast<size_t>(device) - 1];
        auto& reports = gpHid->m_Reports[path];
        if (reports.empty())
            return 0;
        // Copied before the erase, which destroys the queue's own element.
        std::vector<u8> report = reports.front();
        reports.erase(reports.begin());
        if (report.empty())
            return -1; // gone
        std::memcpy(buffer, report.data(), std::min<size_t>(size, report.size()));
        return i32(report.size());
    };
    calls.m_pClose = [](qSPlatformHidDevice*) { ++gpHid->m_uCloses; };
    return calls;
}

// Together the entries use the different forms a description can hold. ShoulderLeft = Directional
// is wrong on purpose, since that form is refused for a button that is no direction. With
// ReportLengthMin = 10 the bytes named here, 0 to 7, lie inside a report.
constexpr const char* kDescription = "[General]\n"
                                     "API = HID\n"
                                     "VPID = 054c 09cc\n"
                                     "ModelId = PAD_TEST\n"
                                     "ModelLabel = Test pad\n"
                                     "ReportLengthMin = 10\n"
                                     "[PadStickComponents]\n"
                                     "LeftUpDown = BufferBits 5 0 5 2\n"
                                     "LeftLeftRight = BufferUInt8 1\n"
                                     "LtRt = Axis 9 8\n"
                                     "[PadAxises]\n"
                                     "LeftUp = StickComponent\n"
                                     "Lt = BufferUInt8Unsigned 6\n"
                                     "Rt = BufferUInt8Unsigned 7\n"
                                     "DownX = BufferUInt16Signed 3\n"
                                     "DownXScale = 2\n"
                                     "[PadButtons]\n"
                                     "ButtonQuadDown = BufferBit 0 1\n"
                                     "ShoulderLeft = Directional\n"
                                     "TriggerLeft = Axis Lt\n"
                                     "DirectionalUp = Directional\n"
                                     "DirectionalRight = Directional\n"
                                     "[PadDirectional]\n"
                                     "Mode = BufferUInt8ClockwiseStartUp 2 15 0 0\n"
                                     "[PadButtonLabels]\n"
                                     "ButtonQuadDown = Bottom\n";

qSInputPadDescription Parse(const std::string& text)
{
    qSInputPadDescription description;
    EXPECT_TRUE(ParsePadDescription(qCPadDescriptionText(text.data(), text.size()), description));
    return description;
}
} // namespace

TEST(PadDescription, ParsesEveryFormAndRefusesBrokenOnes)
{
    const qSInputPadDescription d = Parse(kDescription);
    // The two VPID numbers are hexadecimal without a prefix, vendor first.
    EXPECT_EQ(d.m_uVendorId, 0x054C);
    EXPECT_EQ(d.m_uProductId, 0x09CC);
    EXPECT_STREQ(d.m_sModelId.GetData(), "PAD_TEST");
    EXPECT_EQ(d.m_uReportLengthMin, 10u);
    EXPECT_EQ(d.m_aSticks[0].m_uKind, u32(qSInputPadDescription::StickTwoBits));
    EXPECT_EQ(d.m_aSticks[4].m_uKind, u32(qSInputPadDescription::StickAxisDifference));
    EXPECT_EQ(d.m_aAxes[0].m_uKind, u32(qSInputPadDescription::AxisStickComponent));
    EXPECT_EQ(d.m_aAxes[10].m_fScale, 2.0f);
    EXPECT_EQ(d.m_aButtons[4].m_uKind, u32(qSInputPadDescription::ButtonNone)); // Directional refused
    EXPECT_EQ(d.m_aButtons[6].m_uKind, u32(qSInputPadDescription::ButtonAxis));
    EXPECT_EQ(d.m_aButtons[12].m_uKind, u32(qSInputPadDescription::ButtonDirectional));
    EXPECT_STREQ(d.m_asLabels[0].GetData(), "Bottom");

    // Each row differs from an acceptable section in one point, so a refusal can be traced to that
    // point.
    const struct
    {
        const char* m_pName;
        const char* m_pGeneral;
    } broken[] = {
        {"other API", "API = XInput\nVPID = 1 2\nModelId = a\nModelLabel = b\nReportLengthMin = 1\n"},
        {"bad VPID", "API = HID\nVPID = zz\nModelId = a\nModelLabel = b\nReportLengthMin = 1\n"},
        {"no label", "API = HID\nVPID = 1 2\nModelId = a\nReportLengthMin = 1\n"},
        {"negative length", "API = HID\nVPID = 1 2\nModelId = a\nModelLabel = b\nReportLengthMin = -1\n"},
    };
    for (const auto& c : broken)
    {
        const std::string text = std::string("[General]\n") + c.m_pGeneral;
        qSInputPadDescription description;
        EXPECT_FALSE(ParsePadDescription(qCPadDescriptionText(text.data(), text.size()), description)) << c.m_pName;
    }
    // Out-of-range optional entries keep their defaults; text after a form's numbers is not read.
    const qSInputPadDescription limits =
        Parse("[General]\nAPI = HID\nVPID = 1 2\nModelId = a\nModelLabel = b\nReportLengthMin = 10\n"
              "[PadStickComponents]\nRightUpDown = BufferInt8 11\nLeftUpDown = BufferBits 5 0 5 2 ;up\n"
              "[PadAxises]\nRt = BufferUInt16Signed 10\nLt = BufferBit 3 8\nDownX = BufferInt8Signed 9 x\n"
              "DownXScale = 2.0f\n"
              "[PadButtons]\nBack = Axis Nothing\nStart = BufferBit 10 8\n");
    // The report length is 10, so a one-byte read at 11 and a two-byte read at 10 are refused. A
    // refused optional entry leaves its kind at None and does not fail the whole description.
    EXPECT_EQ(limits.m_aSticks[2].m_uKind, u32(qSInputPadDescription::StickNone));
    EXPECT_EQ(limits.m_aSticks[0].m_uKind, u32(qSInputPadDescription::StickTwoBits)) << "trailing text";
    EXPECT_EQ(limits.m_aSticks[0].m_auBytes[3], 2u);
    EXPECT_EQ(limits.m_aAxes[9].m_uKind, u32(qSInputPadDescription::AxisNone));
    EXPECT_EQ(limits.m_aAxes[8].m_uKind, u32(qSInputPadDescription::AxisNone));
    EXPECT_EQ(limits.m_aAxes[10].m_uKind, u32(qSInputPadDescription::AxisSignedByte)) << "trailing text";
    EXPECT_EQ(limits.m_aAxes[10].m_uByte, 9u);
    // The scale was written as 2.0f; the number is read and the letter after it ignored.
    EXPECT_EQ(limits.m_aAxes[10].m_fScale, 2.0f);
    // No axis is called Nothing, so the button stays without a source.
    EXPECT_EQ(limits.m_aButtons[8].m_uKind, u32(qSInputPadDescription::ButtonNone));
    EXPECT_EQ(limits.m_aButtons[9].m_uKind, u32(qSInputPadDescription::ButtonBit)) << "bit 8 is allowed";
}

TEST(PadDescription, ReportsApplyBitsAxesHatAndScale)
{
    const qSInputPadDescription d = Parse(kDescription);
    qSInputPadState state;
    // Byte 0 has bit 1 set for ButtonQuadDown, byte 1 is x at its end, byte 2 is the hat, bytes 3
    // and 4 are DownX, byte 5 holds the two stick bits, and bytes 6 and 7 are Lt and Rt.
    u8 report[10] = {0x02, 255, 0x00, 0xFF, 0xFF, 0x01, 0, 255, 0, 0};
    ApplyPadReport(d, report, 10, state);
    EXPECT_NEAR(state.m_oLeftStick.m_fY, -0.7071f, 1e-4f); // bit 0 of byte 5: up, normalised with x = 1
    EXPECT_NEAR(state.m_oLeftStick.m_fX, 0.7071f, 1e-4f);
    // The analog takes the component before the stick is brought to length 1, hence 1.0 and not
    // 0.7071.
    EXPECT_EQ(state.m_aAnalogs[qSInputPadState::LeftUp].m_fValue, 1.0f); // from the stick component
    EXPECT_TRUE(state.m_uButtons & 1u);
    EXPECT_EQ(state.m_aAnalogs[qSInputPadState::DownX].m_fValue, 2.0f);  // 0xFFFF, scale 2
    EXPECT_EQ(state.m_oTriggerAxis.m_fX, 1.0f);                          // Rt - Lt
    EXPECT_TRUE(state.m_uButtons & (1u << 12)) << "hat 0 is up";
    // Buttons taken from an axis use the value the state held when the report came in. Byte 6
    // rises in the second report, so TriggerLeft is set by the third.
    EXPECT_FALSE(state.m_uButtons & (1u << 6)) << "Lt was 0 before this report";
    report[6] = 255;
    report[5] = 0x05; // both bits: 0
    report[2] = 8;    // hat centred
    ApplyPadReport(d, report, 10, state);
    EXPECT_EQ(state.m_oLeftStick.m_fY, 0.0f);
    EXPECT_FALSE(state.m_uButtons & (0xFu << 12));
    // The hat counts clockwise from up in eight steps, so 2 is a quarter turn, which is right and
    // sets bit 15. The value 8 above lies past the last step and sets no direction.
    report[2] = 2; // right
    ApplyPadReport(d, report, 10, state);
    EXPECT_TRUE(state.m_uButtons & (1u << 15));
    EXPECT_TRUE(state.m_uButtons & (1u << 6)) << "Lt was above 0.5 before this report";
    // A short report reads zeros past its end.
    ApplyPadReport(d, report, 1, state);
    EXPECT_EQ(state.m_aAnalogs[qSInputPadState::Rt].m_fValue, 0.0f);
}

TEST_F(PadTest, HidPadsThroughDescriptionsWithTheInterfaceCheck)
{
    SHidDouble hid;
    gpHid = &hid;
    const qSPlatformHidCalls calls = HidDouble();
    SetPlatformHidCalls(&calls);
    // The table is global, so it is emptied first to make this description the one found for the
    // pair.
    GetPadDescriptions().clear();
    ASSERT_TRUE(AddPadDescription(Parse(kDescription)));
    EXPECT_FALSE(AddPadDescription(Parse(kDescription))) << "the first description of a pair wins";
    const char16_t name[] = u"Pad \u00E9";
    // Six devices match the ids. The first fails the interface check, and of the remaining five
    // just four find room.
    hid.m_vDevices = {{"/dev/hidraw0&ig_00", 0x054C, 0x09CC, name},
                      {"/dev/hidraw1&ig_01", 0x054C, 0x09CC, name},
                      {"/dev/hidraw2", 0x054C, 0x09CC, name},
                      {"/dev/hidraw3", 0x054C, 0x09CC, name},
                      {"/dev/hidraw4", 0x054C, 0x09CC, name},
                      {"/dev/hidraw5", 0x054C, 0x09CC, name}};
    EXPECT_FALSE(PassesHidInterfaceCheck("x&ig_00"));
    EXPECT_TRUE(PassesHidInterfaceCheck("x&ig_01"));
    EXPECT_TRUE(PassesHidInterfaceCheck("x&ig_10"));

    // HID off: nothing. On but not started ("-disablehid"): nothing.
    m_rPads.SetPadCount(4);
    EXPECT_EQ(m_rPads.GetConnectedCount(), 0u);
    // Back to 0, so that the next SetPadCount(4) asks for pads anew under the changed switches.
    // Being enabled is not enough on its own: the library must have been started as well.
    m_rPads.SetPadCount(0);
    qSPadCandidates::s_bHidEnabled = true;
    qSPadCandidates::s_bHidStarted = false;
    m_rPads.SetPadCount(4);
    EXPECT_EQ(m_rPads.GetConnectedCount(), 0u);
    m_rPads.SetPadCount(0);

    qSPadCandidates::s_bHidStarted = true;
    // The second report alone has bit 1 of byte 0 set, so button 0 being down after the read shows
    // that this report was reached.
    hid.m_Reports["/dev/hidraw1&ig_01"] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x02, 128, 8, 0, 0, 0, 0, 0, 0, 0}};
    qSPadCandidates& candidates = qSPadCandidates::Get();
    candidates.Clear();
    candidates.Rebuild();
    EXPECT_EQ(candidates.m_uHidCount, 4u) << "the failing interface is closed, the fifth match ignored";
    EXPECT_EQ(hid.m_uCloses, 1u);
    // The device name is UTF-16 and the candidate's text holds its last letter as the single byte
    // E9.
    EXPECT_STREQ(candidates.m_aHid[0].m_sText.GetData(), "Pad \xE9");
    candidates.Clear();

    m_rPads.SetPadCount(1);
    ASSERT_EQ(m_rPads.GetConnectedCount(), 1u);
    const qCWindowsPadDriver* driver = m_rPads.GetMainPad()->m_pDriver;
    EXPECT_STREQ(driver->m_sApiName.GetData(), "Win : HID");
    EXPECT_STREQ(driver->m_sModelId.GetData(), "PAD_TEST");
    EXPECT_STREQ(driver->GetButtonLabel(0), "Bottom");
    // hidraw0 was refused by the interface check, so the first candidate, and with it the main
    // pad, is the second device.
    EXPECT_STREQ(driver->m_sHidPath.GetData(), "/dev/hidraw1&ig_01");
    m_rPads.ReadAllPads();
    EXPECT_TRUE(m_rPads.GetMainState().m_uButtons & 1u);
    // A short report is ignored, no report keeps the state, a read error drops the pad.
    hid.m_Reports["/dev/hidraw1&ig_01"] = {{0, 0, 0}, {}, {}};
    m_rPads.ReadAllPads();
    EXPECT_TRUE(m_rPads.GetMainState().m_uButtons & 1u);
    hid.m_Reports["/dev/hidraw1&ig_01"] = {{}};
    // Earlier closes are already in the counter; the difference from here on belongs to the lost
    // device alone.
    const u32 closes = hid.m_uCloses;
    m_rPads.ReadAllPads();
    EXPECT_NE(m_rPads.GetConnectedCount(), 0u) << "replaced by the next candidate";
    EXPECT_EQ(hid.m_uCloses, closes + 1) << "the gone device is closed";
    // Pads and candidates close their devices through the replaced calls. They must be gone before
    // the calls are taken out and gpHid is cleared, or closing would use the wrong functions or a
    // null double.
    m_rPads.CloseAllPads();
    qSPadCandidates::Get().Clear();

    SetPlatformHidCalls(nullptr);
    GetPadDescriptions().clear();
    qSPadCandidates::s_bHidStarted = false;
    gpHid = nullptr;
}
