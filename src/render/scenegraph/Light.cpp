/*
 * Describes the light classes to the reflection system, files lights in the scene's lists, and
 * copies their settings into render records. A light joins the list of its kind in the graph's
 * partition set when it is attached to a graph, and leaves it on detach or destruction.
 * FillLightData works in layers: the base writes the common fields, then a derived kind adds its
 * own. The rest computes shapes from the same settings and checks the render path value when it is
 * serialized.
 */
#include "render/scenegraph/Light.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/BuiltinReflection.h"
#include "meta/maths/MathsReflection.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"

#include <cmath>

namespace
{
// Registers on the base class the fields that the light kinds share. The derived fill functions
// set a label, and only the omni light's adds fields of its own.
void FillLightBase(qIMetaClass* meta)
{
    meta->SetLabel("Light base"_qs);
    RegisterMetaAttribute<qC3dLightBase, &qC3dLightBase::m_fAmbientIntensity>(meta, 0x00275310u, "m_fAmbientIntensity"_qs,
                                                                               "Ambient"_qs);
    RegisterMetaAttribute<qC3dLightBase, &qC3dLightBase::m_fDiffuseIntensity>(meta, 0x00275311u, "m_fDiffuseIntensity"_qs,
                                                                               "Diffuse"_qs);
    RegisterMetaAttribute<qC3dLightBase, &qC3dLightBase::m_cColor>(meta, 0x0027530Fu, "m_cColor"_qs);
}
void FillAmbient(qIMetaClass* meta)
{
    meta->SetLabel("Ambient light"_qs);
}
void FillDirectional(qIMetaClass* meta)
{
    meta->SetLabel("Directional light"_qs);
}
void FillSpot(qIMetaClass* meta)
{
    meta->SetLabel("Spot light"_qs);
}
void FillOmni(qIMetaClass* meta)
{
    meta->SetLabel("Omni light"_qs);
    // The position is registered as a getter and setter pair, not as a field, so an edit made
    // through it goes through SetTranslation. The registration results are tested before use, as
    // they may be null.
    if (auto* position = RegisterMetaProperty<qC3dOmniLight>(meta, 0x002754B5u, "GetTranslation/SetTranslation"_qs,
                                                             &qCBasic3dGraphNode::GetTranslation,
                                                             &qCBasic3dGraphNode::SetTranslation))
        position->SetLabel("Position"_qs);
    // The two distances are each bounded below by 0 on their own; neither constraint looks at the
    // other distance.
    if (auto* distMin = RegisterMetaAttribute<qC3dOmniLight, &qC3dOmniLight::m_fDistMin>(
            meta, 0x00275312u, "m_fDistMin"_qs, "Min distance"_qs))
        distMin->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
    if (auto* distMax = RegisterMetaAttribute<qC3dOmniLight, &qC3dOmniLight::m_fDistMax>(
            meta, 0x00275313u, "m_fDistMax"_qs, "Max distance"_qs))
        distMax->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
    // The falloff exponent gets its own editable field: the maximum distance is edited above, and
    // an exponent below 0.1 would flatten the light to a constant.
    if (auto* falloff = RegisterMetaAttribute<qC3dOmniLight, &qC3dOmniLight::m_fFalloff>(
            meta, 0x12C8C4B8u, "m_fFalloff"_qs, "Falloff Control"_qs))
        falloff->AddConstraint(new qCTMinMetaConstraint<f32>(0.1f));
}

// Indexed by the render path value, so the order of the names must follow those values.
const char* const kRenderPathNames[4] = {"None", "Forward", "Deferred", "Forward & Deferred"};
} // namespace

Q_META_CLASS_REGISTER(qC3dLightBase, qCBasic3dGraphNode, MetaClassOption_Abstract, &FillLightBase)
Q_META_CLASS_REGISTER(qC3dAmbientLight, qC3dLightBase, MetaClassOption_NoCopy, &FillAmbient)
Q_META_CLASS_REGISTER(qC3dDirectionalLight, qC3dLightBase, MetaClassOption_NoCopy, &FillDirectional)
Q_META_CLASS_REGISTER(qC3dSpotLight, qC3dLightBase, MetaClassOption_NoCopy, &FillSpot)
Q_META_CLASS_REGISTER(qC3dOmniLight, qC3dLightBase, MetaClassOption_NoCopy, &FillOmni)

