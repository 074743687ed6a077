// The hero's abilities: the tool components (vacuum, weapon, burst) share one base with the
// barrel's locator, and the abilities manager selects one of them at a time and keeps the tool's
// tank, publishing its ratios for the HUD gauges.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qITkEntityCpntAbilitySettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qITkEntityCpntAbilitySettings, 0x137943ECu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qITkEntityCpntAbilitySettings();
    // The base, then (from 3 on) the locator settings.
    bool Serialize(qISerializer& s) override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntity3dLocatorSettings m_oLocator;
};

class qITkEntityCpntAbility : public qIEntityCpnt
{
    Q_META_CLASS(qITkEntityCpntAbility, 0x1379442Au)

public:
    qITkEntityCpntAbility() = default;
    // The copy is unbound: a locator is never copied.
    qITkEntityCpntAbility(const qITkEntityCpntAbility& other) : qIEntityCpnt(other) {}

    // The base links, then the locator bound to the entity with the settings' locator settings.
    void ResolveLinks() override;
    void UnresolveLinks() override;

    // Continuous use with an analog input.
    virtual void Use(f32 input, const qSTime& time) = 0;
    // One-shot use.
    virtual void Trigger() = 0;

    const qITkEntityCpntAbilitySettings* GetAbilitySettings() const
    {
        return static_cast<const qITkEntityCpntAbilitySettings*>(m_pSettings);
    }
    // The barrel: the locator's position, the entity's without a bound locator.
    qCVec3 GetBarrelPosition() const;
    void GetBarrelMatrix(qCMatrix4& out) const;
    qCEntity3dLocator& GetLocator() { return m_oLocator; }

protected:
    // The barrel's three axes as unit lines from its position: X red, Y green, Z blue.
    void DrawBarrelAxes(qCImRenderer* renderer) const;

    qCEntity3dLocator m_oLocator;
};

class qCTkEntityCpntAbilitiesManagerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntAbilitiesManagerSettings, 0x13798829u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 10;

    qCTkEntityCpntAbilitiesManagerSettings();
    // The base, the two ability lists, the energy-empty picker, the two attach nodes (second
    // first), the mark energy and the maximum energy, each from the version that added it.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTVector<qCEntityCpntPicker> m_vAbilityPickers;
    qCTVector<qCEntityCpntPicker> m_vExtraAbilityPickers;
    qCEntityCpntPicker m_oEnergyEmptyCpntPicker;
    qCEntityCpntPicker m_oAttachNode2Picker;
    qCEntityCpntPicker m_oAttachNode1Picker;
    f32 m_fMarkEnergy = 60.0f;
    qCEntityCpntValuePicker m_oMaxEnergyValuePicker;
};

class qCTkEntityCpntAbilitiesManager : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntAbilitiesManager, 0x1379882Au)

