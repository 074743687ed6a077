// The enhanced state machine: picks which of its entity's enhanced states is current. Each entity
// step the current state runs its own step; then the first listed state that the current state's
// row of the transition matrix lets in and that wants to be entered takes over. A finished state
// no longer holds the matrix: the first state wanting entry is entered with force, or none.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "kernel/text/String.h"

// One row of the transition matrix and one category of states: bit j of the mask lets a state of
// this flag hand over to a state of flag j.
class qCEnhancedStateMachineFlag : public qISerializable
{
    Q_META_CLASS(qCEnhancedStateMachineFlag, 0x1323B7C6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEnhancedStateMachineFlag();

    // The mask, then the name.
    bool Serialize(qISerializer& s) override;

    u32 m_uAllowedMask = 0;
    qCTString<qChar> m_sName;
};

// A flag points nowhere into itself: the matrix keeps its flags in a vector.
template <>
struct qSIsRelocatable<qCEnhancedStateMachineFlag> : std::true_type
{
};

class qCEnhancedStateMachineMatrix : public qISerializable
{
    Q_META_CLASS(qCEnhancedStateMachineMatrix, 0x1327D4E3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // One bit per flag in a mask.
    static constexpr u32 kMaxFlags = 32;

    // The flags as a vector; more than 32 stored flags fail the load.
    bool Serialize(qISerializer& s) override;

    // Appends "User Flag <count>" with mask 0; nothing once the matrix is full.
    void AddFlag();
    // Removes a flag and its column; the only flag stays, renamed "Default" with mask 0. An index
    // out of range does nothing.
    void RemoveFlag(u32 index);
    // Exchanges two flags, rows and columns; an index out of range does nothing.
    void SwapFlags(u32 a, u32 b);
    // The row of the flag at index; 0 for an index that names no flag.
    u32 GetMask(i32 index) const;

    qCTVector<qCEnhancedStateMachineFlag> m_vFlags;
};

class qCEntityCpntEnhancedStateMachineSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntEnhancedStateMachineSettings, 0x132382B1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr i32 kOrderPriority = 990;
    static constexpr const char* kHelpText = "Activate adequate state considering states parameters";

    // One flag, "User Flag 1", mask 0.
    qCEntityCpntEnhancedStateMachineSettings();

    // The base part, the states, then the matrix.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The state pickers get these settings as owner and accept enhanced-state settings only.
    void LoadResources(qCEntitySettings* owner) override;
    i32 GetOrderPriority() const override { return kOrderPriority; }

    // First = highest priority.
    qCTVector<qCEntityCpntPicker> m_vStates;
    qCEnhancedStateMachineMatrix m_oMatrix;
};

// Called with (old state, new state) around a change; either may be null. A listener may add or
// remove pairs while it is called: removed pairs are not called any more, added ones only from the
// next change on.
class qCEnhancedStateChangeSignal
{
public:
    using Delegate = qCTDelegate<void(qCEntityCpntEnhancedState*, qCEntityCpntEnhancedState*)>;

    template <auto TMethod>
    Delegate ConnectMember(qTMethodClass<TMethod>* object)
    {
        const Delegate delegate = Delegate::template FromMember<TMethod>(object);
        Connect(delegate);
        return delegate;
    }
    template <auto TFunction, class U>
    Delegate ConnectFunction(U* user)
    {
        const Delegate delegate = Delegate::template FromFunction<TFunction>(user);
        Connect(delegate);
        return delegate;
    }
    // Appends a bound pair; false for an unbound one.
    bool Connect(const qSDelegate& delegate);
    // Erases the first equal pair; false when absent.
    bool Remove(const qSDelegate& delegate);
    template <auto TMethod>
    bool RemoveMember(qTMethodClass<TMethod>* object)
    {
        return Remove(Delegate::template FromMember<TMethod>(object));
    }

    u32 GetCount() const { return m_vPairs.GetCount(); }
    const qSDelegate& operator[](u32 index) const { return m_vPairs[index]; }
    void Invoke(qCEntityCpntEnhancedState* oldState, qCEntityCpntEnhancedState* newState) const;

private:
    qCTVector<qSDelegate> m_vPairs;
};

class qCEntityCpntEnhancedStateMachine : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntEnhancedStateMachine, 0x132382B2u)

public:
    static constexpr i32 kStepPriority = 1000;

    qCEntityCpntEnhancedStateMachine() = default;
    qCEntityCpntEnhancedStateMachine(const qCEntityCpntEnhancedStateMachine& other);

    // The listed enhanced states of the entity (pickers that name none left out), each given its
    // flag's row of the matrix.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    // Joins the entity step phase.
    void OnActivate() override;
    // Leaves the current state with force, then the step phase.
    void OnDeactivate() override;

    qCEntityCpntEnhancedState* GetCurrentState() const { return m_pCurrentState; }
    // Switches to state (null: no state). The current state is only entered again when it allows
    // re-entry or with force. A state of another entity is refused.
    void SetState(qCEntityCpntEnhancedState* state, bool force);
    void ClearState();
    bool IsTransitionAllowed(const qCEntityCpntEnhancedState* state) const;
    // SetState when the current state lets state in; otherwise state is switched off again (a state
    // switched on from outside must not stay on).
    void RequestState(qCEntityCpntEnhancedState* state);

    const qCTVector<qCEntityCpntEnhancedState*>& GetStates() const { return m_vpStates; }

    qCEnhancedStateChangeSignal m_oChangeBeginSignal;
    qCEnhancedStateChangeSignal m_oChangeEndSignal;

private:
    // Signals around the current state's deactivation; the machine is then in no state.
    void LeaveCurrent();

    qCTVector<qCEntityCpntEnhancedState*> m_vpStates;
    qCEntityCpntEnhancedState* m_pCurrentState = nullptr;
};
