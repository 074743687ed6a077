/*
 * Turns a hit event into published hit values, a physical bump and the activation of linked
 * components. OnHit is the gate and ProcessHit does the work; they share m_bHitThisFrame, which
 * can limit processing to one hit until PostUpdate clears it. The enemy variant passes on a copy
 * of the damage with no amount while its nullifying value holds. The character variant decides in
 * AcceptHit whether invulnerability refuses a hit, and locks abilities after one. Settings pickers
 * become usable pointers and bound values in ResolveLinks and are dropped in UnresolveLinks.
 */
#include "game/combat/TkHittables.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/combat/TkDamage.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkInteractors.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "physics/PhysicVolume.h"

#include <cmath>
#include <memory>

namespace
{
void FillBaseHittableSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Base Hittable"_qs);
    metaClass->SetVersion(qCTkEntityCpntBaseHittableSettings::kVersionMajor,
                          qCTkEntityCpntBaseHittableSettings::kVersionMinor);
    // Stored by Serialize in this order; registered for the editor.
    using C = qCTkEntityCpntBaseHittableSettings;
    RegisterMetaAttribute<C, &C::m_oBumpMultiplierValuePicker>(meta, 0u, "m_oBumpMultiplierValuePicker"_qs);
    RegisterMetaAttribute<C, &C::m_oOnHealableHit>(meta, 0u, "m_oOnHealableHit"_qs);
    RegisterMetaAttribute<C, &C::m_oOnOtherHit>(meta, 0u, "m_oOnOtherHit"_qs);
    RegisterMetaAttribute<C, &C::m_bProcessOnlyOneHitPerFrame>(meta, 0u, "m_bProcessOnlyOneHitPerFrame"_qs);
}

void FillEnemyHittableSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enemy Hittable"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnemyHittableSettings::kVersionMajor,
                          qCTkEntityCpntEnemyHittableSettings::kVersionMinor);
    // The extra picker is stored but not shown.
    using C = qCTkEntityCpntEnemyHittableSettings;
    RegisterMetaAttribute<C, &C::m_oOnReceivedTiklinizerHeal>(meta, 0u, "m_oOnReceivedTiklinizerHeal"_qs);
    RegisterMetaAttribute<C, &C::m_oDamageNullified>(meta, 0u, "m_oDamageNullified"_qs);
}

void FillCharacterHittableSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Character Hittable"_qs);
    metaClass->SetVersion(qCTkEntityCpntCharacterHittableSettings::kVersionMajor,
                          qCTkEntityCpntCharacterHittableSettings::kVersionMinor);
}

// Null when the component has no settings or they are of an unrelated class, so callers test the
// result. Derived settings pass: enemy settings are also found when the base hittable settings are
// asked for.
template <class T>
const T* SettingsOf(const qIEntityCpnt& cpnt)
{
    const qIEntityCpntSettings* settings = cpnt.GetSettings();
    return settings && settings->GetMetaClass()->IsKindOf(T::s_pMetaClass) ? static_cast<const T*>(settings) : nullptr;
}

constexpr u32 kTiklinizerHeal = 2;
constexpr u32 kP1OnlyHeal = 22;

// Null for a missing damage or one that is not a qCTkDamage; callers then fall back to neutral
// values or skip their step.
const qCTkDamage* GameDamage(const qSEntityHitEvent& event)
{
    const qCBasicDamage* damage = event.m_pDamage;
    return damage && damage->GetMetaClass()->IsKindOf(qCTkDamage::s_pMetaClass) ? static_cast<const qCTkDamage*>(damage)
                                                                                : nullptr;
}

