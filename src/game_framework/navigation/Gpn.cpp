/*
 * Keeps positioned nodes in spatial partitionings and finds those that meet a given shape, mostly
 * measured on the x/z plane. A node gets its agent in AddToWorld, is added to the partitioning by
 * InsertInWorld and copies its sphere and record into the agent again in UpdateAgent. A traverser
 * is tied to a partitioning by Begin, which also computes the query box; a traversal then hands
 * the agents reported for that box to Visit, where the concrete traverser narrows them. The scene
 * context owns one partitioning per added world, gives them common bounds and updates them in a
 * scaled step.
 */
#include "game_framework/navigation/Gpn.h"

#include "game_framework/GameScene.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ExtentUnion.h"
#include "maths/Matrix.h"
#include "maths/OBox.h"
#include "maths/Sphere.h"
#include "maths/VectorOps.h"
#include "meta/MetaClass.h"
#include "partitioning/BasicQuadTree2.h"
#include "partitioning/Partitioning.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace
{
// Compared with squared lengths in some places and with plain lengths in others. As a square it
// stands for a length of about 0.0017.
constexpr f32 kGpnSmall = 3e-6f;

// Horizontal unit vector of (x, z); (0, 0, 1) when degenerate.
qCVec3 GpnFlatDirection(f32 x, f32 z)
{
    const f32 squared = x * x + z * z;
    // Written as a negation so that NaN also takes the fallback. For (3, 4) the square is 25 and
    // the result (0.6, 0, 0.8).
    if (!(squared > kGpnSmall))
        return qCVec3(0.0f, 0.0f, 1.0f);
    const f32 length = std::sqrt(squared);
    return qCVec3(x / length, 0.0f, z / length);
}

constexpr u32 kGpnQuadTreeFlagId = 0x0FF10A4Du;
constexpr const char* kGpnFlagIcon = "Editor\\Icon\\gpn.png";

// |dx|, |dz| <= r and dx² + dz² <= r² (the box test first, as the quadtree does).
bool GpnInFlatCircle(f32 dx, f32 dz, f32 r)
{
    // This test also turns away a negative r, which the squared test below would treat like a
    // positive one.
    if (std::fabs(dx) > r || std::fabs(dz) > r)
        return false;
    return dx * dx + dz * dz <= r * r;
}

void CallGpnListeners(qCTVector<qCGpn::ListenerEntry>& listeners, qCGpn* node)
{
    // A listener may add or remove listeners: call a snapshot.
    const qCTVector<qCGpn::ListenerEntry> calls = listeners;
    // The snapshot is fixed for the whole round: a listener that an earlier one removes is still
    // called, and one added during the round is not.
    for (const qCGpn::ListenerEntry& entry : calls)
        entry.m_pfnCall(entry.m_pContext, node);
}

void RemoveGpnListener(qCTVector<qCGpn::ListenerEntry>& listeners, void* context, qCGpn::Listener listener)
{
    // Removes the first match only, so a pair added twice needs two removals. An unknown pair
    // changes nothing.
    for (u32 i = 0; i < listeners.GetCount(); ++i)
        if (listeners[i].m_pContext == context && listeners[i].m_pfnCall == listener)
        {
            listeners.RemoveAt(i);
            return;
        }
}

// AddBodyWorld passes the length of this table as a plain 5, so the two must change together. The
// world info keeps a pointer to the table, which therefore has to stay in static storage.
const char* const kGpnBodyFlagNames[] = {"Hero", "Enemy", "Aspirable", "Targetable", "Sprintable"};

void FillGpnSceneContextClass(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel(qCTStringRef<qChar>("GPN scene context"));
}
} // namespace

Q_META_CLASS_REGISTER(qCGpnSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, &FillGpnSceneContextClass)

// ---------------------------------------------------------------------------------------------
// qCGpn

qCGpn::~qCGpn()
{
    // The members still exist here, so a listener may read the node's position, flags and owner.
    CallGpnListeners(m_vDestructionListeners, this);
}

void qCGpn::AddDestructionListener(void* context, Listener listener)
{
    // CallGpnListeners calls each entry without a check, so a null function must not get into the
    // list.
    if (listener)
        m_vDestructionListeners.Append(ListenerEntry{context, listener});
}

void qCGpn::RemoveDestructionListener(void* context, Listener listener)
{
    RemoveGpnListener(m_vDestructionListeners, context, listener);
}

void qCGpn::AddRemovalListener(void* context, Listener listener)
{
    if (listener)
        m_vRemovalListeners.Append(ListenerEntry{context, listener});
}

void qCGpn::RemoveRemovalListener(void* context, Listener listener)
{
    RemoveGpnListener(m_vRemovalListeners, context, listener);
}

void qCGpn::SetFlag(u32 bit, bool on)
{
    // The bit index wraps at 32, which keeps the shift defined: bit 33 addresses bit 1.
    const u32 mask = 1u << (bit & 31u);
    m_uFlags = on ? (m_uFlags | mask) : (m_uFlags & ~mask);
}

bool qCGpn::HasCustomFlag(u32 id) const
{
    return m_vuCustomFlags.Contains(id);
}

void qCGpn::AddToWorld(qIPartitioning* partitioning)
{
    // A node has at most one agent, so the old one is destroyed before a new one is made. Passing
    // null therefore just leaves the current world.
    if (m_pPartitioning)
        LeaveWorld();
    if (!partitioning)
        return;
    m_pPartitioning = partitioning;
    // The agent is created but not yet added; InsertInWorld does that. Its user pointer is the way
    // back from a visited agent to this node.
    m_pAgent = partitioning->CreateAgent();
    m_pAgent->m_pUser = this;
    m_pAgent->SetSphere(m_v3Position, m_fRadius);
    WriteAgentRecord();
}

