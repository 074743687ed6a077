// Game-object delegates: a reflected method of a game object placed in a level, bound by the
// object's path and the method's item id, so that level data can call script methods without code.
// The delegate call fires one when its signal fires; the delegate tests read a value through one.
// Methods are invoked without arguments here: bound methods that take parameters are refused.
#pragma once

#include "game_framework/GameCall.h"
#include "game_framework/GameTest.h"
#include "game_objects/GameObject.h"
#include "meta/GoPtrMetaClass.h"

class qCCheckReport;
class qCVariant;
class qIMetaMethod;

class qCGoDelegate : public qIGoPtrOwner
{
public:
    static constexpr u32 kStreamVersion = 3;

    qCGoDelegate() = default;
    qCGoDelegate(const qCGoDelegate&) = delete;
    qCGoDelegate& operator=(const qCGoDelegate&) = delete;

    // u32 version (when writing, or when the holder's stored minor version is above 8), method id,
    // i32 sub-object index (version 3 on), the target path, then a dropped bool (version 1 on).
    bool Serialize(qISerializer& s, u16 holderMinor);
    // Stores the host owner and binds the target to the delegate, keeping its path.
    void SetOwner(qIGoPtrOwner* host);
    // The bound method on the target's class (or its bases); null when none.
    const qIMetaMethod* FindMethod() const;
    // Target resolved, method set and found, no sub-object asked for (objects have none yet).
    bool IsValid() const;
    // Calls the method without arguments; result, when given, receives its value.
    bool Invoke(qCVariant* result);
    void GetDescription(qCTString<qChar>& out) const;
    // Warnings "{0} {1} target error", "... Sub Object Invalid", "... method not set",
    // "... method not found" with the holder text and the description.
    void Check(qCCheckReport& report, u32 pass, const char* holder, const qIBase* subject);
    // Resolves the target (start) / drops it (stop).
    void Start();
    void Stop();

    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override
    {
        return m_pHost ? m_pHost->FindGo(name, context) : nullptr;
    }
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override
    {
        if (m_pHost)
            m_pHost->EnumerateContexts(lister);
    }

    u32 m_uMethodId = 0;
    qCTGoPtrImpl<qCGameObject> m_pTarget{this, 3};
    i32 m_iSubObject = -1;

private:
    qIGoPtrOwner* m_pHost = nullptr;
    bool m_bStarted = false;
};

// "Invoke GO method": fires its delegate.
class qCGoDelegateCall : public qIGameCall
{
    Q_META_CLASS(qCGoDelegateCall, 0x0000202Cu)

public:
    qCGoDelegateCall() = default;
    qCGoDelegateCall(const qCGoDelegateCall&) = delete;
    qCGoDelegateCall& operator=(const qCGoDelegateCall&) = delete;

    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Call() override;
    void OnAttach(qCSerializableCallSignal0& signal) override;
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom) override;
    void OnEnterScene() override { m_oDelegate.Start(); }
    void OnExitScene() override { m_oDelegate.Stop(); }
    void OnSceneChanged() override
    {
        m_oDelegate.Stop();
        m_oDelegate.Start();
    }

    qCGoDelegate m_oDelegate;
};

// The tests that read a value from a game object's method.
class qIGoDelegateGameTest : public qIGameTest
{
public:
    qIGoDelegateGameTest() { m_oDelegate.SetOwner(this); }
    void Start() override { m_oDelegate.Start(); }
    void Stop() override { m_oDelegate.Stop(); }
    void OnSceneChanged() override
    {
        m_oDelegate.Stop();
        m_oDelegate.Start();
    }

    qCGoDelegate m_oDelegate;

protected:
    // The method's value, when the delegate is valid and the method answers a T.
    template <class T>
    bool Read(T& out);
};

class qCIntGoDelegateGameTest : public qIGoDelegateGameTest
{
    Q_META_CLASS(qCIntGoDelegateGameTest, 0x00001B66u)

public:
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom) override;
    // Inclusive bounds.
    bool Evaluate(bool& raw) override;

    i32 m_iMin = 0;
    i32 m_iMax = 1;
    bool m_bUseMin = true;
    bool m_bUseMax = true;
};

class qCFloatGoDelegateGameTest : public qIGoDelegateGameTest
{
    Q_META_CLASS(qCFloatGoDelegateGameTest, 0x0000201Au)

public:
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom) override;
    // A value that is not a number fails every enabled bound.
    bool Evaluate(bool& raw) override;

    f32 m_fMin = 0.0f;
    f32 m_fMax = 1.0f;
    bool m_bUseMin = true;
    bool m_bUseMax = true;
};

class qCBoolGoDelegateGameTest : public qIGoDelegateGameTest
{
    Q_META_CLASS(qCBoolGoDelegateGameTest, 0x00002018u)

public:
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom) override;
    bool Evaluate(bool& raw) override;
};
