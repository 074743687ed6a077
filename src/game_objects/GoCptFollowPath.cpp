/*
 * Walks a distance along a polyline and turns it into a point. OnEnterScene takes the path length
 * and resets the walk, then GameUpdate hands the elapsed time to Advance, which moves, turns or
 * wraps, clamps and looks the point up. The length is a copy, so points changed while in a scene
 * count for the limits only after the next OnEnterScene.
 */
#include "game_objects/GoCptFollowPath.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"

#include <cmath>

namespace
{
constexpr u32 kPathId = 0x003C4191u;
constexpr u32 kSpeedId = 0x0133D67Du;
constexpr u32 kLoopId = 0x0133D682u;
constexpr u32 kPingPongId = 0x0133D684u;
} // namespace

Q_META_CLASS_REGISTER(qCGoCptFollowPath, qCGoComponent, MetaClassOption_NoCopy, &qCGoCptFollowPath::_RegisterMembers)

void qCGoCptFollowPath::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Follow path component"_qs);
    RegisterMetaAttribute<qCGoCptFollowPath, &qCGoCptFollowPath::m_oPath>(meta, kPathId, "m_oPath"_qs);
    // The limits belong to the registered property. SetSpeed and Serialize store whatever they are
    // given.
    if (auto* speed = RegisterMetaProperty<qCGoCptFollowPath>(meta, kSpeedId, "GetSpeed/SetSpeed"_qs,
                                                              &qCGoCptFollowPath::GetSpeed, &qCGoCptFollowPath::SetSpeed))
    {
        speed->SetLabel("Speed"_qs);
        speed->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
        speed->AddConstraint(new qCTMaxMetaConstraint<f32>(kMaxSpeed));
    }
    if (auto* loop = RegisterMetaProperty<qCGoCptFollowPath>(meta, kLoopId, "GetLoop/SetLoop"_qs,
                                                             &qCGoCptFollowPath::GetLoop, &qCGoCptFollowPath::SetLoop))
        loop->SetLabel("Loop"_qs);
    if (auto* pingPong = RegisterMetaProperty<qCGoCptFollowPath>(
            meta, kPingPongId, "GetPingPong/SetPingPong"_qs, &qCGoCptFollowPath::GetPingPong,
            &qCGoCptFollowPath::SetPingPong))
        pingPong->SetLabel("Ping-pong"_qs);
}

qCGoCptFollowPath::qCGoCptFollowPath()
{
    // This path is 1 + 1.414 = 2.414 long, about 1.2 seconds one way at the default speed.
    m_oPath.AddPoint(qCVec3(0.0f, 0.0f, 0.0f));
    m_oPath.AddPoint(qCVec3(1.0f, 0.0f, 0.0f));
    m_oPath.AddPoint(qCVec3(0.0f, 1.0f, 0.0f));
    m_oPath.UpdateLength();
}

bool qCGoCptFollowPath::Serialize(qISerializer& s)
{
    return qCGoComponent::Serialize(s) && m_oPath.Serialize(s) && s.SerializeBool(m_bPingPong, "m_bPingPong") &&
           s.SerializeFloat(m_fSpeed, "m_fSpeed") && s.SerializeBool(m_bLoop, "m_bLoop");
}

void qCGoCptFollowPath::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    m_fPathLength = m_oPath.GetLength();
    m_fDistance = 0.0f;
    m_iDirection = 1;
}

void qCGoCptFollowPath::OnExitScene()
{
    qCGoComponent::OnExitScene();
}

void qCGoCptFollowPath::GameUpdate(const qSTime& time)
{
    Advance(time.m_fElapsed);
}

void qCGoCptFollowPath::Advance(f32 elapsed)
{
    m_fDistance += elapsed * m_fSpeed * f32(m_iDirection);
    // The direction is part of both tests so that a walk standing on an end and already heading
    // away from it is not turned again.
    const bool pastStart = m_fDistance <= 0.0f && m_iDirection < 0;
    const bool pastEnd = m_fDistance >= m_fPathLength && m_iDirection > 0;
    if ((pastStart || pastEnd) && m_bLoop)
    {
        // With length 2.414 and a step to 2.6, ping-pong turns round and the clamp below puts the
        // point at 2.414, while plain looping carries on at 0.186. One length is taken off per
        // step, so a longer overshoot ends in the clamp. The last branch serves a backward walk
        // whose ping-pong was switched off: it jumps to the end.
        if (m_bPingPong)
            m_iDirection = -m_iDirection;
        else if (m_fDistance >= m_fPathLength)
            m_fDistance -= m_fPathLength;
        else
            m_fDistance = m_fPathLength;
    }
    // A data-made NaN or infinite speed would leave the point undefined: it stays at the start.
    if (!std::isfinite(m_fDistance) || m_fDistance <= 0.0f)
        m_fDistance = 0.0f;
    else if (m_fDistance > m_fPathLength)
        m_fDistance = m_fPathLength;
    m_oPath.GetPointAtDistance(&m_v3Current, m_fDistance);
}
