/*
 * Binds a method of a game object, or of one of its sub-objects, by id and target path, and calls
 * it on behalf of a game call or a game test. A holder gives the delegate its host, serializes it,
 * resolves the target on entering play and unresolves it on leaving. Calls go from TryInvoke
 * through IsValid and FindMethod to Invoke; the int, float and bool tests take the returned value
 * through Read and compare it or pass it on. Method and sub-object are looked up afresh at each
 * use, so only the target pointer is held between calls. Labels and checks use the same lookups
 * without calling the method.
 */
#include "game_objects/GoDelegate.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameProbe.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "game_objects/GoReader.h"
#include "maths/Vector.h"
#include "meta/maths/MathsReflection.h"
#include "meta/MetaField.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/Variant.h"

#include <cmath>
#include <cstring>

namespace
{
void FillDelegate(qIMetaClass* meta)
{
    meta->SetLabel("Method"_qs);
}
void FillDelegateCall(qIMetaClass* meta)
{
    meta->SetLabel("Invoke GO method"_qs);
    Q_META_ATTRIBUTE(meta, qCGoDelegateCall, m_oDelegate, 8262);
}
void FillIntTest(qIMetaClass* meta)
{
    meta->SetLabel("Invoke GO Int method"_qs);
    Q_META_ATTRIBUTE(meta, qCIntGoDelegateGameTest, m_oDelegate, 0x00001B67u);
    Q_META_ATTRIBUTE(meta, qCIntGoDelegateGameTest, m_bUseMin, 0);
    Q_META_ATTRIBUTE(meta, qCIntGoDelegateGameTest, m_iMin, 0);
    Q_META_ATTRIBUTE(meta, qCIntGoDelegateGameTest, m_bUseMax, 0);
    Q_META_ATTRIBUTE(meta, qCIntGoDelegateGameTest, m_iMax, 0);
}
void FillFloatTest(qIMetaClass* meta)
{
    meta->SetLabel("Invoke GO float method"_qs);
    Q_META_ATTRIBUTE(meta, qCFloatGoDelegateGameTest, m_oDelegate, 0x0E41D564u);
    Q_META_ATTRIBUTE(meta, qCFloatGoDelegateGameTest, m_bUseMin, 0);
    Q_META_ATTRIBUTE(meta, qCFloatGoDelegateGameTest, m_fMin, 0);
    Q_META_ATTRIBUTE(meta, qCFloatGoDelegateGameTest, m_bUseMax, 0);
    Q_META_ATTRIBUTE(meta, qCFloatGoDelegateGameTest, m_fMax, 0);
}
void FillBoolTest(qIMetaClass* meta)
{
    meta->SetLabel("Invoke GO boolean method"_qs);
    Q_META_ATTRIBUTE(meta, qCBoolGoDelegateGameTest, m_oDelegate, 0x0E41D563u);
}

// Releasing is a serializer mode of its own, apart from saving and reading. Steps that size
// containers or choose a file form by version run on real reads only.
bool IsReading(const qISerializer& s)
{
    return !s.IsSaving() && !s.IsReleasing();
}
} // namespace

// The copy options mirror the C++ types: the delegate and its call delete their copy constructors
// and are registered NoCopy, while the tests stay copyable because their base's copy constructor
// gives the copy a delegate of its own.
Q_META_CLASS_REGISTER(qCGoDelegateArgument, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCGoDelegate, qCNullClass, MetaClassOption_ValueType | MetaClassOption_NoCopy, &FillDelegate)
Q_META_CLASS_REGISTER(qCGoDelegateCall, qIGameCall, MetaClassOption_NoCopy, &FillDelegateCall)
Q_META_CLASS_REGISTER(qCIntGoDelegateGameTest, qIGameTest, MetaClassOption_None, &FillIntTest)
Q_META_CLASS_REGISTER(qCFloatGoDelegateGameTest, qIGameTest, MetaClassOption_None, &FillFloatTest)
Q_META_CLASS_REGISTER(qCBoolGoDelegateGameTest, qIGameTest, MetaClassOption_None, &FillBoolTest)

