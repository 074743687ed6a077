// Trail effects in a scene graph: the start begins a trail per active emitter and joins the
// trail-effect step; emitters feed, end and begin trails by speed; a gentle stop lets points live
// out their life and then stops the effect; seeds; settings and emitter data of every version.
#include "effects/trails/TrailEffect.h"
#include "effects/trails/TrailAppearanceEffectors.h"

#include "effects/trails/TrailMotionEffectors.h"
#include "effects/trails/TrailDebugDrawRecorder.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/DebugDrawFlags.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/RenderTestSupport.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/ResourceDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Instances are made through the metaclass, so the meta system must be started before the first
// call. Objects handed to an AddSettings list are left to that list; a caller that keeps one loose
// has to release it with DisposeRsObject.
template <class T>
T* MakeTrailSettings()
{
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}

// Starts from a new qSTime on every call, so a frame carries its own dt and nothing summed up from
// earlier frames.
qSTime TrailFrame(f32 dt)
{
    qSTime time;
    time.Advance(dt);
    return time;
}

// A scene graph with one node the effect hangs from.
struct CTrailScene
{
    CTrailScene()
    {
        // The partitioner below is named by its metaclass, which is why the meta system is brought
        // up first.
        EnsureMetaStarted();
        m_oGraph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        m_pNode = new qCBasic3dGraphNode;
        m_oGraph.GetRoot().AddChild(m_pNode);
    }
    // Runs while graph, node and settings all still exist: the effect first leaves the graph, then
    // lets go of the settings. Afterwards the members are destroyed in reverse order, the effect
    // first and the graph last.
    ~CTrailScene()
    {
        m_oEffect.Detach();
        m_oEffect.SetSettings(nullptr);
    }
    // Returns the settings object so that a test can still change it, for instance switch it off,
    // before Play applies the list. The width of 0.25 is what the emit point's size is checked
    // against later.
    qC3dTrailEmitterPointSettings* AddPointEmitter(f32 lifetime, f32 segment)
    {
        auto* emitter = MakeTrailSettings<qC3dTrailEmitterPointSettings>();
        emitter->m_fPointLifetime = lifetime;
        emitter->m_fMinSegmentLength = segment;
        emitter->m_fWidth = 0.25f;
        m_oSettings.m_oEmitters.AddSettings(emitter);
        return emitter;
    }
    // The order matters: the settings fill the pools, attaching gives the effect a place in the
    // graph, and only then can Start leave it playing. A start without Attach does not.
    void Play()
    {
        m_oSettings.ApplyTo(m_oEffect);
        m_oEffect.Attach(m_pNode);
        m_oEffect.Start();
    }
    // Moves the node before the graph executes, so the frame sees the new place. The emitter's
    // speed follows from the distance to the previous x divided by dt: from 0 to 1 in 0.1 seconds
    // is 10 units a second.
    void MoveTo(f32 x, f32 dt)
    {
        m_pNode->SetTranslation(qCVec3(x, 0, 0));
        m_oGraph.Execute(TrailFrame(dt));
    }
    // Valid once Play has applied the settings; the index follows the order in which the emitters
    // were added.
    qI3dTrailEmitter& Emitter(u32 i = 0) { return *m_oEffect.GetEmitterPool().Get(i); }

    // The declaration order is also the lifetime order: the graph outlives the settings, and the
    // settings outlive the effect that refers to them.
    qCSceneGraph m_oGraph;
    qCBasic3dGraphNode* m_pNode = nullptr;
    qC3dTrailEffectSetting m_oSettings;
    qC3dTrailEffect m_oEffect;
};

// Sets the "Fx" flag of the current registry for the scope, and puts it back.
struct CFxFlag
{
    explicit CFxFlag(bool on)
    {
        if (!m_pFlags)
            return;
        // Both old states are read before the registration and the switch below change them.
        m_bWasRegistered = m_pFlags->IsFlagRegistered(qDebugDrawFlagId::Fx);
        m_bWasOn = m_pFlags->IsFlagActive(qDebugDrawFlagId::Fx);
        m_pFlags->RegisterFlag(qDebugDrawFlagId::Fx, "Fx"_qs, ""_qs);
        m_pFlags->SetFlagActive(qDebugDrawFlagId::Fx, on);
    }
    ~CFxFlag()
    {
        if (!m_pFlags)
            return;
        // The old state goes back in before a possible removal, since a removed flag has nothing
        // left to set. A flag that was registered beforehand stays registered.
        m_pFlags->SetFlagActive(qDebugDrawFlagId::Fx, m_bWasOn);
        if (!m_bWasRegistered)
            m_pFlags->RemoveFlag(qDebugDrawFlagId::Fx);
    }
    // Fetched once, before the constructor's body, so the destructor restores the very registry
    // that was changed. Without a registry both do nothing.
    qIDebugDrawFlags* m_pFlags = qIDebugDrawFlags::GetInstance();
    bool m_bWasRegistered = false;
    bool m_bWasOn = false;
};

