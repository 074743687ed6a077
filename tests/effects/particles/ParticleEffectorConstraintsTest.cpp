// Position constraints: pinned, stopped at a plane, sent back into a zone, moved to an origin, and
// launched with the parent's velocity; checked one step at a time against hand-computed records.
#include "effects/particles/ParticleEffectorConstraints.h"
#include "effects/particles/ParticleEffectorTestSupport.h"

#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace ParticleEffectorConstraintsTest
{
using namespace ParticleEffectorTestSupport;

// Puts constraint effectors through single steps and compares position, velocity, spin and life
// with values worked out by hand, then reads their stored forms and looks up their classes. A step
// goes from its settings through RunStep into a tank, which ExpectParticles compares with the
// expected list. Cases that depend on the parent velocity or the effect transform pass it in a
// CStepContext, while the node matrix is part of the step itself. The second test feeds
// hand-written records to ReadAt, whose number is the minor version, to see which defaults fill
// the values older data lacks.
TEST(ParticleEffectorConstraints, OneStepOfEachKindMatchesHandComputedRecords)
{
    EnsureMetaStarted();
    using FP = qC3dParticleEffectorForcePositionSettings;
    using SP = qC3dParticleEffectorCollisionPlaneSettings;
    using CZ = qC3dParticleEffectorConstraintZoneSettings;
    using MO = qC3dParticleEffectorMoveToOriginSettings;
    using PS = qC3dParticleEffectorApplyParentSpeedSettings;
    const qCMatrix4 id;
    // Scales by 2 and lifts by 10, so a local point (1, 0, 0) ends at (2, 10, 0).
    const qCMatrix4 moved(qCVec3(2, 0, 0), qCVec3(0, 2, 0), qCVec3(0, 0, 2), qCVec3(0, 10, 0));
    const qCVec3 o(0, 0, 0);
    // A plane at height 0.2 facing up: the orientation turns Z onto Y.
    const auto ground = Make<SP>([](SP& s) {
        s.m_v3Position = qCVec3(0, 0.2f, 0);
        s.m_qOrientation = qCQuaternion(-0.70710678f, 0, 0, 0.70710678f);
    });
    // The spin makes the stop plane cases show that a stopped particle loses its angular speed
    // along with its velocity, while one in front keeps both.
    const auto spun = [](qSParticle p) {
        p.m_fAngularSpeed = 3;
        return p;
    };
    // The default zone is a unit sphere. With a step of 0.5, a particle at x = 2 moving at 1 goes
    // back by 0.5 to 1.5 and its velocity turns to -1. Under the scaled matrix, x = 1.5 is 0.75 in
    // the zone's own frame and counts as inside. A stopped particle is not pushed out of the
    // plane, and one exactly on it (0.2) stops too.
    const std::vector<CStep> steps = {
        {"pin: carried through the matrix, life runs", Make<FP>([](FP& s) { s.m_v3PointPosition = qCVec3(1, 0, 0); }),
         moved, 0.1f, 0, {At({5, 5, 5}, o, 0.5f, 1)}, {At({2, 10, 0}, o, 0.5f, 1)}, 0},
        {"pin: without healing the life is restored", Make<FP>([](FP& s) { s.m_bHealWhileUpdated = false; }), id, 0.1f,
         0, {At({5, 5, 5}, o, 0.5f, 1)}, {At(o, o, 1, 1)}, 0},
        {"stop plane: behind and on stop, in front moves on", ground, id, 0.1f, 0,
         {spun(At({0, 0.1f, 0}, {1, -2, 0})), spun(At({0, 0.2f, 0}, {1, -2, 0})), spun(At({0, 0.3f, 0}, {1, -2, 0}))},
         {At({0, 0.1f, 0}), At({0, 0.2f, 0}), spun(At({0, 0.3f, 0}, {1, -2, 0}))}, 0},
        {"zone: inside stays, outside stepped back and reversed", Make<CZ>([](CZ&) {}), id, 0.5f, 0,
         {At({0.5f, 0, 0}, {1, 0, 0}), At({2, 0, 0}, {1, 0, 0})}, {At({0.5f, 0, 0}, {1, 0, 0}), At({1.5f, 0, 0}, {-1, 0, 0})},
         0},
        {"zone: measured in the scaled frame", Make<CZ>([](CZ&) {}), moved, 0.5f, 0, {At({1.5f, 10, 0}, {1, 0, 0})},
         {At({1.5f, 10, 0}, {1, 0, 0})}, 0},
        {"zone: a capsule sends everything back", Make<CZ>([](CZ& s) { s.m_oExtent = qCExtentUnion::MakeCapsule(5, 5); }),
         id, 1.0f, 0, {At(o, {0, 1, 0})}, {At({0, -1, 0}, {0, -1, 0})}, 0},
        {"move to origin: (0, 0, 0) without an origin", Make<MO>([](MO&) {}), moved, 0.1f, 0, {At({3, 4, 5})}, {At(o)}, 0},
    };
    for (const CStep& c : steps)
    {
        qCParticleTank tank;
        RunStep(c, tank);
        ExpectParticles(c, tank);
    }

    // Parent speed: new particles only, replaced or added, scaled.
    struct Parent
    {
        bool add;
        f32 factor;
        qCVec3 newVelocity;
    };
    // With parent velocity (0, 4, 0), replacing at factor 1 gives (0, 4, 0), and adding at factor
    // 0.5 to (1, 0, 0) gives (1, 2, 0).
    for (const Parent& p : {Parent{false, 1, {0, 4, 0}}, Parent{true, 0.5f, {1, 2, 0}}})
    {
        // New means that life equals total life: the first particle (2 of 2) is launched, the
        // second (1.9 of 2) keeps its velocity.
        CStep step{"parent speed", Make<PS>([p](PS& s) {
                       s.m_bAdd = p.add;
                       s.m_fFactor = p.factor;
                   }),
                   id, 0.1f, 0, {At(o, {1, 0, 0}, 2, 2), At(o, {1, 0, 0}, 1.9f, 2)},
                   {At(o, p.newVelocity, 2, 2), At(o, {1, 0, 0}, 1.9f, 2)}, 0};
        qCParticleTank tank;
        CStepContext extra;
        extra.m_v3ParentVelocity = qCVec3(0, 4, 0);
        RunStep(step, tank, extra);
        ExpectParticles(step, tank);
    }

    // The target switch follows the effect transform, not the node.
    CStep target{"pin: target", Make<FP>([](FP& s) { s.m_bUseTargetPosition = true; }), moved, 0.1f, 0,
                 {At({5, 5, 5})}, {At({7, 8, 9})}, 0};
    qCParticleTank tank;
    CStepContext extra;
    // The step's own matrix would have pinned the particle at (0, 10, 0), so (7, 8, 9) can only
    // come from this transform.
    extra.m_mTransform.SetTranslation(qCVec3(7, 8, 9));
    RunStep(target, tank, extra);
    ExpectParticles(target, tank);

    qC3dParticleEffectorMoveToOrigin move;
    // Of the matrix only the translation is kept; its scale of 2 leaves no trace in the origin.
    move.SetOrigin(moved);
    EXPECT_EQ(move.m_v3Origin, qCVec3(0, 10, 0));
}


TEST(ParticleEffectorConstraints, StoredFormsRegistrationAndDefaults)
{
    EnsureMetaStarted();
    qC3dParticleEffectorForcePositionSettings pin0, pin1;
    ASSERT_TRUE(ReadAt({B(true), F(1), F(2), F(3)}, 0, pin0));
    EXPECT_TRUE(pin0.m_bHealWhileUpdated);
    EXPECT_FALSE(pin0.m_bUseTargetPosition);
    // The flag is stored as false, the opposite of its default, so the check cannot pass on an
    // unread value.
    ASSERT_TRUE(ReadAt({B(true), F(1), F(2), F(3), B(false)}, 1, pin1));
    EXPECT_FALSE(pin1.m_bHealWhileUpdated);
    qC3dParticleEffectorCollisionPlaneSettings plane;
    // After the active flag come three floats of position and four of orientation. Data at 1.0
    // ends there, and the target switch stays off.
    ASSERT_TRUE(ReadAt({B(true), F(0), F(0.2f), F(0), F(0), F(0), F(0), F(1)}, 0, plane));
    EXPECT_EQ(plane.m_v3Position.m_fY, 0.2f);
    EXPECT_FALSE(plane.m_bUseTargetPosition);
    qC3dParticleEffectorApplyParentSpeedSettings speed;
    // At 1.0 the active flag is the only stored value, so adding stays off and the factor stays 1.
    ASSERT_TRUE(ReadAt({B(true)}, 0, speed));
    EXPECT_FALSE(speed.m_bAdd);
    EXPECT_EQ(speed.m_fFactor, 1.0f);

    // The zone: a unit sphere by default, extent and force round-trip.
    qC3dParticleEffectorConstraintZoneSettings zone;
    EXPECT_EQ(zone.m_oExtent.m_uKind, u32(qEExtentKind_Sphere));
    EXPECT_EQ(zone.m_oExtent.m_fSphereRadius, 1.0f);
    // The extent is changed from the default sphere to a box, so the half size found in back must
    // have come from the records.
    zone.m_oExtent.SetBox(qCVec3(1, 2, 3));
    zone.m_fForce = 4;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeObject(zone, nullptr));
    qC3dParticleEffectorConstraintZoneSettings back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeObject(back, nullptr));
    EXPECT_EQ(back.m_oExtent.m_v3BoxHalfSize, qCVec3(1, 2, 3));
    EXPECT_EQ(back.m_fForce, 4.0f);

    struct Row
    {
        u32 settings, runtime;
        const char* label;
        u16 minor;
    };
    // Each row pairs a settings class with its runtime class, label and current minor version;
    // raising a version means changing its row too.
    for (const Row& r : {Row{0x0CEB0FE0, 0x0CEB0FE1, "Force Particles Position", 2},
                         Row{0x081D30AE, 0x081D30AA, "Stop plane", 1}, Row{0x06D4FFE8, 0x06D4FFD8, "Constraint Zone", 0},
                         Row{0x0BCEDF38, 0x0BCEDF37, "Move to origin", 0},
                         Row{0x06D24BF2, 0x06D24C51, "Apply parent speed (on spawn)", 1}})
    {
        qIMetaClass* meta = FindMetaClassById(r.settings);
        ASSERT_NE(meta, nullptr) << r.label;
        EXPECT_STREQ(meta->GetLabel().CStr(), r.label);
        EXPECT_EQ(meta->GetVersion().m_u16Minor, r.minor) << r.label;
        TMade<qI3dParticleEffectorSetting> settings(static_cast<qI3dParticleEffectorSetting*>(meta->CreateInstance()));
        ASSERT_NE(settings, nullptr) << r.label;
        EXPECT_EQ(settings->GetRuntimeMetaClass()->GetTypeId(), r.runtime) << r.label;
    }
}
} // namespace ParticleEffectorConstraintsTest
