/*
 * Drives the general particle emitter on a tank and random state of its own and compares the new
 * particles with values worked out by hand or by replaying the same draws. A test edits the
 * settings the emitter points to, calls Burst to start or Frame to let time pass, then reads the
 * tank's slots. The number and order of draws are checked too, so reordering them in the emitter
 * breaks tests even if the distribution stays the same. The settings tests send records through a
 * saver and a loader at current and older versions. Process-wide state they change is put back or
 * cleared.
 */
#include "app/EngineSettings.h"
#include "effects/PartHolder3dObject.h"
#include "effects/particles/ParticleEmitter.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// A general emitter on its own tank, drawing from its own seeded state.
struct CEmitterFixture
{
    // The emitter keeps pointers to the settings and the state, so tests can edit m_oSettings
    // after construction and the next call sees the change. For the same reason the fixture has to
    // stay where it was built.
    explicit CEmitterFixture(u32 seed = 1) : m_uState(seed)
    {
        m_oHolder.SetTank(CreateDynamicParticleTank().Get());
        m_oEmitter.SetSettings(&m_oSettings);
        m_oEmitter.m_pRandomState = &m_uState;
        m_oContext.m_pHolder = &m_oHolder;
    }
    // Detaches the emitter while the settings still exist; the members are destroyed only after
    // this body.
    ~CEmitterFixture() { m_oEmitter.SetSettings(nullptr); }

    // Returns the number of particles made. It also starts a run, so a test with a duration calls
    // it before Frame even when the burst is 0.
    u32 Burst()
    {
        qCTVector<u32> indices;
        m_oEmitter.EmitBurst(m_oContext, indices);
        return indices.GetCount();
    }
    u32 Frame(f32 dt)
    {
        qCTVector<u32> indices;
        m_oContext.m_oTime.m_fElapsed = dt;
        m_oEmitter.Emit(m_oContext, indices);
        return indices.GetCount();
    }
    qCParticleTank& Tank() { return *m_oHolder.GetTank(); }

    u32 m_uState;
    qC3dParticleEmitterSettings m_oSettings;
    qC3dParticleEmitter m_oEmitter;
    qCPartHolder3dObject m_oHolder;
    qSParticleEmitContext m_oContext;
};

// Replays one draw of the emitter: steps the 32-bit state with wrap-around, takes bits 16 to 30
// and scales them by 1/32767, so both 0 and 1 can come out. From state 9 the next state is
// 4457128, the word 68 and the result about 0.0021.
f32 Unit(u32& state)
{
    state = state * 214013u + 2531011u;
    return f32((state >> 16) & 0x7FFF) * 3.0518509e-05f;
}
} // namespace

TEST(ParticleEmitter, BurstAddsADrawnPartOfTheBias)
{
    struct Case
    {
        u32 burst, bias;
        std::set<u32> allowed;
    };
    // The drawn part runs from 0 to the bias inclusive: a burst of 3 with a bias of 2 gives 3, 4
    // or 5.
    const Case cases[] = {{3, 0, {3}}, {3, 2, {3, 4, 5}}, {0, 1, {0, 1}}};
    for (const Case& c : cases)
    {
        CEmitterFixture f;
        f.m_oSettings.m_uEmissionBurst = c.burst;
        f.m_oSettings.m_uEmissionBurstBias = c.bias;
        std::set<u32> seen;
        // Sixty bursts from a fixed seed have to hit every allowed count, so comparing the sets
        // catches a missing count as well as one out of range.
        for (int i = 0; i < 60; ++i)
            seen.insert(f.Burst());
        EXPECT_EQ(seen, c.allowed) << c.burst << " + " << c.bias;
    }
    // A bias above 32767 divides by 32768, as 32767 does.
    CEmitterFixture wide(9), capped(9);
    wide.m_oSettings.m_uEmissionBurstBias = 40000;
    capped.m_oSettings.m_uEmissionBurstBias = 32767;
    wide.m_oSettings.m_uEmissionBurst = capped.m_oSettings.m_uEmissionBurst = 0;
    u32 reference = 9;
    reference = reference * 214013u + 2531011u;
    // A 15-bit word is at most 32767, so its remainder by 32768 is the word itself. 9 * 214013 +
    // 2531011 is 4457128, and shifted right by 16 that is 68 particles from either emitter.
    EXPECT_EQ(wide.Burst(), (reference >> 16) & 0x7FFF);
    EXPECT_EQ(capped.Burst(), (reference >> 16) & 0x7FFF);

    // The draws come from the state handed over (a burst of 0 plus 0 draws its count alone);
    // none hands back the shared one.
    u32 own = 9;
    wide.m_oSettings.m_uEmissionBurstBias = 0;
    wide.m_oEmitter.SetRandomState(&own);
    EXPECT_EQ(wide.Burst(), 0u);
    EXPECT_EQ(own, 9u * 214013u + 2531011u);
    wide.m_oEmitter.SetRandomState(nullptr);
    EXPECT_EQ(wide.m_oEmitter.m_pRandomState, &GetSharedEmitterRandomState());
}

