// qgeom draw <kind> [sizes] --obj <file>: draws one maths shape as its debug view does, through a
// renderer that hands every shape to the line list's wire builders, and writes the lines as
// Wavefront OBJ (vertices and "l" elements).
#include "GeomCommands.h"

#include "maths/Cone.h"
#include "maths/ExtentUnion.h"
#include "maths/ImRenderer.h"
#include "maths/Spline.h"
#include "meta/maths/HeightMap.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Segments around the circles the renderer is asked for.
constexpr u32 kCircleSegments = 16;

// Turns each draw call into line segments in m_oLines, two vertices per segment, which
// WriteLinesObj later writes out. Builders that take the draw parameters get them whole; where a
// builder takes only points and a colour, the override applies the transform itself.
class CWireRenderer : public qCImRenderer
{
public:
    qSImLineList m_oLines;

    void DrawBox(const qSImBoxDesc& box, const qSImDrawParams& p) override { m_oLines.AddWireBox(box, p); }
    void DrawSolidBox(const qSImBox& box, const qSImDrawParams& p) override { m_oLines.AddWireBox(box, p); }
    void DrawSphere(const qSImSphere& s, const qSImDrawParams& p) override { m_oLines.AddWireSphere(s, p); }
    void DrawCylinder(const qSImCylinder& c, const qSImDrawParams& p) override { m_oLines.AddWireCylinder(c, p); }
    void DrawCapsule(f32 radius, f32 height, const qSImDrawParams& p) override
    {
        // The builder wants the two ends, not a length: height 1 becomes 0.5 and -0.5.
        m_oLines.AddWireCapsule(qSImRoundShape(radius, height * 0.5f, -height * 0.5f), p);
    }
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& p) override
    {
        // Single lines are kept only when the parameters ask for wireframe; others are dropped.
        if (p.m_bWireframe)
            m_oLines.AddSegment(p.m_m4Transform.TransformPoint(a), p.m_m4Transform.TransformPoint(b), p.m_oColor);
    }
    void DrawPolyline(const qSImPointView& points, bool closed, const qSImDrawParams& p) override
    {
        if (points.m_uCount < 2)
            return;
        // Copied because the caller's points are read-only and closing the line means repeating
        // the first one: three points closed become four, giving three segments.
        std::vector<qCVec3> all(points.m_pPoints, points.m_pPoints + points.m_uCount);
        if (closed)
            all.push_back(all.front());
        // Points into the local copy, so it holds only until this call returns.
        const qSImPointView view{u32(all.size()), all.data()};
        if (p.m_m4Transform == qCMatrix4())
            m_oLines.AddPolyline(view, p.m_oColor);
        else
            m_oLines.AddTransformedPolyline(p.m_m4Transform, view, p.m_oColor);
    }
    void DrawCircleAxes(const qCVec3& c, f32 r, const qCVec3& a1, const qCVec3& a2, const qSImDrawParams& p) override
    {
        const qCMatrix4& m = p.m_m4Transform;
        // The centre is transformed as a point, the axes as directions, so a translation moves the
        // circle without bending its axes. The radius is passed on unscaled.
        m_oLines.AddCircle(m.TransformPoint(c), r, m.TransformDirection(a1), m.TransformDirection(a2), p.m_oColor,
                           kCircleSegments);
    }
    // The cone's wire form: the apex joined to four rim points (through the base centre unless
    // the apex spokes are asked for), then the rim.
    void DrawCone(const qCCone& k, const qSImDrawParams& p, bool apexSpokes) override
    {
        const qCVec3& a = k.m_v3Apex;
        const qCVec3& d = k.m_v3At;
        // Centre of the base. The axis d has to be of unit length: only then does the base lie
        // m_fHeight from the apex, and only then does w below come out as long as u.
        const qCVec3 b = a + d * k.m_fHeight;
        // The half angle is in radians: 0.5 with height 2 gives tan(0.5) * 2, about 1.09.
        const f32 radius = std::tan(k.m_fHalfAngle) * k.m_fHeight;
        // A cross product with a parallel vector is zero, so an axis along Y takes X as its
        // reference instead.
        const qCVec3 reference = qCVec3::IsParallel(d, qCVec3(0.0f, 1.0f, 0.0f)) ? qCVec3(1.0f, 0.0f, 0.0f)
                                                                                  : qCVec3(0.0f, 1.0f, 0.0f);
        qCVec3 u = d.Cross(reference);
        const f32 length = u.GetNorm();
        // Scales u to the rim radius. A zero axis would mean dividing by zero, so it gives a zero
        // vector and the cone collapses to a point at the rim.
        u = length > 0.0f ? u * (radius / length) : qCVec3();
        const qCVec3 w = d.Cross(u);
        const qCVec3 q = apexSpokes ? a : b;
        // One unbroken strip of eight segments. With q at the base centre it draws four spokes and
        // two lines across the base; with q at the apex it runs out and back along each spoke, so
        // each is drawn twice.
        const qCVec3 strip[9] = {a, b + u, q, b - u, a, b + w, q, b - w, a};
        DrawPolyline(qSImPointView{9, strip}, false, p);
        DrawCircle(b, radius, d, p);
    }
};

