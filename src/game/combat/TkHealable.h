// The healable: an interactible whose accepted interactions move a three-stage sequence of linked
// components on. While the first stage is active an interaction enters the second; while the
// second is active and the allowing value holds, it enters the third.
#pragma once

#include "entity/EntityCpntValuePicker.h"
#include "game/level_mechanics/TkInteractible.h"

class qCTkEntityCpntHealableSettings : public qCTkEntityCpntInteractibleSettings
{
    Q_META_CLASS(qCTkEntityCpntHealableSettings, 0x1370541Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCTkEntityCpntHealableSettings();
    bool Serialize(qISerializer& s) override;
    // Files written before the healable was an interactible record the component settings base
    // where the interactible is now expected.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oFirstStageCpnt;
    qCEntityCpntPicker m_oSecondStageCpnt;
    qCTEntityCpntValuePicker<bool> m_oThirdStageAllowedValuePicker{this, false};
    qCEntityCpntPicker m_oThirdStageCpnt;
};

class qCTkEntityCpntHealable : public qCTkEntityCpntInteractible
{
    Q_META_CLASS(qCTkEntityCpntHealable, 0x1370541Bu)

public:
    qCTkEntityCpntHealable() = default;
    qCTkEntityCpntHealable(const qCTkEntityCpntHealable& other) : qCTkEntityCpntInteractible(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The interactible's bookkeeping runs first; an inactive healable then refuses.
    bool OnInteract(qITkInteractor& interactor) override;

    virtual void EnterSecondStage();
    virtual void EnterThirdStage();
    // Only while the healable itself is active.
    virtual void EnterFirstStage();

    qIEntityCpnt* GetFirstStage() const { return m_pFirstStage; }
    qIEntityCpnt* GetSecondStage() const { return m_pSecondStage; }
    qIEntityCpnt* GetThirdStage() const { return m_pThirdStage; }

private:
    const qCTkEntityCpntHealableSettings* GetHealableSettings() const
    {
        return static_cast<const qCTkEntityCpntHealableSettings*>(m_pSettings);
    }

    qCEntityCpntValuePickerRt m_oThirdStageAllowed;
    qIEntityCpnt* m_pFirstStage = nullptr;
    qIEntityCpnt* m_pSecondStage = nullptr;
    qIEntityCpnt* m_pThirdStage = nullptr;
};
