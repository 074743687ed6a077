// The drawable that shows a geometry, hung on a scene-graph node: one draw per mesh part, each with
// its material, its override and the flags the node and the material give it. It keeps its local
// bounds and who owns it (object and meta class, read by tools).
#pragma once

#include "maths/Box.h"
#include "render/Geometry.h"
#include "render/MaterialOverride.h"

class qI3dGraphNode;
class qIMetaClass;

// What one mesh part of a graphic object is drawn with.
struct qSGraphicDraw
{
    qCMeshBuffer* m_pMeshBuffer = nullptr;
    qCMaterial* m_pMaterial = nullptr;
    qCMaterialOverride* m_pOverride = nullptr;
    // The override's draw tag; 0 without one.
    u64 m_uDrawTag = 0;
    qSMaterialDrawFlags m_oFlags;
    f32 m_fMaxDrawDistance = kFloatHighest;
    // May join an instanced batch.
    bool m_bInstanced = false;
};

class qCGraphic3dObject
{
public:
    static constexpr u32 kOverrideSlots = 128;

    qCGraphic3dObject() = default;
    qCGraphic3dObject(const qCGraphic3dObject&) = delete;
    qCGraphic3dObject& operator=(const qCGraphic3dObject&) = delete;
    virtual ~qCGraphic3dObject() = default;

    void Attach(qI3dGraphNode* node) { m_pNode = node; }
    void Detach() { m_pNode = nullptr; }
    qI3dGraphNode* GetNode() const { return m_pNode; }

    // Holds geometry (counted), then takes its box.
    void SetGeometry(const qCGeometryPtr& geometry);
    void ClearGeometry();
    // The geometry's box, or the empty box without a geometry.
    void UpdateLocalBoxFromGeometry();
    void RefreshBounds() { UpdateLocalBoxFromGeometry(); }
    const qCGeometryPtr& GetGeometry() const { return m_pGeometry; }
    const qCBox3& GetLocalBounds() const { return m_oLocalBox; }

    void SetOwner(void* object, const qIMetaClass* metaClass)
    {
        m_pOwner = object;
        m_pOwnerClass = metaClass;
    }
    void* GetOwner() const { return m_pOwner; }
    const qIMetaClass* GetOwnerClass() const { return m_pOwnerClass; }

    // Appends one draw per mesh part with a mesh buffer; nothing while the box is empty or the
    // object hidden. nodeFlags are the node's render bits (0x40 self-illumination, 0x10 flag A,
    // 0x20 flag B); parts without a material and without an override material take
    // defaultMaterial, and are left out when that is null too. Answers the count appended.
    u32 CollectDraws(qCTVector<qSGraphicDraw>& out, u32 nodeFlags, qCMaterial* defaultMaterial,
                     bool globalInstancing, bool perInstanceData = false) const;

    qCGeometryPtr m_pGeometry;
    // Slot i applies to mesh part i; parts from 128 on have none. Not owned.
    qCMaterialOverride* m_apOverrides[kOverrideSlots] = {};
    qCBox3 m_oLocalBox = qCBox3::Empty;
    bool m_bVisible = true;
    f32 m_fMaxDrawDistance = kFloatHighest;
    // Who made the object, for tools that look for the owner of a drawn object.
    void* m_pOwner = nullptr;
    const qIMetaClass* m_pOwnerClass = nullptr;
    qI3dGraphNode* m_pNode = nullptr;
};
