// Grass drawn as point clouds: every root is one vertex of a mesh without triangles, and the grass
// shader grows blades from it, sways them with the wind and bends them on the top-view collision
// map. The settings describe a rectangular patch and generate its roots; the grass field draws one
// patch; the fuzz field draws roots handed over ready-made, cut into 100 x 100 cells.
#pragma once

#include "meta/Serializable.h"
#include "maths/Matrix.h"
#include "maths/Ramp.h"
#include "maths/SmallTypes.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/MaterialOverride.h"
#include "render/Mesh.h"
#include "render/MeshBuffer.h"
#include "world/WeatherSceneContext.h"

class qCBasic3dGraphNode;
class qCGraphic3dObject;
class qIGameScene;
class qIPhysicWorld;
struct qSTriangleMesh;
class qCHmInputLayerSelector;

class qCGrassFieldSettings : public qISerializable
{
    Q_META_CLASS(qCGrassFieldSettings, 0x11074663u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    // Candidates one generation may draw; past it the patch is cut, with a report. Far above what
    // a patch asks for at its density: it only keeps a runaway size or density from wrapping the
    // count or exhausting memory (1.6e9 roots for 10000 x 10000 at 16).
    static constexpr u32 kMaxCandidates = 16000000;
    // How far below the node a root looks for the ground.
    static constexpr f32 kGroundRayLength = 10.0f;

    enum EGround : u32
    {
        Ground_Default = 0,
        Ground_StickToGround = 1,
        GroundCount
    };
    enum EDistribution : u32
    {
        Distribution_None = 0,
        Distribution_DistanceFromCenter = 1,
        Distribution_DistanceFromEdge = 2,
        DistributionCount
    };

    // What a generation over the area found of the ground below.
    struct qSGroundResult
    {
        // Highest minus lowest hit height (0 without hits).
        f32 m_fSpan = 0.0f;
        // The largest drop of a root below the node.
        f32 m_fDepth = 0.0f;
    };

    // The ramp falls from 1 at 0 to 0 at 1.
    qCGrassFieldSettings();

    // Ground mode (2 or more refused), corners, density, seed; from 1.1 the density ramp, from 1.2
    // the distribution (above 2 refused). A refused value leaves the member as it was.
    bool Serialize(qISerializer& s) override;

    void SetGround(EGround ground) { m_eGround = ground; }
    void SetDistribution(EDistribution distribution) { m_eDistribution = distribution; }
    void SetDensity(f32 density) { m_fDensity = density; }
    void SetSeed(u32 seed) { m_uSeed = seed; }
    // Keep the rectangle ordered: each corner is clamped by the other.
    void SetMin(const qCVec2& corner);
    void SetMax(const qCVec2& corner);

    // The candidate count of the patch: area times density, 0 for an empty or non-finite one,
    // cut at maxCandidates.
    u32 CountCandidates(u32 maxCandidates = kMaxCandidates) const;
    // The roots of the patch into mesh (cleared first): vertices at (x, 0, z) with uv across the
    // patch. Sticking to ground, with a physics world, each root drops onto the nearest surface
    // within 10 units below origin + (x, 0, z).
    qSGroundResult GenerateOnArea(qSTriangleMesh& mesh, qIPhysicWorld* world, const qCVec3& origin,
                                  u32 maxCandidates = kMaxCandidates) const;
    // The roots of one height-map area into mesh (cleared first), in the map's local X-Z: each
    // candidate stays by the mask selector's byte there, stands on the heights (a grid of the
    // given counts and cell size) with uv across the area and the ground's normal. Nothing without
    // a mask layer.
    void GenerateOnHeightMap(qSTriangleMesh& mesh, const qCHmInputLayerSelector& mask, const qCTVector<f32>& heights,
                             u32 countX, u32 countZ, const qCVec2& cell, const qCVec2& size, const qCVec2& origin,
                             u32 maxCandidates = kMaxCandidates) const;

    EGround m_eGround = Ground_Default;
    EDistribution m_eDistribution = Distribution_None;
    // x and z of the patch's corners, local to the owner.
    qCVec2 m_v2Min{0.0f, 0.0f};
    qCVec2 m_v2Max{1.0f, 1.0f};
    f32 m_fDensity = 16.0f;
    // Acceptance as a function of the distribution's parameter.
    qCFloatRamp m_oDensityRamp;
    u32 m_uSeed = 0;
};

// The shader values both grass drawables share, with the last value given to each: a setter
// writes its parameter (marking it set) only when the value changed (NaN always differs).
class qCGrassShading
{
public:
    // Speed in turns per second, force in percent: what the shader takes.
    static constexpr f32 kTwoPi = 6.2831855f;
    static constexpr f32 kNormalizeEpsilon = 3e-6f;

