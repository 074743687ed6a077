// How a path request looks for its path: the half extents of the boxes in which the start and end
// polygons are searched, and the query filter (a traversal cost per area, include and exclude
// polygon flags). A plain value: one profile serves any number of requests on any meshes.
#pragma once

#include "maths/Vector.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

// The navigation library's query filter, field for field, so that the layers below the
// navigation folder hold it without the library's headers; each query copies it into the
// library's own filter.
struct qSDetourQueryFilter
{
    static constexpr i32 kMaxAreas = 64;

    f32 m_areaCost[kMaxAreas];
    u16 m_includeFlags = 0xFFFF;
    u16 m_excludeFlags = 0;

    qSDetourQueryFilter()
    {
        for (f32& cost : m_areaCost)
            cost = 1.0f;
    }
    f32 getAreaCost(i32 area) const { return area >= 0 && area < kMaxAreas ? m_areaCost[area] : 0.0f; }
    // Areas outside 0..63 are ignored.
    void setAreaCost(i32 area, f32 cost)
    {
        if (area >= 0 && area < kMaxAreas)
            m_areaCost[area] = cost;
    }
    u16 getIncludeFlags() const { return m_includeFlags; }
    void setIncludeFlags(u16 flags) { m_includeFlags = flags; }
    u16 getExcludeFlags() const { return m_excludeFlags; }
    void setExcludeFlags(u16 flags) { m_excludeFlags = flags; }
    bool passFilter(u16 flags) const { return (flags & m_includeFlags) != 0 && (flags & m_excludeFlags) == 0; }
};

class qCDetourRequestProfile : public qISerializable
{
    Q_META_CLASS(qCDetourRequestProfile, 0x0DBC43E3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCDetourRequestProfile() = default;
    qCDetourRequestProfile(const qCDetourRequestProfile&) = default;
    qCDetourRequestProfile& operator=(const qCDetourRequestProfile&) = default;

    // Both boxes, the include and exclude flags as u32 each (their low 16 bits read back), then
    // the 64 area costs; stops at the first failing field.
    bool Serialize(qISerializer& s) override;

    const qCVec3& Ui_GetExtendMaxStartPoint() const { return m_v3ExtendMaxStartPoint; }
    // A vector with a negative component is refused: the profile stays as it was.
    void Ui_SetExtendMaxStartPoint(const qCVec3& extents);
    const qCVec3& Ui_GetExtendMaxEndPoint() const { return m_v3ExtendMaxEndPoint; }
    void Ui_SetExtendMaxEndPoint(const qCVec3& extents);
    // Unchecked, for code that builds a profile.
    void SetStartHalfExtents(const qCVec3& extents) { m_v3ExtendMaxStartPoint = extents; }
    void SetEndHalfExtents(const qCVec3& extents) { m_v3ExtendMaxEndPoint = extents; }
    void SetAreaCost(i32 area, f32 cost) { m_oFilter.setAreaCost(area, cost); }
    bool PassesFilter(u16 flags) const { return m_oFilter.passFilter(flags); }

    qCVec3 m_v3ExtendMaxStartPoint{1.0f, 1.0f, 1.0f};
    qCVec3 m_v3ExtendMaxEndPoint{1.0f, 1.0f, 1.0f};
    qSDetourQueryFilter m_oFilter;
};
