/*
 * Gives scene objects their omni, spot, directional and ambient lights. A component holds the
 * persistent values, and the base copies the common ones into a runtime light when Show first gets
 * one from the derived PrepareLight. From then until the scene exit m_pLight points at that light,
 * and the base setters write to both sides; while it is null they change only the component. The
 * derived setters write their shape and placement straight into their own m_oLight. Serialize
 * reads older layouts by the minor version stored for each class, and DebugDraw sketches the
 * volumes.
 */
#include "game_objects/GoCptLight.h"

#include "game_framework/GameScene.h"
#include "game_objects/GameObject.h"
#include "game_objects/GameObjectClasses.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"

#include <cmath>

namespace
{
void FillLightComponentBase(qIMetaClass* meta)
{
    // The same minor constant serves as the current version in Serialize, so a new stored field
    // needs a higher minor and a matching version test there.
    static_cast<qCMetaClass*>(meta)->SetVersion(qCGoCptLightBase::kVersionMajor, qCGoCptLightBase::kVersionMinor);
    meta->SetLabel("Base light component"_qs);
}
void FillSpotComponent(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCGoCptSpotLight::kVersionMajor, qCGoCptSpotLight::kVersionMinor);
    meta->SetLabel("Spot light component"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
}
void FillDirectionalComponent(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCGoCptDirectionnalLight::kVersionMajor,
                                                 qCGoCptDirectionnalLight::kVersionMinor);
    meta->SetLabel("Directionnal light component"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
}
void FillAmbientComponent(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(0, 0);
    meta->SetLabel("Ambient light component"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
}

bool SerializeLightColor(qISerializer& s, qCColor& c)
{
    // The order r, g, b, a is the stream order, and the chain stops at the first field that fails.
    return s.SerializeFloat(c.m_fR, "r") && s.SerializeFloat(c.m_fG, "g") && s.SerializeFloat(c.m_fB, "b") &&
           s.SerializeFloat(c.m_fA, "a");
}

bool SerializeLightVec3(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "x") && s.SerializeFloat(v.m_fY, "y") && s.SerializeFloat(v.m_fZ, "z");
}

u32 StoredLightMinor(qISerializer& s, u32 typeId, u32 current)
{
    // The version is looked up by type id, so a light's base part and its derived part are
    // versioned separately. Loading therefore has to ask with the id of the class whose fields are
    // being read.
    return s.IsSaving() ? current : s.GetClassVersion(typeId).m_uMinor;
}

// Old data kept a minimum and a maximum distance: the middle and the half span.
void FromMinMax(f32 minimum, f32 maximum, f32& centre, f32& falloff)
{
    // A minimum of 2 and a maximum of 10 become centre 6 and falloff 4. WriteDistances later
    // reverses this: 6 - 4 = 2 and 6 + 4 = 10.
    centre = (maximum + minimum) * 0.5f;
    falloff = (maximum - minimum) * 0.5f;
}

bool RenameOldLightClass(qSClassInfoUpgrade& record, const qIMetaClass* meta)
{
    // Old records carry the single name qCGoCptLight; the caller passes its own meta class to
    // supply the new name.
    return RenameLoadedClass(record, qCTString<qChar>("qCGoCptLight"_qs), meta->GetName());
}
} // namespace

Q_META_CLASS_REGISTER(qCGoCptLightBase, qCGoComponent, MetaClassOption_Abstract, &FillLightComponentBase)
Q_META_CLASS_REGISTER(qCGoCptOmniLight, qCGoCptLightBase, MetaClassOption_NoCopy, &qCGoCptOmniLight::_RegisterMembers)
Q_META_CLASS_REGISTER(qCGoCptSpotLight, qCGoCptLightBase, MetaClassOption_NoCopy, &FillSpotComponent)
Q_META_CLASS_REGISTER(qCGoCptDirectionnalLight, qCGoCptLightBase, MetaClassOption_NoCopy, &FillDirectionalComponent)
Q_META_CLASS_REGISTER(qCGoCptAmbientLight, qCGoCptLightBase, MetaClassOption_NoCopy, &FillAmbientComponent)

