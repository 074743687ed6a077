/*
 * Samples the highest surface of a source object's geometry onto a regular XZ grid and builds a
 * terrain body from it. RecomputeHeights fills the grid, Serialize stores it with the level, and
 * OnEnterScene builds the body from the stored heights without sampling the source again. These
 * steps share m_oWorldBounds, which gives the sampled area, the lowest and highest height and the
 * place of the body. When the owner reports a move, it is derived again from m_oLocalBounds and
 * the owner's position.
 */
#include "physics/PhysicTerrainGo.h"

#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/GoCptGeometry.h"
#include "kernel/system/Log.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "partitioning/TriangleMesh.h"
#include "partitioning/TriangleMeshSet.h"
#include "physics/PhysicGameObjects.h"
#include "physics/PhysicTerrain.h"
#include "physics/PhysicOwner.h"
#include "render/Geometry.h"

#include <cmath>

namespace
{
void FillTerrainComponent(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Terrain Col component"_qs);
    metaClass->SetVersion(qCPhysicTerrainGoCpt::kVersionMajor, qCPhysicTerrainGoCpt::kVersionMinor);
}

bool SerializeBox(qISerializer& s, qCBox3& box)
{
    // The order is part of the stored format: minimum X, Y, Z, then maximum X, Y, Z. The chain
    // stops at the first value that fails.
    return s.SerializeFloat(box.m_v3Min.m_fX, nullptr) && s.SerializeFloat(box.m_v3Min.m_fY, nullptr) &&
           s.SerializeFloat(box.m_v3Min.m_fZ, nullptr) && s.SerializeFloat(box.m_v3Max.m_fX, nullptr) &&
           s.SerializeFloat(box.m_v3Max.m_fY, nullptr) && s.SerializeFloat(box.m_v3Max.m_fZ, nullptr);
}

qCBox3 Moved(const qCBox3& box, const qCVec3& by)
{
    return qCBox3(box.m_v3Min + by, box.m_v3Max + by);
}

// Samples along one axis from min to max every cell, or 0 when that cannot make a grid.
u64 SampleCount(f32 min, f32 max, f32 cell)
{
    // The comparisons are written negated so that a NaN, which compares false, is refused too.
    if (!std::isfinite(min) || !std::isfinite(max) || !(cell > 0.0f) || !std::isfinite(cell) || !(max >= min))
        return 0;
    // A remainder shorter than a cell is dropped: 0 to 10 with a cell of 3 gives 3 steps and so 4
    // samples, at 0, 3, 6 and 9.
    const f64 steps = std::trunc(f64(max - min) / f64(cell));
    // The limit keeps the conversion to u64 in range and lets the caller multiply two counts
    // without overflow.
    return steps < 1e9 ? u64(steps) + 1 : 0;
}

// The source's placement: its world rotation scaled per axis by the geometry's scale, then its place.
qCMatrix4 SourceTransform(const qCGameObject& target, const qCGoCptGeometry& geometry)
{
    qCMatrix4 m;
    m.SetRotationFromQuaternion(target.GetWorldRotation());
    const f32 scale[3] = {geometry.m_v3Scale.m_fX, geometry.m_v3Scale.m_fY, geometry.m_v3Scale.m_fZ};
    for (u32 row = 0; row < 3; ++row)
        for (u32 col = 0; col < 3; ++col)
            m.m_af[row][col] *= scale[row];
    m.SetTranslation(target.GetWorldPosition());
    return m;
}
} // namespace

Q_META_CLASS_REGISTER(qCPhysicTerrainGoCpt, qITransformedGoCpt, MetaClassOption_NoCopy, &FillTerrainComponent)
Q_META_CLASS_REGISTER(qCPhysicTerrainGo, qCPosRotGo, MetaClassOption_NoCopy, &qCPhysicTerrainGo::_RegisterMembers)

qCPhysicTerrainGoCpt::qCPhysicTerrainGoCpt() : m_oSource(this, 3) {}

qCPhysicTerrainGoCpt::~qCPhysicTerrainGoCpt()
{
    // The body reads m_vfHeights in place, so it has to go before the members are destroyed.
    DestroyTerrainBody();
}

