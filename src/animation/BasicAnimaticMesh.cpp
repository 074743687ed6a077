/*
 * Builds a drawable from a settings record and animates it with an animatics player. Build makes a
 * root node with a mesh node below it, hangs a skinned or plain graphic object on the mesh node
 * and points the object's override slots at overrides owned by the mesh. Update then advances the
 * player and refreshes the local pose, and ComputeWorldPose, a separate call, passes that pose to
 * the graphic object. Named events from the player's timelines reach the mesh's listeners through
 * RelayNamedEvent. Attach needs the root node that Build makes, and Release takes the pieces down
 * again.
 */
#include "animation/BasicAnimaticMesh.h"

#include "animation/AnimDictionary.h"
#include "animation/AnimGraphic3dObject.h"
#include "game_framework/GameScene.h"
#include "kernel/hashing/HashId.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "render/ShaderParam.h"
#include "render/ShaderParamSet.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>
#include <cstdio>

namespace
{
void FillSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCBasicAnimaticMeshSettings::kVersionMajor,
                                                qCBasicAnimaticMeshSettings::kVersionMinor);
    meta->SetLabel("Basic Animatic Mesh Settings"_qs);
}

void FillMesh(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
}

// Made on the first call, not at program start, so it does not depend on the initialisation order
// of other statics.
const qCHashId& ColorParamId()
{
    static const qCHashId s_Id("u_color"_qs);
    return s_Id;
}
} // namespace

Q_META_CLASS_REGISTER(qCBasicAnimaticMeshSettings, qISerializable, MetaClassOption_None, &FillSettings)
Q_META_CLASS_REGISTER(qCBasicAnimaticMesh, qCNullClass, MetaClassOption_NoCopy, &FillMesh)

bool qCBasicAnimaticMesh::s_bHideSwitch = false;

// ---- Settings

bool qCBasicAnimaticMeshSettings::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Stored layouts by minor: 0 is geometry, material, dictionary, scale; 1 lacks the dictionary;
    // 2 adds the second material; 3 adds the flag. Saving uses the current minor and writes the
    // newest layout.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!m_rGeometryRef.Serialize(s) || !m_rMaterialRef.Serialize(s))
        return false;
    if ((saving || minor >= 2) && !m_rSecondMaterialRef.Serialize(s))
        return false;
    if (!saving && minor == 0)
    {
        // The first files embedded an animation dictionary; animatics replaced it.
        qCAnimDictionnary dropped;
        // The object has to be read even though it is thrown away: without that the scale below
        // would be taken from the dictionary's data.
        if (!s.SerializeObject(dropped, nullptr))
            return false;
    }
    if (!s.SerializeFloat(m_fUniformScale, nullptr))
        return false;
    // For a file of minor 2 the left side is !(false || false), so loading succeeds without a read
    // and the flag keeps the value it had.
    return !(saving || minor >= 3) || s.SerializeBool(m_bHideWhenSwitched, nullptr);
}

// The caller owns the returned mesh and has to delete it.
qCBasicAnimaticMesh* qCBasicAnimaticMeshSettings::CreateMesh()
{
    return new qCBasicAnimaticMesh(this);
}

void qCBasicAnimaticMeshSettings::LoadResources()
{
    if (!m_rGeometryRef.IsEmpty())
        m_rGeometryRef.Resolve();
    if (!m_rMaterialRef.IsEmpty())
        m_rMaterialRef.Resolve();
    if (!m_rSecondMaterialRef.IsEmpty())
        m_rSecondMaterialRef.Resolve();
}

void qCBasicAnimaticMeshSettings::UnloadResources()
{
    m_rSecondMaterialRef.Release();
    m_rMaterialRef.Release();
    m_rGeometryRef.Release();
}

// ---- Mesh

qCBasicAnimaticMesh::~qCBasicAnimaticMesh()
{
    // A mesh destroyed without Release still frees what it made.
    if (m_pRootNode || m_pGraphicObject)
        Release();
    delete m_pRootNode;
}

// The cast holds because m_bAnimated is set only where Build creates a qCAnimGraphic3dObject, and
// Release clears it again. A plain mesh gives null.
const qCSkeleton* qCBasicAnimaticMesh::GetSkeleton() const
{
    return m_bAnimated ? static_cast<qCAnimGraphic3dObject*>(m_pGraphicObject)->GetSkeleton().Get() : nullptr;
}