// The whole text must be a finite number of at most 1e6 in size, negatives included; out is left
// alone otherwise.
bool ParseNumber(const char* text, f32& out)
{
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // make a good number fail.
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v) || std::fabs(v) > 1e6)
        return false;
    out = f32(v);
    return true;
}

qSImDrawParams WhiteLines()
{
    qSImDrawParams p;
    p.m_oColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    return p;
}

void DrawExtent(CWireRenderer& r, const qCExtentUnion& e)
{
    e.Draw(r, qCMatrix4(), WhiteLines());
}

// One drawable kind. Its draw function indexes the sizes without checking, so m_vDefaults must
// hold a value for each index it reads.
struct SKind
{
    const char* m_pName;
    const char* m_pArgs;
    // Its length is also the greatest number of sizes the command line may give.
    std::vector<f32> m_vDefaults;
    void (*m_pfnDraw)(CWireRenderer& r, const std::vector<f32>& a);
};

// Drops the fraction and keeps the count within 1 to 256: 3.9 gives 3, -2 gives 1, 1000 gives 256.
// The limits are applied before the cast because converting a negative or too large float to
// unsigned is undefined.
u32 TileCount(f32 v)
{
    return v < 1.0f ? 1u : (v > 256.0f ? 256u : u32(v));
}

// GeomDraw searches this table by name and DrawUsage lists it, so a new kind needs only a row
// here. The functions are stored as plain pointers, so the lambdas cannot capture anything.
const SKind kKinds[] = {
    {"box", "halfX halfY halfZ", {1, 1, 1},
     [](CWireRenderer& r, const std::vector<f32>& a) { DrawExtent(r, qCExtentUnion(qCVec3(a[0], a[1], a[2]))); }},
    {"sphere", "radius", {1}, [](CWireRenderer& r, const std::vector<f32>& a) { DrawExtent(r, qCExtentUnion::MakeSphere(a[0])); }},
    {"cylinder", "radius halfHeight", {1, 1},
     [](CWireRenderer& r, const std::vector<f32>& a) { DrawExtent(r, qCExtentUnion::MakeCylinder(a[0], a[1])); }},
    {"cone", "halfAngle halfHeight", {0.5f, 1},
     [](CWireRenderer& r, const std::vector<f32>& a) {
         qCExtentUnion e;
         e.SetCone(a[0], a[1]);
         DrawExtent(r, e);
     }},
    {"capsule", "radius height", {0.5f, 1},
     [](CWireRenderer& r, const std::vector<f32>& a) { DrawExtent(r, qCExtentUnion::MakeCapsule(a[0], a[1])); }},
    {"spline", "p0x p0y p0z p1x p1y p1z p2x p2y p2z p3x p3y p3z", {0, 0, 0, 1, 1, 0, 2, -1, 0, 3, 0, 0},
     [](CWireRenderer& r, const std::vector<f32>& a) {
         qCBezierSpline spline;
         // Point i takes sizes 3i to 3i + 2; the last point reads 9 to 11, the end of the twelve
         // defaults.
         for (u32 i = 0; i < 4; ++i)
             spline.SetControlPoint(i, qCVec3(a[3 * i], a[3 * i + 1], a[3 * i + 2]));
         spline.Sample();
         spline.DrawCurve(r, qCVec3(), WhiteLines());
         spline.DrawHandles(r, qCVec3(), WhiteLines());
     }},
    {"heightmap", "tilesX tilesZ tileSize", {4, 4, 1},
     [](CWireRenderer& r, const std::vector<f32>& a) {
         qCHeightMap map(qCUInt2(1, 1));
         map.SetTileSize(qCVec2(a[2], a[2]));
         map.SetTilesCount(qCUInt2(TileCount(a[0]), TileCount(a[1])), 0.0f);
         // A gentle swell, so that the grid shows its heights.
         for (u32 i = 0; i < map.GetHeightsCount(); ++i)
         {
             // The height depends on the vertex's place in X and Z, so tile size and counts are
             // set beforehand. Sine and cosine stay within 1, so heights stay within 0.5 either
             // way.
             const qCVec3 p = map.GetVertexPosition(i);
             *map.GetHeightPtr(i) = std::sin(p.m_fX * 0.7f) * std::cos(p.m_fZ * 0.5f) * 0.5f;
         }
         map.Draw(r, WhiteLines());
     }},
};

