// The character controller's developer cheats: keys read from the input module's key states,
// effects on the player, its abilities, the progression and the HUD.
#include "game/player/TkCharacterController.h"

#include "app/Engine.h"
#include "entity/Entity.h"
#include "entity/gameplay/HitPoint.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/player/TkAbilities.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/Achievements.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/system/Log.h"

#include <algorithm>

namespace
{
using K = qSInputKeyCode;

constexpr u32 kSavePositionAction = 42;
constexpr u32 kResetAchievementAction = 45;
// The story stage from which every ability's place in the world is open.
constexpr u32 kUnlockedStage = 14;
constexpr u32 kUnlockSaveReason = 3;

bool KeyPressed(const qIInputServices& input, u32 code)
{
    const u32 flags = input.GetKeyFlags(code);
    return (flags & qSInputKeyState::kJustPressed) && !(flags & qSInputKeyState::kBlocked);
}

bool KeyHeld(const qIInputServices& input, u32 code)
{
    return (input.GetKeyFlags(code) & qSInputKeyState::kDown) != 0;
}

qCTkProgressionSceneContext* FindProgression(qCEntity* entity)
{
    qIGameScene* scene = entity ? entity->GetScene() : nullptr;
    if (!scene)
        return nullptr;
    for (qIGameSceneContext* context : scene->GetContexts())
        if (auto* progression = dynamic_cast<qCTkProgressionSceneContext*>(context))
            return progression;
    return nullptr;
}
} // namespace

const qCTkEntityCpntCharacterController::qSCheatKey
    qCTkEntityCpntCharacterController::kCheatKeys[Cheat_Count] = {
        {K::A + 'I' - 'A', 3},         // god mode
        {K::A + 'C' - 'A', 2},         // developer components
        {K::A + 'R' - 'A', 10},        // respawn
        {63, 12},                      // full health (+)
        {64, 13},                      // lose health (-)
        {K::A + 'S' - 'A', 5},         // show or hide the HUD
        {K::A + 'M' - 'A', kNoCheatButton}, // Mega Heal
        {K::A + 'U' - 'A', 14},        // unlock abilities
        {K::A + 'Y' - 'A', 15},        // unlock upgrades
        {K::A + 'F' - 'A', 4},         // infinite flight
};

bool qCTkEntityCpntCharacterController::EngineCheatsAllowed()
{
    const qIEngine* engine = qIEngine::GetInstance();
    return engine && engine->GetInternalSettings().m_bCheatsAllowed;
}

u32 qCTkEntityCpntCharacterController::FiredCheats(const qIInputServices& input)
{
    const bool modifier = KeyHeld(input, kCheatModifierKey);
    const bool padChord =
        KeyHeld(input, K::GetPadKey(0, kCheatPadButtons[0])) && KeyHeld(input, K::GetPadKey(0, kCheatPadButtons[1]));
    u32 fired = 0;
    for (u32 cheat = 0; cheat < Cheat_Count; ++cheat)
    {
        const qSCheatKey& key = kCheatKeys[cheat];
        if ((modifier && KeyPressed(input, key.m_uKey)) ||
            (padChord && key.m_uPadButton != kNoCheatButton && KeyPressed(input, K::GetPadKey(0, key.m_uPadButton))))
            fired |= 1u << cheat;
    }
    return fired;
}

void qCTkEntityCpntCharacterController::_UpdateCheats()
{
    if (const qIInputServices* input = GetInputServices())
        for (u32 cheat = 0, fired = FiredCheats(*input); cheat < Cheat_Count; ++cheat)
            if (fired & (1u << cheat))
                RunCheat(cheat);
    qCTkInputSceneContext* context =
        m_pEntity ? FindSceneContextOfKind<qCTkInputSceneContext>(m_pEntity->GetScene()) : nullptr;
    const qCInputKeyAction* save = context ? context->GetAction(kSavePositionAction) : nullptr;
    const qCInputKeyAction* reset = context ? context->GetAction(kResetAchievementAction) : nullptr;
    RunActionCheats(save && save->IsJustStroke(), reset && reset->IsJustStroke());
    // God mode keeps the player out of reach of hits; switching it off gives them back once.
    if (m_pHittable && m_pHittable->IsActive() == m_bGodMode)
    {
        if (m_bGodMode)
            m_pHittable->Deactivate();
        else if (m_bGodModeToggled)
            m_pHittable->Activate();
    }
    m_bGodModeToggled = false;
    if (auto* manager = static_cast<qCTkEntityCpntAbilitiesManager*>(m_pAbilitiesManager))
    {
        manager->SetDeveloperUnlimitedAllowed(true);
        manager->SetUnlimitedTank(m_bGodMode);
    }
}

