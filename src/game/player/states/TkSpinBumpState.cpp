/*
 * Lifts the entity straight up to one of three heights over a reference point. OnActivate works
 * out a launch speed for each height from where the entity stands, and UpdateState spends the
 * speed that m_uChainCount selects, moving the entity itself while the physic component's movement
 * switches are off. The chain index moves on when a rise completes, and OnDeactivate turns the
 * switches back on however the state ends.
 */
#include "game/player/states/TkSpinBumpState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySceneHost.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkCharacterPhysic.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillSpinBumpSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enhanced State - Spin Bump"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnhancedStateSpinBumpSettings::kVersionMajor,
                          qCTkEntityCpntEnhancedStateSpinBumpSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateSpinBumpSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillSpinBumpSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateSpinBump, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCTkEntityCpntEnhancedStateSpinBumpSettings::qCTkEntityCpntEnhancedStateSpinBumpSettings()
    : m_oReferenceValue(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true)
{
    m_oCharacterPhysicPicker.m_pOwner = this;
    m_oCharacterPhysicPicker.m_pRequiredClass = qCTkEntityCpntCharacterPhysicSettings::s_pMetaClass;
}

bool qCTkEntityCpntEnhancedStateSpinBumpSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s) || !s.SerializeObject(m_oCharacterPhysicPicker, ""))
        return false;
    // The reads follow the stored order. Version 0 has the retired picker before the four floats
    // and two retired floats after them, version 1 adds the reference value at the end, and
    // version 2 has only the live fields.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Versions 0 and 1 kept a component and two floats that nothing reads any more.
    qCEntityCpntPicker retiredPicker;
    f32 retired[2] = {0.0f, 0.0f};
    if (v <= 1 && !s.SerializeObject(retiredPicker, ""))
        return false;
    if (!s.SerializeFloat(m_fGravity, "") || !s.SerializeFloat(m_fFirstHeight, "") ||
        !s.SerializeFloat(m_fSecondHeight, "") || !s.SerializeFloat(m_fThirdHeight, ""))
        return false;
    if (v <= 1 && (!s.SerializeFloat(retired[0], "") || !s.SerializeFloat(retired[1], "")))
        return false;
    return v < 1 || s.SerializeObject(m_oReferenceValue, "");
}

const qIMetaClass* qCTkEntityCpntEnhancedStateSpinBumpSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateSpinBump::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateSpinBumpSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    m_oCharacterPhysicPicker.m_pOwner = this;
    m_oReferenceValue.AcquireValueResources();
}

