// Placed game objects: qCPosRotGo holds an authored position and rotation (streamed with the
// object); qCDynPosRotGo adds the current transform that play moves, which returns to the authored
// one when the object enters or leaves the scene and when the game starts or stops.
#pragma once

#include "game_objects/GameObject.h"

class qCPosRotGo : public qCGameObject
{
    Q_META_CLASS(qCPosRotGo, 0x0053BFEEu)

public:
    qCPosRotGo() = default;

    // The game-object part, then the three position floats and the rotation's four.
    bool Serialize(qISerializer& s) override;
    // The old spelling "qCPosRotGO" is read as this class; otherwise the game object's rule.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    qCVec3 GetPosition() const override { return m_v3Position; }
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
