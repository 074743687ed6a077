/*
 * Holds a typed value copied from the settings and hands it to listeners. Link resolution sets the
 * component's type and value, activation publishes it, and SetValue replaces it in between. The
 * settings' type governs throughout: it decides which value id the component answers to and which
 * replacements it accepts.
 */
#include "entity/EntityCpntConstantValue.h"

#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillConstantValueSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Constant Value"_qs);
    metaClass->SetVersion(qCEntityCpntConstantValueSettings::kVersionMajor,
                          qCEntityCpntConstantValueSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryValue());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntConstantValueSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillConstantValueSettings)
Q_META_CLASS_REGISTER(qCEntityCpntConstantValue, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntConstantValueSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oValue, "");
}

const qIMetaClass* qCEntityCpntConstantValueSettings::GetCpntMetaClass() const
{
    return qCEntityCpntConstantValue::s_pMetaClass;
}

void qCEntityCpntConstantValueSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The value is loaded after the base and unloaded before it, so the two methods mirror each
    // other.
    m_oValue.LoadResources();
}

void qCEntityCpntConstantValueSettings::UnloadResources()
{
    m_oValue.UnloadResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

const qCEntityCpntConstantValueSettings* qCEntityCpntConstantValue::GetConstantSettings() const
{
    return static_cast<const qCEntityCpntConstantValueSettings*>(m_pSettings);
}

void qCEntityCpntConstantValue::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const qCEntityCpntConstantValueSettings* settings = GetConstantSettings())
    {
        // The type has to be set before the copy, because _CopyValueFrom goes by the type of the
        // value copied into. Resolving again also discards a value given through SetValue.
        m_oValue.SetType(settings->m_oValue.GetType());
        m_oValue._CopyValueFrom(settings->m_oValue);
    }
}

qCEntityValueListeners* qCEntityCpntConstantValue::GetValueListeners(u32 valueId)
{
    const qCEntityCpntConstantValueSettings* settings = GetConstantSettings();
    // Only the id for the settings' type matches: a type numbered 2 answers to 0x0FD2C966, and
    // other ids go to the base. Taking the type from the settings makes this work before link
    // resolution has typed m_oValue.
    if (settings && valueId == kValueIdBase + settings->m_oValue.GetType())
        return &m_vValueListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntConstantValue::OnActivate()
{
    // Nothing is reset here, so a value set while inactive, or during an earlier activation, is
    // the one published.
    Publish();
}

void qCEntityCpntConstantValue::SetValue(const qCEntityValueUnion& value)
{
    const qCEntityCpntConstantValueSettings* settings = GetConstantSettings();
    if (!settings || value.GetType() != settings->m_oValue.GetType())
        return;
    // Copied by the component's own type: a value set before link resolution cannot mistype it.
    if (m_oValue.GetType() == value.GetType())
        m_oValue._CopyValueFrom(value);
    // While inactive the new value is only stored; the next activation publishes it.
    if (IsActive())
        Publish();
}

void qCEntityCpntConstantValue::Publish() const
{
    PublishEntityValue(m_vValueListeners, qCEntityValueUnionArg(m_oValue));
}
