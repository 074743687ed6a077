/*
 * Pushes an entity back against a horizontal movement whose value it listens to. ResolveLinks
 * binds three value pickers to the entity, and OnActivate hooks a callback on the movement one
 * alone. When that value changes, _OnMotionChanged asks ComputeCompensation for a displacement and
 * adds it to the entity's position. The direction and the gate are only read at that moment, so a
 * change in either does nothing until the next movement change.
 */
#include "game/level_mechanics/TkPlatformMovementCompensation.h"

#include "entity/Entity.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillCompensationSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins PlatformMovementCompensation"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntPlatformMovementCompensationSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// A picker not bound yet holds nothing: its settings' default stands.
const qCEntityValueUnion& Held(const qCEntityCpntValuePickerRt& rt, const qCEntityCpntValuePicker& picker)
{
    return rt.GetSettings() ? rt.GetValue() : picker.m_oDefault;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntPlatformMovementCompensationSettings, qIEntityCpntSettings,
                      MetaClassOption_NoCopy, &FillCompensationSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntPlatformMovementCompensation, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntPlatformMovementCompensationSettings::qCTkEntityCpntPlatformMovementCompensationSettings()
    : m_oMovement(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true),
      m_oReferenceDirection(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true),
      m_oCompensationEnabled(this, qCEntityValueUnion(0.0f), true)
{
}

bool qCTkEntityCpntPlatformMovementCompensationSettings::Serialize(qISerializer& s)
{
    // The order of these objects is the stored layout, for reading and writing alike; the first
    // failure ends the chain.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oMovement, "") &&
           s.SerializeObject(m_oReferenceDirection, "") && s.SerializeObject(m_oCompensationEnabled, "");
}

const qIMetaClass* qCTkEntityCpntPlatformMovementCompensationSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntPlatformMovementCompensation::s_pMetaClass;
}

void qCTkEntityCpntPlatformMovementCompensationSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCEntityCpntValuePicker* picker : {&m_oMovement, &m_oReferenceDirection, &m_oCompensationEnabled})
        picker->AcquireValueResources();
}

void qCTkEntityCpntPlatformMovementCompensationSettings::UnloadResources()
{
    // Must name the same three pickers as LoadResources, or an acquire is left without its
    // release.
    for (qCEntityCpntValuePicker* picker : {&m_oMovement, &m_oReferenceDirection, &m_oCompensationEnabled})
        picker->ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntPlatformMovementCompensation::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntPlatformMovementCompensationSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    m_oMotion.Bind(m_pEntity, settings->m_oMovement);
    m_oDirection.Bind(m_pEntity, settings->m_oReferenceDirection);
    m_oGate.Bind(m_pEntity, settings->m_oCompensationEnabled);
}

void qCTkEntityCpntPlatformMovementCompensation::UnresolveLinks()
{
    for (qCEntityCpntValuePickerRt* rt : {&m_oMotion, &m_oDirection, &m_oGate})
        rt->Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntPlatformMovementCompensation::OnActivate()
{
    m_oMotion.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCTkEntityCpntPlatformMovementCompensation::_OnMotionChanged>(
            this));
}

void qCTkEntityCpntPlatformMovementCompensation::OnDeactivate()
{
    // The picker stays bound until UnresolveLinks, so without this an inactive component would go
    // on moving its entity.
    m_oMotion.SetChangeCallback({});
}

qCVec3 qCTkEntityCpntPlatformMovementCompensation::ComputeCompensation() const
{
    const auto* settings = static_cast<const qCTkEntityCpntPlatformMovementCompensationSettings*>(m_pSettings);
    if (!settings)
        return qCVec3(0.0f, 0.0f, 0.0f);
    const qCVec3 motion = Held(m_oMotion, settings->m_oMovement).GetVec3();
    const qCVec3 direction = Held(m_oDirection, settings->m_oReferenceDirection).GetVec3();
    const f32 gate = Held(m_oGate, settings->m_oCompensationEnabled).GetFloat();
    const qCVec3 m(motion.m_fX, 0.0f, motion.m_fZ);
    const qCVec3 d(direction.m_fX, 0.0f, direction.m_fZ);
    const f32 mm = m.GetSquaredNorm();
    const f32 dd = d.GetSquaredNorm();
    // Keeps zero lengths out of the division below. Written as !(gate > 0), the test also takes a
    // NaN as off.
    if (mm <= kNegligible || dd <= kNegligible || !(gate > 0.0f))
        return qCVec3(0.0f, 0.0f, 0.0f);
    const f32 c = std::clamp(d.Dot(m) / std::sqrt(dd * mm), -1.0f, 1.0f);
    // k runs from 0 (perpendicular) to -1 (full). Movement (1, 0, 0) with direction (3, 0, 4)
    // gives c = 0.6 and k = -0.72, so (-0.72, 0, 0) is returned. At c = 0.9 the product is -1.08
    // and the max holds it at -1: the push never exceeds the movement itself. The sign of c is
    // dropped, so an opposite direction counts like an equal one.
    const f32 k = std::max(-kAlignmentGain * std::fabs(c), -1.0f);
    return qCVec3(k * m.m_fX, k * 0.0f, k * m.m_fZ);
}

void qCTkEntityCpntPlatformMovementCompensation::_OnMotionChanged(const qCEntityValueUnion& value)
{
    (void)value;
    // The argument is unused: the movement is read from its picker, with the direction and gate
    // held now.
    const qCVec3 r = ComputeCompensation();
    if (!m_pEntity || (r.m_fX == 0.0f && r.m_fY == 0.0f && r.m_fZ == 0.0f))
        return;
    // The displacement is relative, so every notification moves the entity again.
    m_pEntity->SetPosition(m_pEntity->GetPosition() + r, "");
}
