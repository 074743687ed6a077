// The names other parts of the engine and its tools use for existing classes and operations: each
// must reach the same implementation as the engine's own name.
#include "app/Application.h"
#include "app/ApplicationSettings.h"
#include "kernel/containers/Delegate.h"
#include "maths/Box.h"
#include "maths/ControlPoint.h"
#include "maths/Line.h"
#include "maths/ShapeRecords.h"
#include "maths/ShapeTests.h"
#include "meta/Units.h"
#include "meta/ValueSupplier.h"
#include "meta/Variant.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
// Listener for the delegate list: the pointer bound at connection comes first, the invoked value
// second.
void AddTo(u32* total, u32 value)
{
    *total += value;
}

TEST(LongNames, UnitsCategoriesAndPairs)
{
    // Both names must denote one type, not two alike, so that a value made under one name can be
    // passed wherever the other is expected.
    static_assert(std::is_same_v<qCUnitCategory, qCUnitDimension>);
    static_assert(std::is_same_v<qSUnitPair, qCUnitConvert>);
    EXPECT_EQ(qCUnitCategory::GetCategories(), qCUnitDimension::GetDimensions());
    EXPECT_EQ(qUnits::Kilometers.GetCategoryDisplayUnit(), qUnits::Kilometers.GetDimensionDisplayUnit());
    EXPECT_EQ(std::string(qUnits::Megabytes.GetSymbol().GetData(), qUnits::Megabytes.GetSymbol().GetLength()), "MB");
    // A pair may lack its second unit. The two accessors are compared with each other, so this
    // fixes no particular text.
    const qSUnitPair stored(&qUnits::Megabytes, nullptr);
    EXPECT_EQ(stored.GetSymbol(), stored.GetAbbreviation());
    EXPECT_TRUE(qSUnitPair().GetSymbol().IsEmpty());
}

TEST(LongNames, ShapesLinesAndControlPoints)
{
    static_assert(std::is_same_v<qSImCapsuleDesc, qSImRoundShape>);
    static_assert(std::is_same_v<qSImQuadDesc, qSImQuad>);

    qCLine3d line;
    line.SetShown(false);
    EXPECT_FALSE(line.IsShown());
    line.SetShown(true);
    EXPECT_TRUE(line.IsShown());

    // The points vary in height and in distance from the y axis, and one has a negative height.
    // Both functions must agree on each; which answer is right is not fixed here.
    for (const qCVec3& p : {qCVec3(0, 1, 0), qCVec3(0.9f, 1, 0), qCVec3(0, 3, 0), qCVec3(0, -0.1f, 0)})
        EXPECT_EQ(IsPointInLocalCone(p, 0.5f, 2.0f), LocalConeContains(p, 0.5f, 2.0f));

    EXPECT_STREQ(GetControlTypeName(qSControlPointControl::Linear), "Linear");
    qCControlPointVector points;
    // Two default points followed by two copies give four, so index 3 is the second element of
    // extra, with y = 2. This shows that both calls append and that the order is kept.
    AddDefault(points, 2);
    const qCControlPoint extra[2] = {qCControlPoint(qCVec2(0.5f, 1)), qCControlPoint(qCVec2(0.75f, 2))};
    AddCopies(points, extra, 2);
    ASSERT_EQ(points.GetCount(), 4u);
    EXPECT_EQ(points[3].m_v2Position.m_fY, 2.0f);
}

TEST(LongNames, DelegatesApplicationAndEditedValues)
{
    qCDelegateList<void(u32)> list;
    u32 total = 0;
    list.ConnectFunction<&AddTo>(&total);
    EXPECT_TRUE(list.InvokeUInt(5));
    EXPECT_EQ(total, 5u);

    using UsesSubsystem = bool (qIApplication::*)(u32) const;
    // These compare signatures at compile time. Nothing is called, so no settings file is read or
    // written by this test.
    static_assert(std::is_same_v<decltype(&qIApplication::UsesSubsystem), UsesSubsystem>);
    static_assert(std::is_same_v<decltype(&LoadApplicationSettings), void (*)()>);
    static_assert(std::is_same_v<decltype(&LoadApplicationSettingsFile), bool (*)()>);
    static_assert(std::is_same_v<decltype(&SaveApplicationSettingsFile), bool (*)(bool)>);

    qCEditedValue edited;
    qCVariant value;
    edited.SetEditedValue("Speed"_qs, value, qSUnitPair(&qUnits::MetersPerSecond, nullptr));
    EXPECT_EQ(edited.GetLabel(), "Speed"_qs);
    EXPECT_EQ(edited.GetUnits().GetStorageUnit(), &qUnits::MetersPerSecond);
    edited.SetEditedValueWithUnit("Distance"_qs, value, &qUnits::Kilometers);
    EXPECT_EQ(edited.GetUnits().GetStorageUnit(), &qUnits::Kilometers);
    // Applying to no subjects is allowed and reports 0 changed.
    EXPECT_EQ(edited.ApplyEditedValue(nullptr, 0), 0u);
    // Clearing must drop the label and the unit together, or the next edited value could show a
    // stale unit.
    edited.ClearEditedValue();
    EXPECT_TRUE(edited.GetLabel().IsEmpty());
    EXPECT_EQ(edited.GetUnits().GetStorageUnit(), nullptr);
    using FromSubject = void (qCEditedValue::*)(const qCRecSubject&);
    static_assert(std::is_same_v<decltype(&qCEditedValue::SetEditedValueFromSubject), FromSubject>);
}
} // namespace
