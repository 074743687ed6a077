// The GL vertex and index buffers of a particle tank: grown (made again, empty) when the tank's
// vectors outgrow them, refilled in place otherwise, and drawn as indexed triangles with whatever
// particle-vertex inputs the bound program reads.
#pragma once

#include "render/GpuObject.h"

class qCGlParticleTankApiBuffer : public qIParticleTankApiBuffer
{
public:
    // Both names (when any), unless the context is gone; names and sizes cleared.
    void ReleaseApiObject() override;
    void Upload() override;
    // The tank's triangles with program (a linked GL program).
    void Draw(u32 program);
};