TEST(ParticleEmitter, RateEmissionCarriesTheDueTimeAndHonoursTheDuration)
{
    CEmitterFixture f;
    f.m_oSettings.m_fEmissionRate = 10.0f;
    u32 total = 0;
    // At 10 per second a particle is due every 0.1 s, more than three of these frames, so no frame
    // may give two. The time left over has to carry across frames, or the total would fall short.
    for (int i = 0; i < 100; ++i)
    {
        const u32 n = f.Frame(0.03f);
        EXPECT_LE(n, 1u);
        total += n;
    }
    EXPECT_NEAR(f32(total), 30.0f, 1.0f); // 3 seconds at 10 per second, nothing lost
    const f32 due = f.m_oEmitter.m_fNextEmissionTime;
    EXPECT_EQ(f.Frame(0.0f), 0u);
    EXPECT_EQ(f.m_oEmitter.m_fNextEmissionTime, due);
    // At this rate one particle would take ten million seconds, so a whole second gives none.
    f.m_oSettings.m_fEmissionRate = 1e-7f;
    EXPECT_EQ(f.Frame(1.0f), 0u);

    // A duration of 0.5 s at 60 frames per second: about 30 frames, the one crossing 0 included.
    CEmitterFixture d;
    d.m_oSettings.m_fEmissionRate = 60.0f;
    d.m_oSettings.m_fEmissionDuration = 0.5f;
    d.m_oSettings.m_uEmissionBurst = 0;
    // Makes no particles here but loads the 0.5 s that the following frames use up, and 0.5 * 60
    // is 30 frames.
    d.Burst();
    u32 frames = 0;
    for (int i = 0; i < 60; ++i)
        frames += d.Frame(1.0f / 60.0f) != 0 ? 1u : 0u;
    // Taking a rounded 1/60 off thirty times can end just above 0 instead of on it, which lets one
    // more frame emit.
    EXPECT_TRUE(frames == 30 || frames == 31) << frames;
    EXPECT_EQ(d.Frame(1.0f / 60.0f), 0u);
    d.Burst(); // a start resets the remaining time
    EXPECT_GT(d.Frame(1.0f / 60.0f), 0u);
}

