/*
 * Exercises a game object that holds one lens flare component and a link to a light. Each test
 * runs on a fixture that installs a fake layer pipeline as the main one and then opens an empty
 * level in a scene. From there, adding a flare object to the level or removing it makes, shares or
 * releases the lens layer, and the tests compare the pipeline's list of live layers with what the
 * flares report. The link to the light is resolved on the same entry, so a path has to be set
 * before the object is added.
 */
#include "effects/LightLensFlareGo.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
class CTestLight : public qCBaseLightGo
{
};

class CTestPipeline : public qILensLayerPipeline
{
public:
    qCLensRenderLayer* CreateLensLayer() override
    {
        // The handle is a running number cast to a pointer, so it may be compared but not
        // dereferenced. Counting up from 1 keeps it non-null and unlike any earlier one, even
        // after a removal.
        m_vLayers.push_back(reinterpret_cast<qCLensRenderLayer*>(++m_uMade));
        return m_vLayers.back();
    }
    void RemoveLensLayer(qCLensRenderLayer* layer) override
    {
        if (auto it = std::find(m_vLayers.begin(), m_vLayers.end(), layer); it != m_vLayers.end())
            m_vLayers.erase(it);
    }
    std::vector<qCLensRenderLayer*> m_vLayers;
    std::uintptr_t m_uMade = 0;
};

// One loaded level in a scene; the test pipeline is the main one.
class LightLensFlareGo : public ::testing::Test
{
public:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        SetMainLensLayerPipeline(&m_oPipeline);
        m_pLevel = m_oScene.GetLevelSet().CreateEmptyLevel();
    }
    // Runs before the fixture's members are destroyed, so the global pointer is cleared while
    // m_oPipeline still exists.
    void TearDown() override { SetMainLensLayerPipeline(nullptr); }

    qCLightLensFlareGo* Flare(const char* lightPath)
    {
        auto* flare = new qCLightLensFlareGo;
        flare->GetLight().SetPath(qCTStringRef<qChar>(lightPath));
        m_pLevel->m_oLevel.AddGameObject(flare);
        return flare;
    }
    // Removal comes first so that the flare leaves play while it is still a live object. The level
    // does not delete what it removes, so that is left to the caller.
    void Drop(qCGameObject* object)
    {
        m_pLevel->m_oLevel.RemoveGameObject(object);
        delete object;
    }

    // Declared before the scene, so it is destroyed after it.
    CTestPipeline m_oPipeline;
    qCGameScene m_oScene;
    qCLevelRecord* m_pLevel = nullptr;
};

TEST_F(LightLensFlareGo, BuildsWithItsFlareComponent)
{
    qCLightLensFlareGo flare;
    ASSERT_EQ(flare.GetComponentCount(), 1u);
    EXPECT_EQ(flare.GetComponent(0), &flare.GetFlare());
    EXPECT_EQ(flare.GetFlare().GetOwnerGo(), &flare);
    EXPECT_STREQ(flare.GetFlare().GetName().CStr(), "Lens flare");
    const qIMetaClass* meta = qCLightLensFlareGo::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 0x000D6001u);
    EXPECT_TRUE(meta->HasFlags(MetaClass_Hidden));
}

