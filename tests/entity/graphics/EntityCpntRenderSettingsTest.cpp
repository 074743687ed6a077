/*
 * Checks how a render settings component turns a value into a weight, finds its settings object
 * and takes part in the main view's settings stack. The scene test runs the whole path: a level
 * object named "Dusk" holds fog settings, a spawner's component points at it by path, and
 * activation puts the component's user into the stack that blends them. The main view pipeline is
 * process-wide, so tests that replace it put the old one back before theirs is destroyed. The
 * level tests write the settings object at each minor version by changing its meta class's
 * version, which is shared too and must be reset afterwards.
 */
#include "entity/graphics/EntityCpntRenderSettings.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/SpawnerSceneTestSupport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/blocs/ColorGradingSettings.h"
#include "render/pipeline/blocs/FogSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
class EntityCpntRenderSettingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(EntityCpntRenderSettingsTest, WeightIsTheValueClampedThenInverted)
{
    // A value, the invert switch and the weight expected. For example, 1.5 is clamped to 1 and
    // inverted to 0, while -1 is clamped to 0 and inverted to 1. A NaN gives 0, so a broken value
    // blends nothing in.
    struct SCase
    {
        f32 m_fValue;
        bool m_bInvert;
        f32 m_fWeight;
    };
    const SCase cases[] = {
        {0.25f, false, 0.25f}, {-3.0f, false, 0.0f}, {0.0f, false, 0.0f}, {1.5f, false, 1.0f},
        {1.5f, true, 0.0f},    {0.25f, true, 0.75f}, {-1.0f, true, 1.0f},
        {std::numeric_limits<f32>::quiet_NaN(), false, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_fValue);
        EXPECT_FLOAT_EQ(qCEntityCpntRenderSettings::WeightOf(c.m_fValue, c.m_bInvert), c.m_fWeight);
    }
}

TEST_F(EntityCpntRenderSettingsTest, SettingsAreResolvedWhenEmptyABareContextOrFound)
{
    qIMetaClass* meta = qCEntityCpntRenderSettingsSettings::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(meta));
    // The id and label are compared with literals, so an accidental change to either shows up
    // here.
    EXPECT_EQ(meta->GetTypeId(), 0x10AC56C9u);
    EXPECT_EQ(meta->GetLabel(), "Render Settings"_qs);
    qCEntityCpntRenderSettingsSettings settings;
    EXPECT_EQ(settings.GetCpntMetaClass(), qCEntityCpntRenderSettings::GetStaticMetaClass());
    // An empty path has nothing to wait for and counts as resolved, as does "level:" without an
    // object name. Only a path that names an object not yet found is unresolved.
    EXPECT_TRUE(settings.IsResolved());
    settings.m_oRenderSettings.SetPath("level:"_qs);
    EXPECT_TRUE(settings.IsResolved());
    settings.m_oRenderSettings.SetPath("level:Dusk"_qs);
    EXPECT_FALSE(settings.IsResolved());
}

TEST_F(EntityCpntRenderSettingsTest, AComponentWithoutTargetBlendsNothingAndRegistersNothing)
{
    qCRenderPipeline pipeline;
    qCRenderPipeline* previous = GetMainViewPipeline();
    SetMainViewPipeline(&pipeline);
    {
        qCEntityCpntRenderSettings component;
        qCRenderPipelineSettingsStack& stack = pipeline.GetSettingsStack();
        EXPECT_TRUE(component.GetSettings(stack, false).IsEmpty());
        // Called directly on a component that belongs to no entity, so activation has to cope with
        // a missing target and leave the stack empty.
        component.OnActivate();
        EXPECT_EQ(stack.GetUsers().GetCount(), 0u);
        component.OnDeactivate();
    }
    SetMainViewPipeline(previous);
}

namespace
{
using EntityCpntRenderSettingsScene = SpawnerScene;
} // namespace

