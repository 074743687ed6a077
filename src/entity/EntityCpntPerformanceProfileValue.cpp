/*
 * Publishes one float, taken from the settings, to the listeners registered on this component.
 * GetValueListeners hands out the list for kValueId, and OnActivate sends the value to that same
 * list, so a listener hears nothing until an activation follows its registration.
 */
#include "entity/EntityCpntPerformanceProfileValue.h"

#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Float Performance Profile Constant Value"_qs);
    metaClass->SetVersion(qCEntityCpntFloatPerformanceProfileConstantValueSettings::kVersionMajor,
                          qCEntityCpntFloatPerformanceProfileConstantValueSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryValue());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntFloatPerformanceProfileConstantValueSettings, qIEntityCpntSettings,
                      MetaClassOption_NoCopy, &FillSettings)
Q_META_CLASS_REGISTER(qCEntityCpntFloatPerformanceProfileConstantValue, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntFloatPerformanceProfileConstantValueSettings::Serialize(qISerializer& s)
{
    // The base part comes first and a failure there leaves m_oValue untouched. This order is the
    // stored layout, so changing it makes existing data unreadable.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oValue, "");
}

const qIMetaClass* qCEntityCpntFloatPerformanceProfileConstantValueSettings::GetCpntMetaClass() const
{
    return qCEntityCpntFloatPerformanceProfileConstantValue::s_pMetaClass;
}

qCEntityValueListeners* qCEntityCpntFloatPerformanceProfileConstantValue::GetValueListeners(u32 valueId)
{
    // Ids other than kValueId go to the base class.
    if (valueId == kValueId)
        return &m_vListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntFloatPerformanceProfileConstantValue::OnActivate()
{
    const auto* settings = static_cast<const qCEntityCpntFloatPerformanceProfileConstantValueSettings*>(m_pSettings);
    if (!settings)
        return;
    qCEntityValueUnionArg arg;
    // Get is called at activation, so no copy of the float is kept in the component.
    arg.GetValue().SetFloat(settings->m_oValue.Get());
    PublishEntityValue(m_vListeners, arg);
}
