/*
 * Feeds a picked entity value into one named global parameter of the event system. The settings
 * store the name and the picker; linking binds the component's runtime picker to them, and
 * activation installs a change callback and pushes the value once. Later changes take the same
 * push, until unlinking unbinds the picker.
 */
#include "audio_video/entity/EntityCpntFModGlobalParam.h"

#include "audio_video/fmod/FModModule.h"
#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillGlobalParamSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("FMod Global Param"_qs);
    metaClass->SetVersion(qCEntityCpntFModGlobalParamSettings::kVersionMajor,
                          qCEntityCpntFModGlobalParamSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryBasic());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntFModGlobalParamSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillGlobalParamSettings)
Q_META_CLASS_REGISTER(qCEntityCpntFModGlobalParam, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntFModGlobalParamSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeString(m_sName, "m_sName") && s.SerializeObject(m_oValue, "");
}

const qIMetaClass* qCEntityCpntFModGlobalParamSettings::GetCpntMetaClass() const
{
    return qCEntityCpntFModGlobalParam::s_pMetaClass;
}

void qCEntityCpntFModGlobalParamSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oValue.AcquireValueResources();
}

void qCEntityCpntFModGlobalParamSettings::UnloadResources()
{
    // Reverse order of LoadResources: the picker lets go of its resources before the base unloads.
    m_oValue.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntFModGlobalParam::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = static_cast<const qCEntityCpntFModGlobalParamSettings*>(m_pSettings))
        m_oValue.Bind(m_pEntity, settings->m_oValue);
}

void qCEntityCpntFModGlobalParam::UnresolveLinks()
{
    m_oValue.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntFModGlobalParam::OnActivate()
{
    m_oValue.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntFModGlobalParam::_OnValueChanged>(this));
    // Pushes the value held now, so the parameter matches from activation on and not just from the
    // first change.
    _OnValueChanged(m_oValue.GetValue());
}

// The argument is ignored and the value is read again from the picker as a float, so activation
// and changes share one path. Without settings or module nothing is set, and the value is not kept
// for later.
void qCEntityCpntFModGlobalParam::_OnValueChanged(const qCEntityValueUnion&)
{
    const auto* settings = static_cast<const qCEntityCpntFModGlobalParamSettings*>(m_pSettings);
    qCFModModule* module = qCFModModule::GetInstance();
    if (settings && module)
        module->SetGlobalParameter(settings->m_sName, m_oValue.GetFloat());
}