void qCGpn::WriteAgentRecord()
{
    // The record is a copy. A change to position, radius, priority, mode or owner reaches it only
    // when UpdateAgent or InsertInWorld runs again.
    qIPartitioningAgent::SUserRecord& record = m_pAgent->m_oUserRecord;
    record.m_pKey = m_pOwnerEntity;
    record.m_afValues[0] = m_v3Position.m_fX;
    record.m_afValues[1] = m_v3Position.m_fZ;
    record.m_afValues[2] = m_fRadius;
    record.m_iValue = m_iCollisionPriority;
    record.m_uFlags = m_eCollisionMode;
}

void qCGpn::InsertInWorld()
{
    // Does nothing before AddToWorld has made an agent, and the flag keeps the agent from being
    // added twice.
    if (!m_pAgent || m_bInserted)
        return;
    // The node may have moved since AddToWorld, so the sphere and record are refreshed before the
    // agent is added.
    m_pAgent->SetSphere(m_v3Position, m_fRadius);
    WriteAgentRecord();
    m_pPartitioning->AddAgent(m_pAgent);
    m_bInserted = true;
}

void qCGpn::UpdateAgent()
{
    // An agent that is not inserted is updated as well; only a missing one ends the call.
    if (!m_pAgent)
        return;
    m_pAgent->SetSphere(m_v3Position, m_fRadius);
    WriteAgentRecord();
}

void qCGpn::RemoveFromWorld()
{
    // The agent itself is kept, so InsertInWorld can add the node again later.
    if (!m_pAgent || !m_bInserted)
        return;
    m_pPartitioning->RemoveAgent(m_pAgent);
    m_bInserted = false;
    // Removal listeners fire once: the list is taken out of the node before the calls. A listener
    // that registers again lands in the new list and waits for the next removal. The inserted flag
    // is already cleared, so a listener may also insert the node again.
    qCTVector<ListenerEntry> listeners = std::move(m_vRemovalListeners);
    m_vRemovalListeners.Clear();
    CallGpnListeners(listeners, this);
}

void qCGpn::LeaveWorld()
{
    // Unlike RemoveFromWorld, this does not call the removal listeners; they stay registered.
    if (!m_pAgent)
        return;
    // Destroying removes an added agent first.
    m_pPartitioning->DestroyAgent(m_pAgent);
    // With the agent pointer cleared, a second call, or an UpdateAgent afterwards, does nothing.
    m_pAgent = nullptr;
    m_pPartitioning = nullptr;
    m_bInserted = false;
}

void qCGpn::ToMatrix(qCMatrix4& m) const
{
    // Only the parts the node has are written, so the caller's matrix must already hold sensible
    // values for the rest.
    if (m_bHasPosition)
        m.SetTranslation(m_v3Position);
    if (!m_bHasDirection)
        return;
    qCVec3 right, up;
    // World up is the reference for the other two axes. Row 2 is the forward axis, the same row
    // the cone tests take as their axis.
    ComputeRightUpAxes(m_v3Direction, qCVec3(0.0f, 1.0f, 0.0f), right, up);
    m.SetRow(0, right);
    m.SetRow(1, up);
    m.SetRow(2, m_v3Direction);
}

bool qCGpn::IsInRing(const qCVec3& centre, f32 min, f32 max, bool ignoreRadius) const
{
    if (!m_bHasPosition)
        return false;
    const f32 dx = m_v3Position.m_fX - centre.m_fX, dz = m_v3Position.m_fZ - centre.m_fZ;
    const f32 d = std::sqrt(dx * dx + dz * dz);
    const f32 r = ignoreRadius ? 0.0f : m_fRadius;
    // The node's circle covers the distances d - r to d + r, and that span has to touch min to
    // max. With d = 5 and r = 1 it is 4 to 6, so a ring from 6 to 8 still accepts the node.
    return d + r >= min && max >= d - r;
}

bool qCGpn::IsInRingOf(const qCGpn& other, f32 min, f32 max, bool ignoreRadius) const
{
    if (!m_bHasPosition)
        return false;
    const f32 dx = m_v3Position.m_fX - other.m_v3Position.m_fX, dz = m_v3Position.m_fZ - other.m_v3Position.m_fZ;
    const f32 d = std::sqrt(dx * dx + dz * dz);
    // ignoreRadius drops this node's radius only; the other node's radius counts in either case.
    // With d = 10, r = 1 and an other radius of 2, the span is 7 to 13.
    const f32 r = ignoreRadius ? 0.0f : m_fRadius;
    return d + r + other.m_fRadius >= min && max >= d - r - other.m_fRadius;
}

bool qCGpn::IsInHeightBand(const qCVec3& centre, f32 min, f32 max) const
{
    if (!m_bHasPosition)
        return false;
    // A signed offset from the centre's height, so min may be negative. The node's radius plays no
    // part.
    const f32 dy = m_v3Position.m_fY - centre.m_fY;
    return min <= dy && dy <= max;
}

bool qCGpn::IsInCircle(const qCVec3& centre, f32 radius, bool ignoreRadius) const
{
    const f32 r = ignoreRadius ? radius : radius + m_fRadius;
    return GpnInFlatCircle(m_v3Position.m_fX - centre.m_fX, m_v3Position.m_fZ - centre.m_fZ, r);
}

bool qCGpn::IsInCircleOf(const qCGpn& other, f32 distance, bool ignoreRadius) const
{
    // The other node's radius widens the circle even when ignoreRadius is set, as in IsInRingOf.
    return IsInCircle(other.m_v3Position, distance + other.m_fRadius, ignoreRadius);
}

