// The merged-mesh configuration object: stored settings, object collection and clustering.
#include "world/MergeMeshCookConfigGo.h"

#include "game_framework/GameLevel.h"
#include "game_objects/MultiGameObject.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "render/MeshBuffer.h"
#include "world/StaticMeshGo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

Q_META_CLASS_REGISTER(qCMergeMeshCookConfigGo, qIImmaterialGo, MetaClassOption_NoCopy,
                      &qCMergeMeshCookConfigGo::_RegisterMembers)

void qCMergeMeshCookConfigGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCMergeMeshCookConfigGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Merge Mesh Cook Config"_qs);
    // The editor offers the steps as buttons; the members below each heading fall under it.
    const auto button = [](qIMetaMethod* method, const char* label) {
        // Registration may hand back no method; the button is then skipped.
        if (!method)
            return;
        method->SetFlags(kMetaMethodFlag_ToolAction, true);
        if (label)
            method->SetLabel(qCTStringRef<qChar>(label));
    };
    button(RegisterMetaMethod<C>(meta, 0x0E531844u, "UI_GenerateCluster"_qs, &C::UI_GenerateCluster), "Preview Cluster");
    button(RegisterMetaMethod<C>(meta, 0x0E531845u, "UI_MergeFromGeneratedCluster"_qs, &C::UI_MergeFromGeneratedCluster),
           nullptr);
    button(RegisterMetaMethod<C>(meta, 0x0E53183Fu, "UI_DirectMerge"_qs, &C::UI_DirectMerge), nullptr);
    SetPendingMemberGroup("Export"_qs);
    RegisterMetaAttribute<C, &C::m_sDirectoryName>(meta, 0x0E53183Eu, "m_sDirectoryName"_qs);
    SetPendingMemberGroup("GOs Option"_qs);
    RegisterMetaAttribute<C, &C::m_uMaxGameObjectVertex>(meta, 0x0E531846u, "m_uMaxGameObjectVertex"_qs);
    SetPendingMemberGroup("Cluster"_qs);
    RegisterMetaAttribute<C, &C::m_uMaxVertexCluster>(meta, 0x0E531840u, "m_uMaxVertexCluster"_qs);
    RegisterMetaAttribute<C, &C::m_fRadiusMaxCluster>(meta, 0x0E531841u, "m_fRadiusMaxCluster"_qs);
    RegisterMetaAttribute<C, &C::m_fMinKMeanMovement>(meta, 0x0E531842u, "m_fMinKMeanMovement"_qs);
    RegisterMetaAttribute<C, &C::m_iMaxKMeanIteration>(meta, 0x0E531843u, "m_iMaxKMeanIteration"_qs);
    SetPendingMemberGroup("Debug"_qs);
    button(RegisterMetaMethod<C>(meta, 0x0E5487EFu, "Ui_PrevMat"_qs, &C::Ui_PrevMat), "<");
    button(RegisterMetaMethod<C>(meta, 0x0E5487EEu, "Ui_NextMat"_qs, &C::Ui_NextMat), ">");
    RegisterMetaAttribute<C, &C::m_uDrawClusterMat>(meta, 0x0E531844u, "m_uDrawClusterMat"_qs);
    RegisterMetaProperty<C>(meta, 0x0E531847u, "Ui_GetMatName"_qs, &C::Ui_GetMatName);
    RegisterMetaProperty<C>(meta, 0x0E5487EDu, "UI_GetNumValidCluster"_qs, &C::UI_GetNumValidCluster);
    RegisterMetaAttribute<C, &C::m_bDrawRange>(meta, 0x0E87C9A9u, "m_bDrawRange"_qs);
    RegisterMetaAttribute<C, &C::m_bDrawClusterNum>(meta, 0x0EF68975u, "m_bDrawClusterNum"_qs);
    // Ends the Debug heading, so that no group is left pending after this class.
    SetPendingMemberGroup(qCTStringRef<qChar>());
}

qCMergeMeshCookConfigGo::~qCMergeMeshCookConfigGo()
{
    // Holders placed in this list belong to the configuration object, which frees them here.
    for (qCMultiGameObject* holder : m_vpRemovedHolders)
        delete holder;
}

