// Interest points in the game's scene: which groups they accept, how the spots are filled
// (mandatory first, optional only beyond the mandatory count), arrival ignoring height, the
// animations played and ended, the cooldown, looping, despawned occupants, and the stored spots.
#include "TkVillageTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/combat/TkPatrolPath.h"
#include "game/level_mechanics/TkPnjInterestPoint.h"
#include "game/player/states/TkPlayAnimState.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaTestSupport.h"

#include <cmath>

namespace
{
using Point = qCTkEntityCpntPnjInterestPoint;

// Counts the discs and lines drawn, with the discs' radii.
class CTkShapeCounter : public qCImRenderer
{
public:
    void DrawCylinder(const qSImCylinder& cylinder, const qSImDrawParams&) override
    {
        m_sShapes += cylinder.m_fRadius > 0.45f ? "O" : "o";
    }
    void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams&) override { m_sShapes += "-"; }
    std::string m_sShapes;
};

qCTkPnjSpot* MakeSpot(const qCVec3& position, bool mandatory, i32 type = -1)
{
    auto* spot = new qCTkPnjSpot();
    spot->m_v3Position = position;
    spot->m_bMandatory = mandatory;
    spot->m_bSpecificCharacter = type >= 0;
    spot->m_eRequiredCharacterType = type >= 0 ? u32(type) : 14u;
    return spot;
}

class TkPnjInterestPointTest : public TkVillageFixture
{
protected:
    // A villager of that type; with a machine "main" of a play-animation state "play" and an idle
    // state "idle".
    void AddActor(const char* name, const qCVec3& position, u32 type, bool withMachine = true)
    {
        qCTkEntityCpntPnjControllerSettings* controller = AddVillager(name, position);
        controller->m_eCharacterType = type;
        if (!withMachine)
        {
            TkPick(controller->m_oMainStateMachine, "none");
            return;
        }
        auto& owner = m_oLevel.FindGo<qCEntitySpawnerGo>(qCTStringRef<qChar>(name))->GetSettings();
        auto* machine = new qCEntityCpntEnhancedStateMachineSettings();
        TkName(*machine, "main");
        machine->m_bInitiallyActive = true;
        for (const char* state : {"play", "idle"})
        {
            machine->m_vStates.Append(qCEntityCpntPicker());
            TkPick(machine->m_vStates[machine->m_vStates.GetCount() - 1], state);
        }
        auto* play = new qCTkEntityCpntEnhancedStatePlayAnimSettings();
        TkName(*play, "play");
        auto* idle = new qCEntityCpntEnhancedStateSettings();
        TkName(*idle, "idle");
        owner.AddCpntSettings(machine);
        owner.AddCpntSettings(play);
        owner.AddCpntSettings(idle);
    }
    // The point "Point" at (10, 0, 0), turned a quarter about y.
    qCTkEntityCpntPnjInterestPointSettings* AddPoint()
    {
        auto* spawner = new qCEntitySpawnerGo();
        spawner->SetName("Point"_qs);
        spawner->SetPosition(qCVec3(10.0f, 0.0f, 0.0f));
        const f32 quarter = 0.25f * 3.14159265f;
        spawner->SetRotation(qCQuaternion(0.0f, std::sin(quarter), 0.0f, std::cos(quarter)));
        auto* point = new qCTkEntityCpntPnjInterestPointSettings();
        TkName(*point, "point");
        point->m_bInitiallyActive = true;
        spawner->GetSettings().AddCpntSettings(point);
        m_oLevel.AddGameObject(spawner);
        return point;
    }
    Point* GetPoint() const { return static_cast<Point*>(Entity("Point")->FindCpnt(Point::s_pMetaClass)); }
    Point::Group Group(std::initializer_list<const char*> names) const
    {
        Point::Group group;
        for (const char* name : names)
            group.Append(Pnj(name));
        return group;
    }
    std::string Occupants() const
    {
        std::string out;
        for (qCTkEntityCpntPnjController* npc : GetPoint()->GetOccupants())
        {
            const char* name = "-";
            for (const char* candidate : {"A", "B", "C", "D"})
                if (npc && npc == Pnj(candidate))
                    name = candidate;
            out += name;
        }
        return out;
    }
};
} // namespace

