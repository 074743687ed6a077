// Objects that move another game object every frame after every other step of the scene: the
// local-transform object carries its target at a local offset; the bone-attach object keeps its
// attached object on a bone of another object's skeleton.
#pragma once

#include "game_objects/GoBone.h"
#include "game_objects/PosRotGo.h"

class qCLocalTransformGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCLocalTransformGo, 0x07282684u)

public:
    static constexpr i32 kStepPriority = -2147483647 - 1;

    qCLocalTransformGo();
    // Leaves its step when still in one.
    ~qCLocalTransformGo() override;

    // The placement part, the target pointer, the start translation and rotation, active-on-start;
    // reading sets the current local translation and rotation to the start values.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    // Compare, store and mark the target's transform for the next frame.
    void SetWorldPosition(const qCVec3& position) override;
    void SetWorldRotation(const qCQuaternion& rotation) override;
    // The transform the target is given, as three axis arrows of 1 m with heads of 0.3.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The scene's debug pass (play): the arrows are an editing aid, drawn only while the game
    // objects' debug-box flag is on.
    void DrawDebug(qCImRenderer& renderer) override;

    // The per-frame work: the target follows (position first, then rotation).
    void _ApplyTransform(const qSTime& time);
    qCVec3 ComputeTargetWorldPosition() const;
    qCQuaternion ComputeTargetWorldRotation() const;

    // Joins the apply step when inactive and the target is resolved; leaves it when active.
    void Activate();
    void Deactivate();
    // Store the value and mark it for the next frame when any component differs (angles in radians).
    void SetLocalTranslation(const qCVec3& translation);
    void SetLocalRotation(const qCQuaternion& rotation);
    void SetLocalRotationEuler(const qCVec3& angles);

    bool Sc_IsActive() const { return m_bActive; }
    void Sc_ToggleActivation();
    void Sc_SetActive(bool active);
    void Sc_Activate();
    void Sc_Deactivate();
    void Sc_SetLocalTranslationX(f32 distance);
    void Sc_SetLocalTranslationY(f32 distance);
    void Sc_SetLocalTranslationZ(f32 distance);
    void Sc_SetLocalRotationX(f32 angle);
    void Sc_SetLocalRotationY(f32 angle);
    void Sc_SetLocalRotationZ(f32 angle);

    const qCVec3& GetLocalTranslation() const { return m_v3LocalTranslation; }
    const qCQuaternion& GetLocalRotation() const { return m_qLocalRotation; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCGameObject> m_pLocalTransformedGo;
    qCVec3 m_v3InitLocalTranslation;
    qCQuaternion m_qInitLocalRotation;
    bool m_bActiveOnStart = false;

private:
    void _JoinStep();
    void _LeaveStep();
    void _ActivateIfTargetResolved();
    void SetLocalTranslationAxis(u32 axis, f32 distance);
    void SetLocalRotationAxis(u32 axis, f32 degrees);

    qCVec3 m_v3LocalTranslation;
    qCQuaternion m_qLocalRotation;
    bool m_bActive = false;
    // Set at every game start and by each change; the step writes only what they mark.
    bool m_bPositionDirty = false;
    bool m_bRotationDirty = false;
    qCScheduler* m_pStepList = nullptr; // the step list joined, while active
};

class qCBoneAttachGo : public qIImmaterialGo
{
    Q_META_CLASS(qCBoneAttachGo, 0x07282682u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr i32 kStepPriority = -2147483647;

    qCBoneAttachGo();
    ~qCBoneAttachGo() override;

    // The game-object part, the record, attached-on-start, then sync-visibility (1.1 and later).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // Joins the step when the record is complete; otherwise warns "Cannot attach to <path>/<bone>"
    // and stays detached.
    bool Attach();
    void Detach();
    // The per-frame work: the record moves the attached object; visibility follows when asked.
    void _ApplyTransform(const qSTime& time);

    bool Sc_IsAttached() const { return m_bAttached; }
    void Sc_ToggleAttachement();
    void Sc_SetAttached(bool attached);
    void Sc_Attach();
    void Sc_Detach();

    static void _RegisterMembers(qIMetaClass* meta);

    qCGoBoneAttach m_oBoneAttach;
    bool m_bAttachedOnStart = true;
    bool m_bSyncVisibility = false;

private:
    bool TryAttach(const char* suffix);

    bool m_bAttached = false;
    qCScheduler* m_pStepList = nullptr; // the step list joined, while attached
};
