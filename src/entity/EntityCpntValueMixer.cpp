/*
 * Combines a list of weighted inputs into one published value. ResolveLinks creates a weight
 * picker and a value picker for each entry of the settings, at the same index in two arrays that
 * the component owns. Activation hooks the change callbacks and calls Recompute, which snapshots
 * the inputs, passes them to MixEntityValues and publishes the result; there is no per-frame
 * update here. MixEntityValues itself keeps no state and works on plain arrays. The settings half
 * also reads an older stored layout, with plain float weights and no type or operation.
 */
#include "entity/EntityCpntValueMixer.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntTests.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
void FillMixerOperation(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityCpntValueMixerOperation::Add, "Add", nullptr},
        {qSEntityCpntValueMixerOperation::Multiply, "Multiply", nullptr},
        {qSEntityCpntValueMixerOperation::Average, "Average", nullptr},
        {qSEntityCpntValueMixerOperation::Min, "Min", nullptr},
        {qSEntityCpntValueMixerOperation::Max, "Max", nullptr},
    };
    // The last argument is the length of the table above and must follow it when an operation is
    // added; StartValue, Fold and the vector switch in MixEntityValues need the new case too.
    FillEnumMetaClass(meta, "qSEntityCpntValueMixerOperation", "Mixer operation", kValues, 5);
}

void FillMixerValue(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Mixer Value"_qs);
    metaClass->SetVersion(qCMixerValue::kVersionMajor, qCMixerValue::kVersionMinor);
}

void FillMixerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Value Mixer"_qs);
    metaClass->SetVersion(qCEntityCpntValueMixerSettings::kVersionMajor, qCEntityCpntValueMixerSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryValue());
}

// The neutral element of each operation, so that folding the first input gives that input: 1 for a
// product, the largest float for a minimum, its negative for a maximum. Add and Average share the
// default 0. With no inputs at all this value is what comes out of the mix.
f32 StartValue(u32 operation)
{
    switch (operation)
    {
    case qSEntityCpntValueMixerOperation::Multiply:
        return 1.0f;
    case qSEntityCpntValueMixerOperation::Min:
        return FLT_MAX;
    case qSEntityCpntValueMixerOperation::Max:
        return -FLT_MAX;
    default:
        return 0.0f;
    }
}

// Average folds as a plain sum here; the division by the count is left to the caller, after the
// last input.
f32 Fold(u32 operation, f32 r, f32 t)
{
    switch (operation)
    {
    case qSEntityCpntValueMixerOperation::Multiply:
        return r * t;
    case qSEntityCpntValueMixerOperation::Min:
        return r < t ? r : t;
    case qSEntityCpntValueMixerOperation::Max:
        return r > t ? r : t;
    default:
        return r + t;
    }
}

// The nearest integer, a fraction of exactly one half going down; outside the i32 range the
// nearest end of it.
i32 RoundMixed(f32 r)
{
    const f32 fraction = r - std::trunc(r);
    const f32 rounded = fraction > 0.5f ? std::ceil(r) : std::floor(r);
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends here
    // and never reaches the cast, where it would be undefined behaviour.
    if (!(rounded >= -2147483648.0f))
        return INT32_MIN;
    // The bound is 2 to the power 31, because INT32_MAX itself has no exact float form. An integer
    // minimum over no inputs starts at FLT_MAX and so comes out as INT32_MAX.
    if (rounded >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<i32>(rounded);
}
} // namespace