bool qCGpn::IsInSphere(const qCSphere& sphere, bool ignoreRadius) const
{
    const qCVec3 d = m_v3Position - sphere.m_v3Center;
    const f32 squared = d.m_fX * d.m_fX + d.m_fY * d.m_fY + d.m_fZ * d.m_fZ;
    // Comparing squares saves the root. The sphere's stored square serves only without the node's
    // radius; otherwise the two radii are added first and then squared.
    if (ignoreRadius)
        return squared <= sphere.m_fSquaredRadius;
    const f32 r = m_fRadius + sphere.m_fRadius;
    return squared <= r * r;
}

bool qCGpn::IsInCylinder(const qSGpnCylinder& cylinder, bool ignoreRadius) const
{
    const f32 r = ignoreRadius ? 0.0f : m_fRadius;
    const f32 y = m_v3Position.m_fY;
    // Bottom and top are offsets from the centre's height, and r widens both ends. With a centre
    // at 10, offsets -2 and 2 and r = 1, heights from 7 to 13 pass.
    if (y < cylinder.m_v3Centre.m_fY + cylinder.m_fBottom - r || y > cylinder.m_v3Centre.m_fY + cylinder.m_fTop + r)
        return false;
    return GpnInFlatCircle(m_v3Position.m_fX - cylinder.m_v3Centre.m_fX, m_v3Position.m_fZ - cylinder.m_v3Centre.m_fZ,
                           cylinder.m_fRadius + r);
}

namespace
{
// The local point p inside box (inclusive), or the sphere of radius r around it meeting the box.
bool GpnLocalBoxMeets(const qCVec3& min, const qCVec3& max, const qCVec3& p, f32 r)
{
    // Clamping p to the box gives the box point nearest to it, which is p itself when p lies
    // inside. With r = 0 only such a point passes.
    const f32 cx = std::clamp(p.m_fX, min.m_fX, max.m_fX), cy = std::clamp(p.m_fY, min.m_fY, max.m_fY),
              cz = std::clamp(p.m_fZ, min.m_fZ, max.m_fZ);
    const f32 ex = p.m_fX - cx, ey = p.m_fY - cy, ez = p.m_fZ - cz;
    if (std::fabs(ex) > r || std::fabs(ey) > r || std::fabs(ez) > r)
        return false;
    return ex * ex + ey * ey + ez * ez <= r * r;
}

// The radius as seen in a scaled frame; a degenerate frame leaves it as is.
f32 GpnFrameRadius(const qCMatrix4& frame, f32 radius)
{
    // The length of row 2 stands for the scale of the whole frame, so the result is exact when all
    // axes are scaled alike. A frame scaled by 2 turns a radius of 3 into 1.5.
    const f32 length = frame.GetRow(2).GetNorm();
    return length > 1e-7f ? radius / length : radius;
}
} // namespace

bool qCGpn::IsInOrientedBox(const qCOBox3& box, bool ignoreRadius) const
{
    // The node is brought into the box's own frame with the scale taken out, so the box limits
    // apply unchanged. The radius has to be brought to the same scale.
    const qCVec3 local = box.m_m4Transform.WorldToLocalScaled(m_v3Position);
    const f32 r = ignoreRadius ? 0.0f : GpnFrameRadius(box.m_m4Transform, m_fRadius);
    return GpnLocalBoxMeets(box.m_b3Box.m_v3Min, box.m_b3Box.m_v3Max, local, r);
}

bool qCGpn::IsInCone(const qCVec3& origin, const qCVec3& axis, f32 minDistance, f32 maxDistance, f32 halfAngle,
                     bool ignoreRadius) const
{
    // A cone without length accepts nothing, not even a node at its origin.
    if (maxDistance == 0.0f)
        return false;
    const f32 r = ignoreRadius ? 0.0f : m_fRadius;
    const f32 hx = m_v3Position.m_fX - origin.m_fX, hz = m_v3Position.m_fZ - origin.m_fZ;
    const f32 a = std::sqrt(hx * hx + hz * hz);
    // The distance is checked first, with the node's circle spanning a - r to a + r.
    if (a - r > maxDistance || minDistance > a + r)
        return false;
    // The circle covers the origin, or its centre lies practically on it. There is no useful
    // direction to the node then, so the angle is not tested.
    if (a < r || a <= kGpnSmall)
        return true;
    const qCVec3 u = GpnFlatDirection(axis.m_fX * maxDistance, axis.m_fZ * maxDistance);
    const qCVec3 n = GpnFlatDirection(hx, hz);
    // Rounding can push the dot product just past 1, where acos would give NaN.
    const f32 c = std::clamp(u.m_fX * n.m_fX + u.m_fZ * n.m_fZ, -1.0f, 1.0f);
    // The cosine falls as the angle grows, so a larger cosine means the node's centre lies inside
    // the half angle.
    if (c > std::cos(halfAngle))
        return true;
    if (r <= 0.0f)
        return false;
    // The circle against the cone's side edge: N across it, O along it.
    const f32 l = std::acos(c) - halfAngle;
    // l is the angle by which the centre lies outside the edge. With a = 10, an angle of 40
    // degrees and a half angle of 30, l is 10 degrees, across about 1.74 and along about 9.85.
    const f32 across = std::sin(l) * a, along = std::cos(l) * a;
    // Here the nearest point of the edge lies between its ends, so the distance across decides
    // alone.
    if (along >= minDistance && along <= maxDistance)
        return r >= across;
    // Past either end of the edge, the nearest point is that end. A node far behind has a negative
    // along and is measured against the minDistance end.
    const f32 end = along < minDistance ? minDistance : maxDistance;
    return r * r > (along - end) * (along - end) + across * across;
}

