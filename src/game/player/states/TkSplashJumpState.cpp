/*
 * Runs a dive attack in phases: an optional hang in the air, a dive under its own gravity, an
 * impact on ground contact and, if enabled and asked for by a jump press, a bounce. OnActivate
 * resets the timers and flags and pays the energy; UpdateState picks the phase from m_fHangTimer,
 * ground contact, m_bImpactPending and m_fImpactTimer, and hands over to Bounce. Each phase
 * switches its own component on and off. OnDeactivate restores gravity and switches all these
 * components off, so the state can be left in any phase.
 */
#include "game/player/states/TkSplashJumpState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkPlayerValues.h"
#include "game/player/states/TkPlayerStates.h"
#include "game/player/states/TkStateSupport.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillSplashJumpSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enhanced State - Splash Jump"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnhancedStateSplashJumpSettings::kVersionMajor,
                          qCTkEntityCpntEnhancedStateSplashJumpSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Accepts null, so callers can pass the optional phase components without a check.
void Switch(qIEntityCpnt* cpnt, bool on)
{
    if (!cpnt)
        return;
    if (on)
        cpnt->Activate();
    else
        cpnt->Deactivate();
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateSplashJumpSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillSplashJumpSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateSplashJump, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCTkEntityCpntEnhancedStateSplashJumpSettings::qCTkEntityCpntEnhancedStateSplashJumpSettings()
    : m_oPreDiveDelayValuePicker(this, qCEntityValueUnion(0.2f), true)
    , m_oDiveGravityValuePicker(this, qCEntityValueUnion(-9.81f), true)
    , m_oBounceEnabledValuePicker(this, qCEntityValueUnion(false), true)
    , m_oBounceHeightValuePicker(this, qCEntityValueUnion(3.0f), true)
    , m_oBounceGravityValuePicker(this, qCEntityValueUnion(-38.0f), true)
    , m_oPostImpactWindowValuePicker(this, qCEntityValueUnion(0.25f), true)
    , m_oPreImpactWindowValuePicker(this, qCEntityValueUnion(0.25f), true)
    , m_oBounceApexHoldValuePicker(this, qCEntityValueUnion(0.1f), true)
{
    for (qCEntityCpntPicker* picker : {&m_oAbilitiesManagerPicker, &m_oPreDiveCpntPicker, &m_oDiveCpntPicker,
                                       &m_oImpactCpntPicker, &m_oImpactStartCpntPicker, &m_oBounceCpntPicker})
        picker->m_pOwner = this;
    // Only this picker is tied to a class here; the five phase pickers are left without such a
    // limit.
    m_oAbilitiesManagerPicker.m_pRequiredClass = qCTkEntityCpntAbilitiesManagerSettings::s_pMetaClass;
}

bool qCTkEntityCpntEnhancedStateSplashJumpSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Versions up to 6 kept a float that nothing reads any more.
    f32 retired = 0.0f;
    // Fields were added one version at a time, so the reads must keep this order. Version 4 data
    // gives the minimum height, dive gravity, variant, impact duration and the retired float, and
    // all later fields keep their defaults.
    if ((v >= 1 && !s.SerializeFloat(m_fMinHeight, "")) || (v >= 2 && !s.SerializeObject(m_oDiveGravityValuePicker, "")) ||
        (v >= 3 && !s.SerializeUInt(m_uVariant, "")) || (v >= 4 && !s.SerializeFloat(m_fImpactDuration, "")) ||
        (v >= 5 && (!s.SerializeObject(m_oAbilitiesManagerPicker, "") || !s.SerializeUInt(m_uEnergyCharge, ""))) ||
        (v <= 6 && !s.SerializeFloat(retired, "")))
        return false;
    // Versions 11 and 14 each added several fields at once, which is why those are read as groups
    // under one test.
    return (v < 7 || s.SerializeObject(m_oPreDiveDelayValuePicker, "")) && (v < 8 || s.SerializeObject(m_oPreDiveCpntPicker, "")) &&
           (v < 9 || s.SerializeObject(m_oDiveCpntPicker, "")) && (v < 10 || s.SerializeObject(m_oImpactCpntPicker, "")) &&
           (v < 11 || (s.SerializeObject(m_oBounceEnabledValuePicker, "") && s.SerializeObject(m_oBounceHeightValuePicker, "") &&
                       s.SerializeObject(m_oBounceGravityValuePicker, "") && s.SerializeObject(m_oBounceCpntPicker, ""))) &&
           (v < 12 || s.SerializeObject(m_oPostImpactWindowValuePicker, "")) &&
           (v < 13 || s.SerializeObject(m_oPreImpactWindowValuePicker, "")) &&
           (v < 14 || (s.SerializeObject(m_oBounceApexHoldValuePicker, "") && s.SerializeObject(m_oImpactStartCpntPicker, "")));
}

