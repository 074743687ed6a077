/*
 * Checks the value components, which publish numbers to listeners and read each other's outputs:
 * constants, operations, clamped ratios, turning angles and the handing of a value to spawned
 * entities. The arithmetic is tested through free functions with tables of cases, the components
 * through entities built from a list of settings. Pickers in the settings name the constant to
 * read, and values then flow from an activated constant into the components that are active. A
 * recorder's Take returns what was published since the previous Take, so the checks depend on the
 * order of the calls.
 */
#include "EntityValueCpntsTestSupport.h"

#include "entity/EntityCategories.h"
#include "entity/EntityCpntAngleValue.h"
#include "entity/EntityCpntClampedRatioCalculator.h"
#include "entity/EntityCpntDistanceWithBoundingCalculator.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntLocatorOperation.h"
#include "entity/EntityCpntSpawnerValue.h"
#include "entity/EntityCpntValueOperation.h"
#include "kernel/system/LogTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using V = qCEntityValueUnion;
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
constexpr f32 kPi = 3.1415927f;
constexpr f32 kTwoPi = 6.2831855f;

V IntValue(i32 value)
{
    return V(value);
}
} // namespace

TEST(EntityValueCpnts, ClassesRegisterTheirIdsVersionsLabelsAndCategories)
{
    // The table below copies the s_pMetaClass pointers when it is initialised, so the meta system
    // is started first.
    EnsureMetaStarted();
    struct SCase
    {
        const qIMetaClass* settings;
        u32 typeId;
        const char* label;
        u16 minor;
        const char* category;
        const qIMetaClass* cpnt;
        u32 cpntTypeId;
    } const kCases[] = {
        {qCEntityCpntConstantValueSettings::s_pMetaClass, 0x0FD2B4D6, "Constant Value", 0, "Value",
         qCEntityCpntConstantValue::s_pMetaClass, 0x0FD2B4DB},
        {qCEntityCpntAngleValueSettings::s_pMetaClass, 0x134F7878, "Angle Value", 0, "Value",
         qCEntityCpntAngleValue::s_pMetaClass, 0x134F7877},
        {qCEntityCpntDistanceWithBoundingCalculatorSettings::s_pMetaClass, 0x14A8686F,
         "Distance with bounding calculator", 1, "Move", qCEntityCpntDistanceWithBoundingCalculator::s_pMetaClass,
         0x14A8686E},
        {qCEntityCpntClampedRatioCalculatorSettings::s_pMetaClass, 0x14A77F6E, "Clamped Ratio Calculator", 2, "Move",
         qCEntityCpntClampedRatioCalculator::s_pMetaClass, 0x14A77F6D},
        {qCEntityCpntSpawnerValueSettings::s_pMetaClass, 0x1175F2EE, "Spawner Value", 1, "Value",
         qCEntityCpntSpawnerValue::s_pMetaClass, 0x1175F3BE},
        {qCEntityCpntLocatorOperationSettings::s_pMetaClass, 0x14A769E9, "Locator Operation", 2, "Move",
         qCEntityCpntLocatorOperation::s_pMetaClass, 0x14A769E7},
        {qCEntityCpntValueOperationSettings::s_pMetaClass, 0x12C1EC6B, "Value Operation", 0, "Value",
         qCEntityCpntValueOperation::s_pMetaClass, 0x12C1EC6E},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_NE(c.settings, nullptr);
        EXPECT_EQ(FindMetaClassById(c.typeId), c.settings);
        EXPECT_STREQ(c.settings->GetLabel().CStr(), c.label);
        EXPECT_EQ(c.settings->GetClassVersion().m_u16Major, 1u);
        EXPECT_EQ(c.settings->GetClassVersion().m_u16Minor, c.minor);
        EXPECT_STREQ(GetCategory(c.settings).GetName().CStr(), c.category);
        EXPECT_EQ(FindMetaClassById(c.cpntTypeId), c.cpnt);
        std::unique_ptr<qIEntityCpntSettings> settings(static_cast<qIEntityCpntSettings*>(c.settings->CreateInstance()));
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->GetCpntMetaClass(), c.cpnt);
    }
    EXPECT_STREQ(qCEntityCpntAngleValueSettings::s_pMetaClass->GetDescription().CStr(),
                 "While activated, update an angle and the sin/cos value of this angle");
    // The operations, in order, with their item ids.
    const char* const kLabels[] = {"+", "-", "x", "/", "modulo", "min", "max"};
    const auto* operations =
        static_cast<const qCEnumMetaClass*>(qSTMetaEnum<qSEntityCpntValueOperation::EType>::s_pMetaClass);
    ASSERT_NE(operations, nullptr);
    ASSERT_EQ(operations->GetValueCount(), 7u);
    for (u32 i = 0; i < 7; ++i)
    {
        // An operation's value is its position in the list, and the ids run on from the first: "/"
        // is value 3 with id 0x12C1E89B. Inserting a label anywhere but at the end would shift the
        // values after it, and with them the meaning of stored numbers.
        const qCMetaEnumValue* value = operations->GetValueAt(i);
        EXPECT_EQ(value->GetValue(), i);
        EXPECT_EQ(value->GetId(), 0x12C1E898u + i);
        EXPECT_STREQ(value->GetName().CStr(), kLabels[i]);
    }
}

