/*
 * Waits out the start delay, adds the walkers to the first crowd of the scene's navigation world,
 * then polls their positions until they are near their targets. GameUpdate does this in stages
 * held by two flags: waiting, walking, arrived. The handles stored on the joining update are what
 * later updates read the agents through.
 */
#include "samples/CrowdSampleGo.h"

#include "app/Scheduler.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourWorld.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCCrowdSampleGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCCrowdSampleGo::_RegisterMembers)

void qCCrowdSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Crowd sample"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    SetClassCategory(meta, GetSampleCategory());
}

qCCrowdSampleGo::qCCrowdSampleGo()
{
    SetHasGameUpdate(true);
}

bool qCCrowdSampleGo::Serialize(qISerializer& s)
{
    if (!qIImmaterialGo::Serialize(s) || !s.SerializeFloat(m_fStartDelay, "m_fStartDelay"))
        return false;
    // The coordinates carry no names, so their order is the format: walker 0's start, walker 0's
    // target, walker 1's start and so on, 18 floats in all.
    for (u32 i = 0; i < kWalkers; ++i)
        for (qCVec3* v : {&m_av3Start[i], &m_av3Target[i]})
            if (!s.SerializeFloat(v->m_fX, nullptr) || !s.SerializeFloat(v->m_fY, nullptr) ||
                !s.SerializeFloat(v->m_fZ, nullptr))
                return false;
    return true;
}

void qCCrowdSampleGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    m_fTime = 0.0f;
}

void qCCrowdSampleGo::GameUpdate(const qSTime& time)
{
    qIImmaterialGo::GameUpdate(time);
    m_fTime += time.m_fElapsed;
    if (m_bArrived || m_fTime < m_fStartDelay)
        return;
    if (!m_bStarted)
    {
        qCDetourSceneContext* context = FindDetourSceneContext(GetScene());
        qCDetourCrowd* crowd = context ? context->m_oWorld.GetCrowds().GetFirst() : nullptr;
        // Without a crowd m_bStarted stays false, so the next update looks again.
        if (!crowd || crowd == context->m_oWorld.GetCrowds().GetEnd())
            return;
        m_bStarted = true;
        for (u32 i = 0; i < kWalkers; ++i)
        {
            m_aoWalkers[i] = crowd->AddAgent(m_av3Start[i]);
            // A refused target is only logged; that walker stays in the crowd and still counts in
            // the arrival test.
            if (!m_aoWalkers[i].RequestMoveTarget(m_av3Target[i]))
                qLogWarn("%s: walker %u found no target on the mesh", GetName().CStr(), i);
        }
        qLogInfo("Sample navigation: three walkers joined the crowd");
        return;
    }
    for (u32 i = 0; i < kWalkers; ++i)
    {
        const dtCrowdAgent* agent = m_aoWalkers[i].GetAgent();
        if (!agent)
            return;
        // Height is ignored: an agent at (4, 1, 3.4) with its target at (4, 0, 3) is 0.4 away and
        // has arrived.
        const f32 dx = agent->npos[0] - m_av3Target[i].m_fX, dz = agent->npos[2] - m_av3Target[i].m_fZ;
        if (std::sqrt(dx * dx + dz * dz) > kArrivalDistance)
            return;
    }
    m_bArrived = true;
    qLogInfo("Sample navigation: the crowd walked its three walkers to their targets");
}
