// The level's ordinary piece of scenery: a game object that shows one geometry component at its
// stored position, rotation and the component's scale.
#pragma once

#include "game_objects/GameObject.h"
#include "game_objects/GoCptGeometry.h"

class qCStaticMeshGO : public qCGameObject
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
    void GetDebugBox(qCOBox3& out) const override;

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

    bool m_bSaveRuntimePosition = false;
    bool m_bSaveRuntimeOrientation = false;
    // 0 false, 1 true, 2 the default policy.
    u32 m_uIgnoredByMerge = 2;

private:
    void PushToNode();

    qCVec3 m_v3WorldPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qWorldRotation;
    qCGoCptGeometry m_oGeometry;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation;
};
