// The two simple state components. A state switches lists of other components of its entity on and
// off when it is itself activated and deactivated. A state machine keeps a list of components (its
// states, usually state components) mutually exclusive while it is active: a state that begins its
// activation switches the others off, and activating the machine activates the first state.
// Nothing here runs per frame; everything follows from activations.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntStateSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntStateSettings, 0x0F80BD46u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    static constexpr i32 kOrderPriority = 990;
    static constexpr const char* kHelpText = "Allow to activate/deactivate a list of cpnts when activated/deactivated.";

    enum EList : u32
    {
        List_EnterActivations = 0,
        List_StartUpEnterActivations = 1,
        List_OrdinaryEnterActivations = 2,
        List_EnterDeactivations = 3,
        List_LeaveActivations = 4,
        List_LeaveDeactivations = 5,
        List_InState = 6,
        List_Count = 7,
    };

    // The base part; data of 1.0 then holds the auto-deactivation flag; lists 0, 3, 1, 2, 4, 5, and
    // from 1.2 on list 6.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Every picker gets these settings as its owner.
    void LoadResources(qCEntitySettings* owner) override;
    i32 GetOrderPriority() const override { return kOrderPriority; }

    qCTVector<qCEntityCpntPicker> m_avLists[List_Count];
};

class qCEntityCpntState : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntState, 0x0F80BD4Bu)

public:
    qCEntityCpntState() = default;
    qCEntityCpntState(const qCEntityCpntState& other);

    // The seven lists resolved on the entity; pickers that name nothing are left out.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    const qCTVector<qIEntityCpnt*>& GetList(u32 list) const { return m_avpLists[list]; }

private:
    qCTVector<qIEntityCpnt*> m_avpLists[qCEntityCpntStateSettings::List_Count];
};

class qCEntityCpntStateMachineSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntStateMachineSettings, 0x10906222u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr i32 kOrderPriority = 990;
    static constexpr const char* kHelpText = "While activated, ensure only one cpnt of a list is activated at once."
                                             "\t\t\t\t\t\t\nWhen activated, activates the first cpnt of the list by "
                                             "default.";

    // The base part, then the states.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    i32 GetOrderPriority() const override { return kOrderPriority; }

    // The first is the initial state.
    qCTVector<qCEntityCpntPicker> m_vStates;
};

class qCEntityCpntStateMachine : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntStateMachine, 0x10906223u)

public:
    qCEntityCpntStateMachine() = default;
    qCEntityCpntStateMachine(const qCEntityCpntStateMachine& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Listens to the states' activation-begin signals, then activates the first state.
    void OnActivate() override;
    // Stops listening; the states stay as they are.
    void OnDeactivate() override;

    const qCTVector<qIEntityCpnt*>& GetStates() const { return m_vpStates; }

private:
    // A state begins its activation: every other listed state is deactivated.
    void _OnStateActivated(qIEntityCpnt* state);

    qCTVector<qIEntityCpnt*> m_vpStates;
};
