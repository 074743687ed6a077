/*
 * Runs a physics world on top of a Bullet discrete dynamics world: it makes objects, lets them
 * join and leave, filters their pairs, steps time and draws. The Create methods hand a new object
 * to Adopt, which attaches it and records it in m_vpObjects; DestroyObject undoes both. Joining
 * the library world is a separate matter, done by SetActive. Objects join with all bits of the int
 * masks set, which leaves the decision on a pair to the 64-bit filter. The allocator hook must
 * come before the library's first allocation, and the objects must go before the library world.
 */
#include "physics/BulletWorld.h"

#include "kernel/memory/MemoryManager.h"
#include "kernel/system/Log.h"
#include "maths/ExtentUnion.h"
#include "physics/BulletGhosts.h"
#include "physics/BulletObjects.h"
#include "physics/BulletShapeList.h"
#include "physics/BulletSettings.h"
#include "physics/PhysicCharacter.h"
#include "physics/PhysicTerrain.h"
#include "physics/SoftRope.h"
#include "meta/MetaClass.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Conversions, heap

btTransform ToBtTransform(const qCMatrix4& m)
{
    // Engine matrices hold the axes in rows and Bullet's in columns, so the basis is transposed:
    // row 0 = (0, 1, 0) becomes column 0. The engine matrix's fourth column is dropped.
    const btMatrix3x3 basis(m.m_af[0][0], m.m_af[1][0], m.m_af[2][0], m.m_af[0][1], m.m_af[1][1], m.m_af[2][1],
                            m.m_af[0][2], m.m_af[1][2], m.m_af[2][2]);
    return btTransform(basis, btVector3(m.m_af[3][0], m.m_af[3][1], m.m_af[3][2]));
}

void FromBtTransform(const btTransform& t, qCMatrix4& out)
{
    const btMatrix3x3& b = t.getBasis();
    // The transpose back: column axis of the Bullet basis becomes row axis. The fourth column is
    // written as 0, 0, 0, 1, whatever it held before the trip through ToBtTransform.
    for (u32 axis = 0; axis < 3; ++axis)
    {
        for (u32 c = 0; c < 3; ++c)
            out.m_af[axis][c] = b[c][axis];
        out.m_af[axis][3] = 0.0f;
    }
    const btVector3& o = t.getOrigin();
    out.m_af[3][0] = o.x();
    out.m_af[3][1] = o.y();
    out.m_af[3][2] = o.z();
    out.m_af[3][3] = 1.0f;
}

namespace
{
void* BulletAllocAligned(size_t size, int alignment)
{
    // A request for 0 bytes takes 1, and an alignment under 16 is raised to 16, which Bullet's
    // vector types need for SIMD access.
    void* block = GetMemoryManager()->Alloc(size ? size : 1, u64(alignment < 16 ? 16 : alignment));
    if (!block)
        qFatalOutOfMemory(size, u64(alignment));
    return block;
}
void* BulletAlloc(size_t size)
{
    return BulletAllocAligned(size, 16);
}
void BulletFree(void* block)
{
    if (block)
        GetMemoryManager()->Free(block);
}
} // namespace

void qEnsureBulletAllocator()
{
    // The initializer of the static runs once, even when several threads call. It has to run
    // before the library allocates, or a block from the former allocator would later be handed to
    // BulletFree.
    static const bool s_bSet = [] {
        btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
        btAlignedAllocSetCustomAligned(&BulletAllocAligned, &BulletFree);
        return true;
    }();
    (void)s_bSet;
}

void* qSBulletHeapObject::operator new(std::size_t size)
{
    // Goes on to the aligned overload below, so both forms set the hook and keep the same minimum
    // alignment.
    return operator new(size, std::align_val_t(16));
}

void* qSBulletHeapObject::operator new(std::size_t size, std::align_val_t alignment)
{
    // The members about to be built may allocate through the library.
    qEnsureBulletAllocator();
    const u64 align = u64(alignment) < 16 ? 16 : u64(alignment);
    void* block = GetMemoryManager()->Alloc(size, align);
    if (!block)
        qFatalOutOfMemory(size, align);
    return block;
}

