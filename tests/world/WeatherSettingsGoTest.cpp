// The weather settings object: its stored layouts, and its push of the wind into the scene's
// weather context through one shared step of the scene graph.
#include "world/WeatherSettingsGo.h"

#include "app/Scheduler.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/scenegraph/SceneGraph.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace WeatherSettingsGoTest
{
// The values differ from each other and from the defaults, so a swapped or unread field shows: the
// force is 50 where the default is 100, the frequency 6 where it is 5.
void Fill(qCWeatherSettingsGo& go)
{
    go.m_bWindEnabled = true;
    go.m_v3WindDirection = qCVec3(1, 0, 2);
    go.m_fWindSpeed = 3.0f;
    go.m_fWindFrequency = 6.0f;
    go.m_fWindForce = 50.0f;
    go.m_fWeatherValue1 = 7.0f;
    go.m_fWeatherValue2 = 0.5f;
}

// Saves itself as files of minor 0 (no object part) and 1 wrote it.
class COldWeather : public qCWeatherSettingsGo
{
public:
    explicit COldWeather(u32 minor) : m_uMinor(minor) { Fill(*this); }
    // The chain of && fixes the stored order and stops at the first failure. For minor 0 the ||
    // skips the object part altogether.
    bool Serialize(qISerializer& s) override
    {
        // Older layouts carry one more float, which the reader has to consume without keeping. The
        // 9 matches no expected value, so it would be noticed if it reached a checked field.
        f32 dropped = 9.0f;
        return (m_uMinor == 0 || qCGameObject::Serialize(s)) && s.SerializeBool(m_bWindEnabled, nullptr) &&
               s.SerializeFloat(m_v3WindDirection.m_fX, nullptr) && s.SerializeFloat(m_v3WindDirection.m_fY, nullptr) &&
               s.SerializeFloat(m_v3WindDirection.m_fZ, nullptr) && s.SerializeFloat(m_fWindSpeed, nullptr) &&
               s.SerializeFloat(dropped, nullptr);
    }
    u32 m_uMinor;
};

TEST(WeatherSettingsGo, CurrentAndOlderLayoutsRead)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCWeatherSettingsGo>(&Fill);
    {
        // After the object part: the switch, then direction, speed, force, frequency, value 2, value 1.
        qCWeatherSettingsGo go;
        Fill(go);
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&go, "Root"));
        std::vector<size_t> floats;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].m_cKind == 'F')
                floats.push_back(i);
        ASSERT_GE(floats.size(), 8u);
        // The object part may store floats too, so only the last eight belong to this class.
        floats.erase(floats.begin(), floats.end() - 8);
        // The stored order is not the order of the members in Fill: force 50 comes before
        // frequency 6, and value 2 (0.5) before value 1 (7).
        const f32 expected[] = {1, 0, 2, 3, 50, 6, 0.5f, 7};
        for (size_t i = 0; i < 8; ++i)
        {
            // The eight records must follow each other directly, with no other kind of record
            // between them.
            EXPECT_EQ(floats[i], floats[0] + i);
            EXPECT_EQ(records[floats[i]].m_fValue, expected[i]) << i;
        }
        // Keeps the index of the switch record, one before the first float, from wrapping below
        // zero.
        ASSERT_GT(floats[0], 0u);
        EXPECT_EQ(records[floats[0] - 1].m_cKind, 'B');
        EXPECT_EQ(records[floats[0] - 1].m_uValue, 1u);
    }
    for (u32 minor : {0u, 1u})
    {
        COldWeather old(minor);
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&old, "Root"));
        CRecordingLoader loader(records);
        // Here the loader is told which version the records have; the reader picks its layout by
        // it.
        loader.m_FileVersions[qCWeatherSettingsGo::kTypeId] = {1, u16(minor)};
        qCWeatherSettingsGo read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root")) << minor;
        EXPECT_TRUE(read.m_bWindEnabled);
        EXPECT_EQ(read.m_v3WindDirection, qCVec3(1, 0, 2));
        EXPECT_EQ(read.m_fWindSpeed, 3.0f);
        // Not in those layouts: the defaults stay.
        EXPECT_EQ(read.m_fWindForce, 100.0f);
        EXPECT_EQ(read.m_fWindFrequency, 5.0f);
        EXPECT_EQ(read.m_fWeatherValue1, 5.0f);
        EXPECT_EQ(read.m_fWeatherValue2, 0.08f);
    }
}

