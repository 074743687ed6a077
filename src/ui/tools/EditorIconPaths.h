// The editor's icons for stores, build targets, platforms and report severities: resource paths
// of pictures under "Editor\Icon\".
#pragma once

#include "platform/Types.h"

// Stores 0, 1 and 2 have their own pictures; every other value shares the last one.
const char* GetStoreIconPath(u32 store);
// Targets 0 to 3, 4 and 5, 6 and 7 share a picture each; every other value takes the last one.
const char* GetTargetIconPath(u32 target);
// One picture per platform, 0 to 11; an index past them has no icon (the empty text).
const char* GetPlatformIconPath(u32 platform);
// 0 to 2 information, 3 warning, above 3 error.
const char* GetSeverityIconPath(u32 severity);