// Because a copy is walked, a listener added during the relay first hears the next event, and one
// removed during it is still called for this one.
void qCBasicAnimaticMesh::RelayNamedEvent(const qCGameNamedEvent& event)
{
    // A listener may remove itself: walk a copy.
    const qCTVector<SListener> listeners = m_vListeners;
    for (const SListener& listener : listeners)
        if (listener.m_pfnCall)
            listener.m_pfnCall(listener.m_pContext, event);
}

void qCBasicAnimaticMesh::AddListener(void* context, void (*call)(void*, const qCGameNamedEvent&))
{
    m_vListeners.Append({context, call});
}

// Both context and function must match, and one entry goes per call: a pair added twice needs two
// removals.
void qCBasicAnimaticMesh::RemoveListener(void* context, void (*call)(void*, const qCGameNamedEvent&))
{
    for (u32 i = 0; i < m_vListeners.GetCount(); ++i)
        if (m_vListeners[i].m_pContext == context && m_vListeners[i].m_pfnCall == call)
        {
            m_vListeners.RemoveAt(i);
            return;
        }
}

void qCBasicAnimaticMesh::Build(qIGameScene* scene, void* contextData)
{
    m_pOwner = scene;
    m_oPlayer.SetContext(scene, contextData);
    // The delegate holds this mesh's address, so the mesh must stay in place until Release clears
    // it.
    m_oPlayer.m_oAnimaticSet.m_oNamedEventHandler =
        qCAnimaticsSet::NamedEventHandler::FromMember<&qCBasicAnimaticMesh::RelayNamedEvent>(this);

    if (!m_pRootNode)
        m_pRootNode = new qCBasic3dGraphNode;
    if (!m_pMeshNode)
        m_pMeshNode = new qCBasic3dGraphNode;
    m_pRootNode->AddChild(m_pMeshNode);
    // Without settings the two nodes are all there is: no graphic object and no colour parameter,
    // so SetColor does nothing.
    if (!m_pSettings)
        return;
    const f32 scale = m_pSettings->m_fUniformScale;
    m_pMeshNode->SetUniformScale(scale);

    if (!m_pSettings->m_rGeometryRef.IsEmpty())
    {
        const qCGeometryPtr geometry = m_pSettings->m_rGeometryRef.GetPointer();
        // A skeleton with zero bones counts as plain geometry. This flag decides which graphic
        // object class is made, and later casts rely on it.
        m_bAnimated = geometry && geometry->m_pSkeleton && geometry->m_pSkeleton->GetBoneCount() > 0;
        if (m_bAnimated)
        {
            auto* object = new qCAnimGraphic3dObject;
            m_pGraphicObject = object;
            object->SetGeometry(geometry);
            const qCSkeletonPtr& skeleton = object->GetSkeleton();
            m_oLocalPose.Resize(skeleton->GetBoneCount());
            m_oPlayer.m_oBlender.m_oNode.SetSkeleton(skeleton);
            // Starting from the bind pose gives a valid pose before the player has any output,
            // since Update leaves the local pose alone until then.
            for (u32 i = 0; i < skeleton->GetBoneCount(); ++i)
                m_oLocalPose.m_vTransforms[i] = skeleton->m_vBones[i].m_oLocalBindTransform;
            // Needs the flag, the graphic object and the filled local pose, so it cannot move
            // further up.
            ComputeWorldPose();
            ComputeBoneWorldMatrices(m_oLocalPose, m_oSecondWorldPose, *skeleton);
        }
        else
        {
            m_pGraphicObject = new qCGraphic3dObject;
            // A reference that yields no geometry still gets a graphic object, left without
            // geometry.
            if (geometry)
                m_pGraphicObject->SetGeometry(geometry);
        }
    }

    if (m_pGraphicObject)
    {
        m_pGraphicObject->SetOwner(this, GetStaticMetaClass());
        m_pMeshNode->Attach3dObject(m_pGraphicObject);
    }

    // An empty reference leaves the override without a material, yet the override is still
    // installed because it also carries the colour parameter.
    m_oMaterialOverride.m_pMaterial =
        m_pSettings->m_rMaterialRef.IsEmpty() ? qCMaterialPtr() : m_pSettings->m_rMaterialRef.GetPointer();
    UseMaterialOverride();
    if (!m_pSettings->m_rSecondMaterialRef.IsEmpty())
    {
        m_oSecondOverride.m_pMaterial = m_pSettings->m_rSecondMaterialRef.GetPointer();
        if (m_pGraphicObject)
        {
            // The second material goes into an extra override set, so the slots filled by
            // UseMaterialOverride keep the first one.
            qCGraphic3dObject::qSOverrideSet* layer = m_pGraphicObject->m_vExtraOverrideSets.AppendDefault();
            for (u32 i = 0; i < qCGraphic3dObject::kOverrideSlots; ++i)
                layer->m_apOverrides[i] = &m_oSecondOverride;
        }
    }

    // Adding the parameter after the slots were filled works because they hold a pointer to the
    // override, not a copy. The colour starts as opaque white.
    m_pColorParam = m_oMaterialOverride.m_oPxParams.AddVec4Param(ColorParamId());
    m_pColorParam->SetValue(qCVec4(1.0f, 1.0f, 1.0f, 1.0f));
    m_pColorParam->SetSet(true);
}

