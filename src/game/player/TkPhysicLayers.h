// The game's collision vocabulary: names, debug colours and use of the 64 physics layers, and the
// named physic flags (filter presets) level data picks for collision meshes, characters, detectors
// and cameras. Filled once by a start hook; the physics module, cameras and editor read them from
// the engine's physic flag registry.
#pragma once

#include "kernel/color/Color.h"
#include "platform/Types.h"

struct qSTkPhysicFlagDef
{
    const char* m_pName;
    const char* m_pIcon;
    u32 m_uId;
    u64 m_uLayers;
    u64 m_uCollidesWith;
};

struct qSTkPhysicLayers
{
    static constexpr u32 kLayerCount = 64;
    static constexpr u32 kUsedLayerCount = 27;
    static constexpr u32 kFlagCount = 55;
    static constexpr u32 kGroundFlagCount = 16;

    // "Ground" ... "Projectile Detector", then "Unused 27" to "Unused 63".
    static const char* GetLayerName(u32 layer);
    // The layer's debug colour; black for layers without one and out of range.
    static const qCColor& GetLayerColour(u32 layer);
    static const qSTkPhysicFlagDef* GetFlags();
    // "No slide" ... "Pastille Target", then "Unused 5" to "Unused 15"; "" out of range.
    static const char* GetGroundFlagName(u32 bit);

    // Fills the registry's 64 layers (name, colour, in use for 0 to 26), names the first 16 physics
    // user flags after the ground flags, then the flags.
    static void DefineGamePhysicLayersAndFlags();
    // Appends the flag definitions in order as filter presets of the registry.
    static void DefineGamePhysicFlags();
};
