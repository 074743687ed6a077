/*
 * Keeps lists of draw callbacks, overlay callbacks and timed spheres from frame to frame, and
 * draws them when a view or desktop passes in its renderer or drawer. Callbacks stay until they
 * are removed; timed spheres age in Update, which BeginFrame calls, and leave by themselves.
 * Update runs before drawing, so a sphere past its duration is dropped before it could be drawn
 * beyond its end state. The shape helpers are static and use none of these lists: they work out
 * points and hand them to the renderer.
 */
#include "render/ImRenderModule.h"

#include "app/Scheduler.h"

#include <cmath>

namespace
{
qCImRenderModule gImRenderModule;

using FnImDraw = void (*)(qCImRenderer&);

void CallPlainFunction(void* payload, qCImRenderer& renderer)
{
    // The payload is the function pointer itself, cast back to its own type before the call.
    reinterpret_cast<FnImDraw>(payload)(renderer);
}

qSImDrawCallback PlainCallback(FnImDraw function)
{
    // The same function gives an equal payload and invoker each time, so RemoveDrawCallback can
    // rebuild the entry and find it by comparison.
    return qSImDrawCallback{reinterpret_cast<void*>(function), &CallPlainFunction};
}
} // namespace

void qCImRenderModule::AddDrawCallback(FnImDraw function)
{
    AddDrawCallback(PlainCallback(function));
}

void qCImRenderModule::RemoveDrawCallback(const qSImDrawCallback& callback)
{
    for (u32 i = 0; i < m_vCallbacks.GetCount(); ++i)
        if (m_vCallbacks[i] == callback)
        {
            m_vCallbacks.RemoveAt(i);
            // Stops at the first match: a callback added twice needs two removals.
            return;
        }
}

void qCImRenderModule::RemoveDrawCallback(FnImDraw function)
{
    RemoveDrawCallback(PlainCallback(function));
}

void qCImRenderModule::CallDrawCallbacks(qCImRenderer& renderer)
{
    // By index: a callback may add another, which then runs in this pass too.
    for (u32 i = 0; i < m_vCallbacks.GetCount(); ++i)
    {
        // Copied out, so that nothing refers into the list while the callback runs; an append may
        // move the list's storage.
        const qSImDrawCallback callback = m_vCallbacks[i];
        // Adding does not check the invoker, so an entry without one stays in the list and is
        // passed over here.
        if (callback.m_pfnInvoker)
            callback.m_pfnInvoker(callback.m_pPayload, renderer);
    }
}

void qCImRenderModule::RemoveOverlayCallback(const qSImOverlayCallback& callback)
{
    for (u32 i = 0; i < m_vOverlayCallbacks.GetCount(); ++i)
        if (m_vOverlayCallbacks[i] == callback)
        {
            m_vOverlayCallbacks.RemoveAt(i);
            return;
        }
}

void qCImRenderModule::CallOverlayCallbacks(qC2dDrawer& drawer)
{
    // By index, as the draw callbacks.
    for (u32 i = 0; i < m_vOverlayCallbacks.GetCount(); ++i)
    {
        // A copy for the same reason as in CallDrawCallbacks.
        const qSImOverlayCallback callback = m_vOverlayCallbacks[i];
        if (callback.m_pfnCallback)
            callback.m_pfnCallback(callback.m_pUser, drawer);
    }
}

void qCImRenderModule::AddTimedSphere(const qCVec3& start, const qCVec3& end, f32 startRadius, f32 endRadius,
                                      f32 duration, const qCColor& colour)
{
    // The 0.0f is the elapsed time: the sphere starts at its start place and radius.
    m_vTimedSpheres.Append(qSImTimedSphere{start, end, startRadius, endRadius, duration, 0.0f, colour});
}

void qCImRenderModule::DrawTimedSpheres(qCImRenderer& renderer) const
{
    for (const qSImTimedSphere& s : m_vTimedSpheres)
    {
        // A record without a positive duration shows its end state until the next update drops it.
        const f32 t = s.m_fDuration > 0.0f ? s.m_fElapsed / s.m_fDuration : 1.0f;
        // With a duration of 2 s and 0.5 s elapsed, t is 0.25, so a radius going from 1 to 3 is
        // drawn as 1 * 0.75 + 3 * 0.25 = 1.5. The colour does not change with t.
        const qCVec3 centre = s.m_v3Start * (1.0f - t) + s.m_v3End * t;
        const f32 radius = s.m_fStartRadius * (1.0f - t) + s.m_fEndRadius * t;
        qSImDrawParams params(qSImDrawParams::GetDefault(), s.m_oColor);
        params.m_bWireframe = 1;
        renderer.DrawSphere(qSImSphere(centre, radius, radius * radius, 16, 8), params);
    }
}

void qCImRenderModule::BeginFrame(const qSTime& time)
{
    Update(time.m_fElapsed);
}

void qCImRenderModule::Update(f32 frameTime)
{
    // Runs from the back, because RemoveAt shifts down the later records, and those have been aged
    // already. An empty list ends the loop at once.
    for (u32 i = m_vTimedSpheres.GetCount(); i-- > 0;)
    {
        qSImTimedSphere& s = m_vTimedSpheres[i];
        s.m_fElapsed += frameTime;
        // The comparison is strict: a sphere whose elapsed time equals its duration is kept and
        // drawn once more at its end state.
        if (s.m_fDuration < s.m_fElapsed)
            m_vTimedSpheres.RemoveAt(i);
    }
}

