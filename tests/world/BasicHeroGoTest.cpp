#include "world/BasicHeroGo.h"

#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_framework/GameScene.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/MarkGameCallTestSupport.h"
#include "game_objects/Detector.h"
#include "game_objects/DummyGo.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "meta/MetaRegistry.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
std::vector<std::string>& HeroMarks()
{
    static std::vector<std::string> marks;
    return marks;
}
} // namespace

class qCHeroMarkCall : public qCTMarkGameCall<&HeroMarks>
{
    Q_META_CLASS(qCHeroMarkCall, 0x7E5C3E41u)

public:
    using qCTMarkGameCall::qCTMarkGameCall;
};
Q_META_CLASS_REGISTER(qCHeroMarkCall, qIGameCall, MetaClassOption_None, nullptr)

namespace
{
// Key states set by the test; every other key is up.
class CHeroKeys : public qIInputServices
{
public:
    CHeroKeys() { m_pPrevious = SetInputServices(this); }
    ~CHeroKeys() override { SetInputServices(m_pPrevious); }
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    const qSInputKeyState& GetKeyState(u32 code) const override
    {
        const auto it = m_States.find(code);
        return it == m_States.end() ? m_oUp : it->second;
    }
    void Set(u32 code, u8 flags) { m_States[code].m_uFlags = u8(qSInputKeyState::kExists | flags); }

    std::map<u32, qSInputKeyState> m_States;
    qSInputKeyState m_oUp;
    qIInputServices* m_pPrevious = nullptr;
};

class HeroScene : public ::testing::Test
{
protected:
    HeroScene()
    {
        EnsureMetaStarted();
        HeroMarks().clear();
        m_pHero = Add<qCBasicHeroGo>("hero");
            }
    ~HeroScene() override
    {
        if (m_bEntered)
        {
            m_oScene.StopGame();
            m_oScene.RemoveLevel(&m_oLevel);
        }
    }
    template <class T>
    T* Add(const char* name)
    {
        auto* object = new T();
        object->SetName(qCTStringRef<qChar>(name));
        m_oLevel.AddGameObject(object);
        return object;
    }
    void Start()
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bEntered = true;
        m_oScene.StartGame();
    }
    void Step(f32 dt, u32 count = 1)
    {
        for (u32 i = 0; i < count; ++i)
        {
            m_oTime.Advance(dt);
            m_oScene.Update(m_oTime);
        }
    }
    void SetStick(f32 x, f32 y) { m_pHero->m_oStick.m_oBinding.SetOverride(true, qCVec2(x, y)); }
    static void Mark(qCGameCallSignal& signal, const char* tag) { signal.AddCall(new qCHeroMarkCall(tag), true); }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qSTime m_oTime;
    qCBasicHeroGo* m_pHero = nullptr;
    bool m_bEntered = false;
};

void FillHero(qCBasicHeroGo& hero, bool withCalls = true)
{
    hero.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    hero.m_oIdleAnim.Set("anims"_qs, "idle"_qs);
    hero.m_oWalkAnim.Set("anims"_qs, "walk"_qs);
    hero.m_fWalkSpeed = 1.5f;
    hero.m_fTurnSpeed = 3.0f;
    hero.m_oStick.m_fDeadZone = 0.25f;
    hero.m_oCharacter.m_fWidth = 0.7f;
    hero.m_bUsePhysics = true;
    hero.m_bTankControls = true;
    hero.m_oFallAnim.Set("anims"_qs, "fall"_qs);
    hero.m_oRunAnim.Set("anims"_qs, "run"_qs);
    hero.m_fRunSpeed = 4.0f;
    hero.m_bShowBody = false;
    hero.m_v2StickSmoothing = qCVec2(0.5f, 0.25f);
    hero.m_bUseStick = false;
    hero.m_pCamera.SetPath("level:cam"_qs);
    hero.m_pAimCamera.SetPath("level:aimcam"_qs);
    hero.m_pAimMarker.SetPath("level:marker"_qs);
    hero.m_oTurnAnim.Set("anims"_qs, "turn"_qs);
    hero.m_fAimRange = 12.0f;
    if (withCalls)
        hero.m_oTargetFoundSignal.AddCall(new qCHeroMarkCall("found"), true);
    hero.m_fRunStickThreshold = 0.8f;
    hero.m_vExtraAnims.Append(qCTResourceRef<qCAnimation>());
    hero.m_vExtraAnims[0].Set("anims"_qs, "wave"_qs);
    if (!withCalls)
        return;
    auto* move = new qCBasicHeroAiMoveCall();
    move->m_pHero.SetPath("level:hero"_qs);
    move->m_pDestination.SetPath("spot"_qs);
    hero.m_oAiMoveEndSignal.AddCall(move, true);
}

