/*
 * Reads collision mesh files into a list of 3D shapes and has the current physics module turn that
 * list into one shape set, which the resource holds until release. On loading, Serialize rebuilds
 * the list and refuses triangle indices out of range; CreateApiObject then builds the set and,
 * depending on the load flags, drops the source shapes or their mesh data. MakeDefault fills the
 * list with a unit box when the file is missing. The bounding queries work from the same list, so
 * they see only what CreateApiObject has left in it.
 */
#include "physics/CollisionMesh.h"

#include "game_framework/physics/PhysicModule.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/ResourceRefMetaClass.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceRef.h"

#include <limits>

namespace
{
constexpr f32 kLargest = std::numeric_limits<f32>::max();

// Sources are kept only when the Bullet settings section asks (its Apply sets CollisionMesh_KeepSources).
u32 gCollisionMeshDefaultFlags = u32(ResourceLoad_CreateApiObject);
qCTLibrary<qCCollisionMesh> gCollisionMeshLibrary(&gCollisionMeshDefaultFlags);

void FillCollisionMesh(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Collision mesh"_qs);
    metaClass->AddFileFilter("*.ocol"_qs);
    // Serialize saves with this same minor number, so a new field needs a higher kVersionMinor and
    // a matching check of the minor when loading.
    metaClass->SetVersion(qCCollisionMesh::kVersionMajor, qCCollisionMesh::kVersionMinor);
}

// The cook settings every version-3 file carries; the program only passes over them.
struct SCookSettings
{
    u32 m_uVersion = 1;
    bool m_bConvexify = false;
    bool m_bConvexDetect = false;
    f32 m_fUnused = 0.01f;
    f32 m_fSimplifyRatio = kLargest;
    i32 m_iSimplifyVerticesCountMax = -1;

    bool Serialize(qISerializer& s)
    {
        if (!s.SerializeUInt(m_uVersion, nullptr) || !s.SerializeBool(m_bConvexify, nullptr))
            return false;
        // m_uVersion has just been read, so the file's own value decides here: with 0 both fields
        // keep their defaults and the read goes on at the simplify ratio.
        if (m_uVersion >= 1 && (!s.SerializeBool(m_bConvexDetect, nullptr) || !s.SerializeFloat(m_fUnused, nullptr)))
            return false;
        return s.SerializeFloat(m_fSimplifyRatio, nullptr) && s.SerializeInt(m_iSimplifyVerticesCountMax, nullptr);
    }
};

// An unknown kind becomes a mesh shape. SerializeShape then branches on the new object's own kind,
// not on the number from the file, so the cast there matches the object made here.
qI3dShape* NewShape(u32 kind)
{
    switch (kind)
    {
    case qCCylinder::kTypeId: return new qCCylinder3dShape();
    case qCSphere::kTypeId: return new qCSphere3dShape();
    case qCBox3::kTypeId: return new qCBox3dShape();
    default: return new qCMesh3dShape();
    }
}

// Saving writes every field, while loading takes only those the file's minor version has: the name
// from 1, the mesh flag from 2. A minor 1 file thus gives a name and leaves m_bMeshFlag as the
// constructor set it.
bool SerializeShape(qISerializer& s, qI3dShape& shape, u32 minor)
{
    if ((s.IsSaving() || minor >= 1) && !s.SerializeString(shape.m_sName, nullptr))
        return false;
    f32* values = shape.m_m4Transform.GetData();
    for (u32 i = 0; i < 16; ++i)
        if (!s.SerializeFloat(values[i], "value[]"))
            return false;
    switch (shape.GetShapeKind())
    {
    case qCCylinder::kTypeId: return static_cast<qCCylinder3dShape&>(shape).m_oCylinder.Serialize(s);
    case qCSphere::kTypeId: return static_cast<qCSphere3dShape&>(shape).m_oSphere.Serialize(s);
    case qCBox3::kTypeId: return static_cast<qCBox3dShape&>(shape).m_oBox.Serialize(s);
    default:
    {
        auto& mesh = static_cast<qCMesh3dShape&>(shape);
        if (!mesh.m_oMesh.Serialize(s))
            return false;
        // An older file yields true without touching the serializer; otherwise the result is that
        // of reading or writing the flag.
        return !(s.IsSaving() || minor >= 2) || s.SerializeBool(mesh.m_bMeshFlag, nullptr);
    }
    }
}
} // namespace

