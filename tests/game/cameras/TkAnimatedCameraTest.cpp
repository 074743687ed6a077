// The animated camera settings' defaults and stored versions, and the registrations by type id of
// them and of the render-to-texture classes; the component taking the view of its point-animation
// blocs into its modifiers, their blends in and out, the near and far override and their removal.
#include "game/cameras/TkAnimatedCamera.h"

#include "app/SettingsTestSupport.h"
#include "cameras/CameraSceneContext.h"
#include "cinematics/CamAnimPointsCineBloc.h"
#include "entity/Entity.h"
#include "entity/EntityRenderSceneContext.h"
#include "entity/EntitySceneHost.h"
#include "game_framework/GameScene.h"
#include "render/Camera.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "ui/entity_ui/EntityCpntRenderUiToTexture.h"

#include <gtest/gtest.h>

#include <cfloat>

#include <memory>
#include <string>

namespace
{
// A table walks four type ids through the registry, then one settings object is made through its
// meta class to read the defaults a freshly created object carries.
TEST(TkAnimatedCameraTest, ClassesRegisterByTypeIdUnderTheirBasesWithTheirLabels)
{
    EnsureMetaStarted();
    struct SCase
    {
        u32 m_uTypeId;
        const char* m_pName;
        const char* m_pBase;
        // Null for the two component classes, whose label is then not compared.
        const char* m_pLabel;
    };
    for (const SCase& c : {SCase{0x144C29D7u, "qCTkEntityCpntAnimatedCameraSettings", "qCEntityCpntCinematicSettings",
                                 "Tiklins Animated Camera"},
                           SCase{0x144C29D1u, "qCTkEntityCpntAnimatedCamera", "qCEntityCpntCinematic", nullptr},
                           SCase{0x1446D99Au, "qCEntityCpntRenderUiToTextureSettings", "qIEntityCpntSettings",
                                 "Render Ui To Texture"},
                           SCase{0x1446D99Bu, "qCEntityCpntRenderUiToTexture", "qIEntityCpnt", nullptr}})
    {
        const qIMetaClass* meta = FindMetaClassById(c.m_uTypeId, false);
        // An assertion rather than an expectation, because the lines below dereference the result;
        // the base class gets the same guard.
        ASSERT_NE(meta, nullptr) << c.m_pName;
        EXPECT_EQ(Str(meta->GetName()), c.m_pName);
        ASSERT_NE(meta->GetBaseClass(), nullptr) << c.m_pName;
        EXPECT_EQ(Str(meta->GetBaseClass()->GetName()), c.m_pBase);
        if (c.m_pLabel)
        {
            EXPECT_EQ(Str(static_cast<const qCMetaClass*>(meta)->GetLabel()), c.m_pLabel);
        }
    }
    std::unique_ptr<qCTkEntityCpntAnimatedCameraSettings> made(static_cast<qCTkEntityCpntAnimatedCameraSettings*>(
        qCTkEntityCpntAnimatedCameraSettings::GetStaticMetaClass()->CreateInstance()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetBlendInTime(), 0.0f);
    EXPECT_EQ(made->GetBlendOutTime(), 0.0f);
    EXPECT_FALSE(made->IsNearFarOverridden());
    EXPECT_EQ(made->GetNearFar().m_fX, 0.3f);
    EXPECT_EQ(made->GetNearFar().m_fY, 100.0f);
    // The settings name the component class that goes with them, which ties the first two table
    // rows together.
    EXPECT_EQ(made->GetCpntMetaClass(), qCTkEntityCpntAnimatedCamera::GetStaticMetaClass());
}

// The object is saved once in its current form, and older records are made from that text by
// changing the minor digit and shortening the tail.
TEST(TkAnimatedCameraTest, SettingsReadTheirFieldsFromTheVersionsThatBroughtThem)
{
    EnsureMetaStarted();
    qCTkEntityCpntAnimatedCameraSettings settings;
    // Each value set here differs from its default (0, 0, false, 0.3 and 100), so a field that was
    // read can be told from one left alone.
    settings.m_fBlendInTime = 0.25f;
    settings.m_fBlendOutTime = 0.75f;
    settings.m_bOverrideNearFar = true;
    settings.m_vNearFar = qCVec2(1.0f, 50.0f);
    const std::string saved = SaveToText(settings);
    // The five values in stored order: blend in, blend out, the override flag, near, far, then the
    // brace that closes the record.
    const std::string tail = "f|=0.25\nf|=0.75\nb|=1\nf|=1\nf|=50\n}";
    ASSERT_NE(saved.find(tail), std::string::npos) << saved;
    // 340535767 is 0x144C29D7 in decimal, the type id checked in the test above. The string stops
    // right before the minor digit, so its end is the index of that digit.
    const std::string record = "qCTkEntityCpntAnimatedCameraSettings[340535767](1.";
    ASSERT_NE(saved.find(record + "2)"), std::string::npos) << saved;
    struct SCase
    {
        char m_cMinor;
        const char* m_pTail;
        f32 m_fBlendOut;
        bool m_bOverride;
        f32 m_fFar;
    };
    // With minor 0 the tail is the brace alone and all three checks expect defaults; minor 1 adds
    // the two blend times, so far stays 100; minor 2 adds the flag and the pair, so far becomes
    // 50.
    for (const SCase& c : {SCase{'0', "}", 0.0f, false, 100.0f}, SCase{'1', "f|=0.25\nf|=0.75\n}", 0.75f, false, 100.0f},
                           SCase{'2', "f|=0.25\nf|=0.75\nb|=1\nf|=1\nf|=50\n}", 0.75f, true, 50.0f}})
    {
        std::string text = saved;
        // One character replaces another, so the length is unchanged and the tail is still found
        // whole by the next line.
        text[text.find(record) + record.size()] = c.m_cMinor;
        text.replace(text.find(tail), tail.size(), c.m_pTail);
        // A new object for each case: a field absent from the text must show its default, not a
        // value read in the case before.
        qCTkEntityCpntAnimatedCameraSettings back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_EQ(back.GetBlendOutTime(), c.m_fBlendOut) << c.m_cMinor;
        EXPECT_EQ(back.IsNearFarOverridden(), c.m_bOverride) << c.m_cMinor;
        EXPECT_EQ(back.GetNearFar().m_fY, c.m_fFar) << c.m_cMinor;
    }
}
} // namespace

namespace
{
// A minimal host with one scheduler per entity phase. Scene time stays at 0 and deferred calls are
// dropped, so what these tests see advances through the schedulers they update themselves.
class CTkAnimCamHost : public qIEntitySceneHost
{
public:
    // The pointer leads into the host's own array, so the host has to outlive an entity that uses
    // it.
    qCScheduler* GetPhaseScheduler(EEntityPhase phase) override { return &m_aoSchedulers[phase]; }
    f32 GetSceneTime() const override { return 0.0f; }
    void QueueDeferredCall(const DeferredCall&) override {}
    void RemoveDeferredCalls(const void*) override {}
    void OnEntitySpawnStateChanged(qCEntity*, bool) override {}
    qCScheduler m_aoSchedulers[EntityPhase_Count];
};

// A global, since the hook is a plain function pointer and cannot carry a fixture with it; SetUp
// sets it back to 0 for each test.
u32 g_uAnimCamShadowRefreshes = 0;
// The controller must not be dereferenced here: the fixture's one entry is a null pointer.
void CountAnimCamShadowRefresh(qIEntityCpntShadowController*)
{
    ++g_uAnimCamShadowRefreshes;
}

// A 4 s cinematic of static point blocs (eye, target, fov) over [0, 2], in a scene with a camera
// context and one shadow controller whose refreshes are counted.
class TkAnimatedCameraCpntTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pContext = m_oScene.CreateContext<qCCameraSceneContext>();
        m_pShadows = m_oScene.CreateContext<qCEntityRenderSceneContext>();
        // One null entry is enough to get one hook call per refresh, which makes the counter equal
        // to the number of refreshing frames.
        m_pShadows->m_vpShadowControllers.Append(nullptr);
        qCEntityRenderSceneContext::SetRefreshShadowsFn(&CountAnimCamShadowRefresh);
        g_uAnimCamShadowRefreshes = 0;
        m_oSettings.m_oCinematic.SetDuration(4.0f);
        // This is the game's own view. Its fov of 70 differs from the 40, 50 and 60 of the shots,
        // so the fov alone tells which view a frame shows.
        m_oView.SetEye(qCVec3(0.0f, 10.0f, 0.0f));
        m_oView.SetTarget(qCVec3(0.0f, 0.0f, -10.0f));
        m_oView.SetFov(70.0f);
        m_pContext->SetOutputCamera(&m_oView);
    }
    void TearDown() override
    {
        // The entity goes first, while the hook, the contexts and the host are still there for
        // whatever its component does on the way out.
        m_pEntity.reset();
        qCEntityRenderSceneContext::SetRefreshShadowsFn(nullptr);
        m_pShadows->m_vpShadowControllers.Clear();
    }
    // Equal start and end fov keep the fov constant over the bloc. Two calls give two blocs over
    // the same 2 s, which therefore run together. The tests add their shots before Build hands the
    // settings to the entity.
    void AddShot(const qCVec3& eye, const qCVec3& target, f32 fov)
    {
        auto* bloc = new qCCamAnimPointsCineBloc;
        bloc->m_eShot = qSCamAnimShot::Static;
        bloc->m_v3StartEye = eye;
        bloc->m_v3StartTarget = target;
        bloc->m_fStartFov = bloc->m_fEndFov = fov;
        bloc->SetDuration(2.0f);
        m_oSettings.m_oCinematic.AddBloc(bloc);
    }
    // The list holds the address of the fixture's settings, so the tests fill them in beforehand.
    // The returned component belongs to the entity and dangles once m_pEntity is reset.
    qCTkEntityCpntAnimatedCamera* Build()
    {
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
        return static_cast<qCTkEntityCpntAnimatedCamera*>(
            m_pEntity->FindCpnt(qCTkEntityCpntAnimatedCamera::s_pMetaClass));
    }
    // One frame: the entity post-update, then the context's modifiers over a fresh camera.
    qCCamera Frame(f32 dt)
    {
        qSTime time;
        time.m_fElapsed = dt;
        // The component updates before the modifiers are applied, so the camera returned shows the
        // weights and the view of this same frame, not of the one before.
        m_oHost.m_aoSchedulers[EntityPhase_PostUpdate].Update(time);
        // Starting from a copy keeps frames independent: a modifier's effect never accumulates in
        // m_oView. The near of 0.5 and far of 1000 are the base that an override blends from.
        qCCamera camera = m_oView;
        camera.m_fNear = 0.5f;
        camera.m_fFar = 1000.0f;
        m_pContext->GetRootModifier().Update(time, camera, 1.0f);
        return camera;
    }
    bool Holds(const qCCameraModifier& modifier)
    {
        return m_pContext->GetRootModifier().HasChild(&modifier);
    }
    // Index follows the order of the AddShot calls. The cast is unchecked and holds because
    // AddShot adds no other bloc type. The bloc comes from the component's cinematic, where the
    // component changes its flags.
    qCCamAnimPointsCineBloc* Bloc(qCTkEntityCpntAnimatedCamera* camera, u32 index)
    {
        return static_cast<qCCamAnimPointsCineBloc*>(camera->GetCinematic().m_vpBlocs[index]);
    }

