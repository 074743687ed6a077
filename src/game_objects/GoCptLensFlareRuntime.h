// The lens flare of a placed object (a light, a spawner): shows a flare at the source its owner
// reports while it is shown. Its description comes from a lens-flare settings object found by
// name, so that many flares share one. Drawing belongs to the effects: they install the runtime
// helper that files the flare's quads in the shared lens layer and fades them by occlusion.
#pragma once

#include "game_objects/GoComponent.h"
#include "maths/Vector.h"

#include <memory>

class qCCamera;
class qCLensRenderLayer;
class qCMatrix4;

// Where a flare is, which way it faces and how strong it is (0 = invisible).
struct qSLensFlareSource
{
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Direction{0.0f, 0.0f, 1.0f};
    f32 m_fIntensity = 1.0f;
};

// One placed flare's runtimes, layer and occlusion record; main thread only.
class qILensFlareRuntimeHelper
{
public:
    using SourceFunction = void (*)(void* object, qSLensFlareSource& source, const qCMatrix4& viewProj,
                                    const qCCamera& camera);

    virtual ~qILensFlareRuntimeHelper() = default;

    // The source asked at every emission; unbound, the source keeps its initial values.
    virtual void SetSource(void* object, SourceFunction function) = 0;
    // Attaches when shown with a settings group, detaches otherwise.
    virtual void Update() = 0;
    // Store a changed value, then Update.
    virtual void SetShown(bool shown) = 0;
    virtual bool IsShown() const = 0;
    // The settings group of a lens-flare settings object (none for null or another class); a
    // changed group is stored, then Update.
    virtual void SetSettingsObject(qCGameObject* object) = 0;
    virtual void SetOcclusionQuery(bool on) = 0;
    virtual bool GetOcclusionQuery() const = 0;
    virtual void SetQueryRadius(f32 radius) = 0;
    virtual f32 GetQueryRadius() const = 0;
    // An explicit layer in place of the shared lens layer (null: the shared one).
    virtual void SetLayer(qCLensRenderLayer* layer) = 0;
    // Shown with a settings group.
    virtual bool IsActive() const = 0;
    // The quads are filed in a layer.
    virtual bool IsAttached() const = 0;
    virtual void ReleaseQueries() = 0;
    // Leaving the scene: source unbound when the helper bound it, detached, queries released,
    // runtimes destroyed.
    virtual void Reset() = 0;
};

// Installed by the effects before any flare is built; without one a flare keeps its switches and
// draws nothing.
using qLensFlareRuntimeHelperFactory = qILensFlareRuntimeHelper* (*)();
void SetLensFlareRuntimeHelperFactory(qLensFlareRuntimeHelperFactory factory);

class qCGoCptLensFlareRuntime : public qCGoComponent
{
    Q_META_CLASS(qCGoCptLensFlareRuntime, 0x000D6005u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    using SourceCallback = void (*)(void* user, qSLensFlareSource& out);

    qCGoCptLensFlareRuntime();
    qCGoCptLensFlareRuntime(const qCGoCptLensFlareRuntime&) = delete;
    qCGoCptLensFlareRuntime& operator=(const qCGoCptLensFlareRuntime&) = delete;
    ~qCGoCptLensFlareRuntime() override;

    // The settings pointer, the stored flag (1.1), a dropped bool (1.2 to 1.4), the occlusion
    // switch (1.3) and the query radius (1.4); read values go to the helper.
    bool Serialize(qISerializer& s) override;
    // In the scene, then the helper's Update.
    void OnEnterScene() override;
    // A settings object that resolves supplies its group.
    void OnSceneChanged() override;
    // The helper is reset and the settings object let go.
    void OnExitScene() override;
    void OnGameStop() override;
    void Check(u32 pass, qCCheckReport& report) override;

    void SetSource(SourceCallback callback, void* user, qCGameObject* sourceObject)
    {
        m_pfnSource = callback;
        m_pSourceUser = user;
        m_pSourceObject = sourceObject;
    }
    // The source as its callback reports it; false without one.
    bool GetSource(qSLensFlareSource& out) const;
    qCGameObject* GetSourceObject() const { return m_pSourceObject; }

    void SetShown(bool shown) { m_pHelper->SetShown(shown); }
    bool IsShown() const { return m_pHelper->IsShown(); }
    f32 GetQueryRadius() const { return m_pHelper->GetQueryRadius(); }
    void SetLayer(qCLensRenderLayer* layer) { m_pHelper->SetLayer(layer); }
    qILensFlareRuntimeHelper& GetHelper() { return *m_pHelper; }

    bool m_bStoredFlag = true;
    bool m_bOcclusionQuery = true;
    f32 m_fQueryRadius = 0.1f;
    qCTGoPtr<qCGameObject> m_oSettings;

private:
    static void HelperSource(void* object, qSLensFlareSource& source, const qCMatrix4& viewProj,
                             const qCCamera& camera);

    std::unique_ptr<qILensFlareRuntimeHelper> m_pHelper;
    SourceCallback m_pfnSource = nullptr;
    void* m_pSourceUser = nullptr;
    qCGameObject* m_pSourceObject = nullptr;
};