TEST(EntityValueCpnts, ConstantValuesPublishTheirSettingsValueAndTakeValuesOfTheirType)
{
    auto settings = MakeConstant("Speed", V(qCVec3(1.0f, 2.0f, 3.0f)));
    // The entity is built from plain pointers to the settings, so these are declared first and
    // destroyed after it.
    CValueCpntEntity entity({settings.get()});
    auto* constant = entity.Get<qCEntityCpntConstantValue>(0);
    EXPECT_EQ(constant->GetValue().GetType(), V::Type_Vec3);
    EXPECT_EQ(constant->GetValue().GetVec3(), qCVec3(1.0f, 2.0f, 3.0f));
    CValueRecorder log;
    // The output id carries the value's type: a vector constant offers kValueIdBase plus
    // Type_Vec3, and the bare base is refused.
    EXPECT_FALSE(log.Listen(constant, qCEntityCpntConstantValue::kValueIdBase));
    ASSERT_TRUE(log.Listen(constant, qCEntityCpntConstantValue::kValueIdBase + V::Type_Vec3));
    EXPECT_TRUE(log.Take().empty()); // resolving publishes nothing

    // Activation publishes (each time); deactivation publishes nothing of its own.
    constant->Activate();
    constant->Deactivate();
    constant->Activate();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"[1|2|3]", "[1|2|3]"}));

    // Active: a value of the type is published at once, even unchanged; another type is ignored.
    constant->SetValue(V(qCVec3(4.0f, 5.0f, 6.0f)));
    constant->SetValue(V(qCVec3(4.0f, 5.0f, 6.0f)));
    constant->SetValue(IntValue(7));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"[4|5|6]", "[4|5|6]"}));

    // Inactive: kept for the next activation; resolving again restores the settings' value.
    constant->Deactivate();
    constant->SetValue(V(qCVec3(7.0f, 8.0f, 9.0f)));
    EXPECT_TRUE(log.Take().empty());
    constant->Activate();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"[7|8|9]"}));
    constant->Deactivate();
    constant->UnresolveLinks();
    constant->ResolveLinks();
    EXPECT_EQ(constant->GetValue().GetVec3(), qCVec3(1.0f, 2.0f, 3.0f));
}

