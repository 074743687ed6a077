// The collectible: every pickup of the levels (coins, health and tank refills, hard currency,
// health and tank upgrades). An interactible of the collectible interactor: touched, it gives its
// content at once or first flies to the player and gives it on arrival. A unique item already
// recorded by the collectible context reads as collected, so that a level played again from a
// save shows it taken; the state is published as an entity value for the level logic.
#pragma once

#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityValue.h"
#include "game/level_mechanics/TkInteractible.h"

class qCTkCollectibleSceneContext;

class qCTkEntityCpntCollectibleSettings : public qCTkEntityCpntInteractibleSettings
{
    Q_META_CLASS(qCTkEntityCpntCollectibleSettings, 0x7A3C5E26u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCTkEntityCpntCollectibleSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntValuePicker m_oAmountValue;
    // A qCTkCollectibleSceneContext::EType value, read without a range test.
    i32 m_eCollectibleType = 0;
    qCEntityCpntValuePicker m_oMagnetSpeedValue;
    qCEntityCpntValuePicker m_oMagnetValue;
    qCEntityCpntPicker m_oOnCollectedCpnt;
    qCEntityCpntValuePicker m_oIdValue;
    // The chapter of a hard-currency item (qSTkChapters).
    u32 m_eChapter = 0;
};

class qCTkEntityCpntCollectible : public qCTkEntityCpntInteractible
{
    Q_META_CLASS(qCTkEntityCpntCollectible, 0x7A3C5E27u)

public:
    static constexpr u32 kCollectedValueId = 0x14E12939u;
    static constexpr i32 kPreUpdatePriority = 1000;

    qCTkEntityCpntCollectible() = default;
    qCTkEntityCpntCollectible(const qCTkEntityCpntCollectible& other);
    ~qCTkEntityCpntCollectible() override;

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void PreUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Without the magnet the item is given at once; with it the item starts flying (refused while
    // it already flies).
    bool OnInteract(qITkInteractor& interactor) override;

    // The interactible's own acceptance, then the item to the context unless already collected.
    virtual void Collect();
    // Told by the context after a hard-currency pickup or a restore: while active and not yet
    // collected, the state is asked again.
    virtual void RefreshCollected();

    i32 GetCollectibleType() const;
    u32 GetChapter() const;
    i32 GetAmount() const { return m_oAmount.GetValue().GetInt(); }
    f32 GetAmountFloat() const { return m_oAmount.GetValue().GetFloat(); }
    i32 GetId() const { return m_oId.GetValue().GetInt(); }
    bool IsCollected() const { return m_bCollected; }
    bool IsAttracted() const { return m_bAttracted; }
    // The interactor that touched it (null before).
    qITkInteractor* GetInteractor() const { return m_pInteractor; }

private:
    const qCTkEntityCpntCollectibleSettings* GetCollectibleSettings() const
    {
        return static_cast<const qCTkEntityCpntCollectibleSettings*>(m_pSettings);
    }
    bool AskCollected() const;
    void PublishCollected();
    void LogAlreadyCollected() const;
    void StopAttraction();
    void OnIdChanged(const qCEntityValueUnion& value);

    qCEntityCpntValuePickerRt m_oAmount;
    qCEntityCpntValuePickerRt m_oMagnetSpeed;
    qCEntityCpntValuePickerRt m_oMagnet;
    qCEntityCpntValuePickerRt m_oId;
    qIEntityCpnt* m_pOnCollected = nullptr;
    qITkInteractor* m_pInteractor = nullptr;
    qCTkCollectibleSceneContext* m_pCollectibles = nullptr;
    qCEntityValueListeners m_vCollectedListeners;
    bool m_bCollected = false;
    bool m_bAttracted = false;
    // Set while its own pickup is handed over: the context's refresh then is no restore.
    bool m_bGiving = false;
};
