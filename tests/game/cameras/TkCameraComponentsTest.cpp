// The camera components: the screen cover measure of the obstruction factor, the looking-at-me
// answers and their notifications, and the simple camera's modifier in the camera context.
#include "app/ApplicationSettings.h"
#include "cameras/CameraSceneContext.h"
#include "entity/Entity.h"
#include "entity/EntitySceneHost.h"
#include "entity/EntityRenderSceneContext.h"
#include "game/cameras/TkCameraComponents.h"
#include "game_framework/Game.h"
#include "game_framework/GameApplicationSettingsSection.h"
#include "game_framework/GameScene.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/Camera.h"
#include "render/RenderView.h"
#include "render/pipeline/RenderPipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Obstruction = qCTkEntityCpntCameraObstructionFactor;

// Looking down -z from 10 m with a 90 degree vertical field: a sphere of radius r at the origin
// shows r x 54 pixels of radius on a 1080-pixel-high view.
qCCamera FrontCamera()
{
    // At 10 m a 90 degree vertical field reaches 10 m above and below the centre, so 540 pixels
    // span 10 m. That is the 54 pixels per metre by which the tests divide to turn a pixel radius
    // into metres.
    qCCamera camera;
    camera.SetEye(qCVec3(0.0f, 0.0f, 10.0f));
    camera.SetTarget(qCVec3(0.0f, 0.0f, 0.0f));
    camera.SetFov(90.0f);
    return camera;
}

// One sphere measured on a fixed 1920 x 1080 view. With the default range of 0 to 1 the result is
// plainly 1 minus the covered share; the last argument, 0.1, is the floor the result cannot go
// under.
f32 Factor(const qCVec4& sphere, f32 start = 0.0f, f32 end = 1.0f)
{
    return Obstruction::Measure(FrontCamera(), 1920, 1080, {sphere}, start, end, 0.1f);
}
} // namespace

TEST(TkCameraObstructionFactor, CoverOfTheScreen)
{
    // 100 pixels of radius centred: pi 100^2 / (1920 x 1080) of the screen.
    const f32 centred = Factor(qCVec4(0.0f, 0.0f, 0.0f, 100.0f / 54.0f));
    // The disc covers 31416 of 2073600 pixels, a share of 0.01515, which leaves 0.98485.
    EXPECT_NEAR(centred, 1.0f - 3.1415927f * 10000.0f / (1920.0f * 1080.0f), 1e-4f);
    EXPECT_NEAR(centred, 0.985f, 1e-3f);
    // Centred on the left or right edge (16:9 of the vertical half-extent): half the disc.
    const f32 edge = 10.0f * 1920.0f / 1080.0f;
    // The view is 10 x 16 / 9 = 17.78 m wide to each side at this depth, so the sphere's centre
    // lies exactly on the border. Half the loss remains: 1 - 0.01515 / 2 = 0.99242.
    for (f32 x : {-edge, edge})
        EXPECT_NEAR(Factor(qCVec4(x, 0.0f, 0.0f, 100.0f / 54.0f)), 1.0f - (1.0f - centred) / 2.0f, 1e-4f) << x;
    // Larger than the screen: the floor.
    EXPECT_EQ(Factor(qCVec4(0.0f, 0.0f, 0.0f, 100.0f)), 0.1f);
    // A range of 0.2 to 0.6 and a cover of 0.1: 1 - (0.25 + 0.2).
    const f32 r = std::sqrt(0.1f * 1920.0f * 1080.0f / 3.1415927f) / 54.0f;
    // The radius is the disc area solved backwards: a tenth of the screen is 207360 pixels, a disc
    // of about 257 pixels or 4.76 m. The 0.25 is the cover over the width of the range, 0.1 / (0.6
    // - 0.2), and the 0.2 is the start of the range.
    EXPECT_NEAR(Factor(qCVec4(0.0f, 0.0f, 0.0f, r), 0.2f, 0.6f), 0.55f, 1e-3f);
    // Behind the camera: nothing.
    EXPECT_EQ(Factor(qCVec4(0.0f, 0.0f, 20.0f, 5.0f)), 1.0f);
}