TEST(EntityValueCpnts, ValueOperationsCombineTwoOperands)
{
    using O = qSEntityCpntValueOperation;
    // Divide gives 0 when the divisor is too close to zero: 1e-7 counts as zero, while 2e-7 still
    // divides, to 5e6. Modulo takes the sign of the dividend, so -7 modulo 3 is -1. Min and max
    // yield the second operand when either one is NaN: min(NaN, 2) is 2 and max(1, NaN) is NaN.
    struct SCase
    {
        u32 operation;
        f32 a, b;
        f32 expected;
    } const kCases[] = {
        {O::Add, 1.5f, 2.0f, 3.5f},    {O::Subtract, 1.5f, 2.0f, -0.5f}, {O::Multiply, 7.0f, 2.0f, 14.0f},
        {O::Divide, 7.0f, 2.0f, 3.5f}, {O::Divide, -7.0f, 2.0f, -3.5f},  {O::Divide, 7.0f, 0.0f, 0.0f},
        {O::Divide, 7.0f, 1e-7f, 0.0f}, {O::Divide, 1.0f, 2e-7f, 5e6f},  {O::Modulo, -7.0f, 3.0f, -1.0f},
        {O::Modulo, 7.5f, 2.0f, 1.5f}, {O::Modulo, 7.0f, -1e-8f, 0.0f}, {O::Min, 1.0f, 2.0f, 1.0f},
        {O::Min, kNaN, 2.0f, 2.0f},    {O::Max, 1.0f, 2.0f, 2.0f},       {O::Max, 1.0f, kNaN, kNaN},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " op " << c.operation << " " << c.b);
        f32 result = 123.0f;
        ASSERT_TRUE(ComputeValueOperation(c.operation, c.a, c.b, result));
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(result));
        else
            EXPECT_EQ(result, c.expected);
    }
    f32 result = 123.0f;
    // 7 is the first number after the seven operations, which run from 0 to 6. It is refused, and
    // the result keeps its 123.
    EXPECT_FALSE(ComputeValueOperation(7, 1.0f, 2.0f, result));
    EXPECT_EQ(result, 123.0f);
}

TEST(EntityValueCpnts, ValueOperationComponentsFollowTheirOperandsWhileActive)
{
    auto a = MakeConstant("A", IntValue(-7));
    auto b = MakeConstant("B", V(2.0f));
    qCEntityCpntValueOperationSettings settings;
    // Has to be set before LoadResources, which uses it to type the first operand's default.
    settings.m_iFirstType = V::Type_Int;
    PickConstant(settings.m_oFirst, "A", V::Type_Int);
    settings.m_uOperation = qSEntityCpntValueOperation::Divide;
    PickConstant(settings.m_oSecond, "B", V::Type_Float);
    settings.LoadResources(nullptr);
    // The first operand's default took the operand's type.
    EXPECT_EQ(settings.m_oFirst.m_oDefault.GetType(), V::Type_Int);

    CValueCpntEntity entity({a.get(), b.get(), &settings});
    auto* op = entity.Get<qCEntityCpntValueOperation>(2);
    CValueRecorder floats, ints;
    ASSERT_TRUE(floats.Listen(op, qCEntityCpntValueOperation::kFloatResultId));
    ASSERT_TRUE(ints.Listen(op, qCEntityCpntValueOperation::kIntResultId));
    entity.Cpnt(0)->Activate();
    entity.Cpnt(1)->Activate();
    // Both operands are activated before the operation, so it starts with their values and gives a
    // single result: -7 / 2 = -3.5. The int output cuts toward zero to -3, where rounding down
    // would give -4.
    op->Activate();
    EXPECT_EQ(floats.Take(), (std::vector<std::string>{"-3.5"}));
    EXPECT_EQ(ints.Take(), (std::vector<std::string>{"-3"}));

    entity.Get<qCEntityCpntConstantValue>(1)->SetValue(V(0.5f));
    EXPECT_EQ(floats.Take(), (std::vector<std::string>{"-14"}));
    EXPECT_EQ(ints.Take(), (std::vector<std::string>{"-14"}));

    // Inactive: changes go unnoticed until the next activation.
    op->Deactivate();
    entity.Get<qCEntityCpntConstantValue>(0)->SetValue(IntValue(3));
    EXPECT_TRUE(floats.Take().empty());
    // Activation takes up the value set in the meantime: 3 / 0.5 = 6.
    op->Activate();
    EXPECT_EQ(floats.Take(), (std::vector<std::string>{"6"}));
    settings.UnloadResources();
}

