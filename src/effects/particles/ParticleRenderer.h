// The base of particle renderers: settings stored in effect files and the runtime that draws the
// particles of its effect's holder when the pipeline collects it; and the billboard renderer,
// which draws them as camera-facing quads, alone or merged into the view's shared tanks.
#pragma once

#include "effects/ParticleEffector.h"
#include "effects/ParticleOrientType.h"
#include "render/Material.h"

class qCImRenderer;
class qCPartHolder3dObject;
class qI3dGraphNode;
class qIRenderCollector;

// Whether small clouds merge into shared tanks, and the count from which a cloud draws alone.
inline constexpr bool kParticleBatching = true;
inline constexpr u32 kParticleBatchLimit = 50;

class qI3dParticleRendererSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dParticleRendererSetting, 0x04BF4881u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // The active flag; the culling switch and distance from minor 2.
    bool Serialize(qISerializer& s) override;
    // The largest particle size as this renderer draws it (unchanged here).
    virtual f32 AdjustMaxParticleSize(f32 size) const { return size; }
    // The editor's drawing at a transform; no renderer kind draws anything of its settings.
    virtual void DebugDraw(const qCMatrix4&, qCImRenderer&, u32 /*view*/) const {}

    bool IsActive() const { return m_bActive; }
    void UiSetActive(bool active) { m_bActive = active; }
    bool IsMaxDistanceEnabled() const { return m_bMaxDistanceEnabled; }
    void UiSetMaxDistanceEnabled(bool enabled) { m_bMaxDistanceEnabled = enabled; }
    f32 GetMaxDistance() const { return m_fMaxDistance; }
    void UiSetMaxDistance(f32 distance) { m_fMaxDistance = distance; }

    bool m_bActive = true;
    bool m_bMaxDistanceEnabled = false;
    f32 m_fMaxDistance = 0.0f;
};

class qI3dParticleRenderer : public qIRsRuntime
{
    Q_META_CLASS(qI3dParticleRenderer, 0x04BF487Fu)

public:
    virtual void Update(const qSParticleUpdateContext&, const qSTime&) {}
    virtual void Reset(bool) {}
    // Draws the holder's particles for the view being collected; true when it handed the view
    // something of its own.
    virtual bool Collect(qIRenderCollector&, qCPartHolder3dObject&) { return false; }
    // Whether the renderer draws the particles themselves (lights and child effects do not).
    virtual bool DrawsParticles() const { return true; }
    // The editor's drawing under the node the effect hangs from; nothing for billboards.
    virtual void DebugDraw(qCImRenderer&, u32 /*view*/, const qI3dGraphNode* /*parent*/) {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}

    // Takes the active flag (telling OnEnabled or OnDisabled of a change) and the culling
    // distance (FLT_MAX when culling is off).
    void _ApplySettings(qIRsSettings* settings) override;

    f32 m_fMaxDistance = 3.4028235e38f;
    bool m_bShown = true;
    bool m_bEnabled = true;
    // Set by the effect before each update: the renderer may merge into the view's shared tanks.
    bool m_bBatchable = true;
};

class qI3dBillboardParticleRendererSettings : public qI3dParticleRendererSetting
{
    Q_META_CLASS(qI3dBillboardParticleRendererSettings, 0x04BF53F5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // After the base: a dropped texture reference (minor 0), the material (from 1, resolved when
    // not empty), the orient type (from 2; above 4 fails the read).
    bool Serialize(qISerializer& s) override;
    // The former class name reads as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    const qCResourceRef& Ui_GetMaterialRef() const { return m_oMaterial; }
    // Copies ref and resolves it in the material library unless it is empty.
    void Ui_SetMaterialRef(const qCResourceRef& ref);

    qCMaterialRef m_oMaterial;
    qSParticleOrientType::EType m_eOrientType = qSParticleOrientType::FaceCamera;
};

class qI3dBillboardParticleRenderer : public qI3dParticleRenderer
{
    Q_META_CLASS(qI3dBillboardParticleRenderer, 0x04BF53AFu)

public:
    // Nothing without particles or without a resolved material. A small batchable cloud is
    // appended, in world space, to the view's shared tank of its drawing state (false); any other
    // becomes one draw of its own (true).
    bool Collect(qIRenderCollector& collector, qCPartHolder3dObject& holder) override;
};
