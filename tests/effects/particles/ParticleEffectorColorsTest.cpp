// Colour and alpha effectors: seeded steps against hand-computed colours, their stored forms at
// every version, and their registration.
#include "effects/particles/ParticleEffectorColors.h"
#include "effects/particles/ParticleEffectorSupport.h"
#include "effects/particles/ParticleEffectorTestSupport.h"

#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace ParticleEffectorColorsTest
{
using namespace ParticleEffectorTestSupport;

// Runs colour and alpha effectors for one step on a few particles and compares the result with
// colours worked out by hand, then checks how their settings are stored, found by class id and
// bound to runtimes. Tinted builds both the starting and the expected particles, so the two sides
// differ only in the values a case names. RunStep puts a case through a tank, with a CStepContext
// carrying the init flag or the parent colour, and ExpectParticles then reads that same tank. The
// meta system must be up before classes are looked up or created, so the tests begin with
// EnsureMetaStarted.
qSParticle Tinted(qCColor c, f32 life = 1.0f, f32 total = 1.0f, u32 id = 0, f32 random = 0.0f)
{
    qSParticle p = At(qCVec3(0, 0, 0), qCVec3(0, 0, 0), life, total);
    p.m_afColor[0] = c.m_fR;
    p.m_afColor[1] = c.m_fG;
    p.m_afColor[2] = c.m_fB;
    p.m_afColor[3] = c.m_fA;
    p.m_uId = id;
    p.m_fRandom = random;
    return p;
}

TEST(ParticleEffectorColors, OneStepOfEachKindMatchesHandComputedColours)
{
    EnsureMetaStarted();
    using CC = qC3dParticleEffectorColorConstantSettings;
    using CR = qC3dParticleEffectorColorRampSettings;
    using AC = qC3dParticleEffectorAlphaConstantSettings;
    using AR = qC3dParticleEffectorAlphaRampSettings;
    using FL = qC3dParticleEffectorFadeWithLifeSettings;
    using PC = qC3dParticleEffectorApplyParentColorSettings;
    // Grey has an alpha (0.2) unlike its colour channels (0.5), so cases that start from it show
    // whether an effector touched the colour, the alpha or both.
    const qCColor white(1, 1, 1, 1), grey(0.5f, 0.5f, 0.5f, 0.2f);
    const qCColor tint(0.2f, 0.4f, 0.6f, 0.8f);
    const qCMatrix4 id;
    // The curve is at 1 in the cases below, so a dimmed particle ends with its own random value
    // held to 0.1..0.9: 0.5 stays, 0.05 becomes 0.1 and 0.95 becomes 0.9. The id decides who is
    // dimmed: with count 1 and period 2, ids 0, 2 and 4 are, while id 1 keeps the curve's 1.
    const auto dimmed = [](u32 count, u32 period) {
        return Make<AR>([count, period](AR& s) {
            s.m_bRandomize = true;
            s.m_uRandomCount = count;
            s.m_uRandomPeriod = period;
            s.m_fRandomMin = 0.1f;
            s.m_fRandomMax = 0.9f;
        });
    };
    struct Case
    {
        CStep step;
        // Handed to the step as m_bInit. The constant colour is applied only when this is set; the
        // ramps, the alpha kinds and the fade do their work with it off.
        bool init;
    };
    // A step lists its name, settings, node matrix, time step, random seed, particles before,
    // particles after and the seed expected afterwards. Seed 0 before and after means that no
    // random number is drawn, even by the randomised alpha ramp, which uses the value stored in
    // the particle.
    const std::vector<Case> cases = {
        {{"constant: new particles take the colour", Make<CC>([&](CC& s) { s.m_oColor = tint; }), id, 0.1f, 0,
          {Tinted(white)}, {Tinted(tint)}, 0},
         true},
        {{"constant: Update leaves existing particles", Make<CC>([&](CC& s) { s.m_oColor = tint; }), id, 0.1f, 0,
          {Tinted(grey)}, {Tinted(grey)}, 0},
         false},
        {{"constant: inactive is skipped", Make<CC>([&](CC& s) {
              // The init flag is on here as in the first case, so only m_bActive can be the reason
              // that white stays white.
              s.m_oColor = tint;
              s.m_bActive = false;
          }),
          id, 0.1f, 0, {Tinted(white)}, {Tinted(white)}, 0},
         true},
        {{"ramp: opaque red at birth, half way, transparent black at death", Make<CR>([](CR&) {}), id, 0.1f, 0,
          {Tinted(white, 2, 2), Tinted(white, 1, 2), Tinted(white, 0, 2)},
          {Tinted(qCColor(1, 0, 0, 1), 2, 2), Tinted(qCColor(0.5f, 0, 0, 0.5f), 1, 2), Tinted(qCColor(0, 0, 0, 0), 0, 2)},
          0},
         false},
        {{"alpha constant: set", Make<AC>([](AC& s) { s.m_fAlpha = 0.3f; }), id, 0.1f, 0, {Tinted(grey)},
          {Tinted(qCColor(0.5f, 0.5f, 0.5f, 0.3f))}, 0},
         false},
        {{"alpha constant: multiplied", Make<AC>([](AC& s) {
              // Multiplying works on the alpha the particle already has: 0.2 * 0.5 = 0.1, where
              // the plain form would store 0.5.
              s.m_fAlpha = 0.5f;
              s.m_bMultiply = true;
          }),
          id, 0.1f, 0, {Tinted(grey)}, {Tinted(qCColor(0.5f, 0.5f, 0.5f, 0.1f))}, 0},
         false},
        {{"alpha ramp: the curve alone", Make<AR>([](AR& s) { s.m_oAlphaOverTime.ResetToLinearDown(); }), id, 0.1f, 0,
          {Tinted(grey, 2, 2), Tinted(grey, 0, 2)}, {Tinted(qCColor(0.5f, 0.5f, 0.5f, 1), 2, 2), Tinted(qCColor(0.5f, 0.5f, 0.5f, 0), 0, 2)},
          0},
         false},
        {{"alpha ramp: one of every two ids dimmed, clamped", dimmed(1, 2), id, 0.1f, 0,
          {Tinted(grey, 1, 1, 0, 0.5f), Tinted(grey, 1, 1, 1, 0.5f), Tinted(grey, 1, 1, 2, 0.05f), Tinted(grey, 1, 1, 4, 0.95f)},
          {Tinted(qCColor(0.5f, 0.5f, 0.5f, 0.5f), 1, 1, 0, 0.5f), Tinted(qCColor(0.5f, 0.5f, 0.5f, 1), 1, 1, 1, 0.5f),
           Tinted(qCColor(0.5f, 0.5f, 0.5f, 0.1f), 1, 1, 2, 0.05f), Tinted(qCColor(0.5f, 0.5f, 0.5f, 0.9f), 1, 1, 4, 0.95f)},
          0},
         false},
        {{"alpha ramp: count 0 is the plain curve", dimmed(0, 2), id, 0.1f, 0, {Tinted(grey, 1, 1, 0, 0.5f)},
          {Tinted(qCColor(0.5f, 0.5f, 0.5f, 1), 1, 1, 0, 0.5f)}, 0},
         false},
        {{"alpha ramp: period 0 dims every particle", dimmed(1, 0), id, 0.1f, 0,
          {Tinted(grey, 1, 1, 0, 0.5f), Tinted(grey, 1, 1, 7, 0.5f)},
          {Tinted(qCColor(0.5f, 0.5f, 0.5f, 0.5f), 1, 1, 0, 0.5f), Tinted(qCColor(0.5f, 0.5f, 0.5f, 0.5f), 1, 1, 7, 0.5f)},
          0},
         false},
        {{"fade with life: life left over total", Make<FL>([](FL&) {}), id, 0.1f, 0,
          {Tinted(white, 2, 2), Tinted(white, 0.5f, 2), Tinted(white, 0, 0)},
          {Tinted(white, 2, 2), Tinted(qCColor(1, 1, 1, 0.25f), 0.5f, 2), Tinted(qCColor(1, 1, 1, 0), 0, 0)}, 0},
         false},
    };
    for (const Case& c : cases)
    {
        // A new tank per case keeps particles of one case out of the next comparison.
        qCParticleTank tank;
        CStepContext extra;
        extra.m_bInit = c.init;
        RunStep(c.step, tank, extra);
        ExpectParticles(c.step, tank);
    }

    // The parent colour multiplies every step; white changes nothing.
    for (const qCColor& parent : {qCColor(0.5f, 1, 0, 2), white})
    {
        // The expected colour is computed from the parent, so one step serves both. For (0.5, 1,
        // 0, 2) the alpha goes from 0.5 to 0.5 * 2 = 1; for white it stays 0.5.
        CStep step{"parent colour", Make<PC>([](PC&) {}), id, 0.1f, 0, {Tinted(qCColor(1, 1, 1, 0.5f))},
                   {Tinted(qCColor(parent.m_fR, parent.m_fG, parent.m_fB, 0.5f * parent.m_fA))}, 0};
        qCParticleTank tank;
        CStepContext extra;
        extra.m_oParentColor = parent;
        RunStep(step, tank, extra);
        ExpectParticles(step, tank);
    }
}

TEST(ParticleEffectorColors, LegacyRampRuntimeIsMadeByClassAndReadsLifeTimesRate)
{
    EnsureMetaStarted();
    qIMetaClass* meta = FindMetaClassById(0x02102C04u);
    ASSERT_NE(meta, nullptr);
    TMade<qC3dParticleEffectorColorRampOld> old(static_cast<qC3dParticleEffectorColorRampOld*>(meta->CreateInstance()));
    EXPECT_EQ(old->m_fLifeRate, 1.0f);
    EXPECT_FALSE(old->m_bWithAlpha);
    qCParticleTank tank;
    // The particle is edited and checked through a reference into the tank, so the three updates
    // below build on each other's result.
    qSParticle& p = tank.m_vParticles[tank.Allocate()];
    p = Tinted(qCColor(0.3f, 0.3f, 0.3f, 0.3f), 0.25f, 1.0f);
    qSParticleUpdateContext context;
    context.m_pTank = &tank;
    qSTime time;
    old->Update(context, time); // no ramp: unchanged
    EXPECT_EQ(p.m_afColor[0], 0.3f);

    qCColorRamp ramp;
    ramp.SetRange(0.0f, 1.0f);
    // All four channels run from 0 to 1 along the ramp, so a sampled channel equals the position
    // that was sampled.
    ramp.SetKey(0.0f, qCColor(0, 0, 0, 0));
    ramp.SetKey(1.0f, qCColor(1, 1, 1, 1));
    ramp._SelectEvaluator();
    old->m_pColorRamp = &ramp;
    // The ramp is read at 1 - life * rate. With life 0.25 and rate 2 that is 1 - 0.5 = 0.5; were
    // the rate ignored, the result would be 0.75.
    old->m_fLifeRate = 2.0f; // x = 0.5, ramp at 0.5
    old->Update(context, time);
    EXPECT_NEAR(p.m_afColor[0], 0.5f, 1e-5f);
    // Alpha is still the starting 0.3 because m_bWithAlpha is off, although the ramp has an alpha
    // of 0.5 here.
    EXPECT_EQ(p.m_afColor[3], 0.3f);
    p.m_fLife = 0.0f; // x = 0: ramp at 1, alpha too
    old->m_bWithAlpha = true;
    old->Update(context, time);
    EXPECT_NEAR(p.m_afColor[2], 1.0f, 1e-5f);
    EXPECT_NEAR(p.m_afColor[3], 1.0f, 1e-5f);
}


TEST(ParticleEffectorColors, StoredFormsRoundTripAndOlderVersionsReadWithDefaults)
{
    EnsureMetaStarted();
    // Written alpha ramp 1.4: curve, switch twice, counts, reserved; read back the same.
    qC3dParticleEffectorAlphaRampSettings ramp;
    ramp.m_oAlphaOverTime.ResetToLinear();
    ramp.m_bRandomize = true;
    ramp.m_uRandomCount = 2;
    ramp.m_uRandomPeriod = 5;
    ramp.m_uReserved = 9;
    ramp.m_fRandomMin = 0.4f; // not stored
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeObject(ramp, nullptr));
    qC3dParticleEffectorAlphaRampSettings back;
    {
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeObject(back, nullptr));
        // Reaching the end of the records shows that the loader took exactly as many values as the
        // saver wrote.
        EXPECT_EQ(loader.GetPosition(), records.size());
    }
    EXPECT_TRUE(back.m_bRandomize);
    EXPECT_EQ(back.m_uRandomCount, 2u);
    EXPECT_EQ(back.m_uRandomPeriod, 5u);
    EXPECT_EQ(back.m_uReserved, 9u);
    // The 0.4 set before saving is lost and the new object keeps its default 0.
    EXPECT_EQ(back.m_fRandomMin, 0.0f);
    EXPECT_NEAR(CurveAt(back.m_oAlphaOverTime, 0.5f), 0.5f, 1e-3f);

    // Alpha ramp 1.1: a float ramp in place of the curve; the second switch is the one kept.
    qCFloatRamp old;
    // Two equal keys make a level ramp, so the converted curve must give 0.25 wherever it is
    // sampled.
    old.SetKey(0.0f, 0.25f);
    old.SetKey(1.0f, 0.25f);
    CRecords oldRamp;
    {
        // The ramp is recorded by itself first, to be spliced into the hand-made 1.1 data between
        // the active flag and the switches.
        CRecordingSaver rampSaver(oldRamp);
        ASSERT_TRUE(old.Serialize(rampSaver));
    }
    CRecords values = {B(true)};
    values.insert(values.end(), oldRamp.begin(), oldRamp.end());
    // The two switches are given opposite values on purpose: m_bRandomize ends up true, which only
    // the last record can supply. The 3 lands in the period.
    for (const CRecord& r : {B(false), MakeRecordU('U', 1), MakeRecordU('U', 3), B(true)})
        values.push_back(r);
    qC3dParticleEffectorAlphaRampSettings fromOld;
    // The number passed to ReadAt is the minor version the records are read as.
    ASSERT_TRUE(ReadAt(values, 1, fromOld));
    EXPECT_TRUE(fromOld.m_bRandomize);
    EXPECT_EQ(fromOld.m_uRandomPeriod, 3u);
    EXPECT_NEAR(CurveAt(fromOld.m_oAlphaOverTime, 0.6f), 0.25f, 1e-4f);

    // Colour constant 1.0 has no reserved word; alpha constant 1.1 no multiply switch.
    qC3dParticleEffectorColorConstantSettings constant;
    ASSERT_TRUE(ReadAt({B(true), F(0.1f), F(0.2f), F(0.3f), F(0.4f)}, 0, constant));
    EXPECT_EQ(constant.m_oColor.m_fB, 0.3f);
    qC3dParticleEffectorAlphaConstantSettings alpha;
    ASSERT_TRUE(ReadAt({B(true), F(0.7f)}, 1, alpha));
    EXPECT_EQ(alpha.m_fAlpha, 0.7f);
    EXPECT_FALSE(alpha.m_bMultiply);

    // The colour ramp's range is [0, 1] after a read, whatever was stored.
    qC3dParticleEffectorColorRampSettings colorRamp;
    colorRamp.m_oColorOverTime.SetRange(-5.0f, 5.0f);
    CRecords rampRecords;
    CRecordingSaver rampSaver(rampRecords);
    ASSERT_TRUE(rampSaver.SerializeObject(colorRamp, nullptr));
    // Saving already puts the range back to [0, 1] in the object being written, so serialising
    // changes its source here.
    EXPECT_EQ(colorRamp.m_oColorOverTime.GetRangeMin(), 0.0f);
    qC3dParticleEffectorColorRampSettings rampBack;
    // A wrong range in the target makes sure that the 1 found after loading was set by the read
    // and is not left over.
    rampBack.m_oColorOverTime.SetRange(-2.0f, 2.0f);
    CRecordingLoader rampLoader(rampRecords);
    ASSERT_TRUE(rampLoader.SerializeObject(rampBack, nullptr));
    EXPECT_EQ(rampBack.m_oColorOverTime.GetRangeMax(), 1.0f);

    // Truncated data fails.
    qC3dParticleEffectorColorConstantSettings cut;
    EXPECT_FALSE(ReadAt({B(true), F(0.1f)}, 1, cut));
}

