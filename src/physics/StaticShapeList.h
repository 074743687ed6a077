// Static collision from a collision mesh for a game object: the mesh's own shapes placed as a
// shared shape list, or a box or cylinder fitted around the mesh or of given size. The component
// keeps the physics object on its owner's transform and scale and follows reloads of the mesh; the
// static shape list game object only carries one.
#pragma once

#include "game_framework/physics/PhysicWorld.h"
#include "game_objects/GoComponent.h"
#include "game_objects/PosRotGo.h"
#include "physics/CollisionMesh.h"
#include "physics/Platforming.h"

class qCGoCptStaticShapeList : public qITransformedGoCpt
{
    Q_META_CLASS(qCGoCptStaticShapeList, 0x005C6D89u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 11;
    static constexpr f32 kUnset = -3.4028235e38f;

    enum EShape : u32
    {
        Shape_AutoBox = 0,
        Shape_AutoSphere = 1,
        Shape_AutoCylinder = 2,
        Shape_ShapeList = 3,
        Shape_ManualBox = 4,
        Shape_ManualCylinder = 5,
    };
    static const char* GetShapeName(u32 shape);

    qCGoCptStaticShapeList() = default;
    ~qCGoCptStaticShapeList() override;

    bool Serialize(qISerializer& s) override;
    // Files that recorded the plain component as the base read it as the transformed one.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // The collision state takes the enabled flag; an enabled component makes its object on the
    // owner's transform.
    void OnEnterScene() override;
    void OnExitScene() override;
    // Pass 0: a named mesh the resources do not have is a warning.
    void Check(u32 pass, qCCheckReport& report) override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    void OnOwnerTransformChanged(u32 mask, bool local) override;

    void CreatePhysicObject(bool useOwnerTransform, bool refit);
    void DestroyPhysicObject();
    // In a scene: the object made again (manual sizes measured again when refit).
    void RecreatePhysicObject(bool refit);
    // Scale, then the transform moved by the shape's centre; nothing without an object.
    void ApplyTransform(const qCMatrix4& transform, const qCVec3& scale);
    void SetPhysicPosition(const qCVec3& position);
    // Switches the object when the state changes; a disabled component never collides.
    void SetCollisionActive(bool active);
    bool IsCollisionActive() const { return m_bCollisionActive; }
    EShape GetShapeKind() const { return EShape(m_eShape); }
    // The reference only: the object is not rebuilt.
    void SetCollisionMesh(const qCResourceRef& reference);
    qCCollisionMesh* GetLoadedMesh() const { return m_oCollisionMesh.Get(); }
    qIRigidObject* GetPhysicObject() const { return m_pObject; }
    const qCBox3& GetLocalBounds() const { return m_oLocalBounds; }
    const qCVec3& GetAppliedScale() const { return m_v3AppliedScale; }
    // Where the object is, before the scale is put on its axes.
    qCMatrix4 GetObjectTransform() const;

    // Platform mode: moves of the body carry what stands on it (the scene's platforming context
    // lists the candidates).
    void SetPlatform(bool platform);
    bool IsPlatform() const { return m_bPlatform; }
    void CarryAttached(const qCVec3& displacement);
    qSPlatformLink& GetPlatformLink() { return m_oPlatformLink; }

    qCTResourceRef<qCCollisionMesh> m_oCollisionMesh;
    qCPhysicFilter m_oFilter{-1, 1, ~u64(1)};
    qCPhysicUserFlagSet m_oUserFlags;
    u32 m_eShape = Shape_ShapeList;
    qCVec3 m_v3Center{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3BoxHalfExtent{kUnset, kUnset, kUnset};
    f32 m_fCylinderRadius = kUnset;
    f32 m_fCylinderHalfHeight = kUnset;
    bool m_bCollisionEnabled = true;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    static void OnMeshEvent(void* self, qIResource* resource, u32 event);
    // The mesh read now (for fitting), or null.
    qCCollisionMesh* LoadMesh();
    qCMatrix4 OwnerMatrix() const;
    const qCVec3& CentreOffset() const;
    bool IsCylinder() const { return m_eShape == Shape_AutoCylinder || m_eShape == Shape_ManualCylinder; }
    void MakeSharedList();
    void ComputeLocalBounds();

    qIRigidObject* m_pObject = nullptr;
    qCBox3 m_oLocalBounds{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, kUnset, kUnset, kUnset};
    qCVec3 m_v3AutoCenter{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3AutoHalfExtent{0.0f, 0.0f, 0.0f};
    f32 m_fAutoRadius = 0.0f;
    f32 m_fAutoHalfHeight = 0.0f;
    bool m_bCollisionActive = false;
    bool m_bListening = false;
    qCMatrix4 m_mTransform;
    qCVec3 m_v3AppliedScale{1.0f, 1.0f, 1.0f};
    qCVec3 m_v3RequestedScale{1.0f, 1.0f, 1.0f};
    bool m_bPlatform = false;
    qSPlatformLink m_oPlatformLink;
};

class qCPhysicStaticShapeListGo : public qCPosRotGo
{
    Q_META_CLASS(qCPhysicStaticShapeListGo, 0x0299A321u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCPhysicStaticShapeListGo();
    ~qCPhysicStaticShapeListGo() override;

    // The placed part, the component, then the scale (from version 1).
    bool Serialize(qISerializer& s) override;
    // The old name "qCBasicStaticShapeList" is read as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // The mesh's name when one is set.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void OnEnterScene() override;
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    // The loaded mesh's bounds under the object's rotation, position and scale.
    void GetDebugBox(qCOBox3& out) const override;

    void SetScale(const qCVec3& scale);
    const qCVec3& GetScale() const { return m_v3Scale; }
    // The authored transform and the scale to the shape list's object, when there is one.
    void UpdateShapeTransform();
    qCGoCptStaticShapeList& GetShapeList() { return m_oShapeList; }

    void Sc_SetCollisionActive(bool active) { m_oShapeList.SetCollisionActive(active); }
    bool Sc_IsCollisionActive() const { return m_oShapeList.IsCollisionActive(); }
    void Sc_ActivateCollision() { m_oShapeList.SetCollisionActive(true); }
    void Sc_DeactivateCollision() { m_oShapeList.SetCollisionActive(false); }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCGoCptStaticShapeList m_oShapeList;
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
};
