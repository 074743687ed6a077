// The game scene's slots for the player's character controller and the scene's lantern, keyed by
// scene: each registers itself while active, and the components that need them look them up here.
#pragma once

class qIGameScene;
class qCTkEntityCpntCharacterController;
class qCTkEntityCpntLanternController;

struct qSTkSceneSlots
{
    static void SetPlayer(const qIGameScene* scene, qCTkEntityCpntCharacterController* player);
    // Clears the slot only when it still holds player.
    static void ClearPlayer(const qIGameScene* scene, const qCTkEntityCpntCharacterController* player);
    static qCTkEntityCpntCharacterController* GetPlayer(const qIGameScene* scene);
    static void SetLantern(const qIGameScene* scene, qCTkEntityCpntLanternController* lantern);
    // Empties the slot whichever lantern holds it.
    static void ClearLantern(const qIGameScene* scene, const qCTkEntityCpntLanternController* lantern);
    static qCTkEntityCpntLanternController* GetLantern(const qIGameScene* scene);
};
