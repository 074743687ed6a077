// The level's ordinary piece of scenery: a game object that shows one geometry component at its
// stored position, rotation and the component's scale.
#pragma once

#include "game_objects/GameObject.h"
#include "game_objects/GoCptGeometry.h"
#include "game_objects/ScaledGo.h"
#include "maths/SmallTypes.h"

class qCStaticMeshGO : public qCGameObject, public qIScaledGo
{
    Q_META_CLASS(qCStaticMeshGO, 0x165Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 13;

    qCStaticMeshGO();
    ~qCStaticMeshGO() override;

    // A legacy reference (written empty), then in full objects the position and rotation, the old
    // per-object fields of 1.10 and before, the geometry (1.9), the runtime-save flags (1.10) and
    // the merge policy (1.12).
    bool Serialize(qISerializer& s) override;
    // The stored place goes to the geometry's node.
    void OnEnterScene() override;
    // The geometry component's label: its file name without ".fbx", else its name.
    void GetClassLabel(qCTString<qChar>& out) const override { m_oGeometry.GetClassLabel(out); }
    // The base's drawing, then the debug box when either selection request is set.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    void GetDebugBox(qCOBox3& out) const override;
    // The active flag; the geometry's node is enabled with it.
    void SetActive(bool active) override;
    qIMetaClass* GetSaveStateClass() const override;
    // Visibility, self-illumination and, when asked, the world position and rotation.
    void SaveState(qIGoState* state) override;
    // A self-illumination of 2 (default) leaves the geometry's flag as it is.
    void LoadState(qIGoState* state) override;

    qCVec3 GetPosition() const override { return m_v3Position; }
    void SetPosition(const qCVec3& position) override;
    qCQuaternion GetRotation() const override { return m_qRotation; }
    void SetRotation(const qCQuaternion& rotation) override;
    qCVec3 GetWorldPosition() const override { return m_v3WorldPosition; }
    qCQuaternion GetWorldRotation() const override { return m_qWorldRotation; }
    void SetWorldPosition(const qCVec3& position) override;
    void SetWorldRotation(const qCQuaternion& rotation) override;

    qCGoCptGeometry& GetGeometry() { return m_oGeometry; }
    const qCGoCptGeometry& GetGeometry() const { return m_oGeometry; }

    // The geometry's scale (kept in the scale cache).
    qCVec3 GetScale() override;
    // A different scale is raised to the minimum per axis (an axis that is not a finite number
    // keeps the current value), made uniform at X under the uniform flag, then applied.
    void SetScale(const qCVec3& scale) override;
    // No minimum for a plain static mesh.
    virtual qCVec3 GetMinScale() const;
    // The geometry takes the scale (nothing when it already has it).
    virtual void ApplyScale(const qCVec3& scale);

    // Copied into the uniform-scale flag of each new object's geometry (true at start-up).
    static bool GetUniformScaleDefault();
    static void SetUniformScaleDefault(bool uniform);

    // Script methods. The plays warn, naming the file, when nothing can play.
    void Sc_PlayAnimLoop(const char* fileName, f32 blendTime, f32 speed) { PlayAnimFile(fileName, blendTime, speed, true); }
    void Sc_PlayAnimOnce(const char* fileName, f32 blendTime, f32 speed) { PlayAnimFile(fileName, blendTime, speed, false); }
    bool Sc_IsMeshVisible() const { return IsActive(); }
    void Sc_SetMeshVisible(bool visible) { SetActive(visible); }
    void Sc_ShowMesh() { SetActive(true); }
    void Sc_HideMesh() { SetActive(false); }
    void Sc_ActivateSelfIllum() { m_oGeometry.SetNodeFlag40(true); }
    void Sc_DeactivateSelfIllum() { m_oGeometry.SetNodeFlag40(false); }
    void Sc_ToggleSelfIllum() { m_oGeometry.SetNodeFlag40(!m_oGeometry.m_bNodeFlag40); }
    // The geometry's scale written as given; its delegate then applies the minimum and the
    // uniform rule.
    void Sc_SetScaleUniform(f32 scale);
    void Sc_SetScaleX(f32 scale);
    void Sc_SetScaleY(f32 scale);
    void Sc_SetScaleZ(f32 scale);

    bool m_bSaveRuntimePosition = false;
    bool m_bSaveRuntimeOrientation = false;
    // The merge policy read by the merged-mesh cooking.
    qCTriBool m_bIgnoredByMerge;

private:
    void PushToNode();
    void PlayAnimFile(const char* fileName, f32 blendTime, f32 speed, bool loop);
    // The minimum and the uniform rule over scale, per SetScale.
    qCVec3 ConstrainScale(const qCVec3& scale) const;
    // The geometry's scale-changed delegate: its new scale constrained, then applied.
    void OnScaleChanged();

    qCVec3 m_v3ScaleCache{0.0f, 0.0f, 0.0f};
    // Set while the delegate applies a scale: the geometry calls it again for that change.
    bool m_bInScaleChange = false;

protected:
    // The scale last applied (or read): what an axis that is not a finite number keeps.
    const qCVec3& GetAppliedScale() const { return m_v3AppliedScale; }

private:
    qCVec3 m_v3AppliedScale{1.0f, 1.0f, 1.0f};

    qCVec3 m_v3WorldPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qWorldRotation;
    qCGoCptGeometry m_oGeometry;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation;
};
