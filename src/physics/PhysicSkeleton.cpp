/*
 * Turns skeleton bones into Bullet bodies and joints and feeds their motion back into the drawn
 * pose. On load, the settings match bone names to shape names and keep matrices relative to the
 * colliders, per bone and per joint. On activation the component reads these records, makes one
 * body slot per bone, joins the bodies by bone index and hooks itself into the graphic component,
 * whose pose it then overwrites bone by bone. Matrices use row vectors: translation sits in row 3
 * and products read left to right. Joints are destroyed before bodies.
 */
#include "physics/PhysicSkeleton.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySettings.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game_framework/CheckReport.h"
#include "game_framework/animation/AnimationPose.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "physics/BulletObjects.h"
#include "physics/BulletWorld.h"
#include "render/Geometry.h"
#include "render/Skeleton.h"

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>

#include <cstring>

namespace
{
bool SerializeMatrix(qISerializer& s, qCMatrix4& m)
{
    // The 16 floats go row by row under one shared label, so the loop order is the stored format.
    // A failure stops at once and leaves the elements already read in place.
    for (u32 row = 0; row < 4; ++row)
        for (u32 col = 0; col < 4; ++col)
            if (!s.SerializeFloat(m.m_af[row][col], "value[]"))
                return false;
    return true;
}

// a then b: the engine's "a times b" for row vectors.
qCMatrix4 Then(const qCMatrix4& a, const qCMatrix4& b)
{
    qCMatrix4 out;
    out.SetProduct(b, a);
    return out;
}

// A matrix that can't be inverted, such as one with a zero-length axis, gives the identity, so
// callers need no failure path.
qCMatrix4 Inverse(const qCMatrix4& m)
{
    qCMatrix4 out;
    if (!out.Invert(m))
        out = qCMatrix4::Identity;
    return out;
}

// Each of the first three rows is one axis and takes one factor: a scale of (2, 1, 1) doubles row
// 0 only. Row 3, the translation, is left alone, so the object grows in place.
void ScaleAxes(qCMatrix4& m, const qCVec3& scale)
{
    const f32 s[3] = {scale.m_fX, scale.m_fY, scale.m_fZ};
    for (u32 row = 0; row < 3; ++row)
        for (u32 col = 0; col < 3; ++col)
            m.m_af[row][col] *= s[row];
}

// The library's transforms carry no scale (the shapes do): the axes are made unit long.
btTransform ToBtRigid(const qCMatrix4& m)
{
    // NormalizeAxes changes the matrix it is called on, hence the copy. The lengths it returns are
    // not needed.
    qCMatrix4 unit = m;
    qCVec3 lengths;
    unit.NormalizeAxes(lengths);
    return ToBtTransform(unit);
}

// Case-sensitive substring search of a byte string in a qChar string. The match may sit anywhere,
// so the bone name "Arm" is found in "ForeArm_col" as well as in "Arm_col".
bool ContainsBytes(const qCTString<qChar>& haystack, const qCTString<>& needle)
{
    const u32 n = needle.GetLength();
    const u32 h = haystack.GetLength();
    // An empty name is inside every name: such a bone takes the first shape.
    if (n > h)
        return false;
    const qChar* text = haystack.CStr();
    const char* word = needle.CStr();
    for (u32 i = 0; i + n <= h; ++i)
    {
        u32 k = 0;
        // Going through unsigned char keeps bytes from 0x80 up positive; where char is signed they
        // would otherwise be sign-extended when widened and miss their counterpart.
        while (k < n && text[i + k] == qChar(static_cast<unsigned char>(word[k])))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// The kind is compared before each static_cast, as the cast itself checks nothing. The caller owns
// the new shape; _DestroyBodies deletes it together with its body.
btCollisionShape* MakeBoneShape(const qI3dShape& collider)
{
    if (collider.GetShapeKind() == qCCylinder::kTypeId)
    {
        const qCCylinder& c = static_cast<const qCCylinder3dShape&>(collider).m_oCylinder;
        // The full span is given as the half height, as the stored ragdolls expect.
        return new btCylinderShape(btVector3(c.m_fRadius, c.m_fTop - c.m_fBottom, c.m_fRadius));
    }
    if (collider.GetShapeKind() == qCBox3::kTypeId)
    {
        // btBoxShape takes half extents: a box from (-1, 0, -1) to (1, 4, 1) gives (1, 2, 1).
        const qCBox3& b = static_cast<const qCBox3dShape&>(collider).m_oBox;
        return new btBoxShape(ToBt((b.m_v3Max - b.m_v3Min) * 0.5f));
    }
    auto* hull = new btConvexHullShape();
    // Passing false puts off the bounding box update at each point; recalcLocalAabb does it once
    // after the last one.
    if (collider.GetShapeKind() == qCMesh3dShape::kShapeKind)
        for (const qSVertex& v : static_cast<const qCMesh3dShape&>(collider).m_oMesh.m_vVertices)
            hull->addPoint(ToBt(v.m_v3Position), false);
    else if (collider.GetShapeKind() == qCSphere::kTypeId)
    {
        // A sphere collider: its own shape rather than an empty hull.
        delete hull;
        return new btSphereShape(static_cast<const qCSphere3dShape&>(collider).m_oSphere.m_fRadius);
    }
    hull->recalcLocalAabb();
    return hull;
}

void FillPhysicSkeletonSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Physic skeleton"_qs);
    metaClass->SetVersion(qCEntityCpntPhysicSkeletonSettings::kVersionMajor,
                          qCEntityCpntPhysicSkeletonSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryPhysic());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntPhysicSkeletonBoneSettings, qISerializable, MetaClassOption_None,
                      [](qIMetaClass* meta) { meta->SetLabel("Bone settings"_qs); })
Q_META_CLASS_REGISTER(qCEntityCpntPhysicSkeletonConstraintSettings, qISerializable, MetaClassOption_None,
                      [](qIMetaClass* meta) { meta->SetLabel("Constraint settings"_qs); })
Q_META_CLASS_REGISTER(qCEntityCpntPhysicSkeletonSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPhysicSkeletonSettings)
Q_META_CLASS_REGISTER(qCEntityCpntPhysicSkeleton, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntPhysicSkeletonBoneSettings::Serialize(qISerializer& s)
{
    // The order is the stored format, and the first failure skips the rest. The collider pointer
    // is not part of it, so a record that was only read has its flag set but no shape until
    // BuildRecords runs.
    return s.SerializeBool(m_bHasCollider, "") && s.SerializeBool(m_bIsRoot, "") && SerializeMatrix(s, m_mOffset) &&
           s.SerializeFloat(m_fMass, "");
}

bool qCEntityCpntPhysicSkeletonConstraintSettings::Serialize(qISerializer& s)
{
    // Frame B is left out, though the joints need it. That is one reason why OnActivate asks for
    // IsBuilt and not just for records that are present.
    return s.SerializeUInt(m_uParentBone, "") && s.SerializeUInt(m_uChildBone, "") && SerializeMatrix(s, m_mFrameA) &&
           s.SerializeFloat(m_fSwingSpan1, "") && s.SerializeFloat(m_fSwingSpan2, "") &&
           s.SerializeFloat(m_fTwistSpan, "") && s.SerializeFloat(m_fSoftnessDivisor, "");
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntPhysicSkeletonSettings::qCEntityCpntPhysicSkeletonSettings()
{
    // Limits the picker to the class that ResolveLinks later casts the picked component to.
    m_oGraphicObject.m_pRequiredClass = qCEntityCpnt3dGraphicObject::GetStaticMetaClass();
}

const qIMetaClass* qCEntityCpntPhysicSkeletonSettings::GetCpntMetaClass() const
{
    return qCEntityCpntPhysicSkeleton::s_pMetaClass;
}

bool qCEntityCpntPhysicSkeletonSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !m_oCollisionMesh.Serialize(s) || !s.SerializeObject(m_oGraphicObject, ""))
        return false;
    if (!s.SerializeFloat(m_fReserved, "") || !s.SerializeFloat(m_fBoneMass, "") || !s.SerializeFloat(m_fDamping, "") ||
        !s.SerializeFloat(m_fJointSoftnessDivisor, "") || !m_oFilter.Serialize(s) ||
        !s.SerializeFloat(m_fGravityFactor, "") || !s.SerializeFloat(m_fFriction, ""))
        return false;
    // Adapts SerializeObject to the element callback that both record lists share.
    auto object = [](qISerializer& ser, auto& element, const char* label) { return ser.SerializeObject(element, label); };
    return SerializeVectorWith(s, m_vBones, object) && SerializeVectorWith(s, m_vJoints, object);
}

void qCEntityCpntPhysicSkeletonSettings::LoadResources(qCEntitySettings* owner)
{
    // The base goes first, so its part of the loading is done before the records are built.
    qIEntityCpntSettings::LoadResources(owner);
    _BuildRecords(owner);
}

void qCEntityCpntPhysicSkeletonSettings::UnloadResources()
{
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntPhysicSkeletonSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    // The count comes from BuildRecords and is 0 until that has run.
    if (m_uMissingColliders > 0)
        report.AddWarning("Incomplete physic skeleton : one or more collider is missing."_qs, this);
}

void qCEntityCpntPhysicSkeletonSettings::_BuildRecords(qCEntitySettings* owner)
{
    if (m_oCollisionMesh.IsEmpty())
        return;
    if (!m_oCollisionMesh.Get())
    {
        // The shapes' names, kinds and triangles are what the bones are matched against.
        const u32 flags = GetCollisionMeshDefaultFlags() | CollisionMesh_KeepSources | CollisionMesh_KeepMeshData;
        m_oCollisionMesh.Resolve(&flags);
    }
    const qCCollisionMesh* mesh = m_oCollisionMesh.Get();
    if (!mesh || !mesh->IsLoaded() || !owner || m_oGraphicObject.m_oMainId.IsEmpty())
        return;
    // The skeleton is reached through the picked graphic settings, their current entry and its
    // geometry. Any link may be null, and the chain then ends without touching the records.
    auto* graphic = static_cast<qCEntityCpnt3dGraphicObjectSettings*>(owner->FindCpntSettings(
        m_oGraphicObject.m_oMainId.GetId(), qCEntityCpnt3dGraphicObjectSettings::GetStaticMetaClass(), true));
    const qC3dGraphicObjectSettings* entry = graphic ? graphic->GetCurrentEntry() : nullptr;
    const qCGeometry* geometry = entry ? entry->m_oGeometry.Get() : nullptr;
    const qCSkeleton* skeleton = geometry ? geometry->m_pSkeleton.Get() : nullptr;
    if (!skeleton || skeleton->GetBoneCount() == 0)
        return;
    BuildRecords(*mesh, *skeleton);
}

void qCEntityCpntPhysicSkeletonSettings::BuildRecords(const qCCollisionMesh& mesh, const qCSkeleton& skeleton)
{
    // Everything derived is reset first, so the records can be built again from another mesh or
    // skeleton without keeping stale colliders, joints or counts.
    m_uMissingColliders = 0;
    const u32 count = skeleton.GetBoneCount();
    m_vBones.Resize(count);
    for (qCEntityCpntPhysicSkeletonBoneSettings& bone : m_vBones)
    {
        bone.m_bHasCollider = false;
        bone.m_pCollider = nullptr;
    }
    for (u32 i = 0; i < count; ++i)
    {
        const qCBone& bone = skeleton.m_vBones[i];
        // The first shape in mesh order whose name contains the bone's name wins. With bones
        // "Spine" and "Spine1", a shape named "Spine1" fits both, so the order of the shapes can
        // decide. Two bones may share one shape.
        for (const qI3dShape* shape : mesh.GetShapes())
        {
            if (!ContainsBytes(shape->m_sName, bone.m_sName))
                continue;
            qCEntityCpntPhysicSkeletonBoneSettings& record = m_vBones[i];
            record.m_bHasCollider = true;
            record.m_pCollider = shape;
            // Expresses the bone's rest pose relative to its shape, so that the body's pose alone
            // gives the bone back later. With the bone at (0, 5, 0) and the shape at (0, 3, 0),
            // both unrotated, the offset is (0, 2, 0).
            record.m_mOffset = Then(bone.m_mModelBind, Inverse(shape->m_m4Transform));
            record.m_bIsRoot = bone.IsRoot();
            record.m_fMass = m_fBoneMass;
            break;
        }
    }
    m_vJoints.Clear();
    // A second pass, because a joint needs the colliders of both ends and a parent's must be known
    // whatever the bone order.
    for (u32 i = 0; i < count; ++i)
    {
        const qCBone& bone = skeleton.m_vBones[i];
        if (bone.IsRoot() || bone.m_uParent >= count || !m_vBones[i].m_bHasCollider)
            continue;
        const u32 p = bone.m_uParent;
        if (!m_vBones[p].m_bHasCollider)
        {
            // Counts bones that have a collider while their direct parent has none. No ancestor
            // further up is tried, so such a bone gets a body but no joint to a parent.
            ++m_uMissingColliders;
            continue;
        }
        qCEntityCpntPhysicSkeletonConstraintSettings joint;
        joint.m_uParentBone = p;
        joint.m_uChildBone = i;
        // Both frames describe the child bone's rest pose, once seen from the parent's shape and
        // once from its own, so they meet in one pivot. With the child bone at height 5, the
        // parent's shape at 4 and the child's at 6, frame A lies at +1 and frame B at -1.
        joint.m_mFrameA = Then(bone.m_mModelBind, Inverse(m_vBones[p].m_pCollider->m_m4Transform));
        joint.m_mFrameB = Then(bone.m_mModelBind, Inverse(m_vBones[i].m_pCollider->m_m4Transform));
        joint.m_fSwingSpan1 = m_fSwingSpan1;
        joint.m_fSwingSpan2 = m_fSwingSpan2;
        joint.m_fTwistSpan = m_fTwistSpan;
        joint.m_fSoftnessDivisor = m_fJointSoftnessDivisor;
        m_vJoints.Append(joint);
    }
    m_bBuilt = true;
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntPhysicSkeleton::~qCEntityCpntPhysicSkeleton()
{
    // Joints refer to their bodies, and _DestroyBodies also clears the world pointer that removing
    // the joints needs, so this order must stay.
    _DestroyConstraints();
    _DestroyBodies();
}

void qCEntityCpntPhysicSkeleton::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntPhysicSkeletonSettings* settings = GetSkeletonSettings();
    // The cast relies on PickOfType being given the same class. Without settings or an entity the
    // pointer is null, and OnActivate then does nothing.
    m_pGraphic = settings && m_pEntity ? static_cast<qCEntityCpnt3dGraphicObject*>(settings->m_oGraphicObject.PickOfType(
                                             m_pEntity, qCEntityCpnt3dGraphicObject::GetStaticMetaClass()))
                                       : nullptr;
}

void qCEntityCpntPhysicSkeleton::UnresolveLinks()
{
    // OnDeactivate finds the hook list through this pointer, so an active component has to be
    // deactivated before its links are dropped; otherwise the hook would stay in the list.
    m_pGraphic = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntPhysicSkeleton::PreUpdate(const qSTime&)
{
    if (m_pGraphic)
    {
        qSAnimWorldPose pose = m_pGraphic->GetWorldPose();
        _ApplyPose(pose);
    }
}

qCVec3 qCEntityCpntPhysicSkeleton::GetEntityScale() const
{
    return m_pEntity ? m_pEntity->GetScale() : qCVec3(1.0f, 1.0f, 1.0f);
}

qCMatrix4 qCEntityCpntPhysicSkeleton::GetGraphicWorldMatrix() const
{
    if (!m_pGraphic)
        return qCMatrix4::Identity;
    // Brings the node up to date first, so that bodies and poses aren't computed from an outdated
    // matrix.
    m_pGraphic->GetNode().UpdateTransformNow();
    return m_pGraphic->GetNode().GetWorldMatrix();
}

void qCEntityCpntPhysicSkeleton::OnActivate()
{
    const qCEntityCpntPhysicSkeletonSettings* settings = GetSkeletonSettings();
    if (!settings || !m_pEntity || !m_pGraphic)
        return;
    // The cast gives null when there is no world or when it is not the Bullet one; no bodies are
    // made then.
    auto* world = dynamic_cast<qCBulletWorld*>(FindPhysicWorld(m_pEntity->GetScene()));
    if (world && settings->IsBuilt())
    {
        // Set before anything is created, because the destroy methods take objects out of the
        // world through it. Bodies come before constraints, which look them up by bone index.
        m_pWorld = world;
        _CreateBodies(*world);
        _CreateConstraints(*world);
    }
    // Added even when no bodies were made; _ApplyPose returns at once while the body list is
    // empty.
    m_pGraphic->m_vWorldPoseHooks.Append(
        qCEntityCpnt3dGraphicObject::WorldPoseHook::FromMember<&qCEntityCpntPhysicSkeleton::_ApplyPose>(this));
    m_bHooked = true;
}

void qCEntityCpntPhysicSkeleton::OnDeactivate()
{
    if (m_bHooked && m_pGraphic)
    {
        // The delegate is rebuilt from the same method and object, so it compares equal to the one
        // OnActivate appended.
        const qSDelegate hook =
            qCEntityCpnt3dGraphicObject::WorldPoseHook::FromMember<&qCEntityCpntPhysicSkeleton::_ApplyPose>(this);
        qCTVector<qSDelegate>& hooks = m_pGraphic->m_vWorldPoseHooks;
        for (u32 i = 0; i < hooks.GetCount(); ++i)
            if (hooks[i] == hook)
            {
                hooks.RemoveAt(i);
                break;
            }
    }
    m_bHooked = false;
    _DestroyConstraints();
    _DestroyBodies();
}

void qCEntityCpntPhysicSkeleton::_CreateBodies(qCBulletWorld& world)
{
    const qCEntityCpntPhysicSkeletonSettings* settings = GetSkeletonSettings();
    btDiscreteDynamicsWorld* library = world.GetDynamicsWorld();
    const qCVec3 scale = GetEntityScale();
    const qCMatrix4 graphicWorld = GetGraphicWorldMatrix();
    // World gravity times the factor: -10 with a factor of 0.5 gives -5, and the default factor of
    // 0 leaves the bodies weightless.
    const btVector3 gravity = library->getGravity() * settings->m_fGravityFactor;
    m_vpBodies.Clear();
    // One slot per bone record, null where no body is made, so that the slot index stays the bone
    // index used by the joints and the pose.
    m_vpBodies.Resize(settings->m_vBones.GetCount());
    for (u32 i = 0; i < settings->m_vBones.GetCount(); ++i)
    {
        m_vpBodies[i] = nullptr;
        const qCEntityCpntPhysicSkeletonBoneSettings& bone = settings->m_vBones[i];
        if (!bone.m_bHasCollider || !bone.m_pCollider)
            continue;
        btCollisionShape* shape = MakeBoneShape(*bone.m_pCollider);
        f32 mass = 0.0f;
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        // A root bone keeps mass 0, which makes its body static in Bullet: the rest of the ragdoll
        // hangs from it. Only the other shapes take the entity's scale, and they take it before
        // the inertia is computed, since inertia depends on the size.
        if (!bone.m_bIsRoot)
        {
            mass = bone.m_fMass;
            shape->setLocalScaling(ToBt(scale));
            if (mass > 0.0f)
                shape->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto* body = new qCBulletFilteredBody(info, settings->m_oFilter);
        // Stored as a qIEntityCpnt pointer, so whoever reads it back from the void pointer must
        // cast to that same type.
        body->setUserPointer(static_cast<qIEntityCpnt*>(this));
        body->setFriction(settings->m_fFriction);
        body->setRestitution(0.0f);
        body->setDamping(settings->m_fDamping, settings->m_fDamping);
        library->addRigidBody(body);
        qCMatrix4 placed = Then(bone.m_pCollider->m_m4Transform, graphicWorld);
        ScaleAxes(placed, scale);
        body->setWorldTransform(ToBtRigid(placed));
        // Has to follow addRigidBody, which gives a non-static body the world's own gravity and
        // would overwrite this value.
        body->setGravity(gravity);
        body->activate(true);
        body->setDeactivationTime(0.0f);
        m_vpBodies[i] = body;
    }
}

void qCEntityCpntPhysicSkeleton::_CreateConstraints(qCBulletWorld& world)
{
    const qCEntityCpntPhysicSkeletonSettings* settings = GetSkeletonSettings();
    btDiscreteDynamicsWorld* library = world.GetDynamicsWorld();
    const qCVec3 scale = GetEntityScale();
    // Scales only the pivot's position and makes the axes unit long. With an entity scale of 2, a
    // pivot at (0, 1, 0) moves to (0, 2, 0), in step with the scaled shapes.
    auto frame = [&scale](const qCMatrix4& m) {
        qCMatrix4 scaled = m;
        scaled.m_af[3][0] *= scale.m_fX;
        scaled.m_af[3][1] *= scale.m_fY;
        scaled.m_af[3][2] *= scale.m_fZ;
        return ToBtRigid(scaled);
    };
    for (const qCEntityCpntPhysicSkeletonConstraintSettings& record : settings->m_vJoints)
    {
        const u32 count = m_vpBodies.GetCount();
        btRigidBody* a = record.m_uParentBone < count ? m_vpBodies[record.m_uParentBone] : nullptr;
        btRigidBody* b = record.m_uChildBone < count ? m_vpBodies[record.m_uChildBone] : nullptr;
        // Records naming bones without a body (read from another skeleton's data) join nothing.
        if (!a || !b || a == b)
            continue;
        auto* joint = new btConeTwistConstraint(*a, *b, frame(record.m_mFrameA), frame(record.m_mFrameB));
        // A divisor of 0 would hand the solver an infinite softness (and 0 x infinity for a zero
        // span); such a joint keeps the library's full softness of 1.
        const f32 softness = record.m_fSoftnessDivisor != 0.0f ? 1.0f / record.m_fSoftnessDivisor : 1.0f;
        // The spans are kept in degrees and Bullet takes radians. The default divisor of 100 gives
        // a softness of 0.01.
        joint->setLimit(record.m_fSwingSpan1 * kDegToRad, record.m_fSwingSpan2 * kDegToRad,
                        record.m_fTwistSpan * kDegToRad, softness, 0.3f, 1.0f);
        // False leaves collisions between the two joined bodies enabled, so the filter alone
        // decides on them.
        library->addConstraint(joint, false);
        m_vpJoints.Append(joint);
    }
}

void qCEntityCpntPhysicSkeleton::_DestroyConstraints()
{
    // Needs the bodies to be alive still, as removing a constraint reaches into both of them.
    // Without a world the joints are only deleted.
    btDiscreteDynamicsWorld* library = m_pWorld ? m_pWorld->GetDynamicsWorld() : nullptr;
    for (btConeTwistConstraint* joint : m_vpJoints)
    {
        if (library)
            library->removeConstraint(joint);
        delete joint;
    }
    m_vpJoints.Clear();
}

void qCEntityCpntPhysicSkeleton::_DestroyBodies()
{
    btDiscreteDynamicsWorld* library = m_pWorld ? m_pWorld->GetDynamicsWorld() : nullptr;
    for (btRigidBody* body : m_vpBodies)
    {
        if (!body)
            continue;
        if (!body->isStaticOrKinematicObject())
            body->activate(true);
        if (library)
            library->removeRigidBody(body);
        // MakeBoneShape made one shape for each body, so it is deleted here exactly once, and only
        // after the body has left the world that uses it.
        delete body->getCollisionShape();
        delete body;
    }
    m_vpBodies.Clear();
    // Cleared last; a repeated call then finds an empty list and does nothing.
    m_pWorld = nullptr;
}

void qCEntityCpntPhysicSkeleton::_ApplyPose(qSAnimWorldPose& pose)
{
    const qCEntityCpntPhysicSkeletonSettings* settings = GetSkeletonSettings();
    if (!settings || m_vpBodies.IsEmpty())
        return;
    const qCVec3 scale = GetEntityScale();
    const qCMatrix4 toModel = Inverse(GetGraphicWorldMatrix());
    // Bodies, records and pose share the bone index but may differ in length, so the shortest one
    // sets the limit.
    const u32 count = std::min(std::min(m_vpBodies.GetCount(), settings->m_vBones.GetCount()), pose.m_vBones.GetCount());
    for (u32 i = 0; i < count; ++i)
    {
        const btRigidBody* body = m_vpBodies[i];
        if (!body || !settings->m_vBones[i].m_bHasCollider)
            continue;
        qCMatrix4 bodyWorld;
        FromBtTransform(body->getWorldTransform(), bodyWorld);
        // Reverses the offset taken in BuildRecords: a body at (10, 3, 0) with the offset (0, 2,
        // 0) puts the bone at (10, 5, 0). With the graphic at (10, 0, 0), the pose below receives
        // (0, 5, 0).
        qCMatrix4 boneWorld = Then(settings->m_vBones[i].m_mOffset, bodyWorld);
        // Body transforms carry no scale, so the entity's scale is applied to the axes here; bone
        // 0 goes without it.
        if (i != 0)
            ScaleAxes(boneWorld, scale);
        pose.m_vBones[i] = Then(boneWorld, toModel);
    }
}

void qCEntityCpntPhysicSkeleton::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCEntityCpntPhysicSkeletonSettings* settings = GetSkeletonSettings();
    if (!renderer || !settings || !IsActive() || !settings->m_oCollisionMesh.Get())
        return;
    // Either switch is enough: the global one for physics drawing or this component's own setting.
    if (!qIDebugDrawFlags::IsOn(qIPhysicSceneContext::kTypeId) && !settings->m_bDebugDraw)
        return;
    qSImDrawParams params = qSImDrawParams::GetDefault();
    params.m_bWireframe = 1;
    params.m_oColor = qSPhysicFlags::GetInstance().GetMaskColour(settings->m_oFilter.m_uGroup);
    const qCVec3 scale = GetEntityScale();
    for (u32 i = 0; i < m_vpBodies.GetCount() && i < settings->m_vBones.GetCount(); ++i)
    {
        const qI3dShape* collider = settings->m_vBones[i].m_pCollider;
        if (!m_vpBodies[i] || !collider)
            continue;
        qCMatrix4 bodyWorld;
        FromBtTransform(m_vpBodies[i]->getWorldTransform(), bodyWorld);
        // The shape draws under its own matrix: undo it to land where the body is.
        qCMatrix4 at = Then(Inverse(collider->m_m4Transform), bodyWorld);
        ScaleAxes(at, scale);
        collider->Draw(at, renderer, params);
    }
}
