// What one draw of the render module draws, and the state that a material pass hands from binding
// the program to drawing.
#pragma once

#include "platform/Types.h"

class qCMaterial;
class qCMatrix4;
class qCMaterialOverride;
class qCMeshBuffer;
class qCShaderVariant;
class qCVec4;
class qI3dObject;
class qIParticleTankApiBuffer;
class qIResourceApiObject;

// An item with only a mesh buffer and a material draws that buffer with that material and no
// object transform.
struct qSDrawItem
{
    qCMeshBuffer* m_pMeshBuffer = nullptr;
    // Drawn when there is no mesh buffer: filled and uploaded already.
    qIParticleTankApiBuffer* m_pParticleBuffer = nullptr;
    qI3dObject* m_pObject = nullptr;
    qCMaterial* m_pMaterial = nullptr;
    qCMaterialOverride* m_pOverride = nullptr;
    // The transient GPU object the draw may produce.
    qIResourceApiObject* m_pGpuObject = nullptr;
    // A skinned draw's bone matrices ("boneMatrix"); none: not skinned.
    const qCMatrix4* m_pBoneMatrices = nullptr;
    u32 m_uBoneCount = 0;
    // An instanced draw: one placement per copy (before the draw's own), each array optional
    // (identity, white, zero texture offset); 0 copies is one plain draw.
    u32 m_uInstanceCount = 0;
    const qCMatrix4* m_pInstanceMatrices = nullptr;
    const qCVec4* m_pInstanceColors = nullptr;
    const qCVec4* m_pInstanceAnimUvs = nullptr;
};

struct qSDrawContext
{
    bool m_bProgramBound = false;
    // The variant that ApplyMaterialPass and Draw use.
    qCShaderVariant* m_pVariant = nullptr;
    u64 m_uVariantKey = 0;
    // The two factors of the lights' scaled values, chosen by the render module's caller.
    f32 m_afLightScales[2] = {1.0f, 1.0f};
};