// The three classes and the enum are registered together; the component has no fill function, so
// its label and category come only from its settings class.
Q_META_ENUM_REGISTER(qSEntityCpntValueMixerOperation::EType, &FillMixerOperation)
Q_META_CLASS_REGISTER(qCMixerValue, qISerializable, MetaClassOption_None, &FillMixerValue)
Q_META_CLASS_REGISTER(qCEntityCpntValueMixerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillMixerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntValueMixer, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityValueUnion MixEntityValues(u32 valueType, u32 operation, const qCEntityValueUnion* values, const f32* weights,
                                   u32 count)
{
    // Each value is multiplied by its weight before it is folded in, whatever the operation, so
    // under Multiply the weights are extra factors and under Min or Max they can change which
    // input wins. Values and weights must both hold count elements; with a count of 0 neither is
    // touched.
    qCEntityValueUnion result;
    const f32 start = StartValue(operation);
    const bool average = operation == qSEntityCpntValueMixerOperation::Average;
    if (valueType == qCEntityValueUnion::Type_Float || valueType == qCEntityValueUnion::Type_Int)
    {
        f32 r = start;
        for (u32 i = 0; i < count; ++i)
        {
            // Integers are mixed as f32, which is exact only up to 16777216 in magnitude; 16777217
            // is already read as 16777216.
            const f32 value = valueType == qCEntityValueUnion::Type_Float ? values[i].GetFloat()
                                                                          : static_cast<f32>(values[i].GetInt());
            r = Fold(operation, r, value * weights[i]);
        }
        // Divides by the number of inputs, not by the sum of the weights: 10 with weight 1 and 20
        // with weight 3 give (10 + 60) / 2 = 35. The count test avoids 0 / 0 for an empty list.
        if (average && count > 0)
            r /= static_cast<f32>(count);
        if (valueType == qCEntityValueUnion::Type_Float)
            result.SetFloat(r);
        else
            result.SetInt(RoundMixed(r));
        return result;
    }
    // Every type other than Float and Int takes this path and is read and returned as a Vec3.
    qCVec3 r(start, start, start);
    for (u32 i = 0; i < count; ++i)
    {
        const qCVec3& value = values[i].GetVec3();
        const qCVec3 t(value.m_fX * weights[i], value.m_fY * weights[i], value.m_fZ * weights[i]);
        switch (operation)
        {
        case qSEntityCpntValueMixerOperation::Multiply:
            r = qCVec3(r.m_fX * t.m_fX, r.m_fY * t.m_fY, r.m_fZ * t.m_fZ);
            break;
        // The result is always one of the weighted inputs, never a blend of components, and it
        // depends on their order: (1, 5, 1) followed by (2, 3, 4) gives (2, 3, 4), because 5 is
        // not below 3, while the opposite order gives (1, 5, 1).
        case qSEntityCpntValueMixerOperation::Min:
            // Whole vectors: r stays only when smaller in every component.
            if (!(r.m_fX < t.m_fX && r.m_fY < t.m_fY && r.m_fZ < t.m_fZ))
                r = t;
            break;
        case qSEntityCpntValueMixerOperation::Max:
            if (!(r.m_fX > t.m_fX && r.m_fY > t.m_fY && r.m_fZ > t.m_fZ))
                r = t;
            break;
        default:
            r = qCVec3(r.m_fX + t.m_fX, r.m_fY + t.m_fY, r.m_fZ + t.m_fZ);
        }
    }
    if (average && count > 0)
    {
        const f32 inverse = 1.0f / static_cast<f32>(count);
        r = qCVec3(r.m_fX * inverse, r.m_fY * inverse, r.m_fZ * inverse);
    }
    result.SetVec3(r.m_fX, r.m_fY, r.m_fZ);
    return result;
}

bool qCMixerValue::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Minor 0 stored the weight as a bare float ahead of the value; later versions store a picker
    // after it. The old number becomes the picker's default.
    if (!saving && minor == 0)
    {
        f32 weight = 0.0f;
        if (!s.SerializeFloat(weight, ""))
            return false;
        m_oWeight.m_oDefault.SetFloat(weight);
    }
    if (!s.SerializeObject(m_oValue, ""))
        return false;
    // For minor 0 the weight was already consumed above, so reading it again would run into the
    // data that follows.
    return (!saving && minor == 0) || s.SerializeObject(m_oWeight, "");
}

bool qCEntityCpntValueMixerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !SerializeVector(s, m_vValues))
        return false;
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return s.SerializeUInt(m_uValueType, "") && s.SerializeUInt(m_uOperation, "");
    // Data of minor 0 names neither type nor operation, so both are set explicitly to a Vec3 sum,
    // whatever the object held before.
    m_uValueType = qCEntityValueUnion::Type_Vec3;
    m_uOperation = qSEntityCpntValueMixerOperation::Add;
    return true;
}

const qIMetaClass* qCEntityCpntValueMixerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntValueMixer::s_pMetaClass;
}

// Weights are always loaded as Float, while values take the type chosen in the settings. Type_None
// is the highest number cast to the enum; above it the value picker only gets its owner and
// resources, with no type applied.
void qCEntityCpntValueMixerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCMixerValue& value : m_vValues)
    {
        LoadTypedValuePicker(value.m_oWeight, this, qCEntityValueUnion::Type_Float);
        if (m_uValueType <= qCEntityValueUnion::Type_None)
            LoadTypedValuePicker(value.m_oValue, this, static_cast<qCEntityValueUnion::EType>(m_uValueType));
        else
        {
            value.m_oValue.m_pOwner = this;
            value.m_oValue.AcquireValueResources();
        }
    }
}

