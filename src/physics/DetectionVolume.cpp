/*
 * Two entity components share this code: one finds the rigid bodies touching a convex shape, the
 * other pushes those bodies sideways. Activation builds the Bullet shape from the settings; Detect
 * sweeps it through the scene's Bullet world, and the callback appends one record per reported hit
 * to the volume's result list. A computed flag limits this to one attempt until PostUpdate or a
 * new activation clears it, so several readers in a frame share one sweep. The force field picks
 * its volume in ResolveLinks, calls Detect in each step and then applies a force for each record.
 */
#include "physics/DetectionVolume.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "physics/BulletObjects.h"
#include "physics/BulletWorld.h"

#include <BulletCollision/CollisionShapes/btConeShape.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace
{
void FillDetectionSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Detection Volume"_qs);
    // The numbers come from the class constants, so changing them in the header is enough to
    // change the registered version.
    metaClass->SetVersion(qCEntityCpntDetectionVolumeSettings::kVersionMajor,
                          qCEntityCpntDetectionVolumeSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryPhysic());
}

void FillForceFieldSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Detection Volume Force Field"_qs);
    metaClass->SetVersion(1, 0);
    AddCategory(meta, MetaCategoryPhysic());
}

// The components file themselves under their settings' category.
void FillDetectionCpnt(qIMetaClass* meta)
{
    AddCategory(meta, MetaCategoryPhysic());
}

// Lists every rigid body the sweep reports, never narrowing the closest fraction; the 64-bit
// filters decide which objects are offered.
struct qCDetectionVolumeConvexSweepCb : public btCollisionWorld::ConvexResultCallback
{
    qCDetectionVolumeConvexSweepCb(qCEntityCpntDetectionVolume* volume, const qCPhysicFilter& filter)
        : m_pVolume(volume), m_oFilter(filter)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // The base class test on the proxy's own group and mask is replaced, not extended: the
        // 64-bit words fetched here decide alone.
        u64 group, mask;
        qCBulletWorld::GetFilterOf(proxy, group, mask);
        return qCPhysicFilter::Collides(m_oFilter.m_uGroup, m_oFilter.m_uMask, group, mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& hit, bool normalInWorldSpace) override
    {
        const btCollisionObject* object = hit.m_hitCollisionObject;
        // Ghosts and other objects that are not rigid bodies drop out here, which lets readers
        // rely on m_pObject being one. Static bodies are rigid bodies to Bullet too, so they are
        // listed.
        if (btRigidBody::upcast(object))
        {
            // Bullet may hand over the normal in the object's own space; the object's rotation
            // then brings it to world space. The hit point needs no such step, since Bullet gives
            // it in world space despite its name.
            const btVector3 normal =
                normalInWorldSpace ? hit.m_hitNormalLocal : object->getWorldTransform().getBasis() * hit.m_hitNormalLocal;
            // Nothing looks for duplicates, so a body reported twice gets two records and the
            // force field pushes it twice.
            m_pVolume->_AddResult({object, FromBt(hit.m_hitPointLocal), FromBt(normal)});
        }
        return hit.m_hitFraction;
    }

    qCEntityCpntDetectionVolume* m_pVolume;
    qCPhysicFilter m_oFilter;
};
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntDetectionVolumeSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillDetectionSettings)
Q_META_CLASS_REGISTER(qCEntityCpntDetectionVolume, qIEntityCpnt, MetaClassOption_None, &FillDetectionCpnt)
Q_META_CLASS_REGISTER(qCEntityCpntDetectionVolumeForceFieldSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillForceFieldSettings)
Q_META_CLASS_REGISTER(qCEntityCpntDetectionVolumeForceField, qIEntityCpnt, MetaClassOption_None, &FillDetectionCpnt)

qCEntityCpntDetectionVolumeSettings::qCEntityCpntDetectionVolumeSettings()
{
    m_oLocator.SetOwner(this);
}

