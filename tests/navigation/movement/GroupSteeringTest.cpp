// Group steering: the single-target and group behaviours on hand-placed nodes, the component over a
// real traverser and node, its refusals (missing node, unknown behaviour), and the stored minors.
#include "navigation/movement/GroupSteering.h"

#include "entity/EntityLogicTestSupport.h"
#include "game_framework/navigation/Gpn.h"
#include "meta/MetaTestSupport.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/navmesh/OlderMinor.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace GroupSteeringTest
{
using C = qCEntityCpntGroupSteering;

// The tolerance is absolute and applies to each component, which suits the tables below: their
// largest expected component is about 2.64. A failing row therefore names the axis that is off.
void ExpectNear(const qCVec3& got, const qCVec3& want)
{
    EXPECT_NEAR(got.m_fX, want.m_fX, 1e-5f);
    EXPECT_NEAR(got.m_fY, want.m_fY, 1e-5f);
    EXPECT_NEAR(got.m_fZ, want.m_fZ, 1e-5f);
}

// The expected values in both tables are worked out from these defaults: weight 1 leaves the
// result unscaled, and radius 10 puts a node at distance 5 halfway out. Changing a default means
// recomputing the rows that rely on it.
qCSteeringDef Def(f32 weight = 1.0f, f32 security = 0.0f, f32 radius = 10.0f)
{
    qCSteeringDef def;
    def.m_fWeight = weight;
    def.m_fSecurity = security;
    def.m_fRadius = radius;
    return def;
}

// The pickers filter on the settings classes of the linked components, named so in the editor,
// and take the entity's first one when no name is given.
TEST(GroupSteering, PickersFilterOnTheLinkedComponentsSettings)
{
    // The meta system has to be started before the settings are built and their static meta class
    // pointers are read into the table.
    EnsureMetaStarted();
    const qCEntityCpntGroupSteeringSettings settings;
    const struct
    {
        // Held by reference, so each row looks at the picker inside the settings object, which
        // must outlive the table.
        const qCEntityCpntPicker& m_oPicker;
        const qIMetaClass* m_pFilter;
        const char* m_szLabelEnd;
    } cases[] = {
        {settings.m_oTraverserPicker, qCEntityCpntGpnTraverserSettings::s_pMetaClass, " (Gpn Traverser)"},
        {settings.m_oGpnPicker, qCEntityCpntGpnSettings::s_pMetaClass, " (Global Positioning Node (GPN))"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_oPicker.m_pRequiredClass, c.m_pFilter) << c.m_szLabelEnd;
        EXPECT_TRUE(c.m_oPicker.m_bAcceptAny) << c.m_szLabelEnd;
        qCTString<qChar> label;
        c.m_oPicker.GetClassLabel(label);
        // Only the end of the label is compared, so the text in front of the parenthesis can
        // change without breaking the test.
        EXPECT_TRUE(std::string(label.CStr()).ends_with(c.m_szLabelEnd)) << label.CStr();
    }
}

TEST(GroupSteering, SingleTargetBehaviours)
{
    // The steered body stands at the origin in each row, so the target is also the offset to it.
    // The seek and flee rows away from the target follow (desired velocity - velocity) / speed:
    // fleeing at speed 2 while moving at 1 gives (-2 - 1) / 2 = -1.5.
    struct Case
    {
        const char* what;
        u32 behaviour;
        qCSteeringDef def;
        qCVec3 velocity, target;
        f32 speed;
        // Just one row passes a non-zero arrival velocity: 2 on z, divided by the speed of 2,
        // becomes the extra 1 on z in its expected result.
        qCVec3 arrival, want;
    };
    const qCVec3 zero(0.0f, 0.0f, 0.0f);
    const qCVec3 far(10.0f, 0.0f, 0.0f);
    // Inside the radius, arrival scales the desired speed by distance / radius: 2 * 5 / 10 = 1,
    // and divided by the speed that is 0.5. At distance 0 the desired speed is 0, so just the
    // braking part -1 / 2 is left. A security of 0.5 shortens the seek result to 0.5, while the
    // default of 0 lets the flee row reach 1.5. A speed of 0 must give zero even with a velocity,
    // since it cannot serve as a divisor.
    const Case cases[] = {
        {"seek", SteeringBehaviour_Seek, Def(), zero, far, 2.0f, zero, {1.0f, 0.0f, 0.0f}},
        {"seek clamped by the security", SteeringBehaviour_Seek, Def(1.0f, 0.5f), zero, far, 2.0f, zero, {0.5f, 0.0f, 0.0f}},
        {"a negative weight reverses", SteeringBehaviour_Seek, Def(-1.0f), zero, far, 2.0f, zero, {-1.0f, 0.0f, 0.0f}},
        {"flee, relative to the velocity", SteeringBehaviour_Flee, Def(), {1.0f, 0.0f, 0.0f}, far, 2.0f, zero, {-1.5f, 0.0f, 0.0f}},
        {"seek on the target: up z", SteeringBehaviour_Seek, Def(), zero, zero, 2.0f, zero, {0.0f, 0.0f, 1.0f}},
        {"flee on the target: down z", SteeringBehaviour_Flee, Def(), zero, zero, 2.0f, zero, {0.0f, 0.0f, -1.0f}},
        {"no speed", SteeringBehaviour_Seek, Def(), {1.0f, 0.0f, 0.0f}, far, 0.0f, zero, zero},
        {"arrival inside the radius slows", SteeringBehaviour_Arrival, Def(), zero, {5.0f, 0.0f, 0.0f}, 2.0f, zero, {0.5f, 0.0f, 0.0f}},
        {"arrival outside it does not", SteeringBehaviour_Arrival, Def(), zero, {20.0f, 0.0f, 0.0f}, 2.0f, zero, {1.0f, 0.0f, 0.0f}},
        {"arrival at distance 0 brakes", SteeringBehaviour_Arrival, Def(), {1.0f, 0.0f, 0.0f}, zero, 2.0f, zero, {-0.5f, 0.0f, 0.0f}},
        {"arrival without a radius: full speed", SteeringBehaviour_Arrival, Def(1.0f, 0.0f, 0.0f), zero, {5.0f, 0.0f, 0.0f}, 2.0f, zero, {1.0f, 0.0f, 0.0f}},
        {"arrival at speed adds the velocity", SteeringBehaviour_ArrivalAtSpeed, Def(), zero, {5.0f, 0.0f, 0.0f}, 2.0f, {0.0f, 0.0f, 2.0f}, {0.5f, 0.0f, 1.0f}},
        {"a group behaviour is not a target one", SteeringBehaviour_Separation, Def(), zero, far, 2.0f, zero, zero},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectNear(C::ComputeToTarget(c.behaviour, c.def, zero, c.velocity, c.target, c.speed, c.arrival), c.want);
    }
}

TEST(GroupSteering, GroupBehaviours)
{
    // A negative radius means SetRadius is not called for that node. The velocity is stored
    // whatever the moving flag says, which lets a row prove that a stationary node's velocity is
    // ignored.
    struct Node
    {
        qCVec3 position;
        f32 radius; // < 0: none
        qCVec3 velocity;
        bool moving;
    };
    struct Case
    {
        const char* what;
        u32 behaviour;
        qCSteeringDef def;
        f32 selfRadius; // < 0: none
        // Kept apart from the radius value so that a row can set the two in disagreement, as the
        // cohesion row does with radius 1 and the flag off.
        bool selfRadiusFlag;
        std::vector<Node> nodes;
        qCVec3 want;
    };
    const qCVec3 zero(0.0f, 0.0f, 0.0f);
    // A view of 1 radian reaches 0.5 to either side. The node straight behind is at angle pi, so
    // its factor is 1 - pi / 0.5, about -5.28. It is not clamped at 0, and -0.5 times it gives a
    // push of about +2.64 on x.
    qCSteeringDef narrow = Def();
    narrow.m_bFullCircle = false;
    narrow.m_fAngle = 1.0f;
    // The evade push shrinks with the angle off the facing direction, +z. A node at (3, 0, 4) is 5
    // away with a cosine of 4 / 5, so the angle is about 0.64 and the factor about 0.795, giving
    // roughly -0.398 on x.
    const f32 tieWeight = 1.0f - std::acos(0.8f) / std::numbers::pi_v<f32>;
    // Separation sums its nodes: the one on top adds (0, 0, 1), the one at (5, 3, 0) adds (-0.5,
    // -0.3, 0), and the one at 20 is out of range and adds nothing. Alignment averages the two
    // moving velocities to (1, 0, 2) and subtracts the own velocity (1, 0, 0), which leaves (0, 0,
    // 2). With nothing moving it gives zero, not the negated own velocity. The cohesion result
    // equals 4 * (4 - 1) / 10 = 1.2, and the node at 0.5, inside the self radius of 1, adds
    // nothing.
    const Case cases[] = {
        {"separation: on top, linear zone, far", SteeringBehaviour_Separation, Def(), 0.0f, false,
         {{zero, -1.0f, zero, false}, {{5.0f, 3.0f, 0.0f}, -1.0f, zero, false}, {{20.0f, 0.0f, 0.0f}, -1.0f, zero, false}},
         {-0.5f, -0.3f, 1.0f}},
        {"separation widened by both radii", SteeringBehaviour_Separation, Def(), 1.0f, true,
         {{{5.0f, 0.0f, 0.0f}, 1.0f, zero, false}}, {-0.7f, 0.0f, 0.0f}},
        {"separation inside the radii: full push", SteeringBehaviour_Separation, Def(), 1.0f, true,
         {{{0.0f, 0.0f, 1.5f}, 1.0f, zero, false}}, {0.0f, 0.0f, -1.0f}},
        {"separation without weight", SteeringBehaviour_Separation, Def(0.0f), 0.0f, false,
         {{zero, -1.0f, zero, false}}, zero},
        {"cohesion reads the self radius without its flag", SteeringBehaviour_Cohesion, Def(), 1.0f, false,
         {{{4.0f, 0.0f, 0.0f}, -1.0f, zero, false}, {{0.0f, 0.0f, 0.5f}, -1.0f, zero, false}}, {1.2f, 0.0f, 0.0f}},
        {"cohesion without a radius", SteeringBehaviour_Cohesion, Def(1.0f, 0.0f, 0.0f), 0.0f, false,
         {{{4.0f, 0.0f, 0.0f}, -1.0f, zero, false}}, zero},
        {"alignment averages the moving nodes", SteeringBehaviour_Alignment, Def(), 0.0f, false,
         {{zero, -1.0f, {2.0f, 0.0f, 0.0f}, true},
          {zero, -1.0f, {0.0f, 0.0f, 4.0f}, true},
          {zero, -1.0f, {100.0f, 0.0f, 0.0f}, false}},
         {0.0f, 0.0f, 2.0f}},
        {"alignment with nothing moving", SteeringBehaviour_Alignment, Def(), 0.0f, false,
         {{zero, -1.0f, {2.0f, 0.0f, 0.0f}, false}}, zero},
        {"evade ahead: pushed sideways", SteeringBehaviour_Evade, Def(), 0.0f, false,
         {{{0.0f, 0.0f, 5.0f}, -1.0f, zero, false}}, {-0.5f, 0.0f, 0.0f}},
        {"evade: of two at the same gap the first wins", SteeringBehaviour_Evade, Def(), 0.0f, false,
         {{{3.0f, 0.0f, 4.0f}, -1.0f, zero, false}, {{-3.0f, 0.0f, 4.0f}, -1.0f, zero, false}},
         {-0.5f * tieWeight, 0.0f, 0.0f}},
        {"evade: the nearer node wins", SteeringBehaviour_Evade, Def(), 0.0f, false,
         {{{0.0f, 0.0f, 8.0f}, -1.0f, zero, false}, {{0.0f, 0.0f, 5.0f}, -1.0f, zero, false}}, {-0.5f, 0.0f, 0.0f}},
        {"evade: behind, out of a narrow view, reverses", SteeringBehaviour_Evade, narrow, 0.0f, false,
         {{{0.0f, 0.0f, -5.0f}, -1.0f, zero, false}},
         {-0.5f * (1.0f - std::numbers::pi_v<f32> / 0.5f), 0.0f, 0.0f}},
        {"evade: beyond the radius", SteeringBehaviour_Evade, Def(), 0.0f, false,
         {{{0.0f, 0.0f, 12.0f}, -1.0f, zero, false}}, zero},
        {"an unknown behaviour", 8, Def(), 0.0f, false, {{zero, -1.0f, zero, false}}, zero},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qCGpn self;
        self.SetPosition(zero);
        self.SetDirection({0.0f, 0.0f, 1.0f});
        // The fields are written directly rather than through SetRadius, so the value and its flag
        // stay exactly as the row gives them.
        self.m_fRadius = c.selfRadius;
        self.m_bHasRadius = c.selfRadiusFlag;
        self.m_v3Velocity = {1.0f, 0.0f, 0.0f}; // read whether moving or not
        // The node list holds plain pointers. Separate heap objects keep their addresses when this
        // vector grows, and it must stay alive until the computation below is done.
        std::vector<std::unique_ptr<qCGpn>> owned;
        qCTVector<qCGpn*> nodes;
        for (const Node& n : c.nodes)
        {
            owned.push_back(std::make_unique<qCGpn>());
            qCGpn& node = *owned.back();
            node.SetPosition(n.position);
            if (n.radius >= 0.0f)
                node.SetRadius(n.radius);
            node.m_v3Velocity = n.velocity;
            node.m_bHasVelocity = n.moving;
            nodes.Append(&node);
        }
        ExpectNear(C::ComputeInGroup(c.behaviour, c.def, self, nodes), c.want);
    }
}

// The entity's own node, findable by its own traverser, is the target.
class GroupSteeringCpnt : public EntityLogicTest
{
protected:
    // Order matters here. The context comes first because the flag values and the filter are sized
    // from it, and index 0 of each may be written only after that sizing. The components exist
    // only after Build, so they are looked up and activated last, the steering after the node and
    // the traverser it relies on.
    C* Spawn(bool withNode, u32 behaviour)
    {
        m_pContext = m_oScene.CreateContext<qCGpnSceneContext>();
        m_pContext->AddBodyWorld();
        NameSettings(m_oNode, "Node");
        m_oNode.m_uGpnId = qCGpnSceneContext::kBodyId;
        m_oNode.m_bFindableByOwnEntity = true;
        m_oNode.ResizeFlagValues(*m_pContext);
        m_oNode.m_vpFlagValues[0]->m_oDefault.SetBool(true);
        NameSettings(m_oEyes, "Eyes");
        qCGpnFilter& filter = m_oEyes.m_oCommon.m_oGpnFilter;
        filter.m_iValue = i32(qCGpnSceneContext::kBodyId);
        filter.UpdateFlagCount(m_pContext);
        filter.m_viSecondIds[0] = 1;
        auto* around = new qCEntityGpnAroundPositionTraverserSettings();
        around->m_oMaxRadius.m_oDefault.SetFloat(5.0f);
        m_oEyes.AddTraverser(around);
        m_oEyes.LoadResources(nullptr);
        NameSettings(m_oSteering, "Steering");
        m_oSteering.m_eBehaviour = behaviour;
        m_oSteering.m_oSpeed.m_oDefault.SetFloat(2.0f);
        if (withNode)
            Add(m_oNode);
        Add(m_oEyes);
        Add(m_oSteering);
        Build();
        if (withNode)
            Get<qIEntityCpnt>("Node")->Activate();
        Get<qIEntityCpnt>("Eyes")->Activate();
        // Listening starts before the activation, so a value published by the activation itself
        // would show up in the log.
        Listen("Steering", C::kSteeringValueId, m_oLog);
        auto* steering = Get<C>("Steering");
        steering->Activate();
        return steering;
    }
    void Step() { m_oHost.RunPhase(EntityPhase_Step, 0.1f); }

    qCGpnSceneContext* m_pContext = nullptr;
    qCEntityCpntGpnSettings m_oNode;
    qCEntityCpntGpnTraverserSettings m_oEyes;
    qCEntityCpntGroupSteeringSettings m_oSteering;
    CValueLog m_oLog;
};

TEST_F(GroupSteeringCpnt, SeeksTheFoundNodeEveryStepAndClearsOnDeactivation)
{
    // The node belongs to the steered entity, so the target lies at distance 0 and seek falls back
    // to +z, as in the single-target table.
    C* steering = Spawn(true, SteeringBehaviour_Seek);
    ASSERT_NE(steering->m_pTraverser, nullptr) << "the first traverser, unnamed";
    ASSERT_NE(steering->m_pGpn, nullptr);
    EXPECT_TRUE(m_oLog.m_vValues.empty()) << "activation publishes nothing";
    Step();
    ExpectNear(steering->GetSteering(), {0.0f, 0.0f, 1.0f});
    Step();
    // Both steps compute the same value and both are logged, so publishing does not wait for a
    // change.
    ASSERT_EQ(m_oLog.m_vValues.size(), 2u);
    // Deactivation publishes once more, the zero vector, so listeners do not keep steering with
    // the last value.
    steering->Deactivate();
    ASSERT_EQ(m_oLog.m_vValues.size(), 3u);
    EXPECT_EQ(steering->GetSteering(), qCVec3(0.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(m_oLog.m_vValues.size(), 3u) << "stepped only while active";
}

struct Refusal
{
    const char* what;
    bool withNode;
    u32 behaviour;
};

class GroupSteeringRefusal : public GroupSteeringCpnt, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(GroupSteeringRefusal, PublishesZero)
{
    // Either refusal still publishes one value per step. Listeners receive an explicit zero
    // instead of silence.
    C* steering = Spawn(GetParam().withNode, GetParam().behaviour);
    Step();
    ASSERT_EQ(m_oLog.m_vValues.size(), 1u);
    EXPECT_EQ(steering->GetSteering(), qCVec3(0.0f, 0.0f, 0.0f));
}

// Each row breaks one condition only: a known behaviour without a node, then a node with an
// unknown behaviour.
INSTANTIATE_TEST_SUITE_P(Steps, GroupSteeringRefusal,
                         ::testing::Values(Refusal{"no node", false, SteeringBehaviour_Seek},
                                           Refusal{"behaviour 8", true, 8u}));

TEST_F(GroupSteeringCpnt, StoredMinorsReadTheirFields)
{
    qCEntityCpntGroupSteeringSettings settings;
    settings.m_eBehaviour = SteeringBehaviour_Cohesion;
    settings.m_oSteeringDef.m_fRadius = 4.0f;
    settings.m_oSpeed.m_oDefault.SetFloat(3.0f);
    settings.m_oArrivalVelocity.m_oDefault.SetVec3(qCVec3(1.0f, 0.0f, 0.0f));
    for (u16 minor = 0; minor <= qCEntityCpntGroupSteeringSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        std::vector<u8> bytes;
        {
            // The inner scope ends the override before loading, so it covers just the save.
            const COlderMinor<qCEntityCpntGroupSteeringSettings> older(minor);
            bytes = SaveBinaryBytes(settings);
        }
        qCEntityCpntGroupSteeringSettings read;
        ASSERT_TRUE(LoadBinaryBytes(bytes, read));
        EXPECT_EQ(read.m_eBehaviour, u32(SteeringBehaviour_Cohesion));
        EXPECT_EQ(read.m_oSteeringDef.m_fRadius, 4.0f);
        // The speed and the arrival velocity are stored from minor 1 on. A minor 0 record has
        // neither, so both keep their zero defaults, while the behaviour and the radius are read
        // at each minor.
        EXPECT_EQ(read.m_oSpeed.m_oDefault.GetFloat(), minor >= 1 ? 3.0f : 0.0f);
        EXPECT_EQ(read.m_oArrivalVelocity.m_oDefault.GetVec3(),
                  minor >= 1 ? qCVec3(1.0f, 0.0f, 0.0f) : qCVec3(0.0f, 0.0f, 0.0f));
        // Dropping the last two bytes must fail the load at each minor, not yield partly filled
        // settings that pass as complete.
        bytes.resize(bytes.size() - 2);
        qCEntityCpntGroupSteeringSettings cut;
        EXPECT_FALSE(LoadBinaryBytes(bytes, cut)) << "a cut record fails";
    }
}
} // namespace GroupSteeringTest
