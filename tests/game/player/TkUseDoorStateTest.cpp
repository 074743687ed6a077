// The use-door state at 60 Hz: the walk to the door, the teleport to the partner, the wait behind
// the fade, the walk out and the doors' call-backs; doors that do not teleport or fade, an
// interruption after the teleport and a door whose entity leaves while held.
#include "TkPlayerTestSupport.h"

#include "game/level_mechanics/TkTeleportDoor.h"
#include "game/player/states/TkUseDoorState.h"
#include "maths/ImRenderer.h"

#include <cmath>

namespace
{
using DoorCpnt = qCTkEntityCpntTeleportDoorController;
using UseDoorState = qCTkEntityCpntEnhancedStateUseDoor;

class TkUseDoorStateTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oState, "door state");
        TkName(m_oGate, "gate");
        // Entered while the gate is on.
        m_oState.m_oEntryCondition.SetSource("gate"_qs, i32(qIEntityCpnt::kActiveValueId));
        m_oState.m_oEntryCondition.m_oDefault.SetBool(false);
        Add(m_oState);
        Add(m_oGate);
        Build();
        for (u32 i = 0; i < 2; ++i)
        {
            TkName(m_aoDoor[i], "door");
            TkName(m_aoArrived[i], "arrived");
            TkName(m_aoDeparted[i], "departed");
            TkName(m_aoArrivalDone[i], "done");
            TkName(m_aoInUse[i], "in use");
            TkPick(m_aoDoor[i].m_oArrivalTarget, "arrived");
            TkPick(m_aoDoor[i].m_oDepartureTarget, "departed");
            TkPick(m_aoDoor[i].m_oArrivalDoneTarget, "done");
            TkPick(m_aoDoor[i].m_oUseStartTarget, "in use");
            m_aoDoor[i].m_v3DoorPoint = qCVec3(0.0f, 0.0f, 1.0f);
            m_aoDoor[i].m_v3ExitPoint = qCVec3(0.0f, 0.0f, -1.0f);
        }
    }
    // The two doors' entities: A at (0, 0, 3), B at (20, 0, 0) turned a quarter about y.
    void MakeDoors()
    {
        const qCVec3 at[2] = {qCVec3(0.0f, 0.0f, 3.0f), qCVec3(20.0f, 0.0f, 0.0f)};
        for (u32 i = 0; i < 2; ++i)
        {
            qCTVector<qIEntityCpntSettings*> list;
            for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{
                     &m_aoDoor[i], &m_aoArrived[i], &m_aoDeparted[i], &m_aoArrivalDone[i], &m_aoInUse[i]})
                list.Append(s);
            m_apDoors[i] = MakeEntity(list);
            m_apDoors[i]->LeaveScene();
            m_apDoors[i]->SetPosition(at[i], "test");
            if (i == 1)
                m_apDoors[i]->SetRotation(qCQuaternion(0.0f, std::sin(0.7853982f), 0.0f, std::cos(0.7853982f)));
            m_apDoors[i]->EnterScene();
        }
        DoorA()->SetPartner(DoorB());
        DoorB()->SetPartner(DoorA());
    }
    DoorCpnt* DoorA() const { return static_cast<DoorCpnt*>(m_apDoors[0]->FindCpnt(DoorCpnt::s_pMetaClass)); }
    DoorCpnt* DoorB() const { return static_cast<DoorCpnt*>(m_apDoors[1]->FindCpnt(DoorCpnt::s_pMetaClass)); }
    UseDoorState* UseDoor() const { return Get<UseDoorState>("door state"); }
    bool Active(u32 door, const char* name) const
    {
        const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
        return m_apDoors[door]->FindCpntByName(&id)->IsActive();
    }
    // Offers door A and enters the state as the machine would.
    void Enter()
    {
        Get<qIEntityCpnt>("gate")->Activate();
        UseDoor()->SetDoor(DoorA());
        ASSERT_TRUE(UseDoor()->CanEnter());
        UseDoor()->Activate();
    }
    // Steps of 1/60 s until the state ends (true) or steps run out.
    bool Run(u32 steps)
    {
        for (u32 i = 0; i < steps; ++i)
        {
            m_oTime.Advance(1.0f / 60.0f);
            if (UseDoor()->UpdateState(m_oTime) == 1)
                return true;
        }
        return false;
    }
    static f32 Distance(const qCVec3& a, const qCVec3& b) { return std::sqrt((a - b).Dot(a - b)); }

    qCTkEntityCpntEnhancedStateUseDoorSettings m_oState;
    CTkMarkCpntSettings m_oGate;
    qCTkEntityCpntTeleportDoorControllerSettings m_aoDoor[2];
    CTkMarkCpntSettings m_aoArrived[2], m_aoDeparted[2], m_aoArrivalDone[2], m_aoInUse[2];
    std::unique_ptr<qCEntity> m_apDoors[2];
    qSTime m_oTime;
};
} // namespace

