/*
 * Keeps a test path and a walker on it up to date with the navigation mesh, and draws both.
 * Refresh computes the walked path through ComputeInto, which finds a mesh, attaches the request
 * and sets the cursor on a found path. Execute then moves the walker each frame and computes a
 * second path from the current settings in a separate request. If the two results disagree,
 * Refresh starts the walk over, so changes in the mesh need no notification. The start and end
 * points are stored local to the object and go through ToWorld before a path is computed.
 */
#include "navigation/navmesh/DetourRequestTestGo.h"

#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/DetourSceneContext.h"

Q_META_CLASS_REGISTER(qCDetourRequestTestGo, qCPosRotGo, MetaClassOption_NoCopy,
                      &qCDetourRequestTestGo::_RegisterMembers)

namespace
{
const qCColor kRed(1.0f, 0.0f, 0.0f, 1.0f);

bool SerializeVec3(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, nullptr) && s.SerializeFloat(v.m_fY, nullptr) && s.SerializeFloat(v.m_fZ, nullptr);
}

// Paths that stop near the end or cannot reach it count as found too, so the walker follows them
// as far as they go.
bool IsFound(qSDetourRequestStatus::EType status)
{
    return status == qSDetourRequestStatus::PathFound || status == qSDetourRequestStatus::PathFoundNearEndNode ||
           status == qSDetourRequestStatus::PathFoundCantReach;
}
} // namespace

void qCDetourRequestTestGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCDetourRequestTestGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Detour Request test"_qs);
    RegisterMetaMethod<C>(meta, 0x00534246u, "Sc_Refresh"_qs, &C::Sc_Refresh);
}

// The walker can copy the start here because the class declares m_v3Start before m_v3Walker, and
// members are initialised in that order.
qCDetourRequestTestGo::qCDetourRequestTestGo() : qIScheduleStep(0), m_pMeshGo(this, 1), m_v3Walker(m_v3Start)
{
    m_oIncludeFlags.SetAll();
}

qCDetourRequestTestGo::~qCDetourRequestTestGo()
{
    // The scheduler holds a pointer to this object, so a step still linked must come out before
    // the object dies. The scheduler itself may already be gone, hence the null test.
    if (m_bStepAdded)
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
            scheduler->UnlinkStep(this);
}

bool qCDetourRequestTestGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // These two floats only keep the place of stored values: zeros are written, and what is read
    // is dropped.
    f32 reserved[2] = {0.0f, 0.0f};
    if (!SerializeVec3(s, m_v3Start) || !SerializeVec3(s, m_v3End) || !s.SerializeFloat(m_fWalkSpeed, nullptr) ||
        !SerializeVec3(s, m_v3Walker) || !s.SerializeFloat(reserved[0], nullptr) ||
        !s.SerializeFloat(reserved[1], nullptr) || !s.SerializeBool(m_bDrawSearchBoxes, nullptr) ||
        !m_pMeshGo.Serialize(s))
        return false;
    // The minor 9 switch sits here in the stream, directly after the minor 1 switch and not at the
    // end. Moving it would misread everything behind it.
    if ((minor >= 1 && !s.SerializeBool(m_bDrawStatusTexts, nullptr)) ||
        (minor >= 9 && !s.SerializeBool(m_bDrawPathDistances, nullptr)))
        return false;
    if (minor >= 2)
    {
        // When loading, the stored count replaces this one. With a count of 4 only the first four
        // costs are read and the last two keep their values; with 8 the last two values are
        // dropped.
        u32 length = kAreaCostCount;
        if (!s.SerializeUInt(length, "Array.Length"))
            return false;
        // Stored costs past the sixth are read and dropped (a count past the input fails there).
        const u32 count = s.IsSaving() ? kAreaCostCount : length;
        for (u32 i = 0; i < count; ++i)
        {
            f32 dropped = 0.0f;
            if (!s.SerializeFloat(i < kAreaCostCount ? m_afAreaCosts[i] : dropped, nullptr))
                return false;
        }
    }
    if (minor >= 3 && (!m_oIncludeFlags.Serialize(s) || !m_oExcludeFlags.Serialize(s)))
        return false;
    if (minor >= 4 && (!SerializeVec3(s, m_v3StartHalfExtents) || !SerializeVec3(s, m_v3EndHalfExtents)))
        return false;
    // A test for a newer minor passes without reading, so its fields keep their values. Minor 6
    // data, for example, ends after the two polygon info switches.
    return (minor < 5 || s.SerializeBool(m_bDrawPathPolygons, nullptr)) &&
           (minor < 6 ||
            (s.SerializeBool(m_bShowStartPolyInfo, nullptr) && s.SerializeBool(m_bShowEndPolyInfo, nullptr))) &&
           (minor < 7 || (s.SerializeBool(m_bDrawPathPoints, nullptr) && s.SerializeBool(m_bResample, nullptr))) &&
           (minor < 8 || s.SerializeBool(m_bStartFromWalker, nullptr));
}

void qCDetourRequestTestGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // The flag prevents a second link in the scheduler. It stays false when there is no scheduler,
    // so a later entry tries again.
    if (!m_bStepAdded)
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
        {
            scheduler->AddStep(this);
            m_bStepAdded = true;
        }
    m_pMeshGo.Get(GoPtrReason_Other);
    // Comes after the pointer is resolved, because FindMesh prefers the pointer's target to a
    // search of the world.
    Refresh();
}

void qCDetourRequestTestGo::OnSceneChanged()
{
    // The path is not recomputed here. The next Execute computes its check with the new target and
    // refreshes if the outcome differs.
    m_pMeshGo._Reresolve();
}

void qCDetourRequestTestGo::OnExitScene()
{
    qCPosRotGo::OnExitScene();
    if (m_bStepAdded)
    {
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
            scheduler->UnlinkStep(this);
        // Cleared even without a scheduler, so the next scene entry adds the step again.
        m_bStepAdded = false;
    }
    if (m_oCursor.m_pRequest)
    {
        m_oCursor.Unset();
        m_fWalkedDistance = 0.0f;
    }
    m_pMeshGo.Unresolve();
}

qCVec3 qCDetourRequestTestGo::ToWorld(const qCVec3& local) const
{
    // The base class is named explicitly because GetPosition is overridden here to return the
    // handle, which is a different position.
    return qCPosRotGo::GetRotation().Rotate(local) + qCPosRotGo::GetPosition();
}

void qCDetourRequestTestGo::SetPosition(const qCVec3& position)
{
    // Both points shift by the handle's movement: from (0, 0, 0) to (1, 0, 0), a start x of -4.85
    // becomes -3.85 and an end x of -0.9 becomes 0.1. The base position is left alone, so ToWorld
    // does not add the movement a second time.
    const qCVec3 delta = position - m_v3Handle;
    m_v3Start = m_v3Start + delta;
    m_v3End = m_v3End + delta;
    m_v3Handle = position;
    Refresh();
}

void qCDetourRequestTestGo::Refresh()
{
    ComputeInto(m_oRequest, m_oCursor);
    m_fWalkedDistance = 0.0f;
}

qCDetourNavMeshByTiles* qCDetourRequestTestGo::FindMesh(bool needTiles) const
{
    // A resolved target wins even if it has no built tiles; needTiles limits only the search
    // through the world below.
    if (auto* target = static_cast<qCBasicDetourNavMeshByTilesGo*>(m_pMeshGo.GetTarget()))
        return &target->GetMesh();
    qCDetourSceneContext* context = FindDetourSceneContext(GetScene());
    if (!context)
        return nullptr;
    const qCVec3 start = ToWorld(m_v3Start);
    for (qCDetourNavMeshByTiles* mesh : context->m_oWorld.GetNavMeshes())
        if ((!needTiles || mesh->m_iTilesInDetourCount > 0) && mesh->OverlapsBox(start, m_v3StartHalfExtents))
            return mesh;
    return nullptr;
}

