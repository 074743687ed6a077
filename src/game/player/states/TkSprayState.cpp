/*
 * Runs the spray from settings that name its manager, its ability and its timings. CanEnter
 * decides on the fire action, OnActivate clears the counters, and UpdateState picks a phase from
 * the tank level, feeds the ability an input and pays the manager for the elapsed time.
 * OnDeactivate sends the ability a zero input and tells the camera and the player that the spray
 * is over. These steps use the links that ResolveLinks looks up and UnresolveLinks drops, so the
 * state has to be active between the two. A missing manager or ability is tolerated; missing
 * settings end the state.
 */
#include "game/player/states/TkSprayState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/cameras/TkCameraTps.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkAbilities.h"
#include "game/player/states/TkStateActions.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillSpraySettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enhanced State - Spray"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnhancedStateSpraySettings::kVersionMajor,
                          qCTkEntityCpntEnhancedStateSpraySettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

constexpr u32 kSprayAbility = 0;
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateSpraySettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillSpraySettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateSpray, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCTkEntityCpntEnhancedStateSpraySettings::qCTkEntityCpntEnhancedStateSpraySettings()
{
    // The pickers are limited to settings classes here, while ResolveLinks picks by the matching
    // runtime classes.
    m_oAbilitiesManagerPicker.m_pRequiredClass = qCTkEntityCpntAbilitiesManagerSettings::s_pMetaClass;
    m_oAbilityPicker.m_pRequiredClass = qITkEntityCpntAbilitySettings::s_pMetaClass;
}

bool qCTkEntityCpntEnhancedStateSpraySettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    u32 dropped = 0;
    // The order of the reads is the stored layout, and fields newer than the data keep their
    // defaults. Minor 4 alone carries an extra word after the energy rate: such data reads that
    // word into dropped, then the two low-energy floats, and stops before the minimum duration.
    return s.SerializeObject(m_oAbilitiesManagerPicker, "") && (v < 1 || s.SerializeFloat(m_fAnimFactor, "")) &&
           (v < 2 || s.SerializeObject(m_oAbilityPicker, "")) && (v < 3 || s.SerializeUInt(m_uEnergyPerSecond, "")) &&
           (v != 4 || s.SerializeUInt(dropped, "")) &&
           (v < 4 || (s.SerializeFloat(m_fLowEnergyPause, "") && s.SerializeFloat(m_fLowEnergyInput, ""))) &&
           (v < 6 || s.SerializeFloat(m_fMinDuration, "")) && (v < 7 || s.SerializeObject(m_oUnavailableCpntPicker, ""));
}

const qIMetaClass* qCTkEntityCpntEnhancedStateSpraySettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateSpray::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateSpraySettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    for (qCEntityCpntPicker* picker : {&m_oAbilitiesManagerPicker, &m_oAbilityPicker, &m_oUnavailableCpntPicker})
        picker->m_pOwner = this;
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntEnhancedStateSpray::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateSpraySettings* settings = GetSpraySettings();
    if (!settings || !m_pEntity)
        return;
    m_pManager = static_cast<qCTkEntityCpntAbilitiesManager*>(
        settings->m_oAbilitiesManagerPicker.PickOfType(m_pEntity, qCTkEntityCpntAbilitiesManager::s_pMetaClass));
    // Stays null when the picker finds nothing, which is what sends GetSprayer to the manager's
    // selection.
    m_pAbility = static_cast<qITkEntityCpntAbility*>(
        settings->m_oAbilityPicker.PickOfType(m_pEntity, qITkEntityCpntAbility::s_pMetaClass));
    m_pFireAction = TkFindPlayerAction(m_pEntity, kFireAction);
    m_pUnavailableCpnt = settings->m_oUnavailableCpntPicker.Pick(m_pEntity);
}

void qCTkEntityCpntEnhancedStateSpray::UnresolveLinks()
{
    m_pFireAction = nullptr;
    m_pManager = nullptr;
    m_pAbility = nullptr;
    m_pUnavailableCpnt = nullptr;
    qCEntityCpntEnhancedState::UnresolveLinks();
}

qITkEntityCpntAbility* qCTkEntityCpntEnhancedStateSpray::GetSprayer() const
{
    // Looked up on each call, so a new selection in the manager takes effect at the next update
    // without resolving again.
    if (m_pAbility)
        return m_pAbility;
    return m_pManager ? m_pManager->GetSelectedAbility() : nullptr;
}

