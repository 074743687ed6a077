// The root state lives with the menus now; this name stays for code not yet moved over.
#pragma once

#include "game/menus/TkRootGs.h"
