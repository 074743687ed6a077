// qgeom samples <root>: writes the sample geometries into the root's "Meshes" archive as cooked
// geometry files, drawn with the sample materials of the "Materials" archive (written by the
// resource tool): "Cube.ogeo" (lit), "Plane.ogeo" (unlit), "Capsule.ogeo" (transparent) and "Sphere.ogeo"
// (transparent, forward-lit).
// Every mesh carries a second texture-coordinate layer "uv1" and the tangent frame. The "Collision"
// archive gets "SampleRamp.ocol": a 30-degree ramp coming down to +x onto a flat box, and
// "SampleRagdoll.ocol": one box per bone of the sample skeleton, named after the bone.
//
// qgeom info <root> <archive\file>...: loads each geometry through the geometry library, as the
// program does, and prints its meshes, their materials and the bounds.
#include "GeomCommands.h"

#include "app/Application.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/Log.h"
#include "maths/RangeQuantizer.h"
#include "meta/MetaRegistry.h"
#include "partitioning/TriangleMesh.h"
#include "physics/CollisionMesh.h"
#include "render/Geometry.h"
#include "render/VertexLayers.h"
#include "resources/GlobalResourceRef.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/ObjectBinary.h"

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr f32 kPi = 3.14159265358979f;

// The resource system on root, as the program's start sets it up.
bool OpenRoot(const char* root)
{
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();
    BindAllGlobalReferences();
    RegisterLibraries();
    // The empty test comes first because back() on an empty string is undefined. "data" and
    // "data/" both end up as "data/".
    std::string folder(root);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    SetResourceRoots(FromPosixPath(folder.c_str()));
    qCIniFile settings;
    // The settings path is built from the resource root, so the roots must be set before this
    // line.
    settings.Open(BuildEngineSettingsPath(GetResourceRoot()));
    if (!OpenResourceDatabase(&settings))
    {
        std::fprintf(stderr, "qgeom: no resource database at %s\n", root);
        return false;
    }
    return true;
}

// Takes down what OpenRoot set up, with the database last. The commands keep their resource
// pointers in inner scopes or helper functions, so those are gone by the time this runs.
void CloseRoot()
{
    ReleaseAllGlobalReferences();
    UnloadAllResources();
    CloseResourceDatabase();
}

// The second texture-coordinate set: the first one, as a layer of its own.
void AddUv1(qSTriangleMesh& mesh)
{
    // Handed to the mesh as a raw pointer below; nothing here deletes it.
    auto* layer = new qCVec2VertexLayer;
    layer->SetName(kVertexLayerUv1);
    // Sized before the loop writes by index. The layer is a copy matched by vertex number, so it
    // must be added once the vertices are final.
    layer->SetCount(mesh.GetNbVertices());
    for (u32 i = 0; i < mesh.GetNbVertices(); ++i)
        layer->m_vData[i] = mesh.m_vVertices[i].m_v2TexCoord;
    mesh.AddVertexLayer(layer);
}

void BuildCube(qSTriangleMesh& mesh)
{
    mesh.AddBox(qCVec3(-0.5f, -0.5f, -0.5f), qCVec3(0.5f, 0.5f, 0.5f), qCColor(1, 1, 1, 1));
    // Flat faces: each triangle gets vertices of its own.
    mesh.Unweld();
    // Has to follow Unweld: with corners still shared, the normals of neighbouring faces would
    // blend across the cube's edges.
    mesh.ComputeNormals();
}

// 4 x 4 in the XZ plane, facing +Y.
void BuildPlane(qSTriangleMesh& mesh)
{
    // The quad is made in the XY plane with half sizes of 2. No vertex is added while the loop
    // uses the returned pointer, so it stays valid.
    qSVertex* v = mesh.AddQuadXYWithUV(qCVec3(0, 0, 0), qCVec2(2, 2), qCVec4(0, 0, 1, 1), 0.0f);
    for (u32 i = 0; i < 4; ++i)
    {
        const qCVec3 p = v[i].m_v3Position;
        // A quarter turn about X: (x, y, 0) goes to (x, 0, -y), so the corner (2, 2, 0) lands on
        // (2, 0, -2). Being a rotation and no mirroring, it keeps the winding and takes a +Z face
        // to +Y.
        v[i].m_v3Position = qCVec3(p.m_fX, 0.0f, -p.m_fY);
        v[i].m_v3Normal = qCVec3(0, 1, 0);
        v[i].m_cColor = qCColor(1, 1, 1, 1);
    }
}

