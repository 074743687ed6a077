// Occlusion culling: level designers place flat occluders (quads, quads with a window, cylinders
// seen as eye-facing quads); each frame a culler turns the best of them into occlusion volumes
// (a front plane and four edge planes through the eye) and rejects what lies inside one, after
// the frustum test.
#pragma once

#include "maths/Box.h"
#include "maths/Matrix.h"
#include "maths/PartitioningInterfaces.h"
#include "meta/EnumMetaClass.h"
#include "render/pipeline/culling/RenderCuller.h"

#include <vector>

class qCRenderPipeline;
class qISerializer;
class qCRenderApplicationSettingsSection;
struct qSRenderOccluderList;

enum qSRenderOccluderShape : u32
{
    RenderOccluderShape_Quad = 0,
    RenderOccluderShape_QuadWithWindow = 1,
    RenderOccluderShape_Cylinder = 2,
    // Stored and drawn, never occludes.
    RenderOccluderShape_PlaneWithWindow = 3,
    RenderOccluderShape_Count = 4,
};
// Reflected as "Occluder shape" with the four names of GetRenderOccluderShapeName.
Q_META_ENUM(qSRenderOccluderShape, 0x13A8F7E0u)
const char* GetRenderOccluderShapeName(u32 shape);
// The stored shape of an occluder's owner: a value read above 3 (or negative, when stored as a
// signed word) fails the read, reported, and leaves shape unchanged.
bool SerializeRenderOccluderShape(qISerializer& s, u32& shape, const char* label, bool asSigned = false);

// One occluder, embedded in its owner and kept in world space by it; in at most one list.
struct qSRenderOccluder
{
    qSRenderOccluder() = default;
    qSRenderOccluder(const qSRenderOccluder&) = delete;
    qSRenderOccluder& operator=(const qSRenderOccluder&) = delete;
    // A linked occluder leaves its list.
    ~qSRenderOccluder();

    qSRenderOccluder* m_pNext = nullptr;
    qSRenderOccluder* m_pPrevious = nullptr;
    qSRenderOccluderList* m_pList = nullptr;
    u32 m_eShape = RenderOccluderShape_Quad;
    f32 m_fQuadHalfWidth = 1.0f;
    f32 m_fQuadTop = 1.0f;
    f32 m_fQuadBottom = -1.0f;
    f32 m_fCylinderRadius = 1.0f;
    f32 m_fCylinderTop = 1.0f;
    f32 m_fCylinderBottom = -1.0f;
    f32 m_fWindowLeft = -0.3f;
    f32 m_fWindowRight = 0.3f;
    f32 m_fWindowTop = 0.3f;
    f32 m_fWindowBottom = -0.3f;
    qCBox3 m_oWorldBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Rows: x axis, y axis, z axis (the quad's normal), translation.
    qCMatrix4 m_mTransform = qCMatrix4::Identity;
    bool m_bOccludesCamera = true;
    bool m_bOccludesShadows = true;
};

// The occluders of a scene, newest first.
struct qSRenderOccluderList
{
    qSRenderOccluderList() = default;
    qSRenderOccluderList(const qSRenderOccluderList&) = delete;
    qSRenderOccluderList& operator=(const qSRenderOccluderList&) = delete;
    // Every occluder still linked is unlinked.
    ~qSRenderOccluderList();

    // At the head; an occluder linked elsewhere leaves that list first.
    void Link(qSRenderOccluder& occluder);
    void Unlink(qSRenderOccluder& occluder);

