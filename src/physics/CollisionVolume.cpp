/*
 * Gives an entity a Bullet volume that follows it: a ghost that gathers contacts when detection is
 * on, a static object otherwise. The settings read older stored minors and convert them to the
 * present members. The component binds locator, radius and priority in ResolveLinks; OnActivate
 * then builds the object, places it, activates it and listens to the entity, and OnDeactivate
 * stops the callbacks before it destroys the object. m_pObject is the state they share: null means
 * that nothing is built.
 */
#include "physics/CollisionVolume.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySettings.h"
#include "entity/EntitySectorGo.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/CheckReport.h"
#include "kernel/containers/DelegateVector.h"
#include "kernel/text/Format.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "physics/BulletGhosts.h"
#include "physics/BulletShapeList.h"
#include "physics/BulletWorld.h"
#include "physics/PhysicOwner.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillVolumeSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Collision volume"_qs);
    metaClass->SetVersion(qCEntityCpntCollisionVolumeSettings::kVersionMajor,
                          qCEntityCpntCollisionVolumeSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryPhysic());
}

// Null for no entity, for a scene without a physics world and for a world that is not a
// qCBulletWorld; _CreateGhost then builds nothing.
qCBulletWorld* BulletWorldOf(const qCEntity* entity)
{
    return entity ? dynamic_cast<qCBulletWorld*>(FindPhysicWorld(entity->GetScene())) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntCollisionVolumeSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillVolumeSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCollisionVolume, qIEntityCpnt, MetaClassOption_None,
                      [](qIMetaClass* meta) {
                          meta->SetLabel("Collision volume"_qs);
                          AddCategory(meta, MetaCategoryPhysic());
                      })

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntCollisionVolumeSettings::qCEntityCpntCollisionVolumeSettings()
    : m_oRadius(this, qCEntityValueUnion(1.0f), false), m_oExtractionPriority(this, qCEntityValueUnion(i32(0)), false)
{
    m_oLocator.SetOwner(this);
}

const qIMetaClass* qCEntityCpntCollisionVolumeSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCollisionVolume::s_pMetaClass;
}

bool qCEntityCpntCollisionVolumeSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // v is the minor the data was stored with. The tests below follow the stored order and cannot
    // be rearranged; fields the data does not have keep the values they hold.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!m_oFilter.Serialize(s))
        return false;
    if (v >= 4 && !s.SerializeObject(m_oRadius, ""))
        return false;
    if (!m_oShape.Serialize(s))
        return false;
    if (v == 2)
    {
        // Minor 2 alone holds one more picker here; it is read to reach the next field and thrown
        // away.
        qCEntityCpntPicker dropped;
        if (!s.SerializeObject(dropped, ""))
            return false;
    }
    if (v >= 14)
    {
        if (!s.SerializeObject(m_oLocator, "") || !s.SerializeBool(m_bFollowEveryStep, ""))
            return false;
    }
    else
    {
        // Data below minor 14 holds a node locator instead. It is read into a temporary and
        // converted, and following every step is switched on when it names a component or a node.
        qCEntity3dNodeCpntLocatorSettings old;
        old.SetOwner(this);
        if (!s.SerializeObject(old, ""))
            return false;
        m_oLocator.SetFromNodeLocatorSettings(old);
        m_bFollowEveryStep = !old.m_oCpnt.m_oMainId.IsEmpty() || !old.m_sNodeName.IsEmpty();
    }
    // These two minors hold a separate scale, of which only the default value is carried over. It
    // is written into the locator's offset, so this has to come after the locator is read. A
    // stored (2, 3, 1) sets ScaleX to 2, clears m_bUniformScale and sets ScaleY to 3 and ScaleZ to
    // 1.
    if (v == 13 || v == 14)
    {
        qCEntityCpntValuePicker scale(this, qCEntityValueUnion(qCVec3(1.0f, 1.0f, 1.0f)), false);
        if (!s.SerializeObject(scale, ""))
            return false;
        const qCVec3 old = scale.m_oDefault.GetVec3();
        qCEntity3dTransformPicker& offset = m_oLocator.m_oOffset;
        offset.m_aoValues[qCEntity3dTransformPicker::ScaleX].m_oDefault.SetFloat(old.m_fX);
        if (old.m_fY != 1.0f || old.m_fZ != 1.0f)
        {
            offset.m_bUniformScale = false;
            offset.m_aoValues[qCEntity3dTransformPicker::ScaleY].m_oDefault.SetFloat(old.m_fY);
            offset.m_aoValues[qCEntity3dTransformPicker::ScaleZ].m_oDefault.SetFloat(old.m_fZ);
        }
    }
    if (v >= 5)
    {
        // The type goes through a local, so a value out of range fails the read without reaching
        // m_eVolumeType.
        u32 type = m_eVolumeType;
        if (!s.SerializeUInt(type, "") || type >= qSCollisionVolumeType::Count)
            return false;
        m_eVolumeType = type;
        if (!m_oCollisionMesh.Serialize(s))
            return false;
    }
    if (v >= 6 && !s.SerializeBool(m_bExtractionPriorityEnabled, ""))
        return false;
    if (v == 6)
    {
        // Minor 6 stores the priority as a plain integer, later ones as a value picker; the
        // integer becomes the picker's default.
        i32 priority = m_oExtractionPriority.m_oDefault.GetInt();
        if (!s.SerializeInt(priority, ""))
            return false;
        if (!s.IsSaving())
            m_oExtractionPriority.m_oDefault.SetInt(priority);
    }
    else if (v >= 7 && !s.SerializeObject(m_oExtractionPriority, ""))
        return false;
    if (v >= 8 && !s.SerializeFloat(m_fFriction, ""))
        return false;
    if (v >= 9 && !s.SerializeFloat(m_fRestitution, ""))
        return false;
    if (v >= 10 && !m_oUserFlags.Serialize(s))
        return false;
    if (v >= 11 && !s.SerializeBool(m_bKinematic, ""))
        return false;
    if (v >= 12 && !s.SerializeBool(m_bDetection, ""))
        return false;
    // Data up to minor 10 has no kinematic flag; shape lists then get false, whatever the member
    // started with. This needs the volume type, so it follows that read.
    if (!s.IsSaving() && v <= 10 && m_eVolumeType == qSCollisionVolumeType::ShapeList)
        m_bKinematic = false;
    return true;
}

void qCEntityCpntCollisionVolumeSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oRadius.AcquireValueResources();
    m_oExtractionPriority.AcquireValueResources();
    m_oLocator.AcquireValueResources();
    // Only shape list volumes need the mesh, and one already resolved is not asked for again.
    if (m_eVolumeType == qSCollisionVolumeType::ShapeList && !m_oCollisionMesh.IsEmpty() && !m_oCollisionMesh.Get())
        m_oCollisionMesh.Resolve();
}

void qCEntityCpntCollisionVolumeSettings::UnloadResources()
{
    m_oCollisionMesh.GetPointer() = qCTResourcePtr<qCCollisionMesh>();
    m_oLocator.ReleaseValueResources();
    m_oExtractionPriority.ReleaseValueResources();
    m_oRadius.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntCollisionVolume::~qCEntityCpntCollisionVolume()
{
    // Covers a component destroyed while still active; after OnDeactivate m_pObject is null and
    // this does nothing.
    _DestroyGhost();
}

void qCEntityCpntCollisionVolume::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntCollisionVolumeSettings* settings = GetVolumeSettings();
    if (!settings)
        return;
    // Binding has to come before activation: _CreateGhost takes the radius from m_oRadius, not
    // from the settings.
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
    m_oRadius.Bind(m_pEntity, settings->m_oRadius);
    m_oExtractionPriority.Bind(m_pEntity, settings->m_oExtractionPriority);
}

