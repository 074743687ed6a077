// The collision volume of an entity: a physics volume that follows one of its nodes, either a solid
// static collider or a detection ghost whose penetrating contacts other components read (the
// collision attack, the detectors, the extraction and the follow linker).
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/gameplay/CollisionAttack.h"
#include "game_framework/physics/PhysicFlags.h"
#include "maths/Box.h"
#include "maths/ExtentUnion.h"
#include "meta/EnumMetaClass.h"
#include "physics/GhostContact.h"
#include "physics/CollisionMesh.h"
#include "resources/ResourceRef.h"

#include <vector>

struct qSCollisionVolumeType
{
    enum EType : u32
    {
        ManualExtent = 0,
        ShapeList = 1,
        Count
    };
};

Q_META_ENUM(qSCollisionVolumeType::EType, 0x108F33CDu)

class qCEntityCpntCollisionVolumeSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntCollisionVolumeSettings, 262190939u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 15;

    qCEntityCpntCollisionVolumeSettings();

    // Positional, each field from the stored minor version that brought it; older forms (node
    // locator, component picker, integer priority, scale picker) are converted. A volume type
    // outside the list fails the read.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    i32 GetOrderPriority() const override { return 600; }
    bool GetDefaultActive() const override { return true; }
    // Pass 0: after the base check, the orthogonality of every ghost built on these settings.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    // One error per volume of the spawner's entity whose ghost matrix lost its orthogonality.
    void CheckOrthogonality(qCCheckReport& report, qCEntitySettings* owner) const;

    qCPhysicFilter m_oFilter{-1, 0, 0};
    qCEntityCpntValuePicker m_oRadius;
    qCExtentUnion m_oShape;
    qCEntity3dLocatorSettings m_oLocator;
    bool m_bFollowEveryStep = false;
    u32 m_eVolumeType = qSCollisionVolumeType::ManualExtent;
    qCTResourceRef<qCCollisionMesh> m_oCollisionMesh;
    bool m_bExtractionPriorityEnabled = false;
    qCEntityCpntValuePicker m_oExtractionPriority;
    f32 m_fFriction = 0.5f;
    f32 m_fRestitution = 0.5f;
    qCPhysicUserFlagSet m_oUserFlags;
    // Created kinematic; when clear the broad-phase box is refreshed after every move.
    bool m_bKinematic = false;
    // Set: a ghost that gathers contacts (the world's ghost primitive or ghost shape list).
    // Clear: a solid static object (static primitive or static shared shape list), no contacts.
    bool m_bDetection = false;
    bool m_bEditorDebugDraw = false; // not stored
};

class qCEntityCpntCollisionVolume : public qIEntityCpnt, public qIEntityCollisionContacts
{
    Q_META_CLASS(qCEntityCpntCollisionVolume, 262190942u)

public:
    static constexpr i32 kStepPriority = 200;
    // A volume is never built thinner than this.
    static constexpr f32 kMinRadius = 1e-7f;
    static constexpr f32 kZeroScale = 0.005f;

    qCEntityCpntCollisionVolume() = default;
    // The copy is unbound and has no physics object.
    qCEntityCpntCollisionVolume(const qCEntityCpntCollisionVolume& other) : qIEntityCpnt(other) {}
    ~qCEntityCpntCollisionVolume() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Fills the contact vector from the ghost (detection volumes only, while active).
    void GatherContacts();
    // The same refresh, under the name the contact readers of entity code call.
    void RefreshContacts() { GatherContacts(); }
    const qCTVector<qSGhostContact>& GetContacts() const { return m_vContacts; }
    u32 GetContactCount() const { return m_vContacts.GetCount(); }
    // The contacts whose other object's group shares a bit with mask.
    void GetContactsInGroups(u64 mask, qCTVector<qSGhostContact>& out) const;
    // The volume's local bounding box; all zero without an object.
    qCBox3 GetBounds() const;
    // Whether the placement's axes are square to each other: a scale on a parent can shear it.
    bool IsPlacementOrthogonal() const;
    qIRigidObject* GetPhysicObject() const { return m_pObject; }
    const qCEntityCpntCollisionVolumeSettings* GetVolumeSettings() const
    {
        return static_cast<const qCEntityCpntCollisionVolumeSettings*>(m_pSettings);
    }
    i32 GetExtractionPriority() const;
    // The second runtime picker's value: the extraction priority.
    i32 GetSecondPickerValue() const { return GetExtractionPriority(); }