namespace
{
// The least a scene host can be for these tests: one scheduler per phase that runs only when a
// test updates it, a scene time that stays at 0, and deferred calls that are dropped, so work
// queued through them does not happen here.
class CTkLookHost : public qIEntitySceneHost
{
public:
    qCScheduler* GetPhaseScheduler(EEntityPhase phase) override { return &m_aoSchedulers[phase]; }
    f32 GetSceneTime() const override { return 0.0f; }
    void QueueDeferredCall(const DeferredCall&) override {}
    void RemoveDeferredCalls(const void*) override {}
    void OnEntitySpawnStateChanged(qCEntity*, bool) override {}
    // Public so that a test can run a single phase by hand, as the shadow cascade test does with
    // the post-update one.
    qCScheduler m_aoSchedulers[EntityPhase_Count];
};

// An entity of one component in the scene, entered.
std::unique_ptr<qCEntity> BuildEntity(qCGameScene& scene, qIEntitySceneHost& host, qIEntityCpntSettings& settings)
{
    // The list holds bare pointers and the settings stay the caller's. Callers declare scene, host
    // and settings before the entity, so that these outlive it.
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&settings);
    auto entity = std::make_unique<qCEntity>(&scene);
    entity->SetSceneHost(&host);
    entity->Build(list);
    // Entering does not take the view over for a simple camera: the tests call Activate themselves
    // and rely on nothing having been refreshed before that.
    entity->EnterScene();
    return entity;
}

// A component without behaviour. Its active state is all the test needs to see whether the
// looking-at-me component has started or stopped it.
class CTkLookMark : public qIEntityCpnt
{
    Q_META_CLASS(CTkLookMark, 0x7E6D0401u)
};
class CTkLookMarkSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(CTkLookMarkSettings, 0x7E6D0402u)

public:
    const qIMetaClass* GetCpntMetaClass() const override { return CTkLookMark::s_pMetaClass; }
};
Q_META_CLASS_REGISTER(CTkLookMark, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CTkLookMarkSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)

struct SBoolLog
{
    // Values are kept in the order they arrive, so a test can compare the whole sequence and
    // notice a repeated notification as well as a missing one.
    void OnArg(const qCEntityValueUnionArg& arg) { m_vValues.push_back(arg.GetValue().GetBool()); }
    std::vector<bool> m_vValues;
};
} // namespace

// 44 degrees off the view is looked at, 46 is not; the value goes out on changes only; every new
// start activates the on-looked-at component again; leaving sends false.
TEST(TkIsCameraLookingMe, AnswersWithinTheConeAndNotifiesChanges)
{
    EnsureMetaStarted();
    qCGameScene scene;
    CTkLookHost host;
    qCTkEntityCpntIsCameraLookingMeSettings settings;
    settings.m_oName.SetNameString(qCTString<qChar>("look"));
    CTkLookMarkSettings once, during;
    once.m_oName.SetNameString(qCTString<qChar>("once"));
    during.m_oName.SetNameString(qCTString<qChar>("during"));
    // The links go by name: these ids must match the names given to the two mark settings above,
    // and the marks must be built into the same entity.
    settings.m_oOnLookedAt.m_oMainId.SetNameString(qCTString<qChar>("once"));
    settings.m_oWhileLookedAt.m_oMainId.SetNameString(qCTString<qChar>("during"));
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&settings);
    list.Append(&once);
    list.Append(&during);
    auto entity = std::make_unique<qCEntity>(&scene);
    entity->SetSceneHost(&host);
    entity->Build(list);
    entity->EnterScene();
    // FindCpntByName takes the address of an id, so the hashes need named variables; the address
    // of a returned value cannot be taken.
    const u32 lookId = qCHashId("look"_qs).GetId(), onceId = qCHashId("once"_qs).GetId(),
              duringId = qCHashId("during"_qs).GetId();
    auto* look = static_cast<qCTkEntityCpntIsCameraLookingMe*>(entity->FindCpntByName(&lookId));
    qIEntityCpnt* onceCpnt = entity->FindCpntByName(&onceId);
    qIEntityCpnt* duringCpnt = entity->FindCpntByName(&duringId);
    SBoolLog log;
    // Connected before the activation, so that the first value sent is recorded too.
    look->GetValueListeners(qCTkEntityCpntIsCameraLookingMe::kLookedAtValueId)
        ->Append(qCEntityValueListener::FromMember<&SBoolLog::OnArg>(&log));
    look->Activate();
    qCCamera camera;
    camera.SetEye(qCVec3(0.0f, 0.0f, 0.0f));
    camera.SetTarget(qCVec3(0.0f, 0.0f, 1.0f));
    // Puts the entity 5 m from the eye, the given angle away from the +z view direction, and
    // evaluates once. Calling Evaluate directly keeps schedulers and the game's camera out of the
    // test.
    const auto place = [&](f32 degrees) {
        const f32 a = degrees / 57.29578f;
        entity->SetPosition(qCVec3(std::sin(a) * 5.0f, 0.0f, std::cos(a) * 5.0f), "test");
        look->Evaluate(&camera);
    };
    place(44.0f);
    EXPECT_TRUE(look->IsLookedAt());
    EXPECT_TRUE(duringCpnt->IsActive());
    // Still inside the cone, so this step must add nothing to the log.
    place(30.0f);
    place(46.0f);
    EXPECT_FALSE(look->IsLookedAt());
    EXPECT_FALSE(duringCpnt->IsActive());
    place(10.0f);
    // Four placements give three values: 44 sends true, 30 nothing, 46 false and 10 true again.
    EXPECT_EQ(log.m_vValues, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(onceCpnt->IsActive());
    // The entity is still looked at from the 10 degree placement, so the false that follows can
    // only come from the deactivation.
    look->Deactivate();
    EXPECT_EQ(log.m_vValues.back(), false);
    EXPECT_FALSE(duringCpnt->IsActive());
    // The log is declared after the entity and would be destroyed before it. Resetting here ends
    // the entity while the log its listener points to still exists.
    entity.reset();
}

