/*
 * Creates one dynamic body per bone volume, ties the bodies together with Bullet six-axis springs
 * and turns their motion into local bone matrices for an animation node. ResolveLinks builds the
 * entries, which hold body, node, bone and parent index, with kinematic ones packed at the front.
 * While blended in, PostUpdate moves the kinematic bodies to the animated pose, and the node's
 * delegate reads the simulated bodies back into pose records. Joints are built once per blend-in,
 * in LastUpdate, and the read-back does nothing until they exist. Joints refer to bodies and to
 * the world, so teardown runs joints, then bodies, then the world pointer.
 */
#include "physics/PhysicSkeletonAnim.h"

#include "animation/AnimGraphic3dObject.h"
#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "game_framework/StateSaveOwnership.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "physics/BulletObjects.h"
#include "physics/BulletWorld.h"
#include "physics/PhysicOwner.h"
#include "render/Geometry.h"
#include "render/Skeleton.h"
#include "render/scenegraph/AttachPoint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpringConstraint.h>

namespace
{
bool SerializeMatrixRows(qISerializer& s, qCMatrix4& m)
{
    // Row by row, sixteen floats; this order is the stored layout. A failure stops at once and
    // leaves the remaining cells as they were.
    for (u32 row = 0; row < 4; ++row)
        for (u32 col = 0; col < 4; ++col)
            if (!s.SerializeFloat(m.m_af[row][col], "value[]"))
                return false;
    return true;
}

bool SerializeVec3(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") && s.SerializeFloat(v.m_fZ, "");
}

// a then b: the engine's "a times b" for row vectors.
qCMatrix4 Composed(const qCMatrix4& a, const qCMatrix4& b)
{
    qCMatrix4 out;
    // The operands are swapped here so that callers can list transforms in the order they apply.
    // The chains in PlaceBodies, BuildJoints and _OnNodeUpdate all rely on this order.
    out.SetProduct(b, a);
    return out;
}

// A matrix that cannot be inverted gives identity, so callers always get a usable matrix and need
// no failure path.
qCMatrix4 InverseOr(const qCMatrix4& m)
{
    qCMatrix4 out;
    if (!out.Invert(m))
        out = qCMatrix4::Identity;
    return out;
}

// The axis lengths are thrown away. Bullet's btTransform is a rotation plus an origin, so scale
// must be gone before a matrix is converted.
qCMatrix4 WithUnitAxes(const qCMatrix4& m)
{
    qCMatrix4 unit = m;
    qCVec3 lengths;
    unit.NormalizeAxes(lengths);
    return unit;
}

// Null for a missing body, and also for a collision object that is not a rigid body, because
// Bullet's upcast checks the type. BuildJoints skips a joint in either case.
btRigidBody* RigidOf(qIDynamicBody* body)
{
    return body ? btRigidBody::upcast(body->GetCollisionObject()) : nullptr;
}

void FillAnimSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Bullet physic skeleton anim"_qs);
    metaClass->SetVersion(qCEntityCpntPhysicSkeletonAnimSettings::kVersionMajor,
                          qCEntityCpntPhysicSkeletonAnimSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCBonePhysicVolumeSettings, qISerializable, MetaClassOption_None,
                      [](qIMetaClass* meta) { meta->SetLabel("Bone physic volume"_qs); })
Q_META_CLASS_REGISTER(qCBonePhysicConstraintSettings, qISerializable, MetaClassOption_None,
                      [](qIMetaClass* meta) { meta->SetLabel("Bone physic constraint"_qs); })
Q_META_CLASS_REGISTER(qCEntityCpntPhysicSkeletonAnimSettings, qIEntityCpntAnimNodeSettings, MetaClassOption_NoCopy,
                      &FillAnimSettings)
Q_META_CLASS_REGISTER(qCEntityCpntPhysicSkeletonAnim, qIEntityCpntAnimNode, MetaClassOption_None, nullptr)

qCBonePhysicVolumeSettings::qCBonePhysicVolumeSettings() : m_oShape(qCVec3(1.0f, 1.0f, 1.0f)) {}

// The && chain fixes the stored field order and stops at the first failure, so fields can't be
// reordered without changing the format.
bool qCBonePhysicVolumeSettings::Serialize(qISerializer& s)
{
    const bool ok = s.SerializeBool(m_bKinematic, "") && s.SerializeString(m_sParentVolume, "") &&
                    s.SerializeString(m_sBoneName, "") && m_oShape.Serialize(s) && SerializeMatrixRows(s, m_mLocal) &&
                    s.SerializeFloat(m_fMass, "") && s.SerializeFloat(m_fFriction, "") &&
                    s.SerializeFloat(m_fDamping, "");
    // The inverse isn't stored, so it is derived again after every read, even one that failed part
    // way. Saving and releasing leave it alone.
    if (!s.IsSaving() && !s.IsReleasing())
        UpdateInverse();
    return ok;
}

// Must be called after any change to m_mLocal, since _OnNodeUpdate uses the cached inverse to get
// from a body back to its bone. A singular local matrix leaves identity here.
void qCBonePhysicVolumeSettings::UpdateInverse() { m_mInverseLocal = InverseOr(m_mLocal); }

// This label is the lookup key for parents and joints, so those strings need the prefix: "Volume
// Tail", not "Tail". Volumes on the same bone share a label, and the lookups return the first
// match.
qCTString<qChar> qCBonePhysicVolumeSettings::GetLabel() const
{
    qCTString<qChar> label("Volume "_qs);
    label.Append(m_sBoneName);
    return label;
}

void qCBonePhysicVolumeSettings::GetClassLabel(qCTString<qChar>& out) const { out = GetLabel(); }

bool qCBonePhysicConstraintSettings::Serialize(qISerializer& s)
{
    return s.SerializeString(m_sVolumeA, "") && s.SerializeString(m_sVolumeB, "") && SerializeVec3(s, m_v3LinearLower) &&
           SerializeVec3(s, m_v3LinearUpper) && SerializeVec3(s, m_v3AngularLower) &&
           SerializeVec3(s, m_v3AngularUpper) && s.SerializeFloat(m_fStiffness, "") && s.SerializeFloat(m_fDamping, "");
}

// The volume strings are full labels, so a joint between bones Hip and Tail reads "Constraints
// Volume Hip / Volume Tail".
void qCBonePhysicConstraintSettings::GetClassLabel(qCTString<qChar>& out) const
{
    out = qCTString<qChar>("Constraints "_qs);
    out.Append(m_sVolumeA);
    out.Append(" / "_qs);
    out.Append(m_sVolumeB);
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntPhysicSkeletonAnimSettings::qCEntityCpntPhysicSkeletonAnimSettings()
{
    // Data stored with minor version 0 has no curves, so this reset is the value they keep after
    // such a load.
    for (qCControlPointCurve& curve : m_aoCurves)
        curve.ResetToOne();
}

qCEntityCpntPhysicSkeletonAnimSettings::~qCEntityCpntPhysicSkeletonAnimSettings()
{
    // Both vectors own their records, which is also why copying this class is deleted.
    DeleteOwned(m_vpVolumes);
    DeleteOwned(m_vpConstraints);
}

const qIMetaClass* qCEntityCpntPhysicSkeletonAnimSettings::GetCpntMetaClass() const
{
    return qCEntityCpntPhysicSkeletonAnim::s_pMetaClass;
}

bool qCEntityCpntPhysicSkeletonAnimSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntAnimNodeSettings::Serialize(s) || !m_oFilter.Serialize(s))
        return false;
    if (!SerializeOwnedVector(s, m_vpVolumes, this) || !SerializeOwnedVector(s, m_vpConstraints, this))
        return false;
    if (!s.SerializeFloat(m_fGravityFactor, ""))
        return false;
    // The curves come last and only from minor version 1 on. Reading them from older data would
    // consume bytes that belong to whatever follows.
    if (StoredMinor(s, *s_pMetaClass) >= 1)
        for (qCControlPointCurve& curve : m_aoCurves)
            if (!curve.Serialize(s))
                return false;
    return true;
}

