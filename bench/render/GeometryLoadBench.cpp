// Loading a cooked 100,000-triangle geometry (one mesh with uv1 and tangent layers, as the sample
// geometries are) through the geometry library, CPU side only (the file read and parsed on every
// request, then freed), against Assimp importing the same mesh from a binary PLY file without
// post-processing (read, then freed). The ratio of the two times is the figure (goal: the cooked
// load within 1x of Assimp's).
#include "app/Application.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/files/Path.h"
#include "meta/MetaRegistry.h"
#include "partitioning/TriangleMesh.h"
#include "render/Geometry.h"
#include "render/VertexLayers.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/ObjectBinary.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The grid has (250 + 1) x (200 + 1) = 50,451 vertices. Both benchmarks check their loaded
// triangle count against 2 * kColumns * kRows, so a new size here needs no other edit.
constexpr u32 kColumns = 250;
constexpr u32 kRows = 200; // 2 x 250 x 200 = 100,000 triangles

// Ends the process through abort, so no stack unwinding or static destructor runs and callers can
// treat the failed condition as impossible afterwards.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "geometry bench: %s\n", what);
    std::abort();
}

// Plain concatenation: no separator is inserted, so the folder must already end in one. "X.d\" and
// "Big.ply" give "X.d\Big.ply". The folder is copied first and stays unchanged.
qCFilePath Join(const qCTString<>& folder, const char* name)
{
    qCTString<> path(folder);
    path.Append(qCTStringRef<>(name));
    return qCFilePath(path);
}

// A gently waved grid, its texture coordinates, normals and tangent frame.
void BuildGrid(qSTriangleMesh& mesh)
{
    // The triangle indices below count from 0, so the mesh must hold no vertices on entry.
    qSVertex* v = mesh.AddVertices((kColumns + 1) * (kRows + 1));
    // Both loops include their upper bound because a row of 250 cells has 251 vertices; x and z
    // therefore reach exactly 1 on the far edges.
    for (u32 r = 0; r <= kRows; ++r)
        for (u32 c = 0; c <= kColumns; ++c)
        {
            qSVertex& p = v[r * (kColumns + 1) + c];
            const f32 x = f32(c) / kColumns;
            const f32 z = f32(r) / kRows;
            // The height is a repeating integer pattern, so each run builds the same mesh. For c =
            // 3, r = 2 it is 27 % 11 = 5, giving 0.25 * 5 / 11, about 0.114.
            p.m_v3Position = qCVec3(x * 10.0f, 0.25f * f32((c * 7 + r * 3) % 11) / 11.0f, z * 8.0f);
            p.m_v2TexCoord = qCVec2(x, z);
            p.m_cColor = qCColor(1, 1, 1, 1);
        }
    qSTriangle* t = mesh.AddTriangles(2 * kColumns * kRows);
    for (u32 r = 0; r < kRows; ++r)
        for (u32 c = 0; c < kColumns; ++c)
        {
            // a is the cell's corner and b the vertex one row further along z. For r = 1, c = 2: a
            // = 253, b = 504, and the triangles are (253, 504, 254) and (254, 504, 505). Both wind
            // the same way, so their normals agree and neighbouring cells share vertices.
            const u32 a = r * (kColumns + 1) + c;
            const u32 b = a + kColumns + 1;
            t->m_auIndex[0] = a;
            t->m_auIndex[1] = b;
            t->m_auIndex[2] = a + 1;
            ++t;
            t->m_auIndex[0] = a + 1;
            t->m_auIndex[1] = b;
            t->m_auIndex[2] = b + 1;
            ++t;
        }
    mesh.ComputeNormals();
    auto* uv1 = new qCVec2VertexLayer;
    uv1->SetName(kVertexLayerUv1);
    // The count is set first, since the loop writes into existing elements of m_vData. The layer
    // repeats the first texture coordinates.
    uv1->SetCount(mesh.GetNbVertices());
    for (u32 i = 0; i < mesh.GetNbVertices(); ++i)
        uv1->m_vData[i] = mesh.m_vVertices[i].m_v2TexCoord;
    mesh.AddVertexLayer(uv1);
    mesh.ComputeTangents();
}

// Finds a layer by name and returns its raw data, or null when the mesh has none. The cast is
// unchecked, so ask only for layers whose elements are qCVec3; the uv1 layer is not one.
const qCVec3* Vec3Layer(const qSTriangleMesh& mesh, const qCTStringRef<>& name)
{
    for (const qIVertexLayer* layer : mesh.m_vLayers)
        if (layer->GetName() == name)
            return static_cast<const qCVec3*>(layer->GetData());
    return nullptr;
}

