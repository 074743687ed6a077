// The game's hittables. The base one publishes the game damage's hit value and scale, bumps its
// entity away from the hit, tells healing hits from the others, can take one hit per frame and
// calls the post-hit delegates other components register.
#pragma once

#include "entity/gameplay/Hittable.h"

class qCTkEntityCpntBaseHittableSettings : public qCEntityCpntHittableSettings
{
    Q_META_CLASS(qCTkEntityCpntBaseHittableSettings, 0x13A7C03Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTEntityCpntValuePicker<f32> m_oBumpMultiplierValuePicker{this, 1.0f};
    qCEntityCpntPicker m_oOnHealableHit{this};
    qCEntityCpntPicker m_oOnOtherHit{this};
    bool m_bProcessOnlyOneHitPerFrame = false;
};

class qCTkEntityCpntBaseHittable : public qCEntityCpntHittable
{
    Q_META_CLASS(qCTkEntityCpntBaseHittable, 0x13A7C03Bu)

public:
    static constexpr u32 kHitValueId = 0x140A8F94u;
    static constexpr u32 kHitScaleValueId = 0x140B9A07u;
    static constexpr i32 kPostUpdatePriority = 500;

    qCTkEntityCpntBaseHittable() = default;
    qCTkEntityCpntBaseHittable(const qCTkEntityCpntBaseHittable& other) : qCEntityCpntHittable(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The next hit may be taken again.
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnHit(const qSEntityHitEvent& event) override;

    // Whether the hit comes from a healing interactor attack.
    static bool IsHealingHit(const qSEntityHitEvent& event);
    bool IsHitThisFrame() const { return m_bHitThisFrame; }

    // Called after each processed hit; entries may leave while being called.
    HitListeners m_oPostHitDelegates;

protected:
    const qCTkEntityCpntBaseHittableSettings* GetBaseSettings() const;
    // Everything but the one-hit test: values, bump, the engine's hit, the linked activation,
    // the delegates, then the one-hit flag.
    void ProcessHit(const qSEntityHitEvent& event);
    void Bump(const qSEntityHitEvent& event);

    qCEntityCpntValuePickerRt m_oBumpMultiplier;
    qIEntityCpnt* m_pOnHealableHit = nullptr;
    qIEntityCpnt* m_pOnOtherHit = nullptr;
    qCEntityValueListeners m_vHitValueListeners;
    qCEntityValueListeners m_vHitScaleListeners;
    bool m_bHitThisFrame = false;
};

// An enemy's: can nullify every hit's amount while a picked value holds, and reacts to the
// healing tool's heal shot even when the one-hit rule drops the hit.
class qCTkEntityCpntEnemyHittableSettings : public qCTkEntityCpntBaseHittableSettings
{
    Q_META_CLASS(qCTkEntityCpntEnemyHittableSettings, 0x13AE3C3Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oOnReceivedTiklinizerHeal{this};
    // Stored and resolved; nothing reads it.
    qCEntityCpntPicker m_oExtraCpntPicker{this};
    qCTEntityCpntValuePicker<bool> m_oDamageNullified{this, false};
};

class qCTkEntityCpntEnemyHittable : public qCTkEntityCpntBaseHittable
{
    Q_META_CLASS(qCTkEntityCpntEnemyHittable, 0x13AE3C3Eu)

public:
    qCTkEntityCpntEnemyHittable() = default;
    qCTkEntityCpntEnemyHittable(const qCTkEntityCpntEnemyHittable& other) : qCTkEntityCpntBaseHittable(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnHit(const qSEntityHitEvent& event) override;

private:
    qIEntityCpnt* m_pOnHeal = nullptr;
    qIEntityCpnt* m_pExtra = nullptr;
    qCEntityCpntValuePickerRt m_oDamageNullifiedValue;
};

class qCTkEntityCpntCharacterController;

// A controlled character's: refuses hits while invulnerable unless they pierce, and extends the
// controller's lock timer by each hit's lock time.
class qCTkEntityCpntCharacterHittableSettings : public qCTkEntityCpntBaseHittableSettings
{
    Q_META_CLASS(qCTkEntityCpntCharacterHittableSettings, 0x13FC2140u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntCharacterHittableSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oCharacterControllerPicker{this};
    qCTEntityCpntValuePicker<bool> m_oInvulnerableValuePicker{this, false};
};

class qCTkEntityCpntCharacterHittable : public qCTkEntityCpntBaseHittable
{
    Q_META_CLASS(qCTkEntityCpntCharacterHittable, 0x13FC2141u)

public:
    qCTkEntityCpntCharacterHittable() = default;
    qCTkEntityCpntCharacterHittable(const qCTkEntityCpntCharacterHittable& other) : qCTkEntityCpntBaseHittable(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    bool AcceptHit(const qSEntityHitEvent& event, qCBasicDamage* clone) override;
    void OnHit(const qSEntityHitEvent& event) override;

    qCTkEntityCpntCharacterController* GetController() const { return m_pController; }

private:
    qCTkEntityCpntCharacterController* m_pController = nullptr;
    qCEntityCpntValuePickerRt m_oInvulnerableValue;
};