// Radius 0.5, 2 high along Y: a tube closed by two spheres.
void BuildCapsule(qSTriangleMesh& mesh)
{
    constexpr f32 kRadius = 0.5f;
    constexpr f32 kHalf = 0.5f;
    const qCColor white(1, 1, 1, 1);
    mesh.AddTube(kRadius, kHalf, 16, white);
    // Whole spheres sit at both ends of the tube, and their inner halves stay inside it. The
    // height is 2 * (kHalf + kRadius) = 2.
    for (f32 y : {kHalf, -kHalf})
    {
        qCMatrix4 m;
        // Element 13 is the translation along Y.
        m.GetData()[13] = y;
        mesh.AddTransformedSphere(m, kRadius, 16, 8, white);
    }
    for (qSVertex& v : mesh.m_vVertices)
    {
        const qCVec3& p = v.m_v3Position;
        // The normal points away from the nearest point of the axis between -kHalf and kHalf.
        // (0.3, 0.9, 0) is measured from y = 0.5, which gives (0.3, 0.4, 0) and normalised (0.6,
        // 0.8, 0). On the tube the axis point has the vertex's own height, so the normal is level.
        const f32 axis = p.m_fY > kHalf ? kHalf : (p.m_fY < -kHalf ? -kHalf : p.m_fY);
        qCVec3 n(p.m_fX, p.m_fY - axis, p.m_fZ);
        // A vertex on the axis itself, such as (0, 0, 0), has no direction to normalise and takes
        // straight up or down by the sign of its height.
        if (!n.Normalize())
            n = qCVec3(0, p.m_fY >= 0 ? 1.0f : -1.0f, 0);
        v.m_v3Normal = n;
        // atan2 runs from -pi to pi, so u runs from 0 to 1: +Z gives 0.5 and +X gives 0.75. v is 0
        // at the bottom, y = -1, and 1 at the top, y = 1.
        v.m_v2TexCoord = qCVec2(std::atan2(p.m_fX, p.m_fZ) / (2 * kPi) + 0.5f, (p.m_fY + kHalf + kRadius) / 2.0f);
        v.m_cColor = white;
    }
}

// A sphere of radius 0.5 round the origin, its normals pointing out.
void BuildSphere(qSTriangleMesh& mesh)
{
    const qCColor white(1, 1, 1, 1);
    mesh.AddTransformedSphere(qCMatrix4(), 0.5f, 32, 16, white);
    for (qSVertex& v : mesh.m_vVertices)
    {
        // With the centre at the origin, the position is also the direction of the normal. v is y
        // + 0.5, as y runs from -0.5 to 0.5.
        const qCVec3& p = v.m_v3Position;
        qCVec3 n = p;
        if (!n.Normalize())
            n = qCVec3(0, 1.0f, 0);
        v.m_v3Normal = n;
        v.m_v2TexCoord = qCVec2(std::atan2(p.m_fX, p.m_fZ) / (2 * kPi) + 0.5f, p.m_fY + 0.5f);
        v.m_cColor = white;
    }
}

// One row of the sample table: the file name inside "Meshes", the name given to the mesh, the
// material's name inside "Materials" and the function that fills the geometry.
struct SSample
{
    const char* m_pFile;
    const char* m_pMesh;
    const char* m_pMaterial;
    // Sets positions, normals and first texture coordinates; WriteSample adds the second set and
    // the tangents for every sample alike.
    void (*m_pfnBuild)(qSTriangleMesh& mesh);
};

// GeomSamples walks the rows in this order and writes no further ones after a failure.
const SSample kSamples[] = {
    {"Cube.ogeo", "Cube", "Lit.mat.ot", &BuildCube},
    {"Plane.ogeo", "Plane", "Unlit.mat.ot", &BuildPlane},
    {"Capsule.ogeo", "Capsule", "Transparent.mat.ot", &BuildCapsule},
    {"Sphere.ogeo", "Sphere", "TransparentLit.mat.ot", &BuildSphere},
};

