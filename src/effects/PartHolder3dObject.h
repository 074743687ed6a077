// The scene-graph face of a particle cloud: a 3D object whose local box is its particle tank's
// box, so that the graph files and culls the cloud as a whole.
#pragma once

#include "kernel/containers/RefCount.h"
#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "render/scenegraph/3dObject.h"

#include <cstddef>

// One particle: 32 words shared by every emitter, effector and renderer. Position and velocity
// (units per second) first; the remaining life is word 24.
struct qSParticle
{
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};
    f32 m_afData[18] = {};
    f32 m_fLife = 0.0f;
    f32 m_afTail[7] = {};
};
static_assert(sizeof(qSParticle) == 128 && offsetof(qSParticle, m_fLife) == 96);

struct qSNearParticle
{
    u32 m_uIndex = 0;
    f32 m_fSquaredDistance = 0.0f;
};

// The particles of one cloud and their box. The slots hold live and dead particles alike.
class qCParticleTank : public qCRefCountObject
{
public:
    qCParticleTank() = default;
    qCParticleTank(const qCParticleTank&) = delete;
    qCParticleTank& operator=(const qCParticleTank&) = delete;

    // The particles with a positive remaining life nearest to point, at most the maximum, nearest
    // first.
    void FindNearest(const qCVec3& point, qCTVector<qSNearParticle>& out) const;
    u32 GetLiveCount() const;

    qCBox3 m_oBox = qCBox3::Empty;
    qCTVector<qSParticle> m_vParticles;
    u32 m_uMaxNearest = 16;
    f32 m_fTime = 0.0f;
    bool m_bRunning = false;
};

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