TEST(BasicHeroStream, TextAndBinaryRoundTripsAreByteIdentical)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCBasicHeroGo>([](qCBasicHeroGo& hero) { FillHero(hero); });
    ExpectByteIdenticalRoundTrips<qCBasicHeroGo>([](qCBasicHeroGo&) {});
    const qIMetaClass* meta = qCBasicHeroGo::GetStaticMetaClass();
    EXPECT_STREQ(meta->GetLabel().CStr(), "Basic hero");
    EXPECT_STREQ(qCBasicHeroAiMoveCall::GetStaticMetaClass()->GetLabel().CStr(), "BasicHero Ai Move");
}

// Each older minor reads exactly its own fields; what came later keeps its default.
TEST(BasicHeroStream, EveryOlderMinorReadsItsOwnFields)
{
    EnsureMetaStarted();
    // The recording loader keeps no calls: signals are checked by the byte round trips.
    qCBasicHeroGo source;
    FillHero(source, false);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    const qCBasicHeroGo defaults;
    size_t previous = 0;
    for (u16 minor = 0; minor <= qCBasicHeroGo::kVersionMinor; ++minor)
    {
        CRecordingLoader probe(records);
        probe.m_FileVersions[qCBasicHeroGo::kTypeId] = {1, minor};
        qCBasicHeroGo scratch;
        ASSERT_TRUE(probe.SerializeRoot(&scratch, "Root")) << minor;
        const size_t used = probe.GetPosition();
        // Minor 1 added nothing; every other minor adds fields at the end.
        if (minor == 1)
        {
            EXPECT_EQ(used, previous);
        }
        else if (minor > 0)
        {
            EXPECT_GT(used, previous) << minor;
        }
        previous = used;
        // The older file is the prefix it read, and nothing more.
        CRecords older(records.begin(), records.begin() + std::ptrdiff_t(used));
        CRecordingLoader loader(older);
        loader.m_FileVersions[qCBasicHeroGo::kTypeId] = {1, minor};
        qCBasicHeroGo back;
        ASSERT_TRUE(loader.SerializeRoot(&back, "Root")) << minor;
        EXPECT_EQ(loader.GetPosition(), older.size()) << minor;
        const std::string where = "minor " + std::to_string(minor);
        EXPECT_EQ(back.m_fWalkSpeed, 1.5f) << where;
        EXPECT_EQ(back.m_bUsePhysics, true) << where;
        EXPECT_EQ(back.m_bTankControls, minor >= 2) << where;
        EXPECT_EQ(back.m_fRunSpeed, minor >= 3 ? 4.0f : defaults.m_fRunSpeed) << where;
        EXPECT_EQ(back.m_bShowBody, minor < 4) << where;
        EXPECT_EQ(back.m_v2StickSmoothing.m_fY, minor >= 4 ? 0.25f : 0.0f) << where;
        EXPECT_EQ(back.m_bUseStick, minor < 5) << where;
        EXPECT_EQ(std::string(back.m_pAimMarker.GetPath().GetData(), back.m_pAimMarker.GetPath().GetLength()), minor >= 6 ? std::string("level:marker") : std::string()) << where;
        EXPECT_EQ(back.m_oTurnAnim.IsEmpty(), minor < 7) << where;
        EXPECT_EQ(back.m_fAimRange, minor >= 8 ? 12.0f : 10.0f) << where;
        EXPECT_EQ(back.m_fRunStickThreshold, minor >= 10 ? 0.8f : 0.6f) << where;
        EXPECT_EQ(back.m_vExtraAnims.GetCount(), minor >= 11 ? 1u : 0u) << where;
    }
}

