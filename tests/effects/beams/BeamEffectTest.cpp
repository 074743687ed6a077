// Beam effects in a scene graph: attaching under the root, starting and joining the beam step
// once, stopping at once or after the effectors finished, seeds, new settings while playing,
// pausing, the renderers the graphic object asks to draw, the visual-effect wrappers, and the
// settings' older layout.
#include "effects/TrailBeamVisualEffects.h"
#include "effects/beams/BeamEffect.h"
#include "effects/beams/BeamEmitter.h"
#include "effects/beams/BeamRenderers.h"
#include "effects/trails/TrailDebugDrawRecorder.h"

#include "app/Scheduler.h"
#include "effects/StoredVersionsTestSupport.h"
#include "game_objects/GameObject.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/Material.h"
#include "render/MeshBuffer.h"
#include "render/RenderCollector.h"
#include "render/scenegraph/SceneGraph.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Creates a settings object through its meta class. The cast is unchecked and relies on T's own
// meta class creating a T. The tests never delete the result: each one is handed to a settings
// list with AddSettings.
template <class T>
T* MakeBeamSettings()
{
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}

// Each call starts from a fresh qSTime and advances it once, so a frame carries its own step of dt
// and no total builds up over several frames.
qSTime BeamFrame(f32 dt)
{
    qSTime time;
    time.Advance(dt);
    return time;
}

// Only the translation differs from the identity, so an effect given this matrix ends exactly at p
// and the tests can compare positions without a tolerance.
qCMatrix4 At(const qCVec3& p)
{
    qCMatrix4 m = qCMatrix4::Identity;
    m.SetTranslation(p);
    return m;
}

// A scene graph with a node two levels below the root; the beam runs from it to (4, 0, 0).
struct CBeamScene
{
    // The parent is raised by 1 and the node keeps its own origin, so the node's world place is
    // (0, 1, 0). A test can then tell a world position from a local one, which would be (0, 0, 0).
    CBeamScene()
    {
        EnsureMetaStarted();
        m_oGraph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        auto* parent = new qCBasic3dGraphNode;
        m_oGraph.GetRoot().AddChild(parent);
        m_pNode = new qCBasic3dGraphNode;
        parent->AddChild(m_pNode);
        parent->SetTranslation(qCVec3(0, 1, 0));
    }
    // Detaching comes first because new settings restart a playing effect; once detached it is
    // stopped, and dropping the settings only releases its parts.
    ~CBeamScene()
    {
        m_oEffect.Detach();
        m_oEffect.SetSettings(nullptr);
    }
    qC3dBeamEmitterSettings* AddEmitter(qC3dBeamEffectSetting& settings)
    {
        auto* emitter = MakeBeamSettings<qC3dBeamEmitterSettings>();
        settings.m_oEmitters.AddSettings(emitter);
        return emitter;
    }
    // Start comes last because it does nothing on a detached effect. Tests also call Play again
    // after editing the settings, to have the effect take up the changed values.
    void Play(qC3dBeamEffect& effect, qC3dBeamEffectSetting& settings)
    {
        effect.SetSettings(&settings);
        effect.Attach(m_pNode);
        effect.SetTransform(At(qCVec3(4, 0, 0)));
        effect.Start();
    }
    void Play() { Play(m_oEffect, m_oSettings); }
    // Runs the whole graph instead of calling the effect, so the beam moves only if its step
    // really joined the graph.
    void Frame(f32 dt = 0.1f) { m_oGraph.Execute(BeamFrame(dt)); }
    // Needs a playing effect, since stopping empties the list. The reference points into that
    // list, so take it again after anything that rebuilds the beams.
    const qSBeam& Beam(u32 i = 0) const { return m_oEffect.m_oGraphic.m_vSegments[i]; }

