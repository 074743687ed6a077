// Game variables: small values that level data holds. A variable keeps the initial value that
// files store and a current value that play changes and Reset returns to the initial one. The
// delay variable is a duration that can time itself against the game clock.
#pragma once

#include "kernel/containers/NodeList.h"
#include "meta/Serializable.h"

#include <limits>

class qIGameVar : public qISerializable, public qCTTinyNode<qIGameVar>
{
    Q_META_CLASS(qIGameVar, 0x02B678FEu)

public:
    qIGameVar() = default;
    explicit qIGameVar(void* owner) : m_pOwner(owner) {}
    qIGameVar(const qIGameVar&) = delete;
    qIGameVar& operator=(const qIGameVar&) = delete;
    ~qIGameVar() override { m_pOwner = nullptr; }

    bool UpgradeClassInfo(qSClassInfoUpgrade&) override { return false; }
    // Current value = initial value (a bare variable holds none).
    virtual void Reset() {}

    void* GetOwner() const { return m_pOwner; }

private:
    void* m_pOwner = nullptr; // not owned
};

template <class T>
class qCTGameVar : public qIGameVar
{
public:
    qCTGameVar() = default;
    explicit qCTGameVar(T value, void* owner = nullptr) : qIGameVar(owner), m_tInitial(value), m_tCurrent(value) {}

    void Reset() override { m_tCurrent = m_tInitial; }

    T GetInitialValue() const { return m_tInitial; }
    void SetInitialValue(T value) { m_tInitial = value; }
    T GetValue() const { return m_tCurrent; }
    void SetValue(T value) { m_tCurrent = value; }

protected:
    T m_tInitial{};
    T m_tCurrent{};
};

class qCFloatGameVar : public qCTGameVar<f32>
{
    Q_META_CLASS(qCFloatGameVar, 0x02B67CE7u)

public:
    using qCTGameVar<f32>::qCTGameVar;
    // The initial value only.
    bool Serialize(qISerializer& s) override;
};

class qCUIntGameVar : public qCTGameVar<u32>
{
    Q_META_CLASS(qCUIntGameVar, 0x02B67CE9u)

public:
    using qCTGameVar<u32>::qCTGameVar;
    bool Serialize(qISerializer& s) override;
};

// A duration; the current value is what Start runs for.
class qCDelayGameVar : public qCTGameVar<f32>
{
    Q_META_CLASS(qCDelayGameVar, 0x02B67912u)

public:
    // The end time of a delay that is not running.
    static constexpr f32 kStopped = std::numeric_limits<f32>::lowest();

    qCDelayGameVar() : qCTGameVar<f32>(1.0f) {}
    explicit qCDelayGameVar(f32 duration, void* owner = nullptr) : qCTGameVar<f32>(duration, owner) {}

    bool Serialize(qISerializer& s) override;
    void Reset() override
    {
        m_tCurrent = m_tInitial;
        m_fEndTime = kStopped;
    }

    void Start(f32 now) { m_fEndTime = now + m_tCurrent; }
    void RestartIfElapsed(f32 now)
    {
        if (now >= m_fEndTime)
            Start(now);
    }
    void Stop() { m_fEndTime = kStopped; }
    bool IsRunning(f32 now) const { return now < m_fEndTime; }
    bool IsElapsed(f32 now) const { return now >= m_fEndTime; }
    f32 GetRemaining(f32 now) const { return IsRunning(now) ? m_fEndTime - now : 0.0f; }
    // Only while running: the end time and the duration grow by extra.
    void Extend(f32 now, f32 extra)
    {
        if (!IsRunning(now))
            return;
        m_fEndTime += extra;
        m_tCurrent += extra;
    }
    f32 GetEndTime() const { return m_fEndTime; }

private:
    f32 m_fEndTime = kStopped;
};