// ---------------------------------------------------------------------------------------------
// The base

bool qCGoCptLightBase::ComputeCastShadows() const
{
    // The light's level is the lowest global level at which it casts: with level 2 it casts at
    // global levels 2 and 3, but not at 1. The switch must be on as well.
    return m_bCastShadows && GetGlobalLightShadowLevel() >= m_uShadowLevel;
}

void qCGoCptLightBase::SetColor(const qCColor& color)
{
    // The component's copy is written even without a runtime light, since Show reads it when it
    // builds one. The setters below follow the same pattern.
    m_cColor = color;
    if (m_pLight)
        m_pLight->m_cColor = color;
}

void qCGoCptLightBase::SetAmbientIntensity(f32 value)
{
    m_fAmbientIntensity = value;
    if (m_pLight)
        m_pLight->m_fAmbientIntensity = value;
}

void qCGoCptLightBase::SetDiffuseIntensity(f32 value)
{
    m_fDiffuseIntensity = value;
    if (m_pLight)
        m_pLight->m_fDiffuseIntensity = value;
}

void qCGoCptLightBase::SetSpecularIntensity(f32 value)
{
    m_fSpecularIntensity = value;
    if (m_pLight)
        m_pLight->m_fSpecularIntensity = value;
}

void qCGoCptLightBase::SetSpecularPower(f32 value)
{
    m_fSpecularPower = value;
    if (m_pLight)
        m_pLight->m_fSpecularPower = value;
}

void qCGoCptLightBase::SetShadowParameterA(f32 value)
{
    m_fShadowParamA = value;
    if (m_pLight)
        m_pLight->m_fShadowParamA = value;
}

void qCGoCptLightBase::SetShadowParameterB(f32 value)
{
    m_fShadowParamB = value;
    if (m_pLight)
        m_pLight->m_fShadowParamB = value;
}

void qCGoCptLightBase::SetShadowParameterC(u32 value)
{
    m_uShadowParamC = value;
    if (m_pLight)
        m_pLight->m_uShadowParamC = value;
}

void qCGoCptLightBase::SetShadowParameterD(u32 value)
{
    m_uShadowParamD = value;
    if (m_pLight)
        m_pLight->m_uShadowParamD = value;
}

void qCGoCptLightBase::SetCastShadows(bool cast)
{
    m_bCastShadows = cast;
    // The light receives the combined result, not the bare switch, so turning shadows on has no
    // effect while the global level is below this light's own. The result is worked out at the
    // time of the call.
    if (m_pLight)
        m_pLight->m_bCastShadows = ComputeCastShadows();
}

void qCGoCptLightBase::SetShadowLevel(u32 level)
{
    m_uShadowLevel = level;
    // The level is not stored in the runtime light; it only changes the outcome of
    // ComputeCastShadows, which must run after the new level is set.
    if (m_pLight)
        m_pLight->m_bCastShadows = ComputeCastShadows();
}

void qCGoCptLightBase::SetLightName(const qCTStringRef<qChar>& name)
{
    // An equal name returns early and spares both string assignments.
    if (m_sLightName == name)
        return;
    m_sLightName = name;
    if (m_pLight)
        m_pLight->m_sName = m_sLightName;
}

void qCGoCptLightBase::SetDeferredFlag(bool deferred)
{
    m_bDeferred = deferred;
    if (m_pLight)
        m_pLight->m_uRenderPath = LightRenderPath_Deferred;
}

void qCGoCptLightBase::SetVisible(bool visible)
{
    // Outside a scene the wish is only remembered, and OnEnterScene applies it later.
    m_bVisible = visible;
    if (IsInScene())
        ApplyVisibility(visible);
}

