// Debug shapes and their list; the renderer's half circle, the primitive of its circles and arcs.
#include "partitioning/ShapeList.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/PlaneList.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
// The label is a template argument, so every instance keeps the plain one-parameter signature that
// the class registration takes as its callback.
template <const char* kLabel>
void FillLabel(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel(qCTStringRef<qChar>(kLabel));
}
// Named arrays, because a string literal cannot be a template argument of FillLabel.
constexpr char kSphereLabel[] = "Sphere";
constexpr char kCylinderLabel[] = "Cylinder";
constexpr char kBoxLabel[] = "Box";
constexpr char kMeshLabel[] = "Mesh";
constexpr char kListLabel[] = "3D shape list";

void FillShapeList(qIMetaClass* meta)
{
    FillLabel<kListLabel>(meta);
    static_cast<qCMetaClass*>(meta)->SetFlags(MetaItem_Trait2, true);
}

// Grows upright bounds by a point, or a sphere around it of radius r.
void GrowUpright(qCCylinder& b, const qCVec3& p, f32 r)
{
    // Top and bottom are offsets from the centre's height, so the point is made relative first.
    // With centre y 2, point y 5 and r 1, t is 3: top becomes at least 4 and bottom at most 2. The
    // centre itself never moves.
    const f32 t = p.m_fY - b.m_v3Center.m_fY;
    b.m_fTop = std::fmax(b.m_fTop, t + r);
    b.m_fBottom = std::fmin(b.m_fBottom, t - r);
    const f32 dx = p.m_fX - b.m_v3Center.m_fX, dz = p.m_fZ - b.m_v3Center.m_fZ;
    // Distance from the vertical axis plus r: dx 3, dz 4 and r 1 need a radius of 6.
    b.m_fRadius = std::fmax(b.m_fRadius, std::sqrt(dx * dx + dz * dz) + r);
}
} // namespace

Q_META_CLASS_REGISTER(qI3dShape, qISerializable, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCSphere3dShape, qI3dShape, MetaClassOption_None, &FillLabel<kSphereLabel>)
Q_META_CLASS_REGISTER(qCCylinder3dShape, qI3dShape, MetaClassOption_None, &FillLabel<kCylinderLabel>)
Q_META_CLASS_REGISTER(qCBox3dShape, qI3dShape, MetaClassOption_None, &FillLabel<kBoxLabel>)
Q_META_CLASS_REGISTER(qCMesh3dShape, qI3dShape, MetaClassOption_None, &FillLabel<kMeshLabel>)
Q_META_CLASS_REGISTER(qC3dShapeList, qCNullClass, MetaClassOption_ValueType, &FillShapeList)

// -------------------------------------------------------------------------------------------------
// Shapes

bool qI3dShape::Serialize(qISerializer& s)
{
    // Derived shapes call this first and then add their own data, so the transform and name lead
    // every stored shape. Changing the order or number of values here changes the stored form of
    // all of them.
    f32* values = m_m4Transform.GetData();
    for (u32 i = 0; i < 16; ++i)
        if (!s.SerializeFloat(values[i], "value[]"))
            return false;
    return s.SerializeString(m_sName, nullptr);
}

void qI3dShape::Draw(const qCMatrix4&, qCImRenderer*, const qSImDrawParams&) const {}

qSImDrawParams qI3dShape::ComposeParams(const qCMatrix4& world, const qSImDrawParams& params) const
{
    qCMatrix4 local;
    local.SetProduct(world, m_m4Transform); // the shape's transform first
    qSImDrawParams out = params;
    // By the same convention a point passes through the parameters' transform, then the shape's,
    // then world. The operand is read from params rather than out, so the product does not
    // overwrite its own input. The other parameters, the cull position among them, are passed on
    // unchanged.
    out.m_m4Transform.SetProduct(local, params.m_m4Transform);
    return out;
}

bool qCSphere3dShape::Serialize(qISerializer& s)
{
    // The && stops at the first failure, so the sphere is not processed after a broken base part.
    // The other shapes follow the same pattern.
    return qI3dShape::Serialize(s) && m_oSphere.Serialize(s);
}

void qCSphere3dShape::ExpandBox(qCBox3& box) const
{
    // Only the centre is transformed; the radius is used as stored, so the result fits transforms
    // that keep lengths. A centre landing on (1, 2, 3) with radius 2 adds the corners (-1, 0, 1)
    // and (3, 4, 5).
    const qCVec3 c = m_m4Transform.TransformPoint(m_oSphere.m_v3Center);
    const f32 r = m_oSphere.m_fRadius;
    box.ExtendByPoint(c - qCVec3(r, r, r));
    box.ExtendByPoint(c + qCVec3(r, r, r));
}

