// One of six colours for a value measured against two thresholds. With first below second (a
// rising scale such as frames per second) low values are bad; with first at or above second (a
// falling scale such as counts, called with the limit first and the warning level second) high
// values are. Magenta, red, orange, yellow, green, cyan from worst to best.
#pragma once

#include "kernel/color/Color.h"
#include "platform/Types.h"

qCColor GetThresholdColor(f32 value, f32 first, f32 second);
qCColor GetThresholdColor(u32 value, u32 first, u32 second);
