// qgeom shape <kind> [args] [--obj <file>] [--mesh <file> [--forms <t> <v>]]: builds one solid
// shape and writes it as Wavefront OBJ and/or as a stored mesh. Missing arguments take defaults.
#include "GeomCommands.h"

#include "maths/Cone.h"
#include "partitioning/TriangleMesh.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// One row of the shape table. GeomShape finds it by name, copies the defaults, overwrites them
// from the left with the numbers given and passes the result to the builder.
struct SShape
{
    const char* m_pName;
    const char* m_pArgs;
    // Its size is also the largest number of positional arguments accepted. The builders index the
    // vector without checks, so it must hold every element they read, in the order m_pArgs names
    // them.
    std::vector<f32> m_vDefaults;
    void (*m_pfnBuild)(qSTriangleMesh& mesh, const std::vector<f32>& a);
};

// Converting a float outside the range of u32 is undefined, so both ends are clamped first.
// 4294967040 is the largest float below 2^32. -3 gives 0 and 16.9 gives 16.
u32 Count(f32 v)
{
    return v <= 0.0f ? 0u : (v >= 4294967040.0f ? 0xFFFFFF00u : u32(v));
}

const qCColor kWhite(1, 1, 1, 1);

const SShape kShapes[] = {
    {"box", "minX minY minZ maxX maxY maxZ", {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f},
     [](qSTriangleMesh& m, const std::vector<f32>& a) { m.SetBox(qCVec3(a[0], a[1], a[2]), qCVec3(a[3], a[4], a[5])); }},
    {"unitbox", "", {}, [](qSTriangleMesh& m, const std::vector<f32>&) { m.SetUnitBox(); }},
    {"sphere", "radius segments rings", {1, 16, 12},
     [](qSTriangleMesh& m, const std::vector<f32>& a) { m.AddSphere(a[0], Count(a[1]), Count(a[2])); }},
    {"icosahedron", "radius", {1}, [](qSTriangleMesh& m, const std::vector<f32>& a) { m.SetIcosahedron(a[0]); }},
    {"cylinder", "radius top bottom segments", {1, 1, -1, 16},
     [](qSTriangleMesh& m, const std::vector<f32>& a) {
         m.AddCylinder(qCCylinder(qCVec3(), a[0], a[1], a[2]), qCMatrix4(), kWhite, Count(a[3]));
     }},
    {"tube", "radius halfHeight segments", {1, 1, 16},
     [](qSTriangleMesh& m, const std::vector<f32>& a) { m.AddTube(a[0], a[1], Count(a[2]), kWhite); }},
    {"cone", "radius height", {1, 0.5f}, [](qSTriangleMesh& m, const std::vector<f32>& a) { m.AddCone(a[0], a[1]); }},
    {"disc", "radius segments", {1, 16},
     [](qSTriangleMesh& m, const std::vector<f32>& a) {
         // Both axes have the length of the radius and lie along X and Z, so the disc is flat in
         // the XZ plane.
         m.AddDisc(qCVec3(), qCVec3(a[0], 0, 0), qCVec3(0, 0, a[0]), Count(a[1]));
     }},
    {"discfacing", "normalX normalY normalZ segments", {0, 1, 0, 16},
     [](qSTriangleMesh& m, const std::vector<f32>& a) { m.AddDiscFacing(qCVec3(), qCVec3(a[0], a[1], a[2]), Count(a[3])); }},
};

// Returns the exit code for bad usage, so that callers can return the call itself.
int ShapeUsage()
{
    std::fprintf(stderr, "usage: qgeom shape <kind> [args] [--obj <file>] [--mesh <file> [--forms <t> <v>]]\nkinds:\n");
    for (const SShape& s : kShapes)
        std::fprintf(stderr, "  %s %s\n", s.m_pName, s.m_pArgs);
    return 2;
}

// Accepts a text only when all of it is a number: "1.5x" and "" fail, and out then keeps its
// value.
bool ParseShapeNumber(const char* text, f32& out)
{
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old value would spoil the
    // test. "1e999" is refused this way.
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0)
        return false;
    out = f32(v);
    return true;
}
} // namespace

int GeomShape(int argc, char** argv)
{
    if (argc < 1)
        return ShapeUsage();
    const SShape* shape = nullptr;
    for (const SShape& s : kShapes)
        if (std::strcmp(argv[0], s.m_pName) == 0)
            shape = &s;
    if (!shape)
    {
        std::fprintf(stderr, "qgeom: unknown shape '%s'\n", argv[0]);
        return ShapeUsage();
    }
    // "sphere 2" turns 1, 16, 12 into 2, 16, 12.
    std::vector<f32> args = shape->m_vDefaults;
    const char* obj = nullptr;
    const char* meshPath = nullptr;
    u32 forms[2] = {0, 0};
    size_t given = 0;
    for (int i = 1; i < argc; ++i)
    {
        // Options may stand anywhere after the kind. One without its value fails the i + 1 test,
        // drops to the last branch and is reported as unexpected, since it is no number either.
        if (std::strcmp(argv[i], "--obj") == 0 && i + 1 < argc)
            obj = argv[++i];
        else if (std::strcmp(argv[i], "--mesh") == 0 && i + 1 < argc)
            meshPath = argv[++i];
        else if (std::strcmp(argv[i], "--forms") == 0 && i + 2 < argc)
        {
            f32 t = 0, v = 0;
            if (!ParseShapeNumber(argv[i + 1], t) || !ParseShapeNumber(argv[i + 2],
                                                                       v) || t < 0 || t > 2 || v < 0 || v > 2)
            {
                std::fprintf(stderr, "qgeom: storage forms are 0, 1 or 2\n");
                return 2;
            }
            forms[0] = u32(t);
            forms[1] = u32(v);
            // Skips the two values; the loop itself steps over the option.
            i += 2;
        }
        else
        {
            f32 value = 0;
            // The count is tested first, so args[given] below always exists. Negative numbers pass
            // as values because options are matched by their whole text.
            if (given >= args.size() || !ParseShapeNumber(argv[i], value))
            {
                std::fprintf(stderr, "qgeom: unexpected argument '%s'\n", argv[i]);
                return ShapeUsage();
            }
            args[given++] = value;
        }
    }
    // Checked before building, so no shape is made without somewhere to write it.
    if (!obj && !meshPath)
    {
        std::fprintf(stderr, "qgeom: give --obj <file> or --mesh <file>\n");
        return 2;
    }
    qSTriangleMesh mesh;
    shape->m_pfnBuild(mesh, args);
    std::printf("%s: %u vertices, %u triangles\n", shape->m_pName, mesh.GetNbVertices(), mesh.GetNbTriangles());
    if (obj && !GeomWriteObj(mesh, obj))
        return 1;
    if (meshPath)
    {
        // The forms matter only to the stored mesh, so they are set after the OBJ file is out.
        mesh.SetTriangleStorageForm(u8(forms[0]));
        mesh.SetVertexStorageForm(u8(forms[1]));
        if (!GeomSaveMesh(mesh, meshPath))
            return 1;
    }
    return 0;
}
