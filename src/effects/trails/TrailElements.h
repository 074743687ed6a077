// The trail effectors with their settings classes: their reflected identities. Settings are what
// effect files store; effectors shape the points of every trail.
#pragma once

#include "effects/trails/TrailSettingsGroups.h"

// Each entry gives the settings class, its base and its id, then the same three for the runtime
// class. The ids must equal those in the class definitions, such as the ones in
// TrailAppearanceEffectors.h, and must be unique. They follow no rule that would let one be worked
// out from the other: colour ramp settings end in 68DA with the runtime at 68D7, below it, while
// constant speed settings end in B250 with the runtime at B254, above it. Two settings names, for
// constant speed and speed norm, end in "Setting" without the final s. A new effector needs an
// entry here and one in TrailElements.cpp.
Q_RS_CLASS_PAIR(qC3dTrailEffectorGravityPointSettings, qI3dTrailEffectorSetting, 0x114F68B7u,
                qC3dTrailEffectorGravityPoint, qI3dTrailEffector, 0x114F68AFu)
Q_RS_CLASS_PAIR(qC3dTrailEffectorGravityAxisSettings, qI3dTrailEffectorSetting, 0x114F68C1u,
                qC3dTrailEffectorGravityAxis, qI3dTrailEffector, 0x114F7B37u)
Q_RS_CLASS_PAIR(qC3dTrailEffectorRandomForceSettings, qI3dTrailEffectorSetting, 0x114F68C9u,
                qC3dTrailEffectorRandomForce, qI3dTrailEffector, 0x114F68C6u)
Q_RS_CLASS_PAIR(qC3dTrailEffectorConstantSpeedSetting, qI3dTrailEffectorSetting, 0x11B7B250u,
                qC3dTrailEffectorConstantSpeed, qI3dTrailEffector, 0x11B7B254u)
Q_RS_CLASS_PAIR(qC3dTrailEffectorSpeedNormSetting, qI3dTrailEffectorSetting, 0x11BE94BBu,
                qC3dTrailEffectorSpeedNorm, qI3dTrailEffector, 0x11BE94C2u)
Q_RS_CLASS_PAIR(qC3dTrailEffectorForceFieldSettings, qI3dTrailEffectorSetting, 0x114F68D3u,
                qC3dTrailEffectorForceField, qI3dTrailEffector, 0x114F68CEu)
Q_RS_CLASS_PAIR(qC3dTrailEffectorColorRampSettings, qI3dTrailEffectorSetting, 0x114F68DAu,
                qC3dTrailEffectorColorRamp, qI3dTrailEffector, 0x114F68D7u)
Q_RS_CLASS_PAIR(qC3dTrailEffectorSizeRampSettings, qI3dTrailEffectorSetting, 0x114F68E2u,
                qC3dTrailEffectorSizeRamp, qI3dTrailEffector, 0x114F68DEu)
Q_RS_CLASS_PAIR(qC3dTrailEffectorFadeWithAgeSettings, qI3dTrailEffectorSetting, 0x1180A7BCu,
                qC3dTrailEffectorFadeWithAge, qI3dTrailEffector, 0x1180A7ABu)
Q_RS_CLASS_PAIR(qC3dTrailEffectorAlphaRampSettings, qI3dTrailEffectorSetting, 0x114F68EAu,
                qC3dTrailEffectorAlphaRamp, qI3dTrailEffector, 0x114F68E7u)
Q_RS_CLASS_PAIR(qC3dTrailEffectorColorConstantSettings, qI3dTrailEffectorSetting, 0x114F6901u,
                qC3dTrailEffectorColorConstant, qI3dTrailEffector, 0x114F68FBu)
Q_RS_CLASS_PAIR(qC3dTrailEffectorNoiseSettings, qI3dTrailEffectorSetting, 0x114F6909u,
                qC3dTrailEffectorNoise, qI3dTrailEffector, 0x114F6905u)
Q_RS_CLASS_PAIR(qC3dTrailEffectorUvRampSettings, qI3dTrailEffectorSetting, 0x114F6912u,
                qC3dTrailEffectorUvRamp, qI3dTrailEffector, 0x114F690Eu)
Q_RS_CLASS_PAIR(qC3dTrailEffectorSplineDrawSettings, qI3dTrailEffectorSetting, 0x12F94EABu,
                qC3dTrailEffectorSplineDraw, qI3dTrailEffector, 0x12F94EAAu)
Q_RS_CLASS_PAIR(qC3dTrailEffectorFadeTrailEndSettings, qI3dTrailEffectorSetting, 0x13697732u,
                qC3dTrailEffectorFadeTrailEnd, qI3dTrailEffector, 0x1369772Fu)
