/*
 * Implements two calls that a game-call signal can run, and the object that answers the second.
 * The sound call plays its description in 2D or at the signal's position. The event call finds a
 * position, walks the signal's scene and offers its message to each receiver, which tests distance
 * and filter before firing its own signal. That signal carries the event's position on, so a sound
 * call behind it plays where the event happened.
 */
#include "audio_video/audio/SoundCalls.h"

#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/LogicSignals.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Units.h"

#include <cmath>

namespace
{
void FillSoundCall(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCSoundCall::kVersionMajor, qCSoundCall::kVersionMinor);
    meta->SetLabel("Play sound"_qs);
}

// The time that the description's repeat limit is measured against; a call without a signal or
// scene counts as time 0.
f32 SceneTimeOf(const qIGameCall& call)
{
    const qCGameCallSignal* signal = call.GetSignal();
    const qCGameScene* scene = signal ? signal->GetScene() : nullptr;
    return scene ? scene->GetSceneTime().m_fTotal : 0.0f;
}
} // namespace

Q_META_CLASS_REGISTER(qCSoundCall, qIGameCall, MetaClassOption_NoCopy, &FillSoundCall)
Q_META_CLASS_REGISTER(qCSpatiatializedEventGameCall, qIGameCall, MetaClassOption_NoCopy,
                      &qCSpatiatializedEventGameCall::_RegisterMembers)
Q_META_CLASS_REGISTER(qCSpatiatializedEventReceiverGo, qCGameObject, MetaClassOption_NoCopy,
                      &qCSpatiatializedEventReceiverGo::_RegisterMembers)

bool qCSoundCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && s.SerializeObject(m_oSoundDesc, "m_oSoundDesc");
}

void qCSoundCall::Call()
{
    // -1 repeats without end, 0 plays once.
    const i32 loops = m_oSoundDesc.IsLooping() ? -1 : 0;
    const f32 time = SceneTimeOf(*this);
    if (m_oSoundDesc.Is2d())
    {
        // The member instance is passed, rather than null, so that OnExitScene can stop the sound
        // later.
        m_oSoundDesc.Play2d(time, loops, 1.0f, &m_o2dSound);
        return;
    }
    // Without running arguments the sound is placed at the origin.
    const qSGameCallArgs* args = GetArgs();
    m_oSoundDesc.Play3d(args ? args->m_vPosition : qCVec3(0.0f, 0.0f, 0.0f), time, loops, &m_o3dSound);
}

void qCSoundCall::OnExitScene()
{
    // Both instances stop before the description lets go of the sound they play.
    m_o2dSound.Stop();
    m_o3dSound.Stop();
    // The next start begins with a fresh scene time, so the old play time must not hold back its
    // first play.
    m_oSoundDesc.m_fLastPlayTime = 0.0f;
    m_oSoundDesc.m_rSound.Release();
}

void qCSpatiatializedEventGameCall::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCSpatiatializedEventGameCall;
    meta->SetLabel("Spatialized Event"_qs);
    Q_META_ATTRIBUTE(meta, C, m_sMessage, 0x0C0F0267u);
    if (auto* radius = Q_META_ATTRIBUTE(meta, C, m_fRadius, 0x0C0F0268u))
        radius->SetUnit(qUnits::Meters);
    Q_META_ATTRIBUTE(meta, C, m_pForcePosition, 0x0C0F0269u);
}

bool qCSpatiatializedEventGameCall::Serialize(qISerializer& s)
{
    // The order of the fields is the stored format, and the first failure skips the rest.
    return qIGameCall::Serialize(s) && s.SerializeString(m_sMessage, "m_sMessage") &&
           s.SerializeFloat(m_fRadius, "m_fRadius") && m_pForcePosition.Serialize(s);
}

