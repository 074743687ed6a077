/*
 * Loads and saves component settings, makes runtime components from them, and resolves pickers,
 * which name a component by hash id. ResolveSettings looks an id up among stored settings objects,
 * while Pick and PickOfType walk an entity's live components and compare the ids of their
 * settings; both routes start from GetEffectiveId. LoadResources records the owning entity
 * settings and acquires the value pickers' resources, and UnloadResources undoes both.
 */
#include "entity/EntityCpntSettings.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpnt.h"
#include "entity/EntitySettings.h"
#include "game_framework/CheckReport.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "meta/NativeMetaClasses.h"


namespace
{
void FillPicker(qIMetaClass* meta)
{
    meta->SetLabel("Entity Cpnt Picker"_qs);
}

void FillSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity component settings"_qs);
    // Serialize writes by these same constants, so a new stored member needs a higher minor
    // version and a matching gate there.
    metaClass->SetVersion(qIEntityCpntSettings::kVersionMajor, qIEntityCpntSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Basic"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntPicker, qISerializable, MetaClassOption_None, &FillPicker)
Q_META_CLASS_REGISTER(qIEntityCpntSettings, qISerializable, MetaClassOption_Abstract, &FillSettings)

const qCMetaClassCategory& GetEntityCpntCategory(const char* name)
{
    // An unknown name falls back to the default category, so the returned reference always has a
    // target.
    const qCMetaClassCategory* category = FindMetaCategory(name);
    return category ? *category : DefaultCategory();
}

// ---------------------------------------------------------------------------------------------
// qCEntityCpntPicker

bool qCEntityCpntPicker::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeHashId(m_oMainId) && s.SerializeHashId(m_oAlternativeId);
}

void qCEntityCpntPicker::GetClassLabel(qCTString<qChar>& out) const
{
    qISerializable::GetClassLabel(out);
    if (m_pRequiredClass)
    {
        qCTString<qChar> suffix;
        FormatText(suffix, " ({0})", m_pRequiredClass->GetLabel().IsEmpty() ? m_pRequiredClass->GetName()
                                                                             : m_pRequiredClass->GetLabel());
        out.Append(suffix);
    }
}

void qCEntityCpntPicker::SetFromChoice(const qCTStringRef<qChar>& choice)
{
    // "(First found)" and "(None)" both leave a main id of 0, so lookups treat them alike: the
    // accept-any flag alone decides between the first suitable component and null.
    if (choice == "(First found)"_qs)
    {
        m_oMainId.m_uId = 0;
        m_oMainId.m_sName.Clear();
    }
    else if (choice == "(None)"_qs)
        m_oMainId.m_uId = 0;
    else
        m_oMainId.Assign(choice, 0);
    // The alternative follows every choice except "(Manual Name)". Picking "Door" and then
    // "(Manual Name)" leaves "Door" in the alternative, so the effective id still designates Door
    // until another name is typed.
    if (choice != "(Manual Name)"_qs)
        m_oAlternativeId.Assign(choice, 0);
}

qIEntityCpntSettings* qCEntityCpntPicker::ResolveSettings(qCEntitySettings* settings) const
{
    if (!settings)
        return nullptr;
    // The required class is a settings class, matched against each settings object's own class,
    // or a component class, matched against what each settings object makes.
    const qIMetaClass* required = m_pRequiredClass ? m_pRequiredClass : qIEntityCpnt::s_pMetaClass;
    qCTVector<qIEntityCpntSettings*> named;
    settings->FindAllCpntSettings(named, GetEffectiveId(), nullptr, true);
    for (qIEntityCpntSettings* candidate : named)
    {
        const qIMetaClass* own = candidate->GetMetaClass();
        const qIMetaClass* made = candidate->GetCpntMetaClass();
        // Either test is enough, because the required class may be a settings class or a component
        // class; the first candidate that passes wins.
        if ((own && own->IsKindOf(required)) || (made && made->IsKindOf(required)))
            return candidate;
    }
    return nullptr;
}

u32 qCEntityCpntPicker::GetEffectiveId() const
{
    static const u32 s_uManualName = qCHashId("(Manual Name)"_qs).GetId();
    // With "(Manual Name)" chosen but no alternative set, the result is the id of the "(Manual
    // Name)" text itself, not 0, so accept-any does not apply.
    if (m_oMainId.GetId() == s_uManualName && m_oAlternativeId.GetId() != 0)
        return m_oAlternativeId.GetId();
    return m_oMainId.GetId();
}

qIEntityCpnt* qCEntityCpntPicker::Pick(const qCEntity* entity) const
{
    // Any component by name: the required class is the editor's filter (ResolveSettings); callers
    // that need a class ask PickOfType.
    return PickOfType(entity, qIEntityCpnt::s_pMetaClass);
}

qIEntityCpnt* qCEntityCpntPicker::PickOfType(const qCEntity* entity, const qIMetaClass* cpntClass) const
{
    const u32 id = GetEffectiveId();
    // Id 0 means unnamed. It ends the search here unless accept-any is set; a nonzero id must
    // match even with accept-any.
    if (!entity || (!m_bAcceptAny && id == 0))
        return nullptr;
    for (qIEntityCpnt* cpnt : entity->GetCpnts())
    {
        const qIMetaClass* meta = cpnt->GetMetaClass();
        if (cpntClass && (!meta || !meta->IsKindOf(cpntClass)))
            continue;
        // A component without settings has no name to compare, so it can only be taken by an
        // unnamed picker.
        if (id == 0 || (cpnt->GetSettings() && cpnt->GetSettings()->m_oName.GetId() == id))
            return cpnt;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// qIEntityCpntSettings

qIEntityCpntSettings::qIEntityCpntSettings()
    : m_aoLinkedCpnts{qCEntityCpntPicker(this), qCEntityCpntPicker(this), qCEntityCpntPicker(this)}
{
}

bool qIEntityCpntSettings::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // The version is the one recorded for this base class, not for the derived settings class.
    // Members are stored unnamed, so each read below must keep its place and its gate or
    // everything after it shifts.
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeHashId(m_oName) || !s.SerializeBool(m_bEnabled, "") || !s.SerializeBool(m_bInitiallyActive, ""))
        return false;
    if (saving || version >= 5)
        if (!s.SerializeBool(m_bAutoDeactivate, ""))
            return false;
    // Version 5 data does hold this flag, and it is read above to keep the stream in step, but the
    // class default then replaces it. The stored value counts from version 6 on.
    if (!saving && version <= 5)
        m_bAutoDeactivate = GetDefaultAutoDeactivate();
    // Old data carries flags that are read and dropped: two for versions 0 and 1, one for version
    // 2, none later.
    bool legacy = false;
    if (!saving && version <= 2 && !s.SerializeBool(legacy, ""))
        return false;
    if (!saving && version <= 1 && !s.SerializeBool(legacy, ""))
        return false;
    if (!s.SerializeBool(m_bKeepsPersistentData, "") || !s.SerializeBool(m_bExtraFlag, ""))
        return false;
    if ((saving || version >= 1) && !s.SerializeString(m_sDescription, ""))
        return false;
    if ((saving || version >= 7) && !s.SerializeBool(m_bSaveCpntState, ""))
        return false;
    if ((saving || version >= 8) && !s.SerializeBool(m_bSaveActivation, ""))
        return false;
    if ((saving || version >= 9) &&
        (!s.SerializeBool(m_bActiveWhenEntityNotFlagged, "") || !s.SerializeBool(m_bActiveWhenEntityFlagged, "")))
        return false;
    for (qCEntityCpntPicker& picker : m_aoLinkedCpnts)
        if (!s.SerializeObject(picker, ""))
            return false;
    if (saving || version >= 4)
        return ::Serialize(s, m_oEditorColor);
    return true;
}

void qIEntityCpntSettings::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_oName.GetId() != 0)
        out = m_oName.GetNameString();
    else
        qISerializable::GetClassLabel(out);
}