// Flattened unless it points up, then normalised; false when too short to push along.
bool BumpDirection(qCVec3& direction)
{
    // Written as a negated test so that a NaN height is zeroed too. For example (3, -4, 0) becomes
    // (3, 0, 0) and ends as (1, 0, 0), while (0, -1, 0) shrinks to nothing and is refused below.
    if (!(direction.m_fY > 0.0f))
        direction.m_fY = 0.0f;
    const f32 length2 = direction.m_fX * direction.m_fX + direction.m_fY * direction.m_fY + direction.m_fZ * direction.m_fZ;
    // The limit applies to the squared length, so it refuses vectors shorter than about 0.0017 and
    // keeps the division below away from zero.
    if (length2 <= 3e-6f)
        return false;
    direction = direction * (1.0f / std::sqrt(length2));
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntBaseHittableSettings, qCEntityCpntHittableSettings, MetaClassOption_NoCopy,
                      &FillBaseHittableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntBaseHittable, qCEntityCpntHittable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnemyHittableSettings, qCTkEntityCpntBaseHittableSettings, MetaClassOption_NoCopy,
                      &FillEnemyHittableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnemyHittable, qCTkEntityCpntBaseHittable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntCharacterHittableSettings, qCTkEntityCpntBaseHittableSettings,
                      MetaClassOption_NoCopy, &FillCharacterHittableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCharacterHittable, qCTkEntityCpntBaseHittable, MetaClassOption_None, nullptr)

bool qCTkEntityCpntBaseHittableSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntHittableSettings::Serialize(s))
        return false;
    // Each step reads only what data of that minor holds. Minor 1 data, for instance, gives the
    // multiplier alone, and both hit pickers and the one-hit flag keep their defaults. A new field
    // belongs at the end, behind its own minor.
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

void qCTkEntityCpntBaseHittableSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntHittableSettings::LoadResources(owner);
    m_oBumpMultiplierValuePicker.AcquireValueResources();
}

void qCTkEntityCpntBaseHittableSettings::UnloadResources()
{
    m_oBumpMultiplierValuePicker.ReleaseValueResources();
    qCEntityCpntHittableSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// qCTkEntityCpntBaseHittable

const qCTkEntityCpntBaseHittableSettings* qCTkEntityCpntBaseHittable::GetBaseSettings() const
{
    return SettingsOf<qCTkEntityCpntBaseHittableSettings>(*this);
}

void qCTkEntityCpntBaseHittable::ResolveLinks()
{
    qCEntityCpntHittable::ResolveLinks();
    const qCTkEntityCpntBaseHittableSettings* settings = GetBaseSettings();
    if (!settings)
        return;
    // The multiplier is bound rather than read once, so Bump asks for its value at each hit.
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
    // Opens the gate again for the next frame's hits.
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
    // Without this registration PostUpdate would not run, and under the one-hit rule the flag set
    // by the first hit would keep blocking later ones.
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntBaseHittable::OnDeactivate()
{
    UnregisterPostUpdate(kPostUpdatePriority);
    qCEntityCpntHittable::OnDeactivate();
}

bool qCTkEntityCpntBaseHittable::IsHealingHit(const qSEntityHitEvent& event)
{
    // Classes derived from the interactor attack count as well, and either of the two healing
    // types will do. The enemy's own heal reaction is narrower on both points.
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
    // The values go out before the bump, the inherited handling and the linked components, so
    // listeners already have this hit's numbers when those run. Damage that is not a qCTkDamage
    // publishes a value of 0 and a scale of 1.
    PublishEntityValue(m_vHitValueListeners, qCEntityValueUnionArg(qCEntityValueUnion(game ? game->m_fHitValue : 0.0f)));
    PublishEntityValue(m_vHitScaleListeners, qCEntityValueUnionArg(qCEntityValueUnion(game ? game->m_fHitScale : 1.0f)));
    Bump(event);
    qCEntityCpntHittable::OnHit(event);
    // Exactly one of the two links is chosen per processed hit, and a hit without a source counts
    // as other.
    ActivateCpnt(this, IsHealingHit(event) ? m_pOnHealableHit : m_pOnOtherHit);
    m_oPostHitDelegates.Invoke(event);
    const qCTkEntityCpntBaseHittableSettings* settings = GetBaseSettings();
    // Set only when the settings ask for it; otherwise the flag stays down and several hits in one
    // frame are all processed.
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
        // The hit position may lie on the far side of the entity, which would push it towards the
        // source. With the entity at x = 0, the hit at x = 1 and the source at x = -5, the first
        // direction is -1 and this one is 5; their dot product of -5 is negative, so the push away
        // from the source is used.
        const qCVec3 alt = position - event.m_pSource->GetEntity()->GetPosition();
        if (alt.m_fX * direction.m_fX + alt.m_fY * direction.m_fY + alt.m_fZ * direction.m_fZ < 0.0f)
            direction = alt;
    }
    // Drops strengths from -0.01 to 0.01, and NaN as well. Stronger negative values pass and turn
    // the volume's impulse around.
    if (!(strength > 0.01f || strength < -0.01f))
        return;
    if (auto* volume = static_cast<qCEntityCpntPhysicVolume*>(m_pEntity->FindCpnt(qCEntityCpntPhysicVolume::s_pMetaClass)))
        if (BumpDirection(direction) && volume->IsActive() && volume->GetBody())
            volume->GetBody()->ApplyCentralImpulse(direction * strength);
    // The direction may already have been normalised for the volume above. That does no harm,
    // since a unit vector that does not point down comes out of BumpDirection the same apart from
    // rounding.
    if (auto* physic =
            static_cast<qCTkEntityCpntCharacterPhysic*>(m_pEntity->FindCpnt(qCTkEntityCpntCharacterPhysic::s_pMetaClass)))
        if (BumpDirection(direction) && event.m_pDamage->m_fEjectionDuration > 0.0f)
            physic->AddImpulse(direction, strength, event.m_pDamage->m_fEjectionDuration);
}

// ---------------------------------------------------------------------------------------------
// Enemy hittable

bool qCTkEntityCpntEnemyHittableSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntBaseHittableSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // The extra picker has to be read although the editor does not show it, because skipping it
    // would shift everything stored after it. Minor 0 data ends there, leaving the nullifying
    // value at its default.
    return s.SerializeObject(m_oOnReceivedTiklinizerHeal, "") && s.SerializeObject(m_oExtraCpntPicker, "") &&
           (minor < 1 || s.SerializeObject(m_oDamageNullified, ""));
}