Q_META_CLASS_REGISTER(qCCollisionMesh, qIResource, MetaClassOption_NoCopy, &FillCollisionMesh)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCCollisionMesh>)

qCTLibrary<qCCollisionMesh>& GetCollisionMeshLibrary()
{
    return gCollisionMeshLibrary;
}

u32& GetCollisionMeshDefaultFlags()
{
    return gCollisionMeshDefaultFlags;
}

qCCollisionMesh::~qCCollisionMesh()
{
    ReleaseApiObject();
}

// Loading appends to m_oShapes without emptying it first; Reset is what clears it. A failed read
// returns at once and leaves the shapes read so far in the list.
bool qCCollisionMesh::Serialize(qISerializer& s)
{
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    u32 count = m_oShapes.GetCount();
    if (!s.SerializeUInt(count, nullptr))
        return false;
    if (s.IsSaving())
    {
        for (qI3dShape* shape : m_oShapes)
        {
            u32 kind = shape->GetShapeKind();
            if (!s.SerializeUInt(kind, nullptr) || !SerializeShape(s, *shape, minor))
                return false;
        }
    }
    else
    {
        for (u32 i = 0; i < count; ++i)
        {
            u32 kind = 0;
            if (!s.SerializeUInt(kind, nullptr))
                return false;
            qI3dShape* shape = NewShape(kind);
            // Appended before its data is read, so the list already holds the shape if the read
            // fails and the early return loses no pointer.
            AppendShape(shape);
            if (!SerializeShape(s, *shape, minor))
                return false;
        }
    }
    // A local that is dropped afterwards: loading reads it to move past those bytes, and saving
    // writes the defaults.
    SCookSettings cook;
    if ((s.IsSaving() || minor >= 3) && !cook.Serialize(s))
        return false;
    if (!s.IsSaving())
    {
        qCTString<> reason;
        if (FindBrokenShape(reason))
        {
            qCTString<> name;
            GetClassLabel(name);
            qLogError("Collision mesh %s is refused: %s", name.CStr(), reason.CStr());
            return false;
        }
    }
    return true;
}

// Stops at the first bad index and describes it in reason. The shape number counts shapes of all
// kinds: if a box comes first and then a mesh with 8 vertices, index 7 passes and index 8 gives
// "mesh shape 1 uses vertex 8 of 8".
bool qCCollisionMesh::FindBrokenShape(qCTString<>& reason) const
{
    u32 index = 0;
    for (const qI3dShape* shape : m_oShapes)
    {
        if (shape->GetShapeKind() == qCMesh3dShape::kShapeKind)
        {
            // A mesh shape without triangles is valid (its shape collides with nothing); only
            // indices past the vertices would make the library read outside the mesh.
            const qSTriangleMesh& mesh = static_cast<const qCMesh3dShape*>(shape)->m_oMesh;
            const u32 vertices = mesh.m_vVertices.GetCount();
            for (u32 t = 0; t < mesh.m_vTriangles.GetCount(); ++t)
                for (u32 v : mesh.m_vTriangles[t].m_auIndex)
                    if (v >= vertices)
                    {
                        reason.AppendFormat("triangle %u of mesh shape %u uses vertex %u of %u", t, index, v, vertices);
                        return true;
                    }
        }
        ++index;
    }
    return false;
}

// Adds the mesh data still in the list, so after CreateApiObject has dropped the sources the loop
// adds nothing.
void qCCollisionMesh::GetMemoryUsage(u64& ram, u64& vram) const
{
    qIResource::GetMemoryUsage(ram, vram); // the object's size, once
    for (const qI3dShape* shape : m_oShapes)
        if (shape->GetShapeKind() == qCMesh3dShape::kShapeKind)
            ram += static_cast<const qCMesh3dShape*>(shape)->m_oMesh.GetByteSize();
}

void qCCollisionMesh::GetInfo(qCTString<>& out) const
{
    out.Clear();
    out.AppendFormat("%u Shapes", m_oShapes.GetCount());
}