namespace
{
// Filled by position as centre, both axes, then radius, so the member order has to match the
// recorder's initialisers. Spheres leave the axes at their default.
struct SCircle
{
    qCVec3 m_v3Centre, m_v3A, m_v3B;
    f32 m_fRadius;
};
class CCircleRecorder : public qCImRenderer
{
public:
    void DrawCircleAxes(const qCVec3& centre, f32 r, const qCVec3& a, const qCVec3& b, const qSImDrawParams&) override
    {
        m_vCircles.push_back({centre, a, b, r});
    }
    void DrawSphereCircles(const qCVec3& centre, f32 r, const qSImDrawParams&) override
    {
        m_vSpheres.push_back({centre, qCVec3(), qCVec3(), r});
    }
    std::vector<SCircle> m_vCircles;
    std::vector<SCircle> m_vSpheres;
};
} // namespace

// The cone's cross-section a unit in front of the eye: tan(angle) across the view direction, drawn
// only with the component's debug drawing on.
TEST(TkIsCameraLookingMe, DebugDrawingShowsTheConeAUnitAhead)
{
    EnsureMetaStarted();
    qCGameScene scene;
    CTkLookHost host;
    qCTkEntityCpntIsCameraLookingMeSettings settings;
    settings.m_oMaxAngle.m_oDefault.SetFloat(0.5f);
    auto entity = BuildEntity(scene, host, settings);
    auto* look = static_cast<qCTkEntityCpntIsCameraLookingMe*>(entity->FindCpnt(qCTkEntityCpntIsCameraLookingMe::s_pMetaClass));
    qCCamera camera;
    // The target is 10 m ahead, yet the circle is expected at z = 4, one unit from the eye: its
    // place depends on the view direction and not on the target's distance.
    camera.SetEye(qCVec3(1.0f, 2.0f, 3.0f));
    camera.SetTarget(qCVec3(1.0f, 2.0f, 13.0f));
    CCircleRecorder quiet;
    look->DebugDraw(&quiet, nullptr); // off, and no game camera in this scene
    EXPECT_TRUE(quiet.m_vCircles.empty());
    CCircleRecorder drawn;
    // Called directly, past the debug drawing switch that kept the recorder above empty.
    look->DrawCone(drawn, camera);
    ASSERT_EQ(drawn.m_vCircles.size(), 1u);
    const SCircle& c = drawn.m_vCircles[0];
    EXPECT_TRUE(c.m_v3Centre.IsNear(qCVec3(1.0f, 2.0f, 4.0f), 1e-5f));
    EXPECT_NEAR(c.m_fRadius, std::tan(0.5f), 1e-5f);
    const qCVec3 d(0.0f, 0.0f, 1.0f);
    // The axes must be square to the view and to each other, but how they are rotated about the
    // view direction is left open.
    EXPECT_NEAR(c.m_v3A.Dot(d), 0.0f, 1e-5f);
    EXPECT_NEAR(c.m_v3B.Dot(d), 0.0f, 1e-5f);
    EXPECT_NEAR(c.m_v3A.Dot(c.m_v3B), 0.0f, 1e-5f);
    EXPECT_NEAR(c.m_v3A.GetNorm(), 1.0f, 1e-5f);
    entity.reset();
}