void qSBulletHeapObject::operator delete(void* block)
{
    GetMemoryManager()->Free(block);
}

void qSBulletHeapObject::operator delete(void* block, std::align_val_t)
{
    GetMemoryManager()->Free(block);
}

bool CheckPhysicScale(const qIRigidObject& object, const qCVec3& scale)
{
    const f32 factors[3] = {scale.m_fX, scale.m_fY, scale.m_fZ};
    // Negative factors pass; NaN and the infinities fail isfinite. (2, 0, 1) is refused at its
    // second factor, and the log then names the scale the object keeps.
    for (f32 f : factors)
        if (f == 0.0f || !std::isfinite(f))
        {
            const qCVec3& kept = object.GetScale();
            qLogError("%s: scale (%g, %g, %g) refused (each factor must be finite and non-zero); (%g, %g, %g) kept",
                      object.GetMetaClass()->GetName().CStr(), double(scale.m_fX), double(scale.m_fY),
                      double(scale.m_fZ), double(kept.m_fX), double(kept.m_fY), double(kept.m_fZ));
            return false;
        }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Joining and leaving the library world

namespace
{
// Everything passes the library's own int test; the 64-bit rule runs in the filters below.
constexpr int kAllGroups = -1;

// The cast is unchecked, so the object's world has to be a qCBulletWorld. Null means the object
// has none.
btDiscreteDynamicsWorld* LibraryWorld(qIPhysicObject* object)
{
    auto* world = static_cast<qCBulletWorld*>(object->GetWorld());
    return world ? world->GetDynamicsWorld() : nullptr;
}
} // namespace

template <class I, class S, class A, qSPhysicObjectKind::EType K, class O>
void qCTBulletCollisionObjectOwner<I, S, A, K, O>::SetActive(bool active)
{
    if (active == this->IsActive())
        return;
    // The base records the flag even when there is no world to join. The test above keeps an
    // object from being added to the library world twice.
    qIPhysicObject::SetActive(active);
    if (btDiscreteDynamicsWorld* world = LibraryWorld(this))
    {
        if (active)
            world->addCollisionObject(m_pObject, kAllGroups, kAllGroups);
        else
            world->removeCollisionObject(m_pObject);
    }
}

template <class I, class S, class A, qSPhysicObjectKind::EType K, class O>
void qCTBulletCollisionObjectOwner<I, S, A, K, O>::RefreshAabb()
{
    // An object outside the library world has no broad-phase proxy for updateSingleAabb to move,
    // so both the world and the active flag are tested.
    if (btDiscreteDynamicsWorld* world = LibraryWorld(this); world && this->IsActive())
        world->updateSingleAabb(m_pObject);
}

template <class I, class S, class A, qSPhysicObjectKind::EType K>
void qCTBulletRigidBodyOwner<I, S, A, K>::SetActive(bool active)
{
    if (active == this->IsActive())
        return;
    qIPhysicObject::SetActive(active);
    if (btDiscreteDynamicsWorld* world = LibraryWorld(this))
    {
        // A body goes through addRigidBody, not addCollisionObject: this also gives it the world's
        // gravity and lists it among the bodies to simulate. removeRigidBody takes it off that
        // list again.
        if (active)
            world->addRigidBody(&m_oBody, kAllGroups, kAllGroups);
        else
            world->removeRigidBody(&m_oBody);
    }
}


// Owner members such as SetActive are defined in this source file, so each combination used
// elsewhere is instantiated here. A new object type built on these templates needs its own line,
// or it fails to link.
template class qCTBulletCollisionObjectOwner<qIStaticBox, btBoxShape, btVector3, qSPhysicObjectKind::StaticBox>;
template class qCTBulletCollisionObjectOwner<qIStaticSphere, btSphereShape, f32, qSPhysicObjectKind::StaticSphere>;
template class qCTBulletCollisionObjectOwner<qIStaticCylinder, qBtCylinderShape, qCTPair<f32, f32>,
                                             qSPhysicObjectKind::StaticCylinder>;
template class qCTBulletCollisionObjectOwner<qIStaticCapsule, qBtCapsuleShape, qCTPair<f32, f32>,
                                             qSPhysicObjectKind::StaticCapsule>;
template class qCTBulletCollisionObjectOwner<qIStaticTriangleMesh, qCBulletTriangleMeshShape, qSTriangleMesh,
                                             qSPhysicObjectKind::StaticTriangleMesh>;
template class qCTBulletCollisionObjectOwner<qIStaticConvex, qBtConvexHullShape, qSTriangleMesh, qSPhysicObjectKind::Other>;
template class qCTBulletRigidBodyOwner<qIDynamicConvex, qBtConvexHullShape, qSTriangleMesh, qSPhysicObjectKind::Other>;
template class qCTBulletCollisionObjectOwner<qIStaticShapeList, btCompoundShape, bool, qSPhysicObjectKind::StaticShapeList>;
template class qCTBulletCollisionObjectOwner<qIGhostBox, btBoxShape, btVector3, qSPhysicObjectKind::GhostBox,
                                             btPairCachingGhostObject>;
template class qCTBulletCollisionObjectOwner<qIGhostSphere, btSphereShape, f32, qSPhysicObjectKind::GhostSphere,
                                             btPairCachingGhostObject>;
template class qCTBulletCollisionObjectOwner<qIGhostCylinder, qBtCylinderShape, qCTPair<f32, f32>,
                                             qSPhysicObjectKind::GhostCylinder, btPairCachingGhostObject>;
template class qCTBulletCollisionObjectOwner<qIGhostCapsule, qBtCapsuleShape, qCTPair<f32, f32>,
                                             qSPhysicObjectKind::GhostCapsule, btPairCachingGhostObject>;
template class qCTBulletRigidBodyOwner<qIDynamicBox, btBoxShape, btVector3, qSPhysicObjectKind::DynamicBox>;
template class qCTBulletRigidBodyOwner<qIDynamicSphere, btSphereShape, f32, qSPhysicObjectKind::DynamicSphere>;
template class qCTBulletRigidBodyOwner<qIDynamicCapsule, qBtCapsuleShape, qCTPair<f32, f32>,
                                       qSPhysicObjectKind::DynamicCapsule>;
template class qCTBulletRigidBodyOwner<qIDynamicCylinder, qBtCylinderShape, qCTPair<f32, f32>,
                                       qSPhysicObjectKind::DynamicCylinder>;

// ---------------------------------------------------------------------------------------------
// 64-bit filtering

void qCBulletWorld::GetFilterOf(const btCollisionObject* object, u64& group, u64& mask)
{
    // Three cases in order: an engine object answers with its world filter, a body that carries
    // its own filter answers with that, and anything else gets all 64 bits in both group and mask.
    // The engine object wins if both lookups would succeed.
    if (const qIPhysicObject* physic = GetPhysicObject(object))
    {
        group = physic->GetWorldFilter().m_uGroup;
        mask = physic->GetWorldFilter().m_uMask;
        return;
    }
    if (const qCPhysicFilter* filter = qCBulletFilteredBody::FindFilter(object))
    {
        group = filter->m_uGroup;
        mask = filter->m_uMask;
        return;
    }
    group = mask = ~u64(0);
}

void qCBulletWorld::GetFilterOf(const btBroadphaseProxy* proxy, u64& group, u64& mask)
{
    GetFilterOf(static_cast<const btCollisionObject*>(proxy->m_clientObject), group, mask);
}

// Once set on the pair cache, this replaces the library's int test for broad-phase pairs. A
// refused pair is not stored, so it does not get to the narrow phase. Ray and sweep queries do not
// come through here; they ask their result callback.
struct qSBulletPairFilter : public btOverlapFilterCallback
{
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override
    {
        u64 groupA, maskA, groupB, maskB;
        qCBulletWorld::GetFilterOf(a, groupA, maskA);
        qCBulletWorld::GetFilterOf(b, groupB, maskB);
        return qCPhysicFilter::Collides(groupA, maskA, groupB, maskB);
    }
};

// ---------------------------------------------------------------------------------------------
// World

qCBulletWorld::qCBulletWorld()
{
    qEnsureBulletAllocator();
    // The order follows the dependencies: the dispatcher takes the configuration, and the library
    // world takes the dispatcher, broad phase, solver and configuration.
    m_pConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
    m_pDispatcher = std::make_unique<btCollisionDispatcher>(m_pConfiguration.get());
    m_pGhostPairCallback = std::make_unique<btGhostPairCallback>();
    m_pBroadphase = std::make_unique<btDbvtBroadphase>();
    m_pSolver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_pWorld = std::make_unique<btDiscreteDynamicsWorld>(m_pDispatcher.get(), m_pBroadphase.get(), m_pSolver.get(),
                                                         m_pConfiguration.get());
    m_pPairFilter = std::make_unique<qSBulletPairFilter>();
    // Without a settings section the members keep their defaults. The fixed step goes through its
    // setter, so that a zero, negative or non-finite setting is refused and the default stays. The
    // force flag is only stored here and reaches the library world further down.
    if (const auto* section = qGlApplicationSettings.FindSection<qCBulletApplicationSettingsSection>())
    {
        m_bForceUpdateAllAabbs = section->m_bForceUpdateAllAabbs;
        m_oShapeCache.SetEnabled(section->m_bShapeCacheEnabled);
        for (u32 type = 0; type < qCBulletShapeCache::kShapeTypeCount; ++type)
            m_oShapeCache.SetTypeShareable(type, section->m_abShareByShapeType[type]);
        m_oShapeCache.SetShareScaledTriangleMeshes(section->m_bShareScaledTriangleMeshes);
        m_bStretchTimeStep = section->m_bStretchTimeStep;
        SetMaxSubSteps(section->m_iMaxSubSteps);
        SetFixedTimeStep(section->m_fFixedTimeStep);
    }
    // Without this callback a btPairCachingGhostObject is not told of its overlapping pairs and
    // finds nothing.
    m_pBroadphase->getOverlappingPairCache()->setInternalGhostPairCallback(m_pGhostPairCallback.get());
    m_pBroadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_pPairFilter.get());
    m_pWorld->setForceUpdateAllAabbs(m_bForceUpdateAllAabbs);
    m_pWorld->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // The library calls this after each sub-step, so m_uSimulationSteps counts sub-steps and not
    // calls of Step: a Step split in three adds 3. The pointer to this world is stored as user
    // info, so the world must stay at its address.
    m_pWorld->setInternalTickCallback(
        [](btDynamicsWorld* world, btScalar step) {
            auto* self = static_cast<qCBulletWorld*>(world->getWorldUserInfo());
            ++self->m_uSimulationSteps;
            self->m_fLastSubStep = step;
        },
        this);
}