bool qCMergeMeshCookConfigGo::Serialize(qISerializer& s)
{
    // Savers write the layout of the registered version, readers read the stored one.
    const u32 v = s.IsReleasing() ? kVersionMinor : StoredMinor(s, *GetStaticMetaClass());
    if (!qCGameObject::Serialize(s))
        return false;
    // Fields are only ever read from the minor version that introduced them. Minor 2 data, for
    // instance, ends after the iteration count, and m_uMaxGameObjectVertex keeps its present
    // value. The order of the calls is the stored layout.
    if (v >= 1 && (!s.SerializeString(m_sDirectoryName, nullptr) || !s.SerializeUInt(m_uMaxVertexCluster, nullptr) ||
                   !s.SerializeFloat(m_fRadiusMaxCluster, nullptr)))
        return false;
    if (v >= 2 && (!s.SerializeFloat(m_fMinKMeanMovement, nullptr) || !s.SerializeUInt(m_iMaxKMeanIteration, nullptr)))
        return false;
    if (v >= 3 && !s.SerializeUInt(m_uMaxGameObjectVertex, nullptr))
        return false;
    return true;
}

void qCMergeMeshCookConfigGo::Ui_PrevMat()
{
    // Adding n before subtracting keeps the unsigned index from wrapping below zero: with 3
    // groups, 0 becomes (0 + 3 - 1) % 3 = 2. Without groups the index stays as it is, which also
    // avoids a modulo by zero.
    const u32 n = u32(m_vGroups.size());
    if (n)
        m_uDrawClusterMat = (m_uDrawClusterMat + n - 1) % n;
}

void qCMergeMeshCookConfigGo::Ui_NextMat()
{
    const u32 n = u32(m_vGroups.size());
    if (n)
        m_uDrawClusterMat = (m_uDrawClusterMat + 1) % n;
}

qCTString<qChar> qCMergeMeshCookConfigGo::Ui_GetMatName() const
{
    // The index is an editable attribute and the groups are rebuilt by each generation, so it can
    // point past the end. A group may also stand for parts without a material.
    if (m_uDrawClusterMat >= u32(m_vGroups.size()) || !m_vGroups[m_uDrawClusterMat].m_pMaterial)
        return qCTString<qChar>("<None>"_qs);
    qCResourceRef reference;
    m_vGroups[m_uDrawClusterMat].m_pMaterial->GetReference(reference);
    qCTString<qChar> path;
    reference.GetFullPath(path);
    return path;
}

u32 qCMergeMeshCookConfigGo::UI_GetNumValidCluster() const
{
    if (m_uDrawClusterMat >= u32(m_vGroups.size()))
        return 0;
    // Refinement can empty a cluster but leaves it in the list so that the indices held by members
    // stay valid; the empty ones are left out here.
    u32 count = 0;
    for (const qSMergeMeshCluster& cluster : m_vGroups[m_uDrawClusterMat].m_vClusters)
        count += cluster.m_vpMembers.IsEmpty() ? 0 : 1;
    return count;
}