TEST_F(LightLensFlareGo, SharesOneLayerWhileAnyFlareIsInPlay)
{
    qCLightLensFlareGo* first = Flare("");
    qCLightLensFlareGo* second = Flare("");
    ASSERT_EQ(m_oPipeline.m_vLayers.size(), 1u);
    qCLensRenderLayer* layer = m_oPipeline.m_vLayers[0];
    EXPECT_EQ(first->GetFlare().GetRuntimeHolder().GetLayer(), layer);
    EXPECT_EQ(second->GetFlare().GetRuntimeHolder().GetLayer(), layer);

    Drop(first);
    EXPECT_EQ(m_oPipeline.m_vLayers, std::vector<qCLensRenderLayer*>{layer});
    EXPECT_EQ(GetSharedLensLayer(), layer);

    // Only removed, not deleted, so the object can be inspected out of play and added again below.
    m_pLevel->m_oLevel.RemoveGameObject(second);
    EXPECT_TRUE(m_oPipeline.m_vLayers.empty());
    EXPECT_EQ(second->GetFlare().GetRuntimeHolder().GetLayer(), nullptr);
    EXPECT_EQ(GetLensFlaresInScene(), 0);

    m_pLevel->m_oLevel.AddGameObject(second);
    ASSERT_EQ(m_oPipeline.m_vLayers.size(), 1u);
    // The pipeline numbers its layers upward, so the re-entry yields 2 where the first layer was
    // 1; equal values would mean that the old layer had been kept.
    EXPECT_NE(m_oPipeline.m_vLayers[0], layer);
    Drop(second);
    EXPECT_TRUE(m_oPipeline.m_vLayers.empty());
    EXPECT_EQ(GetLensFlaresInScene(), 0);
}

TEST_F(LightLensFlareGo, SourceComesFromTheLightFoundOnEntry)
{
    auto* light = new CTestLight;
    light->SetName("lamp"_qs);
    light->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    m_pLevel->m_oLevel.AddGameObject(light);

    // Values that differ from what the lamp gives, so a field that was left alone can be told from
    // one that was written.
    const qSLensFlareSource untouched{qCVec3(7.0f, 7.0f, 7.0f), qCVec3(8.0f, 8.0f, 8.0f), 9.0f};
    struct SCase
    {
        const char* m_pPath;
        bool m_bFound;
    };
    for (const SCase& c : {SCase{"scene:lamp", true}, SCase{"scene:nothing", false}, SCase{"", false}})
    {
        SCOPED_TRACE(c.m_pPath);
        qCLightLensFlareGo* flare = Flare(c.m_pPath);
        qSLensFlareSource source = untouched;
        flare->GetFlare().GetSource(source);
        if (c.m_bFound)
        {
            EXPECT_EQ(source.m_v3Position.m_fX, 1.0f);
            EXPECT_EQ(source.m_v3Position.m_fZ, 3.0f);
            // The identity rotation faces +z.
            EXPECT_EQ(source.m_v3Direction.m_fX, 0.0f);
            EXPECT_EQ(source.m_v3Direction.m_fY, 0.0f);
            EXPECT_EQ(source.m_v3Direction.m_fZ, 1.0f);
            // A light without a light component has no intensity.
            EXPECT_EQ(source.m_fIntensity, 0.0f);
        }
        else
        {
            EXPECT_EQ(source.m_v3Position.m_fX, 7.0f);
            EXPECT_EQ(source.m_v3Direction.m_fZ, 8.0f);
            EXPECT_EQ(source.m_fIntensity, 9.0f);
        }
        // Out of play the light is dropped: the record stays as given.
        m_pLevel->m_oLevel.RemoveGameObject(flare);
        EXPECT_EQ(flare->GetLight().GetTarget(), nullptr);
        EXPECT_FALSE(flare->GetLight().IsActive());
        source = untouched;
        flare->GetFlare().GetSource(source);
        EXPECT_EQ(source.m_fIntensity, 9.0f);
        delete flare;
    }
}

TEST_F(LightLensFlareGo, APathToAnObjectThatIsNoLightGivesNoSource)
{
    // Another flare object serves as the target: the path resolves by name, but to the wrong type.
    auto* other = new qCLightLensFlareGo;
    other->SetName("other"_qs);
    m_pLevel->m_oLevel.AddGameObject(other);
    // Has to be capturing before Flare runs, since the warning is logged while the object enters
    // the level.
    CLogCapture log;
    qCLightLensFlareGo* flare = Flare("scene:other");
    EXPECT_TRUE(log.Contains({"scene:other", "not a light"}, qSLogLevel::Warn));
    qSLensFlareSource source;
    source.m_fIntensity = 9.0f;
    flare->GetFlare().GetSource(source);
    EXPECT_EQ(source.m_fIntensity, 9.0f);
    Drop(flare);
    Drop(other);
}
} // namespace