    // Members are destroyed in reverse order: the effect goes first, then the settings it reads,
    // and the graph last.
    qCSceneGraph m_oGraph;
    qCBasic3dGraphNode* m_pNode = nullptr;
    qC3dBeamEffectSetting m_oSettings;
    qC3dBeamEffect m_oEffect;
};

// Counts its draws; registered so that pools can own it.
class CCountingBeamRenderer : public qI3dBeamRenderer
{
    Q_META_CLASS(CCountingBeamRenderer, 0x7E5C6301u)

public:
    bool Draw(qIRenderCollector&, qCBeamGraphic3dObject&) override
    {
        ++m_iDrawn;
        return true;
    }
    int m_iDrawn = 0;
};

class CCountingBeamRendererSetting : public qI3dBeamRendererSetting
{
    Q_META_CLASS(CCountingBeamRendererSetting, 0x7E5C6302u)

public:
    // Ties the setting to its runtime class. The rendering test relies on this when it casts the
    // pool's entries to CCountingBeamRenderer.
    qIMetaClass* GetRuntimeMetaClass() const override { return CCountingBeamRenderer::GetStaticMetaClass(); }
};

// Accepts each draw and keeps nothing, so a test can run the drawing code and look only at what
// the renderer itself recorded.
class CNullCollector : public qIRenderCollector
{
public:
    qIRenderBatchContext* GetBatchContext(const qI3dGraphNode*, const void*) override { return nullptr; }
    bool Submit(const qSRenderDrawRecord&, bool, const qCMaterialOverride*) override { return true; }
};

// Refuses the first runtime it meets, counting every visit.
class CRefusingTraverser : public qIRsRuntimeTraverser
{
public:
    // Returning false asks the traversal to end, so a count of 1 afterwards shows that the refusal
    // was obeyed and no further runtime was offered.
    bool Visit(qIRsRuntime*) override
    {
        ++m_iVisits;
        return false;
    }
    int m_iVisits = 0;
};
} // namespace

Q_META_CLASS_REGISTER(CCountingBeamRenderer, qI3dBeamRenderer, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CCountingBeamRendererSetting, qI3dBeamRendererSetting, MetaClassOption_NoCopy, nullptr)

TEST(BeamEffect, PlaysUnderTheRootAndStopsAtOnceWithoutEffectors)
{
    CBeamScene scene;
    scene.AddEmitter(scene.m_oSettings);
    scene.Play();
    // Beams are built in world space: the object hangs under the root whatever the node.
    EXPECT_EQ(scene.m_oEffect.m_oGraphic.GetNode(), &scene.m_oGraph.GetRoot());
    EXPECT_EQ(scene.m_oEffect.m_oGraphic.m_pRenderers, &scene.m_oEffect.m_oRendererPool);
    EXPECT_EQ(scene.m_oEffect.m_oGraphic.GetOwner(), &scene.m_oEffect);
    ASSERT_TRUE(scene.m_oEffect.IsPlaying());
    // Starting an effect that already plays must change nothing: still one step in the graph and
    // one beam for its one emitter.
    scene.m_oEffect.Start();
    EXPECT_EQ(scene.m_oGraph.GetLocalSteps().GetStepCount(), 1u);
    ASSERT_EQ(scene.m_oEffect.m_oGraphic.m_vSegments.GetCount(), 1u); // one, not two

    scene.Frame();
    const qSBeam& beam = scene.Beam();
    // This has to be an assertion that ends the test: with no points, the unsigned count minus 1
    // below would wrap to a huge index.
    ASSERT_GE(beam.m_vPoints.GetCount(), 2u);
    EXPECT_EQ(beam.m_vPoints[0].m_v3Position, qCVec3(0, 1, 0)); // the node's world place
    EXPECT_EQ(beam.m_vPoints[beam.m_vPoints.GetCount() - 1].m_v3Position, qCVec3(4, 0, 0));
    EXPECT_TRUE(scene.m_oEffect.m_oGraphic.GetLocalBox().IsValid());

    // This is the gentle stop, but with no effectors there is nothing to wait for, so the effect
    // ends inside the call without another frame.
    scene.m_oEffect.Stop(false);
    EXPECT_FALSE(scene.m_oEffect.IsPlaying());
    EXPECT_TRUE(scene.m_oEffect.m_oGraphic.m_vSegments.IsEmpty());
    EXPECT_FALSE(scene.m_oEffect.m_oGraphic.GetLocalBox().IsValid());
    EXPECT_EQ(scene.m_oGraph.GetLocalSteps().GetStepCount(), 0u);
    // The emitter's runtime stays in the pool after the stop; it only gives up its beam.
    EXPECT_FALSE(scene.m_oEffect.m_oEmitterPool.Get(0)->HasBeam());

    // Started again after a detach and an attach.
    scene.m_oEffect.Detach();
    EXPECT_EQ(scene.m_oEffect.m_oGraphic.GetNode(), nullptr);
    scene.m_oEffect.Start(); // detached: nothing
    EXPECT_FALSE(scene.m_oEffect.IsPlaying());
    scene.Play();
    EXPECT_TRUE(scene.m_oEffect.IsPlaying());
    // Detaching while playing must also stop the effect and take its step out of the graph, with
    // no call to Stop.
    scene.m_oEffect.Detach();
    EXPECT_FALSE(scene.m_oEffect.IsPlaying());
    EXPECT_EQ(scene.m_oGraph.GetLocalSteps().GetStepCount(), 0u);
}