const qIMetaClass* qCEntityCpntDetectionVolumeSettings::GetCpntMetaClass() const
{
    return qCEntityCpntDetectionVolume::s_pMetaClass;
}

bool qCEntityCpntDetectionVolumeSettings::Serialize(qISerializer& s)
{
    // The order is the stored order: base, locator, shape, filter. The first part that fails ends
    // the chain and leaves the later ones untouched.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oLocator, "") && m_oShape.Serialize(s) &&
           m_oFilter.Serialize(s);
}

void qCEntityCpntDetectionVolumeSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oLocator.AcquireValueResources();
}

void qCEntityCpntDetectionVolumeSettings::UnloadResources()
{
    // Released in the reverse of the loading order, with the base class last.
    m_oLocator.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

qCEntityCpntDetectionVolume::qCEntityCpntDetectionVolume() = default;
// Only the base is copied. The locator starts unbound and the flag and sweep counter at their
// defaults, so a copy needs its own ResolveLinks and OnActivate before it can detect anything.
qCEntityCpntDetectionVolume::qCEntityCpntDetectionVolume(const qCEntityCpntDetectionVolume& other) : qIEntityCpnt(other) {}
// Defined here because the unique_ptr needs the complete btConvexShape to delete it, and the
// header only declares that class.
qCEntityCpntDetectionVolume::~qCEntityCpntDetectionVolume() = default;

void qCEntityCpntDetectionVolume::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = static_cast<const qCEntityCpntDetectionVolumeSettings*>(m_pSettings))
        m_oLocator.Bind(m_pEntity, settings->m_oLocator);
}

void qCEntityCpntDetectionVolume::UnresolveLinks()
{
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntDetectionVolume::PostUpdate(const qSTime&)
{
    // Only the flag is dropped: the old records stay readable until the next Detect replaces them
    // or the volume is deactivated.
    m_bComputed = false;
}

namespace
{
bool IsPhysicDrawAsked(const qIEntityCpntSettings* settings)
{
    // Either the global switch or the component's own flag is enough; null settings leave just the
    // switch.
    return qIDebugDrawFlags::IsOn(qIPhysicSceneContext::kTypeId) || (settings && settings->m_bDebugDraw);
}
} // namespace

void qCEntityCpntDetectionVolume::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const auto* settings = static_cast<const qCEntityCpntDetectionVolumeSettings*>(m_pSettings);
    if (!renderer || !settings || !IsActive() || !IsPhysicDrawAsked(settings))
        return;
    qSImDrawParams params = qSImDrawParams::GetDefault();
    params.m_bWireframe = 1;
    settings->m_oShape.Draw(*renderer, GetMatrix(), params);
}

void qCEntityCpntDetectionVolume::OnActivate()
{
    const auto* settings = static_cast<const qCEntityCpntDetectionVolumeSettings*>(m_pSettings);
    if (settings)
    {
        // Comes before the shapes below are made, because Bullet allocates them through its own
        // allocator hooks.
        qEnsureBulletAllocator();
        const qCExtentUnion& e = settings->m_oShape;
        // The cone settings hold half the height and half the opening angle, while Bullet wants
        // the base radius and the full height. A half height of 1 and a half angle of 45 degrees
        // give height 2 and radius 2 * 1 * tan(45) = 2. Every kind other than sphere and cone
        // becomes a box.
        if (e.m_uKind == qEExtentKind_Sphere)
            m_pShape = std::make_unique<btSphereShape>(e.m_fSphereRadius);
        else if (e.m_uKind == qEExtentKind_Cone)
            m_pShape = std::make_unique<btConeShape>(2.0f * e.m_fConeHalfHeight * std::tan(e.m_fConeHalfAngle),
                                                     2.0f * e.m_fConeHalfHeight);
        else
            m_pShape = std::make_unique<btBoxShape>(ToBt(e.m_v3BoxHalfSize));
    }
    // Lets a volume activated again in the same frame sweep with its new shape.
    m_bComputed = false;
    if (!IsPhaseRegistered(EntityPhase_PostUpdate))
        RegisterPostUpdate(kPostPriority);
}

