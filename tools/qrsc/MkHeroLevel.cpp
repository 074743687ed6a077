// The hero sample level's objects ("Game\Sample_Hero.level.ot", written by qrsc mklevels): a basic
// hero standing on a static shape list ground is sent by an AI move call, some seconds in, to a
// dummy a few units ahead; its arrival logs one line.
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"
#include "game_objects/DummyGo.h"
#include "game_objects/Timer.h"
#include "physics/StaticShapeList.h"
#include "physics/CollisionMesh.h"
#include "world/BasicHeroGo.h"
#include "SampleTimeline.h"
#include "SampleEntities.h"

void AddHeroSampleObjects(qCGameLevel& level);

namespace
{
const qCVec3 kHeroStart(60.0f, 0.0f, 20.0f);
const qCVec3 kHeroGoal(60.0f, 0.0f, 24.0f);

} // namespace

void AddHeroSampleObjects(qCGameLevel& level)
{
    auto* ground = AddObject<qCPhysicStaticShapeListGo>(level, "SampleHeroGround");
    ground->GetShapeList().m_oCollisionMesh.Set("Collision"_qs, "SampleRamp.ocol"_qs, qCCollisionMesh::GetStaticMetaClass());
    ground->SetPosition(qCVec3(kHeroStart.m_fX, -1.0f, kHeroStart.m_fZ));
    auto* hero = AddObject<qCBasicHeroGo>(level, "SampleHero");
    hero->SetPosition(kHeroStart);
    auto* goal = AddObject<qCDummyGo>(level, "SampleHeroGoal");
    goal->SetPosition(kHeroGoal);
    auto* arrived = new qCLogGameCall();
    arrived->m_sMsg = qCTStringRef<qChar>("sample: hero arrived");
    arrived->m_eLevel = qSLogLevel::Info;
    hero->m_oAiMoveEndSignal.AddCall(arrived, true);
    auto* timer = AddObject<qCTimerGo>(level, "SampleHeroTimer");
    timer->m_bBeginOnGameStart = true;
    timer->m_fLoopDuration = qSampleTimeline::kHeroSent;
    timer->m_uLoopsCount = 1;
    auto* move = new qCBasicHeroAiMoveCall();
    move->m_pHero.SetPath("level:SampleHero"_qs);
    move->m_pDestination.SetPath("SampleHeroGoal"_qs);
    timer->m_oAllLoopsEndSignal.AddCall(move, true);
}
