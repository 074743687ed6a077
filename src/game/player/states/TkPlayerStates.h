// The player's game states, each an enhanced state of its own class, and what the controller, the
// animator and the lantern ask of whichever state is on top.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "game/player/states/TkAutoBumpState.h"
#include "game/player/states/TkBodyStates.h"
#include "game/player/states/TkBumpState.h"
#include "game/player/states/TkFallState.h"
#include "game/player/states/TkFlyState.h"
#include "game/player/states/TkGreetStates.h"
#include "game/player/states/TkJumpState.h"
#include "game/player/states/TkPlayAnimState.h"
#include "game/player/states/TkReloadState.h"
#include "game/player/states/TkSpinBumpState.h"
#include "game/player/states/TkSplashJumpState.h"
#include "game/player/states/TkSprayState.h"
#include "game/player/states/TkSprintState.h"
#include "game/player/states/TkTurnAroundState.h"
#include "game/player/states/TkUseDoorState.h"
#include "game/player/states/TkVacuumingState.h"

// Whether state is of meta (or derived from it); false for none.
bool TkIsStateOf(const qIEntityCpnt* state, const qIMetaClass* meta);
template <class T>
bool TkIsState(const qIEntityCpnt* state)
{
    return TkIsStateOf(state, T::s_pMetaClass);
}

// The animation factor of a spray, reload or vacuuming state; 1 for any other state or none.
f32 TkTopStateMoveFactor(const qCEntityCpntEnhancedState* state);
