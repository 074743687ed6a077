// Start-up settings read by the world-building module.
#pragma once

#include "kernel/text/String.h"

// The scheduled effects' default loop flag from "DefaultLoop" of [ScheduledVfxSettings] in the
// settings file at path: true for a value other than 0. A missing file or key, or a value that is
// not a number, leaves the default as it is. False when nothing was read.
bool ReadScheduledVfxDefaultLoop(const qCTStringRef<qChar>& path);
