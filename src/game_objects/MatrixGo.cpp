/*
 * Streams and changes the transforms of matrix-placed objects: edits go to the stored matrix and
 * rotation, and the run-time pair is copied from them on entering the scene, at game start and at
 * game stop, so what play does to that pair does not reach what Serialize writes.
 */
#include "game_objects/MatrixGo.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillMatrixGo(qIMetaClass* meta) { meta->SetLabel("Matrix"_qs); }
void FillDynMatrixGo(qIMetaClass* meta) { meta->SetLabel("Dynamic matrix"_qs); }
} // namespace

Q_META_CLASS_REGISTER(qCMatrixGo, qCGameObject, MetaClassOption_Abstract, &FillMatrixGo)
Q_META_CLASS_REGISTER(qCDynMatrixGo, qCMatrixGo, MetaClassOption_Abstract, &FillDynMatrixGo)

bool qCMatrixGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    f32* values = m_mMatrix.GetData();
    for (u32 i = 0; i < 16; ++i)
        if (!s.SerializeFloat(values[i], "value[]"))
            return false;
    return ::Serialize(s, m_qRotation);
}

void qCMatrixGo::SetRotation(const qCQuaternion& rotation)
{
    m_qRotation = rotation;
    m_mMatrix.SetRotationFromQuaternion(rotation);
}

void qCDynMatrixGo::ResetCurrentTransform()
{
    m_mCurrentMatrix = m_mMatrix;
    m_qCurrentRotation = m_qRotation;
}

void qCDynMatrixGo::OnEnterScene()
{
    qCMatrixGo::OnEnterScene();
    ResetCurrentTransform();
}

void qCDynMatrixGo::OnGameStart()
{
    qCMatrixGo::OnGameStart();
    ResetCurrentTransform();
}

void qCDynMatrixGo::OnGameStop()
{
    ResetCurrentTransform();
    qCMatrixGo::OnGameStop();
}

void qCDynMatrixGo::SetPosition(const qCVec3& position)
{
    // Only the translation is copied over, so a run-time rotation set through SetWorldRotation
    // survives a change of position.
    qCMatrixGo::SetPosition(position);
    m_mCurrentMatrix.SetTranslation(position);
}

void qCDynMatrixGo::SetRotation(const qCQuaternion& rotation)
{
    qCMatrixGo::SetRotation(rotation);
    // A run-time position is lost here too: an object stored at x = 0 and moved to x = 5 is back
    // at 0 once it is turned.
    ResetCurrentTransform();
}

void qCDynMatrixGo::SetWorldRotation(const qCQuaternion& rotation)
{
    m_qCurrentRotation = rotation;
    m_mCurrentMatrix.SetRotationFromQuaternion(rotation);
}