namespace
{
// Probes of class version 1.0 held a method binding in place of their test.
const bool s_bProbeOldBindingReader = [] {
    // The binding is read into a local and thrown away. The read still matters: it moves the
    // stream past the old data, and its result tells the probe whether that worked. The reader is
    // installed during static initialisation, before main code loads data.
    qCGameProbe::SetOldBindingReader([](qISerializer& s) {
        qCGoDelegate binding;
        return binding.Serialize(s);
    });
    return true;
}();
} // namespace

// ---------------------------------------------------------------------------------------------
// Arguments

bool qCGoDelegateArgument::IsSupportedType(const qIMetaType* type)
{
    // Types are compared by address, as HeldValue also does, so no derived or convertible type
    // matches. A null type is simply unsupported.
    return type && (type == GetMetaType<u8>() || type == GetMetaType<u16>() || type == GetMetaType<i16>() ||
                    type == GetMetaType<u32>() || type == GetMetaType<i32>() || type == GetMetaType<bool>() ||
                    type == GetMetaType<f32>() || type == GetMetaType<qCVec3>());
}

void qCGoDelegateArgument::Init(qCGoDelegate* delegate, const qCMetaArgument* parameter)
{
    // Both pointers must match: the same parameter under another delegate still needs m_pDelegate
    // updated.
    if (m_pParameter == parameter && m_pDelegate == delegate)
        return;
    m_pDelegate = delegate;
    m_pParameter = parameter;
    const qIMetaType* type = parameter ? parameter->GetValueType() : nullptr;
    // Without a parameter or a value type the argument ends up empty, yet stays linked to the
    // delegate given.
    if (!type)
    {
        m_oValue.Release();
        return;
    }
    // Keeps a value already loaded or edited when the method is looked up again; without this test
    // each refresh would put the default back.
    if (!m_oValue.IsEmpty() && IsMetaArgumentCompatible(type, m_oValue))
        return;
    m_oValue.Release();
    void* storage = type->Allocate();
    if (!storage)
        return;
    // Raw storage is not yet a value, so a failed construction only frees it, with no destruction.
    // The argument then stays empty and the typed accessors answer zero.
    if (!type->Construct(storage))
    {
        type->Free(storage);
        return;
    }
    m_oValue.Attach(storage, type, true);
}

bool qCGoDelegateArgument::Serialize(qISerializer& s)
{
    u32 version = 0;
    return s.SerializeUInt(version, nullptr) && s.SerializeVariant(m_oValue);
}

namespace
{
template <class T>
T HeldValue(const qCVariant& value, T zero)
{
    const qIMetaType* type = value.GetType();
    // The match is exact and nothing is converted: an i32 holding 5 gives 0.0f from GetFloat and 0
    // from GetUInt. The type test must come before the cast below, which would otherwise read the
    // storage as the wrong type.
    if (value.IsEmpty() || type != GetMetaType<T>())
        return zero;
    return *static_cast<const T*>(value.GetValue());
}
} // namespace

f32 qCGoDelegateArgument::GetFloat() const
{
    return HeldValue<f32>(m_oValue, 0.0f);
}

i32 qCGoDelegateArgument::GetInt() const
{
    return HeldValue<i32>(m_oValue, 0);
}

u32 qCGoDelegateArgument::GetUInt() const
{
    return HeldValue<u32>(m_oValue, 0u);
}

bool qCGoDelegateArgument::GetBool() const
{
    return HeldValue<bool>(m_oValue, false);
}

qCVec3 qCGoDelegateArgument::GetVec3() const
{
    return HeldValue<qCVec3>(m_oValue, qCVec3(0.0f, 0.0f, 0.0f));
}

// ---------------------------------------------------------------------------------------------
// The delegate

bool qCGoDelegate::Serialize(qISerializer& s)
{
    // Files older than format 1.9 hold the version-0 form, without the version word.
    u32 version = kStreamVersion;
    // When saving, kStreamVersion is written. When reading, the word in the file replaces it, and
    // that value steers the steps below. A file of format 1.8 gives version 0: method id and
    // target path, nothing more.
    if (IsReading(s) && s.GetVersion().m_u16Minor < kVersionFormatMinor)
        version = 0;
    else if (!s.SerializeUInt(version, nullptr))
        return false;
    if (!s.SerializeUInt(m_uMethodId, nullptr))
        return false;
    // Versions below 3 leave the index as it was, which is -1, the target itself, on a new
    // delegate.
    if (version >= 3 && !s.SerializeInt(m_iSubObject, nullptr))
        return false;
    if (!m_pTarget.Serialize(s))
        return false;
    if (version == 0)
        return true;
    // The value is ignored on reading and written as false, but it must stay in the stream, or
    // whatever the holder serializes next would be read one field too early.
    bool dropped = false;
    return s.SerializeBool(dropped, nullptr);
}

