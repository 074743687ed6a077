/*
 * Shows a geometry resource by building a graphic object and a node when the component enters a
 * scene, and takes both down on exit. OnEnterScene resolves the references first, then
 * BuildGraphicObject copies the stored scale, flags and overrides onto the new objects. Setters
 * store their value and pass it on if those objects exist, so they can be called before or after
 * the build. The graphic object holds pointers into m_aOverrides, which therefore has to outlive
 * it. Owner movement arrives through two delegates, and the texture slide through a scheduler step
 * joined on demand.
 */
#include "game_objects/GoCptGeometry.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "kernel/hashing/HashId.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "render/Mesh.h"
#include "render/ShaderParamSet.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

namespace
{
// The animated graphic object's class lies above this layer: made through its meta class.
constexpr u32 kAnimGeometryTypeId = 0x1600;

// Serialize treats the same kVersionMinor as the current layout, so a new field needs a higher
// number here and a version test there.
void FillGeometryComponent(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCGoCptGeometry::kVersionMajor, qCGoCptGeometry::kVersionMinor);
    meta->SetLabel("Geometry component"_qs);
}

using UvSlideStep = qCTGameAtomArrayScheduleStep<qCGoCptGeometry, &qCGoCptGeometry::_UpdateSlidingUvs,
                                                 qCGoCptGeometry::kUvSlidePriority, qCGoCptGeometry::kTypeId>;

// Built on first use, so it does not depend on the order in which static objects of different
// files are initialised.
const qCHashId& UvSlideId()
{
    static const qCHashId s_Id("UvSlide"_qs);
    return s_Id;
}

bool SerializeGeometryVec3(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "x") && s.SerializeFloat(v.m_fY, "y") && s.SerializeFloat(v.m_fZ, "z");
}

// Only the tail is cut, because a reference's index is its material slot: (A, empty, B, empty)
// becomes (A, empty, B), and B stays in slot 2.
void DropTrailingEmpty(qCTVector<qCMaterialRef>& references)
{
    u32 count = references.GetCount();
    while (count > 0 && references[count - 1].IsEmpty())
        --count;
    references.Resize(count);
}

// A parameter found under the id but of another type counts as not found, and the add function is
// called. Marking the parameter as set matters as much as its value: OnOverrideChanged looks at
// that mark to decide whether the slot has an override.
template <class TParam, class TValue, class TAdd>
void StoreParam(qCShaderParamSet& set, const qCHashId& id, const TValue& value, TAdd add)
{
    auto* param = dynamic_cast<TParam*>(set.FindParam(id));
    if (!param)
        param = (set.*add)(id);
    param->SetValue(value);
    param->SetSet(true);
}

// The render layer registers it as "Mesh Wireframe".
constexpr u32 kMeshWireframeFlag = 0x0FC31340u;

// GetMaterialReference returns by reference, so its out-of-range answer has to be an object that
// outlives the call.
const qCMaterialRef& EmptyMaterialRef()
{
    static const qCMaterialRef s_Empty;
    return s_Empty;
}
} // namespace

Q_META_CLASS_REGISTER(qCGoCptGeometry, qCGoComponent, MetaClassOption_NoCopy, &FillGeometryComponent)

qCGoCptGeometry::qCGoCptGeometry()
{
    // Both delegates are kept as members so that ListenToOwner hands over the same pair when it
    // adds and when it removes them.
    m_oLocalListener = qCGameObject::TransformListeners::Delegate::FromMember<&qCGoCptGeometry::OnOwnerLocal>(this);
    m_oWorldListener = qCGameObject::TransformListeners::Delegate::FromMember<&qCGoCptGeometry::OnOwnerWorld>(this);
}

qCGoCptGeometry::~qCGoCptGeometry()
{
    // Leaving here takes this object out of the step list and the owner's listeners, which would
    // otherwise keep pointing at it.
    if (IsInScene())
        OnExitScene();
}