    qCGameScene m_oScene;
    qCCameraSceneContext* m_pContext = nullptr;
    qCEntityRenderSceneContext* m_pShadows = nullptr;
    qCCamera m_oView;
    CTkAnimCamHost m_oHost;
    qCTkEntityCpntAnimatedCameraSettings m_oSettings;
    // Declared last and so destroyed first, before the scene, host and settings it was built with.
    std::unique_ptr<qCEntity> m_pEntity;
};

// Without blends: the view is the running bloc's from the first frame, the bloc no longer hooks
// its own modifier, every frame refreshes the shadow cascades; near and far are left alone; the
// deactivation frame gives the game's view back.
TEST_F(TkAnimatedCameraCpntTest, TakesTheRunningBlocsViewAndGivesItBackAtOnce)
{
    AddShot(qCVec3(1.0f, 2.0f, 3.0f), qCVec3(4.0f, 5.0f, 6.0f), 50.0f);
    qCTkEntityCpntAnimatedCamera* camera = Build();
    ASSERT_NE(camera, nullptr);
    // The blend-in time is 0 here, so the weight is already 1 when Activate returns, before any
    // frame has run.
    camera->Activate();
    EXPECT_TRUE(Holds(camera->GetPositionModifier()));
    EXPECT_EQ(camera->GetPositionModifier().m_fWeight, 1.0f);
    EXPECT_FALSE(Holds(camera->GetNearFarModifier())) << "no override";
    EXPECT_TRUE(camera->GetPositionModifier().m_v3Eye.IsNear(m_oView.m_v3Eye, 1e-6f)) << "the view held until a bloc runs";

    qCCamera seen = Frame(0.1f);
    EXPECT_TRUE(seen.m_v3Eye.IsNear(qCVec3(1.0f, 2.0f, 3.0f), 1e-5f));
    EXPECT_TRUE(seen.m_v3Target.IsNear(qCVec3(4.0f, 5.0f, 6.0f), 1e-5f));
    EXPECT_FLOAT_EQ(seen.m_fFov, 50.0f);
    EXPECT_EQ(seen.m_fNear, 0.5f);
    EXPECT_EQ(seen.m_fFar, 1000.0f);
    qCCamAnimPointsCineBloc* bloc = Bloc(camera, 0);
    // With both flags off the bloc no longer applies its view itself; the component's position
    // modifier is what brings it to the camera.
    EXPECT_FALSE(bloc->m_bApplyThroughModifier);
    EXPECT_FALSE(bloc->m_bApplyToGameCamera);
    EXPECT_FALSE(Holds(bloc->m_oPositionModifier)) << "the bloc's own modifier is taken out";
    EXPECT_EQ(g_uAnimCamShadowRefreshes, 1u);
    Frame(0.1f);
    EXPECT_EQ(g_uAnimCamShadowRefreshes, 2u);

    // A blend-out time of 0 takes the weight to 0 within the call; the modifier's removal is
    // checked after the next frame.
    camera->Deactivate();
    EXPECT_EQ(camera->GetPositionModifier().m_fWeight, 0.0f);
    seen = Frame(0.1f);
    EXPECT_TRUE(seen.m_v3Eye.IsNear(m_oView.m_v3Eye, 1e-6f));
    EXPECT_FALSE(Holds(camera->GetPositionModifier())) << "dropped once off";
}