// Builds one sample as dynamic resources, ties mesh buffer, material and geometry together,
// serialises the geometry into memory and compares that with the file on disk. False means that
// the sample was not written.
bool WriteSample(const SSample& sample, const qCTString<>& folder)
{
    qCMeshPtr mesh = CreateDynamicMesh();
    qCMeshBufferPtr buffer;
    // The vertices are filled in and saved from CPU memory, so the buffer is asked to keep them
    // there.
    const u32 flags = MeshBufferLoad_KeepCpuData;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, buffer);
    if (!mesh || !buffer)
        return false;
    // Relies on a new dynamic buffer already having its first part.
    qSTriangleMesh& part = *buffer->m_oMeshSet.GetFirstMesh();
    // The order matters: the builder fixes the vertices, AddUv1 copies their coordinates, the
    // tangents need normals and texture coordinates, and the bounds are taken from the finished
    // positions.
    sample.m_pfnBuild(part);
    AddUv1(part);
    part.ComputeTangents();
    buffer->UpdateBounds();
    mesh->m_pMeshBuffer = buffer;
    mesh->m_sName = qCTStringRef<>(sample.m_pMesh);
    GetMaterial(qCResourceRef("Materials"_qs, qCTStringRef<>(sample.m_pMaterial), qCMaterial::s_pMetaClass),
                mesh->m_pMaterial);
    const qCMaterial* material = mesh->m_pMaterial.Get();
    // Loading can hand back a placeholder or the library's default instead of the wanted material.
    // Saving would then tie the sample to the wrong one, so only a real material with a database
    // entry passes.
    if (!material || material->IsMissing() || material->m_bPlaceholder || !material->GetDatabaseEntry() ||
        material == GetMaterialLibrary().GetCurrentDefaultResource())
    {
        std::fprintf(stderr, "qgeom: the sample material Materials\\%s is missing (the resource tool's mkmaterials "
                             "writes it)\n", sample.m_pMaterial);
        return false;
    }

    qCGeometryPtr geometry;
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, geometry);
    if (!geometry)
        return false;
    geometry->AddMesh(mesh);
    qCTString<> path(folder);
    path.Append(qCTStringRef<>(sample.m_pFile));
    // Written only when its bytes change, so that a build leaves an unchanged sample alone.
    qCTVector<u8> bytes;
    qCTVector<u8> existing;
    const qCFilePath target(path);
    // Serialised into memory first, so a failure here leaves an existing file as it was.
    if (!SaveObjectToBinaryBuffer(geometry.Get(), bytes))
        return false;
    // The sizes must match before memcmp may read bytes.GetCount() bytes from both buffers.
    if (FileExists(target) && ReadBinaryFile(target, existing) && existing.GetCount() == bytes.GetCount() &&
        std::memcmp(existing.GetData(), bytes.GetData(), bytes.GetCount()) == 0)
    {
        std::printf("%s: up to date\n", ToPosixPath(target).c_str());
        return true;
    }
    if (!WriteBinaryFile(target, bytes.GetData(), bytes.GetCount()))
        return false;
    std::printf("%s: written\n", ToPosixPath(target).c_str());
    return true;
}

// Written only when its bytes change, like the geometries.
bool WriteBytesIfChanged(const qCTString<>& path, const qCTVector<u8>& bytes)
{
    qCTVector<u8> existing;
    const qCFilePath target(path);
    // A file that is absent, unreadable or of another size falls through to the write; only
    // identical content skips it.
    if (FileExists(target) && ReadBinaryFile(target, existing) && existing.GetCount() == bytes.GetCount() &&
        std::memcmp(existing.GetData(), bytes.GetData(), bytes.GetCount()) == 0)
    {
        std::printf("%s: up to date\n", ToPosixPath(target).c_str());
        return true;
    }
    if (!WriteBinaryFile(target, bytes.GetData(), bytes.GetCount()))
        return false;
    std::printf("%s: written\n", ToPosixPath(target).c_str());
    return true;
}