bool qCGpn::IsInExtent(const qCExtentUnion& extent, const qCMatrix4& frame, bool ignoreRadius) const
{
    switch (extent.m_uKind)
    {
    case qEExtentKind_Box:
    {
        const qCVec3 local = frame.WorldToLocalScaled(m_v3Position);
        const f32 r = ignoreRadius ? 0.0f : GpnFrameRadius(frame, m_fRadius);
        // The box is centred on the frame's origin, so its half size gives both corners.
        return GpnLocalBoxMeets(-extent.m_v3BoxHalfSize, extent.m_v3BoxHalfSize, local, r);
    }
    case qEExtentKind_Sphere:
        // Only the frame's translation is used; its rotation and scale do not change the sphere.
        return IsInSphere(qCSphere(frame.GetTranslation(), extent.m_fSphereRadius), ignoreRadius);
    case qEExtentKind_Cylinder:
    {
        qSGpnCylinder cylinder;
        // The cylinder stands upright in the world whatever the frame's rotation, with its half
        // height reaching equally up and down.
        cylinder.m_v3Centre = frame.GetTranslation();
        cylinder.m_fRadius = extent.m_fCylinderRadius;
        cylinder.m_fTop = extent.m_fCylinderHalfHeight;
        cylinder.m_fBottom = -extent.m_fCylinderHalfHeight;
        return IsInCylinder(cylinder, ignoreRadius);
    }
    default:
        // Any kind not matched above is tested as a cone, starting at the frame's translation and
        // pointing along row 2, with no minimum distance.
        return IsInCone(frame.GetTranslation(), frame.GetRow(2), 0.0f,
                        2.0f * extent.m_fConeHalfHeight * std::tan(extent.m_fConeHalfAngle), extent.m_fConeHalfAngle,
                        ignoreRadius);
    }
}

bool qCGpn::IsInLine(const qCVec3& from, const qCVec3& to, f32 width, bool ignoreRadius) const
{
    const f32 r = ignoreRadius ? 0.0f : m_fRadius;
    const f32 dx = to.m_fX - from.m_fX, dz = to.m_fZ - from.m_fZ;
    f32 length = std::sqrt(dx * dx + dz * dz);
    // A segment too short to have a direction is treated as a point with +z as its direction, so
    // the division is never by a near zero length.
    f32 ux = 0.0f, uz = 1.0f;
    if (length > kGpnSmall)
    {
        ux = dx / length;
        uz = dz / length;
    }
    else
        length = 0.0f;
    const f32 px = m_v3Position.m_fX - from.m_fX, pz = m_v3Position.m_fZ - from.m_fZ;
    // The distance along the segment from its start. The node may lie up to r before the start or
    // past the end.
    const f32 along = ux * px + uz * pz;
    if (along < -r || along > length + r)
        return false;
    if (r < 0.001f)
    {
        const f32 w = std::sqrt(px * px + pz * pz);
        // The node sits on the start point, and the division by w below must not happen.
        if (w <= 1e-7f)
            return true;
        // The angle between the line and the node gives the sideways distance. For a line along +z
        // and an offset of (3, 4), along is 4, w is 5, c is 0.8 and the distance 3, so the width
        // has to be about 6 or more.
        const f32 c = std::clamp(along / w, -1.0f, 1.0f);
        return std::sin(std::acos(c)) * w <= width * 0.5f + r;
    }
    // With a radius, the nearest point of the rectangle is found by clamping along and across,
    // then compared with the circle. For a line along +z, width 4 and an offset of 3 in x, side
    // clamps from -3 to -2, and the point lies 1 away from the node.
    const f32 t = std::clamp(along, 0.0f, length);
    const f32 half = width * 0.5f;
    const f32 side = std::clamp(-uz * px + ux * pz, -half, half);
    const f32 cx = from.m_fX + ux * t - uz * side, cz = from.m_fZ + uz * t + ux * side;
    const f32 ex = cx - m_v3Position.m_fX, ez = cz - m_v3Position.m_fZ;
    if (std::fabs(ex) > r || std::fabs(ez) > r)
        return false;
    return ex * ex + ez * ez <= r * r;
}

f32 qCGpn::GetDistance2d(const qCVec3& point) const
{
    const f32 dx = m_v3Position.m_fX - point.m_fX, dz = m_v3Position.m_fZ - point.m_fZ;
    // Measured to the node's circle, so the result is negative when the point lies inside it.
    return std::sqrt(dx * dx + dz * dz) - m_fRadius;
}

f32 qCGpn::GetDistance2d(const qCGpn& other) const
{
    // The gap between the two circles, negative when they overlap: centres 10 apart with radii 1
    // and 2 give 7.
    return GetDistance2d(other.m_v3Position) - other.m_fRadius;
}

qCVec3 qCGpn::GetDirection2dFrom(const qCVec3& point) const
{
    return GpnFlatDirection(m_v3Position.m_fX - point.m_fX, m_v3Position.m_fZ - point.m_fZ);
}

void qCGpn::GetClosestPoint2d(const qCVec3& from, qCVec3& point, qCVec3& normal) const
{
    // n points from the given point to the node, so going back along it by the radius reaches the
    // near side of the circle. A node at x = 10 with radius 2, seen from x = 0, gives x = 8 and
    // the normal (-1, 0, 0). The point has the node's height.
    const qCVec3 n = GetDirection2dFrom(from);
    point = m_v3Position - n * m_fRadius;
    normal = -n;
}