// Blend in over 1 s, out over 2 s keeping the fraction reached; the near and far override follows
// the same blends; two blocs running together: the later one in the list gives the view.
TEST_F(TkAnimatedCameraCpntTest, BlendsInAndOutAndTheLaterBlocWins)
{
    AddShot(qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f), 40.0f);
    AddShot(qCVec3(0.0f, 0.0f, 8.0f), qCVec3(0.0f, 0.0f, 0.0f), 60.0f);
    m_oSettings.m_fBlendInTime = 1.0f;
    m_oSettings.m_fBlendOutTime = 2.0f;
    m_oSettings.m_bOverrideNearFar = true;
    m_oSettings.m_vNearFar = qCVec2(2.0f, 300.0f);
    qCTkEntityCpntAnimatedCamera* camera = Build();
    camera->Activate();
    ASSERT_TRUE(Holds(camera->GetNearFarModifier()));
    // Two frames of 0.25 s reach 0.5 of the 1 s blend, and the ease gives 0.5 * (1 - cos(pi / 2))
    // = 0.5.
    Frame(0.25f);
    qCCamera seen = Frame(0.25f);
    EXPECT_NEAR(camera->GetPositionModifier().m_fWeight, 0.5f, 1e-5f) << "ease in-out halfway";
    EXPECT_TRUE(camera->GetPositionModifier().m_v3Eye.IsNear(qCVec3(0.0f, 0.0f, 8.0f), 1e-5f));
    // At weight 0.5 the fov goes from 70 halfway to the second shot's 60, giving 65; the first
    // shot's 40 would give 55. Near is 0.5 + 0.5 * (2 - 0.5) = 1.25 and far is 1000 + 0.5 * (300 -
    // 1000) = 650.
    EXPECT_NEAR(seen.m_fFov, 65.0f, 1e-4f);
    EXPECT_NEAR(seen.m_fNear, 1.25f, 1e-5f);
    EXPECT_NEAR(seen.m_fFar, 650.0f, 1e-3f);

    camera->Deactivate();
    // The fade out takes the blend-out time scaled by the fraction reached, 2 * 0.5 = 1 s, so a
    // half-finished blend in does not need the full 2 s to leave.
    EXPECT_NEAR(camera->GetPositionModifier().m_fFadeTime, 1.0f, 1e-5f) << "halfway of 2 s";
    Frame(0.5f);
    // After 0.5 s of that 1 s the fraction has gone from 0.5 to 0.25. The curve is applied to the
    // fraction, so the weight is about 0.146 and not 0.25.
    EXPECT_NEAR(camera->GetPositionModifier().m_fWeight, 0.5f * (1.0f - std::cos(0.25f * 3.14159265f)), 1e-5f);
    // One more second against the 0.5 s still to fade, which leaves frames to spare for the
    // modifiers to be dropped.
    for (int i = 0; i < 4; ++i)
        Frame(0.25f);
    EXPECT_FALSE(Holds(camera->GetPositionModifier()));
    EXPECT_FALSE(Holds(camera->GetNearFarModifier()));
}

