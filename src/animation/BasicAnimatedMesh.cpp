/*
 * Builds and runs one mesh in a scene from a settings object that holds references to geometry and
 * material, an animation dictionary and a uniform scale. Build makes two nested graph nodes and,
 * for geometry with bones, an animated graphic object posed by a blend node; other geometry gets a
 * plain graphic object. Attach hooks the nodes into a graph and needs Build first. Update then
 * advances the blend node into the shared local pose, from which the world matrices are computed.
 * Detach undoes Attach, and Release deletes what Build allocated.
 */
#include "animation/BasicAnimatedMesh.h"

#include "animation/AnimGraphic3dObject.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/scenegraph/SceneGraph.h"

#include <cfloat>
#include <cstdio>

Q_META_CLASS_REGISTER(qCBasicAnimatedMeshSettings, qISerializable, MetaClassOption_None,
                      &qCBasicAnimatedMeshSettings::_RegisterMembers)
namespace
{
// Serves both as the dictionary key that Build looks up and as the label it writes on the
// animation found.
const qCTStringRef<> kStatic("Static");

void FillBasicAnimatedMesh(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qCBasicAnimatedMesh, qCNullClass, MetaClassOption_NoCopy, &FillBasicAnimatedMesh)

// ---- Settings

qCBasicAnimatedMeshSettings::qCBasicAnimatedMeshSettings()
{
    // The entry exists from construction, though it may have no animation behind it; Build copes
    // with a null result.
    m_oAnimDictionary.AddEntry(kStatic);
}

void qCBasicAnimatedMeshSettings::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Basic Animated Mesh Settings"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCBasicAnimatedMeshSettings, m_rGeometryRef, 0x02D25557u))
        a->SetLabel("Geometry"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCBasicAnimatedMeshSettings, m_rMaterialRef, 0x0016250Eu))
        a->SetLabel("Material"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCBasicAnimatedMeshSettings, m_oAnimDictionary, NextMemberId()))
        a->SetLabel("Anim dictionary"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCBasicAnimatedMeshSettings, m_fUniformScale, NextMemberId()))
        a->SetLabel("Uniform Scale"_qs);
}

bool qCBasicAnimatedMeshSettings::Serialize(qISerializer& s)
{
    // The order of the calls is the stream layout, so moving one changes the format. The first
    // failure stops the chain and leaves the later members as they were.
    return m_rGeometryRef.Serialize(s) && m_rMaterialRef.Serialize(s) &&
           s.SerializeObject(m_oAnimDictionary, nullptr) && s.SerializeFloat(m_fUniformScale, nullptr);
}

qCBasicAnimatedMesh* qCBasicAnimatedMeshSettings::CreateMesh()
{
    return new qCBasicAnimatedMesh(this);
}

void qCBasicAnimatedMeshSettings::LoadResources()
{
    // An empty reference is a valid setting, not an error: without a geometry reference Build
    // creates no graphic object, and without a material reference the override holds a null
    // material.
    if (!m_rGeometryRef.IsEmpty())
        m_rGeometryRef.Resolve();
    if (!m_rMaterialRef.IsEmpty())
        m_rMaterialRef.Resolve();
}

void qCBasicAnimatedMeshSettings::UnloadResources()
{
    m_rMaterialRef.Release();
    m_rGeometryRef.Release();
}

void qCBasicAnimatedMeshSettings::AddAnimation(const qCTStringRef<>& name)
{
    // Adding a name twice keeps the existing entry untouched.
    if (!m_oAnimDictionary.Contains(name))
        m_oAnimDictionary.AddEntry(name);
}

void qCBasicAnimatedMeshSettings::RemoveAnimation(const qCTStringRef<>& name)
{
    if (m_oAnimDictionary.Contains(name))
        m_oAnimDictionary.Remove(name);
}

// ---- Mesh

const qCSkeleton* qCBasicAnimatedMesh::GetSkeleton() const
{
    // The cast is valid only because Build sets m_bAnimated solely when it creates a
    // qCAnimGraphic3dObject, and Release clears it. Static meshes yield null.
    return m_bAnimated ? static_cast<qCAnimGraphic3dObject*>(m_pGraphicObject)->GetSkeleton().Get() : nullptr;
}