// Works from the outside in: event delegate and player context first, then the graphic object, the
// mesh node and the root. Each pointer is nulled after its delete, so a second call finds nothing
// left to free.
void qCBasicAnimaticMesh::Release()
{
    if (m_pColorParam)
    {
        m_oMaterialOverride.m_oPxParams.RemoveParam(m_pColorParam);
        m_pColorParam = nullptr;
    }
    m_oPlayer.m_oAnimaticSet.m_oNamedEventHandler = qCAnimaticsSet::NamedEventHandler();
    m_oPlayer.ClearContext();
    if (m_pGraphicObject)
    {
        // The node must let go of the object before the delete, or it would keep a dangling
        // pointer.
        if (m_pMeshNode)
            m_pMeshNode->Detach3dObject(m_pGraphicObject);
        delete m_pGraphicObject;
        m_pGraphicObject = nullptr;
    }
    if (m_pMeshNode)
    {
        if (m_pMeshNode->GetParent())
            m_pMeshNode->RemoveFromParent();
        delete m_pMeshNode;
        m_pMeshNode = nullptr;
    }
    if (m_pRootNode && m_pRootNode->GetParent())
        m_pRootNode->RemoveFromParent();
    delete m_pRootNode;
    m_pRootNode = nullptr;
    m_pOwner = nullptr;
    m_bAnimated = false;
}

void qCBasicAnimaticMesh::Attach()
{
    qCSceneGraph* graph = FindSceneGraph(m_pOwner);
    if (!graph || !m_pRootNode)
        return;
    graph->GetRoot().AddChild(m_pRootNode);
    if (m_pRootNode->UpdateTransformNow() || m_pRootNode->IsDirty())
        m_pRootNode->_UpdateChildrenTransforms();
}

void qCBasicAnimaticMesh::Detach()
{
    if (m_pRootNode && m_pRootNode->GetParent())
        m_pRootNode->RemoveFromParent();
}

void qCBasicAnimaticMesh::Update(const qSTime& time)
{
    m_oPlayer.Update(time);
    qCAnimBlendNode& node = m_oPlayer.m_oBlender.m_oNode;
    // With no output the last pose stays, which is the bind pose until something has played.
    if (!node.GetOutput().IsEmpty())
        node.Evaluate(m_oLocalPose, false);
    const qCSkeleton* skeleton = GetSkeleton();
    if (m_bComputeSecondPose && skeleton)
        ComputeBoneWorldMatrices(m_oLocalPose, m_oSecondWorldPose, *skeleton);
}

void qCBasicAnimaticMesh::ComputeWorldPose()
{
    if (m_bAnimated)
        static_cast<qCAnimGraphic3dObject*>(m_pGraphicObject)->TakeExternalPose(m_oLocalPose, m_oWorldPose);
}

