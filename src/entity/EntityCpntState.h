// The two simple state components. A state switches lists of other components of its entity on and
// off when it is itself activated and deactivated. A state machine keeps a list of components (its
// states, usually state components) mutually exclusive while it is active: a state that begins its
// activation switches the others off, and activating the machine activates the first state.
// Nothing here runs per frame; everything follows from activations.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

// The list handling that state components share (the basic state and the enhanced states): lists
// numbered alike, 0 enter activations, 1 start-up enter activations, 2 ordinary enter activations,
// 3 enter deactivations, 4 leave activations, 5 leave deactivations, 6 in-state components.
struct qSEntityCpntStateLists
{
    enum EList : u32
    {
        EnterActivations = 0,
        StartUpEnterActivations = 1,
        OrdinaryEnterActivations = 2,
        EnterDeactivations = 3,
        LeaveActivations = 4,
        LeaveDeactivations = 5,
        InState = 6,
        Count = 7,
    };

    // Lists 0, 3, 1, 2, 4, 5: the order every state stores them in.
    static bool SerializeFirstSix(qISerializer& s, qCTVector<qCEntityCpntPicker>* lists);
    static void SetOwner(qCTVector<qCEntityCpntPicker>& pickers, qIEntityCpntSettings* owner);
    // The components the pickers name on entity, appended in order; pickers naming nothing are skipped.
    static void PickCpnts(qCTVector<qIEntityCpnt*>& out, const qCTVector<qCEntityCpntPicker>& pickers,
                          const qCEntity* entity);
    // Activation (deactivation) requests on each component, in list order.
    static void ActivateCpnts(const qCTVector<qIEntityCpnt*>& cpnts);
    static void DeactivateCpnts(const qCTVector<qIEntityCpnt*>& cpnts);
    // Entering: list 3 off, list 0 on, list 1 on during the entity's start-up activation pass (else
    // list 2), list 6 on.
    static void Enter(const qCTVector<qIEntityCpnt*>* lists, const qCEntity* entity);
    // Leaving: list 6 off, list 5 off, then list 4 on unless the entity is being destroyed; false
    // when it is (nothing more may be switched on).
    static bool Leave(const qCTVector<qIEntityCpnt*>* lists, const qCEntity* entity);
};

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
        List_EnterActivations = qSEntityCpntStateLists::EnterActivations,
        List_StartUpEnterActivations = qSEntityCpntStateLists::StartUpEnterActivations,
        List_OrdinaryEnterActivations = qSEntityCpntStateLists::OrdinaryEnterActivations,
        List_EnterDeactivations = qSEntityCpntStateLists::EnterDeactivations,
        List_LeaveActivations = qSEntityCpntStateLists::LeaveActivations,
        List_LeaveDeactivations = qSEntityCpntStateLists::LeaveDeactivations,
        List_InState = qSEntityCpntStateLists::InState,
        List_Count = qSEntityCpntStateLists::Count,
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
