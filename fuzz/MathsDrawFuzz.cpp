// Debug drawing of the maths shapes: extents of every kind (and kinds outside the enumeration),
// spheres, splines, height maps and polyline elements, with any sizes, points and matrices (NaN,
// infinities and overflowing products included). Extents and splines draw into a renderer that
// checks every record it is handed holds numbers only; spheres, height maps and polyline elements
// hand on whatever values they hold, so they draw into the base renderer and only must not crash.
// The base renderer's own forms (oriented box, circle) run too.
#include "FuzzSupport.h"

#include "maths/Cone.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ExtentUnion.h"
#include "maths/ImRenderer.h"
#include "maths/Line.h"
#include "maths/OBox.h"
#include "maths/PhaseOscillator.h"
#include "maths/Sphere.h"
#include "maths/Spline.h"
#include "meta/MetaClass.h"
#include "meta/Subject.h"
#include "meta/maths/HeightMap.h"
#include "meta/maths/LineAccess.h"
#include "meta/maths/MathsReflection.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{
// Small values on a grid from one byte, or any float.
f32 Value(qCFuzzInput& in)
{
    const u8 b = in.Byte();
    if (b < 0xC0)
        return f32(b % 16) * 0.5f - 2.0f;
    const u32 bits = in.U32();
    f32 f;
    std::memcpy(&f, &bits, 4);
    return f;
}

qCVec3 Vec(qCFuzzInput& in)
{
    const f32 x = Value(in), y = Value(in);
    return {x, y, Value(in)};
}

qCMatrix4 Matrix(qCFuzzInput& in)
{
    qCMatrix4 m;
    const u8 rows = in.Byte(); // one bit per row replaced
    for (u32 r = 0; r < 4; ++r)
        if (rows & (1u << r))
            m.SetRow(r, Vec(in));
    return m;
}

void Check(const qCVec3& v)
{
    Q_FUZZ_CHECK(v.IsFinite());
}

void Check(f32 v)
{
    Q_FUZZ_CHECK(std::isfinite(v));
}

void Check(const qSImDrawParams& p)
{
    Q_FUZZ_CHECK(p.m_m4Transform.IsFinite());
}

// Counts the shapes and checks their records.
class CCheckingRenderer : public qCImRenderer
{
public:
    u32 m_uShapes = 0;

    void DrawBox(const qSImBoxDesc& b, const qSImDrawParams& p) override { Note({b.m_v3Min, b.m_v3Max}, {b.m_fSize}, p); }
    void DrawSolidBox(const qSImBox& b, const qSImDrawParams& p) override
    {
        Note({b.m_v3Min, b.m_v3Max}, {b.m_fSize}, p);
    }
    void DrawSphere(const qSImSphere& s, const qSImDrawParams& p) override
    {
        Note({s.m_v3Centre}, {s.m_fRadius, s.m_fRadiusSq}, p);
    }
    void DrawCylinder(const qSImCylinder& c, const qSImDrawParams& p) override
    {
        Note({c.m_v3Centre}, {c.m_fRadius, c.m_fTop, c.m_fBottom}, p);
    }
    void DrawCapsule(f32 radius, f32 height, const qSImDrawParams& p) override { Note({}, {radius, height}, p); }
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& p) override { Note({a, b}, {p.m_fSize}, p); }
    void DrawPolyline(const qSImPointView& v, bool, const qSImDrawParams& p) override
    {
        Q_FUZZ_CHECK(v.m_uCount >= 2);
        for (u32 i = 0; i < v.m_uCount; ++i)
            Check(v.m_pPoints[i]);
        Note({}, {}, p);
    }
    void DrawCircleAxes(const qCVec3& c, f32 r, const qCVec3& a1, const qCVec3& a2, const qSImDrawParams& p) override
    {
        Note({c, a1, a2}, {r}, p);
    }
    void DrawCone(const qCCone& k, const qSImDrawParams& p, bool) override
    {
        Note({k.m_v3Apex, k.m_v3At}, {k.m_fHeight, k.m_fHalfAngle}, p);
    }

