// Ramps: key editing, evaluator selection per key count and range, stored layouts.
#include "meta/maths/CurveKeyMap.h"
#include "maths/Ramp.h"

#include "maths/ValueTapeTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

// Key positions in stored order, so that sorting and duplicates can be compared in one go.
static std::vector<float> Positions(const qCFloatRamp& r)
{
    std::vector<float> out;
    for (const auto& key : r.GetKeys())
        out.push_back(key.m_fPosition);
    return out;
}

TEST(Ramp, EmptyAndConstantRamps)
{
    qCFloatRamp f;
    qCVec2Ramp v;
    qCColorRamp c;
    // Without keys a float or vector ramp gives zero, but a colour ramp gives opaque white.
    EXPECT_EQ(f.Evaluate(0.3f), 0.0f);
    EXPECT_EQ(v.Evaluate(0.3f), qCVec2(0.0f, 0.0f));
    EXPECT_EQ(c.Evaluate(0.3f), qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(f.GetRangeMin(), -FLT_MAX);
    EXPECT_EQ(f.GetRangeMax(), FLT_MAX);

    for (float p : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f})
        f.SetKey(p, 3.0f);
    EXPECT_TRUE(f.HasConstantValue());
    for (float x : {-10.0f, 0.1f, 0.7f, 10.0f})
        EXPECT_EQ(f.Evaluate(x), 3.0f);
    // Position 0.4 already has a key, so this changes its value, and one differing value is enough
    // to end the constant state.
    f.SetKey(0.4f, 5.0f);
    EXPECT_FALSE(f.HasConstantValue());
    EXPECT_EQ(f.Evaluate(0.4f), 5.0f);

    f.Clear();
    EXPECT_EQ(f.GetKeyCount(), 0u);
    EXPECT_EQ(f.Evaluate(0.4f), 0.0f);
}

