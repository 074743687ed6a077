// Units of measure for reflected float members. A dimension (Duration, Speed...) owns its units in
// definition order; the first is the base unit (factor 1, offset 0) and every other unit is
// value = base * factor + offset. A dimension may name a preferred unit in which tools show its
// values (set once at start-up); without one they show the first unit.
//
// A member keeps the pair qCUnitConvert: the storage unit it was declared in and the display unit,
// set only when the dimension's display unit differs from the storage unit.
//
// Every dimension and unit is a static object of Units.cpp, linked into its list by its constructor;
// the objects live for the whole run.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"

class qCUnit;

class qCUnitDimension : public qCTGlobalListNode<qCUnitDimension>
{
public:
    using UnitList = qCTNodeList<qCUnit>;
    using DimensionList = qCTGlobalListNode<qCUnitDimension>::GlobalList;

    // Joins the front of the global list (newest first); no unit, no preferred unit.
    explicit qCUnitDimension(const qCTStringRef<qChar>& name);
    // Detaches the remaining units (their dimension cleared), then leaves the global list.
    ~qCUnitDimension();
    qCUnitDimension(const qCUnitDimension&) = delete;
    qCUnitDimension& operator=(const qCUnitDimension&) = delete;

    // The global list of dimensions, null while none exists.
    static DimensionList* GetDimensions() { return GetGlobalList(); }
    static DimensionList* GetCategories() { return GetDimensions(); }
    // The dimension of that name, null (with a message) when none.
    static qCUnitDimension* Find(const qCTStringRef<qChar>& name);

    const qCTStringRef<qChar>& GetName() const { return m_sName; }
    const UnitList& GetUnits() const { return m_lUnits; }
    u32 GetUnitCount() const { return m_lUnits.GetCount(); }
    // The base unit; null for a dimension without units.
    qCUnit* GetFirstUnit() const;
    // The preferred unit as set (null when none was chosen).
    qCUnit* GetPreferredUnit() const { return m_pPreferredUnit; }
    // A unit of another dimension is refused (false, with a message); null clears the choice.
    bool SetPreferredUnit(qCUnit* unit);
    // The unit values of this dimension are shown in: the preferred unit, else the first.
    qCUnit* GetDisplayUnit() const { return m_pPreferredUnit ? m_pPreferredUnit : GetFirstUnit(); }
    // The unit of that abbreviation in this dimension, or null.
    qCUnit* FindUnit(const qCTStringRef<qChar>& abbreviation) const;

    // Appends at the end (a unit of another dimension leaves it first).
    void AddUnit(qCUnit* unit);
    // Takes the unit out; the preferred unit is cleared when it was this one.
    void RemoveUnit(qCUnit* unit);

private:
    qCTStringRef<qChar> m_sName;
    UnitList m_lUnits;
    qCUnit* m_pPreferredUnit = nullptr;
};

class qCUnit : public qCTNodeListNode<qCUnit>
{
public:
    // Appended to the dimension's units; texts are borrowed and must outlive the unit.
    qCUnit(qCUnitDimension& dimension, const qCTStringRef<qChar>& abbreviation, const qCTStringRef<qChar>& name,
           f32 factor = 1.0f, f32 offset = 0.0f);
    // Leaves its dimension.
    ~qCUnit();
    qCUnit(const qCUnit&) = delete;
    qCUnit& operator=(const qCUnit&) = delete;

    const qCTStringRef<qChar>& GetAbbreviation() const { return m_sAbbreviation; }
    const qCTStringRef<qChar>& GetSymbol() const { return m_sAbbreviation; }
    // The long name; the abbreviation when the name is empty.
    const qCTStringRef<qChar>& GetName() const { return m_sName.IsEmpty() ? m_sAbbreviation : m_sName; }
    qCUnitDimension* GetDimension() const { return m_pDimension; }
    f32 GetFactor() const { return m_fFactor; }
    f32 GetOffset() const { return m_fOffset; }

    bool IsBaseUnit() const { return m_pDimension && m_pDimension->GetFirstUnit() == this; }
    qCUnit* GetBaseUnit() const { return m_pDimension ? m_pDimension->GetFirstUnit() : nullptr; }
    // The display unit of this unit's dimension; null for a detached unit.
    qCUnit* GetDimensionDisplayUnit() const { return m_pDimension ? m_pDimension->GetDisplayUnit() : nullptr; }
    qCUnit* GetCategoryDisplayUnit() const { return GetDimensionDisplayUnit(); }

    // This unit's value of a base value: base * factor + offset.
    f32 FromBase(f32 base) const { return base * m_fFactor + m_fOffset; }
    // The base value of a value in this unit: (value - offset) / factor.
    f32 ToBase(f32 value) const { return (value - m_fOffset) / m_fFactor; }
    // A value given in the unit from, expressed in this unit.
    f32 ConvertFrom(const qCUnit& from, f32 value) const
    {
        return (value - from.m_fOffset) * m_fFactor / from.m_fFactor + m_fOffset;
    }

    // Leaves its dimension (its dimension pointer cleared).
    void Unlink();

private:
    friend class qCUnitDimension;