// Releases the pickers' resources before the base unloads, the reverse of LoadResources.
void qCEntityCpntValueMixerSettings::UnloadResources()
{
    for (qCMixerValue& value : m_vValues)
    {
        value.m_oWeight.ReleaseValueResources();
        value.m_oValue.ReleaseValueResources();
    }
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntValueMixer::qCEntityCpntValueMixer(const qCEntityCpntValueMixer& other)
    : qIEntityCpnt(other), m_vListeners(other.m_vListeners)
{
    m_vpWeights.Reserve(other.m_vpWeights.GetCount());
    m_vpValues.Reserve(other.m_vpValues.GetCount());
    for (const qCEntityCpntValuePickerRt* weight : other.m_vpWeights)
        m_vpWeights.Append(new qCEntityCpntValuePickerRt(*weight));
    for (const qCEntityCpntValuePickerRt* value : other.m_vpValues)
        m_vpValues.Append(new qCEntityCpntValuePickerRt(*value));
}

qCEntityCpntValueMixer::~qCEntityCpntValueMixer()
{
    ClearInputs();
}

// Deletes the pickers and empties both arrays, so a second call, such as the destructor's after
// UnresolveLinks, finds nothing to delete.
void qCEntityCpntValueMixer::ClearInputs()
{
    for (qCEntityCpntValuePickerRt* weight : m_vpWeights)
        delete weight;
    for (qCEntityCpntValuePickerRt* value : m_vpValues)
        delete value;
    m_vpWeights.Clear();
    m_vpValues.Clear();
}

void qCEntityCpntValueMixer::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntValueMixerSettings*>(m_pSettings);
    if (!settings)
        return;
    // Weight and value are appended in pairs, in settings order. Recompute relies on this: it
    // takes its count from the values and uses the same index for the weights.
    for (const qCMixerValue& mixerValue : settings->m_vValues)
    {
        auto* weight = new qCEntityCpntValuePickerRt();
        auto* value = new qCEntityCpntValuePickerRt();
        m_vpWeights.Append(weight);
        m_vpValues.Append(value);
        weight->Bind(m_pEntity, mixerValue.m_oWeight);
        value->Bind(m_pEntity, mixerValue.m_oValue);
    }
}

void qCEntityCpntValueMixer::UnresolveLinks()
{
    ClearInputs();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntValueMixer::GetValueListeners(u32 valueId)
{
    if (valueId == kResultValueId)
        return &m_vListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

// Puts the same callback on every weight and value, so a change to either kind of input is
// reported alike; an empty callback detaches them.
void qCEntityCpntValueMixer::SetCallbacks(bool set)
{
    const auto callback = set ? qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntValueMixer::_OnInputChanged>(this)
                              : qCEntityCpntValuePickerRt::ChangeCallback();
    for (qCEntityCpntValuePickerRt* weight : m_vpWeights)
        weight->SetChangeCallback(callback);
    for (qCEntityCpntValuePickerRt* value : m_vpValues)
        value->SetChangeCallback(callback);
}

// Inputs aren't watched while the component is inactive, so the result is recomputed here to take
// in whatever changed meanwhile.
void qCEntityCpntValueMixer::OnActivate()
{
    SetCallbacks(true);
    Recompute();
}

void qCEntityCpntValueMixer::OnDeactivate()
{
    SetCallbacks(false);
}

void qCEntityCpntValueMixer::Recompute()
{
    const auto* settings = static_cast<const qCEntityCpntValueMixerSettings*>(m_pSettings);
    if (!settings)
        return;
    // Works on copies of the current inputs, gathered in full before mixing. With no inputs the
    // vectors are empty and the operation's start value is published.
    const u32 count = m_vpValues.GetCount();
    std::vector<qCEntityValueUnion> values(count);
    std::vector<f32> weights(count);
    for (u32 i = 0; i < count; ++i)
    {
        values[i] = m_vpValues[i]->GetValue();
        weights[i] = m_vpWeights[i]->GetValue().GetFloat();
    }
    const qCEntityValueUnion result =
        MixEntityValues(settings->m_uValueType, settings->m_uOperation, values.data(), weights.data(), count);
    PublishEntityValue(m_vListeners, qCEntityValueUnionArg(result));
}