// One second of steering from a held stick (no physics, facing +z, no game camera: forward +z).
TEST_F(HeroScene, StickSteeringWalksRunsAndTurnsInPlace)
{
    struct Case
    {
        const char* name;
        bool tank;
        f32 x, y;
        f32 forward, turn;
        bool run;
    };
    const Case cases[] = {
        {"forward walk", false, 0.0f, -0.5f, 0.5f, 0.0f, false},
        {"forward run past the threshold", false, 0.0f, -0.7f, 0.7f, 0.0f, true},
        {"fully back turns in place", false, 0.0f, 1.0f, 0.0f, 1.0f, true},
        {"inside the dead zone", false, 0.3f, -0.3f, 0.0f, 0.0f, false},
        {"tank forward and turn", true, 0.5f, -0.5f, 0.5f, -0.5f, false},
        {"tank backwards", true, 0.0f, 0.5f, -0.5f, 0.0f, false},
    };
    Start();
    for (const Case& c : cases)
    {
        m_pHero->m_bTankControls = c.tank;
        m_pHero->SetWorldPosition(qCVec3(0.0f, 0.0f, 0.0f));
        m_pHero->SetWorldRotation(qCQuaternion());
        SetStick(c.x, c.y);
        Step(0.01f);
        EXPECT_NEAR(m_pHero->GetLastForward(), c.forward, 1e-5f) << c.name;
        EXPECT_NEAR(m_pHero->GetLastTurn(), c.turn, 1e-5f) << c.name;
        EXPECT_EQ(m_pHero->WasRunning(), c.run) << c.name;
        const f32 speed = (c.run ? m_pHero->m_fRunSpeed : m_pHero->m_fWalkSpeed) * c.forward;
        EXPECT_NEAR(m_pHero->GetWorldPosition().m_fZ, speed * 0.01f, 1e-4f) << c.name;
        EXPECT_NEAR(m_pHero->GetYaw(), c.turn * m_pHero->m_fTurnSpeed * 0.01f, 1e-5f) << c.name;
    }
}

// Stopping the game leaves the hero where play took it: only the next start goes back to the placed
// position.
TEST_F(HeroScene, GameStopKeepsTheRunPositionAndTheNextStartTakesThePlacedOne)
{
    Start();
    SetStick(0.0f, -0.5f);
    Step(0.5f, 2);
    const f32 walked = m_pHero->GetWorldPosition().m_fZ;
    ASSERT_GT(walked, 0.1f);
    m_oScene.StopGame();
    EXPECT_EQ(m_pHero->GetWorldPosition().m_fZ, walked);
    SetStick(0.0f, 0.0f);
    m_oScene.StartGame();
    EXPECT_EQ(m_pHero->GetWorldPosition().m_fZ, m_pHero->GetPosition().m_fZ);
}

TEST_F(HeroScene, StickSmoothingApproachesTheStickAndUseStickOffStandsStill)
{
    m_pHero->m_v2StickSmoothing = qCVec2(0.0f, 5.0f);
    Start();
    SetStick(0.0f, -1.0f);
    Step(0.1f);
    // Halfway after one step at rate 5 over 0.1 s.
    EXPECT_NEAR(m_pHero->GetLastForward(), 0.5f, 1e-5f);
    Step(0.1f, 20);
    EXPECT_NEAR(m_pHero->GetLastForward(), 1.0f, 1e-5f);
    m_pHero->m_bUseStick = false;
    const qCVec3 before = m_pHero->GetWorldPosition();
    Step(0.1f);
    EXPECT_EQ(m_pHero->GetLastForward(), 0.0f);
    EXPECT_EQ(m_pHero->GetWorldPosition().m_fZ, before.m_fZ);
}

// A destination behind: turning in place first, walking once it faces it, running while far,
// then turning to the destination's facing and arriving once.
TEST_F(HeroScene, AiMoveTurnsThenRunsAndArrivesOnce)
{
    Mark(m_pHero->m_oAiMoveEndSignal, "arrived");
    auto* spot = Add<qCPosRotGo>("spot");
    spot->SetPosition(qCVec3(0.0f, 0.0f, -6.0f));
    spot->SetRotation(qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    auto* call = new qCBasicHeroAiMoveCall();
    // Neither pointer starts with a context.
    EXPECT_TRUE(call->m_pHero.GetPath().IsEmpty());
    EXPECT_TRUE(call->m_pDestination.GetPath().IsEmpty());
    call->m_pHero.SetTargetObject(*m_pHero);
    call->m_pDestination.SetTargetObject(*spot);
    m_pHero->m_oJumpSignal.AddCall(call, true);
    m_pHero->m_fTurnSpeed = 3.0f;
    Start();
    EXPECT_NEAR(m_pHero->GetArrivalDistance(), 2.0f * m_pHero->m_oCharacter.GetWidth(), 1e-6f);
    SetStick(0.0f, -1.0f); // the stick is ignored during an AI move
    call->Run(qSGameCallArgs(m_pHero));
    ASSERT_TRUE(m_pHero->IsAiMoving());
    Step(0.02f);
    EXPECT_EQ(m_pHero->GetLastForward(), 0.0f);
    EXPECT_EQ(std::fabs(m_pHero->GetLastTurn()), 1.0f);
    bool ran = false;
    for (u32 i = 0; i < 2000 && m_pHero->IsAiMoving(); ++i)
    {
        Step(0.02f);
        ran = ran || (m_pHero->GetLastForward() > 0.0f && m_pHero->WasRunning());
    }
    EXPECT_TRUE(ran);
    EXPECT_FALSE(m_pHero->IsAiMoving());
    const qCVec3 p = m_pHero->GetWorldPosition();
    SetStick(0.0f, 0.0f);
    Step(0.02f, 5);
    EXPECT_EQ(HeroMarks(), std::vector<std::string>{"arrived"});
    EXPECT_LT(std::hypot(p.m_fX, p.m_fZ + 6.0f), m_pHero->GetArrivalDistance());
    // Facing within the tolerance of the destination's +z.
    EXPECT_LT(std::fabs(std::sin(m_pHero->GetYaw())), 0.1f);
}

TEST_F(HeroScene, AiMoveCallNeedsBothObjectsAndDescribesItself)
{
    auto* call = new qCBasicHeroAiMoveCall();
    // Neither pointer starts with a context.
    EXPECT_TRUE(call->m_pHero.GetPath().IsEmpty());
    EXPECT_TRUE(call->m_pDestination.GetPath().IsEmpty());
    call->m_pHero.SetTargetObject(*m_pHero);
    call->m_pDestination.SetPath("nowhere"_qs);
    m_pHero->m_oJumpSignal.AddCall(call, true);
    Start();
    call->Run(qSGameCallArgs(m_pHero));
    EXPECT_FALSE(m_pHero->IsAiMoving());
    qCTString<qChar> label;
    call->GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), (std::string("Ai Move ") + call->m_pHero.GetPath().CStr() + " to nowhere").c_str());
}

