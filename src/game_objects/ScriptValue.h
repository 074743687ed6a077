// Script values: logic objects that hold one named variable of a level's script (a boolean, a
// signed 32-bit integer or a float). Level data gives the initial value; the game start copies it
// into the current value, which scripts read, set, step and compare through their Sc_ methods and
// which a save carries in a small state when the object is savable.
//
// The templates declare no class of their own: in the reflection the concrete classes (and the
// counter) sit directly under qIScriptValueGO. Integer arithmetic runs in unsigned 32-bit so that
// wrapping is defined.
#pragma once

#include "game_objects/GameObject.h"
#include "game_objects/GoState.h"

#include <limits>

// ---------------------------------------------------------------------------------------------
// States

// The state of every kind of value: one value. Its three instances share one meta class, named
// after the template and keyed by its type id; the bool instance, reached first, creates it.
template <class T>
class qCTScriptValueGOState : public qIGoState
{
    Q_META_CLASS(qCTScriptValueGOState, 0x0E17E65Eu)

public:
    bool Serialize(qISerializer& s) override;

    T m_tValue{};
};

class qCBoolScriptValueGOState : public qCTScriptValueGOState<bool>
{
    Q_META_CLASS(qCBoolScriptValueGOState, 0x0E17EA54u)
};

class qCIntScriptValueGOState : public qCTScriptValueGOState<i32>
{
    Q_META_CLASS(qCIntScriptValueGOState, 0x0E17F185u)
};

class qCFloatScriptValueGOState : public qCTScriptValueGOState<f32>
{
    Q_META_CLASS(qCFloatScriptValueGOState, 0x0E17F1B8u)
};

// ---------------------------------------------------------------------------------------------
// Values

class qIScriptValueGO : public qIImmaterialGo
{
    Q_META_CLASS(qIScriptValueGO, 0x02A15451u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The game-object part, then m_bSavable (absent from data older than 1.1: it stays true).
    bool Serialize(qISerializer& s) override;

    bool m_bSavable = true;

    static void _RegisterMembers(qIMetaClass* meta);
};

template <class T>
class qCTScriptValueGO : public qIScriptValueGO
{
public:
    // The base part, then the initial value; the current value is never stored with the object.
    bool Serialize(qISerializer& s) override;
    void OnGameStart() override
    {
        qIScriptValueGO::OnGameStart();
        m_tCurrentValue = m_tInitialValue;
    }

    T Sc_GetInitial() const { return m_tInitialValue; }
    T Sc_GetCurrent() const { return m_tCurrentValue; }
    void Sc_SetCurrent(T value) { m_tCurrentValue = value; }
    void Sc_Reset() { m_tCurrentValue = m_tInitialValue; }
    // Ordered comparison: false with a NaN on either side.
    bool Sc_GetCurrentIsInitial() const { return m_tCurrentValue == m_tInitialValue; }

    T m_tInitialValue{};
    T m_tCurrentValue{};

protected:
    template <class TState>
    void SaveValue(qIGoState* state) const
    {
        if (state)
            static_cast<TState*>(state)->m_tValue = m_tCurrentValue;
    }
    template <class TState>
    void LoadValue(qIGoState* state)
    {
        if (state && m_bSavable)
            m_tCurrentValue = static_cast<const TState*>(state)->m_tValue;
    }
};

namespace qScriptValueDetail
{
inline i32 Add(i32 a, i32 b)
{
    return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b));
}
inline i32 Sub(i32 a, i32 b)
{
    return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b));
}
// Two's complement: the minimum stays the minimum.
inline i32 Negate(i32 a)
{
    return static_cast<i32>(0u - static_cast<u32>(a));
}
inline f32 Add(f32 a, f32 b)
{
    return a + b;
}
inline f32 Sub(f32 a, f32 b)
{
    return a - b;
}
// The sign bit flipped: 0 becomes -0.
inline f32 Negate(f32 a)
{
    return -a;
}
} // namespace qScriptValueDetail