// Each locator's sphere and, square to the view, the disc the measure counts.
TEST(TkCameraObstructionFactor, DebugDrawingShowsEachSphereAndItsDisc)
{
    EnsureMetaStarted();
    qCGameScene scene;
    CTkLookHost host;
    qCTkEntityCpntCameraObstructionFactorSettings settings;
    for (f32 x : {1.0f, -2.0f})
    {
        settings.m_aoLocators.push_back(std::make_unique<qCEntity3dLocatorSettings>());
        settings.m_aoLocators.back()->SetOwner(&settings);
        // Only x is offset. With the entity moved to z = 5 the spheres end up at (1, 0, 5) and
        // (-2, 0, 5).
        settings.m_aoLocators.back()->m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionX].m_oDefault.SetFloat(x);
    }
    auto entity = BuildEntity(scene, host, settings);
    entity->SetPosition(qCVec3(0.0f, 0.0f, 5.0f), "test");
    auto* factor = static_cast<qCTkEntityCpntCameraObstructionFactor*>(
        entity->FindCpnt(qCTkEntityCpntCameraObstructionFactor::s_pMetaClass));
    qCCamera camera;
    camera.SetEye(qCVec3(0.0f, 0.0f, 0.0f));
    camera.SetTarget(qCVec3(0.0f, 0.0f, 1.0f));
    CCircleRecorder drawn;
    factor->DrawSpheres(drawn, camera);
    ASSERT_EQ(drawn.m_vSpheres.size(), 2u);
    ASSERT_EQ(drawn.m_vCircles.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        const qCVec3 at(i == 0 ? 1.0f : -2.0f, 0.0f, 5.0f);
        EXPECT_TRUE(drawn.m_vSpheres[i].m_v3Centre.IsNear(at, 1e-5f)) << i;
        EXPECT_TRUE(drawn.m_vCircles[i].m_v3Centre.IsNear(at, 1e-5f)) << i;
        EXPECT_NEAR(drawn.m_vCircles[i].m_fRadius, drawn.m_vSpheres[i].m_fRadius, 1e-6f);
        // The view runs along z, so both disc axes must have no z part, even for spheres off to
        // the side.
        EXPECT_NEAR(std::fabs(drawn.m_vCircles[i].m_v3A.m_fZ) + std::fabs(drawn.m_vCircles[i].m_v3B.m_fZ), 0.0f, 1e-5f);
    }
    entity.reset();
}

namespace
{
class CObstructionGame : public qIGame
{
public:
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
};
} // namespace

// The measure takes the camera the main view draws with (the free camera while it has the view)
// and the main view's own size: a unit sphere 2.5 m in front of a 90 degree camera shows 100
// pixels of radius on a 1000 x 500 view (216 on 1920 x 1080 would give 0.929314).
TEST(TkCameraObstructionFactor, MeasuresWithTheMainViewsCameraAndSize)
{
    EnsureMetaStarted();
    CObstructionGame game;
    qCRenderPipeline pipeline;
    qCRenderView view;
    view.m_oViewport.m_uWidth = 1000;
    view.m_oViewport.m_uHeight = 500;
    pipeline.Setup(&view);
    // The main view pipeline is global and the one set here is a local. The previous one is put
    // back at the end so that no pointer to the local remains.
    qCRenderPipeline* previous = GetMainViewPipeline();
    SetMainViewPipeline(&pipeline);
    qCGameScene scene;
    CTkLookHost host;
    qCTkEntityCpntCameraObstructionFactorSettings settings;
    settings.m_aoLocators.push_back(std::make_unique<qCEntity3dLocatorSettings>());
    settings.m_aoLocators.back()->SetOwner(&settings);
    auto entity = BuildEntity(scene, host, settings);
    auto* factor = static_cast<Obstruction*>(entity->FindCpnt(Obstruction::s_pMetaClass));
    factor->Activate();
    qCCamera facing;
    facing.SetEye(qCVec3(0.0f, 0.0f, 2.5f));
    facing.SetTarget(qCVec3(0.0f, 0.0f, 0.0f));
    facing.SetFov(90.0f);
    // Same eye, opposite direction: the sphere lies behind this camera and the factor is 1.
    qCCamera away = facing;
    away.SetTarget(qCVec3(0.0f, 0.0f, 5.0f));
    const struct
    {
        bool m_bFreeCamera;
        const qCCamera *m_pGame, *m_pFree;
        // On this view the disc covers 31416 of 500000 pixels, which leaves 0.937168. The facing
        // and away cameras swap places between the last two cases, so reading the wrong one would
        // give the other value.
        f32 m_fFactor;
    } cases[] = {{false, &facing, &away, 0.937168f}, {true, &facing, &away, 1.0f}, {true, &away, &facing, 0.937168f}};
    for (const auto& c : cases)
    {
        game.GetGameCamera() = *c.m_pGame;
        game.GetFreeCamera() = *c.m_pFree;
        game.SetFreeCamera(c.m_bFreeCamera, false, false);
        factor->PostUpdate(qSTime());
        EXPECT_NEAR(factor->GetFactor(), c.m_fFactor, 1e-5f) << c.m_bFreeCamera;
    }
    factor->Deactivate();
    entity.reset();
    SetMainViewPipeline(previous);
}

