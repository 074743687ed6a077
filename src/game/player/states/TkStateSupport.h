// What the player's moving states share: the scene time, their input actions, achievements, the
// abilities manager's energy and the controller's facing-a-wall test.
#pragma once

#include "platform/Types.h"

class qCEntity;
class qCInputKeyAction;
class qCTkEntityCpntCharacterController;
class qCTkEntityCpntCharacterPhysic;
class qCTkWorldStateSceneContext;

// Indices of the game's input actions that the states read.
enum ETkStateAction : u32
{
    TkAction_Jump = 0,
    TkAction_Fly = 1,
    TkAction_Sprint = 2,
    TkAction_SplashJump = 7,
};

// The entity's scene time; 0 without a scene host.
f32 TkSceneTime(const qCEntity* entity);
// The action of the scene's game input context; null without one.
const qCInputKeyAction* TkFindAction(const qCEntity* entity, u32 index);
// Pressed this frame and not blocked.
bool TkActionPressed(const qCInputKeyAction* action);
// Held and not blocked.
bool TkActionHeld(const qCInputKeyAction* action);
// Unlocked through the game scene; nothing outside one.
void TkUnlockAchievement(const qCEntity* entity, u32 index);
// The game HUD's jump-chain counter: shown with count, or hidden when count is negative;
// nothing outside a game scene.
void TkShowJumpChain(const qCEntity* entity, i32 count);
// The wall contact lies within this angle of the visual forward axis.
constexpr f32 kTkWallFacingAngle = 0.7853982f;
// The physic's wall contact lies ahead: the horizontal angle between the visual forward axis (the
// entity's rotation, then the controller's visual rotation) and the direction to the contact point
// is within kTkWallFacingAngle.
bool TkFacesWall(const qCEntity* entity, const qCTkEntityCpntCharacterPhysic* physic,
                 const qCTkEntityCpntCharacterController* controller);
// The height above the ground the physic last stood on, as it publishes it; 0 without a physic.
f32 TkHeightAboveGround(const qCEntity* entity, const qCTkEntityCpntCharacterPhysic* physic);
// The game scene's world state; null outside a game scene.
const qCTkWorldStateSceneContext* TkFindWorldState(const qCEntity* entity);
