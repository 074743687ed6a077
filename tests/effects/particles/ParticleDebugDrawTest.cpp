/*
 * Checks the editor drawing of particle emitters and effectors by replacing the renderer with one
 * that writes each primitive into a list. The first test runs a table of emitter settings, each
 * drawn straight from the settings at a fixed transform. The second builds a whole effect on a
 * graph node and draws it detached, attached, and with its emitter and then its effectors switched
 * off. Both compare the recorded list with the expected one entry by entry, so the order of
 * drawing counts as much as the values.
 */
#include "effects/particles/ParticleEffect.h"
#include "effects/particles/ParticleEffectorConstraints.h"
#include "effects/particles/ParticleEffectorForces.h"
#include "effects/particles/VisualEffectParticle.h"
#include "game_objects/GameObject.h"
#include "maths/Cone.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// One drawn primitive: its kind, where it is in the world and its size (radius, head, height).
struct SDrawn
{
    // These strings are the recorder's own labels, and the expected lists must spell them the same
    // way, as in "truncated cone".
    std::string m_sKind;
    qCVec3 m_v3At;
    f32 m_fSize = 0.0f;
    qCVec3 m_v3To; // arrows: the tip; cones: the axis; spheres: the second size in x
};

// Turns each draw call into one SDrawn in call order. Shapes that come with a matrix are stored
// with their centre moved into the world, while arrows and cones are stored as passed, so their
// callers must already have applied the transform. The overrides of DrawArrow and DrawBox would
// hide the base class's other overloads, which the using lines keep visible.
class CShapeRecorder : public qCImRenderer
{
public:
    using qCImRenderer::DrawArrow;
    using qCImRenderer::DrawBox;

    // Icons: the size slot is 1 for the white emitter picture, 0 for anything else.
    void DrawIcon(const qCTStringRef<qChar>& path, const qCVec3& at, const qSImDrawParams& params) override
    {
        // Colour and path must both match for a size of 1, so a wrong picture or a tint shows up
        // as a size mismatch in ExpectDrawn.
        const bool white = params.m_oColor == qCColor(1.0f, 1.0f, 1.0f, 1.0f);
        Add("icon", at, path == "Editor\\Icon\\particle-16.png"_qs && white ? 1.0f : 0.0f);
    }
    void DrawMarker(const qCVec3& at, f32 size, f32, const qSImDrawParams&) override { Add("marker", at, size); }
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams& params) override
    {
        // Spheres: the second size of the record in the x of the last slot.
        Add("sphere", params.m_m4Transform.TransformPoint(sphere.m_v3Centre), sphere.m_fRadius,
            qCVec3(sphere.m_fRadiusSq, 0.0f, 0.0f));
    }
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32 head, const qSImDrawParams&) override
    {
        Add("arrow", from, head, to);
    }
    void DrawBox(const qCBox3& box, const qCMatrix4& m, const qSImDrawParams&) override
    {
        // Only the extent along x is kept as the size: a box from -1 to 1 gives 2. Its position is
        // the transformed centre, not a corner.
        Add("box", m.TransformPoint(box.GetCenter()), box.m_v3Max.m_fX - box.m_v3Min.m_fX);
    }
    void DrawCylinder(const qSImCylinder& c, const qSImDrawParams& params) override
    {
        // Bottom and top are stored as given, relative to the centre: a height of 4 is expected as
        // -2 and 2.
        Add("cylinder", params.m_m4Transform.TransformPoint(c.m_v3Centre), c.m_fRadius,
            qCVec3(c.m_fBottom, c.m_fTop, 0.0f));
    }
    void DrawHemisphere(const qCVec3& centre, f32 r, const qSImDrawParams& params) override
    {
        Add("hemisphere", params.m_m4Transform.TransformPoint(centre), r);
    }
    void DrawCone(const qCCone& cone, const qSImDrawParams&, bool) override
    {
        // The apex is taken without a transform and the axis goes into the last slot; the opening
        // angle is not recorded, so these tests do not check it.
        Add("cone", cone.m_v3Apex, cone.m_fHeight, cone.m_v3At);
    }
    void DrawTruncatedCone(const qCTruncatedCone& cone, const qSImDrawParams&) override
    {
        Add("truncated cone", cone.m_v3Apex, cone.m_fApexRadius, cone.m_v3At);
    }

    std::vector<SDrawn> m_vDrawn;

