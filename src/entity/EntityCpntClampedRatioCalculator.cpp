/*
 * Turns three picked values into a clamped ratio, driven by input changes rather than by a
 * per-frame update. Link resolution binds the pickers, activation hooks one shared callback to all
 * three and computes once, and deactivation removes the callbacks but leaves the pickers bound.
 * Both the callback and the activation end in Recompute, which reads all inputs again and keeps no
 * ratio of its own.
 */
#include "entity/EntityCpntClampedRatioCalculator.h"

#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillClampedRatioSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Clamped Ratio Calculator"_qs);
    metaClass->SetVersion(qCEntityCpntClampedRatioCalculatorSettings::kVersionMajor,
                          qCEntityCpntClampedRatioCalculatorSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryMove());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntClampedRatioCalculatorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillClampedRatioSettings)
Q_META_CLASS_REGISTER(qCEntityCpntClampedRatioCalculator, qIEntityCpnt, MetaClassOption_None, nullptr)

bool ComputeClampedRatio(f32 min, f32 max, f32 value, f32& ratio)
{
    // Guards the division below; on false the caller's ratio is left untouched.
    if (min == max)
        return false;
    // Bounds 2 and 6 with value 5 give 3 / 4 = 0.75. Reversed bounds work too: min 10, max 0 and
    // value 2.5 give -7.5 / -10 = 0.75.
    ratio = (value - min) / (max - min);
    // The test includes 0 so that a negative zero, as from value == min with reversed bounds,
    // becomes plain 0.
    if (ratio <= 0.0f)
        ratio = 0.0f;
    else if (ratio > 1.0f)
        ratio = 1.0f;
    return true;
}

bool qCEntityCpntClampedRatioCalculatorSettings::Serialize(qISerializer& s)
{
    // The order of these calls is the stored layout, and the first failure ends the read.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oMin, "") && s.SerializeObject(m_oMax, "") &&
           s.SerializeObject(m_oValue, "");
}

const qIMetaClass* qCEntityCpntClampedRatioCalculatorSettings::GetCpntMetaClass() const
{
    return qCEntityCpntClampedRatioCalculator::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntClampedRatioCalculator::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntClampedRatioCalculatorSettings*>(m_pSettings);
    if (!settings)
        return;
    m_oMin.Bind(m_pEntity, settings->m_oMin);
    m_oMax.Bind(m_pEntity, settings->m_oMax);
    m_oValue.Bind(m_pEntity, settings->m_oValue);
}

void qCEntityCpntClampedRatioCalculator::UnresolveLinks()
{
    qIEntityCpnt::UnresolveLinks();
    m_oMin.Unbind();
    m_oMax.Unbind();
    m_oValue.Unbind();
}

qCEntityValueListeners* qCEntityCpntClampedRatioCalculator::GetValueListeners(u32 valueId)
{
    return valueId == kRatioId ? &m_vRatioListeners : qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntClampedRatioCalculator::OnActivate()
{
    const auto callback =
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntClampedRatioCalculator::_OnInputChanged>(
            this);
    m_oMin.SetChangeCallback(callback);
    m_oMax.SetChangeCallback(callback);
    m_oValue.SetChangeCallback(callback);
    // Inputs that changed while the component was inactive triggered no callback, so the ratio is
    // brought up to date here.
    Recompute();
}

void qCEntityCpntClampedRatioCalculator::OnDeactivate()
{
    m_oMin.SetChangeCallback({});
    m_oMax.SetChangeCallback({});
    m_oValue.SetChangeCallback({});
}

void qCEntityCpntClampedRatioCalculator::_OnInputChanged(const qCEntityValueUnion&)
{
    // The value passed in does not tell which of the three inputs changed, so all of them are read
    // again.
    Recompute();
}

void qCEntityCpntClampedRatioCalculator::Recompute()
{
    f32 ratio = 0.0f;
    // With both bounds at 0, the settings' defaults, nothing is published.
    if (ComputeClampedRatio(m_oMin.GetFloat(), m_oMax.GetFloat(), m_oValue.GetFloat(), ratio))
        PublishEntityValue(m_vRatioListeners, qCEntityValueUnionArg::FromFloat(ratio));
}