// ---------------------------------------------------------------------------------------------
// Building and releasing

void qCGoCptGeometry::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    // Done before the early return, so a component without geometry listens too; OnExitScene
    // undoes it in either case.
    if (m_bFollowOwner)
        ListenToOwner(true);
    if (m_oGeometry.IsEmpty())
        return;
    m_oGeometry.Resolve();
    const qCGeometry* geometry = m_oGeometry.Get();
    // One reference per mesh: the list grows with empty entries or loses those past the mesh
    // count.
    m_vMaterials.Resize(geometry ? geometry->GetMeshCount() : 0);
    for (qCMaterialRef& material : m_vMaterials)
        if (!material.IsEmpty())
            material.Resolve();
    BuildGraphicObject();
}

void qCGoCptGeometry::BuildGraphicObject()
{
    qCGeometry* geometry = m_oGeometry.Get();
    // An existing node makes a repeated call do nothing, so a second object is not built over the
    // first.
    if (m_pNode || !geometry || geometry->IsMissing() || geometry->GetMeshCount() == 0)
        return;
    m_bSkinned = geometry->GetBoneCount() > 0;
    // The animated class is looked up at run time and may be absent. The plain object then takes
    // its place and m_bSkinned goes back to false, so IsSkinned tells which object was built and
    // not merely that the geometry has bones.
    qIMetaClass* animated = m_bSkinned ? FindMetaClassById(kAnimGeometryTypeId, false) : nullptr;
    m_pGraphicObject = animated ? static_cast<qCGraphic3dObject*>(animated->CreateInstance()) : nullptr;
    if (!m_pGraphicObject)
    {
        m_bSkinned = false;
        m_pGraphicObject = new qCGraphic3dObject;
    }
    m_pGraphicObject->SetOwner(this, GetMetaClass());
    m_pGraphicObject->m_bDecalTarget = m_bGraphicFlag;

    m_pNode = new qCBasic3dGraphNode;
    // With neither a set parent nor a scene the node stays loose until SetParentNode attaches it.
    if (qI3dGraphNode* parent = GetParentNode())
        parent->AddChild(m_pNode);
    m_pNode->SetScale(m_v3Scale);
    m_pGraphicObject->SetGeometry(m_oGeometry.GetPointer());
    m_pNode->Attach3dObject(m_pGraphicObject);
    m_pNode->SetEnabled(m_bEnabled);
    ApplyNodeFlags();
    ApplyMaterialOverrides();
    // The node takes the owner's place once even when it does not follow; without the listeners it
    // then stays there.
    if (qCGameObject* owner = GetOwnerGo())
        MoveNodeTo(owner->GetPosition(), owner->GetRotation());
}

void qCGoCptGeometry::OnExitScene()
{
    if (m_pNode)
    {
        // The node deletes the object attached to it.
        if (qI3dGraphNode* parent = m_pNode->GetParent())
            parent->RemoveChild(m_pNode);
        delete m_pNode;
        m_pNode = nullptr;
    }
    // Released after the node and its object are gone, since that object was given this geometry.
    m_oGeometry.Release();
    m_pGraphicObject = nullptr;
    m_bSkinned = false;
    if (m_bInUvStep)
    {
        // The list remembered at the join is used, so leaving does not depend on what GetScene
        // returns by now. m_pUvSlide is kept, because its parameter lives in m_aOverrides and
        // serves the next entry as well.
        if (m_pStepList)
            UvSlideStep::Leave(*m_pStepList, this);
        m_pStepList = nullptr;
        m_bInUvStep = false;
    }
    // The entries themselves stay in the list, ready to be resolved again by the next
    // OnEnterScene.
    for (qCMaterialRef& material : m_vMaterials)
        material.Release();
    if (m_bFollowOwner)
        ListenToOwner(false);
    qCGoComponent::OnExitScene();
}

