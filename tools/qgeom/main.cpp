// qgeom: the geometry tool.
//
//     qgeom shape <kind> [args] [--obj <file>] [--mesh <file> [--forms <t> <v>]]
//     qgeom roundtrip <file>
//     qgeom triangulate|hull|simplify ...   (GeomAlgorithms.cpp)
//     qgeom draw <kind> [sizes] --obj <file>   (GeomDraw.cpp)
//     qgeom samples <root>; qgeom info|quantstats <root> <archive\file>...   (GeomSamples.cpp)
//     qgeom animpose|animplay|animsamples ...   (GeomAnim.cpp)
//     qgeom bake <page .png> [--lumel <size>]; qgeom pixels <.png> [x y]...   (GeomBake.cpp)
//
// Further commands add one line to the table below and a source file of their own.
#include "GeomCommands.h"

#include <cstdio>
#include <cstring>

namespace
{
const qSGeomCommand kCommands[] = {
    {"shape", "<kind> [args] [--obj <file>] [--mesh <file> [--forms <triangles> <vertices>]]", &GeomShape},
    {"roundtrip", "<file>", &GeomRoundTrip},
    {"triangulate", "<rings file> [--obj <file>]", &RunTriangulate},
    {"hull", "<points file> [--double] [--obj <file>]", &RunHull},
    {"simplify", "<mesh: .obj, .ob or .ot> <ratio of triangles> [--obj <file>]", &RunSimplify},
    {"normals", "<mesh: .obj, .ob or .ot> <output .obj>", &RunNormals},
    {"weld", "<mesh: .obj, .ob or .ot> <output .obj>", &RunWeld},
    {"draw", "<box|sphere|cylinder|cone|capsule|spline|heightmap> [sizes] --obj <file>", &GeomDraw},
    {"samples", "<resource root>", &GeomSamples},
    {"info", "<resource root> <archive\\file>...", &GeomInfo},
    {"quantstats", "<resource root> [<archive\\file>...]", &GeomQuantStats},
    {"bake", "<page .png> [--lumel <size>]", &GeomBake},
    {"pixels", "<.png> [<x> <y>]...", &GeomPixels},
    {"animpose", "<skeleton> <animation> <time>", &GeomAnimPose},
    {"animplay", "<skeleton> <first animation> <second animation> <blend time>", &GeomAnimPlay},
    {"animsamples", "<resource root>", &GeomAnimSamples},
};

int Usage()
{
    std::fprintf(stderr, "usage:\n");
    for (const qSGeomCommand& c : kCommands)
        std::fprintf(stderr, "  qgeom %s %s\n", c.m_pName, c.m_pUsage);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    for (const qSGeomCommand& c : kCommands)
        if (std::strcmp(argv[1], c.m_pName) == 0)
        {
            GeomStartMeta();
            return c.m_pfnRun(argc - 2, argv + 2);
        }
    std::fprintf(stderr, "qgeom: unknown command '%s'\n", argv[1]);
    return Usage();
}