// Files one mesh part under the material it is really drawn with, creating the group on first use.
// The slot is the part's index in its geometry and selects the object's material override.
void qCMergeMeshCookConfigGo::AddMember(qCStaticMeshGO& object, const qCMeshPtr& part, u32 slot)
{
    qCGoCptGeometry& geometry = object.GetGeometry();
    geometry.SetMaterialReferenceCount(slot + 1);
    qCMaterialPtr material = part->m_pMaterial;
    qCMaterialRef& override = geometry.GetMaterialReferenceForWrite(slot);
    // An override replaces the part's own material only when it loads and is not missing;
    // otherwise the part's material stands.
    if (!override.IsEmpty())
    {
        const u32 flags = 1;
        qCMaterialPtr loaded;
        GetMaterialLibrary().GetResource(override, &flags, loaded);
        if (loaded && loaded->IsLoaded() && !loaded->IsMissing())
            material = loaded;
    }
    SGroup* group = nullptr;
    // Materials are compared by identity, so parts share a group only when they use the same
    // material object. Parts with no material gather in one group of their own.
    for (SGroup& candidate : m_vGroups)
        if (candidate.m_pMaterial.Get() == material.Get())
        {
            group = &candidate;
            break;
        }
    if (!group)
    {
        group = &m_vGroups.emplace_back();
        group->m_pMaterial = material;
    }
    // Clusters keep the addresses of these entries, so members must not be added or moved once
    // clustering has begun.
    qSMergeMeshEntry* member = &group->m_vMembers.emplace_back();
    member->m_pObject = &object;
    member->m_pPart = part;
    member->m_uVertexCount = part->m_pMeshBuffer ? part->m_pMeshBuffer->m_oMeshSet.GetVertexCount() : 0;
    qCVec3 centre(0.0f, 0.0f, 0.0f);
    if (part->m_pMeshBuffer)
    {
        const qCBox3& box = part->m_pMeshBuffer->m_oBounds;
        centre = (box.m_v3Min + box.m_v3Max) * 0.5f;
    }
    // Scale acts along the object's own axes and so comes before the rotation. Bounds from (0, 0,
    // 0) to (2, 4, 2) have the centre (1, 2, 1); a scale of (2, 1, 1) makes it (2, 2, 1), which is
    // then rotated and moved to the object's position.
    const qCVec3& scale = geometry.m_v3Scale;
    centre = qCVec3(centre.m_fX * scale.m_fX, centre.m_fY * scale.m_fY, centre.m_fZ * scale.m_fZ);
    member->m_v3Position = object.GetRotation().Rotate(centre) + object.GetPosition();
}

// Gathers the mergeable parts of a level and, by recursion, of the sub-levels its holders bring
// in.
void qCMergeMeshCookConfigGo::CollectObjects(qCGameLevel& level)
{
    // The loop runs over a copy of the list, so it is not disturbed if loading a holder changes
    // the level's own list.
    const qCTVector<qCGameObject*> objects(level.GetGameObjects());
    for (qCGameObject* object : objects)
    {
        if (auto* mesh = dynamic_cast<qCStaticMeshGO*>(object))
        {
            // State 1 leaves the object out and state 0 takes it even when inactive; with other
            // values IsActive decides.
            const u32 ignored = mesh->m_bIgnoredByMerge.m_uState;
            if (ignored == 1 || !(mesh->IsActive() || ignored == 0) || mesh->GetGeometry().m_oGeometry.IsEmpty())
                continue;
            const u32 flags = 1;
            qCGeometryPtr geometry;
            GetGeometryLibrary().GetResource(mesh->GetGeometry().m_oGeometry, &flags, geometry);
            if (!geometry || geometry->m_vMeshes.IsEmpty())
                continue;
            u32 vertices = 0;
            for (const qCMeshPtr& part : geometry->m_vMeshes)
                if (part && part->m_pMeshBuffer)
                    vertices += part->m_pMeshBuffer->m_oMeshSet.GetVertexCount();
            // The limit applies to the whole object, not to a part: with a limit of 1000, parts of
            // 600 and 400 vertices are both left out, while 600 and 399 are both taken.
            if (vertices >= m_uMaxGameObjectVertex)
                continue;
            // Null parts are passed over but still count in d, which keeps it matched to the
            // material slot.
            for (u32 d = 0; d < geometry->m_vMeshes.GetCount(); ++d)
                if (geometry->m_vMeshes[d] && geometry->m_vMeshes[d]->m_pMeshBuffer)
                    AddMember(*mesh, geometry->m_vMeshes[d], d);
        }
        else if (auto* holder = dynamic_cast<qCMultiGameObject*>(object))
        {
            if (holder->m_bIgnoreMerge || !holder->IsActive())
                continue;
            if (!holder->IsLoaded())
            {
                // Loaded for the merge alone: the sub-level stays out of the scene.
                holder->SetAddOnLoad(false);
                holder->ResolveLevelReference();
                holder->Load();
            }
            // A holder that failed to load has no level to walk and is not recorded.
            if (!holder->IsLoaded())
                continue;
            // Recorded before the recursion, so an outer holder precedes the ones nested in it.
            m_vpSubLevels.Append(holder);
            CollectObjects(holder->GetPrefabLevel());
        }
    }
}

