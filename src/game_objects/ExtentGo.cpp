/*
 * Answers point queries and draws a volume whose shape is stored in local space. World points are
 * taken into the matrix's frame, the extent does the geometry there, and resulting points go back
 * through the same matrix. Nothing is cached, so a change to the matrix or the extent shows in the
 * next call.
 */
#include "game_objects/ExtentGo.h"

#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "meta/maths/MathsReflection.h"

// Abstract: a base kind, left out of the kinds that can be created.
Q_META_CLASS_REGISTER(qCExtentGo, qCMatrixGo, MetaClassOption_Abstract, &qCExtentGo::_RegisterMembers)

void qCExtentGo::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Extent"_qs);
    if (auto* extent = Q_META_ATTRIBUTE(meta, qCExtentGo, m_oExtent, 0x0053C012u))
        extent->SetUnit(qUnits::Meters);
}

bool qCExtentGo::Serialize(qISerializer& s)
{
    // The base part comes first in the stream; if it fails, the extent is not touched.
    return qCMatrixGo::Serialize(s) && m_oExtent.Serialize(s);
}

void qCExtentGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer)
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = params.GetColor();
    const bool whole = params.m_abRequests[0] || params.m_abRequests[1] || params.m_abRequests[2];
    m_oExtent.DrawShape(*renderer, m_mMatrix, draw, whole);
}

void qCExtentGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = m_mMatrix;
    m_oExtent.GetLocalBounds(&out.m_b3Box);
}

bool qCExtentGo::ContainsWorldPoint(const qCVec3& point) const
{
    return m_oExtent.Contains(m_mMatrix.WorldToLocalScaled(point));
}

bool qCExtentGo::ContainsWorldPointWithMargin(const qCVec3& point, f32 margin) const
{
    // The margin reaches the extent unconverted, so it counts in the matrix's local units, not in
    // world units.
    return m_oExtent.ContainsGrown(m_mMatrix.WorldToLocalScaled(point), margin);
}

f32 qCExtentGo::GetWorldPointWeight(const qCVec3& point) const
{
    return ContainsWorldPoint(point) ? 1.0f : 0.0f;
}

qCVec3 qCExtentGo::GetRandomWorldPoint(u32* seed) const
{
    // A local origin left as it is comes back as the matrix's image of it, not as the world
    // origin.
    qCVec3 local(0.0f, 0.0f, 0.0f);
    m_oExtent.GetRandomPoint(&local, seed);
    return m_mMatrix.TransformPoint(local);
}

qCVec3 qCExtentGo::GetRandomWorldPointWithMargin(u32* seed, f32 margin) const
{
    qCVec3 local(0.0f, 0.0f, 0.0f);
    m_oExtent.GetRandomPointGrown(&local, seed, margin);
    return m_mMatrix.TransformPoint(local);
}

qCVec3 qCExtentGo::ClampWorldPoint(const qCVec3& point, f32 margin) const
{
    const qCVec3 local = m_mMatrix.WorldToLocalScaled(point);
    qCVec3 clamped = local;
    m_oExtent.ClampPointGrown(&clamped, local, margin);
    return m_mMatrix.TransformPoint(clamped);
}
