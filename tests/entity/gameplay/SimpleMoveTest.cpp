// The simple move and look-at components stepped through a test host, and the steering angle
// that turns the look-at.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/LookAt.h"
#include "entity/gameplay/SimpleMove.h"
#include "entity/gameplay/SteeringAngle.h"
#include "maths/Quaternion.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Runs the simple move and the look-at on an entity attached to a test host, and the steering
// angle by itself. A test fills in the picker defaults of a settings object, passes it to Make,
// activates the returned component and lets Step drive it through the host's step phase. Results
// are read from the component's getters, from the entity's position and rotation, and from
// listeners attached before activation. The expected numbers are worked out by hand from speeds,
// turn rates and step lengths, so a changed default in the steering settings can move them as
// well.
constexpr f32 kLookPi = 3.1415927f;

// The angle between two headings, 0 to pi.
f32 HeadingGap(f32 a, f32 b)
{
    // The absolute difference keeps fmod's result at 0 or above, and a gap past pi is measured the
    // other way round. For 3 and -3 it is 6, so 2 pi - 6 = 0.283 comes back; for pi and -pi it is
    // 0, as both name one direction.
    const f32 d = std::fmod(std::fabs(a - b), 2.0f * kLookPi);
    return d > kLookPi ? 2.0f * kLookPi - d : d;
}

// Keeps reached flags and forward vectors in separate lists, so the order between the two kinds is
// lost; CLookAtLog below keeps it.
struct CLookAtValues
{
    void OnReached(const qCEntityValueUnionArg& value) { m_vbReached.push_back(value.GetValue().GetBool()); }
    void OnForward(const qCEntityValueUnionArg& value) { m_vForward.push_back(value.GetValue().GetVec3()); }
    std::vector<bool> m_vbReached;
    std::vector<qCVec3> m_vForward;
};

// Holds one entity with one component at a time. A second Make destroys the first entity, so a
// component pointer from an earlier call must not be used after it.
class SimpleMoveTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }
    void TearDown() override { m_pEntity.reset(); }

    qIEntityCpnt* Make(qIEntityCpntSettings& settings)
    {
        // The list is a member and still holds the pointer of the previous call. Without emptying
        // it the new entity would be built from two settings, and index 0 would belong to the
        // older one.
        m_vpSettings.Clear();
        m_vpSettings.Append(&settings);
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
        // Callers downcast this pointer with static_cast, which checks nothing, so the settings
        // they pass must match the component type they cast to.
        return m_pEntity->GetCpnts()[0];
    }
    // Runs count steps of dt seconds, not one step of count x dt. The limits on speed and turn
    // apply per step, so ten steps of 0.1 s and one of 1 s can end differently.
    void Step(f32 dt = 0.1f, u32 count = 1)
    {
        for (u32 i = 0; i < count; ++i)
            m_oHost.RunPhase(EntityPhase_Step, dt);
    }

    // Declared before the entity, which was given its address, and so destroyed after it.
    CTestEntityHost m_oHost;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

