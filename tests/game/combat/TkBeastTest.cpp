// The beast's controller and patrol path: the two states and the speed value, the rise, travel and
// settle along a segment, the wobble fading at both ends, the order of the points visited, the
// stay at the last point, and the stored forms with the old single wobble amplitude.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/combat/TkBeast.h"
#include "maths/Random.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TkBeastTests
{

namespace
{
// Runs a beast entity and a separate path entity in a test scene host and steps the path by hand.
// The fixture's settings feed both: each test sets them and adds points, then Make builds and
// activates the beast, hands it to the path and activates that. From there Step moves the path by
// a fixed time, and the tests compare its state, its indexes and the beast's position. Two
// recorders watch the beast's side: a shared journal of component activations and a list of the
// values sent on the speed listener. The last test needs no entities and checks the settings'
// stored text alone.
void ExpectNear(const qCVec3& got, const qCVec3& want, const std::string& what)
{
    EXPECT_NEAR(got.m_fX, want.m_fX, 1e-4f) << what;
    EXPECT_NEAR(got.m_fY, want.m_fY, 1e-4f) << what;
    EXPECT_NEAR(got.m_fZ, want.m_fZ, 1e-4f) << what;
}

struct SSpeeds
{
    void OnValue(const qCEntityValueUnionArg& arg)
    {
        // A vector is noted by its type and a number by its whole part, so 7.0 becomes "7"; the
        // tests can then compare plain strings.
        m_vText.push_back(arg.GetValue().GetType() == qCEntityValueUnion::Type_Vec3
                              ? std::string("vec3")
                              : std::to_string(int(arg.GetValue().GetFloat())));
    }
    std::vector<std::string> m_vText;
};

class TkBeastTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The path's waits are random, and the fixed seed makes them repeat; the first wait of
        // 0.041 s in RisesTravelsAndSettles depends on it.
        qSRand(1);
        // The journal is static, so entries of an earlier test would otherwise show up in this
        // one.
        CJournalCpnt::s_sJournal.clear();
        // These names match the two journal components below, which is how the controller finds
        // its first and second state.
        m_oController.m_oFirstStateCpnt.m_oMainId.SetNameString("wait"_qs);
        m_oController.m_oSecondStateCpnt.m_oMainId.SetNameString("move"_qs);
        // Without wobble the positions are exact and can be compared point by point.
        m_oSettings.m_v2NoiseAmplitude = qCVec2(0.0f, 0.0f);
        m_oSettings.m_bUseWaitTime = true;
        m_oSettings.m_fWaitTime = 0.0f;
    }
    void TearDown() override
    {
        // Both entities leave the scene before either is destroyed. The null check lets this run
        // before anything was made, as VisitsThePointsInOrder does on its first pass.
        for (std::unique_ptr<qCEntity>* entity : {&m_pPath, &m_pBeast})
            if (*entity && (*entity)->IsInScene())
                (*entity)->LeaveScene();
        m_pPath.reset();
        m_pBeast.reset();
        m_oSettings.ClearPoints();
    }
    void AddPoint(f32 x, f32 z)
    {
        auto* point = new qCTkBeastPathPoint();
        point->m_v3Position = qCVec3(x, 0.0f, z);
        m_oSettings.m_vpPoints.Append(point);
    }
    void Make()
    {
        m_pBeast = std::make_unique<qCEntity>();
        m_pPath = std::make_unique<qCEntity>();
        qCTVector<qIEntityCpntSettings*> cpnts;
        cpnts.Append(&m_oController);
        cpnts.Append(&m_oWait);
        cpnts.Append(&m_oMove);
        m_pBeast->SetSceneHost(&m_oHost);
        m_pBeast->Build(cpnts);
        m_pBeast->EnterScene();
        // The listener goes on before Activate, because activation already sends a value that
        // ControllerKeepsOneStateActive expects to see.
        Controller()->GetValueListeners(qCTkEntityCpntBeastController::kSpeedValueId)
            ->Append(qCEntityValueListener::FromMember<&SSpeeds::OnValue>(&m_oSpeeds));
        Controller()->Activate();
        qCTVector<qIEntityCpntSettings*> path;
        path.Append(&m_oSettings);
        m_pPath->SetSceneHost(&m_oHost);
        m_pPath->Build(path);
        m_pPath->EnterScene();
        // The path gets its beast before it is activated; right after Make the beast already
        // stands at the first point.
        Path()->TakeEntity(m_pBeast.get());
        Path()->Activate();
    }
    qCTkEntityCpntBeastController* Controller()
    {
        // The controller's settings are appended first in Make, so its component has index 0.
        // Changing that order breaks this cast.
        return static_cast<qCTkEntityCpntBeastController*>(m_pBeast->GetCpnts()[0]);
    }
    qCTkEntityCpntBeastPatrolPath* Path() { return static_cast<qCTkEntityCpntBeastPatrolPath*>(m_pPath->GetCpnts()[0]); }
    // dt 0.1 at speed 10: one unit per step.
    void Step() { Path()->Move(0.1f); }

    CTestEntityHost m_oHost;
    qCTkEntityCpntBeastControllerSettings m_oController;
    CJournalCpntSettings m_oWait{"wait"};
    CJournalCpntSettings m_oMove{"move"};
    qCTkEntityCpntBeastPatrolPathSettings m_oSettings;
    // The entities are built from pointers to the settings above and listened to by m_oSpeeds
    // below, so TearDown resets them while all of these still exist.
    std::unique_ptr<qCEntity> m_pBeast;
    std::unique_ptr<qCEntity> m_pPath;
    SSpeeds m_oSpeeds;
};
} // namespace

