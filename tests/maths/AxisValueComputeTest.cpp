/*
 * Exercises the state and loading of qCVec3ValueCompute and of its base qIAxisValueCompute. The
 * input method decides whether IsZero looks at the single range or at the interval. A value tape
 * is filled first, by hand or by Serialize, and has to be rewound before the same Serialize call
 * reads it back.
 */
#include "maths/AxisValueCompute.h"
#include "ValueTapeTestSupport.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

TEST(AxisValueCompute, InputMethodIsRangeChecked)
{
    qCVec3ValueCompute c;
    EXPECT_EQ(c.m_uInputMethod, u32(qEInputMethod_Single));
    EXPECT_TRUE(c.IsZero());
    c.m_uInputMethod = qEInputMethod_Separate;
    EXPECT_TRUE(c.IsZero());
    c.m_oInterval.m_v3Max.m_fZ = 0.5f;
    EXPECT_FALSE(c.IsZero());
    c.m_uInputMethod = qEInputMethod_Single;
    EXPECT_TRUE(c.IsZero()); // only the single range counts here

    CValueTape two;
    two.PushInt(2);
    two.Rewind();
    CLogCapture log;
    qIAxisValueCompute base;
    // 2 lies past the two known methods, 0 and 1, so the load fails, logs the class name and
    // leaves the method alone.
    EXPECT_FALSE(base.Serialize(two));
    EXPECT_EQ(base.m_uInputMethod, u32(qEInputMethod_Single));
    EXPECT_TRUE(log.Contains({"qIAxisValueCompute"}));

    CValueTape one;
    one.PushInt(1);
    one.Rewind();
    ASSERT_TRUE(base.Serialize(one));
    EXPECT_EQ(base.m_uInputMethod, u32(qEInputMethod_Separate));
    // A refused value keeps the method as it was, not the first one.
    two.Rewind();
    EXPECT_FALSE(base.Serialize(two));
    EXPECT_EQ(base.m_uInputMethod, u32(qEInputMethod_Separate));
    EXPECT_STREQ(GetInputMethodName(1), "Separate");
    EXPECT_STREQ(GetInputMethodName(2), "");
}

TEST(AxisValueCompute, TheSingleRangeComesFromTheInterval)
{
    qCVec3ValueCompute c;
    c.m_uInputMethod = qEInputMethod_Separate;
    c.m_oInterval = qCVec3Interval({1, 2, 3}, {4, 5, 6});
    // This 9 disagrees with the interval and is not written. The loaded copy takes 1 and 4, the
    // interval's x bounds, instead.
    c.m_fSingleMin = 9.0f;
    CValueTape tape;
    ASSERT_TRUE(c.Serialize(tape));
    EXPECT_EQ(tape.m_aItems.size(), 7u); // the method and six floats; no single range
    tape.Rewind();
    qCVec3ValueCompute back;
    ASSERT_TRUE(back.Serialize(tape));
    EXPECT_EQ(back.m_uInputMethod, u32(qEInputMethod_Separate));
    EXPECT_EQ(back.m_fSingleMin, 1.0f);
    EXPECT_EQ(back.m_fSingleMax, 4.0f);

    tape.Rewind();
    // Item 0 is the method, so item 3 is the third float and loading stops before the single range
    // is derived.
    tape.m_iFailAt = 3;
    qCVec3ValueCompute cut;
    cut.m_fSingleMin = 8.0f;
    EXPECT_FALSE(cut.Serialize(tape));
    EXPECT_EQ(cut.m_fSingleMin, 8.0f); // left as it was
}
