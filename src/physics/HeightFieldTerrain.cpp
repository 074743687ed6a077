/*
 * Turns plain height samples into a terrain of the given physics world, checking the description
 * and the spacing before anything is created.
 */
#include "physics/HeightFieldTerrain.h"

#include "physics/PhysicTerrain.h"

#include <cmath>

qIPhysicTerrain* CreateHeightFieldTerrain(qIPhysicWorld& world, const qCPhysicFilter& filter,
                                          const qSHeightFieldSamples& samples, const qSPhysicPlacement& placement,
                                          f32 spacingX, f32 spacingZ, const char*& why)
{
    qSPhysicTerrainDesc desc;
    desc.m_pfHeights = samples.m_pfHeights;
    desc.m_psHeights = samples.m_psHeights;
    desc.m_iWidth = samples.m_iWidth;
    desc.m_iLength = samples.m_iLength;
    desc.m_fMinHeight = samples.m_fMinHeight;
    desc.m_fMaxHeight = samples.m_fMaxHeight;
    desc.m_fHeightScale = samples.m_fHeightScale;
    desc.m_bFlipQuadEdges = false;
    why = desc.Check();
    // Zero, negative, NaN and infinite spacings are all refused; a failed description check keeps
    // its own reason.
    if (!why && !(spacingX > 0.0f && spacingZ > 0.0f && std::isfinite(spacingX) && std::isfinite(spacingZ)))
        why = "its sample spacing is not positive";
    if (why)
        return nullptr;
    qIPhysicTerrain* terrain = world.CreateTerrain(filter, desc, placement);
    if (!terrain)
    {
        why = "the physics world made no terrain";
        return nullptr;
    }
    // Spacing is applied after creation and only to the Bullet terrain class; another
    // implementation is returned without it.
    if (auto* bullet = dynamic_cast<qCBulletPhysicTerrain*>(terrain))
        bullet->SetHorizontalScale(spacingX, spacingZ);
    return terrain;
}
