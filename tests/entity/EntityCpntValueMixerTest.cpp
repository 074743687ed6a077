/*
 * Checks how the value mixer folds weighted inputs into one result. The first test calls
 * MixEntityValues directly with tables of floats, ints and vectors. The second runs the mixer
 * component in an entity, where activation and each changed input publish a new result. The last
 * saves and reloads the settings, then rearranges the saved records into the version 1.0 layout to
 * check how older data is read.
 */
#include "EntityLogicTestSupport.h"

#include "entity/EntityCpntValueMixer.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <algorithm>
#include <cfloat>

namespace
{
qCEntityValueUnion FloatOf(f32 value) { return qCEntityValueUnion(value); }
qCEntityValueUnion Vec(f32 x, f32 y, f32 z) { return qCEntityValueUnion(qCVec3(x, y, z)); }

using Op = qSEntityCpntValueMixerOperation;
} // namespace

TEST(ValueMixer, FoldsWeightedValuesByTheOperation)
{
    EnsureMetaStarted();
    // Weights scale the inputs before the fold: Add gives 2 * 1 + 3 * 0.5 = 3.5. Average divides
    // that by the number of values, not by the sum of weights, so it gives 1.75. With no inputs
    // the result is the operation's neutral value: 1 for Multiply, 0 for Add, FLT_MAX for Min. Int
    // sums are not cut towards zero: 5 - 7.6 = -2.6 gives -3 and 2 + 0.6 gives 3, while the
    // average 2.5 gives 2.
    const struct
    {
        u32 type, op;
        std::vector<qCEntityValueUnion> values;
        std::vector<f32> weights;
        f32 expectedFloat;
        i32 expectedInt;
    } kScalars[] = {
        {0, Op::Add, {FloatOf(2), FloatOf(3)}, {1.0f, 0.5f}, 3.5f, 0},
        {0, Op::Average, {FloatOf(2), FloatOf(3)}, {1.0f, 0.5f}, 1.75f, 0},
        {0, Op::Multiply, {}, {}, 1.0f, 0},
        {0, Op::Add, {}, {}, 0.0f, 0},
        {0, Op::Min, {}, {}, FLT_MAX, 0},
        {0, Op::Max, {FloatOf(-2), FloatOf(-5)}, {1.0f, 1.0f}, -2.0f, 0},
        {1, Op::Average, {MakeInt(2), MakeInt(3)}, {1.0f, 1.0f}, 0, 2},
        {1, Op::Add, {MakeInt(5), MakeInt(-8)}, {1.0f, 0.95f}, 0, -3},
        {1, Op::Add, {MakeInt(2), MakeInt(3)}, {1.0f, 0.2f}, 0, 3},
        {1, Op::Min, {}, {}, 0, INT32_MAX}, // beyond the range: its nearest end
    };
    for (const auto& c : kScalars)
    {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.op << "/" << c.values.size());
        // For the empty rows the count is 0 and data() may be null, so neither array may be read
        // then.
        const qCEntityValueUnion result = MixEntityValues(c.type, c.op, c.values.data(), c.weights.data(), u32(c.values.size()));
        if (c.type == 0)
        {
            ASSERT_EQ(result.GetType(), qCEntityValueUnion::Type_Float);
            EXPECT_FLOAT_EQ(result.GetFloat(), c.expectedFloat);
        }
        else
        {
            ASSERT_EQ(result.GetType(), qCEntityValueUnion::Type_Int);
            EXPECT_EQ(result.GetInt(), c.expectedInt);
        }
    }

    // Min and Max choose a whole vector. A minimum per component of the first row would be (1, 2,
    // 1), but the expected result is (2, 2, 2), the shorter one with squared length 12 against 27.
    // Average and Multiply do work per component: 2 * 0.5, 4 * 2 and 6 * 1 give (1, 8, 6).
    const struct
    {
        u32 op;
        std::vector<qCEntityValueUnion> values;
        qCVec3 expected;
    } kVectors[] = {
        {Op::Min, {Vec(1, 5, 1), Vec(2, 2, 2)}, {2, 2, 2}},
        {Op::Max, {Vec(3, 3, 3), Vec(1, 1, 1)}, {3, 3, 3}},
        {Op::Average, {Vec(2, 4, 6), Vec(0, 0, 0)}, {1, 2, 3}},
        {Op::Multiply, {Vec(2, 4, 6), Vec(0.5f, 2, 1)}, {1, 8, 6}},
    };
    for (const auto& c : kVectors)
    {
        const std::vector<f32> weights(c.values.size(), 1.0f);
        const qCEntityValueUnion result = MixEntityValues(3, c.op, c.values.data(), weights.data(), u32(c.values.size()));
        ASSERT_EQ(result.GetType(), qCEntityValueUnion::Type_Vec3);
        // Exact comparison is fine because every number in these rows is exactly representable as
        // a float.
        EXPECT_EQ(result.GetVec3().m_fX, c.expected.m_fX) << c.op;
        EXPECT_EQ(result.GetVec3().m_fY, c.expected.m_fY) << c.op;
        EXPECT_EQ(result.GetVec3().m_fZ, c.expected.m_fZ) << c.op;
    }
}

