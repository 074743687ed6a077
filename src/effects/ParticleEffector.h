// The bases of particle effectors: a settings class that effect files store and the runtime made
// from it, which edits the particles of its effect's tank once per effect update.
#pragma once

#include "effects/framework/RsRuntime.h"
#include "kernel/color/Color.h"
#include "maths/Matrix.h"

class qCGameScene;
class qCImRenderer;
class qCPartHolder3dObject;
class qI3dGraphNode;
class qCParticleTank;
class qIMetaClass;
struct qSParticle;
struct qSTime;

// What an effect hands its effectors and renderers on each update.
struct qSParticleUpdateContext
{
    qCGameScene* m_pScene = nullptr;  // the scene the effect plays in
    qCParticleTank* m_pTank = nullptr; // the effect's particles
    void* m_pUser = nullptr;
    qCPartHolder3dObject* m_pHolder = nullptr;
    qCMatrix4 m_mSimulation;
    qCMatrix4 m_mTransform;
    qCColor m_oParentColor{1.0f, 1.0f, 1.0f, 1.0f};
    qCVec3 m_v3ParentVelocity{0.0f, 0.0f, 0.0f};
};

// Where emitters and effectors draw in the editor: the parent node's world matrix times the
// effect's simulation matrix.
qCMatrix4 EditorDrawMatrix(const qI3dGraphNode* parent, const qCMatrix4& simulation);
// The editor marks of effectors, at that matrix: a white sphere of 0.1 at a point, and an arrow
// (head 0.3) from a point along a direction.
void DrawEffectorPoint(qCImRenderer& renderer, const qI3dGraphNode* parent, const qCMatrix4& simulation,
                       const qCVec3& point);
void DrawEffectorArrow(qCImRenderer& renderer, const qI3dGraphNode* parent, const qCMatrix4& simulation,
                       const qCVec3& from, const qCVec3& direction);

// The shared effector random state of unseeded effects.
u32& GetSharedEffectorRandomState();

class qI3dParticleEffectorSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dParticleEffectorSetting, 0x04BC30AAu)

public:
    // The active flag alone, unnamed.
    bool Serialize(qISerializer& s) override;
    // The largest particle size once this effector changed it (unchanged here).
    virtual f32 AdjustMaxParticleSize(f32 size) const { return size; }
    // The editor's drawing of the settings at transform m; nothing in any kind.
    virtual void DebugDraw(const qCMatrix4&, qCImRenderer&, u32 /*view*/) const {}

    bool GetActive() const { return m_bActive; }
    void UiSetActive(bool active) { m_bActive = active; }

    bool m_bActive = true;
};

class qI3dParticleEffector : public qIRsRuntime
{
    Q_META_CLASS(qI3dParticleEffector, 0x001DA1D4u)

public:
    // Takes the settings' active flag.
    virtual void OnSettingsSet();
    virtual void OnSettingsCleared() {}
    // Prepares one new particle.
    virtual void InitParticle(qSParticle&) {}
    virtual void Update(const qSParticleUpdateContext& context, const qSTime& time) = 0;
    virtual void Reset(bool) {}
    // The editor's drawing, in the world matrix of the parent node times the simulation matrix;
    // nothing here.
    virtual void DebugDraw(qCImRenderer&, u32 /*view*/, const qI3dGraphNode* /*parent*/, const qCMatrix4& /*simulation*/) {}
    // Null selects the shared effector random state.
    void SetRandomState(u32* state) { m_pRandomState = state ? state : &GetSharedEffectorRandomState(); }

    bool m_bEnabled = true;
    u32* m_pRandomState = &GetSharedEffectorRandomState();

protected:
    void _ApplySettings(qIRsSettings* settings) override;
    void _ReleaseSettings() override;

    qI3dParticleEffectorSetting* m_pSettings = nullptr;
};