void qCTkEntityCpntEnhancedStateSpinBumpSettings::UnloadResources()
{
    m_oReferenceValue.ReleaseValueResources();
    qCEntityCpntEnhancedStateSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntEnhancedStateSpinBump::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateSpinBumpSettings* settings = GetSpinBumpSettings();
    if (!settings || !m_pEntity)
        return;
    // The component stays optional: without it the bump still rises, but there are no switches to
    // set and no ceiling to stop it.
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(
        settings->m_oCharacterPhysicPicker.PickOfType(m_pEntity, qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_oReference.Bind(m_pEntity, settings->m_oReferenceValue);
}

void qCTkEntityCpntEnhancedStateSpinBump::UnresolveLinks()
{
    m_pPhysic = nullptr;
    m_oReference.Unbind();
    qCEntityCpntEnhancedState::UnresolveLinks();
}

void qCTkEntityCpntEnhancedStateSpinBump::BindPersistentData()
{
    qCEntityCpntEnhancedState::BindPersistentData();
    m_uChainCount = 0;
    m_fChainStartTime = 0.0f;
    m_fStartHeight = 0.0f;
}

f32 qCTkEntityCpntEnhancedStateSpinBump::Now() const
{
    return m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
}

void qCTkEntityCpntEnhancedStateSpinBump::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    const qCTkEntityCpntEnhancedStateSpinBumpSettings* settings = GetSpinBumpSettings();
    if (!settings || !m_pEntity)
        return;
    // One that pushes up has no launch speed (the root of a negative number).
    const f32 g = settings->m_fGravity <= 0.0f ? settings->m_fGravity : -9.81f;
    const f32 height = m_pEntity->GetPosition().m_fY;
    // How far the entity already is above the reference; negative when it is below, which makes
    // the rise longer.
    const f32 d = height - m_oReference.GetValue().GetVec3().m_fY;
    const f32 heights[kHeightCount] = {settings->m_fFirstHeight, settings->m_fSecondHeight, settings->m_fThirdHeight};
    // The speed that just reaches a height is the root of 2 * |g| * distance. For a height of 2, a
    // reference at 10 and the entity at 11, 1 m is left and the speed is about 4.43 m/s. A height
    // already passed keeps the value in its slot, as its root would be of a negative number.
    for (u32 i = 0; i < kHeightCount; ++i)
        if (heights[i] - d >= 0.0f)
            m_afLaunchSpeeds[i] = std::sqrt(-2.0f * g * (heights[i] - d));
    m_fStartHeight = height;
    if (m_pPhysic)
        m_pPhysic->SetMovementSwitches(false);
    // Any ground contact since the chain began starts it over.
    if (m_pPhysic && m_pPhysic->GetGround().m_fHeight > m_fChainStartTime)
    {
        m_fChainStartTime = Now();
        m_uChainCount = 0;
    }
}

void qCTkEntityCpntEnhancedStateSpinBump::OnDeactivate()
{
    if (m_pPhysic)
        m_pPhysic->SetMovementSwitches(true);
    qCEntityCpntEnhancedState::OnDeactivate();
}

i32 qCTkEntityCpntEnhancedStateSpinBump::UpdateState(const qSTime& time)
{
    const qCTkEntityCpntEnhancedStateSpinBumpSettings* settings = GetSpinBumpSettings();
    if (!settings || !m_pEntity)
        return 1;
    const f32 g = settings->m_fGravity <= 0.0f ? settings->m_fGravity : -9.81f;
    // A reference, not a copy: the slot is the running speed between updates and is used up by the
    // rise, so OnActivate has to fill it again for the next bump.
    f32& v = m_afLaunchSpeeds[m_uChainCount];
    f32 rise = 0.0f;
    // In slices of 1/60 s rather than one step per update, so that the rise keeps to its parabola
    // whatever the frame rate: at 2 frames a second a single step would stop the first bump 0.68 m
    // up instead of 2 m. The rise stops at the top: the rest of a long frame is the fall's, which
    // the other states make.
    for (f32 remaining = time.m_fElapsed; remaining > 0.0f && v > 0.0f; remaining -= kSubStep)
    {
        const f32 h = std::min(remaining, kSubStep);
        // Speed changes before position, so each slice moves at its end speed and the apex falls a
        // little short: 2 m at -9.81 starts at 6.26 m/s and tops out near 1.95 m in full slices.
        v += g * h;
        // The last slice usually takes the speed below 0, and the clamp keeps it from pulling the
        // entity back down.
        rise += std::max(v, 0.0f) * h;
    }
    m_pEntity->SetPosition(m_pEntity->GetPosition() + qCVec3(0.0f, rise, 0.0f), "");
    // Both the found mark and the flag are needed; a ceiling without the flag does not end the
    // rise.
    const bool flatCeiling = m_pPhysic && m_pPhysic->GetCeiling().m_oCurrent.m_bFound &&
                             m_pPhysic->GetCeiling().m_oCurrent.m_bFlag;
    if (!flatCeiling && v > 0.0f)
        return 0;
    // Reached only when a rise ends at its apex or at a ceiling, so an interrupted bump does not
    // advance the chain. The index stops at 2: four bumps in a chain use the first, second, third
    // and third heights.
    m_uChainCount = std::min(m_uChainCount + 1, kHeightCount - 1);
    return 1;
}