// The frames run at 10, 10, 3, 0, 3 and 10 units a second against the default thresholds 1 and 5,
// which takes the emitter through feeding, holding, ending, staying off and beginning again.
TEST(TrailEffect, EmittersFeedEndAndBeginTrailsBySpeed)
{
    CTrailScene scene;
    scene.AddPointEmitter(1.0f, 0.5f);
    scene.Play();
    // World space: the trails hang under the root, the effect runs in the graph's steps.
    EXPECT_EQ(scene.m_oEffect.m_oGraphic.GetNode(), &scene.m_oGraph.GetRoot());
    EXPECT_TRUE(scene.m_oEffect.IsPlaying());
    EXPECT_EQ(scene.m_oGraph.GetLocalSteps().GetStepCount(), 1u);
    qI3dTrailEmitter& emitter = scene.Emitter();
    ASSERT_NE(emitter.m_pEmitPoint, nullptr);
    // Kept as a plain pointer because the emitter drops its emit point when the trail ends. The
    // trail stays in the tank while its points live, and the frames below add up to less than the
    // lifetime of 1 second.
    qCTrailTank::_qCTrail* trail = emitter.m_pEmitPoint->m_pTrail;
    EXPECT_EQ(emitter.m_pEmitPoint->m_oPoint.m_fSize, 0.25f);

    // 10 units a second: the start and the head, U by distance kept on the points.
    scene.MoveTo(1.0f, 0.1f);
    EXPECT_FLOAT_EQ(emitter.GetSpeed(), 10.0f);
    ASSERT_EQ(trail->m_oPoints.GetCount(), 2u);
    EXPECT_EQ(trail->m_oPoints[0].m_v3Position, qCVec3(0, 0, 0));
    EXPECT_EQ(trail->m_oPoints[1].m_v3Position, qCVec3(1, 0, 0));
    EXPECT_EQ(trail->m_oPoints[1].m_fDistanceU, 1.0f);
    scene.MoveTo(2.0f, 0.1f);
    // Each move of 1 is longer than the minimum segment of 0.5, so the second frame adds a point
    // instead of only shifting the head.
    ASSERT_EQ(trail->m_oPoints.GetCount(), 3u);
    EXPECT_EQ(trail->m_oPoints[2].m_fDistanceU, 2.0f);
    EXPECT_EQ(trail->m_oPoints[0].m_v3Direction, qCVec3(1, 0, 0));
    EXPECT_FALSE(scene.m_oEffect.m_oGraphic.IsLocalBoxEmpty());

    // Between the thresholds (1 and 5) nothing changes; below 1 the trail ends and fades.
    scene.MoveTo(2.3f, 0.1f);
    // 0.3 units in 0.1 seconds is a speed of 3, too slow to begin a trail but fast enough to keep
    // one going.
    EXPECT_TRUE(emitter.m_bEmitting);
    scene.MoveTo(2.3f, 0.1f);
    EXPECT_FALSE(emitter.m_bEmitting);
    EXPECT_EQ(emitter.m_pEmitPoint, nullptr);
    // An ended trail is marked by an age of -1; it is still there because its points have life
    // left.
    EXPECT_EQ(trail->m_fAge, -1.0f);
    EXPECT_TRUE(scene.m_oEffect.IsPlaying());
    scene.MoveTo(2.6f, 0.1f);
    // Again a speed of 3, but now the emitter is off and stays off. The same speed gives two
    // outcomes depending on the state before, which keeps a trail from flickering around a single
    // threshold.
    EXPECT_FALSE(emitter.m_bEmitting);
    // Above 5 a new trail begins beside the fading one.
    scene.MoveTo(3.6f, 0.1f);
    ASSERT_TRUE(emitter.m_bEmitting);
    ASSERT_NE(emitter.m_pEmitPoint, nullptr);
    EXPECT_NE(emitter.m_pEmitPoint->m_pTrail, trail);
    EXPECT_EQ(scene.m_oEffect.m_oGraphic.m_oTank.m_vpTrails.GetCount(), 2u);

    // A paused frame: no point ages.
    const f32 life = trail->m_oPoints[trail->m_oPoints.GetCount() - 1].m_fLife;
    scene.m_oEffect.SetPaused(true);
    scene.MoveTo(3.6f, 0.1f);
    // Compared exactly, not within a tolerance: the graph still executes 0.1 seconds, yet a paused
    // effect must take nothing from the life.
    EXPECT_EQ(trail->m_oPoints[trail->m_oPoints.GetCount() - 1].m_fLife, life);
    scene.m_oEffect.SetPaused(false);
}

