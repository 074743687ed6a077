// The lens-flare component that owns its flare description: an embedded settings group and a
// plain runtime pool drawn into the lens layer its owner hands it. It never fades by occlusion.
#pragma once

#include "effects/lens_flares/LensFlare.h"
#include "game_objects/GoComponent.h"

// The component's runtimes and the layer they are in.
class qCLensFlareRuntimeHolder
{
public:
    // A different layer, while active: the runtimes leave the old one and, for a real layer, the
    // pool is synchronised with the settings before they join it. The layer is kept in any case.
    void SetLayer(qCLensRenderLayer* layer);
    // The runtimes leave the current layer (when active) and the holder keeps none.
    void ReleaseLayer() { SetLayer(nullptr); }
    // With a layer: active and detached attaches, inactive and attached detaches.
    void Refresh();

    qCLensRenderLayer* GetLayer() const { return m_pLayer; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }

    qCLensFlareRuntimePool m_oPool;
    qCLensFlareSettingsGroup m_oSettings;
    bool m_bDepthCheck = false;

private:
    qCLensRenderLayer* m_pLayer = nullptr; // not owned
    bool m_bActive = true;
};

class qCGoCptLensFlare : public qCGoComponent
{
    Q_META_CLASS(qCGoCptLensFlare, 0x000155FAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    // Fills the record for the flare; user is the value given with the callback.
    using SourceCallback = void (*)(void* user, qSLensFlareSource& out);

    qCGoCptLensFlare();
    qCGoCptLensFlare(const qCGoCptLensFlare&) = delete;
    qCGoCptLensFlare& operator=(const qCGoCptLensFlare&) = delete;
    // Deactivated (detached) first.
    ~qCGoCptLensFlare() override;

    // The component part, the settings group (1.1; the pool follows it), the second flag (1.2),
    // the depth check (1.3) and the query size (1.4).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    // Without a layer: "No lens flare layer assigned", in every pass.
    void Check(u32 pass, qCCheckReport& report) override;

    // Active and detached with a layer: attached; inactive: detached.
    void Deactivate();
    bool IsActive() const { return m_oHolder.IsActive(); }

    void SetSourceCallback(SourceCallback callback, void* user)
    {
        m_pfnSource = callback;
        m_pSourceUser = user;
    }
    // The record as the source reports it; without a callback it stays as given.
    void GetSource(qSLensFlareSource& out) const
    {
        if (m_pfnSource)
            m_pfnSource(m_pSourceUser, out);
    }

    qCLensFlareRuntimeHolder& GetRuntimeHolder() { return m_oHolder; }
    qCLensFlareSettingsGroup& GetSettings() { return m_oHolder.m_oSettings; }

    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bSecondFlag = true;
    f32 m_fQuerySize = 0.1f;

private:
    static void PoolSource(void* object, qSLensFlareSource& source, const qCMatrix4&, const qCCamera&);

    SourceCallback m_pfnSource = nullptr;
    void* m_pSourceUser = nullptr;
    qCLensFlareRuntimeHolder m_oHolder;
};