private:
    void Note(std::initializer_list<qCVec3> points, std::initializer_list<f32> values, const qSImDrawParams& p)
    {
        for (const qCVec3& v : points)
            Check(v);
        for (f32 v : values)
            Check(v);
        Check(p);
        ++m_uShapes;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCFuzzInput in(data, size);
    CCheckingRenderer r;
    qSImDrawParams params;
    params.m_m4Transform = Matrix(in);
    const qCMatrix4 m = Matrix(in);

    // An extent of any kind with all its sizes from the input.
    qCExtentUnion e(Vec(in));
    e.m_fSphereRadius = Value(in);
    e.SetCylinder(Value(in), Value(in));
    e.SetCone(Value(in), Value(in));
    e.SetCapsule(Value(in), Value(in));
    e.m_uKind = in.Byte() % 7;
    e.Draw(r, m, params);
    e.DrawOutline(r, m, params);
    e.DrawShape(r, m, params, (in.Byte() & 1) != 0);
    qCImRenderer any;
    qCSphere(Vec(in), Value(in)).Draw(m, any, params);
    r.DrawOBox(qCOBox3(m, qCBox3(Vec(in), Vec(in))), params);

    // A spline sampled uniformly or adaptively.
    qCBezierSpline spline;
    for (u32 i = 0; i < 4; ++i)
        spline.SetControlPoint(i, Vec(in));
    spline.m_uSampleCount = in.Byte() % 64;
    // Adaptive sampling splits down to unit chords: only splines a few units long, so that one
    // input stays quick.
    bool small = true;
    for (const qCVec3& p : spline.m_v3ControlPoints)
        small = small && std::fabs(p.m_fX) <= 8.0f && std::fabs(p.m_fY) <= 8.0f && std::fabs(p.m_fZ) <= 8.0f;
    if ((in.Byte() & 1) && small)
        spline.Build();
    else
        spline.Sample();
    const qCVec3 offset = Vec(in);
    spline.DrawCurve(r, offset, params);
    spline.DrawHandles(r, offset, params);

    // A small height map, its grid and one vertex.
    const u8 tiles = in.Byte();
    qCHeightMap map(qCUInt2(tiles % 6, (tiles >> 4) % 6));
    map.m_v3Corner = Vec(in);
    map.m_v2TileSize = qCVec2(Value(in), Value(in));
    for (u32 i = 0; i < map.GetHeightsCount(); ++i)
        *map.GetHeightPtr(i) = Value(in);
    qSDraw3dState state;
    state.m_oParams = params;
    const u8 marks = in.Byte();
    state.m_uSelected = marks & 1;
    state.m_uHighlighted = (marks >> 1) & 1;
    map.Draw(any, params);
    map.DrawVertex(any, in.Byte(), state);

    // A polyline's elements, with the "3d Lines" flag as the input says.
    qCLine3d line;
    const u32 points = in.Byte() % 8;
    for (u32 i = 0; i < points; ++i)
        line.AddPoint(Vec(in));
    line.m_bClosed = (marks & 4) != 0;
    line.SetShown((marks & 8) == 0);
    if (qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance())
    {
        flags->RegisterFlag(qDebugDrawFlagId::Lines3d, "3d Lines"_qs, ""_qs);
        flags->SetFlagActive(qDebugDrawFlagId::Lines3d, (marks & 16) != 0);
    }
    UpdatePulsedColors(Value(in));
    qCVariant value;
    value.SetReference(&line, GetMetaType<qCLine3d>());
    const u32 index = in.Byte() % 10;
    qCLine3dPointAccess::Draw(qCSubject(value, nullptr, index), any, state);
    qCLine3dSegmentAccess::Draw(qCSubject(value, nullptr, index), any, state);
    qCLine3dAccess::Draw(qCSubject(value, nullptr, 0), any, state);
    return 0;
}