bool qCGoDelegate::SerializeArguments(qISerializer& s)
{
    u32 count = m_vArguments.GetCount();
    if (!s.SerializeUInt(count, "Vector.Length"))
        return false;
    if (IsReading(s))
    {
        // Each argument takes at least five bytes: a count beyond what the data holds is broken.
        const u64 remaining = s.GetBytesRemaining();
        // The product is taken in 64 bits so that a huge count cannot wrap past the test. With 40
        // bytes left, 8 arguments pass (40) and 9 are refused (45) before anything is allocated.
        // When the size is unknown the test is skipped.
        if (remaining != qISerializer::kUnknownSize && u64(count) * 5 > remaining)
        {
            s.ReportError("a delegate with %u arguments, more than the data holds", count);
            return false;
        }
        // Clearing first makes every element a new one, so no old value or parameter link survives
        // the load. The links come back with RefreshArguments.
        m_vArguments.Clear();
        m_vArguments.Resize(count);
    }
    for (qCGoDelegateArgument& argument : m_vArguments)
        if (!argument.Serialize(s))
            return false;
    return true;
}

// The host is not taken over: the copy keeps the one set by its own SetOwner. The arguments are
// cleared because each points to the delegate it was made for.
void qCGoDelegate::TakeBinding(const qCGoDelegate& other)
{
    m_uMethodId = other.m_uMethodId;
    m_iSubObject = other.m_iSubObject;
    m_vArguments.Clear();
    m_pTarget.SetPath(other.m_pTarget.IsSet() ? qCTStringRef<qChar>(other.m_pTarget.GetPath()) : qCTStringRef<qChar>());
}

void qCGoDelegate::SetOwner(qIGoPtrOwner* host)
{
    m_pHost = host;
    // The path is copied, and IsSet asked, before Reinit, which empties the pointer; Reset relies
    // on that same effect to drop the path.
    const qCTString<qChar> path = m_pTarget.GetPath();
    // An unset path ("", or a bare context such as "scene:") is not kept.
    const bool keep = m_pTarget.IsSet();
    m_pTarget.Unresolve();
    m_pTarget.Reinit(this);
    if (keep)
        m_pTarget.SetPath(path);
}

qCGameObject* qCGoDelegate::Resolve()
{
    qCGameObject* target = m_pTarget.Get();
    // Set even when no object was found: IsResolved tells that resolving was tried, not that there
    // is a target.
    m_bResolved = true;
    return target;
}

void qCGoDelegate::Unresolve()
{
    m_pTarget.Unresolve();
    m_bResolved = false;
}

bool qCGoDelegate::Reresolve()
{
    return m_pTarget._Reresolve();
}

void qCGoDelegate::Reset()
{
    m_pTarget.Unresolve();
    m_pTarget.Reinit(this);
    m_pHost = nullptr;
    m_bResolved = false;
}

qIBase* qCGoDelegate::GetSubObject() const
{
    qCGameObject* target = m_pTarget.GetTarget();
    // -1 stands for the target itself, so null here can mean "none asked". Callers test the index
    // first to tell that from a sub-object that was not found.
    if (m_iSubObject == -1 || !target)
        return nullptr;
    return target->GetSubObject(u32(m_iSubObject));
}

const qIMetaMethod* qCGoDelegate::FindMethod() const
{
    // Id 0 means that no method was chosen.
    if (!m_uMethodId)
        return nullptr;
    const qIMetaClass* meta = nullptr;
    if (m_iSubObject != -1)
    {
        // A sub-object's class is known only from the object, so this branch needs a resolved
        // target. The other branch can name a method before there is anything to call it on, which
        // is why a method found is no proof that Invoke can run.
        qIBase* sub = GetSubObject();
        if (!sub)
            return nullptr;
        meta = sub->GetMetaClass();
    }
    else
        // Unresolved, the object the path names or the declared class still tells the method.
        meta = m_pTarget.GetTargetMetaClass();
    return meta ? meta->FindMethodById(m_uMethodId, true) : nullptr;
}

