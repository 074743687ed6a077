// Components that read a detection volume's contacts: the detector reports them, grouped by
// touching object, to listeners and switches a target component on while anything touches; the
// extraction pushes its entity out of whatever its volume penetrates after the entity moved; the
// follow linker, fed by a detector, makes its entity ride the entity it stands on.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"
#include "maths/Quaternion.h"
#include "kernel/containers/Vector.h"
#include "physics/GhostContact.h"

#include <vector>

class qCEntityCpntCollisionVolume;

// The contacts of one touching object and that object's user words (owner, its class).
struct qSCollisionVolumeContactGroup
{
    qCTVector<qSGhostContact> m_vContacts;
    void* m_apOtherUser[2] = {nullptr, nullptr};
};

class qCEntityCpntCollisionVolumeDetectorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntCollisionVolumeDetectorSettings, 271696720u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntCollisionVolumeDetectorSettings();
    // The volume picker, then the target picker.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oCollisionVolume{this};
    qCEntityCpntPicker m_oTarget{this};
};

class qCEntityCpntCollisionVolumeDetector : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntCollisionVolumeDetector, 271696722u)

public:
    static constexpr i32 kStepPriority = 50;
    using GroupListener = qCTDelegate<void(const qSCollisionVolumeContactGroup&)>;

    qCEntityCpntCollisionVolumeDetector() = default;
    qCEntityCpntCollisionVolumeDetector(const qCEntityCpntCollisionVolumeDetector& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Listeners may join at any time; they are called with every group each step.
    void AddGroupListener(const GroupListener& listener) { m_vListeners.push_back(listener); }
    void RemoveGroupListener(const GroupListener& listener);
    qCEntityCpntCollisionVolume* GetVolume() const { return m_pVolume; }
    qIEntityCpnt* GetTarget() const { return m_pTarget; }

private:
    std::vector<GroupListener> m_vListeners;
    qCEntityCpntCollisionVolume* m_pVolume = nullptr;
    qIEntityCpnt* m_pTarget = nullptr;
};

class qCEntityCpntCollisionVolumeExtractionSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntCollisionVolumeExtractionSettings, 262537998u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 8;

    qCEntityCpntCollisionVolumeExtractionSettings();
    // Positional by stored minor version; the values of versions 1 to 5 that nothing reads now
    // are read and dropped.
    bool Serialize(qISerializer& s) override;
    // Data naming "qCEntityCpntCollisionExtractionSettings" are read as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oCollisionVolume{this};
    i32 m_iIterations = 4;
    f32 m_fFactor = 0.5f;
    bool m_bIgnoreVertical = false;
    bool m_bUseMass = false;
    f32 m_fReferenceMass = 1.0f;
};

class qCEntityCpntCollisionVolumeExtraction : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntCollisionVolumeExtraction, 262538217u)

public:
    static constexpr i32 kPostPriority = 95;
    // Pushes shorter than this (squared) are not told to the entity's extraction listeners.
    static constexpr f32 kNotifiedSquaredLength = 3e-6f;
    using BlockedListener = qCTDelegate<void(qCEntityCpntCollisionVolumeExtraction*)>;

    qCEntityCpntCollisionVolumeExtraction() = default;
    qCEntityCpntCollisionVolumeExtraction(const qCEntityCpntCollisionVolumeExtraction& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // How much a contact counts: 0 for volumes of the same entity and for volumes of lower
    // extraction priority, a mass share for physic volumes when asked, otherwise 1.
    f32 GetContactWeight(const qSGhostContact& contact) const;
    // One pass over the volume's current contacts of those groups.
    qCVec3 ComputeExtractionVector(const std::vector<u64>& masks) const;
    // Iterations of place, gather and resolve; the volume ends where it started.
    qCVec3 ComputeExtraction(const std::vector<u64>& masks, i32 iterations, f32 factor);

    void AddBlockedListener(const BlockedListener& listener) { m_vBlockedListeners.push_back(listener); }
    std::vector<u64>& GetBlockingMasks() { return m_vBlockingMasks; }
    qCEntityCpntCollisionVolume* GetVolume() const { return m_pVolume; }

private:
    qCEntityCpntCollisionVolume* m_pVolume = nullptr;
    std::vector<BlockedListener> m_vBlockedListeners;
    std::vector<u64> m_vBlockingMasks;
};

class qCEntityCpntCollisionVolumeFollowLinkerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntCollisionVolumeFollowLinkerSettings, 283956788u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntCollisionVolumeFollowLinkerSettings();
    // The detector picker, then (from minor 1) the support threshold.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oDetector{this};
    f32 m_fSupportThreshold = 0.5f;
};

class qCEntityCpntCollisionVolumeFollowLinker : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntCollisionVolumeFollowLinker, 283956789u)

public:
    static constexpr i32 kStepPriority = 198;
    static constexpr i32 kPostPriority = 1000;
    static constexpr u32 kSpeedValueId = 335200749u;
    static constexpr u32 kMoveValueId = 335200750u;
    static constexpr u32 kLinkedValueId = 335200751u;
    // Supports turning further than this in one update carry the rider round without turning it.
    static constexpr f32 kMaxFollowedYaw = 0.7853982f;

    qCEntityCpntCollisionVolumeFollowLinker() = default;
    qCEntityCpntCollisionVolumeFollowLinker(const qCEntityCpntCollisionVolumeFollowLinker& other) : qIEntityCpnt(other) {}
    ~qCEntityCpntCollisionVolumeFollowLinker() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    void PostUpdate(const qSTime& time) override;
    // While following, when asked for: the three axes of the followed rotation at the entity.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    // The detector's handler: links to the collision volume's entity under the volume.
    void _OnContactGroup(const qSCollisionVolumeContactGroup& group);
    qCEntity* GetFollowed() const { return m_pFollowed; }

    qCEntityValueListeners m_vLinkedListeners;
    qCEntityValueListeners m_vMoveListeners;
    qCEntityValueListeners m_vSpeedListeners;

private:
    void Link(qCEntity* support);
    void Unlink();
    void MoveOwn(const qCVec3& d);
    void _OnSupportMoved(const qCVec3& previous, const qCVec3& next);
    void _OnSupportRotated(const qCQuaternion& rotation);
    void _OnSupportRemoved(qCEntity* support);

    qCEntityCpntCollisionVolumeDetector* m_pDetector = nullptr;
    bool m_bLinkedThisStep = false;
    bool m_bMovedThisStep = false;
    qCVec3 m_v3Accumulated{0.0f, 0.0f, 0.0f};
    qCEntity* m_pFollowed = nullptr;
    qCQuaternion m_qFollowedRotation;
    bool m_bJoined = false;
};
