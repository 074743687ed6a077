// Trail effectors on a small tank, one frame each: the pulls, kicks, speeds, forces and drift of
// the motion effectors, then colours, alpha, sizes, UV cycles and fades, at trail begin and per
// frame; old class names and versions.
#include "effects/trails/TrailAppearanceEffectors.h"

#include "maths/Matrix.h"
#include "maths/Noise.h"
#include "maths/Random.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// Creates the settings through T's registered meta class rather than with new, so the meta system
// has to be running first; starting it here lets a test run alone or in any order. The cast relies
// on CreateInstance of T's own meta class yielding a T. The caller owns the result, and handing it
// to a CEffectorFrame passes that ownership on.
template <class T>
T* NewEffectorSettings()
{
    EnsureMetaStarted();
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}

// One effector of settings s over a graphic object with one trail of the given points.
struct CEffectorFrame
{
    // Takes over the settings, so a settings object serves one frame only. The points are appended
    // in the order given, oldest first: index 0 is the tail and the last index the newest point.
    explicit CEffectorFrame(qI3dTrailEffectorSetting* settings, std::initializer_list<qSTrailPoint> points)
        : m_pSettings(settings)
    {
        m_pTrail = m_oGraphic.m_oTank.AddTrail();
        // Matches the default life of At(), so a point made without a life counts as brand new.
        // Age is the used share of the lifetime: life 1 of 2 is age 0.5, life 0 is age 1.
        m_pTrail->m_fLifetime = 2.0f;
        for (const qSTrailPoint& p : points)
            m_pTrail->m_oPoints.Append(p);
        m_pEffector = static_cast<qI3dTrailEffector*>(settings->CreateRuntime());
        // The effector draws from the frame's own state through this pointer, which is how a test
        // can replay the draws from the same seed and compare the state afterwards.
        m_pEffector->SetRandomState(&m_uState);
    }
    ~CEffectorFrame()
    {
        // The effector lets go of its settings and is disposed before them, so at no point does it
        // refer to settings that are already gone.
        m_pEffector->SetSettings(nullptr);
        DisposeRsObject(m_pEffector);
        DisposeRsObject(m_pSettings);
    }
    void Run(f32 dt)
    {
        // A fresh time advanced once gives the effector a step of exactly dt. Only the effector
        // runs here: the tank is not updated, so point lives stay as the test set them.
        qSTime time;
        time.Advance(dt);
        m_pEffector->Update({nullptr, &m_oGraphic, &m_mSimulation}, time);
    }
    qSTrailPoint& P(u32 i) { return m_pTrail->m_oPoints[i]; }

    qI3dTrailEffectorSetting* m_pSettings;
    qCTrailGraphic3dObject m_oGraphic;
    qCTrailTank::_qCTrail* m_pTrail = nullptr;
    qI3dTrailEffector* m_pEffector = nullptr;
    qCMatrix4 m_mSimulation;
    // The seed the random offset test starts its own replay from; the two must stay equal.
    u32 m_uState = 1;
};

qSTrailPoint At(qCVec3 p, qCVec3 v = qCVec3(0, 0, 0), f32 life = 2.0f)
{
    qSTrailPoint point;
    point.m_v3Position = p;
    point.m_v3Velocity = v;
    point.m_fLife = life;
    return point;
}

