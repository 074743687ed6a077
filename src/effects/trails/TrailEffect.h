// A trail effect and its settings: their reflected identities. The settings will hold the emitter,
// effector and renderer groups; the effect plays them on its trail object.
#pragma once

#include "effects/framework/RsRuntime.h"

Q_RS_CLASS_PAIR(qC3dTrailEffectSetting, qIRsSettings, 0x114F696Cu, qC3dTrailEffect, qIRsRuntime, 0x114F695Du)
