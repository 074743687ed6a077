// The player sample's own camera: the game's third-person camera ("Sample camera") following a
// dummy that the player's controller moves with the player ("the player"), and a staging zone over
// the walkway beyond the player's start that hands the scene to that camera once the player walks
// in. The player starts outside it, so the camera sample's cameras frame the other samples'
// pictures until then; in play, without the camera sample, a zone round the whole course gives the
// third-person camera from the start. The camera logs "Sample camera: following the player at D m"
// once it has settled behind the player.
#include "cameras/CameraInterface.h"
#include "game/cameras/TkCameraTps.h"
#include "game_framework/GameLevel.h"
#include "game_objects/DummyGo.h"

void AddPlayerCameraObjects(qCGameLevel& level, const qCVec3& start);

// Names the player's controller links to.
extern const char* const kSamplePlayerDummy;
const char* const kSamplePlayerDummy = "the player";

void AddPlayerCameraObjects(qCGameLevel& level, const qCVec3& start)
{
    // Where the player starts, before the controller first moves it.
    auto* dummy = new qCDummyGo();
    dummy->SetName(qCTStringRef<qChar>(kSamplePlayerDummy));
    dummy->SetPosition(start);
    level.AddGameObject(dummy);

    auto* camera = new qCTkCameraTpsGo();
    camera->SetName("Sample camera"_qs);
    camera->m_oTarget.SetPath(qCTStringRef<qChar>(kSamplePlayerDummy));
    // Turning about and looking at the body's middle, not its feet.
    camera->m_v3PivotOffset = qCVec3(0.0f, 0.8f, 0.0f);
    camera->m_v3LookAtOffsetHigh = qCVec3(0.0f, 0.8f, 0.0f);
    camera->m_v3LookAtOffsetLow = qCVec3(0.0f, 0.8f, 0.0f);
    level.AddGameObject(camera);

    // Above the camera sample's zones; from 0.8 m on along the walk (towards -x, away from the
    // camera sample's second camera) to beyond the walkway's end.
    auto* zone = new qCCameraStagingGO();
    zone->SetName("SamplePlayerCameraZone"_qs);
    zone->m_oActivatorPtr.SetPath(qCTStringRef<qChar>(kSamplePlayerDummy));
    zone->m_oCameraPtr.SetPath("Sample camera"_qs);
    zone->m_iPriority = 2;
    zone->m_fBlendTime = 0.5f;
    zone->SetPosition(start);
    zone->m_v3BoxMin = qCVec3(-15.0f, -1.0f, -1.5f);
    zone->m_v3BoxMax = qCVec3(-0.8f, 4.0f, 1.5f);
    level.AddGameObject(zone);

    // Play starts behind the player: a zone round the whole course, below every other zone, so
    // that the camera sample's zones (loaded beside play's level only in a run without the menus)
    // keep framing their pictures there.
    auto* course = new qCCameraStagingGO();
    course->SetName("SamplePlayerCourseCameraZone"_qs);
    course->m_oActivatorPtr.SetPath(qCTStringRef<qChar>(kSamplePlayerDummy));
    course->m_oCameraPtr.SetPath("Sample camera"_qs);
    course->m_iPriority = -1;
    course->SetPosition(start);
    course->m_v3BoxMin = qCVec3(-60.0f, -60.0f, -40.0f);
    course->m_v3BoxMax = qCVec3(40.0f, 30.0f, 40.0f);
    level.AddGameObject(course);
}