    // The parameters in set, from the cached values, the default wind, the collision map and an
    // identity top-view matrix; "_camPos" only with cameraPosition.
    void CreateParams(qCShaderParamSet& set, bool cameraPosition);
    // Takes the parameters out of set.
    void ReleaseParams(qCShaderParamSet& set);
    bool HasParams() const { return m_pHeight != nullptr; }

    bool SetGrassHeight(f32 value);
    bool SetGrassWidthRatio(f32 value);
    bool SetGrassHeightNoiseRatio(f32 value);
    bool SetGrassNbQuad(i32 value);
    bool SetGrassCameraOriented(bool value);
    // Direction normalised (kept when nearly zero); (speed x 2 pi, force / 100, frequency).
    void SetWind(const qSWeatherWind& wind);
    // The target of the main view's "Top View Layer", else the render module's default texture.
    void BindCollisionMap();
    void SetTopViewMatrix(const qCMatrix4& m);
    void SetCameraPosition(const qCVec3& position);

    f32 m_fGrassHeight = 1.0f;
    f32 m_fGrassWidthRatio = 0.1f;
    f32 m_fGrassHeightNoiseRatio = 1.0f;
    i32 m_iGrassNbQuad = 1;
    bool m_bGrassCameraOriented = false;
    qCVec3 m_v3CameraPosition{0.0f, 0.0f, 0.0f};

    qCFloatShaderParam* m_pHeight = nullptr;
    qCFloatShaderParam* m_pWidthRatio = nullptr;
    qCFloatShaderParam* m_pHeightNoiseRatio = nullptr;
    qCIntShaderParam* m_pNbQuad = nullptr;
    qCBoolShaderParam* m_pCameraOriented = nullptr;
    qCVec3ShaderParam* m_pCameraPosition = nullptr;
    qCVec3ShaderParam* m_pWindDirection = nullptr;
    qCVec3ShaderParam* m_pWindSpeedForceFreq = nullptr;
    qCTextureShaderParam* m_pCollisionMap = nullptr;
    qCMatrix4ShaderParam* m_pTopViewProjMat = nullptr;
};

// One drawable grass patch: a node, a graphic object and a dynamic geometry of one point mesh.
class qCGrassField
{
    Q_META_CLASS(qCGrassField, 0x10FE2AA2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCGrassField() = default;
    // The values only: a copy is not set up (it shares no node, object or resource).
    qCGrassField(const qCGrassField& other);
    qCGrassField& operator=(const qCGrassField&) = delete;
    virtual ~qCGrassField();

    // Node, graphic object, geometry, mesh and buffer, the parameters; the mesh is then due.
    void Init(qIGameScene* scene);
    // Parameters released, node deleted, object destroyed, resources released; nothing when not set up.
    void Uninit();
    bool IsInitialised() const { return m_pNode != nullptr; }

    // Roots when the mesh is due, then the bounds when they are.
    void Update(const qCGrassFieldSettings& settings);
    // Resolved again only when the reference changed.
    void SetMaterial(const qCMaterialRef& material);
    // A new height also makes the bounds due.
    void SetGrassHeight(f32 value);
    void SetGrassWidthRatio(f32 value) { m_oShading.SetGrassWidthRatio(value); }
    void SetGrassHeightNoiseRatio(f32 value) { m_oShading.SetGrassHeightNoiseRatio(value); }
    void SetGrassNbQuad(i32 value) { m_oShading.SetGrassNbQuad(value); }
    void SetGrassCameraOriented(bool value) { m_oShading.SetGrassCameraOriented(value); }
    void SetWind(const qSWeatherWind& wind) { m_oShading.SetWind(wind); }
    void BindCollisionMap() { m_oShading.BindCollisionMap(); }
    void SetTopViewMatrix(const qCMatrix4& m) { m_oShading.SetTopViewMatrix(m); }
    // The box of the patch from 0 to the blade height (shifted by the ground when sticking to it).
    void UpdateBounds(const qCGrassFieldSettings& settings);

    void SetMeshDirty(bool dirty) { m_bMeshDirty = dirty; }
    void SetBoundsDirty(bool dirty) { m_bBoundsDirty = dirty; }
    bool IsMeshDirty() const { return m_bMeshDirty; }
    bool IsBoundsDirty() const { return m_bBoundsDirty; }

    qCBasic3dGraphNode* GetNode() const { return m_pNode; }
    qCGraphic3dObject* GetGraphicObject() const { return m_pObject; }
    const qCMeshBufferPtr& GetMeshBuffer() const { return m_pMeshBuffer; }
    const qCGrassShading& GetShading() const { return m_oShading; }
    const qCMaterialOverride& GetOverride() const { return m_oOverride; }
    const qCMaterialRef& GetMaterial() const { return m_oMaterial; }
    f32 GetGroundSpan() const { return m_fGroundSpan; }
    f32 GetGroundDepth() const { return m_fGroundDepth; }

private:
    qIGameScene* m_pScene = nullptr;
    qCMaterialOverride m_oOverride;
    qCMaterialRef m_oMaterial;
    qCBasic3dGraphNode* m_pNode = nullptr;
    qCGraphic3dObject* m_pObject = nullptr;
    qCGeometryPtr m_pGeometry;
    qCMeshPtr m_pMesh;
    qCMeshBufferPtr m_pMeshBuffer;
    qCGrassShading m_oShading;
    f32 m_fGroundSpan = 0.0f;
    f32 m_fGroundDepth = 0.0f;
    bool m_bMeshDirty = false;
    bool m_bBoundsDirty = false;
};

// Roots handed over ready-made (world units), one graphic object per 100 x 100 cell of x and z
// so that each cell is culled alone.
class qCFuzzField
{
    Q_META_CLASS(qCFuzzField, 0x12C0C0D7u)

public:
    static constexpr f32 kCellSize = 100.0f;

