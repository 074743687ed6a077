// The Perlin-noise component: its values against a table computed once, the lattice points, the
// settings that freeze it, its smoothness and range, and publishing through the pre-update phase.
#include "game/core/TkEntityCpntPerlinNoise.h"
#include "game/player/TkPlayerTestSupport.h"
#include "maths/Noise.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using qCNoise = qCTkEntityCpntPerlinNoise;
using qCNoiseSettings = qCTkEntityCpntPerlinNoiseSettings;
} // namespace

// The table pins the curve for the default settings, so a change to the noise function or to a
// default value shows up here. It includes a negative time and times between lattice points, where
// the result is a blend of two neighbours.
TEST(TkPerlinNoiseTest, ValuesMatchTheTableAndTheLattice)
{
    const qCNoiseSettings defaults;
    struct Row
    {
        f32 m_fTime;
        f32 m_fValue;
    };
    const Row table[] = {{0.0f, 0.472465962f},  {0.3f, 0.468437344f},   {1.0f, 0.435504675f}, {1.7f, 0.402572036f},
                         {2.5f, 0.417085409f},  {3.9f, 0.52437669f},    {7.25f, 0.363312364f}, {12.0f, 0.482838511f},
                         {-1.5f, 0.508454978f}, {100.1f, 0.395034194f}};
    for (const Row& row : table)
        EXPECT_FLOAT_EQ(qCNoise::ComputeValue(defaults, row.m_fTime), row.m_fValue) << row.m_fTime;

    // Where x is a lattice point the value is that point's noise.
    for (f32 t : {0.0f, 2.0f, 10.0f, -4.0f})
    {
        // The cast drops any fraction, so these times only work while time * frequency + phase is
        // a whole number for the defaults. With a fraction left over, the next line would compare
        // a blended value with a single point.
        const i32 x = i32(t * defaults.m_fFrequency + defaults.m_fPhase);
        // The two 0.5 factors stand for the default amplitude and base, written out so that the
        // expected value does not come from the code under test.
        EXPECT_FLOAT_EQ(qCNoise::ComputeValue(defaults, t), IntegerNoise(x) / 2.5f * 0.5f + 0.5f) << t;
    }
}

TEST(TkPerlinNoiseTest, FrozenSettingsSmoothnessAndRange)
{
    qCNoiseSettings flat;
    flat.m_fAmplitude = 0.0f;
    flat.m_fBase = 0.25f;
    qCNoiseSettings still;
    // With frequency 0 the time drops out and x stays at the phase, 3.25: a quarter of the way
    // from lattice point 3 to point 4.
    still.m_fFrequency = 0.0f;
    still.m_fPhase = 3.25f;
    const f32 stillValue = qCNoise::ComputeValue(still, 0.0f);
    // Cosine easing: for the fraction 0.25, w is (1 - 0.7071) / 2, about 0.146, so point 3 weighs
    // about 0.854 and point 4 the rest.
    const f32 w = (1.0f - std::cos(0.25f * 3.1415927f)) * 0.5f;
    EXPECT_FLOAT_EQ(stillValue, ((1.0f - w) * IntegerNoise(3) + w * IntegerNoise(4)) / 2.5f * 0.5f + 0.5f);

    const qCNoiseSettings defaults;
    f32 previous = qCNoise::ComputeValue(defaults, 0.0f);
    for (int step = 1; step <= 2000; ++step)
    {
        // Computed from the step instead of summed, so rounding does not build up over the 2000
        // steps, which end at 20 s.
        const f32 t = f32(step) * 0.01f;
        EXPECT_EQ(qCNoise::ComputeValue(flat, t), 0.25f);
        EXPECT_EQ(qCNoise::ComputeValue(still, t), stillValue);
        const f32 value = qCNoise::ComputeValue(defaults, t);
        // Base 0.5 plus at most the amplitude; a hundredth of a second moves it only a little.
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
        EXPECT_LT(std::fabs(value - previous), 0.02f) << t;
        previous = value;
    }
    // Far out of the lattice's range the value stays a number.
    EXPECT_TRUE(std::isfinite(qCNoise::ComputeValue(defaults, 1e30f)));
}

TEST(TkPerlinNoiseTest, SettingsAreStoredInOrder)
{
    EnsureMetaStarted();
    qCNoiseSettings settings;
    // Four different values, so that two members swapped in the stored order cannot go unnoticed.
    settings.m_fBase = 1.0f;
    settings.m_fAmplitude = 2.0f;
    settings.m_fFrequency = 3.0f;
    settings.m_fPhase = 4.0f;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&settings, "Root"));
    // Only the last four records are checked; whatever the saver writes ahead of the members is
    // left open.
    ASSERT_GE(records.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(records[records.size() - 4 + i].m_fValue, f32(i + 1));
    CRecordingLoader loader(records);
    qCNoiseSettings back;
    ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
    EXPECT_EQ(back.m_fPhase, 4.0f);
    // A file cut short fails.
    records.pop_back();
    // The record removed is the phase, the last member stored, so the load has to fail on its
    // final read.
    CRecordingLoader shortLoader(records);
    qCNoiseSettings cut;
    EXPECT_FALSE(shortLoader.SerializeRoot(&cut, "Root"));
}

// Googletest does not let TEST and TEST_F share a suite name, so the tests that need an entity get
// a fixture name of their own.
class TkPerlinNoiseEntityTest : public TkPlayerEntityTest
{
};

TEST_F(TkPerlinNoiseEntityTest, ThePreUpdatePublishesTheValueOfTheTotalTime)
{
    qCNoiseSettings settings;
    TkName(settings, "noise");
    qCNoiseSettings twin;
    TkName(twin, "twin");
    Add(settings);
    Add(twin);
    Build();
    auto* noise = Get<qCNoise>("noise");
    auto* other = Get<qCNoise>("twin");
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->GetValueListeners(0x12345678u), nullptr);
    Listen(noise, qCNoise::kValueId, m_aoLogs[0]);
    Listen(other, qCNoise::kValueId, m_aoLogs[1]);
    // Listening alone does not register the component for the phase; activation does, and
    // deactivation undoes it.
    EXPECT_FALSE(noise->IsRegistered());
    noise->Activate();
    other->Activate();
    EXPECT_TRUE(noise->IsRegistered());
    m_oHost.RunPhase(EntityPhase_PreUpdate, 0.75f);
    ASSERT_EQ(m_aoLogs[0].m_vValues.size(), 1u);
    EXPECT_EQ(m_aoLogs[0].Joined(), m_aoLogs[1].Joined()) << "identical settings, identical values";
    // The logs hold values as text, so the expected value is formatted with %g and the comparison
    // is good to six significant digits.
    char expected[32];
    snprintf(expected, sizeof(expected), "%g", double(qCNoise::ComputeValue(settings, 0.75f)));
    EXPECT_EQ(m_aoLogs[0].m_vValues[0], expected);

    // The elapsed time is not used: the same total gives the same value.
    qSTime time;
    time.m_fTotal = 0.75f;
    time.m_fElapsed = 5.0f;
    // Called directly, not through the host, so only the first log grows and its new entry is at
    // index 1.
    noise->PreUpdate(time);
    EXPECT_EQ(m_aoLogs[0].m_vValues[1], expected);

    noise->Deactivate();
    EXPECT_FALSE(noise->IsRegistered());
    m_oHost.RunPhase(EntityPhase_PreUpdate, 1.0f);
    // Two entries: one from the 0.75 s phase and one from the direct call.
    EXPECT_EQ(m_aoLogs[0].m_vValues.size(), 2u) << "no more values once inactive";
}
