// A drawable hung on a scene-graph node: it draws a geometry at the node's world transform, and
// keeps its local bounds and who owns it (object and meta class, read by tools).
#pragma once

#include "maths/Box.h"
#include "render/Geometry.h"

class qI3dGraphNode;
class qIMetaClass;

class qCGraphic3dObject
{
public:
    qCGraphic3dObject() = default;
    qCGraphic3dObject(const qCGraphic3dObject&) = delete;
    qCGraphic3dObject& operator=(const qCGraphic3dObject&) = delete;
    virtual ~qCGraphic3dObject() = default;

    void Attach(qI3dGraphNode* node) { m_pNode = node; }
    void Detach() { m_pNode = nullptr; }
    qI3dGraphNode* GetNode() const { return m_pNode; }

    // Takes a count on geometry, then refreshes the bounds.
    void SetGeometry(const qCGeometryPtr& geometry);
    const qCGeometryPtr& GetGeometry() const { return m_pGeometry; }
    // The geometry's box, or an empty box without geometry.
    void RefreshBounds();
    const qCBox3& GetLocalBounds() const { return m_oLocalBounds; }

    void SetOwner(void* object, const qIMetaClass* metaClass)
    {
        m_pOwner = object;
        m_pOwnerClass = metaClass;
    }
    void* GetOwner() const { return m_pOwner; }
    const qIMetaClass* GetOwnerClass() const { return m_pOwnerClass; }

    bool m_bVisible = true;

private:
    qI3dGraphNode* m_pNode = nullptr;
    qCGeometryPtr m_pGeometry;
    qCBox3 m_oLocalBounds;
    void* m_pOwner = nullptr;
    const qIMetaClass* m_pOwnerClass = nullptr;
};