void qCGoCptGeometry::ApplyNodeFlags()
{
    if (!m_pNode)
        return;
    m_pNode->SetRenderFlag(qI3dGraphNode::Flag_SelfIllumination, m_bNodeFlag40);
    m_pNode->SetRenderFlag(qI3dGraphNode::Flag_RenderA, m_bNodeFlag10);
    m_pNode->SetRenderFlag(qI3dGraphNode::Flag_RenderB, m_bNodeFlag20);
}

// Chooses the material of each slot, tells the graphic object, then sets up the texture slide. It
// runs again for every new external table, so the slide part has to cope with being already set
// up. A slot with no external entry and no own reference keeps the material it had.
void qCGoCptGeometry::ApplyMaterialOverrides()
{
    for (u32 slot = 0; slot < kOverrideSlots; ++slot)
    {
        qCMaterialOverride& override = m_aOverrides[slot];
        const qCMaterialRef* external =
            m_pExternalMaterials && slot < m_pExternalMaterials->GetCount() ? &(*m_pExternalMaterials)[slot] : nullptr;
        if (external && !external->IsEmpty())
        {
            // The table is const, so a copy is resolved in its place.
            qCMaterialRef resolved = *external;
            resolved.Resolve();
            override.m_pMaterial = resolved.GetPointer();
        }
        else if (slot < m_vMaterials.GetCount())
            override.m_pMaterial = m_vMaterials[slot].GetPointer();
        OnOverrideChanged(slot);
    }
    if (m_v2UvSlideSpeed.m_fX == 0.0f && m_v2UvSlideSpeed.m_fY == 0.0f)
        return;
    // The slide parameter is made once and in slot 0 alone. Slot 0 was already handled by the loop
    // above, before this parameter existed, so it has to be announced once more.
    if (!m_pUvSlide)
    {
        m_pUvSlide = m_aOverrides[0].m_oPxParams.AddVec2Param(UvSlideId());
        m_pUvSlide->SetSet(true);
        m_pUvSlide->SetValue(qCVec2(0.0f, 0.0f));
        OnOverrideChanged(0);
    }
    // The flag keeps the component from joining twice. Without a scene nothing is joined, and a
    // later call made inside one does it.
    if (!m_bInUvStep)
        if (qCGameScene* scene = GetScene())
        {
            m_pStepList = &scene->GetScaledSteps();
            UvSlideStep::Join(*m_pStepList, this);
            m_bInUvStep = true;
        }
}

// Hands the graphic object the address of the slot's override, or null when it has neither a
// material nor a set parameter in its three sets. It must run after a change that can turn an
// empty override into a used one or back; a new value in a parameter already set is seen through
// the same address.
void qCGoCptGeometry::OnOverrideChanged(u32 slot)
{
    if (!m_pGraphicObject)
        return;
    const qCMaterialOverride& override = m_aOverrides[slot];
    bool anySet = false;
    for (const qCShaderParamSet* set : {&override.m_oPxParams, &override.m_oVxParams, &override.m_oGsParams})
        for (u32 i = 0; i < set->GetCount() && !anySet; ++i)
            anySet = set->GetParams()[i]->IsSet();
    m_pGraphicObject->m_apOverrides[slot] = override.m_pMaterial || anySet ? &m_aOverrides[slot] : nullptr;
}

void qCGoCptGeometry::_UpdateSlidingUvs(const qSTime& time)
{
    // A speed put back to zero does not leave the step; the call just ends here and the last
    // offset stays.
    if (!m_pGraphicObject || !m_pUvSlide || (m_v2UvSlideSpeed.m_fX == 0.0f && m_v2UvSlideSpeed.m_fY == 0.0f))
        return;
    // The offset comes from total time and not from a running sum, so it does not depend on the
    // frame rate. It is not wrapped: speed 0.5 gives 5.0 after 10 seconds. A change of speed makes
    // it jump, for example from 5.0 to 6.0 when 0.5 becomes 0.6 at that moment.
    m_pUvSlide->SetValue(qCVec2(time.m_fTotal * m_v2UvSlideSpeed.m_fX, time.m_fTotal * m_v2UvSlideSpeed.m_fY));
    m_pUvSlide->SetSet(true);
}

