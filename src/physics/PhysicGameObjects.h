// Physics objects placed in levels: invisible static collision (a box of given half extents, or a
// box, sphere or cylinder extent) and a falling dynamic box. Each owns one physics object in its
// scene's world from entering the scene until leaving it; its collision is switched at game start,
// by level scripts and, for the static ones, by saved states. Nothing of them runs per frame.
#pragma once

#include "game_framework/physics/PhysicWorld.h"
#include "game_objects/GoState.h"
#include "game_objects/MatrixGo.h"
#include "maths/ExtentUnion.h"

class qCPhysicStaticBoxGoState : public qIGoState
{
    Q_META_CLASS(qCPhysicStaticBoxGoState, 0x06E65D75u)

public:
    bool Serialize(qISerializer& s) override;
    bool m_bActive = false;
};

class qCPhysicStaticExtentGoState : public qIGoState
{
    Q_META_CLASS(qCPhysicStaticExtentGoState, 0x06E65D76u)

public:
    bool Serialize(qISerializer& s) override;
    bool m_bActive = false;
};

// The collision switch shared by the three objects; O is the object's physics object type.
template <class O>
class qCTPhysicCollisionSwitch
{
public:
    // The object is switched only when the flag differs; without an object nothing happens.
    void SetCollisionActive(bool active)
    {
        if (m_pObject && m_pObject->IsActive() != active)
            m_pObject->SetActive(active);
    }
    bool IsCollisionActive() const { return m_pObject && m_pObject->IsActive(); }
    void ToggleCollisionActive()
    {
        if (m_pObject)
            m_pObject->SetActive(!m_pObject->IsActive());
    }
    O* GetPhysicObject() const { return m_pObject; }

protected:
    O* m_pObject = nullptr;
};

class qCPhysicStaticBoxGo : public qCMatrixGo, public qCTPhysicCollisionSwitch<qIStaticBox>
{
    Q_META_CLASS(qCPhysicStaticBoxGo, 0x0299A322u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    ~qCPhysicStaticBoxGo() override;

    // The placed part, the half extents, the filter (two raw words up to version 2), then the
    // start flag (from version 2).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    void GetDebugBox(qCOBox3& out) const override;
    void MoveBy(const qCVec3& delta, bool flag) override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    void LoadState(qIGoState* state) override;
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;

    void UpdatePhysicTransform();
    qIPhysicWorld* GetPhysicWorld() const;
    const qCVec3& GetHalfExtent() const { return m_v3HalfExtent; }
    // Rebuilds the object with the new extents, keeping its collision switch.
    void SetHalfExtent(const qCVec3& halfExtent);

    void Sc_SetCollisionActive(bool active) { SetCollisionActive(active); }
    bool Sc_IsCollisionActive() const { return IsCollisionActive(); }
    void Sc_ActivateCollision() { SetCollisionActive(true); }
    void Sc_DeactivateCollision() { SetCollisionActive(false); }
    void Sc_ToggleCollisionActivation() { ToggleCollisionActive(); }

    qCPhysicFilter m_oFilter{-1, 1, ~u64(1)};
    qCVec3 m_v3HalfExtent{1.0f, 1.0f, 1.0f};
    bool m_bActiveOnStart = true;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void CreateObject();
    void DestroyObject();
};

class qCPhysicStaticExtentGo : public qCDynMatrixGo, public qCTPhysicCollisionSwitch<qIRigidObject>
{
    Q_META_CLASS(qCPhysicStaticExtentGo, 0x0299A328u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    ~qCPhysicStaticExtentGo() override;

    // The placed part, the extent, the filter (two raw words up to version 1), then the start
    // flag (from version 1).
    bool Serialize(qISerializer& s) override;
    // Files that recorded the plain matrix object as the base read it as the dynamic one.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    void GetDebugBox(qCOBox3& out) const override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    void LoadState(qIGoState* state) override;
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    void SetWorldPosition(const qCVec3& position) override;
    void SetWorldRotation(const qCQuaternion& rotation) override;

    void UpdatePhysicTransform();
    qIPhysicWorld* GetPhysicWorld() const;

    void Sc_SetCollisionActive(bool active) { SetCollisionActive(active); }
    bool Sc_IsCollisionActive() const { return IsCollisionActive(); }
    void Sc_ActivateCollision() { SetCollisionActive(true); }
    void Sc_DeactivateCollision() { SetCollisionActive(false); }
    void Sc_ToggleCollisionActivation() { ToggleCollisionActive(); }

    qCPhysicFilter m_oFilter{-1, 1, ~u64(1)};
    qCExtentUnion m_oExtent;
    bool m_bCollisionActiveOnStart = true;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void CreateObject();
    void DestroyObject();
};

class qCPhysicDynamicBoxGo : public qCMatrixGo, public qCTPhysicCollisionSwitch<qIDynamicBox>
{
    Q_META_CLASS(qCPhysicDynamicBoxGo, 0x02E5C770u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    // Its own group (bit 1), colliding with everything.
    static constexpr qCPhysicFilter kFilter{-1, 2, ~u64(0)};

    ~qCPhysicDynamicBoxGo() override;

    // The placed part, the half extents, the start flag, the weight.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    void GetDebugBox(qCOBox3& out) const override;
    // Teleport the body.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    // The body's pose, remembered for when the object is out of the scene.
    qCVec3 GetWorldPosition() const override;
    qCQuaternion GetWorldRotation() const override;

    void UpdatePhysicTransform();
    qIPhysicWorld* GetPhysicWorld() const;
    const qCVec3& GetHalfExtent() const { return m_v3HalfExtent; }
    // A new body at the placed matrix with the new extents, keeping the collision switch.
    void SetHalfExtent(const qCVec3& halfExtent);
    void DestroyBody();

    void Sc_SetCollisionActive(bool active) { SetCollisionActive(active); }
    bool Sc_IsCollisionActive() const { return IsCollisionActive(); }
    void Sc_ActivateCollision() { SetCollisionActive(true); }
    void Sc_DeactivateCollision() { SetCollisionActive(false); }
    void Sc_ToggleCollisionActivation() { ToggleCollisionActive(); }

    qCVec3 m_v3HalfExtent{1.0f, 1.0f, 1.0f};
    bool m_bActiveOnStart = true;
    f32 m_fWeight = 1.0f;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void CreateBody();

    mutable qCVec3 m_v3WorldPosition{0.0f, 0.0f, 0.0f};
    mutable qCQuaternion m_qWorldRotation;
};

// The editor category of the physics objects: "Physics" with the collision-mesh icon.
const qCMetaClassCategory& GetPhysicsCategory();
