/*
 * Looks for a navigation polygon near the object and draws the outcome. Each debug draw that has a
 * renderer runs Search again, which sets m_bFound and m_uPolyRef; the boxes, the polygon and the
 * labels follow from these two. If a mesh is chosen, only that one is asked, otherwise the meshes
 * of the scene's navigation world are tried in turn. The mesh pointer is held between entering and
 * leaving the scene, and the update step is joined between game start and game stop.
 */
#include "navigation/navmesh/DetourFlagsFindTestGo.h"

#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "game_framework/navigation/DetourFlags.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/DetourSceneContext.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCDetourFlagsFindTestGo, qCPosRotGo, MetaClassOption_NoCopy,
                      &qCDetourFlagsFindTestGo::_RegisterMembers)

namespace
{
const qCColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const qCColor kRed(1.0f, 0.0f, 0.0f, 1.0f);

// The integer part of v as 16 bits; out-of-range and NaN values are held to the ends.
u16 ToU16(f32 v)
{
    // Written as a negated test because NaN fails every comparison and so gives 0 here. Both
    // limits matter, since casting an out-of-range float to an integer is undefined: 3.9 gives 3,
    // 70000 gives 65535.
    if (!(v > 0.0f))
        return 0;
    return v >= 65535.0f ? u16(65535) : u16(v);
}
} // namespace

void qCDetourFlagsFindTestGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCDetourFlagsFindTestGo;
    // Serialize chooses its layout by the minor version, so a new stored field needs a higher
    // minor and a matching test there.
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Detour flags find tester"_qs);
    if (auto* mesh = Q_META_ATTRIBUTE(meta, C, m_pMeshGo, 0x00D2A18Du))
        mesh->SetLabel("Nav. mesh"_qs);
    if (auto* radius = Q_META_ATTRIBUTE(meta, C, m_v3HalfExtent, 0x00D2A190u))
    {
        radius->SetLabel("Radius"_qs);
        radius->AddConstraint(new qCTMinMetaConstraint<qCVec3>(qCVec3(0.0f, 0.0f, 0.0f)));
    }
    if (auto* flags = Q_META_ATTRIBUTE(meta, C, m_u8Flags, 0x00D2A18Fu))
        flags->SetLabel("Flags"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bWDrawPolyWireframe, 0x00D2A18Eu);
    RegisterMetaProperty<C>(meta, 0x0B9479FAu, "Ui_GetPolyRef"_qs, &C::Ui_GetPolyRef);
}

qCDetourFlagsFindTestGo::qCDetourFlagsFindTestGo() : m_pMeshGo(this, 1) {}

qCDetourFlagsFindTestGo::~qCDetourFlagsFindTestGo()
{
    // Covers an object destroyed without a game stop; after a normal stop this is a second Leave.
    m_oUpdate.Leave<UpdateStep>(this);
}

// The stored order is base class, mesh pointer, flags, half extent, wireframe switch. Any failed
// step ends it, with the fields before it already changed.
bool qCDetourFlagsFindTestGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s) || !m_pMeshGo.Serialize(s) || !s.SerializeUChar(m_u8Flags, nullptr))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // From minor 1 the half extent is three floats; minor 0 has a single radius.
    if (minor >= 1)
    {
        if (!s.SerializeFloat(m_v3HalfExtent.m_fX, nullptr) || !s.SerializeFloat(m_v3HalfExtent.m_fY, nullptr) ||
            !s.SerializeFloat(m_v3HalfExtent.m_fZ, nullptr))
            return false;
    }
    else
    {
        f32 radius = m_v3HalfExtent.m_fX;
        if (!s.SerializeFloat(radius, nullptr))
            return false;
        // An old radius of 2 becomes the half extent (2, 2, 2).
        m_v3HalfExtent = qCVec3(radius, radius, radius);
    }
    // Data older than minor 2 has no wireframe switch; the member keeps its value and the result
    // is still true.
    return minor < 2 || s.SerializeBool(m_bWDrawPolyWireframe, nullptr);
}

void qCDetourFlagsFindTestGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // GetTargetMesh only reads the pointer's present target, so the target is asked for here and
    // let go in OnExitScene.
    m_pMeshGo.Get(GoPtrReason_Other);
}

void qCDetourFlagsFindTestGo::OnExitScene()
{
    qCPosRotGo::OnExitScene();
    m_pMeshGo.Unresolve();
}

void qCDetourFlagsFindTestGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    m_oUpdate.Join<UpdateStep>(this);
}

