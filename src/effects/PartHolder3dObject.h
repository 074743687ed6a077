// The scene-graph face of a particle cloud: a 3D object whose local box is its particle tank's
// box, so that the graph files and culls the cloud as a whole.
#pragma once

#include "render/particles/ParticleTank.h"
#include "render/scenegraph/3dObject.h"

class qCPartHolder3dObject : public qI3dObject
{
    Q_META_CLASS(qCPartHolder3dObject, 0x00780088)

public:
    qCPartHolder3dObject() = default;

    // Drawn by the cloud's renderers.
    void Render(qIRenderCollector&) override {}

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
    qCTCountedRef<qCParticleTank> m_pTank;
};
