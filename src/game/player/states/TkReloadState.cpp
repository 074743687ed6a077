/*
 * Refills the abilities' energy after a countdown. ResolveLinks finds the manager and binds the
 * duration, OnActivate loads m_fRemaining from it, and UpdateState runs it down, publishing the
 * progress on the way, until it refills the tank and returns 1. The scene's global reload flag is
 * up from OnActivate to OnDeactivate, so it also drops when the reload is cut short.
 */
#include "game/player/states/TkReloadState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkPlayerValues.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillReloadSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enhanced State - Reload"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnhancedStateReloadSettings::kVersionMajor,
                          qCTkEntityCpntEnhancedStateReloadSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateReloadSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillReloadSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateReload, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCTkEntityCpntEnhancedStateReloadSettings::qCTkEntityCpntEnhancedStateReloadSettings()
    : m_oDurationValuePicker(this, TkFloatValue(1.0f), true)
{
    m_oAbilitiesManagerPicker.m_pRequiredClass = qCTkEntityCpntAbilitiesManagerSettings::s_pMetaClass;
}

bool qCTkEntityCpntEnhancedStateReloadSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Minor versions up to 2 hold a float that is read only to keep the stream in step. Version 2
    // data gives picker, dropped float and factor, and leaves the duration at its default of 1;
    // version 3 gives picker, factor and duration.
    f32 dropped = 0.0f;
    return s.SerializeObject(m_oAbilitiesManagerPicker, "") && (v > 2 || s.SerializeFloat(dropped, "")) &&
           (v < 2 || s.SerializeFloat(m_fAnimFactor, "")) && (v < 3 || s.SerializeObject(m_oDurationValuePicker, ""));
}

const qIMetaClass* qCTkEntityCpntEnhancedStateReloadSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateReload::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateReloadSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    m_oAbilitiesManagerPicker.m_pOwner = this;
    m_oDurationValuePicker.AcquireValueResources();
}

void qCTkEntityCpntEnhancedStateReloadSettings::UnloadResources()
{
    m_oDurationValuePicker.ReleaseValueResources();
    qCEntityCpntEnhancedStateSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntEnhancedStateReload::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateReloadSettings* settings = GetReloadSettings();
    if (!settings || !m_pEntity)
        return;
    m_pManager = static_cast<qCTkEntityCpntAbilitiesManager*>(
        settings->m_oAbilitiesManagerPicker.PickOfType(m_pEntity, qCTkEntityCpntAbilitiesManager::s_pMetaClass));
    m_oDuration.Bind(m_pEntity, settings->m_oDurationValuePicker);
}

void qCTkEntityCpntEnhancedStateReload::UnresolveLinks()
{
    m_pManager = nullptr;
    m_oDuration.Unbind();
    qCEntityCpntEnhancedState::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntEnhancedStateReload::GetValueListeners(u32 valueId)
{
    if (valueId == kProgressValueId)
        return &m_vProgressListeners;
    if (valueId == kScaledProgressValueId)
        return &m_vScaledProgressListeners;
    return qCEntityCpntEnhancedState::GetValueListeners(valueId);
}

bool qCTkEntityCpntEnhancedStateReload::CanEnter() const
{
    // Without a manager the state can't be entered. The tank has to be at 0 or below; a nearly
    // empty one is not enough.
    return qCEntityCpntEnhancedState::CanEnter() && m_pManager && m_pManager->GetTankAmount() <= 0.0f;
}

void qCTkEntityCpntEnhancedStateReload::PublishProgress()
{
    // A duration of 0 counts as done, and an unlocked ratio of 0 leaves the progress unscaled:
    // both would divide by zero.
    const f32 d = GetDuration();
    // With a duration of 2 s and 0.5 s left the progress is 0.75, and a tank scale of 0.5 makes
    // the scaled one 1.5. Neither value is clamped.
    const f32 progress = d > 0.0f ? (d - m_fRemaining) / d : 1.0f;
    const f32 ratio = m_pManager ? m_pManager->GetTankScale() : 1.0f;
    TkPublish(m_vProgressListeners, TkFloatValue(progress));
    TkPublish(m_vScaledProgressListeners, TkFloatValue(ratio > 0.0f ? progress / ratio : progress));
}

void qCTkEntityCpntEnhancedStateReload::SetGlobalReload(bool on)
{
    if (!m_pEntity)
        return;
    auto* globals = GetGlobalValueContext(m_pEntity->GetScene());
    // A scene that does not define the value is left alone.
    if (!globals || !globals->FindValue(kGlobalReloadValueId))
        return;
    globals->SetValue(kGlobalReloadValueId, TkBoolValue(on));
}

void qCTkEntityCpntEnhancedStateReload::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    // Has to precede PublishProgress, which then starts at 0 for a positive duration rather than
    // from the last reload's remainder.
    m_fRemaining = GetDuration();
    SetGlobalReload(true);
    PublishProgress();
}

i32 qCTkEntityCpntEnhancedStateReload::UpdateState(const qSTime& time)
{
    if (m_fRemaining > 0.0f)
    {
        // While the manager forbids reloading the countdown stands still, but the state stays
        // current and goes on publishing.
        if (!m_pManager || m_pManager->IsReloadAllowed())
        {
            m_fRemaining -= time.m_fElapsed;
            if (m_pManager)
                m_pManager->ShowTankGauge();
        }
        PublishProgress();
        // The update that reaches 0 still returns 0, and the refill comes with the next one: 0.5 s
        // in steps of 0.25 s takes two counting updates and a third to refill.
        return 0;
    }
    // The refill happens only here, so an interrupted reload gives no energy and its next entry
    // counts the full duration again.
    if (m_pManager)
        m_pManager->RefillEnergy();
    return 1;
}

void qCTkEntityCpntEnhancedStateReload::OnDeactivate()
{
    SetGlobalReload(false);
    qCEntityCpntEnhancedState::OnDeactivate();
}