qCVec3 qCPhysicTerrainGoCpt::OwnerPosition() const
{
    const qCGameObject* owner = GetOwnerGo();
    // Without an owner the world and local bounds coincide.
    return owner ? owner->GetWorldPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

bool qCPhysicTerrainGoCpt::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    // Saving writes the current layout; loading follows the version the data was stored with.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qITransformedGoCpt::Serialize(s) || !SerializeBox(s, m_oWorldBounds) || !m_oSource.Serialize(s) ||
        !s.SerializeFloat(m_v2CellSize.m_fX, nullptr) || !s.SerializeFloat(m_v2CellSize.m_fY, nullptr))
        return false;
    if (saving || minor >= 2)
    {
        if (!s.SerializeUInt(m_uColumns, nullptr) || !s.SerializeUInt(m_uRows, nullptr) ||
            !SerializeVector(s, m_vfHeights))
            return false;
    }
    if ((saving || minor >= 3) && !m_oFilter.Serialize(s))
        return false;
    if (saving || minor >= 4)
        return SerializeBox(s, m_oLocalBounds);
    // Data below minor 4 holds world bounds only, so the owner's position is taken off: an owner
    // at x = 100 and a world minimum of 90 give a local minimum of -10.
    const qCVec3 owner = OwnerPosition();
    m_oLocalBounds = Moved(m_oWorldBounds, qCVec3(-owner.m_fX, -owner.m_fY, -owner.m_fZ));
    return true;
}

void qCPhysicTerrainGoCpt::OnEnterScene()
{
    qITransformedGoCpt::OnEnterScene();
    m_oSource.Get(GoPtrReason_Other);
    BuildTerrainBody();
}

void qCPhysicTerrainGoCpt::OnExitScene()
{
    // Leaving runs in the reverse order of OnEnterScene: the body, then the source, then the base
    // class.
    DestroyTerrainBody();
    m_oSource.Unresolve();
    qITransformedGoCpt::OnExitScene();
}

void qCPhysicTerrainGoCpt::OnOwnerTransformChanged(u32, bool)
{
    // Only the owner's position counts. A rotation leaves the box axis-aligned and where it was.
    m_oWorldBounds = Moved(m_oLocalBounds, OwnerPosition());
}

void qCPhysicTerrainGoCpt::SetLocalBounds(const qCBox3& bounds)
{
    m_oLocalBounds = bounds;
    OnOwnerTransformChanged(0, false);
}

void qCPhysicTerrainGoCpt::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = qCMatrix4::Identity;
    out.m_b3Box = m_oWorldBounds;
}

// Stores the grid as given. CheckGrid tests it when a body is next built; no body is built here.
void qCPhysicTerrainGoCpt::SetGrid(u32 columns, u32 rows, const qCTVector<f32>& heights)
{
    m_uColumns = columns;
    m_uRows = rows;
    m_vfHeights = heights;
}

const char* qCPhysicTerrainGoCpt::CheckGrid() const
{
    // Widened to 64 bits, because 65536 x 65536 would wrap to 0 in u32 and match an empty list.
    if (u64(m_uColumns) * m_uRows != m_vfHeights.GetCount())
        return "its height count does not match its size";
    if (m_uColumns < 2 || m_uRows < 2)
        return "it needs at least 2 by 2 heights";
    if (u64(m_uColumns) * m_uRows > kMaxSamples)
        return "it has too many heights";
    if (!(m_v2CellSize.m_fX > 0.0f) || !(m_v2CellSize.m_fY > 0.0f) || !std::isfinite(m_v2CellSize.m_fX) ||
        !std::isfinite(m_v2CellSize.m_fY))
        return "its cell size is not positive";
    // Equal heights pass, so flat ground is allowed, while a NaN is refused by the negated test.
    if (!(m_oWorldBounds.m_v3Max.m_fY >= m_oWorldBounds.m_v3Min.m_fY))
        return "its maximum height is below its minimum";
    return nullptr;
}