void qCEntityCpntCollisionVolume::UnresolveLinks()
{
    m_oRadius.Unbind();
    m_oExtractionPriority.Unbind();
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

i32 qCEntityCpntCollisionVolume::GetExtractionPriority() const
{
    return m_oExtractionPriority.GetValue().GetInt();
}

void qCEntityCpntCollisionVolume::StepUpdate(const qSTime&)
{
    _UpdateGhostTransform();
}

void qCEntityCpntCollisionVolume::ComputePlacement(qCMatrix4& matrix, qCVec3& scale) const
{
    // A degenerate axis keeps the matrix as it is (never divided by zero) at the smallest scale.
    scale = qCVec3(0.0f, 0.0f, 0.0f);
    ComputeGhostMatrix(matrix, scale);
}

bool qCEntityCpntCollisionVolume::IsPlacementOrthogonal() const
{
    qCMatrix4 m;
    qCVec3 scale;
    ComputePlacement(m, scale);
    constexpr f32 kTolerance = 1e-3f;
    // The axes count as orthogonal when each pair's dot product is within 0.001 of zero. Rows (1,
    // 0, 0) and (0.01, 1, 0) give 0.01, a shear that fails. The rows are not normalised here, so
    // the tolerance is absolute.
    const qCVec3 x = m.GetRow(0), y = m.GetRow(1), z = m.GetRow(2);
    auto dot = [](const qCVec3& a, const qCVec3& b) { return a.m_fX * b.m_fX + a.m_fY * b.m_fY + a.m_fZ * b.m_fZ; };
    return std::abs(dot(x, y)) <= kTolerance && std::abs(dot(x, z)) <= kTolerance && std::abs(dot(y, z)) <= kTolerance;
}

// Builds the object without activating it, which is left to the callers. It does nothing when an
// object exists, so a rebuild has to destroy the old one first.
void qCEntityCpntCollisionVolume::_CreateGhost()
{
    const qCEntityCpntCollisionVolumeSettings* settings = GetVolumeSettings();
    qCBulletWorld* world = BulletWorldOf(m_pEntity);
    if (!settings || !world || m_pObject)
        return;
    // The flags are copied from the settings, so later calls go by what this object was built
    // with.
    m_bKinematic = settings->m_bKinematic;
    m_bDetection = settings->m_bDetection;
    qSPhysicPlacement placement;
    placement.m_bKinematic = m_bKinematic;
    placement.m_bAwake = m_bDetection;
    placement.m_v3Scale = qCVec3(1.0f, 1.0f, 1.0f);
    ComputeGhostMatrix(placement.m_mTransform, placement.m_v3Scale);
    if (settings->m_eVolumeType == qSCollisionVolumeType::ShapeList)
    {
        // A missing or unloaded mesh gives a list without shapes, which never touches anything.
        qCCollisionMesh* mesh = settings->m_oCollisionMesh.Get();
        qSPhysicShapeSet* shapes = mesh && mesh->IsLoaded() ? mesh->GetShapeSet() : nullptr;
        if (m_bDetection)
            m_pObject = world->CreateGhostShapeList(settings->m_oFilter, shapes, placement);
        else
            m_pObject = world->CreateStaticSharedShapeList(settings->m_oFilter, shapes, placement);
    }
    else
    {
        // A copy, because the bound radius replaces the stored one and the settings stay as they
        // are. The radius is held at kMinRadius or more, so a smaller value, zero or negative
        // included, is raised to it.
        qCExtentUnion shape = settings->m_oShape;
        const f32 radius = std::max(m_oRadius.GetFloat(), kMinRadius);
        switch (shape.m_uKind)
        {
        case qEExtentKind_Sphere:
            shape.m_fSphereRadius = radius;
            break;
        case qEExtentKind_Cylinder:
            shape.m_fCylinderRadius = radius;
            break;
        case qEExtentKind_Box:
            break;
        default:
            // Every other kind (a cone too) is built as a capsule of the capsule fields.
            shape.SetCapsule(radius, shape.m_fCapsuleHeight);
            break;
        }
        if (m_bDetection)
            m_pObject = world->CreateGhostPrimitive(settings->m_oFilter, shape, placement);
        else
            m_pObject = world->CreateStaticPrimitive(settings->m_oFilter, shape, placement);
    }
    if (!m_pObject)
        return;
    m_pObject->SetFriction(settings->m_fFriction);
    m_pObject->SetRestitution(settings->m_fRestitution);
    SetPhysicOwner(*m_pObject, static_cast<qIEntityCpnt*>(this), GetMetaClass());
    m_pObject->GetUserFlags() = settings->m_oUserFlags;
}

void qCEntityCpntCollisionVolume::_DestroyGhost()
{
    if (!m_pObject)
        return;
    m_vContacts.Clear();
    qIRigidObject* object = m_pObject;
    // The member is cleared before the world is touched, so a call that comes back here during the
    // teardown finds nothing to destroy.
    m_pObject = nullptr;
    auto* world = static_cast<qCBulletWorld*>(object->GetWorld());
    if (!world)
        return;
    if (object->IsActive())
        object->SetActive(false);
    // The object's own kind picks the destroy call, not the settings, which may have changed since
    // it was built. The range test relies on the ghost kinds being declared in a row from GhostBox
    // to GhostShapeList.
    const qSPhysicObjectKind::EType kind = object->GetKind();
    if (kind >= qSPhysicObjectKind::GhostBox && kind <= qSPhysicObjectKind::GhostShapeList)
        world->DestroyGhost(object);
    else if (kind == qSPhysicObjectKind::StaticShapeList)
        world->DestroyStaticSharedShapeList(static_cast<qIStaticSharedShapeList*>(object));
    else
        world->DestroyStaticPrimitive(object);
}

void qCEntityCpntCollisionVolume::_UpdateGhostTransform()
{
    if (!m_pObject)
        return;
    qCMatrix4 matrix;
    qCVec3 scale;
    ComputePlacement(matrix, scale);
    m_pObject->SetTransform(matrix);
    m_pObject->SetScale(scale);
    // The bounds are refreshed last, once both transform and scale are set; inactive and kinematic
    // objects skip this.
    if (m_pObject->IsActive() && !m_bKinematic)
        m_pObject->RefreshAabb();
}

void qCEntityCpntCollisionVolume::_Rebuild()
{
    // The radius enters the shape in _CreateGhost, so a change of size takes a new object. It is
    // placed before it is activated and so joins the world where it belongs.
    _DestroyGhost();
    _CreateGhost();
    _UpdateGhostTransform();
    if (m_pObject && !m_pObject->IsActive())
        m_pObject->SetActive(true);
}

void qCEntityCpntCollisionVolume::_OnEnabled(bool enabled)
{
    // Disabling keeps the object and only deactivates it; the comparison avoids doing either
    // twice.
    if (m_pObject && m_pObject->IsActive() != enabled)
        m_pObject->SetActive(enabled);
}

void qCEntityCpntCollisionVolume::Listen(bool on)
{
    using E = qCEntity;
    // The delegates are built the same way for both directions, since removal has to find an equal
    // one. Scale shares _OnMoved with position. Each Listen(true) needs its Listen(false), and
    // m_pEntity must not be null, which both callers check.
    const auto moved = E::Vec3Listener::FromMember<&qCEntityCpntCollisionVolume::_OnMoved>(this);
    const auto rotated = E::RotationListener::FromMember<&qCEntityCpntCollisionVolume::_OnRotated>(this);
    const auto enabled = E::BoolListener::FromMember<&qCEntityCpntCollisionVolume::_OnEnabled>(this);
    if (on)
    {
        m_pEntity->m_vPositionListeners.Append(moved);
        m_pEntity->m_vRotationListeners.Append(rotated);
        m_pEntity->m_vScaleListeners.Append(moved);
        m_pEntity->m_vEnabledListeners.Append(enabled);
        return;
    }
    RemoveFirstDelegate(m_pEntity->m_vPositionListeners, moved);
    RemoveFirstDelegate(m_pEntity->m_vRotationListeners, rotated);
    RemoveFirstDelegate(m_pEntity->m_vScaleListeners, moved);
    RemoveFirstDelegate(m_pEntity->m_vEnabledListeners, enabled);
}

void qCEntityCpntCollisionVolume::OnActivate()
{
    if (!m_pEntity)
        return;
    _CreateGhost();
    _UpdateGhostTransform();
    if (m_pObject && !m_pObject->IsActive())
        m_pObject->SetActive(true);
    Listen(true);
    m_oRadius.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntCollisionVolume::_OnSizeChanged>(this));
    const qCEntityCpntCollisionVolumeSettings* settings = GetVolumeSettings();
    // m_bStepJoined records that this component did the registering, so OnDeactivate does not
    // remove a registration made elsewhere.
    if (settings && settings->m_bFollowEveryStep && !IsPhaseRegistered(EntityPhase_Step))
    {
        RegisterStepUpdate(kStepPriority);
        m_bStepJoined = true;
    }
}