// With a settings scale of 0.5, a scale of 2 gives 1.0, while 0 or a negative scale gives 0.001,
// so the node's scale never collapses to zero. SetRawScale applies neither the factor nor the
// floor.
void qCBasicAnimaticMesh::SetScale(f32 scale)
{
    if (!m_pMeshNode)
        return;
    const f32 factor = m_pSettings ? m_pSettings->m_fUniformScale : 1.0f;
    m_pMeshNode->SetUniformScale(std::max(0.001f, scale * factor));
}

void qCBasicAnimaticMesh::SetRawScale(f32 scale)
{
    if (m_pMeshNode)
        m_pMeshNode->SetUniformScale(scale);
}

qCVec3 qCBasicAnimaticMesh::GetScale() const
{
    return m_pMeshNode ? m_pMeshNode->GetScale() : qCVec3(1.0f, 1.0f, 1.0f);
}

void qCBasicAnimaticMesh::SetColor(const qCVec4& rgba)
{
    if (!m_pColorParam)
        return;
    m_pColorParam->SetValue(rgba);
    m_pColorParam->SetSet(true);
}

// All slots share one override, so a single SetColor reaches every part that uses them.
void qCBasicAnimaticMesh::UseMaterialOverride()
{
    if (!m_pGraphicObject)
        return;
    for (u32 i = 0; i < qCGraphic3dObject::kOverrideSlots; ++i)
        m_pGraphicObject->m_apOverrides[i] = &m_oMaterialOverride;
}

bool qCBasicAnimaticMesh::IsNodeEnabled() const
{
    return m_pRootNode && m_pRootNode->IsEnabled();
}

void qCBasicAnimaticMesh::SetNodeEnabled(bool enabled)
{
    if (m_pRootNode)
        m_pRootNode->SetEnabled(enabled);
}

// Changing the global switch does not touch existing meshes; this has to be called again on each
// mesh for the change to show.
void qCBasicAnimaticMesh::ApplyNodeFlagFromSettings()
{
    if (!m_pMeshNode)
        return;
    const bool hidden = s_bHideSwitch && m_pSettings && m_pSettings->m_bHideWhenSwitched;
    m_pMeshNode->SetRenderFlag(qI3dGraphNode::Flag_RenderA, !hidden);
}

void qCBasicAnimaticMesh::PlayGroup(qCExternalAnimaticsGroup* group, const qSAnimaticPlayParams& params,
                                    f32 blendTime)
{
    if (group && !group->m_vpAlternates.IsEmpty())
        m_oPlayer.PlayGroup(group, params, blendTime);
}

bool qCBasicAnimaticMesh::IsPlayingGroup(const qCAnimaticsGroup* group) const
{
    if (!group)
        return false;
    const i32 index = m_oPlayer.m_oAnimaticSet.GetGroupIndex(group);
    // The kNoGroup test keeps an unregistered group from matching a player that reports no current
    // group.
    return index != qCAnimaticsSet::kNoGroup && index == m_oPlayer.GetCurrentGroupIndex();
}

bool qCBasicAnimaticMesh::IsGroupEnding(const qCAnimaticsGroup* group, f32 dt) const
{
    if (!IsPlayingGroup(group))
        return false;
    // With a duration of 2.0 and a time of 1.95, a dt of 0.1 gives 2.0 <= 2.05, so the group is
    // ending; a dt of 0.01 gives false.
    return m_oPlayer.GetCurrentDuration() <= m_oPlayer.GetCurrentTime() + dt;
}

void qCBasicAnimaticMesh::DrawBlendedPoseText(qCImRenderer& renderer) const
{
    const qCAnimBlendNode& node = m_oPlayer.m_oBlender.m_oNode;
    const qCAnimation* current = node.GetCurrentAnimation();
    if (!m_bAnimated || !current || !m_pRootNode)
        return;
    char buffer[96];
    // Only the numbers go through the fixed buffer, so a long label is not cut. At 1.25 of 3
    // seconds the text is the label followed by " : 1.25/3.00".
    std::snprintf(buffer, sizeof(buffer), " : %1.2f/%1.2f", double(node.m_fCurrentTime),
                  double(current->GetDuration()));
    qCTString<> text(current->m_sLabel);
    text.Append(qCTStringRef<>(buffer));
    renderer.DrawText3d(text, m_pRootNode->GetWorldPosition(), 0.2f, qSImDrawParams::GetDefault());
}
