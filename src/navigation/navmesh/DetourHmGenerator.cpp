#include "navigation/navmesh/DetourHmGenerator.h"

#include "navigation/navmesh/DetourSceneContext.h"

void qCDetourHmGenerator::Attach(qIGameScene* scene)
{
    if (qCDetourSceneContext* context = FindDetourSceneContext(scene))
        if (GetList() != &context->m_lHmGenerators)
        {
            qCTNodeList<qCDetourHmGenerator>::Unlink(this);
            context->m_lHmGenerators.Prepend(this);
        }
}

void qCDetourHmGenerator::Detach(qIGameScene* scene)
{
    if (qCDetourSceneContext* context = FindDetourSceneContext(scene))
        if (context->m_lHmGenerators.Contains(this))
            qCTNodeList<qCDetourHmGenerator>::Unlink(this);
}

void qCDetourHmGenerator::SetResolution(const qCUInt2& resolution)
{
    const qCUInt2 minimum(1, 1);
    m_u2Resolution = minimum < resolution ? resolution : minimum;
}

void qCDetourHmGenerator::Gather(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input) const
{
    DetourGather::AddHeightSamples(request, input, m_oSamples, m_u2Resolution.m_uX, m_u2Resolution.m_uY,
                                   m_oFlags.m_u8Flags);
}

namespace DetourGather
{
void AddHeightMaps(qCDetourSceneContext& context, const qSDetourTileBuildRequest& request,
                   qCDetourTileBuildInput& input)
{
    for (const qCDetourHmGenerator* generator : context.m_lHmGenerators)
        if (generator->m_bEnabled)
            generator->Gather(request, input);
}
} // namespace DetourGather