// Bound, both modifiers take mode 4 and the near/far one three limits at the largest float; once
// active the cinematic has no end of its own: past its authored 4 s the camera still holds the view.
TEST_F(TkAnimatedCameraCpntTest, BindingSetsTheLimitsAndTheCinematicNeverEndsItself)
{
    AddShot(qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f), 40.0f);
    qCTkEntityCpntAnimatedCamera* camera = Build();
    // Checked before Activate, and without the near and far override: binding alone sets up both
    // modifiers.
    EXPECT_EQ(camera->GetPositionModifier().m_eFadeCurve, 4u);
    EXPECT_EQ(camera->GetNearFarModifier().m_eFadeCurve, 4u);
    for (f32 limit : camera->GetNearFarModifier().m_afLimits)
        EXPECT_EQ(limit, FLT_MAX);
    camera->Activate();
    // The component's cinematic had 4 s from SetUp; activation replaces that with the largest
    // float.
    EXPECT_EQ(camera->GetCinematic().GetDuration(), FLT_MAX);
    // 50 frames of 0.1 s make 5 s, past the 4 s duration and also past the bloc's end at 2 s, so
    // the view is held with no bloc running.
    for (int i = 0; i < 50; ++i)
        Frame(0.1f);
    EXPECT_TRUE(camera->IsActive());
    EXPECT_TRUE(Holds(camera->GetPositionModifier()));
}

