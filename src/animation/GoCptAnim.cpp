#include "animation/GoCptAnim.h"

#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <vector>

Q_META_CLASS_REGISTER(qCGoCptAnimDic, qCGoComponent, MetaClassOption_None, &qCGoCptAnimDic::_RegisterMembers)
Q_META_CLASS_REGISTER(qCGoCptAnimTrack, qCGoComponent, MetaClassOption_None, &qCGoCptAnimTrack::_RegisterMembers)

void qCGoCptAnimDic::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Anim Dictionnary component"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCGoCptAnimDic, m_oAnimDic, NextMemberId()))
        a->SetLabel("Dictionnary"_qs);
}

bool qCGoCptAnimDic::Serialize(qISerializer& s)
{
    return qCGoComponent::Serialize(s) && s.SerializeObject(m_oAnimDic, nullptr);
}

void qCGoCptAnimTrack::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Anim track component"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCGoCptAnimTrack, m_bLoop, NextMemberId()))
        a->SetLabel("Loop"_qs);
}

bool qCGoCptAnimTrack::Serialize(qISerializer& s)
{
    return qCGoComponent::Serialize(s) && m_rAnimation.Serialize(s);
}

void qCGoCptAnimTrack::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    if (!m_rAnimation.IsEmpty())
        m_rAnimation.Resolve();
    m_uRuntime = 0;
}

void qCGoCptAnimTrack::OnExitScene()
{
    m_rAnimation.Release();
    qCGoComponent::OnExitScene();
}

void qCGoCptAnimTrack::OnGameStart()
{
    qCGoComponent::OnGameStart();
    m_uRuntime = 0;
}

void qCGoCptAnimTrack::OnGameStop()
{
    m_uRuntime = 0;
    qCGoComponent::OnGameStop();
}

void qCGoCptAnimTrack::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    const qCAnimation* animation = m_rAnimation.Get();
    if (!renderer || !animation || animation->GetTrackCount() != 1)
        return;
    const qCAnimationTrack& track = animation->GetTrack(0);
    std::vector<qCVec3> points;
    points.reserve(track.m_vKeys.GetCount());
    for (const qSBoneTransform& key : track.m_vKeys)
        points.push_back(key.m_v3Translation);
    renderer->DrawPolyline({u32(points.size()), points.data()}, false, qSImDrawParams::GetDefault());
}
