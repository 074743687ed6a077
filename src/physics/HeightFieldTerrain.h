// A height-field terrain made in a physics world from plain samples, for callers outside the
// physics folder (which alone sees the physics library).
#pragma once

#include "game_framework/physics/PhysicWorld.h"

struct qSHeightFieldSamples
{
    const f32* m_pfHeights = nullptr; // or
    const i16* m_psHeights = nullptr;
    i32 m_iWidth = 0;  // along X
    i32 m_iLength = 0; // along Z
    f32 m_fMinHeight = 0.0f;
    f32 m_fMaxHeight = 0.0f;
    f32 m_fHeightScale = 1.0f;
};

// The terrain with samples spacing X and Z apart, or null with why set to the refusal.
qIPhysicTerrain* CreateHeightFieldTerrain(qIPhysicWorld& world, const qCPhysicFilter& filter,
                                          const qSHeightFieldSamples& samples, const qSPhysicPlacement& placement,
                                          f32 spacingX, f32 spacingZ, const char*& why);
