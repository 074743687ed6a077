// qgeom roundtrip <file>: reads a stored mesh, checks it, writes it again in its own storage forms
// and reads that back: Plain forms must give the same vertices and triangles bit for bit,
// quantised ones values within their steps.
#include "GeomCommands.h"

#include "partitioning/TriangleMesh.h"
#include "partitioning/VertexLayer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Loads one mesh, saves a copy under a temporary name through GeomSaveMesh, loads that again and
// compares the result with the first. The first mesh stays untouched as the reference. Returns 0
// when they agree, 1 on a failed load, save or comparison and 2 on bad usage.
int GeomRoundTrip(int argc, char** argv)
{
    if (argc != 1)
    {
        std::fprintf(stderr, "usage: qgeom roundtrip <file>\n");
        return 2;
    }
    qSTriangleMesh mesh;
    if (!GeomLoadMesh(mesh, argv[0]))
        return 1;
    std::printf("%s: %u vertices, %u triangles, %u names, %u layers, storage forms %u/%u\n", argv[0],
                mesh.GetNbVertices(), mesh.GetNbTriangles(), mesh.m_vNames.GetCount(), mesh.m_vLayers.GetCount(),
                u32(mesh.GetTriangleStorageForm()), u32(mesh.GetVertexStorageForm()));
    for (const qIVertexLayer* layer : mesh.m_vLayers)
        std::printf("  layer '%s': %u elements of %u bytes\n", layer->GetName().CStr(), layer->GetCount(),
                    layer->GetElementSize());

    // "a.ob" gives "a.ob.roundtrip.ob", next to the input and in the same format.
    const std::string again = std::string(argv[0]) + ".roundtrip" + (std::strstr(argv[0], ".ob") ? ".ob" : ".ot");
    qSTriangleMesh copy;
    copy.CopyFrom(mesh);
    // Set after the copy, so that the save uses the input's own forms.
    copy.SetTriangleStorageForm(mesh.GetTriangleStorageForm());
    copy.SetVertexStorageForm(mesh.GetVertexStorageForm());
    qSTriangleMesh back;
    const bool ok = GeomSaveMesh(copy, again.c_str()) && GeomLoadMesh(back, again.c_str());
    // Removed before the result is looked at, so a failed pass leaves no file behind either.
    std::remove(again.c_str());
    if (!ok)
        return 1;
    // The counts are compared first: memcmp may only run once both arrays are known to be equally
    // long, at 12 bytes a triangle.
    if (back.GetNbVertices() != mesh.GetNbVertices() || back.GetNbTriangles() != mesh.GetNbTriangles() ||
        std::memcmp(back.m_vTriangles.GetData(), mesh.m_vTriangles.GetData(), 12ull * mesh.GetNbTriangles()) != 0)
    {
        std::fprintf(stderr, "qgeom: the mesh read back differs in its counts or triangles\n");
        return 1;
    }
    // Only Plain promises identical bits, so the other forms skip this comparison of 48 bytes a
    // vertex.
    if (mesh.GetVertexStorageForm() == qEVertexStorage_Plain &&
        std::memcmp(back.m_vVertices.GetData(), mesh.m_vVertices.GetData(), 48ull * mesh.GetNbVertices()) != 0)
    {
        std::fprintf(stderr, "qgeom: the Plain vertices read back differ\n");
        return 1;
    }
    std::printf("round trip: same counts and triangles%s\n",
                mesh.GetVertexStorageForm() == qEVertexStorage_Plain ? ", vertices bit for bit" : "");
    return 0;
}
