/*
 * Checks the built-in table of dimensions and units, the conversions between units, the choice of
 * the unit a member is shown in, and the lists that tie units to dimensions. A conversion goes
 * through the dimension's base unit: the source's offset and factor are undone, then the target's
 * are applied. The last test adds its own dimensions to the table that the whole program shares,
 * so they have to be gone again when it ends.
 */
#include "meta/MetaTestSupport.h"

#include "meta/Units.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

namespace
{
class UnitsTest : public ::testing::Test
{
protected:
    // The preferred units are chosen by the start hook of priority 4001.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

std::string Str(const qCTStringRef<qChar>& text)
{
    // Takes the length from the reference and so does not depend on a closing zero.
    return std::string(text.GetData(), text.GetLength());
}

TEST_F(UnitsTest, TableHoldsTwentyDimensionsNewestFirstWithTheirBaseUnitsFirst)
{
    qCUnitDimension::DimensionList* dimensions = qCUnitDimension::GetDimensions();
    ASSERT_NE(dimensions, nullptr);
    std::vector<std::string> names;
    u32 units = 0;
    for (qCUnitDimension* dimension : *dimensions)
    {
        names.push_back(Str(dimension->GetName()));
        units += dimension->GetUnitCount();
        // The first unit is the one the factors of the others refer to, so its own factor is 1 and
        // its offset 0. Both are exact in binary and may be compared without a tolerance.
        qCUnit* base = dimension->GetFirstUnit();
        ASSERT_NE(base, nullptr) << names.back();
        EXPECT_TRUE(base->IsBaseUnit());
        EXPECT_EQ(base->GetFactor(), 1.0f) << names.back();
        EXPECT_EQ(base->GetOffset(), 0.0f) << names.back();
        for (qCUnit* unit : dimension->GetUnits())
            EXPECT_EQ(unit->GetDimension(), dimension);
    }
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(units, 43u);
    // Each new dimension goes to the front of the list, so the last name is the one that was added
    // first.
    EXPECT_EQ(names.front(), "Pitch");
    EXPECT_EQ(names.back(), "Duration");
    EXPECT_EQ(qCUnitDimension::Find("Angular speed"_qs), &qUnits::AngularSpeed);

    // Factors whose decimal forms are not exact are the given bit patterns.
    EXPECT_EQ(std::bit_cast<u32>(qUnits::Hours.GetFactor()), 0x3991A2B4u);
    // About 57.29578, which is 180 divided by pi. Comparing bits catches a difference in the last
    // place.
    EXPECT_EQ(std::bit_cast<u32>(qUnits::Degrees.GetFactor()), 0x42652EE1u);
    EXPECT_EQ(std::bit_cast<u32>(qUnits::RotationsPerSquareMinute.GetFactor()), 0x440F3D4Cu);
    EXPECT_EQ(qUnits::Kelvin.GetOffset(), 273.15f);
    EXPECT_EQ(Str(qUnits::KilometersPerHour.GetName()), "kilometers per hour");
    // The angular acceleration's base unit shares the rotation unit's long name.
    EXPECT_EQ(Str(qUnits::RadiansPerSquareSecond.GetName()), "rotation per square seconds");
    EXPECT_EQ(qUnits::Speed.FindUnit("km/h"_qs), &qUnits::KilometersPerHour);
    // Only a whole abbreviation matches: "km" is not found although "km/h" begins with it.
    EXPECT_EQ(qUnits::Speed.FindUnit("km"_qs), nullptr);
}

TEST_F(UnitsTest, ConversionsBetweenUnitsOfOneDimension)
{
    struct SCase
    {
        // References, so the table names the shared unit objects and does not copy them.
        const qCUnit& from;
        const qCUnit& to;
        f32 value;
        f32 expected;
    };
    // A factor says how many of the unit make one base unit: with 3.6 km/h to 1 m/s, 90 / 3.6
    // gives 25. Kelvin has an offset as well: 300 - 273.15 gives 26.85 degrees Celsius.
    const SCase cases[] = {
        {qUnits::KilometersPerHour, qUnits::MetersPerSecond, 90.0f, 25.0f},
        {qUnits::MetersPerSecond, qUnits::KilometersPerHour, 25.0f, 90.0f},
        {qUnits::Celsius, qUnits::Kelvin, 0.0f, 273.15f},
        {qUnits::Kelvin, qUnits::Celsius, 300.0f, 26.85f},
        {qUnits::RadiansPerSecond, qUnits::RotationsPerSecond, 3.14159265f, 0.5f},
        {qUnits::RatioUnit, qUnits::Percent, 0.25f, 25.0f},
        {qUnits::Hours, qUnits::Seconds, 1.0f, 3600.0f},
        {qUnits::Bytes, qUnits::Kilobytes, 2048.0f, 2.0f},
        {qUnits::Radians, qUnits::Degrees, 3.14159265f, 180.0f},
    };
    // The target unit does the converting. The tolerance leaves room for rounding, as neighbouring
    // f32 values near 3600 lie about 0.00024 apart.
    for (const SCase& c : cases)
        EXPECT_NEAR(c.to.ConvertFrom(c.from, c.value), c.expected, 1e-3f)
            << Str(c.from.GetAbbreviation()) << " -> " << Str(c.to.GetAbbreviation());

    EXPECT_FLOAT_EQ(qUnits::Kelvin.FromBase(10.0f), 283.15f);
    EXPECT_FLOAT_EQ(qUnits::Kelvin.ToBase(283.15f), 10.0f);
}

TEST_F(UnitsTest, CompareUnits)
{
    EXPECT_EQ(CompareUnits(&qUnits::Seconds, &qUnits::Seconds), EUnitComparison::Same);
    EXPECT_EQ(CompareUnits(&qUnits::Seconds, &qUnits::MilliSeconds), EUnitComparison::SameDimension);
    EXPECT_EQ(CompareUnits(&qUnits::Seconds, &qUnits::Meters), EUnitComparison::OtherDimension);
    // A null unit is an answer of its own and is not counted as another dimension.
    EXPECT_EQ(CompareUnits(&qUnits::Seconds, nullptr), EUnitComparison::Missing);
    EXPECT_TRUE(AreUnitsCompatible(&qUnits::Meters, &qUnits::Kilometers));
    EXPECT_FALSE(AreUnitsCompatible(&qUnits::Meters, &qUnits::MetersPerSecond));
}

TEST_F(UnitsTest, PreferredUnitsDecideTheDisplayUnitOfAMember)
{
    struct SCase
    {
        const qCUnit& stored;
        const qCUnit* shown; // null: shown in the stored unit
        // Belongs to the unit shown, or to the stored unit when shown is null.
        const char* abbreviation;
    };
    const SCase cases[] = {
        {qUnits::Seconds, nullptr, "s"},
        {qUnits::MilliSeconds, &qUnits::Seconds, "s"},
        {qUnits::MetersPerSecond, &qUnits::KilometersPerHour, "km/h"},
        {qUnits::RadiansPerSecond, &qUnits::RotationsPerSecond, "r/s"},
        {qUnits::Radians, &qUnits::Degrees, "deg"},
        {qUnits::RatioUnit, &qUnits::Percent, "%"},
        {qUnits::Bytes, &qUnits::Megabytes, "MB"},
        {qUnits::Kelvin, &qUnits::Celsius, "degC"}, // no preferred unit: the first
        {qUnits::NoUnit, nullptr, ""},
    };
    for (const SCase& c : cases)
    {
        qCUnitConvert units;
        units.SetStorageUnit(&c.stored);
        EXPECT_EQ(units.GetStorageUnit(), &c.stored);
        // Null when the stored unit is already the one to show, as for seconds; milliseconds are
        // shown in seconds and so name that unit.
        EXPECT_EQ(units.GetDisplayUnit(), c.shown) << c.abbreviation;
        EXPECT_EQ(Str(units.GetAbbreviation()), c.abbreviation);
    }

    qCUnitConvert speed;
    speed.SetStorageUnit(&qUnits::MetersPerSecond);
    // 10 m/s times 3.6 is 36 km/h, and back again 18 / 3.6 is 5. The factor 3.6 has no exact
    // binary form, hence the tolerance.
    EXPECT_NEAR(speed.Convert(10.0f), 36.0f, 1e-4f);
    EXPECT_NEAR(speed.ConvertBack(18.0f), 5.0f, 1e-5f);
    qCUnitConvert ratio;
    ratio.SetStorageUnit(&qUnits::RatioUnit);
    EXPECT_FLOAT_EQ(ratio.Convert(0.25f), 25.0f);

    // Without units a value passes unchanged and is shown with "No unit".
    const qCUnitConvert none;
    // Compared exactly, because no arithmetic may touch the value.
    EXPECT_EQ(none.Convert(7.0f), 7.0f);
    EXPECT_EQ(none.ConvertBack(7.0f), 7.0f);
    EXPECT_EQ(none.GetUnit(), &qUnits::NoUnit);
    EXPECT_EQ(Str(none.GetAbbreviation()), "");
    EXPECT_EQ(Str(qCUnitConvert(&qUnits::Megabytes, nullptr).GetAbbreviation()), "MB");
}

TEST_F(UnitsTest, DimensionsAndUnitsLeaveTheirListsWhenDestroyed)
{
    CMetaMessages messages;
    // Taken first, so the test needs no knowledge of how many dimensions the program has.
    const u32 before = qCUnitDimension::GetDimensions()->GetCount();
    {
        qCUnitDimension volume("Volume"_qs);
        EXPECT_EQ(qCUnitDimension::GetDimensions()->GetFirst(), &volume);
        qCUnit litres(volume, "l"_qs, "liters"_qs);
        // The factor again counts units per base unit: one litre is 0.001 cubic metres, and 1000
        // millilitres below.
        qCUnit cubic(volume, "m3"_qs, ""_qs, 0.001f);
        EXPECT_EQ(Str(cubic.GetName()), "m3"); // no long name: the abbreviation
        {
            // Declared in a scope of its own, so that it is destroyed while it is still the
            // preferred unit.
            qCUnit millilitres(volume, "ml"_qs, "milliliters"_qs, 1000.0f);
            EXPECT_TRUE(volume.SetPreferredUnit(&millilitres));
            EXPECT_EQ(volume.GetUnitCount(), 3u);
        }
        // The preferred unit went with its unit.
        EXPECT_EQ(volume.GetUnitCount(), 2u);
        EXPECT_EQ(volume.GetPreferredUnit(), nullptr);
        // Without a preferred unit the first unit is shown.
        EXPECT_EQ(volume.GetDisplayUnit(), &litres);

        // Meters belongs to another dimension, so it is refused with a message that names this
        // one.
        EXPECT_FALSE(volume.SetPreferredUnit(&qUnits::Meters));
        EXPECT_TRUE(messages.Contains("not a unit of the dimension 'Volume'"));

        // A unit outliving its dimension is detached, not left dangling.
        auto* orphan = new qCUnit(volume, "cl"_qs, "centiliters"_qs, 100.0f);
        {
            qCUnitDimension temporary("Temporary"_qs);
            // Adding a unit to a second dimension takes it out of the first: volume had three
            // units with orphan and is back to two.
            temporary.AddUnit(orphan);
            EXPECT_EQ(volume.GetUnitCount(), 2u);
            EXPECT_EQ(orphan->GetDimension(), &temporary);
        }
        EXPECT_EQ(orphan->GetDimension(), nullptr);
        EXPECT_FALSE(orphan->IsLinked());
        // The test deletes the unit itself: the dimension's end only unlinked it.
        delete orphan;
    }
    // Both local dimensions have left the shared table, so later lookups cannot reach destroyed
    // objects.
    EXPECT_EQ(qCUnitDimension::GetDimensions()->GetCount(), before);
    EXPECT_EQ(qCUnitDimension::Find("Volume"_qs), nullptr);
}
} // namespace
