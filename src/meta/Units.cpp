/*
 * Defines the engine's units as static objects and converts floats between a stored and a shown
 * unit. A unit enters its dimension in its constructor and leaves it in its destructor; both go
 * through AddUnit and RemoveUnit, which keep the list, the unit's back pointer and the preferred
 * unit in step. The start hook then picks the preferred units. SetStorageUnit reads that choice
 * once per pair, so a later change of preference does not reach pairs already made.
 */
#include "meta/Units.h"

#include "kernel/system/StartHook.h"

#include <bit>

qCUnitDimension::qCUnitDimension(const qCTStringRef<qChar>& name) : m_sName(name) {}

qCUnitDimension::~qCUnitDimension()
{
    // Clearing the back pointer matters for units that outlive the dimension: their destructor
    // then takes the UnlinkSelf path and does not call into a destroyed object.
    while (qCUnit* unit = m_lUnits.PopFirst())
        unit->m_pDimension = nullptr;
    m_pPreferredUnit = nullptr;
}

qCUnitDimension* qCUnitDimension::Find(const qCTStringRef<qChar>& name)
{
    // The global list is null until the first dimension exists. It runs newest first, so of two
    // dimensions with one name the later one is found.
    if (DimensionList* dimensions = GetDimensions())
        for (qCUnitDimension* dimension : *dimensions)
            if (dimension->m_sName == name)
                return dimension;
    MetaMessage("No unit dimension named '%.*s'", int(name.GetLength()), name.GetData());
    return nullptr;
}

qCUnit* qCUnitDimension::GetFirstUnit() const
{
    return m_lUnits.IsEmpty() ? nullptr : m_lUnits.GetFirst();
}

bool qCUnitDimension::SetPreferredUnit(qCUnit* unit)
{
    // Convert relies on factors that share one base unit, so a foreign unit would give meaningless
    // shown values. The earlier choice stays when a unit is refused.
    if (unit && unit->m_pDimension != this)
    {
        MetaMessage("The unit '%s' is not a unit of the dimension '%s'", unit->GetName().GetData(), m_sName.GetData());
        return false;
    }
    m_pPreferredUnit = unit;
    return true;
}

qCUnit* qCUnitDimension::FindUnit(const qCTStringRef<qChar>& abbreviation) const
{
    // Searches in definition order, so the first unit wins if two share an abbreviation.
    for (qCUnit* unit : m_lUnits)
        if (unit->m_sAbbreviation == abbreviation)
            return unit;
    return nullptr;
}

void qCUnitDimension::AddUnit(qCUnit* unit)
{
    if (!unit)
        return;
    // A unit sits in one list at a time. Leaving through Unlink also makes the old dimension drop
    // it as its preferred unit.
    if (unit->m_pDimension && unit->m_pDimension != this)
        unit->Unlink();
    m_lUnits.Append(unit);
    unit->m_pDimension = this;
}

void qCUnitDimension::RemoveUnit(qCUnit* unit)
{
    if (!unit || !m_lUnits.Contains(unit))
        return;
    // Without this GetDisplayUnit would keep returning a unit that has left; once cleared it falls
    // back to the first unit.
    if (m_pPreferredUnit == unit)
        m_pPreferredUnit = nullptr;
    UnitList::Unlink(unit);
    unit->m_pDimension = nullptr;
}

qCUnit::qCUnit(qCUnitDimension& dimension, const qCTStringRef<qChar>& abbreviation, const qCTStringRef<qChar>& name,
               f32 factor, f32 offset)
    : m_sAbbreviation(abbreviation), m_sName(name), m_fFactor(factor), m_fOffset(offset)
{
    // The order of construction is the order in the list, so the first unit made for a dimension
    // becomes its base and must keep factor 1 and offset 0.
    dimension.AddUnit(this);
}

qCUnit::~qCUnit()
{
    Unlink();
}

void qCUnit::Unlink()
{
    // RemoveUnit does the unlinking for an owned unit because the dimension has to update its
    // preferred unit too.
    if (m_pDimension)
        m_pDimension->RemoveUnit(this);
    else
        UnlinkSelf();
}

EUnitComparison CompareUnits(const qCUnit* a, const qCUnit* b)
{
    if (!a || !b)
        return EUnitComparison::Missing;
    if (a == b)
        return EUnitComparison::Same;
    // Two different detached units both have a null dimension; the first test keeps them from
    // counting as related.
    if (a->GetDimension() && a->GetDimension() == b->GetDimension())
        return EUnitComparison::SameDimension;
    return EUnitComparison::OtherDimension;
}

bool AreUnitsCompatible(const qCUnit* a, const qCUnit* b)
{
    // A detached unit is compatible only with itself, and two null units are not compatible.
    const EUnitComparison c = CompareUnits(a, b);
    return c == EUnitComparison::Same || c == EUnitComparison::SameDimension;
}