qCBulletWorld::~qCBulletWorld()
{
    // This has to come while m_pWorld is alive, because an active object is taken out of it before
    // it is deleted.
    DestroyRemainingObjects();
    // The owners destroyed their objects first; the library world goes before what it was built on.
    m_pWorld.reset();
    m_pSolver.reset();
    // The broad phase goes before the ghost callback that its pair cache points to, and the
    // dispatcher before the configuration it was made from.
    m_pBroadphase.reset();
    m_pGhostPairCallback.reset();
    m_pDispatcher.reset();
    m_pConfiguration.reset();
}

bool qCBulletWorld::SetFixedTimeStep(f32 step)
{
    // The comparison is negated so that NaN, which compares false with everything, is refused as
    // well.
    if (!(step > 0.0f) || !std::isfinite(step))
    {
        qLogError("qCBulletWorld: fixed time step %g refused (must be positive); %g kept", double(step),
                  double(m_fFixedTimeStep));
        return false;
    }
    m_fFixedTimeStep = step;
    return true;
}

void qCBulletWorld::SetForceUpdateAllAabbs(bool force)
{
    m_bForceUpdateAllAabbs = force;
    m_pWorld->setForceUpdateAllAabbs(force);
}

void qCBulletWorld::Step(const f32* elapsed)
{
    // The base's enabled flag: cinematics clear it through the interface to freeze physics.
    if (!IsEnabled() || !elapsed)
        return;
    const f32 dt = *elapsed;
    // The library drops the time that does not fit in m_iMaxSubSteps fixed steps. Stretching
    // lengthens the steps instead: with 4 sub-steps of 0.02, a dt of 0.1 exceeds 0.08 and the
    // sub-step becomes 0.025. A dt that fits leaves the fixed step alone. With m_iMaxSubSteps at 0
    // the library takes dt as one variable step, and the test for it also prevents a division by
    // zero.
    if (m_bStretchTimeStep && m_iMaxSubSteps > 0 && dt > f32(m_iMaxSubSteps) * m_fFixedTimeStep)
        m_pWorld->stepSimulation(dt, m_iMaxSubSteps, dt / f32(m_iMaxSubSteps));
    else
        m_pWorld->stepSimulation(dt, m_iMaxSubSteps, m_fFixedTimeStep);
}

