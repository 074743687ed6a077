// Game probes and named events. A probe holds one game test for the object that holds the probe:
// the test's game-object pointers resolve through that holder, the holder starts and stops the
// probe with itself, and the probe evaluates the test with its negation applied. A named event is
// a message made of a name that senders hand to receivers (every game object is one).
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/GoPtr.h"
#include "meta/Serializable.h"

class qCCheckReport;
class qIGameAtom;
class qIGameTest;

class qCGameProbe : public qISerializable
{
    Q_META_CLASS(qCGameProbe, 0x0000201Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    explicit qCGameProbe(qIGoPtrOwner* owner) : m_pOwner(owner) {}
    qCGameProbe(const qCGameProbe&) = delete;
    qCGameProbe& operator=(const qCGameProbe&) = delete;
    ~qCGameProbe() override { ClearTest(); }

    // The test as an object reference; files that recorded this class as 1.0 hold a method
    // binding instead, which is read and dropped.
    bool Serialize(qISerializer& s) override;
    // The test's label, or "None".
    void GetClassLabel(qCTString<qChar>& out) const override;

    // Gives the test this probe when it has none yet, then starts it.
    void Start();
    void Stop();
    void OnSceneChanged();
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom);
    // Raw value exclusive-or the test's negation; false when there is no test or it cannot be
    // evaluated.
    bool Evaluate(bool& value);
    // True without a test; else whether the test is evaluable and its final value true.
    bool Test();
    // The other probe's test, cloned; none when it has none or the clone fails.
    void AssignTest(const qCGameProbe& other);
    // The probe owns test from now on (the previous one is deleted).
    void SetTest(qIGameTest* test);
    void ClearTest();

    qIGameTest* GetTest() const { return m_pTest; }
    qIGoPtrOwner* GetOwner() const { return m_pOwner; }
    bool IsStarted() const { return m_bStarted; }

    // Reads and drops one method binding in the binding's own stored form (the game objects
    // install it at start-up): probes of class version 1.0 held one in place of a test.
    using OldBindingReader = bool (*)(qISerializer& s);
    static void SetOldBindingReader(OldBindingReader reader) { s_pfnReadOldBinding = reader; }

private:
    static inline OldBindingReader s_pfnReadOldBinding = nullptr;

    qIGoPtrOwner* m_pOwner;
    qIGameTest* m_pTest = nullptr;
    bool m_bStarted = false;
};

class qCGameNamedEvent
{
public:
    qCGameNamedEvent() = default;
    explicit qCGameNamedEvent(const qCTStringRef<qChar>& name) : m_sName(name) {}
    qCGameNamedEvent(const qCGameNamedEvent& other) : m_sName(other.m_sName) {}
    qCGameNamedEvent& operator=(const qCGameNamedEvent& other)
    {
        m_sName = other.m_sName;
        return *this;
    }
    virtual ~qCGameNamedEvent() = default;

    const qCTString<qChar>& GetName() const { return m_sName; }

private:
    qCTString<qChar> m_sName;
};

// Named events waiting for their listeners. An event posted while the listeners are being called
// waits and is handed out by the running dispatch once the current event is done, so listeners
// never see events nested inside one another.
class qCGameNamedEventQueue
{
public:
    using Listeners = qCDelegateList<void(const qCGameNamedEvent&)>;

    qCGameNamedEventQueue() = default;
    qCGameNamedEventQueue(const qCGameNamedEventQueue&) = delete;
    qCGameNamedEventQueue& operator=(const qCGameNamedEventQueue&) = delete;
    // Frees the events still waiting.
    ~qCGameNamedEventQueue();

    // Queues a copy of event and, unless listeners are being called, gives every waiting event, in
    // order, to every listener.
    void Post(const qCGameNamedEvent& event, Listeners& listeners);
    u32 GetCount() const { return m_vpEvents.GetCount(); }

private:
    qCTVector<qCGameNamedEvent*> m_vpEvents;
};

class qIGameNamedEventReceiver
{
public:
    virtual ~qIGameNamedEventReceiver() = default;
    // The event is valid only during the call.
    virtual void OnNamedEvent(const qCGameNamedEvent& event) = 0;
};