// Overwrites m_pTerrain without destroying an earlier body, so DestroyTerrainBody has to run
// first, as it does in RecomputeHeights.
void qCPhysicTerrainGoCpt::BuildTerrainBody()
{
    // A grid with nothing in it returns silently. One that is only partly filled in goes on to
    // CheckGrid and is reported.
    if (m_vfHeights.IsEmpty() && m_uColumns == 0 && m_uRows == 0)
        return;
    qIPhysicWorld* world = FindPhysicWorld(GetScene());
    if (!world)
        return;
    qCGameObject* owner = GetOwnerGo();
    if (const char* why = CheckGrid())
    {
        qLogWarn("%s: terrain of %u x %u heights refused: %s; no collision built",
                 owner ? owner->GetName().CStr() : "qCPhysicTerrainGoCpt", m_uColumns, m_uRows, why);
        return;
    }
    qSPhysicTerrainDesc desc;
    desc.m_pfHeights = m_vfHeights.GetData();
    desc.m_iWidth = i32(m_uColumns);
    desc.m_iLength = i32(m_uRows);
    desc.m_fMinHeight = m_oWorldBounds.m_v3Min.m_fY;
    desc.m_fMaxHeight = m_oWorldBounds.m_v3Max.m_fY;
    desc.m_fHeightScale = 1.0f;
    desc.m_bFlipQuadEdges = false;
    qSPhysicPlacement placement;
    placement.m_bKinematic = false;
    placement.m_bAwake = true;
    qIPhysicTerrain* terrain = world->CreateTerrain(m_oFilter, desc, placement);
    if (!terrain)
        return;
    SetPhysicOwner(*terrain, owner, owner ? owner->GetMetaClass() : nullptr);
    if (auto* bullet = dynamic_cast<qCBulletPhysicTerrain*>(terrain))
        bullet->SetHorizontalScale(m_v2CellSize.m_fX, m_v2CellSize.m_fY);
    // The height-field shape centres its height range on its own origin, so the body stands at the
    // middle of the bounds. For heights from 10 to 30 it is placed at 20, and a sample of 10 lies
    // 10 below that, at 10 again. Scale and position are set before SetActive, so the object does
    // not enter the simulation at a wrong place.
    terrain->SetPosition((m_oWorldBounds.m_v3Min + m_oWorldBounds.m_v3Max) * 0.5f);
    terrain->SetActive(true);
    m_pTerrain = terrain;
}

void qCPhysicTerrainGoCpt::DestroyTerrainBody()
{
    // Repeated calls do nothing, which matters because the game object's destructor and the
    // component's own both come here.
    if (!m_pTerrain)
        return;
    if (qIPhysicWorld* world = m_pTerrain->GetWorld())
        world->DestroyTerrain(m_pTerrain);
    m_pTerrain = nullptr;
}

void qCPhysicTerrainGoCpt::RecomputeHeights()
{
    const qCTString<qChar>& path = m_oSource.GetPath();
    // The empty test must come first, since an empty path has no last character to look at. A path
    // ending in ':' is treated like an empty one.
    if (path.IsEmpty() || path[path.GetLength() - 1] == ':')
        return;
    const qCGameObject* target = m_oSource.GetTarget();
    if (!target)
        return;
    const auto* geometryCpt = static_cast<const qCGoCptGeometry*>(target->FindGeometryComponent());
    if (!geometryCpt)
        return;
    qCGeometry* geometry = geometryCpt->m_oGeometry.Get();
    if (!geometry)
        return;
    const qCGameObject* owner = GetOwnerGo();
    const char* name = owner ? owner->GetName().CStr() : "qCPhysicTerrainGoCpt";
    const u64 columns = SampleCount(m_oWorldBounds.m_v3Min.m_fX, m_oWorldBounds.m_v3Max.m_fX, m_v2CellSize.m_fX);
    const u64 rows = SampleCount(m_oWorldBounds.m_v3Min.m_fZ, m_oWorldBounds.m_v3Max.m_fZ, m_v2CellSize.m_fY);
    // This last refusal still comes before the grid is touched, so an early return leaves the old
    // heights and body in place.
    if (columns == 0 || rows == 0 || columns * rows > kMaxSamples)
    {
        qLogWarn("%s: heights not sampled: the bounds and cell size (%g, %g) make no usable grid", name,
                 double(m_v2CellSize.m_fX), double(m_v2CellSize.m_fY));
        return;
    }

    const qCMatrix4 transform = SourceTransform(*target, *geometryCpt);
    qCTVector<qSTriangleMesh*> meshes;
    for (u32 i = 0; i < geometry->m_vMeshes.GetCount(); ++i)
    {
        qCMesh* mesh = geometry->m_vMeshes[i].Get();
        qCMeshBuffer* buffer = mesh ? mesh->m_pMeshBuffer.Get() : nullptr;
        if (buffer)
            meshes.Append(buffer->m_oMeshSet.GetFirstMesh());
    }

    m_vfHeights.Clear();
    m_uColumns = u32(columns);
    m_uRows = u32(rows);
    m_vfHeights.Resize(m_uColumns * m_uRows);
    const f32 minY = m_oWorldBounds.m_v3Min.m_fY;
    for (u32 j = 0; j < m_uRows; ++j)
    {
        const f32 z = m_oWorldBounds.m_v3Min.m_fZ + f32(j) * m_v2CellSize.m_fY;
        for (u32 i = 0; i < m_uColumns; ++i)
        {
            const f32 x = m_oWorldBounds.m_v3Min.m_fX + f32(i) * m_v2CellSize.m_fX;
            // The minimum acts as a floor: with minY = 0, hits at 3 and 5 store 5, while a miss or
            // a hit at -2 stores 0.
            f32 height = minY;
            for (const qSTriangleMesh* mesh : meshes)
            {
                qCVec3 top;
                if (mesh->GetGroundHeight(x, z, transform, top) && top.m_fY > height)
                    height = top.m_fY;
            }
            // X runs fastest, the layout that GetHeight and the height-field shape read: with 4
            // columns, i = 1 and j = 2 is entry 9.
            m_vfHeights[i + j * m_uColumns] = height;
        }
    }
    // Without a physics world BuildTerrainBody returns early, and just the new grid remains.
    DestroyTerrainBody();
    BuildTerrainBody();
}