// Lifetime 0.5 and frames of 0.25 are exact in binary, so the second frame after the stop brings
// the countdown to 0 with no rounding left over.
TEST(TrailEffect, AGentleStopEndsOnceTheCountdownsRanOut)
{
    CTrailScene scene;
    scene.AddPointEmitter(0.5f, 0.1f);
    scene.AddPointEmitter(0.5f, 0.1f)->m_bActive = false;
    scene.Play();
    scene.MoveTo(2.0f, 0.25f);
    scene.m_oEffect.Stop(false);
    EXPECT_EQ(scene.Emitter(0).m_pEmitPoint, nullptr);
    EXPECT_EQ(scene.Emitter(1).m_pEmitPoint, nullptr); // never began
    // 6 units in 0.25 seconds is a speed of 24, far above the upper threshold, so only the stop
    // can be what holds back a new trail.
    scene.MoveTo(8.0f, 0.25f);
    // No new trail despite the speed; still playing while the countdown is above 0.
    EXPECT_FALSE(scene.Emitter(0).m_bEmitting);
    EXPECT_TRUE(scene.m_oEffect.IsPlaying());
    EXPECT_FALSE(scene.m_oEffect.m_oGraphic.m_oTank.m_vpTrails.IsEmpty());
    scene.MoveTo(8.0f, 0.25f);
    EXPECT_FALSE(scene.m_oEffect.IsPlaying());
    // Stopping also takes the effect out of the graph's steps and empties the tank, so later
    // frames do no work for it.
    EXPECT_EQ(scene.m_oGraph.GetLocalSteps().GetStepCount(), 0u);
    EXPECT_TRUE(scene.m_oEffect.m_oGraphic.m_oTank.m_vpTrails.IsEmpty());
}

TEST(TrailEffect, WithoutActiveEmittersTheFirstFrameStopsIt)
{
    CTrailScene scene;
    scene.AddPointEmitter(1.0f, 0.1f)->m_bActive = false;
    scene.Play();
    EXPECT_TRUE(scene.m_oEffect.IsPlaying());
    // Start alone does not look for active emitters. The first executed frame finds no countdown
    // to wait for and stops the effect.
    scene.MoveTo(0.0f, 0.1f);
    EXPECT_FALSE(scene.m_oEffect.IsPlaying());
    // Not in a scene graph: started, never registered.
    qC3dTrailEffect loose;
    scene.m_oSettings.ApplyTo(loose);
    loose.Start();
    EXPECT_FALSE(loose.IsPlaying());
    // This effect borrowed the scene's settings, so it lets go of them by hand, as the scene's
    // destructor does for its own effect.
    loose.SetSettings(nullptr);
}

