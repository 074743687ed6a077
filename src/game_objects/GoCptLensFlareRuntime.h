// The lens flare of a light object: shows a flare at the source its owner reports while its owner
// has it enabled. The flare description comes from a settings object found by name; drawing it is
// the effects' business, so here the component only keeps whether its flare runs.
#pragma once

#include "game_objects/GoComponent.h"
#include "maths/Vector.h"

struct qSLensFlareLightSource
{
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Direction{0.0f, 0.0f, 1.0f};
    f32 m_fIntensity = 0.0f;
};

class qCGoCptLensFlareRuntime : public qCGoComponent
{
    Q_META_CLASS(qCGoCptLensFlareRuntime, 0x000D6005u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    using SourceCallback = void (*)(void* user, qSLensFlareLightSource& out);

    qCGoCptLensFlareRuntime() : m_oSettings(this, 1) {}

    // The settings pointer, the stored flag (1.1), a dropped bool (1.2 to 1.4), the occlusion
    // switch (1.3) and the query radius (1.4).
    bool Serialize(qISerializer& s) override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void Check(u32 pass, qCCheckReport& report) override;

    void SetSource(SourceCallback callback, void* user, qCGameObject* sourceObject)
    {
        m_pfnSource = callback;
        m_pSourceUser = user;
        m_pSourceObject = sourceObject;
    }
    // The source as its callback reports it; false without one.
    bool GetSource(qSLensFlareLightSource& out) const;
    qCGameObject* GetSourceObject() const { return m_pSourceObject; }

    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    // The flare runs while both a source and the enabled flag are there.
    void Refresh() { m_bRunning = m_bEnabled && m_pfnSource; }
    bool IsRunning() const { return m_bRunning; }

    bool m_bStoredFlag = true;
    bool m_bOcclusionQuery = true;
    f32 m_fQueryRadius = 0.1f;
    qCTGoPtr<qCGameObject> m_oSettings;

private:
    SourceCallback m_pfnSource = nullptr;
    void* m_pSourceUser = nullptr;
    qCGameObject* m_pSourceObject = nullptr;
    bool m_bEnabled = false;
    bool m_bRunning = false;
};
