// The batching immediate renderer: culls each primitive against the frustum planes, turns it into
// vertices on the CPU and appends them to the batch of its render state. The graphics back end
// derives from it and draws the batches in FlushBatches. Main thread only.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/ImRenderer.h"
#include "partitioning/TriangleMesh.h"
#include "render/ImMeshInstance.h"
#include "render/Material.h"
#include "render/MeshBuffer.h"
#include "render/Texture.h"

// What the particle system's texture-holding objects offer the immediate renderer's preloading:
// their texture of a kind (0 and 1: textures of their resource; 2 and 3: textures derived on first
// request).
class qIImTextureHolder
{
public:
    virtual ~qIImTextureHolder() = default;
    // out takes the texture of that kind; empty when the object has none.
    virtual void GetTexture(u32 kind, qCTexturePtr& out) = 0;
};

// Everything drawn with one render state until the next flush.
struct qSImBatch
{
    qSImDrawParams m_oState; // the creating parameters with identity transform and white colour
    qSImLineList m_oLines;   // two vertices per segment
    qSTriangleMesh m_oTriangles;
    qCTVector<qSVertex> m_vPoints;
    qCTVector<qSImMeshInstance> m_vMeshInstances;

    bool IsEmpty() const
    {
        return m_oLines.m_vVertices.IsEmpty() && m_oTriangles.GetNbVertices() == 0 && m_vPoints.IsEmpty() &&
               m_vMeshInstances.IsEmpty();
    }
    // Counts back to 0 (mesh instances let their references go); the storage stays for the next frame.
    void Empty();
};

// Both back to 0: the engine's end-of-frame call while the render module runs.
void ResetImPrimitiveCounters();

// An editor icon picture and its silhouettes (grey, black, red), each made at its first request.
struct qSImIconPictures
{
    qCTString<> m_sPath;
    qCTexturePtr m_pPicture;
    qCTexturePtr m_apVariants[3];
};

// The pixels of an icon variant from RGBA8 pixels, alpha kept: 1 grey ((18 r + 61 g + 6 b) / 85
// in each channel), 2 black, any other value red.
void MakeIconVariantPixels(const u8* rgba, u64 pixelCount, i32 variant, u8* out);

class qIRenderImRenderer : public qCImRenderer
{
public:
    qIRenderImRenderer() = default;
    ~qIRenderImRenderer() override;

    // The batch of params: the first shared batch of the same render state, else a new one
    // (shared, or for this flush only when the parameters' shared flag is clear).
    qSImBatch* GetBatch(const qSImDrawParams& params);