TEST(TrailEffect, ASeedGivesEveryStartTheSameStateAndNoSeedTheSharedOnes)
{
    CTrailScene scene;
    scene.AddPointEmitter(1.0f, 0.1f);
    scene.m_oSettings.m_oEffectors.AddSettings(MakeTrailSettings<qC3dTrailEffectorColorConstantSettings>());
    scene.m_oSettings.m_uRandomSeed = 3;
    scene.Play();
    // The state after a start is the seed taken one generator step further, not the seed itself: 3
    // * 214013 + 2531011 = 3173050.
    const u32 seeded = 3u * 214013u + 2531011u;
    EXPECT_EQ(scene.m_oEffect.m_uRandomState, seeded);
    // Emitters and effectors point at the one state inside the effect, so they draw from a single
    // sequence and the order in which they draw affects the values they get.
    EXPECT_EQ(scene.Emitter().m_pRandomState, &scene.m_oEffect.m_uRandomState);
    EXPECT_EQ(scene.m_oEffect.m_oEffectorPool.Get(0)->m_pRandomState, &scene.m_oEffect.m_uRandomState);
    // Overwritten to show that a start seeds anew and does not continue from whatever the state
    // has become.
    scene.m_oEffect.m_uRandomState = 99;
    scene.m_oEffect.Start();
    EXPECT_EQ(scene.m_oEffect.m_uRandomState, seeded);

    // No ApplyTo follows, so Start must read the seed from the settings object again. A seed of 0
    // means none: emitters and effectors then use two separate shared states.
    scene.m_oSettings.m_uRandomSeed = 0;
    scene.m_oEffect.Start();
    EXPECT_EQ(scene.Emitter().m_pRandomState, &GetSharedTrailEmitterRandomState());
    EXPECT_EQ(scene.m_oEffect.m_oEffectorPool.Get(0)->m_pRandomState, &GetSharedTrailEffectorRandomState());
}

TEST(TrailEffect, StickEmittersFaceTheirAxisThroughTheSimulationMatrix)
{
    CTrailScene scene;
    auto* stick = MakeTrailSettings<qC3dTrailEmitterStickSettings>();
    // Given with length 3 on purpose: the runtime is expected to hold the axis normalised, as (0,
    // 0, 1).
    stick->m_v3StickAxis = qCVec3(0, 0, 3);
    stick->m_fMinSegmentLength = 0.1f;
    stick->m_fUvLength = 2.0f;
    scene.m_oSettings.m_oEmitters.AddSettings(stick);
    scene.Play();
    auto& emitter = static_cast<qC3dTrailEmitterStick&>(scene.Emitter());
    EXPECT_EQ(emitter.m_v3StickAxis, qCVec3(0, 0, 1));
    scene.MoveTo(1.0f, 0.1f);
    const qCTrailTank::_qCTrail& trail = *emitter.m_pEmitPoint->m_pTrail;
    ASSERT_EQ(trail.m_oPoints.GetCount(), 2u);
    // The direction is the stick's axis and not the way of travel, which is X here. The U below is
    // the distance over the UV length, 1 / 2 = 0.5.
    EXPECT_EQ(trail.m_oPoints[1].m_v3Direction, qCVec3(0, 0, 1));
    EXPECT_EQ(trail.m_oPoints[1].m_fDistanceU, 0.5f);

    // A zero axis keeps the runtime's.
    stick->m_v3StickAxis = qCVec3(0, 0, 0);
    // A zero vector has no direction to normalise. The trail is begun directly, with no node and
    // the identity as simulation matrix, so the check needs no further frame.
    emitter.Reset();
    emitter.BeginTrail({nullptr, &scene.m_oEffect.m_oGraphic, &qCMatrix4::Identity});
    EXPECT_EQ(emitter.m_v3StickAxis, qCVec3(0, 0, 1));
}