// The same vertices (with the second texture coordinates and the tangent frame as properties of
// their own) and triangles as binary little-endian PLY.
std::vector<u8> WritePly(const qSTriangleMesh& mesh)
{
    const u32 n = mesh.GetNbVertices();
    char header[640];
    // The property order here is the byte layout of the loops below: 32 + 4 + 32 = 68 bytes per
    // vertex and 1 + 12 = 13 per triangle. Change both together.
    std::snprintf(header, sizeof(header),
                  "ply\nformat binary_little_endian 1.0\nelement vertex %u\n"
                  "property float x\nproperty float y\nproperty float z\n"
                  "property float nx\nproperty float ny\nproperty float nz\n"
                  "property float s\nproperty float t\n"
                  "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
                  "property float s1\nproperty float t1\n"
                  "property float tx\nproperty float ty\nproperty float tz\n"
                  "property float bx\nproperty float by\nproperty float bz\n"
                  "element face %u\nproperty list uchar int vertex_indices\nend_header\n",
                  n, mesh.GetNbTriangles());
    // Sized by strlen so the terminating zero stays out: the binary data must start right after
    // the newline of end_header.
    std::vector<u8> out(header, header + std::strlen(header));
    // Appends bytes as they lie in memory, which matches the header's format on a little-endian
    // host.
    const auto put = [&out](const void* p, size_t size) {
        const u8* b = static_cast<const u8*>(p);
        out.insert(out.end(), b, b + size);
    };
    // The mesh must carry both layers, one element per vertex, so BuildGrid has to run before
    // this.
    const qCVec3* tangents = Vec3Layer(mesh, kVertexLayerTangent);
    const qCVec3* binormals = Vec3Layer(mesh, kVertexLayerBinormal);
    for (u32 i = 0; i < n; ++i)
    {
        const qSVertex& v = mesh.m_vVertices[i];
        const f32 floats[8] = {v.m_v3Position.m_fX, v.m_v3Position.m_fY, v.m_v3Position.m_fZ, v.m_v3Normal.m_fX,
                               v.m_v3Normal.m_fY,   v.m_v3Normal.m_fZ,   v.m_v2TexCoord.m_fX, v.m_v2TexCoord.m_fY};
        put(floats, sizeof(floats));
        const u8 colour[4] = {255, 255, 255, 255};
        put(colour, sizeof(colour));
        const f32 extra[8] = {v.m_v2TexCoord.m_fX, v.m_v2TexCoord.m_fY, tangents[i].m_fX,  tangents[i].m_fY,
                              tangents[i].m_fZ,     binormals[i].m_fX,   binormals[i].m_fY, binormals[i].m_fZ};
        put(extra, sizeof(extra));
    }
    for (const qSTriangle& t : mesh.m_vTriangles)
    {
        // A PLY list starts with its length, declared uchar, so a single byte precedes the three
        // indices.
        const u8 three = 3;
        put(&three, 1);
        const i32 indices[3] = {i32(t.m_auIndex[0]), i32(t.m_auIndex[1]), i32(t.m_auIndex[2])};
        put(indices, sizeof(indices));
    }
    return out;
}

// A resource root in the temporary folder holding "Meshes\Big.ogeo" and "Big.ply", with the
// database open on it; removed at exit.
struct qSInputs
{
    qCTString<> m_sUnique;
    qCTString<> m_sRoot;
    std::string m_sPlyPath;

