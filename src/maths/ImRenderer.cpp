/*
 * Builds the renderer's composite debug shapes out of its virtual elementary primitives and holds
 * the helpers they share. A composite works out points or axes in local space and hands them, with
 * the caller's draw parameters, to calls such as DrawPolyline, DrawCircleAxes or DrawBoxRecord,
 * which a derived renderer overrides. Composites also call one another (a capsule uses
 * hemispheres, axes use arrows), so overriding one changes those built on it. The arrows depend on
 * the camera position, which must be set before they are drawn. Degenerate input is mostly caught
 * here, by drawing nothing or by falling back to a fixed axis or a plain line.
 */
#include "maths/ImRenderer.h"

#include "maths/Cone.h"
#include "maths/Frustum.h"
#include "maths/OBox.h"

#include <cmath>

u32 gImPrimitivesSubmitted = 0;
u32 gImPrimitivesCulled = 0;

namespace
{
// ScaledTo compares this with a squared length, so there it means about 0.0017 units; DrawArrow
// compares it with plain lengths, where it means 0.000003.
constexpr f32 kDegenerate = 3e-6f;

// Equal corners pass, so flat and point boxes are drawn. A NaN coordinate fails its comparison and
// the box is rejected.
bool IsValidBox(const qCVec3& min, const qCVec3& max)
{
    return min.m_fX <= max.m_fX && min.m_fY <= max.m_fY && min.m_fZ <= max.m_fZ;
}

// v scaled to length; false when v is too short to carry a direction.
bool ScaledTo(qCVec3& v, f32 length)
{
    const f32 s = v.GetSquaredNorm();
    // Written as a negated comparison so that NaN also returns false. On failure v keeps its old
    // value, which lets callers substitute a fallback.
    if (!(s > kDegenerate))
        return false;
    v = v * (length / std::sqrt(s));
    return true;
}
} // namespace

bool qSImDrawParams::HasSameRenderState(const qSImDrawParams& o) const
{
    // Pointers are compared by identity and the size exactly, so two nearly equal line widths
    // still split a batch. The font, cull position and shared-batch flag are not compared.
    return m_pMaterial == o.m_pMaterial && m_pTexture == o.m_pTexture && m_uCullMode == o.m_uCullMode &&
           m_bDepthWrite == o.m_bDepthWrite && m_bDepthTest == o.m_bDepthTest && m_bAlphaBlend == o.m_bAlphaBlend &&
           m_bAlphaTest == o.m_bAlphaTest && (m_bWireframe != 0) == (o.m_bWireframe != 0) && m_bAdditive == o.m_bAdditive &&
           m_fSize == o.m_fSize;
}

const qSImDrawParams& qSImDrawParams::GetDefault()
{
    // A function-local static is built on the first call, so code running during static
    // initialisation can use it too.
    static const qSImDrawParams s_Default;
    return s_Default;
}

qCNullImRenderer& qCNullImRenderer::Get()
{
    static qCNullImRenderer s_Renderer;
    return s_Renderer;
}

void qCImRenderer::DrawLineStrip(const qSImPointView&, const qSImDrawParams&) {}

void qCImRenderer::DrawBox(const qSImBoxDesc& box, const qSImDrawParams& params)
{
    // Record boxes, including those from DrawOBox, end in DrawBoxRecord; boxes given with a matrix
    // end in DrawBoxMinMax instead. A renderer has to implement both to show every box.
    DrawBoxRecord(box, params);
}

void TransformShape(qSImDrawParams& out, const qSImDrawParams& params, const qCMatrix4& m)
{
    const qCMatrix4 transform = params.m_m4Transform; // out may be params
    out = params;
    out.m_m4Transform.SetProduct(m, transform);
}

void qCImRenderer::DrawOBox(const qCOBox3& box, const qSImDrawParams& params)
{
    const qCBox3& b = box.m_b3Box;
    if (!IsValidBox(b.m_v3Min, b.m_v3Max))
        return;
    qSImDrawParams placed;
    TransformShape(placed, params, box.m_m4Transform);
    // Nothing where the box or its placement is not finite.
    if (b.m_v3Min.IsFinite() && b.m_v3Max.IsFinite() && placed.m_m4Transform.IsFinite())
        DrawBox(qSImBoxDesc(b.m_v3Min, b.m_v3Max), placed);
}

