/*
 * Pushes an entity with wind while an interactor touches it, and restores its motion when the
 * contact ends. Each interaction call picks the parameter set, takes the wind from the
 * interactor's up axis, then either feeds a force and gravity changes to the movement component
 * or, without that component and a physic one, stores a plain velocity that the per-frame update
 * applies. The end of the contact reads the parameters kept from the last call, hands leftover
 * speed to the physic component and gives back limits, gravity and fly drain rate.
 */
#include "game/level_mechanics/TkWindPush.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/level_mechanics/TkForceBasedMovement.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkLadybugController.h"
#include "game/player/states/TkFlyState.h"
#include "game/player/states/TkJumpState.h"
#include "game/player/states/TkSprintState.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillPerdantSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Varidoz Perdant"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntMistralPerdantSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillPerdableSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Varidoz Perdable"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntMistralPerdableSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

bool SerializeParams(qISerializer& s, qSTkWindPushParams& p, u32 first, u32 last)
{
    // The range includes both ends and follows the order of the parameter enum, so reordering that
    // enum changes the stored layout of both settings classes.
    for (u32 i = first; i <= last; ++i)
        if (!s.SerializeFloat(p.m_afValues[i], ""))
            return false;
    return true;
}

bool DropFloat(qISerializer& s)
{
    // Keeps the stream in step over a float that has no member any more; when writing, it puts out
    // 0.
    f32 dropped = 0.0f;
    return s.SerializeFloat(dropped, "");
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntMistralPerdantSettings, qCTkEntityCpntInteractorSettings, MetaClassOption_NoCopy,
                      &FillPerdantSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntMistralPerdant, qCTkEntityCpntInteractor, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntMistralPerdableSettings, qCTkEntityCpntInteractibleSettings,
                      MetaClassOption_NoCopy, &FillPerdableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntMistralPerdable, qCTkEntityCpntInteractible, MetaClassOption_None, nullptr)

bool qCTkEntityCpntMistralPerdantSettings::Serialize(qISerializer& s)
{
    using P = qSTkWindPushParams;
    // The parameters are stored as three separate enum ranges, in the same relative order as in
    // the newest layout of the receiving settings.
    return qCTkEntityCpntInteractorSettings::Serialize(s) && s.SerializeBool(m_bOverrideParams, "") &&
           SerializeParams(s, m_oParams, P::GroundPushAgainst, P::ReleaseDeceleration) &&
           SerializeParams(s, m_oParams, P::MinVelocityX, P::MaxVelocityZ) &&
           SerializeParams(s, m_oParams, P::PushedGravity, P::PushedGravity);
}

const qIMetaClass* qCTkEntityCpntMistralPerdantSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntMistralPerdant::s_pMetaClass;
}

qCTkEntityCpntMistralPerdableSettings::qCTkEntityCpntMistralPerdableSettings()
    : m_oReferenceDirValue(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true),
      m_oNoTakeOverValue(this, qCEntityValueUnion(false), true)
{
    // These pickers are declared without an owner, so all seven get it here. The two release
    // pickers receive no required class below, as any component can be started or stopped.
    for (qCEntityCpntPicker* picker : {&m_oCharacterPhysicCpnt, &m_oStartOnReleaseCpnt, &m_oStopOnReleaseCpnt,
                                       &m_oFlyStateCpnt, &m_oMovementCpnt, &m_oJumpStateCpnt, &m_oSprintStateCpnt})
        picker->m_pOwner = this;
    m_oCharacterPhysicCpnt.m_pRequiredClass = qCTkEntityCpntCharacterPhysicSettings::s_pMetaClass;
    m_oFlyStateCpnt.m_pRequiredClass = qCTkEntityCpntEnhancedStateFlySettings::s_pMetaClass;
    m_oMovementCpnt.m_pRequiredClass = qCTkEntityCpntForceBasedMovementSettings::s_pMetaClass;
    m_oJumpStateCpnt.m_pRequiredClass = qCTkEntityCpntEnhancedStateJumpSettings::s_pMetaClass;
    m_oSprintStateCpnt.m_pRequiredClass = qCTkEntityCpntEnhancedStateSprintSettings::s_pMetaClass;
}

