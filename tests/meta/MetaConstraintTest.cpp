/*
 * Checks what minimum, maximum and clamp constraints do to scalars and vectors, and how they
 * describe themselves. Values go through Applied, which wraps its own copy in a variant, runs the
 * constraint and returns what is left in the copy. The type passed along has to match the
 * constraint's value in size, or the constraint refuses and changes nothing. For the vectors the
 * fixture supplies bare meta classes with just a layout and keeps them until the suite ends.
 */
#include "meta/MetaTestSupport.h"

#include "meta/MetaConstraint.h"
#include "meta/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

class MetaConstraintTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // Stand-ins for the meta types of the two vector types: only the size matters here.
    static qIMetaType* SizedType(u64 size)
    {
        auto* meta = new qCMetaClass;
        meta->SetLayout(size, 4);
        // The list owns the meta class, so the returned pointer stays valid until
        // TearDownTestSuite clears it.
        s_Types.emplace_back(meta);
        return meta;
    }
    static void TearDownTestSuite() { s_Types.clear(); }

    static inline std::vector<std::unique_ptr<qCMetaClass>> s_Types;
};

// Applies c to a copy of value held by a variant of type and returns the result.
template <class T>
T Applied(const qIMetaConstraint& c, T value, const qIMetaType* type, bool* accepted = nullptr)
{
    qCVariant variant;
    // The variant works on the parameter itself, not on a further copy; that is why the change
    // made by Apply can be read from value afterwards.
    variant.Attach(&value, type, false);
    const bool ok = c.Apply(variant);
    if (accepted)
        *accepted = ok;
    return value;
}

TEST_F(MetaConstraintTest, ScalarBoundsIncludingNaN)
{
    const qCTMinMetaConstraint<f32> min(0.0f);
    const qCTMaxMetaConstraint<f32> max(10.0f);
    const qCTClampMetaConstraint<f32> clamp(1.0f, 3.0f);
    struct SCase
    {
        const qIMetaConstraint& constraint;
        f32 value;
        f32 expected; // NaN: stays NaN
    };
    // NaN fails each ordering comparison. The results fit a minimum and maximum that keep a value
    // only if it compares within the bound, and a clamp that changes only what compares outside
    // its range.
    const SCase cases[] = {
        {min, -1.0f, 0.0f},   {min, 2.0f, 2.0f},    {min, 0.0f, 0.0f},    {min, kNaN, 0.0f},
        {max, 11.0f, 10.0f},  {max, 3.0f, 3.0f},    {max, kNaN, 10.0f},   {clamp, 0.0f, 1.0f},
        {clamp, 5.0f, 3.0f},  {clamp, 2.0f, 2.0f},  {clamp, 1.0f, 1.0f},  {clamp, 3.0f, 3.0f},
        {clamp, kNaN, kNaN},
    };
    const qIMetaType* floatType = GetMetaType<f32>();
    for (const SCase& c : cases)
    {
        bool accepted = false;
        const f32 result = Applied(c.constraint, c.value, floatType, &accepted);
        EXPECT_TRUE(accepted);
        // NaN is unequal even to itself, so EXPECT_EQ cannot check for it.
        if (std::isnan(c.expected))
        {
            EXPECT_TRUE(std::isnan(result)) << c.value;
        }
        else
        {
            EXPECT_EQ(result, c.expected) << c.value;
        }
    }

    const qIMetaType* u32Type = GetMetaType<u32>();
    const qCTMinMetaConstraint<u32> umin(5);
    // The value 4000000000 does not fit a signed 32-bit integer; a signed comparison would see it
    // as negative and let it pass this maximum.
    const qCTMaxMetaConstraint<u32> umax(10);
    // The minimum is decided first and ends the matter: 1, 4 and 5 all give 5, although that is
    // above the maximum. Only 6, which is above the minimum, reaches the maximum and gives 2.
    const qCTClampMetaConstraint<u32> crossed(5, 2); // minimum above maximum
    const struct
    {
        const qIMetaConstraint& constraint;
        u32 value;
        u32 expected;
    } unsignedCases[] = {
        {umin, 3, 5},     {umin, 7, 7},   {umax, 7, 7}, {umax, 4000000000u, 10},
        {crossed, 1, 5},  {crossed, 4, 5}, {crossed, 5, 5}, {crossed, 6, 2},
    };
    for (const auto& c : unsignedCases)
        EXPECT_EQ(Applied(c.constraint, c.value, u32Type), c.expected) << c.value;
}