private:
    void Add(const char* kind, const qCVec3& at, f32 size, const qCVec3& to = qCVec3(0.0f, 0.0f, 0.0f))
    {
        m_vDrawn.push_back({kind, at, size, to});
    }
};

qCMatrix4 Translation(const qCVec3& t)
{
    qCMatrix4 m = qCMatrix4::Identity;
    m.SetTranslation(t);
    return m;
}

// Creates the object through its metaclass, as the cast needs T to be the class that T's own
// metaclass creates. The caller has to pass the result on to a settings group or dispose of it.
template <class T>
T* Make()
{
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}

void ExpectDrawn(const std::vector<SDrawn>& drawn, const std::vector<SDrawn>& expected)
{
    // A fatal failure here leaves this function before the loop, which would otherwise index past
    // the end of the shorter list. The caller carries on.
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].m_sKind, expected[i].m_sKind);
        EXPECT_EQ(drawn[i].m_v3At, expected[i].m_v3At);
        // Sizes are compared exactly, without a tolerance, so expected values must be written as
        // the same float the drawing code produces.
        EXPECT_EQ(drawn[i].m_fSize, expected[i].m_fSize);
        EXPECT_EQ(drawn[i].m_v3To, expected[i].m_v3To);
    }
}
} // namespace

// Each shape's editor drawing at a transform 10 along x: icon, outline, speed arrow.
TEST(ParticleEmitterDebugDraw, EveryShapeDrawsItsIconOutlineAndArrow)
{
    EnsureMetaStarted();
    const qCVec3 zero(0.0f, 0.0f, 0.0f);
    const qCVec3 t(10.0f, 0.0f, 0.0f);
    // The transform's origin raised by 1 along y. Cases with a local offset of (0, 1, 0), or a box
    // centred there, expect their shape at this point.
    const qCVec3 up(10.0f, 1.0f, 0.0f);
    struct SCase
    {
        const char* m_sName;
        // A factory rather than an object, so that settings are created when their case runs and
        // disposed of right after it.
        std::function<qI3dParticleEmitterSetting*()> m_fnMake;
        std::vector<SDrawn> m_vExpected;
    };
    // Builds a factory for the settings class that picks its shape by a type value. set is
    // captured by copy because the function it refers to is a temporary that is gone by the time
    // the loop calls the factory.
    const auto general = [](u32 shape, const std::function<void(qC3dParticleEmitterSettings&)>& set) {
        return [shape, set]() -> qI3dParticleEmitterSetting* {
            auto* s = Make<qC3dParticleEmitterSettings>();
            s->m_eShapeType = shape;
            // Zero speed means no arrow is expected, so just the cases that set a speed in their
            // own function list one.
            s->m_v3SpeedMean = qCVec3(0.0f, 0.0f, 0.0f);
            set(*s);
            return s;
        };
    };
    const SCase cases[] = {
        {"none", general(EmitterShape_None, [](auto&) {}), {}},
        {"point",
         general(EmitterShape_Point,
                 [](auto& s) {
                     s.m_v3LocalOffset = qCVec3(0.0f, 1.0f, 0.0f);
                     s.m_fRandomRadius = 0.5f;
                     // The arrow shows direction and not speed: a mean of 3 along y still gives a
                     // tip 1 above the start, from (10, 1, 0) to (10, 2, 0).
                     s.m_v3SpeedMean = qCVec3(0.0f, 3.0f, 0.0f);
                 }),
         {{"icon", up, 1.0f, zero}, {"sphere", up, 0.5f, qCVec3(0.25f, 0.0f, 0.0f)}, {"arrow", up, 0.3f, qCVec3(10.0f, 2.0f, 0.0f)}}},
        {"still point without radius", general(EmitterShape_Point, [](auto&) {}), {{"icon", t, 1.0f, zero}}},
        {"box",
         general(EmitterShape_Box,
                 [](auto& s) {
                     // The centre is (0, 1, 0), so icon, box and arrow are all expected at 10 + 0,
                     // 1, 0 although no local offset is set.
                     s.m_oBox = qCBox3(-1.0f, 0.0f, -1.0f, 1.0f, 2.0f, 1.0f);
                     s.m_v3SpeedMean = qCVec3(2.0f, 0.0f, 0.0f);
                 }),
         {{"icon", up, 1.0f, zero}, {"box", up, 2.0f, zero}, {"arrow", up, 0.3f, qCVec3(11.0f, 1.0f, 0.0f)}}},
        {"flat cone", general(EmitterShape_Cone, [](auto& s) { s.m_fHeight = 0.0f; s.m_fConeAngle = 30.0f; }), {}},
        {"cone",
         general(EmitterShape_Cone,
                 [](auto& s) {
                     s.m_fHeight = 2.0f;
                     s.m_fConeAngle = 30.0f;
                     s.m_fRadius = 0.0f;
                     // For a cone the offset moves the outline but not the icon: the icon stays at
                     // (10, 0, 0) while the apex is at (10, 1, 0).
                     s.m_v3LocalOffset = qCVec3(0.0f, 1.0f, 0.0f);
                 }),
         {{"icon", t, 1.0f, zero}, {"cone", up, 2.0f, qCVec3(0.0f, 0.0f, 1.0f)}}},
        {"cone from a disc",
         general(EmitterShape_Cone,
                 [](auto& s) {
                     s.m_fHeight = 2.0f;
                     s.m_fConeAngle = 30.0f;
                     // With the same height and angle as the case before, a radius of 0.25 instead
                     // of 0 changes the outline from a cone to a truncated one, whose apex radius
                     // is that 0.25.
                     s.m_fRadius = 0.25f;
                 }),
         {{"icon", t, 1.0f, zero}, {"truncated cone", t, 0.25f, qCVec3(0.0f, 0.0f, 1.0f)}}},
        {"cylinder",
         general(EmitterShape_Cylinder,
                 [](auto& s) {
                     s.m_fRadius = 1.0f;
                     s.m_fHeight = 4.0f;
                     s.m_v3LocalOffset = qCVec3(0.0f, 1.0f, 0.0f);
                 }),
         {{"icon", up, 1.0f, zero}, {"cylinder", up, 1.0f, qCVec3(-2.0f, 2.0f, 0.0f)}}},
        {"cylinder without height", general(EmitterShape_Cylinder, [](auto& s) { s.m_fRadius = 1.0f; s.m_fHeight = 0.0f; }),
         {{"icon", t, 1.0f, zero}}},
        {"hemisphere", general(EmitterShape_Hemisphere, [](auto& s) { s.m_fRadius = 2.0f; }),
         {{"icon", t, 1.0f, zero}, {"hemisphere", t, 2.0f, zero}}},
        {"sphere of radius 0", general(EmitterShape_Sphere, [](auto& s) { s.m_fRadius = 0.0f; }),
         {{"icon", t, 1.0f, zero}}},
        {"old point",
         []() -> qI3dParticleEmitterSetting* {
             auto* s = Make<qC3dParticleEmitterPointSettings>();
             s->m_v3LocalOffset = qCVec3(0.0f, 1.0f, 0.0f);
             // Without a radius there is no sphere, as with the general point, but the arrow is
             // still drawn because the speed is not zero.
             s->m_fRandomRadius = 0.0f;
             s->m_v3SpeedMean = qCVec3(0.0f, 0.0f, -1.0f);
             return s;
         },
         {{"icon", up, 1.0f, zero}, {"arrow", up, 0.3f, qCVec3(10.0f, 1.0f, -1.0f)}}},
        {"old sphere at the translation",
         []() -> qI3dParticleEmitterSetting* {
             auto* s = Make<qC3dParticleEmitterSphereSettings>();
             s->m_fRadius = 2.0f;
             return s;
         },
         {{"icon", t, 1.0f, zero}, {"sphere", t, 2.0f, qCVec3(4.0f, 0.0f, 0.0f)}}},
        {"old cylinder draws without height",
         []() -> qI3dParticleEmitterSetting* {
             auto* s = Make<qC3dParticleEmitterCylinderSettings>();
             s->m_fRadius = 1.0f;
             // Unlike the general cylinder, which is expected to leave just its icon at height 0,
             // this class still draws an outline, with bottom and top both 0.
             s->m_fHeight = 0.0f;
             return s;
         },
         {{"icon", t, 1.0f, zero}, {"cylinder", t, 1.0f, zero}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_sName);
        qI3dParticleEmitterSetting* settings = c.m_fnMake();
        CShapeRecorder recorder;
        settings->DebugDraw(Translation(t), recorder, 0);
        ExpectDrawn(recorder.m_vDrawn, c.m_vExpected);
        DisposeRsObject(settings);
    }
}

// The effect draws its enabled emitters, then its enabled effectors, at the node's world matrix, in
// local and world space, only while it hangs in the graph; the visual effect passes its drawing
// on. Of the effectors, the gravity point and the pinning point draw a sphere of 0.1 at their
// point (the target switch not looked at), the gravity axis an arrow along its axis and the stop
// plane one along its normal (head 0.3), the constraint zone its extent, the others nothing; the
// settings of effectors draw nothing.
TEST(ParticleEffectDebugDraw, EnabledEmittersAndEffectorsDrawUnderTheNodeWhileAttached)
{
    EnsureMetaStarted();
    qCSceneGraph graph;
    graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    qCBasic3dGraphNode node;
    graph.GetRoot().AddChild(&node);
    node.SetPosition(qCVec3(4.0f, 0.0f, 0.0f));
    // The graph is not executed in this test, so the world matrix is computed by hand after the
    // move; the expected drawings all start from x = 4.
    node._ComputeWorldMatrix();
    qCVisualEffectParticleSetting settings;
    auto* emitter = Make<qC3dParticleEmitterSettings>();
    emitter->m_eShapeType = EmitterShape_Sphere;
    emitter->m_fRadius = 1.0f;
    settings.m_oEffectSetting.m_oEmitters.AddSettings(emitter);
    settings.m_oEffectSetting.m_oRenderers.AddSettings(Make<qI3dBillboardParticleRendererSettings>());
    auto* point = Make<qC3dParticleEffectorGravityPointSettings>();
    point->m_v3PointPosition = qCVec3(0.0f, 2.0f, 0.0f);
    point->m_bUseTargetPosition = true;
    auto* axis = Make<qC3dParticleEffectorGravityAxisSettings>();
    axis->m_v3AxisPosition = qCVec3(1.0f, 0.0f, 0.0f);
    axis->m_v3Axis = qCVec3(0.0f, 0.0f, 2.0f);
    auto* pinned = Make<qC3dParticleEffectorForcePositionSettings>();
    pinned->m_v3PointPosition = qCVec3(0.0f, 0.0f, 3.0f);
    pinned->m_bUseTargetPosition = true;
    auto* plane = Make<qC3dParticleEffectorCollisionPlaneSettings>();
    plane->m_v3Position = qCVec3(0.0f, 1.0f, 0.0f);
    // The order of these calls is the order of the expected list: point, plane, axis, pinning
    // point, zone. The damping effector comes last and adds no entry, so six effectors give five
    // drawings.
    settings.m_oEffectSetting.m_oEffectors.AddSettings(point);
    settings.m_oEffectSetting.m_oEffectors.AddSettings(plane);
    settings.m_oEffectSetting.m_oEffectors.AddSettings(axis);
    settings.m_oEffectSetting.m_oEffectors.AddSettings(pinned);
    settings.m_oEffectSetting.m_oEffectors.AddSettings(Make<qC3dParticleEffectorConstraintZoneSettings>());
    settings.m_oEffectSetting.m_oEffectors.AddSettings(Make<qC3dParticleEffectorDampingSettings>());
    const qCVec3 at(4.0f, 0.0f, 0.0f);
    const std::vector<SDrawn> emitters = {{"icon", at, 1.0f, {}}, {"sphere", at, 1.0f, qCVec3(1.0f, 0.0f, 0.0f)}};
    // The two arrows differ in length: the gravity axis (0, 0, 2) is drawn at full length, from z
    // = 0 to z = 2, while the plane's default normal gives a tip 1 further along z.
    const std::vector<SDrawn> effectors = {{"sphere", qCVec3(4.0f, 2.0f, 0.0f), 0.1f, qCVec3(0.2f, 0.0f, 0.0f)},
                                           {"arrow", qCVec3(4.0f, 1.0f, 0.0f), 0.3f, qCVec3(4.0f, 1.0f, 1.0f)},
                                           {"arrow", qCVec3(5.0f, 0.0f, 0.0f), 0.3f, qCVec3(5.0f, 0.0f, 2.0f)},
                                           {"sphere", qCVec3(4.0f, 0.0f, 3.0f), 0.1f, qCVec3(0.2f, 0.0f, 0.0f)},
                                           {"sphere", qCVec3(4.0f, 0.0f, 0.0f), 1.0f, qCVec3(1.0f, 0.0f, 0.0f)}};
    std::vector<SDrawn> expected = emitters;
    expected.insert(expected.end(), effectors.begin(), effectors.end());

    const qSGoDebugDrawParams plain;
    for (u32 space : {u32(ParticleSpace_Local), u32(ParticleSpace_World)})
    {
        SCOPED_TRACE(space);
        // Set before the effect receives the settings. The node is moved but not turned, and the
        // same list is expected for both spaces.
        settings.m_oEffectSetting.m_eSimulationSpace = space;
        qCVisualEffectParticle effect;
        effect.SetSettings(&settings);
        CShapeRecorder detached;
        effect.DebugDraw(detached, plain);
        EXPECT_TRUE(detached.m_vDrawn.empty());

        effect.Attach(&node);
        CShapeRecorder attached;
        effect.DebugDraw(attached, plain);
        ExpectDrawn(attached.m_vDrawn, expected);

        // This switches off the emitter in the effect's pool, not its settings, so the effect
        // built in the next pass starts with it enabled again.
        effect.GetEffect().m_oEmitterPool.Get(0)->m_bEnabled = false;
        CShapeRecorder withoutEmitter;
        effect.DebugDraw(withoutEmitter, plain);
        ExpectDrawn(withoutEmitter.m_vDrawn, effectors);
        for (u32 i = 0; i < effect.GetEffect().m_oEffectorPool.GetCount(); ++i)
            effect.GetEffect().m_oEffectorPool.Get(i)->m_bEnabled = false;
        CShapeRecorder disabled;
        effect.DebugDraw(disabled, plain);
        EXPECT_TRUE(disabled.m_vDrawn.empty());
        effect.Detach();
        // Both passes share one settings object, so this effect lets go of it before the next pass
        // changes the simulation space.
        effect.SetSettings(nullptr);
    }

    // The settings' own drawing at a transform: the emitters alone.
    CShapeRecorder fromSettings;
    // No node or effect is involved here, so the matrix places the drawing. The emitters still
    // appear because the loop disabled pool entries and left the settings as they were.
    settings.DebugDraw(Translation(at), fromSettings, plain);
    ExpectDrawn(fromSettings.m_vDrawn, emitters);
    // node is a local declared after graph and is destroyed first, so it has to leave the root
    // before the test ends.
    node.RemoveFromParent();
}