// Refused: too small a group, a missing required type (each required spot takes its own villager)
// and a point that is not free. Filled: required types first, then the other mandatory spots, the
// optional ones only beyond the mandatory count; the rest comes back.
TEST_F(TkPnjInterestPointTest, GroupsAcceptedAndSpotsFilledMandatoryFirst)
{
    qCTkEntityCpntPnjInterestPointSettings* settings = AddPoint();
    settings->AddSpot(MakeSpot(qCVec3(1.0f, 0.0f, 0.0f), false, 4));
    settings->AddSpot(MakeSpot(qCVec3(2.0f, 0.0f, 0.0f), true));
    settings->AddSpot(MakeSpot(qCVec3(3.0f, 0.0f, 0.0f), true, 5));
    AddActor("A", qCVec3(0.0f, 0.0f, 0.0f), 14);
    AddActor("B", qCVec3(0.0f, 0.0f, 1.0f), 5);
    AddActor("C", qCVec3(0.0f, 0.0f, 2.0f), 4);
    AddActor("D", qCVec3(0.0f, 0.0f, 3.0f), 14);
    Start();
    Point* point = GetPoint();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetMandatoryCount(), 2u);
    struct Case
    {
        std::initializer_list<const char*> m_oGroup;
        bool m_bAccepted;
    } cases[] = {{{"B"}, false}, {{"A", "D"}, false}, {{"A", "B"}, true}, {{"C", "B", "D"}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(point->CanAccept(Group(c.m_oGroup)), c.m_bAccepted) << *c.m_oGroup.begin();

    // Exactly the mandatory count: the optional spot of type 4 stays empty though C could take it.
    Point::Group rest = point->Place(Group({"C", "B"}), true);
    EXPECT_EQ(Occupants(), "-CB");
    EXPECT_TRUE(rest.IsEmpty());
    EXPECT_EQ(point->GetState(), Point::State_Arriving);
    EXPECT_FALSE(point->CanAccept(Group({"A", "B"}))) << "busy";
    // Teleported onto the spots, in the point's frame (turned a quarter: local x is world -z).
    const qCVec3 b = Entity("B")->GetPosition();
    EXPECT_NEAR(b.m_fX, 10.0f, 1e-4f);
    EXPECT_NEAR(b.m_fZ, -3.0f, 1e-4f);
    EXPECT_EQ(Pnj("B")->GetHoldCount(), 1);
    point->Release(Pnj("B"));
    point->Release(Pnj("C"));
    EXPECT_EQ(Pnj("B")->GetHoldCount(), 0);
    EXPECT_EQ(Occupants(), "---");

    // Larger than the mandatory count: the optional specific spot is filled; the extra comes back.
    point->BindPersistentData();
    rest = point->Place(Group({"A", "C", "B", "D"}), false);
    EXPECT_EQ(Occupants(), "CAB");
    ASSERT_EQ(rest.GetCount(), 1u);
    EXPECT_EQ(rest[0], Pnj("D"));
    EXPECT_EQ(Entity("A")->GetPosition().m_fX, 0.0f) << "walking there, not teleported";

    // Drawn only when asked: a disc and a line per spot, a second disc for a mandatory one.
    CTkShapeCounter counter;
    point->DebugDraw(&counter, nullptr);
    EXPECT_EQ(counter.m_sShapes, "");
    qSEntityDebugDrawParams asked;
    asked.m_abViewFlags[0] = true;
    point->DebugDraw(&counter, &asked);
    EXPECT_EQ(counter.m_sShapes, "O-O-oO-o");
}

// Arrival ignores height; everyone on their spot starts the animations; the ended animations
// release the villagers, and the point is free once the cooldown is exceeded. A villager without a
// main machine is let go at once.
TEST_F(TkPnjInterestPointTest, ArrivalActingAndCooldown)
{
    qCTkEntityCpntPnjInterestPointSettings* settings = AddPoint();
    settings->m_fCooldown = 0.55f;
    settings->AddSpot(MakeSpot(qCVec3(1.0f, 0.0f, 0.0f), true));
    settings->AddSpot(MakeSpot(qCVec3(-1.0f, 0.0f, 0.0f), false));
    AddActor("A", qCVec3(0.0f, 0.0f, 0.0f), 14);
    AddActor("B", qCVec3(0.0f, 0.0f, 1.0f), 14, false);
    Start();
    Point* point = GetPoint();
    point->Place(Group({"A", "B"}), false);
    qCVec3 spot, direction;
    point->GetSpotWorld(0, spot, direction);
    qCQuaternion facing;
    facing.SetLookRotation(direction, qCVec3(0.0f, 1.0f, 0.0f));
    Entity("A")->Teleport(spot + qCVec3(0.1f, 1.0f, 0.0f), facing);
    Step(0.02f);
    EXPECT_EQ(point->GetState(), Point::State_Arriving) << "B is not there yet";
    point->GetSpotWorld(1, spot, direction);
    facing.SetLookRotation(direction, qCVec3(0.0f, 1.0f, 0.0f));
    Entity("B")->Teleport(spot, facing);
    Step(0.02f);
    EXPECT_EQ(point->GetState(), Point::State_Acting);
    auto* play = static_cast<qCTkEntityCpntEnhancedStatePlayAnim*>(
        Entity("A")->FindCpnt(qCTkEntityCpntEnhancedStatePlayAnim::s_pMetaClass));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetRequestedAnimation(), 2) << "the spot's idle";
    Step(0.02f);
    EXPECT_EQ(Occupants().substr(1), "-") << "without a main machine B is let go";
    EXPECT_EQ(Pnj("B")->GetHoldCount(), 0);
    // With no animation to play the play ends; then the point releases A and cools down.
    for (int i = 0; i < 10 && point->GetState() == Point::State_Acting; ++i)
        Step(0.02f);
    EXPECT_EQ(point->GetState(), Point::State_CoolingDown);
    EXPECT_EQ(Occupants(), "--");
    EXPECT_EQ(Pnj("A")->GetHoldCount(), 0);
    for (int i = 0; i < 27; ++i)
        Step(0.02f);
    EXPECT_EQ(point->GetState(), Point::State_CoolingDown) << "0.55 s are not exceeded";
    Step(0.02f);
    Step(0.02f);
    EXPECT_EQ(point->GetState(), Point::State_Free);
}

