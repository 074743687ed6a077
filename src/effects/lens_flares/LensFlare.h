// Lens-flare bases: a flare is a settings group of sprite entries (halo, advanced ghosts) and a
// runtime pool with one runtime per entry. Each runtime is also a lens render quad that the lens
// layer files by {material, texture, depth-check flag} and asks once per frame for its screen quad.
// The pool knows the layer its quads are in, where the flare source comes from and the occlusion
// record that fades the flare when its source is hidden.
#pragma once

#include "effects/LensRenderLayer.h"
#include "effects/framework/RsSettingsGroup.h"
#include "game_objects/GoCptLensFlareRuntime.h"
#include "render/pipeline/layers/QueryRenderLayer.h"

class qCLensFlareRuntimePool;
class qCUnit;
class qIMetaConstraint;
class qIMetaField;

// The occlusion record of one flare, registered with the pipeline's query layer.
using qSLensFlareQuery = qSOcclusionQuery;

class qILensFlareRsSettings : public qIRsSettings
{
    Q_META_CLASS(qILensFlareRsSettings, 0x04BEBF2Au)

public:
    // What the entry's runtimes draw with, once loaded (null when empty or not loaded).
    virtual qCMaterial* GetLoadedMaterial() const = 0;
    virtual qCTexture* GetLoadedTexture() const = 0;
};

class qILensFlareRsRuntime : public qIRsRuntime, public qILensRenderQuad
{
    Q_META_CLASS(qILensFlareRsRuntime, 0x04BEBF2Bu)

public:
    qILensFlareRsRuntime() = default;
    // The settings pointer, the quad part (as a quad copies) and the pool pointer.
    qILensFlareRsRuntime(const qILensFlareRsRuntime&) = default;
    qILensFlareRsRuntime& operator=(const qILensFlareRsRuntime&) = delete;

    qCLensFlareRuntimePool* GetPool() const { return m_pPool; }
    // The settings' loaded material and texture, when they differ from the quad's.
    void RefreshResources() override;

protected:
    // Takes the settings' loaded material and texture with one setter call (none when unchanged).
    void _ApplySettings(qIRsSettings* settings) override;
    // The source with its initial values, placed and faded by the pool (unchanged without one).
    qSLensFlareSource ComputeSource(const qCMatrix4& viewProj, const qCCamera& camera) const;

private:
    friend class qCLensFlareRuntimePool;
    qCLensFlareRuntimePool* m_pPool = nullptr; // the owner
};

// Accepts halo and advanced entries alike; its reflection is the group interface's.
class qCLensFlareSettingsGroup : public qCTRsSettingsGroup<qILensFlareRsSettings>
{
};
template <>
struct qSTMetaTypeOf<qCLensFlareSettingsGroup, void>
{
    static qIMetaType* Get() { return qSTMetaTypeOf<qIRsSettingsGroup>::Get(); }
};

class qCLensFlareRuntimePool : public qCTRsRuntimePool<qIRsRuntime>
{
public:
    using SourceFunction = qILensFlareRuntimeHelper::SourceFunction;

    // Runtimes leave the layer before they go.
    ~qCLensFlareRuntimePool() override;

    // Links every runtime's quad, in pool order, with depthCheck.
    void AttachToLayer(qCLensRenderLayer* layer, bool depthCheck);
    // Unlinks every quad, then forgets the layer.
    void DetachFromLayer();
    qCLensRenderLayer* GetLayer() const { return m_pLayer; }
    bool IsAttached() const { return m_pLayer != nullptr; }

    // Asks the source (when bound), then fades its intensity by the occlusion record's result.
    void ComputeSource(qSLensFlareSource& source, const qCMatrix4& viewProj, const qCCamera& camera);

    void SetSource(void* object, SourceFunction function)
    {
        m_pSourceObject = object;
        m_pfnSource = function;
    }
    bool HasSource() const { return m_pfnSource != nullptr; }
    SourceFunction GetSourceFunction() const { return m_pfnSource; }

    void SetQuery(qSLensFlareQuery* query) { m_pQuery = query; }
    qSLensFlareQuery* GetQuery() const { return m_pQuery; }

protected:
    // Owner set; linked without the depth-check flag when attached.
    void _OnRuntimeAdded(qIRsRuntime* runtime) override;
    void _OnRuntimeRemoved(qIRsRuntime* runtime) override;

private:
    qSLensFlareQuery* m_pQuery = nullptr; // not owned
    qCLensRenderLayer* m_pLayer = nullptr;
    void* m_pSourceObject = nullptr;
    SourceFunction m_pfnSource = nullptr;
};

// The frame counter the fading reads its slot by; the main view's pipeline when there is one.
void SetLensFlareFrameCounterSource(const u32* counter);
// The lens layer's per-quad depth test (off; nothing turns it on yet).
bool& LensFlareDepthTest();
// The view-axis vector of the camera (eye - target, normalised); (0, 0, 1) when degenerate.
qCVec3 LensFlareBackVector(const qCCamera& camera);
// viewProj applied to p (row vectors), divided by w.
qCVec3 ProjectLensFlarePoint(const qCMatrix4& viewProj, const qCVec3& p);
// Whether the rectangle touches the clip square [-1, 1]^2.
bool LensQuadTouchesClip(f32 x, f32 y, f32 halfWidth, f32 halfHeight);
// The quad of both kinds: centre, half extents scaled by clamp, rotation; texture cropped by clamp
// around its centre; one colour for the four corners.
void EmitLensQuad(qSTriangleMesh& mesh, f32 x, f32 y, f32 halfWidth, f32 halfHeight, f32 rotation,
                  const qCVec2& clamp, const qCVec4& colour);
// How editors show and bound a flare setting: its unit (angle, ratio or length) and an optional
// constraint the field then owns; a field that failed to register just frees the constraint.
void DescribeLensFlareField(qIMetaField* field, const qCUnit& unit, qIMetaConstraint* constraint = nullptr);