void qCDetourRequestTestGo::ComputeInto(qCDetourRequest& request, qSDetourPathCursor& cursor)
{
    // An earlier result is dropped before the mesh is looked up, so a request that finds no usable
    // mesh ends up detached, with no path left on its cursor.
    if (request.GetStatus() != qSDetourRequestStatus::NotAvailable)
    {
        request.Detach();
        cursor.Unset();
    }
    qCDetourNavMeshByTiles* mesh = FindMesh(true);
    if (!mesh || !mesh->m_bGridReady)
        return;
    if (request.GetStatus() == qSDetourRequestStatus::NotAvailable)
        request.Attach(mesh);
    qCDetourRequestProfile profile;
    profile.SetStartHalfExtents(m_v3StartHalfExtents);
    profile.SetEndHalfExtents(m_v3EndHalfExtents);
    // Detour's standard filter accepts a polygon that shares a bit with the include flags and none
    // with the exclude flags. With include 3 and exclude 2, a polygon with flags 1 passes and one
    // with flags 3 does not.
    profile.m_oFilter.setIncludeFlags(m_oIncludeFlags.m_u8Flags);
    profile.m_oFilter.setExcludeFlags(m_oExcludeFlags.m_u8Flags);
    for (u32 i = 0; i < kAreaCostCount; ++i)
        profile.SetAreaCost(i32(i), m_afAreaCosts[i]);
    const qCVec3 from = (m_v3Walker == m_v3Start || !m_bStartFromWalker) ? ToWorld(m_v3Start) : ToWorld(m_v3Walker);
    // The cursor is set only on a found path, so HasPath tells the callers whether the computation
    // succeeded.
    if (IsFound(request.ComputePath(from, ToWorld(m_v3End), profile, m_bResample)))
        cursor.Reset(request);
}

void qCDetourRequestTestGo::Execute(const qSTime& time)
{
    if (m_oCursor.HasPath())
    {
        // Distance is time multiplied by speed: a frame of 0.02 s at speed 1 moves the walker
        // 0.02.
        const f32 d = time.m_fElapsed * m_fWalkSpeed;
        m_fWalkedDistance += d;
        m_oCursor.Advance(d);
        if (m_oCursor.IsAtEnd())
        {
            // The walk loops: at the end the cursor goes back to the beginning of the same path,
            // and distance left over from this frame is dropped.
            m_oCursor.Reset(*m_oCursor.m_pRequest);
            m_fWalkedDistance = 0.0f;
        }
        m_v3Walker = m_oCursor.GetPosition(0.0f);
    }
    // The check has its own request because computing into m_oRequest would detach the walked
    // path. The cursor is local and starts without a path each frame.
    qSDetourPathCursor check;
    ComputeInto(m_oCheckRequest, check);
    const bool checked = check.HasPath();
    const bool walked = m_oCursor.HasPath();
    if (checked && walked)
    {
        // The check cursor advances by the same walked distance before the positions are compared.
        // The limit is squared, so 0.01 means a distance of 0.1: an offset of (0.08, 0, 0.08)
        // gives 0.0128 and refreshes, while (0.05, 0, 0.05) gives 0.005 and does not.
        check.Advance(m_fWalkedDistance);
        const qCVec3 d = check.GetPosition(0.0f) - m_v3Walker;
        if (d.m_fX * d.m_fX + d.m_fY * d.m_fY + d.m_fZ * d.m_fZ > 0.01f)
            Refresh();
    }
    else if (checked != walked)
        Refresh();
}

void qCDetourRequestTestGo::DrawDebug(qCImRenderer& renderer)
{
    if (qIDebugDrawFlags::IsOn(qCDetourSceneContext::kPathFindersFlagId))
        DebugDraw(&renderer, qSGoDebugDrawParams());
}

void qCDetourRequestTestGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPosRotGo::DebugDraw(renderer, params);
    if (!renderer)
        return;
    const qCDetourNavMeshByTiles* mesh = FindMesh(false);
    const qSDetourRequestStatus::EType status = m_oRequest.GetStatus();
    const qCColor& statusColour = qSDetourRequestStatus::GetColour(status);
    // These offsets stack the labels: over the start and end points the status text sits at 1 and
    // the polygon details at 2, 3 and 4, so they do not overlap.
    const qCVec3 up1(0.0f, 1.0f, 0.0f), up2(0.0f, 2.0f, 0.0f), up3(0.0f, 3.0f, 0.0f), up4(0.0f, 4.0f, 0.0f);
    renderer->DrawArrow(m_v3Walker + up2, m_v3Walker + up1, 0.3f, qSImDrawParams(kRed));
    if (m_bDrawStatusTexts)
    {
        const qCTString<qChar> name(qSDetourRequestStatus::GetName(status));
        const qSImDrawParams text(statusColour);
        renderer->DrawText3d(name, m_v3Walker + up3, 1.0f, text);
        renderer->DrawText3d(name, m_v3Handle + m_v3Start + up1, 1.0f, text);
        renderer->DrawText3d(name, m_v3Handle + m_v3End + up1, 1.0f, text);
    }
    // Without path points, a straight arrow from start to end in the status colour stands in for
    // the path.
    const bool hasPoints = m_oRequest.GetPointCount() > 0;
    if (hasPoints)
        m_oRequest.DebugDraw(*renderer, params.m_oDrawParams, m_bDrawPathPoints, m_bDrawPathPolygons,
                             m_bDrawPathDistances);
    else
        renderer->DrawArrow(m_v3Start, m_v3End, 1.0f, qSImDrawParams(statusColour));
    const qCColor white(1.0f, 1.0f, 1.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f);
    renderer->DrawSphere(qSImSphere(m_v3Start, 0.25f, 0.0625f, 16, 8, 0), qSImDrawParams(white));
    renderer->DrawSphere(qSImSphere(m_v3End, 0.25f, 0.0625f, 16, 8, 0), qSImDrawParams(blue));
    renderer->DrawSphere(qSImSphere(m_v3Walker, 0.25f, 0.0625f, 16, 8, 0), qSImDrawParams(kRed));
    if (m_bDrawSearchBoxes)
    {
        const qSImDrawParams yellow(qCColor(1.0f, 1.0f, 0.0f, 1.0f));
        // Half extents reach both ways from the point: a start of (-4.85, 1.2, -0.05) with extents
        // of 1 gives a box from (-5.85, 0.2, -1.05) to (-3.85, 2.2, 0.95).
        renderer->DrawBox(qSImBoxDesc(m_v3Start - m_v3StartHalfExtents, m_v3Start + m_v3StartHalfExtents), yellow);
        renderer->DrawBox(qSImBoxDesc(m_v3End - m_v3EndHalfExtents, m_v3End + m_v3EndHalfExtents), yellow);
    }
    // The list must not be empty below, since the first and last polygons are read by index. A
    // path within one polygon shows the same reference at both points.
    if (!hasPoints || !mesh || m_oRequest.GetPolys().IsEmpty())
        return;
    const qCTVector<u32>& polys = m_oRequest.GetPolys();
    const struct
    {
        bool m_bShow;
        u32 m_uRef;
        qCVec3 m_v3Base;
    } infos[2] = {{m_bShowStartPolyInfo, polys[0], m_v3Handle + m_v3Start},
                  {m_bShowEndPolyInfo, polys[polys.GetCount() - 1], m_v3Handle + m_v3End}};
    const qSImDrawParams red(kRed);
    for (const auto& info : infos)
    {
        if (!info.m_bShow)
            continue;
        u32 salt = 0, tile = 0, poly = 0;
        // The reference is split into its three parts, of which only the tile and polygon indices
        // are drawn beside the whole number.
        mesh->DecodePolyRef(info.m_uRef, salt, tile, poly);
        renderer->DrawText3d(qCTString<qChar>::FromFormat("%u", info.m_uRef), info.m_v3Base + up2, 1.0f, red);
        renderer->DrawText3d(qCTString<qChar>::FromFormat("Tile Index: %u", tile), info.m_v3Base + up3, 1.0f, red);
        renderer->DrawText3d(qCTString<qChar>::FromFormat("Poly Index in tile : %u", poly), info.m_v3Base + up4, 1.0f,
                             red);
    }
}

void qCDetourRequestTestGo::SetStartPosition(const qCVec3& position)
{
    m_v3Start = position;
    Refresh();
}

void qCDetourRequestTestGo::SetEndPosition(const qCVec3& position)
{
    m_v3End = position;
    Refresh();
}

void qCDetourRequestTestGo::SwapStartAndEnd()
{
    // Only the points change places; each search box size stays with its own role.
    const qCVec3 start = m_v3Start;
    m_v3Start = m_v3End;
    m_v3End = start;
    Refresh();
}

void qCDetourRequestTestGo::SetStartHalfExtents(const qCVec3& extents)
{
    // One negative component rejects the whole vector, with nothing stored and no new path. Zero
    // is accepted.
    if (extents.m_fX < 0.0f || extents.m_fY < 0.0f || extents.m_fZ < 0.0f)
        return;
    m_v3StartHalfExtents = extents;
    Refresh();
}

void qCDetourRequestTestGo::SetEndHalfExtents(const qCVec3& extents)
{
    // The same rule as for the start: a rejected vector leaves the old extents and the current
    // walk untouched.
    if (extents.m_fX < 0.0f || extents.m_fY < 0.0f || extents.m_fZ < 0.0f)
        return;
    m_v3EndHalfExtents = extents;
    Refresh();
}
