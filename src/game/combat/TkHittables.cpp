#include "game/combat/TkHittables.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/combat/TkDamage.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkInteractors.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "physics/PhysicVolume.h"

#include <cmath>

namespace
{
void FillBaseHittableSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Base Hittable"_qs);
    metaClass->SetVersion(qCTkEntityCpntBaseHittableSettings::kVersionMajor,
                          qCTkEntityCpntBaseHittableSettings::kVersionMinor);
}

constexpr u32 kTiklinizerHeal = 2;
constexpr u32 kP1OnlyHeal = 22;

const qCTkDamage* GameDamage(const qSEntityHitEvent& event)
{
    const qCBasicDamage* damage = event.m_pDamage;
    return damage && damage->GetMetaClass()->IsKindOf(qCTkDamage::s_pMetaClass) ? static_cast<const qCTkDamage*>(damage)
                                                                                : nullptr;
}

// Flattened unless it points up, then normalised; false when too short to push along.
bool BumpDirection(qCVec3& direction)
{
    if (!(direction.m_fY > 0.0f))
        direction.m_fY = 0.0f;
    const f32 length2 = direction.m_fX * direction.m_fX + direction.m_fY * direction.m_fY + direction.m_fZ * direction.m_fZ;
    if (length2 <= 3e-6f)
        return false;
    direction = direction * (1.0f / std::sqrt(length2));
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntBaseHittableSettings, qCEntityCpntHittableSettings, MetaClassOption_NoCopy,
                      &FillBaseHittableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntBaseHittable, qCEntityCpntHittable, MetaClassOption_None, nullptr)

bool qCTkEntityCpntBaseHittableSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntHittableSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor >= 1 && !s.SerializeObject(m_oBumpMultiplierValuePicker, ""))
        return false;
    if (minor >= 2 && (!s.SerializeObject(m_oOnHealableHit, "") || !s.SerializeObject(m_oOnOtherHit, "")))
        return false;
    return minor < 3 || s.SerializeBool(m_bProcessOnlyOneHitPerFrame, "");
}

const qIMetaClass* qCTkEntityCpntBaseHittableSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntBaseHittable::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// qCTkEntityCpntBaseHittable

const qCTkEntityCpntBaseHittableSettings* qCTkEntityCpntBaseHittable::GetBaseSettings() const
{
    return m_pSettings && m_pSettings->GetMetaClass()->IsKindOf(qCTkEntityCpntBaseHittableSettings::s_pMetaClass)
               ? static_cast<const qCTkEntityCpntBaseHittableSettings*>(m_pSettings)
               : nullptr;
}

void qCTkEntityCpntBaseHittable::ResolveLinks()
{
    qCEntityCpntHittable::ResolveLinks();
    const qCTkEntityCpntBaseHittableSettings* settings = GetBaseSettings();
    if (!settings)
        return;
    m_oBumpMultiplier.Bind(m_pEntity, settings->m_oBumpMultiplierValuePicker);
    m_pOnHealableHit = settings->m_oOnHealableHit.Pick(m_pEntity);
    m_pOnOtherHit = settings->m_oOnOtherHit.Pick(m_pEntity);
}

void qCTkEntityCpntBaseHittable::UnresolveLinks()
{
    m_oBumpMultiplier.Unbind();
    m_pOnHealableHit = nullptr;
    m_pOnOtherHit = nullptr;
    qCEntityCpntHittable::UnresolveLinks();
}

void qCTkEntityCpntBaseHittable::PostUpdate(const qSTime& time)
{
    (void)time;
    m_bHitThisFrame = false;
}

qCEntityValueListeners* qCTkEntityCpntBaseHittable::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kHitValueId: return &m_vHitValueListeners;
    case kHitScaleValueId: return &m_vHitScaleListeners;
    default: return qCEntityCpntHittable::GetValueListeners(valueId);
    }
}

void qCTkEntityCpntBaseHittable::OnActivate()
{
    qCEntityCpntHittable::OnActivate();
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntBaseHittable::OnDeactivate()
{
    UnregisterPostUpdate(kPostUpdatePriority);
    qCEntityCpntHittable::OnDeactivate();
}

bool qCTkEntityCpntBaseHittable::IsHealingHit(const qSEntityHitEvent& event)
{
    const qIEntityCpnt* source = event.m_pSource;
    if (!source || !source->GetMetaClass()->IsKindOf(qCTkEntityCpntInteractorAttack::s_pMetaClass))
        return false;
    const u32 type = static_cast<const qCTkEntityCpntInteractorAttack*>(source)->GetInteractionType();
    return type == kTiklinizerHeal || type == kP1OnlyHeal;
}

void qCTkEntityCpntBaseHittable::OnHit(const qSEntityHitEvent& event)
{
    if (!m_bHitThisFrame)
        ProcessHit(event);
}

void qCTkEntityCpntBaseHittable::ProcessHit(const qSEntityHitEvent& event)
{
    const qCTkDamage* game = GameDamage(event);
    PublishEntityValue(m_vHitValueListeners, qCEntityValueUnionArg(qCEntityValueUnion(game ? game->m_fHitValue : 0.0f)));
    PublishEntityValue(m_vHitScaleListeners, qCEntityValueUnionArg(qCEntityValueUnion(game ? game->m_fHitScale : 1.0f)));
    Bump(event);
    qCEntityCpntHittable::OnHit(event);
    ActivateCpnt(this, IsHealingHit(event) ? m_pOnHealableHit : m_pOnOtherHit);
    m_oPostHitDelegates.Invoke(event);
    const qCTkEntityCpntBaseHittableSettings* settings = GetBaseSettings();
    if (settings && settings->m_bProcessOnlyOneHitPerFrame)
        m_bHitThisFrame = true;
}

void qCTkEntityCpntBaseHittable::Bump(const qSEntityHitEvent& event)
{
    if (!m_pEntity || !event.m_pDamage)
        return;
    const f32 strength = m_oBumpMultiplier.GetFloat() * event.m_pDamage->m_fEjectionForce;
    const qCVec3 position = m_pEntity->GetPosition();
    qCVec3 direction = position - event.m_v3Position;
    if (event.m_pSource && event.m_pSource->GetEntity())
    {
        const qCVec3 alt = position - event.m_pSource->GetEntity()->GetPosition();
        if (alt.m_fX * direction.m_fX + alt.m_fY * direction.m_fY + alt.m_fZ * direction.m_fZ < 0.0f)
            direction = alt;
    }
    if (!(strength > 0.01f || strength < -0.01f))
        return;
    if (auto* volume = static_cast<qCEntityCpntPhysicVolume*>(m_pEntity->FindCpnt(qCEntityCpntPhysicVolume::s_pMetaClass)))
        if (BumpDirection(direction) && volume->IsActive() && volume->GetBody())
            volume->GetBody()->ApplyCentralImpulse(direction * strength);
    if (auto* physic =
            static_cast<qCTkEntityCpntCharacterPhysic*>(m_pEntity->FindCpnt(qCTkEntityCpntCharacterPhysic::s_pMetaClass)))
        if (BumpDirection(direction) && event.m_pDamage->m_fEjectionDuration > 0.0f)
            physic->AddImpulse(direction, strength, event.m_pDamage->m_fEjectionDuration);
}