TEST_F(TkBeastTest, ControllerKeepsOneStateActive)
{
    AddPoint(0.0f, 0.0f);
    Make();
    // Activation: the first state, then a zero vector on the speed value.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "wait+ ");
    EXPECT_EQ(m_oSpeeds.m_vText, std::vector<std::string>{"vec3"});
    CJournalCpnt::s_sJournal.clear();
    Controller()->EnterSecondState();
    // Entering the state that is already active does nothing: the journal below shows a single
    // "move+". It also shows the old state going off before the new one comes on.
    Controller()->EnterSecondState();
    Controller()->EnterFirstState();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "wait- move+ move- wait+ ");
    Controller()->SetSpeed(7.0f);
    EXPECT_EQ(m_oSpeeds.m_vText.back(), "7");

    // Without links the flag still switches.
    qCTkEntityCpntBeastController bare;
    // This controller belongs to no entity and was never built, so it has no state components to
    // switch.
    bare.EnterSecondState();
    EXPECT_FALSE(bare.IsInFirstState());
    bare.EnterFirstState();
    EXPECT_TRUE(bare.IsInFirstState());
}

TEST_F(TkBeastTest, RisesTravelsAndSettles)
{
    AddPoint(0.0f, 0.0f);
    AddPoint(8.0f, 0.0f); // a length of 8: exact steps of 1/8
    // The first wait is 0.041 of a second (the first fraction after seed 1); later ones 0.8 to 1.2.
    m_oSettings.m_fWaitTime = 1.0f;
    Make();
    ExpectNear(m_pBeast->GetPosition(), qCVec3(0.0f, 0.0f, 0.0f), "placed at the first point");
    struct Want
    {
        qCTkEntityCpntBeastPatrolPath::EState m_eState;
        qCVec3 m_v3At;
    };
    using S = qCTkEntityCpntBeastPatrolPath;
    // One entry for each step, 18 in all. Changing state takes a step of its own without movement:
    // the beast is first Rising at height 0, then at 1 and 2, and first Travelling still at x = 0.
    std::vector<Want> want = {
        {S::State_Waiting, {0.0f, 0.0f, 0.0f}},   {S::State_Rising, {0.0f, 0.0f, 0.0f}},    {S::State_Rising, {0.0f, 1.0f, 0.0f}},
        {S::State_Rising, {0.0f, 2.0f, 0.0f}},    {S::State_Travelling, {0.0f, 2.0f, 0.0f}},
    };
    for (int i = 1; i <= 8; ++i)
        want.push_back({S::State_Travelling, {f32(i), 2.0f, 0.0f}});
    want.push_back({S::State_Settling, {8.0f, 2.0f, 0.0f}});
    want.push_back({S::State_Settling, {8.0f, 2.0f, 0.0f}});
    want.push_back({S::State_Settling, {8.0f, 1.0f, 0.0f}});
    want.push_back({S::State_Settling, {8.0f, 0.0f, 0.0f}});
    want.push_back({S::State_Waiting, {8.0f, 0.0f, 0.0f}});
    for (size_t i = 0; i < want.size(); ++i)
    {
        Step();
        EXPECT_EQ(Path()->GetState(), want[i].m_eState) << "step " << i;
        ExpectNear(m_pBeast->GetPosition(), want[i].m_v3At, "step " + std::to_string(i));
    }
    // Moving it ran the second state at the path's speed; waiting, the first at speed 1.
    EXPECT_EQ(m_oSpeeds.m_vText[m_oSpeeds.m_vText.size() - 2], "10");
    EXPECT_EQ(m_oSpeeds.m_vText.back(), "1");
    EXPECT_TRUE(Controller()->IsInFirstState());
    // At the end of a path without looping it turns back, once its wait ran out.
    for (int i = 0; i < 20 && Path()->GetState() == S::State_Waiting; ++i)
        Step();
    // A wait of at most 1.2 s is over after about 12 steps of 0.1 s, so the limit of 20 leaves
    // room and still ends the loop if the path never sets off.
    EXPECT_EQ(Path()->GetState(), S::State_Rising);
    // The current index is the point being headed for, the previous one the point being left: from
    // 1 back to 0.
    EXPECT_EQ(Path()->GetCurrentIndex(), 0u);
    EXPECT_EQ(Path()->GetPreviousIndex(), 1u);
}