void qCImRenderer::DrawCircle(const qCVec3& centre, f32 r, const qCVec3& normal, const qSImDrawParams& params)
{
    // The reference must not run along the normal, or the cross product would vanish. For normal
    // (0,0,1) the reference is y, axis1 is (-1,0,0) and axis2 is (0,1,0). The normal need not be
    // unit length, but axis2 grows with its square, hence the finite test on the axes.
    const qCVec3 reference = qCVec3::IsParallel(normal, qCVec3(0.0f, 1.0f, 0.0f)) ? qCVec3(1.0f, 0.0f, 0.0f)
                                                                                  : qCVec3(0.0f, 1.0f, 0.0f);
    const qCVec3 axis1 = normal.Cross(reference);
    const qCVec3 axis2 = axis1.Cross(normal);
    // A normal too long for its axes' products draws nothing.
    if (centre.IsFinite() && std::isfinite(r) && axis1.IsFinite() && axis2.IsFinite())
        DrawCircleAxes(centre, r, axis1, axis2, params);
}

void qCImRenderer::DrawCapsule(f32 radius, f32 height, const qSImDrawParams& params)
{
    // The height is measured between the dome centres, so the whole capsule is height + 2 x radius
    // tall: radius 1 and height 4 put the centres at y = 2 and -2 and the tips at 3 and -3.
    const f32 h = height * 0.5f;
    DrawHemisphere(qCVec3(0.0f, h, 0.0f), radius, params);
    DrawCylinder(qSImCylinder(qCVec3(), radius, h, -h, true, 16, 4), params);
    // A half turn about the local x axis: the second dome closes the capsule at the bottom.
    qSImDrawParams turned(params);
    // Negating two rows makes a rotation; negating y alone would mirror the shape. The translation
    // row stays, so the dome placed at +h lands at -h.
    turned.m_m4Transform.SetRow(1, -params.m_m4Transform.GetRow(1));
    turned.m_m4Transform.SetRow(2, -params.m_m4Transform.GetRow(2));
    DrawHemisphere(qCVec3(0.0f, h, 0.0f), radius, turned);
}

void qCImRenderer::DrawTransformedBox(const qSImTransformedBox& box, const qSImDrawParams& params)
{
    // DrawBox below repeats this test, but it is virtual and an override need not.
    if (IsValidBox(box.m_b3Box.m_v3Min, box.m_b3Box.m_v3Max))
        DrawBox(box.m_b3Box, box.m_m4Transform, params);
}

void qCImRenderer::DrawBox(const qCBox3& box, const qCMatrix4& m, const qSImDrawParams& params)
{
    if (IsValidBox(box.m_v3Min, box.m_v3Max))
        DrawBoxMinMax(box.m_v3Min, box.m_v3Max, m, params);
}

void qCImRenderer::DrawArrow(const qCVec3& from, const qCVec3& to, f32 headSize, const qSImDrawParams& params)
{
    const qCVec3 line[2] = {from, to};
    // The negated test sends a NaN head size down the plain-line path as well.
    if (!(headSize > 0.0f))
    {
        DrawPolyline(qSImPointView{2, line}, false, params);
        return;
    }
    // A tip closer than 0.1 to the camera drops the whole arrow, shaft included.
    const f32 e = m_v3CameraPosition.GetDistance(to);
    if (e < 0.1f)
        return;
    const qCVec3 D = to - from;
    const f32 length = D.GetNorm();
    if (!(length > kDegenerate))
        return;
    const qCVec3 d = D * (1.0f / length);
    // The head keeps its size on screen.
    const f32 g = e * 0.02f * headSize;
    // Any vector across the shaft will do for a. The product is zero when the shaft runs along
    // (1,1,1), so a second direction is tried; if the result is still too short to scale, a
    // becomes the unit x axis.
    qCVec3 a = d.Cross(qCVec3(1.0f, 1.0f, 1.0f));
    if (a.m_fX == 0.0f && a.m_fY == 0.0f && a.m_fZ == 0.0f)
        a = d.Cross(qCVec3(-1.0f, -0.75f, 0.33f));
    if (!ScaledTo(a, g))
        a = qCVec3(1.0f, 0.0f, 0.0f);
    // D is not normalised here, so b's length is about shaft length x g. A shaft of 0.001 with g =
    // 0.002 gives 0.000002, under the limit, and only the line is drawn.
    qCVec3 b = D.Cross(a);
    const f32 bLength = b.GetNorm();
    if (!(bLength > kDegenerate))
    {
        DrawPolyline(qSImPointView{2, line}, false, params);
        return;
    }
    b = b * (g / bLength);
    const qCVec3 c = to - d * g;
    // One unbroken stroke: the shaft, the tip to each of the four base corners and back, then the
    // base's edges and both diagonals. Some edges are retraced because the pen cannot be lifted.
    const qCVec3 points[22] = {from,  to,    c - a, to,    c + a, to,    c - b, to,    c + b, to,    c - a,
                               c - b, c - a, c + b, c + a, c - b, c + a, c + b, c - a, c + a, c - b, c + b};
    DrawPolyline(qSImPointView{22, points}, false, params);
}

