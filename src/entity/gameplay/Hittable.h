// The receiving end of hits: while active, a hittable listens to its entity's hit listeners,
// publishes each hit's impact, and hands the hits it accepts (with a private copy of the damage)
// to its own hit listeners: hit points, ejection and the game's receivers.
#pragma once

#include "entity/gameplay/BasicDamage.h"

// What a hittable publishes for every hit it receives, accepted or not.
struct qSEntityHitImpact
{
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    // The reversed attack direction turned by the damage's impact rotation.
    qCVec3 m_v3Direction{0.0f, 0.0f, 0.0f};
    f32 m_fImpactValue1 = 0.0f;
    f32 m_fImpactValue2 = 0.0f;
    f32 m_fImpactValue3 = 0.0f;
};

class qCEntityCpntHittableSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntHittableSettings, 0x0FDFFBEDu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The base, then the on-hit picker.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 700; }

    // Activated when the hittable accepts a hit.
    qCEntityCpntPicker m_oActivateOnHit{this};
};

class qCEntityCpntHittable : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntHittable, 0x0FDFFBEFu)

public:
    static constexpr u32 kImpactPositionValueId = 0x0FF0DBECu;
    static constexpr u32 kImpactDirectionValueId = 0x0FF0DBE9u;
    static constexpr u32 kImpactValue2Id = 0x10A1E528u;
    static constexpr u32 kImpactValue3Id = 0x1222AAA8u;
    static constexpr u32 kImpactValue1Id = 0x10A1E529u;
    static constexpr u32 kAmountValueId = 0x10A1E52Au;

    using HitListeners = qCDelegateList<void(const qSEntityHitEvent&)>;

    qCEntityCpntHittable() = default;
    // Copies the hit listeners, the value listeners and the picked component.
    qCEntityCpntHittable(const qCEntityCpntHittable&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Joins / leaves the entity's hit listeners (in activation order).
    void OnActivate() override;
    void OnDeactivate() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    // Derived hittables refuse hits here; clone is the copy the accepted hit would carry.
    virtual bool AcceptHit(const qSEntityHitEvent& event, qCBasicDamage* clone);
    // Takes an accepted hit: the hit listeners, the amount, the feedback's hit flag, the on-hit
    // component.
    virtual void OnHit(const qSEntityHitEvent& event);
    // Position, direction, second, third and first impact values, in that order.
    virtual void PublishImpact(const qSEntityHitImpact& impact);

    // What the hittable puts into its entity's hit listeners.
    static void _OnEntityHit(qCEntityCpntHittable* hittable, const qSEntityHitEvent& event);

    qIEntityCpnt* GetOnHitCpnt() const { return m_pOnHitCpnt; }

    HitListeners m_oHitListeners;

protected:
    qCEntityValueListeners m_vImpactPositionListeners;
    qCEntityValueListeners m_vImpactDirectionListeners;
    qCEntityValueListeners m_vImpactValue2Listeners;
    qCEntityValueListeners m_vImpactValue3Listeners;
    qCEntityValueListeners m_vImpactValue1Listeners;
    qCEntityValueListeners m_vAmountListeners;
    qIEntityCpnt* m_pOnHitCpnt = nullptr;
};