// Acceleration limits the change of speed to 2 x 0.1 = 0.2 a step. The first row goes from 1.0 to
// 0.8 and on to 0, below the minimum of 1, because stopping is allowed. Half an input gives 1 +
// 0.5 x (3 - 1) = 2, which is the initial speed, so nothing changes. Full input gains 0.2 a step
// from 2 and is held at 3 from the fifth step on.
TEST_F(SimpleMoveTest, SpeedFollowsTheInputWithinAccelerationAndBounds)
{
    struct Case
    {
        const char* name;
        qCVec3 input;
        bool canStop;
        f32 initialSpeed;
        f32 speedAfterOneStep;
        // In the last row the speed falls 0.2 a step to 1.0 after five steps, meets the curve at 3
        // sin(0.3) = 0.887 on the sixth and stays on it, since the curve rises by less than 0.2 a
        // step. Ten turns of 0.05 rad give 3 sin(0.5) = 1.4383. The heading from before the turn
        // would give 3 sin(0.45) = 1.305, so this value also fixes that a step turns first and
        // sets the speed second.
        f32 speedAfterTenSteps;
    };
    // Min 1, max 3, acceleration 2 per second, steps of 0.1 s, heading +Z.
    const Case cases[] = {
        {"no input, may stop: decays to 0", {0.0f, 0.0f, 0.0f}, true, 1.0f, 0.8f, 0.0f},
        {"no input, may not stop: keeps the minimum", {0.0f, 0.0f, 0.0f}, false, 1.0f, 1.0f, 1.0f},
        {"half an input ahead: the mean speed", {0.0f, 0.0f, 0.5f}, true, 2.0f, 2.0f, 2.0f},
        {"full input ahead: the maximum", {0.0f, 0.0f, 1.0f}, true, 2.0f, 2.2f, 3.0f},
        // Across the heading the wanted speed is about 0 (the dot product): it slows while it
        // turns, then follows 3 sin(turned angle) back up.
        {"input across", {1.0f, 0.0f, 0.0f}, true, 2.0f, 1.8f, 1.4383f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCEntityCpntSimpleMoveSettings settings;
        settings.m_oInputPicker.m_oDefault.SetVec3(c.input);
        settings.m_oMinSpeedPicker.m_oDefault.SetFloat(1.0f);
        settings.m_oMaxSpeedPicker.m_oDefault.SetFloat(3.0f);
        settings.m_oAccelerationPicker.m_oDefault.SetFloat(2.0f);
        settings.m_oTurnSpeedPicker.m_oDefault.SetFloat(0.5f);
        settings.m_oInitialSpeedPicker.m_oDefault.SetFloat(c.initialSpeed);
        settings.m_oCanStopPicker.m_oDefault.SetBool(c.canStop);
        auto* move = static_cast<qCEntityCpntSimpleMove*>(Make(settings));
        move->Activate();
        Step();
        EXPECT_NEAR(move->GetRawSpeed(), c.speedAfterOneStep, 1e-4f);
        // Nine more, as the first step already ran.
        Step(0.1f, 9);
        EXPECT_NEAR(move->GetRawSpeed(), c.speedAfterTenSteps, 1e-3f);
        // These rows hold literal zeros, so the exact test picks precisely the two without input.
        if (c.input.GetSquaredNorm() == 0.0f)
        {
            EXPECT_EQ(move->GetHeading(), qCVec3(0.0f, 0.0f, 1.0f)) << "no input turns nothing";
        }
        move->Deactivate();
    }
}

// Zero acceleration holds the speed at its initial 1, so the step shows turning and scaling alone.
// At 1 rad per second the step turns 0.5 rad of the pi/2 between +Z and the input.
TEST_F(SimpleMoveTest, HeadingTurnsAtTheTurnRateAndMovesTheEntity)
{
    qCEntityCpntSimpleMoveSettings settings;
    settings.m_oInputPicker.m_oDefault.SetVec3(qCVec3(1.0f, 0.0f, 0.0f));
    settings.m_oTurnSpeedPicker.m_oDefault.SetFloat(1.0f);
    settings.m_oInitialSpeedPicker.m_oDefault.SetFloat(1.0f);
    settings.m_oAccelerationPicker.m_oDefault.SetFloat(0.0f);
    settings.m_oSpeedScalePicker.m_oDefault.SetFloat(2.0f);
    auto* move = static_cast<qCEntityCpntSimpleMove*>(Make(settings));
    move->Activate();
    Step(0.5f);
    // Half a radian toward +X, then moved by heading x 1 x 0.5 x 2.
    const qCVec3 heading(std::sin(0.5f), 0.0f, std::cos(0.5f));
    EXPECT_NEAR(move->GetHeading().Dot(heading), 1.0f, 1e-5f);
    // The factor 1 x 0.5 x 2 is 1, so the position equals the turned heading, (0.479, 0, 0.878). A
    // step that moved along the old heading would leave x at 0.
    EXPECT_NEAR(m_pEntity->GetPosition().m_fX, heading.m_fX, 1e-4f);
    EXPECT_NEAR(m_pEntity->GetPosition().m_fZ, heading.m_fZ, 1e-4f);
    EXPECT_NEAR(move->GetSpeed(), 2.0f, 1e-5f) << "the scaled speed";
    move->Deactivate();

    // Facing a zero input: no heading, and no motion, until there is an input.
    settings.m_oFaceInputPicker.m_oDefault.SetBool(true);
    settings.m_oInputPicker.m_oDefault.SetVec3(qCVec3(0.0f, 0.0f, 0.0f));
    // The edited settings take effect through a new entity. The pointer is reassigned because the
    // old component went with its entity.
    move = static_cast<qCEntityCpntSimpleMove*>(Make(settings));
    move->Activate();
    // Activation already takes the heading from the input here, without waiting for a step.
    EXPECT_EQ(move->GetHeading(), qCVec3(0.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(move->GetHeading(), qCVec3(0.0f, 0.0f, 0.0f));
    move->Deactivate();
}

TEST_F(SimpleMoveTest, SettingsStoreAllMembersAndReadTheOldClassName)
{
    qCEntityCpntSimpleMoveSettings written;
    written.m_oTurnSpeedPicker.m_oDefault.SetFloat(4.0f);
    written.m_oFaceInputPicker.m_oDefault.SetBool(true);
    const std::string text = SaveToText(written);
    // Loading goes into a separate object, so the compared values can come only from the text or
    // from the defaults.
    qCEntityCpntSimpleMoveSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_oTurnSpeedPicker.m_oDefault.GetFloat(), 4.0f);
    EXPECT_TRUE(read.m_oFaceInputPicker.m_oDefault.GetBool());

    // Stored under the basic move's name: read as simple move settings.
    std::string older = text;
    // The swap is asserted because an untouched text would load as simple move settings anyway and
    // prove nothing about the older name.
    ASSERT_TRUE(ReplaceOnce(older, "qCEntityCpntSimpleMoveSettings[321271213]",
                            "qCEntityCpntBasicMoveSettings[323102798]"))
        << older;
    qCEntityCpntSimpleMoveSettings upgraded;
    ASSERT_TRUE(LoadFromText(older, upgraded)) << older;
    EXPECT_EQ(upgraded.m_oTurnSpeedPicker.m_oDefault.GetFloat(), 4.0f);
}

// The speed is pi beyond the brake angle of pi/2 and proportionally less inside it. With 0.05 left
// it is pi x 0.05 / (pi / 2) = 0.1, so a step of 1 s would go 0.1, twice the way: clamped the
// angle ends at 0.05, not clamped at 0.1.
TEST(SteeringAngleTest, SteersSlowsNearAndLandsOnTheTarget)
{
    // Apart from the clamp flag the values stay at their defaults, so another default top speed or
    // brake angle changes the table below.
    qCSteeringAngleSettings settings;
    struct Case
    {
        const char* name;
        f32 target;
        bool clamp;
        f32 dt;
        f32 current; // after one update from 0 at rest
    };
    const Case cases[] = {
        // Far: the full speed pi at once (gain 50 x pi is within the acceleration).
        {"far", 3.0f, true, 0.1f, kLookPi * 0.1f},
        // Within the brake angle the wanted speed is pi x 0.5 / (pi / 2) = 1.
        {"near", 0.5f, true, 0.1f, 0.1f},
        // One step would pass it: it lands on it.
        {"passing, clamped", 0.05f, true, 1.0f, 0.05f},
        {"passing, not clamped", 0.05f, false, 1.0f, 0.1f},
        // Turning the short way round.
        {"the short way", -3.0f, true, 0.1f, -kLookPi * 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings.m_bClampToTarget = c.clamp;
        qCSteeringAngle angle;
        // The angle refers to its settings by pointer; they are declared outside the loop and
        // outlive it.
        angle.m_pSettings = &settings;
        angle.m_fTarget = c.target;
        angle.Update(c.dt);
        EXPECT_NEAR(angle.m_fCurrent, c.current, 1e-4f);
    }
}

// Headings are measured from +Z toward +X, so the direction +X is pi/2. Steering at the full speed
// pi covers 0.314 rad in a step of 0.1 s, well short of that, so the target is not reached.
TEST_F(SimpleMoveTest, LookAtTurnsTowardTheDirectionOrPosition)
{
    struct Case
    {
        const char* name;
        bool instant;
        bool usePosition;
        f32 heading;  // after one step of 0.1 s
        bool reached;
    };
    const Case cases[] = {
        {"instant", true, false, kLookPi * 0.5f, true},
        {"steered", false, false, kLookPi * 0.1f, false},
        // The position (0, 0, -5) lies behind the entity at the origin.
        {"position, instant", true, true, -kLookPi, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCEntityCpntLookAtSettings settings;
        // Both sources are filled in on each row and point different ways, so reading the wrong
        // one shows in the heading.
        settings.m_oDirectionPicker.m_oDefault.SetVec3(qCVec3(1.0f, 0.0f, 0.0f));
        settings.m_oPositionPicker.m_oDefault.SetVec3(qCVec3(0.0f, 0.0f, -5.0f));
        settings.m_oUsePositionPicker.m_oDefault.SetBool(c.usePosition);
        settings.m_oInstantPicker.m_oDefault.SetBool(c.instant);
        auto* look = static_cast<qCEntityCpntLookAt*>(Make(settings));
        CLookAtValues values;
        // Attached before activation, so a value published by Activate itself would be counted
        // too. The size check below asks for exactly one from activation and step together.
        look->GetValueListeners(qCEntityCpntLookAt::kReachedValueId)
            ->Append(qCEntityValueListener::FromMember<&CLookAtValues::OnReached>(&values));
        look->GetValueListeners(qCEntityCpntLookAt::kForwardValueId)
            ->Append(qCEntityValueListener::FromMember<&CLookAtValues::OnForward>(&values));
        look->Activate();
        Step();
        // Compared as directions, since straight behind may be held as pi or as -pi.
        EXPECT_NEAR(HeadingGap(look->GetSteering().m_fCurrent, c.heading), 0.0f, 1e-4f);
        ASSERT_EQ(values.m_vbReached.size(), 1u);
        EXPECT_EQ(values.m_vbReached[0], c.reached);
        // The entity turns with it: its forward vector is published.
        const qCVec3 forward = m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
        EXPECT_NEAR(forward.m_fX, std::sin(c.heading), 1e-4f);
        EXPECT_NEAR(values.m_vForward[0].m_fX, forward.m_fX, 1e-5f);
        look->Deactivate();
    }
}

namespace
{
// Every published value in order: id then the value as a float (vectors as three).
struct CLookAtLog
{
    // The callback gets the value without its id, so the id is fixed as a template argument. The
    // instantiations write into one vector, which keeps the order across different values.
    template <u32 Id>
    void On(const qCEntityValueUnionArg& value)
    {
        m_vEntries.push_back({Id, value.GetValue()});
    }
    struct SEntry
    {
        u32 m_uId;
        qCEntityValueUnion m_oValue;
    };
    std::vector<SEntry> m_vEntries;
};
} // namespace

// Target headings from the direction or the point, the seam, the reached rule and the published order.
TEST_F(SimpleMoveTest, LookAtHeadingsAcrossTheSeamAndTheReachedRule)
{
    using C = qCEntityCpntLookAt;
    struct Case
    {
        const char* name;
        // Serves as the direction and as the target point, since both pickers get it; usePosition
        // decides which one counts.
        qCVec3 direction;
        bool usePosition;
        f32 startYaw;
        bool frozen; // a steering without speed: the heading stays where activation put it
        f32 target;
        f32 remaining;
        bool reached;
    };
    // The way from 3 to -3 across pi is 0.283, where the plain difference would be 6.
    const f32 seam = 2.0f * kLookPi - 6.0f;
    // The direction -Z is pi and -pi alike, and -pi is the form expected. A vector without x and z
    // gives no heading, so the yaw of 1 is kept with nothing remaining. The last two rows sit on
    // either side of the reached limit.
    const Case cases[] = {
        {"+x takes the half turn", {1.0f, 0.0f, 0.0f}, false, 0.0f, true, 1.5707964f, 1.5707964f, false},
        {"-z wraps to -pi", {0.0f, 0.0f, -1.0f}, false, 0.0f, true, -kLookPi, kLookPi, false},
        {"no horizontal part keeps the heading", {0.0f, 3.0f, 0.0f}, false, 1.0f, true, 1.0f, 0.0f, true},
        {"a point straight above keeps it", {0.0f, 3.0f, 0.0f}, true, 1.0f, true, 1.0f, 0.0f, true},
        {"the short way across the seam", {std::sin(-3.0f), 0.0f, std::cos(-3.0f)}, false, 3.0f, true, -3.0f, seam,
         false},
        {"just outside 0.01", {std::sin(0.0101f), 0.0f, std::cos(0.0101f)}, false, 0.0f, true, 0.0101f, 0.0101f, false},
        {"just inside 0.01", {std::sin(0.0099f), 0.0f, std::cos(0.0099f)}, false, 0.0f, true, 0.0099f, 0.0099f, true},
    };
    // Rows run in both modes. With the steering speed at 0 the steered pass shows the angle still
    // to go from the start, while the instant pass jumps to the target regardless of that speed.
    for (const Case& c : cases)
    for (const bool instant : {false, true})
    {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(instant ? "instant" : "steered");
        qCEntityCpntLookAtSettings settings;
        settings.m_oInstantPicker.m_oDefault.SetBool(instant);
        settings.m_oDirectionPicker.m_oDefault.SetVec3(c.direction);
        // The point sits relative to the entity at the origin.
        settings.m_oPositionPicker.m_oDefault.SetVec3(c.direction);
        settings.m_oUsePositionPicker.m_oDefault.SetBool(c.usePosition);
        if (c.frozen)
            settings.m_oSteering.m_fMaxSpeed = 0.0f;
        auto* look = static_cast<C*>(Make(settings));
        // A rotation about Y is built from half the yaw, in x, y, z, w order. It has to precede
        // Activate, which takes the starting heading from the entity.
        m_pEntity->SetRotation(qCQuaternion(0.0f, std::sin(c.startYaw * 0.5f), 0.0f, std::cos(c.startYaw * 0.5f)));
        CLookAtLog log;
        // Only the first pair names its type; the list's element type comes from it and the braced
        // entries convert to it. Listeners hang on a list per id, so the log shows the order of
        // publishing, not of attaching.
        for (const auto& [id, listener] :
             {std::pair{C::kHeadingValueId, qCEntityValueListener::FromMember<&CLookAtLog::On<C::kHeadingValueId>>(&log)},
              {C::kTargetHeadingValueId, qCEntityValueListener::FromMember<&CLookAtLog::On<C::kTargetHeadingValueId>>(&log)},
              {C::kRemainingValueId, qCEntityValueListener::FromMember<&CLookAtLog::On<C::kRemainingValueId>>(&log)},
              {C::kReachedValueId, qCEntityValueListener::FromMember<&CLookAtLog::On<C::kReachedValueId>>(&log)},
              {C::kForwardValueId, qCEntityValueListener::FromMember<&CLookAtLog::On<C::kForwardValueId>>(&log)}})
            look->GetValueListeners(id)->Append(listener);
        look->Activate();
        Step();
        // Asserted rather than expected, because the code below indexes entries 0 to 4.
        ASSERT_EQ(log.m_vEntries.size(), 5u);
        const u32 order[] = {C::kHeadingValueId, C::kTargetHeadingValueId, C::kRemainingValueId, C::kReachedValueId,
                             C::kForwardValueId};
        for (u32 i = 0; i < 5; ++i)
            EXPECT_EQ(log.m_vEntries[i].m_uId, order[i]);
        // Instant: the heading jumps to the target, nothing remains and the target counts as reached.
        const f32 heading = instant ? c.target : c.startYaw;
        // Compared as plain numbers, not through HeadingGap: pi in place of -pi would pass there
        // and must fail here.
        EXPECT_NEAR(log.m_vEntries[0].m_oValue.GetFloat(), heading, 1e-5f);
        EXPECT_NEAR(log.m_vEntries[1].m_oValue.GetFloat(), c.target, 1e-5f);
        if (instant)
            EXPECT_EQ(log.m_vEntries[2].m_oValue.GetFloat(), 0.0f);
        else
            EXPECT_NEAR(log.m_vEntries[2].m_oValue.GetFloat(), c.remaining, 1e-5f);
        EXPECT_EQ(log.m_vEntries[3].m_oValue.GetBool(), instant || c.reached);
        // The forward vector is flat and of length 1, even in the rows whose direction points
        // straight up.
        const qCVec3 forward = log.m_vEntries[4].m_oValue.GetVec3();
        EXPECT_EQ(forward.m_fY, 0.0f);
        EXPECT_NEAR(forward.m_fX, std::sin(heading), 1e-5f);
        EXPECT_NEAR(forward.m_fZ, std::cos(heading), 1e-5f);
        const qCVec3 facing = m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
        EXPECT_NEAR(facing.m_fX, forward.m_fX, 1e-5f);
        qCVec3 point;
        // Without a position target the entity's own position is expected. The check reads the
        // return value; point is only passed in.
        EXPECT_EQ(look->GetLookAtPosition(point), c.usePosition ? c.direction : m_pEntity->GetPosition());
        EXPECT_EQ(look->IsLookingAtPosition(), c.usePosition);
        look->Deactivate();
    }
}
