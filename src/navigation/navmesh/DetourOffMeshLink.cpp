/*
 * Manages a link between two points that the walkable surface does not join, as a node in the list
 * of the tiled mesh that owns it. Joining goes through a grid check and then the mesh, which
 * decides whether to take the link; leaving unlinks the node and clears owner and id together.
 * While a link is registered, changed flags can be written straight into the Detour polygons made
 * for it, without rebuilding tiles. The rest draws the link and reads its stored layouts.
 */
#include "navigation/navmesh/DetourOffMeshLink.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"

#include <cmath>

namespace
{
// The two ends are registered through functions rather than as plain fields, so an edit in the
// editor runs the setter.
void FillDetourOffMeshLink(qIMetaClass* meta)
{
    using C = qCDetourOffMeshLink;
    static_cast<qCMetaClass*>(meta)->SetVersion(C::kVersionMajor, C::kVersionMinor);
    if (qIMetaField* start = RegisterMetaProperty<C>(meta, 239195640u, "GetStartWorldPosition/Ui_SetStartPosition"_qs,
                                                     &C::GetStartWorldPosition, &C::Ui_SetStartPosition))
        start->SetLabel("Start position"_qs);
    if (qIMetaField* end = RegisterMetaProperty<C>(meta, 239195641u, "GetEndWorldPosition/Ui_SetEndPosition"_qs,
                                                   &C::GetEndWorldPosition, &C::Ui_SetEndPosition))
        end->SetLabel("End position"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bBidirectional, 239195642u);
    Q_META_ATTRIBUTE(meta, C, m_bUseRadius, 239195643u);
    if (qIMetaField* radius = Q_META_ATTRIBUTE(meta, C, m_fRadius, 239195644u))
        radius->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
    Q_META_ATTRIBUTE(meta, C, m_oFlags, 239195645u);
    // Given by the mesh; synchronisation leaves it alone.
    if (qIMetaField* id = Q_META_ATTRIBUTE(meta, C, m_uId, 239195646u))
    {
        id->SetLabel("ID"_qs);
        id->SetFlags(0x20u, true);
    }
}

// The Detour grid cell of p, from the mesh's origin and tile sizes.
void TileOf(const dtNavMeshParams& params, const qCVec3& p, i32& x, i32& z)
{
    // Floor rather than a bare cast, which rounds towards zero: a point 0.5 before the origin with
    // tiles 10 wide must give -1, not 0, or it would pass as inside the grid. In Detour's
    // parameters tileHeight is the extent along z.
    x = i32(std::floor((p[0] - params.orig[0]) / params.tileWidth));
    z = i32(std::floor((p[2] - params.orig[2]) / params.tileHeight));
}

// Left squared to save the root; callers compare it with a squared distance.
f32 Distance2(const float* a, const qCVec3& b)
{
    const f32 dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

Q_META_CLASS_REGISTER(qCDetourOffMeshLink, qISerializable, MetaClassOption_NoCopy, &FillDetourOffMeshLink)

qCDetourOffMeshLink::~qCDetourOffMeshLink()
{
    // The owner's list holds this object itself as a node, so it must be taken out before its
    // memory goes.
    if (m_pOwner)
        LeaveNavMesh();
}

// A link without an owner has no configuration to ask, so its own radius counts even with
// m_bUseRadius off.
f32 qCDetourOffMeshLink::GetEffectiveRadius() const
{
    return m_bUseRadius || !m_pOwner ? m_fRadius : m_pOwner->m_oConfig.GetWalkableRadius();
}

bool qCDetourOffMeshLink::IsInsideGrid(const qCDetourNavMeshByTiles& mesh) const
{
    if (!mesh.m_pDetourMesh)
        return false;
    const dtNavMeshParams& params = *mesh.m_pDetourMesh->getParams();
    const rcConfig& r = mesh.m_oConfig.m_oRecast;
    // Rules out the divisions by zero below. The negated comparisons also reject a NaN tile size,
    // which a plain <= 0 would let through.
    if (r.tileSize <= 0 || !(params.tileWidth > 0.0f) || !(params.tileHeight > 0.0f))
        return false;
    // The index of the last tile, with a partly filled tile counted: 100 cells in tiles of 32 give
    // 131 / 32 = 4 tiles, so index 3. A grid of no cells gives -1, which puts each point outside.
    const i32 lastX = (r.width + r.tileSize - 1) / r.tileSize - 1;
    const i32 lastZ = (r.height + r.tileSize - 1) / r.tileSize - 1;
    // Both ends have to lie in the grid. The test works on whole tiles, so a point beyond the box
    // but still within the last, partly filled tile passes.
    for (const qCVec3* p : {&m_v3Start, &m_v3End})
    {
        i32 x = 0, z = 0;
        TileOf(params, *p, x, z);
        if (x < 0 || z < 0 || x > lastX || z > lastZ)
            return false;
    }
    return true;
}

// The mesh is asked only when both ends are inside; false can mean either outside the grid or
// refused by the mesh.
bool qCDetourOffMeshLink::TryAddToNavMesh(qCDetourNavMeshByTiles& mesh)
{
    return IsInsideGrid(mesh) && mesh.AddOffMeshLink(*this);
}

void qCDetourOffMeshLink::RemoveFromNavMesh()
{
    // LeaveNavMesh leaves this flag alone, so switching the link off is what sets this call apart
    // from merely leaving, as the destructor does.
    m_bEnabled = false;
    LeaveNavMesh();
}

void qCDetourOffMeshLink::LeaveNavMesh()
{
    // Only a node that is in a list may be unlinked, and the check lets this be called again after
    // the link has left.
    if (IsLinked())
        List::Unlink(this);
    m_pOwner = nullptr;
    m_uId = kNoId;
}

void qCDetourOffMeshLink::UpdateFlagsInNavMesh()
{
    if (!IsRegistered() || !m_pOwner || !m_pOwner->m_pDetourMesh)
        return;
    dtNavMesh& detour = *m_pOwner->m_pDetourMesh;
    i32 x = 0, z = 0;
    TileOf(*detour.getParams(), m_v3Start, x, z);
    // Worked out once, since the same value goes to each matching polygon.
    const u16 flags = GetEffectiveFlags();
    // Looks at the start point's tile and its eight neighbours, so a connection is still found
    // when the start lies on a tile border and was filed on the other side. Only layer 0 is
    // searched.
    for (i32 tz = z - 1; tz <= z + 1; ++tz)
        for (i32 tx = x - 1; tx <= x + 1; ++tx)
        {
            const dtMeshTile* tile = detour.getTileAt(tx, tz, 0);
            // A tile slot without a header holds no data, and the connection count is read from
            // the header.
            if (!tile || !tile->header)
                continue;
            // The polygon index sits in the low bits of a Detour reference, so joining it to the
            // tile's base gives the full reference.
            const dtPolyRef base = detour.getPolyRefBase(tile);
            for (i32 i = 0; i < tile->header->offMeshConCount; ++i)
            {
                const dtOffMeshConnection& con = tile->offMeshCons[i];
                // con.pos holds six floats, the start point and then the end point. A match of
                // either within 0.1 units (0.01 squared) is enough.
                if (Distance2(con.pos, m_v3Start) <= 0.01f || Distance2(con.pos + 3, m_v3End) <= 0.01f)
                    detour.setPolyFlags(base | dtPolyRef(con.poly), flags);
            }
        }
}

void qCDetourOffMeshLink::DebugDraw(qCImRenderer& renderer, const qCDetourNavMeshByTiles& mesh) const
{
    // Takes the radius from the mesh passed in, not from an owner, since a link that has not
    // joined is drawn as well.
    const f32 radius = m_bUseRadius ? m_fRadius : mesh.m_oConfig.GetWalkableRadius();
    const qCVec3 lift(0.0f, mesh.m_fDebugLift + 0.1f, 0.0f);
    const qCVec3 start = m_v3Start + lift, end = m_v3End + lift;
    const qCVec3 across(1.0f, 0.0f, 0.0f), along(0.0f, 0.0f, 1.0f);
    renderer.DrawCircleAxes(start, radius, across, along, qSImDrawParams(qCColor(0.5f, 0.5f, 1.0f, 1.0f)));
    renderer.DrawCircleAxes(end, radius, across, along, qSImDrawParams(qCColor(0.0f, 0.0f, 0.5f, 1.0f)));
    // Red for a link outside the grid, magenta for one inside but not registered, green for a
    // registered one.
    const qCColor colour = !IsInsideGrid(mesh) ? qCColor(1.0f, 0.0f, 0.0f, 1.0f)
                           : !IsRegistered()   ? qCColor(1.0f, 0.0f, 1.0f, 1.0f)
                                               : qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    // The vertical plane through both ends: towards the end, and up within that plane (any
    // horizontal side for ends straight above one another).
    const qCVec3 centre = (start + end) * 0.5f;
    const qCVec3 toEnd = end - centre;
    const f32 half = toEnd.GetNorm();
    // Coinciding ends give no direction and would divide by zero below; the two circles are
    // already drawn by then.
    if (!(half > 0.0f))
        return;
    const qCVec3 direction = toEnd * (1.0f / half);
    // Takes the part along the direction out of world up, leaving a vector at right angles to the
    // link. For a direction of (0.6, 0.8, 0) it is (-0.48, 0.36, 0).
    qCVec3 up = qCVec3(0.0f, 1.0f, 0.0f) - direction * direction[1];
    // For ends straight above one another nothing is left of up, and the x axis stands in.
    if (!(up.GetNorm() > 1e-6f))
        up = across;
    renderer.DrawHalfCircle(centre, half, up, direction, qSImDrawParams(colour));
}

// Data up to minor 5 carries two values that are no longer kept. They are read into locals at
// their old places, so that the values after them stay aligned.
bool qCDetourOffMeshLink::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor <= 5)
    {
        u32 dropped = 0;
        if (!s.SerializeUInt(dropped, nullptr))
            return false;
    }
    for (u32 i = 0; i < 3; ++i)
        if (!s.SerializeFloat(m_v3Start[i], nullptr))
            return false;
    for (u32 i = 0; i < 3; ++i)
        if (!s.SerializeFloat(m_v3End[i], nullptr))
            return false;
    if (minor == 0)
    {
        // Starts from the present flags because the same call may also write. Minor 0 holds them
        // as a full int, of which the low byte is kept: 0x103 becomes 0x03.
        i32 flags = m_oFlags.m_u8Flags;
        if (!s.SerializeInt(flags, nullptr))
            return false;
        m_oFlags.m_u8Flags = u8(flags & 0xFF);
    }
    if (minor <= 5)
    {
        qISerializable* dropped = nullptr;
        if (!s.SerializeReference(&dropped, nullptr))
            return false;
    }
    // Minor 0 ends here, so radius, its switch and the direction flag keep the values the object
    // already has.
    if (minor == 0)
        return true;
    return s.SerializeFloat(m_fRadius, nullptr) && s.SerializeBool(m_bUseRadius, nullptr) &&
           s.SerializeBool(m_bBidirectional, nullptr) && m_oFlags.Serialize(s);
}
