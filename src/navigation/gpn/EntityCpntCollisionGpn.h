// A point-network component whose node also keeps bodies apart: after the post-update phase has
// moved the entities, each movable collision node pushes its entity out of the nodes it overlaps
// on the ground plane. Immovable bodies never move; of two movable ones the lower priority moves
// fully, equal priorities share the correction at a limited speed.
#pragma once

#include "navigation/gpn/EntityCpntGpn.h"

#include <memory>

class qCEntityCpntCollisionGpnSettings : public qCEntityCpntGpnSettings
{
    Q_META_CLASS(qCEntityCpntCollisionGpnSettings, 0x13B9CDA3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // In the "Collision" world by default.
    qCEntityCpntCollisionGpnSettings();
    // The node's settings, immovable, priority, push speed, then iterations and damping (1.1).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    bool m_bImmovable = true;
    qCTEntityCpntValuePicker<i32> m_oPriority{this, 0};
    qCTEntityCpntValuePicker<f32> m_oPushSpeed{this, 1.0f};
    u32 m_uIterations = 4;
    f32 m_fDamping = 1.0f;
};

class qCEntityCpntCollisionGpn : public qCEntityCpntGpn
{
    Q_META_CLASS(qCEntityCpntCollisionGpn, 0x13B9CD9Fu)

public:
    static constexpr i32 kCollisionStepPriority = 200;
    static constexpr u32 kCollisionStepTypeId = 0x13B9CD9Fu;

    qCEntityCpntCollisionGpn();
    ~qCEntityCpntCollisionGpn() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Movable ones join the collision step of the post-update phase.
    void OnActivate() override;
    void OnDeactivate() override;

    // Up to the settings' number of passes over the overlapping neighbours, then one move.
    void _CollisionUpdate(const qSTime& time);
    // The collision step's look-ahead: besides the base part and the entity, the node and this
    // class's fields (the locator between them is not read), then the neighbour query.
    void PrefetchForStep(u32 stage) const;
    bool IsInCollisionStep() const { return m_bJoined; }
    bool HasNeighbourQuery() const;
    i32 GetPriority() const { return m_oPriority.GetValue().GetInt(); }

    // The pair test against the node of another component, from its agent's record.
    void _TestPair(const qIPartitioningAgent& agent);
    void _OnPriorityChanged(const qCEntityValueUnion& value);

private:
    const qCEntityCpntCollisionGpnSettings* GetCollisionSettings() const
    {
        return static_cast<const qCEntityCpntCollisionGpnSettings*>(m_pSettings);
    }

    class CNeighbourQuery;
    std::unique_ptr<CNeighbourQuery> m_pQuery;
    qCEntityCpntValuePickerRt m_oPriority;
    qCEntityCpntValuePickerRt m_oPushSpeed;
    qCVec3 m_v3Soft{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Hard{0.0f, 0.0f, 0.0f};
    u32 m_uHardCount = 0;
    bool m_bJoined = false;
};
