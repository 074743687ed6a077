// Game-object delegates: a reflected method of a game object placed in a level (or of one of its
// sub-objects), bound by the object's path and the method's item id, with one argument value per
// parameter of the method, so that level data can call script methods without code. The delegate
// call fires one when its signal fires; the delegate tests read a value through one.
#pragma once

#include "game_framework/GameCall.h"
#include "game_framework/GameTest.h"
#include "game_objects/GameObject.h"
#include "kernel/containers/Relocatable.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/Variant.h"

class qCCheckReport;
class qCGoDelegate;
class qCMetaArgument;
class qIMetaMethod;
struct qCVec3;

// The value passed for one parameter of a delegate's method.
class qCGoDelegateArgument
{
    Q_META_VALUE_CLASS(qCGoDelegateArgument, 0x00001FC1u)

public:
    // Whether arguments of that type can be edited and read through the typed accessors: the
    // 8-, 16- and 32-bit integers (type ids 3, 5, 6, 7, 8), bool (9), float (15) and qCVec3.
    static bool IsSupportedType(const qIMetaType* type);

    // Binds the argument to parameter of delegate: nothing when it already stands for it; a held
    // value whose type fits the parameter is kept, otherwise a default value of the parameter's
    // type is made.
    void Init(qCGoDelegate* delegate, const qCMetaArgument* parameter);
    // u32 version (0), then the value.
    bool Serialize(qISerializer& s);

    // The value when it holds that type; zero otherwise.
    f32 GetFloat() const;
    i32 GetInt() const;
    u32 GetUInt() const;
    bool GetBool() const;
    qCVec3 GetVec3() const;
    // An owned value of T replaces the held one.
    template <class T>
    void SetValue(const T& value)
    {
        m_oValue.Assign(value);
    }

    qCGoDelegate* GetDelegate() const { return m_pDelegate; }
    const qCMetaArgument* GetParameter() const { return m_pParameter; }
    const qCVariant& GetValue() const { return m_oValue; }
    qCVariant& GetValue() { return m_oValue; }

private:
    qCGoDelegate* m_pDelegate = nullptr;         // not owned
    const qCMetaArgument* m_pParameter = nullptr; // not owned
    qCVariant m_oValue;
};

// An argument holds no pointer into itself.
template <>
struct qSIsRelocatable<qCGoDelegateArgument> : std::true_type
{
};

class qCGoDelegate : public qIGoPtrOwner
{
    Q_META_VALUE_CLASS(qCGoDelegate, 0x0000208Bu)

public:
    static constexpr u32 kStreamVersion = 3;
    // Files of format minor versions before this one store no version word in a delegate.
    static constexpr u16 kVersionFormatMinor = 9;

    qCGoDelegate() = default;
    // A delegate is never copied: its target and its arguments are bound to the delegate itself.
    qCGoDelegate(const qCGoDelegate&) = delete;
    qCGoDelegate& operator=(const qCGoDelegate&) = delete;

    // u32 version (when writing, or when the file's format minor version is 9 or more), method id,
    // i32 sub-object index (version 3 on), the target path, then a dropped bool (version 1 on).
    // The arguments are not part of it (SerializeArguments).
    bool Serialize(qISerializer& s);
    // The argument values: each a u32 version (0) and its value. Holders that keep them call it.
    bool SerializeArguments(qISerializer& s);
    // Stores the host owner and binds the target to the delegate, keeping its path (a held target
    // is dropped first, its owner told).
    void SetOwner(qIGoPtrOwner* host);
    // For holders that are copied: takes other's method, sub-object and set path (the target is
    // dropped); the arguments are rebuilt when the target is resolved.
    void TakeBinding(const qCGoDelegate& other);

    // Resolves the target (the arguments follow the method found); Unresolve drops it; Reresolve
    // looks the target up again after a scene change.
    qCGameObject* Resolve();
    void Unresolve();
    bool Reresolve();
    // Empties the target pointer (path included) and forgets the host owner.
    void Reset();