void qCDetourFlagsFindTestGo::OnGameStop()
{
    // Leaves the step before the base class stops, the reverse of the order in OnGameStart.
    m_oUpdate.Leave<UpdateStep>(this);
    qCPosRotGo::OnGameStop();
}

// Writes only the translation and the half size; the box centre stays as the caller passed it.
void qCDetourFlagsFindTestGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform.SetTranslation(GetWorldPosition());
    out.m_b3Box.SetHalfSizeKeepCentre(m_v3HalfExtent);
}

qCDetourNavMeshByTiles* qCDetourFlagsFindTestGo::GetTargetMesh() const
{
    // The cast is unchecked and relies on the pointer accepting no other class of object.
    auto* target = static_cast<qCBasicDetourNavMeshByTilesGo*>(m_pMeshGo.GetTarget());
    return target ? &target->GetMesh() : nullptr;
}

void qCDetourFlagsFindTestGo::Search()
{
    // Reset first, so a search that finds nothing leaves no reference from the one before.
    m_bFound = false;
    m_uPolyRef = 0;
    qSDetourQueryFilter filter;
    filter.setIncludeFlags(m_u8Flags);
    const qCVec3 pos = GetWorldPosition();
    auto find = [&](qCDetourNavMeshByTiles& mesh) {
        u32 ref = 0;
        // A mesh whose grid is not ready is not queried; status 0 lacks the success bit and counts
        // as not found.
        const u32 status = mesh.m_bGridReady ? mesh.QueryNearestPoly(pos, m_v3HalfExtent, filter, ref) : 0u;
        // Success alone is not enough: a reference of 0 stands for no polygon.
        if ((status & qIDetourRequestMesh::kStatusSuccess) && ref != 0)
        {
            m_bFound = true;
            m_uPolyRef = ref;
        }
        return m_bFound;
    };
    if (qCDetourNavMeshByTiles* mesh = GetTargetMesh())
    {
        // A miss in the chosen mesh is final; the scene's other meshes are not tried.
        find(*mesh);
        return;
    }
    // The first mesh with a hit ends the search, so list order decides, not which mesh has the
    // closer polygon. Meshes that do not overlap the search box are passed over.
    if (qCDetourSceneContext* context = FindDetourSceneContext(GetScene()))
        for (qCDetourNavMeshByTiles* mesh : context->m_oWorld.GetNavMeshes())
            if (mesh->OverlapsBox(pos, m_v3HalfExtent) && find(*mesh))
                return;
}

// Turns a position into a range of whole cells counted from the tile's minimum, rounded as Detour
// does for its bounding-volume tree. The lower bound is made even and the upper one odd, so the
// range is never empty. With cells of 0.5 and a position 3.6 past the minimum, 7.2 gives lo 6, and
// 8.2 gives hi 9. The cell size must be above 0, which DebugDraw checks.
void qCDetourFlagsFindTestGo::ComputeQueryCell(const qCVec3& pos, const qCBox3& tileBox, f32 cellSize, u16 lo[3],
                                               u16 hi[3])
{
    const f32 q = 1.0f / cellSize;
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 min = tileBox.m_v3Min[i];
        // Holds the position inside the tile box first, so a point outside gives the cells at the
        // nearest edge.
        const f32 c = (pos[i] < min ? min : std::min(pos[i], tileBox.m_v3Max[i])) - min;
        lo[i] = u16(ToU16(c * q) & ~1u);
        hi[i] = u16(ToU16(c * q + 1.0f) | 1u);
    }
}

// Describes the last Search, so that has to run first. The names are those of the flags searched
// for, not the flags of the polygon found: m_u8Flags of 5 lists the names of bits 0 and 2, joined
// by a bar.
void qCDetourFlagsFindTestGo::GetLabels(qCTString<qChar>& flags, qCTString<qChar>& reference) const
{
    flags.Clear();
    if (!m_bFound)
        flags = "<not found>"_qs;
    else
    {
        const qCDetourFlagsMgr& manager = qCDetourFlagsMgr::GetInstance();
        for (u32 bit = 0; bit < 6; ++bit)
        {
            if (!((m_u8Flags >> bit) & 1u))
                continue;
            if (!flags.IsEmpty())
                flags.Append(" | "_qs);
            flags.Append(manager.GetFlagName(bit));
        }
        // Reached when no bit from 0 to 5 is set, even if bit 6 or 7 is.
        if (flags.IsEmpty())
            flags = "<none>"_qs;
    }
    // Shows 0 when nothing was found, as Search clears the reference.
    reference = qCTString<qChar>::FromFormat("%u", m_uPolyRef);
}

