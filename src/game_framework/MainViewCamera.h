// The camera the game's main window view draws with, and that view's size in pixels.
#pragma once

#include "maths/IntVector.h"

class qCCamera;

// The game's first-view camera (its free camera while that one has the first view, else the game
// camera) and the main view's viewport size; false without a main view or a game.
bool FindMainViewCamera(const qCCamera*& camera, qCUInt2& viewport);
