// What the camera scene context reads and calls on camera objects and camera staging zones.
#pragma once

#include "game_objects/GameAtomStep.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoState.h"
#include "kernel/containers/NodeList.h"
#include "meta/GoPtr.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "render/Camera.h"

class qCCameraSceneContext;

// The engine's "Camera" debug-draw flag: camera objects and staging zones draw while it is on.
inline constexpr u32 kCameraDebugDrawFlagId = 0x1206E143u;
class qCGameLevel;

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
    // Editor drawing: the label at the object's position; while active in the hierarchy a frustum
    // from eye towards lookAt (aspect 16:9), in the view's colour when picked, else in the default
    // colour with near 0.2 and far 1. fov in degrees.
    virtual void DrawCameraGizmo(qCImRenderer* renderer, const qSGoDebugDrawParams& view, const qCVec3& eye,
                                 const qCVec3& lookAt, f32 fov, f32 aspect, f32 nearPlane, f32 farPlane,
                                 bool selected, bool highlighted);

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
    static constexpr i32 kUpdateStepPriority = 80;
    enum : i32
    {
        kForcedNone = 0,
        kForcedActive = 1,
        kForcedInactive = 2,
    };

    qCCameraStagingGO() = default;
    // A zone destroyed while registered leaves the context and its step.
    ~qCCameraStagingGO() override;

    // Stored versions 1.0 to 1.8.
    bool Serialize(qISerializer& s) override;
    // "<name>-<camera path>" ("Staging-" without a name) when a camera is named.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // Resolves the four pointers, binds the scene's camera context and follows the level's flag.
    void OnEnterScene() override;
    void OnSceneChanged() override;
    // Leaves the context first when inside.
    void OnExitScene() override;
    void Check(u32 pass, qCCheckReport& report) override;
    void OnGameStart() override;
    void OnGameStop() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The zone as an oriented box.
    void GetDebugBox(qCOBox3& out) const override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    void LoadState(qIGoState* state) override;
    qCVec3 GetPosition() const override { return m_m4Zone.GetTranslation(); }
    void SetPosition(const qCVec3& position) override;
    qCVec3 GetWorldPosition() const override { return GetPosition(); }
    void SetWorldPosition(const qCVec3& position) override { SetPosition(position); }
    qCQuaternion GetRotation() const override;
    // Replaces the rotation rows, each keeping its length as its scale.
    void SetRotation(const qCQuaternion& rotation) override;
    qCQuaternion GetWorldRotation() const override { return GetRotation(); }
    void SetWorldRotation(const qCQuaternion& rotation) override { SetRotation(rotation); }
    // Keeps the box centre; each half extent clamped to [0.1, 10000].
    void SetExtent(const qCVec3& halfExtents);
    qCVec3 GetExtent() const;

    // The per-frame detection (priority 80).
    void _GameUpdate(const qSTime& time);
    // The activator is in: registered with the context.
    void Activate();
    void Deactivate();
    // 0 none, 1 forced active, 2 forced inactive; re-evaluates on a change.
    void SetForcedMode(i32 mode);
    i32 GetForcedMode() const { return m_iForcedMode; }
    bool IsDetectionEnabled() const { return m_bDetectionEnabled; }
    bool IsUpdating() const { return m_oStep.IsMember(); }
    // Whether the detection step should run now.
    bool ComputeUpdateCondition() const;
    // Joins or leaves the detection step as the condition says (deactivating when it leaves).
    void Reevaluate();

    void Sc_ForceActivated() { SetForcedMode(kForcedActive); }
    void Sc_ForceDeactivated() { SetForcedMode(kForcedInactive); }
    void Sc_NoForcedActivation() { SetForcedMode(kForcedNone); }
    void Sc_EnableDetection();
    void Sc_DisableDetection();

    // The staging's blend: eye and up on straight lines, the view turning on the shortest arc,
    // distance to the look-at point, field of view and planes mixed linearly.
    static void BlendCameras(const qCCamera& from, const qCCamera& to, f32 weight, qCCamera& out);

    static void _RegisterMembers(qIMetaClass* meta);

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

private:
    void ResolvePointers();
    void _OnLevelActiveChanged(bool active);
    // Detection step membership; updating while a member.
    using Step = qCTGameAtomArrayScheduleStep<qCCameraStagingGO, &qCCameraStagingGO::_GameUpdate,
                                              kUpdateStepPriority, kTypeId>;
    qCGameAtomStepMembership m_oStep;
    bool m_bDetectionEnabled = false;
    i32 m_iForcedMode = kForcedNone;
    bool m_bLevelFlag = false;
    // The level whose flag is followed.
    qCGameLevel* m_pFollowedLevel = nullptr;
    // Alternates the inside-but-idle colour.
    mutable bool m_bBlink = false;
};

// The saved state of a staging zone: whether its detection is on.
class qCCameraStagingGoState : public qIGoState
{
    Q_META_CLASS(qCCameraStagingGoState, 5638u)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    bool Serialize(qISerializer& s) override;
    bool m_bDetectionEnabled = true;
};