// A gentle stop lets the fade run out; effectors that are all inactive end the effect at once.
TEST(BeamEffect, GentleStopWaitsForTheActiveEffectors)
{
    CBeamScene scene;
    scene.AddEmitter(scene.m_oSettings);
    auto* fade = MakeBeamSettings<qC3dBeamEffectorFadeSetting>();
    fade->m_fFadeOutTime = 0.25f;
    scene.m_oSettings.m_oEffectors.AddSettings(fade);
    auto* idle = MakeBeamSettings<qC3dBeamEffectorAlphaRampSetting>();
    // An inactive effector must not hold up the end, so only the fade decides how long the stop
    // takes.
    idle->m_bActive = false;
    scene.m_oSettings.m_oEffectors.AddSettings(idle);
    scene.Play();
    scene.Frame();
    scene.m_oEffect.Stop(false);
    int frames = 0;
    // With steps of 0.1 s, a fade of 0.25 s runs out in the third frame (0.1, 0.2, 0.3). The
    // bounds below allow one frame either way, and the limit of 10 keeps an effect that never ends
    // from hanging the test.
    while (scene.m_oEffect.IsPlaying() && frames < 10)
    {
        scene.Frame();
        ++frames;
    }
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 4);
    EXPECT_FALSE(scene.m_oEffect.IsPlaying());

    // Now both effectors are inactive, and the first update ends the effect though nobody calls
    // Stop. An empty effector list behaves differently: the other tests play on through their
    // frames without any effector.
    fade->m_bActive = false;
    scene.Play();
    ASSERT_TRUE(scene.m_oEffect.IsPlaying());
    scene.Frame();
    EXPECT_FALSE(scene.m_oEffect.IsPlaying());
}

