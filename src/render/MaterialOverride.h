// Material overrides: what one drawn object changes about a shared material without touching it,
// a replacing material and extra parameter values for the pixel, vertex and geometry stages.
// Overrides are not copied: content moves with Assign. The draw rules below say which material a
// mesh part is drawn with and when it may be batched for instancing.
#pragma once

#include "maths/Box.h"
#include "render/Material.h"

class qI3dGraphNode;
class qCMeshBuffer;
struct qSRenderDrawRecord;

class qCMaterialOverride
{
    Q_META_CLASS(qCMaterialOverride, 0x02648B2Fu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCMaterialOverride() = default;
    qCMaterialOverride(const qCMaterialOverride&) = delete;
    qCMaterialOverride& operator=(const qCMaterialOverride&) = delete;
    // The material first, then the geometry, vertex and pixel sets.
    virtual ~qCMaterialOverride();

    // Copies of the three sets and the material (counted), then the draw tag and the key.
    void Assign(const qCMaterialOverride& other);
    // Draw tag 0, the sets emptied, the material released.
    void Clear();
    // None of the three sets holds a parameter.
    bool IsEmpty() const { return m_oPxParams.IsEmpty() && m_oVxParams.IsEmpty() && m_oGsParams.IsEmpty(); }

    u32 m_uOverrideKey = 0;
    // Copied into every draw item made for the part.
    u64 m_uDrawTag = 0;
    qCShaderParamSet m_oPxParams;
    qCShaderParamSet m_oVxParams;
    qCShaderParamSet m_oGsParams;
    // Null keeps the part's own material.
    qCMaterialPtr m_pMaterial;
};
template <>
struct qSIsRelocatable<qCMaterialOverride> : std::true_type
{
};

// Sizes overrides to n. Growing default-constructs each new element and assigns it the source
// element of its index (sources null: defaults only); shrinking destroys the surplus and keeps
// the storage.
void ResizeMaterialOverrides(qCTVector<qCMaterialOverride>& overrides, const qCMaterialOverride* sources, u32 n);

// The material a mesh part is drawn with: the override's when it has one, else the part's, else
// the render module's default.
qCMaterial* ChooseDrawMaterial(const qCMaterialOverride* override, qCMaterial* partMaterial,
                               qCMaterial* defaultMaterial);
// A part is batched for instancing only with instancing on globally, a material that allows it,
// no per-instance data and an override without parameters.
bool CanBatchForInstancing(bool globalInstancing, const qCMaterial& material, bool perInstanceData,
                           const qCMaterialOverride* override);

// The three draw-item flags a material's pass modes give under the pass flags 0x40, 0x10, 0x20.
struct qSMaterialDrawFlags
{
    bool m_bA = false;
    bool m_bB = false;
    bool m_bC = false;
};
qSMaterialDrawFlags GetMaterialDrawFlags(const qCMaterial& material, u32 passFlags);
// Sets the record's self-illumination and the two draw-item flags from those rules.
void SetMaterialDrawFlags(qSRenderDrawRecord& record, const qCMaterial& material, u32 passFlags);
// The draw of a mesh buffer rebuilt every frame (trails, beams): the node's matrix and flags, the
// object's world box, no distance limit.
qSRenderDrawRecord MakeDynamicMeshRecord(qCMeshBuffer* buffer, qCMaterial& material, const qI3dGraphNode& node,
                                         const qCBox3& worldBox);
