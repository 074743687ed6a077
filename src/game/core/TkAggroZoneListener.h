// A component that, at activation, notes the aggro attackers standing in a zone around its entity
// and stays active while one of them is still in the fight: an attacker drops out on its leave
// signal or when its entity leaves the scene, and the last one out deactivates the listener.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "kernel/containers/Vector.h"
#include "maths/ExtentUnion.h"

class qCEntity;
class qCMatrix4;
class qCTkAggroSceneContext;
class qCTkEntityCpntAggroAttacker;

class qCTkEntityCpntAggroZoneListenerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntAggroZoneListenerSettings, 0x13D30F20u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntAggroZoneListenerSettings() { m_oZone.SetBox(qCVec3(1.0f, 1.0f, 1.0f)); }
    bool Serialize(qISerializer& s) override;
    // Nothing to check for this class.
    void Check(u32, qCCheckReport&, qCEntitySettings*) override {}
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }

    // In the frame of the listener's entity (its scale enters through the frame).
    qCExtentUnion m_oZone;
};

class qCTkEntityCpntAggroZoneListener : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntAggroZoneListener, 0x13D30F21u)

public:
    qCTkEntityCpntAggroZoneListener() = default;
    // A copy starts unbound, tracking nobody.
    qCTkEntityCpntAggroZoneListener(const qCTkEntityCpntAggroZoneListener& other) : qIEntityCpnt(other) {}
    ~qCTkEntityCpntAggroZoneListener() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    bool _IsInZone(const qCVec3& point) const;
    const qCTVector<qCTkEntityCpntAggroAttacker*>& GetTracked() const { return m_vpTracked; }

private:
    const qCTkEntityCpntAggroZoneListenerSettings* GetZoneSettings() const
    {
        return static_cast<const qCTkEntityCpntAggroZoneListenerSettings*>(m_pSettings);
    }
    void ComputeFrame(qCMatrix4& frame) const;
    void _TrackAttackersInZone();
    void _Track(qCTkEntityCpntAggroAttacker& attacker);
    void _Untrack(qCTkEntityCpntAggroAttacker& attacker);
    void _OnAttackerLeft(qCTkEntityCpntAggroAttacker* attacker);
    void _OnAttackerEntityLeft(qCEntity* entity);

    qCTVector<qCTkEntityCpntAggroAttacker*> m_vpTracked;
    qCTkAggroSceneContext* m_pContext = nullptr;
};