    qCFuzzField() = default;
    qCFuzzField(const qCFuzzField&) = delete;
    qCFuzzField& operator=(const qCFuzzField&) = delete;
    virtual ~qCFuzzField();

    // Its node, enabled, then the parameters.
    void Init();
    // Parameters released, cells cleared, node deleted.
    void Uninit();
    bool IsInitialised() const { return m_pNode != nullptr; }

    // Replaces every cell by the cells of vertices.
    void Build(const qCTVector<qSVertex>& vertices);
    void Build(u32 count, const qSVertex* vertices);
    // Detaches and destroys the cell objects and releases their geometries.
    void Clear();

    // Given to every mesh of every cell; resolved again only when the reference changed.
    void SetMaterial(const qCMaterialRef& material);
    void SetGrassHeight(f32 value) { m_oShading.SetGrassHeight(value); }
    void SetGrassWidthRatio(f32 value) { m_oShading.SetGrassWidthRatio(value); }
    void SetGrassHeightNoiseRatio(f32 value) { m_oShading.SetGrassHeightNoiseRatio(value); }
    void SetGrassNbQuad(i32 value) { m_oShading.SetGrassNbQuad(value); }
    void SetGrassCameraOriented(bool value) { m_oShading.SetGrassCameraOriented(value); }
    void SetCameraPosition(const qCVec3& position) { m_oShading.SetCameraPosition(position); }
    void SetTopViewMatrix(const qCMatrix4& m) { m_oShading.SetTopViewMatrix(m); }
    // The placer's names for taking new points and the eye position.
    void SetPoints(const qCTVector<qSVertex>& vertices) { Build(vertices); }
    void SetViewPosition(const qCVec3& position) { SetCameraPosition(position); }

    // The cell of a coordinate: floor(v / 100).
    static i32 CellOf(f32 v);

    qCBasic3dGraphNode* GetNode() const { return m_pNode; }
    const qCTVector<qCGraphic3dObject*>& GetCellObjects() const { return m_vpObjects; }
    const qCTVector<qCGeometryPtr>& GetCellGeometries() const { return m_vGeometries; }
    const qCGrassShading& GetShading() const { return m_oShading; }
    qCMaterialOverride& GetOverride() { return m_oOverride; }
    const qCMaterialRef& GetMaterial() const { return m_oMaterial; }

private:
    qCMaterialOverride m_oOverride;
    qCGrassShading m_oShading;
    qCMaterialRef m_oMaterial;
    qCBasic3dGraphNode* m_pNode = nullptr;
    qCTVector<qCGraphic3dObject*> m_vpObjects;
    qCTVector<qCGeometryPtr> m_vGeometries;
};