TEST(TrailEffectSettings, OlderVersionsReadTheirLayouts)
{
    EnsureMetaStarted();
    auto* meta = static_cast<qCMetaClass*>(qC3dTrailEffectSetting::GetStaticMetaClass());
    struct Case
    {
        u16 m_uMinor;
        qCVec2 m_v2Thresholds;
        u32 m_uRenderers;
    };
    // A field that a version does not carry keeps the target's default: 1.0 has no thresholds, so
    // (1, 5) stays, and the renderers arrive with 1.2.
    const Case cases[] = {{0, qCVec2(1, 5), 0}, {1, qCVec2(2, 7), 0}, {2, qCVec2(2, 7), 1}};
    for (const Case& c : cases)
    {
        qC3dTrailEffectSetting source;
        source.m_eSimulationSpace = TrailSpace_Local;
        source.m_uRandomSeed = 12;
        source.m_v2SpeedThresholds = qCVec2(2, 7);
        source.m_oRenderers.AddSettings(MakeTrailSettings<qC3dCasteljauTrailRendererSetting>());
        source.m_oEmitters.AddSettings(MakeTrailSettings<qC3dTrailEmitterPointSettings>());
        meta->SetVersion(1, c.m_uMinor);
        qC3dTrailEffectSetting target;
        const bool read = BinaryRoundTrip(source, target);
        // The version sits on the metaclass, which later tests share. It is put back before the
        // assertion, because a failing ASSERT leaves the test at once and would otherwise leave
        // the old version behind.
        meta->SetVersion(1, 2);
        ASSERT_TRUE(read) << "1." << c.m_uMinor;
        EXPECT_EQ(target.m_eSimulationSpace, TrailSpace_Local);
        EXPECT_EQ(target.m_uRandomSeed, 12u);
        EXPECT_EQ(target.m_v2SpeedThresholds, c.m_v2Thresholds) << "1." << c.m_uMinor;
        EXPECT_EQ(target.m_oRenderers.GetCount(), c.m_uRenderers) << "1." << c.m_uMinor;
        EXPECT_EQ(target.m_oEmitters.GetCount(), 1u);
    }

    // A simulation space of 2 fails at that field.
    qC3dTrailEffectSetting bad;
    // Valid values are 0 and 1, so 2 is the first one out of range. The target must keep its
    // default of World and not take the bad value.
    bad.m_eSimulationSpace = qS3dTrailEffectSimulationSpace(2);
    qC3dTrailEffectSetting target;
    CLogCapture log;
    EXPECT_FALSE(BinaryRoundTrip(bad, target));
    EXPECT_EQ(target.m_eSimulationSpace, TrailSpace_World);
}

TEST(TrailEffectSettings, EmitterDataOfEveryVersion)
{
    EnsureMetaStarted();
    auto* base = static_cast<qCMetaClass*>(qI3dTrailEmitterSetting::GetStaticMetaClass());
    auto* point = static_cast<qCMetaClass*>(qC3dTrailEmitterPointSettings::GetStaticMetaClass());
    auto* stick = static_cast<qCMetaClass*>(qC3dTrailEmitterStickSettings::GetStaticMetaClass());
    // A copy of the current root, since the loop replaces it for each case.
    const qCTString<> root = GetResourceRoot();
    struct Case
    {
        u16 m_uBase, m_uOwn;
        const char* m_pRoot;
        bool m_bUv, m_bColor, m_bAxis;
    };
    // The UV fields come with base version 1.2, except that base 1.2 under the second root is read
    // without them. Colour and stick axis go with version 1.2 of the emitter's own class.
    const Case cases[] = {
        {0, 0, "data\\", false, false, false}, {1, 1, "data\\", false, false, false},
        {2, 1, "data\\", true, false, false},  {2, 2, "x\\Vantor1Resources\\", false, true, true},
        {3, 2, "data\\", true, true, true},    {4, 2, "data\\", true, true, true},
        {5, 2, "data\\", true, true, true},
    };
    for (const Case& c : cases)
    {
        SetResourceRoots(qCTStringRef<>(c.m_pRoot));
        for (bool isStick : {false, true})
        {
            // The cast gives both branches one type; two pointers to different derived classes
            // have no common type in a conditional expression.
            qI3dTrailEmitterSetting* source = isStick ? static_cast<qI3dTrailEmitterSetting*>(MakeTrailSettings<qC3dTrailEmitterStickSettings>())
                                                      : MakeTrailSettings<qC3dTrailEmitterPointSettings>();
            qI3dTrailEmitterSetting* target = isStick ? static_cast<qI3dTrailEmitterSetting*>(MakeTrailSettings<qC3dTrailEmitterStickSettings>())
                                                      : MakeTrailSettings<qC3dTrailEmitterPointSettings>();
            // The values from here on differ from the defaults, so a field that was not read shows
            // up as its default: Fetch, 1, white and, for the stick, the X axis.
            source->m_fWidth = 3.0f;
            source->m_v3Offset = qCVec3(1, 2, 3);
            source->m_eUvMode = TrailUvMode_Repeat;
            source->m_fUvLength = 4.0f;
            source->m_oTrailColor = qCColor(1, 0, 0, 1);
            if (isStick)
                static_cast<qC3dTrailEmitterStickSettings*>(source)->m_v3StickAxis = qCVec3(0, 1, 0);
            // Base and derived class carry versions of their own, and both must be set before the
            // round trip, since writing and reading go by them.
            base->SetVersion(1, c.m_uBase);
            (isStick ? stick : point)->SetVersion(1, c.m_uOwn);
            const bool read = BinaryRoundTrip(*source, *target);
            base->SetVersion(1, 5);
            point->SetVersion(1, 2);
            stick->SetVersion(1, 2);
            const std::string name = std::string(isStick ? "stick" : "point") + " 1." + std::to_string(c.m_uBase) + " " + c.m_pRoot;
            ASSERT_TRUE(read) << name;
            // The width stored halved before 1.5 reads back whole.
            EXPECT_EQ(target->m_fWidth, 3.0f) << name;
            EXPECT_EQ(target->m_v3Offset, qCVec3(1, 2, 3)) << name;
            EXPECT_EQ(target->m_eUvMode, c.m_bUv ? TrailUvMode_Repeat : TrailUvMode_Fetch) << name;
            EXPECT_EQ(target->m_fUvLength, c.m_bUv ? 4.0f : 1.0f) << name;
            EXPECT_EQ(target->m_oTrailColor, c.m_bColor ? qCColor(1, 0, 0, 1) : qCColor(1, 1, 1, 1)) << name;
            if (isStick)
            {
                EXPECT_EQ(static_cast<qC3dTrailEmitterStickSettings*>(target)->m_v3StickAxis,
                          c.m_bAxis ? qCVec3(0, 1, 0) : qCVec3(1, 0, 0))
                    << name;
            }
            // These two never went into a settings list, so the test releases them itself.
            DisposeRsObject(source);
            DisposeRsObject(target);
        }
    }
    SetResourceRoots(root);
}
} // namespace