TEST(ParticleEmitter, NewParticlesTakeTheSharedAttributesAndThePointShape)
{
    CEmitterFixture f(5);
    f.m_oSettings.m_eShapeType = EmitterShape_Point;
    // A life of 0 stays 0 as the remaining time, but the total is raised to 1e-7, so dividing by
    // the total never divides by 0.
    f.m_oSettings.m_v2LifeTime = qCVec2(0.0f, 0.0f);
    f.m_oSettings.m_v2Size = qCVec2(2.0f, 2.0f);
    f.m_oSettings.m_v3LocalOffset = qCVec3(1, 2, 3);
    f.m_oSettings.m_fRandomRadius = 0.5f;
    f.m_oSettings.m_v3SpeedMean = qCVec3(0, 3, 0);
    f.m_oContext.m_mSimulation.m_af[1][1] = 2.0f; // y doubled
    f.m_oContext.m_mSimulation.m_af[3][0] = 10.0f;
    f.m_oSettings.m_uEmissionBurst = 1;
    ASSERT_EQ(f.Burst(), 1u);
    const qSParticle& p = f.Tank().m_vParticles[0];
    // Draws: burst, jitter x, y, z, speed z, y, x, then size and life.
    u32 s = 5;
    // Drops the draw for the count, which is taken even with a bias of 0.
    Unit(s);
    // The jitter runs from -radius to +radius, and with a radius of 0.5 the width is 1, so the
    // draw needs no factor. Declarators in one declaration are evaluated left to right, which
    // keeps the draws in the order x, y, z; function arguments would not promise that.
    const f32 jx = -0.5f + Unit(s), jy = -0.5f + Unit(s), jz = -0.5f + Unit(s);
    // Offset and jitter are added before the matrix applies: x is 1 + jx moved by 10, y is 2 + jy
    // doubled, and z passes through.
    EXPECT_FLOAT_EQ(p.m_v3Position.m_fX, 11.0f + jx);
    EXPECT_FLOAT_EQ(p.m_v3Position.m_fY, (2.0f + jy) * 2.0f);
    EXPECT_FLOAT_EQ(p.m_v3Position.m_fZ, 3.0f + jz);
    // The velocity takes the matrix's scale but not its translation: y goes from 3 to 6, while x
    // stays 0 despite the shift of 10.
    EXPECT_EQ(p.m_v3Velocity, qCVec3(0, 6, 0));
    EXPECT_EQ(p.m_fLife, 0.0f);
    EXPECT_EQ(p.m_fTotalLife, 1e-7f);
    EXPECT_EQ(p.m_afHalfSize[0], 1.0f); // row 2 length 1
    EXPECT_EQ(p.m_afHalfSize[1], 2.0f); // row 1 length 2
    EXPECT_EQ(p.m_afColor[0], 1.0f);
    EXPECT_EQ(p.m_fSubImage, FLT_MAX);
    // The axes are rows 1 and 2 of the matrix with the scale left in, so the first has length 2
    // here.
    EXPECT_EQ(p.m_v3At, qCVec3(0, 2, 0));
    EXPECT_EQ(p.m_v3Up, qCVec3(0, 0, 1));
    EXPECT_GE(p.m_fRandom, 0.0f);
    EXPECT_LE(p.m_fRandom, 1.0f);

    qCBox3 box;
    f.m_oEmitter.GetLocalBounds(box, f.m_oContext.m_mSimulation);
    // For a point the box is the matrix's translation plus and minus the random radius: 10 - 0.5
    // to 10 + 0.5 in x. The local offset and the doubled y do not enter it.
    EXPECT_EQ(box, qCBox3(9.5f, -0.5f, -0.5f, 10.5f, 0.5f, 0.5f));
}

TEST(ParticleEmitter, InterpolationSpreadsRateParticlesAlongTheEmittersPath)
{
    CEmitterFixture f;
    f.m_oSettings.m_bInterpolateBetweenFrames = true;
    f.m_oSettings.m_fEmissionRate = 4.0f;
    ASSERT_EQ(f.Frame(1.0f), 4u); // nothing remembered yet: no offset, then the position is kept
    EXPECT_EQ(f.m_oEmitter.m_v3PreviousPosition, qCVec3(0, 0, 0));
    // Empties the tank so that the next four particles land in slots 0 to 3, which the loop below
    // reads.
    f.Tank().Clear(true);
    f.m_oContext.m_mSimulation.m_af[3][0] = 8.0f;
    ASSERT_EQ(f.Frame(1.0f), 4u);
    // Fractions 0.5, 0.75, 1, 1 of the offset back to the old position (-8).
    const f32 expected[] = {4.0f, 2.0f, 0.0f, 0.0f};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(f.Tank().m_vParticles[i].m_v3Position.m_fX, expected[i]) << i;
    EXPECT_EQ(f.m_oEmitter.m_v3PreviousPosition, qCVec3(8, 0, 0));
}

TEST(ParticleEmitter, BoxShapeAndBounds)
{
    CEmitterFixture f;
    f.m_oSettings.m_eShapeType = EmitterShape_Box;
    f.m_oSettings.m_oBox = qCBox3(-1, 0, 2, 1, 1, 3);
    f.m_oSettings.m_uEmissionBurst = 50;
    f.Burst();
    for (u32 i = 0; i < 50; ++i)
        EXPECT_TRUE(f.m_oSettings.m_oBox.Contains(f.Tank().m_vParticles[i].m_v3Position)) << i;
    qCBox3 box;
    f.m_oEmitter.GetLocalBounds(box, f.m_oContext.m_mSimulation);
    EXPECT_EQ(box, f.m_oSettings.m_oBox);
    qCMatrix4 m;
    f.m_oSettings.GetBounds(qCMatrix4::Identity, m, box);
    EXPECT_EQ(box, f.m_oSettings.m_oBox);
    f.m_oSettings.m_eShapeType = EmitterShape_Sphere;
    f.m_oSettings.m_fRadius = 2.0f;
    // The settings answer this without an emitter. A sphere reaches one radius from its centre on
    // each axis, here from -2 to 2.
    f.m_oSettings.GetBounds(qCMatrix4::Identity, m, box);
    EXPECT_EQ(box, qCBox3(-2, -2, -2, 2, 2, 2));
}