const qIMetaClass* qCTkEntityCpntEnemyHittableSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnemyHittable::s_pMetaClass;
}

void qCTkEntityCpntEnemyHittableSettings::LoadResources(qCEntitySettings* owner)
{
    qCTkEntityCpntBaseHittableSettings::LoadResources(owner);
    m_oDamageNullified.AcquireValueResources();
}

void qCTkEntityCpntEnemyHittableSettings::UnloadResources()
{
    // Released before the base class unloads, the reverse of the loading order.
    m_oDamageNullified.ReleaseValueResources();
    qCTkEntityCpntBaseHittableSettings::UnloadResources();
}

void qCTkEntityCpntEnemyHittable::ResolveLinks()
{
    qCTkEntityCpntBaseHittable::ResolveLinks();
    const auto* settings = SettingsOf<qCTkEntityCpntEnemyHittableSettings>(*this);
    if (!settings)
        return;
    m_pOnHeal = settings->m_oOnReceivedTiklinizerHeal.Pick(m_pEntity);
    m_pExtra = settings->m_oExtraCpntPicker.Pick(m_pEntity);
    m_oDamageNullifiedValue.Bind(m_pEntity, settings->m_oDamageNullified);
}

void qCTkEntityCpntEnemyHittable::UnresolveLinks()
{
    m_pOnHeal = nullptr;
    m_pExtra = nullptr;
    m_oDamageNullifiedValue.Unbind();
    qCTkEntityCpntBaseHittable::UnresolveLinks();
}

