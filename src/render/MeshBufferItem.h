// What one mesh-buffer or particle draw of the render module needs beyond the bound program: the
// geometry, the placements of an instanced draw and the bone matrices of a skinned one.
#pragma once

#include "kernel/color/Color.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"

class qCMeshBuffer;
class qIParticleTankApiBuffer;

struct qSRenderItem
{
    // One of the two; the mesh buffer wins.
    qCMeshBuffer* m_pMeshBuffer = nullptr;
    qIParticleTankApiBuffer* m_pParticleBuffer = nullptr;
    // 0: one plain draw. Otherwise one placement per instance (at most 2048 are drawn); each
    // array is optional (identity, white, zero).
    u32 m_uInstanceCount = 0;
    const qCMatrix4* m_pInstanceMatrices = nullptr;
    const qCVec4* m_pInstanceColors = nullptr;
    const qCVec4* m_pInstanceAnimUvs = nullptr;
    // The pose's bone matrices, as the skinning description computed them; none: not skinned.
    const qCMatrix4* m_pBoneMatrices = nullptr;
    u32 m_uBoneCount = 0;
    // The material pass reads vertex colours.
    bool m_bVertexColors = false;
    // The colour of the fixed-function fallback; null: the vertex colours.
    const qCColor* m_pColor = nullptr;

    bool IsSkinned() const { return m_pBoneMatrices && m_uBoneCount > 0; }
};