void qCGoCptLightBase::Show()
{
    // A light that was hidden still exists and its setters kept it up to date, so enabling it is
    // enough. The full copy below runs only for the first Show after entering a scene.
    if (m_pLight)
    {
        m_pLight->SetEnabled(true);
        return;
    }
    // The derived class fills in distances, placement and shape and returns its light. On null the
    // component stays without one, and a later Show tries again.
    qC3dLightBase* light = PrepareLight();
    if (!light)
        return;
    // Set before ApplyShadowMask is called below, which does nothing while m_pLight is null.
    m_pLight = light;
    light->m_cColor = m_cColor;
    light->m_fAmbientIntensity = m_fAmbientIntensity;
    light->m_fDiffuseIntensity = m_fDiffuseIntensity;
    light->m_fSpecularPower = m_fSpecularPower;
    light->m_fSpecularIntensity = m_fSpecularIntensity;
    light->m_bCastShadows = ComputeCastShadows();
    light->m_fShadowParamA = m_fShadowParamA;
    light->m_fShadowParamB = m_fShadowParamB;
    light->m_uShadowParamD = m_uShadowParamD;
    light->m_sName = m_sLightName;
    light->SetEnabled(true);
    light->m_uShadowParamC = m_uShadowParamC;
    // A light that already has a parent keeps it, so it is never added to the graph twice. Without
    // a scene it stays unattached.
    if (!light->GetParent())
        if (qCGameScene* scene = GetScene())
            scene->GetSceneGraph().GetRoot().AddChild(light);
    ApplyShadowMask();
}

void qCGoCptLightBase::Hide()
{
    // Only disables the light: it stays in the graph and m_pLight stays set, which lets Show take
    // its short path.
    if (m_pLight)
        m_pLight->SetEnabled(false);
}

void qCGoCptLightBase::ApplyShadowMask()
{
    if (!m_pLight)
        return;
    // With several masks the one added last wins. With none, the light's mask is switched off but
    // its other values are left as they were.
    if (m_vShadowMasks.IsEmpty())
    {
        m_pLight->m_oShadowMask.m_bActive = false;
        return;
    }
    m_pLight->m_oShadowMask = m_vShadowMasks.Last()->m_oMask;
    m_pLight->m_oShadowMask.m_bActive = true;
}

void qCGoCptLightBase::AddShadowMask(const qC3dLightBase::qSShadowMask& mask, const void* ownerKey)
{
    // The list is kept even without a runtime light, so masks added early take effect when Show
    // calls ApplyShadowMask. The new entry is the last one and therefore goes straight to the
    // light.
    m_vShadowMasks.Append({mask, ownerKey});
    if (m_pLight)
    {
        m_pLight->m_oShadowMask = mask;
        m_pLight->m_oShadowMask.m_bActive = true;
    }
}

void qCGoCptLightBase::RemoveShadowMask(const void* ownerKey)
{
    for (u32 i = 0; i < m_vShadowMasks.GetCount(); ++i)
    {
        // The key is compared by address only. One call removes the first entry with that key, so
        // an owner that added two masks has to call twice.
        if (m_vShadowMasks[i].m_pOwnerKey != ownerKey)
            continue;
        m_vShadowMasks.RemoveAt(i);
        const u32 count = m_vShadowMasks.GetCount();
        if (count == 0)
            m_vShadowMasks.Clear();
        else if (count <= m_vShadowMasks.GetCapacity() / 2)
            m_vShadowMasks.SetCapacity(count > 8 ? count : 8);
        // The removed mask may have been the active one, so the light is given the entry that is
        // now last, or none.
        ApplyShadowMask();
        return;
    }
}

bool qCGoCptLightBase::IsLightEnabled() const
{
    return m_pLight && m_pLight->IsEnabled();
}

void qCGoCptLightBase::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    // Comes before the test of m_pLight, because showing the light is what sets that pointer.
    ApplyVisibility(m_bVisible);
    if (m_pLight)
        m_pLight->m_uRenderPath = LightRenderPath_Deferred;
}