void qCBulletWorld::DebugDraw(qCImRenderer* renderer, const qSImDrawParams& params)
{
    if (!m_bDebugDraw || !renderer)
        return;
    // The flags are copied at each draw, so a change to them shows from the next call on.
    m_oDebugDrawer.m_bHideNormals = m_bHideNormals;
    m_oDebugDrawer.m_bHideFrames = m_bHideFrames;
    m_oDebugDrawer.m_bDrawBoxes = m_bDrawBoxes;
    m_oDebugDrawer.Begin(renderer, params);
    // The drawer is attached for this call only, since the library world also consults its drawer
    // while stepping.
    m_pWorld->setDebugDrawer(&m_oDebugDrawer);
    m_pWorld->debugDrawWorld();
    m_pWorld->setDebugDrawer(nullptr);
    m_oDebugDrawer.End();
}

void qCBulletWorld::DebugDrawObject(const btCollisionObject* object, qCImRenderer* renderer,
                                    const qSImDrawParams& params)
{
    // m_bDebugDraw is not asked here, and the object need not be in the library world: only its
    // transform and shape are read.
    if (!object || !renderer)
        return;
    m_oDebugDrawer.m_bHideNormals = m_bHideNormals;
    m_oDebugDrawer.m_bHideFrames = m_bHideFrames;
    m_oDebugDrawer.m_bDrawBoxes = m_bDrawBoxes;
    m_oDebugDrawer.Begin(renderer, params);
    m_pWorld->setDebugDrawer(&m_oDebugDrawer);
    const qCColor& c = params.m_oColor;
    m_pWorld->debugDrawObject(object->getWorldTransform(), object->getCollisionShape(), btVector3(c.m_fR, c.m_fG, c.m_fB));
    m_pWorld->setDebugDrawer(nullptr);
    m_oDebugDrawer.End();
}

