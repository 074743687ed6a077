// EntityCpnt3dGraphicObject.h: the drawable of the entity 3D graphic component, its material
// overrides and its colour parameter.
#include "entity/graphics/EntityCpnt3dGraphicObject.h"

#include "app/Scheduler.h"
#include "entity/Entity.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "kernel/hashing/HashId.h"
#include "meta/MetaRegistry.h"
#include "render/ShaderParam.h"
#include "render/ShaderParamSet.h"
#include "render/scenegraph/Graphic3dObject.h"

namespace
{
// The animated graphic object's class lies above this layer: made through its meta class.
constexpr u32 kAnimDrawableTypeId = 0x1600;
// So does the animation node component a root link names.
constexpr u32 kAnimNodeCpntTypeId = 0x0FA98F67;

// Null until SetAnimDriverMaker runs; while it is null, ResolveLinks makes no driver.
qCEntityCpnt3dGraphicObject::AnimDriverMaker gpAnimDriverMaker = nullptr;

const qCHashId& ColorParamId()
{
    static const qCHashId s_Id("u_color"_qs);
    return s_Id;
}

using ColorCallback = qCEntityCpntValuePickerRt::ChangeCallback;
} // namespace

qCEntityCpnt3dGraphicObject::qCEntityCpnt3dGraphicObject()
{
    m_oScaleNode.SetHeldByOwner(true);
}

qCEntityCpnt3dGraphicObject::~qCEntityCpnt3dGraphicObject()
{
    delete m_pAnimDriver;
    ReleaseDrawable();
}

// Null when there are no settings or they are of another class; callers test for that before use.
const qCEntityCpnt3dGraphicObjectSettings* qCEntityCpnt3dGraphicObject::GetGraphicSettings() const
{
    return dynamic_cast<const qCEntityCpnt3dGraphicObjectSettings*>(m_pSettings);
}

// Builds the chain of node, scale node and drawable, then the material overrides the drawable
// points at. The settings' resources must be loaded before, as GetCurrentEntry is null otherwise
// and nothing beyond the scale node is set up.
void qCEntityCpnt3dGraphicObject::Init(qCEntity* entity)
{
    qCEntityCpnt3dNode::Init(entity);
    const qCEntityCpnt3dGraphicObjectSettings* settings = GetGraphicSettings();
    if (!settings)
        return;
    m_bAnimateNode = settings->m_bAnimateNode;
    GetNode().AddChild(&m_oScaleNode);
    if (settings->m_bUniformScale)
        SetUniformScale(settings->m_fUniformScale);
    else
        SetScale(settings->m_v3Scale);

    const qC3dGraphicObjectSettings* entry = settings->GetCurrentEntry();
    if (!entry)
        return;
    const qCGeometry* geometry = entry->m_oGeometry.Get();
    if (!entry->m_oGeometry.IsEmpty() && geometry && !geometry->IsMissing())
    {
        m_bSkinned = geometry->GetBoneCount() > 0;
        // A geometry with bones asks for the animated class by its id. When that class is not
        // registered the plain object is used, and m_bSkinned stays true all the same. The cast
        // holds only while the registered class derives from qCGraphic3dObject.
        qIMetaClass* animated = m_bSkinned ? FindMetaClassById(kAnimDrawableTypeId, false) : nullptr;
        m_pDrawable = animated ? static_cast<qCGraphic3dObject*>(animated->CreateInstance()) : new qCGraphic3dObject;
        m_pDrawable->SetGeometry(entry->m_oGeometry.GetPointer());
        m_oScaleNode.Attach3dObject(m_pDrawable);
        m_pDrawable->m_bDecalTarget = settings->m_bReceivesDecals;
        m_pDrawable->m_fMaxDrawDistance = settings->m_fMaxDrawDistance;
        m_pDrawable->SetRenderMask(entity ? entity->GetRequiredFlags() : 0u);
        m_pDrawable->SetOwner(this, GetMetaClass());
    }

    const u32 slots = entry->m_vrMaterialRef.GetCount();
    // One non-empty extra material is enough to give the drawable a second override set: with the
    // extras {empty, M} the set exists, its slot 0 is not assigned and its slot 1 points at the
    // override holding M. Without a drawable there is nothing to hold the set.
    bool extraLayer = false;
    for (u32 i = 0; i < slots && i < entry->m_vrExtraMaterialRef.GetCount(); ++i)
        extraLayer |= !entry->m_vrExtraMaterialRef[i].IsEmpty();
    extraLayer &= m_pDrawable != nullptr;
    if (m_pDrawable)
    {
        m_pDrawable->m_vExtraOverrideSets.Resize(0);
        if (extraLayer)
            m_pDrawable->m_vExtraOverrideSets.AppendDefault();
    }
    // Both vectors get their final size before the loop below hands the drawable the addresses of
    // their elements. Growing them later could move the elements and leave the drawable with
    // dangling pointers.
    ResizeMaterialOverrides(m_vOverrides, nullptr, slots);
    ResizeMaterialOverrides(m_vExtraOverrides, nullptr, slots);
    for (u32 i = 0; i < slots; ++i)
    {
        m_vOverrides[i].m_pMaterial = entry->m_vrMaterialRef[i].GetPointer();
        const bool hasExtra = i < entry->m_vrExtraMaterialRef.GetCount() && !entry->m_vrExtraMaterialRef[i].IsEmpty();
        m_vExtraOverrides[i].m_pMaterial = hasExtra ? entry->m_vrExtraMaterialRef[i].GetPointer() : qCMaterialPtr();
        // Materials past kOverrideSlots keep an override here, but the drawable has no slot to
        // point at it.
        if (!m_pDrawable || i >= qCGraphic3dObject::kOverrideSlots)
            continue;
        m_pDrawable->m_apOverrides[i] = &m_vOverrides[i];
        if (extraLayer && hasExtra)
            m_pDrawable->m_vExtraOverrideSets[0].m_apOverrides[i] = &m_vExtraOverrides[i];
    }

    if (settings->m_bColorParam)
        for (qCMaterialOverride& override : m_vOverrides)
        {
            // Each override's set owns its parameter: the colour goes to all of them.
            if (override.m_oPxParams.FindParam(ColorParamId()))
                continue;
            // Starts white and marked as set. The pointer kept in m_vColorParams lets
            // SetShaderColor write the value without a lookup.
            qCVec4ShaderParam* param = override.m_oPxParams.AddVec4Param(ColorParamId());
            param->SetValue(qCVec4(1.0f, 1.0f, 1.0f, 1.0f));
            param->SetSet(true);
            m_vColorParams.Append(param);
        }
}

