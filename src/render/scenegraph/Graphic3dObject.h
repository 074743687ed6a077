// The drawable 3D objects: a graphic object shows a geometry, one draw per sub-mesh, each with its
// material or the override of its slot (sub-meshes from 128 on have none); every extra override
// set draws the geometry once more. An instance object draws its geometry many times in one draw
// per sub-mesh, with per-instance arrays.
#pragma once

#include "maths/Box.h"
#include "maths/SmallTypes.h"
#include "render/Geometry.h"
#include "render/MaterialOverride.h"
#include "render/RenderCollector.h"
#include "render/scenegraph/3dObject.h"

class qI3dGraphNode;
class qIMetaClass;

// A point scattered by a placer: the layout of a triangle-mesh vertex (position, normal, texture
// coordinates 0, colour (weight, 1, 1, 1)), in the placer's source geometry space.
using qSPlacerPoint = qSVertex;
static_assert(sizeof(qSPlacerPoint) == 48, "placer points are 48-byte vertex records");

// What one mesh part of a graphic object is drawn with (the flat list of CollectDraws).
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

class qCGraphic3dObject : public qI3dObject
{
    Q_META_CLASS(qCGraphic3dObject, 0x16AB)

public:
    static constexpr u32 kOverrideSlots = 128;
    // 128 override pointers: 1024 bytes.
    struct qSOverrideSet
    {
        qCMaterialOverride* m_apOverrides[kOverrideSlots] = {};
    };

    qCGraphic3dObject() = default;
    ~qCGraphic3dObject() override = default;

    static qCGraphic3dObject* Create() { return new qCGraphic3dObject; }

    void Render(qIRenderCollector& collector) override { Render(collector, nullptr, nullptr, nullptr); }
    // Skinned objects give their skinning data, matrices (48 bytes per sub-mesh) and context.
    void Render(qIRenderCollector& collector, const void* skinningData, const void* skinningMatrices,
                const void* skinningContext);

    // Holds geometry (counted), then takes its box.
    virtual void SetGeometry(const qCGeometryPtr& geometry);
    virtual void ClearGeometry();
    virtual void AssignGeometry(const qCGeometryPtr& geometry) { SetGeometry(geometry); }
    // The geometry's box, or the empty box without a geometry.
    virtual void UpdateLocalBoxFromGeometry();
    void RefreshBounds() { UpdateLocalBoxFromGeometry(); }
    const qCGeometryPtr& GetGeometry() const { return m_pGeometry; }
    // Skinned objects: bone's matrix in the pose they draw. A plain object has no pose.
    virtual bool GetPoseBoneMatrix(i32 bone, qCMatrix4& out) const
    {
        (void)bone;
        (void)out;
        return false;
    }
    const qCBox3& GetLocalBounds() const { return GetLocalBox(); }

    // Appends one draw per mesh part with a mesh buffer; nothing while the box is empty or the
    // object hidden. nodeFlags are the node's render bits (0x40 self-illumination, 0x10 flag A,
    // 0x20 flag B); parts without a material and without an override material take
    // defaultMaterial, and are left out when that is null too. Answers the count appended.
    u32 CollectDraws(qCTVector<qSGraphicDraw>& out, u32 nodeFlags, qCMaterial* defaultMaterial,
                     bool globalInstancing, bool perInstanceData = false) const;

    qCGeometryPtr m_pGeometry;
    // Slot i applies to sub-mesh i. Not owned.
    qCMaterialOverride* m_apOverrides[kOverrideSlots] = {};
    // Each set draws the object once more, after its own slots.
    qCTVector<qSOverrideSet> m_vExtraOverrideSets;
    bool m_bDecalTarget = true;
    f32 m_fMaxDrawDistance = kFloatHighest;
    bool m_bVisible = true;

protected:
    // Fills the record's material, override and flags for sub-mesh part drawn with override.
    void FillMaterial(qSRenderDrawRecord& record, const qCMaterialOverride* override, qCMaterial* partMaterial,
                      qCMaterial* defaultMaterial) const;
};

class qCGraphicInstance3dObject : public qCGraphic3dObject
{
    Q_META_CLASS(qCGraphicInstance3dObject, 0x12CB83E2)

public:
    qCGraphicInstance3dObject() = default;

    // One draw per mesh part, carrying the instance arrays and count; never batched.
    void Render(qIRenderCollector& collector) override;
    // The geometry's box over every instance (the geometry's own without instances).
    void UpdateLocalBoxFromGeometry() override;

    // The owner's points, read in place (the owner keeps them while set): instance i stands at
    // point i, its y axis along the point's normal, shaped by the instance matrix, coloured by the
    // point's colour. Without points every instance stands at the instance matrix alone.
    void SetInstances(u32 count, const qSPlacerPoint* points);
    // Rotation and uniform scale in its rows, the offset as translation; applied before the point.
    void SetInstanceMatrix(const qCMatrix4& m);
    const qCMatrix4& GetInstanceMatrix() const { return m_mInstance; }
    u32 GetInstanceCount() const { return m_uInstanceCount; }
    const qSPlacerPoint* GetInstancePoints() const { return m_pPoints; }
    // In the node's space, one per instance.
    const qCTVector<qCMatrix4>& GetInstanceMatrices() const { return m_vInstanceMatrices; }
    const qCTVector<qCColor>& GetInstanceColors() const { return m_vInstanceColors; }
    const qCTVector<qSInstanceData>& GetInstanceData() const { return m_vInstanceData; }

    f32 m_fInstanceMaxDrawDistance = kFloatHighest;

private:
    void ComputeInstances();

    u32 m_uInstanceCount = 0;
    const qSPlacerPoint* m_pPoints = nullptr;
    qCMatrix4 m_mInstance;
    qCTVector<qCMatrix4> m_vInstanceMatrices;
    qCTVector<qCColor> m_vInstanceColors;
    qCTVector<qSInstanceData> m_vInstanceData;
};