// The ramp rises from its foot at the origin to x = -6 (30 degrees, 4 wide); the box under it all
// is 16 by 6 with its top at y = 0.
bool WriteSampleRamp(const qCTString<>& folder)
{
    qCCollisionMesh mesh;
    // The box has no name, while the slope below is named "Ramp".
    mesh.AppendShape(new qCBox3dShape(qCBox3(-8.0f, -0.5f, -3.0f, 8.0f, 0.0f, 3.0f)));
    // The height at the far end of a 6 long, 30-degree slope: 6 * tan(30 degrees), about 3.46.
    const f32 top = 6.0f * std::tan(kPi / 6.0f);
    qSTriangleMesh ramp;
    for (const qCVec3& p : {qCVec3(-6.0f, top, -2.0f), qCVec3(-6.0f, top, 2.0f), qCVec3(0.0f, 0.0f, 2.0f),
                            qCVec3(0.0f, 0.0f, -2.0f)})
        ramp.AddVertex()->m_v3Position = p;
    // Two triangles split the four corners along the diagonal from 0 to 2. Both wind so that the
    // cross product of their edges points up and towards +x, (13.9, 24, 0) before normalising,
    // which leans 30 degrees from the vertical. Reversing the index order would turn the slope's
    // face downwards.
    ramp.m_vTriangles.Append(qSTriangle{{0, 1, 2}});
    ramp.m_vTriangles.Append(qSTriangle{{0, 2, 3}});
    auto* slope = new qCMesh3dShape(qCMatrix4::Identity, ramp);
    slope->m_sName.Assign("Ramp"_qs);
    mesh.AppendShape(slope);
    qCTVector<u8> bytes;
    if (!SaveObjectToBinaryBuffer(&mesh, bytes))
        return false;
    qCTString<> path(folder);
    path.Append("SampleRamp.ocol"_qs);
    return WriteBytesIfChanged(path, bytes);
}

// Boxes around the sample skeleton's bones (Root at y = 0, rig:Spine at 1, Tip at 2, standing on
// +Y), each centred by its transform: a ragdoll matches bones to shapes by name.
bool WriteSampleRagdoll(const qCTString<>& folder)
{
    qCCollisionMesh mesh;
    const struct
    {
        const char* name;
        // The height of the box's middle and half its height. The three boxes span 0.05 to 0.95,
        // 1.05 to 1.95 and 2.05 to 2.35, so neighbours stay 0.1 apart and do not overlap.
        f32 centre, half;
    } bones[] = {{"Col_Root", 0.5f, 0.45f}, {"Col_rig:Spine", 1.5f, 0.45f}, {"Col_Tip", 2.2f, 0.15f}};
    for (const auto& bone : bones)
    {
        qCMatrix4 at;
        // The box is symmetric about its own origin and the transform alone lifts it into place,
        // so the shape's transform marks its centre.
        at.SetTranslation(qCVec3(0.0f, bone.centre, 0.0f));
        auto* box = new qCBox3dShape(at, qCBox3(-0.3f, -bone.half, -0.3f, 0.3f, bone.half, 0.3f));
        box->m_sName.Assign(qCTStringRef<qChar>(bone.name));
        mesh.AppendShape(box);
    }
    qCTVector<u8> bytes;
    if (!SaveObjectToBinaryBuffer(&mesh, bytes))
        return false;
    qCTString<> path(folder);
    path.Append("SampleRagdoll.ocol"_qs);
    return WriteBytesIfChanged(path, bytes);
}

// Prints no line break, so that callers can go on with the same line.
void PrintBox(const qCBox3& box)
{
    std::printf("(%g %g %g) to (%g %g %g)", double(box.m_v3Min.m_fX), double(box.m_v3Min.m_fY),
                double(box.m_v3Min.m_fZ), double(box.m_v3Max.m_fX), double(box.m_v3Max.m_fY),
                double(box.m_v3Max.m_fZ));
}