TEST(BeamEffect, SeedsChooseTheRandomStates)
{
    CBeamScene scene;
    scene.AddEmitter(scene.m_oSettings);
    auto* offset = MakeBeamSettings<qC3dBeamEffectorRandomOffsetSetting>();
    offset->m_v3EndRange = qCVec3(1, 1, 1);
    scene.m_oSettings.m_oEffectors.AddSettings(offset);
    qC3dBeamEffect& effect = scene.m_oEffect;

    scene.Play();
    // With the seed left at its default, emitters and effectors draw from two separate shared
    // states, so draws by one kind do not shift the sequence of the other.
    EXPECT_EQ(effect.m_oEmitterPool.Get(0)->m_pRandomState, &GetSharedBeamEmitterRandomState());
    EXPECT_EQ(effect.m_oEffectorPool.Get(0)->m_pRandomState, &GetSharedBeamEffectorRandomState());

    // Two effects of one non-zero seed draw alike; each has a state of its own.
    scene.m_oSettings.m_uRandomSeed = 7;
    qC3dBeamEffect twin;
    scene.Play();
    // The twin shares the settings and the node, so one Frame updates both effects and they make
    // the same draws in the same order.
    scene.Play(twin, scene.m_oSettings);
    EXPECT_EQ(effect.m_oEffectorPool.Get(0)->m_pRandomState, &effect.m_uRandomState);
    EXPECT_EQ(twin.m_oEmitterPool.Get(0)->m_pRandomState, &twin.m_uRandomState);
    EXPECT_EQ(twin.m_uRandomState, effect.m_uRandomState);
    scene.Frame();
    const auto* a = static_cast<qC3dBeamEffectorRandomOffset*>(effect.m_oEffectorPool.Get(0));
    const auto* b = static_cast<qC3dBeamEffectorRandomOffset*>(twin.m_oEffectorPool.Get(0));
    EXPECT_EQ(a->m_v3EndOffset, b->m_v3EndOffset);
    // Guards the comparison above: two offsets that were never drawn would both be zero and would
    // also be equal.
    EXPECT_NE(a->m_v3EndOffset, qCVec3(0, 0, 0));
    // The scene's destructor releases only its own effect, so the twin has to be taken off the
    // graph and the settings by hand.
    twin.Detach();
    twin.SetSettings(nullptr);
}

// New settings stop a playing effect, rebuild its parts and start it again; a stopped effect
// only gets its parts rebuilt.
TEST(BeamEffect, NewSettingsRestartOnlyAPlayingEffect)
{
    CBeamScene scene;
    scene.AddEmitter(scene.m_oSettings);
    scene.Play();
    scene.Frame();
    qC3dBeamEffectSetting two;
    scene.AddEmitter(two);
    scene.AddEmitter(two);
    // The effect is playing, so this one call stops it, builds two emitters and starts it again.
    // It must end with one beam for each emitter, and still one step in the graph, not a second
    // one from the restart.
    scene.m_oEffect.SetSettings(&two);
    EXPECT_TRUE(scene.m_oEffect.IsPlaying());
    EXPECT_EQ(scene.m_oEffect.m_oEmitterPool.GetCount(), 2u);
    EXPECT_EQ(scene.m_oEffect.m_oGraphic.m_vSegments.GetCount(), 2u);
    EXPECT_EQ(scene.m_oEffect.m_oGraphic.GetNode(), &scene.m_oGraph.GetRoot());
    EXPECT_EQ(scene.m_oGraph.GetLocalSteps().GetStepCount(), 1u);

    scene.m_oEffect.Stop(true);
    // This also moves the effect off the local settings, which are destroyed before the scene and
    // its effect.
    scene.m_oEffect.SetSettings(&scene.m_oSettings);
    EXPECT_FALSE(scene.m_oEffect.IsPlaying());
    EXPECT_EQ(scene.m_oEffect.m_oEmitterPool.GetCount(), 1u);
    EXPECT_TRUE(scene.m_oEffect.m_oGraphic.m_vSegments.IsEmpty());
}

