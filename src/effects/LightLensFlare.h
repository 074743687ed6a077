// What light lens flares share: one lens render layer in the main pipeline while at least one
// flare is in a scene (made at the first entry, taken out at the last exit).
#pragma once

#include "maths/Quaternion.h"
#include "maths/Vector.h"
#include "platform/Types.h"

class qCLensRenderLayer;

// The main view's render pipeline as the flares use it.
class qILensLayerPipeline
{
public:
    virtual ~qILensLayerPipeline() = default;
    // A new layer, appended to the pipeline's layers and attached to it, drawing for the game camera.
    virtual qCLensRenderLayer* CreateLensLayer() = 0;
    // Detaches the layer and removes its first entry from the pipeline's layers.
    virtual void RemoveLensLayer(qCLensRenderLayer* layer) = 0;
};

// A flare entering a scene takes the shared layer (made when it is the first); leaving gives it
// back (removed from the pipeline when it was the last).
qCLensRenderLayer* EnterLensFlareScene(qILensLayerPipeline& pipeline);
void ExitLensFlareScene(qILensLayerPipeline& pipeline);
qCLensRenderLayer* GetSharedLensLayer();
// The main view's pipeline, installed by the renderer (not owned); null when none is installed,
// in which case flares are still counted but get no layer.
void SetMainLensLayerPipeline(qILensLayerPipeline* pipeline);
qILensLayerPipeline* GetMainLensLayerPipeline();
i32 GetLensFlaresInScene();

// The +Z axis turned by rotation.
qCVec3 GetLensFlareFacing(const qCQuaternion& rotation);
