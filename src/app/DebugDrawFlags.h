// The debug-draw flag registry's interface lives with the immediate renderer's base.
#pragma once

#include "maths/DebugDrawFlags.h"