// While paused the update runs with no time: the handles stand still, the ends follow.
TEST(BeamEffect, PausedFramesKeepTheHandlesButFollowTheEnds)
{
    CBeamScene scene;
    qC3dBeamEmitterSettings* emitterSettings = scene.AddEmitter(scene.m_oSettings);
    emitterSettings->m_fHandleStiffness = 5.0f;
    emitterSettings->m_fHandleDamping = 1.0f;
    scene.Play();
    scene.Frame();
    // The end is moved before the pause, so the handle has somewhere to go. That it stands still
    // in the next frame is then due to the pause and not to a handle at rest.
    scene.m_oEffect.SetTransform(At(qCVec3(4, 3, 0)));
    scene.m_oEffect.SetPaused(true);
    const auto* emitter = static_cast<const qC3dBeamEmitter*>(scene.m_oEffect.m_oEmitterPool.Get(0));
    // A copy, not a reference: the emitter's own handle is read again after each frame and
    // compared with this value.
    const qCVec3 handle = emitter->m_v3EndHandle;
    scene.Frame();
    EXPECT_EQ(emitter->m_v3EndHandle, handle);
    const qSBeam& beam = scene.Beam();
    EXPECT_EQ(beam.m_vPoints[beam.m_vPoints.GetCount() - 1].m_v3Position, qCVec3(4, 3, 0));
    scene.m_oEffect.SetPaused(false);
    scene.Frame();
    EXPECT_NE(emitter->m_v3EndHandle, handle);
}

TEST(BeamGraphic, RendersThroughTheActiveRenderersOfItsList)
{
    CBeamScene scene;
    scene.AddEmitter(scene.m_oSettings);
    // The inactive renderer sits in the middle, so the counts show that it is skipped and that the
    // one after it still draws.
    for (bool active : {true, false, true})
    {
        auto* renderer = MakeBeamSettings<CCountingBeamRendererSetting>();
        renderer->m_bActive = active;
        scene.m_oSettings.m_oRenderers.AddSettings(renderer);
    }
    CNullCollector collector;
    scene.m_oEffect.SetSettings(&scene.m_oSettings);
    scene.m_oEffect.m_oGraphic.Render(collector); // detached: no list
    scene.Play();
    scene.m_oEffect.m_oGraphic.Render(collector);
    std::vector<int> drawn;
    for (u32 i = 0; i < scene.m_oEffect.m_oRendererPool.GetCount(); ++i)
        drawn.push_back(static_cast<CCountingBeamRenderer*>(scene.m_oEffect.m_oRendererPool.Get(i))->m_iDrawn);
    EXPECT_EQ(drawn, (std::vector<int>{1, 0, 1}));
}

// The beam vertices carry positions, normals, texture coordinates and triangles (45); their
// colours travel in the same vertex record.
TEST(BeamGraphic, DrawingMarksTheBeamVertexFormat)
{
    CBeamScene scene;
    scene.AddEmitter(scene.m_oSettings);
    scene.Play();
    // The frame builds the beam's points; before it there would be nothing to fill the mesh buffer
    // with.
    scene.Frame();
    qC3dBillboardBeamRenderer renderer;
    qCMaterial material;
    CNullCollector collector;
    renderer._Render(collector, scene.m_oEffect.m_oGraphic, material);
    // 45 is 1 + 4 + 8 + 32: four bits for the four channels named above, and none of its own for
    // colour.
    EXPECT_EQ(renderer.m_pMeshBuffer->m_uChannelMask, 45u);
}

TEST(BeamEffectSetting, OlderFilesCarryThreeDroppedValues)
{
    EnsureMetaStarted();
    qC3dBeamEffectSetting written;
    written.m_uRandomSeed = 42;
    for (u32 minor : {0u, 1u})
    {
        for (u32 readAs : {0u, 1u})
        {
            // A new object for each pass, so a seed of 42 can only come from this read and not
            // from an earlier one.
            qC3dBeamEffectSetting read;
            const bool ok = ReadBackAtVersion(written, read, minor, readAs);
            // A 1.1 file read as 1.0 runs out of values.
            EXPECT_EQ(ok, readAs >= minor) << minor << " read as " << readAs;
            if (ok)
            {
                EXPECT_EQ(read.m_uRandomSeed, 42u);
            }
        }
    }
}

