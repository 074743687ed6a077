// Cascaded shadow controller settings: the cascade count is held to 0..4, update intervals below
// 1 are drawn every frame and reported, and everything written reads back.
#include "entity/graphics/EntityCpntShadowController.h"

#include "app/PerformanceProfile.h"
#include "game_framework/CheckReport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Checks the settings alone, without an entity: the clamped getters, the report of the check, and
// saving and loading.
TEST(CascadedShadowSettings, CascadeCountAndIntervalsAreHeldInRange)
{
    EnsureMetaStarted();
    qCEntityCpntCascadedShadowControllerSettings settings;
    // The light picker accepts the directional light's settings class.
    ASSERT_NE(settings.m_oLight.m_pRequiredClass, nullptr);
    EXPECT_EQ(settings.m_oLight.m_pRequiredClass->GetTypeId(), 0x10BA8767u);
    // Pairs of stored and used count: 7 is cut to 4, -1 is raised to 0, and 0 and 3 pass
    // unchanged.
    for (const auto& [stored, used] : {std::pair{7, 4}, std::pair{-1, 0}, std::pair{0, 0}, std::pair{3, 3}})
    {
        settings.m_oCascadeCount.SetAll(stored);
        EXPECT_EQ(settings.GetActiveCascadeCount(), used) << stored;
    }
    EXPECT_EQ(settings.m_aCascades[2].m_oEndDistance.Get(), 50.0f);

    // The getter turns the 0 into 1 without touching the stored value; the last line of the test
    // reads the 0 back after saving and loading.
    settings.m_aCascades[2].m_oUpdateInterval.SetAll(0);
    EXPECT_EQ(settings.m_aCascades[2].GetUpdateInterval(), 1);
    qCCheckReport report;
    settings.Check(0, report, nullptr);
    // Exactly one entry: the other cascades, left at their default intervals, add nothing to the
    // report.
    ASSERT_EQ(report.GetEntryCount(), 1u);
    // IndexOf gives -1 when the text is not found. The number in the message is the array index,
    // counted from 0.
    EXPECT_NE(report.GetEntry(0)->m_sMessage.IndexOf("cascade 2"_qs), -1);

    // Set for the running profile only, which is also the one Get() reads after loading.
    settings.m_aCascades[1].m_oEndDistance.GetForProfile(GetPerformanceProfile()) = 40.0f;
    settings.m_uShadowMapMultiplier = 2;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&settings, "Root"));
    qCEntityCpntCascadedShadowControllerSettings read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_uShadowMapMultiplier, 2u);
    EXPECT_EQ(read.m_aCascades[1].m_oEndDistance.Get(), 40.0f);
    EXPECT_EQ(read.m_aCascades[2].m_oUpdateInterval.Get(), 0);
}

