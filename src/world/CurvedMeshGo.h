// Meshes lined up along a curve: fences, rails, rows of planks. Geometries drawn from a
// distribution are placed end to end from the curve's start, either as separate objects on the
// curve's chords or copied into one mesh bent along the curve. Every build starts the random
// sequence from the stored seed, so the same settings give the same result.
#pragma once

#include "game_objects/PosRotGo.h"
#include "meta/GoPtr.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/MeshBuffer.h"
#include "world/Curve3dGo.h"
#include "world/DistribSettingsGo.h"

class qCGraphic3dObject;
class qCMatrix3dGraphNode;

class qCCurvedMeshGo : public qCPosRotGo
{
    Q_META_CLASS(qCCurvedMeshGo, 0x11761770u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    // Draws of values without extent in a row after which a build ends: when every value is
    // empty, drawing again would never end.
    static constexpr u32 kMaxSkippedDraws = 1000;

    struct SEntry
    {
        qCMatrix3dGraphNode* m_pNode = nullptr;
        qCGraphic3dObject* m_pObject = nullptr;
        qCMeshBufferPtr m_pMeshBuffer;
        qCGeometryPtr m_pGeometry;
    };

    qCCurvedMeshGo() = default;
    ~qCCurvedMeshGo() override;

    // The placed part, both pointers, spacing, seed, material (1.1), separate objects (1.2).
    bool Serialize(qISerializer& s) override;
    // Resolves the pointers and the material; the build waits for the scene change.
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void SetActive(bool active) override;
    void GetDebugBox(qCOBox3& out) const override;

    void Rebuild();
    void ClearEntries();
    const qCTVector<SEntry*>& GetEntries() const { return m_oEntries; }

    qCTGoPtr<qCCurve3dGo> m_pCurve{this, 3};
    qCTGoPtr<qCDistribSettingsGo> m_pDistribSettings{this, 3};
    f32 m_fSpacing = 0.0f;
    u32 m_uSeed = 1;
    u32 m_uVertexCount = 0;
    u32 m_uTriangleCount = 0;
    bool m_bSeparateObjects = true;
    qCMaterialRef m_oMaterial;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    SEntry* CreateEntry();
    void DestroyEntry(SEntry* entry);
    bool BuildEntryMesh(SEntry& entry, const qCMaterialPtr& material);

    qCTVector<SEntry*> m_oEntries;
};