// The cutscenes' release and the unbinding take both modifiers out, reset; a released camera
// activated again hangs them back.
TEST_F(TkAnimatedCameraCpntTest, RemovingTheModifiersResetsThem)
{
    AddShot(qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f), 40.0f);
    // The override is on so that both modifiers are hung and the removal has two to take out.
    m_oSettings.m_bOverrideNearFar = true;
    qCTkEntityCpntAnimatedCamera* camera = Build();
    camera->Activate();
    Frame(0.1f);
    camera->RemoveCameraModifiers();
    // The casts give both list elements one pointer type, without which the braced list could not
    // be deduced for the loop.
    for (const qCCameraModifier* modifier :
         {static_cast<const qCCameraModifier*>(&camera->GetPositionModifier()),
          static_cast<const qCCameraModifier*>(&camera->GetNearFarModifier())})
    {
        EXPECT_FALSE(Holds(*modifier));
        EXPECT_EQ(modifier->m_fWeight, 0.0f);
        EXPECT_FALSE(modifier->m_bActive);
    }
    camera->Deactivate();
    camera->Activate();
    EXPECT_TRUE(Holds(camera->GetPositionModifier()));
    // The weight of 0 left by the removal does not survive: with no blend-in time, activation
    // brings it straight back to 1.
    EXPECT_EQ(camera->GetPositionModifier().m_fWeight, 1.0f);
    // The camera is still active here, so destroying its entity has to take the modifiers out
    // itself. The pointer camera is dead afterwards, which is why the context's list is examined
    // instead.
    m_pEntity.reset();
    EXPECT_TRUE(m_pContext->GetRootModifier().m_vpChildren.IsEmpty()) << "nothing left behind";
}
} // namespace
