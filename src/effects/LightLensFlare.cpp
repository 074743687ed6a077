/*
 * Counts the flares in play and ties one lens layer to that count, so the entry from zero makes
 * the layer and the exit back to zero removes it.
 */
#include "effects/LightLensFlare.h"

namespace
{
i32 giFlaresInScene = 0;
qCLensRenderLayer* gpSharedLayer = nullptr;
qILensLayerPipeline* gpMainPipeline = nullptr;
} // namespace

void SetMainLensLayerPipeline(qILensLayerPipeline* pipeline)
{
    gpMainPipeline = pipeline;
}

qILensLayerPipeline* GetMainLensLayerPipeline()
{
    return gpMainPipeline;
}

qCLensRenderLayer* EnterLensFlareScene(qILensLayerPipeline& pipeline)
{
    if (giFlaresInScene++ == 0)
        gpSharedLayer = pipeline.CreateLensLayer();
    return gpSharedLayer;
}

void ExitLensFlareScene(qILensLayerPipeline& pipeline)
{
    // An exit without an entry changes nothing.
    if (giFlaresInScene <= 0)
        return;
    // The test sees the count before the decrement: 2 becomes 1 and the layer stays, 1 becomes 0
    // and it goes.
    if (giFlaresInScene-- == 1)
    {
        if (gpSharedLayer)
            pipeline.RemoveLensLayer(gpSharedLayer);
        gpSharedLayer = nullptr;
    }
}

qCLensRenderLayer* GetSharedLensLayer()
{
    return gpSharedLayer;
}

i32 GetLensFlaresInScene()
{
    return giFlaresInScene;
}

qCVec3 GetLensFlareFacing(const qCQuaternion& q)
{
    // Expects a unit quaternion; the identity (0, 0, 0, 1) gives (0, 0, 1).
    return qCVec3(2.0f * (q.m_fX * q.m_fZ + q.m_fY * q.m_fW), 2.0f * (q.m_fY * q.m_fZ - q.m_fX * q.m_fW),
                  1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY));
}
