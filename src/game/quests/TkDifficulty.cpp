/*
 * Two entity components follow the scene's difficulty through its listener list: one keeps the
 * matching component active, the other copies the matching value into its own and publishes it.
 * Both fall back on difficulty 2 when the entity has no game scene. They connect on activation and
 * disconnect on deactivation, or in the destructor if still connected. m_pListenedScene remembers
 * where the connection was made, so that the removal goes to the same scene.
 */
#include "game/quests/TkDifficulty.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "game/core/TkGameScene.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
void FillSelectorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Difficulty Selector"_qs);
    metaClass->SetVersion(1, 0);
    AddCategory(meta, GetEntityCpntCategory("Scripting"));
}
void FillValueSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Difficulty Based Value"_qs);
    metaClass->SetVersion(1, 0);
    AddCategory(meta, GetEntityCpntCategory("Value"));
}

// Gives null for a null entity and for a scene of another class, so callers need only one test.
qCTkGameScene* GameSceneOf(const qCEntity* entity)
{
    return entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntDifficultySelectorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillSelectorSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntDifficultySelector, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntDifficultyBasedValueSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillValueSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntDifficultyBasedValue, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Selector

qCTkEntityCpntDifficultySelectorSettings::qCTkEntityCpntDifficultySelectorSettings()
{
    // The array is default-constructed in the header, so each picker gets its owning settings
    // here.
    for (qCEntityCpntPicker& picker : m_aoChoices)
        picker.m_pOwner = this;
}

bool qCTkEntityCpntDifficultySelectorSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // This comes after the base has serialized, so nothing read there can overwrite the flag. A
    // stored base minor of 5 forces the one-shot on; a minor of 6 leaves the flag as it was
    // loaded.
    if (!s.IsSaving() &&
        s.GetClassVersion(qIEntityCpntSettings::GetStaticMetaClass()->GetTypeId()).m_uMinor <= kLastOneShotBaseMinor)
        m_bAutoDeactivate = true;
    for (qCEntityCpntPicker& picker : m_aoChoices)
        if (!s.SerializeObject(picker, ""))
            return false;
    return true;
}

const qIMetaClass* qCTkEntityCpntDifficultySelectorSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntDifficultySelector::s_pMetaClass;
}

qCTkEntityCpntDifficultySelector::~qCTkEntityCpntDifficultySelector()
{
    // A selector destroyed while connected would leave the scene a listener pointing at freed
    // memory. After OnDeactivate the pointer is null and there is nothing to remove.
    if (m_pListenedScene)
        m_pListenedScene->GetDifficultyListeners().RemoveMember<&qCTkEntityCpntDifficultySelector::OnDifficultyChanged>(
            this);
}

void qCTkEntityCpntDifficultySelector::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = static_cast<const qCTkEntityCpntDifficultySelectorSettings*>(m_pSettings))
        for (u32 i = 0; i < 3; ++i)
            m_apChoices[i] = settings->m_aoChoices[i].Pick(m_pEntity);
}

void qCTkEntityCpntDifficultySelector::UnresolveLinks()
{
    for (qIEntityCpnt*& choice : m_apChoices)
        choice = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntDifficultySelector::Select()
{
    const qCTkGameScene* scene = GameSceneOf(m_pEntity);
    // The index is recorded before the choice is activated, so code run by that activation already
    // reads the new selection from GetSelected. It is recorded even when the choice is null.
    m_uSelected = scene ? scene->GetDifficulty() : 2;
    if (qIEntityCpnt* choice = Choice(m_uSelected))
        choice->Activate();
}

void qCTkEntityCpntDifficultySelector::Deselect()
{
    // The kNone test is needed because Choice clamps its index: kNone is 3, which would otherwise
    // return the hard component and deactivate it.
    if (m_uSelected != kNone)
        if (qIEntityCpnt* choice = Choice(m_uSelected))
            choice->Deactivate();
    m_uSelected = kNone;
}

void qCTkEntityCpntDifficultySelector::OnActivate()
{
    Select();
    m_pListenedScene = GameSceneOf(m_pEntity);
    if (m_pListenedScene)
        m_pListenedScene->GetDifficultyListeners().ConnectMember<&qCTkEntityCpntDifficultySelector::OnDifficultyChanged>(
            this);
}

// The argument is not used, as Select asks the scene again. Going from 0 to 2, component 0 is
// deactivated, m_uSelected passes through kNone, then component 2 is activated.
void qCTkEntityCpntDifficultySelector::OnDifficultyChanged(u32)
{
    Deselect();
    Select();
}

void qCTkEntityCpntDifficultySelector::OnDeactivate()
{
    if (m_pListenedScene)
        m_pListenedScene->GetDifficultyListeners().RemoveMember<&qCTkEntityCpntDifficultySelector::OnDifficultyChanged>(
            this);
    // Cleared so that the destructor does not remove the listener a second time.
    m_pListenedScene = nullptr;
    // A one-shot leaves its choice running.
    if (m_pSettings && m_pSettings->m_bAutoDeactivate)
        m_uSelected = kNone;
    else
        Deselect();
}

// ---------------------------------------------------------------------------------------------
// Difficulty based value

qCTkEntityCpntDifficultyBasedValueSettings::qCTkEntityCpntDifficultyBasedValueSettings()
{
    // Starts each entry as a float, like the component's own m_oValue, so the two types agree
    // before data is loaded.
    for (qCEntityValueUnion& value : m_aoValues)
        value.SetFloat(0.0f);
}

bool qCTkEntityCpntDifficultyBasedValueSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    for (qCEntityValueUnion& value : m_aoValues)
        if (!s.SerializeObject(value, ""))
            return false;
    return true;
}

