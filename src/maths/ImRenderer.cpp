#include "maths/ImRenderer.h"

#include "maths/OBox.h"

#include <cmath>

const qSImDrawParams& qSImDrawParams::GetDefault()
{
    static const qSImDrawParams s_Default;
    return s_Default;
}

void qCImRenderer::DrawLineStrip(const qSImPointView&, const qSImDrawParams&) {}

void qCImRenderer::DrawBox(const qSImBoxDesc&, const qSImDrawParams&) {}

void TransformShape(qSImDrawParams& out, const qSImDrawParams& params, const qCMatrix4& m)
{
    const qCMatrix4 transform = params.m_m4Transform; // out may be params
    out = params;
    out.m_m4Transform.SetProduct(m, transform);
}

void qCImRenderer::DrawOBox(const qCOBox3& box, const qSImDrawParams& params)
{
    const qCBox3& b = box.m_b3Box;
    if (b.m_v3Min.m_fX > b.m_v3Max.m_fX || b.m_v3Min.m_fY > b.m_v3Max.m_fY || b.m_v3Min.m_fZ > b.m_v3Max.m_fZ)
        return;
    qSImDrawParams placed;
    TransformShape(placed, params, box.m_m4Transform);
    // Nothing where the box or its placement is not finite.
    if (b.m_v3Min.IsFinite() && b.m_v3Max.IsFinite() && placed.m_m4Transform.IsFinite())
        DrawBox(qSImBoxDesc(b.m_v3Min, b.m_v3Max), placed);
}

void qCImRenderer::DrawCircle(const qCVec3& centre, f32 r, const qCVec3& normal, const qSImDrawParams& params)
{
    const qCVec3 reference = qCVec3::IsParallel(normal, qCVec3(0.0f, 1.0f, 0.0f)) ? qCVec3(1.0f, 0.0f, 0.0f)
                                                                                  : qCVec3(0.0f, 1.0f, 0.0f);
    const qCVec3 axis1 = normal.Cross(reference);
    const qCVec3 axis2 = axis1.Cross(normal);
    // A normal too long for its axes' products draws nothing.
    if (centre.IsFinite() && std::isfinite(r) && axis1.IsFinite() && axis2.IsFinite())
        DrawCircleAxes(centre, r, axis1, axis2, params);
}
