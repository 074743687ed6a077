/*
 * Checks a colour value that is constant, picked from two colours, drawn between them or sampled
 * from a ramp. The serialisation tests write to or fill a tape, call Rewind to turn it to reading,
 * and load a second object from it. The sampling tests seed the shared random generator before
 * recording draws and again before Compute, so both passes see the same sequence and the order of
 * draws becomes part of what is checked.
 */
#include "maths/ValueCompute.h"
#include "ValueTapeTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const qCColor kRed(1.0f, 0.0f, 0.0f, 1.0f);
const qCColor kBlue(0.0f, 0.0f, 1.0f, 0.5f);

// Exact comparison with no tolerance, alpha included, so it suits only values that arrive without
// rounding.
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
    // An untouched ramp has no keys and spans the whole finite float range, unlike the 0 to 1 ramp
    // built for old files below.
    EXPECT_EQ(c.m_oRamp.GetRangeMin(), -3.4028235e38f);
    EXPECT_EQ(c.m_oRamp.GetRangeMax(), 3.4028235e38f);
    EXPECT_STREQ(GetValueComputeInputMethodName(3), "Random From Ramp");
    EXPECT_STREQ(GetValueComputeInputMethodName(4), "");

    c.m_oRamp.SetKey(0.5f, kRed);
    qCColorValueCompute copy(c);
    // Changing the source after the copy shows that the copy owns its keys; shared storage would
    // turn its key blue.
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
    // Only the first eleven kinds are pinned, so the ramp may change its own layout without
    // breaking this check.
    EXPECT_EQ(tape.Kinds().substr(0, 11), "uiuffffffff");
    EXPECT_EQ(tape.m_aItems[0].m_uBits, 0u);
    EXPECT_EQ(tape.m_aItems[2].m_uBits, 2u);

    // Without the rewind the tape would still be saving, and the next Serialize would append items
    // instead of reading them.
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
    // Starts from a mode other than the default, so both storing the bad 4 and falling back to the
    // constant mode would be noticed.
    kept.m_eInputMethod = qIValueCompute::qEInputMethod_PickBetweenTwoConstant;
    EXPECT_FALSE(kept.Serialize(bad));
    EXPECT_EQ(kept.m_eInputMethod, u32(qIValueCompute::qEInputMethod_PickBetweenTwoConstant));
}

TEST(ColorValueCompute, OldFilesHoldNoVersionWordsAndGetATwoKeyRamp)
{
    CValueTape tape;
    // At this version the first item is already the mode, so the tape starts with an int and not a
    // version word.
    tape.m_Version = {1, 13};
    tape.PushInt(2);
    for (f32 v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f})
        tape.PushFloat(v);
    tape.Rewind();
    qCColorValueCompute c;
    ASSERT_TRUE(c.Serialize(tape));
    // One mode plus eight floats make nine reads; the ramp is not read but built from the two
    // colours, at 0 and 1.
    EXPECT_EQ(tape.m_uRead, 9u);
    EXPECT_EQ(c.m_eInputMethod, u32(qIValueCompute::qEInputMethod_RandomBetweenTwoConstant));
    EXPECT_EQ(c.m_oRamp.GetRangeMin(), 0.0f);
    EXPECT_EQ(c.m_oRamp.GetRangeMax(), 1.0f);
    ASSERT_EQ(c.m_oRamp.GetKeyCount(), 2u);
    EXPECT_TRUE(Same(c.m_oRamp.Evaluate(0.0f), kRed));
    EXPECT_TRUE(Same(c.m_oRamp.Evaluate(1.0f), kBlue));
}

TEST(ColorValueCompute, ComputeDrawsByInputMethod)
{
    qCColorValueCompute c;
    c.m_oInterval = qCColorInterval(kRed, kBlue);
    EXPECT_TRUE(Same(c.Compute(), kRed)) << "constant";

    // Pick: A on an odd draw, B on an even one.
    c.m_eInputMethod = qIValueCompute::qEInputMethod_PickBetweenTwoConstant;
    qSRand(7);
    std::vector<u32> draws;
    for (int i = 0; i < 8; ++i)
        draws.push_back(qRand());
    qSRand(7);
    // Each Compute must use exactly one draw, or the results drift out of step with the recorded
    // list.
    for (u32 draw : draws)
        EXPECT_TRUE(Same(c.Compute(), (draw & 1u) ? kRed : kBlue));

    // Between: each channel on its own, alpha drawn first and red last.
    c.m_eInputMethod = qIValueCompute::qEInputMethod_RandomBetweenTwoConstant;
    c.m_oInterval = qCColorInterval(qCColor(1, 0, 0, 1), qCColor(0, 0, 1, 1));
    qSRand(11);
    qRand(); // alpha
    const f32 blue = qRandFraction1000();
    qRand(); // green
    const f32 red = qRandFraction1000();
    qSRand(11);
    const qCColor first = c.Compute();
    // Red runs from 1 down to 0, yet the drawn fraction itself is expected and not 1 minus it, so
    // a channel counts up from its lower end.
    EXPECT_EQ(first.m_fB, blue);
    EXPECT_EQ(first.m_fR, red);
    bool differ = false;
    for (int i = 0; i < 50; ++i)
    {
        const qCColor v = c.Compute();
        EXPECT_EQ(v.m_fG, 0.0f);
        EXPECT_EQ(v.m_fA, 1.0f);
        EXPECT_TRUE(v.m_fR >= 0.0f && v.m_fR <= 0.999f && v.m_fB >= 0.0f && v.m_fB <= 0.999f);
        // One draw shared by all channels would make red and blue equal in every sample.
        differ = differ || v.m_fR != v.m_fB;
    }
    EXPECT_TRUE(differ);

    // Ramp (and any method above 3): never at exactly 1.
    qCColorValueCompute white = qCColorValueCompute::MakeWhite();
    EXPECT_TRUE(Same(white.Compute(), qCColor(1, 1, 1, 1)));
    ASSERT_EQ(white.m_oRamp.GetKeyCount(), 2u);
    white.m_oRamp.SetKey(0.0f, qCColor(0, 0, 0, 0));
    for (u32 method : {3u, 9u})
    {
        // Compute sends the unknown method 9 to the ramp, whereas Serialize refuses an unknown
        // mode.
        white.m_eInputMethod = method;
        for (int i = 0; i < 200; ++i)
            EXPECT_LE(white.Compute().m_fR, 0.9995f);
    }
}
