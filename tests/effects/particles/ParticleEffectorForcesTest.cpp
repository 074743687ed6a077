// The effector conventions (age over life, new particles, simulation space, fallback vectors) and
// the force kinds: seeded steps against hand-computed values, and their stored forms at every
// version.
#include "effects/particles/ParticleEffectorForces.h"
#include "effects/particles/ParticleEffectorSupport.h"
#include "effects/particles/ParticleEffectorTestSupport.h"

#include "app/Scheduler.h"
#include "maths/Noise.h"
#include "maths/Ramp.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>


namespace ParticleEffectorForcesTest
{
using namespace ParticleEffectorTestSupport;

// Checks the small helpers that force effectors build on, then the force effectors themselves,
// with steps whose results are computed by hand. RunStep takes a step's settings, matrix, time
// step and seed through a tank, and ExpectParticles compares the outcome. For random forces, After
// computes the seed that must remain, so the number of draws is fixed as well as the result.
// Stored forms are assembled as record lists, joined by Saved and operator+ where an old version
// held a ramp, and read back at a chosen minor version. The last test ties class ids to labels,
// versions and runtimes.
TEST(ParticleEffectorConventions, AgeRatioNewParticlesSpaceAndFallback)
{
    struct Age
    {
        f32 life, total, t;
    };
    // Birth, half, death, past death, above total, and tiny lives floored at 1e-7.
    for (const Age& a : {Age{2, 2, 0}, Age{1, 2, 0.5f}, Age{0, 2, 1}, Age{-1, 2, 1}, Age{3, 2, 0}, Age{0, 0, 1},
                         Age{1e-8f, 1e-8f, 0.9f}, Age{5e-8f, -1.0f, 0.5f}})
    {
        qSParticle p;
        p.m_fLife = a.life;
        p.m_fTotalLife = a.total;
        // The ratio is 1 - life / total, held to 0..1, with the total raised to at least 1e-7. So
        // 3 of 2 gives 0 and not -0.5, 0 of 0 gives 1 without dividing by zero, and 1e-8 of 1e-8
        // gives 1 - 0.1 = 0.9.
        EXPECT_NEAR(ParticleAgeRatio(p), a.t, 1e-6f) << a.life << " of " << a.total;
    }
    qSParticle p;
    p.m_fLife = p.m_fTotalLife = 1.5f;
    EXPECT_TRUE(IsNewParticle(p));
    // A particle that has lost even 0.0001 of its life no longer counts as new.
    p.m_fLife = 1.4999f;
    EXPECT_FALSE(IsNewParticle(p));

    // Rotated a quarter turn about z, third axis scaled by 2, moved by (1, 2, 3).
    const qCMatrix4 m(qCVec3(0, 1, 0), qCVec3(-1, 0, 0), qCVec3(0, 0, 2), qCVec3(1, 2, 3));
    // The vectors passed to the matrix are its axes and translation: (0, 1, 0) + (-1, 0, 0) + (0,
    // 0, 2) is (-1, 1, 2) for a direction, and adding (1, 2, 3) gives the point (0, 3, 5).
    const qCVec3 point = CarryPoint(m, qCVec3(1, 1, 1));
    const qCVec3 dir = CarryDirection(m, qCVec3(1, 1, 1));
    EXPECT_EQ(point, qCVec3(0, 3, 5));
    EXPECT_EQ(dir, qCVec3(-1, 1, 2));
    // Only the third axis is scaled here, so the effect scale has to be taken from that axis.
    EXPECT_EQ(EffectScale(m), 2.0f);
    EXPECT_EQ(EffectScale(qCMatrix4()), 1.0f);

    const qCVec3 fallback(0, 0, 1);
    EXPECT_EQ(UnitOr(qCVec3(0, 3, 4), fallback), qCVec3(0, 0.6f, 0.8f));
    EXPECT_EQ(UnitOr(qCVec3(1e-3f, 1e-3f, 0), fallback), fallback); // squared 2e-6, below 3e-6
    // The squared length is 4e-6, just over the limit, so this short vector is still normalised.
    EXPECT_EQ(UnitOr(qCVec3(2e-3f, 0, 0), fallback), qCVec3(1, 0, 0));
    EXPECT_EQ(UnitOr(qCVec3(0, 0, 0), fallback), fallback);
}

// Advances the random state by a number of draws, with u32 arithmetic wrapping as the generator
// needs. From seed 1 one step gives 2745024, whose upper 16 bits are 41, the first draw listed
// further down. Zero draws return the seed unchanged.
u32 After(u32 seed, u32 draws)
{
    while (draws--)
        seed = seed * 214013u + 2531011u;
    return seed;
}

TEST(ParticleEffectorForces, OneSeededStepOfEachKindMatchesHandComputedValues)
{
    EnsureMetaStarted();
    using GP = qC3dParticleEffectorGravityPointSettings;
    using GA = qC3dParticleEffectorGravityAxisSettings;
    using FF = qC3dParticleEffectorForceFieldSettings;
    using RF = qC3dParticleEffectorRandomForceSettings;
    using DA = qC3dParticleEffectorDampingSettings;
    using SN = qC3dParticleEffectorForceSpeedNormSettings;
    using NO = qC3dParticleEffectorNoiseSettings;
    const qCMatrix4 id;
    // Only the third axis is stretched, so forces double while positions in the xy plane stay
    // where they are.
    const qCMatrix4 deep(qCVec3(1, 0, 0), qCVec3(0, 1, 0), qCVec3(0, 0, 2), qCVec3(0, 0, 0));
    // A quarter turn about z and a shift by 5 along x: local y becomes -x, and the local point (0,
    // 1, 0) lands at (4, 0, 0).
    const qCMatrix4 turned(qCVec3(0, 1, 0), qCVec3(-1, 0, 0), qCVec3(0, 0, 1), qCVec3(5, 0, 0));
    const qCVec3 o(0, 0, 0);
    // The same noise is sampled at the position and with x or y shifted by 100. The expected drift
    // uses differences of these samples times strength * dt = 2 * 0.1 = 0.2, and it moves the
    // position while the velocity stays.
    const f32 n0 = SimplexNoise3d(0.3f, 0.2f, 0.1f), n1 = SimplexNoise3d(100.3f, 0.2f, 0.1f),
              n2 = SimplexNoise3d(0.3f, 100.2f, 0.1f);
    // With seed 1 the draws are 41, 18467, 6334, 26500, 19169, 15724.
    const std::vector<CStep> steps = {
        {"point: same pull at any distance", Make<GP>([](GP& s) { s.m_fForceFactor = 2; }), id, 0.5f, 0,
         {At({3, 4, 0}), At({30, 40, 0})}, {At({3, 4, 0}, {-0.6f, -0.8f, 0}), At({30, 40, 0}, {-0.6f, -0.8f, 0})}, 0},
        {"point: at the centre pushed along -z", Make<GP>([](GP& s) { s.m_v3PointPosition = qCVec3(1, 1, 1); }), id,
         1.0f, 0, {At({1, 1, 1})}, {At({1, 1, 1}, {0, 0, -1})}, 0},
        {"point: third axis scaled by 2 pulls twice", Make<GP>([](GP&) {}), deep, 1.0f, 0, {At({3, 4, 0})},
         {At({3, 4, 0}, {-1.2f, -1.6f, 0})}, 0},
        {"point: curve over life at half life", Make<GP>([](GP& s) { s.m_oForceOverTime.ResetToLinear(); }), id,
         1.0f, 0, {At({0, 5, 0}, o, 1, 2)}, {At({0, 5, 0}, {0, -0.5f, 0}, 1, 2)}, 0},
        {"point: centre carried through the matrix", Make<GP>([](GP& s) { s.m_v3PointPosition = qCVec3(0, 1, 0); }),
         turned, 1.0f, 0, {At({4, 3, 0})}, {At({4, 3, 0}, {0, -1, 0})}, 0},
        {"axis: distance from the line only", Make<GA>([](GA& s) { s.m_v3AxisPosition = qCVec3(1, 0, 0); }), id,
         1.0f, 0, {At({4, 7, 4})}, {At({4, 7, 4}, {-0.6f, 0, -0.8f})}, 0},
        {"axis: on the line pushed along -z", Make<GA>([](GA& s) { s.m_v3AxisPosition = qCVec3(1, 0, 0); }), id,
         1.0f, 0, {At({1, 5, 0})}, {At({1, 5, 0}, {0, 0, -1})}, 0},
        {"axis: turned with the node", Make<GA>([](GA&) {}), turned, 0.5f, 0, {At({5, 3, 0})},
         {At({5, 3, 0}, {0, -0.5f, 0})}, 0},
        {"field: world force ignores the node", Make<FF>([](FF& s) { s.m_v3ForceDir = qCVec3(0, -9.8f, 0); }),
         turned, 0.5f, 0, {At(o, {1, 1, 1})}, {At(o, {1, -3.9f, 1})}, 0},
        {"field: relative force turns with the node", Make<FF>([](FF& s) {
             // Turned with the node, (0, -9.8, 0) becomes (9.8, 0, 0). Over half a second that
             // adds 4.9 to x, giving 5.9, while y stays 1.
             s.m_v3ForceDir = qCVec3(0, -9.8f, 0);
             s.m_bRelativeToEmitMatrix = true;
         }),
         turned, 0.5f, 0, {At(o, {1, 1, 1})}, {At(o, {5.9f, 1, 1})}, 0},
        {"random: one kick then a miss", Make<RF>([](RF& s) {
             // Draw 41 passes the chance test, then four more are used: 18467 for z, 6334 for y,
             // 26500 for x and 19169 for the spin. A draw r adds bias * (2r / 32767 - 1), so x is
             // 1 + 0.5 * 0.61748 = 1.30874. The order matters: swapping the axes changes the
             // result. The y draw is used up although its bias is 0, and the sixth draw makes the
             // second particle miss.
             s.m_v3Force = qCVec3(1, 2, 3);
             s.m_v3ForceBias = qCVec3(0.5f, 0, 1);
             s.m_fRotationSpeed = 4;
             s.m_fRotationSpeedBias = 1;
         }),
         id, 0.001f, 1, {At(o), At(o)}, {Spun(At(o, {1.3087405f, 2.0f, 3.1271706f}), 4.1700187f), At(o)},
         After(1, 6)},
        {"random: dt 0 never kicks but draws", Make<RF>([](RF& s) { s.m_v3Force = qCVec3(1, 2, 3); }), id, 0.0f, 1,
         {At(o), At(o), At(o)}, {At(o), At(o), At(o)}, After(1, 3)},
        {"random: average time 0 kicks every step", Make<RF>([](RF& s) {
             // A kicked particle takes five draws (chance, three axes, spin) even when the biases
             // change nothing, so two particles leave the seed ten draws on.
             s.m_fAverageTime = 0;
             s.m_v3Force = qCVec3(1, 1, 1);
         }),
         id, 0.0f, 7, {At(o), At(o)}, {At(o, {1, 1, 1}), At(o, {1, 1, 1})}, After(7, 10)},
        {"damping: flagged axes scaled", Make<DA>([](DA& s) { s.m_bApplyY = false; }), id, 0.25f, 0,
         {At(o, {4, 4, 4})}, {At(o, {3, 4, 3})}, 0},
        {"damping: a factor past 1 stops", Make<DA>([](DA&) {}), id, 2.0f, 0, {At(o, {4, 4, 4})}, {At(o)}, 0},
        {"damping: no flag changes nothing", Make<DA>([](DA& s) { s.m_bApplyX = s.m_bApplyY = s.m_bApplyZ = false; }),
         id, 0.5f, 0, {At(o, {4, 4, 4})}, {At(o, {4, 4, 4})}, 0},
        {"speed norm: length set, at rest along z", Make<SN>([](SN& s) { s.m_fNorm = 2; }), id, 0.1f, 0,
         {At(o, {0, 3, 4}), At(o)}, {At(o, {0, 1.2f, 1.6f}), At(o, {0, 0, 2})}, 0},
        {"noise: drifts by the three samples", Make<NO>([](NO& s) { s.m_fStrength = 2; }), id, 0.1f, 0,
         {At({0.3f, 0.2f, 0.1f}, {1, 2, 3})},
         {At({0.3f + (n0 - n2) * 0.2f, 0.2f + (n1 - n0) * 0.2f, 0.1f + (n2 - n1) * 0.2f}, {1, 2, 3})}, 0},
        {"noise: strength 0 stays", Make<NO>([](NO& s) { s.m_fStrength = 0; }), id, 0.1f, 0,
         {At({0.3f, 0.2f, 0.1f})}, {At({0.3f, 0.2f, 0.1f})}, 0},
    };
    for (const CStep& c : steps)
    {
        // Particles and their order are part of the comparison, so no step may start with those of
        // the step before.
        qCParticleTank tank;
        RunStep(c, tank);
        ExpectParticles(c, tank);
    }

    // The target switch takes the effect transform's translation unchanged.
    CStep target{"point: target position", Make<GP>([](GP& s) { s.m_bUseTargetPosition = true; }), turned, 1.0f, 0,
                 {At(o)}, {At(o, {0, 1, 0})}, 0};
    qCParticleTank tank;
    CStepContext moved;
    // The point (0, 10, 0) pulls the particle along +y. Had it been carried through the turned
    // matrix it would lie at (-5, 0, 0) and pull along -x.
    moved.m_mTransform = qCMatrix4(qCVec3(1, 0, 0), qCVec3(0, 1, 0), qCVec3(0, 0, 1), qCVec3(0, 10, 0));
    RunStep(target, tank, moved);
    ExpectParticles(target, tank);
}

template <class T>
CRecords Saved(T& value)
{
    CRecords records;
    CRecordingSaver saver(records);
    // EXPECT_TRUE is needed here because the ASSERT macros return without a value and so do not
    // compile in a function that returns one.
    EXPECT_TRUE(value.Serialize(saver));
    return records;
}
// Takes the left list by value and appends to that copy, so neither operand is changed.
CRecords operator+(CRecords a, const CRecords& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ParticleEffectorForces, StoredFormsRoundTripAndOlderVersionsReadWithDefaults)
{
    EnsureMetaStarted();
    // Written: every value of the current version, read back the same.
    qC3dParticleEffectorGravityAxisSettings axis;
    // The values set here are meant to differ from those of a new object, so a value skipped on
    // reading would show up in back.
    axis.m_bActive = false;
    axis.m_fForceFactor = 3;
    axis.m_v3Axis = qCVec3(1, 0, 0);
    axis.m_v3AxisPosition = qCVec3(0, 2, 0);
    axis.m_bUseTargetPosition = true;
    axis.m_oForceOverTime.ResetToLinear();
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeObject(axis, nullptr));
    qC3dParticleEffectorGravityAxisSettings back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeObject(back, nullptr));
    EXPECT_EQ(loader.GetPosition(), records.size());
    EXPECT_FALSE(back.m_bActive);
    EXPECT_EQ(back.m_fForceFactor, 3.0f);
    EXPECT_EQ(back.m_v3Axis, qCVec3(1, 0, 0));
    EXPECT_EQ(back.m_v3AxisPosition, qCVec3(0, 2, 0));
    EXPECT_TRUE(back.m_bUseTargetPosition);
    EXPECT_NEAR(CurveAt(back.m_oForceOverTime, 0.5f), 0.5f, 1e-3f);

    // Gravity point 1.0: no curve (constant 1), no target switch.
    qC3dParticleEffectorGravityPointSettings point;
    ASSERT_TRUE(ReadAt({B(true), F(2), F(1), F(2), F(3)}, 0, point));
    EXPECT_EQ(point.m_v3PointPosition, qCVec3(1, 2, 3));
    EXPECT_EQ(CurveAt(point.m_oForceOverTime, 0.3f), 1.0f);
    EXPECT_FALSE(point.m_bUseTargetPosition);

    // Force field 1.0 drops a float ramp, 1.1 a bool; both leave the switch off.
    qCFloatRamp ramp;
    // The ramp's 4 must vanish: it is read only to get past it, and the force stays (0, -1, 0).
    ramp.SetKey(0.0f, 4.0f);
    qC3dParticleEffectorForceFieldSettings field0, field1, field2;
    ASSERT_TRUE(ReadAt(CRecords{B(true), F(0), F(-1), F(0)} + Saved(ramp), 0, field0));
    EXPECT_EQ(field0.m_v3ForceDir, qCVec3(0, -1, 0));
    // The dropped bool is true, so a reader that took it for the relative switch would fail the
    // next check.
    ASSERT_TRUE(ReadAt({B(false), F(1), F(0), F(0), B(true)}, 1, field1));
    EXPECT_FALSE(field1.m_bRelativeToEmitMatrix);
    EXPECT_FALSE(field1.m_bActive);
    ASSERT_TRUE(ReadAt({B(true), F(1), F(0), F(0)}, 2, field2));
    EXPECT_EQ(field2.m_v3ForceDir, qCVec3(1, 0, 0));

    // Random force 1.0: no rotation values.
    qC3dParticleEffectorRandomForceSettings random;
    ASSERT_TRUE(ReadAt({B(true), F(0.5f), F(1), F(2), F(3), F(0.1f), F(0.2f), F(0.3f)}, 0, random));
    EXPECT_EQ(random.m_fAverageTime, 0.5f);
    EXPECT_EQ(random.m_v3ForceBias, qCVec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(random.m_fRotationSpeed, 0.0f);
    // Negative components are raised to 0 one by one, so (-1, 2, -0.5) becomes (0, 2, 0).
    random._UiSetForceBias(qCVec3(-1, 2, -0.5f));
    EXPECT_EQ(random.m_v3ForceBias, qCVec3(0, 2, 0));

    // Damping 1.0: one float made a level curve, flags kept; 1.1 adds the flags; 1.2 a float ramp.
    qC3dParticleEffectorDampingSettings d0, d1, d2;
    ASSERT_TRUE(ReadAt({B(true), F(0.4f)}, 0, d0));
    // Start, middle and end are sampled because a curve with only its first key right would pass a
    // single check.
    EXPECT_NEAR(CurveAt(d0.m_oForceOverTime, 0.0f), 0.4f, 1e-5f);
    EXPECT_NEAR(CurveAt(d0.m_oForceOverTime, 0.7f), 0.4f, 1e-5f);
    EXPECT_NEAR(CurveAt(d0.m_oForceOverTime, 1.0f), 0.4f, 1e-5f);
    EXPECT_TRUE(d0.m_bApplyX && d0.m_bApplyY && d0.m_bApplyZ);
    ASSERT_TRUE(ReadAt({B(true), F(0.6f), B(false), B(true), B(false)}, 1, d1));
    EXPECT_NEAR(CurveAt(d1.m_oForceOverTime, 0.5f), 0.6f, 1e-5f);
    EXPECT_TRUE(!d1.m_bApplyX && d1.m_bApplyY && !d1.m_bApplyZ);
    qCFloatRamp down;
    down.SetKey(0.0f, 1.0f);
    down.SetKey(1.0f, 0.0f);
    // At 1.2 the three flags come before the ramp, whereas at 1.1 they follow the single float.
    ASSERT_TRUE(ReadAt(CRecords{B(true), B(true), B(true), B(false)} + Saved(down), 2, d2));
    EXPECT_NEAR(CurveAt(d2.m_oForceOverTime, 0.0f), 1.0f, 1e-3f);
    EXPECT_NEAR(CurveAt(d2.m_oForceOverTime, 1.0f), 0.0f, 1e-3f);
    EXPECT_FALSE(d2.m_bApplyZ);

    // Noise: 1.0 stores nothing, 1.1 the strength, 1.2 the flag first.
    qC3dParticleEffectorNoiseSettings noise0, noise1, noise2;
    // An empty list is a valid 1.0 record, so the read succeeds and the defaults remain.
    ASSERT_TRUE(ReadAt({}, 0, noise0));
    EXPECT_TRUE(noise0.m_bActive);
    EXPECT_EQ(noise0.m_fStrength, 1.0f);
    // There is no active flag at 1.1; the lone float goes straight to the strength.
    ASSERT_TRUE(ReadAt({F(3)}, 1, noise1));
    EXPECT_EQ(noise1.m_fStrength, 3.0f);
    ASSERT_TRUE(ReadAt({B(false), F(4)}, 2, noise2));
    EXPECT_FALSE(noise2.m_bActive);
    EXPECT_EQ(noise2.m_fStrength, 4.0f);

    // A value missing from the data fails the read.
    qC3dParticleEffectorForceSpeedNormSettings norm;
    // The flag is there but the norm is not, and the read reports this instead of keeping a
    // default.
    EXPECT_FALSE(ReadAt({B(true)}, 0, norm));
}