TEST_F(EntityLogicTest, ValueMixerPublishesAtActivationAndOnEveryInputChange)
{
    qCEntityCpntValueMixerSettings mixer;
    NameSettings(mixer, "Mixer");
    for (f32 value : {2.0f, 3.0f})
    {
        qCMixerValue& entry = *mixer.m_vValues.AppendDefault();
        entry.m_oValue.m_oDefault.SetFloat(value);
        entry.m_oWeight.m_oDefault.SetFloat(1.0f);
    }
    // The second weight follows the source, so one publish changes the result without touching
    // either value.
    PickSource(mixer.m_vValues[1].m_oWeight, qCEntityValueUnion::Type_Float);
    Add(mixer);
    Build();
    CValueLog log;
    Listen("Mixer", qCEntityCpntValueMixer::kResultValueId, log);
    // The result id is offset by the value type. This mixer outputs floats, so the next id, the
    // int output, has no listener list.
    EXPECT_EQ(Find("Mixer")->GetValueListeners(qCEntityCpntValueMixer::kResultValueId + 1), nullptr);
    Find("Mixer")->Activate();
    Source()->Publish(qCEntityValueUnion(0.5f));
    Source()->Publish(qCEntityValueUnion(0.5f)); // unchanged: nothing to recompute
    // Activation gives 2 * 1 + 3 * 1 = 5, and the weight of 0.5 then gives 2 + 1.5 = 3.5. The
    // repeated 0.5 adds nothing.
    EXPECT_EQ(log.Joined(), "f:5 f:3.5");
    Find("Mixer")->Deactivate();
    Source()->Publish(qCEntityValueUnion(2.0f));
    // An inactive mixer must not react to its inputs, so the log stays at two entries.
    EXPECT_EQ(log.m_vValues.size(), 2u);
}

TEST(ValueMixerStoredForm, FirstVersionIsAVectorSumWithStoredWeights)
{
    EnsureMetaStarted();
    qCEntityCpntValueMixerSettings source;
    source.m_uValueType = qCEntityValueUnion::Type_Int;
    source.m_uOperation = Op::Max;
    source.m_vValues.AppendDefault()->m_oWeight.m_oDefault.SetFloat(0.25f);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    {
        CRecordingLoader loader(records);
        qCEntityCpntValueMixerSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_uValueType, u32(qCEntityValueUnion::Type_Int));
        EXPECT_EQ(read.m_uOperation, u32(Op::Max));
        ASSERT_EQ(read.m_vValues.GetCount(), 1u);
        EXPECT_EQ(read.m_vValues[0].m_oWeight.m_oDefault.GetFloat(), 0.25f);
        read.LoadResources(nullptr);
        // LoadResources brings the value defaults to the mixer's configured type, so the type is
        // checked only after that call.
        EXPECT_EQ(read.m_vValues[0].m_oValue.m_oDefault.GetType(), qCEntityValueUnion::Type_Int);
        read.UnloadResources();
    }
    // Version 1.0: per mixer value a float weight then the value picker; no type or operation.
    auto isObject = [](u32 typeId) { return [typeId](const CRecord& r) { return r.m_cKind == 'O' && r.m_uValue == typeId; }; };
    // Each search starts from the previous match, so both pickers found belong to this mixer
    // value. Current data stores the value picker first and the weight picker second.
    const auto mixerValue = std::find_if(records.begin(), records.end(), isObject(qCMixerValue::kTypeId));
    ASSERT_NE(mixerValue, records.end());
    const auto valuePicker = std::find_if(mixerValue, records.end(), isObject(qCEntityCpntValuePicker::kTypeId));
    const auto weightPicker = std::find_if(valuePicker + 1, records.end(), isObject(qCEntityCpntValuePicker::kTypeId));
    ASSERT_NE(weightPicker, records.end());
    // Keeps everything up to and including the mixer value's object record, then adds the plain
    // float weight and the value picker. Stopping at the weight picker also drops all that current
    // data stores after it.
    CRecords old(records.begin(), valuePicker);
    old.push_back(CRecord{'F', "", 0, 0, 0.75f, {}, {}, {}});
    old.insert(old.end(), valuePicker, weightPicker);
    CRecordingLoader loader(old);
    // Versions are kept per type, so the settings and the nested mixer value must both be marked
    // as 1.0; each reads its own part differently.
    loader.m_FileVersions[qCEntityCpntValueMixerSettings::kTypeId] = {1, 0};
    loader.m_FileVersions[qCMixerValue::kTypeId] = {1, 0};
    qCEntityCpntValueMixerSettings read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(loader.GetPosition(), old.size());
    // Type and operation are not in the old records, so these are the values that version 1.0 data
    // implies.
    EXPECT_EQ(read.m_uValueType, u32(qCEntityValueUnion::Type_Vec3));
    EXPECT_EQ(read.m_uOperation, u32(Op::Add));
    ASSERT_EQ(read.m_vValues.GetCount(), 1u);
    // The bare float ends up as the default of the weight picker.
    EXPECT_EQ(read.m_vValues[0].m_oWeight.m_oDefault.GetFloat(), 0.75f);
}