const qIMetaClass* qCTkEntityCpntDifficultyBasedValueSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntDifficultyBasedValue::s_pMetaClass;
}

void qCTkEntityCpntDifficultyBasedValueSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCEntityValueUnion& value : m_aoValues)
        value.LoadResources();
}

void qCTkEntityCpntDifficultyBasedValueSettings::UnloadResources()
{
    // The reverse of LoadResources: the values go first and the base last.
    for (qCEntityValueUnion& value : m_aoValues)
        value.UnloadResources();
    qIEntityCpntSettings::UnloadResources();
}

qCTkEntityCpntDifficultyBasedValue::~qCTkEntityCpntDifficultyBasedValue()
{
    if (m_pListenedScene)
        m_pListenedScene->GetDifficultyListeners().RemoveMember<&qCTkEntityCpntDifficultyBasedValue::OnDifficultyChanged>(
            this);
}

u32 qCTkEntityCpntDifficultyBasedValue::Difficulty() const
{
    const qCTkGameScene* scene = GameSceneOf(m_pEntity);
    return scene ? scene->GetDifficulty() : 2;
}

void qCTkEntityCpntDifficultyBasedValue::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntDifficultyBasedValueSettings*>(m_pSettings);
    if (!settings)
        return;
    // The component's type is fixed here, from the current difficulty's value.
    const qCEntityValueUnion& source = settings->GetValue(Difficulty());
    // The old resources are released while the union still has its old type; only then is the type
    // changed to take the copy below.
    if (m_oValue.GetType() != source.GetType())
    {
        m_oValue.UnloadResources();
        m_oValue.SetType(qCEntityValueUnion::EType(source.GetType()));
    }
    m_oValue._CopyValueFrom(source);
    // A new type has just been fixed, so a later mismatch may be reported once more.
    m_bTypeReported = false;
}

void qCTkEntityCpntDifficultyBasedValue::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Publishing here gives the component a value before it is active, though it follows
    // difficulty changes only once activated.
    Refresh();
}

// Publishes the current difficulty's value if its type is the one fixed at link resolution. Say 0
// and 1 hold floats and 2 another type, with links resolved at 0: a change to 2 warns once and
// leaves the last float in m_oValue, and a change back to 1 publishes again.
void qCTkEntityCpntDifficultyBasedValue::Refresh()
{
    const auto* settings = static_cast<const qCTkEntityCpntDifficultyBasedValueSettings*>(m_pSettings);
    if (!settings)
        return;
    const qCEntityValueUnion& source = settings->GetValue(Difficulty());
    if (source.GetType() != m_oValue.GetType())
    {
        // Readers were given the type fixed at link resolution: another type is kept from them.
        if (!m_bTypeReported)
            qLogWarn("Difficulty based value '%s': the value of difficulty %u is not of the type its readers take; "
                     "it is not published",
                     settings->m_oName.GetNameString().CStr(), Difficulty());
        m_bTypeReported = true;
        return;
    }
    m_oValue._CopyValueFrom(source);
    PublishEntityValue(m_vListeners, qCEntityValueUnionArg(m_oValue));
}

qCEntityValueListeners* qCTkEntityCpntDifficultyBasedValue::GetValueListeners(u32 valueId)
{
    // The id of the current difficulty's value, asked anew each time.
    const auto* settings = static_cast<const qCTkEntityCpntDifficultyBasedValueSettings*>(m_pSettings);
    const u32 type = settings ? settings->GetValue(Difficulty()).GetType() : m_oValue.GetType();
    // The id encodes the type as an offset from the base: type number 3 answers to 0x0FD2C967.
    // Other ids are left to the base class.
    if (valueId == kValueIdBase + type)
        return &m_vListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntDifficultyBasedValue::OnActivate()
{
    // The difficulty may have changed while no listener was connected, so the value is brought up
    // to date first.
    Refresh();
    m_pListenedScene = GameSceneOf(m_pEntity);
    if (m_pListenedScene)
        m_pListenedScene->GetDifficultyListeners().ConnectMember<&qCTkEntityCpntDifficultyBasedValue::OnDifficultyChanged>(
            this);
}

void qCTkEntityCpntDifficultyBasedValue::OnDeactivate()
{
    if (m_pListenedScene)
        m_pListenedScene->GetDifficultyListeners().RemoveMember<&qCTkEntityCpntDifficultyBasedValue::OnDifficultyChanged>(
            this);
    m_pListenedScene = nullptr;
}