void qCBulletWorld::SetGravity(const qCVec3& gravity)
{
    // The library hands the new gravity at once to the awake bodies it holds; a sleeping body
    // keeps the gravity it had.
    m_pWorld->setGravity(ToBt(gravity));
}

qCVec3 qCBulletWorld::GetGravity() const
{
    return FromBt(m_pWorld->getGravity());
}

template <class T>
T* qCBulletWorld::Adopt(T* object, const qCPhysicFilter& filter)
{
    // From here on the world owns the object: DestroyObject deletes it, at the latest when the
    // world goes. Adopt itself does not call SetActive, so joining the library world is left to a
    // later call.
    AttachObject(object, this, filter);
    m_vpObjects.Append(object);
    return object;
}

void qCBulletWorld::DestroyRemainingObjects()
{
    while (!m_vpObjects.IsEmpty())
    {
        // DestroyObject shortens the list by one each time, which is what ends the loop. The text
        // for the log is gathered first, as the object is gone afterwards.
        qIPhysicObject* object = m_vpObjects[m_vpObjects.GetCount() - 1];
        // Code that stores user data 1 on an object must put a qIMetaClass there, or null, because
        // this cast is unchecked.
        const auto* ownerClass = static_cast<const qIMetaClass*>(object->GetUserData1());
        const char* kind = qSPhysicObjectKind::GetDisplayName(object->GetKind());
        const qCTString<qChar>& owner = object->GetOwnerName();
        qCTString<qChar> named = ownerClass ? ownerClass->GetName() : qCTString<qChar>("no owner"_qs);
        if (!owner.IsEmpty())
        {
            named.Append(" \""_qs);
            named.Append(owner);
            named.Append("\""_qs);
        }
        qLogWarn("qCBulletWorld: a physics object (%s) of %s was still alive when its world went; destroyed",
                 kind ? kind : "other", named.CStr());
        DestroyObject(object);
    }
}

