/*
 * Gives a game object a static collision object, either measured from a collision mesh, shared
 * with the mesh's own shape set, or built from stored sizes. Creation makes the object at a
 * default placement and then sends it through ApplyTransform(), which later moves use as well;
 * that is where scale, centre offset and platform riders are dealt with. The enabled flag decides
 * whether an object is made at all, while the active state switches an existing one and outlives
 * its remaking. A shape list keeps its mesh and follows its reloads; the other shapes release the
 * mesh once measured. The game object at the end owns such a component and adds a scale.
 */
#include "physics/StaticShapeList.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_objects/GameObject.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "physics/PhysicGameObjects.h"
#include "physics/PhysicOwner.h"

#include <algorithm>

namespace
{
// The largest finite float. Boxes start inverted, with the minimum at +kHighest and the maximum at
// -kHighest, so that one nobody fills in is recognised as empty.
constexpr f32 kHighest = 3.4028235e38f;

qIPhysicWorld* WorldOf(const qCGoComponent& component)
{
    return FindPhysicWorld(component.GetScene());
}

// Holds rotation and translation only; scale travels apart and reaches the object through
// SetScale().
qCMatrix4 MatrixOf(const qCQuaternion& rotation, const qCVec3& position)
{
    qCMatrix4 m;
    m.SetRotationFromQuaternion(rotation);
    m.SetTranslation(position);
    return m;
}

// Each axis needs a real extent: an inverted box fails, and so does a flat one such as y from 2 to
// 2.
bool IsValid(const qCBox3& box)
{
    return box.m_v3Min.m_fX < box.m_v3Max.m_fX && box.m_v3Min.m_fY < box.m_v3Max.m_fY &&
           box.m_v3Min.m_fZ < box.m_v3Max.m_fZ;
}

void FillComponent(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Physic shape component"_qs);
    metaClass->SetVersion(qCGoCptStaticShapeList::kVersionMajor, qCGoCptStaticShapeList::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCGoCptStaticShapeList, qITransformedGoCpt, MetaClassOption_NoCopy, &FillComponent)
Q_META_CLASS_REGISTER(qCPhysicStaticShapeListGo, qCPosRotGo, MetaClassOption_NoCopy,
                      &qCPhysicStaticShapeListGo::_RegisterMembers)

const char* qCGoCptStaticShapeList::GetShapeName(u32 shape)
{
    // Indexed by the shape value, which Serialize() stores as a number, so the order of the names
    // must follow the values.
    static const char* const s_Names[] = {"Auto box", "Auto sphere", "Auto cylinder",
                                          "Shape list", "Manual box", "Manual cylinder"};
    // An unknown value gives an empty string, not null.
    return shape < 6 ? s_Names[shape] : "";
}

// Covers a component that goes away with its object still standing; after OnExitScene() there is
// nothing left to destroy.
qCGoCptStaticShapeList::~qCGoCptStaticShapeList()
{
    DestroyPhysicObject();
}

// Fields are read by position, each behind the minor version that brought it in, so neither order
// nor conditions may change. A file of minor 3, for instance, holds the older base, the mesh, the
// enabled flag, group and mask as two plain numbers and the auto box flag, and ends there.
bool qCGoCptStaticShapeList::Serialize(qISerializer& s)
{
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Below minor 5 the stored base part is that of qCGoComponent; UpgradeClassInfo() accepts the
    // matching class record.
    if (!(minor >= 5 ? qITransformedGoCpt::Serialize(s) : qCGoComponent::Serialize(s)))
        return false;
    if (!m_oCollisionMesh.Serialize(s))
        return false;
    if (minor >= 1 && !s.SerializeBool(m_bCollisionEnabled, nullptr))
        return false;
    // Minors 2 to 5 hold the bare group and mask; from 6 on the filter reads and writes itself.
    if (minor >= 2 && minor <= 5)
    {
        if (!s.SerializeUInt64(m_oFilter.m_uGroup, nullptr) || !s.SerializeUInt64(m_oFilter.m_uMask, nullptr))
            return false;
    }
    else if (minor >= 6 && !m_oFilter.Serialize(s))
        return false;
    // Only minor 3 has this flag. It must be read even when false, to keep the stream in step, and
    // then leaves the shape as it was.
    if (minor == 3 && !s.IsSaving())
    {
        bool autoBox = false;
        if (!s.SerializeBool(autoBox, nullptr))
            return false;
        if (autoBox)
            m_eShape = Shape_AutoBox;
    }
    if (minor >= 4 && !s.SerializeUInt(m_eShape, nullptr))
        return false;
    if (minor >= 7 && (!s.SerializeFloat(m_fCylinderRadius, nullptr) || !s.SerializeFloat(m_fCylinderHalfHeight, nullptr)))
        return false;
    if (minor >= 8 && (!s.SerializeFloat(m_v3BoxHalfExtent.m_fX, nullptr) || !s.SerializeFloat(m_v3BoxHalfExtent.m_fY, nullptr) ||
                       !s.SerializeFloat(m_v3BoxHalfExtent.m_fZ, nullptr)))
        return false;
    if (minor >= 9 && (!s.SerializeFloat(m_v3Center.m_fX, nullptr) || !s.SerializeFloat(m_v3Center.m_fY, nullptr) ||
                       !s.SerializeFloat(m_v3Center.m_fZ, nullptr)))
        return false;
    // Up to minor 9 a manual cylinder sits at the origin. A centre in a minor 9 file is still read
    // above, because the stream must move past it, and is then dropped.
    if (!s.IsSaving() && minor <= 9 && m_eShape == Shape_ManualCylinder)
        m_v3Center = qCVec3(0.0f, 0.0f, 0.0f);
    if (minor >= 11 && !m_oUserFlags.Serialize(s))
        return false;
    return true;
}

// Lets data written when the base was qCGoComponent load against the present base: the record is
// renamed and given the new id. Other records go to the base class.
bool qCGoCptStaticShapeList::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (record.m_sFileName == "qCGoComponent"_qs && record.m_sExpectedName == "qITransformedGoCpt"_qs)
    {
        record.m_sFileName.Assign("qITransformedGoCpt"_qs);
        record.m_uFileId = qITransformedGoCpt::kTypeId;
        return true;
    }
    return qITransformedGoCpt::UpgradeClassInfo(record);
}

// Without an owner the last applied transform stands in.
qCMatrix4 qCGoCptStaticShapeList::OwnerMatrix() const
{
    const qCGameObject* owner = GetOwnerGo();
    return owner ? MatrixOf(owner->GetRotation(), owner->GetPosition()) : m_mTransform;
}

void qCGoCptStaticShapeList::OnEnterScene()
{
    qITransformedGoCpt::OnEnterScene();
    // Set before creation, because CreatePhysicObject() brings the new object to this state.
    m_bCollisionActive = m_bCollisionEnabled;
    if (m_bCollisionEnabled)
        CreatePhysicObject(true, false);
}

void qCGoCptStaticShapeList::OnExitScene()
{
    // The object goes first, while the component is still in its scene.
    DestroyPhysicObject();
    qITransformedGoCpt::OnExitScene();
}

void qCGoCptStaticShapeList::Check(u32 pass, qCCheckReport& report)
{
    qITransformedGoCpt::Check(pass, report);
    // Warns in pass 0 only, and only about a mesh that is named but has no file; an empty
    // reference is no error.
    if (pass != 0 || m_oCollisionMesh.IsEmpty() || m_oCollisionMesh.ReadPathExists())
        return;
    qCTString<qChar> message;
    message.AppendFormat("Collision %s not found", m_oCollisionMesh.GetName().CStr());
    report.AddWarning(message, GetOwnerGo());
}

// Resolves the reference only if it holds no mesh yet. Null means an empty reference, a failed
// resolve or a mesh that is not loaded, and callers then keep their starting values.
qCCollisionMesh* qCGoCptStaticShapeList::LoadMesh()
{
    if (m_oCollisionMesh.IsEmpty())
        return nullptr;
    if (!m_oCollisionMesh.Get())
        m_oCollisionMesh.Resolve();
    qCCollisionMesh* mesh = m_oCollisionMesh.Get();
    return mesh && mesh->IsLoaded() ? mesh : nullptr;
}

// Does not load anything: the mesh must already be there, as it is after LoadMesh() or a reload.
// If world, mesh or shape set is missing, m_pObject stays as it was.
void qCGoCptStaticShapeList::MakeSharedList()
{
    qIPhysicWorld* world = WorldOf(*this);
    qCCollisionMesh* mesh = m_oCollisionMesh.Get();
    if (!world || !mesh || !mesh->GetShapeSet())
        return;
    qSPhysicPlacement placement;
    m_pObject = world->CreateStaticSharedShapeList(m_oFilter, mesh->GetShapeSet(), placement);
}

// Does nothing if an object exists or there is no world, so a change of shape needs
// DestroyPhysicObject() first. With refit the manual shapes are measured from the mesh again and
// lose their stored sizes; the auto shapes are measured each time anyway.
void qCGoCptStaticShapeList::CreatePhysicObject(bool useOwnerTransform, bool refit)
{
    qIPhysicWorld* world = WorldOf(*this);
    if (!world || m_pObject)
        return;
    const qSPhysicPlacement placement;
    switch (m_eShape)
    {
    case Shape_AutoBox:
    {
        // If no mesh loads, the box stays inverted, IsValid() fails and no object is made.
        qCBox3 box(kHighest, kHighest, kHighest, -kHighest, -kHighest, -kHighest);
        if (qCCollisionMesh* mesh = LoadMesh())
            mesh->GetBoundingBox(box);
        // Only the measurements are needed from here on, so the mesh need not be kept.
        m_oCollisionMesh.Release();
        if (IsValid(box))
        {
            // A box from (-1, 0, 2) to (3, 2, 4) gives centre (1, 1, 3) and half extents (2, 1,
            // 1). The object is built around its own origin, and GetObjectTransform() adds the
            // centre later.
            m_v3AutoCenter = (box.m_v3Min + box.m_v3Max) * 0.5f;
            m_v3AutoHalfExtent = (box.m_v3Max - box.m_v3Min) * 0.5f;
            m_pObject = world->CreateStaticBox(m_oFilter, m_v3AutoHalfExtent, placement);
        }
        else
            m_v3AutoCenter = m_v3AutoHalfExtent = qCVec3(0.0f, 0.0f, 0.0f);
        break;
    }
    case Shape_AutoCylinder:
    {
        // These start values fail the test below, so without a mesh no cylinder is made.
        qCCylinder cylinder(qCVec3(0.0f, 0.0f, 0.0f), -kHighest, -kHighest, kHighest);
        if (qCCollisionMesh* mesh = LoadMesh())
            mesh->GetBoundingCylinder(cylinder);
        m_oCollisionMesh.Release();
        if (cylinder.m_fRadius > 0.0f && cylinder.m_fTop > cylinder.m_fBottom)
        {
            m_v3AutoCenter = cylinder.m_v3Center;
            m_fAutoRadius = cylinder.m_fRadius;
            // Half the height from bottom to top: -1 and 3 give 2.
            m_fAutoHalfHeight = (cylinder.m_fTop - cylinder.m_fBottom) * 0.5f;
            m_pObject = world->CreateStaticCylinder(m_oFilter, m_fAutoRadius, m_fAutoHalfHeight, placement);
        }
        else
        {
            m_v3AutoCenter = qCVec3(0.0f, 0.0f, 0.0f);
            m_fAutoRadius = m_fAutoHalfHeight = 0.0f;
        }
        break;
    }
    case Shape_ShapeList:
        if (LoadMesh())
        {
            MakeSharedList();
            // The flag keeps a remade object from registering twice. Listening starts even if no
            // list could be made, so that a reload can still bring one.
            if (!m_bListening)
            {
                m_oCollisionMesh.Get()->AddListener(this, &OnMeshEvent);
                m_bListening = true;
            }
        }
        break;
    // The mesh is measured only while all three half extents are unset, or on a refit. The result
    // replaces the unset values, so later creations use it without loading the mesh.
    case Shape_ManualBox:
        if ((m_v3BoxHalfExtent.m_fX == kUnset && m_v3BoxHalfExtent.m_fY == kUnset && m_v3BoxHalfExtent.m_fZ == kUnset) ||
            refit)
        {
            qCBox3 box(kHighest, kHighest, kHighest, -kHighest, -kHighest, -kHighest);
            if (qCCollisionMesh* mesh = LoadMesh())
                mesh->GetBoundingBox(box);
            m_oCollisionMesh.Release();
            // Without a usable mesh the half extents become 1, a box of 2 by 2 by 2, and the
            // centre stays as it is. Unlike the auto box, a manual box is therefore still
            // requested.
            if (IsValid(box))
            {
                m_v3Center = (box.m_v3Min + box.m_v3Max) * 0.5f;
                m_v3BoxHalfExtent = (box.m_v3Max - box.m_v3Min) * 0.5f;
            }
            else
                m_v3BoxHalfExtent = qCVec3(1.0f, 1.0f, 1.0f);
        }
        m_pObject = world->CreateStaticBox(m_oFilter, m_v3BoxHalfExtent, placement);
        break;
    default: // manual cylinder; "Auto sphere" is built as one
        // The radius alone tells whether the cylinder is unset; the half height is measured along
        // with it.
        if (m_fCylinderRadius == kUnset || refit)
        {
            qCCylinder cylinder(qCVec3(0.0f, 0.0f, 0.0f), -kHighest, -kHighest, kHighest);
            if (qCCollisionMesh* mesh = LoadMesh())
                mesh->GetBoundingCylinder(cylinder);
            m_oCollisionMesh.Release();
            if (cylinder.m_fRadius > 0.0f && cylinder.m_fTop > cylinder.m_fBottom)
            {
                m_v3Center = cylinder.m_v3Center;
                m_fCylinderRadius = cylinder.m_fRadius;
                m_fCylinderHalfHeight = (cylinder.m_fTop - cylinder.m_fBottom) * 0.5f;
            }
            else
                m_fCylinderRadius = m_fCylinderHalfHeight = 1.0f;
        }
        m_pObject = world->CreateStaticCylinder(m_oFilter, m_fCylinderRadius, m_fCylinderHalfHeight, placement);
        break;
    }
    // An auto shape without a usable mesh, or a shape list without shapes, ends here.
    if (!m_pObject)
        return;
    if (!m_pObject->IsActive())
        m_pObject->SetActive(true);
    // A remade object keeps the collision state scripts asked for: active while the state says
    // off, it would collide, and the next switch-off would be ignored as already done.
    if (m_pObject->IsActive() != m_bCollisionActive)
        m_pObject->SetActive(m_bCollisionActive);
    SetPhysicOwner(*m_pObject, GetOwnerGo(), qCGameObject::GetStaticMetaClass());
    m_pObject->GetUserFlags() = m_oUserFlags;
    // The standing test compares contacts with this pointer, so it has to name the new object.
    m_oPlatformLink.m_pBody = m_pObject;
    // An object remade without notifications returns to the last applied transform, which
    // SetPhysicPosition() may have moved away from the owner.
    const qCMatrix4 transform = (HasTransformNotifications() || useOwnerTransform) ? OwnerMatrix() : m_mTransform;
    // Passes the requested scale, not the applied one, which may have been widened for a cylinder.
    ApplyTransform(transform, m_v3RequestedScale);
    ComputeLocalBounds();
}

// May be called repeatedly: each part checks whether there is something to undo.
void qCGoCptStaticShapeList::DestroyPhysicObject()
{
    // The listener is removed before the reference is released further down, while the mesh can
    // still be reached through it.
    if (m_bListening)
    {
        if (qCCollisionMesh* mesh = m_oCollisionMesh.Get())
            mesh->RemoveListener(this, &OnMeshEvent);
        m_bListening = false;
    }
    if (m_pObject)
    {
        if (qIPhysicWorld* world = m_pObject->GetWorld())
        {
            // The object names its own kind, so the right destroy call does not depend on
            // m_eShape.
            switch (m_pObject->GetKind())
            {
            case qSPhysicObjectKind::StaticBox: world->DestroyStaticBox(static_cast<qIStaticBox*>(m_pObject)); break;
            case qSPhysicObjectKind::StaticCylinder:
                world->DestroyStaticCylinder(static_cast<qIStaticCylinder*>(m_pObject));
                break;
            default: world->DestroyStaticSharedShapeList(static_cast<qIStaticSharedShapeList*>(m_pObject)); break;
            }
        }
        m_pObject = nullptr;
    }
    m_oPlatformLink.m_pBody = nullptr;
    if (m_eShape == Shape_ShapeList)
        m_oCollisionMesh.Release();
    // Auto sizes are derived and measured again at the next creation; manual sizes are stored data
    // and stay.
    if (m_eShape == Shape_AutoBox || m_eShape == Shape_AutoCylinder)
    {
        m_v3AutoCenter = m_v3AutoHalfExtent = qCVec3(0.0f, 0.0f, 0.0f);
        m_fAutoRadius = m_fAutoHalfHeight = 0.0f;
    }
    m_oLocalBounds = qCBox3(kHighest, kHighest, kHighest, -kHighest, -kHighest, -kHighest);
}

// Does nothing outside a scene, and with collision disabled it only destroys.
void qCGoCptStaticShapeList::RecreatePhysicObject(bool refit)
{
    if (!GetScene())
        return;
    // Read before the destruction clears the pointer. An object that existed is remade at its last
    // applied transform; a first one takes the owner's.
    const bool existed = m_pObject != nullptr;
    DestroyPhysicObject();
    if (m_bCollisionEnabled)
        CreatePhysicObject(!existed, refit);
}

// The shared list is built on the mesh's shape set, so it is destroyed before a reload and made
// again afterwards. The cast to a shape list holds because only that shape registers this
// listener.
void qCGoCptStaticShapeList::OnMeshEvent(void* self, qIResource*, u32 event)
{
    auto* component = static_cast<qCGoCptStaticShapeList*>(self);
    qIPhysicWorld* world = WorldOf(*component);
    if (event == ResourceEvent_BeforeReload && component->m_pObject)
    {
        if (world)
            world->DestroyStaticSharedShapeList(static_cast<qIStaticSharedShapeList*>(component->m_pObject));
        component->m_pObject = nullptr;
    }
    else if (event == ResourceEvent_AfterReload && component->m_bCollisionEnabled && !component->m_pObject)
    {
        component->MakeSharedList();
        if (component->m_pObject)
        {
            component->m_pObject->SetActive(component->m_bCollisionActive); // as at creation
            SetPhysicOwner(*component->m_pObject, component->GetOwnerGo(), qCGameObject::GetStaticMetaClass());
            component->m_pObject->GetUserFlags() = component->m_oUserFlags;
            // The new object starts at the default placement and must be put back where the old
            // one was.
            component->ApplyTransform(component->m_mTransform, component->m_v3RequestedScale);
        }
    }
}

// The shape list has no offset, since its object is placed at the component's transform itself.
// The zero is static because a reference is returned.
const qCVec3& qCGoCptStaticShapeList::CentreOffset() const
{
    static const qCVec3 s_Zero(0.0f, 0.0f, 0.0f);
    switch (m_eShape)
    {
    case Shape_AutoBox:
    case Shape_AutoCylinder: return m_v3AutoCenter;
    case Shape_ShapeList: return s_Zero;
    default: return m_v3Center;
    }
}

// Moves the origin to the shape's centre along the transform's own axes, which are its rows. With
// no rotation, translation (10, 0, 0), centre (1, 0, 0) and scale (2, 1, 1) the result is at (12,
// 0, 0). The scale itself is not in the matrix.
qCMatrix4 qCGoCptStaticShapeList::GetObjectTransform() const
{
    qCMatrix4 world = m_mTransform;
    const qCVec3& c = CentreOffset();
    const qCVec3 s = m_v3AppliedScale;
    world.SetTranslation(world.GetTranslation() + world.GetRow(0) * (c.m_fX * s.m_fX) +
                         world.GetRow(1) * (c.m_fY * s.m_fY) + world.GetRow(2) * (c.m_fZ * s.m_fZ));
    return world;
}

void qCGoCptStaticShapeList::ApplyTransform(const qCMatrix4& transform, const qCVec3& scale)
{
    if (!m_pObject)
        return;
    m_v3RequestedScale = m_v3AppliedScale = scale;
    // A cylinder must stay round, so the larger of x and z serves for both: (2, 1, 3) becomes (3,
    // 1, 3). The requested scale is kept unchanged for later calls.
    if (IsCylinder())
        m_v3AppliedScale.m_fX = m_v3AppliedScale.m_fZ = std::max(scale.m_fX, scale.m_fZ);
    m_pObject->SetScale(m_v3AppliedScale);
    m_mTransform = transform;
    // Reads m_mTransform and m_v3AppliedScale, so both have to be set by now.
    const qCMatrix4 world = GetObjectTransform();
    // Riders are gathered and moved before the platform, while they still touch it at its old
    // place. Only the shift of the object's centre is passed on: from y 1.0 to y 1.5 they move up
    // by 0.5, and a turn about that centre moves nobody.
    if (m_bPlatform)
    {
        qCMatrix4 old;
        m_pObject->GetTransform(old);
        CarryAttached(world.GetTranslation() - old.GetTranslation());
    }
    m_pObject->SetTransform(world);
    // Queries before the next physics step (a ray at scene entry, a platform's rider) must find
    // the object where it now is, not where it was made or last stood.
    m_pObject->RefreshAabb();
}

// Keeps rotation and scale. The position is that of the component, so a centre offset still comes
// on top.
void qCGoCptStaticShapeList::SetPhysicPosition(const qCVec3& position)
{
    qCMatrix4 transform = m_mTransform;
    transform.SetTranslation(position);
    ApplyTransform(transform, m_v3RequestedScale);
}

// Always the owner's world transform: the base has no flag choosing the local one, and the local
// transform of a child object would put its collision in the wrong place.
void qCGoCptStaticShapeList::OnOwnerTransformChanged(u32, bool)
{
    const qCGameObject* owner = GetOwnerGo();
    // Without an object the change is not stored; RecreatePhysicObject() asks for the owner's
    // transform when it makes a first object.
    if (!m_pObject || !owner)
        return;
    ApplyTransform(MatrixOf(owner->GetWorldRotation(), owner->GetWorldPosition()), m_v3RequestedScale);
}

void qCGoCptStaticShapeList::SetCollisionActive(bool active)
{
    if (m_bCollisionActive == active)
        return;
    // Remembered even without an object; creation and mesh reload apply it.
    m_bCollisionActive = active;
    if (m_pObject && m_pObject->IsActive() != active)
        m_pObject->SetActive(active);
}

void qCGoCptStaticShapeList::SetPlatform(bool platform)
{
    m_bPlatform = platform;
    if (!platform)
        return;
    // The context is looked up only here. Outside a scene it is null, and GatherAttachables() then
    // finds nobody.
    m_oPlatformLink.m_pContext = qCPlatformingSceneContext::Find(GetScene());
    m_oPlatformLink.m_pBody = m_pObject;
}

void qCGoCptStaticShapeList::CarryAttached(const qCVec3& displacement)
{
    // Gathering first lets someone who has just stepped on take part in this very move.
    m_oPlatformLink.GatherAttachables();
    m_oPlatformLink.MoveAttached(displacement);
}

void qCGoCptStaticShapeList::SetCollisionMesh(const qCResourceRef& reference)
{
    m_oCollisionMesh = reference;
}

// The bounds are in the component's own space, before scale, with the centre offset included.
// Without an object they stay inverted, that is empty.
void qCGoCptStaticShapeList::ComputeLocalBounds()
{
    m_oLocalBounds = qCBox3(kHighest, kHighest, kHighest, -kHighest, -kHighest, -kHighest);
    if (!m_pObject)
        return;
    switch (m_eShape)
    {
    case Shape_AutoBox:
        m_oLocalBounds = qCBox3(m_v3AutoCenter - m_v3AutoHalfExtent, m_v3AutoCenter + m_v3AutoHalfExtent);
        break;
    case Shape_AutoCylinder:
    {
        // The cylinder stands along y: radius 2 and half height 1 give half extents (2, 1, 2).
        const qCVec3 half(m_fAutoRadius, m_fAutoHalfHeight, m_fAutoRadius);
        m_oLocalBounds = qCBox3(m_v3AutoCenter - half, m_v3AutoCenter + half);
        break;
    }
    case Shape_ShapeList:
        if (const qCCollisionMesh* mesh = m_oCollisionMesh.Get())
            mesh->GetBoundingBox(m_oLocalBounds);
        break;
    case Shape_ManualBox:
        m_oLocalBounds = qCBox3(m_v3Center - m_v3BoxHalfExtent, m_v3Center + m_v3BoxHalfExtent);
        break;
    case Shape_ManualCylinder:
    {
        const qCVec3 half(m_fCylinderRadius, m_fCylinderHalfHeight, m_fCylinderRadius);
        m_oLocalBounds = qCBox3(m_v3Center - half, m_v3Center + half);
        break;
    }
    default: break;
    }
}

void qCGoCptStaticShapeList::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer || !m_pObject || !qIDebugDrawFlags::IsOn(qIPhysicSceneContext::kTypeId))
        return;
    const qCColor colour = qSPhysicFlags::GetInstance().GetMaskColour(m_oFilter.m_uGroup);
    // Two passes in the colour of the filter's group: a filled one at a quarter of its alpha, then
    // an opaque wireframe.
    qSImDrawParams sets[2] = {params.m_oDrawParams, params.m_oDrawParams};
    sets[0].m_bWireframe = 0;
    sets[0].m_oColor = colour;
    sets[0].m_oColor.m_fA = colour.m_fA * 0.25f;
    sets[1].m_bWireframe = 1;
    sets[1].m_oColor = colour;
    sets[1].m_oColor.m_fA = 1.0f;
    qCMatrix4 m = GetObjectTransform();
    // The object's transform carries no scale, so the three axis rows are stretched here; the
    // translation already includes the scaled centre.
    m.SetRow(0, m.GetRow(0) * m_v3AppliedScale.m_fX);
    m.SetRow(1, m.GetRow(1) * m_v3AppliedScale.m_fY);
    m.SetRow(2, m.GetRow(2) * m_v3AppliedScale.m_fZ);
    if (m_eShape == Shape_ShapeList)
    {
        if (const qCCollisionMesh* mesh = m_oCollisionMesh.Get())
            for (const qSImDrawParams& set : sets)
                mesh->GetShapes().Draw(*renderer, m, set);
        return;
    }
    for (qSImDrawParams& set : sets)
    {
        set.m_m4Transform = m;
        if (m_eShape == Shape_AutoBox || m_eShape == Shape_ManualBox)
        {
            const qCVec3& h = m_eShape == Shape_AutoBox ? m_v3AutoHalfExtent : m_v3BoxHalfExtent;
            qSImBoxDesc box;
            // Drawn around the origin, because the matrix already holds the centre offset.
            box.m_v3Min = qCVec3(-h.m_fX, -h.m_fY, -h.m_fZ);
            box.m_v3Max = h;
            renderer->DrawBox(box, set);
        }
        else
        {
            qSImCylinder cylinder;
            const f32 half = m_eShape == Shape_AutoCylinder ? m_fAutoHalfHeight : m_fCylinderHalfHeight;
            cylinder.m_fRadius = m_eShape == Shape_AutoCylinder ? m_fAutoRadius : m_fCylinderRadius;
            cylinder.m_fTop = half;
            cylinder.m_fBottom = -half;
            renderer->DrawCylinder(cylinder, set);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// qCPhysicStaticShapeListGo

void qCPhysicStaticShapeListGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCPhysicStaticShapeListGo;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Static shape list"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    SetClassCategory(meta, GetPhysicsCategory());
    // Level data name the methods by these ids.
    RegisterMetaMethod<C>(meta, 0x03881BE7u, "Sc_SetCollisionActive"_qs, &C::Sc_SetCollisionActive, {"Active"_qs});
    RegisterMetaMethod<C>(meta, 0x03881BE8u, "Sc_IsCollisionActive"_qs, &C::Sc_IsCollisionActive);
    RegisterMetaMethod<C>(meta, 0x03881BE9u, "Sc_ActivateCollision"_qs, &C::Sc_ActivateCollision);
    RegisterMetaMethod<C>(meta, 0x03881BEAu, "Sc_DeactivateCollision"_qs, &C::Sc_DeactivateCollision);
}

qCPhysicStaticShapeListGo::qCPhysicStaticShapeListGo()
{
    AddComponent(&m_oShapeList, qCTStringRef<qChar>(""));
}

qCPhysicStaticShapeListGo::~qCPhysicStaticShapeListGo()
{
    // The component is a member and dies after this body, so its object is destroyed and it leaves
    // the component list while both are still whole.
    m_oShapeList.DestroyPhysicObject();
    RemoveComponent(&m_oShapeList);
}

bool qCPhysicStaticShapeListGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s) || !s.SerializeObject(m_oShapeList, "m_oShapeList"))
        return false;
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Data of minor 0 has no scale and leaves m_v3Scale as it is.
    return minor < 1 || (s.SerializeFloat(m_v3Scale.m_fX, nullptr) && s.SerializeFloat(m_v3Scale.m_fY, nullptr) &&
                         s.SerializeFloat(m_v3Scale.m_fZ, nullptr));
}