    qCTStringRef<qChar> m_sAbbreviation;
    qCTStringRef<qChar> m_sName;
    qCUnitDimension* m_pDimension = nullptr;
    f32 m_fFactor = 1.0f;
    f32 m_fOffset = 0.0f;
};

enum class EUnitComparison : u32
{
    Same = 0,
    SameDimension = 1,
    OtherDimension = 2,
    Missing = 3, // either unit is null
};
EUnitComparison CompareUnits(const qCUnit* a, const qCUnit* b);
// Both set and of one dimension.
bool AreUnitsCompatible(const qCUnit* a, const qCUnit* b);

// The unit pair of a reflected value: stored in one unit, shown in another.
class qCUnitConvert
{
    Q_META_VALUE_CLASS(qCUnitConvert, 0x10B2D4D5)

public:
    qCUnitConvert() = default;
    qCUnitConvert(const qCUnit* storageUnit, const qCUnit* displayUnit)
        : m_pStorageUnit(storageUnit), m_pDisplayUnit(displayUnit)
    {
    }

    const qCUnit* GetStorageUnit() const { return m_pStorageUnit; }
    const qCUnit* GetDisplayUnit() const { return m_pDisplayUnit; }
    bool IsSet() const { return m_pStorageUnit || m_pDisplayUnit; }

    // Declares the stored value in unit: the display unit becomes the unit's dimension display
    // unit when that differs from it, else null. Null forgets both units.
    void SetStorageUnit(const qCUnit* unit);
    void Set(const qCUnit* storageUnit, const qCUnit* displayUnit)
    {
        m_pStorageUnit = storageUnit;
        m_pDisplayUnit = displayUnit;
    }
    void Reset() { Set(nullptr, nullptr); }

    // Stored value to shown value, and back; unchanged unless both units are set and differ.
    f32 Convert(f32 stored) const;
    f32 ConvertBack(f32 shown) const;
    // The unit shown next to a value: the display unit, else the storage unit, else "No unit".
    const qCUnit* GetUnit() const;
    // Abbreviation and long name of the display unit, else of the storage unit, else empty.
    qCTStringRef<qChar> GetAbbreviation() const;
    qCTStringRef<qChar> GetSymbol() const { return GetAbbreviation(); }
    qCTStringRef<qChar> GetName() const;

    friend bool operator==(const qCUnitConvert& a, const qCUnitConvert& b)
    {
        return a.m_pStorageUnit == b.m_pStorageUnit && a.m_pDisplayUnit == b.m_pDisplayUnit;
    }

private:
    const qCUnit* m_pStorageUnit = nullptr;
    const qCUnit* m_pDisplayUnit = nullptr;
};

// A dimension is also called a unit category, and the unit pair of a value qSUnitPair.
using qCUnitCategory = qCUnitDimension;
using qSUnitPair = qCUnitConvert;

// Chooses the preferred units of the dimensions that have one (the start hook of priority 4001
// does it at start; it is safe to call again).
void SetPreferredUnits();

// The dimensions and units of the engine, in definition order.
namespace qUnits
{
extern qCUnitDimension Duration;
extern qCUnit Seconds, Hours, Minutes, MilliSeconds;
extern qCUnitDimension Distance;
extern qCUnit Meters, Kilometers, Centimeters;
extern qCUnitDimension Speed;
extern qCUnit MetersPerSecond, KilometersPerHour;
extern qCUnitDimension Acceleration;
extern qCUnit MetersPerSquareSecond, EarthGravity, KilometersPerHourPerSecond;
extern qCUnitDimension Angle;
extern qCUnit Radians, Degrees;
extern qCUnitDimension AngularSpeed;
extern qCUnit RadiansPerSecond, DegreesPerSecond, RotationsPerSecond, RotationsPerMinute;
extern qCUnitDimension AngularAcceleration;
extern qCUnit RadiansPerSquareSecond, DegreesPerSquareSecond, RotationsPerSquareSecond, RotationsPerSquareMinute;
extern qCUnitDimension Frequency;
extern qCUnit PerSecond, FramesPerSecond, Hertz;
extern qCUnitDimension Ratio;
extern qCUnit RatioUnit, Percent;
extern qCUnitDimension RatioSpeed;
extern qCUnit RatioPerSecond, PercentPerSecond;
extern qCUnitDimension MemorySize;
extern qCUnit Bytes, Kilobytes, Megabytes;
extern qCUnitDimension Weight;
extern qCUnit Kilograms;
extern qCUnitDimension Pixels;
extern qCUnit PixelsUnit;
extern qCUnitDimension Samples;
extern qCUnit SamplesPerPixel;
extern qCUnitDimension Temperature;
extern qCUnit Celsius, Kelvin;
extern qCUnitDimension Luminance;
extern qCUnit Nits, FootLamberts;
extern qCUnitDimension NoDimension;
extern qCUnit NoUnit;
extern qCUnitDimension AreaDensity;
extern qCUnit UnitPerSquareMeter;
extern qCUnitDimension Area;
extern qCUnit SquareMeters;
extern qCUnitDimension Pitch;
extern qCUnit Tones;
} // namespace qUnits