void qCBulletWorld::DestroyObject(qIPhysicObject* object)
{
    if (!object)
        return;
    // The last entry fills the gap, so order is not kept: destroying A in A, B, C leaves C, B. An
    // object that is not in the list is still deactivated, detached and deleted below.
    for (u32 i = 0; i < m_vpObjects.GetCount(); ++i)
    {
        if (m_vpObjects[i] == object)
        {
            m_vpObjects[i] = m_vpObjects[m_vpObjects.GetCount() - 1];
            m_vpObjects.Resize(m_vpObjects.GetCount() - 1);
            break;
        }
    }
    // Deactivation comes before detaching, as SetActive finds the library world through the
    // object's world. The other way round, the library would keep a pointer to a deleted object.
    if (object->IsActive())
        object->SetActive(false);
    DetachObject(object);
    delete object;
}

qIStaticBox* qCBulletWorld::CreateStaticBox(const qCPhysicFilter& filter, const qCVec3& halfExtents,
                                            const qSPhysicPlacement& placement)
{
    return Adopt(new qCBulletStaticBox(ToBt(halfExtents), placement), filter);
}

qIStaticSphere* qCBulletWorld::CreateStaticSphere(const qCPhysicFilter& filter, f32 radius,
                                                  const qSPhysicPlacement& placement)
{
    return Adopt(new qCBulletStaticSphere(radius, placement), filter);
}

qIStaticCylinder* qCBulletWorld::CreateStaticCylinder(const qCPhysicFilter& filter, f32 radius, f32 halfHeight,
                                                      const qSPhysicPlacement& placement)
{
    // Radius first, then half height: both are f32, so a swap would still compile.
    return Adopt(new qCBulletStaticCylinder({radius, halfHeight}, placement), filter);
}

qIStaticCapsule* qCBulletWorld::CreateStaticCapsule(const qCPhysicFilter& filter, f32 radius, f32 cylinderHeight,
                                                    const qSPhysicPlacement& placement)
{
    return Adopt(new qCBulletStaticCapsule({radius, cylinderHeight}, placement), filter);
}

qIRigidObject* qCBulletWorld::CreateStaticPrimitive(const qCPhysicFilter& filter, const qCExtentUnion& extent,
                                                    const qSPhysicPlacement& placement)
{
    switch (extent.m_uKind)
    {
    case qEExtentKind_Box:
        return CreateStaticBox(filter, extent.m_v3BoxHalfSize, placement);
    case qEExtentKind_Sphere:
        return CreateStaticSphere(filter, extent.m_fSphereRadius, placement);
    case qEExtentKind_Cylinder:
        return CreateStaticCylinder(filter, extent.m_fCylinderRadius, extent.m_fCylinderHalfHeight, placement);
    // Every other kind is made a capsule, so a new extent kind needs its own case above. The
    // capsule passes a height where the cylinder passes a half height.
    default:
        return CreateStaticCapsule(filter, extent.m_fCapsuleRadius, extent.m_fCapsuleHeight, placement);
    }
}

namespace
{
template <class T>
T* NotBuiltYet(const char* what)
{
    qLogError("qCBulletWorld: %s cannot be created by this world yet", what);
    return nullptr;
}
} // namespace

namespace
{
// The library reads every index it is given: one past the vertices would read out of bounds.
bool CheckMeshIndices(const qSTriangleMesh& mesh, const char* what)
{
    // Indices count from 0: with 4 vertices, 3 passes and 4 is refused. The first bad index ends
    // the check. A mesh without triangles passes, and its shape then stands on the placeholder
    // triangle.
    const u32 vertices = mesh.m_vVertices.GetCount();
    for (u32 t = 0; t < mesh.m_vTriangles.GetCount(); ++t)
        for (u32 index : mesh.m_vTriangles[t].m_auIndex)
            if (index >= vertices)
            {
                qLogError("qCBulletWorld: %s is not created: triangle %u uses vertex %u of %u", what, t, index,
                          vertices);
                return false;
            }
    return true;
}

} // namespace

