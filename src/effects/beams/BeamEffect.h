// A beam effect and its settings: their reflected identities. The settings will hold the emitter,
// effector and renderer groups; the effect plays them on its beam object.
#pragma once

#include "effects/framework/RsRuntime.h"

Q_RS_CLASS_PAIR(qC3dBeamEffectSetting, qIRsSettings, 0x1245EE6Du, qC3dBeamEffect, qIRsRuntime, 0x1245ED51u)
