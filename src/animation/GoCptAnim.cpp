/*
 * Implements the components that attach animation resources to a game object, and the bone lookup
 * over its geometry. The track and geometry components resolve their animation reference when they
 * enter a scene, release it when they leave, and reset m_uRuntime at game start and stop. Playback
 * and bone queries on the geometry component go through GetAnimatedObject, which yields an object
 * only for skinned geometry with a skeleton. Playing and speed changes also need that object to be
 * in a scene graph. Registering the geometry class also installs FindGoBoneOnGeometry as the bone
 * finder.
 */
#include "animation/GoCptAnim.h"

#include "animation/AnimGraphic3dObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaRegistry.h"
#include "render/scenegraph/SceneGraph.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/Skeleton.h"

#include <vector>

Q_META_CLASS_REGISTER(qCGoCptAnimDic, qCGoComponent, MetaClassOption_None, &qCGoCptAnimDic::_RegisterMembers)
Q_META_CLASS_REGISTER(qCGoCptAnimTrack, qCGoComponent, MetaClassOption_None, &qCGoCptAnimTrack::_RegisterMembers)
Q_META_CLASS_REGISTER(qCGoCptGeometryAnim, qCGoCptGeometry, MetaClassOption_None,
                      &qCGoCptGeometryAnim::_RegisterMembers)

void qCGoCptAnimDic::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Anim Dictionnary component"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCGoCptAnimDic, m_oAnimDic, NextMemberId()))
        a->SetLabel("Dictionnary"_qs);
}

bool qCGoCptAnimDic::Serialize(qISerializer& s)
{
    return qCGoComponent::Serialize(s) && s.SerializeObject(m_oAnimDic, nullptr);
}

void qCGoCptAnimTrack::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Anim track component"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCGoCptAnimTrack, m_bLoop, NextMemberId()))
        a->SetLabel("Loop"_qs);
}

bool qCGoCptAnimTrack::Serialize(qISerializer& s)
{
    return qCGoComponent::Serialize(s) && m_rAnimation.Serialize(s);
}

void qCGoCptAnimTrack::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    // An empty reference is a normal state for a track with no animation chosen, so it is skipped
    // rather than resolved.
    if (!m_rAnimation.IsEmpty())
        m_rAnimation.Resolve();
    m_uRuntime = 0;
}

void qCGoCptAnimTrack::OnExitScene()
{
    // Leaving undoes entering in reverse: the reference taken after the base class entered is
    // dropped before the base class exits.
    m_rAnimation.Release();
    qCGoComponent::OnExitScene();
}

void qCGoCptAnimTrack::OnGameStart()
{
    qCGoComponent::OnGameStart();
    m_uRuntime = 0;
}

void qCGoCptAnimTrack::OnGameStop()
{
    m_uRuntime = 0;
    qCGoComponent::OnGameStop();
}

void qCGoCptAnimTrack::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    const qCAnimation* animation = m_rAnimation.Get();
    // A path needs exactly one track. An animation with several tracks, or with none, has no
    // single line to show and draws nothing.
    if (!renderer || !animation || animation->GetTrackCount() != 1)
        return;
    const qCAnimationTrack& track = animation->GetTrack(0);
    // The keys are whole bone transforms, while the polyline wants a count and a pointer to packed
    // positions, so the translations are gathered first. They are passed as stored, without the
    // owner's transform.
    std::vector<qCVec3> points;
    points.reserve(track.m_vKeys.GetCount());
    for (const qSBoneTransform& key : track.m_vKeys)
        points.push_back(key.m_v3Translation);
    renderer->DrawPolyline({u32(points.size()), points.data()}, false, qSImDrawParams::GetDefault());
}

void qCGoCptGeometryAnim::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Geometry animated component"_qs);
    // Components own the bone finder's answers: install it with the first one.
    SetGoBoneFinder(&FindGoBoneOnGeometry);
}

bool qCGoCptGeometryAnim::Serialize(qISerializer& s)
{
    if (!qCGoCptGeometry::Serialize(s) || !m_rAnimation.Serialize(s))
        return false;
    // Saving uses the current minor version, so the flag is written every time. Loading uses the
    // version recorded for this class: a 1.0 stream gives minor 0, the function returns true
    // without reading, and m_bFlag keeps the value it had.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    return minor < 1 || s.SerializeBool(m_bFlag, "m_bFlag");
}

bool qCGoCptGeometryAnim::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base class gets the record first, and one it has already upgraded is not looked at again
    // for the old name.
    if (qCGoCptGeometry::UpgradeClassInfo(record))
        return true;
    return RenameLoadedClass(record, "qCGoCptGeometryAnm"_qs, "qCGoCptGeometryAnim"_qs);
}

void qCGoCptGeometryAnim::OnEnterScene()
{
    qCGoCptGeometry::OnEnterScene();
    if (!m_rAnimation.IsEmpty())
        m_rAnimation.Resolve();
}

void qCGoCptGeometryAnim::OnExitScene()
{
    m_rAnimation.Release();
    qCGoCptGeometry::OnExitScene();
}

void qCGoCptGeometryAnim::OnGameStart()
{
    qCGoCptGeometry::OnGameStart();
    m_uRuntime = 0;
}