qIStaticConvex* qCBulletWorld::CreateStaticConvex(const qCPhysicFilter& filter, const qSTriangleMesh& hull,
                                                  const qSPhysicPlacement& placement)
{
    // A hull without points is a point with the library's margin: it can be placed and activated.
    return Adopt(new qCBulletStaticConvex(hull, placement), filter);
}

qIStaticTriangleMesh* qCBulletWorld::CreateStaticTriangleMesh(const qCPhysicFilter& filter, const qSTriangleMesh& mesh,
                                                              const qSPhysicPlacement& placement)
{
    // Checked before anything is made, so a refusal leaves nothing to destroy. Callers must be
    // ready for null.
    if (!CheckMeshIndices(mesh, "a static triangle mesh"))
        return nullptr;
    return Adopt(new qCBulletStaticTriangleMesh(mesh, placement), filter);
}

qIStaticSharedShapeList* qCBulletWorld::CreateStaticSharedShapeList(const qCPhysicFilter& filter, qSPhysicShapeSet* shapes,
                                                                    const qSPhysicPlacement& placement)
{
    auto* list = new qCBulletStaticSharedShapeList(placement);
    // The cache comes first, since SetShapeList refuses a set without one. The list is not
    // attached yet, so its children are built outside the library world and join it when the list
    // is activated.
    list->SetShapeCache(&m_oShapeCache);
    list->SetShapeList(shapes);
    return Adopt(list, filter);
}

qIDynamicBox* qCBulletWorld::CreateDynamicBox(const qCPhysicFilter& filter, f32 mass, const qCVec3& halfExtents)
{
    return Adopt(new qCBulletDynamicBox(ToBt(halfExtents), mass), filter);
}

qIDynamicSphere* qCBulletWorld::CreateDynamicSphere(const qCPhysicFilter& filter, f32 mass, f32 radius)
{
    // Radius before mass, the reverse of this method's parameters; both are f32, so a swap would
    // still compile.
    return Adopt(new qCBulletDynamicSphere(radius, mass), filter);
}

qIDynamicCylinder* qCBulletWorld::CreateDynamicCylinder(const qCPhysicFilter& filter, f32 mass, f32 radius,
                                                        f32 halfHeight)
{
    return Adopt(new qCBulletDynamicCylinder({radius, halfHeight}, mass), filter);
}

qIDynamicCapsule* qCBulletWorld::CreateDynamicCapsule(const qCPhysicFilter& filter, f32 mass, f32 radius,
                                                      f32 cylinderHeight)
{
    return Adopt(new qCBulletDynamicCapsule({radius, cylinderHeight}, mass), filter);
}

qIPhysicCharacter* qCBulletWorld::CreateCharacter(const qCPhysicFilter& filter, f32 radius, f32 height, f32 stepHeight)
{
    return Adopt(new qCBulletPhysicCharacter(radius, height, stepHeight), filter);
}

qIDynamicConvex* qCBulletWorld::CreateDynamicConvex(const qCPhysicFilter& filter, f32 mass, const qSTriangleMesh& hull)
{
    // The body is always made with mass 1, whatever mass is asked. A hull without points is a
    // point with the library's margin, as for the static convex.
    (void)mass;
    return Adopt(new qCBulletDynamicConvex(hull, 1.0f), filter);
}

qIDynamicBody* qCBulletWorld::CreateDynamicPrimitive(const qCPhysicFilter& filter, f32 mass, const qCExtentUnion& extent)
{
    switch (extent.m_uKind)
    {
    case qEExtentKind_Box:
        return CreateDynamicBox(filter, mass, extent.m_v3BoxHalfSize);
    case qEExtentKind_Sphere:
        return CreateDynamicSphere(filter, mass, extent.m_fSphereRadius);
    case qEExtentKind_Cylinder:
        return CreateDynamicCylinder(filter, mass, extent.m_fCylinderRadius, extent.m_fCylinderHalfHeight);
    // As in CreateStaticPrimitive, a kind not named above becomes a capsule.
    default:
        return CreateDynamicCapsule(filter, mass, extent.m_fCapsuleRadius, extent.m_fCapsuleHeight);
    }
}