void qCImRenderModule::DrawTriangleOutline(qCImRenderer& renderer, const qCVec3& centre, const qCVec3& direction,
                                           const qCVec3& normal, f32 width, f32 height, const qSImDrawParams& params)
{
    // Normalize fails when normal and direction are parallel or one of them is zero. The direction
    // itself is used as given, so the height holds for a unit vector.
    qCVec3 side = normal.Cross(direction);
    if (!side.Normalize())
        side = qCVec3(1.0f, 0.0f, 0.0f);
    const qCVec3 base = centre - direction * (height * 0.5f);
    // The first base corner is repeated as the fourth point to close the outline. With centre at
    // the origin, direction +y, normal +z, width 2 and height 4, side is -x and the points are
    // (-1, -2), (0, 2), (1, -2), (-1, -2).
    const qCVec3 points[4] = {base + side * (width * 0.5f), centre + direction * (height * 0.5f),
                              base - side * (width * 0.5f), base + side * (width * 0.5f)};
    renderer.DrawPolyline(qSImPointView{4, points}, false, params);
}

void qCImRenderModule::DrawGaugeLine(qCImRenderer& renderer, f32 value, f32 maximum, f32 length, const qCVec3& centre,
                                     const qCVec3& direction, const qCColor& remainder, const qCColor& filled)
{
    const qCVec3 start = centre - direction * (length * 0.5f);
    const qCVec3 end = centre + direction * (length * 0.5f);
    // A maximum that is not positive reads as an empty gauge rather than a division by zero.
    const f32 share = maximum > 0.0f ? value / maximum : 0.0f;
    // With value 30, maximum 120 and length 8, share is 0.25: the first 2 units are filled and the
    // other 6 take the remainder colour, given a unit direction.
    const qCVec3 split = start + direction * (length * share);
    renderer.DrawLine(start, split, qSImDrawParams(filled));
    renderer.DrawLine(split, end, qSImDrawParams(remainder));
}

void qCImRenderModule::DrawArrow2d(qCImRenderer& renderer, const qCVec2& from, const qCVec2& to, const qCColor& colour,
                                   f32 shaftWidth, f32 headWidth, f32 headLength)
{
    // The 2D helpers place their points in the plane z = 0; here +z is the normal that the flat
    // arrow lies across.
    renderer.DrawFlatArrow(qCVec3(from.m_fX, from.m_fY, 0.0f), qCVec3(to.m_fX, to.m_fY, 0.0f), qCVec3(0.0f, 0.0f, 1.0f),
                           qSImDrawParams(colour), shaftWidth, headWidth, headLength);
}

void qCImRenderModule::DrawCircle2d(qCImRenderer& renderer, const qCVec2& centre, f32 radius,
                                    const qSImDrawParams& params)
{
    renderer.DrawCircleAxes(qCVec3(centre.m_fX, centre.m_fY, 0.0f), radius, qCVec3(1.0f, 0.0f, 0.0f),
                            qCVec3(0.0f, 1.0f, 0.0f), params);
}

void qCImRenderModule::DrawTexturedQuad2d(qCImRenderer& renderer, const qCVec2* c, const qSImDrawParams& params)
{
    // Reads exactly four corners and keeps the caller's order.
    renderer.DrawQuad(qSImQuad(qCVec3(c[0].m_fX, c[0].m_fY, 0.0f), qCVec3(c[1].m_fX, c[1].m_fY, 0.0f),
                               qCVec3(c[2].m_fX, c[2].m_fY, 0.0f), qCVec3(c[3].m_fX, c[3].m_fY, 0.0f)),
                      params);
}

namespace
{
struct SIcosahedronEdges
{
    qCVec3 m_av3Points[60];
};

SIcosahedronEdges BuildIcosahedronEdges()
{
    // a² + b² = 1, so the twelve vertices built from them lie on the unit sphere.
    constexpr f32 a = 0.5257311f, b = 0.8506508f;
    const qCVec3 v[12] = {{-a, b, 0}, {a, b, 0},  {-a, -b, 0}, {a, -b, 0}, {0, -a, b}, {0, a, b},
                          {0, -a, -b}, {0, a, -b}, {b, 0, -a}, {b, 0, a},   {-b, 0, -a}, {-b, 0, a}};
    // Vertices one edge apart (edge length 2a); each pair once, lower index first.
    SIcosahedronEdges edges;
    u32 n = 0;
    for (u32 i = 0; i < 12; ++i)
        for (u32 j = i + 1; j < 12; ++j)
            if (std::fabs(v[i].GetDistance(v[j]) - 2.0f * a) < 1e-3f && n < 60)
            {
                edges.m_av3Points[n++] = v[i];
                edges.m_av3Points[n++] = v[j];
            }
    return edges;
}
} // namespace

const qCVec3* qCImRenderModule::GetIcosahedronEdges()
{
    // Built on the first call and kept until the program ends; callers share the array and must
    // not free it.
    static const SIcosahedronEdges s_Edges = BuildIcosahedronEdges();
    return s_Edges.m_av3Points;
}

void qCImRenderModule::DrawIcosahedronWire(qCImRenderer& renderer, const qSImDrawParams& params)
{
    if (!params.m_bWireframe)
        return;
    const qCVec3* edges = GetIcosahedronEdges();
    // The shared points stay in unit space; each call transforms them into its own local array.
    qCVec3 points[60];
    for (u32 i = 0; i < 60; ++i)
        points[i] = params.m_m4Transform.TransformPoint(edges[i]);
    renderer.DrawLines(qSImPointView{60, points}, 0.0f, nullptr, params);
}
