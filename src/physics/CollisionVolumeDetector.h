// Components that read a detection volume's contacts: the detector reports them, grouped by
// touching object, to listeners and switches a target component on while anything touches.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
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