TEST(WeatherSettingsGo, SettingsShareOneStepAndTheLastRegisteredWins)
{
    EnsureMetaStarted();
    qCGameScene scene;
    qCWeatherSceneContext* weather = scene.CreateContext<qCWeatherSceneContext>();
    ASSERT_NE(weather, nullptr);
    qCLevelRecord* level = scene.GetLevelSet().CreateEmptyLevel();
    // The test owns both objects and the level is given raw pointers. They are destroyed before
    // the scene, so each is taken out of the level before the test ends.
    auto first = std::make_unique<qCWeatherSettingsGo>();
    auto second = std::make_unique<qCWeatherSettingsGo>();
    first->m_bWindEnabled = true;
    first->m_v3WindDirection = qCVec3(1, 0, 0);
    second->m_bWindEnabled = true;
    second->m_v3WindDirection = qCVec3(0, 0, 1);
    level->m_oLevel.AddGameObject(first.get());
    level->m_oLevel.AddGameObject(second.get());
    qCScheduler& steps = scene.GetSceneGraph().GetLocalSteps();
    // The step is found by priority and type, so both objects share it. The pointer is kept to
    // show later that the step survives the first removal.
    auto* step = steps.FindStep(qCWeatherSettingsGo::kStepPriority, qCWeatherSettingsGo::kTypeId);
    ASSERT_NE(step, nullptr);
    qSTime time;
    time.Advance(0.1f);
    steps.Update(time);
    EXPECT_TRUE(weather->m_bSettingsActive);
    // Both objects push into the same context in one update, and the one added last overwrites the
    // other: (0, 0, 1) instead of (1, 0, 0).
    EXPECT_EQ(weather->m_v3WindDirection, qCVec3(0, 0, 1));

    // The second leaves: the context is marked inactive, and the first goes on pushing.
    level->m_oLevel.RemoveGameObject(second.get());
    // Removal clears the mark at once, without waiting for the next update.
    EXPECT_FALSE(weather->m_bSettingsActive);
    EXPECT_EQ(steps.FindStep(qCWeatherSettingsGo::kStepPriority, qCWeatherSettingsGo::kTypeId), step);
    steps.Update(time);
    EXPECT_TRUE(weather->m_bSettingsActive);
    EXPECT_EQ(weather->m_v3WindDirection, qCVec3(1, 0, 0));

    // A switched-off wind pushes its values inactive.
    first->m_bWindEnabled = false;
    steps.Update(time);
    EXPECT_FALSE(weather->m_bSettingsActive);

    level->m_oLevel.RemoveGameObject(first.get());
    // The step goes with its last member, so an empty scene keeps no weather step.
    EXPECT_EQ(steps.FindStep(qCWeatherSettingsGo::kStepPriority, qCWeatherSettingsGo::kTypeId), nullptr);
    EXPECT_FALSE(first->IsInWeatherStep());
}

TEST(WeatherSettingsGo, WithoutAWeatherContextNothingHappens)
{
    EnsureMetaStarted();
    qCGameScene scene;
    qCLevelRecord* level = scene.GetLevelSet().CreateEmptyLevel();
    qCWeatherSettingsGo go;
    go.m_bWindEnabled = true;
    level->m_oLevel.AddGameObject(&go);
    qSTime time;
    // With no context to push into, the update must pass quietly and must not create one, as the
    // next check shows.
    scene.GetSceneGraph().GetLocalSteps().Update(time);
    EXPECT_EQ(qCWeatherSceneContext::Find(&scene), nullptr);
    // The object lives on the stack and ends before the scene, so the level must let go of it
    // first.
    level->m_oLevel.RemoveGameObject(&go);
}

// While it lives, the class is registered at minor (what the level writers then record).
class COlderVersion
{
public:
    explicit COlderVersion(u16 minor)
        : m_pMeta(static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCWeatherSettingsGo::GetStaticMetaClass()))),
          m_oSaved(m_pMeta->GetVersion())
    {
        m_pMeta->SetVersion(m_oSaved.m_u16Major, minor);
    }
    ~COlderVersion() { m_pMeta->SetVersion(m_oSaved.m_u16Major, m_oSaved.m_u16Minor); }
    // A copy would put the version back a second time, possibly while another change is in force.
    COlderVersion(const COlderVersion&) = delete;
    COlderVersion& operator=(const COlderVersion&) = delete;

private:
    qCMetaClass* m_pMeta;
    qSClassVersion m_oSaved;
};

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get World_Weather (current layout) and World_Weather_1_<minor> for the older minors.
TEST(WeatherSettingsGo, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    const u16 newest = qCWeatherSettingsGo::kVersionMinor;
    for (u16 minor = 0; minor <= newest; ++minor)
    {
        qCGameLevel level;
        // An older minor needs both halves: an object that writes the old fields, and the class
        // registered at that minor so that the file says so.
        qCWeatherSettingsGo* go = minor == newest ? new qCWeatherSettingsGo : new COldWeather(minor);
        Fill(*go);
        go->SetName("SampleWind"_qs);
        level.AddGameObject(go);
        const std::string name = minor == newest ? "World_Weather" : "World_Weather_1_" + std::to_string(minor);
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        // Lives until the end of the pass, so both files are written at this minor and the real
        // version is back before the next one. For the newest minor it sets the number already
        // there.
        const COlderVersion older(minor);
        ASSERT_TRUE(WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/" + name).c_str(), false,
                                       &identifier, &links));
        ASSERT_TRUE(WriteLevelBinaryFile(&level, (std::string(dir) + "/LevelBinaryFuzz/" + name).c_str(), false,
                                         &identifier, &links));
    }
}
} // namespace WeatherSettingsGoTest
