/*
 * Draws small geometry tests whose inputs are stored fields: a line, spherical coordinates, a
 * frustum through a quad, a sphere against a cone, and a smoothed heading. The frustum is rebuilt
 * from the eye and the quad at each drawing, so edits show at once. Its planes share one
 * convention, on which its tests and projections rest: a point is outside when normal · p is
 * greater than w. Only the steering object carries state from frame to frame, being reset at game
 * start and then given a target before each update.
 */
#include "samples/ShapeTestObjects.h"

#include "samples/TestObjectSupport.h"

#include "entity/gameplay/StoredLayout.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/GoBone.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "maths/ShapeTests.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/maths/MathsReflection.h"

#include <cmath>

using namespace qTestObjects;

namespace
{
void FillLineTest(qIMetaClass* meta)
{
    SetTestClass(meta, 1, 0, "3D line test"_qs);
    Q_META_ATTRIBUTE(meta, qCLine3dTestGo, m_oWorldLine, 0x7E511001u);
}

void FillSphericalTest(qIMetaClass* meta)
{
    SetTestClass(meta, 1, 0, "Spherical test"_qs);
    Q_META_ATTRIBUTE(meta, qCSphericalTestGo, m_oVal, 0x7E511002u);
}

void FillFrustumTest(qIMetaClass* meta)
{
    using C = qCFrustumTestGo;
    SetTestClass(meta, 1, 0, "Frustum test"_qs);
    Q_META_ATTRIBUTE(meta, C, m_v3EyePos, 0x7E511003u);
    Q_META_ATTRIBUTE(meta, C, m_v3QuadPos, 0x7E511004u);
    Q_META_ATTRIBUTE(meta, C, m_qQuadRot, 0x7E511005u);
    Q_META_ATTRIBUTE(meta, C, m_v2QuadSize, 0x7E511006u);
    Q_META_ATTRIBUTE(meta, C, m_v3InsideTestedPoint, 0x7E511007u);
    Q_META_ATTRIBUTE(meta, C, m_b3InsideTestedBox, 0x7E511008u);
}

void FillGeometryTest(qIMetaClass* meta)
{
    using C = qCGeomtryIntersectTestGo;
    SetTestClass(meta, 1, C::kVersionMinor, "Geometry intersections test"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oCone1, 0x7E511009u);
    // The label can be set only if the registration returned an attribute.
    if (auto* a = Q_META_ATTRIBUTE(meta, C, m_bDisplayBoundingSphere1, 0x7E51100Au))
        a->SetLabel("Display bounding sphere"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, C, m_bDisplayBoundingAABox1, 0x7E51100Bu))
        a->SetLabel("Display bounding box"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oSphere2, 0x7E51100Cu);
    if (auto* a = Q_META_ATTRIBUTE(meta, C, m_bDisplayBoundingSphere2, 0x7E51100Du))
        a->SetLabel("Display bounding sphere"_qs);
}

void FillSteeringTest(qIMetaClass* meta)
{
    SetTestClass(meta, 1, 0, "Steering Test"_qs);
    Q_META_ATTRIBUTE(meta, qCSteeringTestGo, m_oSteeringAngleSettings, 0x7E51100Eu);
}
} // namespace

Q_META_CLASS_REGISTER(qCLine3dTestGo, qCPosRotGo, MetaClassOption_NoCopy, &FillLineTest)
Q_META_CLASS_REGISTER(qCSphericalTestGo, qCPosRotGo, MetaClassOption_NoCopy, &FillSphericalTest)
Q_META_CLASS_REGISTER(qCFrustumTestGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillFrustumTest)
Q_META_CLASS_REGISTER(qCGeomtryIntersectTestGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillGeometryTest)
Q_META_CLASS_REGISTER(qCSteeringTestGo, qCPosRotGo, MetaClassOption_NoCopy, &FillSteeringTest)

// ---------------------------------------------------------------------------------------------
// Line

qCLine3dTestGo::qCLine3dTestGo()
{
    for (u32 i = 0; i < kPointCount; ++i)
    {
        // Points start at +z and turn toward +x; four of them would be +z, +x, -z and -x. The last
        // point does not repeat the first.
        const f32 angle = f32(i) * kTwoPi / f32(kPointCount);
        m_oWorldLine.m_v3Points.Append(qCVec3(std::sin(angle), 0.0f, std::cos(angle)));
    }
}

