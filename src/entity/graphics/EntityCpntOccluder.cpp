/*
 * Feeds an entity's occluder, a quad with a window or a cylinder, to the occlusion context of its
 * scene. The settings load twelve value pickers; ResolveLinks binds a runtime picker to each and
 * hooks the entity's position, rotation and scale listeners. A changed value goes through
 * _UpdateShape, which refills the whole shape record, while a changed transform refreshes just its
 * matrix and box. OnActivate links that record into the context's list and OnDeactivate takes it
 * out, so the record has to stay at its address while linked.
 */
#include "entity/graphics/EntityCpntOccluder.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "game_framework/OcclusionSceneContext.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

namespace
{
void FillOccluderSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Occluder"_qs);
    metaClass->SetVersion(qCEntityCpntOccluderSettings::kVersionMajor, qCEntityCpntOccluderSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
}

using ValueCallback = qCEntityCpntValuePickerRt::ChangeCallback;
using Self = qCEntityCpntOccluder;

// A copy of from whose default is the negated default of from: what older data derive a bottom
// from its top with.
void DeriveNegated(qCEntityCpntValuePicker& to, const qCEntityCpntValuePicker& from)
{
    // The target keeps its own owner; the source gives the rest.
    qIEntityCpntSettings* owner = to.GetOwner();
    to.m_oCpntName = from.m_oCpntName;
    to.m_iValueId = from.m_iValueId;
    to.m_bGlobal = from.m_bGlobal;
    // A top whose default is 1.5 gives a bottom whose default is -1.5.
    to.m_oDefault.SetFloat(-from.m_oDefault.GetFloat());
    to.m_pOwner = owner;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntOccluderSettings, qCEntityCpnt3dNodeSettings, MetaClassOption_NoCopy,
                      &FillOccluderSettings)
Q_META_CLASS_REGISTER(qCEntityCpntOccluder, qCEntityCpnt3dNode, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntOccluderSettings::qCEntityCpntOccluderSettings()
    : m_apPickers{&m_oHalfWidth,   &m_oTop,          &m_oBottom,          &m_oWindowLeft,
                  &m_oWindowRight, &m_oWindowTop,    &m_oWindowBottom,    &m_oCylinderRadius,
                  &m_oCylinderTop, &m_oCylinderBottom, &m_oFirstSwitch, &m_oSecondSwitch}
{
}

// The order of the calls is the stored layout, so a new field needs a new minor version and a
// check on it. The first failure returns false and leaves the fields already read in place.
bool qCEntityCpntOccluderSettings::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!qCEntityCpnt3dNodeSettings::Serialize(s) || !s.SerializeBool(m_bFirstFlag, "") ||
        !SerializeRenderOccluderShape(s, m_eShape, "", true) ||
        !s.SerializeObject(m_oHalfWidth, "") || !s.SerializeObject(m_oTop, ""))
        return false;
    // Minor 0 holds no bottom. It is derived once the top has been read, and not while saving,
    // which must leave the settings as they are.
    if (minor >= 1)
    {
        if (!s.SerializeObject(m_oBottom, ""))
            return false;
    }
    else if (!s.IsSaving())
        DeriveNegated(m_oBottom, m_oTop);
    if (!s.SerializeObject(m_oCylinderRadius, "") || !s.SerializeObject(m_oCylinderTop, ""))
        return false;
    if (minor >= 1)
    {
        if (!s.SerializeObject(m_oCylinderBottom, ""))
            return false;
    }
    else if (!s.IsSaving())
        DeriveNegated(m_oCylinderBottom, m_oCylinderTop);
    // Data of minor 0 or 1 leaves the four window pickers as they were before the call.
    if (minor >= 2)
        for (qCEntityCpntValuePicker* window : {&m_oWindowLeft, &m_oWindowRight, &m_oWindowTop, &m_oWindowBottom})
            if (!s.SerializeObject(*window, ""))
                return false;
    return s.SerializeObject(m_oFirstSwitch, "") && s.SerializeObject(m_oSecondSwitch, "");
}