// Aiming switches the cameras and fires start and end; the nearer detector on the ray is
// targeted only within range, and the action press fires its entry then the hero's action.
TEST_F(HeroScene, AimSwitchesCamerasAndTargetsDetectorsInRange)
{
    CHeroKeys keys;
    auto* camera = Add<qCBasicCamGo>("cam");
    auto* aimCamera = Add<qCBasicCamGo>("aimcam");
    m_pHero->m_pCamera.SetTargetObject(*camera);
    m_pHero->m_pAimCamera.SetTargetObject(*aimCamera);
    auto* near = Add<qCDetectorGo>("near");
    near->SetPosition(qCVec3(0.0f, 0.0f, 5.0f));
    auto* far = Add<qCDetectorGo>("far");
    far->SetPosition(qCVec3(0.0f, 0.0f, 30.0f));
    Mark(m_pHero->m_oAimStartSignal, "aim on");
    Mark(m_pHero->m_oAimEndSignal, "aim off");
    Mark(m_pHero->m_oTargetFoundSignal, "found");
    Mark(m_pHero->m_oTargetLostSignal, "lost");
    Mark(m_pHero->m_oActionSignal, "action");
    Mark(near->m_oTargetEntersSignal, "near enters");
    Mark(far->m_oTargetEntersSignal, "far enters");
    Start();
    Step(0.02f);
    EXPECT_TRUE(camera->IsActive());
    EXPECT_FALSE(aimCamera->IsActive());
    keys.Set(qCBasicHeroGo::kAimKeys[1], qSInputKeyState::kDown);
    Step(0.02f);
    EXPECT_TRUE(m_pHero->IsAiming());
    EXPECT_TRUE(aimCamera->IsActive());
    EXPECT_FALSE(camera->IsActive());
    EXPECT_TRUE(m_pHero->IsTargeting());
    keys.Set(qCBasicHeroGo::kActionKeys[0], qSInputKeyState::kJustPressed);
    Step(0.02f);
    keys.Set(qCBasicHeroGo::kActionKeys[0], qSInputKeyState::kJustPressed | qSInputKeyState::kBlocked);
    Step(0.02f);
    // The nearer detector beyond the range hides the farther one.
    m_pHero->m_fAimRange = 3.0f;
    Step(0.02f);
    EXPECT_FALSE(m_pHero->IsTargeting());
    keys.Set(qCBasicHeroGo::kAimKeys[1], 0);
    Step(0.02f);
    EXPECT_FALSE(m_pHero->IsAiming());
    EXPECT_TRUE(camera->IsActive());
    Step(0.1f);
    // The calls a frame queued run latest first.
    const std::vector<std::string> expected{"found", "aim on", "action", "near enters", "lost", "aim off"};
    EXPECT_EQ(HeroMarks(), expected);
}

