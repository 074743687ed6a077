// Game tests: conditions that level data attaches to a game probe. A test answers whether it can
// be evaluated and its raw truth value; its negate flag is applied by whoever uses the test. The
// tests that read a game object's method live with the game objects; here are the base, the
// AND/OR combiner and the input test.
#pragma once

#include "meta/GoPtr.h"
#include "meta/Serializable.h"

class qCCheckReport;
class qCGameProbe;
class qIGameAtom;

class qIGameTest : public qISerializable, public qIGoPtrOwner
{
    Q_META_CLASS(qIGameTest, 0x0000202Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qIGameTest() = default;
    // Copies the negate flag and the probe (the context); game-object pointers report to the copy.
    qIGameTest(const qIGameTest& other) : qISerializable(other), m_bNegate(other.m_bNegate), m_pProbe(other.m_pProbe) {}
    qIGameTest& operator=(const qIGameTest&) = delete;

    // The negate flag (files that recorded this class as 1.0 hold none).
    bool Serialize(qISerializer& s) override;

    virtual void Start() {}
    virtual void Stop() {}
    virtual void OnSceneChanged() {}
    virtual void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
    {
        (void)pass;
        (void)report;
        (void)atom;
    }
    // Containers take the test (and own it): false, nothing done, for the others.
    virtual bool AddSubTest(qIGameTest* test)
    {
        (void)test;
        return false;
    }
    virtual void SetProbe(qCGameProbe* probe) { m_pProbe = probe; }
    // The raw value; false when the test cannot be evaluated (raw is then left alone).
    virtual bool Evaluate(bool& raw) = 0;

    // The look-ups go to the owner of the probe; without one, nothing is found.
    qSGoPtrContext GetContext(const qCTStringRef<qChar>& context) override;
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override;
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override;

    // Evaluated, with the negation applied; false when not evaluable.
    bool EvaluateFinal(bool& value);
    qCGameProbe* GetProbe() const { return m_pProbe; }

    bool m_bNegate = false;

private:
    qCGameProbe* m_pProbe = nullptr;
};

class qCCombinerGameTest : public qIGameTest
{
    Q_META_CLASS(qCCombinerGameTest, 0x00002019u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // A new combiner is an AND.
    qCCombinerGameTest() = default;
    // The copy owns copies of the sub-tests; one that cannot be copied is left out and logged.
    qCCombinerGameTest(const qCCombinerGameTest& other);
    ~qCCombinerGameTest() override;

    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Start() override;
    void Stop() override;
    void OnSceneChanged() override;
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom) override;
    bool AddSubTest(qIGameTest* test) override;
    void SetProbe(qCGameProbe* probe) override;
    // Sub-tests in order, short-circuiting; one that cannot be evaluated, once reached, makes the
    // combiner not evaluable.
    bool Evaluate(bool& raw) override;

    bool IsAnd() const { return m_bAnd; }
    void SetAnd(bool isAnd) { m_bAnd = isAnd; }
    const qCTVector<qIGameTest*>& GetSubTests() const { return m_vpTests; }

private:
    qCTVector<qIGameTest*> m_vpTests;
    bool m_bAnd = true;
};

class qCInputTesterGameTest : public qIGameTest
{
    Q_META_CLASS(qCInputTesterGameTest, 0x0000207Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    enum EMode : u32
    {
        Mode_JustStroke = 0,
        Mode_JustReleased = 1,
        Mode_Pressed = 2,
    };
    static constexpr u32 kSpaceKey = 78;

    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    // Always evaluable; reads the input module's key states of this frame.
    bool Evaluate(bool& raw) override;

    u32 m_uKey = kSpaceKey;
    u32 m_uSecondKey = 0;
    u32 m_uMode = Mode_JustStroke;
};