TEST(VisualEffectBeam, PlaysItsEmbeddedEffect)
{
    CBeamScene scene;
    // Declared before the wrapper and so destroyed after it. The second setting further down is
    // declared later and goes first, which is why the wrapper must drop its settings at the end.
    qCVisualEffectBeamSetting setting;
    scene.AddEmitter(setting.m_oEffectSetting);
    setting.m_oEffectSetting.m_oEffectors.AddSettings(MakeBeamSettings<qC3dBeamEffectorAlphaRampSetting>());
    qCVisualEffectBeam vfx;
    vfx.SetSettings(&setting);
    qC3dBeamEffect& effect = vfx.GetEffect();
    ASSERT_EQ(effect.m_oEmitterPool.GetCount(), 1u);
    ASSERT_EQ(effect.m_oEffectorPool.GetCount(), 1u);
    const qIRsRuntime* emitter = effect.m_oEmitterPool.Get(0);
    EXPECT_EQ(emitter->GetSettings(), setting.m_oEffectSetting.m_oEmitters.GetSettings(0));

    // A second setting of the same kinds re-binds the same runtimes.
    qCVisualEffectBeamSetting other;
    scene.AddEmitter(other.m_oEffectSetting);
    other.m_oEffectSetting.m_oEffectors.AddSettings(MakeBeamSettings<qC3dBeamEffectorAlphaRampSetting>());
    vfx.SetSettings(&other);
    EXPECT_EQ(effect.m_oEmitterPool.Get(0), emitter);
    EXPECT_EQ(emitter->GetSettings(), other.m_oEffectSetting.m_oEmitters.GetSettings(0));

    EXPECT_FALSE(vfx.IsAlive());
    vfx.Attach(scene.m_pNode);
    // Attaching alone already hangs the graphic under the root; the wrapper is not alive until
    // Start.
    EXPECT_EQ(effect.m_oGraphic.GetNode(), &scene.m_oGraph.GetRoot());
    vfx.SetTransform(At(qCVec3(0, 0, 5)));
    vfx.Start(qSTime{});
    EXPECT_TRUE(vfx.IsAlive());
    scene.Frame();
    const qSBeam& beam = effect.m_oGraphic.m_vSegments[0];
    EXPECT_EQ(beam.m_vPoints[beam.m_vPoints.GetCount() - 1].m_v3Position, qCVec3(0, 0, 5));

    CRefusingTraverser refusing;
    EXPECT_FALSE(vfx.Traverse(refusing));
    EXPECT_EQ(refusing.m_iVisits, 1);
    qCTypeRuntimeFilter filter(qC3dBeamEmitter::GetStaticMetaClass());
    // False here means the filter ended the traversal because it had found its type, unlike the
    // refusal above, which ends it at whatever comes first.
    EXPECT_FALSE(vfx.Traverse(filter));
    EXPECT_EQ(filter.m_pFound, emitter);

    vfx.Stop(true);
    EXPECT_FALSE(vfx.IsAlive());
    vfx.Detach();
    vfx.SetSettings(nullptr);
}

TEST(VisualEffectTrail, LocalTrailsHangUnderTheNodeItself)
{
    CBeamScene scene;
    qCVisualEffectTrailSetting setting;
    setting.m_oEffectSetting.m_eSimulationSpace = TrailSpace_Local;
    qCVisualEffectTrail vfx;
    vfx.SetSettings(&setting);
    vfx.Attach(scene.m_pNode);
    // Unlike beams, which go under the root, a trail simulated in local space has to follow its
    // node, so the graphic hangs directly below it.
    EXPECT_EQ(vfx.GetEffect().m_oGraphic.GetNode(), scene.m_pNode);
    EXPECT_FALSE(vfx.IsAlive());
    vfx.Start(qSTime{});
    EXPECT_TRUE(vfx.IsAlive());
    CRefusingTraverser refusing;
    EXPECT_FALSE(vfx.Traverse(refusing));
    EXPECT_EQ(refusing.m_iVisits, 1);
    vfx.Detach();
    vfx.SetSettings(nullptr);
}