bool qCTkEntityCpntEnhancedStateSpray::FireRequested() const
{
    // The rearm flag masks only the held action; a fresh press counts even while the flag is set.
    return (TkActionHeld(m_pFireAction) && !m_bRearm) || TkActionPressed(m_pFireAction);
}

bool qCTkEntityCpntEnhancedStateSpray::SprayUsable() const
{
    // Scenes without progression (tools, tests) let every ability be used.
    const qCTkProgressionSceneContext* progression = TkFindProgression(m_pEntity);
    return !progression || progression->IsAbilityUsable(kSprayAbility);
}

bool qCTkEntityCpntEnhancedStateSpray::CanEnter() const
{
    // Merely asking has a side effect: each query with fire requested and spraying not usable
    // activates the component. The usability test does not enter the returned value.
    const bool requested = FireRequested();
    if (requested && !SprayUsable() && m_pUnavailableCpnt)
        m_pUnavailableCpnt->Activate();
    return qCEntityCpntEnhancedState::CanEnter() && requested;
}

f32 qCTkEntityCpntEnhancedStateSpray::GetAnimFactor() const
{
    return GetSpraySettings() ? GetSpraySettings()->m_fAnimFactor : 1.0f;
}

void qCTkEntityCpntEnhancedStateSpray::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    // The rearm flag is not among these resets; the first UpdateState clears it.
    m_fEnergyStep = 0.0f;
    m_fLowEnergyTime = 0.0f;
    m_iPhase = Phase_Full;
    m_fElapsed = 0.0f;
}

i32 qCTkEntityCpntEnhancedStateSpray::UpdateState(const qSTime& time)
{
    const qCTkEntityCpntEnhancedStateSpraySettings* settings = GetSpraySettings();
    if (!settings)
        return 1;
    const f32 dt = time.m_fElapsed;
    m_fElapsed += dt;
    m_bRearm = false;
    // With no manager or an empty tank the ability gets no input and nothing is spent, yet the
    // elapsed time runs on and the end test below still applies.
    if (m_pManager && m_pManager->GetTankAmount() > 0.0f)
    {
        qITkEntityCpntAbility* sprayer = GetSprayer();
        f32 input = 1.0f;
        // The pause time grows only while paused and is reset only in OnActivate, so the pause is
        // used up once per activation. With a pause of 0.2 and steps of 0.0625, four updates are
        // paused and the fifth is reduced. If the tank rises above the mark and falls again later,
        // spraying goes straight to reduced.
        if (m_pManager->GetTankAmount() > m_pManager->GetMarkEnergy())
            m_iPhase = Phase_Full;
        else if (m_fLowEnergyTime < settings->m_fLowEnergyPause)
        {
            m_iPhase = Phase_Paused;
            input = 0.0f;
            m_fLowEnergyTime += dt;
        }
        else
        {
            m_iPhase = Phase_Reduced;
            input = settings->m_fLowEnergyInput;
        }
        if (sprayer)
            sprayer->Use(input, time);
        m_fEnergyStep += dt;
        // Energy is spent in the paused phase too. At 8 per second a step of 0.0625 costs 0.5; at
        // a rate of zero nothing is consumed and the step time just accumulates.
        const f32 amount = static_cast<f32>(settings->m_uEnergyPerSecond) * m_fEnergyStep;
        if (amount > 0.0f)
        {
            m_pManager->ConsumeEnergy(amount);
            m_fEnergyStep = 0.0f;
        }
    }
    // Returning 0 keeps the state running and 1 ends it. With a minimum of 0.5, fire released at
    // 0.2 still sprays until 0.5 has passed.
    if (m_fElapsed < settings->m_fMinDuration)
        return 0;
    return TkActionHeld(m_pFireAction) ? 0 : 1;
}

void qCTkEntityCpntEnhancedStateSpray::OnDeactivate()
{
    // The last update may have left a nonzero input, so the ability is given zero before the state
    // goes.
    if (qITkEntityCpntAbility* sprayer = GetSprayer())
        sprayer->Use(0.0f, qSTime());
    // A focus the spray asked of the camera ends with it.
    if (qCTkCameraTpsGo* camera = m_pEntity ? qCTkCameraTpsGo::FindActive(m_pEntity->GetScene()) : nullptr)
        camera->EndFocus();
    if (auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr)
        if (qCTkEntityCpntCharacterController* player = scene->GetPlayer(); player && player->IsMarkedSpraying())
            player->NotifySprayEnd();
    qCEntityCpntEnhancedState::OnDeactivate();
}