// The fixed cascade record of older directional lights: before 1.2 a leading value 0 or 1.
TEST(CascadeRecord, OlderDataLeadsWithAValueOfZeroOrOne)
{
    EnsureMetaStarted();
    struct SCase
    {
        u16 m_uMinor;
        u32 m_uLeading;
        bool m_bReads;
    } cases[] = {{2, 0, true}, {1, 1, true}, {0, 0, true}, {1, 2, false}};
    for (const SCase& c : cases)
    {
        // The records are put together by hand in the order the reader takes them: the opening
        // record, the leading value for minors 0 and 1, the distance, the update period.
        CRecords records{MakeRecordU('N', 0)};
        // Minor 2 has no leading value, so the 0 in its table row is not used. In the row {1, 2,
        // false} the value 2 lies outside 0..1 and the whole load fails.
        if (c.m_uMinor < 2)
            records.push_back(MakeRecordU('U', c.m_uLeading));
        CRecord far;
        far.m_cKind = 'F';
        far.m_fValue = 120.0f;
        records.push_back(far);
        records.push_back(MakeRecordU('U', 3));
        qCCascadeInfo info;
        CRecordingLoader loader(records);
        // Must name the same minor the records were built for, since the reader decides by it
        // whether to expect the leading value.
        loader.m_FileVersions[qCCascadeInfo::kTypeId] = {1, c.m_uMinor};
        EXPECT_EQ(loader.SerializeRoot(&info, "Root"), c.m_bReads) << c.m_uMinor << " " << c.m_uLeading;
        // After a refused load the fields are not looked at; only the failure counts.
        if (c.m_bReads)
        {
            EXPECT_EQ(info.m_fFarDistance, 120.0f);
            EXPECT_EQ(info.m_uUpdatePeriod, 3u);
        }
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The controller in an entity: its directional light takes its manager, the manager follows the
// component's life, the running profile's values reach the cascades every frame.

#include "entity/EntityRenderSceneContext.h"
#include "entity/EntityTestSupport.h"
#include "entity/graphics/EntityCpntLight.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/scenegraph/Light.h"
#include "resources/Library.h"

#include <memory>

namespace
{
// The smallest game that can be created: no root state, just the cameras that the cull camera test
// switches between.
class CShadowTestGame : public qIGame
{
public:
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
};

// Fixture for a controller and a directional light in one entity, each naming the other. Tests
// change the settings in m_pLight and m_pController, then call Spawn(), and drive frames through
// the host's phases.
class CascadedShadowControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pContext = m_oScene.CreateContext<qCEntityRenderSceneContext>();
        // The pipeline gets a shadow family with one pass and then becomes the main view's
        // pipeline; the tests later look for the manager in its list.
        m_oPipeline.AddPassFamily(kRenderPassFamilyShadow, "Shadow"_qs)
            ->AddPass(kRenderPassBasicShadow, "Basic Shadow"_qs, 0);
        SetMainViewPipeline(&m_oPipeline);
        // A global switch, so TearDown sets it back to 0 to keep it from reaching other tests.
        GetShadowRenderSwitches().m_uSizeOverride = 64;

        m_pLight = std::make_unique<qCEntityCpntDirectionalLightSettings>();
        m_pLight->m_oName.SetNameString(qCTString<qChar>("Sun"));
        m_pLight->m_bInitiallyActive = true;
        m_pLight->m_bCastShadows = true;
        // The link is set on both sides by name: the light names "Cascades" and the controller
        // names "Sun". Both must match the names given to the settings.
        m_pLight->m_oShadowController.m_oMainId = qCHashId("Cascades"_qs);
        m_pController = std::make_unique<qCEntityCpntCascadedShadowControllerSettings>();
        m_pController->m_oName.SetNameString(qCTString<qChar>("Cascades"));
        m_pController->m_bInitiallyActive = true;
        m_pController->m_oLight.m_oMainId = qCHashId("Sun"_qs);
        // Deliberately outside the range: 6 cascades are used as 4, and the interval of 0 below is
        // used as 1.
        m_pController->m_oCascadeCount.SetAll(6);
        // Differs from the 50 the manager starts with, so a test can tell the manager's own value
        // from the data's.
        m_pController->m_aCascades[2].m_oEndDistance.SetAll(200.0f);
        m_pController->m_aCascades[3].m_oUpdateInterval.SetAll(0);
    }
    void TearDown() override
    {
        // The entity must go while the pipeline is still the main view's, and before unused
        // resources are deleted, since it may hold the last use of some.
        DestroyEntity();
        DeleteUnusedResourcesOfAllLibraries();
        SetMainViewPipeline(nullptr);
        GetShadowRenderSwitches().m_uSizeOverride = 0;
    }
    // May be called twice: a test can end the entity itself and TearDown calls this again, when
    // the null pointers make it do nothing.
    void DestroyEntity()
    {
        // The map's GPU object belongs to this test's module, whatever keeps the texture.
        if (m_pEntity && m_pCpnt && m_pCpnt->GetManager().GetLayer())
            if (qCRenderTarget* target = m_pCpnt->GetManager().GetLayer()->m_oTarget.Get();
                target && target->m_pDepthTexture)
                m_oModule->DestroyTextureGpuObject(*target->m_pDepthTexture);
        m_pEntity.reset();
        // Both pointers lead into the entity just destroyed. Clearing them keeps the check above
        // from following them on a later call.
        m_pCpnt = nullptr;
        m_pLightCpnt = nullptr;
    }
    // The components are looked up between Build and EnterScene, so both pointers are already set
    // when the scene is entered.
    void Spawn()
    {
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(m_pLight.get());
        settings.Append(m_pController.get());
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(settings);
        m_pLightCpnt = static_cast<qCEntityCpntDirectionalLight*>(m_pEntity->FindCpntBySettings(m_pLight.get()));
        m_pCpnt = static_cast<qCEntityCpntCascadedShadowController*>(
            m_pEntity->FindCpntBySettings(m_pController.get()));
        m_pEntity->EnterScene();
    }

    // Declared first and so destroyed last, after the pipeline, the scene and the entity that use
    // the render module.
    qCRecordingRenderModuleScope m_oModule;
    qCRenderPipeline m_oPipeline;
    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCEntityRenderSceneContext* m_pContext = nullptr;
    std::unique_ptr<qCEntityCpntDirectionalLightSettings> m_pLight;
    std::unique_ptr<qCEntityCpntCascadedShadowControllerSettings> m_pController;
    std::unique_ptr<qCEntity> m_pEntity;
    qCEntityCpntDirectionalLight* m_pLightCpnt = nullptr;
    qCEntityCpntCascadedShadowController* m_pCpnt = nullptr;
};
} // namespace