void PrintGeometry(const char* name, const qCGeometry& geometry)
{
    // A missing geometry is still printed in full, only marked as a placeholder.
    const bool placeholder = geometry.IsMissing();
    std::printf("%s: %s%u meshes, bounds ", name, placeholder ? "placeholder, " : "", geometry.GetMeshCount());
    PrintBox(geometry.m_oBounds);
    std::printf(", %u locators, %u bones\n", geometry.m_vLocators.GetCount(), geometry.GetBoneCount());
    for (const qCMeshPtr& mesh : geometry.m_vMeshes)
    {
        qCTString<> material("(none)"_qs);
        // Without a material the text stays "(none)". A dynamic material is printed as
        // "(private)"; the others are named by their reference as folder\name.
        if (const qCMaterial* m = mesh->m_pMaterial.Get())
        {
            material.Clear();
            if (IsDynamicMaterial(*m))
                material.Append("(private)"_qs);
            else
            {
                qCResourceRef path;
                m->GetReference(path);
                material.AppendFormat("%s\\%s%s", path.m_sFolder.CStr(), path.m_sName.CStr(),
                                      m->m_bPlaceholder ? " (placeholder)" : "");
            }
        }
        std::printf("  mesh '%s': material %s", mesh->m_sName.CStr(), material.CStr());
        // A mesh without a buffer is listed with its name and material only.
        if (const qCMeshBuffer* buffer = mesh->m_pMeshBuffer.Get())
        {
            qCTString<> info;
            buffer->GetInfo(info);
            std::printf(", %s, layers", info.CStr());
            for (const qSTriangleMesh* part : buffer->m_oMeshSet.m_vMeshes)
                for (const qIVertexLayer* layer : part->m_vLayers)
                    std::printf(" %s", layer->GetName().CStr());
            std::printf(", bounds ");
            PrintBox(buffer->m_oBounds);
        }
        std::printf("\n");
    }
}
} // namespace

int GeomSamples(int argc, char** argv)
{
    if (argc != 1)
        return 2;
    if (!OpenRoot(argv[0]))
        return 1;
    std::string posix(argv[0]);
    if (posix.back() != '/')
        posix += '/';
    posix += "Meshes/";
    const qCTString<> folder = FromPosixPath(posix.c_str());
    // From here on result carries the state: after the first failure the later steps are skipped,
    // yet control still reaches CloseRoot.
    int result = CreateFolder(qCFilePath(folder), true) ? 0 : 1;
    for (const SSample& sample : kSamples)
        if (result == 0 && !WriteSample(sample, folder))
        {
            std::fprintf(stderr, "qgeom: %s could not be written into %s\n", sample.m_pFile, posix.c_str());
            result = 1;
        }
    std::string collision(argv[0]);
    if (collision.back() != '/')
        collision += '/';
    collision += "Collision/";
    const qCTString<> collisionFolder = FromPosixPath(collision.c_str());
    // The folder has to exist before the two files are written; the || chain stops at the first
    // step that fails.
    if (result == 0 && (!CreateFolder(qCFilePath(collisionFolder), true) || !WriteSampleRamp(collisionFolder) ||
                        !WriteSampleRagdoll(collisionFolder)))
    {
        std::fprintf(stderr, "qgeom: the sample collision meshes could not be written into %s\n", collision.c_str());
        result = 1;
    }
    CloseRoot();
    return result;
}

int GeomInfo(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    if (!OpenRoot(argv[0]))
        return 1;
    // A bad argument or a missing file does not end the loop. The last problem met sets the exit
    // code: 2 for a malformed name, 1 for a geometry that could not be loaded.
    int result = 0;
    for (int i = 1; i < argc; ++i)
    {
        // The first separator of either kind ends the archive name; the rest is the file name,
        // with its slashes turned. "Meshes/Props/Cube.ogeo" gives the archive "Meshes" and the
        // name "Props\Cube.ogeo".
        const char* split = std::strpbrk(argv[i], "\\/");
        if (!split)
        {
            std::fprintf(stderr, "qgeom: %s is not <archive>\\<file>\n", argv[i]);
            result = 2;
            continue;
        }
        qCTString<> name(qCTStringRef<>(split + 1));
        name.ReplaceChar('/', '\\');
        const qCResourceRef path(qCTStringRef<>(argv[i], u32(split - argv[i])), name, qCGeometry::s_pMetaClass);
        qCGeometryPtr geometry;
        const u32 flags = 0;
        GetGeometryLibrary().GetResource(path, &flags, geometry);
        if (!geometry)
        {
            result = 1;
            continue;
        }
        PrintGeometry(argv[i], *geometry);
        // The placeholder has been printed by now, but the command still reports failure.
        if (geometry->IsMissing())
            result = 1;
    }
    CloseRoot();
    return result;
}

