// Interest points: places where a small group of villagers gathers on spots (a position and
// facing in the point's frame, an optional required character type, the animations to play) and
// acts for a while. A free point takes a group that can fill its mandatory spots, assigns the
// villagers to spots (teleported there, or walking), waits until each stands on its spot facing
// the right way, plays their animations, then releases them and stays closed for a cooldown.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game/core/TkSmallClasses.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"

class qCEntity;
class qCTkEntityCpntPnjController;

class qCTkPnjSpot : public qISerializable
{
    Q_META_CLASS(qCTkPnjSpot, 0x151A142Bu)

public:
    static constexpr u16 kVersionMinor = 2;
    // Main-layer animations 0 to 59.
    static constexpr u32 kMainLayerAnimCount = 60;

    qCTkPnjSpot() = default;
    qCTkPnjSpot(const qCTkPnjSpot&) = delete;
    qCTkPnjSpot& operator=(const qCTkPnjSpot&) = delete;

    // A character type above 19 or a main-layer animation above 59 fails the read.
    bool Serialize(qISerializer& s) override;

    bool m_bSpecificCharacter = false;
    u32 m_eRequiredCharacterType = 14;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Direction{0.0f, 0.0f, 1.0f};
    bool m_bMandatory = false;
    i32 m_iTopBodyAnim = -1;
    qCTkAnimationOptions m_oAnimOptions;
    // -1: none.
    i32 m_eMainLayerAnim = 2;
    i32 m_iAnimatorAnim = -1;
};

class qCTkEntityCpntPnjInterestPointSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntPnjInterestPointSettings, 0x7F140104u)

public:
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntPnjInterestPointSettings() = default;
    ~qCTkEntityCpntPnjInterestPointSettings() override;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }
    // Takes ownership.
    void AddSpot(qCTkPnjSpot* spot) { m_vpSpots.Append(spot); }

    bool m_bLoop = false;
    f32 m_fCooldown = 120.0f;
    qCTVector<qCTkPnjSpot*> m_vpSpots;
};

class qCTkEntityCpntPnjInterestPoint : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntPnjInterestPoint, 0x7F140105u)

public:
    enum EState : i32
    {
        State_Arriving = 0,
        State_Acting = 1,
        State_CoolingDown = 2,
        State_Free = 3,
    };
    static constexpr i32 kPostUpdatePriority = 1000;
    // Within 0.11 m horizontally and 3 degrees of the spot's facing counts as arrived.
    static constexpr f32 kArrivalSquaredDistance = 0.0121f;
    static constexpr f32 kArrivalAngle = 0.05235988f;

    using Group = qCTVector<qCTkEntityCpntPnjController*>;

    qCTkEntityCpntPnjInterestPoint() = default;
    qCTkEntityCpntPnjInterestPoint(const qCTkEntityCpntPnjInterestPoint& other);
    ~qCTkEntityCpntPnjInterestPoint() override;

    void ResolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    // When asked for: each spot as a flat disc with a line along half its direction, a mandatory
    // one with a second, smaller disc.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    // Free, at least as many villagers as mandatory spots, and a villager of each type the
    // mandatory specific spots require.
    bool CanAccept(const Group& npcs) const;
    // Assigns villagers to spots (mandatory first); those not used come back in their order.
    Group Place(const Group& npcs, bool teleport);
    void AssignToSpot(qCTkEntityCpntPnjController* npc, u32 spot, bool teleport);
    void Release(qCTkEntityCpntPnjController* npc);
    void StopAnims(qCTkEntityCpntPnjController* npc);
    void OnOccupantDespawned(qCEntity* entity);

    EState GetState() const { return m_eState; }
    f32 GetTimer() const { return m_fTimer; }
    u32 GetMandatoryCount() const { return m_uMandatoryCount; }
    const qCTVector<qCTkEntityCpntPnjController*>& GetOccupants() const { return m_vpOccupants; }
    // The spot's world position and direction.
    void GetSpotWorld(u32 spot, qCVec3& position, qCVec3& direction) const;

private:
    const qCTkEntityCpntPnjInterestPointSettings* PointSettings() const
    {
        return static_cast<const qCTkEntityCpntPnjInterestPointSettings*>(m_pSettings);
    }
    u32 SpotCount() const;
    void SetState(EState state);
    void StartAnims(qCTkEntityCpntPnjController* npc, const qCTkPnjSpot& spot);
    bool HasArrived(const qCTkEntityCpntPnjController* npc, u32 spot) const;
    void ReleaseAll();

    EState m_eState = State_CoolingDown;
    f32 m_fTimer = 0.0f;
    u32 m_uMandatoryCount = 0;
    qCTVector<qCTkEntityCpntPnjController*> m_vpOccupants;
    bool m_bRegistered = false;
};
