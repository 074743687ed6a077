// What the patrol paths share: horizontal distances, walking the point indices, the stored pose
// of a point and the owned point lists.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"

// Horizontal (x, z) squared distance, the patrol paths' measure of "near".
inline f32 TkHorizontalSquaredDistance(const qCVec3& a, const qCVec3& b)
{
    const f32 dx = a.m_fX - b.m_fX;
    const f32 dz = a.m_fZ - b.m_fZ;
    return dx * dx + dz * dz;
}

// The next index of a path walked forwards or backwards; without looping the walk turns back at
// both ends. A path of one point stays at 0.
void TkAdvancePathIndex(u32& index, bool& forward, u32 count, bool loop);

// The rotation's four floats, then the position's three, nameless.
bool TkSerializePose(qISerializer& s, qCQuaternion& rotation, qCVec3& position);

// A list of points the holder owns, as object references; reading replaces the list and drops
// null entries, so that the walkers never meet one.
template <class T>
bool TkSerializeOwnedPoints(qISerializer& s, qCTVector<T*>& points, const char* what)
{
    const bool loading = !s.IsSaving();
    if (loading && !s.IsReleasing())
    {
        for (T* point : points)
            delete point;
        points.Clear();
    }
    const bool read = SerializeVector(s, points);
    const bool taken = !loading || TakeOwnedReferences(s, points, what);
    if (loading)
        while (points.Remove(nullptr))
        {
        }
    return read && taken;
}