void qCBasicAnimatedMesh::Build(qIGameScene* owner)
{
    m_pOwner = owner;
    m_pRootNode = new qCBasic3dGraphNode;
    m_pMeshNode = new qCBasic3dGraphNode;
    m_pRootNode->AddChild(m_pMeshNode);
    if (!m_pSettings)
        return;
    const f32 scale = m_pSettings->m_fUniformScale;
    // At a scale of 1 the node keeps its initial transform and is not marked dirty here.
    if (!(scale == 1.0f))
    {
        m_pMeshNode->SetUniformScale(scale);
        m_pMeshNode->_MarkDirty();
    }

    const qCGeometryPtr geometry = m_pSettings->m_rGeometryRef.GetPointer();
    if (!m_pSettings->m_rGeometryRef.IsEmpty())
    {
        // A skeleton without bones counts as static. So does a reference that yields no geometry,
        // which still gets a plain graphic object, only with nothing set on it.
        m_bAnimated = geometry && geometry->m_pSkeleton && geometry->m_pSkeleton->GetBoneCount() > 0;
        if (m_bAnimated)
        {
            auto* object = new qCAnimGraphic3dObject;
            m_pGraphicObject = object;
            object->SetGeometry(geometry);
            m_pDefaultAnimation = m_pSettings->m_oAnimDictionary.FindAnimation(kStatic);
            const qCSkeletonPtr& skeleton = object->GetSkeleton();
            // The pose must have one transform per bone before the evaluation or the bind pose
            // loop below writes into it.
            m_oLocalPose.Resize(skeleton->GetBoneCount());
            m_oBlendNode.SetSkeleton(skeleton);
            bool posed = false;
            if (m_pDefaultAnimation)
            {
                // The label is written on the animation itself, not on this mesh, so whoever else
                // holds that animation sees it too.
                m_pDefaultAnimation->m_sLabel = kStatic;
                PlayDefaultAnimation(0.0f);
                i32 wraps = 0;
                // The node is advanced once at time 0 so that its output can be tested and the
                // mesh has a pose before the first Update. The wrap count is not used.
                m_oBlendNode.SetTime(0.0f);
                m_oBlendNode.Advance(qSTime(), wraps);
                if (!m_oBlendNode.GetOutput().IsEmpty())
                {
                    m_oBlendNode.Evaluate(m_oLocalPose, false);
                    posed = true;
                }
            }
            // Without a default animation, or when the blend node gave no output, the bones take
            // their local bind transforms, so the pose is never left unset.
            if (!posed)
                for (u32 i = 0; i < skeleton->GetBoneCount(); ++i)
                    m_oLocalPose.m_vTransforms[i] = skeleton->m_vBones[i].m_oLocalBindTransform;
            ComputeWorldPose();
            // Filled here whatever m_bComputeSecondPose says, since Update refreshes it only while
            // that flag is set.
            ComputeBoneWorldMatrices(m_oLocalPose, m_oSecondWorldPose, *skeleton);
        }
        else
        {
            m_pGraphicObject = new qCGraphic3dObject;
            if (geometry)
                m_pGraphicObject->SetGeometry(geometry);
        }
    }

    m_oMaterialOverride.m_pMaterial = m_pSettings->m_rMaterialRef.IsEmpty() ? qCMaterialPtr()
                                                                             : m_pSettings->m_rMaterialRef.GetPointer();
    if (m_pGraphicObject)
    {
        // Also done for static meshes; with no graphic object there is nothing to own or override.
        m_pGraphicObject->SetOwner(this, GetStaticMetaClass());
        UseMaterialOverride();
    }
}