void qCUnitConvert::SetStorageUnit(const qCUnit* unit)
{
    m_pStorageUnit = unit;
    // With the preferences set below, Centimeters gets Meters as display unit, while Meters gets
    // null because it is already the shown unit.
    const qCUnit* display = unit ? unit->GetDimensionDisplayUnit() : nullptr;
    m_pDisplayUnit = display != unit ? display : nullptr;
}

f32 qCUnitConvert::Convert(f32 stored) const
{
    // Set can store the same unit twice, so equality is tested here as well; returning early also
    // avoids rounding.
    if (!m_pStorageUnit || !m_pDisplayUnit || m_pStorageUnit == m_pDisplayUnit)
        return stored;
    // 250 stored in Centimeters and shown in Meters: (250 - 0) * 1 / 100 + 0 = 2.5.
    return m_pDisplayUnit->ConvertFrom(*m_pStorageUnit, stored);
}

f32 qCUnitConvert::ConvertBack(f32 shown) const
{
    if (!m_pStorageUnit || !m_pDisplayUnit || m_pStorageUnit == m_pDisplayUnit)
        return shown;
    // The same formula with the roles swapped: 2.5 shown in Meters gives 2.5 * 100 / 1 = 250
    // Centimeters.
    return m_pStorageUnit->ConvertFrom(*m_pDisplayUnit, shown);
}

const qCUnit* qCUnitConvert::GetUnit() const
{
    if (m_pDisplayUnit)
        return m_pDisplayUnit;
    // The result is never null, so callers can use it without a test.
    return m_pStorageUnit ? m_pStorageUnit : &qUnits::NoUnit;
}

qCTStringRef<qChar> qCUnitConvert::GetAbbreviation() const
{
    // An empty pair gives an empty text here and in GetName, where GetUnit()->GetName() would give
    // "No unit".
    const qCUnit* unit = m_pDisplayUnit ? m_pDisplayUnit : m_pStorageUnit;
    return unit ? unit->GetAbbreviation() : qCTStringRef<qChar>();
}

qCTStringRef<qChar> qCUnitConvert::GetName() const
{
    const qCUnit* unit = m_pDisplayUnit ? m_pDisplayUnit : m_pStorageUnit;
    return unit ? unit->GetName() : qCTStringRef<qChar>();
}

// Factors whose decimal form would not round to the intended float are given by their bits.
namespace
{
constexpr f32 Bits(u32 bits)
{
    // Reinterprets the 32 bits unchanged, with no numeric conversion, and can run at compile time.
    return std::bit_cast<f32>(bits);
}
} // namespace