// Active emitters draw a marker at their offset, gravity effectors their centre or axis, renderers
// their strips, all placed as the points are: through the attach node in "World" (the object under
// the identity root), through the object's node in "Local".
TEST(TrailEffect, DebugDrawingShowsActiveEmittersEffectorsAndRenderersWhenWanted)
{
    // The render layer's flag registry is the current one.
    ASSERT_NE(qIDebugDrawFlags::GetInstance(), nullptr);
    const qCVec3 node(4, 0, 0);
    // The matrix used for the settings moves by 10 and the active emitter's offset is 1, hence x =
    // 11.
    const std::vector<SDebugDrawn> settingsOnly = {{"marker", qCVec3(11, 0, 0), qCVec3(0.2f, 0, 0)}};
    for (const qS3dTrailEffectSimulationSpace space : {TrailSpace_World, TrailSpace_Local})
    {
        SCOPED_TRACE(space);
        CTrailScene scene;
        scene.m_oSettings.m_eSimulationSpace = space;
        scene.AddPointEmitter(1.0f, 0.1f)->m_v3Offset = qCVec3(1, 0, 0);
        // The inactive emitter here and the idle effector below must leave no trace in the
        // recorded lists.
        scene.AddPointEmitter(1.0f, 0.1f)->m_bActive = false;
        auto* point = MakeTrailSettings<qC3dTrailEffectorGravityPointSettings>();
        point->m_v3GravityCenter = qCVec3(0, 2, 0);
        scene.m_oSettings.m_oEffectors.AddSettings(point);
        auto* axis = MakeTrailSettings<qC3dTrailEffectorGravityAxisSettings>();
        axis->m_v3AxisOrigin = qCVec3(0, 0, 1);
        scene.m_oSettings.m_oEffectors.AddSettings(axis);
        auto* idle = MakeTrailSettings<qC3dTrailEffectorGravityPointSettings>();
        idle->m_bActive = false;
        scene.m_oSettings.m_oEffectors.AddSettings(idle);
        scene.m_oSettings.m_oRenderers.AddSettings(MakeTrailSettings<qC3dSimpleTrailRendererSetting>());
        CDebugDrawRecorder drawn;
        // Before a start the object hangs under no node.
        scene.m_oSettings.ApplyTo(scene.m_oEffect);
        // Even forced drawing yields nothing here, because there is no node yet to place the
        // shapes by.
        scene.m_oEffect.DebugDraw(drawn, kTrailDebugDrawForced);
        EXPECT_TRUE(drawn.Take().empty());

        scene.Play();
        scene.MoveTo(2.0f, 0.1f);
        scene.MoveTo(node.m_fX, 0.1f);
        // The renderer holds its buffer from construction: its strips draw before any draw.
        const std::vector<SDebugDrawn> withStrips = {{"marker", qCVec3(5, 0, 0), qCVec3(0.2f, 0, 0)},
                                                     {"marker", qCVec3(4, 2, 0), qCVec3(0.2f, 0.1f, 0)},
                                                     {"line", qCVec3(4, 0, 1), qCVec3(4, 1, 1)},
                                                     {"mesh", space == TrailSpace_World ? qCVec3(0, 0, 0) : node, {}}};
        // With the node at x = 4 the emitter's offset gives 5, the gravity centre (4, 2, 0), and
        // the axis a line of length 1 from (4, 0, 1). These agree in both spaces; only the strips
        // differ, sitting at the origin in World and at the node in Local. The comparison also
        // fixes the order: emitters, effectors, renderers.
        scene.m_oEffect.DebugDraw(drawn, kTrailDebugDrawForced);
        EXPECT_EQ(drawn.Take(), withStrips);
        {
            // With the flag on, a call without the forced bit must draw the same list. The braces
            // end the flag's scope before the next case sets it the other way.
            CFxFlag fx(true);
            scene.m_oEffect.DebugDraw(drawn, 0);
            EXPECT_EQ(drawn.Take(), withStrips);
        }
        {
            CFxFlag fx(false);
            scene.m_oEffect.DebugDraw(drawn, 0);
            EXPECT_TRUE(drawn.Take().empty());
            // The settings draw for the editor at the matrix given: the active emitter alone.
            qCMatrix4 at = qCMatrix4::Identity;
            at.SetTranslation(qCVec3(10, 0, 0));
            scene.m_oSettings.DebugDraw(at, drawn, 0);
            EXPECT_TRUE(drawn.Take().empty());
            // The flag is still off, so the forced bit alone is enough to draw.
            scene.m_oSettings.DebugDraw(at, drawn, kTrailDebugDrawForced);
            EXPECT_EQ(drawn.Take(), settingsOnly);
        }
    }
}