TEST(VisualEffectTrail, DrawsAndBoundsThroughItsEmbeddedTrail)
{
    CBeamScene scene;
    qCVisualEffectTrailSetting setting;
    auto* first = static_cast<qC3dTrailEmitterPointSettings*>(
        qC3dTrailEmitterPointSettings::GetStaticMetaClass()->CreateInstance());
    first->m_v3Offset = qCVec3(1, 0, 0);
    first->m_fMinSegmentLength = 0.1f;
    setting.m_oEffectSetting.m_oEmitters.AddSettings(first);

    // The setting draws its trail description at the matrix given.
    CDebugDrawRecorder drawn;
    qSGoDebugDrawParams forced;
    forced.m_abRequests[1] = true;
    setting.DebugDraw(At(qCVec3(10, 0, 0)), drawn, forced);
    // The marker lies at the matrix's translation plus the emitter's offset: 10 + 1 = 11 along X.
    // The recorder is used again below, so Take must also leave it empty.
    EXPECT_EQ(drawn.Take(), (std::vector<SDebugDrawn>{{"marker", qCVec3(11, 0, 0), qCVec3(0.2f, 0, 0)}}));

    // One emitter: its answer, the matrix with an empty extent at its origin.
    const qCMatrix4 caller = At(qCVec3(1, 2, 3));
    // Starts from a wrong place and a large box on purpose: the result must replace both, not
    // merge with them.
    qCOBox3 bounds(At(qCVec3(9, 9, 9)), qCBox3(qCVec3(-5, -5, -5), qCVec3(5, 5, 5)));
    setting.ComputeBounds(caller, bounds);
    EXPECT_EQ(bounds.m_m4Transform.GetTranslation(), qCVec3(1, 2, 3));
    EXPECT_EQ(bounds.m_b3Box.m_v3Min, qCVec3(0, 0, 0));
    EXPECT_EQ(bounds.m_b3Box.m_v3Max, qCVec3(0, 0, 0));
    // Several: the union of the answers through their matrix, under the caller's matrix.
    setting.m_oEffectSetting.m_oEmitters.AddSettings(static_cast<qC3dTrailEmitterPointSettings*>(
        qC3dTrailEmitterPointSettings::GetStaticMetaClass()->CreateInstance()));
    // Reset so that nothing of the single-emitter answer can carry over into the union.
    bounds = qCOBox3();
    setting.ComputeBounds(caller, bounds);
    EXPECT_EQ(bounds.m_m4Transform.GetTranslation(), qCVec3(1, 2, 3));
    EXPECT_EQ(bounds.m_b3Box.m_v3Min, qCVec3(1, 2, 3));
    EXPECT_EQ(bounds.m_b3Box.m_v3Max, qCVec3(1, 2, 3));

    // The playing effect draws as the trail effect does: its active emitters' markers.
    qCVisualEffectTrail vfx;
    vfx.SetSettings(&setting);
    vfx.Attach(scene.m_pNode);
    vfx.Start(qSTime{});
    // Moves the node 1 unit per frame, well above the first emitter's least segment length of 0.1,
    // so the trail has segments to bound and draw.
    for (f32 x : {1.0f, 2.0f, 3.0f})
    {
        scene.m_pNode->SetTranslation(qCVec3(x, 0, 0));
        scene.Frame();
    }
    ASSERT_TRUE(vfx.GetEffect().m_oGraphic.GetLocalBox().IsValid());
    CDebugDrawRecorder direct;
    vfx.GetEffect().DebugDraw(direct, kTrailDebugDrawForced);
    // Without this, two empty recordings would compare equal below and the test would show
    // nothing.
    ASSERT_FALSE(direct.m_vDrawn.empty());
    vfx.DebugDraw(drawn, forced);
    EXPECT_EQ(drawn.Take(), direct.Take());
    vfx.Stop(true);
    vfx.Detach();
    vfx.SetSettings(nullptr);
}
