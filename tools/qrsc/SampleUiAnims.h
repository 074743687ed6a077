// The game's shared element animations (MkUiAnims.cpp), added to the root level by its writer.
#pragma once

#include "platform/Types.h"

class qCGameLevel;

// One element animation object for each name of the game's animation table but the pause
// screen's own; the count added.
u32 AddUiElementAnims(qCGameLevel& level);