// In a level whose render settings object the component's pointer resolves to: while active, the
// component's user is in the main view's stack once, with the picked weight and the object's
// priority, and the object's settings blend in; deactivated, it leaves the stack and the blend
// falls back to the defaults; activated again, it is registered once more.
TEST_F(EntityCpntRenderSettingsScene, AResolvedComponentBlendsItsSettingsInOnlyWhileActive)
{
    qCRenderPipeline pipeline;
    qCRenderPipeline* previous = GetMainViewPipeline();
    SetMainViewPipeline(&pipeline);
    auto* dusk = new qCRenderSettingsGo;
    dusk->SetName("Dusk"_qs);
    // The component has no priority set here; its user is expected to take this 3 from the object.
    dusk->m_iPriority = 3;
    auto* fog = new qCDepthFogSettings;
    fog->m_fRangeStart = 8.0f;
    dusk->AddSettings(fog);
    Add(dusk);
    auto* spawner = new qCEntitySpawnerGo;
    spawner->SetName("DuskEntity"_qs);
    // The settings are created inside the spawner, so they are filled in before Start, when the
    // spawner may already build its entity from them.
    auto* settings = static_cast<qCEntityCpntRenderSettingsSettings*>(
        spawner->GetSettings().CreateCpntSettings(qCEntityCpntRenderSettingsSettings::GetStaticMetaClass()));
    ASSERT_NE(settings, nullptr);
    settings->m_bInitiallyActive = true;
    settings->m_oWeight.m_oDefault = qCEntityValueUnion(0.75f);
    settings->m_oRenderSettings.SetPath("level:Dusk"_qs);
    Add(spawner);
    Start();
    // Start may or may not have spawned the entity; it is spawned by hand only if it is not there
    // yet.
    if (!spawner->GetEntity())
        spawner->Sc_Spawn();
    ASSERT_NE(spawner->GetEntity(), nullptr);
    EXPECT_EQ(settings->m_oRenderSettings.GetTarget(), dusk);
    auto* cpnt = static_cast<qCEntityCpntRenderSettings*>(
        spawner->GetEntity()->FindCpnt(qCEntityCpntRenderSettings::GetStaticMetaClass()));
    ASSERT_NE(cpnt, nullptr);
    ASSERT_TRUE(cpnt->IsActive());

    qCRenderPipelineSettingsStack& stack = pipeline.GetSettingsStack();
    // Rebuilds the stack before reading, so the result reflects the users registered at that
    // moment. -1 means that the blend holds no fog settings at all.
    auto blendedStart = [&] {
        stack.Rebuild(pipeline);
        const auto* blended = static_cast<const qCDepthFogSettings*>(stack.FindSettings(qCDepthFogSettings::kTypeId));
        return blended ? blended->m_fRangeStart : -1.0f;
    };
    // The object itself does not auto apply: the component's user is the only one.
    ASSERT_EQ(stack.GetUsers().GetCount(), 1u);
    EXPECT_EQ(stack.GetUsers()[0], &cpnt->GetUser());
    EXPECT_FLOAT_EQ(cpnt->GetUser().GetWeight(), 0.75f);
    EXPECT_EQ(cpnt->GetUser().GetPriority(), 3);
    // The expected value is the default start blended towards the object's 8 with weight 0.75, so
    // a weight that was ignored would show.
    EXPECT_FLOAT_EQ(blendedStart(), qLerpSettingsValue(qCDepthFogSettings::kDefaultRangeStart, 8.0f, 0.75f));

    cpnt->Deactivate();
    EXPECT_FALSE(cpnt->IsActive());
    EXPECT_EQ(stack.GetUsers().GetCount(), 0u);
    // With no users left the stack still offers fog settings, now holding the default start.
    EXPECT_FLOAT_EQ(blendedStart(), qCDepthFogSettings::kDefaultRangeStart);

    cpnt->Activate();
    // The second call must change nothing: a user registered twice would make the count 2.
    cpnt->Activate();
    EXPECT_EQ(stack.GetUsers().GetCount(), 1u);
    EXPECT_FLOAT_EQ(blendedStart(), qLerpSettingsValue(qCDepthFogSettings::kDefaultRangeStart, 8.0f, 0.75f));

    // The component is still active here, so stopping the game has to take its user out of the
    // stack. The stack holds pointers to users, which must not outlive their component.
    m_oScene.StopGame();
    EXPECT_EQ(stack.GetUsers().GetCount(), 0u);
    SetMainViewPipeline(previous);
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Render_Settings_1_<minor>, a render settings object written at that minor (with a
// fog and a colour grading settings object), a zone pointing at it and an entity whose render
// settings component points at it.
TEST(RenderSettingsLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    auto* meta = static_cast<qCMetaClass*>(qCRenderSettingsGo::GetStaticMetaClass());
    for (u16 minor = 0; minor <= qCRenderSettingsGo::kVersionMinor; ++minor)
    {
        // The meta class's version decides which layout the object is written in, so it is set
        // before the level is saved. The loop includes the current minor.
        meta->SetVersion(1, minor);
        qCGameLevel level;
        auto* go = new qCRenderSettingsGo;
        go->SetName("Dusk"_qs);
        go->m_bAutoApply = true;
        go->m_iPriority = 2;
        go->m_oProfileSelector.m_uProfileMask = 0x0F0F;
        auto* fog = new qCDepthFogSettings;
        fog->m_fRangeStart = 2.0f;
        go->AddSettings(fog);
        go->AddSettings(new qCColorGradingSettings);
        level.AddGameObject(go);
        auto* zone = new qCRenderSettingsZoneGo;
        zone->SetName("DuskZone"_qs);
        zone->SetPosition(qCVec3(4.0f, 0.0f, 0.0f));
        zone->m_fFadeDistance = -0.5f;
        zone->GetRenderSettings().Append("level:Dusk"_qs);
        // No object in this level has this name, so the seeds also hold a pointer that cannot be
        // resolved, next to one that can.
        zone->GetRenderSettings().Append("level:Missing"_qs);
        level.AddGameObject(zone);
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName("DuskEntity"_qs);
        auto* settings = static_cast<qCEntityCpntRenderSettingsSettings*>(
            spawner->GetSettings().CreateCpntSettings(qCEntityCpntRenderSettingsSettings::GetStaticMetaClass()));
        ASSERT_NE(settings, nullptr);
        settings->m_bInvert = true;
        settings->m_oRenderSettings.SetPath("level:Dusk"_qs);
        level.AddGameObject(spawner);
        const std::string name = "Render_Settings_1_" + std::to_string(minor);
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        // The same level goes out as text and as binary under one name; minor 2, for example,
        // becomes Render_Settings_1_2 in both folders.
        EXPECT_TRUE(WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/" + name).c_str(), false,
                                       &identifier, &links));
        EXPECT_TRUE(WriteLevelBinaryFile(&level, (std::string(dir) + "/LevelBinaryFuzz/" + name).c_str(), false,
                                         &identifier, &links));
    }
    // The version belongs to the class and not to this test, so the current one is restored for
    // whatever runs later in the process.
    meta->SetVersion(1, qCRenderSettingsGo::kVersionMinor);
}

// Each stored version written by the object reads back with what that version holds.
TEST(RenderSettingsLevels, OlderLayoutsReadBack)
{
    EnsureMetaStarted();
    auto* meta = static_cast<qCMetaClass*>(qCRenderSettingsGo::GetStaticMetaClass());
    for (u16 minor = 0; minor <= qCRenderSettingsGo::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        meta->SetVersion(1, minor);
        qCGameLevel level;
        auto* go = new qCRenderSettingsGo;
        go->SetName("Dusk"_qs);
        go->m_bAutoApply = true;
        go->m_iPriority = 2;
        go->m_oProfileSelector.m_uProfileMask = 0x0F0F;
        go->AddSettings(new qCDepthFogSettings);
        level.AddGameObject(go);
        const std::string path = ::testing::TempDir() + "render_settings_" + std::to_string(minor) + ".level.ot";
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        ASSERT_TRUE(WriteLevelTextFile(&level, path.c_str(), false, &identifier, &links));
        // Back to the current version before reading, so the reader has to go by the version
        // stored in the file.
        meta->SetVersion(1, qCRenderSettingsGo::kVersionMinor);
        qCGameLevel read;
        qCGameLevelIdentifier readIdentifier;
        qCGameLevelLinks readLinks;
        ASSERT_TRUE(ReadLevelTextFile(&read, path.c_str(), &readIdentifier, &readLinks));
        // Deleted before the checks, so a failing assertion leaves no file behind.
        std::remove(path.c_str());
        ASSERT_EQ(read.GetGameObjects().GetCount(), 1u);
        auto* loaded = dynamic_cast<qCRenderSettingsGo*>(read.GetGameObjects()[0]);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->m_bAutoApply);
        EXPECT_EQ(loaded->GetSettingsList().GetCount(), 1u);
        // The mask is stored from minor 2 on and the priority from minor 3 on; older files give
        // the defaults 0xFFFF and 0. A file of minor 2 therefore reads back with mask 0x0F0F but
        // priority 0.
        EXPECT_EQ(loaded->m_oProfileSelector.m_uProfileMask, minor >= 2 ? 0x0F0Fu : 0xFFFFu);
        EXPECT_EQ(loaded->m_iPriority, minor >= 3 ? 2 : 0);
    }
    meta->SetVersion(1, qCRenderSettingsGo::kVersionMinor);
}