TEST(Ramp, InsertAfterEqualPositionsAndSetKeyReplacesFirst)
{
    qCFloatRamp r;
    qCFloatRamp::InsertKey(r.GetKeys(), 0.5f, 1.0f);
    qCFloatRamp::InsertKey(r.GetKeys(), 0.0f, 0.0f);
    qCFloatRamp::InsertKey(r.GetKeys(), 1.0f, 9.0f);
    qCFloatRamp::InsertKey(r.GetKeys(), 0.5f, 2.0f);
    qCFloatRamp::InsertKey(r.GetKeys(), -1.0f, 7.0f);
    // Equal positions keep their insertion order, so this key lands at index 4, behind the values
    // 1 and 2. The returned reference is the stored value itself: writing 4 through it changes the
    // key.
    float& slot = qCFloatRamp::InsertKey(r.GetKeys(), 0.5f, 3.0f);
    slot = 4.0f;
    EXPECT_EQ(Positions(r), (std::vector<float>{-1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(r.GetKeys()[2].m_Value, 1.0f);
    EXPECT_EQ(r.GetKeys()[4].m_Value, 4.0f);

    // Only the first of the three equal keys, at index 2, is overwritten; the count stays at 6.
    r.SetKey(0.5f, 8.0f);
    EXPECT_EQ(r.GetKeyCount(), 6u);
    EXPECT_EQ(r.GetKeys()[2].m_Value, 8.0f);
    EXPECT_EQ(r.GetKeys()[3].m_Value, 2.0f);

    // Removal also takes just the first match: 8 goes, and 2 moves up to index 2.
    r.RemoveKey(0.5f);
    r.RemoveKey(0.25f); // no key there
    EXPECT_EQ(Positions(r), (std::vector<float>{-1.0f, 0.0f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(r.GetKeys()[2].m_Value, 2.0f);

    EXPECT_TRUE(r.HasKey(1.0f));
    EXPECT_EQ(r.FindKey(0.25f), nullptr);
    EXPECT_EQ(r.FindKeyIndex(-1.0f), 0u);
    EXPECT_EQ(r.FindKeyIndex(1.0f), 4u);
    // With duplicates the search may return any one of them, so callers must not rely on getting
    // the first.
    u32 middle = r.FindKeyIndex(0.5f);
    EXPECT_TRUE(middle == 2u || middle == 3u);
    for (float p : {-2.0f, 0.25f, 2.0f})
        EXPECT_EQ(r.FindKeyIndex(p), 0xFFFFFFFFu) << p;
}

TEST(Ramp, TwoKeysClampUnlessTheRangeIsCovered)
{
    qCFloatRamp r;
    r.SetKey(0.0f, 2.0f);
    r.SetKey(1.0f, 4.0f);
    // The default range runs from -FLT_MAX to FLT_MAX, which keys at 0 and 1 do not span, so
    // evaluation clamps to the end keys.
    EXPECT_FALSE(r.IsRangeCovered());
    EXPECT_EQ(r.Evaluate(-5.0f), 2.0f);
    EXPECT_EQ(r.Evaluate(7.0f), 4.0f);
    EXPECT_EQ(r.Evaluate(0.25f), 2.5f);

    r.SetRange(0.0f, 1.0f);
    EXPECT_TRUE(r.IsRangeCovered());
    EXPECT_EQ(r.Evaluate(-5.0f), -8.0f);
    EXPECT_EQ(r.Evaluate(7.0f), 16.0f);

    qCFloatRamp copy = r;
    // The copy owns its keys: the edited ramp now falls with slope -2, while the copy still gives
    // 2 + 2 * 7 = 16.
    r.SetKey(1.0f, 0.0f);
    EXPECT_EQ(copy.Evaluate(7.0f), 16.0f);
    EXPECT_EQ(copy.GetKeys()[1].m_Value, 4.0f);
}

TEST(Ramp, ThreeKeys)
{
    qCVec2Ramp r;
    r.SetKey(0.0f, qCVec2(0.0f, 4.0f));
    r.SetKey(0.5f, qCVec2(2.0f, 8.0f));
    r.SetKey(1.0f, qCVec2(6.0f, 0.0f));
    struct SCase
    {
        float x;
        qCVec2 expected;
    };
    for (const SCase& c : {SCase{0.5f, qCVec2(2.0f, 8.0f)}, SCase{0.25f, qCVec2(1.0f, 6.0f)},
                           SCase{0.75f, qCVec2(4.0f, 4.0f)}, SCase{2.0f, qCVec2(6.0f, 0.0f)},
                           SCase{-1.0f, qCVec2(0.0f, 4.0f)}, SCase{0.0f, qCVec2(0.0f, 4.0f)}})
        EXPECT_EQ(r.Evaluate(c.x), c.expected) << c.x;

    r.SetRange(0.0f, 1.0f);
    EXPECT_EQ(r.Evaluate(0.25f), qCVec2(1.0f, 6.0f));
    EXPECT_EQ(r.Evaluate(0.5f), qCVec2(2.0f, 8.0f));
    // The second segment continues past its end: t = (1.5 - 0.5) / 0.5 = 2, so x is 2 + 2 * 4 = 10
    // and y is 8 - 2 * 8 = -8.
    EXPECT_EQ(r.Evaluate(1.5f), qCVec2(10.0f, -8.0f)); // extrapolates
}

TEST(Ramp, ManyKeysClampedAndCovered)
{
    qCColorRamp r;
    const float positions[] = {0.0f, 0.25f, 0.5f, 1.0f};
    const float reds[] = {0.0f, 1.0f, 0.5f, 0.25f};
    for (int i = 0; i < 4; ++i)
        r.SetKey(positions[i], qCColor(reds[i], 0.0f, 0.0f, 1.0f));
    struct SCase
    {
        float x;
        float red;
    };
    const SCase clamped[] = {{-1.0f, 0.0f}, {0.125f, 0.5f}, {0.25f, 1.0f}, {0.75f, 0.375f}, {1.0f, 0.25f}, {3.0f, 0.25f}};
    for (const SCase& c : clamped)
        EXPECT_EQ(r.Evaluate(c.x).m_fR, c.red) << c.x;

    r.SetRange(0.0f, 1.0f);
    // With four keys the covered case differs by side. Below the first key the first segment is
    // extended, so -0.25 gives t = -1 and red -1; above the last key its value 0.25 is held,
    // unlike with two or three keys.
    const SCase covered[] = {{-0.25f, -1.0f}, {0.125f, 0.5f}, {0.75f, 0.375f}, {1.0f, 0.25f}, {3.0f, 0.25f}};
    for (const SCase& c : covered)
        EXPECT_EQ(r.Evaluate(c.x).m_fR, c.red) << c.x;

    // Removing down to two keys re-selects a routine that only reads those two.
    r.RemoveKey(0.25f);
    r.RemoveKey(0.5f);
    // Halfway between the remaining reds 0 and 0.25; the removed key would have given 0.5.
    EXPECT_EQ(r.Evaluate(0.5f).m_fR, 0.125f);
}

TEST(Ramp, NearestKey)
{
    qCFloatRamp r;
    r.SetKey(0.4f, 1.0f);
    r.SetKey(0.6f, 2.0f);
    // Not a true tie: in float, 0.4f lies slightly less than 0.1 from 0.5 and 0.6f slightly more,
    // so the lower key is nearer.
    const auto* hit = r.FindNearestKey(0.5f, 0.1f);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->m_fPosition, 0.4f);
    float at = 0.0f;
    EXPECT_TRUE(r.GetNearestKeyPosition(0.55f, 0.1f, &at));
    EXPECT_EQ(at, 0.6f);
    // The output pointer is optional; null just asks whether a key is close enough.
    EXPECT_TRUE(r.GetNearestKeyPosition(0.9f, 0.5f, nullptr));
    EXPECT_FALSE(r.GetNearestKeyPosition(0.2f, 0.1f, &at));
    EXPECT_FALSE(r.GetNearestKeyPosition(0.75f, 0.1f, &at));

    qCFloatRamp wide;
    wide.SetKey(0.3f, 1.0f);
    wide.SetKey(0.7f, 2.0f);
    EXPECT_EQ(wide.FindNearestKey(0.5f, 0.1f), nullptr);

    qCFloatRamp one;
    EXPECT_EQ(one.FindNearestKey(0.0f, 1.0f), nullptr);
    one.SetKey(1.0f, 0.0f);
    // The tolerance is inclusive: a distance of exactly 0.5 still matches.
    EXPECT_NE(one.FindNearestKey(1.5f, 0.5f), nullptr);
    EXPECT_EQ(one.FindNearestKey(1.6f, 0.5f), nullptr);
}

TEST(Ramp, EvaluateRandomStaysBelowOne)
{
    qCFloatRamp r;
    r.SetKey(0.0f, 0.0f);
    // The value is 1000 times the position, so the checks below show that random positions come in
    // steps of 0.001 from 0 to 0.999. The 1e-3 slack absorbs float rounding.
    r.SetKey(1.0f, 1000.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const float v = r.EvaluateRandom();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 999.0f + 1e-3f);
        ASSERT_NEAR(v, std::round(v), 1e-3f);
    }
}

TEST(Ramp, MaxValues)
{
    qCFloatRamp f;
    EXPECT_EQ(f.GetMaxValue(), -FLT_MAX);
    f.SetKey(0.0f, -5.0f);
    f.SetKey(1.0f, -2.0f);
    f.SetKey(2.0f, -3.0f);
    // All values are negative, so a search that started from zero would wrongly return 0.
    EXPECT_EQ(f.GetMaxValue(), -2.0f);

    qCVec2Ramp v;
    EXPECT_EQ(v.GetMaxValues(), qCVec2(-FLT_MAX, -FLT_MAX));
    v.SetKey(0.0f, qCVec2(1.0f, -7.0f));
    v.SetKey(1.0f, qCVec2(-4.0f, -6.0f));
    // Each component has its own maximum, so the result (1, -6) need not belong to a single key.
    EXPECT_EQ(v.GetMaxValues(), qCVec2(1.0f, -6.0f));
}

TEST(RampSerialize, CurrentLayoutRoundTrip)
{
    qCColorRamp r;
    r.SetKey(0.5f, qCColor(0.5f, 0.25f, 0.125f, 1.0f));
    r.SetKey(0.0f, qCColor(0.0f, 0.0f, 0.0f, 0.0f));
    r.SetRange(0.0f, 0.5f);
    CValueTape tape;
    ASSERT_TRUE(r.Serialize(tape));
    // Four leading items (a number ignored on reading, the two range ends and the key count), then
    // five floats per key: 4 + 2 * 5 = 14.
    ASSERT_EQ(tape.m_aItems.size(), 14u);
    EXPECT_TRUE(tape.m_aItems[0].m_eKind == CValueTape::UInt && tape.m_aItems[0].m_uBits == 0u);
    EXPECT_EQ(tape.m_aItems[3].m_sLabel, "Vector.Length");
    EXPECT_EQ(tape.m_aItems[3].m_uBits, 2u);
    EXPECT_EQ(tape.m_aItems[9].AsFloat(), 0.5f); // second key's position
    EXPECT_EQ(tape.m_aItems[13].m_sLabel, "");

    tape.Rewind();
    tape.m_aItems[0].m_uBits = 77; // ignored when read
    qCColorRamp read;
    // This key must be gone after the read, which replaces existing keys and does not merge with
    // them.
    read.SetKey(3.0f, qCColor(0.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(read.Serialize(tape));
    EXPECT_EQ(read.GetKeyCount(), 2u);
    EXPECT_EQ(read.GetRangeMin(), 0.0f);
    EXPECT_EQ(read.GetRangeMax(), 0.5f);
    EXPECT_EQ(read.Evaluate(0.25f), qCColor(0.25f, 0.125f, 0.0625f, 0.5f));
}

TEST(RampSerialize, FloatKeysGoUnlabelled)
{
    qCFloatRamp r;
    r.SetKey(0.0f, 0.2f);
    r.SetKey(1.0f, 0.9f);
    CValueTape tape;
    ASSERT_TRUE(r.Serialize(tape));
    // Four leading items plus a position and a value for each of two keys; values therefore sit at
    // indices 5 and 7.
    ASSERT_EQ(tape.m_aItems.size(), 8u);
    for (size_t i = 4; i < 8; ++i)
        EXPECT_EQ(tape.m_aItems[i].m_sLabel, "") << i;
    EXPECT_EQ(tape.m_aItems[5].AsFloat(), 0.2f);
    EXPECT_EQ(tape.m_aItems[7].AsFloat(), 0.9f);
}

TEST(RampSerialize, FailedReadLeavesAnUsableEmptyRamp)
{
    qCFloatRamp r;
    for (float p : {0.0f, 0.5f, 1.0f})
        r.SetKey(p, p * 2.0f);
    CValueTape tape;
    ASSERT_TRUE(r.Serialize(tape));
    // Inside the key vector, and a count above the limit.
    for (int failAt : {5, 9})
    {
        qCFloatRamp read;
        // Old keys are set up so that the zero count shows they are dropped along with the partly
        // read ones. The evaluator must be reset as well: these keys would give 1.75 at 0.75, not
        // 0.
        read.SetKey(0.0f, 1.0f);
        read.SetKey(1.0f, 2.0f);
        read.SetKey(2.0f, 3.0f);
        tape.Rewind();
        tape.m_iFailAt = failAt;
        EXPECT_FALSE(read.Serialize(tape));
        EXPECT_EQ(read.GetKeyCount(), 0u);
        EXPECT_EQ(read.Evaluate(0.75f), 0.0f);
    }
    tape.Rewind();
    // Turns the forced failure off, so that the altered key count alone makes the next read fail.
    tape.m_iFailAt = -1;
    tape.m_aItems[3].m_uBits = 1000001;
    qCFloatRamp big;
    EXPECT_FALSE(big.Serialize(tape));
    EXPECT_EQ(big.Evaluate(0.75f), 0.0f);
}

TEST(RampSerialize, OldLayoutConvertsTheStoredMap)
{
    // Entries stored out of order come back sorted, and the range is reset.
    CValueTape tape;
    // The old layout is a count followed by key and value pairs: 1 -> 10, 0 -> 0, 0.5 -> 4.
    u32 count = 3;
    float entries[] = {1.0f, 10.0f, 0.0f, 0.0f, 0.5f, 4.0f};
    tape.SerializeUInt(count, "");
    for (int i = 0; i < 6; ++i)
        tape.SerializeFloat(entries[i], i % 2 ? "Value" : "Key");
    tape.Rewind();
    // The version selects the layout on reading; the tape's default would pick the current one.
    tape.m_Version = {1, 11};

    qCFloatRamp r;
    // A narrow range is set beforehand so that its reset is visible.
    r.SetRange(0.0f, 0.1f);
    ASSERT_TRUE(r.Serialize(tape));
    EXPECT_EQ(Positions(r), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(r.GetRangeMin(), -FLT_MAX);
    EXPECT_EQ(r.GetRangeMax(), FLT_MAX);
    // Halfway between 4 and 10. At 5.0 the ramp clamps to 10, because the reset range is no longer
    // covered by the keys.
    EXPECT_EQ(r.Evaluate(0.75f), 7.0f);
    EXPECT_EQ(r.Evaluate(5.0f), 10.0f);

    // An unreadable map leaves the ramp as it was.
    tape.Rewind();
    tape.m_iFailAt = 3;
    qCFloatRamp kept;
    kept.SetKey(0.0f, 1.0f);
    kept.SetKey(1.0f, 3.0f);
    // Unlike a failed read of the current layout, which empties the ramp, this one keeps both keys
    // and still evaluates to 2 at the midpoint.
    EXPECT_FALSE(kept.Serialize(tape));
    EXPECT_EQ(kept.GetKeyCount(), 2u);
    EXPECT_EQ(kept.Evaluate(0.5f), 2.0f);
}