bool qCGoDelegate::IsValid() const
{
    // FindMethod covers the sub-object as well, since it answers null when one is asked for and
    // missing.
    return m_pTarget.GetTarget() && FindMethod();
}

bool qCGoDelegate::Invoke(const qCVariantVector& arguments, qCVariant* result)
{
    const qIMetaMethod* method = FindMethod();
    if (!method)
        return false;
    // Both branches pass the address of the qIBase part. The inner cast is needed because
    // converting a qCGameObject pointer straight to void* could give a different address, and the
    // method receives no type to correct it by.
    void* object = m_iSubObject != -1 ? static_cast<void*>(GetSubObject())
                                      : static_cast<void*>(static_cast<qIBase*>(m_pTarget.GetTarget()));
    // The method may come from the declared class alone: nothing to call it on yet.
    if (!object)
        return false;
    return method->Invoke(object, arguments, result);
}

bool qCGoDelegate::TryInvoke(qCVariant* result)
{
    if (!IsValid())
        return false;
    // A fired delegate passes no arguments: its argument values are for the tools, and a method
    // with parameters refuses the call.
    static const qCVariantVector s_NoArguments;
    Invoke(s_NoArguments, result);
    // Tells that the delegate was valid, not that the method ran: Invoke's answer is not passed
    // on. A caller that needs a value must look into result, as Read does.
    return true;
}

void qCGoDelegate::RefreshArguments()
{
    const qIMetaMethod* method = FindMethod();
    if (!method)
    {
        m_vArguments.Clear();
        return;
    }
    const u32 count = method->GetArgumentCount();
    // Arguments are matched by position. When a method goes from two parameters to one, the first
    // value stays if its type still fits and the second is dropped.
    m_vArguments.Resize(count);
    for (u32 i = 0; i < count; ++i)
        m_vArguments[i].Init(this, method->GetArgument(i));
}

// Appends to out without clearing it, so callers start from an empty string. With sub-object 2 and
// no resolved target the text ends in ".Sub Object (2).", because FindMethod cannot name a method
// there either.
void qCGoDelegate::GetDescription(qCTString<qChar>& out) const
{
    DescribeGoPtrTarget(m_pTarget, out);
    if (m_iSubObject != -1)
    {
        out.Append("."_qs);
        qCTString<qChar> sub;
        if (qCGameObject* target = m_pTarget.GetTarget())
            target->GetSubObjectName(u32(m_iSubObject), sub);
        else
            FormatText(sub, "Sub Object ({0})", m_iSubObject);
        out.Append(sub);
    }
    // The dot stays when the method is missing, so the label shows that one is wanted there.
    out.Append("."_qs);
    if (const qIMetaMethod* method = FindMethod())
        out.Append(method->GetName());
}

void qCGoDelegate::Check(qCCheckReport& report, u32 pass, const char* holder, const qIBase* subject)
{
    if (pass != 0)
        return;
    qCTString<qChar> description;
    GetDescription(description);
    CheckGoPtrNoSceneContext(report, pass, m_pTarget, subject);
    qCTString<qChar> label;
    FormatText(label, "{0} {1} target error", holder, description);
    CheckGoPtr(report, label.GetData(), m_pTarget, subject);

    // A check may run on a delegate that was never resolved, so the object is peeked at when no
    // target is held.
    qCGameObject* target = m_pTarget.GetTarget() ? m_pTarget.GetTarget() : m_pTarget.PeekTarget();
    // A checkable context without an object gets only the two pointer checks above. In a context
    // that cannot be checked the code goes on: an unset method is still reported, but "method not
    // found" needs an object.
    if (!target && IsGoPtrContextCheckable(m_pTarget))
        return;
    const auto add = [&](const char* pattern) {
        qCTString<qChar> message;
        FormatText(message, pattern, holder, description);
        report.AddError(message, subject);
    };
    if (m_iSubObject != -1 && (!target || !target->GetSubObject(u32(m_iSubObject))))
        add("{0} {1} Sub Object Invalid");
    if (!m_uMethodId)
        add("{0} {1} method not set");
    else if (target && (!m_pTarget.GetTargetMetaClass() ||
                        !m_pTarget.GetTargetMetaClass()->FindMethodById(m_uMethodId, true)))
        add("{0} {1} method not found");
}

