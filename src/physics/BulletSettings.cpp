/*
 * Stores the Bullet options and passes them on. A start hook adds the section to the application
 * settings, and Serialize reads or writes its fields in a fixed order guarded by the minor
 * version. Apply pushes two of them into globals: the module's hull switch and the default flags
 * of collision meshes.
 */
#include "physics/BulletSettings.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "physics/BulletPhysicModule.h"
#include "physics/CollisionMesh.h"

qCBulletApplicationSettingsSection::qCBulletApplicationSettingsSection()
{
    // The array has no initialiser in the class, so without this loop its flags would start
    // undefined.
    for (bool& share : m_abShareByShapeType)
        share = true;
}

bool qCBulletApplicationSettingsSection::Serialize(qISerializer& s)
{
    if (!qIApplicationSettingsSection::Serialize(s))
        return false;
    // Saving writes the current layout; loading follows the version in the stream. At minor 1 the
    // hull and scaled mesh switches are read, while the time stepping fields and
    // m_bKeepCollisionMeshSources keep their values.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeBool(m_bForceUpdateAllAabbs, nullptr) || !s.SerializeBool(m_bShapeCacheEnabled, nullptr) ||
        !SerializeArray(s, m_abShareByShapeType))
        return false;
    if (minor >= 1 &&
        (!s.SerializeBool(m_bConvexMeshesAsHulls, nullptr) || !s.SerializeBool(m_bShareScaledTriangleMeshes, nullptr)))
        return false;
    // The order of the calls is the stored layout and differs from the declaration order: the
    // sub-step limit comes before the fixed step. New fields belong at the end, behind a higher
    // minor.
    if (minor >= 2 && (!s.SerializeBool(m_bStretchTimeStep, nullptr) || !s.SerializeInt(m_iMaxSubSteps, nullptr) ||
                       !s.SerializeFloat(m_fFixedTimeStep, nullptr)))
        return false;
    if (minor >= 3 && !s.SerializeBool(m_bKeepCollisionMeshSources, nullptr))
        return false;
    return true;
}

void qCBulletApplicationSettingsSection::Apply()
{
    GetBulletPhysicModule().m_bConvexMeshesAsHulls = m_bConvexMeshesAsHulls;
    u32& flags = GetCollisionMeshDefaultFlags();
    // Changes only this one bit; other default flags stay as they are.
    flags = m_bKeepCollisionMeshSources ? (flags | CollisionMesh_KeepSources) : (flags & ~u32(CollisionMesh_KeepSources));
}

const char* qCBulletApplicationSettingsSection::GetShapeTypeName(u32 type)
{
    static const char* const s_Names[kShapeTypeCount] = {
        "Box", "Triangle", "Tetrahedral", "ConvexTriangleMesh", "ConvexHull", "ConvexPointCloud", "CustomPolyhedral",
        "IMPLICIT_CONVEX_SHAPES_START_HERE", "Sphere", "MultiSphere", "Capsule", "Cone", "Convex", "Cylinder",
        "UniformScaling", "MinkowskiSum", "MinkowskiDifference", "BOX_2D", "CONVEX_2D", "CustomConvex",
        "CONCAVE_SHAPES_START_HERE", "TriangleMesh", "ScaledTriangleMesh", "FastConcaveMesh", "Terrain", "GImpact",
        "MultimaterialTriangleMesh", "EMPTY", "STATIC_PLANE_PROXYTYPE", "CUSTOM_CONCAVE_SHAPE_TYPE",
        "CONCAVE_SHAPES_END_HERE", "Compound", "SoftBody", "HFFluid", "HFFluidBuoyantConvex", "Invalid"};
    // Type 35 gives "Invalid", 36 an empty name.
    return type < kShapeTypeCount ? s_Names[type] : "";
}

void CreateBulletSectionHook(bool start)
{
    if (start)
        qGlApplicationSettings.AddDefaultSection(qCBulletApplicationSettingsSection::kTypeId, "Bullet");
}

void BulletProfilingHook(bool)
{
    // The library is built without its profiler (BT_NO_PROFILE): it keeps no state to release.
}

namespace
{
qSInitHook gCreateBulletSectionHook(&CreateBulletSectionHook, 3200);
qSInitHook gBulletProfilingHook(&BulletProfilingHook, 3000);

void FillSectionClass(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>("Bullet"));
    // Serialize saves the layout of kVersionMinor, so the class has to be registered with the same
    // number.
    metaClass->SetVersion(qCBulletApplicationSettingsSection::kVersionMajor,
                          qCBulletApplicationSettingsSection::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCBulletApplicationSettingsSection, qIApplicationSettingsSection, MetaClassOption_None,
                      &FillSectionClass)
