// The cinematic camera sample level's objects ("Game\Sample_CineCamera.level.ot", written by qrsc
// mklevels, loaded with -withlevel=): a red cube before a grey backdrop and a cinematic that plays
// on start. Its camera root holds a point animation orbiting the cube a little; the field of view
// narrows from 70 to 35 degrees between 2 and 2.8 s and stays there, the camera shakes from 3.8 to
// 4.4 s, black bars for 2.35 show from 4.5 to 7.5 s with a 2D text from 5 to 6.5 s, and a black
// picture fades the scene out from 7 s, opaque from 8 s. After the cinematic an entity's animated
// camera takes the view at 10 s, close before the cube. Level timers log where each shot stands:
// "Sample cine camera: wide view" at 0.5 s, "...: narrow view" at 3 s, "...: black bars" at 5 s,
// "...: faded out" at 8.2 s and "...: animated camera" at 10.6 s.
#include "SampleEntities.h"

#include "cinematics/CamAnimPointsCineBloc.h"
#include "cinematics/CameraModifierCineBlocs.h"
#include "cinematics/CinematicGo.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"
#include "game/cameras/TkAnimatedCamera.h"
#include "game_objects/Timer.h"
#include "maths/Ease.h"
#include "ui/cine/ScreenOverlayCineBlocs.h"
#include "ui/cine/TwoDimCineBlocs.h"
#include "world/StaticMeshGo.h"
#include "SampleCinematic.h"

#include <cmath>

void AddCineCameraSampleObjects(qCGameLevel& level);

