// A holder of modifiers that several components lend to one quantity (an entity's velocity, the
// scene's time scale): permanent ones stay until removed, temporary ones count down on a schedule
// step of their own, which the holder joins only while it has any. The owner folds them with a
// computer (EntityModifier.h).
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"

class qCScheduler;
class qIEntityModifier;
class qIEntityModifierComputer;
struct qSTime;

// A temporary entry: the modifier (not owned) and its remaining seconds. The holder is the entity
// core's: this record is reflected, its step flag a bool and a reserved word follows its name;
// the gameplay names of the record and of the operations are aliases.
class qCEntityTempModifier
{
    Q_META_VALUE_CLASS(qCEntityTempModifier, 0x105F8B01u)

public:
    qIEntityModifier* m_pModifier = nullptr;
    float m_fTimeLeft = 0.0f;
};
// The holder's record of a temporary modifier.
using qSEntityTempModifier = qCEntityTempModifier;

class qCEntityModifiersHolder
{
    Q_META_VALUE_CLASS(qCEntityModifiersHolder, 0x105F8AF6u)

public:
    using Listeners = qCDelegateList<void(qCEntityModifiersHolder*)>;

    qCEntityModifiersHolder() = default;
    // Name, scheduler, priority, listeners and permanent modifiers; the temporary entries belong to
    // the original, so the copy starts without any and outside the step.
    qCEntityModifiersHolder(const qCEntityModifiersHolder& other);
    qCEntityModifiersHolder& operator=(const qCEntityModifiersHolder&) = delete;
    // Frees the temporary entries without leaving the step: owners Clear first.
    ~qCEntityModifiersHolder();

    // Set once by the owner, before the first temporary modifier.
    void Setup(const qCTStringRef<qChar>& name, qCScheduler* scheduler, i32 priority);

    void AddModifier(qIEntityModifier* modifier);
    // The first occurrence; the listeners are told even when it was not held.
    void RemoveModifier(qIEntityModifier* modifier);
    bool HasModifier(const qIEntityModifier* modifier) const { return m_vpModifiers.Contains(const_cast<qIEntityModifier*>(modifier)); }

    void AddTempModifier(qIEntityModifier* modifier, float duration);
    // The first entry of modifier; nothing (and nobody told) when there is none.
    void RemoveTempModifier(qIEntityModifier* modifier);
    bool HasTempModifier(const qIEntityModifier* modifier) const { return _FindTemp(modifier) >= 0; }
    // The remaining seconds of its first entry, 0 without one.
    float GetTempRemaining(const qIEntityModifier* modifier) const;

    bool HasAnyModifier() const { return !m_vpModifiers.IsEmpty() || !m_vpTempModifiers.IsEmpty(); }
    // Permanent modifiers first, then temporary ones, in order; the computer is not reset.
    void Apply(qIEntityModifierComputer& computer) const;
    // Drops every temporary entry, tells the listeners once, leaves the step.
    void Clear();

    // The same operations under the names the gameplay components use.
    void AddTemporaryModifier(qIEntityModifier* modifier, float duration) { AddTempModifier(modifier, duration); }
    void RemoveTemporaryModifier(qIEntityModifier* modifier) { RemoveTempModifier(modifier); }
    bool HasTemporaryModifier(const qIEntityModifier* modifier) const { return HasTempModifier(modifier); }
    float GetTemporaryModifierTimeLeft(const qIEntityModifier* modifier) const { return GetTempRemaining(modifier); }
    bool HasModifiers() const { return HasAnyModifier(); }
    void Compute(qIEntityModifierComputer& computer) const { Apply(computer); }
    void ClearTemporaryModifiers() { Clear(); }

    // The step's call: counts the temporary entries down and drops the expired ones.
    void _TempModUpdate(const qSTime& time);

    Listeners& GetListeners() { return m_oListeners; }
    const qCTString<qChar>& GetName() const { return m_sName; }
    bool IsStepRegistered() const { return m_bStepRegistered; }
    i32 GetTempCount() const { return m_iTempCount; }
    const qCTVector<qIEntityModifier*>& GetModifiers() const { return m_vpModifiers; }

private:
    i32 _FindTemp(const qIEntityModifier* modifier) const;
    void _RemoveTempAt(u32 index);
    void _JoinStep();
    void _LeaveStep();
    void _Notify() { m_oListeners.Invoke(this); }

    qCTString<qChar> m_sName;
    u64 m_uReserved = 0;
    qCScheduler* m_pScheduler = nullptr;
    i32 m_iPriority = 0;
    bool m_bStepRegistered = false;
    Listeners m_oListeners;
    qCTVector<qCEntityTempModifier*> m_vpTempModifiers;
    i32 m_iTempCount = 0;
    qCTVector<qIEntityModifier*> m_vpModifiers;
};
