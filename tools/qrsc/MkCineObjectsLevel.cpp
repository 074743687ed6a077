// The cine objects sample level's objects ("Game\Sample_CineObjects.level.ot", written by qrsc
// mklevels, loaded with -withlevel=): a cinematic object that plays on game start. Its timeline
// moves a cube from one marker to another (0.5 to 2 s) and turns it towards a third, hides a lamp
// for a second, blends in a render-settings object and suspends physics meanwhile, logs "Sample cine objects: cube arrived" at 2.5 s, teleports an entity to a marker at
// 3 s and sends it "Teleported" at 3.5 s (its listener logs "Sample cine objects: entity
// teleported"), holds at 4 s on a stick-time bloc until a second cinematic sends it "Release" at
// 4.5 s, then loads Game_Sub for a span of 1.5 s: "Sample cine objects: sub level loaded" is logged
// inside the span and "Sample cine objects: sub level unloaded" after it (about 5.5 s and 6.5 s of
// scene time). A level that cannot load is logged as an error. The cube is flat red, the entity a
// light-blue capsule, on a grey ground the lamp lights.
#include "SampleEntities.h"
#include "SampleView.h"

#include "cinematics/CinematicGo.h"
#include "cinematics/EntityCineBlocs.h"
#include "cinematics/LevelLoadBloc.h"
#include "cinematics/LogicCineBlocs.h"
#include "cinematics/ObjectCineBlocs.h"
#include "cinematics/SceneCineBlocs.h"
#include "entity/EntityCpntNamedEventListener.h"
#include "game_framework/StickTimeBloc.h"
#include "game_objects/BaseLightGo.h"
#include "game_objects/DummyGo.h"
#include "world/StaticMeshGo.h"
#include "SampleCinematic.h"

void AddCineObjectsSampleObjects(qCGameLevel& level);

namespace
{
// Far from the root's player sample, under the sample's own camera.
const qCVec3 kCineObjectsPlace(0.0f, 0.0f, -1000.0f);
constexpr f32 kMoveStart = 0.5f;
constexpr f32 kMoveLength = 1.5f;
constexpr f32 kCubeLog = 2.5f;
constexpr f32 kTeleport = 3.0f;
constexpr f32 kTeleportEvent = 3.5f;
constexpr f32 kStick = 4.0f;
constexpr f32 kRelease = 4.5f; // on the releasing cinematic's own timeline
// The main timeline's times after the hold (which lasts kRelease - kStick).
constexpr f32 kLoadStart = 4.2f;
constexpr f32 kLoadLength = 1.5f;
constexpr f32 kLoadedLog = 5.0f;
constexpr f32 kUnloadedLog = 6.0f;

template <class T>
T* Add(qCGameLevel& level, const char* name, const qCVec3& at)
{
    auto* object = new T();
    object->SetName(qCTStringRef<qChar>(name));
    object->SetPosition(at);
    level.AddGameObject(object);
    return object;
}

void AddLogBloc(qCCinematic& cinematic, f32 start, const char* message)
{
    auto* log = new qCLogGameCall();
    log->m_sMsg = qCTStringRef<qChar>(message);
    log->m_eLevel = qSLogLevel::Info;
    AddBloc<qCCineBlocGameCall>(cinematic, start)->m_oGameSignal.AddCall(log, true);
}

// The entity the selector names: the one the spawner spawned.
void SelectSpawned(qCCineEntityRetrieverSelector& selector, const char* spawner)
{
    selector.m_bThisEntity = false;
    auto* retriever = new qCSpawnerGoEntityRetriever();
    retriever->m_pSpawner.SetPath(qCTStringRef<qChar>(spawner));
    selector.SetRetriever(retriever);
}

qCCinematic& AddCinematic(qCGameLevel& level, const char* name, f32 duration)
{
    auto* go = new qCCinematicGo();
    go->SetName(qCTStringRef<qChar>(name));
    level.AddGameObject(go);
    go->GetComponent().m_bPlayOnStart = true;
    go->GetComponent().GetCinematic().SetDuration(duration);
    return go->GetComponent().GetCinematic();
}
} // namespace

