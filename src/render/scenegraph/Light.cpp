#include "render/scenegraph/Light.h"

qCBox3& qC3dDirectionalLight::GetWorldBox(qCBox3& out) const
{
    const f32 far = m_bUseRangeAsFar ? m_fRange : m_fFar;
    const qCVec3 min(-0.5f * m_fWidth, -0.5f * m_fHeight, m_fNear);
    const qCVec3 max(0.5f * m_fWidth, 0.5f * m_fHeight, far);
    const qI3dGraphNode* parent = GetParent();
    out.SetTransformed(parent ? parent->GetWorldMatrix() : qCMatrix4(), min, max);
    return out;
}