TEST(TrailMotionEffectors, VelocitiesAfterOneFrame)
{
    struct Case
    {
        const char* m_pName;
        // A function rather than a ready object, because each frame disposes the settings it is
        // given; they are created only when their case runs.
        std::function<qI3dTrailEffectorSetting*()> m_fnMake;
        f32 m_fScale;
        qSTrailPoint m_oPoint;
        qCVec3 m_v3Velocity;
    };
    const Case cases[] = {
        {"gravity point at its centre pulls along -Z",
         [] {
             auto* s = NewEffectorSettings<qC3dTrailEffectorGravityPointSettings>();
             // Force 2 over a step of 0.5 gives a speed of 1. The point sits on the centre, where
             // no direction towards it exists, so -Z stands in.
             s->m_fGravityForce = 2.0f;
             return s;
         },
         1.0f, At(qCVec3(0, 0, 0)), qCVec3(0, 0, -1)},
        {"gravity point pulls towards the centre, twice under scale 2",
         [] {
             auto* s = NewEffectorSettings<qC3dTrailEffectorGravityPointSettings>();
             // The point at height 5 lies above the centre, so the pull is along -Y. The matrix
             // scale of 2 doubles the pull: 1 x 2 x 0.5 = 1.
             s->m_v3GravityCenter = qCVec3(0, 1, 0);
             return s;
         },
         2.0f, At(qCVec3(0, 5, 0)), qCVec3(0, -1, 0)},
        {"gravity axis pulls across the axis",
         [] { return NewEffectorSettings<qC3dTrailEffectorGravityAxisSettings>(); }, 1.0f,
         At(qCVec3(3, 7, 0), qCVec3(1, 0, 0)), qCVec3(0.5f, 0, 0)},
        {"random force with an interval of 0 never kicks",
         [] {
             auto* s = NewEffectorSettings<qC3dTrailEffectorRandomForceSettings>();
             // The mean impulse is deliberately not zero here, so a velocity of 0 can only come
             // from the interval switching the kicks off.
             s->m_fMeanInterval = 0.0f;
             s->m_v3ImpulseMean = qCVec3(1, 1, 1);
             return s;
         },
         1.0f, At(qCVec3(0, 0, 0)), qCVec3(0, 0, 0)},
        {"random force past its interval kicks every point, negative ranges as 0",
         [] {
             auto* s = NewEffectorSettings<qC3dTrailEffectorRandomForceSettings>();
             // Shorter than the step of 0.5, so the kick falls within the single frame. The
             // impulse is added whole, not multiplied by dt: a mean of (1, 2, 3) gives just that
             // velocity.
             s->m_fMeanInterval = 0.25f;
             s->m_v3ImpulseMean = qCVec3(1, 2, 3);
             // With the negative range taken as 0 no random part is left, which makes the expected
             // velocity exact.
             s->m_v3ImpulseRange = qCVec3(-1, -1, -1);
             return s;
         },
         1.0f, At(qCVec3(0, 0, 0)), qCVec3(1, 2, 3)},
        {"constant speed replaces the velocity",
         [] { return NewEffectorSettings<qC3dTrailEffectorConstantSpeedSetting>(); }, 1.0f,
         At(qCVec3(0, 0, 0), qCVec3(5, 5, 5)), qCVec3(0, 0, 1)},
        {"constant speed in emitter space turns with the matrix",
         [] {
             auto* s = NewEffectorSettings<qC3dTrailEffectorConstantSpeedSetting>();
             // The default speed (0, 0, 1) passes through the simulation matrix, whose scale of 2
             // makes it (0, 0, 2). The case before leaves this flag alone and gets the speed
             // unchanged.
             s->m_bInEmitterSpace = true;
             return s;
         },
         2.0f, At(qCVec3(0, 0, 0)), qCVec3(0, 0, 2)},
        {"speed norm scales a moving point",
         [] {
             auto* s = NewEffectorSettings<qC3dTrailEffectorSpeedNormSetting>();
             // The length 4 is brought to 2 and the direction kept; dt plays no part. The next
             // case has a length of 0.001, too short to give a direction, and keeps its velocity.
             s->m_fSpeedNorm = 2.0f;
             return s;
         },
         1.0f, At(qCVec3(0, 0, 0), qCVec3(0, 4, 0)), qCVec3(0, 2, 0)},
        {"speed norm leaves a point at rest",
         [] { return NewEffectorSettings<qC3dTrailEffectorSpeedNormSetting>(); }, 1.0f,
         At(qCVec3(0, 0, 0), qCVec3(0, 0.001f, 0)), qCVec3(0, 0.001f, 0)},
        {"force field adds force x dt",
         [] {
             auto* s = NewEffectorSettings<qC3dTrailEffectorForceFieldSettings>();
             // -10 x 0.5 = -5 is added to the velocity, so the 1 along X survives.
             s->m_v3FieldForce = qCVec3(0, -10, 0);
             return s;
         },
         1.0f, At(qCVec3(0, 0, 0), qCVec3(1, 0, 0)), qCVec3(1, -5, 0)},
    };
    for (const Case& c : cases)
    {
        CEffectorFrame frame(c.m_fnMake(), {c.m_oPoint});
        // Scaled after construction but before Run, since the effector gets the matrix by address
        // in the update context.
        frame.m_mSimulation.ScaleColumns(qCVec3(c.m_fScale, c.m_fScale, c.m_fScale));
        frame.Run(0.5f);
        EXPECT_EQ(frame.P(0).m_v3Velocity, c.m_v3Velocity) << c.m_pName;
    }
}