TEST(ParticleEffectorColors, ClassesAreRegisteredWithTheirTextsVersionsAndRuntimes)
{
    EnsureMetaStarted();
    struct Row
    {
        u32 settings, runtime;
        const char* label;
        u16 minor;
    };
    for (const Row& r : {Row{0x081D6784, 0x081D6783, "Color constant", 1}, Row{0x04BF3B3D, 0x04BF3B0E, "Color ramp", 1},
                         Row{0x133B4DAC, 0x133B4DAB, "Alpha constant", 2}, Row{0x0950095E, 0x0950095D, "Alpha ramp", 4},
                         Row{0x04BCCE27, 0x000016B0, "Fade with life", 0},
                         Row{0x06D24BF1, 0x06D24BED, "Apply parent color", 0}})
    {
        qIMetaClass* meta = FindMetaClassById(r.settings);
        // ASSERT_NE leaves the whole test on a null class, so the dereferences below are not
        // reached and later rows are not checked.
        ASSERT_NE(meta, nullptr) << r.label;
        EXPECT_STREQ(meta->GetLabel().CStr(), r.label);
        EXPECT_EQ(meta->GetVersion().m_u16Minor, r.minor) << r.label;
        TMade<qI3dParticleEffectorSetting> settings(static_cast<qI3dParticleEffectorSetting*>(meta->CreateInstance()));
        ASSERT_NE(settings, nullptr) << r.label;
        EXPECT_EQ(settings->AdjustMaxParticleSize(2.5f), 2.5f) << r.label;
        // The settings object names its runtime class, and the effector is then created through
        // that class, as the pair of ids in the row requires.
        EXPECT_EQ(settings->GetRuntimeMetaClass()->GetTypeId(), r.runtime) << r.label;
        TMade<qI3dParticleEffector> runtime(
            static_cast<qI3dParticleEffector*>(settings->GetRuntimeMetaClass()->CreateInstance()));
        EXPECT_NE(runtime, nullptr) << r.label;
    }
    // Runtime copies start from their own defaults and take the settings' values when bound.
    qC3dParticleEffectorColorConstant color;
    EXPECT_EQ(color.m_oColor.m_fG, 1.0f);
    qC3dParticleEffectorColorConstantSettings colorSettings;
    colorSettings.m_bActive = false;
    // Binding copies the values: green drops from the runtime's 1 to the settings' 0, and
    // m_bEnabled takes over m_bActive.
    color.SetSettings(&colorSettings);
    EXPECT_EQ(color.m_oColor.m_fG, 0.0f);
    EXPECT_FALSE(color.m_bEnabled);
    colorSettings.m_bActive = true;
    // Editing settings that are already bound therefore has no effect on the runtime's copies
    // through this call.
    color.SetSettings(&colorSettings); // the same pointer copies nothing
    EXPECT_FALSE(color.m_bEnabled);

    // A copy made by the meta class keeps the settings, the random state and the cached colour.
    u32 seed = 5;
    color.SetRandomState(&seed);
    // A colour that differs from the bound settings shows that the copy takes the cached value and
    // does not fetch it from the settings again.
    color.m_oColor = qCColor(0.1f, 0.2f, 0.3f, 0.4f);
    const qIMetaClass* meta = qC3dParticleEffectorColorConstant::GetStaticMetaClass();
    // CopyConstruct builds the object in raw bytes, so they need the class's size and alignment,
    // and the destructor has to be called by hand below.
    alignas(qC3dParticleEffectorColorConstant) unsigned char storage[sizeof(qC3dParticleEffectorColorConstant)];
    ASSERT_TRUE(meta->CopyConstruct(storage, &color));
    auto* copy = reinterpret_cast<qC3dParticleEffectorColorConstant*>(storage);
    EXPECT_EQ(copy->GetSettings(), &colorSettings);
    EXPECT_EQ(copy->m_pRandomState, &seed);
    EXPECT_EQ(copy->m_oColor.m_fB, 0.3f);
    copy->~qC3dParticleEffectorColorConstant();
    // Null selects the shared random state, which also stops color from pointing at the local
    // seed.
    color.SetRandomState(nullptr);
    EXPECT_EQ(color.m_pRandomState, &GetSharedEffectorRandomState());

    // The traverser reaches only colour-constant runtimes and never stops a traversal.
    qC3dParticleEffectorAlphaConstant alpha;
    qC3dParticleEffectorConstantColorTraverser paint(qCColor(0, 0, 1, 1));
    EXPECT_TRUE(paint.Visit(&color));
    // An effector of another kind is passed over but still answers true, so the traversal goes on
    // to the next one.
    EXPECT_TRUE(paint.Visit(&alpha));
    EXPECT_EQ(color.m_oColor.m_fB, 1.0f);
    EXPECT_EQ(color.m_oColor.m_fR, 0.0f);
    // Locals are destroyed in reverse order, so colorSettings goes before color. Unbinding first
    // keeps color from holding a pointer to a dead object.
    color.SetSettings(nullptr);
}
} // namespace ParticleEffectorColorsTest