// Undoes Init from the users down to what they use: the drawable is detached and deleted before
// the overrides it points at are cleared. It also works when Init stopped early and left no
// drawable.
void qCEntityCpnt3dGraphicObject::ReleaseDrawable()
{
    // The overrides' sets own the colour parameters.
    m_vColorParams.Clear();
    if (m_pDrawable)
    {
        m_oScaleNode.Detach3dObject(m_pDrawable);
        delete m_pDrawable;
        m_pDrawable = nullptr;
    }
    m_oScaleNode.RemoveFromParent();
    m_vOverrides.Clear();
    m_vExtraOverrides.Clear();
    m_bSkinned = false;
}

void qCEntityCpnt3dGraphicObject::ResolveLinks()
{
    qCEntityCpnt3dNode::ResolveLinks();
    const qCEntityCpnt3dGraphicObjectSettings* settings = GetGraphicSettings();
    if (!settings)
        return;
    m_oColorRt.Bind(m_pEntity, settings->m_oColor);
    const qIMetaClass* nodeClass = FindMetaClassById(kAnimNodeCpntTypeId, false);
    m_pAnimRootCpnt = nodeClass ? settings->m_oAnimation.PickOfType(m_pEntity, nodeClass) : nullptr;
    // The component owns the driver and overwrites the pointer without a delete, so UnresolveLinks
    // has to run between two calls of ResolveLinks.
    if (m_pAnimRootCpnt && gpAnimDriverMaker)
        m_pAnimDriver = gpAnimDriverMaker(this, m_pAnimRootCpnt);
}

void qCEntityCpnt3dGraphicObject::UnresolveLinks()
{
    SetAnimation(nullptr, nullptr, false);
    delete m_pAnimDriver;
    m_pAnimDriver = nullptr;
    m_pAnimRootCpnt = nullptr;
    m_oColorRt.Unbind();
    qCEntityCpnt3dNode::UnresolveLinks();
}

void qCEntityCpnt3dGraphicObject::SetAnimDriverMaker(AnimDriverMaker maker)
{
    gpAnimDriverMaker = maker;
}

void qCEntityCpnt3dGraphicObject::OnActivate()
{
    qCEntityCpnt3dNode::OnActivate();
    m_fSpeedFactor = 1.0f;
    // Either flag is enough, but without a root there is nothing to evaluate and no steps are
    // registered. OnDeactivate tests the same three values before it stops the root.
    if (!(m_bSkinned || m_bAnimateNode) || !m_pAnimRoot)
        return;
    // The first pose shows at once, before the first frame's steps.
    m_pAnimRoot->Advance(0.0f, 0.0f);
    m_pAnimRoot->Evaluate(m_oLocalPose, false);
    _AnimUpdate2WorldPoseMt(this, qSTime());
    // A static pose skips ApplyPose and takes over the evaluated root transform alone; both ways
    // need an evaluated node.
    if (m_pGraphicObject && !m_bStaticPose && m_oLocalPose.m_pEvaluatedNode)
        m_pGraphicObject->ApplyPose(m_oWorldPose);
    else if (m_bStaticPose && m_oLocalPose.m_pEvaluatedNode)
        TakeRootTransform(*m_oLocalPose.m_pEvaluatedNode);
    m_pAnimRoot->Start();
    _RegisterAnimSteps(kAnimStepsPriority);
}

void qCEntityCpnt3dGraphicObject::OnDeactivate()
{
    // Uses the stored priority, and runs before the root is stopped.
    if (m_bStepsRegistered)
        _UnregisterAnimSteps(m_iStepsPriority);
    if ((m_bSkinned || m_bAnimateNode) && m_pAnimRoot)
        m_pAnimRoot->Stop();
    qCEntityCpnt3dNode::OnDeactivate();
}

void qCEntityCpnt3dGraphicObject::BindPersistentData()
{
    qCEntityCpnt3dNode::BindPersistentData();
    m_oColorRt.SetChangeCallback(ColorCallback::FromMember<&qCEntityCpnt3dGraphicObject::_OnColor>(this));
    // The callback answers to changes, so the value already there is pushed once by hand.
    _OnColor(m_oColorRt.GetValue());
}

void qCEntityCpnt3dGraphicObject::UnbindPersistentData()
{
    m_oColorRt.SetChangeCallback(ColorCallback());
    qCEntityCpnt3dNode::UnbindPersistentData();
}

void qCEntityCpnt3dGraphicObject::_OnColor(const qCEntityValueUnion& value)
{
    SetShaderColor(value);
}

void qCEntityCpnt3dGraphicObject::SetShaderColor(const qCColor& color)
{
    // The list is empty unless the settings ask for a colour parameter, and then a colour change
    // has no effect here.
    for (qCVec4ShaderParam* param : m_vColorParams)
    {
        param->SetValue(qCVec4(color.m_fR, color.m_fG, color.m_fB, color.m_fA));
        param->SetSet(true);
    }
}