// ---------------------------------------------------------------------------------------------
// qCGpnFlagTester

bool qCGpnFlagTester::Test(const qCGpn& node) const
{
    const u32 f = node.m_uFlags;
    // The XOR marks the bits that differ from the wanted values, and none may be in the mask. With
    // mask 110, values 010 and flags 011 the difference is 001, so the node passes.
    if (m_uAllMask && ((f ^ m_uAllValues) & m_uAllMask) != 0)
        return false;
    // The inverted XOR marks the bits that agree, and at least one masked bit has to. An empty
    // mask constrains nothing.
    if (m_uAnyMask && (~(f ^ m_uAnyValues) & m_uAnyMask) == 0)
        return false;
    for (u32 id : m_vuRequired)
        if (!node.HasCustomFlag(id))
            return false;
    for (u32 id : m_vuForbidden)
        if (node.HasCustomFlag(id))
            return false;
    return true;
}

void qCGpnFlagTester::Setup(const qCTVector<i32>& anyStates, const qCTVector<i32>& allStates)
{
    ClearMasks();
    for (u32 i = 0; i < anyStates.GetCount(); ++i)
    {
        // State 1 asks for a set flag, 0 for a clear one and 2 for neither. Any states {1, 2, 0}
        // give mask 101 and values 001: a node passes with flag 0 set or flag 2 clear. Entries
        // from index 32 on wrap round and overwrite the earlier bits.
        const u32 bit = 1u << (i & 31u);
        const i32 any = anyStates[i];
        if (any == 2)
            m_uAnyMask &= ~bit;
        else
        {
            m_uAnyValues = any == 1 ? (m_uAnyValues | bit) : (m_uAnyValues & ~bit);
            m_uAnyMask |= bit;
        }
        // Level data may hold fewer all states than any states: the missing ones constrain nothing.
        const i32 all = i < allStates.GetCount() ? allStates[i] : 2;
        // Anything but 0 and 1 means no constraint here, whereas in the any states above every
        // value except 1 and 2 counts as clear.
        if (all == 1 || all == 0)
        {
            m_uAllValues = all == 1 ? (m_uAllValues | bit) : (m_uAllValues & ~bit);
            m_uAllMask |= bit;
        }
        else
            m_uAllMask &= ~bit;
    }
}

void qCGpnFlagTester::SetAllState(u32 bit, bool set)
{
    const u32 mask = 1u << (bit & 31u);
    // The mask bit makes the flag count at all, and the value bit says which state is wanted.
    // Other bits keep their constraints.
    m_uAllMask |= mask;
    m_uAllValues = set ? (m_uAllValues | mask) : (m_uAllValues & ~mask);
}

void qCGpnFlagTester::SetAnyState(u32 bit, bool set)
{
    const u32 mask = 1u << (bit & 31u);
    m_uAnyMask |= mask;
    m_uAnyValues = set ? (m_uAnyValues | mask) : (m_uAnyValues & ~mask);
}

void qCGpnFlagTester::ClearCustomFlags()
{
    m_vuRequired.Clear();
    m_vuForbidden.Clear();
}

// ---------------------------------------------------------------------------------------------
// Traversers

qIGpnTraverser::qIGpnTraverser(const qIGpnTraverser& other)
    : m_oFlagTester(other.m_oFlagTester)
    , m_v3Position(other.m_v3Position)
    , m_oQueryBox(other.m_oQueryBox)
    , m_bHeightCheck(other.m_bHeightCheck)
    , m_fHeightMin(other.m_fHeightMin)
    , m_fHeightMax(other.m_fHeightMax)
    , m_bIgnoreRadius(other.m_bIgnoreRadius)
    , m_pUserContext(other.m_pUserContext)
    , m_pfnUserFilter(other.m_pfnUserFilter)
{
}

qIGpnTraverser::~qIGpnTraverser()
{
    // A traverser left attached would leak its partition traverser.
    End();
}

void qIGpnTraverser::Begin(qIPartitioning* partitioning)
{
    // A traverser can be tied again without an explicit End. The old partition traverser has to be
    // released before the partitioning pointer is overwritten.
    End();
    if (!partitioning)
        return;
    m_pPartitioning = partitioning;
    m_pTraverser = partitioning->CreateTraverser();
    // RunTraversal uses this stored box and does not compute it again, so position, size and frame
    // must be set before Begin.
    ComputeBounds();
}

void qIGpnTraverser::End()
{
    // The partition traverser goes back to the partitioning that made it, so that partitioning
    // must still exist at this point. Clearing both pointers makes a repeated End harmless.
    if (m_pPartitioning && m_pTraverser)
        m_pPartitioning->DestroyTraverser(m_pTraverser);
    m_pPartitioning = nullptr;
    m_pTraverser = nullptr;
}

bool qIGpnTraverser::PassesHeight(const qCGpn& node) const
{
    if (!m_bHeightCheck)
        return true;
    // A node without a position fails only when the height check is on.
    if (!node.m_bHasPosition)
        return false;
    const f32 dy = node.m_v3Position.m_fY - m_v3Position.m_fY;
    return m_fHeightMin <= dy && dy <= m_fHeightMax;
}

bool qIGpnTraverser::CallUserFilter(const qCGpn* node) const
{
    return !m_pfnUserFilter || m_pfnUserFilter(m_pUserContext, node);
}

void qIGpnTraverser::VisitAgent(void* context, qIPartitioningTraverser*, qIPartitioningAgent* agent)
{
    // The context is the traverser that RunTraversal put into the visitor. Agents without a user
    // are skipped.
    if (agent && agent->m_pUser)
        static_cast<qIGpnTraverser*>(context)->VisitNodeAgent(*agent);
}

