/*
 * Plays a particle effect from settings held in the component. Entering a scene creates a graph
 * node and an effect on it, and leaving destroys both, so the playback calls do nothing outside a
 * scene. Changed settings reach a living effect through ApplySettings, which also syncs the pools.
 * Playback starts at the scene's time.
 */
#include "effects/particles/GoCptParticleEffect.h"

#include "effects/framework/VisualEffect.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "render/scenegraph/SceneGraph.h"

Q_META_CLASS_REGISTER(qCGoCptParticleEffect, qCGoComponent, MetaClassOption_NoCopy,
                      &qCGoCptParticleEffect::_RegisterMembers)

void qCGoCptParticleEffect::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Particle component"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    using C = qCGoCptParticleEffect;
    if (auto* settings = RegisterMetaAttribute<C, &C::m_oParticleSetting>(meta, NextMemberId(), "m_oParticleSetting"_qs))
        settings->SetLabel("Settings"_qs);
    if (auto* method = RegisterMetaMethod<C>(meta, NextMemberId(), "UiTestEmitOneFrame"_qs, &C::UiTestEmitOneFrame, {}))
        method->SetLabel("Emit one"_qs);
}

qCGoCptParticleEffect::~qCGoCptParticleEffect()
{
    // Frees the effect and node when the component dies while still in a scene. In a destructor
    // the virtual call runs this class's own version.
    if (m_pEffect)
        OnExitScene();
}

bool qCGoCptParticleEffect::Serialize(qISerializer& s)
{
    if (!qCGoComponent::Serialize(s))
        return false;
    // Data with minor version 0 has a bool and a float between the base part and the settings.
    // They are read and dropped so that the settings start at the right place in the stream.
    if (!s.IsSaving() && s.GetClassVersion(GetStaticMetaClass()->GetTypeId()).m_uMinor == 0)
    {
        bool droppedFlag = false;
        f32 droppedValue = 0.0f;
        if (!s.SerializeBool(droppedFlag, nullptr) || !s.SerializeFloat(droppedValue, nullptr))
            return false;
    }
    return s.SerializeObject(m_oParticleSetting, nullptr);
}

void qCGoCptParticleEffect::SyncPools()
{
    // Needs a living effect; both callers make sure of it before calling.
    SyncParticlePools(m_oParticleSetting, *m_pEffect);
}

qSTime qCGoCptParticleEffect::SceneTime() const
{
    return GetScene() ? GetScene()->GetSceneTime() : qSTime{};
}

void qCGoCptParticleEffect::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    qCGameScene* scene = GetScene();
    // A second entry without an exit keeps the existing pair, which would otherwise leak.
    if (!scene || m_pEffect)
        return;
    m_pNode = new qCBasic3dGraphNode;
    scene->GetSceneGraph().GetRoot().AddChild(m_pNode);
    m_pEffect = new qC3dParticleEffect;
    m_pEffect->Attach(m_pNode);
    m_pEffect->SetSettings(&m_oParticleSetting);
    SyncPools();
    m_pEffect->m_pUser = scene;
    m_pEffect->m_pScene = scene;
}

void qCGoCptParticleEffect::OnExitScene()
{
    if (m_pEffect)
    {
        // Undone in reverse order of OnEnterScene: the effect leaves the node before the node is
        // deleted. The pointers are cleared so that a repeated call frees nothing twice.
        m_pEffect->Detach();
        delete m_pEffect;
        m_pEffect = nullptr;
    }
    if (m_pNode)
    {
        m_pNode->RemoveFromParent();
        delete m_pNode;
        m_pNode = nullptr;
    }
    qCGoComponent::OnExitScene();
}

void qCGoCptParticleEffect::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (m_pEffect && renderer)
        m_pEffect->DebugDraw(*renderer, EffectDebugOptions(params));
}

void qCGoCptParticleEffect::UiTestEmitOneFrame()
{
    if (!m_pEffect || !m_pNode)
        return;
    if (qCGameObject* owner = GetOwnerGo())
    {
        m_pNode->SetPosition(owner->GetWorldPosition());
        m_pNode->SetRotation(owner->GetWorldRotation());
    }
    // Taken once so that Start and EmitNow get the same time. Unlike Play, this leaves the
    // emitting switch as it is.
    const qSTime t = SceneTime();
    m_pEffect->Start(t);
    m_pEffect->EmitNow(t);
}

void qCGoCptParticleEffect::Play()
{
    if (!m_pEffect)
        return;
    m_pEffect->SetEmitting(true);
    m_pEffect->Start(SceneTime());
}

void qCGoCptParticleEffect::StopEmitting()
{
    // Only the switch changes; StopAndReset also resets the effect.
    if (m_pEffect)
        m_pEffect->SetEmitting(false);
}

void qCGoCptParticleEffect::StopAndReset()
{
    if (!m_pEffect)
        return;
    m_pEffect->SetEmitting(false);
    m_pEffect->ResetAll(true);
}

void qCGoCptParticleEffect::ApplySettings()
{
    if (!m_pEffect)
        return;
    m_pEffect->SetSettings(&m_oParticleSetting);
    SyncPools();
}

void qCGoCptParticleEffect::GetBounds(qCBox3& out) const
{
    if (m_pEffect)
        m_pEffect->GetBounds(out);
    else
        out = qCBox3::Empty;
}

void qCGoCptParticleEffect::SetTransform(const qCMatrix4& m)
{
    if (!m_pNode)
        return;
    // Position and rotation only: the node keeps its own scale.
    qCMatrix4 rotation = m;
    qCVec3 lengths(0.0f, 0.0f, 0.0f);
    qCQuaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    // The rows are normalised on a copy because a quaternion needs unit axes: rows of length 2
    // from a doubled scale become length 1. If that fails, q stays the identity, so the node still
    // moves but ends up unrotated.
    if (rotation.NormalizeAxes(lengths))
        q.SetFromRotationRows(rotation.GetRow(0), rotation.GetRow(1), rotation.GetRow(2));
    m_pNode->SetPosition(m.GetTranslation());
    m_pNode->SetRotation(q);
}

void qCGoCptParticleEffect::Enable(bool enabled)
{
    // The switch lives on the node, so a call outside a scene is not remembered for the next
    // entry.
    if (m_pNode)
        m_pNode->SetEnabled(enabled);
}
