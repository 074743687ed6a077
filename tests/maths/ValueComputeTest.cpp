#include "maths/ValueCompute.h"
#include "ValueTapeTestSupport.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const qCColor kRed(1.0f, 0.0f, 0.0f, 1.0f);
const qCColor kBlue(0.0f, 0.0f, 1.0f, 0.5f);

bool Same(const qCColor& a, const qCColor& b)
{
    return a.m_fR == b.m_fR && a.m_fG == b.m_fG && a.m_fB == b.m_fB && a.m_fA == b.m_fA;
}
} // namespace

TEST(ColorValueCompute, DefaultsAndCopyTakeTheRampKeys)
{
    qCColorValueCompute c;
    EXPECT_EQ(c.m_eInputMethod, u32(qIValueCompute::qEInputMethod_Constant));
    EXPECT_TRUE(Same(c.m_oInterval.m_cMin, qCColor(0, 0, 0, 0)));
    EXPECT_TRUE(Same(c.m_oInterval.m_cMax, qCColor(1, 1, 1, 1)));
    EXPECT_EQ(c.m_oRamp.GetKeyCount(), 0u);
    EXPECT_EQ(c.m_oRamp.GetRangeMin(), -3.4028235e38f);
    EXPECT_EQ(c.m_oRamp.GetRangeMax(), 3.4028235e38f);
    EXPECT_STREQ(GetValueComputeInputMethodName(3), "Random From Ramp");
    EXPECT_STREQ(GetValueComputeInputMethodName(4), "");

    c.m_oRamp.SetKey(0.5f, kRed);
    qCColorValueCompute copy(c);
    c.m_oRamp.SetKey(0.5f, kBlue);
    ASSERT_EQ(copy.m_oRamp.GetKeyCount(), 1u);
    EXPECT_TRUE(Same(copy.m_oRamp.GetKeys()[0].m_Value, kRed));
}

TEST(ColorValueCompute, StoredFormRoundTripsAndFailsOnBadModes)
{
    qCColorValueCompute c;
    c.m_eInputMethod = qIValueCompute::qEInputMethod_RandomFromRamp;
    c.m_oInterval = qCColorInterval(kRed, kBlue);
    c.m_oRamp.SetRange(0.0f, 2.0f);
    c.m_oRamp.SetKey(1.0f, kBlue);
    CValueTape tape;
    ASSERT_TRUE(c.Serialize(tape));
    // Base version word 0, mode, own version word 2, eight floats, then the ramp.
    ASSERT_GE(tape.m_aItems.size(), 11u);
    EXPECT_EQ(tape.Kinds().substr(0, 11), "uiuffffffff");
    EXPECT_EQ(tape.m_aItems[0].m_uBits, 0u);
    EXPECT_EQ(tape.m_aItems[2].m_uBits, 2u);

    tape.Rewind();
    qCColorValueCompute back;
    ASSERT_TRUE(back.Serialize(tape));
    EXPECT_EQ(back.m_eInputMethod, u32(qIValueCompute::qEInputMethod_RandomFromRamp));
    EXPECT_TRUE(Same(back.m_oInterval.m_cMax, kBlue));
    EXPECT_EQ(back.m_oRamp.GetRangeMax(), 2.0f);
    ASSERT_EQ(back.m_oRamp.GetKeyCount(), 1u);
    EXPECT_TRUE(Same(back.m_oRamp.Evaluate(1.0f), kBlue));

    // A mode past the last one fails and is not kept.
    CValueTape bad;
    bad.PushUInt(0);
    bad.PushInt(4);
    bad.Rewind();
    CLogCapture log;
    qCColorValueCompute kept;
    kept.m_eInputMethod = qIValueCompute::qEInputMethod_PickBetweenTwoConstant;
    EXPECT_FALSE(kept.Serialize(bad));
    EXPECT_EQ(kept.m_eInputMethod, u32(qIValueCompute::qEInputMethod_PickBetweenTwoConstant));
}

TEST(ColorValueCompute, OldFilesHoldNoVersionWordsAndGetATwoKeyRamp)
{
    CValueTape tape;
    tape.m_Version = {1, 13};
    tape.PushInt(2);
    for (f32 v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f})
        tape.PushFloat(v);
    tape.Rewind();
    qCColorValueCompute c;
    ASSERT_TRUE(c.Serialize(tape));
    EXPECT_EQ(tape.m_uRead, 9u);
    EXPECT_EQ(c.m_eInputMethod, u32(qIValueCompute::qEInputMethod_RandomBetweenTwoConstant));
    EXPECT_EQ(c.m_oRamp.GetRangeMin(), 0.0f);
    EXPECT_EQ(c.m_oRamp.GetRangeMax(), 1.0f);
    ASSERT_EQ(c.m_oRamp.GetKeyCount(), 2u);
    EXPECT_TRUE(Same(c.m_oRamp.Evaluate(0.0f), kRed));
    EXPECT_TRUE(Same(c.m_oRamp.Evaluate(1.0f), kBlue));
}