// With the fade: walk in, teleport onto B's point (turned with B), wait out the fade-in delay,
// walk to B's exit point and end; A's users go up and down, the call-backs fire on their doors.
TEST_F(TkUseDoorStateTest, WalksInTeleportsWaitsBehindTheFadeAndWalksOut)
{
    MakeDoors();
    EXPECT_LT(Distance(DoorB()->GetWorldDoorPoint(), qCVec3(21.0f, 0.0f, 0.0f)), 1e-5f);
    Enter();
    EXPECT_EQ(DoorA()->GetUsers(), 1);
    EXPECT_TRUE(Active(0, "in use"));
    bool faded = false;
    for (u32 i = 0; i < 200 && !UseDoor()->IsTeleported(); ++i)
    {
        m_oTime.Advance(1.0f / 60.0f);
        const f32 before = Distance(m_pEntity->GetPosition(), DoorA()->GetWorldDoorPoint());
        ASSERT_EQ(UseDoor()->UpdateState(m_oTime), 0);
        // Shown once within (fade time + 0.1) x speed of the point.
        if (!faded && UseDoor()->IsFadeShown())
        {
            faded = true;
            EXPECT_LE(before, 1.2f + 1e-4f);
            EXPECT_GT(before, 1.2f - 4.0f / 60.0f);
        }
    }
    ASSERT_TRUE(UseDoor()->IsTeleported());
    EXPECT_TRUE(faded);
    EXPECT_LT(Distance(m_pEntity->GetPosition(), DoorB()->GetWorldDoorPoint()), 1e-5f);
    EXPECT_TRUE(Active(1, "arrived"));
    EXPECT_TRUE(Active(0, "departed"));
    const qCVec3 teleported = m_pEntity->GetPosition();
    // Behind the fade for the fade-in delay: the player stays.
    Run(29);
    EXPECT_LT(Distance(m_pEntity->GetPosition(), teleported), 1e-6f);
    EXPECT_TRUE(UseDoor()->IsFadeShown());
    ASSERT_TRUE(Run(120));
    EXPECT_FALSE(UseDoor()->IsFadeShown());
    EXPECT_LT(Distance(m_pEntity->GetPosition(), DoorB()->GetWorldExitPoint()), 1e-6f);
    EXPECT_EQ(DoorA()->GetUsers(), 0);
    EXPECT_TRUE(Active(1, "done"));
    EXPECT_EQ(UseDoor()->GetDoor(), nullptr);
    UseDoor()->Deactivate();
    EXPECT_LT(Distance(m_pEntity->GetPosition(), DoorB()->GetWorldExitPoint()), 1e-6f);
}

// Doors that change the walk: without the fade nothing waits; a door that does not teleport ends
// at its point and leaving puts the player at its exit; an interruption after the teleport puts
// the player at the first door's exit point.
TEST_F(TkUseDoorStateTest, DoorsWithoutFadeOrTeleportAndInterruptions)
{
    m_aoDoor[0].m_bFade = false;
    MakeDoors();
    Enter();
    ASSERT_TRUE(Run(200));
    EXPECT_FALSE(UseDoor()->IsFadeShown());
    EXPECT_LT(Distance(m_pEntity->GetPosition(), DoorB()->GetWorldExitPoint()), 1e-6f);
    UseDoor()->Deactivate();

    m_aoDoor[0].m_bNoTeleport = true;
    m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 0.0f), "test");
    Enter();
    ASSERT_TRUE(Run(200));
    // Snapped within a step's walk of its point.
    EXPECT_LT(Distance(m_pEntity->GetPosition(), DoorA()->GetWorldDoorPoint()), 4.0f / 60.0f);
    UseDoor()->Deactivate();
    EXPECT_LT(Distance(m_pEntity->GetPosition(), DoorA()->GetWorldExitPoint()), 1e-6f);
    EXPECT_EQ(DoorA()->GetUsers(), 0);

    m_aoDoor[0].m_bNoTeleport = false;
    m_aoDoor[0].m_bFade = true;
    m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 0.0f), "test");
    Enter();
    for (u32 i = 0; i < 200 && !UseDoor()->IsTeleported(); ++i)
        Run(1);
    ASSERT_TRUE(UseDoor()->IsTeleported());
    UseDoor()->Deactivate();
    EXPECT_LT(Distance(m_pEntity->GetPosition(), DoorA()->GetWorldExitPoint()), 1e-6f);
    EXPECT_FALSE(UseDoor()->IsFadeShown());
    EXPECT_EQ(DoorA()->GetUsers(), 0);
}