namespace
{
// The largest error of values refitted to levels levels, against half a step of that fit.
struct SQuantStat
{
    f32 m_fError = 0.0f;
    // Zero means that nothing has been measured yet; Ratio and Merge both test for it.
    f32 m_fHalfStep = 0.0f;
    // Starts true and can only fall to false, so one component over the limit marks the whole
    // result.
    bool m_bBelowHalf = true;

    f32 Ratio() const { return m_fHalfStep > 0.0f ? m_fError / m_fHalfStep : 0.0f; }
    // Keeps the worse of the two ratios.
    void Merge(const SQuantStat& o)
    {
        // Kept apart from the ratio, because the component with the worst ratio need not be the
        // one that broke the limit.
        m_bBelowHalf = m_bBelowHalf && o.m_bBelowHalf;
        // Ratios are compared, not errors, since each component has a range of its own: 0.003 of
        // 0.004 (0.75) outranks 0.01 of 0.02 (0.5). The first measurement is taken even when its
        // ratio is 0.
        if (o.m_fHalfStep > 0.0f && (m_fHalfStep == 0.0f || o.Ratio() > Ratio()))
        {
            m_fError = o.m_fError;
            m_fHalfStep = o.m_fHalfStep;
        }
    }
};

// Measures one float component in two passes, first its range and then the largest error against
// the quantiser made from that range. stride counts floats, not bytes, so the same code reads
// interleaved vertices and packed layers.
void AddQuantStat(const f32* values, u32 count, u32 stride, u32 levels, SQuantStat& stat)
{
    qSRange range;
    for (u32 i = 0; i < count; ++i)
        range.Include(values[i * stride]);
    qSRangeQuantizer q;
    if (!q.Init(range, levels))
        return; // a constant component reads back exactly
    SQuantStat one;
    one.m_fHalfStep = q.HalfStep(levels);
    for (u32 i = 0; i < count; ++i)
        one.m_fError = std::max(one.m_fError, q.Error(values[i * stride]));
    // A level is a float too: it may sit up to one unit in the last place of the range's ends away
    // from its exact value, which at 16 bits is a few thousandths of a step.
    const f32 ulp = std::max(std::fabs(range.m_fMin), std::fabs(range.m_fMax)) * FLT_EPSILON;
    // For values from -2 to 2 the allowance is 2 * FLT_EPSILON, about 2.4e-7, on top of the half
    // step.
    one.m_bBelowHalf = one.m_fError <= one.m_fHalfStep + ulp;
    stat.Merge(one);
}

// Positions, texture coordinates and every two- and three-float layer of one mesh part.
SQuantStat QuantStatOf(const qSTriangleMesh& part, u32 levels)
{
    SQuantStat stat;
    const u32 n = part.GetNbVertices();
    // The pointers below are taken from element 0, which an empty part does not have.
    if (n == 0)
        return stat;
    const f32* vertex = &part.m_vVertices[0].m_v3Position.m_fX;
    // The vertices are read as one run of floats: at 48 bytes a vertex, the next x lies 12 floats
    // on. Each component gets a range of its own.
    const u32 stride = u32(sizeof(qSVertex) / sizeof(f32));
    for (u32 k = 0; k < 3; ++k)
        AddQuantStat(vertex + k, n, stride, levels, stat);
    const f32* uv = &part.m_vVertices[0].m_v2TexCoord.m_fX;
    for (u32 k = 0; k < 2; ++k)
        AddQuantStat(uv + k, n, stride, levels, stat);
    for (const qIVertexLayer* layer : part.m_vLayers)
    {
        const u32 components = layer->GetElementSize() / u32(sizeof(f32));
        // Stays null for layers of other types and for empty ones, and the loop below then does
        // nothing.
        const f32* data = nullptr;
        if (const auto* v2 = dynamic_cast<const qCVec2VertexLayer*>(layer); v2 && v2->GetCount())
            data = &v2->m_vData[0].m_fX;
        else if (const auto* v3 = dynamic_cast<const qCVec3VertexLayer*>(layer); v3 && v3->GetCount())
            data = &v3->m_vData[0].m_fX;
        // A layer is packed, so its stride equals its number of components: 8 bytes an element
        // make 2.
        for (u32 k = 0; data && k < components; ++k)
            AddQuantStat(data + k, layer->GetCount(), components, levels, stat);
    }
    return stat;
}
} // namespace

