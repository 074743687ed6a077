/*
 * Stores, loads and evaluates a colour that is fixed, picked or drawn at random. The input method
 * chooses whether Compute reads the interval or the ramp. Serialize and MakeWhite key the ramp
 * from the interval where no stored ramp is read, so both sources describe the same colours.
 */
#include "maths/ValueCompute.h"

#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"

#include <algorithm>

// The method number is the index, so the names must stay in the order of the enum. Numbers out of
// range give an empty string.
const char* GetValueComputeInputMethodName(u32 method)
{
    static const char* const s_apszNames[qIValueCompute::qEInputMethod_Count] = {
        "Constant", "Pick Between Two Constant", "Random Between Two Constant", "Random From Ramp"};
    return method < qIValueCompute::qEInputMethod_Count ? s_apszNames[method] : "";
}

namespace
{
// The version words appeared with object format 1.14; older files hold none (0).
bool SerializeVersionWord(qISerializer& s, u32& word)
{
    // Saving always writes the word. On reading, format 1.13 yields 0 without consuming data,
    // while 1.14 reads it.
    if (!s.IsSaving())
    {
        const qSClassVersion format = s.GetVersion();
        if (format.m_u16Major < 1 || (format.m_u16Major == 1 && format.m_u16Minor < 14))
        {
            word = 0;
            return true;
        }
    }
    return s.SerializeUInt(word, nullptr);
}
} // namespace

bool qCColorValueCompute::Serialize(qISerializer& s)
{
    // Not used afterwards, but it has to be read to keep the following fields in step.
    u32 baseVersion = 0;
    if (!SerializeVersionWord(s, baseVersion))
        return false;
    i32 method = static_cast<i32>(m_eInputMethod);
    if (!s.SerializeInt(method, nullptr))
        return false;
    if (!s.IsSaving())
    {
        // The cast turns negative numbers into huge ones, -1 into 4294967295, so one comparison
        // refuses both sides. The member is assigned after this test and never holds a refused
        // number.
        if (static_cast<u32>(method) >= qEInputMethod_Count)
        {
            s.ReportError("qCColorValueCompute: input method %d is not one of 0 to 3", method);
            return false;
        }
        m_eInputMethod = static_cast<u32>(method);
    }
    // The value written when saving; reading replaces it, with 0 for the older formats, which
    // leads to the rebuilt ramp below.
    u32 ownVersion = kOwnVersion;
    if (!SerializeVersionWord(s, ownVersion) || !m_oInterval.Serialize(s))
        return false;
    if (ownVersion >= 2)
        return m_oRamp.Serialize(s);
    // Older data drew from the interval alone: the ramp runs from its minimum to its maximum.
    m_oRamp.SetRange(0.0f, 1.0f);
    m_oRamp._SelectEvaluator();
    m_oRamp.SetKey(0.0f, m_oInterval.m_cMin);
    m_oRamp.SetKey(1.0f, m_oInterval.m_cMax);
    return true;
}

qCColorValueCompute qCColorValueCompute::MakeWhite()
{
    qCColorValueCompute c;
    c.m_oInterval.m_cMin = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    c.m_oRamp.SetRange(0.0f, 1.0f);
    c.m_oRamp._SelectEvaluator();
    c.m_oRamp.SetKey(0.0f, c.m_oInterval.m_cMin);
    c.m_oRamp.SetKey(1.0f, c.m_oInterval.m_cMax);
    return c;
}

qCColor qCColorValueCompute::Compute() const
{
    const qCColor& a = m_oInterval.m_cMin;
    const qCColor& b = m_oInterval.m_cMax;
    switch (m_eInputMethod)
    {
    case qEInputMethod_Constant:
        return a;
    case qEInputMethod_PickBetweenTwoConstant:
        // The lowest random bit decides between the two ends.
        return (qRand() & 1u) != 0 ? a : b;
    case qEInputMethod_RandomBetweenTwoConstant:
    {
        // Sorting the ends lets them be given in either order: 0.8 and 0.2 start at 0.2 with a
        // span of 0.6. Each channel draws its own number, so the result need not lie on the
        // straight blend between the two colours.
        const auto channel = [](f32 x, f32 y) {
            const f32 lo = std::min(x, y);
            return lo + qRandFraction1000() * (std::max(x, y) - lo);
        };
        qCColor out;
        out.m_fA = channel(a.m_fA, b.m_fA);
        out.m_fB = channel(a.m_fB, b.m_fB);
        out.m_fG = channel(a.m_fG, b.m_fG);
        out.m_fR = channel(a.m_fR, b.m_fR);
        return out;
    }
    // Method 3, the ramp, ends up here.
    default:
        return m_oRamp.EvaluateRandom();
    }
}