    // What the collision attacks see.
    bool IsVolumeActive() const override { return IsActive() && m_pObject && m_pObject->IsActive(); }
    void UpdateContacts() override { GatherContacts(); }
    void GetContactGroups(std::vector<qSCollisionContactGroup>& out) const override;
    qCMatrix4 GetVolumeMatrix() const override;

    void _CreateGhost();
    // Hands the object back by its own kind, not by the current detection flag: settings changed
    // since it was made would send it to the wrong destroyer.
    void _DestroyGhost();
    void _UpdateGhostTransform();
    // Destroys the object and builds it again from the settings.
    void _Rebuild();
    void _RebuildGhost() { _Rebuild(); }

    // The locator's matrix with its offset, axes normalised; the scale takes the axis lengths only
    // when every axis could be normalised, and an all-zero scale becomes kZeroScale.
    bool ComputeGhostMatrix(qCMatrix4& matrix, qCVec3& scale) const;
    // The volume's box around the given box's centre, from the settings (not from the ghost).
    void GetLocalBox(qCBox3& box) const;
    // Where the volume is and how big: the locator's matrix (offset applied) and the caller's box
    // around its own centre with the shape's half extents.
    struct qSShapeTransform
    {
        qCMatrix4 m_mWorld;
        qCBox3 m_oBox;
    };
    bool GetShapeTransform(qSShapeTransform& out) const;
    // The shape in the colour of its flag mask, then again at quarter alpha, then each recorded
    // contact as a small sphere with its two vectors; also used for another component's debug view.
    void DrawShape(qCImRenderer* renderer, const qSImDrawParams& params) const;
    // The physics object as the world draws it, in the colour of its collision group.
    void _DebugDrawVolume(qCImRenderer* renderer, const qSImDrawParams& params) const;
    // False, with the data-check text in message when given, when the ghost's matrix is skewed.
    // A volume without a ghost has nothing to check.
    bool CheckOrthogonal(qCTString<qChar>* message) const;

    // Contacts of the last refresh: appended to groups by owner (ownerless contacts skipped),
    // filtered by the other object's groups (once per matching mask), or all of them. The pointers
    // stay valid until the next refresh.
    void GroupContactsByOwner(std::vector<qSGhostContactGroup>& groups) const;
    void FilterContacts(const qCTVector<u64>& masks, qCTVector<const qSGhostContact*>& out) const;
    void FilterContacts(u64 mask, qCTVector<const qSGhostContact*>& out) const;
    void GetContacts(qCTVector<const qSGhostContact*>& out) const;

    // Filter switches on the current ghost (bit modulo 64); each hands the ghost a filter without
    // preset (-1), an unchanged pair of masks is not handed to the ghost, and a volume without a
    // ghost ignores them.
    void SetBelongsToGroup(u32 bit, bool on);
    void SetCollidesWithGroup(u32 bit, bool on);
    void SetCollisionFilter(const qCPhysicFilter& filter);

private:
    // The locator's matrix split into axes and scale.
    void ComputePlacement(qCMatrix4& matrix, qCVec3& scale) const;
    void ApplyFilter(const qCPhysicFilter& filter);
    void _OnMoved(const qCVec3&) { _UpdateGhostTransform(); }
    void _OnRotated(const qCQuaternion&) { _UpdateGhostTransform(); }
    void _OnEnabled(bool enabled);
    void _OnSizeChanged(const qCEntityValueUnion&) { _RebuildGhost(); }
    void Listen(bool on);

    qIRigidObject* m_pObject = nullptr;
    qCEntity3dLocator m_oLocator;
    qCEntityCpntValuePickerRt m_oRadius;
    qCEntityCpntValuePickerRt m_oExtractionPriority;
    qCTVector<qSGhostContact> m_vContacts;
    bool m_bKinematic = true;
    bool m_bDetection = true;
    bool m_bStepJoined = false;
};