void qCSphere3dShape::ExpandUprightCylinder(qCCylinder& bounds) const
{
    GrowUpright(bounds, m_m4Transform.TransformPoint(m_oSphere.m_v3Center), m_oSphere.m_fRadius);
}

void qCSphere3dShape::Draw(const qCMatrix4& world, qCImRenderer* renderer, const qSImDrawParams& params) const
{
    if (renderer)
        renderer->DrawSphere(qSImSphere(m_oSphere.m_v3Center, m_oSphere.m_fRadius, m_oSphere.m_fSquaredRadius, 16, 8, 0),
                             ComposeParams(world, params));
}

bool qCCylinder3dShape::Serialize(qISerializer& s)
{
    return qI3dShape::Serialize(s) && m_oCylinder.Serialize(s);
}

void qCCylinder3dShape::ExpandBox(qCBox3& box) const
{
    // Works from the cylinder's local box, not its round surface, so under a rotation the result
    // can be larger than the tightest fit. ExpandUprightCylinder takes the same route.
    qCBox3 local;
    m_oCylinder.GetBounds(&local);
    box.ExtendByTransformed(m_m4Transform, local);
}

void qCCylinder3dShape::ExpandUprightCylinder(qCCylinder& bounds) const
{
    qCBox3 local;
    m_oCylinder.GetBounds(&local);
    bounds.ExtendByTransformedBox(m_m4Transform, local);
}

void qCCylinder3dShape::Draw(const qCMatrix4& world, qCImRenderer* renderer, const qSImDrawParams& params) const
{
    if (renderer)
        renderer->DrawCylinder(qSImCylinder(m_oCylinder.m_v3Center, m_oCylinder.m_fRadius, m_oCylinder.m_fTop,
                                            m_oCylinder.m_fBottom, true, 16, 4),
                               ComposeParams(world, params));
}

bool qCBox3dShape::Serialize(qISerializer& s)
{
    return qI3dShape::Serialize(s) && m_oBox.Serialize(s);
}

void qCBox3dShape::ExpandBox(qCBox3& box) const
{
    box.ExtendByTransformed(m_m4Transform, m_oBox);
}

void qCBox3dShape::ExpandUprightCylinder(qCCylinder& bounds) const
{
    bounds.ExtendByTransformedBox(m_m4Transform, m_oBox);
}

void qCBox3dShape::Draw(const qCMatrix4& world, qCImRenderer* renderer, const qSImDrawParams& params) const
{
    if (!renderer)
        return;
    // The box-in-a-frame call: it skips an inverted box and combines the parameters' transform.
    qCMatrix4 local;
    local.SetProduct(world, m_m4Transform);
    renderer->DrawBox(m_oBox, local, params);
}

bool qCMesh3dShape::Serialize(qISerializer& s)
{
    // The mesh flag comes last. m_uValue and the base's m_bFlag are not part of the stored form.
    return qI3dShape::Serialize(s) && m_oMesh.Serialize(s) && s.SerializeBool(m_bMeshFlag, nullptr);
}

void qCMesh3dShape::ExpandBox(qCBox3& box) const
{
    // A mesh without vertices has no extent and must leave the box as it was.
    if (!m_oMesh.GetNbVertices())
        return;
    qCBox3 local;
    m_oMesh.ComputeBox(local);
    box.ExtendByTransformed(m_m4Transform, local);
}

void qCMesh3dShape::ExpandUprightCylinder(qCCylinder& bounds) const
{
    // Goes through every transformed vertex instead of the local box: slower than ExpandBox but
    // tighter. Vertices are points, hence radius 0, and an empty mesh changes nothing.
    for (const qSVertex& v : m_oMesh.m_vVertices)
        GrowUpright(bounds, m_m4Transform.TransformPoint(v.m_v3Position), 0.0f);
}

void qCMesh3dShape::Draw(const qCMatrix4& world, qCImRenderer* renderer, const qSImDrawParams& params) const
{
    if (renderer)
        renderer->DrawTriangleMesh(m_oMesh, ComposeParams(world, params));
}

// -------------------------------------------------------------------------------------------------
// The list

qCMesh3dShape* qC3dShapeList::AddMeshShape()
{
    // The shape is default-built for the caller to fill in through the returned pointer. The list
    // owns it, so the pointer is valid only until the shape is destroyed, by Clear for example,
    // and the caller must not delete it while it is linked.
    return Add(new qCMesh3dShape());
}