    // The sub-object named by the index on the resolved target; null when none is asked or found.
    qIBase* GetSubObject() const;
    // The bound method on the sub-object's class, else the target's (its own methods, then its
    // bases'); null when none.
    const qIMetaMethod* FindMethod() const;
    // Target resolved, sub-object present when one is asked for, method set and found.
    bool IsValid() const;
    // Calls the method on the sub-object or the target with arguments; result, when given,
    // receives its value. False when nothing was called.
    bool Invoke(const qCVariantVector& arguments, qCVariant* result);
    // When valid, calls the method with an empty argument list. Whether it was valid.
    bool TryInvoke(qCVariant* result);
    // One argument per parameter of the method found, in order (values that still fit are kept);
    // none when no method is found.
    void RefreshArguments();

    // Appends "<not found>" when the target cannot be found, the path (the name alone for "level:"
    // paths), the sub-object's part, then "." and the method's name when it is found.
    void GetDescription(qCTString<qChar>& out) const;
    // The target's scene-context and pointer checks (labelled "{0} {1} target error"); then, when
    // the target is found or its context is not checkable, "{0} {1} Sub Object Invalid",
    // "{0} {1} method not set" or "{0} {1} method not found"; {0} is holder, {1} the description.
    void Check(qCCheckReport& report, u32 pass, const char* holder, const qIBase* subject);

    qSGoPtrContext GetContext(const qCTStringRef<qChar>& context) override
    {
        return m_pHost ? m_pHost->GetContext(context) : qSGoPtrContext{};
    }
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override
    {
        return m_pHost ? m_pHost->FindGo(name, context) : nullptr;
    }
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override
    {
        if (m_pHost)
            m_pHost->EnumerateContexts(lister);
    }

    qIGoPtrOwner* GetHost() const { return m_pHost; }
    bool IsResolved() const { return m_bResolved; }
    qCTVector<qCGoDelegateArgument>& GetArguments() { return m_vArguments; }
    const qCTVector<qCGoDelegateArgument>& GetArguments() const { return m_vArguments; }

    u32 m_uMethodId = 0;
    qCTGoPtrImpl<qCGameObject> m_pTarget{this, 3};
    i32 m_iSubObject = -1;

private:
    qIGoPtrOwner* m_pHost = nullptr;
    bool m_bResolved = false;
    qCTVector<qCGoDelegateArgument> m_vArguments;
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
    void OnDetach(qCSerializableCallSignal0& signal) override;
    void OnEnterScene() override { m_oDelegate.Resolve(); }
    void OnExitScene() override { m_oDelegate.Unresolve(); }
    void OnSceneChanged() override
    {
        m_oDelegate.Unresolve();
        m_oDelegate.Resolve();
    }

    qCGoDelegate m_oDelegate;
};

// The tests that read a value from a game object's method.
class qIGoDelegateGameTest : public qIGameTest
{
public:
    qIGoDelegateGameTest() { m_oDelegate.SetOwner(this); }
    // Game tests are copied; their delegate is not: the copy's own delegate, hosted by the copy,
    // takes the same target path, method and sub-object.
    qIGoDelegateGameTest(const qIGoDelegateGameTest& other) : qIGameTest(other)
    {
        m_oDelegate.SetOwner(this);
        m_oDelegate.TakeBinding(other.m_oDelegate);
    }
    void Start() override { m_oDelegate.Resolve(); }
    void Stop() override { m_oDelegate.Unresolve(); }
    void OnSceneChanged() override
    {
        m_oDelegate.Unresolve();
        m_oDelegate.Resolve();
    }

    qCGoDelegate m_oDelegate;

protected:
    // The method's value, when the delegate is valid and the method answers a T.
    template <class T>
    bool Read(T& out);
    // Pass 2: a set path whose object is found, that no state store of the scene keeps and no
    // registered object lister provides warns
    // "<holder> : <path> is tested but not saved".
    void CheckSaved(qCCheckReport& report, u32 pass, const char* holder, qIGameAtom* atom);

    // The int and float tests: the same bounds over their own value type.
    template <class T>
    bool SerializeRange(qISerializer& s, T& min, T& max, bool& useMin, bool& useMax);
    template <class T>
    void GetRangeLabel(qCTString<qChar>& out, bool useMin, bool useMax, T min, T max) const;
    template <class T>
    void CheckRangeTest(u32 pass, qCCheckReport& report, qIGameAtom* atom, const char* holder, bool useMin,
                        bool useMax, T min, T max);
    template <class T>
    bool EvaluateRange(bool& raw, bool useMin, bool useMax, T min, T max);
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
