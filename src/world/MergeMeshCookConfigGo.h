// The merged-mesh cook: gathers a level's static meshes (and those of its loaded sub-levels),
// groups their parts by material, clusters each group within a radius and a vertex budget
// (k-means refined) and writes one geometry file per cluster that replaces its members.
#pragma once

#include "game_framework/LevelMerge.h"
#include "game_objects/GameObject.h"
#include "maths/Matrix.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "world/MergeMeshCluster.h"

#include <vector>

class qCGameLevel;
class qCMultiGameObject;
class qCStaticMeshGO;
struct qSTriangleMesh;

class qCMergeMeshCookConfigGo : public qIImmaterialGo
{
    Q_META_CLASS(qCMergeMeshCookConfigGo, 0x0E53183Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    struct SGroup
    {
        qCMaterialPtr m_pMaterial;
        std::vector<qSMergeMeshEntry> m_vMembers; // kept in place while clusters point at them
        std::vector<qSMergeMeshCluster> m_vClusters;
    };
    struct SExportItem
    {
        qSTriangleMesh* m_pMesh = nullptr; // not owned
        qCMatrix4 m_m4Transform = qCMatrix4::Identity;
    };

    qCMergeMeshCookConfigGo() = default;
    ~qCMergeMeshCookConfigGo() override;

    // The game object, then the directory, cluster budget and radius (1.1), the k-means limits
    // (1.2) and the object vertex limit (1.3).
    bool Serialize(qISerializer& s) override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // Clustering.
    void GenerateClusters();
    // Seeds the group's clusters, then refines them (k-means passes).
    void ClusterGroup(SGroup& group) const;
    void CollectObjects(qCGameLevel& level);

    // Export.
    qCTString<> GetExportFolder() const;
    void MoveSubLevelObjects();
    // False when nothing could be written: no replacement is made and no source goes (the objects
    // moved out of the sub-levels before stay moved).
    bool Merge(const qCTString<>& folder);
    bool DirectMerge();
    void UnloadSubLevels();
    void ConfigureFromContext(qSLevelCookContext* context);
    // Builds one geometry from the items and saves it at path; false when the file is not written.
    bool WriteMergedGeometry(const std::vector<SExportItem>& items, const qCMaterialPtr& material, const qCTString<>& path);

    // Reflected buttons and read-only values.
    void UI_GenerateCluster() { GenerateClusters(); }
    void UI_MergeFromGeneratedCluster();
    void UI_DirectMerge() { DirectMerge(); }
    void Ui_PrevMat();
    void Ui_NextMat();
    qCTString<qChar> Ui_GetMatName() const;
    u32 UI_GetNumValidCluster() const;

    const std::vector<SGroup>& GetGroups() const { return m_vGroups; }
    const qCTVector<qCMultiGameObject*>& GetSubLevelHolders() const { return m_vpSubLevels; }

    qCTString<qChar> m_sDirectoryName;
    u32 m_uMaxGameObjectVertex = 0;
    u32 m_uMaxVertexCluster = 0;
    f32 m_fRadiusMaxCluster = 50.0f;
    f32 m_fMinKMeanMovement = 2.0f;
    u32 m_iMaxKMeanIteration = 50;
    u32 m_uDrawClusterMat = 0;
    bool m_bDrawRange = false;
    bool m_bDrawClusterNum = false;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void AddMember(qCStaticMeshGO& object, const qCMeshPtr& part, u32 slot);
    u32 AddCluster(SGroup& group, u32 member) const;

    qCTVector<qCMultiGameObject*> m_vpSubLevels;
    // Holders MoveSubLevelObjects took out of the level: the merge deletes them at its end.
    qCTVector<qCMultiGameObject*> m_vpRemovedHolders;
    std::vector<SGroup> m_vGroups;
    qSLevelCookContext* m_pContext = nullptr;
};

// Runs the merge on a level being cooked: its configuration object (a default one when it holds
// none) is configured from the context and merges; the configuration then leaves the level and is
// deleted.
void CookMergeLevel(qCGameLevel& level, qSLevelCookContext& context);
