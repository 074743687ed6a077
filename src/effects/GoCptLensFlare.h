// The lens-flare component: draws a flare at whatever its source callback reports (position,
// facing and a light value). Its runtime holder keeps the lens render layer the runtimes draw in.
#pragma once

#include "effects/LightLensFlare.h"
#include "effects/framework/VisualEffect.h"
#include "game_objects/GoComponent.h"

// The component's runtimes and the layer they are in.
class qCLensFlareRuntimeHolder
{
public:
    // A different layer, while active: the runtimes leave the old one and, for a real layer, the
    // pool is rebuilt from the settings before they join it. The layer is kept in any case.
    void SetLayer(qCLensRenderLayer* layer);
    // The runtimes leave the current layer (when active) and the holder keeps none.
    void ReleaseLayer();

    qCLensRenderLayer* GetLayer() const { return m_pLayer; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }

    qCVisualEffectRtPool m_oPool;
    qCVisualEffectSettings m_oSettings;
    // Times the runtimes joined or left a layer.
    u32 m_uJoins = 0;
    u32 m_uLeaves = 0;

private:
    qCLensRenderLayer* m_pLayer = nullptr; // not owned
    bool m_bActive = false;
};

class qCGoCptLensFlare : public qCGoComponent
{
    Q_META_CLASS(qCGoCptLensFlare, 0x000155FAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    // Fills the record for the flare; user is the value given with the callback.
    using SourceCallback = void (*)(void* user, qSLensFlareSource& out);

    qCGoCptLensFlare() = default;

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

    static void _RegisterMembers(qIMetaClass* meta);

private:
    SourceCallback m_pfnSource = nullptr;
    void* m_pSourceUser = nullptr;
    qCLensFlareRuntimeHolder m_oHolder;
};