// Data stored under the former class name loads as this class; other records go to the base.
bool qCPhysicStaticShapeListGo::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (record.m_sFileName == "qCBasicStaticShapeList"_qs)
    {
        record.m_sFileName.Assign("qCPhysicStaticShapeListGo"_qs);
        record.m_uFileId = kTypeId;
        return true;
    }
    return qCPosRotGo::UpgradeClassInfo(record);
}

void qCPhysicStaticShapeListGo::GetClassLabel(qCTString<qChar>& out) const
{
    if (!m_oShapeList.m_oCollisionMesh.IsEmpty())
        out.Append(m_oShapeList.m_oCollisionMesh.GetName());
    else
        qCPosRotGo::GetClassLabel(out);
}

void qCPhysicStaticShapeListGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // The component does not know m_v3Scale, so an object made during scene entry gets it here.
    UpdateShapeTransform();
}

void qCPhysicStaticShapeListGo::SetPosition(const qCVec3& position)
{
    qCPosRotGo::SetPosition(position);
    // Comes after the base call because the new position is read back from GetPosition().
    UpdateShapeTransform();
}

void qCPhysicStaticShapeListGo::SetRotation(const qCQuaternion& rotation)
{
    qCPosRotGo::SetRotation(rotation);
    UpdateShapeTransform();
}

void qCPhysicStaticShapeListGo::SetScale(const qCVec3& scale)
{
    m_v3Scale = scale;
    UpdateShapeTransform();
}

void qCPhysicStaticShapeListGo::UpdateShapeTransform()
{
    // Without an object nothing is lost: position, rotation and scale stay in this game object,
    // and OnEnterScene() applies them.
    if (m_oShapeList.GetPhysicObject())
        m_oShapeList.ApplyTransform(MatrixOf(GetRotation(), GetPosition()), m_v3Scale);
}

void qCPhysicStaticShapeListGo::GetDebugBox(qCOBox3& out) const
{
    const qCCollisionMesh* mesh = m_oShapeList.GetLoadedMesh();
    // Without a loaded mesh out is left untouched.
    if (!mesh)
        return;
    qCMatrix4 m;
    // The scale goes into the matrix, so the mesh's box is passed on unscaled.
    m.SetRotationScale(GetRotation(), m_v3Scale);
    m.SetTranslation(GetPosition());
    out.m_m4Transform = m;
    mesh->GetBoundingBox(out.m_b3Box);
}
