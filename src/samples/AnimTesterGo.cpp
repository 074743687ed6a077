/*
 * Plays one animation on a geometry component and draws its skeleton, poses and boxes for
 * inspection. Refresh binds the skeleton and the animation to the animation node and sets its
 * speed or fixed time. While the game runs, the scene's step schedule calls Execute, which updates
 * visibility and then lets Animate advance the node, twist up to two bones and hand the resulting
 * world pose to the graphic object. DebugDraw reads that same world pose, so what it shows is the
 * result of the latest Animate. The object must leave the schedule before it goes away.
 */
#include "samples/AnimTesterGo.h"

#include "samples/TestObjectSupport.h"

#include "animation/AnimGraphic3dObject.h"
#include "animation/SkeletonTools.h"
#include "game_objects/GameAtomStep.h"
#include "game_objects/GameObjectClasses.h"
#include "game_framework/GameScene.h"
#include "game_objects/GoBone.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "render/Geometry.h"
#include "render/Mesh.h"
#include "render/scenegraph/SceneGraph.h"
#include "world/StaticMeshAnimation.h"

#include <cmath>

using namespace qTestObjects;

namespace
{
void FillAnimTester(qIMetaClass* meta)
{
    SetTestClass(meta, qCAnimTesterGO::kVersionMajor, qCAnimTesterGO::kVersionMinor, "Animation tester"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
}
} // namespace

Q_META_CLASS_REGISTER(qCAnimTesterGO, qCGameObject, MetaClassOption_NoCopy, &FillAnimTester)

qCAnimTesterGO::qCAnimTesterGO() : qIScheduleStep(kStepPriority)
{
    AddComponent(&m_oGeometry, "Geometry"_qs);
}

qCAnimTesterGO::~qCAnimTesterGO()
{
    // The schedule refers to this object, so the link has to go before the members are destroyed.
    // The geometry component is itself a member and is unregistered for the same reason.
    LeaveStep();
    RemoveComponent(&m_oGeometry);
}

// The order of the calls is the stored format. A new field goes at the end behind a higher minor
// version, or existing data would be read out of step.
bool qCAnimTesterGO::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    if (!s.IsFullObjects())
        return true;
    if (!SerializeVec3Floats(s, m_v3Position) || !SerializeQuaternionFloats(s, m_qRotation) ||
        !s.SerializeObject(m_oGeometry, "m_oGeometry") || !s.SerializeBool(m_bDrawSkeleton, "m_bDrawSkeleton") ||
        !s.SerializeBool(m_bDrawSkeletonDefault, "m_bDrawSkeletonDefault") ||
        !s.SerializeBool(m_bDrawSampledPose, "m_bDrawSampledPose") || !m_rrAnim.Serialize(s))
        return false;
    // Saving writes the fields of the class's current version, while loading follows the version
    // found in the data. Data of minor 3 is read up to m_bDrawPose, and the bone twists, trails
    // and box flags keep the values they had.
    const u32 minor = s.IsSaving() ? s_pMetaClass->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 1 && (!s.SerializeFloat(m_fPlaySpeed, "m_fPlaySpeed") || !s.SerializeFloat(m_fFixedTime, "m_fFixedTime")))
        return false;
    if (minor >= 2 && !s.SerializeBool(m_bUseFixedTime, "m_bUseFixedTime"))
        return false;
    if (minor >= 3 && !s.SerializeBool(m_bDrawPose, "m_bDrawPose"))
        return false;
    if (minor >= 4 && (!s.SerializeString(m_sBone1, "m_sBone1") || !s.SerializeFloat(m_fBone1Angle, "m_fBone1Angle") ||
                       !s.SerializeString(m_sBone2, "m_sBone2") || !s.SerializeFloat(m_fBone2Angle, "m_fBone2Angle")))
        return false;
    if (minor >= 5 && !s.SerializeBool(m_bDrawTrails, "m_bDrawTrails"))
        return false;
    if (minor >= 6 &&
        (!s.SerializeBool(m_bDrawPoseBox, "m_bDrawPoseBox") || !s.SerializeBool(m_bDrawMeshBox, "m_bDrawMeshBox")))
        return false;
    return minor < 7 || s.SerializeBool(m_bDrawGrownPoseBox, "m_bDrawGrownPoseBox");
}

