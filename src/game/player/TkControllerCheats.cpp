// The character controller's developer cheats: keys read from the input module's key states,
// effects on the player, its abilities, the progression and the HUD.
#include "game/player/TkCharacterController.h"

#include "app/Engine.h"
#include "entity/Entity.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/gameplay/HitPoint.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/player/TkAbilities.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/Achievements.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/system/Log.h"

#include <algorithm>
#include <string>

namespace
{
using K = qSInputKeyCode;

// The stroke of this input action toggles infinite collectibles in RunActionCheats, whatever its
// name suggests.
constexpr u32 kSavePositionAction = 42;
constexpr u32 kResetAchievementAction = 45;
// The story stage from which every ability's place in the world is open.
constexpr u32 kUnlockedStage = 14;
constexpr u32 kUnlockSaveReason = 3;

// True on the update where the key goes down, unless the input module marks it blocked. Cheats
// toggle state, so a test on the held state would flip them again on every update.
bool KeyPressed(const qIInputServices& input, u32 code)
{
    const u32 flags = input.GetKeyFlags(code);
    return (flags & qSInputKeyState::kJustPressed) && !(flags & qSInputKeyState::kBlocked);
}

// Unlike KeyPressed this ignores the blocked flag, so a modifier or chord button counts for as
// long as it is physically down.
bool KeyHeld(const qIInputServices& input, u32 code)
{
    return (input.GetKeyFlags(code) & qSInputKeyState::kDown) != 0;
}

// Upgrades that the spray opens for sale when it is first given.
constexpr u32 kSprayUpgrades[] = {7, 8, 13, 16};
// The upgrades the unlock cheat switches: all but the sixth.
constexpr bool kUnlockedUpgrades[qCTkProgressionSceneContext::kUpgradeCount] = {
    true, true, true, true, true, false, true, true, true, true, true, true, true, true, true, true, true, true, true};

// The first context of the scene that casts to the progression type wins. A null entity, an entity
// without a scene and a scene without progression all give null, so callers must test the result.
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

// Rows are indexed by the cheat's enumerator, so their order must follow the enum. Each row holds
// the keyboard key, then the pad button. The letter arithmetic relies on consecutive key codes:
// 'I' is K::A + 8. A row with kNoCheatButton can be fired from the keyboard only.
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

// Without an engine instance the answer is no.
bool qCTkEntityCpntCharacterController::EngineCheatsAllowed()
{
    const qIEngine* engine = qIEngine::GetInstance();
    return engine && engine->GetInternalSettings().m_bCheatsAllowed;
}

// Returns one bit per cheat, at the cheat's index in kCheatKeys: the row at index 3 gives 1 << 3 =
// 8. Nothing is run here, so several cheats can be reported by one call.
u32 qCTkEntityCpntCharacterController::FiredCheats(const qIInputServices& input)
{
    const bool modifier = KeyHeld(input, kCheatModifierKey);
    // Both chord buttons must be held on pad 0, and the cheat's own button is then looked up on
    // that same pad.
    const bool padChord =
        KeyHeld(input, K::GetPadKey(0, kCheatPadButtons[0])) && KeyHeld(input, K::GetPadKey(0, kCheatPadButtons[1]));
    u32 fired = 0;
    for (u32 cheat = 0; cheat < Cheat_Count; ++cheat)
    {
        const qSCheatKey& key = kCheatKeys[cheat];
        // Keyboard and pad set the same bit, so using both at once still fires the cheat once. The
        // kNoCheatButton test comes before GetPadKey, which therefore never receives that marker
        // as a button.
        if ((modifier && KeyPressed(input, key.m_uKey)) ||
            (padChord && key.m_uPadButton != kNoCheatButton && KeyPressed(input, K::GetPadKey(0, key.m_uPadButton))))
            fired |= 1u << cheat;
    }
    return fired;
}

// Fired cheats and action strokes run first and mostly change the controller's flags; the rest of
// the method then carries those flags to the collectibles, the hittable and the abilities manager.
// Keeping this order lets a toggle take effect in the same update.
void qCTkEntityCpntCharacterController::_UpdateCheats()
{
    // The mask is computed once, in the loop's initialiser, so a cheat that runs early cannot
    // change which later ones fire.
    if (const qIInputServices* input = GetInputServices())
        for (u32 cheat = 0, fired = FiredCheats(*input); cheat < Cheat_Count; ++cheat)
            if (fired & (1u << cheat))
                RunCheat(cheat);
    // These three triggers go through mapped input actions instead of raw keys. Without an entity,
    // a context or the action itself, the pointer stays null and the trigger reads as false.
    qCTkInputSceneContext* context =
        m_pEntity ? qCTkInputSceneContext::Find(m_pEntity->GetScene()) : nullptr;
    const qCInputKeyAction* save = context ? context->GetAction(kSavePositionAction) : nullptr;
    const qCInputKeyAction* reset = context ? context->GetAction(kResetAchievementAction) : nullptr;
    const qCInputKeyAction* join = context ? context->GetAction(kPlayer2JoinAction) : nullptr;
    RunActionCheats(save && save->IsJustStroke(), reset && reset->IsJustStroke(), join && join->IsJustStroke());
    // While the collectibles are infinite every amount reads 1000 and the HUD shows it.
    if (auto* collectibles =
            m_pEntity ? FindSceneContextOfSameType<qCTkCollectibleSceneContext>(m_pEntity->GetScene()) : nullptr)
        if (collectibles->IsDeveloperOverride() != HasInfiniteCollectibles())
        {
            // The override is switched before GetMoney is read below, so the HUD gets the amount
            // that belongs to the new state. The enclosing comparison limits this work to updates
            // where the two states differ.
            collectibles->SetDeveloperOverride(HasInfiniteCollectibles());
            if (auto* scene = dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()))
                scene->GetHud().SetSoftCurrency(collectibles->GetMoney());
        }
    // God mode keeps the player out of reach of hits; switching it off gives them back once.
    if (m_pHittable && m_pHittable->IsActive() == m_bGodMode)
    {
        // This point is reached only when the hittable's state contradicts god mode. Turning it
        // off is enforced on every update, but turning it on needs a toggle in this update: a
        // hittable that something else deactivated while god mode is off stays inactive.
        if (m_bGodMode)
            m_pHittable->Deactivate();
        else if (m_bGodModeToggled)
            m_pHittable->Activate();
    }
    // Cleared even when there was no hittable to change, so a toggle counts only for the update in
    // which it was made.
    m_bGodModeToggled = false;
    if (auto* manager = static_cast<qCTkEntityCpntAbilitiesManager*>(m_pAbilitiesManager))
    {
        manager->SetDeveloperUnlimitedAllowed(true);
        // God mode also drives the unlimited tank. The value is rewritten on every update, so a
        // different setting made elsewhere lasts only until the next one.
        manager->SetUnlimitedTank(m_bGodMode);
    }
}

