// The scene-graph face of a particle cloud: a 3D object whose local box is its particle tank's
// box, so that the graph files and culls the cloud as a whole.
#pragma once

#include "effects/framework/RsSettingsGroup.h"
#include "effects/particles/ParticleRenderer.h"
#include "render/particles/ParticleTank.h"
#include "render/scenegraph/3dObject.h"

class qCPartHolder3dObject : public qI3dObject
{
    Q_META_CLASS(qCPartHolder3dObject, 0x00780088)

public:
    using RendererPool = qCTRsRuntimePool<qI3dParticleRenderer>;
    // Told of every renderer that drew the cloud for a view.
    using Listener = void (*)(void* object, qCPartHolder3dObject& holder, qI3dParticleRenderer& renderer);

    // Holds a new dynamic tank.
    qCPartHolder3dObject();

    // Each enabled renderer of the pool draws the particles; listeners hear of those that did.
    // Nothing without particles or without a pool.
    void Render(qIRenderCollector& collector) override;
    void SetRendererPool(const RendererPool* pool) { m_pRendererPool = pool; }
    const RendererPool* GetRendererPool() const { return m_pRendererPool; }
    void AddListener(void* object, Listener listener);
    // The first entry with that object and function.
    void RemoveListener(void* object, Listener listener);
    u32 GetListenerCount() const { return m_vListeners.GetCount(); }

    // Thin particle operations over the tank; -1 when the tank is full.
    i32 AllocateParticle();
    i32 AddParticle(const qCVec3& position, f32 size);
    qSParticle* GetParticle(u32 index);
    u32 GetParticleCount() const { return m_pTank ? m_pTank->GetCount() : 0; }
    // The local box empties with the last particle.
    void RemoveParticle(u32 index);
    void ClearParticles();
    void SetParticleMargin(f32 margin);
    void RefreshLocalBox() { RefreshBounds(); }
    // Version word, two strings of a former reference (written empty, read and dropped), the tank;
    // the local box then takes the tank's.
    bool Serialize(qISerializer& s);

    // Holds tank (counted) and takes its box.
    void SetTank(qCParticleTank* tank);
    qCParticleTank* GetTank() const { return m_pTank.Get(); }
    // Takes the tank's box when it differs from the local box.
    void RefreshBounds();
    // The tank moved to time: its box is taken.
    void SetTankTime(f32 time);
    // A part of the tank was enabled: the tank's box is taken.
    void OnPartEnabled();
    // The tank stopped: nothing left to show.
    void StopTank();
    u32 GetLiveParticleCount() const { return m_pTank ? m_pTank->GetLiveCount() : 0; }
    // Null past the tank's slots.
    const qSParticle* GetParticle(u32 index) const;

private:
    struct SListener
    {
        void* m_pObject;
        Listener m_pFunction;
    };

    const RendererPool* m_pRendererPool = nullptr;
    qCTCountedRef<qCParticleTank> m_pTank;
    qCTVector<SListener> m_vListeners;
};