TEST_F(TkBeastTest, VisitsThePointsInOrder)
{
    struct Case
    {
        bool m_bLoop;
        std::vector<u32> m_vWant;
    };
    // Looping goes from point 3 straight to 0. Without looping the order reverses at 3 and again
    // at 0, and neither end is visited twice in a row.
    const Case cases[] = {{true, {1, 2, 3, 0, 1}}, {false, {1, 2, 3, 2, 1, 0, 1}}};
    for (const Case& c : cases)
    {
        // Drops the patrol and the points of the case before; otherwise the second case would run
        // on eight points.
        TearDown();
        m_oSettings.m_bLoop = c.m_bLoop;
        m_oSettings.m_fHeight = 0.0f;
        for (u32 i = 0; i < 4; ++i)
            AddPoint(f32(i) * 3.0f, f32(i % 2));
        Make();
        std::vector<u32> got;
        // The starting index is not recorded, so both lists begin with the first change, to 1.
        u32 last = Path()->GetCurrentIndex();
        for (int i = 0; i < 200 && got.size() < c.m_vWant.size(); ++i)
        {
            Step();
            if (Path()->GetCurrentIndex() != last)
                got.push_back(last = Path()->GetCurrentIndex());
        }
        EXPECT_EQ(got, c.m_vWant) << "loop " << c.m_bLoop;
    }
}

TEST_F(TkBeastTest, StaysAtTheLastPointAndAsksToLeave)
{
    m_oSettings.m_bLeaveAtLastPoint = true;
    m_oSettings.m_fHeight = 0.0f;
    AddPoint(0.0f, 0.0f);
    AddPoint(2.0f, 0.0f);
    Make();
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(Path()->GetCurrentIndex(), 1u);
    EXPECT_EQ(Path()->GetState(), qCTkEntityCpntBeastPatrolPath::State_Waiting);
    ExpectNear(m_pBeast->GetPosition(), qCVec3(2.0f, 0.0f, 0.0f), "at the last point");
    // The request to leave is seen as a deferred notification on the beast, which still stands at
    // the point.
    EXPECT_GT(m_pBeast->GetDeferredNotifyCount(), 0u);
}

