// Ramps and splines made and copied through their meta classes.
#include "maths/Ramp.h"
#include "maths/Spline.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <new>

namespace
{
class RampSplineConstruction : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Storage with the size and alignment of T but no T in it. Nothing is constructed or destroyed
// automatically, so a test must pair Construct or CopyConstruct with Destruct.
template <class T>
struct alignas(T) SRawPlace
{
    unsigned char m_aBytes[sizeof(T)];
    // The fill makes a member that the callback forgets show up as garbage instead of a plausible
    // zero.
    SRawPlace() { std::memset(m_aBytes, 0xCD, sizeof(m_aBytes)); }
    T* Get() { return reinterpret_cast<T*>(m_aBytes); }
};

TEST_F(RampSplineConstruction, DefaultRampsEvaluateToZeroOverEveryFinitePosition)
{
    const qIMetaClass* floatMeta = FindMetaClassById(0x022BBFBEu, false);
    const qIMetaClass* vec2Meta = FindMetaClassById(0x0FBAEC6Du, false);
    ASSERT_NE(floatMeta, nullptr);
    ASSERT_NE(vec2Meta, nullptr);
    // No place: nothing is written and nothing crashes.
    EXPECT_FALSE(floatMeta->Construct(nullptr));
    EXPECT_FALSE(vec2Meta->Construct(nullptr));

    SRawPlace<qCFloatRamp> f;
    SRawPlace<qCVec2Ramp> v;
    ASSERT_TRUE(floatMeta->Construct(f.Get()));
    ASSERT_TRUE(vec2Meta->Construct(v.Get()));
    // Includes both ends of the finite float range, where arithmetic on the range limits could
    // overflow.
    for (f32 x : {-FLT_MAX, -1.0f, 0.0f, 0.5f, 1e30f, FLT_MAX})
    {
        EXPECT_EQ(f.Get()->Evaluate(x), 0.0f) << x;
        const qCVec2 p = v.Get()->Evaluate(x);
        EXPECT_EQ(p.m_fX, 0.0f) << x;
        EXPECT_EQ(p.m_fY, 0.0f) << x;
    }
    // With no keys the range still spans all finite floats, so the positions above lie inside it.
    EXPECT_EQ(f.Get()->GetRangeMin(), -FLT_MAX);
    EXPECT_EQ(f.Get()->GetRangeMax(), FLT_MAX);
    EXPECT_EQ(v.Get()->GetRangeMin(), -FLT_MAX);
    EXPECT_EQ(v.Get()->GetRangeMax(), FLT_MAX);
    EXPECT_EQ(f.Get()->GetKeyCount(), 0u);
    EXPECT_EQ(v.Get()->GetKeyCount(), 0u);
    // The raw place has no destructor for the ramp, so it is ended by hand.
    floatMeta->Destruct(f.Get());
    vec2Meta->Destruct(v.Get());
}

// Copies a spline through its meta class, then changes the copy and checks that the source stays
// as it was.
TEST_F(RampSplineConstruction, ACopiedSplineSharesNoStorageWithItsSource)
{
    const qIMetaClass* meta = FindMetaClassById(0x0FA8805Bu, false);
    ASSERT_NE(meta, nullptr);
    qCBezierSpline source;
    // Fills the sample arrays; with empty ones the storage comparison below would prove nothing.
    source.Refresh();
    ASSERT_FALSE(source.m_v3Samples.IsEmpty());
    EXPECT_FALSE(meta->CopyConstruct(nullptr, &source));

    SRawPlace<qCBezierSpline> place;
    ASSERT_TRUE(meta->CopyConstruct(place.Get(), &source));
    qCBezierSpline& copy = *place.Get();
    // Fatal, because elements are indexed further down.
    ASSERT_EQ(copy.m_v3ControlPoints.GetCount(), source.m_v3ControlPoints.GetCount());
    ASSERT_EQ(copy.m_v3Samples.GetCount(), source.m_v3Samples.GetCount());
    EXPECT_EQ(copy.m_uSampleCount, source.m_uSampleCount);
    EXPECT_EQ(copy.m_bSamplesValid, source.m_bSamplesValid);
    EXPECT_NE(copy.m_v3ControlPoints.GetData(), source.m_v3ControlPoints.GetData());
    EXPECT_NE(copy.m_v3Samples.GetData(), source.m_v3Samples.GetData());

    // Source values are kept before the copy is written, so shared storage would show as a
    // difference.
    const qCVec3 firstPoint = source.m_v3ControlPoints[1];
    const qCVec3 firstSample = source.m_v3Samples[0];
    copy.m_v3ControlPoints[1] = qCVec3(9.0f, 9.0f, 9.0f);
    copy.m_v3Samples[0] = qCVec3(-9.0f, -9.0f, -9.0f);
    const u32 directions = source.m_v3SampleDirections.GetCount();
    // Clearing tests the array's length as well as its contents: the source must keep its own
    // count.
    copy.m_v3SampleDirections.Clear();
    EXPECT_EQ(source.m_v3ControlPoints[1].m_fX, firstPoint.m_fX);
    EXPECT_EQ(source.m_v3Samples[0].m_fX, firstSample.m_fX);
    EXPECT_EQ(source.m_v3SampleDirections.GetCount(), directions);
    meta->Destruct(place.Get());
}
} // namespace
