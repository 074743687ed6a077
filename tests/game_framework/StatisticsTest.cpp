/*
 * Drives the statistics samples and their collection through a scripted capture source, so that
 * camera position, frame rate and resources are known in advance. The fixture installs that source
 * before each of its tests and puts the previous one back afterwards, since the source in use is
 * shared by the whole program. Its tests cover which samples are kept, how they are stored and
 * read back, and how limits turn into colours and texts. The last test runs without the fixture,
 * so its figures come from a real game object and the registered libraries.
 */
#include "game_framework/Statistics.h"

#include "game_framework/Game.h"
#include "meta/MetaTestSupport.h"
#include "resources/Library.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A camera the test moves.
class CScriptedSource : public qIStatisticsCaptureSource
{
public:
    f32 GetFrameRate() override { return 25.0f; }
    u64 GetVideoMemoryInUse() override { return 1u << 20; }
    bool GetCamera(qCVec3& position, qCVec3& target, f32& nearClip, f32& farClip, f32& fov) override
    {
        position = m_Position;
        // The target lies two units ahead, so a normalised direction must come out as (0, 0, 1)
        // wherever the test puts the camera.
        target = m_Position + qCVec3(0, 0, 2);
        nearClip = 0.1f;
        farClip = 100.0f;
        // Given in degrees; the sample is expected to hold radians, 90 becoming 1.5707963.
        fov = 90.0f;
        return true;
    }
    void CollectResources(qCTVector<qSStatisticsResourceRecord>& out) override
    {
        qSStatisticsResourceRecord record;
        // Type 9 goes in before type 3, so the order checked later can only come from sorting.
        record.m_uTypeId = 9;
        out.Append(record);
        record.m_uTypeId = 3;
        out.Append(record);
    }
    qCVec3 m_Position;
};

class StatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The call hands back the source it replaces, which TearDown needs.
        m_pPrevious = SetStatisticsCaptureSource(&m_Source);
    }
    // The installed pointer refers to a member of this fixture, so it must be replaced before the
    // fixture is destroyed.
    void TearDown() override { SetStatisticsCaptureSource(m_pPrevious); }

    CScriptedSource m_Source;
    qIStatisticsCaptureSource* m_pPrevious = nullptr;
};

TEST_F(StatisticsTest, SamplesCloserThanAUnitAreDroppedUnlessForced)
{
    qCStatisticsCollection collection;
    EXPECT_NE(collection.AddSample(0, true, false), nullptr);
    // This is sqrt(0.75), about 0.87 units, from the first sample at the origin: too close for a
    // plain call, while the forced call keeps it.
    m_Source.m_Position = qCVec3(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(collection.AddSample(0, false, false), nullptr);
    EXPECT_NE(collection.AddSample(0, false, true), nullptr);
    // More than a unit from the first sample but only about 0.87 from the forced one, so the
    // distance is measured from the latest kept sample.
    m_Source.m_Position = qCVec3(1.01f, 0, 0);
    EXPECT_EQ(collection.AddSample(0, false, false), nullptr); // within a unit of the forced one
    // About 1.31 units from the forced sample (1.1 along x, 0.5 along y and z), so it is kept
    // without force.
    m_Source.m_Position = qCVec3(1.6f, 0, 0);
    ASSERT_NE(collection.AddSample(0, false, false), nullptr);
    EXPECT_EQ(collection.GetCount(), 3u);

    const qCStatisticsSample& first = *collection.GetSample(0);
    EXPECT_EQ(first.m_fFrameRate, 25.0f);
    EXPECT_EQ(first.m_uVideoMemory, 1u << 20);
    EXPECT_NEAR(first.m_fFov, 1.5707963f, 1e-6f);
    EXPECT_EQ(first.m_v3Direction.m_fZ, 1.0f);
    ASSERT_EQ(first.m_vResources.GetCount(), 2u);
    EXPECT_EQ(first.m_vResources[0].m_uTypeId, 3u); // sorted by type id

    // Saved and read back; a copy owns copies of the samples.
    qCTVector<u8> buffer;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&collection, buffer));
    qCStatisticsCollection read;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&read, buffer));
    ASSERT_EQ(read.GetCount(), 3u);
    // Index 2 is the last sample kept, taken at x = 1.6.
    EXPECT_EQ(read.GetSample(2)->m_v3Position.m_fX, 1.6f);
    EXPECT_EQ(read.GetSample(2)->m_v3Target.m_fZ, 2.0f);
    const qCStatisticsCollection copy(read);
    ASSERT_EQ(copy.GetCount(), 3u);
    // Different addresses show that the copy does not share its samples with the collection it
    // came from.
    EXPECT_NE(copy.GetSample(0), read.GetSample(0));
}