    qSRenderOccluder* m_pFirst = nullptr;
    qSRenderOccluder* m_pLast = nullptr;
    u32 m_uCount = 0;
};

class qCImRenderer;
class qCColor;

// Debug drawing of an occluder record, shared by every owner of one: a quad shape as a box 0.02
// thick, a cylinder as a cylinder, both in the record's transform, once filled and see-through,
// once as wires; a quad with a window also outlines its window. Shapes that never hide anything
// (reversed quads, planes with a window) are green whatever colour is given. requested: a view
// asked for this object, so its wires are drawn over the scene instead of behind it.
void DrawRenderOccluder(qCImRenderer& renderer, const qSRenderOccluder& occluder, const qCColor& colour, bool requested);

struct qSOcclusionVolume
{
    u32 m_eShape = RenderOccluderShape_Quad;
    qSTInlinePlaneList<5> m_oMainPlanes;
    qSTInlinePlaneList<4> m_oWindowPlanes;
    qCBox3 m_oBox;
    f32 m_fScore = 0.0f;
};

// Builds the volume of occluder seen from eye along viewDirection; false when it has none (shape
// 3, a degenerate normal, a box outside frustum).
bool BuildOcclusionVolume(const qSRenderOccluder& occluder, const qSPlaneList& frustum, const qCVec3& eye,
                          const qCVec3& viewDirection, bool orthographic, qSOcclusionVolume& out);
// Box, sphere and cone hidden by volume.
bool IsBoxOccluded(const qSOcclusionVolume& volume, const qCVec3& boxMin, const qCVec3& boxMax);
bool IsSphereOccluded(const qSOcclusionVolume& volume, const qCVec3& centre, f32 radius);
bool IsConeOccluded(const qSOcclusionVolume& volume, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle);

class qIOccludersRenderCuller : public qIRenderCuller
{
    // The derived cullers answer with this class too.
    Q_META_CLASS(qIOccludersRenderCuller, 0x13A8F7F9u)

public:
    // Finds the "Render" application settings section (the source of the limits).
    qIOccludersRenderCuller();

    // The frustum, then the volumes of the best occluders of GetOccluderList.
    void Prepare(const qCMatrix4& view, const qSPlaneList& frustum, const qCVec3& eye, f32 nearDistance,
                 f32 farDistance, bool orthographic) override;
    // The frustum test, then the volumes (highest score first).
    bool IsBoxCulled(const qCBox3& box) const override;
    bool IsConeCulled(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle) const override;
    bool IsSphereCulled(const qCVec3& centre, f32 radius) const override;
    virtual const qSRenderOccluderList* GetOccluderList() const = 0;

    void SetNeedsCameraFlag(bool on) { m_bNeedsCamera = on; }
    void SetNeedsShadowFlag(bool on) { m_bNeedsShadow = on; }
    const std::vector<qSOcclusionVolume>& GetVolumes() const { return m_vVolumes; }

    // Without the settings section these stay unlimited.
    u32 m_uMaxVolumes = 0xFFFFFFFFu;
    f32 m_fMinScore = 0.0f;
    f32 m_fMaxDistanceSquared = 3.4028235e38f;

protected:
    qSFrustumPlaneList m_oFrustum;
    std::vector<qSOcclusionVolume> m_vVolumes;
    bool m_bNeedsCamera = false;
    bool m_bNeedsShadow = false;
    const qCRenderApplicationSettingsSection* m_pRenderSettings = nullptr;
};

// The occlusion culler of a pipeline: its occluders are those the pipeline was given.
class qCOcclusionRenderCuller : public qIOccludersRenderCuller
{
public:
    explicit qCOcclusionRenderCuller(qCRenderPipeline* pipeline = nullptr) : m_pPipeline(pipeline) {}

    // The traverser's frustum query; each candidate's world box is tested against the volumes.
    bool VisitVisible(qIPartitioning* partition, qIPartitioningTraverser* traverser,
                      qSPartitioningVisitor* visitor) override;
    const qSRenderOccluderList* GetOccluderList() const override;
    void SetPipeline(qCRenderPipeline* pipeline) { m_pPipeline = pipeline; }

private:
    static void OnCandidate(void* culler, qIPartitioningTraverser* traverser, qIPartitioningAgent* agent);

    qSPartitioningVisitor* m_pVisitor = nullptr;
    qCRenderPipeline* m_pPipeline = nullptr;
};
