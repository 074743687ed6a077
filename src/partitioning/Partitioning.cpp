/*
 * Shared base behaviour for spatial partitions, with the box helpers their queries use. A query is
 * bracketed: BeginQuery checks its arguments, stores the visitor and tells the partition, and
 * EndQuery tells the partition again and drops the visitor, so it belongs only after a BeginQuery
 * that returned true. SphereBox and RectBox turn other volumes into boxes, while BoxPassesPlanes
 * tests a box against planes directly.
 */
#include "partitioning/Partitioning.h"

#include "kernel/color/ColorConvert.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"

#include <cmath>

namespace
{
constexpr f32 kPlaneTolerance = 0.001f;
}

Q_META_CLASS_REGISTER(qIPartitioning, qCNullClass, MetaClassOption_Abstract, nullptr)

void qIPartitioning::SetBounds(const qCBox3&) {}

// The defaults ignore the size and report 0, so a partition without cells need not override them.
void qIPartitioning::SetMinNodeSize(f32) {}

f32 qIPartitioning::GetMinNodeSize() const
{
    return 0.0f;
}

bool qIPartitioningTraverser::BeginQuery(qIPartitioning* partition, qSPartitioningVisitor* visitor)
{
    if (!partition || !visitor || !visitor->m_pfnCallback)
    {
        qLogError("Partition query without %s: nothing reported", !partition ? "a partition" : "a visitor callback");
        return false;
    }
    // Stored before BeginTraversal, so the traverser already has its visitor when the partition
    // receives it.
    m_pVisitor = visitor;
    partition->BeginTraversal(this);
    return true;
}

void qIPartitioningTraverser::EndQuery(qIPartitioning* partition)
{
    partition->EndTraversal(this);
    m_pVisitor = nullptr;
}

qCBox3 SphereBox(const qCVec3& centre, f32 radius)
{
    return qCBox3(centre.m_fX - radius, centre.m_fY - radius, centre.m_fZ - radius, centre.m_fX + radius,
                  centre.m_fY + radius, centre.m_fZ + radius);
}

qCBox3 RectBox(const qCVec4& rect)
{
    // Example: (1, 2, 3, 4) gives min (1, -1, 2) and max (3, 1, 4).
    return qCBox3(rect.m_fX, -1.0f, rect.m_fY, rect.m_fZ, 1.0f, rect.m_fW);
}

bool IsOrderedBox(const qCBox3& b)
{
    return b.m_v3Min.m_fX <= b.m_v3Max.m_fX && b.m_v3Min.m_fY <= b.m_v3Max.m_fY && b.m_v3Min.m_fZ <= b.m_v3Max.m_fZ;
}

bool BoxPassesPlanes(const qSPlaneList& planes, const qCBox3& b)
{
    for (u32 i = 0; i < planes.m_uCount; ++i)
    {
        const qCVec4& p = planes.m_pPlanes[i];
        // The corner that minimises n . p: the maximum where the component's sign bit is set.
        const f32 d = p.m_fX * (std::signbit(p.m_fX) ? b.m_v3Max.m_fX : b.m_v3Min.m_fX) +
                      p.m_fY * (std::signbit(p.m_fY) ? b.m_v3Max.m_fY : b.m_v3Min.m_fY) +
                      p.m_fZ * (std::signbit(p.m_fZ) ? b.m_v3Max.m_fZ : b.m_v3Min.m_fZ);
        // Written as a negated <= so that a NaN fails. With plane (1, 0, 0, 5), a box whose min x
        // is 5.0005 passes and one at 5.002 fails.
        if (!(d <= p.m_fW + kPlaneTolerance))
            return false;
    }
    return true;
}

void DrawPartitionBox(qCImRenderer& renderer, const qSPartitioningDrawStyle& style, const qCBox3& box, bool dim)
{
    qSImBoxDesc desc(box.m_v3Min, box.m_v3Max, 1);
    desc.m_fSize = 0.25f;
    qSImDrawParams params = qSImDrawParams::GetDefault();
    params.m_oColor = style.m_oColor;
    if (dim)
    {
        f32 h = 0.0f, s = 0.0f, l = 0.0f;
        RgbToHsl(style.m_oColor, h, s, l);
        HslToRgb(params.m_oColor, h, s, l * 0.5f);
        // The conversion works on colour only, so alpha is taken from the style again.
        params.m_oColor.m_fA = style.m_oColor.m_fA;
    }
    renderer.DrawBox(desc, params);
}