// A resource record is stored behind its own version 0, unlabelled: type id, file count, file
// memory, dynamic memory, dynamic count.
TEST_F(StatisticsTest, AResourceRecordIsStoredVersionedInItsOwnOrder)
{
    qCStatisticsSample sample;
    qSStatisticsResourceRecord record;
    record.m_uTypeId = 5801;
    record.m_uFileCount = 7;
    // Does not fit in 32 bits: a truncated value would read back as 3 instead of 4294967299.
    record.m_uFileMemory = 0x100000003ull;
    record.m_uDynamicCount = 11;
    record.m_uDynamicMemory = 4096;
    record.m_uVideoMemory = 65536;
    sample.m_vResources.Append(record);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&sample, text));
    // The lines after the vector's length, each as its kind and value.
    const std::string written(text.CStr());
    const std::string length = "Vector.Length=1\n";
    const size_t at = written.find(length);
    ASSERT_NE(at, std::string::npos) << written;
    std::string values;
    // Six lines are the version followed by the five stored figures.
    for (size_t line = 0, i = at + length.size(); line < 6 && i < written.size(); ++line)
    {
        const size_t end = written.find('\n', i);
        const std::string row = written.substr(i, end - i);
        // Keeps the first character of the row and what follows the equals sign, so labels and
        // indentation after that character do not affect the comparison.
        values += row.substr(0, 1) + row.substr(row.find('=') + 1) + "|";
        i = end + 1;
    }
    EXPECT_EQ(values, "u0|u5801|u7|u4294967299|u4096|u11|");

    qCStatisticsSample read;
    ASSERT_TRUE(LoadObjectFromTextString(&read, text));
    ASSERT_EQ(read.m_vResources.GetCount(), 1u);
    const qSStatisticsResourceRecord& back = read.m_vResources[0];
    EXPECT_EQ(back.m_uTypeId, 5801u);
    EXPECT_EQ(back.m_uFileCount, 7u);
    EXPECT_EQ(back.m_uFileMemory, 0x100000003ull);
    EXPECT_EQ(back.m_uDynamicMemory, 4096u);
    EXPECT_EQ(back.m_uDynamicCount, 11u);
    EXPECT_EQ(back.m_uVideoMemory, 0u); // a figure of the capture, not stored
}

TEST_F(StatisticsTest, CollectionReflectsItsSampleListAndTheCollectorNothing)
{
    const qIMetaClass* collection = qCStatisticsCollection::GetStaticMetaClass();
    u32 count = 0;
    for (const qIMetaAttribute* attribute : collection->GetAttributes())
    {
        EXPECT_STREQ(attribute->GetName().CStr(), "m_vpSamples");
        ++count;
    }
    EXPECT_EQ(count, 1u);
    const qIMetaClass* sample = qCStatisticsSample::GetStaticMetaClass();
    // A sample does save its fields, as the tests above show, but it lists none of them as
    // attributes.
    EXPECT_TRUE(sample->GetAttributes().IsEmpty());
}

