// Cinematic camera shots follow curve objects through their sampled line.
#include "cinematics/CamAnimPointsCineBloc.h"
#include "world/Curve3dGo.h"

namespace
{
const qCLine3d* SampledLineOf(qCGameObject* object)
{
    auto* curve = dynamic_cast<qCCurve3dGo*>(object);
    return curve ? &curve->m_oCurve : nullptr;
}

const bool s_bRegistered = (SetCineCurveLineSource(&SampledLineOf), true);
} // namespace
