/*
 * Carries an animation's root motion over to the entity that plays it. The settings store a
 * graphic object picker, an optional direction and a factor; ResolveLinks binds them to the
 * entity, and OnActivate then subscribes to the picked graphic object. From there each signal ends
 * in _OnRootMotionSignal, which changes the entity's position first and its rotation second. Links
 * have to be resolved before activation and kept until after deactivation, because both use the
 * graphic object pointer.
 */
#include "navigation/movement/RootMotion.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"

namespace
{
void FillRootMotionSettings(qIMetaClass* meta)
{
    using C = qCEntityCpntRootMotionSettings;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Root Motion"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Move"));
}

using RootMotionListener = qCEntityCpnt3dGraphicObject::RootMotionListener;
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntRootMotionSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillRootMotionSettings)
Q_META_CLASS_REGISTER(qCEntityCpntRootMotion, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntRootMotionSettings::qCEntityCpntRootMotionSettings()
{
    m_oGraphicObject.m_pRequiredClass = qCEntityCpnt3dGraphicObject::s_pMetaClass;
    m_oGraphicObject.m_bAcceptAny = true;
}

bool qCEntityCpntRootMotionSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The stream order is not the order of the versions: the flag of minor 2 sits before the
    // direction, which each version has, and the factor of minor 1 comes last. A minor 1 stream
    // thus gives picker, direction, factor.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oGraphicObject, nullptr))
        return false;
    if (minor >= 2 && !s.SerializeBool(m_bUseDirection, nullptr))
        return false;
    if (!s.SerializeObject(m_oDirection, nullptr))
        return false;
    // A minor 0 stream ends before the factor, which then keeps the value it had.
    return minor < 1 || s.SerializeObject(m_oFactor, nullptr);
}

const qIMetaClass* qCEntityCpntRootMotionSettings::GetCpntMetaClass() const
{
    return qCEntityCpntRootMotion::s_pMetaClass;
}

void qCEntityCpntRootMotionSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oDirection.AcquireValueResources();
    m_oFactor.AcquireValueResources();
}

void qCEntityCpntRootMotionSettings::UnloadResources()
{
    m_oDirection.ReleaseValueResources();
    m_oFactor.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntRootMotion::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntRootMotionSettings*>(m_pSettings);
    if (!settings)
        return;
    m_pGraphicObject = static_cast<qCEntityCpnt3dGraphicObject*>(
        settings->m_oGraphicObject.PickOfType(m_pEntity, qCEntityCpnt3dGraphicObject::s_pMetaClass));
    m_oDirectionRt.Bind(m_pEntity, settings->m_oDirection);
    m_oFactorRt.Bind(m_pEntity, settings->m_oFactor);
}

void qCEntityCpntRootMotion::UnresolveLinks()
{
    m_pGraphicObject = nullptr;
    m_oDirectionRt.Unbind();
    m_oFactorRt.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntRootMotion::OnActivate()
{
    if (m_pGraphicObject)
        m_pGraphicObject->m_vRootMotionListeners.Append(
            RootMotionListener::FromMember<&qCEntityCpntRootMotion::_OnRootMotionSignal>(this));
}

void qCEntityCpntRootMotion::OnDeactivate()
{
    // The delegate is built from the same method and object as in OnActivate, so that the removal
    // finds the entry added there.
    if (m_pGraphicObject)
        m_pGraphicObject->m_vRootMotionListeners.Remove(
            RootMotionListener::FromMember<&qCEntityCpntRootMotion::_OnRootMotionSignal>(this));
}

void qCEntityCpntRootMotion::_OnRootMotionSignal(const qCMatrix4& motion)
{
    const auto* settings = static_cast<const qCEntityCpntRootMotionSettings*>(m_pSettings);
    if (!m_pEntity || !settings)
        return;
    qCVec3 f;
    if (settings->m_bUseDirection)
    {
        f = m_oDirectionRt.GetValue().GetVec3();
        f.Normalize();
    }
    else
    {
        const qCQuaternion& q = m_pEntity->GetRotation();
        // This is the local Z axis turned by the quaternion. No rotation gives (0, 0, 1); a
        // quarter turn about Y, with Y and W near 0.707, gives (1, 0, 0).
        f = qCVec3(2.0f * (q.m_fX * q.m_fZ + q.m_fW * q.m_fY), 2.0f * (q.m_fY * q.m_fZ - q.m_fW * q.m_fX),
                   1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY));
    }
    // The side is level and at right angles to the forward: (0, 0, 1) gives (1, 0, 0). It is not
    // normalised, so it gets shorter as the forward tilts up or down.
    const qCVec3 s(f.m_fZ, 0.0f, -f.m_fX);
    const auto* graphic = m_pGraphicObject ? static_cast<const qCEntityCpnt3dGraphicObjectSettings*>(
                                                 m_pGraphicObject->GetSettings())
                                           : nullptr;
    const f32 k = (graphic ? graphic->m_fUniformScale : 1.0f) * m_oFactorRt.GetFloat();
    const qCVec3 t = motion.GetTranslation();
    // The animation's Y translation is left out. With forward (0, 0, 1), translation (0.1, 0.3,
    // 0.5) and k = 2 the entity moves by (0.2, 0, 1).
    const qCVec3 displacement = (f * t.m_fZ + s * t.m_fX) * k;
    if (displacement != qCVec3(0.0f, 0.0f, 0.0f))
        m_pEntity->SetPosition(m_pEntity->GetPosition() + displacement, "CpntRootMotion::_OnRootMotionSignal");
    // The turn comes after the move, so the displacement follows the facing from before this
    // update. It is applied even when a picked direction steers the translation.
    qCQuaternion rotation;
    rotation.SetFromRotationRows(motion.GetRow(0), motion.GetRow(1), motion.GetRow(2));
    m_pEntity->RotateBy(rotation);
}
