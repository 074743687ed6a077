// A static mesh with collision: the embedded shape list component keeps a static physics object
// on the mesh's world transform and scale, and can switch it with the object's active state.
#pragma once

#include "physics/StaticShapeList.h"
#include "world/StaticMeshGo.h"

class qCStaticColMeshGO : public qCStaticMeshGO
{
    Q_META_CLASS(qCStaticColMeshGO, 0x02E85995u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr f32 kMinScale = 0.01f;

    qCStaticColMeshGO();
    ~qCStaticColMeshGO() override;

    // The static mesh part, the component, then (from version 1) the visibility link.
    bool Serialize(qISerializer& s) override;
    // With the visibility link the collision follows the active state.
    void SetActive(bool active) override;
    void OnEnterScene() override;
    // The mesh's box grown by the collision's local bounds.
    void GetDebugBox(qCOBox3& out) const override;
    // Ignored while the transform is frozen.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    void SetWorldPosition(const qCVec3& position) override;
    void SetWorldRotation(const qCQuaternion& rotation) override;

    // Ignored while the transform is frozen; an unchanged scale only places the collision again.
    // Otherwise the static mesh's rules (the minimum below), and the collision follows.
    void SetScale(const qCVec3& scale) override;
    // The geometry takes the scale (its last one back while frozen), then the collision. Every
    // change of the geometry's scale (scripts, editor) ends here through its delegate.
    void ApplyScale(const qCVec3& scale) override;
    qCVec3 GetMinScale() const override { return qCVec3(kMinScale, kMinScale, kMinScale); }
    void SetTransformFrozen(bool frozen) { m_bTransformFrozen = frozen; }
    bool IsTransformFrozen() const { return m_bTransformFrozen; }
    void UpdateCollisionTransform();
    // The reference only: the collision is not rebuilt.
    void SetCollisionMesh(const qCResourceRef& reference) { m_oShapeList.SetCollisionMesh(reference); }
    qCGoCptStaticShapeList& GetShapeList() { return m_oShapeList; }
    const qCGoCptStaticShapeList& GetShapeList() const { return m_oShapeList; }

    void Sc_SetColActive(bool active) { m_oShapeList.SetCollisionActive(active); }
    bool Sc_IsColActive() const { return m_oShapeList.IsCollisionActive(); }
    void Sc_ActivateCol() { m_oShapeList.SetCollisionActive(true); }
    void Sc_DeactivateCol() { m_oShapeList.SetCollisionActive(false); }
    void Sc_ToggleColActivation() { m_oShapeList.SetCollisionActive(!m_oShapeList.IsCollisionActive()); }

    bool m_bLinkCollisionToVisibility = true;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    bool m_bEntering = false;
    bool m_bTransformFrozen = false;
    qCGoCptStaticShapeList m_oShapeList;
};
