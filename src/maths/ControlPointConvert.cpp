// Conversions of control-point curves to and from float ramps and Bezier splines (ControlPoint.h).
#include "maths/ControlPoint.h"

#include "maths/Ramp.h"
#include "maths/Spline.h"

#include <cfloat>

// Only positions are carried over: x becomes the key position and y its value. Handles and point
// types do not reach the ramp.
qCFloatRamp qCControlPointCurve::ToFloatRamp() const
{
    qCFloatRamp ramp;
    ramp.SetRange(-FLT_MAX, FLT_MAX);
    for (const qCControlPoint& p : m_aPoints)
    {
        ramp.SetKey(p.m_v2Position.m_fX, p.m_v2Position.m_fY);
        ramp._SelectEvaluator();
    }
    return ramp;
}

// Replaces the curve's points with one Linear point per key. The handles lie flat, 0.1 to either
// side: a key at 2 with value 5 gets (1.9, 5) and (2.1, 5).
void qCControlPointCurve::SetFromFloatRamp(const qCFloatRamp& ramp)
{
    m_aPoints.Clear();
    for (const qCFloatRamp::Key& key : ramp.GetKeys())
    {
        qCControlPoint* p = m_aPoints.AppendDefault();
        p->m_v2Position.Set(key.m_fPosition, key.m_Value);
        p->m_v2InHandle.Set(key.m_fPosition - 0.1f, key.m_Value);
        p->m_v2OutHandle.Set(key.m_fPosition + 0.1f, key.m_Value);
        p->m_eType = qSControlPointControl::Linear;
        p->m_bLinked = true;
        p->m_pOwner = this;
    }
    if (!m_aPoints.IsEmpty())
        _RebuildSamples();
}

// Each spline runs from a point through its out handle and the next point's in handle to that next
// point, so n points give n - 1 splines. Point types are not consulted.
void qCControlPointCurve::ToBezierSplines(qCTVector<qCBezierSpline>& out) const
{
    // The count is unsigned, so 0 - 1 would wrap to a huge size; an empty curve gives no splines.
    const u32 count = m_aPoints.GetCount() > 0 ? m_aPoints.GetCount() - 1 : 0;
    out.Resize(count);
    for (u32 i = 0; i < count; ++i)
    {
        const qCControlPoint& a = m_aPoints[i];
        const qCControlPoint& b = m_aPoints[i + 1];
        qCBezierSpline& spline = out[i];
        if (!spline.HasControlPoints())
            spline.ResetControlPoints();
        spline.SetControlPoint(0, qCVec3(a.m_v2Position.m_fX, a.m_v2Position.m_fY, 0.0f));
        spline.SetControlPoint(1, qCVec3(a.m_v2OutHandle.m_fX, a.m_v2OutHandle.m_fY, 0.0f));
        spline.SetControlPoint(2, qCVec3(b.m_v2InHandle.m_fX, b.m_v2InHandle.m_fY, 0.0f));
        spline.SetControlPoint(3, qCVec3(b.m_v2Position.m_fX, b.m_v2Position.m_fY, 0.0f));
    }
}