void qCGoCptGeometryAnim::OnGameStop()
{
    m_uRuntime = 0;
    qCGoCptGeometry::OnGameStop();
}

// Looks the object up anew on each call and keeps no pointer, so a replaced graphic object is
// picked up at once. Callers must expect null whenever the geometry is not skinned, its object is
// of another type, or the skeleton is absent.
qCAnimGraphic3dObject* qCGoCptGeometryAnim::GetAnimatedObject() const
{
    auto* animated = IsSkinned() ? dynamic_cast<qCAnimGraphic3dObject*>(GetGraphicObject()) : nullptr;
    return animated && animated->HasSkeleton() ? animated : nullptr;
}

namespace
{
// The stricter test used by the calls that change playback. Bone queries use GetAnimatedObject
// directly, so they can still answer while the object is outside a scene graph.
qCAnimGraphic3dObject* AnimatedInScene(const qCGoCptGeometryAnim& component)
{
    qCAnimGraphic3dObject* animated = component.GetAnimatedObject();
    return animated && animated->GetSceneGraph() ? animated : nullptr;
}
} // namespace

bool qCGoCptGeometryAnim::PlayAnimation(const qCAnimationPtr& animation, f32 blendTime, bool loop)
{
    qCAnimGraphic3dObject* animated = AnimatedInScene(*this);
    if (!animated)
        return false;
    animated->PlayAnimation(animation, blendTime, loop);
    return true;
}

void qCGoCptGeometryAnim::SetPlaySpeed(f32 speed)
{
    qCAnimGraphic3dObject* animated = AnimatedInScene(*this);
    if (!animated)
        return;
    // The speed is stored only after the object test. A call that comes too early leaves the
    // previous value in place and has to be repeated once the object is in a scene graph.
    m_fPlaySpeed = speed;
    animated->m_oAnimTree.SetSpeed(speed);
}

bool qCGoCptGeometryAnim::IsAnimated() const
{
    return GetAnimatedObject() != nullptr;
}

bool qCGoCptGeometryAnim::GetBoneModelMatrix(const qCTStringRef<>& boneName, qCMatrix4& out) const
{
    const qCAnimGraphic3dObject* animated = GetAnimatedObject();
    if (!animated)
        return false;
    const i32 bone = animated->FindPoseBone(boneName, nullptr);
    // The sign must be tested before the cast below, since -1 as a u32 would become index
    // 4294967295.
    if (bone < 0)
        return false;
    out = animated->GetBonePoseMatrix(u32(bone));
    return true;
}

bool qCGoCptGeometryAnim::GetBoneWorldMatrix(const qCTStringRef<>& boneName, qCMatrix4& out) const
{
    // The bone matrix goes into a local first, so the caller's matrix stays unchanged when the
    // node or the bone is not found.
    const qCBasic3dGraphNode* node = GetNode();
    qCMatrix4 model;
    if (!node || !GetBoneModelMatrix(boneName, model))
        return false;
    // The bone's model transform first, then the node's.
    out.SetProduct(node->GetWorldMatrix(), model);
    return true;
}

void qCGoCptGeometryAnim::SetNodeRotation(const qCQuaternion& rotation)
{
    if (qCBasic3dGraphNode* node = GetNode())
        node->SetRotation(rotation);
}

void qCGoCptGeometryAnim::SetNodePosition(const qCVec3& position)
{
    qCBasic3dGraphNode* node = GetNode();
    if (!node)
        return;
    // The comparison is exact, with no tolerance: setting the same position again neither writes
    // the node nor marks it dirty, while the smallest difference does both.
    const qCVec3 current = node->GetTranslation();
    if (current.m_fX == position.m_fX && current.m_fY == position.m_fY && current.m_fZ == position.m_fZ)
        return;
    node->SetTranslation(position);
    node->_MarkDirty();
}

void qCGoCptGeometryAnim::LabelStaticAnimation(qCAnimation& animation)
{
    animation.m_sLabel.Assign("Static"_qs);
}

// Walks the components in index order and stops at the first skeleton that knows the name. If the
// first geometry lacks the bone and the second has it at index 7, the result is 7 with the second
// one's object in skeleton. On -1 skeleton is not written, so callers must check the index before
// using it.
i32 FindGoBoneOnGeometry(qCGameObject* target, const qCTStringRef<qChar>& boneName, const qIGoBoneSource** skeleton)
{
    if (!target)
        return -1;
    for (u32 i = 0; i < target->GetComponentCount(); ++i)
    {
        // The cast is to the base geometry class, so a skinned geometry component of another kind
        // can also supply the bone.
        auto* geometry = dynamic_cast<qCGoCptGeometry*>(target->GetComponent(i));
        auto* animated = geometry && geometry->IsSkinned()
                             ? dynamic_cast<qCAnimGraphic3dObject*>(geometry->GetGraphicObject())
                             : nullptr;
        if (!animated || !animated->HasSkeleton())
            continue;
        // The skeleton names the bone; a pose that lacks it only makes the bone's lookups give
        // nothing, so an attachment made before its pose is ready still follows it afterwards.
        const i32 bone = animated->GetSkeleton()->FindBoneIndex(boneName);
        if (bone >= 0)
        {
            *skeleton = animated;
            return bone;
        }
    }
    return -1;
}
