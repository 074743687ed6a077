/*
 * Checks four cinematic blocs that act on other objects of a level: one drives another cinematic's
 * time, one forces a light's camera flag, one puts a shadow mask on a spot light and one attaches
 * an object to a bone. The fixture gives the cinematic a scene and a level, so that paths such as
 * "level:lamp" can be resolved. A test adds named objects and a bloc, sets the bloc's path,
 * activates the cinematic, then calls the bloc's start, update and stop itself. Activation has to
 * come before the start because it resolves the pointers, and deactivation drops them again.
 */
#include "cinematics/AttachCineBlocs.h"

#include "cameras/SpotLightShadowMaskGo.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/GoCptLight.h"

#include "game_framework/Cinematic.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/PosRotGo.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
class AttachCineBlocs : public ::testing::Test
{
protected:
    // Runs once for the suite, before the first fixture is built.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_pRecord = m_oScene.GetLevelSet().CreateEmptyLevel();
        m_oCinematic.m_pScene = &m_oScene;
        m_oCinematic.m_pLevel = &m_pRecord->m_oLevel;
    }
    // The light test also calls this by hand in its loop, so it must stay harmless when run again
    // with no blocs left.
    void TearDown() override
    {
        m_oCinematic.Deactivate();
        m_oCinematic.ClearBlocs();
    }
    // The name is set before the object joins the level, since the blocs' paths look it up by that
    // name. The fixture keeps no list of these objects; they stay with the level unless a test
    // removes them.
    template <class T>
    T* AddGo(const char* name)
    {
        auto* object = new T;
        object->SetName(qCTStringRef<qChar>(name));
        m_pRecord->m_oLevel.AddGameObject(object);
        return object;
    }
    // The bloc belongs to the cinematic from here on and goes away in TearDown.
    template <class T>
    T* AddBloc()
    {
        auto* bloc = new T;
        m_oCinematic.AddBloc(bloc);
        return bloc;
    }

    // Declared before the cinematic, which points at it, so the cinematic is destroyed first.
    qCGameScene m_oScene;
    qCLevelRecord* m_pRecord = nullptr;
    qCCinematic m_oCinematic;
};

TEST(CineControllerTime, StretchesLoopsOrClampsTheDrivenTimeline)
{
    struct SCase
    {
        bool m_bStretch, m_bLoop;
        f32 m_fDuration, m_fLength, m_fTime, m_fTarget;
    };
    // Stretching maps the bloc's span onto the whole length: 1 of 2 s gives 5 of 10 s. At 3 s it
    // would give 15 and is held at 10, even with looping set. Unstretched, 5 s on a length of 3 is
    // held at 3, or wraps to 2 when looping. A negative time gives 0, and so does a length of 0,
    // where wrapping would have nothing to divide by.
    for (const SCase& c : {SCase{true, false, 2.0f, 10.0f, 1.0f, 5.0f}, SCase{true, false, 2.0f, 10.0f, 2.0f, 10.0f},
                           SCase{true, true, 2.0f, 10.0f, 3.0f, 10.0f}, SCase{false, false, 5.0f, 3.0f, 5.0f, 3.0f},
                           SCase{false, true, 5.0f, 3.0f, 5.0f, 2.0f}, SCase{false, false, 5.0f, 3.0f, -1.0f, 0.0f},
                           SCase{false, true, 5.0f, 0.0f, 2.0f, 0.0f}})
    {
        qCCineControlerCineBloc bloc;
        bloc.m_bStretch = c.m_bStretch;
        bloc.m_bLoop = c.m_bLoop;
        bloc.SetDuration(c.m_fDuration);
        EXPECT_FLOAT_EQ(bloc.GetTargetTime(c.m_fTime, c.m_fLength), c.m_fTarget)
            << c.m_bStretch << c.m_bLoop << " " << c.m_fLength << " at " << c.m_fTime;
    }
}