TEST(EntityValueCpnts, UnknownOperationsAreReportedAndPublishNothing)
{
    EnsureMetaStarted();
    qCEntityCpntValueOperationSettings source;
    source.m_oName.SetNameString("Combine"_qs);
    source.m_uOperation = 9;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    // The capture begins after the saving, so the error it finds comes from the load.
    CLogCapture log;
    qCEntityCpntValueOperationSettings read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    // The number is kept as read and not replaced by a known operation, so saving again would not
    // lose it. The component built from these settings then publishes nothing on activation.
    EXPECT_EQ(read.m_uOperation, 9u);
    EXPECT_TRUE(log.Contains({"Value Operation 'Combine'", "unknown operation 9"}, qSLogLevel::Error)) << log.Text();

    CValueCpntEntity entity({&read});
    CValueRecorder floats;
    ASSERT_TRUE(floats.Listen(entity.Cpnt(0), qCEntityCpntValueOperation::kFloatResultId));
    entity.Cpnt(0)->Activate();
    EXPECT_TRUE(floats.Take().empty());
}

TEST(EntityValueCpnts, ClampedRatiosStayInTheUnitRange)
{
    // The ratio is (value - min) / (max - min) held to 0..1, and the bounds may be reversed: 12
    // between 20 and 10 gives -8 / -10 = 0.8. Equal bounds give no ratio at all, while a NaN bound
    // gives one that is NaN.
    struct SCase
    {
        f32 min, max, value;
        bool given;
        f32 expected;
    } const kCases[] = {
        {10, 20, 15, true, 0.5f}, {10, 20, 5, true, 0.0f},   {10, 20, 25, true, 1.0f}, {20, 10, 12, true, 0.8f},
        {10, 20, 10, true, 0.0f}, {10, 10, 12, false, 0.0f}, {kNaN, 1, 0, true, kNaN},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.value);
        f32 ratio = -1.0f;
        EXPECT_EQ(ComputeClampedRatio(c.min, c.max, c.value, ratio), c.given);
        if (!c.given)
            continue;
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(ratio));
        else
            EXPECT_FLOAT_EQ(ratio, c.expected);
    }
}

TEST(EntityValueCpnts, ClampedRatioComponentsKeepSilentWhileTheBoundsAreEqual)
{
    auto max = MakeConstant("Max", V(10.0f));
    auto value = MakeConstant("Value", V(15.0f));
    qCEntityCpntClampedRatioCalculatorSettings settings;
    // The minimum has no constant picked, so its default of 10 is used. It equals the starting
    // maximum, which leaves no range to divide by.
    settings.m_oMin.m_oDefault.SetFloat(10.0f);
    PickConstant(settings.m_oMax, "Max", V::Type_Float);
    PickConstant(settings.m_oValue, "Value", V::Type_Float);
    CValueCpntEntity entity({max.get(), value.get(), &settings});
    CValueRecorder log;
    ASSERT_TRUE(log.Listen(entity.Cpnt(2), qCEntityCpntClampedRatioCalculator::kRatioId));
    entity.Cpnt(0)->Activate();
    entity.Cpnt(1)->Activate();
    entity.Cpnt(2)->Activate();
    entity.Get<qCEntityCpntConstantValue>(1)->SetValue(V(12.0f));
    EXPECT_TRUE(log.Take().empty());
    // The new maximum opens the range and publishes at once, with the 12 set before: (12 - 10) /
    // (20 - 10) = 0.2. The 25 that follows lies above the range and is held to 1.
    entity.Get<qCEntityCpntConstantValue>(0)->SetValue(V(20.0f));
    entity.Get<qCEntityCpntConstantValue>(1)->SetValue(V(25.0f));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"0.2", "1"}));
    entity.Cpnt(2)->Deactivate();
    entity.Get<qCEntityCpntConstantValue>(1)->SetValue(V(15.0f));
    EXPECT_TRUE(log.Take().empty());
    entity.Cpnt(2)->Activate();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"0.5"}));
}

