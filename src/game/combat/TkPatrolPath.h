// Patrol paths: a component on a level entity of its own that walks a group of non-player
// characters along a list of points as a loose flock. Each post-update it moves the group's target
// on when the group has gathered near the current point, then steers every follower towards it
// with cohesion, separation, avoidance of the player and ground snapping.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntitySpawnerGo.h"
#include "game/combat/TkPathCommon.h"
#include "game_framework/physics/PhysicFlags.h"
#include "game_objects/GoPtrList.h"
#include "kernel/containers/Vector.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"
#include "meta/GoPtr.h"

class qCEntity;
class qCTkEntityCpntLod;
class qCTkEntityCpntPnjController;
class qCTkEntityCpntPnjInterestPoint;

class qCTkPathPoint : public qISerializable
{
    Q_META_CLASS(qCTkPathPoint, 0x1421F9B8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkPathPoint() = default;
    // The spawner pointer cannot be copied through reflection: copies are refused.
    qCTkPathPoint(const qCTkPathPoint&) = delete;
    qCTkPathPoint& operator=(const qCTkPathPoint&) = delete;

    // Rotation, position, width (minor 1), interest spawner and chance (minor 2), all nameless.
    bool Serialize(qISerializer& s) override;
    // The spawner pointer answers to owner, keeping its path.
    void RebindSpawner(qIGoPtrOwner* owner);

    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation{0.0f, 0.0f, 0.0f, 1.0f};
    f32 m_fWidth = 1.0f;
    qCTGoPtrImpl<qCEntitySpawnerGo> m_oInterestSpawner;
    f32 m_fInterestChance = 0.5f;
};

class qCTkEntityCpntPatrolPathSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntPatrolPathSettings, 0x1421F9B7u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    qCTkEntityCpntPatrolPathSettings();
    qCTkEntityCpntPatrolPathSettings(const qCTkEntityCpntPatrolPathSettings&) = delete;
    qCTkEntityCpntPatrolPathSettings& operator=(const qCTkEntityCpntPatrolPathSettings&) = delete;
    // Destroys every point.
    ~qCTkEntityCpntPatrolPathSettings() override;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override;
    void UnloadResources() override;
    // Nothing to check for this class.

    // Takes the point, its spawner answering to these settings.
    void AddPoint(qCTkPathPoint* point);
    void ClearPoints();

    qCTVector<qCTkPathPoint*> m_vpPoints;
    bool m_bLoop = false;
    f32 m_fSpeed = 5.0f;
    bool m_bFedByNpcManager = false;
    qCTEntityCpntValuePicker<i32> m_oFollowerCount{this, 2};
    qCTGoPtrList<qCEntitySpawnerGo> m_oSpawners;
    qCTEntityCpntValuePicker<bool> m_oSteeringEnabled{this, true};
    f32 m_fArrivalRadius = 3.0f;
    f32 m_fCohesion = 0.4f;
    f32 m_fSeparation = 5.0f;
    f32 m_fPlayerAvoidance = 4.0f;
    qCVec2 m_v2SeparationRange{1.0f, 2.5f};
    f32 m_fPlayerAvoidanceRadius = 1.8f;
    f32 m_fSpeedVariation = 0.1f;

private:
    void DestroyPoints();
};

class qCTkEntityCpntPatrolPath : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntPatrolPath, 0x1421F9B6u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;
    using Followers = qCTVector<qCTkEntityCpntPnjController*>;

    qCTkEntityCpntPatrolPath() = default;
    // A copy starts with no followers.
    qCTkEntityCpntPatrolPath(const qCTkEntityCpntPatrolPath& other) : qIEntityCpnt(other) {}
    ~qCTkEntityCpntPatrolPath() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The follower count value, 0 when negative (the NPC manager's question).
    virtual u32 GetWantedFollowerCount() const;
    // Adopts the controllers' entities, places them in a ring around the first point and starts
    // the group there.
    virtual void AssignFollowers(Followers controllers);
    virtual void OnSpawnerSpawned(qCEntitySpawnerGo* spawner);
    virtual void AdoptEntity(qCEntity* entity);
    virtual void ReleaseEntity(qCEntity* entity);
    // Hands the group to the interest point placed at point, when there is one that hosts it.
    virtual void TryInterestPoint(qCTkPathPoint* point);

    // From (q + 2 up) down to (q - 2 up) with the ground filter: the closest hit, else q.
    qCVec3 SnapToGround(const qCVec3& q) const;
    // The separation radius of a follower at p between the previous and the current point.
    f32 SeparationRadius(const qCVec3& p, const qCTkPathPoint& previous, const qCTkPathPoint& current) const;

    u32 GetCurrentIndex() const { return m_uCurrentIndex; }
    bool IsForward() const { return m_bForward; }
    const qCVec3& GetTarget() const { return m_v3Target; }
    const Followers& GetFollowers() const { return m_vpFollowers; }
    // The interest point holding the group (its followers are not steered meanwhile); null when none.
    qCTkEntityCpntPnjInterestPoint* GetBusyInterestPoint() const;
    u32 GetSlotCount() const { return m_vSlots.GetCount(); }
    const qCPhysicFilter& GetGroundFilter() const { return m_oGroundFilter; }

private:
    struct SSlot
    {
        qCTkEntityCpntPnjController* m_pController = nullptr;
        qCTkEntityCpntLod* m_pLod = nullptr;
    };
    const qCTkEntityCpntPatrolPathSettings* GetPathSettings() const
    {
        return static_cast<const qCTkEntityCpntPatrolPathSettings*>(m_pSettings);
    }
    void RebuildSlots();
    void StartAtTarget();
    void SteerSlot(const SSlot& slot, const qCVec3& centroid, const qCVec3& d, bool straggles, const qCVec3* player);
    void Listen(qCEntity* entity);
    void _OnEntityEntered(qCEntity* entity) { AdoptEntity(entity); }
    void _OnEntityLeft(qCEntity* entity) { ReleaseEntity(entity); }
    void _OnSpawned(qCEntitySpawnerGo* spawner) { OnSpawnerSpawned(spawner); }
    void ForgetFollowers();

    Followers m_vpFollowers;
    qCTVector<SSlot> m_vSlots;
    // Entities whose entered-scene listener is ours, so that none outlives us.
    qCTVector<qCEntity*> m_vpAwaited;
    // The busy interest point, found again through its spawner each time: its entity may go.
    qCEntitySpawnerGo* m_pBusySpawner = nullptr;
    qCTkEntityCpntPnjInterestPoint* m_pBusyPoint = nullptr;
    qCTVector<qCEntitySpawnerGo*> m_vpSpawners;
    qCPhysicFilter m_oGroundFilter;
    u32 m_uCurrentIndex = 0;
    bool m_bForward = true;
    qCVec3 m_v3Target{0.0f, 0.0f, 0.0f};
    qCEntityCpntValuePickerRt m_oFollowerCountValue;
    qCEntityCpntValuePickerRt m_oSteeringValue;
};
