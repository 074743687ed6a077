// Objects placed by a full matrix (which may carry scale) instead of a position and a rotation.
// qCMatrixGo keeps the stored matrix and the rotation beside it; qCDynMatrixGo adds the run-time
// matrix and rotation that play moves while the stored ones stay.
#pragma once

#include "game_objects/GameObject.h"
#include "maths/Matrix.h"

class qCMatrixGo : public qCGameObject
{
    Q_META_CLASS(qCMatrixGo, 0x0053BFF5u)

public:
    qCMatrixGo() = default;

    // The game-object part, the 16 floats of the matrix ("value[]"), then the quaternion.
    bool Serialize(qISerializer& s) override;

    qCVec3 GetPosition() const override { return m_mMatrix.GetTranslation(); }
    void SetPosition(const qCVec3& position) override { m_mMatrix.SetTranslation(position); }
    qCQuaternion GetRotation() const override { return m_qRotation; }
    // Rewrites the upper 3x3 from the rotation (any scale there is lost); the translation stays.
    void SetRotation(const qCQuaternion& rotation) override;

    const qCMatrix4& GetMatrix() const { return m_mMatrix; }
    void SetMatrix(const qCMatrix4& matrix) { m_mMatrix = matrix; }

protected:
    qCMatrix4 m_mMatrix;
    qCQuaternion m_qRotation;
};

class qCDynMatrixGo : public qCMatrixGo
{
    Q_META_CLASS(qCDynMatrixGo, 0x0053BFF6u)

public:
    qCDynMatrixGo() = default;

    void OnEnterScene() override;
    void OnGameStart() override;
    void OnGameStop() override;

    // Both matrices' translations.
    void SetPosition(const qCVec3& position) override;
    // As the stored one, then the whole run-time matrix and rotation become the stored ones.
    void SetRotation(const qCQuaternion& rotation) override;
    qCVec3 GetWorldPosition() const override { return m_mCurrentMatrix.GetTranslation(); }
    void SetWorldPosition(const qCVec3& position) override { m_mCurrentMatrix.SetTranslation(position); }
    qCQuaternion GetWorldRotation() const override { return m_qCurrentRotation; }
    void SetWorldRotation(const qCQuaternion& rotation) override;

    // The run-time matrix and rotation become the stored ones.
    void ResetCurrentTransform();
    const qCMatrix4& GetCurrentMatrix() const { return m_mCurrentMatrix; }

protected:
    qCMatrix4 m_mCurrentMatrix;
    qCQuaternion m_qCurrentRotation;
};
