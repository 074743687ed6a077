/*
 * Keeps a static collision shape aligned with a mesh object. The world setters, both scale paths
 * and scene entry end in UpdateCollisionTransform, which reads the current world rotation,
 * position and scale and hands them to the shape list component. That function does nothing during
 * scene entry or while no physics object exists, so setters may be called at any time. The local
 * setters only check the freeze flag and forward to the base class.
 */
#include "world/StaticColMeshGo.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "physics/PhysicGameObjects.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCStaticColMeshGO, qCStaticMeshGO, MetaClassOption_NoCopy, &qCStaticColMeshGO::_RegisterMembers)

void qCStaticColMeshGO::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCStaticColMeshGO;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Static collision mesh"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    SetClassCategory(meta, GetPhysicsCategory());
    // The shift leaves the low four bits for the member number, so numbers must be distinct and
    // stay within 0 to 15. A larger one would change bits that belong to the type id.
    const u32 base = kTypeId << 4;
    RegisterMetaAttribute<C, &C::m_bLinkCollisionToVisibility>(meta, base | 0, "m_bLinkCollisionToVisibility"_qs);
    RegisterMetaMethod<C>(meta, base | 2, "Sc_SetColActive"_qs, &C::Sc_SetColActive, {"Active"_qs});
    RegisterMetaMethod<C>(meta, base | 3, "Sc_IsColActive"_qs, &C::Sc_IsColActive);
    RegisterMetaMethod<C>(meta, base | 4, "Sc_ActivateCol"_qs, &C::Sc_ActivateCol);
    RegisterMetaMethod<C>(meta, base | 5, "Sc_DeactivateCol"_qs, &C::Sc_DeactivateCol);
    RegisterMetaMethod<C>(meta, base | 6, "Sc_ToggleColActivation"_qs, &C::Sc_ToggleColActivation);
}

qCStaticColMeshGO::qCStaticColMeshGO()
{
    AddComponent(&m_oShapeList, qCTStringRef<qChar>(""));
    GetGeometry().ClearFlagV();
}

// The base class was given the address of a member, which dies before the base destructor runs.
// The component must therefore be removed here, after its physics object is gone.
qCStaticColMeshGO::~qCStaticColMeshGO()
{
    m_oShapeList.DestroyPhysicObject();
    RemoveComponent(&m_oShapeList);
}

bool qCStaticColMeshGO::Serialize(qISerializer& s)
{
    if (!qCStaticMeshGO::Serialize(s) || !s.SerializeObject(m_oShapeList, "m_oShapeList"))
        return false;
    // Saving always uses the newest layout. Loading data of minor version 0 skips the link flag,
    // which keeps the value it had, true on a new object.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 1 && !s.SerializeBool(m_bLinkCollisionToVisibility, "m_bLinkCollisionToVisibility"))
        return false;
    if (!s.IsSaving())
        GetGeometry().ClearFlagV();
    return true;
}

void qCStaticColMeshGO::SetActive(bool active)
{
    qCStaticMeshGO::SetActive(active);
    if (m_bLinkCollisionToVisibility)
        m_oShapeList.SetCollisionActive(active);
}

void qCStaticColMeshGO::OnEnterScene()
{
    // The component makes its object during the entry; it is placed once, afterwards.
    m_bEntering = true;
    qCStaticMeshGO::OnEnterScene();
    m_bEntering = false;
    // The entering flag must be cleared before this call, or the update would return at once.
    UpdateCollisionTransform();
}

void qCStaticColMeshGO::GetDebugBox(qCOBox3& out) const
{
    qCStaticMeshGO::GetDebugBox(out);
    const qCBox3& local = m_oShapeList.GetLocalBounds();
    // Minimum above maximum on X marks empty bounds; the mesh's box then stays as the base class
    // gave it.
    if (local.m_v3Min.m_fX > local.m_v3Max.m_fX)
        return;
    // These references write straight into the result. A mesh spanning -1 to 1 on X with collision
    // from -0.5 to 3 gives -1 to 3.
    qCVec3& lo = out.m_b3Box.m_v3Min;
    qCVec3& hi = out.m_b3Box.m_v3Max;
    lo = qCVec3(std::min(lo.m_fX, local.m_v3Min.m_fX), std::min(lo.m_fY, local.m_v3Min.m_fY),
                std::min(lo.m_fZ, local.m_v3Min.m_fZ));
    hi = qCVec3(std::max(hi.m_fX, local.m_v3Max.m_fX), std::max(hi.m_fY, local.m_v3Max.m_fY),
                std::max(hi.m_fZ, local.m_v3Max.m_fZ));
}

void qCStaticColMeshGO::SetPosition(const qCVec3& position)
{
    if (!m_bTransformFrozen)
        qCStaticMeshGO::SetPosition(position);
}

void qCStaticColMeshGO::SetRotation(const qCQuaternion& rotation)
{
    if (!m_bTransformFrozen)
        qCStaticMeshGO::SetRotation(rotation);
}

void qCStaticColMeshGO::SetWorldPosition(const qCVec3& position)
{
    if (position == GetWorldPosition())
        return;
    qCStaticMeshGO::SetWorldPosition(position);
    UpdateCollisionTransform();
}

void qCStaticColMeshGO::SetWorldRotation(const qCQuaternion& rotation)
{
    if (rotation == GetWorldRotation())
        return;
    qCStaticMeshGO::SetWorldRotation(rotation);
    UpdateCollisionTransform();
}

void qCStaticColMeshGO::SetScale(const qCVec3& scale)
{
    if (m_bTransformFrozen)
        return;
    if (!(scale == GetGeometry().m_v3Scale))
        qCStaticMeshGO::SetScale(scale);
    UpdateCollisionTransform();
}

// The freeze flag stops SetScale only: a scale written to the geometry (scripts) is applied.
void qCStaticColMeshGO::ApplyScale(const qCVec3& scale)
{
    // The update reads the scale back through GetScale, so the base class has to take the new one
    // first.
    qCStaticMeshGO::ApplyScale(scale);
    UpdateCollisionTransform();
}

void qCStaticColMeshGO::UpdateCollisionTransform()
{
    if (m_bEntering || !m_oShapeList.GetPhysicObject())
        return;
    qCMatrix4 m;
    m.SetRotationFromQuaternion(GetWorldRotation());
    m.SetTranslation(GetWorldPosition());
    // The matrix carries rotation and translation only; scale travels as a separate argument.
    m_oShapeList.ApplyTransform(m, GetScale());
}
