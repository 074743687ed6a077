// Script method ids, layers and collision groups that several sample levels use.
#pragma once

#include "platform/Types.h"

// Script methods: the detector's "Sc_EnableDetection", the entity spawner's "Sc_Spawn".
constexpr u32 kEnableDetectionMethod = 0x0646B0A1u;
constexpr u32 kSpawnMethod = 0x0D3A4790u;
// The game UI layer the entities' screens show on.
constexpr u32 kGameUiLayer = 0x14D1AF4Du;
// The navigation bodies' world and flags of the combat and pad-walker samples.
constexpr u32 kBodyWorld = 0x13A7A5C6u;
constexpr u32 kBodyFlags = 5;
// The player sample's collision groups: the player walks only on the ground group, its body is
// the body group, and the marks detect the body.
constexpr u64 kGroundGroup = u64(1) << 12;
constexpr u64 kBodyGroup = u64(1) << 13;
constexpr u64 kMarkGroup = u64(1) << 15;