qCMesh3dShape* qC3dShapeList::AddMeshShape(const qCMatrix4& transform, const qSTriangleMesh& mesh)
{
    return Add(new qCMesh3dShape(transform, mesh));
}

qCCylinder3dShape* qC3dShapeList::AddCylinderShape()
{
    return Add(new qCCylinder3dShape());
}

qCSphere3dShape* qC3dShapeList::AddSphereShape()
{
    return Add(new qCSphere3dShape());
}

qCBox3dShape* qC3dShapeList::AddBoxShape(const qCBox3& box)
{
    return Add(new qCBox3dShape(box));
}

qCBox3dShape* qC3dShapeList::AddBoxShape(const qCMatrix4& transform, const qCBox3& box)
{
    return Add(new qCBox3dShape(transform, box));
}

qCBox3dShape* qC3dShapeList::AddBoxShape()
{
    return Add(new qCBox3dShape());
}

void qC3dShapeList::Clear()
{
    // Each shape is unlinked before it is deleted, so the list never holds a freed node.
    while (qI3dShape* shape = PopFirst())
        delete shape;
}

void qC3dShapeList::CopyFrom(const qC3dShapeList& other)
{
    // Without this test, Clear would destroy the very shapes that are to be copied.
    if (&other == this)
        return;
    Clear();
    for (qI3dShape* shape : other)
    {
        qISerializable* copy = nullptr;
        if (!shape->DuplicateOne(copy) || !copy)
        {
            qCTString<qChar> label;
            shape->GetClassLabel(label);
            qLogWarn("3D shape list: a %.*s shape could not be copied; it is left out", int(label.GetLength()),
                     label.GetData());
            continue;
        }
        // Append keeps the source order. Add prepends, so A, B, C would end up as C, B, A.
        Append(static_cast<qI3dShape*>(copy));
    }
}

void qC3dShapeList::ExtendBoundsCoarse(qCBox3& box) const
{
    // The box only grows: whatever it held on entry stays inside the result, so the caller chooses
    // the starting value.
    for (const qI3dShape* shape : *this)
        shape->ExpandBox(box);
}

void qC3dShapeList::ExtendBounds(qCCylinder& bounds) const
{
    // The axis point must be set before the call, since every radius and height is measured from
    // it and no shape moves it.
    for (const qI3dShape* shape : *this)
        shape->ExpandUprightCylinder(bounds);
}

void qC3dShapeList::Draw(qCImRenderer& renderer, const qCMatrix4& transform, const qSImDrawParams& params) const
{
    for (const qI3dShape* shape : *this)
        shape->Draw(transform, &renderer, params);
}

// -------------------------------------------------------------------------------------------------
// Half circles

void qCImRenderer::DrawHalfCircle(const qCVec3& centre, f32 r, const qCVec3& u, const qCVec3& v,
                                  const qSImDrawParams& params)
{
    // Counted before the early returns, so the submitted total includes half circles that are
    // rejected or culled.
    ++gImPrimitivesSubmitted;
    // The negated form rejects a NaN radius as well as zero and negative ones.
    if (!(r > 0.0f))
        return;
    // The culling sphere sits at the parameters' cull position, not at centre, so callers must set
    // that position to match where the arc is drawn.
    if (m_bCulling && IsSphereOutsidePlanes(m_oCullPlanes, params.m_v3CullPosition, r))
    {
        ++gImPrimitivesCulled;
        return;
    }
    // u and v may have any length except zero, because both are rescaled to r. They must be
    // perpendicular for the arc to be round.
    const qCVec3 a = u * (r / u.GetNorm());
    const qCVec3 b = v * (r / v.GetNorm());
    const f32 steps = std::trunc(r * 0.1f) + 24.0f;
    // Larger arcs get more segments: r 5 gives 24, r 100 gives 34, and from r 240 on it is 48. The
    // limit is tested as a float, so a huge radius is never converted to an integer.
    const u32 n = steps < 48.0f ? u32(steps) : 48u;
    // 48 segments need 49 points; this size must grow with the limit above.
    qCVec3 points[49];
    for (u32 i = 0; i <= n; ++i)
    {
        // The arc starts at centre + b, passes centre + a halfway and ends at centre - b. A second
        // call with u negated closes the circle.
        const f32 angle = f32(i) * 3.1415927f / f32(n);
        points[i] = centre + b * std::cos(angle) + a * std::sin(angle);
    }
    DrawLineStrip(qSImPointView{n + 1, points}, params);
}
