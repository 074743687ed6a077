// The scene's camera context: each frame it takes the one requested camera object (or the current
// staging zone's), cuts or blends to it on a switch, writes the result into the game camera and
// then runs the camera modifier tree over it.
#pragma once

#include "app/Scheduler.h"
#include "cameras/CameraInterface.h"
#include "cameras/CameraModifier.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/NodeList.h"
#include "render/Camera.h"

#include <functional>
#include <vector>

class qCGameScene;
class qCCameraSceneContext;

// The share of scale a blend towards next keeps when it interrupts one from previous that has
// reached current: the larger of the angular share and the share of the look-at points' distance
// still left (the scene's own switches measure the eyes instead, ComputeInterruptedBlendTime).
f32 GetCameraTransitionFraction(const qCCamera& previous, const qCCamera& current, const qCCamera& next, f32 scale);

// Shows the context in the tool windows: the current camera and staging by name, read only.
class qCCameraSceneContextDebugObject : public qISerializable
{
    Q_META_CLASS(qCCameraSceneContextDebugObject, 0x08095825u)
public:
    explicit qCCameraSceneContextDebugObject(qCCameraSceneContext* context = nullptr) : m_pContext(context) {}
    bool Serialize(qISerializer&) override { return true; }
    // The requested camera's name, or "<no camera>".
    qCTString<qChar> Ui_GetCamera() const;
    // The current staging's name, or "<no staging>".
    qCTString<qChar> Ui_GetStaging() const;
    static void _RegisterMembers(qIMetaClass* meta);

    qCCameraSceneContext* m_pContext = nullptr;
};

class qCCameraSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCCameraSceneContext, 0x03641BB3u)
public:
    static constexpr i32 kClearStepPriority = 12000;
    static constexpr i32 kFinalStepPriority = -5000;
    using CameraChangedListener = std::function<void(qICameraInterfaceGo*)>;

    qCCameraSceneContext();
    ~qCCameraSceneContext() override;

    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;
    void OnSceneStart() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& context) override;

    // Valid for the current frame only: whoever wants a camera requests it every frame.
    void RequestCamera(qICameraInterfaceGo* camera);
    void RegisterStaging(qCCameraStagingGO* staging);
    void UnregisterStaging(qCCameraStagingGO* staging);
    // Clears every pointer to camera (it is leaving or being destroyed).
    void OnCameraRemoved(qICameraInterfaceGo* camera);
    // Links camera to this context (its m_pCameraContext) until UnbindCamera or the context goes,
    // so that neither outlives the other with a dangling pointer.
    void BindCamera(qICameraInterfaceGo* camera);
    // OnCameraRemoved, then the link is dropped on both sides.
    void UnbindCamera(qICameraInterfaceGo* camera);
    // The same for a staging zone (its m_pContext).
    void BindStaging(qCCameraStagingGO* staging);
    // Unregistered first when registered; then the link is dropped on both sides.
    void UnbindStaging(qCCameraStagingGO* staging);
    void ResetBlend();

    bool IsSnapping() const { return m_bSnap; }
    // A cut asked for by the game: for a few frames its cameras start over where they stand
    // instead of carrying their smoothing across.
    static constexpr u32 kCutFrames = 3;
    void RequestCut() { m_uCutFrames = kCutFrames; }
    bool IsCutRequested() const { return m_uCutFrames > 0; }
    qICameraInterfaceGo* GetActiveCamera() const { return m_pActiveCamera; }
    qICameraInterfaceGo* GetCurrentCamera() const { return m_pRequestedCamera; }
    qCCameraStagingGO* GetCurrentStaging() const { return m_pCurrentStaging; }
    const qCVec3& GetCurrentLookAt() const { return m_v3CurrentLookAt; }
    bool IsBlending() const { return m_fBlendDuration > 0.0f; }
    f32 GetBlendDuration() const { return m_fBlendDuration; }
    qCCameraModifier& GetRootModifier() { return m_oRootModifier; }
    // Made by Attach, gone after Detach.
    qCCameraSceneContextDebugObject* GetDebugObject() const { return m_pDebugObject; }
    std::vector<CameraChangedListener>& GetCameraChangedListeners() { return m_vListeners; }

    // The camera written each frame: the game's game camera once attached to a scene of a game,
    // else a camera of the context's own (or the one given here).
    void SetOutputCamera(qCCamera* camera) { m_pOutput = camera; }
    qCCamera& GetOutputCamera();
    // Whether camera is written each frame and the context shows some camera other than except:
    // then nothing else may write camera, or what reads it before the final step sees a camera
    // that is not the one drawn.
    bool ShowsOtherCameraIn(const qCCamera& camera, const qICameraInterfaceGo* except);

    // The two scene steps (public for the scene's scheduler and for tests).
    void _ClearCurrentCamera(const qSTime& time);
    void _FinalCameraUpdate(const qSTime& time);

    // max(angular, positional) share of duration still left between snapshot and new, relative
    // to old and new.
    static f32 ComputeInterruptedBlendTime(const qCCamera& old, const qCCamera& snapshot, const qCCamera& next,
                                           f32 duration);

    // What cinematic shakes read: their distance to the reference point (in the x-z plane when
    // the planar flag is 1) fades them between the near and far distances; the scale multiplies
    // every shake.
    qCVec3 m_v3ShakeReferencePoint{0.0f, 0.0f, 0.0f};
    u32 m_uShakePlanarDistance = 0;
    f32 m_fShakeNearDistance = 10.0f;
    f32 m_fShakeFarDistance = 20.0f;
    f32 m_fShakeIntensityScale = 1.0f;

private:
    // True when candidate lies on staging's parent chain.
    static bool IsAncestor(const qCCameraStagingGO* candidate, const qCCameraStagingGO* staging);
    void LogSwitch() const;

    qCGameScene* m_pGameScene = nullptr;
    qCCallScheduleStep m_oClearStep;
    qCCallScheduleStep m_oFinalStep;
    qCCameraModifier m_oRootModifier;
    std::vector<CameraChangedListener> m_vListeners;
    f32 m_fBlendElapsed = 0.0f;
    f32 m_fBlendDuration = 0.0f;
    bool m_bBlending = false;
    qCCamera m_oBlendSnapshot;
    bool m_bNoPreviousCamera = true;
    qCCamera m_oLastOutput;
    qICameraInterfaceGo* m_pActiveCamera = nullptr;
    qICameraInterfaceGo* m_pBlendSource = nullptr;
    qICameraInterfaceGo* m_pRequestedCamera = nullptr;
    qCCameraStagingGO* m_pCurrentStaging = nullptr;
    qCCameraStagingGO* m_pPreviousStaging = nullptr;
    bool m_bSnap = true;
    u32 m_uSnapFrames = 0;
    u32 m_uCutFrames = 0;
    // The registered (active) zones, newest first.
    qCTVector<qCCameraStagingGO*> m_vpStagings;
    qCVec3 m_v3CurrentLookAt{0.0f, 0.0f, 0.0f};
    qCTVector<qICameraInterfaceGo*> m_vpBoundCameras;
    qCTVector<qCCameraStagingGO*> m_vpBoundStagings;
    qCCamera m_oOwnOutput;
    qCCameraSceneContextDebugObject* m_pDebugObject = nullptr;
    qCCamera* m_pOutput = nullptr;
};