// Without the input module every key reads up: no aiming and no jump.
TEST_F(HeroScene, HeadlessNoKeyIsDown)
{
    auto* camera = Add<qCBasicCamGo>("cam");
    auto* aimCamera = Add<qCBasicCamGo>("aimcam");
    m_pHero->m_pCamera.SetTargetObject(*camera);
    m_pHero->m_pAimCamera.SetTargetObject(*aimCamera);
    Mark(m_pHero->m_oAimStartSignal, "aim on");
    Start();
    Step(0.02f, 3);
    EXPECT_FALSE(m_pHero->IsAiming());
    EXPECT_TRUE(camera->IsActive());
    EXPECT_FALSE(aimCamera->IsActive());
    EXPECT_TRUE(HeroMarks().empty());
}

// Wherever it arrives from, the move ends only once the hero faces the destination's way; a
// destination facing away from the approach used to count as faced (its side projection is 0).
TEST_F(HeroScene, AiMoveArrivesOnlyFacingTheDestinationsWay)
{
    Mark(m_pHero->m_oAiMoveEndSignal, "arrived");
    auto* spot = Add<qCPosRotGo>("spot");
    spot->SetPosition(qCVec3(0.0f, 0.0f, -6.0f));
    auto* call = new qCBasicHeroAiMoveCall();
    // Neither pointer starts with a context.
    EXPECT_TRUE(call->m_pHero.GetPath().IsEmpty());
    EXPECT_TRUE(call->m_pDestination.GetPath().IsEmpty());
    call->m_pHero.SetTargetObject(*m_pHero);
    call->m_pDestination.SetTargetObject(*spot);
    m_pHero->m_oJumpSignal.AddCall(call, true);
    Start();
    // The approach faces -z (yaw pi).
    for (f32 spotYaw : {0.0f, 3.1415927f, 1.5707964f, -2.5f})
    {
        SCOPED_TRACE(spotYaw);
        HeroMarks().clear();
        m_pHero->SetWorldPosition(qCVec3(0.0f, 0.0f, 0.0f));
        m_pHero->SetWorldRotation(qCQuaternion());
        spot->SetRotation(qCQuaternion(0.0f, std::sin(spotYaw * 0.5f), 0.0f, std::cos(spotYaw * 0.5f)));
        call->Run(qSGameCallArgs(m_pHero));
        ASSERT_TRUE(m_pHero->IsAiMoving());
        for (u32 i = 0; i < 3000 && m_pHero->IsAiMoving(); ++i)
            Step(0.02f);
        ASSERT_FALSE(m_pHero->IsAiMoving());
        Step(0.02f);
        EXPECT_EQ(HeroMarks(), std::vector<std::string>{"arrived"});
        EXPECT_GT(std::cos(m_pHero->GetYaw() - spotYaw), 0.99f);
    }
}

// At the destination the hero turns by the projection of the destination's way on its side axis
// (yaw 0, so sin of the destination's yaw); only where that projection vanishes with the way
// behind it does it turn at full rate, and there it does not arrive.
TEST_F(HeroScene, AiMoveAtTheDestinationTurnsByTheProjectionOfItsWay)
{
    Mark(m_pHero->m_oAiMoveEndSignal, "arrived");
    auto* spot = Add<qCPosRotGo>("spot");
    auto* call = new qCBasicHeroAiMoveCall();
    call->m_pHero.SetTargetObject(*m_pHero);
    call->m_pDestination.SetTargetObject(*spot);
    m_pHero->m_oJumpSignal.AddCall(call, true);
    Start();
    struct SCase
    {
        f32 m_fSpotYaw;
        f32 m_fTurn;
        bool m_bArrives;
    };
    for (const SCase& c : {SCase{2.1f, 0.86321f, false}, SCase{3.0f, 0.14112f, false},
                           SCase{3.0915927f, 1.0f, false}, SCase{-3.0915927f, -1.0f, false},
                           SCase{0.05f, 0.0f, true}})
    {
        SCOPED_TRACE(c.m_fSpotYaw);
        HeroMarks().clear();
        m_pHero->SetWorldPosition(qCVec3(0.0f, 0.0f, 0.0f));
        m_pHero->SetWorldRotation(qCQuaternion());
        spot->SetRotation(qCQuaternion(0.0f, std::sin(c.m_fSpotYaw * 0.5f), 0.0f, std::cos(c.m_fSpotYaw * 0.5f)));
        call->Run(qSGameCallArgs(m_pHero));
        Step(0.02f);
        EXPECT_NEAR(m_pHero->GetLastTurn(), c.m_fTurn, 1e-4f);
        EXPECT_EQ(m_pHero->GetLastForward(), 0.0f);
        EXPECT_EQ(m_pHero->IsAiMoving(), !c.m_bArrives);
        EXPECT_EQ(HeroMarks().size(), c.m_bArrives ? 1u : 0u);
    }
}

