/*
 * Keeps a stored reference to a value and, at run time, follows that value's source. Bind resolves
 * the reference to a component's listener list or to a global value and joins the entity's runtime
 * pickers. _Listen and _StopListening then attach to and detach from the source, and
 * _OnSourceValue stores each accepted value before passing it to the change callback. A component
 * source is held by pointer, while a global one is looked up again at each use.
 */
#include "entity/EntityCpntValuePicker.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillValuePicker(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity Value Picker"_qs);
    metaClass->SetVersion(qCEntityCpntValuePicker::kVersionMajor, qCEntityCpntValuePicker::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntValuePicker, qISerializable, MetaClassOption_None, &FillValuePicker)

// ---------------------------------------------------------------------------------------------
// qCEntityCpntValuePicker

qCEntityCpntValuePicker::qCEntityCpntValuePicker(qIEntityCpntSettings* owner, const qCEntityValueUnion& defaultValue,
                                                 bool registered)
    : m_pOwner(owner), m_oDefault(defaultValue)
{
    if (registered && owner)
        owner->m_lValuePickers.Prepend(this);
}

bool qCEntityCpntValuePicker::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Saving uses the newest layout. When loading 1.1 data the flag is skipped and the name, id
    // and default are read; 1.0 data ends after the id, and fields absent from the data keep the
    // values they had.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if ((saving || minor >= 2) && !s.SerializeBool(m_bGlobal, ""))
        return false;
    if (!s.SerializeHashId(m_oCpntName) || !s.SerializeInt(m_iValueId, ""))
        return false;
    if (saving || minor >= 1)
        return s.SerializeObject(m_oDefault, "");
    return true;
}

void qCEntityCpntValuePicker::SetOwner(qIEntityCpntSettings* owner)
{
    m_pOwner = owner;
    // A picker already in a list stays in that list, even if the owner passed here is a different
    // one.
    if (owner && !IsLinked())
        owner->m_lValuePickers.Prepend(this);
}

void qCEntityCpntValuePicker::SetSource(const qCTStringRef<qChar>& cpntName, i32 valueId)
{
    m_bGlobal = false;
    m_oCpntName.Assign(cpntName, 0);
    m_iValueId = valueId;
}

void qCEntityCpntValuePicker::SetGlobalSource(i32 valueId)
{
    // The component name is left as it was; Bind looks at the global flag first and then ignores
    // the name.
    m_bGlobal = true;
    m_iValueId = valueId;
}

// ---------------------------------------------------------------------------------------------
// qCEntityCpntValuePickerRt

void qCEntityCpntValuePickerRt::Bind(qCEntity* entity, const qCEntityCpntValuePicker& picker)
{
    // The old source has to be left before the fields that lead to it are overwritten.
    Unbind();
    m_pEntity = entity;
    m_pSettings = &picker;
    m_oValue = picker.m_oDefault;
    if (!entity)
        return;
    if (picker.m_iValueId != qCEntityCpntValuePicker::kNoValue)
    {
        if (picker.m_bGlobal)
            m_bGlobalSource = FindGlobal() != nullptr;
        else if (const u32 nameId = picker.m_oCpntName.GetId())
        {
            if (qIEntityCpnt* source = entity->FindCpntByName(&nameId))
                m_pSource = source->GetValueListeners(u32(picker.m_iValueId));
        }
    }
    m_bBound = m_pSource != nullptr || m_bGlobalSource;
    // This comes last because joining an entity already in its scene starts listening at once,
    // which needs the source set. Pickers that found no source join too.
    entity->AddRuntimePicker(this);
}

void qCEntityCpntValuePickerRt::Unbind()
{
    // This must run before the fields below are cleared: it needs the source, the global flag and
    // the entity to find the list that holds the listener. The settings pointer and the last value
    // survive, so GetValue still answers.
    _StopListening();
    qCTNodeList<qCEntityCpntValuePickerRt>::Unlink(this);
    m_pSource = nullptr;
    m_bGlobalSource = false;
    m_bBound = false;
    m_pEntity = nullptr;
}

void qCEntityCpntValuePickerRt::_Listen()
{
    // A second Append would make each source change arrive twice.
    if (m_bListening)
        return;
    if (m_pSettings)
        m_oValue = m_pSettings->m_oDefault;
    qCEntityValueListeners* source = m_pSource;
    if (qCGlobalEntityValue* global = m_bGlobalSource ? FindGlobal() : nullptr)
    {
        // The global's current value is taken over silently; the change callback is not called for
        // it.
        m_oValue.Assign(global->m_oValue);
        source = &global->m_vListeners;
    }
    if (!source)
        return;
    source->Append(GetListener());
    m_bListening = true;
}

void qCEntityCpntValuePickerRt::_StopListening()
{
    if (!m_bListening)
        return;
    m_bListening = false;
    qCEntityValueListeners* source = m_pSource;
    // If the global can no longer be found, there is no list left to remove the listener from.
    if (qCGlobalEntityValue* global = m_bGlobalSource ? FindGlobal() : nullptr)
        source = &global->m_vListeners;
    if (source)
        source->Remove(GetListener());
}

qCGlobalEntityValue* qCEntityCpntValuePickerRt::FindGlobal() const
{
    // Looked up by id each time, never kept: the scene's contexts may go before its entities.
    qCGlobalEntityValueSceneContext* context = m_pEntity ? GetGlobalValueContext(m_pEntity->GetScene()) : nullptr;
    return context && m_pSettings ? context->FindValue(m_pSettings->m_iValueId) : nullptr;
}

qSDelegate qCEntityCpntValuePickerRt::GetListener()
{
    // Built from the same member and object each time, so Remove is given the equal of what Append
    // received. It holds this picker's address, so the picker must not move while listening.
    return qCEntityValueListener::FromMember<&qCEntityCpntValuePickerRt::_OnSourceValue>(this);
}

void qCEntityCpntValuePickerRt::_OnSourceValue(const qCEntityValueUnionArg& value)
{
    // When Assign returns false the callback is skipped, so dependants do no work.
    if (!m_oValue.Assign(value.GetValue()))
        return;
    m_bDispatching = true;
    m_oCallback(m_oValue);
    m_bDispatching = false;
}