void qCEntityCpntDetectionVolume::OnDeactivate()
{
    // Without a shape Detect returns before sweeping, and clearing the records keeps readers from
    // seeing bodies found while the volume was active.
    m_pShape.reset();
    m_vResults.clear();
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostPriority);
}

qCMatrix4 qCEntityCpntDetectionVolume::GetMatrix() const
{
    qCMatrix4 m = qCMatrix4::Identity;
    // An unbound locator falls back to the entity's position alone, without its rotation; with no
    // entity either, the result is the identity.
    if (m_oLocator.IsBound())
        m_oLocator.ComputeMatrix(m, true);
    else if (m_pEntity)
        m.SetTranslation(m_pEntity->GetPosition());
    return m;
}

void qCEntityCpntDetectionVolume::Detect()
{
    if (m_bComputed)
        return;
    // Set before the checks below, so an attempt that finds no shape, settings or world also
    // counts for this frame and leaves an empty list.
    m_bComputed = true;
    m_vResults.clear();
    m_vResults.shrink_to_fit();
    const auto* settings = static_cast<const qCEntityCpntDetectionVolumeSettings*>(m_pSettings);
    // The cast gives null for a physics world of another kind, which then counts as having no
    // world.
    auto* world = m_pEntity ? dynamic_cast<qCBulletWorld*>(FindPhysicWorld(m_pEntity->GetScene())) : nullptr;
    if (!m_pShape || !settings || !world)
        return;
    qCMatrix4 m = GetMatrix();
    if (settings->m_oShape.m_uKind == qEExtentKind_Cone)
    {
        qCMatrix4 turn;
        turn.SetRotationFromQuaternion(qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f)); // half a turn about y
        qCMatrix4 turned;
        turned.SetProduct(m, turn);
        m = turned;
    }
    // Both ends copy the same placement before either is moved, so the shape travels without
    // turning. The path is 0.2 long along world y and centred on the volume: placed at y 2, it
    // runs from 1.9 to 2.1.
    btTransform from = ToBtTransform(m), to = from;
    from.getOrigin() += btVector3(0.0f, -0.1f, 0.0f);
    to.getOrigin() += btVector3(0.0f, 0.1f, 0.0f);
    qCDetectionVolumeConvexSweepCb callback(this, settings->m_oFilter);
    // Counts sweeps really made; calls answered by the flag or stopped by the checks above do not
    // add to it.
    ++m_uSweeps;
    world->GetDynamicsWorld()->convexSweepTest(m_pShape.get(), from, to, callback, 0.0f);
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntDetectionVolumeForceFieldSettings::qCEntityCpntDetectionVolumeForceFieldSettings()
{
    m_oDetectionVolume.m_pRequiredClass = qCEntityCpntDetectionVolume::s_pMetaClass;
}

const qIMetaClass* qCEntityCpntDetectionVolumeForceFieldSettings::GetCpntMetaClass() const
{
    return qCEntityCpntDetectionVolumeForceField::s_pMetaClass;
}

bool qCEntityCpntDetectionVolumeForceFieldSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oDetectionVolume, "") &&
           s.SerializeFloat(m_v3CentreOffset.m_fX, "") && s.SerializeFloat(m_v3CentreOffset.m_fY, "") &&
           s.SerializeFloat(m_v3CentreOffset.m_fZ, "") && s.SerializeFloat(m_fRadius, "") &&
           s.SerializeFloat(m_fStrength, "");
}

void qCEntityCpntDetectionVolumeForceField::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // The picker is asked for this exact class, which is what makes the static cast valid. Finding
    // none leaves null, and OnActivate reacts to that.
    if (const auto* settings = static_cast<const qCEntityCpntDetectionVolumeForceFieldSettings*>(m_pSettings))
        m_pVolume = static_cast<qCEntityCpntDetectionVolume*>(
            settings->m_oDetectionVolume.PickOfType(m_pEntity, qCEntityCpntDetectionVolume::s_pMetaClass));
}