TEST(ParticleEmitterSettings, MaxParticleSizeGrowsWhenParticlesTurn)
{
    qC3dParticleEmitterSettings s;
    s.m_v2Size = qCVec2(0.5f, 3.0f);
    EXPECT_EQ(s.GetMaxParticleSize(), 3.0f);
    s.m_v2AngularSpeed.m_fY = 0.1f;
    // A square that turns reaches out to its corners, so the larger size counts times the square
    // root of 2: 3 becomes about 4.243.
    EXPECT_EQ(s.GetMaxParticleSize(), 3.0f * 1.4142135f);
    s.m_v2AngularSpeed.m_fY = 0.0f;
    // The spin went back to 0 first, so the growth now comes from the start rotation alone.
    s.m_oRotation.m_fSingleMax = 1.0f;
    EXPECT_EQ(s.GetMaxParticleSize(), 3.0f * 1.4142135f);
}

TEST(ParticleEmitterSettings, TheBaseFillNamesTheGroupOfThePropertiesRegisteredAfterIt)
{
    EnsureMetaStarted();
    // The group name is one shared string. Clearing it first proves that the text comes from this
    // call, and clearing it at the end keeps it off properties registered later.
    MetaMemberGroup().Clear();
    qI3dParticleEmitterSetting::_RegisterMembers(qI3dParticleEmitterSetting::GetStaticMetaClass());
    EXPECT_EQ(Str(MetaMemberGroup()), "Emitter settings");
    MetaMemberGroup().Clear();
}

TEST(ParticleEmitterSettings, StoredFormRoundTripsRefusesBadShapesAndUpgradesOldData)
{
    EnsureMetaStarted();
    qC3dParticleEmitterSettings s;
    s.m_fEmissionRate = 60.0f;
    s.m_uEmissionBurst = 20;
    s.m_v2LifeTime = qCVec2(1.5f, 1.5f);
    s.m_v3SpeedMean = qCVec3(0, 3, 0);
    s.m_eShapeType = EmitterShape_Cone;
    s.m_qOrientation = qCQuaternion(0, 0.6f, 0, 0.8f);
    s.m_bInfiniteLifeTime = true;
    s.m_oColor.m_oInterval.m_cMin = qCColor(1, 0, 1, 1);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeObject(s, nullptr));
    qC3dParticleEmitterSettings back;
    {
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeObject(back, nullptr));
        EXPECT_EQ(loader.GetPosition(), records.size());
    }
    EXPECT_EQ(back.m_uEmissionBurst, 20u);
    EXPECT_EQ(back.m_eShapeType, u32(EmitterShape_Cone));
    EXPECT_EQ(back.m_qOrientation.m_fW, 0.8f);
    EXPECT_TRUE(back.m_bInfiniteLifeTime);
    EXPECT_EQ(back.m_oColor.m_oInterval.m_cMin.m_fG, 0.0f);

    // The shape is the last word of value 2 (after the base part and the two speed vectors).
    CRecords bad = records;
    // Searches from the end because an earlier word of the base part could hold the same number as
    // the cone shape.
    for (auto r = bad.rbegin(); r != bad.rend(); ++r)
        if (r->m_cKind == 'U' && r->m_uValue == EmitterShape_Cone)
        {
            r->m_uValue = 7;
            break;
        }
    {
        qC3dParticleEmitterSettings refused;
        // Has to exist before the read, since the refusal is logged while the object is being
        // read.
        CLogCapture log;
        CRecordingLoader loader(bad);
        EXPECT_FALSE(loader.SerializeObject(refused, nullptr));
        EXPECT_TRUE(log.Contains({"qC3dParticleEmitterSettings", "shape 7"}));
    }

    // Base data of version 1.9: rate, pre-warm, burst, life, bias (40000 becomes 32766),
    // duration, continuous, a dropped colour, size, spin, a two-float rotation.
    const auto f = [](f32 v) { CRecord r; r.m_cKind = 'F'; r.m_fValue = v; return r; };
    const auto b = [](bool v) { return MakeRecordU('B', v ? 1 : 0); };
    CRecords old = {MakeRecordU('O', qC3dParticleEmitterSettings::GetStaticMetaClass()->GetTypeId()), f(5), b(true), MakeRecordU('U', 2), f(1), f(2), MakeRecordU('U', 40000), f(0), b(true),
                    f(1), f(1), f(1), f(1), f(1), f(2), f(0), f(0), f(-0.5f), f(0.5f)};
    CRecordingLoader loader(old);
    // Versions are looked up per class, so the base part is read as 1.9 although the object record
    // names the derived class.
    loader.m_FileVersions[qI3dParticleEmitterSetting::GetStaticMetaClass()->GetTypeId()] = qSClassInfo{1, 9};
    // Only the base part is hand-made: read it through a settings object of the base's format.
    struct CBaseOnly : qC3dParticleEmitterSettings
    {
        // Leaves out the derived class's own fields, for which there are no records. The inherited
        // meta class still matches the type id in the object record.
        bool Serialize(qISerializer& s) override { return qI3dParticleEmitterSetting::Serialize(s); }
    } only;
    ASSERT_TRUE(loader.SerializeObject(only, nullptr));
    EXPECT_EQ(only.m_uEmissionBurstBias, 32766u);
    // Shows that exactly four colour floats were dropped before the size: dropping three would put
    // 1 here, dropping five would put 0.
    EXPECT_EQ(only.m_v2Size.m_fY, 2.0f);
    EXPECT_EQ(only.m_oRotation.m_fSingleMin, -0.5f);
    EXPECT_EQ(only.m_oRotation.m_oInterval.m_v3Max.m_fX, 0.5f);
}