// The hero on a Bullet world whose ground top is at y = -1, moving through its physics character.
class HeroPhysicsScene : public HeroScene
{
protected:
    HeroPhysicsScene()
    {
        // The Bullet world's context, made through the registry (this binary sees only the interfaces).
        const qIMetaClass* bullet = FindMetaClassByName("qCBulletSceneContext");
        EXPECT_NE(bullet, nullptr);
        m_oScene.AddContext(static_cast<qIPhysicSceneContext*>(bullet->CreateInstance()));
        EXPECT_NE(m_oScene.GetPhysicWorld(), nullptr);
        qSPhysicPlacement place;
        place.m_mTransform.SetTranslation(qCVec3(0.0f, -1.5f, 0.0f));
        m_pGround = World().CreateStaticBox(kPhysicFilterAll, {50.0f, 0.5f, 50.0f}, place);
        m_pGround->SetActive(true);
        m_pHero->m_bUsePhysics = true;
        m_pHero->SetPosition(qCVec3(0.0f, -1.0f, 0.0f));
    }
    ~HeroPhysicsScene() override
    {
        for (qIStaticBox* box : m_vpBoxes)
            World().DestroyStaticBox(box);
        World().DestroyStaticBox(m_pGround);
    }
    qIPhysicWorld& World() { return *m_oScene.GetPhysicWorld(); }
    qIStaticBox* AddBox(const qCVec3& at, const qCVec3& half)
    {
        qSPhysicPlacement place;
        place.m_mTransform.SetTranslation(at);
        qIStaticBox* box = World().CreateStaticBox(kPhysicFilterAll, half, place);
        box->SetActive(true);
        m_vpBoxes.push_back(box);
        return box;
    }
    bool Grounded() const { return m_pHero->m_oCharacter.IsOnGround(); }
    // The hero at z = 3 on the aim ray, a box at z = 10 behind it, the marker of the aim; started.
    qCDummyGo* StartAimingPastTheHero()
    {
        auto* marker = Add<qCDummyGo>("marker");
        m_pHero->m_pAimMarker.SetTargetObject(*marker);
        m_pHero->SetPosition(qCVec3(0.0f, -1.0f, 3.0f));
        AddBox(qCVec3(0.0f, 0.0f, 10.0f), qCVec3(1.0f, 1.0f, 0.5f));
        Start();
        return marker;
    }

    qIStaticBox* m_pGround = nullptr;
    std::vector<qIStaticBox*> m_vpBoxes;
};

// The character's library skipped gravity and jumps while no velocity was asked for: a standing
// hero hovered where it was placed and froze in the air after a jump.
TEST_F(HeroPhysicsScene, WalksJumpsAndLandsOnTheGround)
{
    CHeroKeys keys;
    Mark(m_pHero->m_oJumpSignal, "jump");
    m_pHero->SetPosition(qCVec3(0.0f, 1.0f, 0.0f));
    m_pHero->m_oCharacter.m_fFallSpeed = 20.0f;
    Start();
    ASSERT_NE(m_pHero->m_oCharacter.GetPhysicObject(), nullptr);
    Step(0.02f, 50);
    EXPECT_TRUE(Grounded());
    EXPECT_NEAR(m_pHero->GetWorldPosition().m_fY, -1.0f, 0.1f);
    EXPECT_NEAR(m_pHero->GetWorldPosition().m_fZ, 0.0f, 0.05f);

    // Stick forward: the character walks along +z at walk speed and stays on the ground.
    SetStick(0.0f, -0.5f);
    Step(0.02f, 50);
    EXPECT_NEAR(m_pHero->GetWorldPosition().m_fZ, 0.5f * m_pHero->m_fWalkSpeed, 0.15f);
    EXPECT_NEAR(m_pHero->GetWorldPosition().m_fY, -1.0f, 0.1f);
    EXPECT_TRUE(Grounded());
    SetStick(0.0f, 0.0f);
    Step(0.02f, 5);
    const f32 stoppedZ = m_pHero->GetWorldPosition().m_fZ;
    Step(0.02f, 10);
    EXPECT_NEAR(m_pHero->GetWorldPosition().m_fZ, stoppedZ, 0.02f);

    // A press jumps once; the hero leaves the ground, then lands where it stood.
    keys.Set(qCBasicHeroGo::kJumpKeys[0], qSInputKeyState::kJustPressed);
    Step(0.02f);
    keys.Set(qCBasicHeroGo::kJumpKeys[0], qSInputKeyState::kDown);
    f32 top = -1.0f;
    bool left = false;
    for (u32 i = 0; i < 25; ++i)
    {
        Step(0.02f);
        top = std::max(top, m_pHero->GetWorldPosition().m_fY);
        left = left || !Grounded();
    }
    EXPECT_TRUE(left);
    EXPECT_GT(top, -0.7f);
    keys.Set(qCBasicHeroGo::kJumpKeys[0], 0);
    Step(0.02f, 100);
    EXPECT_TRUE(Grounded());
    EXPECT_NEAR(m_pHero->GetWorldPosition().m_fY, -1.0f, 0.1f);
    Step(0.1f);
    EXPECT_EQ(HeroMarks(), std::vector<std::string>{"jump"}) << "a held key does not jump again";
}