void qIGpnTraverser::VisitNodeAgent(qIPartitioningAgent& agent)
{
    // The cast relies on the user pointer having been set from a qCGpn, as AddToWorld does.
    Visit(static_cast<qCGpn*>(agent.m_pUser));
}

void qIGpnTraverser::RunTraversal()
{
    // Resetting before the check means that a search on an unattached traverser does not return
    // the previous best node.
    Reset();
    if (!m_pPartitioning || !m_pTraverser)
        return;
    qSPartitioningVisitor visitor;
    visitor.m_pContext = this;
    visitor.m_pfnCallback = &qIGpnTraverser::VisitAgent;
    m_pTraverser->TraverseBox(m_pPartitioning, &visitor, m_oQueryBox);
}

void qCGpnTraverser::Traverse(qCTVector<qCGpn*>& out)
{
    // Visit writes through this pointer, which is set only for the length of the traversal. Found
    // nodes are appended, and what out already holds stays.
    m_pOutput = &out;
    RunTraversal();
    m_pOutput = nullptr;
}

void qCGpnTraverser::Visit(qCGpn* node)
{
    // The user filter comes last, so it is called only for nodes that pass all the other tests.
    if (!node || !m_pOutput || !m_oFlagTester.Test(*node) || !PassesHeight(*node) || !TestGeometry(*node) ||
        !CallUserFilter(node))
        return;
    m_pOutput->Append(node);
}

void qCGpnInLineTraverser::ComputeBounds()
{
    const qCVec3 u = GpnFlatDirection(m_v3End.m_fX - m_v3Position.m_fX, m_v3End.m_fZ - m_v3Position.m_fZ);
    // The horizontal vector across the line, half the width long. A line from the origin to z = 10
    // with width 4 gives a box from -2 to 2 in x and 0 to 10 in z.
    const qCVec3 p = qCVec3(-u.m_fZ, 0.0f, u.m_fX) * (m_fWidth * 0.5f);
    const qCVec3 corners[4] = {m_v3Position + p, m_v3Position - p, m_v3End + p, m_v3End - p};
    qCBox3 box(corners[0], corners[0]);
    for (const qCVec3& corner : corners)
    {
        box.m_v3Min = qCVec3(std::min(box.m_v3Min.m_fX, corner.m_fX), std::min(box.m_v3Min.m_fY, corner.m_fY),
                             std::min(box.m_v3Min.m_fZ, corner.m_fZ));
        box.m_v3Max = qCVec3(std::max(box.m_v3Max.m_fX, corner.m_fX), std::max(box.m_v3Max.m_fY, corner.m_fY),
                             std::max(box.m_v3Max.m_fZ, corner.m_fZ));
    }
    m_oQueryBox = box;
}

bool qCGpnInLineTraverser::TestGeometry(const qCGpn& node) const
{
    return node.IsInLine(m_v3Position, m_v3End, m_fWidth, m_bIgnoreRadius);
}

void qIGpnTraverser::SetUnitBounds()
{
    m_oQueryBox = qCBox3(m_v3Position - qCVec3(1.0f, 1.0f, 1.0f), m_v3Position + qCVec3(1.0f, 1.0f, 1.0f));
}

void qCGpnAroundPosTraverser::ComputeBounds()
{
    const qCVec3 half(m_fMaxRadius, 0.0f, m_fMaxRadius);
    m_oQueryBox = qCBox3(m_v3Position - half, m_v3Position + half);
}

bool qCGpnAroundPosTraverser::TestGeometry(const qCGpn& node) const
{
    // Without an inner radius the ring is a full circle, which can be tested without a root.
    if (m_fMinRadius > 0.0f)
        return node.IsInRing(m_v3Position, m_fMinRadius, m_fMaxRadius, m_bIgnoreRadius);
    return node.IsInCircle(m_v3Position, m_fMaxRadius, m_bIgnoreRadius);
}

void qCGpnInConeTraverser::ComputeBounds()
{
    const f32 l = m_fLength, a = m_fHalfAngle;
    // Past 90 degrees the cone reaches behind its apex and is as wide as its full length: length
    // 10 and 120 degrees give z from -5 to 10 and x from -10 to 10. Up to 90 degrees the sine
    // gives the width, so 30 degrees needs only x from -5 to 5 and z from 0 to 10.
    if (a > 1.5707964f)
        m_oQueryBox.SetTransformed(m_m4Frame, qCVec3(-l, 0.0f, l * std::cos(a)), qCVec3(l, 0.0f, l));
    else
        m_oQueryBox.SetTransformed(m_m4Frame, qCVec3(-l * std::sin(a), 0.0f, 0.0f), qCVec3(l * std::sin(a), 0.0f, l));
}

bool qCGpnInConeTraverser::TestGeometry(const qCGpn& node) const
{
    // The apex comes from m_v3Position but the query box from the frame, so both must describe the
    // same place; otherwise the box can miss nodes that this test would accept.
    return node.IsInCone(m_v3Position, m_m4Frame.GetRow(2), m_fMinDistance, m_fLength, m_fHalfAngle, m_bIgnoreRadius);
}

void qCGpnInExtentTraverser::ComputeBounds()
{
    qCBox3 local;
    m_oExtent.GetLocalBounds(&local);
    m_oQueryBox.SetTransformed(m_m4Frame, local);
}

bool qCGpnInExtentTraverser::TestGeometry(const qCGpn& node) const
{
    return node.IsInExtent(m_oExtent, m_m4Frame, m_bIgnoreRadius);
}