const qIMetaClass* qCTkEntityCpntEnhancedStateSplashJumpSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateSplashJump::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateSplashJumpSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    for (qCEntityCpntPicker* picker : {&m_oAbilitiesManagerPicker, &m_oPreDiveCpntPicker, &m_oDiveCpntPicker,
                                       &m_oImpactCpntPicker, &m_oImpactStartCpntPicker, &m_oBounceCpntPicker})
        picker->m_pOwner = this;
    for (qCEntityCpntValuePicker* value :
         {&m_oPreDiveDelayValuePicker, &m_oDiveGravityValuePicker, &m_oBounceEnabledValuePicker, &m_oBounceHeightValuePicker,
          &m_oBounceGravityValuePicker, &m_oPostImpactWindowValuePicker, &m_oPreImpactWindowValuePicker,
          &m_oBounceApexHoldValuePicker})
        value->AcquireValueResources();
}

void qCTkEntityCpntEnhancedStateSplashJumpSettings::UnloadResources()
{
    // The same eight pickers that LoadResources acquires; a value added to one list has to be
    // added to the other to keep the calls paired.
    for (qCEntityCpntValuePicker* value :
         {&m_oPreDiveDelayValuePicker, &m_oDiveGravityValuePicker, &m_oBounceEnabledValuePicker, &m_oBounceHeightValuePicker,
          &m_oBounceGravityValuePicker, &m_oPostImpactWindowValuePicker, &m_oPreImpactWindowValuePicker,
          &m_oBounceApexHoldValuePicker})
        value->ReleaseValueResources();
    qCEntityCpntEnhancedStateSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntEnhancedStateSplashJump::qCTkEntityCpntEnhancedStateSplashJump(const qCTkEntityCpntEnhancedStateSplashJump& other)
    : qCEntityCpntEnhancedState(other)
    , m_uEndJumpCount(other.m_uEndJumpCount)
    , m_fImpactTimer(other.m_fImpactTimer)
    , m_fHangTimer(other.m_fHangTimer)
    , m_fDiveBudget(other.m_fDiveBudget)
    , m_bImpactPending(other.m_bImpactPending)
    , m_bBouncing(other.m_bBouncing)
    , m_fBounceSpeed(other.m_fBounceSpeed)
    , m_fTimeToApex(other.m_fTimeToApex)
    , m_bApexHold(other.m_bApexHold)
    , m_fApexHoldTimer(other.m_fApexHoldTimer)
    , m_bBounceRequested(other.m_bBounceRequested)
    , m_bReentryAllowed(other.m_bReentryAllowed)
    , m_fLastJumpPressTime(other.m_fLastJumpPressTime)
{
}

void qCTkEntityCpntEnhancedStateSplashJump::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateSplashJumpSettings* settings = GetSplashJumpSettings();
    if (!settings || !m_pEntity)
        return;
    // An action that is not found leaves the one held before in place.
    if (const qCInputKeyAction* action = TkFindAction(m_pEntity, TkAction_SplashJump))
        m_pSplashJumpAction = action;
    if (const qCInputKeyAction* action = TkFindAction(m_pEntity, TkAction_Jump))
        m_pJumpAction = action;
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(m_pEntity->FindCpnt(qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_pManager = static_cast<qCTkEntityCpntAbilitiesManager*>(
        settings->m_oAbilitiesManagerPicker.PickOfType(m_pEntity, qCTkEntityCpntAbilitiesManager::s_pMetaClass));
    m_pController = static_cast<qCTkEntityCpntCharacterController*>(
        m_pEntity->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
    m_oPreDiveDelay.Bind(m_pEntity, settings->m_oPreDiveDelayValuePicker);
    m_oDiveGravity.Bind(m_pEntity, settings->m_oDiveGravityValuePicker);
    m_oBounceEnabled.Bind(m_pEntity, settings->m_oBounceEnabledValuePicker);
    m_oBounceHeight.Bind(m_pEntity, settings->m_oBounceHeightValuePicker);
    m_oBounceGravity.Bind(m_pEntity, settings->m_oBounceGravityValuePicker);
    m_oPostImpactWindow.Bind(m_pEntity, settings->m_oPostImpactWindowValuePicker);
    m_oPreImpactWindow.Bind(m_pEntity, settings->m_oPreImpactWindowValuePicker);
    m_oBounceApexHold.Bind(m_pEntity, settings->m_oBounceApexHoldValuePicker);
    // The phase components may be absent: Switch skips those that are null, and the phases run on
    // their timers alone.
    m_pPreDiveCpnt = settings->m_oPreDiveCpntPicker.Pick(m_pEntity);
    m_pDiveCpnt = settings->m_oDiveCpntPicker.Pick(m_pEntity);
    m_pImpactCpnt = settings->m_oImpactCpntPicker.Pick(m_pEntity);
    m_pImpactStartCpnt = settings->m_oImpactStartCpntPicker.Pick(m_pEntity);
    m_pBounceCpnt = settings->m_oBounceCpntPicker.Pick(m_pEntity);
}

void qCTkEntityCpntEnhancedStateSplashJump::UnresolveLinks()
{
    m_pPhysic = nullptr;
    m_pManager = nullptr;
    m_pController = nullptr;
    m_pPreDiveCpnt = m_pDiveCpnt = m_pImpactCpnt = m_pImpactStartCpnt = m_pBounceCpnt = nullptr;
    for (qCEntityCpntValuePickerRt* value : {&m_oPreDiveDelay, &m_oDiveGravity, &m_oBounceEnabled, &m_oBounceHeight,
                                             &m_oBounceGravity, &m_oPostImpactWindow, &m_oPreImpactWindow, &m_oBounceApexHold})
        value->Unbind();
    qCEntityCpntEnhancedState::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntEnhancedStateSplashJump::GetValueListeners(u32 valueId)
{
    return valueId == kImpactValueId ? &m_vImpactListeners : qCEntityCpntEnhancedState::GetValueListeners(valueId);
}

void qCTkEntityCpntEnhancedStateSplashJump::Publish(const qCVec3& position)
{
    TkPublish(m_vImpactListeners, qCEntityValueUnion(position));
}

f32 qCTkEntityCpntEnhancedStateSplashJump::DefaultGravity() const
{
    // The physic settings' own gravity, used to undo the hang's and the dive's override; -9.81
    // stands in when there are no settings.
    const auto* physic = m_pPhysic ? m_pPhysic->GetPhysicSettings() : nullptr;
    return physic ? physic->m_fGravity : -9.81f;
}

bool qCTkEntityCpntEnhancedStateSplashJump::CanEnter() const
{
    const qCTkEntityCpntEnhancedStateSplashJumpSettings* settings = GetSplashJumpSettings();
    // A tank that holds exactly the charge is enough, but a height equal to the minimum is not.
    // Both the manager and the physic component are required here, although later steps tolerate
    // their absence.
    return settings && qCEntityCpntEnhancedState::CanEnter() && TkActionPressed(m_pSplashJumpAction) && m_pManager &&
           m_pManager->GetTankAmount() >= f32(settings->m_uEnergyCharge) && m_pPhysic && !m_pPhysic->HasGroundContact() &&
           TkHeightAboveGround(m_pEntity, m_pPhysic) > settings->m_fMinHeight;
}

bool qCTkEntityCpntEnhancedStateSplashJump::CanReenter() const
{
    // The flag goes up when a bounce starts, so a new splash jump can follow from the bounce;
    // OnActivate takes it down again.
    return qCEntityCpntEnhancedState::CanReenter() || m_bReentryAllowed;
}

bool qCTkEntityCpntEnhancedStateSplashJump::CanTransitionTo(const qCEntityCpntEnhancedState* other) const
{
    // Flying, sprinting or another splash jump may cut a bounce short. Before the bounce the base
    // rules alone decide.
    if (m_bBouncing && (TkIsState<qCTkEntityCpntEnhancedStateFly>(other) || TkIsState<qCTkEntityCpntEnhancedStateSprint>(other) ||
                        TkIsState<qCTkEntityCpntEnhancedStateSplashJump>(other)))
        return true;
    return qCEntityCpntEnhancedState::CanTransitionTo(other);
}

void qCTkEntityCpntEnhancedStateSplashJump::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    const qCTkEntityCpntEnhancedStateSplashJumpSettings* settings = GetSplashJumpSettings();
    if (!settings || !m_pEntity)
        return;
    // Limits the time spent falling, so that a dive that never meets the ground still ends.
    m_fDiveBudget = kDiveBudget;
    m_fHangTimer = m_oPreDiveDelay.GetFloat();
    m_bImpactPending = m_bBouncing = m_bApexHold = m_bReentryAllowed = m_bBounceRequested = false;
    m_fImpactTimer = m_fTimeToApex = m_fApexHoldTimer = 0.0f;
    // The lowest float makes any time since the last press huge, so StartImpact finds no early
    // press until one is recorded in this dive.
    m_fLastJumpPressTime = -3.4028235e38f;
    // Clears the previous impact's position for the listeners until StartImpact publishes the new
    // one.
    Publish(qCVec3(0.0f, 0.0f, 0.0f));
    if (m_pPhysic)
    {
        const auto* physic = m_pPhysic->GetPhysicSettings();
        // A negative fall limit, such as the fallback -54.17, makes this 0, so the character's
        // earlier rise or fall does not carry into the hang or dive.
        m_pPhysic->m_fVerticalSpeed = std::max(0.0f, physic ? physic->m_fMaxFallSpeed : -54.17f);
    }
    // With a delay the character hangs without gravity first. With none the dive begins here,
    // taking the same steps that UpdateState takes when the hang runs out.
    if (m_fHangTimer > 0.0f)
    {
        if (m_pPhysic)
            m_pPhysic->SetGravity(0.0f);
        Switch(m_pPreDiveCpnt, true);
    }
    else
    {
        if (m_pPhysic)
            m_pPhysic->SetGravity(m_oDiveGravity.GetFloat());
        m_bImpactPending = true;
        Switch(m_pDiveCpnt, true);
    }
    if (m_pController && m_pController->m_bCombo)
        TkUnlockAchievement(m_pEntity, kComboAchievement);
    // The charge is paid on entry, so a dive that is cut short has still cost its energy.
    if (m_pManager)
        m_pManager->ConsumeEnergy(f32(settings->m_uEnergyCharge));
}

void qCTkEntityCpntEnhancedStateSplashJump::OnDeactivate()
{
    if (m_pPhysic)
    {
        // Bounce turns this switch off and nothing else in the state turns it on again, so it has
        // to be restored here even when the bounce is interrupted.
        m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, true);
        m_pPhysic->SetGravity(DefaultGravity());
    }
    // An interruption can leave any of them running, so all five go off whatever the phase was.
    for (qIEntityCpnt* cpnt : {m_pPreDiveCpnt, m_pDiveCpnt, m_pImpactCpnt, m_pImpactStartCpnt, m_pBounceCpnt})
        Switch(cpnt, false);
    qCEntityCpntEnhancedState::OnDeactivate();
}

void qCTkEntityCpntEnhancedStateSplashJump::StartImpact(f32 t)
{
    // Cleared so that later updates on the ground do not start the impact again.
    m_bImpactPending = false;
    Switch(m_pDiveCpnt, false);
    Switch(m_pImpactCpnt, true);
    Switch(m_pImpactStartCpnt, true);
    Publish(m_pEntity->GetPosition());
    // A press shortly before landing counts as a bounce request: with a window of 0.25 s, one made
    // 0.1 s before contact does and one made 0.3 s before does not.
    if (m_oBounceEnabled.GetValue().GetBool() && t - m_fLastJumpPressTime < m_oPreImpactWindow.GetFloat())
        m_bBounceRequested = true;
}

// Starts the bounce on its first call, then carries it on by one update per call: the rise to the
// apex, then a hold there. Returns 1 once the hold is over and 0 until then.
i32 qCTkEntityCpntEnhancedStateSplashJump::Bounce(f32 dt)
{
    // A bounce gravity that does not pull down would never reach an apex.
    const f32 g = m_oBounceGravity.GetFloat() < 0.0f ? m_oBounceGravity.GetFloat() : -38.0f;
    if (!m_bBouncing)
    {
        // The rise below applies its own gravity, and the physic component's would act on top of
        // it.
        if (m_pPhysic)
            m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, false);
        // A height of 3 with gravity -38 gives the root of 228, about 15.1 m/s, and an apex after
        // about 0.4 s. A negative height counts as 0, which gives no speed and leads straight to
        // the hold.
        m_fBounceSpeed = std::sqrt(-2.0f * g * std::max(0.0f, m_oBounceHeight.GetFloat()));
        m_fTimeToApex = -m_fBounceSpeed / g;
        m_bBouncing = m_bReentryAllowed = true;
        Switch(m_pBounceCpnt, true);
    }
    if (m_bApexHold)
    {
        // The hold starts counting in the update after the apex, so even a hold of 0 lasts until
        // that update.
        m_fApexHoldTimer -= dt;
        if (m_fApexHoldTimer > 0.0f)
            return 0;
        m_bApexHold = false;
        Switch(m_pBounceCpnt, false);
        return 1;
    }
    f32 rise = 0.0f;
    // Cut into slices so that the height depends little on the frame rate. What is left of a long
    // frame after the apex is dropped and does not shorten the hold.
    for (f32 remaining = dt; remaining > 0.0f && m_fBounceSpeed > 0.0f; remaining -= kSubStep)
    {
        const f32 h = std::min(remaining, kSubStep);
        m_fBounceSpeed += g * h;
        rise += m_fBounceSpeed * h;
    }
    m_pEntity->SetPosition(m_pEntity->GetPosition() + qCVec3(0.0f, rise, 0.0f), "");
    if (m_fBounceSpeed <= 0.0f)
    {
        m_bApexHold = true;
        m_fApexHoldTimer = m_oBounceApexHold.GetFloat();
    }
    return 0;
}

i32 qCTkEntityCpntEnhancedStateSplashJump::UpdateState(const qSTime& time)
{
    const qCTkEntityCpntEnhancedStateSplashJumpSettings* settings = GetSplashJumpSettings();
    // A dive that has used up its time ends here without an impact or a bounce.
    if (!settings || !m_pEntity || m_fDiveBudget < 0.0f)
        return 1;
    const f32 dt = time.m_fElapsed;
    const f32 t = TkSceneTime(m_pEntity);
    if (m_pManager)
        m_pManager->ConsumeEnergy(0.0f);
    // The hang takes the whole update, also the one in which it runs out. That one only marks the
    // impact as pending and switches the components; the dive's gravity is set by the next update
    // if the character is still in the air.
    if (m_fHangTimer > 0.0f)
    {
        m_fHangTimer -= dt;
        if (m_fHangTimer <= 0.0f)
        {
            Switch(m_pPreDiveCpnt, false);
            m_bImpactPending = true;
            Switch(m_pDiveCpnt, true);
        }
        return 0;
    }
    // The bounce also takes the character off the ground, so without the first test it would be
    // taken for a dive. With no physic component there is no contact to wait for and the impact
    // follows at once.
    if (!m_bBouncing && m_pPhysic && !m_pPhysic->HasGroundContact())
    {
        m_fDiveBudget -= dt;
        m_pPhysic->SetGravity(m_oDiveGravity.GetFloat());
        // Only the latest press is kept; StartImpact compares it with the time of landing.
        if (TkActionPressed(m_pJumpAction))
            m_fLastJumpPressTime = t;
        return 0;
    }
    if (m_pPhysic)
        m_pPhysic->SetGravity(DefaultGravity());
    // The impact phase keeps counting through a bounce: the impact component ends on its own time.
    if (m_bImpactPending)
        StartImpact(t);
    // Up to the post-impact window this phase only collects jump presses, so even a bounce already
    // asked for before landing waits for the window to pass. With a window of 0.25 s and a
    // duration of 1 s, a requested bounce starts just after 0.25 s, and without a request the
    // state stays until the timer has passed 1 s. A duration shorter than the window cuts the
    // window short.
    if (m_fImpactTimer <= settings->m_fImpactDuration)
    {
        m_fImpactTimer += dt;
        if (m_fImpactTimer <= m_oPostImpactWindow.GetFloat())
        {
            if (m_oBounceEnabled.GetValue().GetBool() && TkActionPressed(m_pJumpAction))
                m_bBounceRequested = true;
            return 0;
        }
        if (!m_bBounceRequested)
            return 0;
    }
    else
    {
        // Runs on each update past the duration. Without a bounce the state ends here; with one,
        // Bounce alone decides when it ends.
        Switch(m_pImpactCpnt, false);
        if (!m_bBounceRequested)
            return 1;
    }
    return Bounce(dt);
}
