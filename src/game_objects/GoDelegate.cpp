#include "game_objects/GoDelegate.h"

#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/Variant.h"

#include <cmath>
#include <cstring>

namespace
{
void FillDelegateCall(qIMetaClass* meta)
{
    meta->SetLabel("Invoke GO method"_qs);
}
void FillIntTest(qIMetaClass* meta)
{
    meta->SetLabel("Invoke GO Int method"_qs);
}
void FillFloatTest(qIMetaClass* meta)
{
    meta->SetLabel("Invoke GO float method"_qs);
}
void FillBoolTest(qIMetaClass* meta)
{
    meta->SetLabel("Invoke GO boolean method"_qs);
}

bool IsReading(const qISerializer& s)
{
    return !s.IsSaving() && !s.IsReleasing();
}

// The holder's recorded minor version when reading, its own when writing.
u16 HolderMinor(qISerializer& s, const qIBase& holder)
{
    if (!IsReading(s))
        return holder.GetMetaClass() ? holder.GetMetaClass()->GetVersion().m_u16Minor : 0;
    return s.GetClassVersion(holder.GetTypeId()).m_uMinor;
}
} // namespace

Q_META_CLASS_REGISTER(qCGoDelegateCall, qIGameCall, MetaClassOption_NoCopy, &FillDelegateCall)
Q_META_CLASS_REGISTER(qCIntGoDelegateGameTest, qIGameTest, MetaClassOption_NoCopy, &FillIntTest)
Q_META_CLASS_REGISTER(qCFloatGoDelegateGameTest, qIGameTest, MetaClassOption_NoCopy, &FillFloatTest)
Q_META_CLASS_REGISTER(qCBoolGoDelegateGameTest, qIGameTest, MetaClassOption_NoCopy, &FillBoolTest)

// ---------------------------------------------------------------------------------------------
// The delegate

bool qCGoDelegate::Serialize(qISerializer& s, u16 holderMinor)
{
    // Holders recorded at minor versions up to 8 hold the version-0 form; writers follow the same
    // rule for their own version, so that what they write reads back.
    u32 version = holderMinor > 8 ? kStreamVersion : 0;
    if (holderMinor > 8 && !s.SerializeUInt(version, nullptr))
        return false;
    if (!s.SerializeUInt(m_uMethodId, nullptr))
        return false;
    if (version >= 3 && !s.SerializeInt(m_iSubObject, nullptr))
        return false;
    if (!m_pTarget.Serialize(s))
        return false;
    if (version == 0)
        return true;
    bool dropped = false;
    return s.SerializeBool(dropped, nullptr);
}

void qCGoDelegate::SetOwner(qIGoPtrOwner* host)
{
    m_pHost = host;
    const qCTString<qChar> path = m_pTarget.GetPath();
    m_pTarget.Reinit(this);
    m_pTarget.SetPath(path);
}

const qIMetaMethod* qCGoDelegate::FindMethod() const
{
    qCGameObject* target = m_pTarget.GetTarget();
    if (!target || !m_uMethodId)
        return nullptr;
    const qIMetaClass* meta = target->GetMetaClass();
    return meta ? meta->FindMethodById(m_uMethodId, true) : nullptr;
}

bool qCGoDelegate::IsValid() const
{
    // Objects offer no sub-objects yet: a delegate that names one cannot be called.
    return m_pTarget.GetTarget() && m_uMethodId && m_iSubObject == -1 && FindMethod();
}

bool qCGoDelegate::Invoke(qCVariant* result)
{
    const qIMetaMethod* method = IsValid() ? FindMethod() : nullptr;
    if (!method)
        return false;
    const qCVariantVector none;
    return method->Invoke(static_cast<qIBase*>(m_pTarget.GetTarget()), none, result);
}

void qCGoDelegate::GetDescription(qCTString<qChar>& out) const
{
    out.Clear();
    if (!m_pTarget.GetTarget() && !m_pTarget.PeekTarget())
    {
        out.Assign("<not found>"_qs);
        return;
    }
    const qCTString<qChar>& path = m_pTarget.GetPath();
    if (path.GetLength() >= 6 && std::memcmp(path.GetData(), "level:", 6) == 0)
        out.Assign(qCTStringRef<qChar>(path.GetData() + 6, path.GetLength() - 6));
    else
        out = path;
    if (m_iSubObject != -1)
    {
        qCTString<qChar> sub;
        FormatText(sub, ".Sub Object ({0})", m_iSubObject);
        out.Append(sub);
    }
    if (const qIMetaMethod* method = FindMethod())
    {
        out.Append("."_qs);
        out.Append(method->GetDisplayName());
    }
}