// A capsule body was made but never joined the simulation (the hero hung where it was placed), then
// fell asleep while walking slowly, and a jump's force was spread over two seconds. Now it falls,
// lands, walks forward and jumps.
TEST_F(HeroPhysicsScene, ACapsuleBodyFallsLandsAndWalks)
{
    m_pHero->m_oCharacter.m_bUseBuiltInCharacter = false;
    m_pHero->SetPosition(qCVec3(0.0f, 1.0f, 0.0f));
    Start();
    ASSERT_NE(m_pHero->m_oCharacter.GetCapsule(), nullptr);
    EXPECT_TRUE(m_pHero->m_oCharacter.GetCapsule()->IsActive());
    Step(0.02f, 10);
    EXPECT_FALSE(Grounded());
    EXPECT_LT(m_pHero->GetWorldPosition().m_fY, 0.9f);
    Step(0.02f, 100);
    EXPECT_TRUE(Grounded());
    // The capsule's foot level sits its radius above its lowest point.
    const f32 landed = m_pHero->GetWorldPosition().m_fY;
    EXPECT_NEAR(landed, -1.0f + m_pHero->m_oCharacter.GetWidth(), 0.05f);
    SetStick(0.0f, -0.5f);
    Step(0.02f, 50);
    // Ground friction takes some of the walk speed; a sleeping body stopped short of half of it.
    EXPECT_GT(m_pHero->GetWorldPosition().m_fZ, 0.3f);
    EXPECT_LT(m_pHero->GetWorldPosition().m_fZ, 0.5f * m_pHero->m_fWalkSpeed + 0.05f);
    EXPECT_NEAR(std::fabs(m_pHero->GetWorldPosition().m_fX), 0.0f, 0.01f);
    EXPECT_NEAR(m_pHero->GetWorldPosition().m_fY, landed, 0.05f);
    EXPECT_TRUE(Grounded());

    // A jump lifts the capsule by its jump speed (it was given a force over two seconds, not over
    // the frame, and barely left the ground), then it lands again.
    CHeroKeys keys;
    SetStick(0.0f, 0.0f);
    keys.Set(qCBasicHeroGo::kJumpKeys[0], qSInputKeyState::kJustPressed);
    Step(0.02f);
    keys.Set(qCBasicHeroGo::kJumpKeys[0], 0);
    f32 top = landed;
    for (u32 i = 0; i < 30; ++i)
    {
        Step(0.02f);
        top = std::max(top, m_pHero->GetWorldPosition().m_fY);
    }
    EXPECT_GT(top, landed + 0.3f);
    Step(0.02f, 100);
    EXPECT_NEAR(m_pHero->GetWorldPosition().m_fY, landed, 0.05f);
    EXPECT_TRUE(Grounded());
}

// Without a game camera the aim ray runs from the origin along +z: it passes through the hero,
// whose body it ignores, and stops on the box, where the marker goes.
TEST_F(HeroPhysicsScene, TheAimRayPlacesTheMarkerOnABoxThroughTheHero)
{
    CHeroKeys keys;
    qCDummyGo* marker = StartAimingPastTheHero();
    Step(0.02f, 10);
    keys.Set(qCBasicHeroGo::kAimKeys[0], qSInputKeyState::kDown);
    Step(0.02f);
    EXPECT_TRUE(marker->IsActive());
    const qCVec3 hit = marker->GetWorldPosition();
    EXPECT_NEAR(hit.m_fZ, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.m_fY, 0.0f, 1e-3f);
    // It looks back towards the hero (-z).
    EXPECT_LT(marker->GetWorldRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f)).m_fZ, -0.9f);

    // Nothing on the ray: the marker goes off; so it does when the aim ends.
    World().DestroyStaticBox(m_vpBoxes.back());
    m_vpBoxes.pop_back();
    Step(0.02f);
    EXPECT_FALSE(marker->IsActive());
    AddBox(qCVec3(0.0f, 0.0f, 20.0f), qCVec3(1.0f, 1.0f, 0.5f));
    Step(0.02f);
    EXPECT_TRUE(marker->IsActive());
    keys.Set(qCBasicHeroGo::kAimKeys[0], 0);
    Step(0.02f);
    EXPECT_FALSE(marker->IsActive());
}