    void DrawSprite(qCTexture* texture, const qCVec3& position, f32 size, const qCColor& colour, bool world) override;
    void DrawCylinder(const qSImCylinder& cylinder, const qSImDrawParams& params) override;
    void DrawTube(const qSImTube& tube, const qSImDrawParams& params) override;
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4& m, const qSImDrawParams& params) override;
    void DrawBoxRecord(const qSImBox& box, const qSImDrawParams& params) override;
    void DrawArc(const qSImArc& arc, const qSImDrawParams& params) override;
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams& params) override;
    void DrawSphereCircles(const qCVec3& centre, f32 r, const qSImDrawParams& params) override;
    void DrawCircleAxes(const qCVec3& centre, f32 r, const qCVec3& axis1, const qCVec3& axis2,
                        const qSImDrawParams& params) override;
    void DrawQuad(const qSImQuad& quad, const qSImDrawParams& params) override;
    void DrawTriangle(const qCVec3& a, const qCVec3& b, const qCVec3& c, const qSImDrawParams& params) override;
    void DrawPolygon(const qSImPointView& points, const qSImDrawParams& params) override;
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& params) override;
    void DrawPolyline(const qSImPointView& points, bool closed, const qSImDrawParams& params) override;
    void DrawLines(const qSImPointView& points, f32 value, const void* ptr, const qSImDrawParams& params) override;
    void DrawTriangleMesh(const qSTriangleMesh& mesh, const qSImDrawParams& params) override;
    // An instance of the buffer under the parameters' transform, registered with the pipeline link
    // when there is one, else queued for the flush; nothing for a null buffer or one without CPU
    // vertices (the only ones counted are those past that check).
    void DrawMeshBuffer(qCMeshBuffer* meshBuffer, const qSImDrawParams& params) override;
    void DrawPoints(const qSImPointView& points, const qSImDrawParams& params) override;
    void DrawTexturedRect2dUv(const qCVec2& a, const qCVec2& b, qCTexture* texture, const qCVec2* uv4,
                              const qSImDrawParams& params) override;
    void DrawLineStrip(const qSImPointView& points, const qSImDrawParams& params) override;
    void DrawMarker(const qCVec3& position, f32 size, f32 secondSize, const qSImDrawParams& params) override;
    void DrawRoundShape(const qSImRoundShape& shape, const qSImDrawParams& params) override;
    void DrawSolidBox(const qSImBox& box, const qSImDrawParams& params) override;
    void DrawFrustumCorners(const qCVec3* corners8, const qSImDrawParams& params) override;
    // Text meshes of the font (the render module's system font when the parameters name none),
    // drawn as alpha-blended triangles without depth writes.
    void DrawText3d(const qCTString<>& text, const qCVec3& position, f32 size, const qSImDrawParams& params) override;
    void DrawText2d(const qCTString<>& text, const qCVec2& a, const qCVec2& b, u32 hAlign, u32 vAlign, f32 unused,
                    f32 size, bool justify, const qSImDrawParams& params) override;
    void PreloadTexture(const qCTString<>& path) override;
    // Draws nothing: loads the path's picture and lets the reference go.
    void DrawIcon(const qCTStringRef<qChar>& path, const qCVec3& position, const qSImDrawParams& params) override;
    // Draws nothing: makes sure the class's icon (its own, else its nearest base's) has the
    // variant's picture (0 the picture, 1 grey, 2 black, else red), each made once. Nothing for a
    // class without icon.
    void DrawClassIcon(const qIMetaClass* meta, const qCVec3& position, f32 unused, i32 variant, bool flag) override;
    // The icon pictures of the path, loaded (their pixels kept) at the first request; without a
    // picture for a path that names no resource.
    qSImIconPictures* GetIconPictures(const qCTStringRef<qChar>& path);
    // The variant's picture of the icon (variant 0 the picture, else made once); null when it
    // cannot be made.
    qCTexture* GetIconVariant(qSImIconPictures& icon, i32 variant);
    // The object's texture of that kind, let go at once (the object keeps what it made).
    void PreloadObjectTexture(qIImTextureHolder* object, f32 unused, u32 kind) override;
    // Without a graphics back end the batches are only emptied.
    void FlushBatches() override { EndFlush(); }

    using qCImRenderer::DrawArrow;
    using qCImRenderer::DrawBox;
    using qCImRenderer::DrawHalfCircle;
    using qCImRenderer::DrawPolyline;

    // The render pipeline that draws this renderer's mesh instances with its scene; null: the
    // flush draws them. Not owned.
    qIImPipelineLink* m_pPipelineLink = nullptr;

    const qCTVector<qSImBatch*>& GetSharedBatches() const { return m_vpShared; }
    const qCTVector<qSImBatch*>& GetFrameBatches() const { return m_vpFrame; }

protected:
    // After drawing: shared batches emptied, per-flush batches deleted.
    void EndFlush();

private:
    bool IsBoxCulled(const qCVec3& min, const qCVec3& max, const qCMatrix4& m);
    bool IsRawBoxCulled(const qSImPointView& points);
    bool IsSphereCulled(const qCVec3& centre, f32 r);
    // The font of the parameters, else the published system font; null when there is none.
    static qCFont* PickFont(const qSImDrawParams& params);
    void AddTriangleMesh(qSImBatch& batch, const qSTriangleMesh& mesh, const qSImDrawParams& params);

    qCTVector<qSImBatch*> m_vpShared;
    qCTVector<qSImBatch*> m_vpFrame;
    qSTriangleMesh m_oTextMesh; // scratch of the text primitives
    qCTVector<qSImIconPictures*> m_vpIcons;
};
