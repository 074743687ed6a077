/*
 * Holds per-draw replacements for a material and its shader parameters, and the rules that turn a
 * material, an optional override and a node into a draw record. ChooseDrawMaterial picks the
 * material, CanBatchForInstancing decides whether the draw may share a batch, and the flag helpers
 * combine pass bits with the material's pass modes. MakeDynamicMeshRecord uses the same flag
 * helpers for a mesh buffer.
 */
#include "render/MaterialOverride.h"

#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/RenderCollector.h"
#include "render/scenegraph/SceneGraph.h"

#include <cfloat>

namespace
{
// Only the three parameter sets are registered here; the material, draw tag and override key are
// not.
void FillMaterialOverride(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Material Override"_qs);
    metaClass->SetVersion(qCMaterialOverride::kVersionMajor, qCMaterialOverride::kVersionMinor);
    RegisterMetaAttribute<qCMaterialOverride, &qCMaterialOverride::m_oVxParams>(meta, 0x02648B58u, "m_oVxParams"_qs,
                                                                               "Vertex"_qs);
    RegisterMetaAttribute<qCMaterialOverride, &qCMaterialOverride::m_oGsParams>(meta, 0x12BA13CBu, "m_oGsParams"_qs,
                                                                               "Geometry"_qs);
    RegisterMetaAttribute<qCMaterialOverride, &qCMaterialOverride::m_oPxParams>(meta, 0x02648B5Au, "m_oPxParams"_qs,
                                                                               "Pixel"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCMaterialOverride, qCNullClass, MetaClassOption_NoCopy, &FillMaterialOverride)

qCMaterialOverride::~qCMaterialOverride()
{
    m_pMaterial.Release();
    m_oGsParams.Clear();
    m_oVxParams.Clear();
    m_oPxParams.Clear();
}

void qCMaterialOverride::Assign(const qCMaterialOverride& other)
{
    // Self-assignment stops here, so no parameter set is ever copied onto itself.
    if (&other == this)
        return;
    m_oPxParams.CopyFrom(other.m_oPxParams);
    m_oVxParams.CopyFrom(other.m_oVxParams);
    m_oGsParams.CopyFrom(other.m_oGsParams);
    m_pMaterial = other.m_pMaterial;
    m_uDrawTag = other.m_uDrawTag;
    m_uOverrideKey = other.m_uOverrideKey;
}

void qCMaterialOverride::Clear()
{
    m_uDrawTag = 0;
    m_oVxParams.Clear();
    m_oGsParams.Clear();
    m_oPxParams.Clear();
    m_pMaterial.Release();
}

// Elements that already exist keep their content. Sources are read at the same index as the new
// element, so a non-null array must hold at least n entries: growing from 2 to 5 reads sources[2]
// to sources[4]. Null leaves the new elements at their defaults.
void ResizeMaterialOverrides(qCTVector<qCMaterialOverride>& overrides, const qCMaterialOverride* sources, u32 n)
{
    const u32 count = overrides.GetCount();
    if (n <= count)
    {
        overrides.Shrink(n);
        return;
    }
    overrides.Reserve(n);
    for (u32 i = count; i < n; ++i)
    {
        // No copy constructor: a default element takes the source's content.
        qCMaterialOverride* added = overrides.AppendDefault();
        if (sources)
            added->Assign(sources[i]);
    }
}

// The override's material wins, then the part's, then the default. The result is null when none of
// them is set.
qCMaterial* ChooseDrawMaterial(const qCMaterialOverride* override, qCMaterial* partMaterial, qCMaterial* defaultMaterial)
{
    if (override && override->m_pMaterial)
        return override->m_pMaterial.Get();
    return partMaterial ? partMaterial : defaultMaterial;
}

bool CanBatchForInstancing(bool globalInstancing, const qCMaterial& material, bool perInstanceData,
                           const qCMaterialOverride* override)
{
    // One differing input is enough to keep a draw out of a batch: per-instance data or an
    // override with content. An override that is present but empty does not prevent batching.
    return globalInstancing && material.m_bInstancing && !perInstanceData && (!override || override->IsEmpty());
}

qSMaterialDrawFlags GetMaterialDrawFlags(const qCMaterial& material, u32 passFlags)
{
    qSMaterialDrawFlags flags;
    // The first flag needs either its bit or a non-zero mode, while the other two need both bit
    // and mode. B accepts mode 1 alone; C takes any non-zero mode. With passFlags 0x50, mode B 1
    // and mode C 2, A and B are set and C is not, because 0x20 is missing.
    flags.m_bA = (passFlags & 0x40) != 0 || material.m_uPassModeA != 0;
    flags.m_bB = (passFlags & 0x10) != 0 && material.m_uPassModeB == 1;
    flags.m_bC = (passFlags & 0x20) != 0 && material.m_uPassModeC != 0;
    return flags;
}

void SetMaterialDrawFlags(qSRenderDrawRecord& record, const qCMaterial& material, u32 passFlags)
{
    const qSMaterialDrawFlags flags = GetMaterialDrawFlags(material, passFlags);
    record.m_bSelfIllumination = flags.m_bA;
    // The names shift by one letter here: m_bB goes to m_bFlagA and m_bC to m_bFlagB.
    record.m_bFlagA = flags.m_bB;
    record.m_bFlagB = flags.m_bC;
}

qSRenderDrawRecord MakeDynamicMeshRecord(qCMeshBuffer* buffer, qCMaterial& material, const qI3dGraphNode& node,
                                         const qCBox3& worldBox)
{
    qSRenderDrawRecord record;
    record.m_pRenderData = buffer;
    record.m_pMaterial = &material;
    // The record stores addresses, not copies, of the node's matrix and the box. Both must outlive
    // the record, so a temporary must not be passed as worldBox.
    record.m_pWorldMatrix = &node.GetWorldMatrix();
    record.m_pWorldBox = &worldBox;
    // No finite distance exceeds this limit.
    record.m_fMaxDrawDistance = FLT_MAX;
    SetMaterialDrawFlags(record, material, node.GetFlags());
    return record;
}
