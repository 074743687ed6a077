// qgeom normals and qgeom weld: a mesh in, smooth normals or welded vertices, an OBJ file out.
#include "GeomCommands.h"

#include "partitioning/TriangleMesh.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// Reads the mesh named by the first argument (the second is the output path): 0 when read, 2 on
// bad usage, 1 when the mesh cannot be read.
int LoadForCommand(const char* command, int argc, char** argv, qSTriangleMesh& mesh)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qgeom %s <mesh: .obj, .ob or .ot> <output .obj>\n", command);
        return 2;
    }
    GeomStartMeta();
    const char* input = argv[0];
    const size_t length = std::strlen(input);
    const bool obj = length >= 4 && strcasecmp(input + length - 4, ".obj") == 0;
    if (!(obj ? GeomReadObj(input, mesh) : GeomLoadMesh(mesh, input)))
        return 1;
    return 0;
}
} // namespace

int RunNormals(int argc, char** argv)
{
    qSTriangleMesh mesh;
    if (const int code = LoadForCommand("normals", argc, argv, mesh))
        return code;
    mesh.ComputeNormals();
    return GeomWriteObj(mesh, argv[1]) ? 0 : 1;
}

int RunWeld(int argc, char** argv)
{
    qSTriangleMesh mesh;
    if (const int code = LoadForCommand("weld", argc, argv, mesh))
        return code;
    const u32 removed = mesh.WeldVertices();
    std::printf("welded: %u vertices removed, %u left\n", removed, mesh.GetNbVertices());
    return GeomWriteObj(mesh, argv[1]) ? 0 : 1;
}