// The three triggers are independent and may all be true in one call. The caller passes strokes,
// not held states, because two of them toggle.
void qCTkEntityCpntCharacterController::RunActionCheats(bool savePosition, bool resetAchievements, bool player2Join)
{
    if (savePosition)
        m_bInfiniteCollectibles = !m_bInfiniteCollectibles;
    qIGameScene* gameScene = m_pEntity ? m_pEntity->GetScene() : nullptr;
    // Joining is limited to scenes that pass IsModeOneScene. The same action serves both ways:
    // with a companion entity present the second player quits, otherwise one joins.
    if (player2Join && IsModeOneScene(gameScene))
        if (qCTkInputSceneContext* input = qCTkInputSceneContext::Find(gameScene))
        {
            if (m_pCompanionEntity)
                input->Player2Quit();
            else
                input->Player2Join();
        }
    if (!resetAchievements)
        return;
    // Only what the achievement service itself reset is forgotten here.
    qIAchievementsManager* service = qIAchievementsManager::GetInstance();
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    // The order of the conditions matters: the service is asked to reset even when the scene is
    // not a game scene, and the scene's own progression is cleared only after the service reports
    // success.
    if (service && service->ResetAll() && scene)
        if (qCTkAchievementProgression* achievements = scene->GetAchievementProgression())
            achievements->ResetAll();
}

