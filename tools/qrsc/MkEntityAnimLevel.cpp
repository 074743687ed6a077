// The entity animation sample level's objects ("Game\Sample_EntityAnim.level.ot", written by qrsc
// mklevels): an entity showing the sample skinned capsule whose graphic component evaluates an anim
// player; a clip plays Idle once, Walk for some cycles and Run once through three animatics handed
// to that player, then its follow-up game-call component logs a line.
#include "animation/EntityAnimClip.h"
#include "animation/EntityAnimPlayer.h"
#include "animation/EntityAnimatic.h"
#include "entity/EntityCpntGameCall.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"
#include "SampleTimeline.h"
#include "SampleEntities.h"

void AddEntityAnimSampleObjects(qCGameLevel& level);

namespace
{
// An animatic of the player playing file once or looping; its timeline spans one cycle.
void AddAnimatic(qCEntitySettings& entity, const char* name, const char* file, f32 duration, bool loop)
{
    auto* animatic = AddCpnt<qCEntityCpntAnimaticSettings>(entity, name);
    Pick(animatic->m_oAnimaticPlayer, "Player");
    animatic->m_bLoop = loop;
    animatic->m_rAnimation.Set("Animations"_qs, qCTStringRef<qChar>(file));
    animatic->m_oCinematic.m_fDuration = duration;
}
} // namespace

void AddEntityAnimSampleObjects(qCGameLevel& level)
{
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName("SampleAnimatedEntity"_qs);
    spawner->m_bMayBeOutsideSectors = true;
    spawner->SetPosition(qCVec3(6.0f, 0.0f, 6.0f));
    level.AddGameObject(spawner);
    qCEntitySettings& entity = spawner->GetSettings();

    auto* body = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(entity, "Body");
    body->m_bInitiallyActive = true;
    qC3dGraphicObjectSettings entry;
    entry.m_oGeometry.Set("Meshes"_qs, "SkinnedCapsule.ogeo"_qs);
    body->m_oProfile.SetAll(entry);
    Pick(body->m_oAnimation, "Player");

    AddCpnt<qCEntityCpntAnimPlayerSettings>(entity, "Player");
    AddAnimatic(entity, "Idle", "Idle.anim.ot", 2.0f, false);
    AddAnimatic(entity, "Walk", "Walk.anim.ot", 1.0f, true);
    AddAnimatic(entity, "Run", "Run.anim.ot", 0.6f, false);

    auto* ended = AddCpnt<qCEntityCpntGameCallSettings>(entity, "ClipEnded");
    auto* log = new qCLogGameCall();
    log->m_sMsg = qCTStringRef<qChar>("Sample entity animation: clip ended");
    log->m_eLevel = qSLogLevel::Info;
    ended->m_oSignal.AddCall(log, true);

    auto* clip = AddCpnt<qCEntityCpntAnimClipSettings>(entity, "Clip");
    clip->m_bInitiallyActive = true;
    Pick(clip->m_oIntro, "Idle");
    Pick(clip->m_oLoop, "Walk");
    Pick(clip->m_oOutro, "Run");
    Pick(clip->m_oFollowUp, "ClipEnded");
    clip->m_oLoopByCount.m_oDefault = qCEntityValueUnion(true);
    clip->m_oLoopCount.m_oDefault = qCEntityValueUnion(qSampleTimeline::kClipWalkCycles);
}
