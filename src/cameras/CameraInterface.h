// What the camera scene context reads and calls on camera objects and camera staging zones.
#pragma once

#include "game_objects/GameObject.h"
#include "kernel/containers/NodeList.h"
#include "meta/GoPtr.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "render/Camera.h"

class qCCameraSceneContext;

// The base of every camera object.
class qICameraInterfaceGo : public qCGameObject
{
    Q_META_CLASS(qICameraInterfaceGo, 0x10A08144u)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qICameraInterfaceGo() = default;
    // A camera destroyed while the context points at it clears those pointers.
    ~qICameraInterfaceGo() override;

    // Writes the object's camera; may advance the object's own smoothing.
    virtual void ComputeCamera(qCCamera& out) = 0;
    // True when the object becomes the camera in use, false when it stops being so. (Named apart
    // from the game object's own activation.)
    virtual void SetCameraActive(bool active) = 0;
    // The object has just become the context's requested camera.
    virtual void OnRequested() {}

    // Files written before this interface existed record camera objects as plain game objects.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    // Set by the context that last requested or activated this camera.
    qCCameraSceneContext* m_pCameraContext = nullptr;
};

// A zone that, while its activator is inside, names the scene's camera and the blend into it.
class qCCameraStagingGO : public qCGameObject
{
    Q_META_CLASS(qCCameraStagingGO, 0x02849207u)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 8;

    qCCameraStagingGO() = default;
    // A zone destroyed while registered leaves the context.
    ~qCCameraStagingGO() override;

    // Stored versions 1.0 to 1.8.
    bool Serialize(qISerializer& s) override;
    // Resolves the four pointers and binds the scene's camera context.
    void OnEnterScene() override;
    // Leaves the context first when inside.
    void OnExitScene() override;
    // The activator is in: registered with the context.
    void Activate();
    void Deactivate();

    // The staging's blend: eye and up on straight lines, the view turning on the shortest arc,
    // distance to the look-at point, field of view and planes mixed linearly.
    static void BlendCameras(const qCCamera& from, const qCCamera& to, f32 weight, qCCamera& out);

    // Runtime state.
    bool m_bInside = false;
    qCCameraSceneContext* m_pContext = nullptr;

    // Settings (stored); the pointers below them hold what these resolve to.
    qCTGoPtrImpl<qCCameraStagingGO> m_oParentStagingPtr{this, 3};
    qCTGoPtrImpl<qCGameObject> m_oActivatorPtr{this, 3};
    qCTGoPtrImpl<qICameraInterfaceGo> m_oCameraPtr{this, 3};
    qCTGoPtrImpl<qCCameraStagingGO> m_oTransitionStagingPtr{this, 3};
    qCCameraStagingGO* m_pParentStaging = nullptr;
    qCGameObject* m_pActivator = nullptr;
    qICameraInterfaceGo* m_pCamera = nullptr;
    qCMatrix4 m_m4Zone;
    qCVec3 m_v3BoxMin{-30.0f, 0.0f, -30.0f};
    qCVec3 m_v3BoxMax{30.0f, 10.0f, 30.0f};
    f32 m_fMargin = 0.5f;
    f32 m_fBlendTime = 0.0f;
    i32 m_iPriority = 0;
    bool m_bDetectionAtStart = true;
    bool m_bLevelGate = false;
    qCCameraStagingGO* m_pTransitionStaging = nullptr;
    f32 m_fTransitionBlendTime = 0.0f;
};
