// How the player's states read their input actions: the scene's input context holds one key action
// per player action; a press counts only on its first frame and a hold while held, each only while
// the action is not blocked.
#pragma once

#include "game/player/states/TkStateSupport.h"
#include "platform/Types.h"

class qCEntity;
class qCInputKeyAction;

// The action of the entity's scene input context at index ("Player Fire" 3, "Player Push" 4,
// "Player Attract" 5...); null without the context.
qCInputKeyAction* TkFindPlayerAction(const qCEntity* entity, u32 index);
