// Serialisable calls and signals: a signal holds an ordered list of small stored call objects, each
// with one operation without arguments; firing the signal runs them in order. Level data fires
// lists of actions this way; the game calls and game-call signals derive from these two classes.
//
// A signal owns its calls. Calls are shared objects of a file's object table, so two signals read
// from one file may list the same call: a call counts the list entries that hold it and is deleted
// when the last one lets go.
#pragma once

#include "meta/Serializable.h"

class qCSerializableCallSignal0;

class qISerializableCall0 : public qISerializable
{
    Q_META_CLASS(qISerializableCall0, 0x00002026u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qISerializableCall0() = default;
    // A copy is held by no signal.
    qISerializableCall0(const qISerializableCall0& other) : qISerializable(other), m_bEnable(other.m_bEnable) {}
    qISerializableCall0& operator=(const qISerializableCall0& other)
    {
        m_bEnable = other.m_bEnable;
        return *this;
    }

    // The enable flag (files that recorded this class as 1.0 hold none).
    bool Serialize(qISerializer& s) override;
    virtual void Call() = 0;
    // The call was put into, or is being taken out of, signal's list.
    virtual void OnAttach(qCSerializableCallSignal0& signal) { (void)signal; }
    virtual void OnDetach(qCSerializableCallSignal0& signal) { (void)signal; }

    // How many signal list entries hold the call.
    u32 GetSignalHoldCount() const { return m_uHolds; }

    bool m_bEnable = true;

private:
    friend class qCSerializableCallSignal0;
    u32 m_uHolds = 0;
};

class qCSerializableCallSignal0
{
    Q_META_CLASS(qCSerializableCallSignal0, 0x00002027u)

public:
    qCSerializableCallSignal0() = default;
    qCSerializableCallSignal0(const qCSerializableCallSignal0&) = delete;
    qCSerializableCallSignal0& operator=(const qCSerializableCallSignal0&) = delete;
    // Lets every call still listed go (deleted unless another signal holds it). Derived signals
    // call DeleteCalls first, so that their hooks run.
    virtual ~qCSerializableCallSignal0();

    // u32 version 1 (files before format 1.8 hold none), then the calls as object references.
    // Reading lets the listed calls go first; the calls read arrive unattached: the owner runs
    // InitCalls afterwards.
    virtual bool Serialize(qISerializer& s);
    // Hooks of derived signals that track their calls.
    virtual void OnCallAdded(qISerializableCall0& call, bool created)
    {
        (void)call;
        (void)created;
    }
    virtual void OnCallRemoved(qISerializableCall0& call) { (void)call; }

    // Runs every call in list order.
    void Fire();
    // Appends call (the signal owns it from now on), attaches it and tells OnCallAdded. Null is
    // ignored.
    void AddCall(qISerializableCall0* call, bool created);
    // Makes a call of meta's class and adds it as created; null when the class makes none or is
    // not a kind of qISerializableCall0.
    qISerializableCall0* CreateCall(const qIMetaClass* meta);
    // Takes the call at index out (the hooks run) and hands it to the caller, who owns it unless
    // another signal still lists it; null for an index out of range.
    qISerializableCall0* RemoveCall(u32 index);
    // RemoveCall, then the call is deleted unless another signal still lists it; false for an index
    // out of range.
    bool DeleteCall(u32 index);
    // Inserts a copy (through the binary form) right after the call at index and attaches it;
    // false, nothing changed, when the index is out of range or the copy fails.
    bool DuplicateCall(u32 index);
    // Attaches every call in order: after the signal was read from a file.
    void InitCalls();
    // Takes every call out, from the last to the first, and deletes it unless another signal
    // still lists it.
    void DeleteCalls();

    u32 GetCallCount() const { return m_vpCalls.GetCount(); }
    qISerializableCall0* GetCall(u32 index) const { return index < m_vpCalls.GetCount() ? m_vpCalls[index] : nullptr; }
    const qCTVector<qISerializableCall0*>& GetCalls() const { return m_vpCalls; }

protected:
    qCTVector<qISerializableCall0*> m_vpCalls;

private:
    // One list entry no longer holds call: deleted when it was the last.
    static void LetGo(qISerializableCall0* call);
};