// Returns the bad-usage exit code so that callers can return its result directly.
int DrawUsage()
{
    std::fprintf(stderr, "usage: qgeom draw <kind> [sizes] --obj <file>\nkinds:\n");
    for (const SKind& k : kKinds)
        std::fprintf(stderr, "  %s %s\n", k.m_pName, k.m_pArgs);
    return 2;
}

bool WriteLinesObj(const qSImLineList& lines, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
    {
        std::fprintf(stderr, "qgeom: cannot write '%s'\n", path);
        return false;
    }
    const u32 n = lines.m_vVertices.GetCount();
    std::fprintf(f, "# qgeom: %u lines\n", n / 2);
    // Nine significant digits are enough to read back exactly the same f32.
    for (const qSVertex& v : lines.m_vVertices)
        std::fprintf(f, "v %.9g %.9g %.9g\n", double(v.m_v3Position.m_fX), double(v.m_v3Position.m_fY),
                     double(v.m_v3Position.m_fZ));
    // OBJ counts vertices from 1, so the pair at 0 and 1 is written as "l 1 2" and the next as "l
    // 3 4". Testing i + 1 keeps a vertex without a partner out.
    for (u32 i = 0; i + 1 < n; i += 2)
        std::fprintf(f, "l %u %u\n", i + 1, i + 2);
    // The error flag must be read while the stream is open. fclose is checked as well, since the
    // last buffered data may fail only then; it stands first in the condition so that the file is
    // closed in either case.
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok)
    {
        std::fprintf(stderr, "qgeom: cannot write '%s'\n", path);
        return false;
    }
    return true;
}
} // namespace

int GeomDraw(int argc, char** argv)
{
    if (argc < 1)
        return DrawUsage();
    const SKind* kind = nullptr;
    for (const SKind& k : kKinds)
        if (std::strcmp(argv[0], k.m_pName) == 0)
            kind = &k;
    if (!kind)
    {
        std::fprintf(stderr, "qgeom: unknown kind '%s'\n", argv[0]);
        return DrawUsage();
    }
    // Starts from the defaults, and the given sizes replace them from the front: "box 2" draws
    // with 2, 1, 1.
    std::vector<f32> args = kind->m_vDefaults;
    const char* obj = nullptr;
    size_t given = 0;
    for (int i = 1; i < argc; ++i)
    {
        // "--obj" may stand anywhere among the sizes. As the last argument, with no file after it,
        // it falls through to the number branch and is refused there.
        if (std::strcmp(argv[i], "--obj") == 0 && i + 1 < argc)
            obj = argv[++i];
        else
        {
            f32 value = 0;
            if (given >= args.size() || !ParseNumber(argv[i], value))
            {
                std::fprintf(stderr, "qgeom: unexpected argument '%s' (sizes are numbers up to 1e6)\n", argv[i]);
                return DrawUsage();
            }
            args[given++] = value;
        }
    }
    if (!obj)
    {
        std::fprintf(stderr, "qgeom: give --obj <file>\n");
        return 2;
    }
    CWireRenderer renderer;
    kind->m_pfnDraw(renderer, args);
    std::printf("%s: %u lines\n", kind->m_pName, renderer.m_oLines.m_vVertices.GetCount() / 2);
    return WriteLinesObj(renderer.m_oLines, obj) ? 0 : 1;
}
