// Size and texture effectors: seeded steps against hand-computed records, the largest particle
// size, the process-wide generator for start indices, stored forms and registration.
#include "effects/particles/ParticleEffectorSizes.h"
#include "effects/particles/ParticleEffectorSupport.h"
#include "effects/particles/ParticleEffectorTestSupport.h"

#include "kernel/system/LogTestSupport.h"
#include "maths/Random.h"
#include "maths/Ramp.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace ParticleEffectorSizesTest
{
using namespace ParticleEffectorTestSupport;

// The visible state of a particle, with defaults that let a case name just the fields it cares
// about. Designated initialisers must follow the declaration order, and the size constant cases
// fill halfSize by position, so reordering these fields breaks the table or changes its meaning.
struct CLook
{
    f32 halfSize[2] = {1, 1};
    f32 factor[2] = {1, 1};
    f32 uv[2] = {0, 0};
    f32 subImage = 0;
    f32 life = 1, total = 1;
    u32 id = 0;
};

// Places a resting particle at the origin and overwrites its look. Inputs and expected records
// both go through here, so a field left out of a case has the same value on both sides and is
// thereby checked to be unchanged.
qSParticle Drawn(const CLook& l)
{
    qSParticle p = At(qCVec3(0, 0, 0), qCVec3(0, 0, 0), l.life, l.total);
    p.m_afHalfSize[0] = l.halfSize[0];
    p.m_afHalfSize[1] = l.halfSize[1];
    p.m_afFrameFactor[0] = l.factor[0];
    p.m_afFrameFactor[1] = l.factor[1];
    p.m_afUvOffset[0] = l.uv[0];
    p.m_afUvOffset[1] = l.uv[1];
    p.m_fSubImage = l.subImage;
    p.m_uId = l.id;
    return p;
}

TEST(ParticleEffectorSizes, OneStepOfEachKindMatchesHandComputedRecords)
{
    EnsureMetaStarted();
    using SC = qC3dParticleEffectorSizeConstantSettings;
    using SR = qC3dParticleEffectorSizeRampSettings;
    using UV = qC3dParticleEffectorUvRampSettings;
    using SI = qC3dParticleEffectorSubImageIndexSettings;
    const qCMatrix4 id;
    // Builds a loop over the images 2 to 5, both included, which is a span of 4. At 30 frames per
    // second a step of 0.1 s moves 3 images: 3 + 3 = 6 wraps to 2, while 2 + 3 = 5 is still
    // inside. At -30, 2.5 - 3 = -0.5 wraps up to 3.5.
    const auto loop = [](f32 fps) {
        return Make<SI>([fps](SI& s) {
            s.m_eMode = qSEffectorSubImageIndexMode::Loop;
            s.m_uLoopFirst = 2;
            s.m_uLoopLast = 5;
            s.m_fFramesPerSecond = fps;
        });
    };
    // Pairs a step with the choice of whether it is run as initialisation. The two size constant
    // cases differ only in this flag: the same settings double a new particle and leave an
    // existing one alone.
    struct Case
    {
        CStep step;
        bool init;
    };
    const std::vector<Case> cases = {
        {{"size constant: new particles scaled", Make<SC>([](SC& s) { s.m_fSize = 2; }), id, 0.1f, 0,
          {Drawn({{0.5f, 0.25f}})}, {Drawn({{1.0f, 0.5f}})}, 0},
         true},
        {{"size constant: Update leaves the others", Make<SC>([](SC& s) { s.m_fSize = 2; }), id, 0.1f, 0,
          {Drawn({{0.5f, 0.25f}})}, {Drawn({{0.5f, 0.25f}})}, 0},
         false},
        {{"size ramp: default leaves the factors", Make<SR>([](SR&) {}), id, 0.1f, 0, {Drawn({})}, {Drawn({})}, 0},
         false},
        {{"size ramp: height factor 2, same curve", Make<SR>([](SR& s) {
              // A remaining life of 1 out of 2 puts the particle at 0.5 on the linear curve. The
              // width factor is then 0.5 and the height factor, sharing that curve, 0.5 x 2 = 1.
              s.m_fHeightFactor = 2;
              s.m_oSizeOverTime.ResetToLinear();
          }),
          id, 0.1f, 0, {Drawn({.life = 1, .total = 2})}, {Drawn({.factor = {0.5f, 1.0f}, .life = 1, .total = 2})}, 0},
         false},
        {{"size ramp: separate height curve", Make<SR>([](SR& s) {
              // With 0.5 of 2 seconds left the age is 0.75, where the falling line reads 0.25. The
              // incoming factors of 2 are multiplied, not replaced: the height becomes 2 x 0.25 =
              // 0.5, and the width keeps its 2 because the default size curve reads 1.
              s.m_bSeparateHeight = true;
              s.m_oHeightOverTime.ResetToLinearDown();
          }),
          id, 0.1f, 0, {Drawn({.factor = {2, 2}, .life = 0.5f, .total = 2})},
          {Drawn({.factor = {2, 0.5f}, .life = 0.5f, .total = 2})}, 0},
         false},
        {{"uv ramp: default offsets (1, 1)", Make<UV>([](UV&) {}), id, 0.1f, 0, {Drawn({})}, {Drawn({.uv = {1, 1}})},
          0},
         false},
        {{"uv ramp: added offsets", Make<UV>([](UV& s) { s.m_v2Offset = qCVec2(0.5f, 0.25f); }), id, 0.1f, 0,
          {Drawn({})}, {Drawn({.uv = {1.5f, 1.25f}})}, 0},
         false},
        // Id 5: the draws are 54, 28693, 12255; r1 = 28693/32767, r2 = 12255/32767.
        {{"uv ramp: random offsets from the id", Make<UV>([](UV& s) {
              // In random mode the two components are the ends of one range, 0.5 to 2.5, used for
              // both axes. On top of the curves' 1, U is 1 + 0.5 + 2 x r2 = 2.248 and V is 1 + 0.5
              // + 2 x r1 = 3.2513. The generator restarts from the particle's id, so the starting
              // seed of 99 has no influence and the offsets stay the same on every step.
              s.m_v2Offset = qCVec2(0.5f, 2.5f);
              s.m_bRandomOffset = true;
          }),
          id, 0.1f, 99, {Drawn({.id = 5})}, {Drawn({.uv = {2.2480087f, 3.2513351f}, .id = 5})}, 803157710u},
         false},
        // The default curve's end point moved to (1, 7) without its samples: mid-life reads the
        // line to (1, 1).
        {{"sub-image anim: 0 at birth, 0.5 at mid-life, 7 at death", Make<SI>([](SI&) {}), id, 0.1f, 0,
          {Drawn({.subImage = 9, .life = 2, .total = 2}), Drawn({.subImage = 9, .life = 1, .total = 2}),
           Drawn({.subImage = 9, .life = 0, .total = 2})},
          {Drawn({.subImage = 0, .life = 2, .total = 2}), Drawn({.subImage = 0.5f, .life = 1, .total = 2}),
           Drawn({.subImage = 7, .life = 0, .total = 2})},
          0},
         false},
        {{"sub-image fix: Update changes nothing", Make<SI>([](SI& s) { s.m_eMode = qSEffectorSubImageIndexMode::Fix; }),
          id, 0.1f, 0, {Drawn({.subImage = 4.5f})}, {Drawn({.subImage = 4.5f})}, 0},
         false},
        {{"sub-image loop: forward wraps past the last", loop(30), id, 0.1f, 0,
          {Drawn({.subImage = 3}), Drawn({.subImage = 2})}, {Drawn({.subImage = 2}), Drawn({.subImage = 5})}, 0},
         false},
        {{"sub-image loop: backward wraps below the first", loop(-30), id, 0.1f, 0,
          {Drawn({.subImage = 2.5f}), Drawn({.subImage = 5.5f})},
          {Drawn({.subImage = 3.5f}), Drawn({.subImage = 2.5f})}, 0},
         false},
        {{"sub-image loop: 0 frames per second stays", loop(0), id, 0.1f, 0, {Drawn({.subImage = 3})},
          {Drawn({.subImage = 3})}, 0},
         false},
    };
    for (const Case& c : cases)
    {
        qCParticleTank tank;
        CStepContext extra;
        // The flag has to travel in the extra context, as the step record itself has no field for
        // it.
        extra.m_bInit = c.init;
        RunStep(c.step, tank, extra);
        ExpectParticles(c.step, tank);
    }
}

TEST(ParticleEffectorSizes, LargestSizeStartIndicesCameraOffsetAndLegacyRuntimes)
{
    EnsureMetaStarted();
    qC3dParticleEffectorSizeConstantSettings constant;
    constant.m_fSize = 2;
    // The largest size scales with the constant: 1.5 x 2 = 3. An effect needs this bound for its
    // margin before any particle has been drawn.
    EXPECT_EQ(constant.AdjustMaxParticleSize(1.5f), 3.0f);
    qC3dParticleEffectorSizeRampSettings ramp;
    EXPECT_EQ(ramp.AdjustMaxParticleSize(2.0f), 2.0f);
    ramp.m_fHeightFactor = 3;
    // The larger of width and height counts: the width stays at 2 while the height reaches 2 x 3 =
    // 6.
    EXPECT_EQ(ramp.AdjustMaxParticleSize(2.0f), 6.0f);
    ramp.m_bSeparateHeight = true;
    ramp.m_oHeightOverTime.ResetToZero();
    // A separate height curve of zeros contributes nothing, so the width's 2 is the maximum again.
    EXPECT_EQ(ramp.AdjustMaxParticleSize(2.0f), 2.0f);

    // Start indices come from the process-wide generator, and only when the span is wider than one.
    qC3dParticleEffectorSubImageIndexSettings settings;
    settings.m_eMode = qSEffectorSubImageIndexMode::Fix;
    settings.m_uStartFirst = 2;
    settings.m_uStartLast = 5;
    qC3dParticleEffectorSubImageIndex runtime;
    runtime.SetSettings(&settings);
    // Seeding, drawing once and seeding again with the same value reveals the number that
    // InitParticle is about to draw.
    qSRand(9);
    const u32 drawn = qRand();
    qSRand(9);
    qSParticle p;
    runtime.InitParticle(p);
    // Both ends of 2 to 5 are possible, hence the remainder by 4 rather than 3.
    EXPECT_EQ(p.m_fSubImage, f32(2 + drawn % 4));
    for (const u32 last : {2u, 1u}) // equal ends, and a last index below the first
    {
        settings.m_uStartLast = last;
        qSRand(9);
        runtime.InitParticle(p);
        EXPECT_EQ(p.m_fSubImage, 2.0f);
        // The generator still yields its first number after the seed, which proves that
        // InitParticle took none. An extra draw would shift the sequence for every other user of
        // the shared generator.
        EXPECT_EQ(qRand(), drawn) << "no draw";
    }
    settings.m_eMode = qSEffectorSubImageIndexMode::Anim;
    p.m_fSubImage = 8.0f;
    // Outside the fix mode the start range is ignored and the sub-image stays as it was.
    runtime.InitParticle(p);
    EXPECT_EQ(p.m_fSubImage, 8.0f);
    runtime.SetSettings(nullptr);

    // The camera offset is written on every step, even without particles.
    qC3dParticleEffectorCameraOffsetSettings offset;
    offset.m_v3Offset = qCVec3(1, 2, 3);
    qC3dParticleEffectorCameraOffset camera;
    camera.SetSettings(&offset);
    qCParticleTank tank;
    qSParticleUpdateContext context;
    context.m_pTank = &tank;
    qSTime time;
    camera.Update(context, time);
    EXPECT_EQ(tank.m_afViewOffset[2], 3.0f);
    // A zero offset must be written as well; skipping it would leave the earlier 1 in the tank.
    offset.m_v3Offset = qCVec3(0, 0, 0);
    camera.Update(context, time);
    EXPECT_EQ(tank.m_afViewOffset[0], 0.0f);
    camera.SetSettings(nullptr);

    // Legacy sizes, made by class.
    TMade<qC3dParticleEffectorSizeRampOld> old(
        static_cast<qC3dParticleEffectorSizeRampOld*>(FindMetaClassById(0x022BFB6Du)->CreateInstance()));
    TMade<qC3dParticleModSizeWithLifeOld> withLife(
        static_cast<qC3dParticleModSizeWithLifeOld*>(FindMetaClassById(0x000016B3u)->CreateInstance()));
    // The camera steps above ran on an empty tank, so this is its first particle. Nothing is
    // allocated afterwards, and the reference stays good for the remaining checks.
    qSParticle& q = tank.m_vParticles[tank.Allocate()];
    q.m_fLife = 0.25f;
    q.m_fTotalLife = 1.0f;
    old->Update(context, time); // no function: unchanged
    EXPECT_EQ(q.m_afHalfSize[0], 1.0f);
    old->m_pSizeFunction = [](f32 x) { return x + 1.0f; };
    old->m_fLifeRate = 2;
    old->m_fScale = 2;
    old->m_fAspect = 0.5f;
    old->Update(context, time); // x = 0.5: (0.5 + 1) x 2
    EXPECT_EQ(q.m_afHalfSize[0], 3.0f);
    // The aspect scales the height from the finished width: 3 x 0.5 = 1.5.
    EXPECT_EQ(q.m_afHalfSize[1], 1.5f);
    withLife->m_fScale = 2;
    withLife->m_fAspect = 3;
    withLife->Update(context, time);
    // This class uses the remaining life directly, 0.25 x 2 = 0.5, and then 0.5 x 3 = 1.5 for the
    // height. The sizes of 3 and 1.5 left by the previous effector are overwritten, not scaled.
    EXPECT_EQ(q.m_afHalfSize[0], 0.5f);
    EXPECT_EQ(q.m_afHalfSize[1], 1.5f);
}

CRecord U(u32 v)
{
    return MakeRecordU('U', v);
}
// Records what a value writes about itself, without an enclosing object, so that the result can be
// spliced into a hand-built stream. This keeps the tests independent of how ramps and curves are
// laid out.
template <class T>
CRecords Saved(T& value)
{
    CRecords records;
    CRecordingSaver saver(records);
    EXPECT_TRUE(value.Serialize(saver));
    return records;
}
// Concatenates the pieces in the order given, which must be the order in which the version under
// test reads them.
CRecords Join(std::initializer_list<CRecords> parts)
{
    CRecords all;
    for (const CRecords& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(ParticleEffectorSizes, StoredFormsRoundTripAndOlderVersionsReadWithDefaults)
{
    EnsureMetaStarted();
    // Equal keys at both ends make a flat ramp, so a correctly converted curve reads 0.5 at
    // whatever time a check picks. The comparisons allow a small tolerance for the conversion from
    // ramp to curve.
    qCFloatRamp half;
    half.SetKey(0.0f, 0.5f);
    half.SetKey(1.0f, 0.5f);
    qCControlPointCurve linear;
    linear.ResetToLinear();

    // Size ramp: 1.0 a ramp alone, 1.1 adds the height factor, 1.2 the switch and a height ramp.
    qC3dParticleEffectorSizeRampSettings r0, r1, r2;
    // The leading bool is the active flag, and the number after the records is the minor version
    // to read them as. A fresh object for each version ensures that missing fields show their
    // defaults and not values from an earlier read.
    ASSERT_TRUE(ReadAt(Join({{B(true)}, Saved(half)}), 0, r0));
    EXPECT_NEAR(CurveAt(r0.m_oSizeOverTime, 0.3f), 0.5f, 1e-4f);
    EXPECT_EQ(r0.m_fHeightFactor, 1.0f);
    ASSERT_TRUE(ReadAt(Join({{B(true)}, Saved(half), {F(2)}}), 1, r1));
    EXPECT_EQ(r1.m_fHeightFactor, 2.0f);
    EXPECT_FALSE(r1.m_bSeparateHeight);
    // Here the switch comes before the height ramp, whereas the current form has it last. Mixing
    // up the two orders would make the reader meet a record of the wrong kind.
    ASSERT_TRUE(ReadAt(Join({{B(true)}, Saved(half), {F(2), B(true)}, Saved(half)}), 2, r2));
    EXPECT_TRUE(r2.m_bSeparateHeight);
    EXPECT_NEAR(CurveAt(r2.m_oHeightOverTime, 0.9f), 0.5f, 1e-4f);
    // Current: curve, factor, height curve, switch.
    qC3dParticleEffectorSizeRampSettings r3;
    ASSERT_TRUE(ReadAt(Join({{B(false)}, Saved(linear), {F(4)}, Saved(linear), {B(true)}}), 3, r3));
    EXPECT_EQ(r3.m_fHeightFactor, 4.0f);
    EXPECT_TRUE(r3.m_bSeparateHeight);
    // Saving the object gives one record more than its fields alone. Only the number of records is
    // compared; the values are covered by the reads above.
    EXPECT_EQ(Join({{B(false)}, Saved(linear), {F(4)}, Saved(linear), {B(true)}}).size() + 1,
              [&] {
                  CRecords out;
                  CRecordingSaver saver(out);
                  EXPECT_TRUE(saver.SerializeObject(r3, nullptr));
                  return out.size();
              }());

    // UV ramp 1.0: two float ramps.
    qC3dParticleEffectorUvRampSettings uv;
    ASSERT_TRUE(ReadAt(Join({{B(true)}, Saved(half), Saved(half), {F(0.1f), F(0.2f), B(true)}}), 0, uv));
    EXPECT_NEAR(CurveAt(uv.m_oVOverTime, 0.5f), 0.5f, 1e-4f);
    EXPECT_TRUE(uv.m_bRandomOffset);
    EXPECT_EQ(uv.m_v2Offset.m_fY, 0.2f);

    // Sub-image index: 1.0 a ramp alone; 1.1 the start range and the fix switch; 1.3 a dropped
    // pair first; 1.4 the mode and loop; 1.5 the rate.
    using SI = qC3dParticleEffectorSubImageIndexSettings;
    SI s0, s1, s3, s4, s5;
    ASSERT_TRUE(ReadAt(Join({{B(true)}, Saved(half)}), 0, s0));
    EXPECT_EQ(s0.m_uStartLast, 1u);
    // The true at the end is the old fix switch and has to become the Fix mode, since this version
    // stores no mode number.
    ASSERT_TRUE(ReadAt(Join({{B(true)}, Saved(half), {F(0), U(3), U(6), B(true)}}), 1, s1));
    EXPECT_EQ(s1.m_eMode, u32(qSEffectorSubImageIndexMode::Fix));
    EXPECT_EQ(s1.m_uStartLast, 6u);
    // The 8 and 9 are the dropped pair. Reading them as the start range would give a first index
    // of 8 instead of 3. The false switch maps to Anim, and the loop range, not stored yet, keeps
    // its default end of 1.
    ASSERT_TRUE(ReadAt(Join({{B(true)}, Saved(linear), {U(8), U(9), F(0), U(3), U(6), B(false)}}), 3, s3));
    EXPECT_EQ(s3.m_eMode, u32(qSEffectorSubImageIndexMode::Anim));
    EXPECT_EQ(s3.m_uStartFirst, 3u);
    EXPECT_EQ(s3.m_uLoopLast, 1u);
    // From here on the mode is stored as a number, 2 being Loop, followed by the loop's ends 4 and
    // 7. The rate is still missing and falls back to 30.
    ASSERT_TRUE(ReadAt(Join({{B(true)}, Saved(linear), {F(0), U(3), U(6), U(2), U(4), U(7)}}), 4, s4));
    EXPECT_EQ(s4.m_eMode, u32(qSEffectorSubImageIndexMode::Loop));
    EXPECT_EQ(s4.m_uLoopLast, 7u);
    EXPECT_EQ(s4.m_fFramesPerSecond, 30.0f);
    // A negative rate is legitimate, as it plays the loop backwards, so it must survive loading
    // with its sign.
    ASSERT_TRUE(ReadAt(Join({{B(true)}, Saved(linear), {F(0), U(3), U(6), U(2), U(4), U(7), F(-12)}}), 5, s5));
    EXPECT_EQ(s5.m_fFramesPerSecond, -12.0f);
    {
        // A mode past Loop is kept and runs as Loop: loop 4 to 7 at 30 per second.
        qC3dParticleEffectorSubImageIndexSettings past;
        ASSERT_TRUE(ReadAt(Join({{B(true)}, Saved(linear), {F(0), U(3), U(6), U(3), U(4), U(7), F(30)}}), 5, past));
        EXPECT_EQ(past.m_eMode, 3u);
        qC3dParticleEffectorSubImageIndex runtime;
        runtime.SetSettings(&past);
        qCParticleTank tank;
        tank.m_vParticles[u32(tank.Allocate())].m_fSubImage = 4.0f;
        qSParticleUpdateContext context;
        context.m_pTank = &tank;
        const qSTime step{0.1f, 0.0f};
        runtime.Update(context, step);
        // 4 + 30 x 0.1 = 7 lands exactly on the last image, which belongs to the loop and must not
        // wrap yet.
        EXPECT_NEAR(tank.m_vParticles[0].m_fSubImage, 7.0f, 1e-5f);
        runtime.Update(context, step);
        EXPECT_NEAR(tank.m_vParticles[0].m_fSubImage, 6.0f, 1e-5f) << "10 wraps back by 4";
        runtime.SetSettings(nullptr);
    }

    // Camera offset and size constant; truncated data fails.
    qC3dParticleEffectorCameraOffsetSettings camera;
    ASSERT_TRUE(ReadAt({B(true), F(1), F(2), F(3)}, 0, camera));
    EXPECT_EQ(camera.m_v3Offset, qCVec3(1, 2, 3));
    qC3dParticleEffectorSizeConstantSettings constant;
    // The active flag alone is too short, because the size itself is missing.
    EXPECT_FALSE(ReadAt({B(true)}, 0, constant));
}

TEST(ParticleEffectorSizes, ClassesAreRegisteredWithTheirTextsVersionsAndRuntimes)
{
    EnsureMetaStarted();
    struct Row
    {
        u32 settings, runtime;
        const char* label;
        u16 minor;
    };
    for (const Row& r : {Row{0x081D6782, 0x081D6781, "Size constant", 0}, Row{0x04BF3B83, 0x04BF3B7D, "Size ramp", 3},
                         Row{0x10E267C3, 0x10E267C2, "UV ramp", 1}, Row{0x09500D46, 0x09500D45, "SubImage index", 5},
                         Row{0x12522621, 0x1252261D, "Camera offset", 0}})
    {
        qIMetaClass* meta = FindMetaClassById(r.settings);
        // Without this stop a missing class would crash on the next line instead of failing with
        // the row's label.
        ASSERT_NE(meta, nullptr) << r.label;
        EXPECT_STREQ(meta->GetLabel().CStr(), r.label);
        EXPECT_EQ(meta->GetVersion().m_u16Minor, r.minor) << r.label;
        TMade<qI3dParticleEffectorSetting> settings(static_cast<qI3dParticleEffectorSetting*>(meta->CreateInstance()));
        ASSERT_NE(settings, nullptr) << r.label;
        EXPECT_EQ(settings->GetRuntimeMetaClass()->GetTypeId(), r.runtime) << r.label;
    }
    // The modes' item ids count from 0x14BF0C61 for "Anim".
    const auto* mode = dynamic_cast<const qCEnumMetaClass*>(FindMetaClassByName("qSEffectorSubImageIndexMode"));
    // The cast yields null both for an unknown name and for a class that is not an enum, so one
    // check covers the two.
    ASSERT_NE(mode, nullptr);
    EXPECT_STREQ(mode->GetLabel().CStr(), "Sub Image Index Mode");
    // The count is asserted first so that the loop below asks just for values that exist.
    ASSERT_EQ(mode->GetValueCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(mode->GetValueAt(i)->GetId(), 0x14BF0C61u + i);
}
} // namespace ParticleEffectorSizesTest