void qCTkEntityCpntCharacterController::RunActionCheats(bool savePosition, bool resetAchievements)
{
    if (savePosition)
        m_bInfiniteCollectibles = !m_bInfiniteCollectibles;
    if (!resetAchievements)
        return;
    // Only what the achievement service itself reset is forgotten here.
    qIAchievementsManager* service = qIAchievementsManager::GetInstance();
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    if (service && service->ResetAll() && scene)
        if (qCTkAchievementProgression* achievements = scene->GetAchievementProgression())
            achievements->ResetAll();
}

void qCTkEntityCpntCharacterController::RunCheat(u32 cheat)
{
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    qCTkProgressionSceneContext* progression = FindProgression(m_pEntity);
    switch (cheat)
    {
    case Cheat_GodMode:
        m_bGodMode = !m_bGodMode;
        m_bGodModeToggled = true;
        qLogInfo("Cheat: god mode %s", m_bGodMode ? "on" : "off");
        break;
    case Cheat_DeveloperCpnts:
        for (qIEntityCpnt* cpnt : m_apDeveloperCpnts)
            if (cpnt)
                cpnt->Activate();
        break;
    case Cheat_Respawn:
        RequestRespawn();
        break;
    case Cheat_FullHealth:
        if (m_pHitPoints)
            m_pHitPoints->SetHitPoints(m_pHitPoints->GetMaxHitPoints());
        break;
    case Cheat_LoseHealth:
        if (m_pHitPoints)
            m_pHitPoints->ApplyDamage(1.0f);
        break;
    case Cheat_ToggleHud:
        if (scene)
            scene->GetHud().SetVisible(!scene->GetHud().IsVisible());
        break;
    case Cheat_ToggleMegaHeal:
        if (progression)
            progression->AcquireAbility(qSTkAbilities::MegaHeal, !progression->IsAbilityAcquired(qSTkAbilities::MegaHeal));
        break;
    case Cheat_UnlockAbilities:
        m_bAbilitiesUnlocked = !m_bAbilitiesUnlocked;
        if (progression)
        {
            // Spray is only ever given, never taken back; Mega Heal has its own cheat.
            if (m_bAbilitiesUnlocked)
                progression->AcquireAbility(qSTkAbilities::Spray, true);
            for (u32 ability : {u32(qSTkAbilities::Fly), u32(qSTkAbilities::Sprint), u32(qSTkAbilities::Vacuum)})
                progression->AcquireAbility(ability, m_bAbilitiesUnlocked);
            if (progression->GetStage() < kUnlockedStage)
            {
                progression->SetStage(kUnlockedStage);
                if (scene)
                    scene->RequestSave(kUnlockSaveReason);
            }
        }
        if (scene)
            scene->GetHud().SetVisible(true);
        break;
    case Cheat_UnlockUpgrades:
        m_bUpgradesUnlocked = !m_bUpgradesUnlocked;
        if (progression)
            for (u32 upgrade = 0; upgrade < qCTkProgressionSceneContext::kUpgradeCount; ++upgrade)
                progression->SetUpgrade(upgrade, m_bUpgradesUnlocked);
        if (scene)
            scene->GetHud().SetVisible(true);
        break;
    case Cheat_InfiniteFlight:
        m_bInfiniteFlight = !m_bInfiniteFlight;
        if (scene)
            scene->GetHud().SetVisible(true);
        break;
    default:
        break;
    }
}