// Written at each older version the meta class carries, the settings read back with what that
// layout keeps, every record consumed; the rest keeps its defaults.
TEST(ParticleEmitterSettings, EachOlderVersionIsWrittenInItsOwnLayout)
{
    EnsureMetaStarted();
    qC3dParticleEmitterSettings s;
    s.m_fEmissionRate = 60.0f;
    s.m_uEmissionBurst = 20;
    s.m_v2LifeTime = qCVec2(1.5f, 2.0f);
    s.m_uEmissionBurstBias = 7;
    s.m_bContinuousEmission = true;
    s.m_oColor.m_oInterval.m_cMin = s.m_oColor.m_oInterval.m_cMax = qCColor(1, 0, 1, 1);
    s.m_v2Size = qCVec2(0.5f, 1.0f);
    s.m_v2AngularSpeed = qCVec2(-1.0f, 1.0f);
    // Single values and interval are set alike, so the expected angle is the same whichever of the
    // two a layout stores.
    s.m_oRotation.m_fSingleMin = s.m_oRotation.m_oInterval.m_v3Min.m_fX = -0.25f;
    s.m_oRotation.m_fSingleMax = s.m_oRotation.m_oInterval.m_v3Max.m_fX = 0.25f;
    // Flipped from the default, so a stored flag can be told from a missing one whatever the
    // default is.
    s.m_bInfiniteLifeTime = !qC3dParticleEmitterSettings().m_bInfiniteLifeTime;
    s.m_qOrientation = qCQuaternion(0, 0.6f, 0, 0.8f);
    const qC3dParticleEmitterSettings fresh;
    auto* base = static_cast<qCMetaClass*>(qI3dParticleEmitterSetting::GetStaticMetaClass());
    auto* general = static_cast<qCMetaClass*>(qC3dParticleEmitterSettings::GetStaticMetaClass());
    const qSClassVersion baseNow = base->GetVersion(), generalNow = general->GetVersion();
    for (u16 minor = 0; minor <= baseNow.m_u16Minor; ++minor)
    {
        SCOPED_TRACE(minor);
        // The derived class has a version of its own. Alternating 0 and 1 runs both of its layouts
        // against different base layouts: base 1.6 goes with 1.0, base 1.7 with 1.1.
        const u16 generalMinor = minor % 2;
        CRecords records;
        base->SetVersion(1, minor);
        general->SetVersion(1, generalMinor);
        CRecordingSaver saver(records);
        const bool saved = saver.SerializeObject(s, nullptr);
        // The saver takes the version from the meta classes, which the whole process shares. They
        // are restored before the assertion because a failing ASSERT leaves the test at once and
        // later tests would write the old layout.
        base->SetVersion(baseNow.m_u16Major, baseNow.m_u16Minor);
        general->SetVersion(generalNow.m_u16Major, generalNow.m_u16Minor);
        ASSERT_TRUE(saved);
        CRecordingLoader loader(records);
        loader.m_FileVersions[base->GetTypeId()] = qSClassInfo{1, minor};
        loader.m_FileVersions[general->GetTypeId()] = qSClassInfo{1, generalMinor};
        qC3dParticleEmitterSettings back;
        ASSERT_TRUE(loader.SerializeObject(back, nullptr));
        EXPECT_EQ(loader.GetPosition(), records.size());
        // Gives the written settings if this layout already has the field, otherwise the defaults:
        // keeps(6) expects a bias of 7 from 1.6 on and the default before.
        const auto keeps = [&](u32 from) -> const qC3dParticleEmitterSettings& { return minor >= from ? s : fresh; };
        EXPECT_EQ(back.m_fEmissionRate, 60.0f);
        EXPECT_EQ(back.m_uEmissionBurst, keeps(1).m_uEmissionBurst);
        EXPECT_EQ(back.m_v2LifeTime, keeps(2).m_v2LifeTime);
        EXPECT_EQ(back.m_uEmissionBurstBias, keeps(6).m_uEmissionBurstBias);
        EXPECT_EQ(back.m_bContinuousEmission, minor >= 7);
        // 1.8 and 1.9 store a colour and drop it.
        const bool colour = minor >= 10;
        EXPECT_TRUE(back.m_oColor.m_oInterval.m_cMin == (colour ? s : fresh).m_oColor.m_oInterval.m_cMin);
        EXPECT_TRUE(back.m_oColor.m_oInterval.m_cMax == (colour ? s : fresh).m_oColor.m_oInterval.m_cMax);
        EXPECT_EQ(back.m_v2Size, keeps(8).m_v2Size);
        // Spin and rotation: the three old floats from 1.5 to 1.7, fields of their own from 1.8
        // (the rotation from 1.9).
        const bool spin = minor >= 5;
        EXPECT_EQ(back.m_v2AngularSpeed, spin ? s.m_v2AngularSpeed : qCVec2(0.0f, 0.0f));
        // Version 1.3 expects 0, 1.6 expects 0.25 from the old floats, 1.8 stores a spin but no
        // rotation and so keeps the default, and 1.9 expects 0.25 again.
        const f32 turn = minor >= 9 || (minor >= 5 && minor <= 7) ? 0.25f : minor == 8 ? fresh.m_oRotation.m_fSingleMax : 0.0f;
        EXPECT_EQ(back.m_oRotation.m_fSingleMax, turn);
        // The written range is symmetric, so the minimum is the negated maximum; for 0 that is
        // -0.0, which compares equal to 0.
        EXPECT_EQ(back.m_oRotation.m_fSingleMin, minor == 8 ? fresh.m_oRotation.m_fSingleMin : -turn);
        EXPECT_EQ(back.m_bInfiniteLifeTime, keeps(14).m_bInfiniteLifeTime);
        EXPECT_EQ(back.m_qOrientation.m_fW, generalMinor >= 1 ? 0.8f : fresh.m_qOrientation.m_fW);
    }
}