void qCSpatiatializedEventGameCall::Call()
{
    const qSGameCallArgs* args = GetArgs();
    qCVec3 position = args ? args->m_vPosition : qCVec3(0.0f, 0.0f, 0.0f);
    // A forced object overrides the signal's position, using where that object is at the moment of
    // the call.
    if (const qCGameObject* forced = m_pForcePosition.Get(GoPtrReason_Other))
        position = forced->GetWorldPosition();
    const qCGameCallSignal* signal = GetSignal();
    qCGameScene* scene = signal ? signal->GetScene() : nullptr;
    if (!scene)
        return;
    // A receiver's signal may change the scene's list: the walk runs on a copy.
    const qCGameScene::Objects objects = scene->GetGameObjects();
    // The exact type test is what makes the cast valid; an object of a derived class is passed
    // over.
    for (qIGameSceneObject* object : objects)
        if (object && object->GetTypeId() == qCSpatiatializedEventReceiverGo::kTypeId)
            static_cast<qCSpatiatializedEventReceiverGo*>(object)->Receive(position, m_fRadius, m_sMessage);
}

void qCSpatiatializedEventReceiverGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCSpatiatializedEventReceiverGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Basic spatialized event receiver"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    SetClassCategory(meta, GetScriptAndStructureCategory());
    Q_META_ATTRIBUTE(meta, C, m_sMessageFilter, 0x0E41DC8Du);
    Q_META_ATTRIBUTE(meta, C, m_oSignal, 0x0E41DC8Eu);
    if (auto* radius = Q_META_ATTRIBUTE(meta, C, m_fRadius, 0x0E41DC8Fu))
        radius->SetUnit(qUnits::Meters);
}

bool qCSpatiatializedEventReceiverGo::Serialize(qISerializer& s)
{
    // The position is stored as three separate floats between the signal and the radius; moving
    // any of them breaks existing data.
    return qCGameObject::Serialize(s) && s.SerializeString(m_sMessageFilter, "m_sMessageFilter") &&
           SerializeGameCallSignal(s, m_oSignal) && s.SerializeFloat(m_v3Position.m_fX, "x") &&
           s.SerializeFloat(m_v3Position.m_fY, "y") && s.SerializeFloat(m_v3Position.m_fZ, "z") &&
           s.SerializeFloat(m_fRadius, "m_fRadius");
}

void qCSpatiatializedEventReceiverGo::OnEnterScene()
{
    // The base enters first, then the signal starts; OnExitScene undoes the two in reverse order.
    qCGameObject::OnEnterScene();
    StartSignals(GetScene(), {&m_oSignal});
}

void qCSpatiatializedEventReceiverGo::OnSceneChanged()
{
    qCGameObject::OnSceneChanged();
    SignalsSceneChanged({&m_oSignal});
}

void qCSpatiatializedEventReceiverGo::OnExitScene()
{
    StopSignals({&m_oSignal});
    qCGameObject::OnExitScene();
}

void qCSpatiatializedEventReceiverGo::Check(u32 pass, qCCheckReport& report)
{
    qCGameObject::Check(pass, report);
    CheckSignals(pass, report, this, {&m_oSignal});
}

void qCSpatiatializedEventReceiverGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCGameObject::DebugDraw(renderer, params);
    if (!renderer)
        return;
    // Shows the receiver's own radius, which Receive does not use.
    renderer->DrawSphere(qSImSphere(m_v3Position, m_fRadius, m_fRadius * m_fRadius, 16, 8), params.m_oDrawParams);
}

bool qCSpatiatializedEventReceiverGo::Receive(const qCVec3& position, f32 radius, const qCTString<qChar>& message)
{
    const f32 dx = m_v3Position.m_fX - position.m_fX, dy = m_v3Position.m_fY - position.m_fY,
              dz = m_v3Position.m_fZ - position.m_fZ;
    // A cheap test per axis that drops far receivers before the squares are computed. A negative
    // radius rejects everything here.
    if (std::fabs(dx) > radius || std::fabs(dy) > radius || std::fabs(dz) > radius)
        return false;
    // Compares squares to avoid a root. For a radius of 5, an offset of (4, 4, 0) passes the axis
    // test but fails here, as 32 > 25; a distance of exactly 5 is accepted.
    if (dx * dx + dy * dy + dz * dz > radius * radius)
        return false;
    // An empty message reaches every filter and an empty filter takes every message; only two
    // non-empty texts must match.
    if (!message.IsEmpty() && !m_sMessageFilter.IsEmpty() && !(message == m_sMessageFilter))
        return false;
    // The event's position is passed, not the receiver's.
    m_oSignal.Fire(qSGameCallArgs(this, position));
    return true;
}