const qIMetaClass* qCEntityCpntOccluderSettings::GetCpntMetaClass() const
{
    return qCEntityCpntOccluder::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntOccluder::~qCEntityCpntOccluder()
{
    // The record leaves whatever list still holds it (its own destructor would too).
    if (m_oShape.m_pList)
        m_oShape.m_pList->Unlink(m_oShape);
    // Pickers go in reverse order.
    for (u32 i = qCEntityCpntOccluderSettings::kPickerCount; i-- > 0;)
        m_aoPickers[i].Unbind();
}

void qCEntityCpntOccluder::ResolveLinks()
{
    qCEntityCpnt3dNode::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntOccluderSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    // A second ResolveLinks without an UnresolveLinks between would otherwise append each delegate
    // twice and recompute the shape twice per move.
    if (!m_bDelegatesAdded)
    {
        // Every move, turn or scale of the entity recomputes the shape's place.
        m_pEntity->m_vPositionListeners.Append(qCTDelegate<void(const qCVec3&)>::FromMember<&Self::OnPosition>(this));
        m_pEntity->m_vRotationListeners.Append(qCTDelegate<void(const qCQuaternion&)>::FromMember<&Self::OnRotation>(this));
        // Scale listeners have the signature of position listeners, so both lists share
        // OnPosition.
        m_pEntity->m_vScaleListeners.Append(qCTDelegate<void(const qCVec3&)>::FromMember<&Self::OnPosition>(this));
        m_bDelegatesAdded = true;
    }
    m_pContext = FindSceneContext();
    for (u32 i = 0; i < qCEntityCpntOccluderSettings::kPickerCount; ++i)
    {
        // Runtime picker i takes settings picker i; _UpdateShape reads them by the same index.
        m_aoPickers[i].Bind(m_pEntity, settings->GetPicker(i));
        m_aoPickers[i].SetChangeCallback(ValueCallback::FromMember<&Self::_OnValueChanged>(this));
    }
}

void qCEntityCpntOccluder::UnresolveLinks()
{
    for (qCEntityCpntValuePickerRt& picker : m_aoPickers)
    {
        // Cleared before Unbind, so that nothing done while unbinding can call _OnValueChanged.
        picker.SetChangeCallback(ValueCallback());
        picker.Unbind();
    }
    if (m_bDelegatesAdded && m_pEntity)
    {
        // The entity may outlive this component: no delegate of it stays behind.
        const qSDelegate position = qCTDelegate<void(const qCVec3&)>::FromMember<&Self::OnPosition>(this);
        // Delegates are found by equality, so these have to be built from the same members and
        // object as in ResolveLinks.
        const qSDelegate rotation = qCTDelegate<void(const qCQuaternion&)>::FromMember<&Self::OnRotation>(this);
        for (qCTVector<qSDelegate>* list :
             {&m_pEntity->m_vPositionListeners, &m_pEntity->m_vRotationListeners, &m_pEntity->m_vScaleListeners})
            for (u32 i = list->GetCount(); i-- > 0;)
                if ((*list)[i] == position || (*list)[i] == rotation)
                    list->RemoveAt(i);
        m_bDelegatesAdded = false;
    }
    m_pContext = nullptr;
    qCEntityCpnt3dNode::UnresolveLinks();
}

// Null without an entity or a scene, and also when the scene has no context; callers have to
// check.
qCOcclusionSceneContext* qCEntityCpntOccluder::FindSceneContext() const
{
    const qIGameScene* scene = m_pEntity ? m_pEntity->GetScene() : nullptr;
    return scene ? scene->GetOcclusionSceneContext() : nullptr;
}

void qCEntityCpntOccluder::OnActivate()
{
    qCEntityCpnt3dNode::OnActivate();
    // Runs before Link, so the list receives a record that already holds the current values and
    // place.
    _UpdateShape();
    // Asked again: the scene may have dropped its context since the links were resolved.
    m_pContext = FindSceneContext();
    // Without a context the flag stays false, and the next activation tries again.
    if (m_pContext && !m_bInList)
    {
        m_pContext->Link(m_oShape);
        m_bInList = true;
    }
}

void qCEntityCpntOccluder::OnDeactivate()
{
    if (m_bInList)
    {
        // The record knows its list: a context destroyed first has already let it go.
        if (m_oShape.m_pList)
            m_oShape.m_pList->Unlink(m_oShape);
        // Reset even when the context had already let the record go; otherwise the next OnActivate
        // would not link it.
        m_bInList = false;
    }
    qCEntityCpnt3dNode::OnDeactivate();
}

// All pickers share this callback, so the value alone does not tell which one changed and
// everything is read again.
void qCEntityCpntOccluder::_OnValueChanged(const qCEntityValueUnion&)
{
    _UpdateShape();
}

// The sizes don't depend on the transform, so the pickers are not read here.
void qCEntityCpntOccluder::_OnTransformChanged()
{
    GetNode().UpdateTransformNow();
    m_oShape.m_mTransform = GetNode().GetWorldMatrix();
    _UpdateBounds();
}

// Indices follow the m_apPickers order in the settings constructor: 0 to 2 quad, 3 to 6 window, 7
// to 9 cylinder. Reordering that list means changing these numbers too. Without settings the
// record keeps its former shape kind.
void qCEntityCpntOccluder::_UpdateShape()
{
    const auto* settings = static_cast<const qCEntityCpntOccluderSettings*>(m_pSettings);
    if (settings)
        m_oShape.m_eShape = settings->m_eShape;
    GetNode().UpdateTransformNow();
    m_oShape.m_mTransform = GetNode().GetWorldMatrix();
    auto value = [&](u32 i) { return m_aoPickers[i].GetValue().GetFloat(); };
    m_oShape.m_fQuadHalfWidth = value(0);
    m_oShape.m_fQuadTop = value(1);
    m_oShape.m_fQuadBottom = value(2);
    m_oShape.m_fCylinderRadius = value(7);
    m_oShape.m_fCylinderTop = value(8);
    m_oShape.m_fCylinderBottom = value(9);
    m_oShape.m_fWindowLeft = value(3);
    m_oShape.m_fWindowRight = value(4);
    m_oShape.m_fWindowTop = value(5);
    m_oShape.m_fWindowBottom = value(6);
    _UpdateBounds();
}

// Needs the sizes in the record to be up to date. The cylinder stands along y: radius 1, bottom 0
// and top 2 give a box from (-1, 0, -1) to (1, 2, 1). Any other shape takes the quad's box, and
// the window does not shrink it.
void qCEntityCpntOccluder::_UpdateBounds()
{
    const qSRenderOccluder& s = m_oShape;
    if (s.m_eShape == RenderOccluderShape_Cylinder)
        m_oLocalBox = qCBox3(-s.m_fCylinderRadius, s.m_fCylinderBottom, -s.m_fCylinderRadius, s.m_fCylinderRadius,
                             s.m_fCylinderTop, s.m_fCylinderRadius);
    else
        // The quad is 0.02 thick.
        m_oLocalBox = qCBox3(-s.m_fQuadHalfWidth, s.m_fQuadBottom, -0.01f, s.m_fQuadHalfWidth, s.m_fQuadTop, 0.01f);
    GetNode().UpdateTransformNow();
    m_oShape.m_oWorldBox.SetTransformed(GetNode().GetWorldMatrix(), m_oLocalBox);
}

// Draws the record as last computed, whether or not it is linked into a context's list.
void qCEntityCpntOccluder::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    // The view's request wins; without one the "Occluders" flag decides.
    const bool requested = params && params->IsRequested();
    if (!renderer || (!requested && !qIDebugDrawFlags::IsOn(qCOcclusionSceneContext::kDebugDrawFlag)))
        return;
    DrawRenderOccluder(*renderer, m_oShape, qCColor(1.0f, 0.5f, 0.0f, 1.0f), requested);
}