// Runs one cheat by its index; an unknown index does nothing. Scene and progression may each be
// null, so every case tests what it uses, while the controller's own flags still change without
// them.
void qCTkEntityCpntCharacterController::RunCheat(u32 cheat)
{
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    qCTkProgressionSceneContext* progression = FindProgression(m_pEntity);
    switch (cheat)
    {
    case Cheat_GodMode:
        m_bGodMode = !m_bGodMode;
        // Tells _UpdateCheats that the coming change of the hittable is due to this cheat; without
        // it, leaving god mode would not reactivate the hittable.
        m_bGodModeToggled = true;
        qLogInfo("Cheat: god mode %s", m_bGodMode ? "on" : "off");
        break;
    case Cheat_DeveloperCpnts:
        // This only activates: a second press does not switch the components off again. Empty
        // entries are skipped.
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
        // The new state is the inverse of what the progression holds, not of a flag in the
        // controller, so the cheat stays right when the ability changes by other means.
        if (progression)
            progression->AcquireAbility(qSTkAbilities::MegaHeal, !progression->IsAbilityAcquired(qSTkAbilities::MegaHeal));
        break;
    case Cheat_UnlockAbilities:
        m_bAbilitiesUnlocked = !m_bAbilitiesUnlocked;
        if (progression)
        {
            // Spray follows the toggle both ways (given with what it opens); Fly, Sprint and
            // Vacuum are only ever given; Mega Heal has its own cheat.
            WriteAbility(*progression, qSTkAbilities::Spray, m_bAbilitiesUnlocked, true);
            if (m_bAbilitiesUnlocked)
                for (u32 ability : {u32(qSTkAbilities::Fly), u32(qSTkAbilities::Sprint), u32(qSTkAbilities::Vacuum)})
                    WriteAbility(*progression, ability, true, false);
            // The stage is only ever raised, and this happens in both directions of the toggle.
            // From stage 9 it goes to 14 and a save is requested; at 14 or beyond neither happens.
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
        m_bDistrictsUnlocked = !m_bDistrictsUnlocked;
        m_bSprayColoursUnlocked = !m_bSprayColoursUnlocked;
        if (progression)
        {
            // Index 5 is false in kUnlockedUpgrades, so that upgrade keeps its state whether the
            // cheat unlocks or locks.
            for (u32 upgrade = 0; upgrade < qCTkProgressionSceneContext::kUpgradeCount; ++upgrade)
                if (kUnlockedUpgrades[upgrade])
                    progression->SetUpgrade(upgrade, m_bUpgradesUnlocked);
            // The first district and the first colour are only ever given, never taken back.
            for (u32 district = m_bDistrictsUnlocked ? 0 : 1; district < qCTkProgressionSceneContext::kDistrictCount;
                 ++district)
                progression->SetVillageDistrictUnlocked(district, m_bDistrictsUnlocked);
            for (u32 colour = m_bSprayColoursUnlocked ? 0 : 1; colour < qCTkProgressionSceneContext::kSprayColourCount;
                 ++colour)
                progression->SetSprayColourUnlocked(colour, m_bSprayColoursUnlocked);
            // Published once after all three loops, so listeners are told when the whole set is in
            // place.
            progression->PublishValues();
        }
        if (scene)
            scene->GetHud().SetVisible(true);
        break;
    case Cheat_InfiniteFlight:
        // Each press also advances the spray colour, whether the flight is being switched on or
        // off.
        m_bInfiniteFlight = !m_bInfiniteFlight;
        if (progression)
            CycleSprayColour(*progression);
        if (scene)
            scene->GetHud().SetVisible(true);
        break;
    default:
        break;
    }
}

// Writes an ability to the progression and mirrors it in a global entity value. The grants
// parameter adds what comes with the ability, which exists for an unlocked Spray only. An index
// past the last ability is ignored.
void qCTkEntityCpntCharacterController::WriteAbility(qCTkProgressionSceneContext& progression, u32 ability,
                                                     bool unlocked, bool grants)
{
    if (ability >= qCTkProgressionSceneContext::kAbilityCount)
        return;
    progression.AcquireAbility(ability, unlocked);
    if (qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(progression.GetScene()))
    {
        const i32 id = i32(kAbilityValueId + ability);
        // Each ability has its own value id, the base plus the ability's index. The value is
        // declared as false on first use, so it exists before SetValue writes the real state.
        if (!values->FindValue(id))
            values->DeclareValue(id, qCEntityValueUnion(false),
                                 qCTStringRef<qChar>((std::string(qSTkAbilities::GetLabel(ability)) + " Enabled").c_str()),
                                 qCTStringRef<qChar>("Editor\\Icon\\icon_Tk_game.png"));
        values->SetValue(id, qCEntityValueUnion(unlocked));
    }
    if (!grants || !unlocked || ability != qSTkAbilities::Spray)
        return;
    for (u32 upgrade : kSprayUpgrades)
        progression.MakeUpgradeAvailable(upgrade);
    // Colour 0 is unlocked before it becomes the current one, so the selected colour is always an
    // owned one.
    progression.SetSprayColourUnlocked(0, true);
    progression.SetCurrentColour(0);
    progression.PublishValues();
}

void qCTkEntityCpntCharacterController::CycleSprayColour(qCTkProgressionSceneContext& progression)
{
    // The modulo wraps the last colour back to 0, so the index stays below kSprayColourCount.
    const u32 colour = (progression.GetCurrentColour() + 1) % qCTkProgressionSceneContext::kSprayColourCount;
    progression.SetSprayColourUnlocked(colour, true);
    progression.SetCurrentColour(colour);
    // The slot's record keeps the colour at once, as a change in the collection menu does.
    if (auto* scene = dynamic_cast<qCTkGameScene*>(progression.GetScene()))
        if (qCTkSavesSceneContext* saves = scene->GetSavesSceneContext())
            if (qCTkPlayerSaveData* slot = saves->GetSaveData(saves->GetCurrentSlot()))
                slot->m_oPlayerProgression.m_uSprayColor = colour;
    progression.PublishValues();
    qLogInfo("Cheat: spray colour %s", qSTkSprayColors::GetLabel(colour));
}