template <class T>
class qCTScalarScriptValueGO : public qCTScriptValueGO<T>
{
public:
    // Integers wrap around.
    void Sc_Increment(T amount) { this->m_tCurrentValue = qScriptValueDetail::Add(this->m_tCurrentValue, amount); }
    void Sc_Decrement(T amount) { this->m_tCurrentValue = qScriptValueDetail::Sub(this->m_tCurrentValue, amount); }
    // Integers stop at the maximum; floats have no bound. The new value. The by-one steps raise and
    // lower as their names say, like the counter's steps of the same names (an increment that
    // lowered the value would turn every script that counts up upside down).
    T Sc_IncrementByOne()
    {
        if (!std::numeric_limits<T>::is_integer || this->m_tCurrentValue != std::numeric_limits<T>::max())
            this->m_tCurrentValue = qScriptValueDetail::Add(this->m_tCurrentValue, T(1));
        return this->m_tCurrentValue;
    }
    // Integers stop at the minimum.
    T Sc_DecrementByOne()
    {
        if (!std::numeric_limits<T>::is_integer || this->m_tCurrentValue != std::numeric_limits<T>::lowest())
            this->m_tCurrentValue = qScriptValueDetail::Sub(this->m_tCurrentValue, T(1));
        return this->m_tCurrentValue;
    }
    T Sc_Negate()
    {
        this->m_tCurrentValue = qScriptValueDetail::Negate(this->m_tCurrentValue);
        return this->m_tCurrentValue;
    }
    bool Sc_GetCurrentIsLowerThanInitial() const { return this->m_tCurrentValue < this->m_tInitialValue; }
    bool Sc_GetCurrentIsLowerOrEqualThanInitial() const { return this->m_tCurrentValue <= this->m_tInitialValue; }
    bool Sc_GetCurrentIsHigherThanInitial() const { return this->m_tCurrentValue > this->m_tInitialValue; }
    bool Sc_GetCurrentIsHigherOrEqualThanInitial() const { return this->m_tCurrentValue >= this->m_tInitialValue; }
};

class qCBoolScriptValueGO : public qCTScriptValueGO<bool>
{
    Q_META_CLASS(qCBoolScriptValueGO, 0x0053BFF0u)

public:
    void Sc_SetTrue() { m_tCurrentValue = true; }
    void Sc_SetFalse() { m_tCurrentValue = false; }
    // The new value.
    bool Sc_Toggle()
    {
        m_tCurrentValue = !m_tCurrentValue;
        return m_tCurrentValue;
    }

    qIMetaClass* GetSaveStateClass() const override { return qCBoolScriptValueGOState::GetStaticMetaClass(); }
    void SaveState(qIGoState* state) override { SaveValue<qCBoolScriptValueGOState>(state); }
    void LoadState(qIGoState* state) override { LoadValue<qCBoolScriptValueGOState>(state); }

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCIntScriptValueGO : public qCTScalarScriptValueGO<i32>
{
    Q_META_CLASS(qCIntScriptValueGO, 0x0053BFF1u)

public:
    qIMetaClass* GetSaveStateClass() const override { return qCIntScriptValueGOState::GetStaticMetaClass(); }
    void SaveState(qIGoState* state) override { SaveValue<qCIntScriptValueGOState>(state); }
    void LoadState(qIGoState* state) override { LoadValue<qCIntScriptValueGOState>(state); }

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCFloatScriptValueGO : public qCTScalarScriptValueGO<f32>
{
    Q_META_CLASS(qCFloatScriptValueGO, 0x0053BFF2u)

public:
    qIMetaClass* GetSaveStateClass() const override { return qCFloatScriptValueGOState::GetStaticMetaClass(); }
    void SaveState(qIGoState* state) override { SaveValue<qCFloatScriptValueGOState>(state); }
    void LoadState(qIGoState* state) override { LoadValue<qCFloatScriptValueGOState>(state); }

    static void _RegisterMembers(qIMetaClass* meta);
};