// ---------------------------------------------------------------------------------------------
// Setters

void qCGoCptGeometry::SetScale(const qCVec3& scale)
{
    // An unchanged scale ends here, so the listener hears of real changes only. It is called even
    // while there is no node.
    if (scale == m_v3Scale)
        return;
    m_v3Scale = scale;
    if (m_pNode)
        m_pNode->SetScale(scale);
    if (m_pfnScaleListener)
        m_pfnScaleListener(m_pScaleUser, *this);
}

void qCGoCptGeometry::SetUniformScale(f32 scale)
{
    SetScale(qCVec3(scale, scale, scale));
}

void qCGoCptGeometry::SetEnabled(bool enabled)
{
    if (enabled == m_bEnabled)
        return;
    m_bEnabled = enabled;
    if (m_pNode)
        m_pNode->SetEnabled(enabled);
}

// Without a node the value is just stored, and BuildGraphicObject applies it later.
void qCGoCptGeometry::SetNodeFlag40(bool on)
{
    m_bNodeFlag40 = on;
    ApplyNodeFlags();
}

void qCGoCptGeometry::ClearNodeFlag10()
{
    m_bNodeFlag10 = false;
    ApplyNodeFlags();
}

void qCGoCptGeometry::ClearNodeFlag20()
{
    m_bNodeFlag20 = false;
    ApplyNodeFlags();
}

void qCGoCptGeometry::SetGraphicFlag(bool on)
{
    m_bGraphicFlag = on;
    if (m_pGraphicObject)
        m_pGraphicObject->m_bDecalTarget = on;
}

void qCGoCptGeometry::SetFollowOwner(bool follow)
{
    // Outside a scene only the wish is stored; OnEnterScene acts on it.
    m_bFollowOwner = follow;
    if (IsInScene())
        ListenToOwner(follow);
}

void qCGoCptGeometry::ListenToOwner(bool listen)
{
    qCGameObject* owner = GetOwnerGo();
    // m_bListening pairs each registration with one removal, so asking twice for the same state
    // changes nothing.
    if (!owner || listen == m_bListening)
        return;
    owner->SetTransformListeners(m_oLocalListener, m_oWorldListener, listen);
    m_bListening = listen;
}

void qCGoCptGeometry::OnOwnerLocal(u32)
{
    if (qCGameObject* owner = GetOwnerGo())
        MoveNodeTo(owner->GetPosition(), owner->GetRotation());
}

// Writes the same node as OnOwnerLocal but with world values, so if both run the later one decides
// the place.
void qCGoCptGeometry::OnOwnerWorld(u32)
{
    if (qCGameObject* owner = GetOwnerGo())
        MoveNodeTo(owner->GetWorldPosition(), owner->GetWorldRotation());
}

void qCGoCptGeometry::MoveNodeTo(const qCVec3& position, const qCQuaternion& rotation)
{
    if (!m_pNode)
        return;
    m_pNode->SetTranslation(position);
    m_pNode->SetRotation(rotation);
}

// Null means the scene's root, through GetParentNode. An existing node is taken from its old
// parent before it gets the new one, and its own scale and position are left alone.
void qCGoCptGeometry::SetParentNode(qI3dGraphNode* node)
{
    m_pParentNode = node;
    if (!m_pNode)
        return;
    if (qI3dGraphNode* parent = m_pNode->GetParent())
        parent->RemoveChild(m_pNode);
    if (qI3dGraphNode* parent = GetParentNode())
        parent->AddChild(m_pNode);
}

void qCGoCptGeometry::SetExternalMaterialTable(const qCTVector<qCMaterialRef>* table)
{
    // The table is kept by address, so it must live as long as it is set here. Later edits to its
    // entries show after the next ApplyMaterialOverrides.
    m_pExternalMaterials = table;
    ApplyMaterialOverrides();
}

