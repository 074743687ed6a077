// The wind effector: stores its strength alone (the active flag stays on), and sways particle
// positions along the horizontal wind only while the scene's weather is on.
#include "effects/ParticleEffectorWind.h"

#include "app/Scheduler.h"
#include "effects/PartHolder3dObject.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ParticleEffectorWindTest
{
// Turns the flag off before saving, so that a flag that reads back as on can only be the default
// of the new object and not a stored value.
TEST(ParticleEffectorWind, StoresTheStrengthAloneAndStaysActive)
{
    EnsureMetaStarted();
    qC3dParticleEffectorWindSettings written;
    EXPECT_TRUE(written.m_bActive);
    EXPECT_EQ(written.m_fStrength, 1.0f);
    written.m_fStrength = 2.5f;
    written.m_bActive = false;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&written, "Root"));
    // One float and no flag.
    u32 floats = 0, flags = 0;
    for (const CRecord& r : records)
    {
        floats += r.m_cKind == 'F';
        flags += r.m_cKind == 'B';
    }
    EXPECT_EQ(floats, 1u);
    EXPECT_EQ(flags, 0u);
    qC3dParticleEffectorWindSettings read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_fStrength, 2.5f);
    EXPECT_TRUE(read.m_bActive);
    EXPECT_EQ(read.GetRuntimeMetaClass(), qC3dParticleEffectorWind::GetStaticMetaClass());
}

// The sway, computed by hand for one step at total time t.
qCVec3 Expected(const qCVec3& p, f32 t, f32 dx, f32 dz, f32 strength)
{
    const f32 phase = t * 15.707964f;
    // The sign makes the wave run with the wind: sin(x - phase) travels towards +x as t grows. A
    // zero component takes the plus branch, but the factor dx or dz then cancels the whole term.
    const f32 hx = dx > 0.0f ? -phase : phase;
    const f32 hz = dz > 0.0f ? -phase : phase;
    const f32 x = p.m_fX, z = p.m_fZ;
    // The sine half is remapped to 0..1, so x is only pushed downwind, while the cosine half stays
    // within -1..1 and swings both ways. For the origin at t = 0.3, wind (1, 0) and strength 1.5,
    // the phase is about 4.712, both sines are 1, and x goes from 0 to 1.5 while z stays 0.
    return qCVec3(x + ((std::sin(2 * z + hx) + 1) / 2 + (std::sin(x + hx) + 1) / 2) / 2 * dx * strength, p.m_fY,
                  z + (std::cos(2 * x + hz) + std::cos(z + hz)) / 2 * dz * strength);
}