TEST(EntityValueCpnts, AnglesWrapIntoOneTurn)
{
    // The result is angle + speed x dt brought into the range from 0 up to, but not including, 2
    // pi. A negative sum comes round from the top: -1 x 0.5 gives 2 pi - 0.5.
    struct SCase
    {
        f32 angle, speed, dt;
        f32 expected;
    } const kCases[] = {
        {0.0f, kPi, 0.5f, kPi / 2.0f},
        {0.0f, -1.0f, 0.5f, kTwoPi - 0.5f},
        {7.0f, 0.0f, 1.0f, 7.0f - kTwoPi},
        {0.0f, 1.0f, 3.0f * kTwoPi + 1.0f, 1.0f},
        {0.0f, -1.0f, 2.0f * kTwoPi + 1.0f, kTwoPi - 1.0f},
        // Many turns: one 2 pi at a time, each step rounded.
        {0.0f, 1000.0f, 1.0f, 0.972613335f},
        {0.0f, -1000.0f, 1.0f, 5.31057215f},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.angle << " + " << c.speed << " x " << c.dt);
        // The tolerance is tight enough to fix the way of wrapping. 1000 less 159 turns is about
        // 0.9735, but rounding after each of the 159 subtractions leads to 0.9726, so one
        // remainder in their place would fail here.
        EXPECT_NEAR(AdvanceAngle(c.angle, c.speed, c.dt), c.expected, 2e-6f);
    }
    // Steps far beyond the precision of one turn still end, in range.
    for (const f32 step : {1e10f, -1e10f, 3e38f})
    {
        const f32 angle = AdvanceAngle(0.0f, step, 1.0f);
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, kTwoPi);
    }
    // Infinity has no place within a turn and gives 0, whereas NaN comes out as NaN.
    EXPECT_EQ(AdvanceAngle(0.0f, std::numeric_limits<f32>::infinity(), 1.0f), 0.0f);
    EXPECT_TRUE(std::isnan(AdvanceAngle(0.0f, kNaN, 1.0f)));
}

