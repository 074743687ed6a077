/*
 * Fires a signal of game calls whenever the component is activated. The signal lives in the
 * settings, not in the component, so components that use the same settings fire the same signal.
 * Loading the resources starts it with the scene of the holding game object, and unloading stops
 * it. Reading also accepts the older layout, whose second signal is held aside until the next load
 * or destruction.
 */
#include "entity/EntityCpntGameCall.h"

#include "entity/EntityCategories.h"
#include "entity/EntitySettings.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillGameCallSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Game Call"_qs);
    metaClass->SetVersion(qCEntityCpntGameCallSettings::kVersionMajor, qCEntityCpntGameCallSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryScripting());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntGameCallSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillGameCallSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGameCall, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntGameCallSettings::qCEntityCpntGameCallSettings() : m_oSignal(this)
{
    // A virtual call in a constructor resolves to this class's own override, so the flag starts as
    // true.
    m_bAutoDeactivate = GetDefaultAutoDeactivate();
}

bool qCEntityCpntGameCallSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Only a real read of minor 0 takes the old path; saving writes just the base part and one
    // signal.
    const bool legacy = !s.IsSaving() && !s.IsReleasing() && s.GetClassVersion(kTypeId).m_uMinor == 0;
    if (legacy)
    {
        // The picker precedes the signal in the old layout, so it has to be consumed first.
        qCEntityCpntPicker dropped;
        if (!s.SerializeObject(dropped, ""))
            return false;
    }
    if (!SerializeGameCallSignal(s, m_oSignal))
        return false;
    if (legacy)
    {
        // Read with its calls attached and never started. The loader still lists those calls for
        // its post-load pass: they are deleted once loading is over, not here.
        DropLegacySignal();
        // The member takes the signal before it is read, so after a failed read the destructor
        // still frees it.
        m_pLegacySignal = new qCGameCallSignal(this);
        if (!SerializeGameCallSignal(s, *m_pLegacySignal))
            return false;
    }
    return true;
}

void qCEntityCpntGameCallSettings::DropLegacySignal()
{
    delete m_pLegacySignal;
    m_pLegacySignal = nullptr;
}

const qIMetaClass* qCEntityCpntGameCallSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGameCall::s_pMetaClass;
}

qCEntityCpntGameCallSettings::~qCEntityCpntGameCallSettings()
{
    DropLegacySignal();
}

void qCEntityCpntGameCallSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // From here on the old signal's calls are no longer needed. Repeated loads are harmless, as
    // the pointer is null after the first drop.
    DropLegacySignal();
    const qCGameObject* holder = GetHolderGo();
    // Without a holder the signal is still started, with a null scene.
    m_oSignal.Start(holder ? holder->GetScene() : nullptr);
}

void qCEntityCpntGameCallSettings::PostLoadResources()
{
    m_oSignal.PostLoadResources();
}

void qCEntityCpntGameCallSettings::UnloadResources()
{
    // The signal is stopped before the base part unloads, the reverse of the order in
    // LoadResources.
    m_oSignal.Stop();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntGameCallSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    m_oSignal.Check(pass, report, GetHolderGo());
}

void qCEntityCpntGameCall::OnActivate()
{
    // Without settings there is no signal and the activation does nothing; a null holder is passed
    // on as it is.
    auto* settings = static_cast<qCEntityCpntGameCallSettings*>(m_pSettings);
    if (!settings)
        return;
    qCGameObject* holder = settings->GetHolderGo();
    settings->m_oSignal.Fire(qSGameCallArgs(holder));
}
