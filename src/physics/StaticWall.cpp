/*
 * Builds a wall's static collision from its polyline when the wall enters a scene, and takes it
 * down when the wall leaves or is destroyed. The points are handed to the physics world as they
 * stand, without the object's own transform, so moving or turning the object rewrites every point.
 * m_vpObjects holds what was built, and building is refused until destroying has emptied it. Debug
 * drawing works from the current line rather than the built objects, but shares SegmentBox with
 * the build.
 */
#include "physics/StaticWall.h"

#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaClass.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCStaticWallGo, qCPosRotGo, MetaClassOption_NoCopy, &qCStaticWallGo::_RegisterMembers)

void qCStaticWallGo::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Static wall"_qs);
    metaClass->SetVersion(1, 0);
}

qCStaticWallGo::qCStaticWallGo()
{
    m_oLine.m_v3Points.Append(qCVec3(1.0f, 0.0f, 0.0f));
    m_oLine.m_v3Points.Append(qCVec3(-1.0f, 0.0f, 0.0f));
}

qCStaticWallGo::~qCStaticWallGo()
{
    // Finds an empty list, and so does nothing, when OnExitScene has already run.
    DestroyWallObjects();
}

bool qCStaticWallGo::Serialize(qISerializer& s)
{
    // The order is the stored layout; the first failure stops the chain and leaves the later
    // fields untouched.
    return qCPosRotGo::Serialize(s) && m_oLine.Serialize(s) && s.SerializeFloat(m_fHeight, nullptr) &&
           s.SerializeFloat(m_fThickness, nullptr) && m_oFilter.Serialize(s);
}

void qCStaticWallGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    BuildWallObjects();
}

void qCStaticWallGo::OnExitScene()
{
    DestroyWallObjects();
    qCPosRotGo::OnExitScene();
}

void qCStaticWallGo::SegmentBox(const qCVec3& a, const qCVec3& b, f32 height, f32 thickness, qCMatrix4& transform,
                                qCVec3& half)
{
    const f32 dx = b.m_fX - a.m_fX, dy = b.m_fY - a.m_fY, dz = b.m_fZ - a.m_fZ;
    const f32 angle = std::fabs(dz) < 1e-6f ? (dx >= 0.0f ? 1.5707964f : -1.5707964f) : std::atan2(dx, dz);
    const qCQuaternion rotation(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f));
    transform = qCMatrix4();
    transform.SetRotationFromQuaternion(rotation);
    transform.SetTranslation((a + b) * 0.5f);
    half = qCVec3(thickness * 0.5f, (std::fabs(dy) + height) * 0.5f, std::sqrt(dx * dx + dz * dz) * 0.5f);
}

void qCStaticWallGo::BuildWallObjects()
{
    qIPhysicWorld* world = FindPhysicWorld(GetScene());
    const u32 n = m_oLine.m_v3Points.GetCount();
    // A filled list blocks a second build, so a changed line, height, thickness or filter needs
    // RebuildWallObjects. Zero points must stop here, as 2 * n - 1 would wrap.
    if (!world || n == 0 || !m_vpObjects.IsEmpty())
        return;
    const qSPhysicPlacement placement;
    // Every post first, then every box: post i at 2i, the box after it at 2i + 1.
    m_vpObjects.Resize(2 * n - 1);
    // Three points give five slots: posts in 0, 2 and 4, boxes in 1 and 3.
    for (u32 i = 0; i < n; ++i)
    {
        qIStaticCylinder* post = world->CreateStaticCylinder(m_oFilter, m_fThickness * 0.5f, m_fHeight * 0.5f, placement);
        post->SetPosition(m_oLine.m_v3Points[i]);
        if (!post->IsActive())
            post->SetActive(true);
        m_vpObjects[2 * i] = post;
    }
    for (u32 i = 0; i + 1 < n; ++i)
    {
        qCMatrix4 transform;
        qCVec3 half;
        SegmentBox(m_oLine.m_v3Points[i], m_oLine.m_v3Points[i + 1], m_fHeight, m_fThickness, transform, half);
        qIStaticBox* box = world->CreateStaticBox(m_oFilter, half, placement);
        box->SetTransform(transform);
        if (!box->IsActive())
            box->SetActive(true);
        m_vpObjects[2 * i + 1] = box;
    }
}

