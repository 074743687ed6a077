// The base of trail effectors: each acts on every point of every trail of its effect once a
// frame, after the emitters, and may stamp the head of each new trail when it begins.
#pragma once

#include "effects/trails/TrailGraphic3dObject.h"
#include "effects/trails/TrailUpdateContext.h"

class qCImRenderer;
class qI3dGraphNode;

class qI3dTrailEffectorSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dTrailEffectorSetting, 0x114F691Bu)

public:
    // The active flag alone (concrete settings write it themselves, first).
    bool Serialize(qISerializer& s) override;
    virtual void DebugDraw(const qCMatrix4&, qCImRenderer&) const {}

    bool GetActive() const { return m_bActive; }
    void UiSetActive(bool active) { m_bActive = active; }

    bool m_bActive = true;
};

class qI3dTrailEffector : public qIRsRuntime
{
    Q_META_CLASS(qI3dTrailEffector, 0x114F6920u)

public:
    // The head of a new trail and the tank it lives in.
    virtual void OnTrailBegin(qSTrailPoint& /*head*/, qCTrailTank&) { m_bFinished = false; }
    virtual void Update(const qSTrailUpdateContext&, const qSTime&) {}
    // The simulation matrix combined with the node's world matrix places what is drawn.
    virtual void DebugDraw(qCImRenderer&, u32 /*options*/, const qI3dGraphNode*, const qCMatrix4&) {}
    virtual void Finish() { m_bFinished = true; }
    virtual bool IsFinished() const { return m_bFinished; }
    virtual bool CanFinish() const { return true; }
    // Null selects the shared state of every trail effector.
    void SetRandomState(u32* state);

    bool m_bFinished = false;
    bool m_bActive = true;
    u32* m_pRandomState = nullptr;

protected:
    void _ApplySettings(qIRsSettings* settings) override;
};

// The shared random state of every trail effector without a seed of its own (starts at 1).
u32& GetSharedTrailEffectorRandomState();
