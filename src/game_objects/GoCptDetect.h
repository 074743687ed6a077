// A component that describes a detection volume (a shape placed by its own transform) and names
// the game object it is meant to detect; the target resolves while the game runs.
#pragma once

#include "game_objects/GameObject.h"
#include "game_objects/GoComponent.h"
#include "maths/ExtentUnion.h"
#include "maths/Matrix.h"

class qCGoCptDetect : public qCGoComponent
{
    Q_META_CLASS(qCGoCptDetect, 0x00004790u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The target pointer is owned by the component (empty path); the identity transform.
    qCGoCptDetect();

    // The component part, the target pointer, the extent, the 16 transform values row by row.
    bool Serialize(qISerializer& s) override;
    // Playing, then the target resolves.
    void OnGameStart() override;
    // The target is dropped (owner told), the pointer inactive, no longer playing.
    void OnGameStop() override;
    // Data pass only: the target's checks, then whether the transform is orthonormal.
    void Check(u32 pass, qCCheckReport& report) override;
    // The extent placed by the transform, in the caller's colour: a sphere as a sphere, any other
    // shape as its local bounds.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // Each of the first three rows has a squared length within 0.001 of 1 and every two of them
    // a dot product below 0.001 in magnitude.
    bool IsTransformOrthonormal() const;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCGameObject> m_pTarget;
    qCExtentUnion m_oExtent;
    qCMatrix4 m_mTransform;
};