qISoftRope* qCBulletWorld::CreateSoftRope(const qCPhysicFilter& filter, u32 segments, f32 segmentMass, f32 radius,
                                          f32 segmentLength)
{
    return Adopt(new qCBulletSoftRope(segments, segmentMass, radius, segmentLength), filter);
}

qIPhysicTerrain* qCBulletWorld::CreateTerrain(const qCPhysicFilter& filter, const qSPhysicTerrainDesc& desc,
                                              const qSPhysicPlacement& placement)
{
    // Check gives null for a description that can be used and otherwise the reason for the log.
    // The caller gets null for a refused one.
    if (const char* fault = desc.Check())
    {
        qLogWarn("qCBulletWorld: a terrain height field was refused (%s); no body built", fault);
        return nullptr;
    }
    return Adopt(new qCBulletPhysicTerrain(desc, placement), filter);
}

void qCBulletWorld::AddObject(qIPhysicObject* object)
{
    // The object keeps the filter it already has and is not put in m_vpObjects, so the world does
    // not delete it when it goes; that stays with whoever made it.
    AttachObject(object, this, object->GetFilter());
}

void qCBulletWorld::RemoveObject(qIPhysicObject* object)
{
    DetachObject(object);
}

qSPhysicBitSlot qCBulletWorld::NewBitSlot()
{
    qSPhysicBitSlot slot;
    // Taken before the append, so the index is also the slot's place in m_vBitSlots.
    slot.m_uIndex = m_vBitSlots.GetCount();
    // The bit wraps every 32 slots: the 33rd slot, index 32, has bit 1 again.
    slot.m_uBit = 1u << (slot.m_uIndex % 32u);
    m_vBitSlots.Append(slot);
    return slot;
}

void qCBulletStaticTriangleMesh::DebugDraw(qCImRenderer* renderer, const qSImDrawParams& params)
{
    // The drawer belongs to the world, so a mesh without a world draws nothing. The world's
    // m_bDebugDraw has no say here.
    if (auto* world = static_cast<qCBulletWorld*>(GetWorld()))
        world->DebugDrawObject(m_pObject, renderer, params);
}

namespace
{
void Label(qIMetaClass* meta, const char* label)
{
    meta->SetLabel(qCTStringRef<qChar>(label));
}
} // namespace

// Where the last argument is a function, it sets the label of the class; nullptr sets none.
Q_META_CLASS_REGISTER(qCBulletWorld, qIPhysicWorld, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBulletStaticBox, qIStaticBox, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { Label(meta, "Bullet static box"); })
Q_META_CLASS_REGISTER(qCBulletStaticSphere, qIStaticSphere, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBulletStaticCylinder, qIStaticCylinder, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBulletStaticCapsule, qIStaticCapsule, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBulletStaticTriangleMesh, qIStaticTriangleMesh, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBulletStaticConvex, qIStaticConvex, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBulletDynamicBox, qIDynamicBox, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { Label(meta, "Bullet dynamic box"); })
Q_META_CLASS_REGISTER(qCBulletDynamicSphere, qIDynamicSphere, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { Label(meta, "Bullet dynamic sphere"); })
Q_META_CLASS_REGISTER(qCBulletDynamicCapsule, qIDynamicCapsule, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { Label(meta, "Bullet dynamic capsule"); })
Q_META_CLASS_REGISTER(qCBulletDynamicCylinder, qIDynamicCylinder, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { Label(meta, "Bullet dynamic cylinder"); })
// Made only by a world.
Q_META_CLASS_REGISTER(qCBulletDynamicConvex, qIDynamicConvex, MetaClassOption_Abstract,
                      [](qIMetaClass* meta) { Label(meta, "Bullet dynamic convex"); })