void qCAnimTesterGO::GetClassLabel(qCTString<qChar>& out) const
{
    m_oGeometry.GetClassLabel(out);
}

qCAnimGraphic3dObject* qCAnimTesterGO::GetAnimatedObject() const
{
    return GetAnimatedGraphicObject(m_oGeometry.GetGraphicObject());
}

void qCAnimTesterGO::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    // The stored transform is copied to the node here, because loading fills just the members.
    SetWorldRotation(m_qRotation);
    SetWorldPosition(m_v3Position);
    Refresh();
}

void qCAnimTesterGO::OnExitScene()
{
    LeaveStep();
    qCGameObject::OnExitScene();
}

void qCAnimTesterGO::OnGameStart()
{
    qCGameObject::OnGameStart();
    // A second start without a stop must not add the step twice. If the scene gives no schedule,
    // m_pSteps stays null and the next start tries again.
    if (!m_pSteps)
    {
        m_pSteps = GetSceneScaledSteps(this);
        if (m_pSteps)
            m_pSteps->AddStep(this);
    }
}

void qCAnimTesterGO::OnGameStop()
{
    LeaveStep();
    qCGameObject::OnGameStop();
}

// Clearing the pointer makes repeated calls harmless: stopping the game, leaving the scene and the
// destructor may each call this in turn.
void qCAnimTesterGO::LeaveStep()
{
    if (m_pSteps)
        m_pSteps->UnlinkStep(this);
    m_pSteps = nullptr;
}

void qCAnimTesterGO::ApplyShown()
{
    const bool shown = m_bShow && IsActive();
    // m_bShown remembers the state last given to the node, so the node is touched on a change and
    // not on every step.
    if (shown == m_bShown)
        return;
    if (qCBasic3dGraphNode* node = m_oGeometry.GetNode())
        node->SetEnabled(shown);
    m_bShown = shown;
}

void qCAnimTesterGO::SetActive(bool active)
{
    qCGameObject::SetActive(active);
    if (active != m_bShown)
    {
        if (qCBasic3dGraphNode* node = m_oGeometry.GetNode())
            node->SetEnabled(active);
        m_bShown = active;
    }
}

void qCAnimTesterGO::SetPosition(const qCVec3& position)
{
    m_v3Position = position;
    SetWorldPosition(position);
}

void qCAnimTesterGO::SetRotation(const qCQuaternion& rotation)
{
    m_qRotation = rotation;
    SetWorldRotation(rotation);
}

void qCAnimTesterGO::SetWorldPosition(const qCVec3& position)
{
    m_v3WorldPosition = position;
    qCBasic3dGraphNode* node = m_oGeometry.GetNode();
    // Setting the same position again does not mark the node dirty.
    if (node && !(node->GetPosition() == position))
    {
        node->SetPosition(position);
        node->_MarkDirty();
    }
}

void qCAnimTesterGO::SetWorldRotation(const qCQuaternion& rotation)
{
    m_qWorldRotation = rotation;
    if (qCBasic3dGraphNode* node = m_oGeometry.GetNode())
        node->SetRotation(rotation);
}

qCVec3 qCAnimTesterGO::GetScale()
{
    m_v3ScaleCache = m_oGeometry.m_v3Scale;
    return m_v3ScaleCache;
}

void qCAnimTesterGO::SetScale(const qCVec3& scale)
{
    m_v3Scale = scale;
    m_oGeometry.SetScale(scale);
}