// The two trail enumerations, found by type id, their values named with the item ids of their
// stored identity.
TEST(TrailEffectSettings, EnumerationsAreReflected)
{
    EnsureMetaStarted();
    struct SEnum
    {
        u32 m_uTypeId;
        const char* m_pName;
        const char* m_pLabel;
        u32 m_uFirstItem;
        std::vector<const char*> m_vValues;
    };
    const SEnum kEnums[] = {
        {0x114F6958u, "qS3dTrailEffectSimulationSpace", "3d Trail Effect Simulation Space", 0x114F6959u, {"World", "Local"}},
        {0x114F695Au, "qS3dTrailUvMode", "3d Trail UV mode", 0x114F695Bu, {"Fetch", "Repeat"}},
    };
    for (const SEnum& e : kEnums)
    {
        SCOPED_TRACE(e.m_pName);
        // The cast yields null both for an unknown id and for a class that is not an enumeration,
        // so one assertion covers both.
        const auto* meta = dynamic_cast<const qCEnumMetaClass*>(FindMetaClassById(e.m_uTypeId, false));
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(Str(meta->GetName()), e.m_pName);
        EXPECT_EQ(Str(meta->GetLabel()), e.m_pLabel);
        // Has to be an ASSERT: the loop below uses this count to index the expected names.
        ASSERT_EQ(meta->GetValueCount(), e.m_vValues.size());
        for (u32 i = 0; i < meta->GetValueCount(); ++i)
        {
            EXPECT_EQ(meta->GetValueAt(i)->GetValue(), i);
            // Item ids run on from the first one in value order; Repeat, with value 1, has
            // 0x114F695B + 1 = 0x114F695C.
            EXPECT_EQ(meta->GetValueAt(i)->GetId(), e.m_uFirstItem + i);
            EXPECT_EQ(Str(meta->GetValueAt(i)->GetName()), e.m_vValues[i]);
        }
    }
    // The lookup by C++ type and the lookup by id must end at the same metaclass object, not
    // merely at equal ones.
    EXPECT_EQ(qSTMetaTypeOf<qS3dTrailUvMode>::Get(), FindMetaClassById(0x114F695Au, false));
}
