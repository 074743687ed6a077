// Orientation effectors: spin, random and fixed frames, and alignment with the velocity; one
// seeded step each against hand-computed records, plus stored forms and registration.
#include "effects/particles/ParticleEffectorOrientation.h"
#include "effects/particles/ParticleEffectorTestSupport.h"

#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace ParticleEffectorOrientationTest
{
using namespace ParticleEffectorTestSupport;

// Builds a record with a total life of 1, so the default life of 1 means a particle just born and
// 0.5 one that is halfway through. The start-only cases rely on that difference.
qSParticle Framed(qCVec3 at, qCVec3 up, qCVec3 velocity = qCVec3(0, 0, 0), f32 life = 1)
{
    qSParticle p = At(qCVec3(0, 0, 0), velocity, life, 1);
    p.m_v3At = at;
    p.m_v3Up = up;
    return p;
}

// Steps the tank's linear congruential generator by the given number of draws, wrapping modulo
// 2^32. Comparing the final seed with this shows how many numbers an effector consumed, not just
// what it wrote: After(3, 6) stands for two particles at three draws each.
u32 After(u32 seed, u32 draws)
{
    while (draws--)
        seed = seed * 214013u + 2531011u;
    return seed;
}

TEST(ParticleEffectorOrientation, OneStepOfEachKindMatchesHandComputedRecords)
{
    EnsureMetaStarted();
    using SR = qC3dParticleEffectorSelfRotateSettings;
    using RO = qC3dParticleEffectorRandomOrientSettings;
    using FO = qC3dParticleEffectorForceOrientSettings;
    using OS = qC3dParticleEffectorOrientWithSpeedSettings;
    const qCMatrix4 id;
    // Maps X to Y, Y to -X and keeps Z, with a translation of 5 along X. The force case expects
    // exactly (-X, Z), so the axes must be turned as directions and the translation must not leak
    // in.
    const qCMatrix4 turned(qCVec3(0, 1, 0), qCVec3(-1, 0, 0), qCVec3(0, 0, 1), qCVec3(5, 0, 0));
    const qCVec3 o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    qSParticle spun = At(o);
    // Half a second at pi per second gives a rotation of pi / 2, while the acceleration of 2
    // leaves an angular speed of 2 x 0.5 = 1. That new speed adds nothing to the rotation until
    // the next step.
    spun.m_fRotation = 3.1415927f * 0.5f;
    spun.m_fAngularSpeed = 1.0f;
    // The velocity (0, 3, 4) has length 5, so the up axis becomes (0, 0.6, 0.8) and the first
    // frame factor 5; the second is the width, 0.1.
    qSParticle scaled = Framed(o, o, {0, 3, 4});
    scaled.m_v3Up = qCVec3(0, 0.6f, 0.8f);
    scaled.m_afFrameFactor[0] = 5.0f;
    scaled.m_afFrameFactor[1] = 0.1f;
    // A zero velocity has no direction to normalise, so the old up axis Z stays and only the
    // stretch falls to 0.
    qSParticle flat = Framed(o, z);
    flat.m_afFrameFactor[0] = 0.0f;
    flat.m_afFrameFactor[1] = 0.1f;
    // Each row holds a label, the settings, the matrix, the elapsed time, the starting seed, the
    // particles before and after, and the seed expected at the end. Cases that draw no random
    // numbers start and end with seed 0.
    const std::vector<CStep> steps = {
        {"self rotation: pi per second and spin-up", Make<SR>([](SR& s) { s.m_fAcceleration = 2; }), id, 0.5f, 0,
         {At(o)}, {spun}, 0},
        {"random: zero angles, new particle only, three draws", Make<RO>([](RO&) {}), id, 0.1f, 3,
         {Framed(o, o), Framed(o, o, o, 0.5f)}, {Framed(y, x * -1.0f), Framed(o, o, o, 0.5f)}, After(3, 3)},
        {"random: every particle every step", Make<RO>([](RO& s) { s.m_bOnStartOnly = false; }), id, 0.1f, 3,
         {Framed(o, o), Framed(o, o, o, 0.5f)}, {Framed(y, x * -1.0f), Framed(y, x * -1.0f, o, 0.5f)}, After(3, 6)},
        {"random: a maximum below the minimum uses the minimum", Make<RO>([](RO& s) {
             // Zero angles give the frame (Y, -X); a quarter turn about Z takes it to (-X, -Y).
             // The maximum of -1 lies below the minimum, yet three numbers are still drawn, so the
             // seed advances as usual.
             s.m_v3AngleMin = qCVec3(0, 0, 1.5707964f);
             s.m_v3AngleMax = qCVec3(0, 0, -1);
         }),
         id, 0.1f, 3, {Framed(o, o)}, {Framed(x * -1.0f, y * -1.0f)}, After(3, 3)},
        {"force: identity gives Y and Z", Make<FO>([](FO&) {}), id, 0.1f, 0, {Framed(o, o, o, 0.5f)},
         {Framed(y, z, o, 0.5f)}, 0},
        {"force: carried through the matrix, start only", Make<FO>([](FO& s) { s.m_bOnStartOnly = true; }), turned,
         0.1f, 0, {Framed(o, o), Framed(o, o, o, 0.5f)}, {Framed(x * -1.0f, z), Framed(o, o, o, 0.5f)}, 0},
        {"speed: stretched along the velocity", Make<OS>([](OS&) {}), id, 0.1f, 0, {Framed(o, o, {0, 3, 4})}, {scaled},
         0},
        {"speed: at rest collapses, axis kept", Make<OS>([](OS&) {}), id, 0.1f, 0, {Framed(o, z)}, {flat}, 0},
        {"speed: static size only turns", Make<OS>([](OS& s) { s.m_bStaticSize = true; }), id, 0.1f, 0,
         {Framed(o, o, {0, 3, 4})}, {Framed(o, {0, 0.6f, 0.8f}, {0, 3, 4})}, 0},
        {"speed: ratio 0 leaves everything", Make<OS>([](OS& s) { s.m_fSpeedRatio = 0; }), id, 0.1f, 0,
         {Framed(o, z, {0, 3, 4})}, {Framed(o, z, {0, 3, 4})}, 0},
    };
    for (const CStep& c : steps)
    {
        // A fresh tank for each row keeps particles and seed from carrying over into the next one.
        qCParticleTank tank;
        RunStep(c, tank);
        ExpectParticles(c, tank);
    }
}


TEST(ParticleEffectorOrientation, StoredFormsRegistrationAndDefaults)
{
    EnsureMetaStarted();
    qC3dParticleEffectorRandomOrientSettings random;
    // Version 1.0 has the active flag and the two angle vectors but no start-only switch, which
    // therefore keeps its default of true.
    ASSERT_TRUE(ReadAt({B(true), F(1), F(2), F(3), F(4), F(5), F(6)}, 0, random));
    EXPECT_EQ(random.m_v3AngleMax, qCVec3(4, 5, 6));
    EXPECT_TRUE(random.m_bOnStartOnly);
    qC3dParticleEffectorForceOrientSettings f1, f2;
    // The trailing true must be consumed without reaching the start-only switch; the check for
    // false below would catch a mix-up.
    ASSERT_TRUE(ReadAt({B(true), F(0), F(0), F(0), F(1), B(true)}, 1, f1)); // one dropped bool
    EXPECT_FALSE(f1.m_bOnStartOnly);
    ASSERT_TRUE(ReadAt({B(true), F(0), F(0), F(0), F(1)}, 2, f2));
    qC3dParticleEffectorOrientWithSpeedSettings speed;
    // Version 1.0 ends after the ratio and the width, so the static size switch stays at its
    // default.
    ASSERT_TRUE(ReadAt({B(true), F(2), F(0.5f)}, 0, speed));
    EXPECT_EQ(speed.m_fWidth, 0.5f);
    EXPECT_FALSE(speed.m_bStaticSize);
    qC3dParticleEffectorSelfRotateSettings rotate;
    // The default is checked first, since the truncated read that follows may already have changed
    // the object when it fails.
    EXPECT_EQ(rotate.m_fSpeed, 3.1415927f);
    // One float is not enough for both the speed and the acceleration, so the read has to report
    // failure.
    EXPECT_FALSE(ReadAt({B(true), F(1)}, 0, rotate));

    struct Row
    {
        u32 settings, runtime;
        const char* label;
        u16 minor;
    };
    for (const Row& r : {Row{0x04BF374A, 0x04BF36BE, "Self rotation", 0}, Row{0x0BCE5887, 0x0BCE5886, "Random orientation", 1},
                         Row{0x082775C0, 0x082775BF, "Force orientation", 3},
                         Row{0x06133A4B, 0x06133A49, "Orient with speed", 1}})
    {
        qIMetaClass* meta = FindMetaClassById(r.settings);
        // Stops the test here on an unknown id, because the following lines dereference the
        // pointer.
        ASSERT_NE(meta, nullptr) << r.label;
        EXPECT_STREQ(meta->GetLabel().CStr(), r.label);
        EXPECT_EQ(meta->GetVersion().m_u16Minor, r.minor) << r.label;
        TMade<qI3dParticleEffectorSetting> settings(static_cast<qI3dParticleEffectorSetting*>(meta->CreateInstance()));
        ASSERT_NE(settings, nullptr) << r.label;
        // The settings name the class that does the work at run time; a wrong pairing would create
        // the wrong effector for stored data.
        EXPECT_EQ(settings->GetRuntimeMetaClass()->GetTypeId(), r.runtime) << r.label;
    }
}
} // namespace ParticleEffectorOrientationTest
