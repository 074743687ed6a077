// The sample adventure's wait for the HUD: activated as its quest completes, it steps until the
// HUD's quest panel has the quest's completion on show, then activates its target (the quest's
// cutscene) and ends. A cutscene hands the message on show back to the HUD's queue, so one started
// earlier would bring back an older message after it.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCTkEntityCpntQuestController;

class qCQuestShownSampleCpntSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCQuestShownSampleCpntSettings, 0x42A70200u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The base, the quest's controller, the target.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oQuestPicker{this};
    qCEntityCpntPicker m_oTarget{this};
};

class qCQuestShownSampleCpnt : public qIEntityCpnt
{
    Q_META_CLASS(qCQuestShownSampleCpnt, 0x42A70201u)

public:
    static constexpr i32 kStepPriority = 1000;

    qCQuestShownSampleCpnt() = default;
    qCQuestShownSampleCpnt(const qCQuestShownSampleCpnt& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    const qCQuestShownSampleCpntSettings* Settings() const
    {
        return static_cast<const qCQuestShownSampleCpntSettings*>(m_pSettings);
    }
    // Whether the scene's HUD shows the quest's completion now.
    bool IsCompletionShown() const;

    qCTkEntityCpntQuestController* m_pQuest = nullptr;
    qIEntityCpnt* m_pTarget = nullptr;
};
