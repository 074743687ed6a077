// A named point of a graphic object that other things follow: one of its geometry's locators, a
// bone of its skeleton (animated objects), or both (a locator hung on a bone).
#pragma once

#include "kernel/text/String.h"
#include "maths/Matrix.h"

class qCGraphic3dObject;
class qCLocator;
class qI3dGraphNode;

struct qS3dObjectAttachPoint
{
    qI3dGraphNode* m_pNode = nullptr;
    // Set for animated objects only.
    const qCGraphic3dObject* m_pAnimObject = nullptr;
    // The geometry's locator; valid while the object holds that geometry.
    const qCLocator* m_pDummy = nullptr;
    i32 m_iBone = -1;

    void Reset() { *this = qS3dObjectAttachPoint(); }
    // The node itself.
    void Reset(qI3dGraphNode* node)
    {
        Reset();
        m_pNode = node;
    }
    // The locator named name (any case) and, on an animated object, the bone: of that name
    // without a locator, else the one the locator hangs on. False when neither is found.
    bool Init(const qCGraphic3dObject& object, const qCTStringRef<>& name);

    // In the node's frame: the locator's matrix, then the bone's current matrix.
    void GetLocalMatrix(qCMatrix4& out) const;
    // Brings the node up to date first.
    void GetWorldMatrix(qCMatrix4& out) const;
    // A matrix given in the point's frame, taken to the node's frame or to the world.
    void ToNode(const qCMatrix4& given, qCMatrix4& out) const;
    void ToWorld(const qCMatrix4& given, qCMatrix4& out) const;
    qCVec3 GetWorldPosition() const;

private:
    bool GetBoneMatrix(qCMatrix4& out) const;
};