// Opens a cluster centred on the member without asking CanAccept, so a part that exceeds the
// vertex limit by itself still gets a place. The caller must store the returned index in the
// member and enter the cluster in the grid.
u32 qCMergeMeshCookConfigGo::AddCluster(SGroup& group, u32 member) const
{
    qSMergeMeshCluster& cluster = group.m_vClusters.emplace_back();
    cluster.m_v3Centre = group.m_vMembers[member].m_v3Position;
    cluster.m_uMaxVertexCount = m_uMaxVertexCluster;
    cluster.m_fRadius = m_fRadiusMaxCluster;
    cluster.AddMember(group.m_vMembers[member]);
    return u32(group.m_vClusters.size()) - 1;
}

namespace
{
// The clusters by the cell of their centre, cells as wide as the join radius: a member can only
// join clusters of the cells round its object's position.
class CClusterGrid
{
public:
    // A tiny, negative, infinite or NaN radius gives no usable cell width. Zero then marks the
    // fallback in which all clusters share one cell.
    explicit CClusterGrid(f32 radius) : m_fCell(radius > 1e-3f && std::isfinite(radius) ? radius : 0.0f) {}

    void Insert(u32 cluster, const qCVec3& centre) { m_Cells[KeyOf(centre)].push_back(cluster); }
    // The centre must be the one the cluster was inserted with, since it yields the key; with
    // another centre the old entry could stay behind.
    void Erase(u32 cluster, const qCVec3& centre)
    {
        auto found = m_Cells.find(KeyOf(centre));
        if (found == m_Cells.end())
            return;
        std::vector<u32>& list = found->second;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == cluster)
            {
                // Filling the gap with the last entry is quick but changes the order within the
                // cell, so callers must not rely on it.
                list[i] = list.back();
                list.pop_back();
                break;
            }
    }
    // Every cluster whose centre may lie within the radius of p, in no set order.
    void Gather(const qCVec3& p, std::vector<u32>& out) const
    {
        out.clear();
        if (m_fCell == 0.0f)
        {
            for (const auto& cell : m_Cells)
                out.insert(out.end(), cell.second.begin(), cell.second.end());
            return;
        }
        // With cells as wide as the radius, a centre within reach is at most one cell away on each
        // axis, so 27 cells suffice. With radius 2, x = 3.9 lies in cell 1 and a centre at 5.8 in
        // cell 2; one at 6.1 is in cell 3, but already 2.2 away.
        const std::array<i64, 3> at = CellOf(p);
        for (i64 dx = -1; dx <= 1; ++dx)
            for (i64 dy = -1; dy <= 1; ++dy)
                for (i64 dz = -1; dz <= 1; ++dz)
                {
                    auto found = m_Cells.find(Pack({at[0] + dx, at[1] + dy, at[2] + dz}));
                    if (found != m_Cells.end())
                        out.insert(out.end(), found->second.begin(), found->second.end());
                }
    }

private:
    std::array<i64, 3> CellOf(const qCVec3& p) const
    {
        auto axis = [this](f32 v) {
            // Floor keeps cells equally wide across zero: -0.5 with width 2 falls in cell -1,
            // where truncation would put it in cell 0 with the positive side. Coordinates that are
            // not finite go to cell 0.
            const f64 c = std::floor(f64(v) / f64(m_fCell));
            // Far or broken positions share the outermost cells.
            return i64(std::isfinite(c) ? std::clamp(c, -1048575.0, 1048575.0) : 0.0);
        };
        return {axis(p.m_fX), axis(p.m_fY), axis(p.m_fZ)};
    }
    static u64 Pack(const std::array<i64, 3>& c)
    {
        // The offset moves a clamped index into 1 to 2097151, which fits 21 bits, so the three
        // axes sit side by side in 63 bits. A neighbour one below the lowest cell still gives 0
        // rather than a negative number.
        return (u64(c[0] + 1048576) << 42) | (u64(c[1] + 1048576) << 21) | u64(c[2] + 1048576);
    }
    u64 KeyOf(const qCVec3& p) const { return m_fCell == 0.0f ? 0 : Pack(CellOf(p)); }