TEST_F(TkBeastTest, WobbleFadesAtBothEnds)
{
    m_oSettings.m_v2NoiseAmplitude = qCVec2(1.0f, 1.0f);
    m_oSettings.m_fNoiseFrequency = 0.37f;
    AddPoint(0.0f, 0.0f);
    AddPoint(0.0f, 10.0f);
    Make();
    qCVec3 up;
    const qCVec3 lift(0.0f, 2.0f, 0.0f);
    ExpectNear(Path()->PathPosition(0, 0.0f, up), qCVec3(0.0f, 0.0f, 0.0f) + lift, "start");
    ExpectNear(up, qCVec3(0.0f, 1.0f, 0.0f), "up of identity points");
    ExpectNear(Path()->PathPosition(0, 1.0f, up), qCVec3(0.0f, 0.0f, 10.0f) + lift, "end");
    // Halfway the full wobble, turned into the segment's frame (its length is kept).
    for (f32 t : {0.3f, 0.5f, 0.7f})
    {
        // Takes away the straight line and the lift, which leaves the wobble alone. At t = 0.3 the
        // line is at z = 3.
        const qCVec3 off = Path()->PathPosition(0, t, up) - qCVec3(0.0f, 0.0f, 10.0f * t) - lift;
        // Noise takes the distance along the segment, not the fraction. Lengths are compared
        // because the turn into the segment's frame may swap axes or signs.
        EXPECT_NEAR(off.GetNorm(), Path()->Noise(10.0f * t).GetNorm(), 1e-4f) << t;
        EXPECT_NEAR(off.m_fZ, 0.0f, 1e-4f) << "the wobble stays across and above the segment";
    }
    // If the noise were zero, the comparisons above would hold without showing anything.
    EXPECT_GT(Path()->Noise(5.0f).GetSquaredNorm(), 0.0f);
    // Blending the height: no lift at the points.
    m_oSettings.m_bBlendHeightAtPoints = true;
    // The flag was set after Make and still counts, so the path reads it from the settings on each
    // call.
    ExpectNear(Path()->PathPosition(0, 0.0f, up), qCVec3(0.0f, 0.0f, 0.0f), "blended start");
}

TEST(TkBeastSettings, StoredByMinorVersion)
{
    EnsureMetaStarted();
    for (u32 minor : {0u, 1u, 2u, 3u, 4u, 5u, 6u})
    {
        qCTkEntityCpntBeastPatrolPathSettings written;
        auto* point = new qCTkBeastPathPoint();
        point->m_v3Position = qCVec3(1.0f, 2.0f, 3.0f);
        point->m_qRotation = qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f);
        written.m_vpPoints.Append(point);
        // The values written differ from the defaults, so a field that an older version leaves out
        // can be told from one that was read.
        written.m_fSpeed = 4.0f;
        written.m_oSpawner.SetPath("level:Beast"_qs);
        written.m_fNoiseFrequency = 0.5f;
        written.m_v2NoiseAmplitude = qCVec2(3.0f, 7.0f);
        written.m_fHeight = 5.0f;
        written.m_bFaceMovement = true;
        written.m_bUseWaitTime = true;
        written.m_bBlendHeightAtPoints = true;
        written.m_fTurnSpeed = 9.0f;
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntBeastPatrolPathSettings::GetStaticMetaClass()};
            // Lives only until the closing brace: the text is written as the older minor version,
            // but read back as the current one.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntBeastPatrolPathSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        ASSERT_EQ(read.m_vpPoints.GetCount(), 1u);
        EXPECT_EQ(read.m_vpPoints[0]->m_qRotation.m_fY, 1.0f);
        EXPECT_EQ(read.m_vpPoints[0]->m_v3Position.m_fZ, 3.0f);
        EXPECT_EQ(read.m_fSpeed, 4.0f);
        EXPECT_EQ(ToStdString(read.m_oSpawner.GetPath()), "level:Beast");
        EXPECT_EQ(read.m_fNoiseFrequency, 0.5f);
        // Old files hold one amplitude for both axes.
        EXPECT_EQ(read.m_v2NoiseAmplitude.m_fY, minor >= 2 ? 7.0f : 3.0f) << minor;
        EXPECT_EQ(read.m_v2NoiseAmplitude.m_fX, 3.0f) << minor;
        // From here on each field appears at its own minor version and keeps its default below it:
        // height 2, turn speed 3 and the flags off.
        EXPECT_EQ(read.m_fHeight, minor >= 1 ? 5.0f : 2.0f) << minor;
        EXPECT_EQ(read.m_bFaceMovement, minor >= 3) << minor;
        EXPECT_EQ(read.m_bUseWaitTime, minor >= 4) << minor;
        EXPECT_EQ(read.m_bBlendHeightAtPoints, minor >= 5) << minor;
        EXPECT_EQ(read.m_fTurnSpeed, minor >= 6 ? 9.0f : 3.0f) << minor;
    }
}
} // namespace TkBeastTests
