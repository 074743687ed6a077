// The reflected classes of achievements, statistics, pad vibration and scheduled effects are
// registered under their stored type ids, with their names, bases, class versions and labels.
#include "input/PadVibration.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct SExpectedType
{
    u32 m_uId;
    const char* m_pName;
    const char* m_pBase;  // "" for none
    u16 m_uMajor, m_uMinor; // 0.0: not checked
    const char* m_pLabel; // null: not checked
};

// Each row states only what it wants checked: qCAchievedFloat, with version 0.0 and a null label,
// is compared by name, id and base alone.
constexpr SExpectedType kTypes[] = {
    {0x14B6F092u, "qCAchievement", "qISerializable", 1, 1, "Achievement"},
    {0x08E01510u, "qIAchievedValue", "qISerializable", 0, 0, nullptr},
    {0x08E01511u, "qCAchievedFloat", "qIAchievedValue", 0, 0, nullptr},
    {0x08E01512u, "qCAchievedUInt", "qIAchievedValue", 0, 0, nullptr},
    {0x08E01513u, "qCAchievedBool", "qIAchievedValue", 0, 0, nullptr},
    {0x1354919Du, "qIAchievementProgression", "qISerializable", 1, 2, "Achievement Progression"},
    {0x1503D56Cu, "qCStatisticsSample", "qISerializable", 1, 2, ""},
    {0x13195135u, "qCStatisticsCollection", "qISerializable", 1, 0, ""},
    {0x1450253Bu, "qCStatisticsCollectGo", "qCGameObject", 1, 1, "Statistics collector"},
    {0x1450253Cu, "qSStatisticsSampleDrawMode", "qIEnumSuperType", 0, 0, "Statistics sample draw mode"},
    {41662u, "qCInputPadVibrationState", "", 1, 0, nullptr},
    {41663u, "qCSwitchInputPadVibrationValue", "", 1, 0, nullptr},
    {41664u, "qCSwitchInputPadVibrationState", "", 1, 0, nullptr},
    {41665u, "qCSceInputPadVibrationState", "", 1, 0, nullptr},
    {41667u, "qCXInputPadVibrationState", "", 1, 0, nullptr},
    {41668u, "qCSceInputPadTriggerValue", "", 1, 0, nullptr},
    {127731852u, "qCVfxEventCineBloc", nullptr, 0, 0, nullptr},
    {127740852u, "qCVfxControlCineBloc", nullptr, 0, 0, nullptr},
};

TEST(PeripheryTypes, RegisteredUnderTheirIds)
{
    EnsureMetaStarted();
    for (const SExpectedType& expected : kTypes)
    {
        // The lookup goes by id, which leaves the name as one of the results under test.
        ExpectRegisteredClass(FindMetaClassById(expected.m_uId, false),
                              {expected.m_pName, expected.m_uId, expected.m_pBase,
                               {expected.m_uMajor, expected.m_uMinor}, expected.m_pLabel});
    }
}

TEST(PeripheryTypes, DrawModeValuesAndPadVibrationConstruct)
{
    EnsureMetaStarted();
    // The cast gives null both for an unknown id and for a class that is not an enum, so one
    // assert covers the two.
    const auto* modes = dynamic_cast<const qCEnumMetaClass*>(FindMetaClassById(0x1450253Cu, false));
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->GetValueCount(), 3u);
    const char* const names[] = {"Triangles", "Instances", "FPS"};
    for (u32 i = 0; i < 3; ++i)
    {
        ASSERT_NE(modes->FindValue(i), nullptr);
        EXPECT_STREQ(modes->FindValue(i)->GetName().CStr(), names[i]);
    }
    // The values run from 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(modes->FindValue(3), nullptr);

    // The reflected construct starts from zero bytes (padding included), then the defaults.
    const qIMetaClass* meta = qCInputPadVibrationState::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    // Construct writes into a buffer of exactly this size; a larger registered layout would run
    // past its end, so the sizes are compared first.
    ASSERT_EQ(meta->GetLayout().m_uSize, sizeof(qCInputPadVibrationState));
    alignas(qCInputPadVibrationState) u8 bytes[sizeof(qCInputPadVibrationState)];
    // Filled with a non-zero pattern so that any zero found later was written by Construct and was
    // not there by chance.
    std::memset(bytes, 0xAB, sizeof(bytes));
    ASSERT_TRUE(meta->Construct(bytes));
    const auto& state = *reinterpret_cast<const qCInputPadVibrationState*>(bytes);
    EXPECT_EQ(state.m_oSwitchState.m_aValues[3].m_fHighBandwidthFrequency, 320.0f);
    EXPECT_EQ(state.m_oSceState.m_aTriggers[1].m_auBytes[8], 0x80);
    EXPECT_FALSE(state.m_bXInputStateSet);
    // The first byte after the one-byte flag, which has to stay the last member for the rest to be
    // tail padding. With the flag at offset 100 in a 104-byte struct, bytes 101 to 103 would be
    // checked.
    const u32 used = u32(offsetof(qCInputPadVibrationState, m_bXInputStateSet) + 1);
    for (u32 i = used; i < sizeof(bytes); ++i)
        EXPECT_EQ(bytes[i], 0) << i;

    // Attributes in their registration order.
    const char* const attributes[] = {"m_fDefaultLeft",   "m_fDefaultRight", "m_bSwitchStateSet", "m_bSceStateSet",
                                      "m_bXInputStateSet", "m_oSwitchState",  "m_oSceState",       "m_oXInputState"};
    u32 index = 0;
    for (const qIMetaAttribute* attribute : meta->GetAttributes())
    {
        // Stops before a ninth attribute could read past the table of eight names.
        ASSERT_LT(index, 8u);
        // Registration order is not memory order: m_bXInputStateSet comes fifth here, although the
        // padding check above treats it as the last member.
        EXPECT_STREQ(attribute->GetName().CStr(), attributes[index++]);
    }
    // The loop alone would pass with too few attributes, so the final count is checked too.
    EXPECT_EQ(index, 8u);
}
} // namespace