void qCEntityCpntDetectionVolumeForceField::UnresolveLinks()
{
    m_pVolume = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntDetectionVolumeForceField::OnActivate()
{
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
    // A field without a volume has nothing to push and switches itself off.
    if (!m_pVolume)
        Deactivate();
}

void qCEntityCpntDetectionVolumeForceField::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const auto* settings = static_cast<const qCEntityCpntDetectionVolumeForceFieldSettings*>(m_pSettings);
    if (!renderer || !settings || !IsPhysicDrawAsked(settings))
        return;
    qSImDrawParams params = qSImDrawParams::GetDefault();
    renderer->DrawCircleAxes(GetCentre(), settings->m_fRadius, qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f),
                             params);
}

void qCEntityCpntDetectionVolumeForceField::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
}

qCVec3 qCEntityCpntDetectionVolumeForceField::GetCentre() const
{
    const auto* settings = static_cast<const qCEntityCpntDetectionVolumeForceFieldSettings*>(m_pSettings);
    if (!m_pVolume || !settings)
        return qCVec3(0.0f, 0.0f, 0.0f);
    const qCMatrix4 m = m_pVolume->GetMatrix();
    const qCVec3& o = settings->m_v3CentreOffset;
    // The offset is measured along the volume's own axes, the matrix rows. With offset (0, 0, 2)
    // and row 2 equal to (1, 0, 0), the centre lies 2 along world x from the volume.
    return m.GetTranslation() + m.GetRow(0) * o.m_fX + m.GetRow(1) * o.m_fY + m.GetRow(2) * o.m_fZ;
}

qCVec3 qCEntityCpntDetectionVolumeForceField::ComputeForce(const qCVec3& centre, const qCVec3& point) const
{
    const auto* settings = static_cast<const qCEntityCpntDetectionVolumeForceFieldSettings*>(m_pSettings);
    const f32 dx = point.m_fX - centre.m_fX;
    const f32 dz = point.m_fZ - centre.m_fZ;
    const f32 d = std::sqrt(dx * dx + dz * dz);
    // Written as a negation so that a NaN distance is refused too. A point exactly above, below or
    // at the centre has no horizontal direction and gets no force.
    if (!settings || !(d > 0.0f))
        return qCVec3(0.0f, 0.0f, 0.0f);
    // With radius 10, strength 2 and a point 3 along x and 4 along z from the centre, d is 5 and p
    // is 5; the direction (0.6, 0, 0.8) gives the force (6, 0, 8). From the radius outwards p is
    // 0, and a negative strength pulls inwards.
    const f32 p = std::max(0.0f, settings->m_fRadius - d);
    return qCVec3(dx / d * p, 0.0f, dz / d * p) * settings->m_fStrength;
}

void qCEntityCpntDetectionVolumeForceField::StepUpdate(const qSTime&)
{
    if (!m_pVolume)
        return;
    // Must come before GetResults, which does not sweep by itself.
    m_pVolume->Detect();
    const qCVec3 centre = GetCentre();
    for (const qCEntityCpntDetectionVolume::qSResult& result : m_pVolume->GetResults())
    {
        btRigidBody* body = btRigidBody::upcast(const_cast<btCollisionObject*>(result.m_pObject));
        if (!body)
            continue;
        // Bullet does not integrate forces on a sleeping body, so it is woken first. The force
        // acts through the centre of mass and adds no spin, although its size depends on the
        // touched point.
        body->activate();
        // The library multiplies by the body's linear factor.
        body->applyCentralForce(ToBt(ComputeForce(centre, result.m_v3Point)));
    }
}

qCEntityCpntDetectionVolume* PickDetectionVolume(const qCEntityCpntPicker& picker, const qCEntity* entity)
{
    // A null pick passes through the cast as null.
    return static_cast<qCEntityCpntDetectionVolume*>(
        picker.PickOfType(entity, qCEntityCpntDetectionVolume::GetStaticMetaClass()));
}