// The heroes' bodies are gathered once, while the list is empty: a hero that joins later is not
// in it, so the aim ray stops on it, each time it joins.
TEST_F(HeroPhysicsScene, TheAimRayStopsOnAHeroThatJoinsLater)
{
    CHeroKeys keys;
    qCDummyGo* marker = StartAimingPastTheHero();
    keys.Set(qCBasicHeroGo::kAimKeys[0], qSInputKeyState::kDown);
    Step(0.02f, 2);
    ASSERT_TRUE(marker->IsActive());
    EXPECT_NEAR(marker->GetWorldPosition().m_fZ, 9.5f, 1e-3f);

    qCBasicHeroGo late;
    late.SetName("late hero"_qs);
    late.m_bUsePhysics = true;
    late.SetPosition(qCVec3(0.0f, -1.0f, 6.0f));
    for (int round = 0; round < 2; ++round)
    {
        m_oLevel.AddGameObject(&late);
        Step(0.02f);
        ASSERT_NE(late.m_oCharacter.GetPhysicObject(), nullptr);
        ASSERT_TRUE(marker->IsActive()) << round;
        const f32 z = marker->GetWorldPosition().m_fZ;
        EXPECT_TRUE(z > 5.0f && z < 6.0f) << "the ray passed the late hero to z = " << z << ", round " << round;
        m_oLevel.RemoveGameObject(&late);
        Step(0.02f);
    }
}

// A level holding a hero written under the given minor (the class's version is set for the write),
// with an AI move call to a spot.
bool WriteHeroLevel(u16 minor, const std::string& text, const std::string& binary)
{
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCBasicHeroGo::GetStaticMetaClass()));
    meta->SetVersion(1, minor);
    qCGameLevel level;
    auto* hero = new qCBasicHeroGo();
    hero->SetName("hero"_qs);
    FillHero(*hero);
    level.AddGameObject(hero);
    auto* spot = new qCDummyGo();
    spot->SetName("spot"_qs);
    level.AddGameObject(spot);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    const bool ok = WriteLevelTextFile(&level, text.c_str(), false, &identifier, &links) &&
                    WriteLevelBinaryFile(&level, binary.c_str(), false, &identifier, &links);
    meta->SetVersion(qCBasicHeroGo::kVersionMajor, qCBasicHeroGo::kVersionMinor);
    return ok;
}

const qCBasicHeroGo* FindHero(const qCGameLevel& level)
{
    for (auto* object : level.GetGameObjects())
        if (auto* hero = dynamic_cast<const qCBasicHeroGo*>(object))
            return hero;
    return nullptr;
}

TEST(BasicHeroStream, LevelFilesOfEveryMinorReadBack)
{
    EnsureMetaStarted();
    const std::string text = ::testing::TempDir() + "hero.level.ot";
    const std::string binary = ::testing::TempDir() + "hero.level.ob";
    for (u16 minor = 0; minor <= qCBasicHeroGo::kVersionMinor; ++minor)
    {
        ASSERT_TRUE(WriteHeroLevel(minor, text, binary)) << minor;
        for (const std::string& path : {text, binary})
        {
            const std::string where = path + " minor " + std::to_string(minor);
            qCGameLevel back;
            const bool read = path == text ? ReadLevelTextFile(&back, path.c_str(), nullptr, nullptr)
                                           : ReadLevelBinaryFile(&back, path.c_str(), nullptr, nullptr);
            ASSERT_TRUE(read) << where;
            const qCBasicHeroGo* hero = FindHero(back);
            ASSERT_NE(hero, nullptr) << where;
            EXPECT_EQ(hero->m_fTurnSpeed, 3.0f) << where;
            EXPECT_EQ(hero->m_fAimRange, minor >= 8 ? 12.0f : 10.0f) << where;
            EXPECT_EQ(hero->m_oTargetFoundSignal.GetCallCount(), minor >= 9 ? 1u : 0u) << where;
            EXPECT_EQ(hero->m_oAiMoveEndSignal.GetCallCount(), minor >= 14 ? 1u : 0u) << where;
        }
    }
    std::remove(text.c_str());
    std::remove(binary.c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: one text and one binary
// level per minor.
TEST(BasicHeroStream, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    for (u16 minor = 0; minor <= qCBasicHeroGo::kVersionMinor; ++minor)
    {
        const std::string base = std::string(dir) + "/Basic_Hero_1_" + std::to_string(minor);
        ASSERT_TRUE(WriteHeroLevel(minor, base + ".level.ot", base + ".level.ob")) << minor;
    }
}
} // namespace
