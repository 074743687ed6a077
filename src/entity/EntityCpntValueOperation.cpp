/*
 * Computes one arithmetic operation on two picked operands and publishes the result twice, as a
 * Float and as an Int. Loading gives each operand's default its configured type, and ResolveLinks
 * then binds the two runtime pickers to those settings. OnActivate hooks both pickers to Recompute
 * and runs it once; after that a change of either operand runs it again until OnDeactivate.
 * Recompute reads both pickers afresh, so no intermediate result is kept between runs.
 */
#include "entity/EntityCpntValueOperation.h"

#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillOperation(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityCpntValueOperation::Add, "+", nullptr},        {qSEntityCpntValueOperation::Subtract, "-", nullptr},
        {qSEntityCpntValueOperation::Multiply, "x", nullptr},   {qSEntityCpntValueOperation::Divide, "/", nullptr},
        {qSEntityCpntValueOperation::Modulo, "modulo", nullptr}, {qSEntityCpntValueOperation::Min, "min", nullptr},
        {qSEntityCpntValueOperation::Max, "max", nullptr},
    };
    // The 7 is the number of rows in kValues, written by hand; a row added to the table needs this
    // count raised with it.
    FillEnumMetaClass(meta, "qSEntityCpntValueOperation", "Value Operation", kValues, 7);
}

void FillValueOperationSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Value Operation"_qs);
    metaClass->SetVersion(qCEntityCpntValueOperationSettings::kVersionMajor,
                          qCEntityCpntValueOperationSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryValue());
}

// Passes a signed field through the unsigned stream call. The casts keep the bits, so -1 is
// written as 0xFFFFFFFF and comes back as -1; if the stream fails, the field keeps its old value.
bool SerializeI32AsU32(qISerializer& s, i32& value)
{
    u32 stored = u32(value);
    if (!s.SerializeUInt(stored, ""))
        return false;
    value = i32(stored);
    return true;
}

// The configured type picks the getter, not the type the picker's value has at the moment. An Int
// goes through f32, so large ones are rounded: 16777217 is computed with as 16777216.
f32 ReadOperand(const qCEntityCpntValuePickerRt& picker, i32 type)
{
    return type == qCEntityValueUnion::Type_Float ? picker.GetValue().GetFloat() : f32(picker.GetValue().GetInt());
}

} // namespace

Q_META_ENUM_REGISTER(qSEntityCpntValueOperation::EType, &FillOperation)
Q_META_CLASS_REGISTER(qCEntityCpntValueOperationSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillValueOperationSettings)
Q_META_CLASS_REGISTER(qCEntityCpntValueOperation, qIEntityCpnt, MetaClassOption_None, nullptr)

bool ComputeValueOperation(u32 operation, f32 a, f32 b, f32& result)
{
    // The test is on the magnitude, so small negative divisors are caught too. A NaN divisor fails
    // the comparison as well and gives 0.
    constexpr f32 kMinDivisor = 1e-7f;
    switch (operation)
    {
    case qSEntityCpntValueOperation::Add: result = a + b; return true;
    case qSEntityCpntValueOperation::Subtract: result = a - b; return true;
    case qSEntityCpntValueOperation::Multiply: result = a * b; return true;
    case qSEntityCpntValueOperation::Divide: result = std::fabs(b) > kMinDivisor ? a / b : 0.0f; return true;
    // std::fmod keeps the sign of the dividend: -7 modulo 3 gives -1, not 2.
    case qSEntityCpntValueOperation::Modulo: result = std::fabs(b) > kMinDivisor ? std::fmod(a, b) : 0.0f; return true;
    // A comparison with NaN is false, so here and in Max the second operand is the result whenever
    // either one is NaN.
    case qSEntityCpntValueOperation::Min: result = a < b ? a : b; return true;
    case qSEntityCpntValueOperation::Max: result = a > b ? a : b; return true;
    // The result is left untouched, so callers must look at the return value first.
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntValueOperationSettings::qCEntityCpntValueOperationSettings()
    : m_oFirst(this, qCEntityValueUnion(0.0f), true), m_oSecond(this, qCEntityValueUnion(0.0f), true)
{
}

bool qCEntityCpntValueOperationSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !SerializeI32AsU32(s, m_iFirstType) || !s.SerializeObject(m_oFirst, "") ||
        !s.SerializeUInt(m_uOperation, "") || !SerializeI32AsU32(s, m_iSecondType) || !s.SerializeObject(m_oSecond, ""))
        return false;
    // An unknown operation is reported but does not fail the load. The number is kept, and
    // Recompute stops when ComputeValueOperation rejects it.
    if (!s.IsSaving() && m_uOperation >= qSEntityCpntValueOperation::Count)
        qLogError("Value Operation '%s': unknown operation %u; the component publishes nothing",
                  m_oName.GetNameString().CStr(), m_uOperation);
    return true;
}