void qCBasicAnimatedMesh::Release()
{
    if (m_pRootNode)
        m_pRootNode->SetEnabled(false);
    // The graphic object goes first, then the child node, then its parent. Pointers are nulled
    // along the way, so a second call finds nothing to delete.
    delete m_pGraphicObject;
    m_pGraphicObject = nullptr;
    if (m_pMeshNode)
    {
        m_pMeshNode->RemoveFromParent();
        delete m_pMeshNode;
        m_pMeshNode = nullptr;
    }
    delete m_pRootNode;
    m_pRootNode = nullptr;
    m_pOwner = nullptr;
    m_bAnimated = false;
}

void qCBasicAnimatedMesh::Attach(qI3dGraphNode* root)
{
    // A null root means the scene graph of the owner passed to Build. If that has none either, or
    // Build has not run, nothing is attached.
    if (!root)
    {
        qCSceneGraph* graph = FindSceneGraph(m_pOwner);
        root = graph ? &graph->GetRoot() : nullptr;
    }
    if (!root || !m_pRootNode)
        return;
    root->AddChild(m_pRootNode);
    // The root node is brought up to date before the mesh node, whose world transform depends on
    // it; the object is attached last, once both are current.
    if (m_pRootNode->UpdateTransformNow() || m_pRootNode->IsDirty())
        m_pRootNode->_UpdateChildrenTransforms();
    if (m_pGraphicObject)
    {
        if (m_pMeshNode->UpdateTransformNow() || m_pMeshNode->IsDirty())
            m_pMeshNode->_UpdateChildrenTransforms();
        m_pMeshNode->Attach3dObject(m_pGraphicObject);
    }
}

void qCBasicAnimatedMesh::Detach()
{
    // Each half is tested on its own, so this also works on a mesh that was never attached to a
    // parent or has no graphic object.
    if (m_pGraphicObject && m_pMeshNode)
        m_pMeshNode->Detach3dObject(m_pGraphicObject);
    if (m_pRootNode && m_pRootNode->GetParent())
        m_pRootNode->RemoveFromParent();
}

void qCBasicAnimatedMesh::Update(const qSTime& time)
{
    m_oBlendNode.Update(time);
    // With no output the local pose keeps its last values, for instance the bind pose from Build.
    if (!m_oBlendNode.GetOutput().IsEmpty())
        m_oBlendNode.Evaluate(m_oLocalPose, false);
    const qCSkeleton* skeleton = GetSkeleton();
    if (m_bComputeSecondPose && skeleton)
        ComputeBoneWorldMatrices(m_oLocalPose, m_oSecondWorldPose, *skeleton);
}

void qCBasicAnimatedMesh::ComputeWorldPose()
{
    // Update does not call this; it changes the local pose only.
    if (m_bAnimated)
        static_cast<qCAnimGraphic3dObject*>(m_pGraphicObject)->TakeExternalPose(m_oLocalPose, m_oWorldPose);
}

void qCBasicAnimatedMesh::PlayDefaultAnimation(f32 blendTime)
{
    if (!m_pDefaultAnimation)
        return;
    // The first request carries the common settings, the second copies them and adds the
    // animation. PlayAnimation does the same with the caller's speed in place of 1.
    const qSAnimPlayRequest request(true, qSRootMotion::None, 0.0f, 1.0f, qSAnimPlayRequest::kNoEvent);
    m_oBlendNode.Play(qSAnimPlayRequest(request, m_pDefaultAnimation), blendTime);
}

void qCBasicAnimatedMesh::PlayAnimation(const qCTResourceRef<qCAnimation>& animation, f32 blendTime, f32 speed)
{
    if (!animation.Get())
        return;
    const qSAnimPlayRequest request(true, qSRootMotion::None, 0.0f, speed, qSAnimPlayRequest::kNoEvent);
    m_oBlendNode.Play(qSAnimPlayRequest(request, animation.GetPointer()), blendTime);
}

bool qCBasicAnimatedMesh::IsPlayingDefaultAnimation() const
{
    // Compares pointers, so with no default animation this is true while nothing plays.
    return m_oBlendNode.GetCurrentAnimation() == m_pDefaultAnimation.Get();
}

bool qCBasicAnimatedMesh::IsPlaying(const qCTResourceRef<qCAnimation>& animation) const
{
    return m_oBlendNode.GetCurrentAnimation() == animation.Get();
}