TEST(ParticleEffectorWind, SwaysAlongTheHorizontalWindDirection)
{
    struct SCase
    {
        qCVec3 m_v3Direction;
        f32 m_fDx, m_fDz; // the unit horizontal direction
    };
    // The length of the wind is divided out, so it does not scale the sway: (3, 7, 4) has the
    // horizontal length 5 and gives 0.6 and 0.8, and (0, 0, -2) gives -1.
    const SCase cases[] = {
        {{1, 0, 0}, 1, 0},
        {{0, 0, -2}, 0, -1},
        {{3, 7, 4}, 0.6f, 0.8f}, // the height of the wind is dropped
        {{-3, 0, -4}, -0.6f, -0.8f},
    };
    const qCVec3 start[] = {{0, 0, 0}, {1.5f, 2, -0.25f}, {-4, -1, 3}};
    for (const SCase& c : cases)
    {
        qCParticleTank tank;
        for (const qCVec3& p : start)
        {
            qSParticle particle;
            particle.m_v3Position = p;
            particle.m_v3Velocity = qCVec3(1, 2, 3);
            tank.m_vParticles.Append(particle);
        }
        tank.m_uCount = 3;
        // It sits at the origin like the first live particle, which the +x wind moves to 1.5, so a
        // loop over the whole array instead of the live count would show here.
        tank.m_vParticles.Append(qSParticle{}); // a dead slot past the live count stays put
        qC3dParticleEffectorWind::Sway(tank, 0.3f, c.m_v3Direction, 1.5f);
        EXPECT_EQ(tank.m_vParticles[3].m_v3Position, qCVec3(0, 0, 0));
        for (u32 i = 0; i < 3; ++i)
        {
            const qCVec3 want = Expected(start[i], 0.3f, c.m_fDx, c.m_fDz, 1.5f);
            const qCVec3& got = tank.m_vParticles[i].m_v3Position;
            EXPECT_NEAR(got.m_fX, want.m_fX, 1e-5f) << i;
            // Compared exactly, as the height is passed through and not computed.
            EXPECT_EQ(got.m_fY, want.m_fY) << i;
            EXPECT_NEAR(got.m_fZ, want.m_fZ, 1e-5f) << i;
            EXPECT_EQ(tank.m_vParticles[i].m_v3Velocity, qCVec3(1, 2, 3));
        }
    }
    // A wind straight up or of no length moves nothing.
    for (const qCVec3& direction : {qCVec3(0, 1, 0), qCVec3(0, 0, 0), qCVec3(1e-4f, 5, 0)})
    {
        // The last direction has a horizontal part of 1e-4, which counts as none: without such a
        // limit it would be scaled up to a full unit wind along x.
        qCParticleTank tank;
        qSParticle particle;
        particle.m_v3Position = qCVec3(1, 2, 3);
        tank.m_vParticles.Append(particle);
        tank.m_uCount = 1;
        qC3dParticleEffectorWind::Sway(tank, 0.3f, direction, 1.0f);
        EXPECT_EQ(tank.m_vParticles[0].m_v3Position, qCVec3(1, 2, 3));
    }
}

TEST(ParticleEffectorWind, MovesOnlyWhileTheScenesWeatherIsOn)
{
    EnsureMetaStarted();
    struct SSource
    {
        // Reports no wind at all, unlike Off, which fills in a direction but says that the weather
        // is off.
        static bool None(const qSParticleUpdateContext&, qSParticleWind&) { return false; }
        static bool Off(const qSParticleUpdateContext&, qSParticleWind& out)
        {
            out = {false, qCVec3(1, 0, 0)};
            return true;
        }
        static bool On(const qSParticleUpdateContext&, qSParticleWind& out)
        {
            out = {true, qCVec3(1, 0, 0)};
            return true;
        }
    };
    // The source is set for the whole class and not per effector, so the one found here is put
    // back at the end for tests that run later.
    const qC3dParticleEffectorWind::WindSource saved = qC3dParticleEffectorWind::GetWindSource();
    qC3dParticleEffectorWindSettings settings;
    qC3dParticleEffectorWind wind;
    wind.SetSettings(&settings);
    qSTime time;
    time.m_fTotal = 0.3f;
    for (auto source : {static_cast<qC3dParticleEffectorWind::WindSource>(nullptr), &SSource::None, &SSource::Off,
                        &SSource::On})
    {
        qC3dParticleEffectorWind::SetWindSource(source);
        qCParticleTank tank;
        qSParticle particle;
        // At t = 0.3 with strength 1 the formula in Expected moves x from 0.5 to about 1.47, far
        // enough for the exact comparison below.
        particle.m_v3Position = qCVec3(0.5f, 0, 0);
        tank.m_vParticles.Append(particle);
        tank.m_uCount = 1;
        qSParticleUpdateContext context;
        context.m_pTank = &tank;
        wind.Update(context, time);
        const bool moved = !(tank.m_vParticles[0].m_v3Position == qCVec3(0.5f, 0, 0));
        EXPECT_EQ(moved, source == &SSource::On);
    }
    qC3dParticleEffectorWind::SetWindSource(saved);
}
// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to
// fuzz/corpus/ObjectTextFuzz: the object text seed of the wind settings.
TEST(ParticleEffectorWind, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qC3dParticleEffectorWindSettings wind;
    wind.m_fStrength = 0.25f;
    const std::string text = SaveAsText(wind);
    // Binary mode keeps the line ends as they are in the text. fopen does not create folders, so
    // the directory has to exist already.
    FILE* f = std::fopen((std::string(dir) + "/particle-effector-wind-1.0.ot").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}
} // namespace ParticleEffectorWindTest
