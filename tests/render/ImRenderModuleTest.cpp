/*
 * Checks the immediate-mode render module by looking at what it hands to a renderer. A recorder
 * keeps the spheres, parameters and line lists it receives; where vertices and their colours
 * matter, a qIRenderImRenderer is used and its first shared batch is read. Timed spheres age
 * through Update and are shown by DrawTimedSpheres, while the shapes are static functions that
 * need no module object.
 */
#include "render/ImRenderModule.h"
#include "render/ImRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Records the spheres and line lists it is handed.
class CImModuleRecorder : public qCImRenderer
{
public:
    void DrawSphere(const qSImSphere& s, const qSImDrawParams& p) override
    {
        // Sphere and parameters are stored together, so the same index in both vectors belongs to
        // one call.
        m_vSpheres.push_back(s);
        m_vParams.push_back(p);
    }
    void DrawLines(const qSImPointView& points, f32, const void*, const qSImDrawParams&) override
    {
        // Copies the points, since the view only refers to the caller's array, and replaces the
        // list of an earlier call.
        m_vLines.assign(points.m_pPoints, points.m_pPoints + points.m_uCount);
    }
    std::vector<qSImSphere> m_vSpheres;
    std::vector<qSImDrawParams> m_vParams;
    std::vector<qCVec3> m_vLines;
};

// The callback is a plain function without context, so its count is global and the test resets it
// before use.
u32 gImModuleCalls = 0;
void CountImModuleCall(qCImRenderer&)
{
    ++gImModuleCalls;
}
} // namespace

TEST(ImRenderModule, TimedSpheresLiveTheirDurationAndInterpolate)
{
    qCImRenderModule module;
    EXPECT_EQ(qCImRenderModule::GetInstance(), &module);
    module.AddTimedSphere(qCVec3(0, 0, 0), qCVec3(2, 0, 0), 1.0f, 3.0f, 1.0f, qCColor(1, 0, 0, 1));
    module.AddTimedSphere(qCVec3(), qCVec3(), 1.0f, 1.0f, 0.0f);
    module.Update(0.4f);
    ASSERT_EQ(module.GetTimedSpheres().GetCount(), 1u) << "a zero duration goes at the first update";
    module.Update(0.4f);
    ASSERT_EQ(module.GetTimedSpheres().GetCount(), 1u) << "elapsed 0.8";
    module.Update(0.4f);
    EXPECT_EQ(module.GetTimedSpheres().GetCount(), 0u) << "elapsed 1.2";

    module.AddTimedSphere(qCVec3(0, 0, 0), qCVec3(2, 0, 0), 1.0f, 3.0f, 1.0f, qCColor(1, 0, 0, 1));
    module.Update(0.5f);
    CImModuleRecorder recorder;
    module.DrawTimedSpheres(recorder);
    ASSERT_EQ(recorder.m_vSpheres.size(), 1u);
    // Halfway through the one-second duration the centre has gone from 0 to 1 of 2 and the radius
    // from 1 to 2 of 3; the squared radius must follow as 4.
    EXPECT_EQ(recorder.m_vSpheres[0].m_v3Centre, qCVec3(1, 0, 0));
    EXPECT_EQ(recorder.m_vSpheres[0].m_fRadius, 2.0f);
    EXPECT_EQ(recorder.m_vSpheres[0].m_fRadiusSq, 4.0f);
    EXPECT_EQ(recorder.m_vSpheres[0].m_uSegments, 16u);
    EXPECT_EQ(recorder.m_vParams[0].m_oColor.m_fG, 0.0f);
    EXPECT_TRUE(recorder.m_vParams[0].m_bWireframe);

    // A record without a positive duration shows its end state, never a division by zero.
    qCImRenderModule zero;
    zero.AddTimedSphere(qCVec3(0, 0, 0), qCVec3(4, 0, 0), 1.0f, 2.0f, 0.0f);
    CImModuleRecorder atEnd;
    // Drawn without an Update in between, because the first update would remove a sphere of zero
    // duration.
    zero.DrawTimedSpheres(atEnd);
    ASSERT_EQ(atEnd.m_vSpheres.size(), 1u);
    EXPECT_EQ(atEnd.m_vSpheres[0].m_v3Centre, qCVec3(4, 0, 0));
    EXPECT_EQ(atEnd.m_vSpheres[0].m_fRadius, 2.0f);
}