void qCAnimTesterGO::SetAnimation(const qCTResourceRef<qCAnimation>& animation)
{
    m_rrAnim.Set(animation.m_sFolder, animation.m_sName);
    Refresh();
}

void qCAnimTesterGO::Refresh()
{
    if (!m_rrAnim.IsEmpty())
        m_rrAnim.Resolve();
    qCAnimGraphic3dObject* animated = GetAnimatedObject();
    qCAnimation* animation = m_rrAnim.Get();
    if (!animated || !animation)
        return;
    m_oAnimNode.SetSkeleton(animated->GetSkeleton());
    // Play is skipped when the animation is already current, so changing another setting does not
    // restart it.
    if (m_oAnimNode.GetCurrentAnimation() != animation)
        m_oAnimNode.Play(qSAnimPlayRequest(qSAnimPlayRequest(), m_rrAnim.GetPointer()), 0.0f);
    if (m_bUseFixedTime)
    {
        // Speed 0 holds the clock, and the time is kept between 0 and the duration: for a 2 second
        // animation, 5 becomes 2 and -1 becomes 0.
        m_oAnimNode.SetSpeed(0.0f);
        m_oAnimNode.SetTime(m_fFixedTime > 0.0f ? std::min(m_fFixedTime, animation->GetDuration()) : 0.0f);
    }
    else
        m_oAnimNode.SetSpeed(m_fPlaySpeed);
    // One step with the scene's own frame time, so a refresh during play keeps the clock.
    m_oAnimNode.Update(GetScene() ? GetScene()->GetSceneTime() : qSTime());
}

void qCAnimTesterGO::Execute(const qSTime& time)
{
    ApplyShown();
    Animate(time);
}