void qCEntityCpntPhysicSkeletonAnimSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntAnimNodeSettings::LoadResources(owner);
    // Null slots are tolerated here and in every other loop over these two vectors.
    for (qCBonePhysicVolumeSettings* volume : m_vpVolumes)
        if (volume)
            volume->m_pOwner = this;
    for (qCBonePhysicConstraintSettings* joint : m_vpConstraints)
        if (joint)
            joint->m_pOwner = this;
}

const qCBonePhysicVolumeSettings* qCEntityCpntPhysicSkeletonAnimSettings::FindVolume(const qCTString<qChar>& label) const
{
    for (const qCBonePhysicVolumeSettings* volume : m_vpVolumes)
        if (volume && volume->GetLabel() == label)
            return volume;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntPhysicSkeletonAnim::~qCEntityCpntPhysicSkeletonAnim()
{
    DestroyJoints();
    DestroyEntries();
}

// The skeleton has to be set before CreateEntries: BindEntry keeps a bone index only when there is
// one, and the rest matrices are read from it.
void qCEntityCpntPhysicSkeletonAnim::ResolveLinks()
{
    qIEntityCpntAnimNode::ResolveLinks();
    if (qCAnimGraphic3dObject* graphic = GetAnimatedGraphic())
        m_oNode.m_pSkeleton = graphic->GetSkeleton();
    CreateEntries();
}

void qCEntityCpntPhysicSkeletonAnim::UnresolveLinks()
{
    DestroyJoints();
    DestroyEntries();
    m_oNode.m_pSkeleton = qCSkeletonPtr();
    qIEntityCpntAnimNode::UnresolveLinks();
}

qCVec3 qCEntityCpntPhysicSkeletonAnim::GetGraphicScale() const
{
    // The graphic object's own node: it carries the component's scale.
    const qCGraphic3dObject* drawable = m_pGraphicCpnt ? m_pGraphicCpnt->GetDrawable() : nullptr;
    // Unit scale is the neutral fallback: it leaves joint frames unchanged when they are
    // multiplied by it and bone offsets unchanged when they are divided by it.
    if (!drawable || !drawable->GetNode())
        return qCVec3(1.0f, 1.0f, 1.0f);
    return drawable->GetNode()->GetWorldMatrix().GetAxisLengths();
}

void qCEntityCpntPhysicSkeletonAnim::BindEntry(SEntry& entry, const qCBonePhysicVolumeSettings& volume) const
{
    // With no bone name the entry follows the entity's node, and m_iBone stays -1. It can still be
    // placed and act as a parent, but it gets no pose record and no joint.
    if (volume.m_sBoneName.GetLength() == 0)
    {
        entry.m_pNode = &m_pEntity->GetNode();
        return;
    }
    const qCGraphic3dObject* drawable = m_pGraphicCpnt->GetDrawable();
    if (!drawable)
    {
        entry.m_pNode = &m_pGraphicCpnt->GetScaleNode();
        return;
    }
    qS3dObjectAttachPoint point;
    point.Init(*drawable, volume.m_sBoneName);
    entry.m_pNode = point.m_pNode;
    entry.m_iBone = m_oNode.m_pSkeleton.Get() ? point.m_iBone : -1;
    if (point.m_pDummy)
    {
        // A locator sits at an offset from its bone or node; PlaceBodies applies this extra
        // transform between the volume's own offset and the bone.
        entry.m_bHasExtra = true;
        entry.m_mExtra = point.m_pDummy->m_mTransform;
    }
}

qCMatrix4 qCEntityCpntPhysicSkeletonAnim::GetBonePoseMatrix(i32 bone) const
{
    const qCAnimGraphic3dObject* graphic = GetAnimatedGraphic();
    if (!graphic || bone < 0 || u32(bone) >= graphic->GetBoneCount())
        return qCMatrix4::Identity;
    return graphic->GetBonePoseMatrix(u32(bone));
}

void qCEntityCpntPhysicSkeletonAnim::CreateEntries()
{
    const qCEntityCpntPhysicSkeletonAnimSettings* settings = GetAnimSettings();
    // Clears earlier entries first, so calling this again can't leak bodies. It also nulls
    // m_pWorld, which is why the world is looked up afterwards.
    DestroyEntries();
    if (!settings || !m_pEntity || !m_pGraphicCpnt)
        return;
    m_pWorld = FindPhysicWorld(m_pEntity->GetScene());
    if (!m_pWorld)
        return;
    m_vEntries.Reserve(settings->m_vpVolumes.GetCount());
    for (const qCBonePhysicVolumeSettings* volume : settings->m_vpVolumes)
    {
        if (!volume)
            continue;
        SEntry entry;
        entry.m_pVolume = volume;
        BindEntry(entry, *volume);
        // A kinematic volume's stored mass is ignored in favour of the constant.
        entry.m_pBody = m_pWorld->CreateDynamicPrimitive(settings->m_oFilter,
                                                         volume->m_bKinematic ? kKinematicMass : volume->m_fMass,
                                                         volume->m_oShape);
        if (qIDynamicBody* body = entry.m_pBody)
        {
            if (!body->IsActive())
                body->SetActive(true);
            body->SetDamping(volume->m_fDamping, volume->m_fDamping);
            SetPhysicOwner(*body, static_cast<qIEntityCpnt*>(this), s_pMetaClass);
            body->SetFriction(volume->m_fFriction);
            body->SetRestitution(0.0f);
            // The world's gravity is read once, at creation, and scaled per component: a factor of
            // 0.5 halves it and 0 removes it.
            body->SetGravity(m_pWorld->GetGravity() * settings->m_fGravityFactor);
            if (volume->m_bKinematic)
                body->SetKinematic(true);
            // Outside a blend the bodies exist but are not simulated; OnBlendIn and OnBlendOut
            // switch between the same two states.
            if (m_bBlendedIn)
                body->DisableDeactivation();
            else
                body->DisableSimulation();
        }
        // Kinematic entries lead (they are the ones placed every update), each new one first.
        if (volume->m_bKinematic)
        {
            ::new (static_cast<void*>(m_vEntries.InsertAt(0))) SEntry(entry);
            // Volumes K1, D1, K2, D2, with K kinematic, end up as K2, K1, D1, D2 and a count of 2,
            // so the range [0, 2) is what PostUpdate places.
            ++m_uKinematicCount;
        }
        else
            m_vEntries.Append(entry);
    }
    // Indices are taken in a second pass because each insertion at the front shifts the entries
    // already there. The node's records and m_vRecordEntries grow together, so record r belongs to
    // entry m_vRecordEntries[r].
    m_oNode.m_vEntries.Clear();
    m_vRecordEntries.Clear();
    for (u32 i = 0; i < m_vEntries.GetCount(); ++i)
    {
        SEntry& entry = m_vEntries[i];
        if (!entry.m_pVolume->m_bKinematic && entry.m_iBone >= 0)
        {
            qSPhysicBoneEntry record;
            record.m_uBone = u32(entry.m_iBone);
            m_oNode.m_vEntries.Append(record);
            m_vRecordEntries.Append(i);
        }
        // An empty parent string gives -1, since a label always starts with "Volume ". Such an
        // entry keeps its rest matrix in _OnNodeUpdate.
        entry.m_iParent = FindEntry(entry.m_pVolume->m_sParentVolume);
    }
    RefreshRecordsFromRest();
}

i32 qCEntityCpntPhysicSkeletonAnim::FindEntry(const qCTString<qChar>& label) const
{
    for (u32 i = 0; i < m_vEntries.GetCount(); ++i)
        if (m_vEntries[i].m_pVolume->GetLabel() == label)
            return i32(i);
    return -1;
}

void qCEntityCpntPhysicSkeletonAnim::DestroyEntries()
{
    // Joints go first because Bullet constraints hold references to their two bodies, and removing
    // them needs m_pWorld, which is cleared at the end.
    DestroyJoints();
    for (SEntry& entry : m_vEntries)
        if (qIDynamicBody* body = entry.m_pBody)
        {
            entry.m_pBody = nullptr;
            if (body->IsActive())
                body->SetActive(false);
            if (qIPhysicWorld* world = body->GetWorld())
                world->DestroyDynamicPrimitive(body);
        }
    m_vEntries.Clear();
    m_uKinematicStart = 0;
    m_uKinematicCount = 0;
    m_oNode.m_vEntries.Clear();
    m_vRecordEntries.Clear();
    m_pWorld = nullptr;
}

// Puts the local bind matrix in each record, so the node outputs the rest pose until the
// simulation has written something. Bones outside the skeleton get identity.
void qCEntityCpntPhysicSkeletonAnim::RefreshRecordsFromRest()
{
    const qCSkeleton* skeleton = m_oNode.m_pSkeleton.Get();
    for (qSPhysicBoneEntry& record : m_oNode.m_vEntries)
        record.m_mMatrix =
            skeleton && record.m_uBone < skeleton->GetBoneCount() ? skeleton->m_vBones[record.m_uBone].m_mLocalBind
                                                                  : qCMatrix4::Identity;
}

void qCEntityCpntPhysicSkeletonAnim::BindPersistentData()
{
    qIEntityCpntAnimNode::BindPersistentData();
    const qCVec3 scale = GetGraphicScale();
    // Bodies receive the graphic's scale here, as a separate property; PlaceBodies normalizes the
    // axes of the transforms it sends them.
    for (SEntry& entry : m_vEntries)
        if (entry.m_pBody)
            entry.m_pBody->SetScale(scale);
}

void qCEntityCpntPhysicSkeletonAnim::PlaceBodies(u32 first, u32 count)
{
    // The range is clamped to the entry count, so a count that is too large is harmless.
    const u32 end = first + count < m_vEntries.GetCount() ? first + count : m_vEntries.GetCount();
    for (u32 i = first; i < end; ++i)
    {
        const SEntry& entry = m_vEntries[i];
        if (!entry.m_pBody || !entry.m_pNode)
            continue;
        // The world matrix is read just below, so a parented node is updated first; otherwise the
        // body could be placed from an outdated transform.
        if (entry.m_pNode->GetParent())
            entry.m_pNode->UpdateTransformNow();
        // Offset, then the attach point's own transform, then the bone, then the node.
        qCMatrix4 placed = entry.m_pVolume->m_mLocal;
        if (entry.m_bHasExtra)
            placed = Composed(placed, entry.m_mExtra);
        if (entry.m_iBone >= 0)
            placed = Composed(placed, GetBonePoseMatrix(entry.m_iBone));
        placed = Composed(placed, entry.m_pNode->GetWorldMatrix());
        placed.NormalizeAxes2();
        entry.m_pBody->SetTransform(placed);
    }
}

void qCEntityCpntPhysicSkeletonAnim::PostUpdate(const qSTime&)
{
    // Only the kinematic range is placed. Moving the simulated bodies here would overwrite the
    // solver's result on every update.
    PlaceBodies(m_uKinematicStart, m_uKinematicCount);
}

// Runs once per blend-in: it unregisters itself even if BuildJoints returned early, and the next
// OnBlendIn registers it again.
void qCEntityCpntPhysicSkeletonAnim::LastUpdate(const qSTime&)
{
    if (!m_bJointsBuilt)
        BuildJoints();
    if (m_bLastRegistered)
    {
        UnregisterLastUpdate(kLastPriority);
        m_bLastRegistered = false;
    }
}

void qCEntityCpntPhysicSkeletonAnim::BuildJoints()
{
    const qCEntityCpntPhysicSkeletonAnimSettings* settings = GetAnimSettings();
    const qCSkeleton* skeleton = m_oNode.m_pSkeleton.Get();
    auto* bulletWorld = dynamic_cast<qCBulletWorld*>(m_pWorld);
    btDiscreteDynamicsWorld* library = bulletWorld ? bulletWorld->GetDynamicsWorld() : nullptr;
    // Leaving here keeps m_bJointsBuilt false, so _OnNodeUpdate stays idle and the bones hold
    // their rest matrices.
    if (!settings || !skeleton || !library || !GetAnimatedGraphic())
        return;
    const qCVec3 s = GetGraphicScale();
    for (const qCBonePhysicConstraintSettings* record : settings->m_vpConstraints)
    {
        if (!record)
            continue;
        const i32 a = FindEntry(record->m_sVolumeA);
        const i32 b = FindEntry(record->m_sVolumeB);
        // Both ends need a bone because the frames come from the bind pose, and a joint can't link
        // a body to itself.
        if (a < 0 || b < 0 || a == b || m_vEntries[a].m_iBone < 0 || m_vEntries[b].m_iBone < 0)
            continue;
        const SEntry& ea = m_vEntries[a];
        const SEntry& eb = m_vEntries[b];
        btRigidBody* bodyA = RigidOf(ea.m_pBody);
        btRigidBody* bodyB = RigidOf(eb.m_pBody);
        const u32 bones = skeleton->GetBoneCount();
        if (!bodyA || !bodyB || u32(ea.m_iBone) >= bones || u32(eb.m_iBone) >= bones)
            continue;
        const qCMatrix4& restA = skeleton->m_vBones[ea.m_iBone].m_mModelBind;
        const qCMatrix4& restB = skeleton->m_vBones[eb.m_iBone].m_mModelBind;
        // Both frames describe bone B at rest, one seen from each body, so they coincide in the
        // bind pose and the joint pivots at bone B. Along x: local A 1 and bone A 2 put body A at
        // 3; bone B at 5 gives frame A = 2. Local B 1 puts body B at 6, so frame B = -1. Both land
        // on 5.
        qCMatrix4 frameA = Composed(restB, InverseOr(Composed(ea.m_pVolume->m_mLocal, restA)));
        qCMatrix4 frameB = InverseOr(eb.m_pVolume->m_mLocal);
        // Bind data is unscaled while the bodies live in the scaled world. With a scale of 2, an
        // offset of 2 in frame A becomes 4. Only translations are scaled.
        for (qCMatrix4* frame : {&frameA, &frameB})
        {
            frame->m_af[3][0] *= s.m_fX;
            frame->m_af[3][1] *= s.m_fY;
            frame->m_af[3][2] *= s.m_fZ;
        }
        auto* joint = new btGeneric6DofSpringConstraint(*bodyA, *bodyB, ToBtTransform(WithUnitAxes(frameA)),
                                                        ToBtTransform(WithUnitAxes(frameB)), true);
        // Axes 0 to 2 are linear and 3 to 5 angular, all sharing one stiffness and damping. The
        // equilibrium points stay at Bullet's initial zero, so the springs pull towards the bind
        // pose.
        for (int axis = 0; axis < 6; ++axis)
        {
            joint->enableSpring(axis, true);
            joint->setStiffness(axis, record->m_fStiffness);
            joint->setDamping(axis, record->m_fDamping);
        }
        // Bullet locks an axis whose bounds are equal and frees one whose lower bound exceeds its
        // upper. With the default settings the linear axes are locked at 0, and the angular ones
        // are free, since 0 is above -0.17453292.
        joint->setLinearLowerLimit(ToBt(record->m_v3LinearLower));
        joint->setLinearUpperLimit(ToBt(record->m_v3LinearUpper));
        joint->setAngularLowerLimit(ToBt(record->m_v3AngularLower));
        joint->setAngularUpperLimit(ToBt(record->m_v3AngularUpper));
        // The true flag turns off collisions between the two linked bodies, whose shapes may
        // overlap at the joint. Bullet does not take ownership, so the pointer is kept for
        // DestroyJoints to delete.
        library->addConstraint(joint, true);
        m_vpJoints.Append(joint);
    }
    // Set even when every record was skipped; it means the build has run, not that joints exist.
    m_bJointsBuilt = true;
}

void qCEntityCpntPhysicSkeletonAnim::DestroyJoints()
{
    auto* bulletWorld = dynamic_cast<qCBulletWorld*>(m_pWorld);
    btDiscreteDynamicsWorld* library = bulletWorld ? bulletWorld->GetDynamicsWorld() : nullptr;
    for (u32 i = m_vpJoints.GetCount(); i-- > 0;)
    {
        // A constraint must leave the world before it is deleted, or the solver would keep a
        // dangling pointer.
        if (library)
            library->removeConstraint(m_vpJoints[i]);
        delete m_vpJoints[i];
    }
    m_vpJoints.Clear();
    m_bJointsBuilt = false;
}

void qCEntityCpntPhysicSkeletonAnim::_OnNodeUpdate(qCAnimPhysicNode*, const qSTime&)
{
    if (!m_bJointsBuilt)
        return;
    const qCVec3 s = GetGraphicScale();
    for (u32 r = 0; r < m_oNode.m_vEntries.GetCount() && r < m_vRecordEntries.GetCount(); ++r)
    {
        const SEntry& child = m_vEntries[m_vRecordEntries[r]];
        // Without a parent entry there is nothing to be relative to, so the record keeps the
        // matrix it has.
        if (child.m_iParent < 0 || u32(child.m_iParent) >= m_vEntries.GetCount())
            continue;
        const SEntry& parent = m_vEntries[child.m_iParent];
        if (!child.m_pBody || !parent.m_pBody)
            continue;
        qCMatrix4 parentBody, childBody;
        parent.m_pBody->GetTransform(parentBody);
        child.m_pBody->GetTransform(childBody);
        // A body sits at local offset then bone, so applying the inverse offset first recovers the
        // parent's bone in the world.
        const qCMatrix4 parentBone = Composed(parent.m_pVolume->m_mInverseLocal, parentBody);
        qCMatrix4 relative = Composed(childBody, InverseOr(parentBone));
        // Back from world units to skeleton units before the child's own unscaled offset is
        // removed. Along x with scale 2, a parent body at 6 with no offset and a child body at 12
        // give 6, then 3; a child offset of 1 leaves the bone 2 from its parent.
        relative.m_af[3][0] /= s.m_fX;
        relative.m_af[3][1] /= s.m_fY;
        relative.m_af[3][2] /= s.m_fZ;
        m_oNode.m_vEntries[r].m_mMatrix = Composed(child.m_pVolume->m_mInverseLocal, relative);
    }
}

void qCEntityCpntPhysicSkeletonAnim::OnActivate()
{
    qIEntityCpntAnimNode::OnActivate();
    // Places every body, simulated ones included, so that they start from the animated pose. Stop
    // follows so that motion from before the jump is not carried over.
    PlaceBodies(0, m_vEntries.GetCount());
    for (SEntry& entry : m_vEntries)
        if (entry.m_pBody)
            entry.m_pBody->Stop();
}

void qCEntityCpntPhysicSkeletonAnim::OnDeactivate()
{
    qIEntityCpntAnimNode::OnDeactivate();
}

void qCEntityCpntPhysicSkeletonAnim::OnBlendIn()
{
    qIEntityCpntAnimNode::OnBlendIn();
    m_oNode.m_oUpdateDelegate =
        qCAnimPhysicNode::UpdateDelegate::FromMember<&qCEntityCpntPhysicSkeletonAnim::_OnNodeUpdate>(this);
    for (SEntry& entry : m_vEntries)
        if (entry.m_pBody)
            entry.m_pBody->DisableDeactivation();
    // The two flags pair each registration with one removal, so repeated blend-ins don't register
    // twice. LastUpdate may already have cleared its own flag by the time of the blend-out.
    if (!m_bPostRegistered)
    {
        RegisterPostUpdate(kPostPriority);
        m_bPostRegistered = true;
    }
    if (!m_bLastRegistered)
    {
        RegisterLastUpdate(kLastPriority);
        m_bLastRegistered = true;
    }
}

void qCEntityCpntPhysicSkeletonAnim::OnBlendOut()
{
    if (m_bPostRegistered)
    {
        UnregisterPostUpdate(kPostPriority);
        m_bPostRegistered = false;
    }
    for (SEntry& entry : m_vEntries)
        if (entry.m_pBody)
            entry.m_pBody->DisableSimulation();
    // With the delegate cleared, nothing writes the records any more, and the rest matrices
    // restored below stay in place until the next blend-in.
    m_oNode.m_oUpdateDelegate = qCAnimPhysicNode::UpdateDelegate();
    if (m_bLastRegistered)
    {
        UnregisterLastUpdate(kLastPriority);
        m_bLastRegistered = false;
    }
    if (m_bJointsBuilt)
        DestroyJoints();
    RefreshRecordsFromRest();
    qIEntityCpntAnimNode::OnBlendOut();
}

void qCEntityCpntPhysicSkeletonAnim::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* view)
{
    const qCEntityCpntPhysicSkeletonAnimSettings* settings = GetAnimSettings();
    if (!renderer || !settings)
        return;
    // Any one of three switches is enough: the global physics flag, this component's setting or a
    // request from the view.
    if (!qIDebugDrawFlags::IsOn(qIPhysicSceneContext::kTypeId) && !settings->m_bDebugDraw &&
        !(view && view->IsRequested()))
        return;
    qSImDrawParams params = qSImDrawParams::GetDefault();
    params.m_bWireframe = 1;
    params.m_oColor = qSPhysicFlags::GetInstance().GetMaskColour(settings->m_oFilter.m_uGroup);
    // Each body's own shape (box, capsule, cylinder or sphere) where the simulation holds it.
    for (const SEntry& entry : m_vEntries)
    {
        if (!entry.m_pBody || !entry.m_pBody->GetCollisionObject())
            continue;
        if (auto* world = static_cast<qCBulletWorld*>(entry.m_pBody->GetWorld()))
            world->DebugDrawObject(entry.m_pBody->GetCollisionObject(), renderer, params);
    }
}
