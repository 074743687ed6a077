// A block-out mesh built from an editable polyline: in outline mode a slab (top cap, walls hanging
// down by a height, optional bottom cap and border strip), in sweep mode a profile swept along the
// path. The mesh is written in world space into dynamic resources and, when asked, a static
// triangle-mesh collision object is made from it.
#pragma once

#include "game_framework/physics/PhysicFlags.h"
#include "game_objects/PosRotGo.h"
#include "maths/Line.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/MeshBuffer.h"

class qCBasic3dGraphNode;
class qCGraphic3dObject;
class qIStaticTriangleMesh;
struct qSTriangleMesh;

class qCQuickMeshGo : public qCPosRotGo
{
    Q_META_CLASS(qCQuickMeshGo, 0x1176175Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 11;
    // Lines stored with more points, or smoothing finer than this, are refused: the mesh would take
    // memory out of all proportion.
    static constexpr u32 kMaxPoints = 65536;
    static constexpr i32 kMaxSubdivision = 1024;

    // A closed 10 x 10 square at height 1, slab height 1.
    qCQuickMeshGo();
    ~qCQuickMeshGo() override;

    // Newer fields gated on the stored minor version; the newest layout is written.
    bool Serialize(qISerializer& s) override;
    // Resolves the material, makes the graphic resources and builds.
    void OnEnterScene() override;
    void OnExitScene() override;
    void SetActive(bool active) override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    void GetDebugBox(qCOBox3& out) const override;
    // The path moves (turns about the position) with the object; the mesh is rebuilt.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;

    // Mesh and collision again from the current settings.
    void Rebuild();
    void CreateGraphic();
    void DestroyGraphic();
    // Every path point p becomes pivot + (p - pivot) scaled per axis; then Rebuild.
    void ScalePath(const qCVec3& factors, const qCVec3& pivot);

    // The mesh of the last build (null before the graphic exists).
    const qSTriangleMesh* GetMesh() const;
    qIStaticTriangleMesh* GetCollision() const { return m_pCollision; }
    qCBasic3dGraphNode* GetNode() const { return m_pNode; }
    const qCLine3d& GetSmoothedPath() const { return m_oSmoothedPath; }

    qCLine3d m_oPath;
    qCLine3d m_oProfile;
    f32 m_fHeight = 1.0f;
    f32 m_fBottomOffset = 0.0f;
    f32 m_fBorderWidth = 0.0f;
    qCPhysicFilter m_oCollisionFilter{-1, 0, 0};
    qCMaterialRef m_oMaterial;
    qCVec2 m_v2UvScale{1.0f, 1.0f};
    bool m_bCollision = true;
    bool m_bRender = true;
    bool m_bFill = true;
    bool m_bClosed = true;
    bool m_bProfileClosed = true;
    bool m_bSweep = false;
    i32 m_iSubdivision = 1;
    f32 m_fEndScale = 1.0f;
    f32 m_fStartScale = 1.0f;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void DestroyCollision();
    // The outline slab of W into mesh.
    void BuildOutline(const qCLine3d& w, qSTriangleMesh& mesh, const qCVec3& up) const;

    qCBasic3dGraphNode* m_pNode = nullptr;
    qCGraphic3dObject* m_pGraphicObject = nullptr;
    qCMeshBufferPtr m_pMeshBuffer;
    qCGeometryPtr m_pGeometry;
    qIStaticTriangleMesh* m_pCollision = nullptr;
    qCLine3d m_oSmoothedPath;
};