    f32 m_fCell;
    std::unordered_map<u64, std::vector<u32>> m_Cells;
};
} // namespace

// Drops the previous result and builds groups and clusters anew; without a level both stay empty.
void qCMergeMeshCookConfigGo::GenerateClusters()
{
    m_vGroups.clear();
    m_vpSubLevels.Clear();
    if (qCGameLevel* level = GetLevel())
        CollectObjects(*level);
    // Clustering waits until all objects are collected, because clusters point at the groups'
    // entries.
    for (SGroup& group : m_vGroups)
        ClusterGroup(group);
}

// Clusters one material's members in the manner of k-means, but with a radius and a vertex limit
// and without a fixed number of clusters. Clusters are named by index throughout, since the list
// grows during the work.
void qCMergeMeshCookConfigGo::ClusterGroup(SGroup& group) const
{
    const u32 n = u32(group.m_vMembers.size());
    constexpr u32 kNone = ~0u;
    for (qSMergeMeshEntry& member : group.m_vMembers)
        member.m_uCluster = kNone;
    CClusterGrid grid(m_fRadiusMaxCluster);
    std::vector<u32> candidates;
    auto join = [&group](u32 cluster, u32 m) {
        group.m_vClusters[cluster].AddMember(group.m_vMembers[m]);
        group.m_vMembers[m].m_uCluster = cluster;
    };
    // Seeding: the first cluster that takes the member, its centre recomputed at once.
    for (u32 m = 0; m < n; ++m)
    {
        // The lookup uses the object's position because CanAccept measures from there, not from
        // the stored centre of the part's bounds.
        grid.Gather(group.m_vMembers[m].m_pObject->GetPosition(), candidates);
        u32 first = kNone;
        for (u32 c : candidates)
            if (c < first && group.m_vClusters[c].CanAccept(group.m_vMembers[m]))
                first = c;
        if (first == kNone)
        {
            const u32 c = AddCluster(group, m);
            group.m_vMembers[m].m_uCluster = c;
            grid.Insert(c, group.m_vClusters[c].m_v3Centre);
            continue;
        }
        qSMergeMeshCluster& cluster = group.m_vClusters[first];
        // Must come before the centre changes, as the old centre is needed to find the grid entry.
        grid.Erase(first, cluster.m_v3Centre);
        join(first, m);
        cluster.UpdateCentre();
        grid.Insert(first, cluster.m_v3Centre);
    }
    // Refinement: each member moves to the nearest cluster that takes it; centres follow after the
    // pass, until they move no more than the limit in sum.
    for (u32 pass = 0; pass < m_iMaxKMeanIteration || pass == 0; ++pass)
    {
        for (u32 m = 0; m < n; ++m)
        {
            qSMergeMeshEntry& member = group.m_vMembers[m];
            // The member leaves its cluster first; otherwise CanAccept would refuse its present
            // home as a duplicate, or count its vertices twice. With a limit of 100 and a total of
            // 90 that includes its own 30, staying would test 120 instead of 90.
            group.m_vClusters[member.m_uCluster].RemoveMember(member);
            member.m_uCluster = kNone;
            grid.Gather(member.m_pObject->GetPosition(), candidates);
            u32 best = kNone;
            f32 bestDistance = 0.0f;
            for (u32 c : candidates)
            {
                if (!group.m_vClusters[c].CanAccept(member))
                    continue;
                const f32 distance = (member.m_v3Position - group.m_vClusters[c].m_v3Centre).GetNorm();
                // Equal distances go to the lower index, which keeps the outcome independent of
                // the grid's order.
                if (best == kNone || distance < bestDistance || (distance == bestDistance && c < best))
                {
                    best = c;
                    bestDistance = distance;
                }
            }
            if (best == kNone)
            {
                // The new cluster enters the grid at once, so later members of the same pass can
                // join it. Emptied clusters also remain there at their last centre and can be
                // filled again.
                const u32 c = AddCluster(group, m);
                member.m_uCluster = c;
                grid.Insert(c, group.m_vClusters[c].m_v3Centre);
            }
            else
                join(best, m);
        }
        f32 moved = 0.0f;
        for (u32 c = u32(group.m_vClusters.size()); c-- > 0;)
        {
            qSMergeMeshCluster& cluster = group.m_vClusters[c];
            // UpdateCentre would send an empty cluster to the origin and count that jump as
            // movement, which could keep the passes going.
            if (cluster.m_vpMembers.IsEmpty())
                continue;
            const qCVec3 before = cluster.m_v3Centre;
            moved += cluster.UpdateCentre();
            // The grid entry moves only with the centre, and the saved position finds the old
            // cell.
            if (!(cluster.m_v3Centre == before))
            {
                grid.Erase(c, before);
                grid.Insert(c, cluster.m_v3Centre);
            }
        }
        // Written as a negated comparison so that a NaN sum ends the loop too. With a limit of
        // 0.5, shifts of 0.3 and 0.1 stop it, while 0.3 and 0.4 lead to another pass.
        if (!(moved > m_fMinKMeanMovement))
            break;
    }
}

void qCMergeMeshCookConfigGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qIImmaterialGo::DebugDraw(renderer, params);
    if (!renderer || m_uDrawClusterMat >= u32(m_vGroups.size()))
        return;
    const u32 r = m_uDrawClusterMat;
    const SGroup& group = m_vGroups[r];
    qCTVector<qCColor> colours;
    for (u32 i = 0; i < u32(group.m_vClusters.size()); ++i)
    {
        // The seed depends only on the group and cluster index, so a cluster keeps its colour from
        // frame to frame. Cluster 0 has seed 0 and thus the same colour in every group.
        u32 state = 1234u * (r + 1) * i;
        auto next = [&state]() {
            state = state * 214013u + 2531011u;
            return f32((state >> 16) & 0x7FFFu) / 32767.0f;
        };
        next();
        // Separate declarators fix the order of the three draws; as constructor arguments they
        // could be evaluated in any order.
        const f32 blue = next(), green = next(), red = next();
        // Added before empty clusters are skipped, so that colours stays indexed by cluster.
        colours.Append(qCColor(red, green, blue, 1.0f));
        const qSMergeMeshCluster& cluster = group.m_vClusters[i];
        if (cluster.m_vpMembers.IsEmpty())
            continue;
        qSImDrawParams draw = qSImDrawParams::GetDefault();
        draw.m_oColor = colours[i];
        renderer->DrawSphereCircles(cluster.m_v3Centre, 0.5f, draw);
        if (m_bDrawClusterNum)
        {
            char text[16];
            // The longest u32 has ten digits, so 16 characters hold it with its terminator.
            std::snprintf(text, sizeof(text), "%u", i);
            renderer->DrawText3d(qCTString<>(qCTStringRef<>(text)), cluster.m_v3Centre, 1.0f, draw);
        }
        // Draws the radius as set now, which differs from the one the clusters were built with if
        // it was edited since.
        if (m_bDrawRange)
            renderer->DrawCircleAxes(cluster.m_v3Centre, m_fRadiusMaxCluster, qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), draw);
    }
    for (const qSMergeMeshEntry& member : group.m_vMembers)
    {
        // Passes over members whose index names no cluster, such as the unassigned marker.
        if (member.m_uCluster >= colours.GetCount())
            continue;
        qSImDrawParams draw = qSImDrawParams::GetDefault();
        draw.m_oColor = colours[member.m_uCluster];
        renderer->DrawLine(group.m_vClusters[member.m_uCluster].m_v3Centre, member.m_v3Position, draw);
        if ((params.m_abRequests[0] || params.m_abRequests[1]) && member.m_pPart && member.m_pPart->m_pMeshBuffer)
        {
            // The mesh follows the object's present transform, while the line ends at the position
            // stored during collection; they part if the object has moved since.
            draw.m_m4Transform.SetRotationScale(member.m_pObject->GetRotation(), member.m_pObject->GetGeometry().m_v3Scale);
            draw.m_m4Transform.SetTranslation(member.m_pObject->GetPosition());
            renderer->DrawMeshBuffer(member.m_pPart->m_pMeshBuffer.Get(), draw);
        }
    }
}