const qIMetaClass* qCEntityCpntValueOperationSettings::GetCpntMetaClass() const
{
    return qCEntityCpntValueOperation::s_pMetaClass;
}

void qCEntityCpntValueOperationSettings::LoadResources(qCEntitySettings* owner)
{
    const i32 types[2] = {m_iFirstType, m_iSecondType};
    qCEntityCpntValuePicker* operands[2] = {&m_oFirst, &m_oSecond};
    for (u32 i = 0; i < 2; ++i)
    {
        // The constructor already put both pickers in the list, so this renews the owner without
        // linking them twice.
        operands[i]->SetOwner(this);
        // Only payload types: a type read from bad data leaves the default as it is.
        if (types[i] >= 0 && types[i] < i32(qCEntityValueUnion::Type_None))
            operands[i]->m_oDefault.SetType(qCEntityValueUnion::EType(types[i]));
    }
    qIEntityCpntSettings::LoadResources(owner);
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntValueOperation::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntValueOperationSettings*>(m_pSettings);
    if (!settings)
        return;
    // Bind keeps a pointer to the settings' picker, so the settings must stay in place until
    // UnresolveLinks.
    m_oFirst.Bind(m_pEntity, settings->m_oFirst);
    m_oSecond.Bind(m_pEntity, settings->m_oSecond);
}

void qCEntityCpntValueOperation::UnresolveLinks()
{
    m_oFirst.Unbind();
    m_oSecond.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntValueOperation::GetValueListeners(u32 valueId)
{
    if (valueId == kFloatResultId)
        return &m_vFloatListeners;
    if (valueId == kIntResultId)
        return &m_vIntListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntValueOperation::OnActivate()
{
    const auto callback =
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntValueOperation::_OnOperandChanged>(this);
    m_oFirst.SetChangeCallback(callback);
    m_oSecond.SetChangeCallback(callback);
    // Pickers take their default, or a global's current value, without calling back, so this call
    // is what publishes the starting result.
    Recompute();
}

void qCEntityCpntValueOperation::OnDeactivate()
{
    // The pickers stay bound and can still take new values; only the recomputing stops.
    m_oFirst.SetChangeCallback({});
    m_oSecond.SetChangeCallback({});
}

void qCEntityCpntValueOperation::_OnOperandChanged(const qCEntityValueUnion&)
{
    // The argument can be ignored because the picker stores its new value before it calls back.
    Recompute();
}

void qCEntityCpntValueOperation::Recompute()
{
    const auto* settings = static_cast<const qCEntityCpntValueOperationSettings*>(m_pSettings);
    if (!settings)
        return;
    f32 result = 0.0f;
    if (!ComputeValueOperation(settings->m_uOperation, ReadOperand(m_oFirst, settings->m_iFirstType),
                               ReadOperand(m_oSecond, settings->m_iSecondType), result))
        return;
    // Both forms come from the same result, Float first: 7 divided by 2 publishes 3.5 and then 3.
    // There is no comparison with the previous result here, so an equal one is published again.
    PublishEntityValue(m_vFloatListeners, qCEntityValueUnionArg::FromFloat(result));
    PublishEntityValue(m_vIntListeners, qCEntityValueUnionArg::FromInt(IntegerPart(result)));
}