void qCImRenderer::DrawHalfCircle(const qCVec3& centre, f32 r, const qCVec3& normal, const qSImDrawParams& params)
{
    // The arc bulges towards axis1 and ends on plus and minus axis2. Normal (0,1,0) gives axis1
    // (1,0,-1) and axis2 (1,0,1).
    const qCVec3 axis1 = normal.Cross(qCVec3(1.0f, 1.0f, 1.0f));
    const qCVec3 axis2 = axis1.Cross(normal);
    DrawHalfCircle(centre, r, axis1, axis2, params);
}

void qCImRenderer::DrawAxes(const qCMatrix4& m, f32 length, f32 headSize, const qSImDrawParams& params)
{
    qCVec3 axes[3] = {m.GetRow(0), m.GetRow(1), m.GetRow(2)};
    // All three axes are scaled before the first arrow is drawn, so a degenerate one leaves no
    // partial cross. Scaling to length also discards any scale held in m.
    for (qCVec3& axis : axes)
        if (!ScaledTo(axis, length))
            return;
    const qCVec3 t = m.GetTranslation();
    const qCColor colours[3] = {qCColor(1.0f, 0.0f, 0.0f, 1.0f), qCColor(0.0f, 1.0f, 0.0f, 1.0f),
                                qCColor(0.0f, 0.0f, 1.0f, 1.0f)};
    for (u32 i = 0; i < 3; ++i)
        DrawArrow(t, t + axes[i], headSize, qSImDrawParams(params, colours[i]));
}

void qCImRenderer::DrawStar(const qCVec3& centre, const void* ptr, f32 radius, f32 l, const qSImDrawParams& params)
{
    DrawSphere(qSImSphere(centre, radius, radius * radius, 16, 8, 0), params);
    // Six rays follow the axes with length l; the twelve diagonals are not normalised and reach l
    // x 1.414.
    const qCVec3 rays[18] = {{l, 0, 0},   {-l, 0, 0},  {0, l, 0},   {0, -l, 0},  {0, 0, l},   {0, 0, -l},
                             {l, l, 0},   {l, -l, 0},  {-l, l, 0},  {-l, -l, 0}, {0, l, l},   {0, -l, l},
                             {0, l, -l},  {0, -l, -l}, {l, 0, l},   {-l, 0, l},  {l, 0, -l},  {-l, 0, -l}};
    qCVec3 points[36];
    for (u32 i = 0; i < 18; ++i)
    {
        // DrawLines takes independent pairs, so the centre is repeated for each ray.
        points[2 * i] = centre;
        points[2 * i + 1] = centre + rays[i];
    }
    DrawLines(qSImPointView{36, points}, 0.0f, ptr, params);
}

void qCImRenderer::DrawCross(const qCVec3& c, f32 size, f32 value, const void* ptr, const qSImDrawParams& params)
{
    const f32 h = size * 0.5f;
    const qCVec3 points[6] = {c - qCVec3(h, 0, 0), c + qCVec3(h, 0, 0), c - qCVec3(0, h, 0),
                              c + qCVec3(0, h, 0), c - qCVec3(0, 0, h), c + qCVec3(0, 0, h)};
    DrawLines(qSImPointView{6, points}, value, ptr, params);
}

void qCImRenderer::DrawHemisphere(const qCVec3& centre, f32 r, const qSImDrawParams& params)
{
    DrawCircleAxes(centre, r, qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), params);
    DrawHalfCircle(centre, r, qCVec3(0.0f, 1.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), params);
    DrawHalfCircle(centre, r, qCVec3(0.0f, 1.0f, 0.0f), qCVec3(1.0f, 0.0f, 0.0f), params);
}

void qCImRenderer::DrawFrustum(const qSImFrustum& frustum, f32 fill, const qSImDrawParams& params)
{
    qCVec3 corners[8];
    // GetCorners' order, four near corners and then the matching far ones, is the one
    // DrawBoxCorners expects.
    frustum.GetCorners(corners);
    // The parameters' wireframe flag chooses outline or filled box; the fill value only rides
    // along for a renderer that shades a filled pass by it.
    (void)fill;
    DrawBoxCorners(corners, params);
}