TEST_F(AttachCineBlocs, TheControllerMovesTheDrivenCinematicAndStopsItWithTheBloc)
{
    auto* driven = AddGo<qCCinematicGo>("driven");
    driven->GetCinematic().SetDuration(10.0f);
    // Already playing before the bloc starts, so the last check shows that OnStop also ends
    // playback the bloc did not begin.
    driven->GetComponent().GetPlayer().Play(false, 0.0f, false);
    auto* bloc = AddBloc<qCCineControlerCineBloc>();
    bloc->m_pCineGo.SetPath("level:driven"_qs);
    bloc->m_bStretch = true;
    bloc->SetDuration(2.0f);
    qCTString<qChar> label;
    bloc->GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "level:driven");
    m_oCinematic.Activate();
    bloc->OnStart({});
    bloc->OnUpdate({0.0f, 1.0f});
    // One second into a 2 s bloc is half of the 10 s length.
    EXPECT_FLOAT_EQ(driven->GetComponent().GetPlayer().m_fCurTime, 5.0f);
    bloc->OnStop({});
    EXPECT_FALSE(driven->GetComponent().GetPlayer().m_bIsPlaying);
}

TEST_F(AttachCineBlocs, TheLightIsForcedForTheSpanUnlessLeftAloneOrLocked)
{
    struct SCase
    {
        u32 m_uEnable;
        bool m_bLocked, m_bBefore, m_bDuring;
    };
    // The rows are the wanted state, the lock, the flag before and the flag during. True and False
    // start from the opposite flag so that the change is visible. Default and a locked light keep
    // what they had.
    for (const SCase& c : {SCase{qCTriBool::True, false, false, true}, SCase{qCTriBool::False, false, true, false},
                           SCase{qCTriBool::Default, false, false, false}, SCase{qCTriBool::True, true, false, false}})
    {
        auto* light = AddGo<qCOmniLightGo>("lamp");
        light->SetCameraEnabled(c.m_bBefore);
        light->m_bCameraLock = c.m_bLocked;
        auto* bloc = AddBloc<qCCameraActiveLightCineBloc>();
        bloc->m_pLight.SetPath("level:lamp"_qs);
        bloc->m_bEnable = qCTriBool(c.m_uEnable);
        m_oCinematic.Activate();
        bloc->OnStart({});
        EXPECT_EQ(light->IsCameraEnabled(), c.m_bDuring) << c.m_uEnable << c.m_bLocked;
        bloc->OnStop({});
        // The flag does not go back to its earlier state: a light that was on and forced off is
        // still off after the stop.
        EXPECT_EQ(light->IsCameraEnabled(), c.m_bDuring) << "forced again at the stop";
        // The bloc points at this light, so it is cleared before the light is deleted. The light
        // itself has to go because the next pass adds another one under the same name.
        TearDown();
        m_pRecord->m_oLevel.RemoveGameObject(light);
        // Removing the object from the level does not destroy it; the caller then has to delete
        // it.
        delete light;
    }
}

TEST_F(AttachCineBlocs, TheShadowMaskIsOnTheLightForTheSpanUnlessItSitsAtTheLight)
{
    EXPECT_EQ(qCSpotLightShadowMaskCineBloc::GetStaticMetaClass()->GetLabel(), "Activate light shadow mask"_qs);
    EXPECT_EQ(qCSpotLightShadowMaskCineBloc::GetStaticMetaClass()->GetTypeId(), 0x07FB0039u);
    auto* light = AddGo<qCSpotLightGo>("lamp");
    light->SetPosition(qCVec3(0.0f, 0.0f, 0.0f));
    auto* mask = AddGo<qCSpotLightShadowMaskGo>("mask");
    mask->m_oLight.SetTargetObject(*light);
    ASSERT_EQ(mask->m_oLight.Get(), light);
    auto* bloc = AddBloc<qCSpotLightShadowMaskCineBloc>();
    bloc->m_pShadowMask.SetPath("level:mask"_qs);
    qCTString<qChar> label;
    bloc->GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "level:mask");
    ASSERT_NE(light->GetLightComponent(), nullptr);
    // Counts afresh at each call, so the same expression serves before and after the stop.
    auto masks = [&] { return light->GetLightComponent()->GetShadowMasks().GetCount(); };
    // The cut-off lies between 0.05 and 0.15: at 0.15 the mask is still registered, at 0.05 it is
    // not. The mask and the bloc become active in either case.
    for (const auto& [distance, registered] : {std::pair{10.0f, 1u}, std::pair{0.15f, 1u}, std::pair{0.05f, 0u}})
    {
        SCOPED_TRACE(distance);
        mask->SetPosition(qCVec3(0.0f, 0.0f, distance));
        m_oCinematic.Activate();
        bloc->OnStart({});
        EXPECT_TRUE(bloc->IsPlaying());
        EXPECT_TRUE(mask->IsActive());
        EXPECT_EQ(masks(), registered);
        bloc->OnStop({});
        EXPECT_FALSE(bloc->IsPlaying());
        EXPECT_FALSE(mask->IsActive());
        EXPECT_EQ(masks(), 0u);
        // Deactivating inside the loop makes the next pass resolve the path again.
        m_oCinematic.Deactivate();
        EXPECT_EQ(bloc->m_pShadowMask.GetTarget(), nullptr) << "dropped";
    }

    // A pointer that does not resolve changes nothing but the playing flag.
    bloc->m_pShadowMask.SetPath("level:none"_qs);
    m_oCinematic.Activate();
    bloc->OnStart({});
    EXPECT_TRUE(bloc->IsPlaying());
    EXPECT_FALSE(mask->IsActive());
    bloc->OnStop({});
    EXPECT_FALSE(bloc->IsPlaying());
}

