/*
 * Resolves a name on a graphic object to a locator, a bone or both, and turns the result into
 * matrices and a position. Init fills the point; the other methods read it and fetch the bone's
 * pose anew at each call. The point holds plain pointers into the object and its geometry, so it
 * must be resolved again when either is replaced.
 */
#include "render/scenegraph/AttachPoint.h"

#include "meta/MetaClass.h"
#include "render/Geometry.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

namespace
{
// The animated graphic object's class sits above this layer: it is known by its type id.
constexpr u32 kAnimGraphicTypeId = 0x1600;

// Walks from the object's own class up through its bases, so classes derived from the animated one
// count too.
bool IsAnimated(const qCGraphic3dObject& object)
{
    for (const qIMetaClass* meta = object.GetMetaClass(); meta; meta = meta->GetBaseClass())
        if (meta->GetTypeId() == kAnimGraphicTypeId)
            return true;
    return false;
}
} // namespace

bool qS3dObjectAttachPoint::Init(const qCGraphic3dObject& object, const qCTStringRef<>& name)
{
    Reset(object.GetNode());
    const qCGeometry* geometry = object.GetGeometry().Get();
    if (geometry)
        m_pDummy = geometry->FindNamedTransform(name);
    if (IsAnimated(object))
    {
        m_pAnimObject = &object;
        const qCSkeleton* skeleton = geometry ? geometry->m_pSkeleton.Get() : nullptr;
        if (skeleton)
        {
            // Without a locator the name itself must be a bone's. A locator whose m_sExtra names
            // no known bone still lets Init succeed and is then placed in the node's frame alone.
            if (!m_pDummy)
                m_iBone = skeleton->FindBoneIndex(name);
            else if (!m_pDummy->m_sExtra.IsEmpty())
                m_iBone = skeleton->FindBoneIndex(m_pDummy->m_sExtra);
        }
    }
    return m_pDummy != nullptr || m_iBone >= 0;
}

bool qS3dObjectAttachPoint::GetBoneMatrix(qCMatrix4& out) const
{
    return m_iBone >= 0 && m_pAnimObject && m_pAnimObject->GetPoseBoneMatrix(m_iBone, out);
}

void qS3dObjectAttachPoint::GetLocalMatrix(qCMatrix4& out) const
{
    out = m_pDummy ? m_pDummy->m_mTransform : qCMatrix4();
    qCMatrix4 bone;
    if (GetBoneMatrix(bone))
    {
        // The right-hand matrix applies first: the locator is placed in the bone's frame, then the
        // bone carries it.
        const qCMatrix4 dummy = out;
        out.SetProduct(bone, dummy);
    }
}

void qS3dObjectAttachPoint::GetWorldMatrix(qCMatrix4& out) const
{
    ToWorld(qCMatrix4(), out);
}

void qS3dObjectAttachPoint::ToNode(const qCMatrix4& given, qCMatrix4& out) const
{
    qCMatrix4 local;
    GetLocalMatrix(local);
    out.SetProduct(local, given);
}

void qS3dObjectAttachPoint::ToWorld(const qCMatrix4& given, qCMatrix4& out) const
{
    qCMatrix4 inNode;
    ToNode(given, inNode);
    if (!m_pNode)
    {
        out = inNode;
        return;
    }
    m_pNode->UpdateTransformNow();
    out.SetProduct(m_pNode->GetWorldMatrix(), inNode);
}

qCVec3 qS3dObjectAttachPoint::GetWorldPosition() const
{
    qCMatrix4 bone;
    const bool hasBone = GetBoneMatrix(bone);
    if (m_pNode)
        m_pNode->UpdateTransformNow();
    const qCMatrix4 world = m_pNode ? m_pNode->GetWorldMatrix() : qCMatrix4();
    if (!m_pDummy && !hasBone)
        return world.GetTranslation();
    // Same point as the translation of GetWorldMatrix, found by moving one position instead of
    // multiplying matrices.
    qCVec3 position = m_pDummy ? m_pDummy->m_mTransform.GetTranslation() : bone.GetTranslation();
    if (m_pDummy && hasBone)
        position = bone.TransformPoint(position);
    return world.TransformPoint(position);
}