namespace
{
constexpr f32 kCinematicLength = 9.6f;
// High above the root level's world, which stays loaded beside the sample.
constexpr qCVec3 kCineCameraPlace{0.0f, 100.0f, 0.0f};

qCStaticMeshGO* AddMesh(qCGameLevel& level, const char* name, const char* mesh, const char* material, const qCVec3& at)
{
    auto* object = new qCStaticMeshGO();
    object->SetName(qCTStringRef<qChar>(name));
    level.AddGameObject(object);
    object->GetGeometry().m_oGeometry.Set("Meshes"_qs, qCTStringRef<qChar>(mesh));
    object->GetGeometry().SetMaterialReferenceCount(1);
    object->GetGeometry().GetMaterialReferenceForWrite(0).Set("Materials"_qs, qCTStringRef<qChar>(material));
    object->SetPosition(at);
    return object;
}

void AddTimedLog(qCGameLevel& level, const char* name, f32 seconds, const char* text)
{
    auto* timer = new qCTimerGo();
    timer->SetName(qCTStringRef<qChar>(name));
    level.AddGameObject(timer);
    timer->m_bBeginOnGameStart = true;
    timer->m_fLoopDuration = seconds;
    timer->m_uLoopsCount = 1;
    auto* log = new qCLogGameCall();
    log->m_sMsg = qCTStringRef<qChar>(text);
    log->m_eLevel = qSLogLevel::Info;
    timer->m_oAllLoopsEndSignal.AddCall(log, true);
}

void AddCineCameraCinematic(qCGameLevel& level)
{
    auto* go = new qCCinematicGo();
    go->SetName("SampleCineCamera"_qs);
    level.AddGameObject(go);
    qCGoCptCinematic& component = go->GetComponent();
    component.m_bPlayOnStart = true;
    qCCinematic& cinematic = component.GetCinematic();
    cinematic.SetDuration(kCinematicLength);

    // The camera root cuts in and out at once; the shot inside it orbits the cube by a sixth of a
    // turn, five metres away, at 70 degrees.
    auto* root = AddBloc<qCCamRootCineBloc>(cinematic, 0.0f);
    root->SetDuration(kCinematicLength);
    root->m_fBlendTime = 0.0f;
    auto* shot = AddBloc<qCCamAnimPointsCineBloc>(cinematic, 0.0f);
    shot->SetDuration(kCinematicLength);
    shot->m_eShot = qSCamAnimShot::Orbit;
    shot->m_iEase = qSEase::Linear;
    shot->m_v3StartEye = kCineCameraPlace + qCVec3(0.0f, 0.6f, -5.0f);
    shot->m_v3StartTarget = kCineCameraPlace;
    shot->m_v3EndEye = kCineCameraPlace + qCVec3(5.0f * std::sin(0.5236f), 0.6f, -5.0f * std::cos(0.5236f));
    shot->m_v3EndTarget = shot->m_v3StartTarget;
    shot->m_fStartFov = shot->m_fEndFov = 70.0f;

    // From 70 to 35 degrees over 0.8 s, then held until the cinematic ends.
    auto* fov = AddBloc<qCCineBlocCamFov>(cinematic, 2.0f);
    fov->SetDuration(kCinematicLength - 2.0f);
    const f32 narrowAt = 0.8f / fov->GetDuration();
    fov->m_oFovCurve.GetControlPoint(1).MoveTo(qCVec2(1.0f, 35.0f));
    qCControlPoint narrow;
    narrow.MoveTo(qCVec2(narrowAt, 35.0f));
    narrow.m_eType = qSControlPointControl::Linear;
    fov->m_oFovCurve.AddPoint(narrow);
    for (u32 i = 0; i < fov->m_oFovCurve.GetPointCount(); ++i)
    {
        qCControlPoint& point = fov->m_oFovCurve.GetControlPoint(i);
        point.m_eType = qSControlPointControl::Linear;
        point.m_v2InHandle = point.m_v2Position - qCVec2(0.01f, 0.0f);
        point.m_v2OutHandle = point.m_v2Position + qCVec2(0.01f, 0.0f);
    }
    fov->m_oFovCurve._RebuildSamples();

    auto* shake = AddBloc<qCCineBlocCamShake>(cinematic, 3.8f);
    shake->SetDuration(0.6f);
    shake->m_oShake.m_oMoveX.m_fAmplitudeMean = 0.03f;
    shake->m_oShake.m_oMoveX.m_fFrequenceMean = 12.0f;
    shake->m_oShake.m_oRollZ.m_fAmplitudeMean = 0.01f;
    shake->m_oShake.m_oRollZ.m_fFrequenceMean = 9.0f;

    auto* bars = AddBloc<qCCineBlocBlackBars>(cinematic, 4.5f);
    bars->SetDuration(3.0f);
    bars->SetFadeDuration(0.25f);
    // Over the HUD too.
    bars->m_bBehindAllWindows = false;

    auto* text = AddBloc<qCCineBloc2dText>(cinematic, 5.0f);
    text->SetDuration(1.5f);
    text->m_sText = "A cinematic camera"_qs;
    text->m_eParentAnchorX = text->m_eWindowAnchorX = 1;
    text->m_fPosX = 0.0f;
    text->m_fPosY = 0.7f;

    // Any picture drawn black: its colour multiplies the texture.
    auto* fade = AddBloc<qCPictureCineBlocFadeOut>(cinematic, 7.0f);
    fade->SetDuration(2.5f);
    fade->m_fHoldDuration = 1.5f;
    fade->m_rrTexture.Set("Textures"_qs, "Checker.png"_qs);
    fade->m_oColor = qCColor(0.0f, 0.0f, 0.0f, 1.0f);
}

// An entity whose animated camera, switched on by its timer once the cinematic is over, looks at
// the cube from 1.6 m through a still point shot, at once and for longer than any run.
void AddAnimatedCamera(qCGameLevel& level)
{
    qCEntitySettings& entity = AddEntity(level, "SampleCineAnimatedCamera", kCineCameraPlace);
    auto* camera = AddCpnt<qCTkEntityCpntAnimatedCameraSettings>(entity, "Camera", false);
    qCCinematic& cinematic = camera->m_oCinematic;
    cinematic.SetDuration(60.0f);
    auto* shot = AddBloc<qCCamAnimPointsCineBloc>(cinematic, 0.0f);
    shot->SetDuration(60.0f);
    shot->m_eShot = qSCamAnimShot::Static;
    shot->m_v3StartEye = kCineCameraPlace + qCVec3(0.4f, 0.3f, -1.6f);
    shot->m_v3StartTarget = kCineCameraPlace;
    shot->m_fStartFov = shot->m_fEndFov = 70.0f;
    AddDelay(entity, "Later", 10.0f, "Camera", true);
}
} // namespace

void AddCineCameraSampleObjects(qCGameLevel& level)
{
    AddMesh(level, "SampleCineCube", "Cube.ogeo", "SampleCineCube.mat.ot", kCineCameraPlace);
    // The plane faces up: a quarter turn about x makes it face the camera, ten metres behind the cube.
    qCStaticMeshGO* backdrop =
        AddMesh(level, "SampleCineBackdrop", "Plane.ogeo", "SampleCineBackdrop.mat.ot",
                kCineCameraPlace + qCVec3(0.0f, 0.0f, 10.0f));
    backdrop->SetRotation(qCQuaternion(-std::sin(0.7854f), 0.0f, 0.0f, std::cos(0.7854f)));
    backdrop->GetGeometry().m_bFlagU = false;
    backdrop->GetGeometry().SetScale(qCVec3(12.0f, 1.0f, 12.0f));
    AddCineCameraCinematic(level);
    AddTimedLog(level, "SampleCineWide", 0.5f, "Sample cine camera: wide view");
    AddTimedLog(level, "SampleCineNarrow", 3.0f, "Sample cine camera: narrow view");
    AddTimedLog(level, "SampleCineBars", 5.0f, "Sample cine camera: black bars");
    AddTimedLog(level, "SampleCineFaded", 8.2f, "Sample cine camera: faded out");
    AddAnimatedCamera(level);
    AddTimedLog(level, "SampleCineAnimated", 10.6f, "Sample cine camera: animated camera");
}