namespace
{
// The hook is a plain function without a context argument, so its count has to be global; the test
// sets it to 0 before use.
u32 g_uShadowRefreshes = 0;
void CountShadowRefresh(qIEntityCpntShadowController*)
{
    // The controller must not be touched: the test's list holds a null one.
    ++g_uShadowRefreshes;
}
} // namespace

// Taking the view over, the simple camera has every shadow controller of the scene draw its
// cascades again together.
TEST(TkSimpleCamera, ActivationRefreshesTheScenesShadowCascades)
{
    EnsureMetaStarted();
    qCGameScene scene;
    auto* shadows = scene.CreateContext<qCEntityRenderSceneContext>();
    ASSERT_NE(shadows, nullptr);
    shadows->m_vpShadowControllers.Append(nullptr); // one controller; the hook counts its refresh
    qCEntityRenderSceneContext::SetRefreshShadowsFn(&CountShadowRefresh);
    g_uShadowRefreshes = 0;
    CTkLookHost host;
    qCTkEntityCpntSimpleCameraSettings settings;
    auto entity = BuildEntity(scene, host, settings);
    auto* camera = static_cast<qCTkEntityCpntSimpleCamera*>(entity->FindCpnt(qCTkEntityCpntSimpleCamera::s_pMetaClass));
    EXPECT_EQ(g_uShadowRefreshes, 0u);
    camera->Activate();
    EXPECT_EQ(g_uShadowRefreshes, 1u);
    qSTime time;
    time.m_fElapsed = 0.1f;
    host.m_aoSchedulers[EntityPhase_PostUpdate].Update(time);
    EXPECT_EQ(g_uShadowRefreshes, 1u); // only on taking over
    camera->Deactivate();
    entity.reset();
    // The hook is static and would otherwise stay set for later tests.
    qCEntityRenderSceneContext::SetRefreshShadowsFn(nullptr);
    shadows->m_vpShadowControllers.Clear();
}

// The simple camera's modifier joins the camera context's root at full weight while active.
TEST(TkSimpleCamera, ItsModifierJoinsTheContextWhileActive)
{
    EnsureMetaStarted();
    qCGameScene scene;
    auto* context = scene.CreateContext<qCCameraSceneContext>();
    ASSERT_NE(context, nullptr);
    CTkLookHost host;
    qCTkEntityCpntSimpleCameraSettings settings;
    auto entity = BuildEntity(scene, host, settings);
    auto* camera = static_cast<qCTkEntityCpntSimpleCamera*>(entity->FindCpnt(qCTkEntityCpntSimpleCamera::s_pMetaClass));
    camera->Activate();
    // HasChild is given an address, so this checks for the component's own modifier and not for an
    // equal one.
    EXPECT_TRUE(context->GetRootModifier().HasChild(&camera->GetModifier()));
    EXPECT_EQ(camera->GetModifier().m_fWeight, 1.0f);
    camera->Deactivate();
    EXPECT_FALSE(context->GetRootModifier().HasChild(&camera->GetModifier()));
    entity.reset();
}