void qCDetourFlagsFindTestGo::DrawDebug(qCImRenderer& renderer)
{
    if (qIDebugDrawFlags::IsOn(qCDetourSceneContext::kEnvironmentFlagId))
        DebugDraw(&renderer, qSGoDebugDrawParams());
}

void qCDetourFlagsFindTestGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPosRotGo::DebugDraw(renderer, params);
    if (!renderer)
        return;
    // Must come before anything below reads m_bFound or m_uPolyRef; drawing therefore changes the
    // object's search result.
    Search();
    const qCVec3 pos = GetWorldPosition();
    const qSImBoxDesc search(pos - m_v3HalfExtent, pos + m_v3HalfExtent);
    const qCDetourNavMeshByTiles* mesh = GetTargetMesh();
    // Without a chosen mesh the size is 0, which skips the cell box and keeps the division below
    // from meeting 0.
    const f32 cellSize = mesh ? mesh->m_oConfig.GetProbeCellWidth() : 0.0f;
    if (mesh && cellSize > 0.0f)
    {
        qCBox3 tileBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        mesh->GetTileBoxNear(pos, tileBox);
        u16 lo[3], hi[3];
        ComputeQueryCell(pos, tileBox, cellSize, lo, hi);
        const f32 q = 1.0f / cellSize;
        const qCVec3& min = tileBox.m_v3Min;
        // Dividing by q turns cells back into world units: with cells of 0.5, lo 6 and hi 9 span
        // 3.0 to 4.5 from the tile's minimum.
        const qSImBoxDesc cell(min + qCVec3(f32(lo[0]), f32(lo[1]), f32(lo[2])) / q,
                               min + qCVec3(f32(hi[0]), f32(hi[1]), f32(hi[2])) / q);
        renderer->DrawBox(cell, qSImDrawParams(qCColor(1.0f, 0.0f, 1.0f, 1.0f)));
        // Prints the upper cell bounds only, in white after a hit and red after a miss.
        renderer->DrawText3d(qCTString<qChar>::FromFormat("%u | %u | %u", hi[0], hi[1], hi[2]),
                             pos + qCVec3(0.0f, 4.0f, 0.0f), 2.0f, qSImDrawParams(m_bFound ? kWhite : kRed));
    }
    if (m_bFound)
    {
        qCDetourFlagSet flags;
        flags.Set(m_u8Flags);
        renderer->DrawBox(search, qSImDrawParams(flags.GetColour()));
        // The chosen mesh draws its polygon in cyan; a hit from the scene's meshes is drawn in
        // orange.
        if (mesh)
        {
            qSImDrawParams poly(qCColor(0.0f, 1.0f, 1.0f, 1.0f));
            poly.m_bWireframe = m_bWDrawPolyWireframe ? 1 : 0;
            mesh->DrawPoly(*renderer, poly, m_uPolyRef, false);
        }
        else if (qCDetourSceneContext* context = FindDetourSceneContext(GetScene()))
        {
            qSImDrawParams poly(qCColor(1.0f, 0.6f, 0.0f, 1.0f));
            poly.m_bWireframe = m_bWDrawPolyWireframe ? 1 : 0;
            // Search does not record which mesh gave the reference, so each mesh overlapping the
            // search box is asked to draw it.
            for (const qCDetourNavMeshByTiles* each : context->m_oWorld.GetNavMeshes())
                if (each->OverlapsBox(pos, m_v3HalfExtent))
                    each->DrawPoly(*renderer, poly, m_uPolyRef, false);
        }
    }
    else
    {
        renderer->DrawBox(qSImBoxDesc(search, 1), qSImDrawParams(kRed));
    }
    // The views that ask for volumes show the labels too.
    if (params.m_abRequests[0] || params.m_abRequests[1])
    {
        qCTString<qChar> flags, reference;
        GetLabels(flags, reference);
        // With a Y half extent of 2 the flags stand 3 above the position and the reference 3.5, so
        // the two texts do not share a height.
        const qCVec3 p = GetPosition() + qCVec3(0.0f, m_v3HalfExtent.m_fY + 1.0f, 0.0f);
        renderer->DrawText3d(flags, p, 1.0f, params.m_oDrawParams);
        renderer->DrawText3d(reference, p + qCVec3(0.0f, 0.5f, 0.0f), 1.0f, params.m_oDrawParams);
    }
}