void qCPhysicTerrainGoCpt::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer)
        return;
    qSImDrawParams draw = params.m_oDrawParams;
    draw.m_bWireframe = 1;
    draw.m_oColor = params.GetColor();
    renderer->DrawBox(m_oWorldBounds, qCMatrix4::Identity, draw);
    // The lines below read heights through GetHeight, which has no bound checks, so a grid that
    // CheckGrid refuses must not reach the loops.
    if (!params.m_abRequests[1] || m_uColumns < 2 || m_uRows < 2 || CheckGrid())
        return;
    draw.m_oColor = qCColor(0.0f, 0.0f, 1.0f, 1.0f);
    auto at = [this](u32 i, u32 j) {
        return qCVec3(m_oWorldBounds.m_v3Min.m_fX + f32(i) * m_v2CellSize.m_fX, GetHeight(i, j),
                      m_oWorldBounds.m_v3Min.m_fZ + f32(j) * m_v2CellSize.m_fY);
    };
    for (u32 j = 0; j + 1 < m_uRows; ++j)
        for (u32 i = 0; i + 1 < m_uColumns; ++i)
        {
            // Each cell draws two of its edges, one along X and one along Z, so a 3 by 3 grid has
            // 4 cells and 8 lines.
            renderer->DrawLine(at(i, j), at(i + 1, j), draw);
            renderer->DrawLine(at(i + 1, j), at(i + 1, j + 1), draw);
        }
}

// ---------------------------------------------------------------------------------------------
// The terrain game object

void qCPhysicTerrainGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCPhysicTerrainGo;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Terrain Col"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    SetClassCategory(meta, GetPhysicsCategory());
    // Shifting the type id by four leaves the low four bits for a method number, here 1.
    if (qIMetaMethod* method = RegisterMetaMethod<C>(meta, (kTypeId << 4) | 1, "Sc_RecomputeHeightMapFromGo"_qs,
                                                     &C::Sc_RecomputeHeightMapFromGo))
        method->SetFlags(kMetaMethodFlag_ToolAction, true);
}

qCPhysicTerrainGo::qCPhysicTerrainGo()
{
    AddComponent(&m_oTerrain, qCTStringRef<qChar>(""));
    // The component's world bounds follow the object only through these notifications.
    m_oTerrain.EnableTransformNotifications();
}

qCPhysicTerrainGo::~qCPhysicTerrainGo()
{
    // The component is a member, so its body is destroyed and it is detached before its own
    // destructor runs.
    m_oTerrain.DestroyTerrainBody();
    RemoveComponent(&m_oTerrain);
}

bool qCPhysicTerrainGo::Serialize(qISerializer& s)
{
    // The order matters when loading: component data below minor 4 needs the owner's position, so
    // the placed part has to be read first.
    return qCPosRotGo::Serialize(s) && s.SerializeObject(m_oTerrain, "m_oTerrain");
}

void qCPhysicTerrainGo::GetDebugBox(qCOBox3& out) const
{
    m_oTerrain.GetDebugBox(out);
}

void qCPhysicTerrainGo::SetPosition(const qCVec3& position)
{
    // The new position is stored before the notifications go out, because the component reads it
    // back from its owner to move the bounds.
    qCPosRotGo::SetPosition(position);
    NotifyLocalTransformChanged(kTransformPosition);
    NotifyWorldTransformChanged(kTransformPosition);
}

void qCPhysicTerrainGo::SetRotation(const qCQuaternion& rotation)
{
    qCPosRotGo::SetRotation(rotation);
    NotifyLocalTransformChanged(kTransformRotation);
    NotifyWorldTransformChanged(kTransformRotation);
}