bool qCTkEntityCpntMistralPerdableSettings::Serialize(qISerializer& s)
{
    using P = qSTkWindPushParams;
    if (!qCTkEntityCpntInteractibleSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // This part is common to all layouts; everything after it depends on the stored minor version.
    if (!s.SerializeObject(m_oCharacterPhysicCpnt, "") ||
        !SerializeParams(s, m_oParams, P::GroundPushAgainst, P::AirPush))
        return false;
    // The first layout kept one float where the release time now stands; the next one after it.
    if (v == 0)
        return DropFloat(s);
    // Version 1 still carries the extra float, version 2 is the first without it, and neither has
    // any of the pickers handled below.
    if (!s.SerializeObject(m_oReferenceDirValue, "") ||
        !SerializeParams(s, m_oParams, P::ReleaseDeceleration, P::ReleaseDeceleration) || (v == 1 && !DropFloat(s)))
        return false;
    // Each version adds its fields at the end, so the tests build on one another: data of version
    // 4 reads the release pickers and the fly fields, then leaves the rest as constructed.
    return (v < 3 || (s.SerializeObject(m_oStartOnReleaseCpnt, "") && s.SerializeObject(m_oStopOnReleaseCpnt, ""))) &&
           (v < 4 || (s.SerializeObject(m_oFlyStateCpnt, "") && s.SerializeFloat(m_fFlyRateFactor, ""))) &&
           (v < 5 || (SerializeParams(s, m_oParams, P::MinVelocityX, P::MaxVelocityZ) &&
                      s.SerializeObject(m_oMovementCpnt, "") && s.SerializeBool(m_bAcceptOverride, "") &&
                      SerializeParams(s, m_oParams, P::PushedGravity, P::PushedGravity) &&
                      s.SerializeObject(m_oJumpStateCpnt, ""))) &&
           (v < 6 || s.SerializeObject(m_oSprintStateCpnt, "")) && (v < 7 || s.SerializeObject(m_oNoTakeOverValue, ""));
}

const qIMetaClass* qCTkEntityCpntMistralPerdableSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntMistralPerdable::s_pMetaClass;
}

void qCTkEntityCpntMistralPerdableSettings::LoadResources(qCEntitySettings* owner)
{
    qCTkEntityCpntInteractibleSettings::LoadResources(owner);
    m_oReferenceDirValue.AcquireValueResources();
    m_oNoTakeOverValue.AcquireValueResources();
}