bool qCLine3dTestGo::Serialize(qISerializer& s)
{
    return qCPosRotGo::Serialize(s) && m_oWorldLine.Serialize(s);
}

// ---------------------------------------------------------------------------------------------
// Spherical coordinates

bool qCSphericalTestGo::Serialize(qISerializer& s)
{
    return qCPosRotGo::Serialize(s) && m_oVal.Serialize(s);
}

qCVec3 qCSphericalTestGo::GetSurfacePoint() const
{
    // Longitude turns from +z toward +x and latitude rises toward +y, both in radians. With a
    // radius of 2, longitude and latitude 0 give the point 2 units along +z, and a latitude of
    // half pi gives 2 units along +y.
    const f32 lon = m_oVal.m_fLongitude, lat = m_oVal.m_fLatitude, r = m_oVal.m_fRadius;
    return GetWorldPosition() +
           qCVec3(std::sin(lon) * std::cos(lat) * r, std::sin(lat) * r, std::cos(lon) * std::cos(lat) * r);
}

void qCSphericalTestGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& context)
{
    if (!renderer)
        return;
    const f32 lon = m_oVal.m_fLongitude, lat = m_oVal.m_fLatitude, r = m_oVal.m_fRadius;
    const qCVec3 p = GetWorldPosition();
    const qCVec3 s = GetSurfacePoint();
    qSImDrawParams params(context.m_oDrawParams, kBlue);
    params.m_fSize = 2.0f;
    // A radius of zero or less draws no sphere, but the line and the arrows still appear.
    if (r > 0.0f)
        renderer->DrawSphereCircles(p, r, params);
    renderer->DrawLine(p, s, params);
    // The offset is the unit radial direction negated, so this arrow points from the surface back
    // toward the centre and is one unit long whatever the radius.
    renderer->DrawArrow(s, s + qCVec3(-std::cos(lat) * std::sin(lon), -std::sin(lat), -std::cos(lat) * std::cos(lon)),
                        0.3f, params);
    params.m_oColor = kGreen;
    // This direction is the change of the surface point with rising latitude: a unit tangent that
    // points straight up at latitude 0.
    renderer->DrawArrow(s, s + qCVec3(-std::sin(lat) * std::sin(lon), std::cos(lat), -std::sin(lat) * std::cos(lon)),
                        0.3f, params);
}

// ---------------------------------------------------------------------------------------------
// Frustum

bool qSQuadFrustum::Build(const qCVec3& eye, const qCVec3 c[4], const qCVec3& quadNormal, const qCVec3& quadCentre,
                          bool mirrored)
{
    // Edges in the order -x (C3, C4), +x (C2, C1), +y (C1, C3), -y (C4, C2).
    const u32 edges[4][2] = {{2, 3}, {1, 0}, {0, 2}, {3, 1}};
    const f32 quadW = quadNormal.Dot(quadCentre);
    // An eye in the plane of the quad spans no volume with it.
    if (std::fabs(quadNormal.Dot(eye) - quadW) <= 1e-6f)
        return false;
    for (u32 i = 0; i < 4; ++i)
    {
        const qCVec3& p1 = c[edges[i][0]];
        const qCVec3& p2 = c[edges[i][1]];
        // The side plane holds one edge and the eye. Its normal has no length when the edge has
        // none, as with a quad of size zero, or when the eye lies in line with the edge.
        const qCVec3 n = (p2 - p1).Cross(eye - p1);
        const f32 length = n.GetNorm();
        // Written as a negated comparison so that NaN is refused as well. Some planes may be
        // filled in by then, so the frustum must not be used after a false return.
        if (!(length > 1e-12f))
            return false;
        m_av3Normals[i] = n * (1.0f / length);
        m_afW[i] = m_av3Normals[i].Dot(p1);
    }
    m_av3Normals[4] = quadNormal;
    m_afW[4] = quadW;
    // The eye's side of the quad is outside, whichever way the quad faces; the side planes turn
    // with it unless mirrored corners turned them already.
    const bool behind = quadW > quadNormal.Dot(eye);
    // For a quad at the origin facing +z and an eye at z 5, the test is 0 > 5 and the normal
    // stays, making z > 0 outside. With the eye at z -5 it is 0 > -5, and the flipped normal makes
    // z < 0 outside.
    if (behind)
        Negate(4);
    // An eye behind the quad and mirrored corners each turn the side normals inward. When both
    // apply they cancel out, so the sides are flipped only when exactly one does.
    if (behind != mirrored)
        for (u32 i = 0; i < 4; ++i)
            Negate(i);
    return true;
}

