// A render queue for the trail tests that counts what is submitted and batches nothing.
#pragma once

#include "render/RenderCollector.h"

class CCountingCollector : public qIRenderCollector
{
public:
    qIRenderBatchContext* GetBatchContext(const qI3dGraphNode*, const void*) override { return nullptr; }
    bool Submit(const qSRenderDrawRecord&, bool, const qCMaterialOverride*) override
    {
        ++m_iSubmitted;
        return true;
    }
    int m_iSubmitted = 0;
};