// ---------------------------------------------------------------------------------------------
// The delegate call

bool qCGoDelegateCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && m_oDelegate.Serialize(s);
}

void qCGoDelegateCall::GetClassLabel(qCTString<qChar>& out) const
{
    out.Clear();
    m_oDelegate.GetDescription(out);
    if (!out.IsEmpty())
        return;
    if (const qIMetaClass* meta = GetMetaClass())
        out = meta->GetDisplayName().IsEmpty() ? qCTString<qChar>(meta->GetName()) : qCTString<qChar>(meta->GetDisplayName());
}

void qCGoDelegateCall::Call()
{
    m_oDelegate.TryInvoke(nullptr);
}

// The host comes from GetSignal after the base has attached, and OnDetach mirrors this by
// resetting the delegate before the base detaches. Through the host the delegate's target finds
// its contexts and objects.
void qCGoDelegateCall::OnAttach(qCSerializableCallSignal0& signal)
{
    qIGameCall::OnAttach(signal);
    if (GetSignal())
        m_oDelegate.SetOwner(GetSignal()->GetOwner());
}

void qCGoDelegateCall::OnDetach(qCSerializableCallSignal0& signal)
{
    if (GetSignal())
        m_oDelegate.Reset();
    qIGameCall::OnDetach(signal);
}

void qCGoDelegateCall::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    const qIBase* subject = atom;
    // Without an atom the signal's owner stands in as the subject. The cast gives null when the
    // owner is not a game atom, and the report then has no subject.
    if (!subject && GetSignal())
        subject = dynamic_cast<const qIGameAtom*>(GetSignal()->GetOwner());
    m_oDelegate.Check(report, pass, "", subject);
}

// ---------------------------------------------------------------------------------------------
// Delegate tests

template <class T>
bool qIGoDelegateGameTest::Read(T& out)
{
    qCVariant result;
    if (!m_oDelegate.TryInvoke(&result))
        return false;
    // A valid delegate may still leave the result empty or of another type; both end here, and out
    // is left unchanged.
    const T* value = result.GetValueAs<T>();
    if (!value)
        return false;
    out = *value;
    return true;
}

void qIGoDelegateGameTest::CheckSaved(qCCheckReport& report, u32 pass, const char* holder, qIGameAtom* atom)
{
    if (pass != 2 || !m_oDelegate.m_pTarget.IsSet())
        return;
    const qCGameObject* target = m_oDelegate.m_pTarget.PeekTarget();
    if (!target || target->IsAddedForSave() || m_oDelegate.m_pTarget.IsProvidedByLister())
        return;
    qCTString<qChar> message;
    FormatText(message, "{0} : {1} is tested but not saved", holder, m_oDelegate.m_pTarget.GetPath());
    report.AddWarning(message, atom);
}

namespace
{
void AppendRange(qCTString<qChar>& out, bool useMin, bool useMax, const auto& min, const auto& max)
{
    qCTString<qChar> text;
    if (useMin && useMax)
        FormatText(text, " between {0} and {1}", min, max);
    else if (useMin)
        FormatText(text, " lower than {0}", min);
    else if (useMax)
        FormatText(text, " greater than {0}", max);
    else
        text.Assign(" not tested"_qs);
    out.Append(text);
}

// Equal bounds draw no warning, since they accept exactly one value: 3 and 3 accept 3. With 5 and
// 3 no value can pass. With both bounds off, EvaluateRange accepts whatever is read.
template <class T>
void CheckRange(qCCheckReport& report, bool useMin, bool useMax, T min, T max, const qIBase* subject)
{
    qCTString<qChar> message;
    if (useMin && useMax && min > max)
    {
        FormatText(message, "Min ({0}) is greater than max ({1})", min, max);
        report.AddWarning(message, subject);
    }
    if (!useMin && !useMax)
        report.AddWarning("Min and max are both disabled"_qs, subject);
}
} // namespace

// The order here is the stored layout: base, delegate, min, max, then the two flags; changing it
// breaks saved data. The range templates are defined in this source file, so only tests
// implemented here can use them.
template <class T>
bool qIGoDelegateGameTest::SerializeRange(qISerializer& s, T& min, T& max, bool& useMin, bool& useMax)
{
    using SerializerDetail::Element;
    return qIGameTest::Serialize(s) && m_oDelegate.Serialize(s) && Element(s, min, nullptr) &&
           Element(s, max, nullptr) && s.SerializeBool(useMin, nullptr) && s.SerializeBool(useMax, nullptr);
}

