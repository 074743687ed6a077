// A view's frame drawn only to build the driver's programs before any of its frames is shown: a
// software rasteriser builds each program at its first draw, so the first frame shown would
// otherwise take the time of all of them. The frame is drawn a slice at a time, each slice a
// preparation and then the ordered layers from where the last one stopped.
#pragma once

#include "platform/Types.h"

class qCRenderPipeline;

struct qSPipelineWarmUp
{
    // A slice ends after the layer at whose end budgetNs have passed since the slice began (the
    // extra layers run in the first slice, the deferred calls wait for the next execution). True
    // once every ordered layer has run; a later step of the same pipeline does nothing, one of
    // another pipeline starts over.
    bool Step(qCRenderPipeline& pipeline, u64 budgetNs);
    bool IsDone(const qCRenderPipeline& pipeline) const { return m_pPipeline == &pipeline && m_bDone; }

    const qCRenderPipeline* m_pPipeline = nullptr;
    u32 m_uNext = 0;
    bool m_bDone = false;
};
