// A mesh buffer drawn through the immediate renderer, and the link through which the renderer hands
// it to the render pipeline that draws it with the scene.
#pragma once

#include "kernel/containers/Relocatable.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "render/Material.h"
#include "render/MeshBuffer.h"

// The references keep the buffer and the material alive until the instance is drawn.
struct qSImMeshInstance
{
    qCMeshBufferPtr m_pMeshBuffer;
    // The parameters' material when it has a shader, else the render module's wireframe material;
    // null when neither exists (the instance is then skipped).
    qCMaterialPtr m_pMaterial;
    qCMatrix4 m_m4World;
    // No colour: the mesh is drawn in its material's colours, whatever the draw parameters say.
    qCBox3 m_b3WorldBox;
};

template <>
struct qSIsRelocatable<qSImMeshInstance> : std::true_type
{
};

// Where an immediate renderer's mesh instances go when it draws for a render pipeline.
class qIImPipelineLink
{
public:
    virtual ~qIImPipelineLink() = default;
    // Keeps a copy of instance for the pipeline's next frame.
    virtual void AddMeshInstanceNode(const qSImMeshInstance& instance) = 0;
};

// Hands instance to the pipeline behind link; false (nothing kept) without a link.
bool RegisterMeshInstanceNode(const qSImMeshInstance& instance, qIImPipelineLink* link);
