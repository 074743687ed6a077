// Pad steering: speeds between the zones, the steering and its braking, the published value from
// a pad source, and the stored minors.
#include "navigation/movement/PadSteering.h"

#include "entity/EntityLogicTestSupport.h"
#include "navigation/navmesh/OlderMinor.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace PadSteeringTest
{
using C = qCEntityCpntPadSteering;

// The fixture owns the settings and keeps them for the whole test, so a test can still change them
// after Spawn has built the component from them.
class PadSteering : public EntityLogicTest
{
protected:
    C* Spawn()
    {
        NameSettings(m_oSettings, "Pad");
        // The pad input is bound to the fixture's source as a Vec3, which is why a test can feed
        // the pad through Source()->Publish.
        PickSource(m_oSettings.m_oPadInput, qCEntityValueUnion::Type_Vec3);
        Add(m_oSettings);
        Build();
        auto* pad = Get<C>("Pad");
        pad->Activate();
        return pad;
    }
    qCEntityCpntPadSteeringSettings m_oSettings;
};

TEST_F(PadSteering, DeflectionPicksTheSpeedAndOnlyZeroBrakes)
{
    struct Case
    {
        const char* what;
        qCVec3 pad;
        f32 dead, full;
        qCVec3 velocity;
        f32 speed;
        qCVec3 steering;
    };
    // Slow is 2 and fast is 5 throughout. Between the zones the speed is interpolated: 0.6 lies
    // (0.6 - 0.3) / (0.9 - 0.3) = 0.5 of the way, so 2 + 0.5 * 3 = 3.5. The steering is (direction
    // * speed - velocity) / speed: with velocity x = 1 and speed 3.5 the x part is -1 / 3.5.
    const Case cases[] = {
        {"small deflection: slow, along the pad", {0.1f, 0.0f, 0.0f}, 0.3f, 0.9f, {}, 2.0f, {1.0f, 0.0f, 0.0f}},
        {"0.6: halfway", {0.0f, 0.0f, 0.6f}, 0.3f, 0.9f, {}, 3.5f, {0.0f, 0.0f, 1.0f}},
        {"beyond the full zone: fast", {0.0f, 0.0f, -1.5f}, 0.3f, 0.9f, {}, 5.0f, {0.0f, 0.0f, -1.0f}},
        {"no range: always fast", {0.1f, 0.0f, 0.0f}, 0.5f, 0.5f, {}, 5.0f, {1.0f, 0.0f, 0.0f}},
        // The speed from x and z, the direction normalised in 3D: a tall pad steers slower.
        {"tall pad", {0.6f, 0.8f, 0.0f}, 0.3f, 0.9f, {}, 3.5f, {0.6f, 0.0f, 0.0f}},
        // Relative to the current velocity, which a zero pad brakes.
        {"moving already", {0.0f, 0.0f, 0.6f}, 0.3f, 0.9f, {1.0f, 2.0f, 3.5f}, 3.5f, {-1.0f / 3.5f, 0.0f, 0.0f}},
        {"zero pad brakes", {0.0f, 0.0f, 0.0f}, 0.3f, 0.9f, {1.0f, 0.0f, 0.0f}, 2.0f, {-0.5f, 0.0f, 0.0f}},
    };
    C* pad = Spawn();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The zones change after the component was built, so ComputeSpeed must read them from the
        // settings at each call.
        m_oSettings.m_fDeadZone = c.dead;
        m_oSettings.m_fFullZone = c.full;
        const f32 speed = pad->ComputeSpeed(c.pad, 2.0f, 5.0f);
        EXPECT_FLOAT_EQ(speed, c.speed);
        const qCVec3 s = C::ComputeSteering(c.pad, speed, c.velocity);
        EXPECT_NEAR(s.m_fX, c.steering.m_fX, 1e-6f);
        // The height is dropped exactly, even where the pad has y = 0.8 or the velocity has y = 2.
        EXPECT_EQ(s.m_fY, 0.0f);
        EXPECT_NEAR(s.m_fZ, c.steering.m_fZ, 1e-6f);
    }
    // No speed: the unscaled difference.
    EXPECT_EQ(C::ComputeSteering({1.0f, 0.0f, 0.0f}, 0.0f, {0.5f, 0.0f, 0.0f}), qCVec3(-0.5f, 0.0f, 0.0f));
}

TEST_F(PadSteering, PublishesEveryStepAndNothingOnDeactivation)
{
    C* pad = Spawn();
    CValueLog steering;
    Listen("Pad", C::kSteeringValueId, steering);
    qCEntityValueUnion value;
    value.SetVec3(qCVec3(0.0f, 0.0f, 1.0f));
    Source()->Publish(value);
    m_oHost.RunPhase(EntityPhase_Step, 0.1f);
    EXPECT_EQ(pad->GetSteering(), qCVec3(0.0f, 0.0f, 1.0f));
    // The source sends nothing new before this step, yet a second value is logged: publishing
    // follows the step, not a change of input.
    m_oHost.RunPhase(EntityPhase_Step, 0.1f);
    EXPECT_EQ(steering.m_vValues.size(), 2u);
    pad->Deactivate();
    m_oHost.RunPhase(EntityPhase_Step, 0.1f);
    EXPECT_EQ(steering.m_vValues.size(), 2u);
    // Activating alone publishes nothing; the next value would need a step.
    pad->Activate();
    EXPECT_EQ(steering.m_vValues.size(), 2u);
}

TEST_F(PadSteering, StoredMinorsReadTheirFields)
{
    // Each value differs from its default, so a field that was read can be told from one left
    // alone.
    m_oSettings.m_oPadInput.m_oDefault.SetVec3(qCVec3(1.0f, 0.0f, 0.0f));
    m_oSettings.m_oSlowSpeed.m_oDefault.SetFloat(1.0f);
    m_oSettings.m_oFastSpeed.m_oDefault.SetFloat(9.0f);
    m_oSettings.m_fReserved = 0.25f;
    m_oSettings.m_fDeadZone = 0.1f;
    m_oSettings.m_fFullZone = 0.8f;
    for (u16 minor = 0; minor <= qCEntityCpntPadSteeringSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        std::vector<u8> bytes;
        {
            // The older minor holds only for the save; the inner scope ends it before the record
            // is loaded.
            const COlderMinor<qCEntityCpntPadSteeringSettings> older(minor);
            bytes = SaveBinaryBytes(m_oSettings);
        }
        qCEntityCpntPadSteeringSettings read;
        ASSERT_TRUE(LoadBinaryBytes(bytes, read));
        // Minors 0 to 2 carry just the fast speed of these fields; the others come back with their
        // defaults, such as 2.0 for the slow speed.
        const bool all = minor >= 3;
        EXPECT_EQ(read.m_oFastSpeed.m_oDefault.GetFloat(), 9.0f);
        EXPECT_EQ(read.m_oSlowSpeed.m_oDefault.GetFloat(), all ? 1.0f : 2.0f);
        EXPECT_EQ(read.m_oPadInput.m_oDefault.GetVec3(), all ? qCVec3(1.0f, 0.0f, 0.0f) : qCVec3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(read.m_fReserved, all ? 0.25f : 0.5f);
        EXPECT_EQ(read.m_fDeadZone, all ? 0.1f : 0.3f);
        EXPECT_EQ(read.m_fFullZone, all ? 0.8f : 0.9f);
        bytes.resize(bytes.size() - 2);
        qCEntityCpntPadSteeringSettings cut;
        EXPECT_FALSE(LoadBinaryBytes(bytes, cut)) << "a cut record fails";
    }
}
} // namespace PadSteeringTest