namespace
{
void CountSceneViewCall(u32* count, qISceneViewCamera*)
{
    ++*count;
}
} // namespace

// The settings lend the editor's scene views a camera named after them, not usable while eye or
// target is unresolved; unloading them tells the views looking through them.
TEST(TkSimpleCamera, TheSettingsAreASceneViewCamera)
{
    EnsureMetaStarted();
    qCTkEntityCpntSimpleCameraSettings settings;
    qSSceneViewCameraRecord record;
    settings.GetSceneViewCamera(record);
    // The settings were given no name, so the record's name is built from the class label, with
    // "Cpnt " in front.
    EXPECT_EQ(record.m_sName, qCTString<qChar>("Cpnt Tiklins Simple Camera"));
    EXPECT_FALSE(record.m_bValid);
    u32 calls = 0;
    settings.m_oSceneViewListeners.ConnectFunction<&CountSceneViewCall>(&calls);
    settings.LoadResources(nullptr);
    EXPECT_EQ(calls, 0u);
    settings.UnloadResources();
    EXPECT_EQ(calls, 1u);
}

TEST(TkSimpleCamera, TheFieldOfViewIsTheGamesDefaultInDegrees)
{
    EnsureMetaStarted();
    // Noted before the section is added, since only a section this test created may be removed
    // again at the end.
    const bool own = !qGlApplicationSettings.HasSection(qCGameApplicationSettingsSection::kTypeId);
    auto* section = static_cast<qCGameApplicationSettingsSection*>(
        qGlApplicationSettings.AddDefaultSection(qCGameApplicationSettingsSection::kTypeId, nullptr));
    ASSERT_NE(section, nullptr);
    const f32 kept = section->m_fDefaultCameraFov;
    section->m_fDefaultCameraFov = 0.5f;
    // Fresh settings are constructed for each check because the default is read at construction.
    // The section holds radians: 0.5 becomes about 28.65 degrees.
    EXPECT_FLOAT_EQ(qCTkEntityCpntSimpleCameraSettings().m_fFov, 0.5f * 57.29578f);
    section->m_fDefaultCameraFov = 1.2217305f;
    EXPECT_NEAR(qCTkEntityCpntSimpleCameraSettings().m_fFov, 70.0f, 1e-4f);
    section->m_fDefaultCameraFov = kept;
    if (own)
    {
        u32 index = 0;
        ASSERT_TRUE(qGlApplicationSettings.m_vuSectionIds.IndexOf(qCGameApplicationSettingsSection::kTypeId, index));
        // Ids and sections are parallel arrays, so the same index leaves both. The instance is
        // deleted last, when the global settings no longer refer to it.
        qGlApplicationSettings.m_vuSectionIds.RemoveAt(index);
        qGlApplicationSettings.m_vpSections.RemoveAt(index);
        qCGameApplicationSettingsSection::GetStaticMetaClass()->DeleteInstance(section);
    }
}

TEST(TkCameraComponentsRegistration, SettingsNamesVersionsAndCategories)
{
    EnsureMetaStarted();
    struct Row
    {
        const qIMetaClass* meta;
        const char* label;
        u16 minor;
        const char* category;
        const char* icon;
    } const rows[] = {
        {qCTkEntityCpntSimpleCameraSettings::GetStaticMetaClass(), "Tiklins Simple Camera", 0, "Tiklins", ""},
        {qCTkEntityCpntIsCameraLookingMeSettings::GetStaticMetaClass(), "Tiklins Is Camera Look at me", 0, "Quest",
         "Editor\\Icon\\icon_question_32.png"},
    };
    for (const Row& row : rows)
    {
        ASSERT_NE(row.meta, nullptr);
        EXPECT_STREQ(row.meta->GetLabel().CStr(), row.label);
        EXPECT_EQ(row.meta->GetVersion().m_u16Major, 1);
        EXPECT_EQ(row.meta->GetVersion().m_u16Minor, row.minor);
        const qCMetaClassCategory* category = FindCategory(row.meta);
        ASSERT_NE(category, nullptr) << row.label;
        EXPECT_STREQ(category->GetName().CStr(), row.category);
        // EXPECT_STREQ treats a null pointer and an empty string as different, so a missing icon
        // path is turned into an empty one first.
        EXPECT_STREQ(category->GetIconPath().CStr() ? category->GetIconPath().CStr() : "", row.icon);
    }
}