TEST(TrailMotionEffectors, NoiseDriftsPositionsAndOldNamesLoad)
{
    auto* noise = NewEffectorSettings<qC3dTrailEffectorNoiseSettings>();
    noise->m_fNoiseAmplitude = 2.0f;
    CEffectorFrame frame(noise, {At(qCVec3(0.3f, 0.7f, 0.1f))});
    frame.Run(0.5f);
    // Three noise samples, a shifted by 100 along X, b by 100 along Y and c unshifted. Each axis
    // drifts by the difference of two of them, so the three drifts add up to 0. The factor 2 is
    // the amplitude, and the 0.5 below is dt.
    const f32 a = SimplexNoise3d(100.3f, 0.7f, 0.1f) * 2.0f, b = SimplexNoise3d(0.3f, 100.7f, 0.1f) * 2.0f,
              c = SimplexNoise3d(0.3f, 0.7f, 0.1f) * 2.0f;
    EXPECT_FLOAT_EQ(frame.P(0).m_v3Position.m_fX, 0.3f + (c - b) * 0.5f);
    EXPECT_FLOAT_EQ(frame.P(0).m_v3Position.m_fY, 0.7f + (a - c) * 0.5f);
    EXPECT_FLOAT_EQ(frame.P(0).m_v3Position.m_fZ, 0.1f + (b - a) * 0.5f);
    // The drift is written straight into the position; had it gone through the velocity, later
    // frames would add it again.
    EXPECT_EQ(frame.P(0).m_v3Velocity, qCVec3(0, 0, 0));

    // The former class name of the constant speed reads as it.
    qC3dTrailEffectorConstantSpeedSetting speed;
    speed.m_v3ConstantSpeed = qCVec3(1, 2, 3);
    speed.m_bInEmitterSpace = true;
    std::string text = SaveAsText(speed);
    // Without this check a text lacking the class name would pass through the replacement
    // unchanged, and the load below would prove nothing about the former name.
    ASSERT_NE(text.find("qC3dTrailEffectorConstantSpeedSetting"), std::string::npos);
    text = Replaced(Replaced(text, "qC3dTrailEffectorConstantSpeedSetting", "qC3dTrailEffectorForceSpeedNormSetting"),
                    "qC3dTrailEffectorConstantSpeedSetting", "qC3dTrailEffectorForceSpeedNormSetting");
    qC3dTrailEffectorConstantSpeedSetting read;
    ASSERT_TRUE(LoadFromText(read, text));
    EXPECT_EQ(read.m_v3ConstantSpeed, qCVec3(1, 2, 3));
    EXPECT_TRUE(read.m_bInEmitterSpace);

    // Only where the constant speed is expected: elsewhere the former name stays as recorded.
    struct SCase
    {
        const char* m_pExpected;
        bool m_bRenamed;
    };
    // The same former name is offered twice, and only the expected class differs. For the base
    // class the upgrade has to decline, return false and leave the record alone.
    for (const SCase& c : {SCase{"qC3dTrailEffectorConstantSpeedSetting", true}, SCase{"qI3dTrailEffectorSetting", false}})
    {
        qSClassInfoUpgrade record;
        record.m_sFileName.Assign(qCTString<qChar>("qC3dTrailEffectorForceSpeedNormSetting"));
        record.m_sExpectedName.Assign(qCTString<qChar>(c.m_pExpected));
        EXPECT_EQ(read.UpgradeClassInfo(record), c.m_bRenamed) << c.m_pExpected;
        EXPECT_EQ(record.m_sFileName == qCTString<qChar>("qC3dTrailEffectorConstantSpeedSetting"), c.m_bRenamed);
        // The id is filled in together with the new name; a declined record keeps 0.
        EXPECT_EQ(record.m_uFileId, c.m_bRenamed ? 0x11B7B250u : 0u);
    }
}