void qCAnimTesterGO::Twist(const qCTString<>& name, f32 angle, i32& index)
{
    // An angle of 0 or an empty name switches the twist off. Otherwise an animated object must
    // exist, which Animate checks before calling.
    if (angle == 0.0f || name.IsEmpty())
        return;
    qCAnimGraphic3dObject* animated = GetAnimatedObject();
    index = animated->GetSkeleton()->FindBoneIndex(name);
    if (index < 0 || u32(index) >= m_oLocalPose.GetCount())
        return;
    qCQuaternion& q = m_oLocalPose.m_vTransforms[u32(index)].m_qRotation;
    // A rotation about the Z axis by angle, in radians. The quaternion takes the half angle:
    // 1.5708 gives about (0, 0, 0.707, 0.707).
    const qCQuaternion r(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
    q.SetProduct(r, q);
}

void qCAnimTesterGO::Animate(const qSTime& time)
{
    qCAnimGraphic3dObject* animated = GetAnimatedObject();
    if (!animated || !m_rrAnim.Get())
        return;
    m_oAnimNode.Update(time);
    m_oAnimNode.Evaluate(m_oLocalPose, true);
    if (m_oLocalPose.IsEmpty())
        return;
    // The twists change the local pose, so they must come before the world matrices are computed;
    // that way the bones below a twisted bone follow it.
    Twist(m_sBone1, m_fBone1Angle, m_iBone1Index);
    Twist(m_sBone2, m_fBone2Angle, m_iBone2Index);
    ComputeBoneWorldMatrices(m_oLocalPose, m_oWorldPose, *animated->GetSkeleton());
    animated->SetExternalWorldPose(&m_oWorldPose);
}

void qCAnimTesterGO::GetDebugBox(qCOBox3& out) const
{
    out = qCOBox3();
    if (const qCAnimGraphic3dObject* animated = GetAnimatedObject())
        out.m_b3Box = animated->GetLocalBox();
    else
        out.m_b3Box = qCBox3::Empty;
}

void qCAnimTesterGO::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCAnimGraphic3dObject* animated = GetAnimatedObject();
    const qCBasic3dGraphNode* node = m_oGeometry.GetNode();
    if (!renderer || !animated || !node)
        return;
    const qCMatrix4& m = node->GetWorldMatrix();
    const qCSkeletonPtr& skeleton = animated->GetSkeleton();
    if (m_bDrawSkeleton)
        skeleton->DrawBindPose(*renderer, m, qSImDrawParams(params.m_oDrawParams, kWhite));
    if (m_bDrawSkeletonDefault)
        skeleton->DrawBindPose(*renderer, m, kBlue);
    if (m_bDrawMeshBox)
    {
        qSImBoxDesc box;
        box.m_v3Min = animated->GetLocalBox().m_v3Min;
        box.m_v3Max = animated->GetLocalBox().m_v3Max;
        renderer->DrawBox(box, qSImDrawParams(qCColor(0.5f, 0.5f, 0.5f, 1.0f)));
    }
    // The bind poses and the mesh box above need no animation; everything below does.
    const qCAnimation* animation = m_rrAnim.Get();
    if (!animation)
        return;
    if (m_bDrawPoseBox)
        renderer->DrawBox(m_oWorldPose.m_oBox, m, qSImDrawParams(kYellow));
    if (m_bDrawGrownPoseBox)
    {
        qCBox3 meshBox = qCBox3::Empty;
        if (const qCGeometry* geometry = m_oGeometry.m_oGeometry.Get())
            meshBox = geometry->m_oBounds;
        const qCVec3 half = !meshBox.IsValid() ? qCVec3(0.0f, 0.0f, 0.0f) : (meshBox.m_v3Max - meshBox.m_v3Min) * 0.5f;
        const qCVec3 centre = !meshBox.IsValid() ? qCVec3(0.0f, 0.0f, 0.0f) : (meshBox.m_v3Max + meshBox.m_v3Min) * 0.5f;
        // The pose box is grown on all axes by the mesh's largest half extent and moved by its
        // centre. A mesh box from (-1, 0, -1) to (1, 4, 1) gives h = 2 and centre (0, 2, 0), so a
        // pose box from (0, 0, 0) to (0, 3, 0) becomes (-2, 0, -2) to (2, 7, 2). Without valid
        // mesh bounds both are 0 and the box keeps its size.
        const f32 h = std::max(half.m_fX, std::max(half.m_fY, half.m_fZ));
        qSImBoxDesc box;
        box.m_v3Min = m_oWorldPose.m_oBox.m_v3Min - qCVec3(h, h, h) + centre;
        box.m_v3Max = m_oWorldPose.m_oBox.m_v3Max + qCVec3(h, h, h) + centre;
        renderer->DrawBox(box, qSImDrawParams(kRed));
    }
    // Sampled afresh from the animation at the node's current time, so it lacks the bone twists
    // that the yellow pose below includes.
    if (m_bDrawSampledPose)
        DrawAnimationPose(skeleton, *renderer, m, m_rrAnim.GetPointer(), m_oAnimNode.m_fCurrentTime, kRed);
    if (m_bDrawPose)
        skeleton->DrawWorldPose(*renderer, m_oWorldPose.m_vMatrices, m, kYellow);
    if (m_bDrawTrails && animation->GetDuration() > 0.0f)
        DrawTrajectories(skeleton, *renderer, m, m_rrAnim.GetPointer(), 0.0f, animation->GetDuration(),
                         qCColor(1.0f, 0.0f, 1.0f, 1.0f));
}

// The result is never null and belongs to the caller, who must delete it. It is empty without a
// geometry, and its entries can be null, so users must check each one.
qCTVector<qCMesh*>* qCAnimTesterGO::GetMeshParts() const
{
    auto* parts = new qCTVector<qCMesh*>();
    if (const qCGeometry* geometry = m_oGeometry.m_oGeometry.Get())
    {
        for (u32 i = 0; i < geometry->m_vMeshes.GetCount(); ++i)
            parts->Append(geometry->m_vMeshes[i].Get());
    }
    return parts;
}
