// Everything one placed flare needs: its runtime pool, the settings group it follows (not owned),
// the show and occlusion switches, and the occlusion record with its two query slots. Attaching
// files the runtimes' quads in the shared lens layer of the main view and registers the record
// with the pipeline's query layer; detaching undoes both. Main thread only.
#pragma once

#include "effects/lens_flares/LensFlare.h"

class qCQueryRenderLayer;
class qCRenderPipeline;

class qCLensFlareRuntimeHelper : public qILensFlareRuntimeHelper
{
    Q_META_CLASS(qCLensFlareRuntimeHelper, 0x0BADA33Au)

public:
    qCLensFlareRuntimeHelper();
    qCLensFlareRuntimeHelper(const qCLensFlareRuntimeHelper&) = delete;
    qCLensFlareRuntimeHelper& operator=(const qCLensFlareRuntimeHelper&) = delete;
    ~qCLensFlareRuntimeHelper() override;

    void SetSource(void* object, SourceFunction function) override;
    // The pool's source becomes the stored source (which the helper unbinds on Reset).
    void UseStoredSource();
    void Update() override;
    void SetShown(bool shown) override;
    bool IsShown() const override { return m_bShown; }
    void SetSettingsObject(qCGameObject* object) override;
    void SetSettingsGroup(const qCLensFlareSettingsGroup* group);
    const qCLensFlareSettingsGroup* GetSettingsGroup() const { return m_pSettingsGroup; }
    // Attached, the flare is detached and attached again, so every quad takes the new flag.
    void SetOcclusionQuery(bool on) override;
    bool GetOcclusionQuery() const override { return m_bOcclusionQuery; }
    void SetQueryRadius(f32 radius) override;
    f32 GetQueryRadius() const override { return m_fQueryRadius; }
    void SetLayer(qCLensRenderLayer* layer) override;
    bool IsActive() const override { return m_bShown && m_pSettingsGroup; }
    bool IsAttached() const override { return m_oPool.IsAttached(); }
    void ReleaseQueries() override;
    void Reset() override;

    qCLensFlareRuntimePool& GetPool() { return m_oPool; }
    qSLensFlareQuery& GetQuery() { return m_oQuery; }
    qSLensFlareSource m_oStoredSource;

private:
    static void StoredSource(void* object, qSLensFlareSource& source, const qCMatrix4&, const qCCamera&);
    void _Attach();
    void _Detach();

    bool m_bUsesStoredSource = false;
    qCLensFlareRuntimePool m_oPool;
    qCLensRenderLayer* m_pLayer = nullptr;
    qSLensFlareQuery m_oQuery;
    bool m_bShown = true;
    bool m_bOcclusionQuery = true;
    f32 m_fQueryRadius = 0.1f;
    const qCLensFlareSettingsGroup* m_pSettingsGroup = nullptr;
};

// The first layer of the pipeline whose class is exactly meta; null when none.
qIRenderLayer* FindPipelineLayer(const qCRenderPipeline& pipeline, const qIMetaClass* meta);
// The lens layer of the main view, counted per user: the first user looks it up (it is never made
// here); the others get what the first found. Released with the last user.
qCLensRenderLayer* AcquireLensLayer();
void ReleaseLensLayer(qCLensRenderLayer* layer);
// The query layer of the main view, looked up on the first call (and again once the main view's
// pipeline changed).
qCQueryRenderLayer* FindQueryLayer();