TEST(TrailAppearanceEffectors, HeadsAtTrailBeginAndPointsPerFrame)
{
    // Colour ramp: red and opaque at the head, black and clear at the end of life.
    {
        // Lives 0 and 2 of a lifetime of 2 put the two points at the very ends of the ramp, age 1
        // and age 0.
        CEffectorFrame frame(NewEffectorSettings<qC3dTrailEffectorColorRampSettings>(),
                             {At(qCVec3(0, 0, 0), {}, 0.0f), At(qCVec3(1, 0, 0), {}, 2.0f)});
        qSTrailPoint head;
        // A new head is coloured at trail begin, without waiting for a frame; it gets the ramp's
        // colour at age 0.
        frame.m_pEffector->OnTrailBegin(head, frame.m_oGraphic.m_oTank);
        EXPECT_EQ(head.m_oColor, qCColor(1, 0, 0, 1));
        frame.Run(0.1f);
        EXPECT_EQ(frame.P(0).m_oColor, qCColor(0, 0, 0, 0));
        EXPECT_EQ(frame.P(1).m_oColor, qCColor(1, 0, 0, 1));
    }
    // Colour constant stamps the head only.
    {
        auto* s = NewEffectorSettings<qC3dTrailEffectorColorConstantSettings>();
        s->m_oColor = qCColor(0, 1, 0, 1);
        CEffectorFrame frame(s, {At(qCVec3(0, 0, 0))});
        qSTrailPoint head;
        // Finished on purpose, so that the check after OnTrailBegin shows a new trail setting the
        // effector going again.
        frame.m_pEffector->Finish();
        frame.m_pEffector->OnTrailBegin(head, frame.m_oGraphic.m_oTank);
        EXPECT_FALSE(frame.m_pEffector->IsFinished());
        EXPECT_EQ(head.m_oColor, qCColor(0, 1, 0, 1));
        frame.Run(0.1f);
        // The point already on the trail keeps its default white: the per-frame update of this
        // effector writes no colours.
        EXPECT_EQ(frame.P(0).m_oColor, qCColor(1, 1, 1, 1));
    }
    // Size ramp: scale x curve x base size, at the head and on every point.
    {
        auto* s = NewEffectorSettings<qC3dTrailEffectorSizeRampSettings>();
        s->m_oSizeOverAge.ResetToLinearDown();
        s->m_fSizeScale = 3.0f;
        qSTrailPoint half = At(qCVec3(0, 0, 0), {}, 1.0f);
        half.m_fBaseSize = 2.0f;
        CEffectorFrame frame(s, {half});
        qSTrailPoint head;
        head.m_fBaseSize = 0.5f;
        frame.m_pEffector->OnTrailBegin(head, frame.m_oGraphic.m_oTank);
        // Age 0 reads 1 from the falling curve: 3 x 1 x 0.5 = 1.5.
        EXPECT_FLOAT_EQ(head.m_fSize, 1.5f);
        frame.Run(0.1f);
        // Life 1 of 2 reads about 0.5 from the curve, so the size is close to 3. The base size is
        // only read, so repeated frames do not compound it.
        EXPECT_NEAR(frame.P(0).m_fSize, 3.0f * 0.5f * 2.0f, 0.02f);
    }
}

TEST(TrailAppearanceEffectors, AlphaFactorsMultiplyAndFadesFollowAgeAndLength)
{
    // An alpha ramp and a head fade longer than the trail multiply.
    auto* alpha = NewEffectorSettings<qC3dTrailEffectorAlphaRampSettings>();
    alpha->m_oAlphaOverAge.ResetToLinearDown();
    auto* ends = NewEffectorSettings<qC3dTrailEffectorFadeTrailEndSettings>();
    // The fade runs over 10 units back from the head, but the trail is only 4 long, so even its
    // oldest point stays partly faded.
    ends->m_fHeadFadeLength = 10.0f;
    CEffectorFrame ramp(alpha, {At(qCVec3(0, 0, 0), {}, 1.0f), At(qCVec3(2, 0, 0), {}, 2.0f), At(qCVec3(4, 0, 0), {}, 2.0f)});
    ramp.Run(0.1f);
    // A second effector over the same graphic object, run after the ramp so that its fade
    // multiplies the factors already stored. It is made outside a frame and therefore has to be
    // released by hand below.
    auto* endsRuntime = static_cast<qI3dTrailEffector*>(ends->CreateRuntime());
    endsRuntime->Update({nullptr, &ramp.m_oGraphic, &ramp.m_mSimulation}, qSTime{});
    // Distances from the head at x = 4 are 4, 2 and 0. The oldest point has 0.5 from the ramp and
    // 4 / 10 from the fade, together 0.2; the middle one is still new, so only its 2 / 10 counts.
    EXPECT_NEAR(ramp.P(0).m_fAlphaFactor, 0.5f * (4.0f / 10.0f), 0.02f);
    EXPECT_FLOAT_EQ(ramp.P(1).m_fAlphaFactor, 2.0f / 10.0f);
    EXPECT_EQ(ramp.P(2).m_fAlphaFactor, 0.0f);
    qSTrailPoint head;
    endsRuntime->OnTrailBegin(head, ramp.m_oGraphic.m_oTank);
    // A new head lies at distance 0 and so starts fully faded.
    EXPECT_EQ(head.m_fAlphaFactor, 0.0f);
    endsRuntime->SetSettings(nullptr);
    DisposeRsObject(endsRuntime);
    DisposeRsObject(ends);

    // Tail fade: from where the life crosses zero on the first segment.
    auto* tail = NewEffectorSettings<qC3dTrailEffectorFadeTrailEndSettings>();
    // Lives -1 and 1 at x = 0 and 2 cross zero at x = 1, and the fade is measured from there: the
    // live points lie 1, 3 and 7 units on, giving 1/4, 3/4 and a value capped at 1. The dead point
    // gets 0.
    tail->m_fTailFadeLength = 4.0f;
    CEffectorFrame tails(tail, {At(qCVec3(0, 0, 0), {}, -1.0f), At(qCVec3(2, 0, 0), {}, 1.0f), At(qCVec3(4, 0, 0)),
                                At(qCVec3(8, 0, 0))});
    tails.Run(0.1f);
    EXPECT_EQ(tails.P(0).m_fAlphaFactor, 0.0f);
    EXPECT_FLOAT_EQ(tails.P(1).m_fAlphaFactor, 1.0f / 4.0f);
    EXPECT_FLOAT_EQ(tails.P(2).m_fAlphaFactor, 3.0f / 4.0f);
    EXPECT_EQ(tails.P(3).m_fAlphaFactor, 1.0f);

    // Fade with age: fed trails fade in, released ones out.
    CEffectorFrame age(NewEffectorSettings<qC3dTrailEffectorFadeWithAgeSettings>(), {At(qCVec3(0, 0, 0))});
    qCTrailTank::_qCTrail* released = age.m_oGraphic.m_oTank.AddTrail();
    // The sign of the age tells the two states apart: positive for a fed trail, negative for a
    // released one. Setting it is enough here; the second trail is never actually released.
    age.m_pTrail->m_fAge = 0.25f;
    released->m_fAge = -1.25f;
    age.Run(0.1f);
    // The result goes into the alpha of the whole trail, not into the factors of its points.
    EXPECT_NEAR(age.m_pTrail->m_fAlpha, 0.25f, 0.02f);
    EXPECT_NEAR(released->m_fAlpha, 0.75f, 0.02f);
}