void qSQuadFrustum::Negate(u32 plane)
{
    // Normal and w change sign together: the plane stays where it is and its other side becomes
    // the outside. x > 3 turns into -x > -3, which is x < 3.
    m_av3Normals[plane] = m_av3Normals[plane] * -1.0f;
    m_afW[plane] = -m_afW[plane];
}

bool qSQuadFrustum::IsOutside(const qCVec3& p) const
{
    // One plane is enough to be outside, and a point exactly on a plane counts as inside. The
    // fifth plane cuts off the eye's side at the quad; nothing closes the volume beyond it.
    for (u32 i = 0; i < 5; ++i)
    {
        if (m_av3Normals[i].Dot(p) > m_afW[i])
            return true;
    }
    return false;
}

bool qSQuadFrustum::ContainsBox(const qCBox3& box) const
{
    for (u32 i = 0; i < 5; ++i)
    {
        const qCVec3& n = m_av3Normals[i];
        // Of the eight corners this one lies furthest along the normal, so if it is inside the
        // plane the others are too. A normal of (-1, 0, 0) picks the minimum x.
        const qCVec3 corner(n.m_fX >= 0.0f ? box.m_v3Max.m_fX : box.m_v3Min.m_fX,
                            n.m_fY >= 0.0f ? box.m_v3Max.m_fY : box.m_v3Min.m_fY,
                            n.m_fZ >= 0.0f ? box.m_v3Max.m_fZ : box.m_v3Min.m_fZ);
        // Strict, unlike IsOutside: a box that touches a plane is not contained. NaN also fails
        // here.
        if (!(n.Dot(corner) < m_afW[i]))
            return false;
    }
    return true;
}

qCVec3 qSQuadFrustum::Project(u32 plane, const qCVec3& p) const
{
    // Moves the point along the normal by its signed distance, which needs a normal of unit
    // length. For the plane y = 3, a point at y 5 moves by -2 and lands at y 3.
    return p + m_av3Normals[plane] * (m_afW[plane] - m_av3Normals[plane].Dot(p));
}

bool qCFrustumTestGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && SerializeVec3Floats(s, m_v3EyePos) && SerializeVec3Floats(s, m_v3QuadPos) &&
           s.SerializeFloat(m_qQuadRot.m_fX, "x") && s.SerializeFloat(m_qQuadRot.m_fY, "y") &&
           s.SerializeFloat(m_qQuadRot.m_fZ, "z") && s.SerializeFloat(m_qQuadRot.m_fW, "w") &&
           s.SerializeFloat(m_v2QuadSize.m_fX, "x") && s.SerializeFloat(m_v2QuadSize.m_fY, "y") &&
           SerializeVec3Floats(s, m_v3InsideTestedPoint) && ::Serialize(s, m_b3InsideTestedBox);
}

void qCFrustumTestGo::GetQuad(qCVec3 corners[4], qCVec3& a, qCVec3& b, qCVec3& normal) const
{
    qCMatrix4 r;
    r.SetRotationFromQuaternion(m_qQuadRot);
    // The sizes are half extents: the corners lie at plus and minus a and b, so a size of 1 spans
    // 2 units.
    a = r.GetRow(0) * m_v2QuadSize.m_fX;
    b = r.GetRow(1) * m_v2QuadSize.m_fY;
    normal = r.GetRow(2);
    const qCVec3& q = m_v3QuadPos;
    // The corner order is fixed by the edge table in qSQuadFrustum::Build; changing one without
    // the other turns side planes the wrong way.
    corners[0] = q + a + b;
    corners[1] = q + a - b;
    corners[2] = q - a + b;
    corners[3] = q - a - b;
}

