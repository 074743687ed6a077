// The three mesh-shape settings classes read from the input: the first byte picks the class, the
// rest is an object text file (starting with "//") or an object binary file. What loads saves to
// stable text and bytes, and building its shape into a manual mesh stays bounded and finite.
#include "FuzzSupport.h"

#include "partitioning/TriangleMesh.h"
#include "render/ManualMesh.h"
#include "render/MeshShapeSettings.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/Library.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <cmath>
#include <cstring>

namespace
{
template <class T, class Build>
void Run(const uint8_t* data, size_t size, Build build)
{
    T settings;
    if (!FuzzLoadRoot(settings, data, size))
        return;
    T fromText, fromBinary;
    FuzzCheckSavesAreStable(settings, fromText, fromBinary);

    qCBasic3dGraphNode root;
    qCManualMesh mesh;
    mesh.Create(&root, qCMaterialRef());
    mesh.Show();
    build(mesh, settings);
    if (const qSTriangleMesh* built = mesh.GetTriangleMesh())
        for (const qSTriangle& t : built->m_vTriangles)
            for (u32 index : t.m_auIndex)
                Q_FUZZ_CHECK(index < built->GetNbVertices());
}
} // namespace

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size < 1 || size > 0xFFFFFFu)
        return 0;
    const qCVec3 origin(0.0f, 0.0f, 0.0f);
    switch (data[0] % 3)
    {
    case 0:
        Run<qCArcMeshWithBorderSettings>(data + 1, size - 1, [&](qCManualMesh& m, const auto& s) {
            m.BuildArcWithBorder(origin, 1.0f, 5.0f, 0.0f, 1.0f, s);
        });
        break;
    case 1:
        Run<qCFlatCircleMeshSettings>(data + 1, size - 1,
                                      [&](qCManualMesh& m, const auto& s) { m.BuildFlatCircle(origin, 3.0f, s); });
        break;
    default:
        Run<qCWidthColorMeshSettings>(data + 1, size - 1, [&](qCManualMesh& m, const auto& s) {
            m.BuildSquare(origin, qCVec3(0.0f, 0.0f, 1.0f), s);
            m.BuildCappedSegment(origin, qCVec3(0.0f, 0.0f, 4.0f), s);
            m.BuildColoredSegment(origin, qCVec3(1.0f, 0.0f, 4.0f), s, 0.0f, 1.0f);
        });
        break;
    }
    // Released dynamic resources wait in their libraries until a level load purges them: purge
    // here, or every input would leave its mesh, buffer and geometry behind.
    DeleteUnusedResourcesOfAllLibraries();
    return 0;
}
