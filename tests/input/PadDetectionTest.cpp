/*
 * Checks the list of device change listeners, the pad detection hook that joins it, the table of
 * pad descriptions and the vibration defaults. A dispatched or notified event runs through the
 * list in order, and the hook's listener turns the codes 0x8000 and 0x8004 into a detection
 * request on the driver. The list, the table and the request flag are global, so the tests measure
 * from the count they find and take their own entries out again.
 */
#include "input/PadDescription.h"
#include "input/PadDetection.h"
#include "input/PadDriver.h"
#include "input/PadVibration.h"

#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string gCalls;

void ListenerA(u32 code, u64)
{
    gCalls += "A" + std::to_string(code) + ";";
}
void ListenerB(u32 code, u64)
{
    gCalls += "B" + std::to_string(code) + ";";
}
// Each list entry pairs a listener with a function that calls it. Remove is given the same pair,
// so a test has to pass Invoke again there.
void Invoke(qFnDeviceChangeListener listener, u32 code, u64 data)
{
    listener(code, data);
}

TEST(PadDetection, HookJoinsAndLeavesKeepingOtherListenersInOrder)
{
    gCalls.clear();
    // Other code may already have joined the global list; positions and counts below are relative
    // to this number.
    const u32 before = GetDeviceChangeListeners().GetCount();
    GetDeviceChangeListeners().Add({&ListenerA, &Invoke});
    PadDetectionHook(true);
    GetDeviceChangeListeners().Add({&ListenerB, &Invoke});
    EXPECT_GE(GetDeviceChangeListeners().GetCapacity(), 8u);

    qCPadDriver::ClearNeedsDetection();
    // Both test listeners hear code 1, as the log shows, but the detection request stays unset.
    GetDeviceChangeListeners().Notify(1, 0); // not a device change the driver cares about
    EXPECT_FALSE(qCPadDriver::NeedsDetection());
    // The main window's pad events arrive as 0x8000 and 0x8004.
    DispatchDeviceChange(true);
    EXPECT_TRUE(qCPadDriver::NeedsDetection());
    qCPadDriver::ClearNeedsDetection();
    DispatchDeviceChange(false);
    EXPECT_TRUE(qCPadDriver::NeedsDetection());
    // 0x8000 is 32768 and 0x8004 is 32772. A comes before B for each event, which is the order in
    // which they were added.
    EXPECT_EQ(gCalls, "A1;B1;A32768;B32768;A32772;B32772;");

    PadDetectionHook(false);
    // Just the hook's entry has left: A and B now stand next to each other, still in order.
    ASSERT_EQ(GetDeviceChangeListeners().GetCount(), before + 2);
    EXPECT_EQ(GetDeviceChangeListeners().Get(before)->m_pListener, &ListenerA);
    EXPECT_EQ(GetDeviceChangeListeners().Get(before + 1)->m_pListener, &ListenerB);
    EXPECT_EQ(GetPadDescriptions().capacity(), 0u);
    EXPECT_TRUE(GetDeviceChangeListeners().Remove({&ListenerA, &Invoke}));
    EXPECT_TRUE(GetDeviceChangeListeners().Remove({&ListenerB, &Invoke}));
    EXPECT_FALSE(GetDeviceChangeListeners().Remove({&ListenerB, &Invoke}));
    if (before == 0)
    {
        EXPECT_EQ(GetDeviceChangeListeners().GetCapacity(), 0u); // storage freed when empty
    }
}

TEST(PadDetection, ListGrowsByDoublingAndShrinksByHalves)
{
    const u32 before = GetDeviceChangeListeners().GetCount();
    // Seventeen separate functions, one more than 16, push a doubling list past that size. They
    // need distinct addresses because the entries share Invoke and differ in the listener alone.
    static void (*const kListeners[])(u32, u64) = {
        [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {},
        [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {},
        [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {},
    };
    for (auto listener : kListeners)
        GetDeviceChangeListeners().Add({listener, &Invoke});
    EXPECT_EQ(GetDeviceChangeListeners().GetCount(), before + 17);
    EXPECT_GE(GetDeviceChangeListeners().GetCapacity(), before + 17);
    for (u32 i = 0; i < 12; ++i)
        GetDeviceChangeListeners().Remove({kListeners[i], &Invoke});
    // Twelve removals leave five entries, so a capacity of 32 must have shrunk. The first one left
    // is number 12, now at the position where number 0 stood.
    EXPECT_LE(GetDeviceChangeListeners().GetCapacity(), 16u + before);
    EXPECT_EQ(GetDeviceChangeListeners().Get(before)->m_pListener, kListeners[12]);
    for (u32 i = 12; i < 17; ++i)
        GetDeviceChangeListeners().Remove({kListeners[i], &Invoke});
    EXPECT_EQ(GetDeviceChangeListeners().GetCount(), before);
}

TEST(PadDetection, ReleasingTheDescriptionTable)
{
    qCPadDriver::ReleaseHidDescriptions(); // never read: nothing to do
    qSInputPadDescription description;
    description.m_uVendorId = 0x1234;
    description.m_sModelId = "pad"_qs;
    ASSERT_TRUE(AddPadDescription(description));
    qCPadDriver::ReleaseHidDescriptions();
    // The size alone would not show that the storage was given back, so the capacity is checked
    // too.
    EXPECT_EQ(GetPadDescriptions().size(), 0u);
    EXPECT_EQ(GetPadDescriptions().capacity(), 0u);
    EXPECT_EQ(FindPadDescription(0x1234, 0), nullptr);
}

TEST(PadVibration, Defaults)
{
    const qCInputPadVibrationState state;
    EXPECT_FALSE(state.m_bSwitchStateSet || state.m_bSceStateSet || state.m_bXInputStateSet);
    for (const qCSwitchInputPadVibrationValue& value : state.m_oSwitchState.m_aValues)
    {
        EXPECT_EQ(value.m_fLowBandwidthFrequency, 160.0f);
        EXPECT_EQ(value.m_fHighBandwidthFrequency, 320.0f);
        EXPECT_EQ(value.m_fLowBandwidthAmplitude + value.m_fHighBandwidthAmplitude, 0.0f);
    }
    const u8 trigger[9] = {0x00, 0x04, 0x06, 0x03, 0x05, 0x06, 0x05, 0x06, 0x80};
    for (const qCSceInputPadTriggerValue& value : state.m_oSceState.m_aTriggers)
        EXPECT_EQ(std::string(value.m_auBytes, value.m_auBytes + 9), std::string(trigger, trigger + 9));
    EXPECT_EQ(state.m_oXInputState.m_uLeftMotorSpeed + state.m_oXInputState.m_uRightMotorSpeed, 0);
}
} // namespace