TEST_F(MetaConstraintTest, VectorMinimumReplacesTheWholeValueUnlessEveryComponentIsAbove)
{
    const qIMetaType* vec3Type = SizedType(sizeof(qCVec3));
    const qCTMinMetaConstraint<qCVec3> min(qCVec3(0.0f, 0.0f, 0.0f));
    // A minimum applied to each component would give (1, 0, 1); here one failing component
    // replaces all three.
    EXPECT_EQ(Applied(min, qCVec3(1, -1, 1), vec3Type), qCVec3(0, 0, 0));
    EXPECT_EQ(Applied(min, qCVec3(0, 1, 1), vec3Type), qCVec3(0, 0, 0)); // equal is not above
    EXPECT_EQ(Applied(min, qCVec3(1, 1, 1), vec3Type), qCVec3(1, 1, 1));

    const qIMetaType* uint2Type = SizedType(sizeof(qCUInt2));
    const qCTMinMetaConstraint<qCUInt2> umin(qCUInt2(1, 2));
    EXPECT_EQ(Applied(umin, qCUInt2(2, 3), uint2Type), qCUInt2(2, 3));
    // The second component equals its bound, so the 5 is lost as well.
    EXPECT_EQ(Applied(umin, qCUInt2(5, 2), uint2Type), qCUInt2(1, 2));
}

TEST_F(MetaConstraintTest, ValuesOfAnotherSizeOrNoValueAreRefusedUnchanged)
{
    CMetaMessages messages;
    const qCTMinMetaConstraint<f32> min(0.0f);
    // Starts as true, so false can only come from Apply.
    bool accepted = true;
    // An f64 has 8 bytes, the constraint's f32 has 4. The value lies below the minimum, so a
    // constraint applied by mistake would show.
    const f64 wide = Applied(min, -1.0, GetMetaType<f64>(), &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(wide, -1.0);

    qCVariant empty;
    EXPECT_FALSE(min.Apply(empty));
}

TEST_F(MetaConstraintTest, DescribeAppendsTheBoundsInTheKernelValueFormats)
{
    struct SCase
    {
        std::unique_ptr<qIMetaConstraint> constraint;
        const char* expected;
    };
    // Float components are joined by a bar and unsigned ones by a comma. Whole floats print
    // without decimals, and 4000000000 must not appear as a negative number.
    SCase cases[] = {
        {std::make_unique<qCTMinMetaConstraint<f32>>(0.5f), "minimum 0.5"},
        {std::make_unique<qCTMaxMetaConstraint<u32>>(10u), "maximum 10"},
        {std::make_unique<qCTClampMetaConstraint<f32>>(1.0f, 3.0f), "clamp to range [1..3]"},
        {std::make_unique<qCTClampMetaConstraint<u32>>(0u, 4000000000u), "clamp to range [0..4000000000]"},
        {std::make_unique<qCTMinMetaConstraint<qCVec3>>(qCVec3(0.0f, 1.5f, -2.0f)), "minimum [0|1.5|-2]"},
        {std::make_unique<qCTMinMetaConstraint<qCUInt2>>(qCUInt2(1, 2)), "minimum [1,2]"},
    };
    for (const SCase& c : cases)
    {
        qCTString<qChar> text;
        c.constraint->Describe(text);
        EXPECT_EQ(Str(text), c.expected);
    }
    // Starts with text, unlike the loop above, so a Describe that overwrote its argument would be
    // noticed.
    qCTString<qChar> text("Speed: "_qs);
    cases[0].constraint->Describe(text);
    EXPECT_EQ(Str(text), "Speed: minimum 0.5");
}
} // namespace