    qSInputs()
    {
        // The meta classes and libraries come first, as everything below obtains its objects
        // through them.
        CreatePendingMetaClasses();
        FillMetaClasses();
        BuildMetaClassLabels();
        BuildMetaClassNames();
        RegisterLibraries();

        qCMeshPtr mesh = CreateDynamicMesh();
        qCMeshBufferPtr buffer;
        const u32 flags = MeshBufferLoad_KeepCpuData;
        GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, buffer);
        qCGeometryPtr geometry;
        GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, geometry);
        if (!mesh || !buffer || !geometry)
            Fail("cannot make the geometry");
        BuildGrid(*buffer->m_oMeshSet.GetFirstMesh());
        buffer->UpdateBounds();
        mesh->m_pMeshBuffer = buffer;
        mesh->m_pMaterial = CreateDynamicMaterial();
        mesh->m_sName = "Grid"_qs;
        geometry->AddMesh(mesh);
        qCTVector<u8> cooked;
        if (!SaveObjectToBinaryBuffer(geometry.Get(), cooked))
            Fail("cannot write the geometry");
        // Taken from the very mesh that was cooked, so both loaders face the same vertices and
        // triangles.
        const std::vector<u8> plyBytes = WritePly(*buffer->m_oMeshSet.GetFirstMesh());

        m_sUnique = MakeTempFileName();
        m_sRoot = m_sUnique;
        m_sRoot.Append(".d\\"_qs);
        // The chain stops at the first failure, and the folder comes before the files that go into
        // it.
        if (m_sUnique.IsEmpty() || !CreateFolder(Join(m_sRoot, "Meshes\\"), true) ||
            !WriteBinaryFile(Join(m_sRoot, "Meshes\\Big.ogeo"), cooked.GetData(), cooked.GetCount()) ||
            !WriteBinaryFile(Join(m_sRoot, "Big.ply"), plyBytes.data(), plyBytes.size()) ||
            !WriteTextFile(Join(m_sRoot, "EngineSettings.ini"), "[Debug]\nUseRscCache=0\n"_qs))
            Fail("cannot write the resource root");
        qCTString<> ply(m_sRoot);
        ply.Append("Big.ply"_qs);
        m_sPlyPath = ToPosixPath(qCFilePath(ply));
        // A benchmark that ran before may have left the database open on its own root.
        CloseResourceDatabase();
        // The root must be set before the settings path is built, because that path is read back
        // from GetResourceRoot.
        SetResourceRoots(m_sRoot);
        qCIniFile settings;
        if (!settings.Open(BuildEngineSettingsPath(GetResourceRoot())) || !OpenResourceDatabase(settings))
            Fail("cannot open the resource database");
        std::printf("cooked geometry %u bytes, PLY %zu bytes\n", cooked.GetCount(), plyBytes.size());
    }

    ~qSInputs()
    {
        // Resources and database are let go before the files under them are deleted. The unique
        // name is deleted too, besides the ".d" folder derived from it.
        UnloadAllResources();
        CloseResourceDatabase();
        DeleteFolderTree(qCFilePath(m_sRoot));
        DeleteFile(qCFilePath(m_sUnique), false);
    }
};

qSInputs& Inputs()
{
    // Built on the first call, by whichever benchmark runs first, then shared until exit.
    static qSInputs s_Inputs;
    return s_Inputs;
}

void BM_CookedGeometryLoad(benchmark::State& state)
{
    // Called ahead of the loop so that making the files is not timed.
    Inputs();
    const u32 flags = 0;
    for (auto _ : state)
    {
        qCGeometryPtr geometry;
        GetGeometryLibrary().GetResource(qCResourceRef("Meshes"_qs, "Big.ogeo"_qs), &flags, geometry);
        // Checks the full triangle count, so a missing or partial geometry is reported as an error
        // instead of a fast time.
        if (!geometry || geometry->IsMissing() || geometry->GetMeshCount() != 1 ||
            geometry->m_vMeshes[0]->m_pMeshBuffer->GetTriangleCount() != 2 * kColumns * kRows)
            state.SkipWithError("the cooked geometry did not load");
        benchmark::DoNotOptimize(geometry.Get());
        // This reference has to go first, or the geometry would still count as referenced in the
        // next call.
        geometry.Release();
        // Forgotten and freed, so that the next request reads the file again.
        GetGeometryLibrary().ReleaseUnreferencedFileResources();
        PurgeUnusedResources();
    }
}
BENCHMARK(BM_CookedGeometryLoad)->Unit(benchmark::kMillisecond);

void BM_AssimpPlyImport(benchmark::State& state)
{
    const qSInputs& inputs = Inputs();
    // One importer serves the whole run, which keeps its construction out of the timing.
    Assimp::Importer importer;
    for (auto _ : state)
    {
        const aiScene* scene = importer.ReadFile(inputs.m_sPlyPath, 0);
        if (!scene || scene->mNumMeshes != 1 || scene->mMeshes[0]->mNumFaces != 2 * kColumns * kRows)
            state.SkipWithError(importer.GetErrorString());
        benchmark::DoNotOptimize(scene);
        // The importer owns the scene; freeing it here puts the release inside the measured time,
        // as in the cooked loop.
        importer.FreeScene();
    }
}
BENCHMARK(BM_AssimpPlyImport)->Unit(benchmark::kMillisecond);
} // namespace
