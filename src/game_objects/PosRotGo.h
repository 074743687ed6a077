// Placed game objects: qCPosRotGo holds an authored position and rotation (streamed with the
// object); qCDynPosRotGo adds the current transform that play moves, which returns to the authored
// one when the object enters or leaves the scene and when the game starts or stops;
// qCPosRotSolidGO owns a geometry component ("Main Mesh") whose node it keeps at its place.
#pragma once

#include "game_objects/GameObject.h"

class qCGoCptGeometry;

class qCPosRotGo : public qCGameObject
{
    Q_META_CLASS(qCPosRotGo, 0x0053BFEEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCPosRotGo() = default;

    // The game-object part, then the three position floats and the rotation's four.
    bool Serialize(qISerializer& s) override;
    // The game object's rule first; then the old spelling "qCPosRotGO" is read as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    qCVec3 GetPosition() const override { return m_v3Position; }
    // The stored rotation applied to p, plus the stored position.
    qCVec3 LocalToWorld(const qCVec3& p) const;
    void SetPosition(const qCVec3& position) override { m_v3Position = position; }
    qCQuaternion GetRotation() const override { return m_qRotation; }
    void SetRotation(const qCQuaternion& rotation) override { m_qRotation = rotation; }

private:
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation;
};

class qCDynPosRotGo : public qCPosRotGo
{
    Q_META_CLASS(qCDynPosRotGo, 0x07282683u)

public:
    qCDynPosRotGo() = default;

    // Reading sets the current transform back to the authored one.
    bool Serialize(qISerializer& s) override;

    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;

    // Setting the authored transform sets the current one too.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    qCVec3 GetWorldPosition() const override { return m_v3CurrentPosition; }
    void SetWorldPosition(const qCVec3& position) override { m_v3CurrentPosition = position; }
    qCQuaternion GetWorldRotation() const override { return m_qCurrentRotation; }
    void SetWorldRotation(const qCQuaternion& rotation) override { m_qCurrentRotation = rotation; }

    // The current transform becomes the authored one.
    void ResetCurrentTransform();

private:
    qCVec3 m_v3CurrentPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qCurrentRotation;
};

class qCPosRotSolidGO : public qCPosRotGo
{
    Q_META_CLASS(qCPosRotSolidGO, 0x00ADD85Du)

public:
    qCPosRotSolidGO();

    // The positioned part, then the geometry component in place.
    bool Serialize(qISerializer& s) override;
    // The current transform becomes the stored one and the node takes the position.
    void OnEnterScene() override;
    // The components first, then the node takes position and rotation.
    void GameUpdate(const qSTime& time) override;
    // Stored and current, then the node.
    void SetPosition(const qCVec3& position) override;

    qCGoCptGeometry* GetGeometryComponent() const { return m_pGeometryCpnt; }
    const qCVec3& GetCurrentPosition() const { return m_v3CurrentPosition; }
    const qCQuaternion& GetCurrentRotation() const { return m_qCurrentRotation; }

private:
    // Nothing happens while the component has no node; an unchanged position leaves it clean.
    void SyncNodePosition();
    void SyncNodeRotation();

    qCGoCptGeometry* m_pGeometryCpnt = nullptr; // owned through the component list
    qCVec3 m_v3CurrentPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qCurrentRotation;
};

// Builds the rotation from Euler angles in radians and hands it to the object's world setter.
void SetWorldRotationEuler(qCGameObject& object, const qCVec3& angles);