// The source shapes are trimmed whether or not the build succeeded. Without KeepSources the whole
// list goes, and KeepMeshData has no effect; with KeepSources alone the shapes stay but mesh
// shapes lose their mesh data.
bool qCCollisionMesh::CreateApiObject()
{
    if (m_uLoadFlags & CollisionMesh_BoundingBoxOnly)
    {
        // The box has to be computed before the list is cleared, since it is measured from those
        // shapes.
        qCBox3 box;
        GetBoundingBox(box);
        m_oShapes.Clear();
        AppendShape(new qCBox3dShape(box));
    }
    // The previous set must go first, because CreateShapeSet is handed m_pShapeSet to fill and the
    // old pointer would be lost.
    ReleaseApiObject();
    qIPhysicModule* module = qIPhysicModule::GetCurrent();
    const bool built = module && module->CreateShapeSet(m_oShapes, &m_pShapeSet);
    if (!(m_uLoadFlags & CollisionMesh_KeepSources))
        m_oShapes.Clear();
    else if (!(m_uLoadFlags & CollisionMesh_KeepMeshData))
        for (qI3dShape* shape : m_oShapes)
            if (shape->GetShapeKind() == qCMesh3dShape::kShapeKind)
                static_cast<qCMesh3dShape*>(shape)->m_oMesh.Clear();
    return built;
}

bool qCCollisionMesh::ReleaseApiObject()
{
    qSPhysicShapeSet* set = m_pShapeSet;
    // Cleared before the set is destroyed, so a repeated call, such as the destructor's after
    // Reset, finds null and returns true.
    m_pShapeSet = nullptr;
    if (!set)
        return true;
    qIPhysicModule* module = qIPhysicModule::GetCurrent();
    return module && module->DestroyShapeSet(set);
}

// An empty path fails without a log entry. The unit box is not made here but in MakeDefault.
bool qCCollisionMesh::Load()
{
    qCTString<> path;
    GetReadPath(path);
    if (path.IsEmpty())
        return false;
    if (LoadFile(path))
        return true;
    qLogError("Collision mesh file %s is refused: the unit box stands in", path.CStr());
    return false;
}

void qCCollisionMesh::MarkMissing()
{
    // The library's default resource may lack a file without an error. A file that exists but was
    // refused is not reported here either, as Load has already logged it.
    const bool isDefault = m_pLibrary && m_pLibrary->GetCurrentDefaultResource() == this;
    if (!isDefault && m_pDatabaseEntry && !m_pDatabaseEntry->ReadPathExists())
    {
        qCTString<> path;
        GetReadPath(path);
        qLogError("Collision mesh file %s not found: the unit box stands in", path.CStr());
    }
    qIResource::MarkMissing();
    // Runs after the base call so that m_uLoaded ends as 1 and the list holds the box.
    MakeDefault();
}

void qCCollisionMesh::Reset()
{
    ReleaseApiObject();
    qIResource::Reset();
    m_oShapes.Clear();
}

// Only fills the list, with a box of side 1 centred on the origin; the shape set comes from
// CreateApiObject.
void qCCollisionMesh::MakeDefault()
{
    m_uLoaded = 1;
    m_oShapes.Clear();
    AppendShape(new qCBox3dShape(qCBox3(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)));
}

void qCCollisionMesh::GetBoundingBox(qCBox3& out) const
{
    // Starts inside out, so the first shape's extents replace the seed. With no shapes it stays
    // that way, min above max, which GetBoundingCylinder uses to detect emptiness.
    out = qCBox3(kLargest, kLargest, kLargest, -kLargest, -kLargest, -kLargest);
    for (const qI3dShape* shape : m_oShapes)
        shape->ExpandBox(out);
}

void qCCollisionMesh::GetBoundingCylinder(qCCylinder& out) const
{
    out = qCCylinder(qCVec3(0.0f, 0.0f, 0.0f), -kLargest, -kLargest, kLargest);
    qCBox3 box;
    GetBoundingBox(box);
    // The strict comparison lets flat shapes through: a ground plane with min and max Y both 0
    // still gets a cylinder. An empty list returns the inverted seed.
    if (box.m_v3Min.m_fX > box.m_v3Max.m_fX || box.m_v3Min.m_fY > box.m_v3Max.m_fY ||
        box.m_v3Min.m_fZ > box.m_v3Max.m_fZ)
        return;
    // Set before the loop, so the shapes expand a cylinder placed at the box's middle, not at the
    // origin: X from 0 to 4 gives a centre X of 2.
    out.m_v3Center = (box.m_v3Min + box.m_v3Max) * 0.5f;
    for (const qI3dShape* shape : m_oShapes)
        shape->ExpandUprightCylinder(out);
}