void qCImRenderer::DrawTruncatedCone(const qCTruncatedCone& cone, const qSImDrawParams& params)
{
    const qCVec3& d = cone.m_v3At;
    const qCVec3 S = cone.m_v3Apex;
    // The direction is used as a unit vector: both the far end and the side w scale with its
    // length.
    const qCVec3 E = S + d * cone.m_fHeight;
    const f32 r0 = cone.m_fApexRadius;
    const f32 r1 = std::tan(cone.m_fHalfAngle) * cone.m_fHeight;
    const qCVec3 reference = qCVec3::IsParallel(d, qCVec3(0.0f, 1.0f, 0.0f)) ? qCVec3(1.0f, 0.0f, 0.0f)
                                                                             : qCVec3(0.0f, 1.0f, 0.0f);
    qCVec3 u = d.Cross(reference);
    if (!u.Normalize())
        return;
    const qCVec3 w = d.Cross(u);
    const qCVec3 sides[4] = {u, -u, w, -w};
    for (const qCVec3& side : sides)
    {
        const qCVec3 segment[2] = {S + side * r0, E + side * r1};
        DrawPolyline(qSImPointView{2, segment}, false, params);
    }
    DrawCircle(E, r1, d, params);
    DrawCircle(S, r0, d, params);
}

void qCImRenderer::DrawLine2d(const qCVec2& a, const qCVec2& b, f32, const qSImDrawParams& params)
{
    DrawLine(qCVec3(a.m_fX, a.m_fY, 0.0f), qCVec3(b.m_fX, b.m_fY, 0.0f), params);
}

void qCImRenderer::DrawArrow2d(const qCVec2& a, const qCVec2& b, f32 headSize, const qSImDrawParams& params)
{
    DrawArrow(qCVec3(a.m_fX, a.m_fY, 0.0f), qCVec3(b.m_fX, b.m_fY, 0.0f), headSize, params);
}

void qCImRenderer::DrawRect2d(const qCVec2& a, const qCVec2& b, f32 value, const qSImDrawParams& params)
{
    // The sides go through the virtual DrawLine2d, whose version here ignores the value.
    DrawLine2d(qCVec2(a.m_fX, a.m_fY), qCVec2(b.m_fX, a.m_fY), value, params);
    DrawLine2d(qCVec2(b.m_fX, a.m_fY), qCVec2(b.m_fX, b.m_fY), value, params);
    DrawLine2d(qCVec2(b.m_fX, b.m_fY), qCVec2(a.m_fX, b.m_fY), value, params);
    DrawLine2d(qCVec2(a.m_fX, b.m_fY), qCVec2(a.m_fX, a.m_fY), value, params);
}

void qCImRenderer::DrawSector(const qCVec3& c, const qCVec3& dir, const qCColor& colour, f32 radius, f32 angle)
{
    const qSImDrawParams params(colour);
    // The heading is 0 along +z and grows towards +x, so (1,0,0) gives a quarter turn and (-1,0,0)
    // minus a quarter turn. Only z and the sign of x are read, so dir should be horizontal and of
    // unit length. The clamp keeps acos defined when rounding pushes z just past 1.
    f32 heading = std::acos(std::fmax(-1.0f, std::fmin(1.0f, dir.m_fZ)));
    if (dir.m_fX < 0.0f)
        heading = -heading;
    const f32 start = heading - angle * 0.5f;
    const f32 step = angle / 16.0f;
    auto at = [&](f32 a) { return qCVec3(c.m_fX + radius * std::sin(a), c.m_fY, c.m_fZ + radius * std::cos(a)); };
    qCVec3 previous = at(start);
    DrawLine(c, previous, params);
    for (u32 i = 1; i <= 16; ++i)
    {
        // Each angle is computed from the index rather than accumulated, so rounding errors do not
        // build up along the arc.
        const qCVec3 next = at(start + step * f32(i));
        DrawLine(previous, next, params);
        previous = next;
    }
    DrawLine(previous, c, params);
}

void qCImRenderer::DrawFlatArrow(const qCVec3& from, const qCVec3& to, const qCVec3& up,
                                 const qSImDrawParams& params, f32 ws, f32 wh, f32 lh)
{
    qCVec3 d = to - from;
    f32 length = d.NormalizeGetLength();
    // With coinciding ends the arrow points along +z; with up along the arrow, the side vector
    // below falls back to x.
    if (length == 0.0f)
        d = qCVec3(0.0f, 0.0f, 1.0f);
    qCVec3 s = up.Cross(d);
    if (!s.Normalize())
        s = qCVec3(1.0f, 0.0f, 0.0f);
    // The head starts lh short of the tip. From the origin to (0,0,10) with up = y, ws 1, wh 3 and
    // lh 2, s is (1,0,0), the base is at z = 8, the shaft spans x from -0.5 to 0.5 and the head
    // from -1.5 to 1.5.
    const qCVec3 base = from + d * (length - lh);
    // The first point is repeated at the end because the polyline is passed as open.
    const qCVec3 points[8] = {from + s * (ws * 0.5f), base + s * (ws * 0.5f), base + s * (wh * 0.5f), to,
                              base - s * (wh * 0.5f), base - s * (ws * 0.5f), from - s * (ws * 0.5f),
                              from + s * (ws * 0.5f)};
    DrawPolyline(qSImPointView{8, points}, false, params);
}
