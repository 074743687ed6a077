/*
 * Runs one particle effect for the span of a cinematic bloc, on a graph node that is a member of
 * the bloc. OnStart puts the node in the scene, builds the effect from the bloc's setting and
 * starts it; EndEffect undoes this for both OnStop and the destructor. m_pEffect is non-null only
 * while an effect exists, so a second start creates no second effect and a second end finds
 * nothing to delete.
 */
#include "cinematics/ParticleCineBloc.h"

#include "app/Scheduler.h"
#include "cinematics/BlocHelpers.h"
#include "game_framework/Cinematic.h"
#include "meta/MetaField.h"

Q_META_CLASS_REGISTER(qCCineBlocParticle, qICineBloc, MetaClassOption_NoCopy, &qCCineBlocParticle::_RegisterMembers)

void qCCineBlocParticle::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCineBlocParticle;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Particle cinematic bloc"_qs);
    Q_META_ATTRIBUTE(meta, C, m_fDuration, 0x04658942u);
    Q_META_ATTRIBUTE(meta, C, m_oParticleSetting, 0x04658943u);
}

qCCineBlocParticle::qCCineBlocParticle()
{
    // The bloc owns its node: the graph must not delete it with its parent.
    m_oNode.SetHeldByOwner(true);
}

qCCineBlocParticle::~qCCineBlocParticle()
{
    EndEffect();
}

bool qCCineBlocParticle::Serialize(qISerializer& s)
{
    return qICineBloc::Serialize(s) && s.SerializeObject(m_oParticleSetting, "m_oParticleSetting") &&
           s.SerializeFloat(m_fDuration, "m_fDuration");
}

void qCCineBlocParticle::OnStart(const qSTime& time)
{
    qICineBloc::OnStart(time);
    qCGameScene* scene = GameSceneOf(*this);
    if (!scene || m_pEffect)
        return;
    scene->GetSceneGraph().GetRoot().AddChild(&m_oNode);
    m_oNode.SetTransformFromMatrix(m_pCinematic->m_mTransform);
    m_pEffect = new qC3dParticleEffect;
    m_pEffect->SetSettings(&m_oParticleSetting);
    // The runtime pools are synced with the setting's lists before emission is switched on and
    // Start runs.
    m_oParticleSetting.m_oEffectors.SyncRuntimePool(m_pEffect->m_oEffectorPool);
    m_oParticleSetting.m_oEmitters.SyncRuntimePool(m_pEffect->m_oEmitterPool);
    m_oParticleSetting.m_oRenderers.SyncRuntimePool(m_pEffect->m_oRendererPool);
    m_pEffect->m_pUser = scene;
    m_pEffect->m_pScene = scene;
    m_pEffect->Attach(&m_oNode);
    m_pEffect->SetEmitting(true);
    m_pEffect->Start(time);
}

void qCCineBlocParticle::OnStop(const qSTime& time)
{
    qICineBloc::OnStop(time);
    EndEffect();
}

void qCCineBlocParticle::EndEffect()
{
    if (m_pEffect)
    {
        m_pEffect->SetEmitting(false);
        m_pEffect->ResetAll(true);
        // The effect lets go of the node before it is deleted; only then does the node leave the
        // graph.
        m_pEffect->Detach();
        delete m_pEffect;
        m_pEffect = nullptr;
    }
    // Tested apart from the effect: the destructor also comes here for a bloc that never started.
    if (m_oNode.GetParent())
        m_oNode.RemoveFromParent();
}