void qCBestGpnTraverser::Traverse(qCTVector<qCGpn*>& out)
{
    RunTraversal();
    // Appends at most one node, and nothing when no node was accepted.
    if (m_pBest)
        out.Append(m_pBest);
}

void qCBestGpnTraverser::Visit(qCGpn* node)
{
    // No score is kept here, so the last accepted node wins.
    if (node && PassesHeight(*node) && CallUserFilter(node))
        m_pBest = node;
}

void qCClosestGpnTraverser::ComputeBounds()
{
    // For a distance of practically zero the query box stays as it was.
    if (m_fMaxDistance > 1e-7f)
    {
        const qCVec3 half(m_fMaxDistance, m_fMaxDistance, m_fMaxDistance);
        m_oQueryBox = qCBox3(m_v3Position - half, m_v3Position + half);
    }
}

void qCClosestGpnTraverser::Reset()
{
    // Starting at the limit makes the distance test in Visit also enforce the maximum: a node
    // exactly at that distance is not taken.
    m_fBestDistance = m_fMaxDistance;
    m_pBest = nullptr;
}

void qCClosestGpnTraverser::Visit(qCGpn* node)
{
    if (!node || !m_oFlagTester.Test(*node) || !PassesHeight(*node))
        return;
    const f32 d = node->GetDistance2d(m_v3Position);
    // On a tie the first node stays, and a NaN distance is rejected. The user filter is asked only
    // about nodes that would become the new best.
    if (!(d < m_fBestDistance) || !CallUserFilter(node))
        return;
    m_fBestDistance = d;
    m_pBest = node;
}

void qCBestFacingGpnTraverser::ComputeBounds()
{
    if (!(m_fMaxDistance > 1e-7f))
    {
        SetUnitBounds();
        return;
    }
    const qCVec3 half(m_fMaxDistance, m_fMaxDistance, m_fMaxDistance);
    m_oQueryBox = qCBox3(m_v3Position - half, m_v3Position + half);
}

void qCBestFacingGpnTraverser::Reset()
{
    m_pBest = nullptr;
    // A node has to score above zero, so one at both the full angle and the full distance is never
    // chosen.
    m_fBestScore = 0.0f;
}

void qCBestFacingGpnTraverser::Visit(qCGpn* node)
{
    if (!node || !m_oFlagTester.Test(*node) || !PassesHeight(*node))
        return;
    const f32 vx = node->m_v3Position.m_fX - m_v3Position.m_fX, vz = node->m_v3Position.m_fZ - m_v3Position.m_fZ;
    const f32 squared = vx * vx + vz * vz;
    const qCVec3& f = m_v3Facing;
    // A node at the traverser's own place has no direction, and a zero facing has none either, so
    // no angle could be scored.
    if (squared <= kGpnSmall || f.m_fX * f.m_fX + f.m_fY * f.m_fY + f.m_fZ * f.m_fZ <= kGpnSmall)
        return;
    f32 l = std::sqrt(squared);
    const qCVec3 n(vx / l, 0.0f, vz / l);
    // The radius comes off after n was built, which keeps n at unit length. l can become negative
    // when the position lies inside the node's circle, and the distance score then exceeds 1.
    if (node->m_bHasRadius && !m_bIgnoreRadius)
        l -= node->m_fRadius;
    if (l > m_fMaxDistance)
        return;
    const f32 angle = std::fabs(ComputeYawDelta(m_v3Facing, n));
    // A yaw difference has no meaning past half a turn, so a larger limit would only distort the
    // score.
    const f32 limit = std::min(3.1415927f, m_fMaxAngle);
    if (angle > limit)
        return;
    // A zero limit or distance would divide by zero: such a traverser only takes exact hits.
    const f32 angleScore = limit > 0.0f ? (limit - angle) / limit : 1.0f;
    const f32 distanceScore = m_fMaxDistance > 0.0f ? (m_fMaxDistance - l) / m_fMaxDistance : 1.0f;
    // With limit 1 and angle 0.25 the angle score is 0.75; with maximum 10 and l = 4 the distance
    // score is 0.6. Weights of 1 add them up to 1.35.
    const f32 score = angleScore * m_fAngleWeight + distanceScore * m_fDistanceWeight;
    if (!(score > m_fBestScore) || !CallUserFilter(node))
        return;
    m_fBestScore = score;
    m_pBest = node;
}

// ---------------------------------------------------------------------------------------------
// qCGpnSceneContext

qCGpnSceneContext::qCGpnSceneContext()
{
    qIDebugDrawFlags::RegisterOnce(kGpnQuadTreeFlagId, qCTStringRef<qChar>("GPN Quad-tree"),
                                   qCTStringRef<qChar>(kGpnFlagIcon));
    // World 0 exists from the start and, with no class given, uses the basic quadtree.
    AddWorld(0, "Default", nullptr, 0, nullptr);
}

qCGpnSceneContext::~qCGpnSceneContext()
{
    // The context owns the partitionings. A null creator marks one that AddWorld made with new,
    // and each has to be freed the way it was made.
    for (World& world : m_vWorlds)
    {
        // Built by a meta class: its allocator frees it.
        if (world.m_pCreator)
            world.m_pCreator->DeleteInstance(world.m_pPartitioning);
        else
            delete world.m_pPartitioning;
    }
    m_vWorlds.Clear();
}

void qCGpnSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    scene->SetGpnSceneContext(this);
    // The step gets its priority and target before it is added to the scene's step list.
    m_oStep.SetPriority(kStepPriority);
    m_oStep.BindMember<&qCGpnSceneContext::UpdateWorlds>(this);
    scene->GetScaledSteps().AddStep(&m_oStep);
}

