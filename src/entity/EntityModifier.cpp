/*
 * Folds small float or vector contributions into one result. A computer starts at a neutral value
 * for its operation, takes one modifier per Accumulate call, and leaves the outcome in a public
 * member for the caller to read. Nothing here resets a computer, so each new fold needs a fresh
 * one.
 */
#include "entity/EntityModifier.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillModifier(qIMetaClass* meta, const qCTStringRef<qChar>& label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(label);
    metaClass->SetVersion(1, 0);
}
void FillBase(qIMetaClass* meta)
{
    FillModifier(meta, "Modifier"_qs);
}
void FillFloat(qIMetaClass* meta)
{
    FillModifier(meta, "Float Modifier"_qs);
}
void FillVec3(qIMetaClass* meta)
{
    FillModifier(meta, "Vec3 Modifier"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qIEntityModifier, qISerializable, MetaClassOption_Abstract, &FillBase)
Q_META_CLASS_REGISTER(qCEntityFloatModifier, qIEntityModifier, MetaClassOption_None,
                      &FillFloat)
Q_META_CLASS_REGISTER(qCEntityVec3Modifier, qIEntityModifier, MetaClassOption_None, &FillVec3)
Q_META_CLASS_REGISTER(qIEntityModifierComputer, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCEntityModifierFloatAddComputer, qIEntityModifierComputer, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityModifierFloatMulComputer, qIEntityModifierComputer, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityModifierFloatMinComputer, qIEntityModifierComputer, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityModifierFloatMaxComputer, qIEntityModifierComputer, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityModifierVec3AddComputer, qIEntityModifierComputer, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityModifierSliceCountComputer, qIEntityModifierComputer, MetaClassOption_None, nullptr)

bool qCEntityFloatModifier::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_fValue, "");
}

bool qCEntityVec3Modifier::Serialize(qISerializer& s)
{
    // The order x, y, z is the stored layout. The chain stops at the first failure: if y fails, x
    // has already been handled and z is not touched.
    return s.SerializeFloat(m_v3Value.m_fX, "") && s.SerializeFloat(m_v3Value.m_fY, "") &&
           s.SerializeFloat(m_v3Value.m_fZ, "");
}

// The holder does not check kinds: a float computer reads float modifiers only.
static float FloatOf(const qIEntityModifier& modifier)
{
    return static_cast<const qCEntityFloatModifier&>(modifier).m_fValue;
}

void qCEntityModifierFloatAddComputer::Accumulate(const qIEntityModifier& modifier)
{
    m_fResult = FloatOf(modifier) + m_fResult;
}

void qCEntityModifierFloatMulComputer::Accumulate(const qIEntityModifier& modifier)
{
    // The result starts at 1, so no modifiers give 1, and 0.5 followed by 0.5 gives 0.25.
    m_fResult = FloatOf(modifier) * m_fResult;
}

void qCEntityModifierFloatMinComputer::Accumulate(const qIEntityModifier& modifier)
{
    const float value = FloatOf(modifier);
    // The start value is the largest finite float, which is also the result when nothing is
    // accumulated. A NaN fails the comparison and is skipped.
    if (value < m_fResult)
        m_fResult = value;
}

void qCEntityModifierFloatMaxComputer::Accumulate(const qIEntityModifier& modifier)
{
    const float value = FloatOf(modifier);
    // Starting at the lowest finite float lets a lone -5 win; starting at 0 would hide it.
    if (value > m_fResult)
        m_fResult = value;
}

void qCEntityModifierVec3AddComputer::Accumulate(const qIEntityModifier& modifier)
{
    m_v3Result += static_cast<const qCEntityVec3Modifier&>(modifier).m_v3Value;
}

// Each value is measured against the whole total, not against what earlier slices left: with a
// total of 10, values 3 and 4 add 3 and 2, giving 5. The total must be set before the first call.
void qCEntityModifierSliceCountComputer::Accumulate(const qIEntityModifier& modifier)
{
    const float value = FloatOf(modifier);
    // Written as a negation so that NaN is rejected along with zero and negative values, which
    // keeps the division below from seeing a zero divisor.
    if (!(value > 0.0f))
        return;
    // Truncated toward zero; a quotient too large for an integer is kept as it is.
    m_fSliceCount += std::trunc(m_fTotal / value);
}