void qCTkEntityCpntEnemyHittable::OnHit(const qSEntityHitEvent& event)
{
    qSEntityHitEvent hit = event;
    // The event's damage belongs to the caller, so the amount is cleared on a clone and the
    // original keeps its own. The clone lives until this method returns, which covers the whole of
    // ProcessHit.
    std::unique_ptr<qCBasicDamage> copy(event.m_pDamage ? event.m_pDamage->Clone() : nullptr);
    if (copy && m_oDamageNullifiedValue.GetValue().GetBool())
    {
        // Only the amount is cleared here; the hit still goes through ProcessHit, with its bump
        // and component activation.
        copy->m_fAmount = 0.0f;
        hit.m_pDamage = copy.get();
    }
    // The base gate is repeated because ProcessHit is called directly with the altered event.
    if (!m_bHitThisFrame)
        ProcessHit(hit);
    // Only the healing tool's own shot, exactly that class.
    const qIEntityCpnt* source = event.m_pSource;
    // This stands outside the gate, so a heal still activates its component when the one-hit rule
    // drops the hit. Comparing the class pointers excludes derived attacks, and type 22 does not
    // count here although IsHealingHit accepts it.
    if (source && source->GetMetaClass() == qCTkEntityCpntInteractorAttack::s_pMetaClass &&
        static_cast<const qCTkEntityCpntInteractorAttack*>(source)->GetInteractionType() == kTiklinizerHeal)
        ActivateCpnt(this, m_pOnHeal);
}

// ---------------------------------------------------------------------------------------------
// Character hittable

qCTkEntityCpntCharacterHittableSettings::qCTkEntityCpntCharacterHittableSettings()
{
    // Limits the picker to character controllers, the type ResolveLinks casts the picked component
    // to.
    m_oCharacterControllerPicker.m_pRequiredClass = qCTkEntityCpntCharacterController::s_pMetaClass;
}

bool qCTkEntityCpntCharacterHittableSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntBaseHittableSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    return s.SerializeObject(m_oCharacterControllerPicker, "") &&
           (minor < 1 || s.SerializeObject(m_oInvulnerableValuePicker, ""));
}

const qIMetaClass* qCTkEntityCpntCharacterHittableSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCharacterHittable::s_pMetaClass;
}

void qCTkEntityCpntCharacterHittableSettings::LoadResources(qCEntitySettings* owner)
{
    qCTkEntityCpntBaseHittableSettings::LoadResources(owner);
    m_oInvulnerableValuePicker.AcquireValueResources();
}

void qCTkEntityCpntCharacterHittableSettings::UnloadResources()
{
    m_oInvulnerableValuePicker.ReleaseValueResources();
    qCTkEntityCpntBaseHittableSettings::UnloadResources();
}

void qCTkEntityCpntCharacterHittable::ResolveLinks()
{
    qCTkEntityCpntBaseHittable::ResolveLinks();
    const auto* settings = SettingsOf<qCTkEntityCpntCharacterHittableSettings>(*this);
    if (!settings)
        return;
    // The pick is restricted to the controller class, which is what makes the cast valid. OnHit
    // tests the pointer before using it.
    m_pController = static_cast<qCTkEntityCpntCharacterController*>(
        settings->m_oCharacterControllerPicker.PickOfType(m_pEntity, qCTkEntityCpntCharacterController::s_pMetaClass));
    m_oInvulnerableValue.Bind(m_pEntity, settings->m_oInvulnerableValuePicker);
}

void qCTkEntityCpntCharacterHittable::UnresolveLinks()
{
    m_pController = nullptr;
    m_oInvulnerableValue.Unbind();
    qCTkEntityCpntBaseHittable::UnresolveLinks();
}

bool qCTkEntityCpntCharacterHittable::AcceptHit(const qSEntityHitEvent& event, qCBasicDamage* clone)
{
    (void)clone;
    // A vulnerable character accepts every hit. While invulnerable it accepts only a qCTkDamage
    // with the piercing flag, so plain damage or none at all is refused.
    if (!m_oInvulnerableValue.GetValue().GetBool())
        return true;
    const qCTkDamage* game = GameDamage(event);
    return game && game->m_bPierceInvulnerability;
}

void qCTkEntityCpntCharacterHittable::OnHit(const qSEntityHitEvent& event)
{
    qCTkEntityCpntBaseHittable::OnHit(event);
    // Not dropped by the one-hit rule.
    const qCTkDamage* game = GameDamage(event);
    // The lock is extended for each hit with a positive lock time, even when the base call ignored
    // that hit because one was already processed this frame.
    if (game && game->m_fLockTime > 0.0f && m_pController)
        m_pController->ExtendAbilitiesLock(game->m_fLockTime);
}