void qCTkEntityCpntMistralPerdableSettings::UnloadResources()
{
    // Releases in the opposite order to LoadResources, with the base class last.
    m_oNoTakeOverValue.ReleaseValueResources();
    m_oReferenceDirValue.ReleaseValueResources();
    qCTkEntityCpntInteractibleSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntMistralPerdable::ResolveLinks()
{
    qCTkEntityCpntInteractible::ResolveLinks();
    const qCTkEntityCpntMistralPerdableSettings* settings = GetPerdableSettings();
    if (!settings || !m_pEntity)
        return;
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(
        settings->m_oCharacterPhysicCpnt.PickOfType(m_pEntity, qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_pMovement = static_cast<qCTkEntityCpntForceBasedMovement*>(
        settings->m_oMovementCpnt.PickOfType(m_pEntity, qCTkEntityCpntForceBasedMovement::s_pMetaClass));
    m_pFly = static_cast<qCTkEntityCpntEnhancedStateFly*>(
        settings->m_oFlyStateCpnt.PickOfType(m_pEntity, qCTkEntityCpntEnhancedStateFly::s_pMetaClass));
    // Jump and sprint are only ever asked whether they are on, so they are kept without a cast,
    // unlike the components whose own methods are called.
    m_pJump = settings->m_oJumpStateCpnt.PickOfType(m_pEntity, qCTkEntityCpntEnhancedStateJump::s_pMetaClass);
    m_pSprint = settings->m_oSprintStateCpnt.PickOfType(m_pEntity, qCTkEntityCpntEnhancedStateSprint::s_pMetaClass);
    m_pStartOnRelease = settings->m_oStartOnReleaseCpnt.Pick(m_pEntity);
    m_pStopOnRelease = settings->m_oStopOnReleaseCpnt.Pick(m_pEntity);
    m_oReferenceDir.Bind(m_pEntity, settings->m_oReferenceDirValue);
    m_oNoTakeOver.Bind(m_pEntity, settings->m_oNoTakeOverValue);
}

void qCTkEntityCpntMistralPerdable::UnresolveLinks()
{
    m_pPhysic = nullptr;
    m_pMovement = nullptr;
    m_pFly = nullptr;
    m_pJump = m_pSprint = m_pStartOnRelease = m_pStopOnRelease = nullptr;
    m_oReferenceDir.Unbind();
    m_oNoTakeOver.Unbind();
    qCTkEntityCpntInteractible::UnresolveLinks();
}

void qCTkEntityCpntMistralPerdable::BindPersistentData()
{
    qCTkEntityCpntInteractible::BindPersistentData();
    m_bFresh = true;
    m_fKeptFlyRate = 0.0f;
    m_bPushed = m_bMovementMode = false;
    m_v3SimpleVelocity = qCVec3(0.0f, 0.0f, 0.0f);
    for (f32& value : m_oParams.m_afValues)
        value = 0.0f;
    // This entry is the only one that does not start at 0. It holds until the first OnInteract,
    // which replaces the whole set.
    m_oParams.m_afValues[qSTkWindPushParams::PushedGravity] = -28.0f;
}

void qCTkEntityCpntMistralPerdable::OnActivate()
{
    qCTkEntityCpntInteractible::OnActivate();
    // The mode is settled once per activation and needs both components; with only one of them the
    // entity is moved by the plain velocity in PostUpdate.
    m_bMovementMode = m_pPhysic && m_pMovement;
}

bool qCTkEntityCpntMistralPerdable::ReadBool(const qCEntityCpntValuePickerRt& rt,
                                             const qCEntityCpntValuePicker& picker) const
{
    // Uses the live value when the picker is bound, otherwise the default from the settings.
    return rt.GetSettings() ? rt.GetValue().GetBool() : picker.m_oDefault.GetBool();
}

bool qCTkEntityCpntMistralPerdable::OnInteract(qITkInteractor& interactor)
{
    const qCTkEntityCpntMistralPerdableSettings* settings = GetPerdableSettings();
    // All refusals come before any state is changed, so a rejected interaction leaves a running
    // push as it was.
    if (!settings || !IsActive() || !qCTkEntityCpntInteractible::OnInteract(interactor))
        return false;
    auto* source = dynamic_cast<qCTkEntityCpntMistralPerdant*>(&interactor);
    const auto* sourceSettings =
        source ? static_cast<const qCTkEntityCpntMistralPerdantSettings*>(source->GetSettings()) : nullptr;
    // The source's values count only when this receiver accepts an override and the source is of
    // the matching class and asks for one. The set is copied because OnInteractionEnd needs the
    // release value later, when it no longer looks at the source.
    m_oParams = settings->m_bAcceptOverride && sourceSettings && sourceSettings->m_bOverrideParams
                    ? sourceSettings->m_oParams
                    : settings->m_oParams;
    m_bPushed = true;
    // The scaled drain rate is worked out on the first call of a push and then reused. A rate of 2
    // with a factor of 0.5 stays at 1 however many calls follow; scaling on each call would go on
    // to 0.5, 0.25 and so on.
    if (m_bFresh)
    {
        m_bFresh = false;
        if (m_pFly)
            m_fKeptFlyRate = m_pFly->GetDrainRate() * settings->m_fFlyRateFactor;
    }
    // Any interactor of the type blows: the wind is its entity's up axis.
    const auto* sourceCpnt = dynamic_cast<const qIEntityCpnt*>(&interactor);
    // An interactor that is no component, or has no entity, blows straight up in world space.
    const qCEntity* sourceEntity = sourceCpnt ? sourceCpnt->GetEntity() : nullptr;
    const qCVec3 wind =
        sourceEntity ? sourceEntity->GetRotation().Rotate(qCVec3(0.0f, 1.0f, 0.0f)) : qCVec3(0.0f, 1.0f, 0.0f);
    const f32* p = m_oParams.m_afValues;
    using P = qSTkWindPushParams;
    if (m_bMovementMode && m_pPhysic && m_pMovement)
    {
        const qCVec3 reference =
            m_oReferenceDir.GetSettings() ? m_oReferenceDir.GetValue().GetVec3() : settings->m_oReferenceDirValue.m_oDefault.GetVec3();
        // A dot product of 0 is not against the wind, so the default reference of (0, 0, 0)
        // selects the plain push values. The negated form makes a result that is not a number
        // count as against.
        const bool against = !(reference.Dot(wind) >= 0.0f);
        f32 strength;
        if (m_pPhysic->HasGroundContact())
        {
            strength = against ? p[P::GroundPushAgainst] : p[P::GroundPush];
            qCVec3 velocity = m_pMovement->GetVelocity();
            // On the ground only downward speed is removed: -3 becomes 0, while 4 stays 4.
            velocity.m_fY = std::max(velocity.m_fY, 0.0f);
            m_pMovement->SetVelocity(velocity);
        }
        else
            strength = against ? p[P::AirPushAgainst] : p[P::AirPush];
        const bool sprinting = IsOn(m_pSprint);
        // Jump is tested first, so a jump during a sprint takes this branch although the sprint
        // still cancels the force below. Sprint or the no-take-over value stops the movement at
        // once and releases gravity; only the remaining case puts the pushed gravity in place.
        if (IsOn(m_pJump))
            m_pMovement->ReleaseGravity(m_pPhysic, false);
        else if (sprinting || ReadBool(m_oNoTakeOver, settings->m_oNoTakeOverValue))
        {
            m_pMovement->StopOverTime(0.0f);
            m_pMovement->ReleaseGravity(m_pPhysic, true);
        }
        else
            m_pMovement->TakeOverGravity(m_pPhysic, p[P::PushedGravity]);
        // Sprinting cancels the force entirely, whereas the no-take-over value by itself changes
        // only the gravity handling above and still lets the force through.
        if (sprinting)
            strength = 0.0f;
        m_pMovement->AddForce(wind * strength);
        m_pMovement->SetMinVelocity(m_oParams.GetMinVelocity());
        m_pMovement->SetMaxVelocity(m_oParams.GetMaxVelocity());
    }
    else
        m_v3SimpleVelocity = wind * p[P::AirPush];
    // Set in both modes and on every call, from the rate captured when the push began.
    if (m_pFly)
        m_pFly->SetDrainRate(m_fKeptFlyRate);
    return true;
}

void qCTkEntityCpntMistralPerdable::OnInteractionEnd(qITkInteractor&)
{
    m_bPushed = false;
    const qCTkEntityCpntMistralPerdableSettings* settings = GetPerdableSettings();
    if (m_bMovementMode && m_pPhysic && m_pMovement && settings)
    {
        // Immunity is judged at the moment of release, not remembered from the push. It makes the
        // stop immediate and, like an active jump or fly state, passes false to ReleaseGravity.
        const bool immune = IsOn(m_pSprint) || ReadBool(m_oNoTakeOver, settings->m_oNoTakeOverValue);
        const f32 fade = immune ? 0.0f : m_oParams.m_afValues[qSTkWindPushParams::ReleaseDeceleration];
        const bool reenable = !immune && !IsOn(m_pJump) && !IsOn(m_pFly);
        const qCVec3 v = m_pMovement->GetVelocity();
        // Only the vertical part decides whether speed is handed over; squaring it lets rising and
        // falling pass alike. Passing this test also keeps the division by length away from a zero
        // vector.
        if (v.m_fY * v.m_fY > qCTkEntityCpntForceBasedMovement::kNegligible)
        {
            const f32 length = std::sqrt(v.GetSquaredNorm());
            const qCVec3 direction = v * (1.0f / length);
            const f32 speed = std::fabs(v.m_fY);
            const f32 g = std::fabs(m_pPhysic->GetGravity());
            // speed / g is the time gravity needs to use up the vertical speed: 14 against 28
            // gives 0.5. The test on g comes first so that zero gravity is never divided by; in
            // that case no impulse is added.
            if (g > 0.0f && speed / g > 0.0f)
                m_pPhysic->AddImpulse(direction, speed, speed / g);
            // A pushed companion drifts on along the same direction.
            if (auto* ladybug = m_pEntity ? static_cast<qCTkEntityCpntLadybugController*>(m_pEntity->FindCpnt(
                                                qCTkEntityCpntLadybugController::s_pMetaClass))
                                          : nullptr)
                ladybug->SetDriftDirection(v);
        }
        // The vertical part is cleared because the impulse above now carries it; keeping it here
        // would apply it twice. What remains horizontally fades out over the chosen time.
        m_pMovement->SetVelocity(qCVec3(v.m_fX, 0.0f, v.m_fZ));
        m_pMovement->StopOverTime(fade);
        m_pMovement->ReleaseGravity(m_pPhysic, reenable);
        // The velocity limits were set by the wind on each call, so they have to be given back or
        // they would go on shaping later movement.
        m_pMovement->ResetMinVelocity();
        m_pMovement->ResetMaxVelocity();
    }
    // From here on the steps run in both modes, also when no movement component was involved.
    if (m_pStartOnRelease)
        m_pStartOnRelease->Activate();
    if (m_pStopOnRelease)
        m_pStopOnRelease->Deactivate();
    if (m_pFly)
        m_pFly->ResetDrainRate();
    // Lets the next push capture the drain rate anew, after the reset above has removed the scaled
    // one.
    m_bFresh = true;
}

void qCTkEntityCpntMistralPerdable::PostUpdate(const qSTime& time)
{
    qCTkEntityCpntInteractible::PostUpdate(time);
    // In movement mode the force does the work, so moving the position too would push twice.
    // Otherwise the step is velocity times frame time: 3 units per second over 0.02 seconds moves
    // 0.06. The stored velocity is not cleared at release; m_bPushed is what ends the motion.
    if (!m_bMovementMode && m_bPushed && m_pEntity)
        m_pEntity->SetPosition(m_pEntity->GetPosition() + m_v3SimpleVelocity * time.m_fElapsed, "WindPush");
}