template <class T>
void qIGoDelegateGameTest::GetRangeLabel(qCTString<qChar>& out, bool useMin, bool useMax, T min, T max) const
{
    out.Clear();
    m_oDelegate.GetDescription(out);
    if (m_bNegate)
        AppendRange(out, useMin, useMax, min, max);
}

// The flags come before the bounds here, unlike in SerializeRange. Swapped arguments would still
// compile, with T deduced as bool. Pass 2 does the saved-state check and pass 0 the delegate and
// range checks; other passes do nothing.
template <class T>
void qIGoDelegateGameTest::CheckRangeTest(u32 pass, qCCheckReport& report, qIGameAtom* atom, const char* holder,
                                          bool useMin, bool useMax, T min, T max)
{
    CheckSaved(report, pass, holder, atom);
    if (pass != 0)
        return;
    m_oDelegate.Check(report, 0, holder, atom);
    CheckRange(report, useMin, useMax, min, max, atom);
}

// Inclusive bounds; written so that a float that is not a number fails every enabled bound.
template <class T>
bool qIGoDelegateGameTest::EvaluateRange(bool& raw, bool useMin, bool useMax, T min, T max)
{
    // The return value tells whether a value was read, raw whether it lies in range. With bounds 0
    // and 1, a value of 1 sets raw to true and 2 sets it to false, and both return true. On a
    // failed read raw is not written. m_bNegate plays no part here.
    T value{};
    if (!Read(value))
        return false;
    raw = (!useMin || value >= min) && (!useMax || value <= max);
    return true;
}

bool qCIntGoDelegateGameTest::Serialize(qISerializer& s)
{
    return SerializeRange(s, m_iMin, m_iMax, m_bUseMin, m_bUseMax);
}

void qCIntGoDelegateGameTest::GetClassLabel(qCTString<qChar>& out) const
{
    GetRangeLabel(out, m_bUseMin, m_bUseMax, m_iMin, m_iMax);
}

void qCIntGoDelegateGameTest::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    CheckRangeTest(pass, report, atom, "Int Game Test", m_bUseMin, m_bUseMax, m_iMin, m_iMax);
}

bool qCIntGoDelegateGameTest::Evaluate(bool& raw)
{
    return EvaluateRange(raw, m_bUseMin, m_bUseMax, m_iMin, m_iMax);
}

bool qCFloatGoDelegateGameTest::Serialize(qISerializer& s)
{
    return SerializeRange(s, m_fMin, m_fMax, m_bUseMin, m_bUseMax);
}

void qCFloatGoDelegateGameTest::GetClassLabel(qCTString<qChar>& out) const
{
    GetRangeLabel(out, m_bUseMin, m_bUseMax, m_fMin, m_fMax);
}

void qCFloatGoDelegateGameTest::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    CheckRangeTest(pass, report, atom, "Float Game Test", m_bUseMin, m_bUseMax, m_fMin, m_fMax);
}

bool qCFloatGoDelegateGameTest::Evaluate(bool& raw)
{
    return EvaluateRange(raw, m_bUseMin, m_bUseMax, m_fMin, m_fMax);
}

bool qCBoolGoDelegateGameTest::Serialize(qISerializer& s)
{
    return qIGameTest::Serialize(s) && m_oDelegate.Serialize(s);
}

void qCBoolGoDelegateGameTest::GetClassLabel(qCTString<qChar>& out) const
{
    qCTString<qChar> description;
    m_oDelegate.GetDescription(description);
    if (m_bNegate)
        FormatText(out, "NOT({0})", description);
    else
        out = description;
}

void qCBoolGoDelegateGameTest::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    // Called for every pass, as CheckSaved itself acts on pass 2 only.
    CheckSaved(report, pass, "Bool Game Test", atom);
    if (pass == 0)
        m_oDelegate.Check(report, 0, "Bool Game Test", atom);
}

bool qCBoolGoDelegateGameTest::Evaluate(bool& raw)
{
    // Only a method that answers a bool counts: Read fails on another result type, and raw then
    // keeps its old value.
    bool value = false;
    if (!Read(value))
        return false;
    raw = value;
    return true;
}