// Looping, the point keeps its villagers until it is unbound (its entity going away), which lets them
// go with their gravity back; an occupant despawned while arriving frees its spot and the others
// still arrive.
TEST_F(TkPnjInterestPointTest, LoopingKeepsTheGroupUntilUnboundAndDespawnedOccupantsLeave)
{
    qCTkEntityCpntPnjInterestPointSettings* settings = AddPoint();
    settings->m_bLoop = true;
    settings->AddSpot(MakeSpot(qCVec3(1.0f, 0.0f, 0.0f), true));
    settings->AddSpot(MakeSpot(qCVec3(-1.0f, 0.0f, 0.0f), true));
    AddActor("A", qCVec3(0.0f, 0.0f, 0.0f), 14);
    AddActor("B", qCVec3(0.0f, 0.0f, 1.0f), 14);
    Start();
    Point* point = GetPoint();
    point->Place(Group({"A", "B"}), false);
    qCEntity* b = Entity("B");
    b->GetSpawner()->RequestDespawn(b, true);
    EXPECT_EQ(Occupants(), "A-");
    qCVec3 spot, direction;
    point->GetSpotWorld(0, spot, direction);
    qCQuaternion facing;
    facing.SetLookRotation(direction, qCVec3(0.0f, 1.0f, 0.0f));
    Entity("A")->Teleport(spot, facing);
    for (int i = 0; i < 100; ++i)
        Step(0.1f);
    EXPECT_EQ(point->GetState(), Point::State_Acting);
    EXPECT_EQ(Occupants(), "A-");
    EXPECT_EQ(Pnj("A")->GetHoldCount(), 1);
    point->Deactivate();
    point->UnbindPersistentData();
    EXPECT_EQ(Pnj("A")->GetHoldCount(), 0) << "a villager held for ever would float without gravity";
    point->BindPersistentData();
    EXPECT_EQ(Occupants(), "--");
}