bool qCFrustumTestGo::BuildFrustum(qSQuadFrustum& out) const
{
    qCVec3 corners[4], a, b, normal;
    GetQuad(corners, a, b, normal);
    // One negative size mirrors the corners and reverses their winding. Two negative sizes amount
    // to a half turn, which keeps it, hence the test for exactly one.
    return out.Build(m_v3EyePos, corners, normal, m_v3QuadPos, (m_v2QuadSize.m_fX < 0.0f) != (m_v2QuadSize.m_fY < 0.0f));
}

void qCFrustumTestGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& context)
{
    qSQuadFrustum f;
    if (!renderer || !BuildFrustum(f))
        return;
    qCVec3 c[4], a, b, normal;
    GetQuad(c, a, b, normal);
    // The eye mirrored through the quad's centre, as far beyond the quad as the eye is in front of
    // it. It sets how far the open side planes are drawn.
    const qCVec3 m = m_v3QuadPos * 2.0f - m_v3EyePos;
    // These values index the planes in the order in which Build stores them.
    enum
    {
        kMinusX,
        kPlusX,
        kPlusY,
        kMinusY,
        kQuad
    };
    qCTVector<qCVec3> points;
    // The quad's outline, starting and ending at corner 2, where the first side begins.
    for (u32 i : {2u, 3u, 1u, 0u, 2u})
        points.Append(f.Project(kQuad, c[i]));
    // Each side is traced out to the far points and back to the next corner, in the order 2, 0, 1,
    // 3, 2. The path thus stays one polyline and closes itself. Projecting the far points onto the
    // side's plane keeps its outline flat.
    points.Append(f.Project(kPlusY, m - a));
    points.Append(f.Project(kPlusY, m));
    points.Append(f.Project(kPlusY, m + a));
    points.Append(c[0]);
    points.Append(f.Project(kPlusX, m + b));
    points.Append(f.Project(kPlusX, m));
    points.Append(f.Project(kPlusX, m - b));
    points.Append(c[1]);
    points.Append(f.Project(kMinusY, m + a));
    points.Append(f.Project(kMinusY, m));
    points.Append(f.Project(kMinusY, m - a));
    points.Append(c[3]);
    points.Append(f.Project(kMinusX, m - b));
    points.Append(f.Project(kMinusX, m));
    points.Append(f.Project(kMinusX, m + b));
    points.Append(c[2]);
    qSImDrawParams params = context.m_oDrawParams;
    renderer->DrawPolyline(points, false, params);
    renderer->DrawSphere(qSImSphere(m_v3EyePos, 0.2f, 0.04f, 16, 8), params);
    params.m_oColor = f.IsOutside(m_v3InsideTestedPoint) ? kGreen : kRed;
    renderer->DrawSphere(qSImSphere(m_v3InsideTestedPoint, 0.1f, 0.01f, 16, 8), params);
    // Green needs the whole box strictly inside; a box that crosses a plane is red, like one fully
    // outside.
    qSImDrawParams boxParams(f.ContainsBox(m_b3InsideTestedBox) ? kGreen : kRed);
    qSImBoxDesc box;
    box.m_v3Min = m_b3InsideTestedBox.m_v3Min;
    box.m_v3Max = m_b3InsideTestedBox.m_v3Max;
    renderer->DrawBox(box, boxParams);
}

// ---------------------------------------------------------------------------------------------
// Geometry intersections

bool qCGeomtryIntersectTestGo::Serialize(qISerializer& s)
{
    if (!qIImmaterialGo::Serialize(s) || !m_oCone1.Serialize(s) || !m_oSphere2.Serialize(s) ||
        !s.SerializeBool(m_bDisplayBoundingSphere1, "m_bDisplayBoundingSphere1"))
        return false;
    // This flag sits between two older fields. Data of minor 0 lacks it, so the flag keeps its
    // value and reading goes on with the sphere's flag.
    if (StoredMinor(s, *s_pMetaClass) >= 1 &&
        !s.SerializeBool(m_bDisplayBoundingAABox1, "m_bDisplayBoundingAABox1"))
        return false;
    return s.SerializeBool(m_bDisplayBoundingSphere2, "m_bDisplayBoundingSphere2");
}

bool qCGeomtryIntersectTestGo::Overlaps() const
{
    return SphereIntersectsCone(m_oSphere2.m_v3Center, m_oSphere2.m_fRadius, m_oCone1.m_v3Apex, m_oCone1.m_v3At,
                                m_oCone1.m_fHeight, m_oCone1.m_fHalfAngle);
}

void qCGeomtryIntersectTestGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& context)
{
    if (!renderer)
        return;
    // The one result brightens both shapes, so cone and sphere change colour together.
    const bool hit = Overlaps();
    qSImDrawParams params = context.m_oDrawParams;
    params.m_oColor = hit ? kBlue : qCColor(0.0f, 0.0f, 0.5f, 1.0f);
    renderer->DrawCone(m_oCone1, params, false);
    const qSImDrawParams white(kWhite);
    if (m_bDisplayBoundingSphere1)
    {
        const f32 cosine = std::cos(m_oCone1.m_fHalfAngle);
        // The sphere through the apex and the rim of the base: its centre lies on the axis at a
        // distance equal to its radius. A height of 2 and a half angle of 45 degrees give 2 / (2 ·
        // 0.5) = 2, a centre in the base, 2 units from both apex and rim. The value grows without
        // bound as the half angle nears 90 degrees.
        const f32 k = m_oCone1.m_fHeight / (2.0f * cosine * cosine);
        renderer->DrawSphereCircles(m_oCone1.m_v3Apex + m_oCone1.m_v3At * k, k, white);
    }
    if (m_bDisplayBoundingAABox1)
    {
        qSImBoxDesc box;
        ConeBounds(m_oCone1.m_v3Apex, m_oCone1.m_v3At, m_oCone1.m_fHeight, m_oCone1.m_fHalfAngle, &box.m_v3Min,
                   &box.m_v3Max);
        renderer->DrawBox(box, white);
    }
    params.m_oColor = hit ? kGreen : qCColor(0.0f, 0.5f, 0.0f, 1.0f);
    renderer->DrawSphere(
        qSImSphere(m_oSphere2.m_v3Center, m_oSphere2.m_fRadius, m_oSphere2.m_fSquaredRadius, 16, 8), params);
    if (m_bDisplayBoundingSphere2)
        renderer->DrawSphereCircles(m_oSphere2.m_v3Center, m_oSphere2.m_fRadius, white);
}

// ---------------------------------------------------------------------------------------------
// Steering

qCSteeringTestGo::qCSteeringTestGo()
{
    // The steering refers to this object's own settings by pointer, so edited values need no
    // copying across.
    m_oSteering.m_pSettings = &m_oSteeringAngleSettings;
    SetHasGameUpdate(true);
}

bool qCSteeringTestGo::Serialize(qISerializer& s)
{
    return qCPosRotGo::Serialize(s) && s.SerializeObject(m_oSteeringAngleSettings, "m_oSteeringAngleSettings");
}

f32 qCSteeringTestGo::GetHeading() const
{
    f32 heading = GetWorldRotation().GetYaw();
    // Brings the yaw into the range from -pi up to but not including pi: 3.5 becomes about -2.78,
    // and pi itself becomes -pi.
    while (heading < -kPi)
        heading += kTwoPi;
    while (heading >= kPi)
        heading -= kTwoPi;
    return heading;
}

void qCSteeringTestGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    // Starting from the object's present heading avoids a swing from some earlier angle in the
    // first frames.
    m_oSteering.Reset(GetHeading());
}

void qCSteeringTestGo::GameUpdate(const qSTime& time)
{
    qCPosRotGo::GameUpdate(time);
    // The target is set before the update, so each step already works toward this frame's heading.
    m_oSteering.SetTarget(GetHeading());
    m_oSteering.Update(time.m_fElapsed);
}

void qCSteeringTestGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    if (!renderer)
        return;
    const qCVec3 p = GetWorldPosition();
    // An angle of 0 is drawn along +z and half pi along +x. Green shows the heading asked for and
    // red the one reached so far, so the gap between the lines is the turn still to make.
    const f32 t = m_oSteering.m_fTarget, c = m_oSteering.m_fCurrent;
    renderer->DrawLine(p, p + qCVec3(std::sin(t), 0.0f, std::cos(t)), qSImDrawParams(kGreen));
    renderer->DrawLine(p, p + qCVec3(std::sin(c), 0.0f, std::cos(c)), qSImDrawParams(kRed));
}