void AddCineObjectsSampleObjects(qCGameLevel& level)
{
    // Looking along -z, away from the root, over the lamp's grey ground.
    AddSampleView(level, "SampleCineObjects", kCineObjectsPlace + qCVec3(0.0f, 4.0f, 4.0f),
                  kCineObjectsPlace + qCVec3(0.0f, 0.5f, -3.0f));
    AddSampleGround(level, "SampleCineObjects", kCineObjectsPlace + qCVec3(0.0f, 0.0f, -3.0f), 10.0f);
    auto* cube = Add<qCStaticMeshGO>(level, "SampleCineCube", kCineObjectsPlace + qCVec3(-2.0f, 0.5f, -4.0f));
    cube->GetGeometry().m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    cube->GetGeometry().SetMaterialReferenceCount(1);
    cube->GetGeometry().GetMaterialReferenceForWrite(0).Set("Materials"_qs, "SampleCineCube.mat.ot"_qs);
    Add<qCDummyGo>(level, "SampleCineFrom", kCineObjectsPlace + qCVec3(-2.0f, 0.5f, -4.0f));
    Add<qCDummyGo>(level, "SampleCineTo", kCineObjectsPlace + qCVec3(2.0f, 0.5f, -4.0f));
    Add<qCDummyGo>(level, "SampleCineWatch", kCineObjectsPlace + qCVec3(2.0f, 0.5f, 0.0f));
    Add<qCDummyGo>(level, "SampleCineArrival", kCineObjectsPlace + qCVec3(0.0f, 1.0f, -6.0f));
    auto* gradeGo = new qCRenderSettingsGo();
    gradeGo->SetName("SampleCineGrade"_qs);
    level.AddGameObject(gradeGo);
    auto* lamp = Add<qCOmniLightGo>(level, "SampleCineLamp", kCineObjectsPlace + qCVec3(0.0f, 3.0f, -4.0f));
    lamp->GetOmni().m_fRadius = 6.0f;

    qCEntitySettings& entity = AddEntity(level, "SampleCineEntity", kCineObjectsPlace + qCVec3(0.0f, 1.0f, -2.0f));
    AddSampleBody(entity, "Capsule.ogeo", 1.0f, "SampleSprayDrop.mat.ot");
    auto* listener = AddCpnt<qCEntityCpntNamedEventListenerSettings>(entity, "OnTeleported", true);
    listener->m_sEventName = "Teleported"_qs;
    Pick(listener->m_oCpntToActivate, "TeleportedLog");
    AddLogCpnt(entity, "TeleportedLog", "Sample cine objects: entity teleported");

    qCCinematic& cinematic = AddCinematic(level, "SampleCineObjects", kUnloadedLog + 0.5f);
    auto* move = AddBloc<qCCineBlocDummyAnim>(cinematic, kMoveStart);
    move->m_pTarget.SetPath("level:SampleCineCube"_qs);
    move->m_pPoint1.SetPath("level:SampleCineFrom"_qs);
    move->m_pPoint2.SetPath("level:SampleCineTo"_qs);
    move->m_eEase = qSEase::InOutSine;
    move->SetDuration(kMoveLength);
    auto* look = AddBloc<qCObjectLookAtCineBloc>(cinematic, kMoveStart + kMoveLength + 0.1f);
    look->m_pTarget.SetPath("level:SampleCineCube"_qs);
    look->m_pAt.SetPath("level:SampleCineWatch"_qs);
    auto* hide = AddBloc<qCShowHideCineBloc>(cinematic, kMoveStart);
    hide->m_pGo.SetPath("level:SampleCineLamp"_qs);
    hide->m_bShow = false;
    hide->SetDuration(1.0f);
    auto* grade = AddBloc<qCCineBlocRenderSettings>(cinematic, kMoveStart);
    grade->m_oRenderSettingsGos.Append("level:SampleCineGrade"_qs);
    grade->SetDuration(kMoveLength);
    grade->m_fFadeInDuration = 0.5f;
    grade->m_fFadeOutDuration = 0.5f;
    AddBloc<qCPreventPhysicWorldUpdateCineBloc>(cinematic, kMoveStart)->SetDuration(kMoveLength);
    AddLogBloc(cinematic, kCubeLog, "Sample cine objects: cube arrived");

    auto* teleport = AddBloc<qCEntityTeleportCineBloc>(cinematic, kTeleport);
    teleport->m_pTarget.SetPath("level:SampleCineArrival"_qs);
    SelectSpawned(teleport->m_oSelector, "level:SampleCineEntity");
    auto* told = AddBloc<qCEntityNamedEventSenderCineBloc>(cinematic, kTeleportEvent);
    told->m_sEventName = "Teleported"_qs;
    SelectSpawned(told->m_oSelector, "level:SampleCineEntity");

    AddBloc<qCStickTimeBloc>(cinematic, kStick)->m_sBlocName = "Release"_qs;
    auto* load = AddBloc<qCLevelLoadBloc>(cinematic, kLoadStart);
    load->m_rrStream.Set("Levels"_qs, "Game\\Game_Sub.level.ot"_qs);
    load->SetDuration(kLoadLength);
    AddLogBloc(cinematic, kLoadedLog, "Sample cine objects: sub level loaded");
    AddLogBloc(cinematic, kUnloadedLog, "Sample cine objects: sub level unloaded");

    qCCinematic& releaser = AddCinematic(level, "SampleCineReleaser", kRelease + 0.5f);
    auto* release = AddBloc<qCGoNamedEventCineBloc>(releaser, kRelease);
    release->m_pTarget.SetPath("level:SampleCineObjects"_qs);
    release->m_sEventName = "Release"_qs;
}