void qCGoDelegate::Check(qCCheckReport& report, u32 pass, const char* holder, const qIBase* subject)
{
    if (pass != 0)
        return;
    qCTString<qChar> description;
    GetDescription(description);
    qCTString<qChar> message;
    qCGameObject* target = m_pTarget.GetTarget() ? m_pTarget.GetTarget() : m_pTarget.PeekTarget();
    if (!target)
    {
        FormatText(message, "{0} {1} target error", holder, description);
        report.AddWarning(message, subject);
        return;
    }
    if (m_iSubObject != -1)
    {
        FormatText(message, "{0} {1} Sub Object Invalid", holder, description);
        report.AddWarning(message, subject);
    }
    if (!m_uMethodId)
    {
        FormatText(message, "{0} {1} method not set", holder, description);
        report.AddWarning(message, subject);
    }
    else if (!target->GetMetaClass() || !target->GetMetaClass()->FindMethodById(m_uMethodId, true))
    {
        FormatText(message, "{0} {1} method not found", holder, description);
        report.AddWarning(message, subject);
    }
}

void qCGoDelegate::Start()
{
    m_pTarget.Get();
    m_bStarted = true;
}

void qCGoDelegate::Stop()
{
    m_pTarget.Unresolve();
    m_bStarted = false;
}

// ---------------------------------------------------------------------------------------------
// The delegate call

bool qCGoDelegateCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && m_oDelegate.Serialize(s, HolderMinor(s, *this));
}

void qCGoDelegateCall::GetClassLabel(qCTString<qChar>& out) const
{
    m_oDelegate.GetDescription(out);
}

void qCGoDelegateCall::Call()
{
    if (m_oDelegate.IsValid())
        m_oDelegate.Invoke(nullptr);
}

void qCGoDelegateCall::OnAttach(qCSerializableCallSignal0& signal)
{
    qIGameCall::OnAttach(signal);
    if (GetSignal())
        m_oDelegate.SetOwner(GetSignal()->GetOwner());
}

void qCGoDelegateCall::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    const qIBase* subject = atom;
    if (!subject && GetSignal())
        subject = dynamic_cast<const qIGameAtom*>(GetSignal()->GetOwner());
    m_oDelegate.Check(report, pass, "Invoke GO method", subject);
}

// ---------------------------------------------------------------------------------------------
// Delegate tests

template <class T>
bool qIGoDelegateGameTest::Read(T& out)
{
    if (!m_oDelegate.IsValid())
        return false;
    qCVariant result;
    if (!m_oDelegate.Invoke(&result))
        return false;
    const T* value = result.GetValueAs<T>();
    if (!value)
        return false;
    out = *value;
    return true;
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

bool qCIntGoDelegateGameTest::Serialize(qISerializer& s)
{
    return qIGameTest::Serialize(s) && m_oDelegate.Serialize(s, HolderMinor(s, *this)) &&
           s.SerializeInt(m_iMin, nullptr) && s.SerializeInt(m_iMax, nullptr) && s.SerializeBool(m_bUseMin, nullptr) &&
           s.SerializeBool(m_bUseMax, nullptr);
}

void qCIntGoDelegateGameTest::GetClassLabel(qCTString<qChar>& out) const
{
    m_oDelegate.GetDescription(out);
    if (m_bNegate)
        AppendRange(out, m_bUseMin, m_bUseMax, m_iMin, m_iMax);
}

void qCIntGoDelegateGameTest::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    if (pass != 0)
        return;
    m_oDelegate.Check(report, 0, "Int Game Test", atom);
    CheckRange(report, m_bUseMin, m_bUseMax, m_iMin, m_iMax, atom);
}

bool qCIntGoDelegateGameTest::Evaluate(bool& raw)
{
    i32 value = 0;
    if (!Read(value))
        return false;
    raw = !((m_bUseMin && value < m_iMin) || (m_bUseMax && value > m_iMax));
    return true;
}

bool qCFloatGoDelegateGameTest::Serialize(qISerializer& s)
{
    return qIGameTest::Serialize(s) && m_oDelegate.Serialize(s, HolderMinor(s, *this)) &&
           s.SerializeFloat(m_fMin, nullptr) && s.SerializeFloat(m_fMax, nullptr) &&
           s.SerializeBool(m_bUseMin, nullptr) && s.SerializeBool(m_bUseMax, nullptr);
}

void qCFloatGoDelegateGameTest::GetClassLabel(qCTString<qChar>& out) const
{
    m_oDelegate.GetDescription(out);
    if (m_bNegate)
        AppendRange(out, m_bUseMin, m_bUseMax, m_fMin, m_fMax);
}

void qCFloatGoDelegateGameTest::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    if (pass != 0)
        return;
    m_oDelegate.Check(report, 0, "Float Game Test", atom);
    CheckRange(report, m_bUseMin, m_bUseMax, m_fMin, m_fMax, atom);
}

bool qCFloatGoDelegateGameTest::Evaluate(bool& raw)
{
    f32 value = 0.0f;
    if (!Read(value))
        return false;
    raw = (!m_bUseMin || value >= m_fMin) && (!m_bUseMax || value <= m_fMax);
    return true;
}

bool qCBoolGoDelegateGameTest::Serialize(qISerializer& s)
{
    return qIGameTest::Serialize(s) && m_oDelegate.Serialize(s, HolderMinor(s, *this));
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
    if (pass == 0)
        m_oDelegate.Check(report, 0, "Bool Game Test", atom);
}

bool qCBoolGoDelegateGameTest::Evaluate(bool& raw)
{
    bool value = false;
    if (!Read(value))
        return false;
    raw = value;
    return true;
}