void qCEntityCpntCollisionVolume::OnDeactivate()
{
    if (m_bStepJoined)
    {
        if (IsPhaseRegistered(EntityPhase_Step))
            UnregisterStepUpdate(kStepPriority);
        m_bStepJoined = false;
    }
    // The size callback and the entity's listeners go before the object, or a late change could
    // reach the volume during its teardown.
    m_oRadius.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    if (m_pEntity)
        Listen(false);
    _DestroyGhost();
}

void qCEntityCpntCollisionVolume::GatherContacts()
{
    // Only an active ghost gathers contacts; a volume built without detection has none to give.
    if (!m_bDetection || !m_pObject || !m_pObject->IsActive())
        return;
    GetGhostContacts(m_pObject, m_vContacts);
}

void qCEntityCpntCollisionVolume::GetContactGroups(std::vector<qSCollisionContactGroup>& out) const
{
    out.clear();
    for (const qSGhostContact& contact : m_vContacts)
    {
        // Groups keep the order in which each object is first met: contacts with A, B, A give A
        // with two points, then B with one.
        auto group = std::find_if(out.begin(), out.end(),
                                  [&](const qSCollisionContactGroup& g) { return g.m_pOther == contact.m_pOther; });
        if (group == out.end())
        {
            out.emplace_back();
            // emplace_back can move the storage, so the iterator is taken afresh from the end.
            group = out.end() - 1;
            group->m_pOther = contact.m_pOther;
        }
        group->m_vPoints.push_back({contact.m_v3Point, contact.m_v3Normal});
    }
}