TEST(EntityValueCpnts, AngleValuesTurnInTheirPhaseWhileActive)
{
    qCEntityCpntAngleValueSettings scaled, unscaled;
    unscaled.m_bUnscaled = true;
    unscaled.m_oInitialAngle.m_oDefault.SetFloat(7.0f);
    CValueCpntEntity entity({&scaled, &unscaled});
    CValueRecorder outputs;
    for (const u32 id : {qCEntityCpntAngleValue::kAngleId, qCEntityCpntAngleValue::kSineId,
                         qCEntityCpntAngleValue::kCosineId, qCEntityCpntAngleValue::kSineRatioId,
                         qCEntityCpntAngleValue::kCosineRatioId})
        ASSERT_TRUE(outputs.Listen(entity.Cpnt(0), id));
    CValueRecorder unscaledAngle;
    ASSERT_TRUE(unscaledAngle.Listen(entity.Cpnt(1), qCEntityCpntAngleValue::kAngleId));

    entity.Cpnt(0)->Activate();
    // The outputs appear as angle, sine, cosine and the two ratios, which map -1..1 to 0..1 as (x
    // + 1) / 2: at angle 0 the sine 0 gives 0.5 and the cosine 1 gives 1.
    EXPECT_EQ(outputs.Take(), (std::vector<std::string>{"0", "0", "1", "0.5", "1"}));
    entity.RunPhase(EntityPhase_PreUpdate, 0.5f);
    const std::vector<std::string> quarter = outputs.Take();
    // Entries 2 and 4 are not compared below: the cosine of the f32 nearest to pi / 2 is tiny but
    // not zero, so its text is not a plain 0.
    ASSERT_EQ(quarter.size(), 5u);
    EXPECT_EQ(quarter[0], "1.5708");
    EXPECT_FLOAT_EQ(entity.Get<qCEntityCpntAngleValue>(0)->GetAngle(), kPi / 2.0f);
    EXPECT_EQ(quarter[1], "1");
    EXPECT_EQ(quarter[3], "1");

    // The initial angle is published as it is and wrapped by the first step of its own phase.
    entity.Cpnt(1)->Activate();
    EXPECT_EQ(unscaledAngle.Take(), (std::vector<std::string>{"7"}));
    // The unscaled component ignores the pre-update phase. In its own phase even a step of 0 s
    // wraps and publishes: 7 becomes 7 - 2 pi, about 0.717.
    entity.RunPhase(EntityPhase_PreUpdate, 0.0f);
    EXPECT_TRUE(unscaledAngle.Take().empty());
    entity.RunPhase(EntityPhase_Unscaled, 0.0f);
    EXPECT_EQ(unscaledAngle.Take().size(), 1u);
    EXPECT_FLOAT_EQ(entity.Get<qCEntityCpntAngleValue>(1)->GetAngle(), 7.0f - kTwoPi);

    // Deactivated: out of its phase; the next activation starts again from the initial angle.
    entity.Cpnt(0)->Deactivate();
    entity.Cpnt(1)->Deactivate();
    EXPECT_FALSE(entity.Cpnt(0)->IsPhaseRegistered(EntityPhase_PreUpdate));
    EXPECT_FALSE(entity.Cpnt(1)->IsPhaseRegistered(EntityPhase_Unscaled));
    // Component 0 was also stepped by the pre-update run of 0 s above. Its log is emptied here so
    // that the next check sees only what follows the deactivation.
    outputs.Take();
    entity.RunPhase(EntityPhase_PreUpdate, 0.5f);
    entity.RunPhase(EntityPhase_Unscaled, 0.5f);
    EXPECT_TRUE(outputs.Take().empty());
    EXPECT_TRUE(unscaledAngle.Take().empty());
    entity.Cpnt(0)->Activate();
    EXPECT_EQ(outputs.Take()[0], "0");
}

TEST(EntityValueCpnts, SpawnerValuesFillTheTargetConstantOfSpawnedEntities)
{
    struct SCase
    {
        const char* name;
        const char* target;
        V declared;                 // type of the handed value
        // Text lets floats and a vector share one column. It covers the first three constants; the
        // fourth is checked by itself below.
        std::vector<std::string> filled; // value of each constant of the spawned entity afterwards
    } const kCases[] = {
        {"an empty name fills the first constant", "", V(0.0f), {"5", "1", "[0|0|0]"}},
        {"a named constant", "Second", V(0.0f), {"1", "5", "[0|0|0]"}},
        {"a name the spawned entity lacks", "Nobody", V(0.0f), {"1", "1", "[0|0|0]"}},
        {"the first match has another type: no later match is tried", "Third", V(0.0f), {"1", "1", "[0|0|0]"}},
        {"the handed value's declared type differs", "", IntValue(0), {"1", "1", "[0|0|0]"}},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto given = MakeConstant("Given", V(5.0f));
        qCEntityCpntEntitySpawnerSettings spawnerSettings;
        spawnerSettings.m_oName.SetNameString("Spawner"_qs);
        qCEntityCpntSpawnerValueSettings settings;
        settings.m_oSpawner.m_oMainId.SetNameString("Spawner"_qs);
        settings.m_sTargetName = qCTString<qChar>(c.target);
        // Assign sets the declared type, and PickConstant then points the picker at the float
        // constant "Given". In the last case the declared type is int, so nothing is filled
        // although a float 5 is handed over.
        settings.m_oValue.m_oDefault.Assign(c.declared);
        PickConstant(settings.m_oValue, "Given", V::Type_Float);
        CValueCpntEntity parent({given.get(), &spawnerSettings, &settings});
        auto* spawner = parent.Get<qCEntityCpntEntitySpawner>(1);
        auto* spawnerValue = parent.Get<qCEntityCpntSpawnerValue>(2);
        ASSERT_EQ(spawnerValue->GetSpawner(), spawner);
        parent.Cpnt(0)->Activate(); // publishes 5 to the value picker

        auto first = MakeConstant("First", V(1.0f));
        auto second = MakeConstant("Second", V(1.0f));
        auto third = MakeConstant("Third", V(qCVec3(0.0f, 0.0f, 0.0f)));
        // Two constants share the name "Third", a vector and then a float. Asking for "Third"
        // stops at the vector, whose type does not match, so this one keeps its 1.
        auto thirdAgain = MakeConstant("Third", V(1.0f));
        CValueCpntEntity spawned({first.get(), second.get(), third.get(), thirdAgain.get()});

        // Not observed while inactive.
        spawner->NotifySpawned(spawned.Entity());
        EXPECT_EQ(spawned.Get<qCEntityCpntConstantValue>(0)->GetValue().GetFloat(), 1.0f);
        spawnerValue->Activate();
        spawner->NotifySpawned(spawned.Entity());
        for (u32 i = 0; i < 3; ++i)
        {
            qCTString<qChar> text;
            spawned.Get<qCEntityCpntConstantValue>(i)->GetValue().ToString(text);
            EXPECT_STREQ(text.CStr(), c.filled[i].c_str()) << i;
        }
        EXPECT_EQ(spawned.Get<qCEntityCpntConstantValue>(3)->GetValue().GetFloat(), 1.0f);
        EXPECT_EQ(spawner->m_vSpawnedListeners.GetCount(), 1u);
        spawnerValue->Deactivate();
        EXPECT_TRUE(spawner->m_vSpawnedListeners.IsEmpty());
    }
}