// Follows one manager through binding, a frame, switching off and on, a refresh and the entity's
// end. The steps build on each other, so their order matters.
TEST_F(CascadedShadowControllerTest, TheLightTakesTheManagerThatFollowsTheComponent)
{
    Spawn();
    ASSERT_NE(m_pCpnt, nullptr);
    ASSERT_NE(m_pLightCpnt, nullptr);
    qCCascadedShadowManager& manager = m_pCpnt->GetManager();
    EXPECT_EQ(m_pCpnt->GetLight(), m_pLightCpnt->GetLight());
    EXPECT_EQ(m_pCpnt->GetRenderContext(), m_pContext);
    // The light's field and the controller's getter are compared as plain addresses.
    EXPECT_EQ(m_pLightCpnt->GetLight()->m_pShadowManager, static_cast<void*>(m_pCpnt->GetShadowManager()));

    // Bound with six cascades in the data: four are used.
    EXPECT_EQ(m_pCpnt->GetCascadeCount(), 4u);
    EXPECT_EQ(manager.GetCascadeCount(), 4u);
    EXPECT_EQ(manager.GetPasses().size(), 4u);
    EXPECT_EQ(m_oPipeline.GetShadowManagers().GetCount(), 1u);
    EXPECT_TRUE(manager.m_bEnabled);
    EXPECT_EQ(m_pContext->m_vpShadowControllers.GetCount(), 1u);

    // Binding sets the manager up with its own pairs {50, 1}; the data's values come each frame,
    // an interval of 0 used as 1.
    EXPECT_EQ(manager.m_aCascades[2].m_fFarDistance, 50.0f);
    // Changed after the spawn, where the data said 200 and the manager held 50. Seeing 300 after
    // one phase shows that the data is read each frame and not only at binding.
    m_pController->m_aCascades[2].m_oEndDistance.GetForProfile(GetPerformanceProfile()) = 300.0f;
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
    EXPECT_EQ(manager.m_aCascades[2].m_fFarDistance, 300.0f);
    EXPECT_EQ(manager.m_aCascades[3].m_uUpdatePeriod, 1u);

    // Off and on again: the same layer, in the step once.
    qCShadowRenderLayer* layer = manager.GetLayer();
    // Switching off disables the manager and takes the controller out of the context and the
    // phase, but the layer stays for the next activation.
    m_pCpnt->_Deactivate();
    EXPECT_FALSE(manager.m_bEnabled);
    EXPECT_TRUE(m_pContext->m_vpShadowControllers.IsEmpty());
    EXPECT_FALSE(m_pCpnt->IsPhaseRegistered(EntityPhase_PostUpdate));
    m_pCpnt->_Activate();
    EXPECT_TRUE(manager.m_bEnabled);
    EXPECT_EQ(manager.GetLayer(), layer);
    // Activating a second time must not leave a second step behind, or the cascades would be
    // updated twice a frame.
    EXPECT_EQ(m_oHost.m_aoSchedulers[EntityPhase_PostUpdate].GetStepCount(), 1u);
    EXPECT_EQ(m_pContext->m_vpShadowControllers.GetCount(), 1u);

    // Cameras have every cascade drawn again.
    manager.GetPasses()[0]->m_uUpdatePeriod = 5;
    // A counter partway through its period of 5: any reset to 0 shows up as a change from 3.
    manager.GetPasses()[0]->m_uFrameCounter = 3;
    // The controller's own second operation is empty: the context resets the cascades itself.
    m_pCpnt->UnusedOperation();
    EXPECT_EQ(manager.GetPasses()[0]->m_uFrameCounter, 3u);
    m_pContext->RefreshAllShadows();
    EXPECT_EQ(manager.GetPasses()[0]->m_uFrameCounter, 0u);

    // Gone with the entity: the pipeline forgets the manager.
    DestroyEntity();
    EXPECT_TRUE(m_oPipeline.GetShadowManagers().IsEmpty());
}

// A count of -1 becomes 0 cascades, and "Moon" matches no component, so there is no light. The
// manager still gets its layer, only without passes.
TEST_F(CascadedShadowControllerTest, NoCascadeAndNoLightStillSetUp)
{
    m_pController->m_oCascadeCount.SetAll(-1);
    m_pController->m_oLight.m_oMainId = qCHashId("Moon"_qs);
    Spawn();
    ASSERT_NE(m_pCpnt, nullptr);
    EXPECT_EQ(m_pCpnt->GetLight(), nullptr);
    EXPECT_EQ(m_pCpnt->GetCascadeCount(), 0u);
    EXPECT_NE(m_pCpnt->GetManager().GetLayer(), nullptr);
    EXPECT_TRUE(m_pCpnt->GetManager().GetPasses().empty());
}

// The cascades slice the view of the camera the game culls with, not the one it shows.
TEST_F(CascadedShadowControllerTest, TheCascadesFollowTheCullCamera)
{
    // The current game is one global pointer. It is saved here and put back after the local game
    // has ended, so that nothing later finds a destroyed object there.
    qIGame* const before = qIGame::GetInstance();
    {
        CShadowTestGame game;
        game.SetFreeCamera(true, false, false); // the free camera shows, the game camera culls
        Spawn();
        ASSERT_NE(m_pCpnt, nullptr);
        m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
        EXPECT_EQ(m_pCpnt->GetManager().m_pCamera, &game.GetGameCamera());
        // The manager holds the address of a camera inside the local game, so the entity has to
        // end before the block does.
        DestroyEntity();
    }
    *qIGame::GetInstanceAddress() = before;
}