// A contact is kept when its group shares at least one bit with mask: mask 6 keeps groups 2 and 4
// and drops group 1. A mask of 0 gives an empty list.
void qCEntityCpntCollisionVolume::GetContactsInGroups(u64 mask, qCTVector<qSGhostContact>& out) const
{
    out.Clear();
    for (const qSGhostContact& contact : m_vContacts)
        if (contact.m_uGroup & mask)
            out.Append(contact);
}

qCMatrix4 qCEntityCpntCollisionVolume::GetVolumeMatrix() const
{
    qCMatrix4 m = qCMatrix4::Identity;
    if (m_oLocator.IsBound())
        m_oLocator.ComputeMatrix(m, true);
    return m;
}

// Changes the live object only: the settings keep their filter, and an object built later starts
// from that one again. An inactive object stays inactive.
void qCEntityCpntCollisionVolume::ApplyFilter(const qCPhysicFilter& filter)
{
    if (!m_pObject)
        return;
    const bool active = m_pObject->IsActive();
    // The broad phase reads the filter when the object joins the world.
    if (active)
        m_pObject->SetActive(false);
    m_pObject->SetFilter(filter);
    if (active)
        m_pObject->SetActive(true);
}

qCBox3 qCEntityCpntCollisionVolume::GetBounds() const
{
    if (!m_pObject || !m_pObject->GetCollisionObject())
        return qCBox3();
    btVector3 min, max;
    // The identity transform gives the bounds in the shape's own frame, not in the world's.
    m_pObject->GetCollisionObject()->getCollisionShape()->getAabb(btTransform::getIdentity(), min, max);
    return qCBox3(FromBt(min), FromBt(max));
}

void qCEntityCpntCollisionVolume::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* view)
{
    const qCEntityCpntCollisionVolumeSettings* settings = GetVolumeSettings();
    if (!renderer || !settings)
        return;
    const bool selected = view && view->IsRequested();
    // Four ways lead to drawing: an active component while the physics debug flag is on, either of
    // the two settings flags, or a request from the view. Only the last one adds the locator's
    // axes.
    if (!(IsActive() && qIDebugDrawFlags::IsOn(qIPhysicSceneContext::kTypeId)) && !settings->m_bDebugDraw &&
        !settings->m_bEditorDebugDraw && !selected)
        return;
    _DebugDrawVolume(renderer, qSImDrawParams::GetDefault());
    if (selected && m_oLocator.IsBound())
    {
        qCMatrix4 m;
        m_oLocator.ComputeMatrix(m, false);
        renderer->DrawAxes(m, 1.0f, 0.3f, qSImDrawParams::GetDefault());
    }
}

void qCEntityCpntCollisionVolume::_DebugDrawVolume(qCImRenderer* renderer, const qSImDrawParams& params) const
{
    auto* world = m_pObject ? static_cast<qCBulletWorld*>(m_pObject->GetWorld()) : nullptr;
    if (!renderer || !world || !m_pObject->GetCollisionObject())
        return;
    qSImDrawParams wire = params;
    wire.m_bWireframe = 1;
    // The colour follows the live object's filter group, so a filter set by ApplyFilter shows
    // here.
    wire.m_oColor = qSPhysicFlags::GetInstance().GetMaskColour(m_pObject->GetFilter().m_uGroup);
    world->DebugDrawObject(m_pObject->GetCollisionObject(), renderer, wire);
}
