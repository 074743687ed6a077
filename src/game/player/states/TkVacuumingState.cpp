/*
 * Turns the push and attract buttons into the vacuum's Use input: -1 sucks, 1 shoots, 0 rests.
 * OnActivate chooses attract or push, and UpdateState then hands each frame to UpdateAttract,
 * UpdatePush or UpdateSalvo until one of them returns 1. The push paths get no signal for a shot;
 * they see it as a drop in the vacuum's item count, so that count is sampled on entry and on each
 * update. Recoil, end delay, shot interval and catch hold are timers counted down by frame time.
 * Two listener lists publish the push and the catch to other components.
 */
#include "game/player/states/TkVacuumingState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkPlayerValues.h"
#include "game/player/TkVacuum.h"
#include "game/player/states/TkSprayState.h"
#include "game/player/states/TkStateActions.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillVacuumingSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enhanced State - Vacuuming"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnhancedStateVacuumingSettings::kVersionMajor,
                          qCTkEntityCpntEnhancedStateVacuumingSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateVacuumingSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillVacuumingSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateVacuuming, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCTkEntityCpntEnhancedStateVacuumingSettings::qCTkEntityCpntEnhancedStateVacuumingSettings()
    : m_oRepeatValuePicker(this, TkBoolValue(false), true)
{
    // These pickers name settings classes, while ResolveLinks asks them for the matching runtime
    // classes.
    m_oVacuumPicker.m_pRequiredClass = qCTkEntityCpntVacuumSettings::s_pMetaClass;
    m_oSprayStatePicker.m_pRequiredClass = qCTkEntityCpntEnhancedStateSpraySettings::s_pMetaClass;
}

bool qCTkEntityCpntEnhancedStateVacuumingSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Versions up to 7 kept a flag after the recoil (after the spray picker before 3) that
    // nothing reads any more.
    bool dropped = false;
    // The order of the calls is the stored layout, and a failed read stops the chain. Version 2
    // holds the vacuum picker, the factor, the spray picker and the old flag; version 5 puts the
    // two recoil values before the flag and the interval and end delay after it; version 8 has no
    // flag and ends with the repeat picker.
    return s.SerializeObject(m_oVacuumPicker, "") && s.SerializeFloat(m_fAnimFactor, "") &&
           (v < 2 || s.SerializeObject(m_oSprayStatePicker, "")) &&
           (v < 3 || (s.SerializeFloat(m_fRecoilDuration, "") && s.SerializeFloat(m_fRecoilSpeed, ""))) &&
           (v > 7 || s.SerializeBool(dropped, "")) &&
           (v < 4 || s.SerializeFloat(m_fShotInterval, "")) && (v < 5 || s.SerializeFloat(m_fEndDelay, "")) &&
           (v < 6 || s.SerializeFloat(m_fCatchHoldTime, "")) && (v < 7 || s.SerializeObject(m_oSuctionCpntPicker, "")) &&
           (v < 8 || s.SerializeObject(m_oRepeatValuePicker, ""));
}

const qIMetaClass* qCTkEntityCpntEnhancedStateVacuumingSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateVacuuming::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateVacuumingSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    for (qCEntityCpntPicker* picker : {&m_oVacuumPicker, &m_oSprayStatePicker, &m_oSuctionCpntPicker})
        picker->m_pOwner = this;
    m_oRepeatValuePicker.AcquireValueResources();
}

void qCTkEntityCpntEnhancedStateVacuumingSettings::UnloadResources()
{
    m_oRepeatValuePicker.ReleaseValueResources();
    qCEntityCpntEnhancedStateSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntEnhancedStateVacuuming::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateVacuumingSettings* settings = GetVacuumingSettings();
    // The links then stay unset. Without a vacuum CanEnter refuses and UpdateState ends at once;
    // the spray state and the suction component are optional and tested where they are used.
    if (!settings || !m_pEntity)
        return;
    m_pVacuum = static_cast<qCTkEntityCpntVacuum*>(
        settings->m_oVacuumPicker.PickOfType(m_pEntity, qCTkEntityCpntVacuum::s_pMetaClass));
    m_pSprayState = static_cast<qCTkEntityCpntEnhancedStateSpray*>(
        settings->m_oSprayStatePicker.PickOfType(m_pEntity, qCTkEntityCpntEnhancedStateSpray::s_pMetaClass));
    m_pSuctionCpnt = settings->m_oSuctionCpntPicker.Pick(m_pEntity);
    m_pPushAction = TkFindPlayerAction(m_pEntity, kPushAction);
    m_pAttractAction = TkFindPlayerAction(m_pEntity, kAttractAction);
    m_oRepeat.Bind(m_pEntity, settings->m_oRepeatValuePicker);
}