// Does no range check: the callers compare the slot with kOverrideSlots first.
qCMaterialOverride& qCGoCptGeometry::OverrideForParam(u32 slot)
{
    return m_aOverrides[slot];
}

// The pattern of all six parameter setters: refuse a slot out of range, store the value in the
// slot's m_oPxParams, then announce the slot. Outside a scene the last step is left out, because
// the build on entry announces all slots through ApplyMaterialOverrides.
void qCGoCptGeometry::SetMaterialIntParam(u32 slot, const qCHashId& id, i32 value)
{
    if (slot >= kOverrideSlots)
        return;
    StoreParam<qCIntShaderParam>(OverrideForParam(slot).m_oPxParams, id, value, &qCShaderParamSet::AddIntParam);
    if (IsInScene())
        OnOverrideChanged(slot);
}

void qCGoCptGeometry::SetMaterialFloatParam(u32 slot, const qCHashId& id, f32 value)
{
    if (slot >= kOverrideSlots)
        return;
    StoreParam<qCFloatShaderParam>(OverrideForParam(slot).m_oPxParams, id, value, &qCShaderParamSet::AddFloatParam);
    if (IsInScene())
        OnOverrideChanged(slot);
}

void qCGoCptGeometry::SetMaterialVec2Param(u32 slot, const qCHashId& id, const qCVec2& value)
{
    if (slot >= kOverrideSlots)
        return;
    StoreParam<qCVec2ShaderParam>(OverrideForParam(slot).m_oPxParams, id, value, &qCShaderParamSet::AddVec2Param);
    if (IsInScene())
        OnOverrideChanged(slot);
}

void qCGoCptGeometry::SetMaterialVec3Param(u32 slot, const qCHashId& id, const qCVec3& value)
{
    if (slot >= kOverrideSlots)
        return;
    StoreParam<qCVec3ShaderParam>(OverrideForParam(slot).m_oPxParams, id, value, &qCShaderParamSet::AddVec3Param);
    if (IsInScene())
        OnOverrideChanged(slot);
}

void qCGoCptGeometry::SetMaterialVec4Param(u32 slot, const qCHashId& id, const qCVec4& value)
{
    if (slot >= kOverrideSlots)
        return;
    StoreParam<qCVec4ShaderParam>(OverrideForParam(slot).m_oPxParams, id, value, &qCShaderParamSet::AddVec4Param);
    if (IsInScene())
        OnOverrideChanged(slot);
}

void qCGoCptGeometry::SetMaterialTextureParam(u32 slot, const qCHashId& id, const qCTexturePtr& texture)
{
    if (slot >= kOverrideSlots)
        return;
    StoreParam<qCTextureShaderParam>(OverrideForParam(slot).m_oPxParams, id, texture,
                                     &qCShaderParamSet::AddTextureParam);
    if (IsInScene())
        OnOverrideChanged(slot);
}

const qCMaterialRef& qCGoCptGeometry::GetMaterialReference(u32 slot) const
{
    return slot < m_vMaterials.GetCount() ? m_vMaterials[slot] : EmptyMaterialRef();
}

// Grows the list on demand: asking for slot 5 of an empty list creates six entries, the first five
// empty. kOverrideSlots is not checked here, and slots from 128 up are not reached by
// ApplyMaterialOverrides.
qCMaterialRef& qCGoCptGeometry::GetMaterialReferenceForWrite(u32 slot)
{
    if (slot >= m_vMaterials.GetCount())
        m_vMaterials.Resize(slot + 1);
    return m_vMaterials[slot];
}

void qCGoCptGeometry::SetMaterialReferenceCount(u32 count)
{
    // Grows but does not shrink: a count of 2 leaves a list of 5 as it is.
    if (count > m_vMaterials.GetCount())
        m_vMaterials.Resize(count);
}