// Spots of layouts 1.0 to 1.2 read back; a type above 19 or a main-layer animation above 59 fails,
// and so do the settings holding such a spot.
TEST(TkPnjSpotSettings, StoredByMinorVersion)
{
    EnsureMetaStarted();
    for (u32 minor : {0u, 1u, 2u})
    {
        SCOPED_TRACE(minor);
        qCTkEntityCpntPnjInterestPointSettings written;
        written.m_bLoop = true;
        written.m_fCooldown = 30.0f;
        qCTkPnjSpot* spot = MakeSpot(qCVec3(1.0f, 2.0f, 3.0f), true, 6);
        spot->m_v3Direction = qCVec3(1.0f, 0.0f, 0.0f);
        spot->m_iTopBodyAnim = 4;
        spot->m_oAnimOptions.m_bLoop = true;
        spot->m_eMainLayerAnim = 9;
        spot->m_iAnimatorAnim = 3;
        written.AddSpot(spot);
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkPnjSpot::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntPnjInterestPointSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_TRUE(read.m_bLoop);
        EXPECT_EQ(read.m_fCooldown, 30.0f);
        ASSERT_EQ(read.m_vpSpots.GetCount(), 1u);
        const qCTkPnjSpot& got = *read.m_vpSpots[0];
        EXPECT_TRUE(got.m_bSpecificCharacter && got.m_bMandatory);
        EXPECT_EQ(got.m_eRequiredCharacterType, 6u);
        EXPECT_EQ(got.m_v3Position.m_fZ, 3.0f);
        EXPECT_EQ(got.m_v3Direction.m_fX, 1.0f);
        EXPECT_EQ(got.m_iTopBodyAnim, 4);
        EXPECT_TRUE(got.m_oAnimOptions.m_bLoop);
        EXPECT_EQ(got.m_eMainLayerAnim, minor >= 1 ? 9 : 2);
        EXPECT_EQ(got.m_iAnimatorAnim, minor >= 2 ? 3 : -1);
    }
    struct Case
    {
        u32 m_uType, m_uAnim;
        bool m_bRead;
    } cases[] = {{19, 59, true}, {20, 2, false}, {14, 60, false}};
    for (const Case& c : cases)
    {
        qCTkEntityCpntPnjInterestPointSettings written;
        qCTkPnjSpot* spot = MakeSpot(qCVec3(0.0f, 0.0f, 0.0f), false, i32(c.m_uType));
        spot->m_eMainLayerAnim = i32(c.m_uAnim);
        written.AddSpot(spot);
        qCTkEntityCpntPnjInterestPointSettings read;
        EXPECT_EQ(LoadFromText(SaveToText(written), read), c.m_bRead) << c.m_uType << " " << c.m_uAnim;
    }
}

// A patrol group arriving at a point whose interest point takes it walks to the spots (not
// teleported), is not steered while the point holds it, and moves on once the point lets it go.
TEST_F(TkPnjInterestPointTest, APatrolHandsItsGroupToTheInterestPointOfAPoint)
{
    qCTkEntityCpntPnjInterestPointSettings* settings = AddPoint();
    settings->m_fCooldown = 0.0f;
    settings->AddSpot(MakeSpot(qCVec3(1.0f, 0.0f, 0.0f), true));
    AddActor("A", qCVec3(10.0f, 0.0f, 0.0f), 14);
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName("Path"_qs);
    auto* path = new qCTkEntityCpntPatrolPathSettings();
    path->m_bInitiallyActive = true;
    path->m_oSpawners.Append("level:A"_qs);
    for (const qCVec3& at : {qCVec3(10.0f, 0.0f, 0.0f), qCVec3(20.0f, 0.0f, 0.0f)})
    {
        auto* p = new qCTkPathPoint();
        p->m_v3Position = at;
        p->m_fInterestChance = 1.0f;
        path->AddPoint(p);
    }
    path->m_vpPoints[0]->m_oInterestSpawner.SetPath("level:Point"_qs);
    spawner->GetSettings().AddCpntSettings(path);
    m_oLevel.AddGameObject(spawner);
    Start();
    auto* patrol = static_cast<qCTkEntityCpntPatrolPath*>(Entity("Path")->FindCpnt(qCTkEntityCpntPatrolPath::s_pMetaClass));
    ASSERT_NE(patrol, nullptr);
    ASSERT_EQ(patrol->GetFollowers().GetCount(), 1u);
    // Adopted at the first point: the next update is an arrival there.
    Step(0.02f);
    EXPECT_EQ(patrol->GetBusyInterestPoint(), GetPoint());
    EXPECT_EQ(Occupants(), "A");
    EXPECT_EQ(Entity("A")->GetPosition().m_fX, 10.0f) << "walking there";
    EXPECT_EQ(Pnj("A")->GetHoldCount(), 1);
    // Placed on the spot, the villager acts; its play ends, the point lets it go and the patrol
    // takes it on.
    qCVec3 spot, direction;
    GetPoint()->GetSpotWorld(0, spot, direction);
    qCQuaternion facing;
    facing.SetLookRotation(direction, qCVec3(0.0f, 1.0f, 0.0f));
    Entity("A")->Teleport(spot, facing);
    for (int i = 0; i < 10 && patrol->GetBusyInterestPoint(); ++i)
        Step(0.02f);
    EXPECT_EQ(patrol->GetBusyInterestPoint(), nullptr);
    EXPECT_EQ(Occupants(), "-");
}