void qCStaticWallGo::DestroyWallObjects()
{
    for (qIRigidObject* object : m_vpObjects)
    {
        qIPhysicWorld* world = object->GetWorld();
        if (!world)
            continue;
        // The world has a separate destroy call for each kind; whatever is not a cylinder is a
        // box, since BuildWallObjects stores only those two.
        if (object->GetKind() == qSPhysicObjectKind::StaticCylinder)
            world->DestroyStaticCylinder(static_cast<qIStaticCylinder*>(object));
        else
            world->DestroyStaticBox(static_cast<qIStaticBox*>(object));
    }
    m_vpObjects.Clear();
}

void qCStaticWallGo::GetDebugBox(qCOBox3& out) const
{
    if (m_oLine.m_v3Points.IsEmpty())
        return;
    out.m_b3Box = qCBox3(m_oLine.m_v3Points[0], m_oLine.m_v3Points[0]);
    for (const qCVec3& p : m_oLine.m_v3Points)
        out.m_b3Box.ExtendByPoint(p);
}

void qCStaticWallGo::SetPosition(const qCVec3& position)
{
    // Taken before the base call replaces the old position.
    const qCVec3 delta = position - GetPosition();
    qCPosRotGo::SetPosition(position);
    for (qCVec3& p : m_oLine.m_v3Points)
        p = p + delta;
}

void qCStaticWallGo::SetRotation(const qCQuaternion& rotation)
{
    qCQuaternion inverse = GetRotation();
    // The conjugate undoes a unit rotation, so turn holds only the change from old to new, and
    // setting the same rotation again leaves the points in place.
    inverse = qCQuaternion(-inverse.m_fX, -inverse.m_fY, -inverse.m_fZ, inverse.m_fW);
    qCQuaternion turn;
    turn.SetProduct(inverse, rotation);
    qCPosRotGo::SetRotation(rotation);
    const qCVec3 centre = GetPosition();
    for (qCVec3& p : m_oLine.m_v3Points)
        p = centre + turn.Rotate(p - centre);
}

void qCStaticWallGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPosRotGo::DebugDraw(renderer, params);
    if (!renderer)
        return;
    qSImDrawParams green = params.m_oDrawParams;
    green.m_oColor = qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    renderer->DrawPolyline(m_oLine.m_v3Points, m_oLine.m_bClosed, green);
    if (!qIDebugDrawFlags::IsOn(qIPhysicSceneContext::kTypeId))
        return;
    const qCColor colour = qSPhysicFlags::GetInstance().GetMaskColour(m_oFilter.m_uGroup);
    qSImDrawParams sets[2] = {params.m_oDrawParams, params.m_oDrawParams};
    sets[0].m_bWireframe = 1;
    sets[0].m_oColor = colour;
    sets[1].m_bWireframe = 0;
    sets[1].m_oColor = colour;
    sets[1].m_oColor.m_fA = 0.25f;
    const u32 n = m_oLine.m_v3Points.GetCount();
    for (const qCVec3& p : m_oLine.m_v3Points)
        for (const qSImDrawParams& set : sets)
        {
            qSImCylinder cylinder;
            cylinder.m_v3Centre = p;
            cylinder.m_fRadius = m_fThickness * 0.5f;
            cylinder.m_fTop = m_fHeight * 0.5f;
            cylinder.m_fBottom = -m_fHeight * 0.5f;
            renderer->DrawCylinder(cylinder, set);
        }
    // Written as i + 1 < n because n - 1 would wrap for an empty line. Each set is copied, since
    // SegmentBox writes the segment's transform into it.
    for (u32 i = 0; i + 1 < n; ++i)
        for (qSImDrawParams set : sets)
        {
            qCVec3 half;
            SegmentBox(m_oLine.m_v3Points[i], m_oLine.m_v3Points[i + 1], m_fHeight, m_fThickness, set.m_m4Transform,
                       half);
            qSImBoxDesc box;
            box.m_v3Min = qCVec3(-half.m_fX, -half.m_fY, -half.m_fZ);
            box.m_v3Max = half;
            renderer->DrawBox(box, set);
        }
}