// Counts the meshes of the loaded geometry, which can differ from GetMaterialReferenceCount, the
// length of the stored list.
u32 qCGoCptGeometry::GetMaterialCount() const
{
    const qCGeometry* geometry = m_oGeometry.Get();
    return geometry && geometry->IsLoaded() ? geometry->GetMeshCount() : 0;
}

// A built node is enough; otherwise the resource itself has to be loaded.
bool qCGoCptGeometry::HasGeometry() const
{
    return m_pNode || (m_oGeometry.Get() && m_oGeometry.Get()->IsLoaded());
}

const qCBox3& qCGoCptGeometry::GetGeometryBox() const
{
    const qCGeometry* geometry = m_oGeometry.Get();
    return geometry && geometry->IsLoaded() ? geometry->m_oBounds : qCBox3::Empty;
}

bool qCGoCptGeometry::GetWorldBox(qCOBox3& out) const
{
    if (!m_pNode || !m_pGraphicObject)
        return false;
    m_pNode->UpdateTransformNow();
    out.m_b3Box = m_pGraphicObject->GetLocalBox();
    out.m_m4Transform = m_pNode->GetWorldMatrix();
    return true;
}

// Null when no parent was set and there is no scene, so callers test the result.
qI3dGraphNode* qCGoCptGeometry::GetParentNode() const
{
    if (m_pParentNode)
        return m_pParentNode;
    qCGameScene* scene = GetScene();
    return scene ? &scene->GetSceneGraph().GetRoot() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reports and data

void qCGoCptGeometry::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_oGeometry.IsEmpty())
    {
        qCGoComponent::GetClassLabel(out);
        return;
    }
    qCTStringRef<> name;
    m_oGeometry.GetFileName(name);
    qCTString<qChar> label(name);
    // Cuts out each occurrence, not just an ending: "a.fbx_b.fbx" becomes "a_b". The 4 is the
    // length of ".fbx", and since each round shortens the text the loop comes to an end.
    for (i32 at = label.IndexOf(".fbx"_qs); at >= 0; at = label.IndexOf(".fbx"_qs))
    {
        qCTString<qChar> cut(qCTStringRef<qChar>(label.CStr(), u32(at)));
        cut.Append(qCTStringRef<qChar>(label.CStr() + at + 4));
        label = cut;
    }
    out = label;
}

void qCGoCptGeometry::Check(u32 pass, qCCheckReport& report)
{
    qCGoComponent::Check(pass, report);
    // The base class's check runs in each pass, this one in pass 0 alone. An empty reference is a
    // valid state and gives no warning.
    if (pass != 0 || m_oGeometry.IsEmpty() || m_oGeometry.ReadPathExists())
        return;
    qCTStringRef<> name;
    m_oGeometry.GetFileName(name);
    qCTString<qChar> message;
    // The name is copied into a string of its own to get a pointer for %s; the temporary lives
    // until the call is over.
    message.AppendFormat("Geometry %s not found", qCTString<qChar>(name).CStr());
    report.AddWarning(message, GetOwnerGo());
}

void qCGoCptGeometry::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    const qCGeometry* geometry = m_oGeometry.Get();
    if (!renderer || !(params.m_abRequests[0] || params.m_abRequests[1]) ||
        !qIDebugDrawFlags::IsOn(kMeshWireframeFlag) || !m_pNode || !geometry)
        return;
    const qSImDrawParams draw = qSImDrawParams::GetDefault();
    // The boxes are in the space of the geometry, so the node's world matrix puts them where the
    // mesh is drawn. Meshes without a buffer have no bounds to show and are skipped.
    for (const qCMeshPtr& mesh : geometry->m_vMeshes)
        if (mesh && mesh->m_pMeshBuffer)
        {
            const qCBox3& box = mesh->m_pMeshBuffer->m_oBounds;
            renderer->DrawBoxMinMax(box.m_v3Min, box.m_v3Max, m_pNode->GetWorldMatrix(), draw);
        }
}