TEST(TrailAppearanceEffectors, UvCyclesWrapAndRandomOffsetsDrawTwice)
{
    struct Case
    {
        f32 m_fPeriod, m_fDt, m_fCycle;
    };
    // One long step may span several periods: 2.5 over a period of 1 leaves 0.5, and 5 over a
    // period of 2 leaves 1 second, or half a cycle. Landing exactly on the end stays at 1 instead
    // of wrapping to 0. A period of 0 switches the cycle off.
    const Case cases[] = {{1.0f, 2.5f, 0.5f}, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {2.0f, 5.0f, 0.5f}};
    for (const Case& c : cases)
    {
        auto* s = NewEffectorSettings<qC3dTrailEffectorUvRampSettings>();
        s->m_fCyclePeriod = c.m_fPeriod;
        CEffectorFrame frame(s, {At(qCVec3(0, 0, 0))});
        frame.Run(c.m_fDt);
        auto* uv = static_cast<qC3dTrailEffectorUvRamp*>(frame.m_pEffector);
        // m_fCycleTime is kept in seconds, not as a share of the period, hence the multiplication.
        EXPECT_FLOAT_EQ(uv->m_fCycleTime, c.m_fPeriod > 0.0f ? c.m_fCycle * c.m_fPeriod : 0.0f) << c.m_fDt;
        const f32 u = c.m_fPeriod > 0.0f ? c.m_fCycle : 0.0f;
        EXPECT_NEAR(frame.P(0).m_v2UvOffset.m_fX, u, 0.02f) << c.m_fDt;
        EXPECT_EQ(frame.P(0).m_v2UvOffset.m_fY, 0.0f);
    }
    auto* s = NewEffectorSettings<qC3dTrailEffectorUvRampSettings>();
    // With the cycle off the ramp adds nothing, so the offset is the random part alone.
    s->m_fCyclePeriod = 0.0f;
    s->m_bRandomOffset = true;
    s->m_v2RandomRange = qCVec2(1.0f, 3.0f);
    CEffectorFrame frame(s, {At(qCVec3(0, 0, 0))});
    frame.Run(0.1f);
    u32 state = 1;
    // The order of the draws matters: the first goes to V and the second to U. A unit value r maps
    // to r x (3 - 1) + 1, within the range 1 to 3.
    const f32 f = RandomUnit(state), g = RandomUnit(state);
    EXPECT_FLOAT_EQ(frame.P(0).m_v2UvOffset.m_fX, g * 2.0f + 1.0f);
    EXPECT_FLOAT_EQ(frame.P(0).m_v2UvOffset.m_fY, f * 2.0f + 1.0f);
    // Equal states prove that the frame drew exactly twice for its one trail.
    EXPECT_EQ(frame.m_uState, state);
}
} // namespace