TEST(ParticleEffectorForces, ClassesAreRegisteredWithTheirTextsVersionsAndRuntimes)
{
    EnsureMetaStarted();
    struct Row
    {
        u32 settings, runtime;
        const char* label;
        u16 minor;
    };
    // Versions here are the current ones, which the savers write; the older minors read in the
    // previous test stay below them.
    for (const Row& r : {Row{0x06ED0AEE, 0x06ED082E, "Gravity point", 2}, Row{0x10A723B8, 0x10A720C7, "Gravity axis", 2},
                         Row{0x04BC310B, 0x000016AE, "Force field", 3}, Row{0x088C38DE, 0x088C38DC, "Random force", 1},
                         Row{0x06ED12B4, 0x06ED12AB, "Damping", 3}, Row{0x06D1FDD3, 0x076AE27F, "Force Speed Norm", 0},
                         Row{0x10E2679A, 0x10E26799, "Noise", 2}})
    {
        qIMetaClass* meta = FindMetaClassById(r.settings);
        // A missing class ends the test at this row, since the lines below dereference the
        // pointer.
        ASSERT_NE(meta, nullptr) << r.label;
        EXPECT_STREQ(meta->GetLabel().CStr(), r.label);
        EXPECT_EQ(meta->GetVersion().m_u16Minor, r.minor) << r.label;
        EXPECT_EQ(meta->GetVersion().m_u16Major, 1u) << r.label;
        TMade<qI3dParticleEffectorSetting> settings(
            static_cast<qI3dParticleEffectorSetting*>(meta->CreateInstance()));
        ASSERT_NE(settings, nullptr) << r.label;
        qI3dParticleEffectorSetting* s = settings.get();
        EXPECT_TRUE(s->m_bActive);
        // Forces do not alter the particle size, so the given maximum comes back as it was.
        EXPECT_EQ(s->AdjustMaxParticleSize(2.5f), 2.5f) << r.label;
        ASSERT_NE(s->GetRuntimeMetaClass(), nullptr);
        // The runtime class is reached through the settings object, so a wrong pairing is caught
        // before an effector is created from it.
        EXPECT_EQ(s->GetRuntimeMetaClass()->GetTypeId(), r.runtime) << r.label;
        TMade<qI3dParticleEffector> runtime(
            static_cast<qI3dParticleEffector*>(s->GetRuntimeMetaClass()->CreateInstance()));
        EXPECT_NE(runtime, nullptr) << r.label;
    }
}
} // namespace ParticleEffectorForcesTest