void qCTkEntityCpntEnhancedStateVacuuming::UnresolveLinks()
{
    m_pSprayState = nullptr;
    m_pVacuum = nullptr;
    m_pPushAction = m_pAttractAction = nullptr;
    m_pSuctionCpnt = nullptr;
    m_oRepeat.Unbind();
    qCEntityCpntEnhancedState::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntEnhancedStateVacuuming::GetValueListeners(u32 valueId)
{
    if (valueId == kPushValueId)
        return &m_vPushListeners;
    if (valueId == kCaughtValueId)
        return &m_vCaughtListeners;
    return qCEntityCpntEnhancedState::GetValueListeners(valueId);
}

bool qCTkEntityCpntEnhancedStateVacuuming::HasRoom() const
{
    return m_pVacuum && !m_pVacuum->IsFull() && !m_pVacuum->HasBlockingItem();
}

bool qCTkEntityCpntEnhancedStateVacuuming::CanEnter() const
{
    if (!qCEntityCpntEnhancedState::CanEnter() || !m_pVacuum)
        return false;
    // Entry needs a fresh press, while the updates look at whether a button is held. Push needs
    // something to shoot, attract needs space to store.
    return (TkActionPressed(m_pPushAction) && !m_pVacuum->IsEmpty()) || (TkActionPressed(m_pAttractAction) && HasRoom());
}

void qCTkEntityCpntEnhancedStateVacuuming::PublishPush(bool on)
{
    TkPublish(m_vPushListeners, TkBoolValue(on));
}

// Called just before the attract and single-shot paths return 1, so the spray state hears of their
// normal end but not of an interruption.
void qCTkEntityCpntEnhancedStateVacuuming::Rearm()
{
    if (m_pSprayState)
        m_pSprayState->SetRearm();
}

void qCTkEntityCpntEnhancedStateVacuuming::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    if (m_pVacuum)
        m_pVacuum->Activate();
    // Sampled after the vacuum is activated, so a change made by the activation is not taken for a
    // shot in the first update.
    m_uLastCount = m_pVacuum ? m_pVacuum->GetRawCount() : 0;
    // With both buttons down and room left, attract wins; in the other cases the state starts in
    // push mode.
    m_bAttracting = TkActionHeld(m_pAttractAction) && HasRoom();
    m_bAttractActive = m_bAttracting;
    m_bCatchPulse = false;
    m_bFinishing = false;
    m_fRecoilLeft = m_fIntervalLeft = m_fEndLeft = 0.0f;
    PublishPush(false);
}

void qCTkEntityCpntEnhancedStateVacuuming::Recoil(f32 dt)
{
    const qCTkEntityCpntEnhancedStateVacuumingSettings* settings = GetVacuumingSettings();
    const qCVec3 forward = m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    // The entity's own +Z is forward, so the negative speed moves it backwards. The timer is
    // tested before each step, so the last step runs in full: at speed 10, a recoil of 0.1 s and
    // frames of 0.03 s, four steps give 1.2 units instead of 1.
    m_pEntity->MoveBy(forward * (-settings->m_fRecoilSpeed * dt), "");
    m_fRecoilLeft -= dt;
}

i32 qCTkEntityCpntEnhancedStateVacuuming::UpdateAttract(const qSTime& time, f32 dt)
{
    const qCTkEntityCpntEnhancedStateVacuumingSettings* settings = GetVacuumingSettings();
    // The catch is cleared once it is read, so one catch starts one hold. Suction can go on during
    // the hold, but IsAttractActive stays false until the hold has run out.
    if (m_pVacuum->HasCaught())
    {
        m_bAttractActive = false;
        m_bCatchPulse = true;
        m_fCatchHoldLeft = settings->m_fCatchHoldTime;
        m_pVacuum->ClearCaught();
        TkPublish(m_vCaughtListeners, TkBoolValue(true));
    }
    if (m_fCatchHoldLeft > 0.0f)
        m_fCatchHoldLeft -= dt;
    else
    {
        m_bCatchPulse = false;
        m_bAttractActive = m_bAttracting;
        TkPublish(m_vCaughtListeners, TkBoolValue(false));
    }
    const bool held = TkActionHeld(m_pAttractAction);
    if (held && HasRoom())
    {
        m_pVacuum->Use(-1.0f, time);
        if (m_pSuctionCpnt && !m_pSuctionCpnt->IsActive())
            m_pSuctionCpnt->Activate();
        return 0;
    }
    m_bAttractActive = false;
    m_pVacuum->Use(0.0f, time);
    qIEntityCpnt::DeactivateCpnt(this, m_pSuctionCpnt);
    // With the vacuum full or blocked, holding the button keeps the state running with suction
    // off, and suction resumes if room appears.
    if (held)
        return 0;
    // Clearing the flag sends the next update to the push path, provided that the catch hold keeps
    // the state going. It also keeps OnDeactivate from ejecting the flagged items.
    if (TkActionHeld(m_pPushAction) && !m_pVacuum->IsEmpty())
        m_bAttracting = false;
    if (m_fCatchHoldLeft > 0.0f)
        return 0;
    Rearm();
    return 1;
}

