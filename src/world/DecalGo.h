// A textured rectangle projected onto the level's geometry: local Z is the projection direction,
// and a box of the decal's size and depth along it selects the triangles of every graphic object
// that accepts decals. The clipped triangles, lifted off the surface (one flat quad where the
// ground is flat), show as the decal's own graphic object; cooked levels may carry the result.
#pragma once

#include "game_objects/GameObject.h"
#include "game_objects/GoState.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"
#include "partitioning/TriangleMesh.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/MaterialOverride.h"
#include "render/MeshBuffer.h"
#include "render/Texture.h"

class qCBasic3dGraphNode;
class qCGraphic3dObject;
class qI3dGraphNode;

class qCDecalGoState : public qIGoState
{
    Q_META_CLASS(qCDecalGoState, 0x077188B3u)

public:
    qCDecalGoState() = default;
    qCDecalGoState(const qCDecalGoState& other) : qIGoState(other), m_bVisible(other.m_bVisible) {}
    qCDecalGoState& operator=(const qCDecalGoState&) = delete;

    bool Serialize(qISerializer& s) override;
    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bVisible = true;
};

class qCDecalGo : public qCGameObject
{
    Q_META_CLASS(qCDecalGo, 0x007FB450u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 13;
    // Stored meshes up to this many vertices merge their duplicates pairwise, larger ones hashed.
    static constexpr u32 kDirectWeldLimit = 50000;

    qCDecalGo();
    ~qCDecalGo() override;

    // Every stored version 1.0 to 1.13; cooked files may carry the projected mesh (1.7), whose
    // counts must agree, else the read fails naming the decal.
    bool Serialize(qISerializer& s) override;
    // The texture's file name; the base's label without a texture.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // Material, texture, buffer, mesh, geometry, graphic object and node; the first projection
    // follows at the next scene change.
    void OnEnterScene() override;
    // Projects again when dynamic or not projected yet.
    void OnSceneChanged() override;
    void OnExitScene() override;
    void SetActive(bool active) override;
    void GetDebugBox(qCOBox3& out) const override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // A texture the library could not load is reported.
    void Check(u32 pass, qCCheckReport& report) override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    void LoadState(qIGoState* state) override;
    qCVec3 GetPosition() const override { return m_v3Position; }
    qCQuaternion GetRotation() const override { return m_qRotation; }
    // Both project again while in a scene.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;

    // The stored mesh when it came from the file (once), else a new projection, into the buffer;
    // the node shows it when it holds triangles.
    void Rebuild();
    // The clipped, lifted triangles of every decal target under the scene's root (or under root
    // when given) into out; false when nothing can be projected (a rectangle below 0.01 or no
    // depth).
    bool Project(qSTriangleMesh& out, qI3dGraphNode* root = nullptr) const;
    // The triangles of one mesh (at transform) that face the decal inside its box, appended.
    void ClipMesh(const qSTriangleMesh& mesh, const qCMatrix4& transform, qSTriangleMesh& out) const;

    f32 GetHalfWidth() const { return m_fSize; }
    f32 GetHalfHeight() const { return m_fSize * m_fAspect; }
    // The projected rectangle's half extents: the texture window scales it.
    f32 GetHalfExtentX() const { return m_fSize * m_v2UvSize.m_fX; }
    f32 GetHalfExtentY() const { return GetHalfHeight() * m_v2UvSize.m_fY; }
    bool IsMaterialReady() const { return m_pMaterial && m_pTexture; }
    const qCMatrix4& GetWorldMatrix() const { return m_m4World; }
    const qSTriangleMesh& GetStoredMesh() const { return m_oStoredMesh; }
    bool IsMeshFromFile() const { return m_bMeshFromFile; }
    u32 GetBuildCount() const { return m_uBuildCount; }
    qCMeshBuffer* GetMeshBuffer() const { return m_pMeshBuffer.Get(); }
    qCBasic3dGraphNode* GetNode() const { return m_pNode; }
    qCMaterial* GetMaterial() const { return m_pMaterial.Get(); }

    void Sc_SetDecalVisible(bool visible) { SetActive(visible); }
    void Sc_ToggleDecalVisibility() { SetActive(!IsActive()); }
    void Sc_ShowDecal() { SetActive(true); }
    void Sc_HideDecal() { SetActive(false); }
    bool Sc_IsDecalVisible() { return IsActive(); }

    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bDynamic = false;
    bool m_bStoreMesh = true;
    bool m_bForceQuad = false;
    bool m_bNodeFlag10 = false;
    bool m_bNodeFlag20 = true;
    bool m_bSelfIllum = false;
    bool m_bUseTargetColor = false;
    qCColor m_cColor{1.0f, 1.0f, 1.0f, 1.0f};
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation;
    f32 m_fSize = 1.0f;
    f32 m_fAspect = 1.0f;
    f32 m_fDepth = 1.0f;
    f32 m_fSurfaceOffset = 0.05f;
    f32 m_fAngleLimit = 0.08726646f;
    qCTextureRef m_oTexture;
    qCMaterialRef m_oMaterial;
    qCTString<qChar> m_sText;
    qCVec2 m_v2UvSize{1.0f, 1.0f};
    qCVec2 m_v2UvCenter{0.5f, 0.5f};

private:
    void UpdateWorldMatrix();
    void ApplyNodeFlags();
    // The nodes' transforms are brought up to date on the way.
    void ClipNode(qI3dGraphNode& node, qSTriangleMesh& out) const;
    // The clipped mesh becomes one quad on its plane when the ground is flat (or when forced).
    void Flatten(qSTriangleMesh& mesh) const;
    void DestroyRenderObjects();

    qCBasic3dGraphNode* m_pNode = nullptr;
    qCGraphic3dObject* m_pObject = nullptr;
    qCMeshBufferPtr m_pMeshBuffer;
    qCGeometryPtr m_pGeometry;
    qCMaterialPtr m_pMaterial;
    qCTexturePtr m_pTexture;
    qCMaterialOverride m_oOverride;
    qSTriangleMesh m_oStoredMesh;
    u32 m_uBuildCount = 0;
    bool m_bMeshFromFile = false;
    qCMatrix4 m_m4World;
};