public:
    static constexpr u32 kTankRatioValueId = 0x1469266Fu;
    static constexpr u32 kResetValueAId = 0x147938DEu;
    static constexpr u32 kScaledTankRatioValueId = 0x14AC5A4Bu;
    static constexpr u32 kResetValueBId = 0x14AC5A5Au;
    static constexpr u32 kTankMarkValueId = 0x14ACA686u;
    static constexpr u32 kInverseScaleValueId = 0x14ACADACu;
    static constexpr i32 kPostUpdatePriority = 290;

    qCTkEntityCpntAbilitiesManager() = default;
    qCTkEntityCpntAbilitiesManager(const qCTkEntityCpntAbilitiesManager& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    void ApplySelection();
    void SelectNext(bool next);
    // The tank scale: the root settings' last tank upgrade tier over the capacity (0 without root
    // settings); publishes its inverse and the tank mark over the capacity.
    void UpdateUnlockedRatio();
    // UpdateUnlockedRatio on this manager while it is active, unbound otherwise: whoever changes the
    // tank's upgrades calls it.
    const qCTDelegate<void()>& GetRefreshDelegate() const { return m_oRefresh; }
    // The HUD's tool gauge shows again for its display time; nothing while the scene has no HUD.
    void ShowTankGauge();
    // Fills the tank up to the capacity and publishes the ratios.
    void AddEnergy(f32 amount);
    // Takes amount out, emptying the tank (and activating the tank-empty component) when it holds
    // no more; records the scene time. 0 only marks the use.
    void ConsumeEnergy(f32 amount);

    // The tank back to its capacity; the last consumption reads 0 again.
    void RefillEnergy();
    // The low-energy mark the spray pauses at.
    f32 GetMarkEnergy() const { return GetManagerSettings() ? GetManagerSettings()->m_fMarkEnergy : 60.0f; }
    // Cleared while sprinting: the reload state holds its countdown.
    void SetReloadAllowed(bool allowed) { m_bReloadAllowed = allowed; }
    bool IsReloadAllowed() const { return m_bReloadAllowed; }
    // The ability at the selected index; null when none is selected.
    qITkEntityCpntAbility* GetSelectedAbility() const;
    bool IsTankFull() const { return m_fTankAmount >= GetTankCapacity(); }
    f32 GetTankCapacity() const;
    f32 GetTankAmount() const { return m_fTankAmount; }
    f32 GetTankScale() const { return m_fTankScale; }
    f32 GetLastTankUseTime() const { return m_fLastTankUseTime; }
    i32 GetCurrentSelection() const { return m_iCurrentSelection; }
    const qCTVector<qITkEntityCpntAbility*>& GetSelectable() const { return m_vpSelectable; }
    const qCTVector<qITkEntityCpntAbility*>& GetOthers() const { return m_vpOthers; }
    // The first ability of either list of that class; null when none.
    qITkEntityCpntAbility* FindAbility(const qIMetaClass* meta) const;
    // Unlimited only takes effect where the developer option allows it.
    void SetUnlimitedTank(bool on) { m_bUnlimitedTank = on; }
    void SetDeveloperUnlimitedAllowed(bool allowed) { m_bDeveloperAllowsUnlimited = allowed; }

    // The tool's anchor nodes follow the visible character: bound to its entity with locator
    // settings of its own, and back to their own entity when it leaves. Nothing without the node;
    // the rebinds also need the node's locator to be bound.
    void BindFirstNodeLocator(qCEntity* entity, const qCEntity3dLocatorSettings& settings);
    void BindSecondNodeLocator(qCEntity* entity, const qCEntity3dLocatorSettings& settings);
    void RebindFirstNodeLocator();
    void RebindSecondNodeLocator();
    qIEntityCpnt* GetFirstNode() const { return m_pFirstNode; }
    qIEntityCpnt* GetSecondNode() const { return m_pSecondNode; }

    // Glides since the last reset: raised by the glide, reset on walkable ground and by bumps.
    u32 m_uGlideCount = 0;
    // Cleared while a sprint runs.
    bool m_bReloadAllowed = true;

private:
    const qCTkEntityCpntAbilitiesManagerSettings* GetManagerSettings() const
    {
        return static_cast<const qCTkEntityCpntAbilitiesManagerSettings*>(m_pSettings);
    }
    void PublishTankRatios();
    // The last consumption over the capacity, and over the capacity and the tank scale.
    void PublishLastUse(f32 amount);

    f32 m_fTankScale = 1.0f;
    qCTVector<qITkEntityCpntAbility*> m_vpSelectable;
    qCTVector<qITkEntityCpntAbility*> m_vpOthers;
    i32 m_iCurrentSelection = -1;
    f32 m_fTankAmount = 100.0f;
    f32 m_fLastTankUseTime = 0.0f;
    qIEntityCpnt* m_pTankEmpty = nullptr;
    bool m_bActivated = true;
    qIEntityCpnt* m_pFirstNode = nullptr;
    qIEntityCpnt* m_pSecondNode = nullptr;
    bool m_bUnlimitedTank = false;
    bool m_bDeveloperAllowsUnlimited = false;
    qCEntityValueListeners m_avListeners[6];
    qCEntityCpntValuePickerRt m_oCapacity;
    qCTDelegate<void()> m_oRefresh;
};

class qCTkProgressionSceneContext;
// The progression context of the entity's scene, found by its dynamic type (the context class has
// no meta class of its own, so a meta-class lookup would take any context); null without one.
const qCTkProgressionSceneContext* TkFindProgression(const qCEntity* entity);
// The same, to change it.
qCTkProgressionSceneContext* TkFindWritableProgression(qCEntity* entity);