TEST_F(AttachCineBlocs, ABoneAttachWithoutItsBoneMovesNothing)
{
    auto* attached = AddGo<qCDynPosRotGo>("box");
    attached->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    // A plain positioned object that offers no bone called Hand, so the attach has a target but no
    // bone to follow.
    AddGo<qCDynPosRotGo>("rig");
    auto* bloc = AddBloc<qCGoBoneAttachCineBloc>();
    bloc->m_oAttach.m_pTarget.SetPath("level:rig"_qs);
    bloc->m_oAttach.m_sBoneName = "Hand"_qs;
    bloc->m_oAttach.m_pAttached.SetPath("level:box"_qs);
    m_oCinematic.Activate();
    bloc->OnStart({});
    EXPECT_FALSE(bloc->IsAttaching());
    // An update must also be harmless after a start that attached nothing.
    bloc->OnUpdate({0.0f, 0.5f});
    EXPECT_EQ(attached->GetWorldPosition(), qCVec3(1.0f, 2.0f, 3.0f));
    m_oCinematic.Deactivate();
    EXPECT_EQ(bloc->m_oAttach.m_pAttached.GetTarget(), nullptr) << "released";
}

TEST(AttachCineBlocsStore, StoredFormsReadBack)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCGoBoneAttachCineBloc>([](qCGoBoneAttachCineBloc& bloc) {
        bloc.m_oAttach.m_sBoneName = "Hand"_qs;
        bloc.SetDuration(2.0f);
    });
    ExpectByteIdenticalRoundTrips<qCCineControlerCineBloc>([](qCCineControlerCineBloc& bloc) {
        bloc.m_pCineGo.SetPath("level:driven"_qs);
        bloc.m_bLoop = true;
    });
    ExpectByteIdenticalRoundTrips<qCCameraActiveLightCineBloc>([](qCCameraActiveLightCineBloc& bloc) {
        bloc.m_pLight.SetPath("level:lamp"_qs);
        // The third state has to survive storage without turning into true or false.
        bloc.m_bEnable = qCTriBool(qCTriBool::Default);
    });
    ExpectByteIdenticalRoundTrips<qCSpotLightShadowMaskCineBloc>([](qCSpotLightShadowMaskCineBloc& bloc) {
        bloc.m_pShadowMask.SetPath("level:mask"_qs);
        bloc.SetDuration(3.0f);
    });
    // A byte comparison cannot notice a field that is never written, since both saves would lack
    // it. Here the values themselves are compared after loading.
    qCSpotLightShadowMaskCineBloc source, read;
    source.m_pShadowMask.SetPath("level:mask"_qs);
    source.SetDuration(3.0f);
    ASSERT_TRUE(LoadFromBinary(read, SaveAsBinary(source)));
    EXPECT_EQ(read.GetDuration(), 3.0f);
    EXPECT_EQ(read.m_pShadowMask.GetPath(), source.m_pShadowMask.GetPath());
}
} // namespace
