// The animation tester: a mesh shown through its own geometry component, one animation played on
// its skeleton by a blend node of the tester's, optionally frozen at a time, two bones twisted
// about their local Z axis, and the skeleton, poses, boxes and bone trails drawn for inspection.
// The tester is a schedule step of its scene from game start to stop: each run animates the mesh.
// It also writes the animation's tracks and the mesh's geometry as text files.
#pragma once

#include "animation/AnimBlendNode.h"
#include "animation/Animation.h"
#include "animation/Pose.h"
#include "app/Scheduler.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoCptGeometry.h"
#include "resources/ResourceRef.h"

class qCAnimGraphic3dObject;
class qCMesh;

class qCAnimTesterGO : public qCGameObject, public qIScheduleStep
{
    Q_META_CLASS(qCAnimTesterGO, 85395920u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 7;
    static constexpr i32 kStepPriority = 0;

    qCAnimTesterGO();
    ~qCAnimTesterGO() override;

    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void OnEnterScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    void OnExitScene() override;
    void SetActive(bool active) override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    void GetDebugBox(qCOBox3& out) const override;
    qCVec3 GetPosition() const override { return m_v3Position; }
    void SetPosition(const qCVec3& position) override;
    qCQuaternion GetRotation() const override { return m_qRotation; }
    void SetRotation(const qCQuaternion& rotation) override;
    qCVec3 GetWorldPosition() const override { return m_v3WorldPosition; }
    void SetWorldPosition(const qCVec3& position) override;
    qCQuaternion GetWorldRotation() const override { return m_qWorldRotation; }
    void SetWorldRotation(const qCQuaternion& rotation) override;
    qCVec3 GetScale();
    void SetScale(const qCVec3& scale);
    const qCVec3& GetStoredScale() const { return m_v3Scale; }

    // Visibility follows the flags, then the animation advances by the step.
    void Execute(const qSTime& time) override;
    // Binds and plays the animation at once, frozen or at the play speed, then updates once.
    void Refresh();
    void SetAnimation(const qCTResourceRef<qCAnimation>& animation);
    qCTVector<qCMesh*>* GetMeshParts() const;
    // Text exports through the save dialog; nothing without an animation or an animated mesh.
    void DumpAnimation();
    void DumpMesh();

    qCAnimGraphic3dObject* GetAnimatedObject() const;
    const qSLocalPose& GetLocalPose() const { return m_oLocalPose; }
    const qSWorldPose& GetWorldPose() const { return m_oWorldPose; }
    qCAnimBlendNode& GetAnimNode() { return m_oAnimNode; }
    qCGoCptGeometry& GetGeometry() { return m_oGeometry; }
    i32 GetBone1Index() const { return m_iBone1Index; }
    bool IsInStep() const { return m_pSteps != nullptr; }

    f32 m_fBone1Angle = 0.0f;
    f32 m_fBone2Angle = 0.0f;
    qCTString<> m_sBone1{"Bone1"};
    qCTString<> m_sBone2{"Bone2"};
    bool m_bShow = true;
    bool m_bDrawSkeleton = true;
    bool m_bDrawSkeletonDefault = true;
    bool m_bDrawPoseBox = false;
    bool m_bDrawMeshBox = false;
    bool m_bDrawGrownPoseBox = false;
    bool m_bDrawSampledPose = false;
    bool m_bDrawTrails = false;
    bool m_bDrawPose = false;
    qCTResourceRef<qCAnimation> m_rrAnim;
    f32 m_fPlaySpeed = 1.0f;
    f32 m_fFixedTime = 0.0f;
    bool m_bUseFixedTime = false;

private:
    void Animate(const qSTime& time);
    void Twist(const qCTString<>& name, f32 angle, i32& index);
    void ApplyShown();
    void LeaveStep();

    qCVec3 m_v3ScaleCache{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Scale{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3WorldPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qWorldRotation;
    i32 m_iBone1Index = -1;
    i32 m_iBone2Index = -1;
    qCAnimBlendNode m_oAnimNode;
    qSLocalPose m_oLocalPose;
    qSWorldPose m_oWorldPose;
    qCGoCptGeometry m_oGeometry;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation;
    bool m_bShown = true;
    qCScheduler* m_pSteps = nullptr;
};

// The dump texts; each line ends with a line feed (written in text mode).
qCTString<> FormatAnimationDump(const qCAnimation& animation);
qCTString<> FormatMeshDump(const qCTVector<qCMesh*>& parts);