void qCGoCptLightBase::OnExitScene()
{
    if (m_pLight)
    {
        // The light leaves the graph before ReleaseLight, so the parent does not keep a pointer to
        // a released light. Clearing m_pLight afterwards makes the next Show prepare and attach it
        // anew.
        if (qI3dGraphNode* parent = m_pLight->GetParent())
            parent->RemoveChild(m_pLight);
        ReleaseLight();
        m_pLight = nullptr;
    }
    qCGoComponent::OnExitScene();
}

bool qCGoCptLightBase::Serialize(qISerializer& s)
{
    if (!qCGoComponent::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Fields are written in the newest layout but read according to the stored minor, so the order
    // of the blocks below is part of the format. Loading changes only the component's fields; the
    // runtime light gets them when Show next builds it.
    const u32 v = StoredLightMinor(s, kTypeId, kVersionMinor);
    if (!SerializeLightColor(s, m_cColor) || !s.SerializeBool(m_bVisible, "m_bVisible") ||
        !s.SerializeFloat(m_fAmbientIntensity, "m_fAmbientIntensity") ||
        !s.SerializeFloat(m_fDiffuseIntensity, "m_fDiffuseIntensity"))
        return false;
    if ((saving || v >= 2) && !s.SerializeBool(m_bCastShadows, "m_bCastShadows"))
        return false;
    if (saving || v >= 3)
    {
        if (!s.SerializeFloat(m_fSpecularPower, "m_fSpecularPower") ||
            !s.SerializeFloat(m_fSpecularIntensity, "m_fSpecularIntensity"))
            return false;
    }
    else
    {
        // Data before minor 3 has no specular values, so fixed ones are set here rather than
        // keeping whatever the component held.
        m_fSpecularPower = 10.0f;
        m_fSpecularIntensity = 0.0f;
    }
    if ((saving || v >= 4) && !s.SerializeUInt(m_uShadowParamD, "m_uShadowParamD"))
        return false;
    // Values that are no longer used must still be read to keep the stream in step. Minor 6 has
    // both this integer and the bool below, in that order; minor 5 has only the integer, and
    // minors 7 to 11 only the bool.
    if (!saving && (v == 5 || v == 6))
    {
        i32 legacy = 0;
        if (!s.SerializeInt(legacy, "m_iLegacy"))
            return false;
    }
    if (!saving && v >= 6 && v <= 11)
    {
        bool legacy = false;
        if (!s.SerializeBool(legacy, "m_bLegacy"))
            return false;
    }
    if ((saving || v >= 8) && !s.SerializeBool(m_bStoredFlag, "m_bStoredFlag"))
        return false;
    if ((saving || v >= 9) && !s.SerializeString(m_sLightName, "m_sLightName"))
        return false;
    if ((saving || v >= 10) && !s.SerializeFloat(m_fShadowParamB, "m_fShadowParamB"))
        return false;
    if ((saving || v >= 11) && !s.SerializeUInt(m_uShadowParamC, "m_uShadowParamC"))
        return false;
    // Minors 10 to 12 do store this parameter, and it was read above to keep the stream position,
    // but the value is discarded in favour of zero. Only data from minor 13 on keeps what it
    // stored.
    if (!saving && v <= 12)
        m_fShadowParamB = 0.0f;
    if ((saving || v >= 14) && !s.SerializeUInt(m_uShadowLevel, "m_uShadowLevel"))
        return false;
    if ((saving || v >= 15) && !s.SerializeBool(m_bDeferred, "m_bDeferred"))
        return false;
    // Only minor 16 has this extra number at its end; it is read and dropped.
    if (!saving && v == 16)
    {
        u32 legacy = 0;
        if (!s.SerializeUInt(legacy, "m_uLegacy"))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Omni

void qCGoCptOmniLight::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("PointLight component (Omni)"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
    using C = qCGoCptOmniLight;
    // The label is set only when registration hands back a property, as the result may be null.
    if (auto* p = RegisterMetaProperty<C>(meta, 0x00409843u, "GetTranslation/SetTranslation"_qs, &C::GetTranslation,
                                          &C::SetTranslation))
        p->SetLabel("Position"_qs);
    if (auto* p = RegisterMetaProperty<C>(meta, 0x004097FCu, "GetRadius/SetRadius"_qs, &C::GetRadius,
                                          &C::SetRadiusProperty))
        p->SetLabel("Radius"_qs);
    if (auto* p = RegisterMetaProperty<C>(meta, 0x004097FEu, "GetFalloff/SetFalloff"_qs, &C::GetFalloff,
                                          &C::SetFalloffProperty))
        p->SetLabel("Falloff"_qs);
    if (auto* p = RegisterMetaProperty<C>(meta, 0x0133D753u, "GetPosOffset/SetPosOffset"_qs, &C::GetPosOffset,
                                          &C::SetPosOffsetProperty))
        p->SetLabel("Position offset"_qs);
}

void qCGoCptOmniLight::WriteDistances()
{
    // The falloff is a half width around the radius: radius 5 and falloff 2 give a minimum of 3
    // and a maximum of 7, and the range follows the maximum. All three must be rewritten together
    // whenever either input changes.
    m_oLight.m_fDistMin = m_fRadius - m_fFalloff;
    m_oLight.m_fDistMax = m_fRadius + m_fFalloff;
    m_oLight.m_fRange = m_oLight.m_fDistMax;
}

void qCGoCptOmniLight::WritePosition()
{
    // The offset is added in world axes, without the owner's rotation. It is kept apart from the
    // position so that either can change alone.
    m_oLight.SetTranslation(m_v3Position + m_v3PosOffset);
}

qC3dLightBase* qCGoCptOmniLight::PrepareLight()
{
    WriteDistances();
    WritePosition();
    // The light is a member of the component, so the pointer is valid only as long as the
    // component lives.
    return &m_oLight;
}

f32 qCGoCptOmniLight::SetPosition(const qCVec3& ownerPosition)
{
    m_v3Position = ownerPosition;
    WritePosition();
    // Like the other omni setters that return a value, this hands back the light's current minimum
    // distance; moving the light does not change it.
    return m_oLight.m_fDistMin;
}

f32 qCGoCptOmniLight::SetPosOffset(const qCVec3& offset)
{
    m_v3PosOffset = offset;
    // Takes the owner's present position first, so the offset is not added to an outdated one.
    // Without an owner the last known position is used.
    if (qCGameObject* owner = GetOwnerGo())
        m_v3Position = owner->GetPosition();
    WritePosition();
    return m_oLight.m_fDistMin;
}

f32 qCGoCptOmniLight::SetRadius(f32 radius)
{
    m_fRadius = radius;
    WriteDistances();
    return m_oLight.m_fDistMin;
}

f32 qCGoCptOmniLight::SetFalloff(f32 falloff)
{
    m_fFalloff = falloff;
    WriteDistances();
    return m_oLight.m_fDistMin;
}

bool qCGoCptOmniLight::Serialize(qISerializer& s)
{
    if (!qCGoCptLightBase::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 v = StoredLightMinor(s, kTypeId, kVersionMinor);
    if (saving || v >= 2)
    {
        if (!s.SerializeFloat(m_fRadius, "m_fRadius") || !s.SerializeFloat(m_fFalloff, "m_fFalloff"))
            return false;
    }
    else
    {
        f32 minimum = 0.0f, maximum = 0.0f;
        if (!s.SerializeFloat(minimum, "m_fDistMin") || !s.SerializeFloat(maximum, "m_fDistMax"))
            return false;
        // Minors 0 and 1 stored the two limits, which are converted so that the rest of the class
        // only deals with radius and falloff.
        FromMinMax(minimum, maximum, m_fRadius, m_fFalloff);
    }
    if ((saving || v >= 1) && !SerializeLightVec3(s, m_v3PosOffset))
        return false;
    return true;
}

bool qCGoCptOmniLight::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base gets the first try, and the old light name is handled only if it reports no change.
    if (qCGoCptLightBase::UpgradeClassInfo(record))
        return true;
    return RenameOldLightClass(record, GetStaticMetaClass());
}

// ---------------------------------------------------------------------------------------------
// Spot

void qCGoCptSpotLight::WriteDistances()
{
    m_oLight.m_fDistMin = m_fDistance - m_fDistanceFalloff;
    m_oLight.m_fDistMax = m_fDistance + m_fDistanceFalloff;
}

qC3dLightBase* qCGoCptSpotLight::PrepareLight()
{
    WriteDistances();
    // The runtime light has a single angle, and it takes the maximum one.
    m_oLight.m_fAngle = m_fAngleMax;
    m_oLight.SetTranslation(m_v3Position);
    m_oLight.SetRotation(m_qRotation);
    m_oLight.SetEnabled(true);
    m_oLight.m_uSpotProjectionMode = GetProjectionMode();
    return &m_oLight;
}

void qCGoCptSpotLight::SetPosition(const qCVec3& position)
{
    m_v3Position = position;
    m_oLight.SetTranslation(position);
}

void qCGoCptSpotLight::SetRotation(const qCQuaternion& rotation)
{
    m_qRotation = rotation;
    m_oLight.SetRotation(rotation);
}

f32 qCGoCptSpotLight::SetDistance(f32 distance)
{
    // The distance never drops below the falloff, which keeps the minimum from going negative:
    // with falloff 2, asking for 1 stores 2, and the limits become 0 and 4.
    m_fDistance = distance > m_fDistanceFalloff ? distance : m_fDistanceFalloff;
    WriteDistances();
    return m_oLight.m_fDistMin;
}

f32 qCGoCptSpotLight::SetDistanceFalloff(f32 falloff)
{
    // Held between zero and the distance, the counterpart of the clamp in SetDistance. With
    // distance 5, a falloff of 8 becomes 5 and one of -1 becomes 0. Since each setter clamps
    // against the other's current value, the order of the two calls can change the result.
    m_fDistanceFalloff = falloff <= 0.0f ? 0.0f : (falloff < m_fDistance ? falloff : m_fDistance);
    WriteDistances();
    return m_oLight.m_fDistMin;
}

void qCGoCptSpotLight::SetAngleMax(f32 angle)
{
    m_fAngleMax = angle;
    m_oLight.m_fAngle = angle;
}

void qCGoCptSpotLight::SetProjectionFlags(bool first, bool second)
{
    m_abProjection[0] = first;
    m_abProjection[1] = second;
    // The mode is derived from both flags, so it is recomputed after both are stored.
    m_oLight.m_uSpotProjectionMode = GetProjectionMode();
}

bool qCGoCptSpotLight::Serialize(qISerializer& s)
{
    if (!qCGoCptLightBase::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 v = StoredLightMinor(s, kTypeId, kVersionMinor);
    if (!s.SerializeFloat(m_fAngleMin, "m_fAngleMin") || !s.SerializeFloat(m_fAngleMax, "m_fAngleMax"))
        return false;
    if (saving || v >= 3)
    {
        if (!s.SerializeFloat(m_fDistance, "m_fDistance") ||
            !s.SerializeFloat(m_fDistanceFalloff, "m_fDistanceFalloff"))
            return false;
    }
    else
    {
        f32 minimum = 0.0f, maximum = 0.0f;
        if (!s.SerializeFloat(minimum, "m_fDistMin") || !s.SerializeFloat(maximum, "m_fDistMax"))
            return false;
        FromMinMax(minimum, maximum, m_fDistance, m_fDistanceFalloff);
        // Data before minor 3 has three more floats after the limits. They are dropped, but must
        // be read before the projection flags.
        for (u32 i = 0; i < 3; ++i)
        {
            f32 legacy = 0.0f;
            if (!s.SerializeFloat(legacy, "m_fLegacy"))
                return false;
        }
    }
    if ((saving || v >= 1) && !s.SerializeBool(m_abProjection[0], "m_bProjection"))
        return false;
    if ((saving || v >= 2) && !s.SerializeBool(m_abProjection[1], "m_bProjection2"))
        return false;
    return true;
}

bool qCGoCptSpotLight::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qCGoCptLightBase::UpgradeClassInfo(record))
        return true;
    return RenameOldLightClass(record, GetStaticMetaClass());
}

// ---------------------------------------------------------------------------------------------
// Directional

void qCGoCptDirectionnalLight::WriteBox()
{
    // A size of zero or less would give an empty box, so a side of 1 is used. m_fSize itself keeps
    // the given value, which is also what gets saved.
    const f32 side = m_fSize > 0.0f ? m_fSize : 1.0f;
    m_oLight.m_fWidth = side;
    m_oLight.m_fHeight = side;
    m_oLight.m_fNear = m_fNear;
    m_oLight.m_fFar = m_fFar;
}

qC3dLightBase* qCGoCptDirectionnalLight::PrepareLight()
{
    m_oLight.SetTranslation(m_v3Position);
    m_oLight.SetRotation(m_qRotation);
    WriteBox();
    return &m_oLight;
}

void qCGoCptDirectionnalLight::SetPosition(const qCVec3& position)
{
    m_v3Position = position;
    m_oLight.SetTranslation(position);
}

void qCGoCptDirectionnalLight::SetRotation(const qCQuaternion& rotation)
{
    m_qRotation = rotation;
    m_oLight.SetRotation(rotation);
}

void qCGoCptDirectionnalLight::SetSize(f32 size)
{
    m_fSize = size;
    WriteBox();
}

void qCGoCptDirectionnalLight::SetNear(f32 nearPlane)
{
    m_fNear = nearPlane;
    m_oLight.m_fNear = nearPlane;
}

void qCGoCptDirectionnalLight::SetFar(f32 farPlane)
{
    m_fFar = farPlane;
    m_oLight.m_fFar = farPlane;
}

bool qCGoCptDirectionnalLight::Serialize(qISerializer& s)
{
    if (!qCGoCptLightBase::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 v = StoredLightMinor(s, kTypeId, kVersionMinor);
    // Minor 0 has none of these fields and minor 1 has only the size; what is absent keeps the
    // component's present value.
    if ((saving || v >= 1) && !s.SerializeFloat(m_fSize, "m_fSize"))
        return false;
    if ((saving || v >= 2) && (!s.SerializeFloat(m_fNear, "m_fNear") || !s.SerializeFloat(m_fFar, "m_fFar")))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Debug drawing

namespace
{
// Volumes show when the caller asks for them or the scene runs in its debug mode.
bool WantsLightVolumes(const qCGameScene* scene, const qSGoDebugDrawParams& params)
{
    // The scene may be null, in which case only the two requests count.
    return params.m_abRequests[0] || params.m_abRequests[1] || (scene && scene->GetSceneParameter() > 1);
}

qSImDrawParams LightDrawParams(const qCColor& colour)
{
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = colour;
    return draw;
}

void DrawLightSphere(qCImRenderer& renderer, const qCVec3& centre, f32 radius, const qSImDrawParams& draw)
{
    qSImSphere sphere;
    sphere.m_v3Centre = centre;
    sphere.m_fRadius = radius;
    // The sphere carries its radius and the square of it, so both have to be set from the same
    // value.
    sphere.m_fRadiusSq = radius * radius;
    renderer.DrawSphere(sphere, draw);
}

constexpr f32 kLightMarkerSize = 0.25f;
// The render layer registers it as "Light".
constexpr u32 kLightsDebugDrawFlag = 0x0FC31341u;
} // namespace

void qCGoCptOmniLight::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer)
        return;
    qCGameObject* owner = GetOwnerGo();
    // Drawn before the flag test, so a request shows the owner's name even when light drawing is
    // off.
    if ((params.m_abRequests[0] || params.m_abRequests[1]) && !GetName().IsEmpty() && owner)
        renderer->DrawText3d(qCTString<>(GetName()), owner->GetWorldPosition(), 1.0f, qSImDrawParams::GetDefault());
    if (!qIDebugDrawFlags::IsOn(kLightsDebugDrawFlag))
        return;
    const qCVec3 position = m_oLight.GetTranslation();
    renderer->DrawClassIcon(GetMetaClass(), position, 0.0f, 0, false);
    if (!WantsLightVolumes(GetScene(), params))
        return;
    const qSImDrawParams draw = LightDrawParams(m_oLight.m_cColor);
    renderer->DrawMarker(position, kLightMarkerSize, 0.0f, draw);
    DrawLightSphere(*renderer, position, m_oLight.m_fDistMax, draw);
    // With no falloff both spheres would have the same radius, so the inner one is skipped.
    if (m_fFalloff != 0.0f)
        DrawLightSphere(*renderer, position, m_oLight.m_fDistMin, draw);
}

void qCGoCptSpotLight::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer || !qIDebugDrawFlags::IsOn(kLightsDebugDrawFlag))
        return;
    renderer->DrawClassIcon(GetMetaClass(), m_oLight.GetTranslation(), 0.0f, 0, false);
    if (!WantsLightVolumes(GetScene(), params))
        return;
    const qSImDrawParams draw = LightDrawParams(m_oLight.m_cColor);
    // Ten rim segments at the far end of the cone, each joined to the apex.
    constexpr u32 kRimSegments = 10;
    const f32 length = m_fDistance + m_fDistanceFalloff;
    // Here the angle is measured from the axis to the side of the cone, in radians: length 10 and
    // angle 0.5 give a rim radius of about 5.46.
    const f32 radius = length * std::tan(m_fAngleMax);
    qCVec3 rim[kRimSegments];
    for (u32 i = 0; i < kRimSegments; ++i)
    {
        const f32 angle = 6.2831853f * static_cast<f32>(i) / static_cast<f32>(kRimSegments);
        // The rim is laid out around the local z axis, then turned and moved with the light. Ten
        // points stand 36 degrees apart.
        rim[i] = m_v3Position + m_qRotation.Rotate(qCVec3(radius * std::cos(angle), radius * std::sin(angle), length));
    }
    for (u32 i = 0; i < kRimSegments; ++i)
    {
        renderer->DrawLine(m_v3Position, rim[i], draw);
        // The remainder closes the ring: the last point, 9, is joined to point 0.
        renderer->DrawLine(rim[i], rim[(i + 1) % kRimSegments], draw);
    }
}

