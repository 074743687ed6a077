// The particle bloc: a particle effect plays at the cinematic's placement from the bloc's start to
// its stop, on a scene-graph node of the bloc's own.
#pragma once

#include "effects/particles/ParticleEffect.h"
#include "game_framework/CineBloc.h"
#include "render/scenegraph/SceneGraph.h"

class qCCineBlocParticle : public qICineBloc
{
    Q_META_CLASS(qCCineBlocParticle, 0x04658941u)

public:
    qCCineBlocParticle();
    qCCineBlocParticle(const qCCineBlocParticle&) = delete;
    qCCineBlocParticle& operator=(const qCCineBlocParticle&) = delete;
    // A playing effect ends with the bloc.
    ~qCCineBlocParticle() override;

    // The bloc, the effect setting, the duration.
    bool Serialize(qISerializer& s) override;
    // Its own span, which stretching leaves alone.
    f32 GetDuration() const override { return m_fDuration; }
    // The node joins the scene's graph at the cinematic's placement and a new effect starts on it;
    // nothing outside a scene.
    void OnStart(const qSTime& time) override;
    // The effect's runtimes are switched off and it goes; the node leaves the graph.
    void OnStop(const qSTime& time) override;

    const qC3dParticleEffect* GetEffect() const { return m_pEffect; }
    const qCBasic3dGraphNode& GetNode() const { return m_oNode; }

    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fDuration = 5.0f;
    qC3dParticleEffectSetting m_oParticleSetting;

private:
    void EndEffect();

    qCBasic3dGraphNode m_oNode;
    qC3dParticleEffect* m_pEffect = nullptr; // owned while playing
};
