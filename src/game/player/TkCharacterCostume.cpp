// TkCharacterController.h: the player's look, chosen by the progression's current character and
// the costume it wears, and re-applied when either changes.
#include "game/player/TkCharacterController.h"

#include "entity/Entity.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInGameSettingsGo.h"
#include "game/player/TkAbilities.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/Log.h"

namespace
{
// The entity settings a pointer of the in-game settings names, resolved on demand: the target may
// enter the scene after the in-game settings.
qCEntitySettings* CostumeTarget(qCTkInGameSettingsGo::Pointers& pointers, i64 index)
{
    if (index < 0 || u64(index) >= pointers.size() || !pointers[size_t(index)])
        return nullptr;
    auto* target = dynamic_cast<qCEntitySettingsGo*>(pointers[size_t(index)]->Get(GoPtrReason_Other));
    return target ? &target->GetSettings() : nullptr;
}
} // namespace

qCEntitySettings* qCTkEntityCpntCharacterController::GetVisualSettings() const
{
    qCTkInGameSettingsGo* inGame = FindInGameSettings();
    const qCTkProgressionSceneContext* progression = TkFindProgression(m_pEntity);
    if (!inGame || !progression)
        return qCTkEntityCpntBaseController::GetVisualSettings();
    const u32 character = progression->GetCurrentCharacter();
    const i32 costume = progression->GetCostume(character);
    if (costume != 0)
    {
        if (qCEntitySettings* settings = CostumeTarget(inGame->GetColourPointers(), costume))
            return settings;
        // A costume the settings do not fill would leave the player without a body: the
        // character's own look stands in.
        const u32 bit = costume > 0 && costume < 32 ? 1u << costume : 1u;
        if (!(m_uMissingCostumesLogged & bit))
        {
            m_uMissingCostumesLogged |= bit;
            qLogWarn("%s: no visual for costume %d; character %u wears its own look",
                     inGame->GetName().CStr(), costume, character);
        }
    }
    return CostumeTarget(inGame->GetCharacterPointers(), character);
}

void qCTkEntityCpntCharacterController::RefreshCharacterCostume()
{
    const qCTkProgressionSceneContext* progression = TkFindProgression(m_pEntity);
    if (!progression)
        return;
    const u32 character = progression->GetCurrentCharacter();
    const i32 costume = progression->GetCostume(character);
    const bool changed = m_iCostumeCharacter != i32(character) || m_iCostume != costume;
    m_iCostumeCharacter = i32(character);
    m_iCostume = costume;
    // A missing visual is spawned by the next update with the new look.
    if (!m_pVisualEntity || m_pVisualEntity->GetEntitySettings() == GetVisualSettings())
    {
        if (changed)
            qLogInfo("Player: character %u in costume %d, its look kept", character, costume);
        return;
    }
    RespawnVisual();
    qLogInfo("Player: character %u in costume %d, its look re-applied", character, costume);
}

void qCTkEntityCpntCharacterController::RefreshPlayerCostume(qIGameScene* scene)
{
    auto* game = dynamic_cast<qCTkGameScene*>(scene);
    if (qCTkEntityCpntCharacterController* player = game ? game->GetPlayer() : nullptr)
        player->RefreshCharacterCostume();
}