TEST_F(StatisticsTest, LimitsColoursAndTexts)
{
    qCStatisticsSample sample;
    struct SCase
    {
        u32 m_uInstances, m_uTriangles;
        f32 m_fFps;
        bool m_bOver[3]; // triangles, instances, fps
    };
    // The first two rows sit on either side of each limit: exactly 1000 instances, 500000
    // triangles or 20 FPS is still within it.
    const SCase cases[] = {
        {1000, 500000, 20.0f, {false, false, false}},
        {1001, 500001, 19.9f, {true, true, true}},
        {0, 0, 60.0f, {false, false, false}},
    };
    for (const SCase& c : cases)
    {
        // The instances are split over two counters, 1001 into 500 and 501, so the limit is only
        // passed if both are added up.
        sample.m_auRenderCounters[3] = c.m_uInstances / 2;
        sample.m_auRenderCounters[4] = c.m_uInstances - c.m_uInstances / 2;
        sample.m_auRenderCounters[7] = c.m_uTriangles;
        sample.m_auRenderCounters[8] = 0;
        sample.m_fFrameRate = c.m_fFps;
        for (u32 mode = 0; mode < 3; ++mode)
            EXPECT_EQ(sample.IsOverLimit(mode), c.m_bOver[mode]) << mode << " " << c.m_uInstances;
    }
    sample.m_fFrameRate = 19.9f;
    EXPECT_EQ(sample.GetColor(qSStatisticsSampleDrawMode::Fps), qCColor(1, 0, 0, 1));
    sample.m_fFrameRate = 61.0f;
    EXPECT_EQ(sample.GetColor(qSStatisticsSampleDrawMode::Fps), qCColor(0, 1, 1, 1));
    // 600 instances lie between the warning at 500 and the limit at 1000, which gives yellow.
    sample.m_auRenderCounters[3] = 600;
    sample.m_auRenderCounters[4] = 0;
    EXPECT_EQ(sample.GetColor(qSStatisticsSampleDrawMode::Instances), qCColor(1, 1, 0, 1));

    // One text per counter, with the profile's name.
    qCTString<qChar> text;
    // The totals match the sums of their two parts: 200 + 300 = 500 and 400 + 600 = 1000
    // instances. The frame rate text carries no profile line.
    const struct
    {
        u32 m_uProfile;
        EStatisticsCounter m_eCounter;
        const char* m_pText;
    } texts[] = {
        {0, EStatisticsCounter::FirstInstances, "Performance profile : PC_Low\nWarning : 200 instances\nLimit : 400 instances"},
        {0, EStatisticsCounter::SecondInstances, "Performance profile : PC_Low\nWarning : 300 instances\nLimit : 600 instances"},
        {0, EStatisticsCounter::FirstTriangles,
         "Performance profile : PC_Low\nWarning : 200000 triangles\nLimit : 400000 triangles"},
        {0, EStatisticsCounter::SecondTriangles,
         "Performance profile : PC_Low\nWarning : 50000 triangles\nLimit : 100000 triangles"},
        {0, EStatisticsCounter::Instances, "Performance profile : PC_Low\nWarning : 500 instances\nLimit : 1000 instances"},
        {9, EStatisticsCounter::Triangles,
         "Performance profile : Switch_Docked\nWarning : 250000 triangles\nLimit : 500000 triangles"},
        {0, EStatisticsCounter::FrameRate, "Warning : 30 FPS\nLimit : 20 FPS"},
    };
    for (const auto& t : texts)
    {
        sample.m_uProfile = t.m_uProfile;
        sample.GetLimitsText(t.m_eCounter, text);
        EXPECT_STREQ(text.CStr(), t.m_pText);
    }
    // Profiles beyond the ten tables, and no profile, have no thresholds.
    u32 warning = 0, limit = 0;
    // Index 9 is the last profile with a table, and 10 below is the first without one.
    EXPECT_TRUE(GetStatisticsThresholds(9, EStatisticsCounter::FirstTriangles, warning, limit));
    EXPECT_EQ(limit, 400000u);
    for (u32 profile : {10u, 12u, qCStatisticsSample::kNoProfile})
    {
        EXPECT_FALSE(GetStatisticsThresholds(profile, EStatisticsCounter::Triangles, warning, limit));
        sample.m_uProfile = profile;
        sample.GetLimitsText(EStatisticsCounter::Triangles, text);
        EXPECT_NE(std::string(text.CStr()).find("No thresholds"), std::string::npos);
    }
    EXPECT_STREQ(qSStatisticsSampleDrawMode::GetName(2), "FPS");
    // An index past the last mode yields an empty string, not a null pointer.
    EXPECT_STREQ(qSStatisticsSampleDrawMode::GetName(3), "");
}
} // namespace

namespace
{
// Exists only to supply a camera; no root state is needed because the game is never run.
class CCameraGame : public qIGame
{
public:
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
};
} // namespace

TEST(StatisticsCapture, WithoutAnInstalledSourceTheProgramsOwnFiguresAreRead)
{
    EnsureMetaStarted();
    // Remembered so that the test unloads at the end only what it registered itself.
    const bool registered = GetLibraryRegistry() != nullptr;
    if (!registered)
        RegisterLibraries();
    // Read before the game below is built and written back once it is destroyed, so later code
    // does not find a dead instance.
    qIGame* const before = qIGame::GetInstance();
    {
        CCameraGame game;
        qCCamera& camera = game.GetGameCamera();
        camera.m_v3Eye = qCVec3(1, 2, 3);
        camera.m_v3Target = qCVec3(1, 2, 13);
        camera.m_fNear = 0.5f;
        camera.m_fFar = 800.0f;
        camera.m_fFov = 60.0f;

        qCStatisticsSample sample;
        sample.Capture(true);
        EXPECT_EQ(sample.m_v3Position, qCVec3(1, 2, 3));
        EXPECT_EQ(sample.m_v3Target, qCVec3(1, 2, 13));
        EXPECT_EQ(sample.m_v3Direction, qCVec3(0, 0, 1));
        EXPECT_EQ(sample.m_fNear, 0.5f);
        EXPECT_EQ(sample.m_fFar, 800.0f);
        EXPECT_FLOAT_EQ(sample.m_fFov, 60.0f * 0.017453292f);
        // One record a registered library, in type id order.
        ASSERT_EQ(sample.m_vResources.GetCount(), GetLibraries().GetCount());
        // With fewer than two records the order check below would pass without comparing anything.
        ASSERT_GT(sample.m_vResources.GetCount(), 1u);
        for (u32 i = 1; i < sample.m_vResources.GetCount(); ++i)
            EXPECT_LE(sample.m_vResources[i - 1].m_uTypeId, sample.m_vResources[i].m_uTypeId);
    }
    *qIGame::GetInstanceAddress() = before;
    if (!registered)
        UnloadAllResources();
}
