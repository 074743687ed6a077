// The interactor components: an entity's side of the interaction context, meeting the
// interactibles of its type around it (by sphere or through a physics volume) each frame. The
// base asks each interactible in reach to accept, keeps the accepted ones pass after pass and
// tells each one when the contact ends. The player interactor only gathers candidates, targets the
// best one in front of the character and interacts on the interact key; the Vudu interactor meets
// destructibles and refills the abilities' energy.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "game/player/TkInteractionSceneContext.h"

class qCEntityCpntCollisionVolume;
class qCInputKeyAction;
class qCTkEntityCpntAbilitiesManager;

class qCTkEntityCpntInteractorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntInteractorSettings, 0x137AD7F2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCTkEntityCpntInteractorSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    u32 m_eInteractionType = 0;
    qCEntityCpntValuePicker m_oRadiusPicker;
    qCEntity3dLocatorSettings m_oLocator;
    u32 m_eInteractionMethod = 0; // 0 simple, 1 collider
    qCEntityCpntPicker m_oOnInteractCpntPicker;
    qCEntityCpntPicker m_oCollisionVolumePicker;
    qCEntityCpntValuePicker m_oNotifyOnInteractPicker;
};

class qCTkEntityCpntInteractor : public qIEntityCpnt, public qITkInteractor
{
    Q_META_CLASS(qCTkEntityCpntInteractor, 0x137AD7F3u)

public:
    static constexpr u32 kRadiusValueId = 0x13A8B7EBu;

    qCTkEntityCpntInteractor() = default;
    // A copy starts unbound, with no contacts.
    qCTkEntityCpntInteractor(const qCTkEntityCpntInteractor& other) : qIEntityCpnt(other), qITkInteractor(other) {}
    ~qCTkEntityCpntInteractor() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // Registered with the scene's interaction context while active.
    void OnActivate() override;
    void OnDeactivate() override;

    f32 GetRadius() const;
    qCVec3 GetPosition() const;
    u32 GetInteractionMethod() const;
    qCEntityCpntCollisionVolume* GetCollisionVolume() const { return m_pCollisionVolume; }
    // One interactible in reach: asked to accept, then kept in the current list.
    virtual void Interact(qITkInteractible& interactible);
    // The pass ended: the contacts that were not accepted again end; current becomes previous.
    void EndPass();

    // What the context reads.
    u32 GetInteractionType() const override;
    u32 GetQueryMode() const override { return GetInteractionMethod(); }
    f32 GetInteractionRadius() const override { return GetRadius(); }
    qCVec3 GetInteractionPosition() const override { return GetPosition(); }
    qITkInteractionVolume* GetInteractionVolume() const override;
    void ReportInteraction(qITkInteractible& interactible) override { Interact(interactible); }
    void EndInteractionReports() override { EndPass(); }
    // Its slots become null; a contact of the finished pass is told it ended.
    void ForgetInteractible(qITkInteractible& interactible) override;

    // The last finished pass's contacts (null slots: entities gone meanwhile).
    const qCTVector<qITkInteractible*>& GetContacts() const { return m_vpPrevious; }
    const qCTVector<qITkInteractible*>& GetCurrentContacts() const { return m_vpCurrent; }
    qIEntityCpnt* GetOnInteractCpnt() const { return m_pOnInteractCpnt; }

protected:
    const qCTkEntityCpntInteractorSettings* GetInteractorSettings() const
    {
        return static_cast<const qCTkEntityCpntInteractorSettings*>(m_pSettings);
    }
    // Appends to the current list, watching the interactible's entity.
    void Record(qITkInteractible& interactible);
    void EndAllContacts();
    void DropCurrent();

    qCTVector<qITkInteractible*> m_vpCurrent;
    qCTVector<qITkInteractible*> m_vpPrevious;
    qCTkInteractionSceneContext* m_pContext = nullptr;

private:
    // The collider method's view of the picked collision volume.
    class VolumeView : public qITkInteractionVolume
    {
    public:
        void RefreshOverlaps() override;
        bool Overlaps(const void* physicObject) const override;
        qCEntityCpntCollisionVolume* m_pVolume = nullptr;
    };

    void OnInteractibleEntityGone(qCEntity* entity);
    void RadiusChanged(const qCEntityValueUnion& value);

    qCEntityCpntValuePickerRt m_oRadius;
    qCEntity3dLocator m_oLocator;
    qCEntityCpntValuePickerRt m_oNotify;
    qIEntityCpnt* m_pOnInteractCpnt = nullptr;
    qCEntityCpntCollisionVolume* m_pCollisionVolume = nullptr;
    mutable VolumeView m_oVolumeView;
    qCEntityValueListeners m_oRadiusListeners;
    bool m_bRegistered = false;
};

class qCTkEntityCpntPlayerInteractorSettings : public qCTkEntityCpntInteractorSettings
{
    Q_META_CLASS(qCTkEntityCpntPlayerInteractorSettings, 0x13B34651u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fAngleWeight = 1.0f;
    f32 m_fDistanceWeight = 1.0f;
    f32 m_fMaxAngle = 1.5707964f;
};

class qCTkEntityCpntPlayerInteractor : public qCTkEntityCpntInteractor
{
    Q_META_CLASS(qCTkEntityCpntPlayerInteractor, 0x13B34652u)

public:
    static constexpr i32 kStepPriority = 1001;
    // "Player Interact" in the game's input context.
    static constexpr u32 kInteractAction = 6;

