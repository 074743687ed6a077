// The point-network zone attack: damages the entities whose point-network nodes lie in one or more
// zones, each zone a traverser component of the entity paired with a damage component. It attacks
// on activation and then once per step (unless it deactivates at once), remembering whom it hit so
// that an entity is hit again only as the settings allow: never during the activation, after a
// delay, or once it has left every zone.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityValue.h"
#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"

#include <vector>

class qCEntityCpntBasicDamage;
class qCGpn;
class qIEntityGpnTraverserCpnt;

// One zone: a damage component, the traverser that finds the zone's nodes, and a component
// activated after a pass of the zone that found nodes.
class qCEntityGpnAttackSettings : public qISerializable
{
    Q_META_CLASS(qCEntityGpnAttackSettings, 0x1222AF66u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityGpnAttackSettings();

    // The damage and traverser pickers, the on-hit picker from minor 1.
    bool Serialize(qISerializer& s) override;
    // Owner, kinds and take-first flags of the pickers.
    void SetUpPickers(qIEntityCpntSettings* owner);

    qCEntityCpntPicker m_oDamageCpntPicker;
    qCEntityCpntPicker m_oTraverserCpntPicker;
    qCEntityCpntPicker m_oOnHitCpntPicker;
    // Not stored: the zone attack settings that read this zone and own it.
    const qISerializable* m_pReadBy = nullptr;
};

class qCEntityCpntZoneAttackSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntZoneAttackSettings, 0x0FE008CFu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 8;

    qCEntityCpntZoneAttackSettings() = default;
    ~qCEntityCpntZoneAttackSettings() override;

    // Positional. Older layouts: the auto-deactivate flag (minor 3), the on-miss picker from 5,
    // the hit-once flag from 7, the delay from 8; a single zone of two pickers up to minor 5 and
    // the zone list from 6; minor 1 and below carried data that is read and dropped.
    bool Serialize(qISerializer& s) override;
    // Files of the swipe attack read as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // Takes zone (owned).
    void AddAttack(qCEntityGpnAttackSettings* zone);
    void ClearAttacks();

    bool m_bHitOncePerActivation = true;
    // Without hit-once: above 0 the seconds before an entity may be hit again; exactly 0, once it
    // has left every zone; below 0, never again during the activation.
    qCTEntityCpntValuePicker<f32> m_oRehitDelayPicker{this, 0.0f};
    qCEntityCpntPicker m_oOnHitCpntPicker{this};
    qCEntityCpntPicker m_oOnMissCpntPicker{this};
    qCTVector<qCEntityGpnAttackSettings*> m_vAttacks;

private:
    // The zones just read become owned: nulls and repeats dropped, zones of other settings refused.
    void AdoptReadAttacks();
};

// The runtime side of one zone.
class qCEntityGpnAttack
{
public:
    virtual ~qCEntityGpnAttack() = default;

    qCEntityCpntBasicDamage* m_pDamageCpnt = nullptr;
    qIEntityGpnTraverserCpnt* m_pTraverserCpnt = nullptr;
    qIEntityCpnt* m_pOnHitCpnt = nullptr;
};

// One remembered entity and the seconds since it was hit.
struct qCZoneAttackUniqHittable
{
    qCEntity* m_pEntity = nullptr;
    f32 m_fTime = 0.0f;
};

class qCEntityCpntZoneAttack : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntZoneAttack, 0x0FE008CBu)

public:
    static constexpr i32 kStepPriority = 50;
    static constexpr u32 kHitPositionValueId = 0x0FF0DBECu;
    static constexpr u32 kHitNormalValueId = 0x0FF0DBE9u;

    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // One pass over every zone.
    void _Attack(bool onActivation);
    // Hits the nodes' entities that are not remembered; newHits, when given, collects every
    // entity found.
    void _DamageNodes(const qCMatrix4& frame, const qCTVector<qCGpn*>& nodes, qCEntityCpntBasicDamage* damageCpnt,
                      std::vector<qCEntity*>* newHits);

    void _AddHit(qCEntity* entity);
    qCZoneAttackUniqHittable* _FindHit(const qCEntity* entity);
    void _RemoveHit(const qCEntity* entity);
    void _ClearHits() { m_oHitList.clear(); }
    // Newest first.
    const std::vector<qCZoneAttackUniqHittable>& GetHits() const { return m_oHitList; }

private:
    const qCEntityCpntZoneAttackSettings* GetAttackSettings() const
    {
        return static_cast<const qCEntityCpntZoneAttackSettings*>(m_pSettings);
    }

    qCEntityValueListeners m_vHitPositionListeners;
    qCEntityValueListeners m_vHitNormalListeners;
    qIEntityCpnt* m_pOnHitCpnt = nullptr;
    qIEntityCpnt* m_pOnMissCpnt = nullptr;
    std::vector<qCEntityGpnAttack> m_vAttacks;
    qCEntityCpntValuePickerRt m_oRehitDelay;
    std::vector<qCZoneAttackUniqHittable> m_oHitList;
};