void qCGoCptDirectionnalLight::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer || !qIDebugDrawFlags::IsOn(kLightsDebugDrawFlag))
        return;
    renderer->DrawClassIcon(GetMetaClass(), m_oLight.GetTranslation(), 0.0f, 0, false);
    if (!WantsLightVolumes(GetScene(), params))
        return;
    const qSImDrawParams draw = LightDrawParams(m_oLight.m_cColor);
    renderer->DrawMarker(m_v3Position, kLightMarkerSize, 0.0f, draw);
    // A line one unit long along the local z axis shows which way the light points.
    renderer->DrawLine(m_v3Position, m_v3Position + m_qRotation.Rotate(qCVec3(0.0f, 0.0f, 1.0f)), draw);
    // Tests the component's own switch, so the box also appears when the global shadow level keeps
    // the light from casting.
    if (!m_bCastShadows)
        return;
    // The shadow box: size across the light, near to far along it.
    const f32 half = (m_fSize > 0.0f ? m_fSize : 1.0f) * 0.5f;
    qCMatrix4 frame;
    frame.SetRotationFromQuaternion(m_qRotation);
    frame.SetTranslation(m_v3Position);
    // The corners are in the light's local space and frame places them in the world. The fallback
    // side matches WriteBox: size 10 gives -5 to 5 across, and size 0 gives -0.5 to 0.5.
    renderer->DrawBoxMinMax(qCVec3(-half, -half, m_fNear), qCVec3(half, half, m_fFar), frame, draw);
}