    qCTkEntityCpntPlayerInteractor() = default;
    qCTkEntityCpntPlayerInteractor(const qCTkEntityCpntPlayerInteractor& other) : qCTkEntityCpntInteractor(other) {}
    ~qCTkEntityCpntPlayerInteractor() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Only records the candidate.
    void Interact(qITkInteractible& interactible) override;
    // Also drops it as the target at once.
    void ForgetInteractible(qITkInteractible& interactible) override;
    // a scores lower than b.
    virtual bool IsBetterTarget(const qITkInteractible& a, const qITkInteractible& b) const;

    f32 Score(const qITkInteractible& candidate) const;
    // The signed heading from the character's facing to the candidate, radians.
    f32 Yaw(const qITkInteractible& candidate) const;
    qITkInteractible* GetTarget() const { return m_pTarget; }
    // The key action the interactor reads (tests hand their own).
    void SetKeyAction(qCInputKeyAction* action) { m_pKeyAction = action; }

private:
    const qCTkEntityCpntPlayerInteractorSettings* GetPlayerSettings() const
    {
        return static_cast<const qCTkEntityCpntPlayerInteractorSettings*>(m_pSettings);
    }
    void ReleaseTarget();
    void OnTargetEntityGone(qCEntity* entity);

    qITkInteractible* m_pTarget = nullptr;
    qCInputKeyAction* m_pKeyAction = nullptr;
};

class qCTkEntityCpntInteractorVuduSettings : public qCTkEntityCpntInteractorSettings
{
    Q_META_CLASS(qCTkEntityCpntInteractorVuduSettings, 0x1434C036u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntInteractorVuduSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oAbilitiesManagerPicker;
    qCEntityCpntPicker m_oSprintStatePicker;
    bool m_bStopSprint = true;
    f32 m_fStopSprintDelay = 0.1f;
};

class qCTkEntityCpntInteractorVudu : public qCTkEntityCpntInteractor
{
    Q_META_CLASS(qCTkEntityCpntInteractorVudu, 0x1434C037u)

public:
    static constexpr i32 kPostUpdatePriority = 900;

    qCTkEntityCpntInteractorVudu() = default;
    qCTkEntityCpntInteractorVudu(const qCTkEntityCpntInteractorVudu& other) : qCTkEntityCpntInteractor(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Destructibles only: refills the energy and arms the sprint stop.
    void Interact(qITkInteractible& interactible) override;

    bool IsArmed() const { return m_bArmed; }
    f32 GetRemainingDelay() const { return m_fDelay; }

private:
    const qCTkEntityCpntInteractorVuduSettings* GetVuduSettings() const
    {
        return static_cast<const qCTkEntityCpntInteractorVuduSettings*>(m_pSettings);
    }

    qCTkEntityCpntAbilitiesManager* m_pAbilities = nullptr;
    qIEntityCpnt* m_pSprint = nullptr;
    bool m_bArmed = false;
    f32 m_fDelay = 0.0f;
};

// Whether the component is a destructible (the level mechanics' class). Tests may name a class to
// stand for it (null gives the game's own back).
bool TkIsDestructible(const qIEntityCpnt* cpnt);
void TkSetDestructibleClass(const qIMetaClass* meta);

class qCEntityCpntBasicDamage;

class qCTkEntityCpntInteractorAttackSettings : public qCTkEntityCpntInteractorSettings
{
    Q_META_CLASS(qCTkEntityCpntInteractorAttackSettings, 0x13A8AAE7u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntInteractorAttackSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oActivateOnAttackCpnt;
    qCEntityCpntPicker m_oActivateOnHitCpnt;
    // The own entity's damage component; an unnamed picker takes the first one.
    qCEntityCpntPicker m_oDamageCpnt;
    bool m_bMarkLandedHit = false;
    // Off: an entity is attacked at its first interaction of each activation only.
    bool m_bRepeatAttack = false;
};

// An interactor that hits the entity of each interactible it starts an interaction with, at the
// point of the interactible's sphere that faces it.
class qCTkEntityCpntInteractorAttack : public qCTkEntityCpntInteractor
{
    Q_META_CLASS(qCTkEntityCpntInteractorAttack, 0x13A8AAE8u)

public:
    static constexpr u32 kAttackPointValueId = 0x10D8D49Cu;
    static constexpr u32 kAttackDirectionValueId = 0x10D8D49Du;
    static constexpr u32 kAttackedEntityValueId = 0x10D8D49Eu;

    qCTkEntityCpntInteractorAttack() = default;
    // A copy starts unbound, with nothing attacked.
    qCTkEntityCpntInteractorAttack(const qCTkEntityCpntInteractorAttack& other) : qCTkEntityCpntInteractor(other) {}

    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    // The plain interaction, then the attack (whether the interactible accepted or not).
    void Interact(qITkInteractible& interactible) override;

    bool HasLandedHit() const { return m_bLandedHit; }
    const qCTVector<qCEntity*>& GetAttackedEntities() const { return m_vpAttacked; }
    qCEntityCpntBasicDamage* GetDamageCpnt() const { return m_pDamageCpnt; }

private:
    const qCTkEntityCpntInteractorAttackSettings* GetAttackSettings() const
    {
        return static_cast<const qCTkEntityCpntInteractorAttackSettings*>(m_pSettings);
    }
    void Attack(qITkInteractible& interactible, qCEntity& entity);

    qCEntityValueListeners m_oAttackPointListeners;
    qCEntityValueListeners m_oAttackDirectionListeners;
    qCEntityValueListeners m_oAttackedEntityListeners;
    qCEntityValueUnion m_oAttackedEntity;
    qIEntityCpnt* m_pOnAttackCpnt = nullptr;
    qIEntityCpnt* m_pOnHitCpnt = nullptr;
    qCEntityCpntBasicDamage* m_pDamageCpnt = nullptr;
    qCTVector<qCEntity*> m_vpAttacked;
    bool m_bLandedHit = false;
};
