// The enhanced state: one state of a character under an enhanced state machine
// (EntityCpntEnhancedStateMachine.h). Entering and leaving it switches eight lists of other
// components of its entity; a picked Bool says whether it wants to be entered; its flag index names
// its row of the machine's transition matrix, whose mask the machine hands it. Subclasses add their
// own step (UpdateState), entry test, transition and re-entry rules.
#pragma once

#include "entity/EntityCpntState.h"

class qCEntityCpntEnhancedStateSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntEnhancedStateSettings, 0x132374F6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr i32 kOrderPriority = 990;

    // Lists 0 to 6 as the basic state numbers them, then the out-of-state components.
    enum EList : u32
    {
        List_OutOfState = qSEntityCpntStateLists::Count,
        List_Count,
    };

    qCEntityCpntEnhancedStateSettings();

    // The base part; lists 0, 3, 1, 2, 4, 5, 6, 7; re-entry; flag index; from 1.3 on the entry
    // condition (older data keeps Bool true).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Every list picker gets these settings as its owner.
    void LoadResources(qCEntitySettings* owner) override;
    i32 GetOrderPriority() const override { return kOrderPriority; }

    i32 m_iFlagIndex = 0;
    bool m_bCanReenter = false;
    qCEntityCpntValuePicker m_oEntryCondition;
    qCTVector<qCEntityCpntPicker> m_avLists[List_Count];
};

class qCEntityCpntEnhancedState : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntEnhancedState, 0x132374F7u)

public:
    using Lists = qSEntityCpntStateLists;
    static constexpr u32 kListCount = qCEntityCpntEnhancedStateSettings::List_Count;

    qCEntityCpntEnhancedState() = default;
    qCEntityCpntEnhancedState(const qCEntityCpntEnhancedState& other);

    // The eight lists resolved on the entity (pickers that name nothing left out), then the entry
    // condition bound.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Entering: the basic state's lists, then the out-of-state components off.
    void OnActivate() override;
    // Leaving: the basic state's lists; unless the entity is being destroyed, the out-of-state
    // components back on.
    void OnDeactivate() override;

    // The state's own step while current: 1 when it has finished, anything else to keep running.
    virtual i32 UpdateState(const qSTime& time);
    // Whether setting the state again while it is current restarts it.
    virtual bool CanReenter() const;
    // Whether the state wants to be entered: the entry condition read as Bool.
    virtual bool CanEnter() const;
    // Whether the allowed mask lets the machine switch from this state to other (the bit of other's
    // flag index, modulo 32).
    virtual bool CanTransitionTo(const qCEntityCpntEnhancedState* other) const;

    const qCEntityCpntEnhancedStateSettings* GetStateSettings() const
    {
        return static_cast<const qCEntityCpntEnhancedStateSettings*>(m_pSettings);
    }
    // The settings' flag index; 0 without settings.
    i32 GetFlagIndex() const;
    u32 GetAllowedMask() const { return m_uAllowedMask; }
    void SetAllowedMask(u32 mask) { m_uAllowedMask = mask; }
    const qCEntityCpntValuePickerRt& GetEntryCondition() const { return m_oEntryCondition; }
    const qCTVector<qIEntityCpnt*>& GetList(u32 list) const { return m_avpLists[list]; }

protected:
    static void ActivateCpnts(const qCTVector<qIEntityCpnt*>& cpnts) { Lists::ActivateCpnts(cpnts); }
    static void DeactivateCpnts(const qCTVector<qIEntityCpnt*>& cpnts) { Lists::DeactivateCpnts(cpnts); }
    static void PickCpnts(qCTVector<qIEntityCpnt*>& out, const qCTVector<qCEntityCpntPicker>& pickers,
                          const qCEntity* entity)
    {
        Lists::PickCpnts(out, pickers, entity);
    }

    u32 m_uAllowedMask = 0;
    qCEntityCpntValuePickerRt m_oEntryCondition;
    qCTVector<qIEntityCpnt*> m_avpLists[kListCount];
};