i32 qCTkEntityCpntEnhancedStateVacuuming::UpdatePush(const qSTime& time, f32 dt, i32 delta)
{
    const qCTkEntityCpntEnhancedStateVacuumingSettings* settings = GetVacuumingSettings();
    // Shooting goes on until the count drops or nothing is left. The button is not read here, so
    // releasing it early does not cancel the shot.
    if (!m_bFinishing && !m_pVacuum->IsEmpty() && delta >= 0)
    {
        m_pVacuum->Use(1.0f, time);
        return 0;
    }
    m_pVacuum->Use(0.0f, qSTime());
    if (!m_bFinishing)
    {
        // Both timers start together at the shot: with 0.1 and 0.8 the state ends about 0.8 s
        // after it, not 0.9. m_bFinishing bars a second shot until the state is entered again.
        m_fRecoilLeft = settings->m_fRecoilDuration;
        m_fEndLeft = settings->m_fEndDelay;
        m_bFinishing = true;
        PublishPush(true);
    }
    m_fEndLeft -= dt;
    if (m_fRecoilLeft > 0.0f)
    {
        Recoil(dt);
        return 0;
    }
    if (m_fEndLeft > 0.0f)
        return 0;
    Rearm();
    PublishPush(false);
    return 1;
}

i32 qCTkEntityCpntEnhancedStateVacuuming::UpdateSalvo(const qSTime& time, f32 dt, i32 delta)
{
    const qCTkEntityCpntEnhancedStateVacuumingSettings* settings = GetVacuumingSettings();
    if (m_fRecoilLeft > 0.0f)
        Recoil(dt);
    // Each shot restarts all three timers and marks the salvo as finishing; the test below lifts
    // that mark if the player still holds the button.
    if (delta < 0)
    {
        m_pVacuum->Use(0.0f, qSTime());
        m_fIntervalLeft = settings->m_fShotInterval;
        m_fRecoilLeft = settings->m_fRecoilDuration;
        m_fEndLeft = settings->m_fEndDelay;
        PublishPush(true);
        m_bFinishing = true;
    }
    // The interval counts down only in this branch, so it follows the recoil: with 0.1 and 0.3 the
    // next shot is asked for about 0.4 s after the last. Releasing the button during the recoil
    // stops the salvo, unless it is held again before the end delay runs out. Once m_bFinishing is
    // cleared, the next shot comes even if the button is let go.
    if ((m_fRecoilLeft <= 0.0f || m_fEndLeft <= 0.0f) && (TkActionHeld(m_pPushAction) || !m_bFinishing) &&
        !m_pVacuum->IsEmpty())
    {
        m_bFinishing = false;
        if (m_fIntervalLeft <= 0.0f)
            m_pVacuum->Use(1.0f, time);
        else
            m_fIntervalLeft -= dt;
        return 0;
    }
    m_fEndLeft -= dt;
    if (m_fRecoilLeft > 0.0f || m_fEndLeft > 0.0f)
        return 0;
    PublishPush(false);
    return 1;
}

i32 qCTkEntityCpntEnhancedStateVacuuming::UpdateState(const qSTime& time)
{
    if (!m_pVacuum || !m_pEntity || !GetVacuumingSettings())
        return 1;
    const u32 count = m_pVacuum->GetRawCount();
    // Signed, so that going from 5 items to 4 gives -1. The sample is renewed in attract mode too,
    // so a change to push does not mistake older catches or losses for a shot.
    const i32 delta = static_cast<i32>(count) - static_cast<i32>(m_uLastCount);
    m_uLastCount = count;
    const f32 dt = time.m_fElapsed;
    if (m_bAttracting)
        return UpdateAttract(time, dt);
    // The repeat value is read each frame, so a change takes effect in the middle of a push.
    return m_oRepeat.GetValue().GetBool() ? UpdateSalvo(time, dt, delta) : UpdatePush(time, dt, delta);
}

void qCTkEntityCpntEnhancedStateVacuuming::OnDeactivate()
{
    if (m_pVacuum)
    {
        m_pVacuum->Deactivate();
        m_pVacuum->Use(0.0f, qSTime());
        // Still set when the state ends or is interrupted in attract mode, and cleared once a push
        // has taken over.
        if (m_bAttracting)
            m_pVacuum->EjectFlaggedItems();
    }
    // An interruption can come while suction runs or a push is published, so both are ended here
    // as well as in the updates.
    qIEntityCpnt::DeactivateCpnt(this, m_pSuctionCpnt);
    PublishPush(false);
    qCEntityCpntEnhancedState::OnDeactivate();
}