TEST(ParticleEmitter, RoundShapesPlaceAndLaunchTheirParticles)
{
    struct Case
    {
        const char* name;
        // Plain function pointers, so the lambdas in the table cannot capture anything. Each check
        // repeats the numbers of its setup, and the two have to be changed together.
        void (*setup)(qC3dParticleEmitterSettings&);
        bool (*check)(const qSParticle&);
    };
    const Case cases[] = {
        {"sphere surface outward",
         [](qC3dParticleEmitterSettings& s) {
             s.m_eShapeType = EmitterShape_Sphere;
             s.m_fRadius = 2.0f;
             s.m_v3SpeedMean = qCVec3(3, 0, 0);
         },
         [](const qSParticle& p) {
             // The x speed points along the radius: position / 2 * 3 is position * 1.5, so the
             // difference has to vanish.
             const qCVec3 d = p.m_v3Velocity - p.m_v3Position * 1.5f;
             return std::fabs(std::sqrt(p.m_v3Position.Dot(p.m_v3Position)) - 2.0f) < 1e-4f && d.Dot(d) < 1e-6f;
         }},
        {"sphere surface tangent",
         [](qC3dParticleEmitterSettings& s) {
             s.m_eShapeType = EmitterShape_Sphere;
             s.m_fRadius = 2.0f;
             s.m_v3SpeedMean = qCVec3(0, 1, 0);
         },
         [](const qSParticle& p) {
             // The y speed runs around the vertical axis, so the velocity has no height part and
             // is at right angles to the position in the x-z plane.
             return p.m_v3Velocity.m_fY == 0.0f &&
                    std::fabs(p.m_v3Velocity.m_fX * p.m_v3Position.m_fX + p.m_v3Velocity.m_fZ * p.m_v3Position.m_fZ) < 1e-5f;
         }},
        {"sphere volume",
         [](qC3dParticleEmitterSettings& s) {
             s.m_eShapeType = EmitterShape_Sphere;
             s.m_fRadius = 2.0f;
             s.m_bOnSurface = false;
         },
         [](const qSParticle& p) { return p.m_v3Position.Dot(p.m_v3Position) <= 4.0001f; }},
        {"hemisphere above the plane",
         [](qC3dParticleEmitterSettings& s) {
             s.m_eShapeType = EmitterShape_Hemisphere;
             s.m_fRadius = 1.0f;
         },
         [](const qSParticle& p) { return p.m_v3Position.m_fY >= -1e-6f; }},
        {"cylinder surface",
         [](qC3dParticleEmitterSettings& s) {
             s.m_eShapeType = EmitterShape_Cylinder;
             s.m_fRadius = 1.0f;
             s.m_fHeight = 4.0f;
         },
         [](const qSParticle& p) {
             // The axis is y and the height of 4 is centred on the origin, so y stays within 2
             // either way.
             const f32 r = std::sqrt(p.m_v3Position.m_fX * p.m_v3Position.m_fX + p.m_v3Position.m_fZ * p.m_v3Position.m_fZ);
             return std::fabs(r - 1.0f) < 1e-5f && std::fabs(p.m_v3Position.m_fY) <= 2.0f;
         }},
        {"cylinder volume",
         [](qC3dParticleEmitterSettings& s) {
             s.m_eShapeType = EmitterShape_Cylinder;
             s.m_fRadius = 1.0f;
             // The cylinder has a surface flag of its own, apart from the one the sphere volume
             // case clears.
             s.m_bCylinderOnSurface = false;
         },
         [](const qSParticle& p) {
             return p.m_v3Position.m_fX * p.m_v3Position.m_fX + p.m_v3Position.m_fZ * p.m_v3Position.m_fZ <= 1.00001f;
         }},
        {"flat box",
         [](qC3dParticleEmitterSettings& s) {
             s.m_eShapeType = EmitterShape_Box;
             // Equal corners leave no range on any axis, so each particle sits exactly on that
             // point.
             s.m_oBox = qCBox3(1, 2, 3, 1, 2, 3);
         },
         [](const qSParticle& p) { return p.m_v3Position == qCVec3(1, 2, 3); }},
        {"closed cone along its axis",
         [](qC3dParticleEmitterSettings& s) {
             s.m_eShapeType = EmitterShape_Cone;
             // With no angle and no radius nothing is left to chance: particles start at the
             // offset, and the x speed becomes the speed along local z.
             s.m_fConeAngle = 0.0f;
             s.m_fRadius = 0.0f;
             s.m_v3LocalOffset = qCVec3(0, 1, 0);
             s.m_v3SpeedMean = qCVec3(2, 0, 0);
         },
         [](const qSParticle& p) { return p.m_v3Position == qCVec3(0, 1, 0) && p.m_v3Velocity == qCVec3(0, 0, 2); }},
        {"open cone within its angle",
         [](qC3dParticleEmitterSettings& s) {
             s.m_eShapeType = EmitterShape_Cone;
             s.m_fConeAngle = 60.0f;
             s.m_fRadius = 0.5f;
             s.m_v3SpeedMean = qCVec3(1, 0, 0);
         },
         [](const qSParticle& p) {
             // The start disc lies in the plane z = 0 with a squared radius of 0.5 * 0.5 = 0.25.
             // At speed 1 the z part is the cosine of the angle to the axis, and 0.5 is the cosine
             // of 60 degrees.
             return std::fabs(p.m_v3Position.m_fZ) < 1e-6f && p.m_v3Position.m_fX * p.m_v3Position.m_fX +
                    p.m_v3Position.m_fY * p.m_v3Position.m_fY <= 0.2501f && p.m_v3Velocity.m_fZ > 0.5f;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture for each case gives it the same seed and puts its particles into slots 0
        // to 39.
        CEmitterFixture f(3);
        c.setup(f.m_oSettings);
        f.m_oSettings.m_uEmissionBurst = 40;
        ASSERT_EQ(f.Burst(), 40u);
        for (u32 i = 0; i < 40; ++i)
            EXPECT_TRUE(c.check(f.Tank().m_vParticles[i])) << i;
    }

    // Without a radius the sphere starts at T along a fallback direction that leaves the
    // emitter's state to the shared attributes: burst word, then size, life, spin, random, rotation.
    CEmitterFixture f(3);
    f.m_oSettings.m_eShapeType = EmitterShape_Sphere;
    f.m_oSettings.m_fRadius = 0.0f;
    f.m_oSettings.m_v3SpeedMean = qCVec3(2, 0, 0);
    f.m_oContext.m_mSimulation.m_af[3][1] = 5.0f;
    ASSERT_EQ(f.Burst(), 1u);
    const qSParticle& p = f.Tank().m_vParticles[0];
    EXPECT_EQ(p.m_v3Position, qCVec3(0, 5, 0));
    EXPECT_NEAR(std::sqrt(p.m_v3Velocity.Dot(p.m_v3Velocity)), 2.0f, 1e-5f);
    u32 state = 3;
    // One word for the count and five attributes make six draws; a direction drawn from this state
    // would move it further.
    for (int i = 0; i < 6; ++i)
        Unit(state);
    EXPECT_EQ(f.m_uState, state);

    // A cone under a simulation matrix turned a quarter about Y launches along the turned axis.
    CEmitterFixture turned(3);
    turned.m_oSettings.m_eShapeType = EmitterShape_Cone;
    turned.m_oSettings.m_fConeAngle = 0.0f;
    turned.m_oSettings.m_fRadius = 0.0f;
    turned.m_oSettings.m_v3SpeedMean = qCVec3(2, 0, 0);
    qCMatrix4& m = turned.m_oContext.m_mSimulation;
    // Row 2, the image of local z, becomes (1, 0, 0), so the local launch of (0, 0, 2) comes out
    // as (2, 0, 0).
    m.m_af[0][0] = 0.0f;
    m.m_af[0][2] = -1.0f;
    m.m_af[2][0] = 1.0f;
    m.m_af[2][2] = 0.0f;
    ASSERT_EQ(turned.Burst(), 1u);
    EXPECT_EQ(turned.Tank().m_vParticles[0].m_v3Velocity, qCVec3(2, 0, 0));
}

TEST(ParticleEmitterSettings, NewSettingsStartFromTheEngineDefaults)
{
    ParticleEmitterDefaults& defaults = GetParticleEmitterDefaults();
    const ParticleEmitterDefaults saved = defaults;
    defaults.m_afLifeTime[0] = 2.0f;
    defaults.m_afLifeTime[1] = 3.0f;
    defaults.m_bInfiniteLifeTime = true;
    defaults.m_fEmissionRate = 12.0f;
    defaults.m_iEmissionBurst = 4;
    defaults.m_iEmissionBurstBias = 2;
    defaults.m_uShapeType = EmitterShape_Sphere;
    defaults.m_afSpeedMean[1] = 5.0f;
    defaults.m_afSpeedBias[2] = 1.0f;
    qC3dParticleEmitterSettings s;
    // Restored right after the constructor and before any check: s keeps the values it took, and
    // neither the settings made below nor later tests see the changed defaults.
    defaults = saved;
    EXPECT_EQ(s.m_v2LifeTime.m_fY, 3.0f);
    EXPECT_TRUE(s.m_bInfiniteLifeTime);
    EXPECT_EQ(s.m_fEmissionRate, 12.0f);
    EXPECT_EQ(s.m_uEmissionBurst, 4u);
    EXPECT_EQ(s.m_uEmissionBurstBias, 2u);
    EXPECT_EQ(s.m_eShapeType, u32(EmitterShape_Sphere));
    // Index 1 of the mean lands in y and index 2 of the bias in z; the components left alone stay
    // 0.
    EXPECT_EQ(s.m_v3SpeedMean, qCVec3(0, 5, 0));
    EXPECT_EQ(s.m_v3SpeedBias, qCVec3(0, 0, 1));
    // The owner's colour start: white, a white ramp on [0, 1].
    EXPECT_EQ(s.m_oColor.m_oInterval.m_cMin.m_fR, 1.0f);
    EXPECT_EQ(s.m_oColor.m_oRamp.GetKeyCount(), 2u);
    qC3dParticleEmitterSettings plain;
    EXPECT_EQ(plain.m_eShapeType, u32(EmitterShape_Point));
    EXPECT_EQ(plain.m_uEmissionBurst, 1u);
}