bool qCBasicAnimatedMesh::WillCurrentAnimationEnd(f32 dt) const
{
    const qCAnimationPtr current = m_oBlendNode.m_oCurrentState.m_pAnimation;
    if (!current)
        return false;
    return m_oBlendNode.IsFinished(dt);
}

bool qCBasicAnimatedMesh::IsAnimationEnding(const qCTResourceRef<qCAnimation>& animation, f32 dt) const
{
    // The null test comes first because a null reference would otherwise match an idle blend node.
    return animation.Get() && animation.Get() == m_oBlendNode.GetCurrentAnimation() && WillCurrentAnimationEnd(dt);
}

void qCBasicAnimatedMesh::UseMaterialOverride()
{
    if (!m_pGraphicObject)
        return;
    // Every slot points at the same member of this mesh, so a later change of its material applies
    // to all of them, and the mesh must stay at its address while the graphic object uses it.
    for (u32 i = 0; i < qCGraphic3dObject::kOverrideSlots; ++i)
        m_pGraphicObject->m_apOverrides[i] = &m_oMaterialOverride;
}

bool qCBasicAnimatedMesh::IsNodeEnabled() const
{
    return m_pRootNode && m_pRootNode->IsEnabled();
}

void qCBasicAnimatedMesh::SetNodeEnabled(bool enabled)
{
    if (m_pRootNode)
        m_pRootNode->SetEnabled(enabled);
}

void qCBasicAnimatedMesh::GetBlendedPoseText(qCTString<>& out) const
{
    out.Clear();
    const qCAnimBlendNode& node = m_oBlendNode;
    const qCAnimation* current = node.GetCurrentAnimation();
    if (!m_bAnimated || !current)
        return;
    // Labels go straight to the output; only numbers pass through the buffer. Two of the largest
    // floats take 43 characters each with sign and decimals, so the longest text, with its
    // separators, is 93 plus the terminator.
    char buffer[96];
    const auto appendPlay = [&](const qCAnimation& animation, f32 speed, f32 time) {
        out.Append(animation.m_sLabel);
        if (speed != 1.0f)
        {
            std::snprintf(buffer, sizeof(buffer), "(x%1.2f)", double(speed));
            out.Append(qCTStringRef<>(buffer));
        }
        std::snprintf(buffer, sizeof(buffer), " : %1.2f/%1.2f", double(time), double(animation.GetDuration()));
        out.Append(qCTStringRef<>(buffer));
    };
    // True only during a blend; a blend time of 0 never gets here. Halfway from Walk to Run at
    // speed 1.5 the text may read "Walk : 1.00/2.00 > 0.15/0.30 > Run(x1.50) : 0.20/1.00". A
    // snapshot has no single source animation, so a fixed phrase replaces the first part.
    if (node.m_fBlendDuration > node.m_fBlendElapsed)
    {
        if (node.m_bSnapshotMode)
            out.Append("Blended Pose"_qs);
        else if (const qCAnimation* previous = node.m_oPreviousState.m_pAnimation.Get())
            appendPlay(*previous, node.m_oPreviousState.m_fSpeed, node.m_fPreviousTime);
        std::snprintf(buffer, sizeof(buffer), " > %1.2f/%1.2f > ", double(node.m_fBlendElapsed),
                      double(node.m_fBlendDuration));
        out.Append(qCTStringRef<>(buffer));
    }
    appendPlay(*current, node.m_oCurrentState.m_fSpeed, node.m_fCurrentTime);
}

void qCBasicAnimatedMesh::DrawBlendedPoseText(qCImRenderer& renderer) const
{
    qCTString<> text;
    GetBlendedPoseText(text);
    // The text is empty for static meshes and when nothing plays; the root node gives the
    // position, so it must exist.
    if (text.IsEmpty() || !m_pRootNode)
        return;
    renderer.DrawText3d(text, m_pRootNode->GetWorldPosition(), 0.2f, qSImDrawParams::GetDefault());
}