// Saving writes the current layout; loading follows the stored minor version. The blocks stand in
// stream order and cannot be swapped. Version 6, for example, reads one scale number, three flags
// and the label, the slide speed and four materials, then stops. Fields that a version lacks keep
// the value the component already had.
bool qCGoCptGeometry::Serialize(qISerializer& s)
{
    if (!qCGoComponent::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!m_oGeometry.Serialize(s))
        return false;
    if (saving || v >= 8)
    {
        if (!SerializeGeometryVec3(s, m_v3Scale))
            return false;
    }
    else if (v >= 1)
    {
        // Versions 1 to 7 hold a single number, which is spread over the three axes.
        f32 scale = 1.0f;
        if (!s.SerializeFloat(scale, "m_fScale"))
            return false;
        m_v3Scale = qCVec3(scale, scale, scale);
    }
    if ((saving || v >= 2) &&
        (!s.SerializeBool(m_bNodeFlag10, "m_bNodeFlag10") || !s.SerializeBool(m_bNodeFlag20, "m_bNodeFlag20") ||
         !s.SerializeBool(m_bNodeFlag40, "m_bNodeFlag40") || !s.SerializeString(m_sLabel, "m_sLabel")))
        return false;
    if ((saving || v >= 3) && !SerializeVec2(s, m_v2UvSlideSpeed))
        return false;
    if (!saving && (v == 4 || v == 5))
    {
        // Read into locals and dropped: the values are not used, but the stream has to move past
        // them.
        qCTGoPtr<qCGameObject> legacyPointer;
        qCTString<qChar> legacyText;
        if (!legacyPointer.Serialize(s) || !s.SerializeString(legacyText, "m_sLegacy"))
            return false;
    }
    if (!saving && v <= 11)
    {
        // These versions have fixed slots: none before 5, one in 5, four from 6 to 11. Four
        // entries are made first so the reads have a target, and the unused tail is cut
        // afterwards.
        if (m_vMaterials.GetCount() < 4)
            m_vMaterials.Resize(4);
        if (v >= 5 && !m_vMaterials[0].Serialize(s))
            return false;
        if (v >= 6)
            for (u32 i = 1; i < 4; ++i)
                if (!m_vMaterials[i].Serialize(s))
                    return false;
        DropTrailingEmpty(m_vMaterials);
    }
    if (!saving && v == 12)
        for (u32 i = 0; i < 16; ++i)
        {
            // All 16 slots are read, but only filled ones are stored. Starting from an empty list,
            // references in slots 0 and 3 give four entries, with 1 and 2 empty.
            qCMaterialRef reference;
            if (!reference.Serialize(s))
                return false;
            if (!reference.IsEmpty())
                GetMaterialReferenceForWrite(i) = reference;
        }
    if (saving || v >= 13)
    {
        // Saving shortens the live list as well. OnEnterScene may have padded it to the mesh
        // count, and those empty entries need not be written.
        if (saving)
            DropTrailingEmpty(m_vMaterials);
        if (!SerializeVectorWith(s, m_vMaterials, [](qISerializer& io, qCMaterialRef& r, const char*) { return r.Serialize(io); }))
            return false;
    }
    if (!saving && v >= 7 && v <= 10)
    {
        // Another value that is read just to keep the stream in step; it sits between the
        // materials and the flags.
        bool legacy = false;
        if (!s.SerializeBool(legacy, "m_bLegacy"))
            return false;
    }
    // Each of the three flags arrived with its own version, so version 9 reads the first two and
    // leaves m_bFlagW as it was.
    if ((saving || v >= 8) && !s.SerializeBool(m_bFlagU, "m_bFlagU"))
        return false;
    if ((saving || v >= 9) && !s.SerializeBool(m_bFlagV, "m_bFlagV"))
        return false;
    if ((saving || v >= 10) && !s.SerializeBool(m_bFlagW, "m_bFlagW"))
        return false;
    return true;
}