const qIMetaClass* qIEntityCpntSettings::GetCpntMetaClass() const
{
    return qIEntityCpnt::s_pMetaClass;
}

qIEntityCpnt* qIEntityCpntSettings::CreateCpnt()
{
    // Derived settings choose the component by overriding GetCpntMetaClass. Callers must expect
    // null, since not every settings class has a runtime half.
    const qIMetaClass* meta = GetCpntMetaClass();
    // The null class marks a data-only settings class.
    if (!meta || meta->GetTypeId() == qCNullClass::kTypeId || meta->IsAbstract())
        return nullptr;
    auto* cpnt = static_cast<qIEntityCpnt*>(meta->CreateInstance());
    if (cpnt)
        cpnt->SetSettings(this);
    return cpnt;
}

void qIEntityCpntSettings::LoadResources(qCEntitySettings* owner)
{
    // The owner is set before the pickers acquire their resources, and UnloadResources clears it
    // only after they have released them.
    m_pOwner = owner;
    for (qCEntityCpntValuePicker* picker : m_lValuePickers)
        picker->AcquireValueResources();
}

void qIEntityCpntSettings::UnloadResources()
{
    for (qCEntityCpntValuePicker* picker : m_lValuePickers)
        picker->ReleaseValueResources();
    m_pOwner = nullptr;
}

void qIEntityCpntSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    if (pass != 0)
        return;
    const qIBase* subject = owner ? owner->GetOwnerGo() : nullptr;
    if (!IsEnabled())
    {
        qCTString<qChar> message;
        FormatText(message, "{} is disabled", m_oName.GetNameString());
        report.AddInfo(message, subject);
    }
    if (!IsResolved())
    {
        qCTString<qChar> message;
        FormatText(message, "{} is not resolved!", m_oName.GetNameString());
        report.AddError(message, subject);
    }
}

qCTString<qChar> qIEntityCpntSettings::GetDisplayName() const
{
    const qIMetaClass* meta = GetMetaClass();
    if (!meta)
        return {};
    return meta->GetLabel().IsEmpty() ? meta->GetName() : meta->GetLabel();
}

qCEntityCpntPersistentData* qIEntityCpntSettings::CreatePersistentData() const
{
    return new qCEntityCpntPersistentData();
}

void qIEntityCpntSettings::FillPersistentData(qCEntityCpntPersistentData& data) const
{
    data.SetName(m_oName);
    data.SetActive(m_bInitiallyActive);
}

qCTString<qChar> GetEntityCpntMessagePath(const qIEntityCpntSettings& settings, qCEntitySettings* owner)
{
    qCTString<qChar> label;
    // For an object "Gate" and settings "Lock" described as "Main", the path is Gate\Main\Lock;
    // without a description it is Gate\Lock, and without an owner \Main\Lock.
    if (const qCGameObject* go = owner ? owner->GetOwnerGo() : nullptr)
        go->GetDebugName(label);
    label.Append("\\"_qs);
    if (!settings.m_sDescription.IsEmpty())
    {
        label.Append(settings.m_sDescription);
        label.Append("\\"_qs);
    }
    label.Append(settings.GetName().GetNameString());
    return label;
}
