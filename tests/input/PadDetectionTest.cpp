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
void Invoke(qFnDeviceChangeListener listener, u32 code, u64 data)
{
    listener(code, data);
}

TEST(PadDetection, HookJoinsAndLeavesKeepingOtherListenersInOrder)
{
    gCalls.clear();
    const u32 before = GetDeviceChangeListenerCount();
    AddDeviceChangeListener({&ListenerA, &Invoke});
    PadDetectionHook(true);
    AddDeviceChangeListener({&ListenerB, &Invoke});
    EXPECT_GE(GetDeviceChangeListenerCapacity(), 8u);

    qCPadDriver::ClearNeedsDetection();
    NotifyDeviceChange(1, 0); // not a device change the driver cares about
    EXPECT_FALSE(qCPadDriver::NeedsDetection());
    // The main window's pad events arrive as 0x8000 and 0x8004.
    GetDeviceChangeListeners().Invoke(true);
    EXPECT_TRUE(qCPadDriver::NeedsDetection());
    qCPadDriver::ClearNeedsDetection();
    GetDeviceChangeListeners().Invoke(false);
    EXPECT_TRUE(qCPadDriver::NeedsDetection());
    EXPECT_EQ(gCalls, "A1;B1;A32768;B32768;A32772;B32772;");

    PadDetectionHook(false);
    ASSERT_EQ(GetDeviceChangeListenerCount(), before + 2);
    EXPECT_EQ(GetDeviceChangeListener(before)->m_pListener, &ListenerA);
    EXPECT_EQ(GetDeviceChangeListener(before + 1)->m_pListener, &ListenerB);
    EXPECT_EQ(GetPadDescriptions().capacity(), 0u);
    EXPECT_TRUE(RemoveDeviceChangeListener({&ListenerA, &Invoke}));
    EXPECT_TRUE(RemoveDeviceChangeListener({&ListenerB, &Invoke}));
    EXPECT_FALSE(RemoveDeviceChangeListener({&ListenerB, &Invoke}));
    if (before == 0)
    {
        EXPECT_EQ(GetDeviceChangeListenerCapacity(), 0u); // storage freed when empty
    }
}

TEST(PadDetection, ListGrowsByDoublingAndShrinksByHalves)
{
    const u32 before = GetDeviceChangeListenerCount();
    static void (*const kListeners[])(u32, u64) = {
        [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {},
        [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {},
        [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {}, [](u32, u64) {},
    };
    for (auto listener : kListeners)
        AddDeviceChangeListener({listener, &Invoke});
    EXPECT_EQ(GetDeviceChangeListenerCount(), before + 17);
    EXPECT_GE(GetDeviceChangeListenerCapacity(), before + 17);
    for (u32 i = 0; i < 12; ++i)
        RemoveDeviceChangeListener({kListeners[i], &Invoke});
    EXPECT_LE(GetDeviceChangeListenerCapacity(), 16u + before);
    EXPECT_EQ(GetDeviceChangeListener(before)->m_pListener, kListeners[12]);
    for (u32 i = 12; i < 17; ++i)
        RemoveDeviceChangeListener({kListeners[i], &Invoke});
    EXPECT_EQ(GetDeviceChangeListenerCount(), before);
}

TEST(PadDetection, ReleasingTheDescriptionTable)
{
    qCPadDriver::ReleaseHidDescriptions(); // never read: nothing to do
    qSInputPadDescription description;
    description.m_uVendorId = 0x1234;
    description.m_sModelId = "pad"_qs;
    ASSERT_TRUE(AddPadDescription(description));
    qCPadDriver::ReleaseHidDescriptions();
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