namespace qUnits
{
// Definition order matters: a dimension before its units, the first unit of each is its base.
qCUnitDimension Duration("Duration"_qs);
qCUnit Seconds(Duration, "s"_qs, "seconds"_qs);
// A factor says how many of this unit make one base unit, so units larger than the base have
// factors below 1.
qCUnit Hours(Duration, "h"_qs, "hours"_qs, Bits(0x3991A2B4u));
qCUnit Minutes(Duration, "min"_qs, "minutes"_qs, Bits(0x3C888889u));
qCUnit MilliSeconds(Duration, "ms"_qs, "milli-seconds"_qs, 1000.0f);

qCUnitDimension Distance("Distance"_qs);
qCUnit Meters(Distance, "m"_qs, "meters"_qs);
qCUnit Kilometers(Distance, "km"_qs, "kilometers"_qs, Bits(0x3A83126Fu));
qCUnit Centimeters(Distance, "cm"_qs, "centimeters"_qs, 100.0f);

qCUnitDimension Speed("Speed"_qs);
qCUnit MetersPerSecond(Speed, "m/s"_qs, "meters per second"_qs);
qCUnit KilometersPerHour(Speed, "km/h"_qs, "kilometers per hour"_qs, Bits(0x40666667u));

qCUnitDimension Acceleration("Acceleration"_qs);
qCUnit MetersPerSquareSecond(Acceleration, "m/s2"_qs, "meters per square seconds"_qs);
qCUnit EarthGravity(Acceleration, "g"_qs, "earth gravity units"_qs, Bits(0x3DD0C43Du));
qCUnit KilometersPerHourPerSecond(Acceleration, "km/h/s"_qs, "kilometers per hour per second"_qs, Bits(0x40666667u));

qCUnitDimension Angle("Angle"_qs);
qCUnit Radians(Angle, "rad"_qs, "radians"_qs);
qCUnit Degrees(Angle, "deg"_qs, "degrees"_qs, Bits(0x42652EE1u));

qCUnitDimension AngularSpeed("Angular speed"_qs);
qCUnit RadiansPerSecond(AngularSpeed, "rad/s"_qs, "radians per second"_qs);
qCUnit DegreesPerSecond(AngularSpeed, "deg/s"_qs, "degrees per second"_qs, Bits(0x42652EE1u));
qCUnit RotationsPerSecond(AngularSpeed, "r/s"_qs, "rotations per second"_qs, Bits(0x3E22F983u));
qCUnit RotationsPerMinute(AngularSpeed, "r/m"_qs, "rotations per minute"_qs, Bits(0x4118C9EBu));

qCUnitDimension AngularAcceleration("Angular acceleration"_qs);
qCUnit RadiansPerSquareSecond(AngularAcceleration, "rad/s2"_qs, "rotation per square seconds"_qs);
qCUnit DegreesPerSquareSecond(AngularAcceleration, "deg/s2"_qs, "degree per square seconds"_qs, Bits(0x42652EE1u));
qCUnit RotationsPerSquareSecond(AngularAcceleration, "r/s2"_qs, "rotation per square seconds"_qs, Bits(0x3E22F983u));
qCUnit RotationsPerSquareMinute(AngularAcceleration, "r/m2"_qs, "rotation per square minutes"_qs, Bits(0x440F3D4Cu));

qCUnitDimension Frequency("Frequency"_qs);
// All three units have factor 1: converting between them changes the label and not the number.
qCUnit PerSecond(Frequency, "/s"_qs, "per second"_qs);
qCUnit FramesPerSecond(Frequency, "fps"_qs, "frames per second"_qs);
qCUnit Hertz(Frequency, "Hz"_qs, "Hertz"_qs);

qCUnitDimension Ratio("Ratio"_qs);
qCUnit RatioUnit(Ratio, "x"_qs, "ratio"_qs);
qCUnit Percent(Ratio, "%"_qs, "percents"_qs, 100.0f);

qCUnitDimension RatioSpeed("Ratio speed"_qs);
qCUnit RatioPerSecond(RatioSpeed, "x/s"_qs, "ratio per second"_qs);
qCUnit PercentPerSecond(RatioSpeed, "%/s"_qs, "percents per second"_qs, 100.0f);

qCUnitDimension MemorySize("Memory size"_qs);
qCUnit Bytes(MemorySize, "B"_qs, "byte"_qs);
qCUnit Kilobytes(MemorySize, "KB"_qs, "Kilobyte"_qs, 1.0f / 1024.0f);
// 2097152 bytes / 1048576 = 2 MB.
qCUnit Megabytes(MemorySize, "MB"_qs, "Megabyte"_qs, 1.0f / 1048576.0f);

qCUnitDimension Weight("Weight"_qs);
qCUnit Kilograms(Weight, "kg"_qs, "Kilogram"_qs);

qCUnitDimension Pixels("Pixels"_qs);
qCUnit PixelsUnit(Pixels, "px"_qs, "pixels"_qs);

qCUnitDimension Samples("Samples"_qs);
qCUnit SamplesPerPixel(Samples, "spp"_qs, "samples per pixels"_qs);

qCUnitDimension Temperature("Temperature"_qs);
qCUnit Celsius(Temperature, "degC"_qs, "Celsius degree"_qs);
// The one unit with an offset: 20 degC gives 20 * 1 + 273.15 = 293.15 K, and back (293.15 -
// 273.15) / 1 = 20.
qCUnit Kelvin(Temperature, "K"_qs, "Kelvin"_qs, 1.0f, 273.15f);

qCUnitDimension Luminance("Luminance"_qs);
qCUnit Nits(Luminance, "nt"_qs, "Nit (cd/m2)"_qs);
qCUnit FootLamberts(Luminance, "fL"_qs, "foot-lambert"_qs, Bits(0x3E957207u));

qCUnitDimension NoDimension("No dimension"_qs);
// Stands in for a missing unit in qCUnitConvert::GetUnit.
qCUnit NoUnit(NoDimension, ""_qs, "No unit"_qs);

qCUnitDimension AreaDensity("AreaDensity"_qs);
qCUnit UnitPerSquareMeter(AreaDensity, ""_qs, "Unit/m2"_qs);

qCUnitDimension Area("Area"_qs);
qCUnit SquareMeters(Area, "m2"_qs, "square meters"_qs);

qCUnitDimension Pitch("Pitch"_qs);
qCUnit Tones(Pitch, "t"_qs, "tones"_qs);
} // namespace qUnits

// Dimensions not listed here show their first unit.
void SetPreferredUnits()
{
    using namespace qUnits;
    Duration.SetPreferredUnit(&Seconds);
    Distance.SetPreferredUnit(&Meters);
    Speed.SetPreferredUnit(&KilometersPerHour);
    Angle.SetPreferredUnit(&Degrees);
    AngularSpeed.SetPreferredUnit(&RotationsPerSecond);
    AngularAcceleration.SetPreferredUnit(&RotationsPerSquareSecond);
    Ratio.SetPreferredUnit(&Percent);
    RatioSpeed.SetPreferredUnit(&PercentPerSecond);
    MemorySize.SetPreferredUnit(&Megabytes);
}

namespace
{
// Runs before the fill phase (4000), so members attached to units see the preferred units.
void PreferredUnitsHook(bool start)
{
    // The call with start false changes nothing, so the preferences stay set.
    if (start)
        SetPreferredUnits();
}

qSInitHook s_PreferredUnitsHook(&PreferredUnitsHook, 4001);
} // namespace