void qCGpnSceneContext::Detach(qIGameScene* scene)
{
    // A call for a scene this context is not attached to changes nothing.
    if (GetScene() != scene)
        return;
    scene->GetScaledSteps().UnlinkStep(&m_oStep);
    // Another context may have registered itself with the scene since; its entry must stay.
    if (scene->GetGpnSceneContext() == this)
        scene->SetGpnSceneContext(nullptr);
    qIGameSceneContext::Detach(scene);
}

qIPartitioning* qCGpnSceneContext::AddWorld(u32 id, const char* name, const qIMetaClass* partitioningClass,
                                            u32 flagCount, const char* const* flagNames)
{
    qSGpnWorldInfo info;
    info.m_uId = id;
    info.m_pName = name ? name : "";
    // A count without names would read past nothing.
    info.m_uFlagCount = flagNames ? std::min(flagCount, 32u) : 0u;
    // The table is kept by pointer, not copied, so the names must outlive the context.
    info.m_ppFlagNames = info.m_uFlagCount ? flagNames : nullptr;
    m_vInfos.Append(info);

    // The world's id also serves as the id of its debug draw flag. A flag that is already
    // registered is left alone.
    if (qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance(); flags && !flags->IsFlagRegistered(id))
    {
        qCTString<qChar> label("GPN - "_qs);
        label.Append(qCTStringRef<qChar>(info.m_pName));
        flags->RegisterFlag(id, label, qCTStringRef<qChar>(kGpnFlagIcon));
    }

    qIPartitioning* partitioning = nullptr;
    const qIMetaClass* creator = nullptr;
    const qIMetaClass* base = qIPartitioning::GetStaticMetaClass();
    // The kind check makes the cast below valid. A missing or unsuitable class, or one that
    // creates nothing, leads to the basic quadtree instead.
    if (partitioningClass && base && partitioningClass->IsKindOf(base))
    {
        partitioning = static_cast<qIPartitioning*>(partitioningClass->CreateInstance());
        creator = partitioning ? partitioningClass : nullptr;
    }
    if (!partitioning)
        partitioning = new qCBasicQuadTree2();
    // A world added after SetBounds gets the current bounds here.
    partitioning->SetBounds(m_oBounds);
    // After every world whose id, read as signed, is smaller or equal.
    u32 index = 0;
    // Read as signed, ids from 0x80000000 up sort before 0. A second world with an equal id goes
    // behind the first, and GetPartitioning keeps finding the first.
    while (index < m_vWorlds.GetCount() && i32(m_vWorlds[index].m_uId) <= i32(id))
        ++index;
    ::new (static_cast<void*>(m_vWorlds.InsertAt(index))) World{id, partitioning, creator};
    return partitioning;
}

qIPartitioning* qCGpnSceneContext::AddBodyWorld()
{
    return AddWorld(kBodyId, "Body", 5, kGpnBodyFlagNames);
}

void qCGpnSceneContext::AddCollisionWorld(const qIMetaClass* partitioningClass, f32 minCellSize)
{
    // AddWorld falls back to a quadtree, so there is a partitioning to set the size on even when
    // the class is null.
    AddWorld(kCollisionId, "Collision", partitioningClass, 0, nullptr)->SetMinNodeSize(minCellSize);
}

void qCGpnSceneContext::SetBounds(const qCVec4& rect)
{
    // The rectangle holds minimum x, minimum z, maximum x and maximum z in that order; y is fixed
    // at -1 to 1.
    m_oBounds = qCBox3(rect.m_fX, -1.0f, rect.m_fY, rect.m_fZ, 1.0f, rect.m_fW);
    for (World& world : m_vWorlds)
        world.m_pPartitioning->SetBounds(m_oBounds);
}

const qSGpnWorldInfo& qCGpnSceneContext::GetWorldInfo(u32 id) const
{
    // An unknown id gets this empty info, so callers need no null check. A reference to a real
    // entry lasts only until AddWorld appends another.
    static const qSGpnWorldInfo s_oNone;
    for (const qSGpnWorldInfo& info : m_vInfos)
        if (info.m_uId == id)
            return info;
    return s_oNone;
}

const char* const* qCGpnSceneContext::GetFlagNames(u32 id) const
{
    return GetWorldInfo(id).m_ppFlagNames;
}

const char* qCGpnSceneContext::GetFlagName(u32 id, u32 index) const
{
    const qSGpnWorldInfo& info = GetWorldInfo(id);
    // Checked, unlike a bare table read: an index from level data may run past the names.
    return index < info.m_uFlagCount && info.m_ppFlagNames ? info.m_ppFlagNames[index] : "";
}

qIPartitioning* qCGpnSceneContext::GetPartitioning(u32 id) const
{
    for (const World& world : m_vWorlds)
        if (world.m_uId == id)
            return world.m_pPartitioning;
    return nullptr;
}

u32 qCGpnSceneContext::GetFlagCount(u32 id) const
{
    return GetWorldInfo(id).m_uFlagCount;
}

const char* qCGpnSceneContext::GetWorldName(u32 id) const
{
    return GetWorldInfo(id).m_pName;
}

void qCGpnSceneContext::UpdateWorlds(const qSTime&)
{
    // Worlds update in the signed order of their ids that AddWorld keeps.
    for (World& world : m_vWorlds)
        world.m_pPartitioning->Update();
}

qCGpnSceneContext* FindGpnSceneContext(const qIGameScene* scene)
{
    // The context that Attach registered is preferred; the search by type covers a scene without
    // one, and a null scene goes there too.
    if (scene && scene->GetGpnSceneContext())
        return scene->GetGpnSceneContext();
    return FindSceneContextOfSameType<qCGpnSceneContext>(scene);
}