TEST(ImRenderModule, CallbacksFontsAndConvenienceShapes)
{
    qCImRenderModule module;
    CImModuleRecorder recorder;
    module.AddDrawCallback(&CountImModuleCall);
    module.AddDrawCallback(&CountImModuleCall);
    gImModuleCalls = 0;
    module.CallDrawCallbacks(recorder);
    EXPECT_EQ(gImModuleCalls, 2u);
    // Registering the same function twice makes two entries, and one removal takes away just one
    // of them.
    module.RemoveDrawCallback(&CountImModuleCall);
    EXPECT_EQ(module.GetDrawCallbackCount(), 1u);

    auto* font = reinterpret_cast<qCFont*>(&module);
    EXPECT_EQ(qCImRenderModule::PickFont(nullptr), nullptr) << "no default before the 3D module starts";
    EXPECT_EQ(qCImRenderModule::PickFont(font), font);

    // The icosahedron: 30 edges of the unit solid, all of the same length, none repeated.
    qCImRenderModule::DrawIcosahedronWire(recorder, qSImDrawParams());
    // Each edge is a pair of points: 30 * 2 = 60.
    ASSERT_EQ(recorder.m_vLines.size(), 60u);
    for (u32 i = 0; i < 60; i += 2)
    {
        EXPECT_NEAR(recorder.m_vLines[i].GetNorm(), 1.0f, 1e-5f);
        EXPECT_NEAR(recorder.m_vLines[i].GetDistance(recorder.m_vLines[i + 1]), 1.0514622f, 1e-4f);
        for (u32 j = 0; j < i; j += 2)
            EXPECT_FALSE(recorder.m_vLines[i] == recorder.m_vLines[j] && recorder.m_vLines[i + 1] == recorder.m_vLines[j + 1]);
    }
    recorder.m_vLines.clear();
    qSImDrawParams filled;
    filled.m_bWireframe = 0;
    qCImRenderModule::DrawIcosahedronWire(recorder, filled);
    EXPECT_TRUE(recorder.m_vLines.empty());

    // A triangle outline whose direction runs along the plane normal takes the x axis as its side.
    qIRenderImRenderer batches;
    qCImRenderModule::DrawTriangleOutline(batches, qCVec3(0, 0, 0), qCVec3(0, 0, 1), qCVec3(0, 0, 1), 2.0f, 4.0f,
                                          qSImDrawParams());
    const qCTVector<qSVertex>& v = batches.GetSharedBatches()[0]->m_oLines.m_vVertices;
    ASSERT_EQ(v.GetCount(), 6u);
    // With width 2 and length 4 centred on the origin, the base corners lie at x = 1 and x = -1 on
    // z = -2 and the tip at z = 2.
    EXPECT_EQ(v[0].m_v3Position, qCVec3(1, 0, -2));
    EXPECT_EQ(v[1].m_v3Position, qCVec3(0, 0, 2));
    EXPECT_EQ(v[3].m_v3Position, qCVec3(-1, 0, -2));

    // The gauge: filled up to value / maximum; a maximum that is not positive reads empty.
    struct SGauge
    {
        f32 m_fValue, m_fMaximum, m_fSplitX;
    };
    // The line is 4 long and centred, from x = -2 to 2, so the split is at -2 + 4 * value /
    // maximum: 1 of 4 gives -1, 4 of 4 gives 2.
    for (const SGauge& g : {SGauge{1, 4, -1}, SGauge{4, 4, 2}, SGauge{3, 0, -2}})
    {
        qIRenderImRenderer gauge;
        qCImRenderModule::DrawGaugeLine(gauge, g.m_fValue, g.m_fMaximum, 4.0f, qCVec3(0, 0, 0), qCVec3(1, 0, 0),
                                        qCColor(1, 0, 0, 1), qCColor(0, 1, 0, 1));
        const qCTVector<qSVertex>& lines = gauge.GetSharedBatches()[0]->m_oLines.m_vVertices;
        // Both parts are written even when one has no length. The filled part comes first, in the
        // second colour passed.
        ASSERT_EQ(lines.GetCount(), 4u);
        EXPECT_EQ(lines[1].m_v3Position, qCVec3(g.m_fSplitX, 0, 0)) << g.m_fValue << " of " << g.m_fMaximum;
        EXPECT_EQ(lines[1].m_cColor.m_fG, 1.0f);
        EXPECT_EQ(lines[3].m_cColor.m_fR, 1.0f);
    }
}
