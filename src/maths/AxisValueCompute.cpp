/*
 * Saves, loads and tests the settings for drawing a three-component value; the derived Serialize
 * runs the base one first, so the method precedes the interval in the stream.
 */
#include "maths/AxisValueCompute.h"

#include "kernel/serialize/Serializer.h"

const char* GetInputMethodName(u32 method)
{
    static const char* const s_apszNames[qEInputMethod_Count] = {"Single", "Separate"};
    return method < qEInputMethod_Count ? s_apszNames[method] : "";
}

bool qIAxisValueCompute::Serialize(qISerializer& s)
{
    i32 method = i32(m_uInputMethod);
    if (!s.SerializeInt(method, nullptr))
        return false;
    if (s.IsSaving())
        return true;
    // Checked on the local copy, so a stored 2 is reported and m_uInputMethod keeps its previous
    // value.
    if (method < 0 || method >= i32(qEInputMethod_Count))
    {
        s.ReportError("qIAxisValueCompute: input method %d is neither Single (0) nor Separate (1)", method);
        return false;
    }
    m_uInputMethod = u32(method);
    return true;
}

bool qCVec3ValueCompute::Serialize(qISerializer& s)
{
    if (!qIAxisValueCompute::Serialize(s) || !m_oInterval.Serialize(s))
        return false;
    // Runs on saving too, so after success the single range equals the interval's x range.
    m_fSingleMin = m_oInterval.m_v3Min.m_fX;
    m_fSingleMax = m_oInterval.m_v3Max.m_fX;
    return true;
}

bool qCVec3ValueCompute::IsZero() const
{
    if (m_uInputMethod != qEInputMethod_Single)
        return m_oInterval.IsZero();
    return m_fSingleMin == 0.0f && m_fSingleMax == 0.0f;
}