// An offer that cannot be entered is dropped; a door whose entity leaves while held puts the
// player at its exit point (0, 0, 2), tells the far door and gives back its user, and the state
// ends; one destroyed while held does the same.
TEST_F(TkUseDoorStateTest, DroppedOffersAndADoorGoingAway)
{
    MakeDoors();
    m_oState.m_oEntryCondition.m_oDefault.SetBool(false);
    UseDoor()->SetDoor(DoorA());
    EXPECT_FALSE(UseDoor()->CanEnter());
    EXPECT_EQ(UseDoor()->GetDoor(), nullptr);
    m_oState.m_oEntryCondition.m_oDefault.SetBool(true);
    Enter();
    Run(10);
    ASSERT_EQ(DoorA()->GetUsers(), 1);
    ASSERT_FALSE(Active(1, "done"));
    m_apDoors[0]->LeaveScene();
    EXPECT_EQ(UseDoor()->GetDoor(), nullptr);
    EXPECT_EQ(DoorA()->GetUsers(), 0);
    EXPECT_TRUE(Active(1, "done"));
    EXPECT_LT(Distance(m_pEntity->GetPosition(), qCVec3(0.0f, 0.0f, 2.0f)), 1e-5f);
    EXPECT_TRUE(Run(1));
    UseDoor()->Deactivate();
    EXPECT_LT(Distance(m_pEntity->GetPosition(), qCVec3(0.0f, 0.0f, 2.0f)), 1e-5f);

    m_apDoors[0]->EnterScene();
    m_apDoors[1]->LeaveScene();
    m_apDoors[1]->EnterScene();
    DoorA()->SetPartner(DoorB());
    DoorB()->SetPartner(DoorA());
    m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 0.0f), "test");
    Enter();
    Run(10);
    m_apDoors[0].reset();
    EXPECT_EQ(UseDoor()->GetDoor(), nullptr);
    EXPECT_TRUE(Active(1, "done"));
    EXPECT_LT(Distance(m_pEntity->GetPosition(), qCVec3(0.0f, 0.0f, 2.0f)), 1e-5f);
    EXPECT_TRUE(Run(1));
    UseDoor()->Deactivate();
}

// A teleporting door whose partner leaves the scene during the walk in (the door forgets it, as on
// the partner's despawn): the use ends at this door's point, with the fade down and nothing fired
// on either door's far side; switching the state off then keeps the player there.
TEST_F(TkUseDoorStateTest, APartnerGoneBeforeTheTeleportEndsTheUseAtTheDoorPoint)
{
    MakeDoors();
    for (bool fade : {true, false})
    {
        SCOPED_TRACE(fade ? "fade" : "no fade");
        m_aoDoor[0].m_bFade = fade;
        m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 0.0f), "test");
        DoorA()->SetPartner(DoorB());
        Enter();
        Run(10);
        DoorA()->SetPartner(nullptr);
        ASSERT_TRUE(Run(200));
        EXPECT_FALSE(UseDoor()->IsTeleported());
        EXPECT_FALSE(UseDoor()->IsFadeShown());
        EXPECT_EQ(UseDoor()->GetDoor(), nullptr);
        EXPECT_EQ(DoorA()->GetUsers(), 0);
        EXPECT_LT(Distance(m_pEntity->GetPosition(), DoorA()->GetWorldDoorPoint()), 1e-6f);
        UseDoor()->Deactivate();
        EXPECT_LT(Distance(m_pEntity->GetPosition(), DoorA()->GetWorldDoorPoint()), 1e-6f);
        EXPECT_FALSE(Active(0, "departed"));
        EXPECT_FALSE(Active(1, "arrived"));
    }
}

namespace
{
class CDoorDrawRecorder : public qCImRenderer
{
public:
    void DrawSphereCircles(const qCVec3& centre, f32, const qSImDrawParams&) override { m_vCentres.push_back(centre); }
    void DrawLine(const qCVec3& from, const qCVec3& to, const qSImDrawParams&) override
    {
        m_v3From = from;
        m_v3To = to;
        ++m_iLines;
    }
    std::vector<qCVec3> m_vCentres;
    qCVec3 m_v3From, m_v3To;
    int m_iLines = 0;
};
} // namespace

// Asked to draw (whatever the settings' switch): the two points, and the exit direction turned with
// B's entity as a 4 m arrow ending a metre above it.
TEST_F(TkUseDoorStateTest, DebugDrawShowsThePointsAndTheExitArrow)
{
    MakeDoors();
    CDoorDrawRecorder recorder;
    DoorB()->DebugDraw(&recorder, nullptr);
    ASSERT_GE(recorder.m_vCentres.size(), 2u);
    EXPECT_LT(Distance(recorder.m_vCentres[0], DoorB()->GetWorldDoorPoint()), 1e-5f);
    EXPECT_LT(Distance(recorder.m_vCentres[1], DoorB()->GetWorldExitPoint()), 1e-5f);
    ASSERT_EQ(recorder.m_iLines, 1);
    EXPECT_LT(Distance(recorder.m_v3To, qCVec3(20.0f, 1.0f, 0.0f)), 1e-5f);
    EXPECT_NEAR(Distance(recorder.m_v3From, recorder.m_v3To), 4.0f, 1e-5f);
    const qCVec3 along = (recorder.m_v3To - recorder.m_v3From) * 0.25f;
    const qCVec3 expected = m_apDoors[1]->GetRotation().Rotate(qCVec3(0.0f, 0.0f, -1.0f));
    EXPECT_LT(Distance(along, expected), 1e-5f);
}