int GeomQuantStats(int argc, char** argv)
{
    if (argc < 1)
        return 2;
    static const char* const kDefault[] = {"Meshes\\Cube.ogeo", "Meshes\\Plane.ogeo", "Meshes\\Capsule.ogeo",
                                           "Meshes\\SkinnedCapsule.ogeo"};
    // Files named after the root replace the default list; they are not added to it.
    const char* const* files = argc > 1 ? argv + 1 : kDefault;
    const int count = argc > 1 ? argc - 1 : int(sizeof(kDefault) / sizeof(kDefault[0]));
    if (!OpenRoot(argv[0]))
        return 1;
    int result = 0;
    u32 meshes = 0;
    for (int i = 0; i < count; ++i)
    {
        const char* split = std::strpbrk(files[i], "\\/");
        if (!split)
        {
            std::fprintf(stderr, "qgeom: %s is not <archive>\\<file>\n", files[i]);
            result = 2;
            continue;
        }
        qCTString<> name(qCTStringRef<>(split + 1));
        name.ReplaceChar('/', '\\');
        const qCResourceRef path(qCTStringRef<>(files[i], u32(split - files[i])), name, qCGeometry::s_pMetaClass);
        qCGeometryPtr geometry;
        const u32 flags = 0;
        GetGeometryLibrary().GetResource(path, &flags, geometry);
        // Measuring a placeholder would report its numbers under the file's name, so it counts as
        // unread.
        if (!geometry || geometry->IsMissing())
        {
            std::fprintf(stderr, "qgeom: %s could not be read\n", files[i]);
            result = 1;
            continue;
        }
        for (const qCMeshPtr& mesh : geometry->m_vMeshes)
        {
            const qCMeshBuffer* buffer = mesh->m_pMeshBuffer.Get();
            if (!buffer)
                continue;
            // Counted once per mesh, not once for each bit width.
            ++meshes;
            for (const u32 bits : {8u, 16u})
            {
                SQuantStat stat;
                // All parts of the buffer go into one result. The highest level is 2^bits - 1: 255
                // for 8 bits and 65535 for 16.
                for (const qSTriangleMesh* part : buffer->m_oMeshSet.m_vMeshes)
                    stat.Merge(QuantStatOf(*part, (1u << bits) - 1));
                std::printf("quantstats: %s mesh '%s' %u bits: largest error %.9g, half step %.9g (%.3f)%s\n", files[i],
                            mesh->m_sName.CStr(), bits, double(stat.m_fError), double(stat.m_fHalfStep),
                            double(stat.Ratio()),
                            stat.m_bBelowHalf ? "" : " ABOVE HALF A STEP");
                if (!stat.m_bBelowHalf)
                    result = 1;
            }
        }
    }
    CloseRoot();
    // Any unread file, malformed name or exceeded limit has changed result by now and suppresses
    // this line.
    if (result == 0)
        std::printf("quantstats: %u meshes, every error within half a step (and the float rounding of a level)\n", meshes);
    return result;
}

// Makes the file-local builder callable from other files. The mesh comes without the "uv1" layer
// and the tangents, which only WriteSample adds.
void GeomBuildSampleCube(qSTriangleMesh& mesh)
{
    BuildCube(mesh);
}

void GeomBuildSamplePlane(qSTriangleMesh& mesh)
{
    BuildPlane(mesh);
}
