// State machines whose states are member functions of their owner.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Delegate.h"

// The call a state method of a state object receives.
enum qEStatePhase : u8
{
    StatePhase_Enter = 0,
    StatePhase_Leave = 1,
    StatePhase_Update = 2,
};

// A state machine whose states are methods of T taking the phase and the update argument. A state
// change leaves the current state, enters the new one, then tells the listeners (changed or not).
template <class T, class TArg = void>
class qCTStateObject
{
public:
    using State = void (T::*)(qEStatePhase phase, TArg arg);
    using Listeners = qCDelegateList<void(State previous, State next)>;

    State Get() const { return m_pState; }
    bool Is(State state) const { return m_pState == state; }

    void Set(T* owner, State state, TArg arg)
    {
        const State previous = m_pState;
        if (previous != state)
        {
            if (previous)
                (owner->*previous)(StatePhase_Leave, arg);
            m_pState = state;
            if (state)
                (owner->*state)(StatePhase_Enter, arg);
        }
        m_oListeners.Invoke(previous, state);
    }
    void Update(T* owner, TArg arg)
    {
        if (m_pState)
            (owner->*m_pState)(StatePhase_Update, arg);
    }
    // Leaves the current state (if any), then clears it, telling nobody: the leaving state still
    // sees itself current.
    void Clear(T* owner, TArg arg)
    {
        if (m_pState)
            (owner->*m_pState)(StatePhase_Leave, arg);
        m_pState = nullptr;
    }

    Listeners m_oListeners;

private:
    State m_pState = nullptr;
};

// The entity's own machines: states are methods of T taking a leave flag (false: enter, true: leave).
template <class T>
class qCTStateObject<T, void>
{
public:
    using State = void (T::*)(bool leave);
    using Listeners = qCDelegateList<void(State previous, State next)>;

    State Get() const { return m_pState; }
    bool Is(State state) const { return m_pState == state; }

    // The first state is entered directly; later changes leave the current state, enter the new
    // one and tell the listeners.
    void Set(T* owner, State state)
    {
        const State previous = m_pState;
        if (!previous)
        {
            m_pState = state;
            if (state)
                (owner->*state)(false);
            return;
        }
        if (previous != state)
        {
            (owner->*previous)(true);
            m_pState = state;
            if (state)
                (owner->*state)(false);
        }
        m_oListeners.Invoke(previous, state);
    }
    // Leaves the current state (if any) and clears it, telling nobody.
    void Clear(T* owner)
    {
        const State previous = m_pState;
        m_pState = nullptr;
        if (previous)
            (owner->*previous)(true);
    }

    Listeners m_oListeners;

private:
    State m_pState = nullptr;
};
