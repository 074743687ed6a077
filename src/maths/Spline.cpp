#include "maths/Spline.h"

void qSCubicSegment::SetCatmullRom(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3)
{
    m_v3C0 = p1;
    m_v3C1 = p2 * 0.5f - p0 * 0.5f;
    m_v3C2 = p0 - p1 * 2.5f + p2 * 2.0f - p3 * 0.5f;
    m_v3C3 = p0 * -0.5f + p1 * 1.5f - p2 * 1.5f + p3 * 0.5f;
}

void qSCubicSegment::Evaluate(f32 t, qCVec3* out) const
{
    *out = m_v3C0 + (m_v3C1 + (m_v3C2 + m_v3C3 * t) * t) * t;
}

void qSCubicSegment::Sample(qCVec3* out, u32 count) const
{
    out[0] = m_v3C0;
    if (count < 2)
        return;
    const f32 step = 1.0f / f32(count);
    f32 t = 0.0f;
    for (u32 k = 1; k < count; ++k)
    {
        t += step;
        Evaluate(t, &out[k]);
    }
}

qCBezierSpline::qCBezierSpline()
{
    ResetControlPoints();
    Sample();
}

void qCBezierSpline::ResetControlPoints()
{
    m_v3ControlPoints.Clear();
    for (u32 i = 0; i < 4; ++i)
        m_v3ControlPoints.Append(qCVec3(f32(i), 0.0f, 0.0f));
}

void qCBezierSpline::Sample()
{
    m_v3Samples.Clear();
    // Without its four points there is no curve to sample.
    if (HasControlPoints())
    {
        const qCVec3* p = m_v3ControlPoints.GetData();
        for (u32 i = 1; i <= m_uSampleCount; ++i)
        {
            f32 t = f32(i) / f32(m_uSampleCount);
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const f32 s = 1.0f - t;
            const f32 b0 = s * s * s;
            const f32 b1 = 3.0f * s * s * t;
            const f32 b2 = 3.0f * s * t * t;
            const f32 b3 = t * t * t;
            m_v3Samples.Append(p[0] * b0 + p[1] * b1 + p[2] * b2 + p[3] * b3);
        }
    }
    m_bSamplesValid = true;
}

f32 qCBezierSpline::GetLength()
{
    Sample();
    const u32 n = m_v3Samples.GetCount();
    if (n < 2)
        return 0.0f;
    const qCVec3* s = m_v3Samples.GetData();
    f32 length = 0.0f;
    for (u32 i = 0; i + 1 < n; ++i)
        length += s[i].GetDistance(s[i + 1]);
    return length;
}

qCVec3 qCBezierSpline::GetWorldTargetPos(u32 k) const
{
    if (!HasControlPoints())
        return qCVec3(0.0f, 0.0f, 0.0f);
    return m_v3Origin + m_v3ControlPoints.GetData()[k];
}

void qCBezierSpline::SetWorldTargetPos(u32 k, const qCVec3& p)
{
    // A spline that lost its points has nowhere to store one.
    if (!HasControlPoints())
        return;
    m_v3ControlPoints.GetData()[k] = p - m_v3Origin;
    Refresh();
}