u32& GetGlobalLightShadowLevel()
{
    // One value shared by the whole program. The caller gets a reference and can change it for
    // everyone; it starts at the largest u32.
    static u32 s_uLevel = 0xFFFFFFFFu;
    return s_uLevel;
}

const char* GetLightRenderPathName(u32 path)
{
    // path is unsigned, so one comparison covers the range: 3 gives the last name, 4 and above
    // give null.
    return path < 4 ? kRenderPathNames[path] : nullptr;
}

bool SerializeLightRenderPath(qISerializer& s, u32& path)
{
    // Works on a copy, so path keeps its old value when the serializer fails or the value is
    // refused. A value of 4 is logged and answered with false.
    u32 value = path;
    if (!s.SerializeUInt(value, nullptr))
        return false;
    if (value > LightRenderPath_ForwardAndDeferred)
    {
        qLogError("Light: render path %u is not one of 0 to 3; the light is refused", value);
        return false;
    }
    path = value;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The light lists

template <class TLight>
void qC3dLightBase::JoinList(qCTNodeList<TLight, 0> qSScenePartitionSet::*list, TLight* self)
{
    // Does nothing outside a graph or when already linked: the link lives inside the light, so
    // linking it twice would corrupt the list. New lights go to the front.
    qCSceneGraph* graph = GetSceneGraph();
    if (!graph || static_cast<qCTNodeListNode<TLight, 0>*>(self)->IsLinked())
        return;
    (graph->GetPartitionSet().*list).Prepend(self);
}

// Needs no graph, only the link itself, and may be called repeatedly: an unlinked light is left
// alone. The destructors rely on this, since the light may already have left its list by then.
template <class TLight>
void qC3dLightBase::LeaveList(TLight* self)
{
    auto* link = static_cast<qCTNodeListNode<TLight, 0>*>(self);
    if (link->IsLinked())
        qCTNodeList<TLight, 0>::Unlink(self);
}

// The destructor is generated per class because virtual calls made in it still reach this class's
// overrides; from the base destructor they would not. A detach hook reached through
// RemoveFromParent therefore still finds the right list, and LeaveList afterwards covers a light
// that is still linked. On detach the light leaves its list before the base class handles the
// detach.
#define Q_LIGHT_LIST_HOOKS(Class, List)                                                                          \
    Class::~Class()                                                                                              \
    {                                                                                                            \
        /* Leaves while it is still a light, so that its list forgets it. */                                    \
        RemoveFromParent();                                                                                      \
        LeaveList<Class>(this);                                                                                  \
    }                                                                                                            \
    void Class::OnAttachToGraph()                                                                                \
    {                                                                                                            \
        _MarkDirty();                                                                                            \
        JoinList<Class>(&qSScenePartitionSet::List, this);                                                       \
    }                                                                                                            \
    void Class::OnDetachFromGraph()                                                                              \
    {                                                                                                            \
        LeaveList<Class>(this);                                                                                  \
        qC3dLightBase::OnDetachFromGraph();                                                                      \
    }

// Each line pairs a class with the list that holds it. A list of another light type would not
// compile, because JoinList expects a list of exactly this class.
Q_LIGHT_LIST_HOOKS(qC3dAmbientLight, m_lAmbientLights)
Q_LIGHT_LIST_HOOKS(qC3dDirectionalLight, m_lDirectionalLights)
Q_LIGHT_LIST_HOOKS(qC3dSpotLight, m_lSpotLights)
Q_LIGHT_LIST_HOOKS(qC3dOmniLight, m_lOmniLights)

// ---------------------------------------------------------------------------------------------
// Records

void qC3dLightBase::FillLightData(qSLightRenderData& data) const
{
    // Copies the settings as they stand now; later changes to the light need another call. The
    // world matrix is read without an UpdateTransformNow call here, so the node should already be
    // up to date.
    data.m_cColor = m_cColor;
    data.m_bCastShadows = m_bCastShadows;
    data.m_bFlagH = m_bFlagH;
    data.m_iKind = m_iLightKind;
    data.m_uMaterialIndex = m_uMaterialIndex;
    data.m_iDrawOrder = m_iDrawOrder;
    data.m_pMaterial = m_pLightMaterial.Get();
    data.m_mWorld = GetWorldMatrix();
    data.m_bUseRangeAsFar = m_bUseRangeAsFar;
    data.m_fRange = m_fRange;
    data.m_fDiffuseIntensity = m_fDiffuseIntensity;
    data.m_fSecondIntensity = m_fDiffuseIntensity;
    data.m_bFlagG = m_bFlagG;
}

void qC3dDirectionalLight::FillLightData(qSLightRenderData& data) const
{
    // The base part goes first, then the box as width, height, near, far. The last entry is m_fFar
    // itself even when m_bUseRangeAsFar is set; the flag and the range travel in the base fields.
    qC3dLightBase::FillLightData(data);
    data.m_afDirectionalBox[0] = m_fWidth;
    data.m_afDirectionalBox[1] = m_fHeight;
    data.m_afDirectionalBox[2] = m_fNear;
    data.m_afDirectionalBox[3] = m_fFar;
}

void qC3dSpotLight::FillLightData(qSLightRenderData& data) const
{
    // The angle is passed on unchanged, in radians, as GetBoundingRadius uses it.
    qC3dLightBase::FillLightData(data);
    data.m_fDistMin = m_fDistMin;
    data.m_fDistMax = m_fDistMax;
    data.m_fSpotAngle = m_fAngle;
}

void qC3dOmniLight::FillLightData(qSLightRenderData& data) const
{
    qC3dLightBase::FillLightData(data);
    data.m_fDistMin = m_fDistMin;
    data.m_fDistMax = m_fDistMax;
    data.m_fFalloff = m_fFalloff;
}

// ---------------------------------------------------------------------------------------------
// Shapes

qCBox3 qC3dDirectionalLight::GetShadowBox() const
{
    // The box is centred on the z axis and runs along it from near to far. Width 10, height 4,
    // near 1 and far 50 give (-5, -2, 1) to (5, 2, 50); with m_bUseRangeAsFar and a range of 20 it
    // ends at z 20.
    const f32 far = m_bUseRangeAsFar ? m_fRange : m_fFar;
    return qCBox3(-0.5f * m_fWidth, -0.5f * m_fHeight, m_fNear, 0.5f * m_fWidth, 0.5f * m_fHeight, far);
}

void qC3dDirectionalLight::SetSize(const qCVec2& size)
{
    // Any comparison with NaN is false, so a NaN side falls through to the repair below. Each side
    // is repaired on its own: (-3, 5) is stored as 1 by 5.
    if (size.m_fX > 0.0f && size.m_fY > 0.0f)
    {
        m_fWidth = size.m_fX;
        m_fHeight = size.m_fY;
        return;
    }
    // A NaN is raised too: no width or height of 0 or less (or NaN) is ever stored.
    m_fWidth = size.m_fX > 0.0f ? size.m_fX : 1.0f;
    m_fHeight = size.m_fY > 0.0f ? size.m_fY : 1.0f;
}

qCBox3& qC3dDirectionalLight::GetWorldBox(qCBox3& out) const
{
    // The shadow box is placed with the parent's world matrix, or the identity without a parent;
    // the light's own local transform does not enter. The result is written to out, which is also
    // returned so that the call can be used in an expression.
    const qCBox3 box = GetShadowBox();
    const qI3dGraphNode* parent = GetParent();
    out.SetTransformed(parent ? parent->GetWorldMatrix() : qCMatrix4(), box.m_v3Min, box.m_v3Max);
    return out;
}

f32 qC3dSpotLight::GetBoundingRadius() const
{
    // Radius of the sphere through the tip and the base rim of a cone of height m_fDistMax, with
    // m_fAngle measured from the axis to the side. tan(half - 2a) is the cotangent of 2a, so the
    // formula reduces to m_fDistMax / (2 cos² a). At 30 degrees the product is 1/3 and the radius
    // 2/3 of the distance; at 45 degrees it is about the full distance.
    const f32 half = 1.5707964f;
    return (1.0f - std::tan(half - 2.0f * m_fAngle) * std::tan(m_fAngle)) * m_fDistMax;
}