TEST(EntityValueCpnts, SpawnerValuesWithoutSpawnerOrLinksLeaveNoListener)
{
    qCEntityCpntSpawnerValueSettings settings;
    // The picker offers the spawners' settings ("Entity Spawner"), first found when empty.
    ASSERT_NE(settings.m_oSpawner.m_pRequiredClass, nullptr);
    EXPECT_STREQ(settings.m_oSpawner.m_pRequiredClass->GetName().CStr(), "qCEntityCpntEntitySpawnerSettings");
    EXPECT_TRUE(settings.m_oSpawner.m_bAcceptAny);
    qCTString<qChar> label;
    settings.m_oSpawner.GetClassLabel(label);
    EXPECT_TRUE(std::string(label.CStr()).ends_with(" (Entity Spawner)")) << label.CStr();
    // No spawner in this entity: the link resolves to null, and activating and deactivating have
    // to cope with that.
    CValueCpntEntity lone({&settings});
    auto* spawnerValue = lone.Get<qCEntityCpntSpawnerValue>(0);
    EXPECT_EQ(spawnerValue->GetSpawner(), nullptr);
    spawnerValue->Activate();
    spawnerValue->Deactivate();

    // Links dropped while active: the spawner no longer calls the component.
    qCEntityCpntEntitySpawnerSettings spawnerSettings;
    // Its picker is left as constructed, with m_bAcceptAny set, so the first spawner found in the
    // entity is linked.
    qCEntityCpntSpawnerValueSettings firstFound;
    CValueCpntEntity parent({&spawnerSettings, &firstFound});
    auto* spawner = parent.Get<qCEntityCpntEntitySpawner>(0);
    ASSERT_EQ(parent.Get<qCEntityCpntSpawnerValue>(1)->GetSpawner(), spawner);
    parent.Cpnt(1)->Activate();
    EXPECT_EQ(spawner->m_vSpawnedListeners.GetCount(), 1u);
    // No Deactivate comes first here, so dropping the links has to take the listener away by
    // itself; otherwise the spawner would go on calling the component.
    parent.Cpnt(1)->UnresolveLinks();
    EXPECT_TRUE(spawner->m_vSpawnedListeners.IsEmpty());
}
