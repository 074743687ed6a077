/*
 * Shows a tutorial's text in a HUD slot while its component is active, and takes it back on
 * deactivation or destruction. The settings hold the text and the slot; the component reads them
 * when asked, but remembers which HUD and slot it used so that removal reaches the same place. For
 * slot 1, binding the persistent data fetches a record from the scene by the hash of the
 * tutorial's key, and deactivating marks that record as seen. Both steps then publish the seen
 * value to the listeners.
 */
#include "game/screens/TkTutorialController.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "game/core/TkGameScene.h"
#include "game/menus/TkMenuSupport.h"
#include "game/player/TkPlayerValues.h"
#include "game_objects/GameObject.h"
#include "kernel/hashing/HashId.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

namespace
{
void FillTutorialSettings(qIMetaClass* meta)
{
    auto* m = static_cast<qCMetaClass*>(meta);
    m->SetLabel("Tutorial Controller"_qs);
    m->SetVersion(qCTkEntityCpntTutorialControllerSettings::kVersionMajor,
                  qCTkEntityCpntTutorialControllerSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntTutorialControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillTutorialSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntTutorialController, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCTkEntityCpntTutorialControllerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !m_lsTutorialText.Serialize(s))
        return false;
    // Written in the meta class's layout (older ones for seeds and tests), read in the stored one.
    const u32 minor = s.IsSaving() ? GetMetaClass()->GetVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    // A 1.0 stream ends after the text, so on reading the slot keeps the value it had, 0 in a
    // fresh object.
    if (minor < 1)
        return true;
    // A slot past the HUD's two is kept as stored: the HUD shows nothing for it.
    return s.SerializeUInt(m_uTutorialSlot, nullptr);
}

const qIMetaClass* qCTkEntityCpntTutorialControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntTutorialController::s_pMetaClass;
}

void qCTkEntityCpntTutorialControllerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_lsTutorialText.AcquireResource();
}

void qCTkEntityCpntTutorialControllerSettings::UnloadResources()
{
    m_lsTutorialText.ReleaseResource();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------- component

qCTkGameScene* qCTkEntityCpntTutorialController::Scene() const
{
    // Null without an entity and also when its scene is of another type, so callers test the
    // result.
    return m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
}

u32 qCTkEntityCpntTutorialController::GetSlot() const
{
    const auto* settings = static_cast<const qCTkEntityCpntTutorialControllerSettings*>(m_pSettings);
    return settings ? settings->m_uTutorialSlot : 0;
}

qCTString<> qCTkEntityCpntTutorialController::GetTutorialText() const
{
    const auto* settings = static_cast<const qCTkEntityCpntTutorialControllerSettings*>(m_pSettings);
    if (!settings)
        return qCTString<>();
    return ShownSentenceText(settings->m_lsTutorialText);
}

qCTString<> qCTkEntityCpntTutorialController::GetTutorialKey() const
{
    const auto* settings = static_cast<const qCTkEntityCpntTutorialControllerSettings*>(m_pSettings);
    qCTString<> key;
    // Without an owner or game object the label is left out, but the separator still follows. A
    // label "Door", name "Hint" and description "Open" give Door\Hint\Open; without the name it is
    // Door\Open. The seen record is found by this text's hash, so a change of format loses the
    // match with existing records.
    if (const qCEntitySettings* owner = settings ? settings->GetOwner() : nullptr)
        if (const qCGameObject* go = owner->GetOwnerGo())
            go->GetClassLabel(key);
    key.AppendChar('\\');
    if (settings && !settings->GetName().GetNameString().IsEmpty())
    {
        key.Append(settings->GetName().GetNameString());
        key.AppendChar('\\');
    }
    if (settings && !settings->m_sDescription.IsEmpty())
        key.Append(settings->m_sDescription);
    return key;
}

bool qCTkEntityCpntTutorialController::IsSeen() const
{
    return m_pSeenRecord && m_pSeenRecord->m_bSeen && GetSlot() == 1;
}

void qCTkEntityCpntTutorialController::PublishSeen()
{
    TkPublish(m_oSeenListeners, TkBoolValue(IsSeen()));
}

void qCTkEntityCpntTutorialController::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Other slots get no record, yet still publish, and their listeners receive false.
    if (GetSlot() == 1)
        if (qCTkGameScene* scene = Scene())
        {
            const qCTString<> key = GetTutorialKey();
            m_pSeenRecord = scene->FindOrAddTutorialRecord(MakeHashId(qCTStringRef<qChar>(key), 0), key);
        }
    PublishSeen();
}

void qCTkEntityCpntTutorialController::UnbindPersistentData()
{
    qIEntityCpnt::UnbindPersistentData();
    // The record came from the scene and stays there; only the pointer is dropped, and nothing is
    // published.
    m_pSeenRecord = nullptr;
}

qCTkEntityCpntTutorialController::~qCTkEntityCpntTutorialController()
{
    // The HUD must not keep a controller that is gone.
    if (m_pHud)
        m_pHud->RemoveTutorial(m_uHudSlot, this);
}

void qCTkEntityCpntTutorialController::OnActivate()
{
    m_bActive = true;
    if (qCTkGameScene* scene = Scene(); scene && scene->GetHud().IsUiLoaded() && !m_pHud)
    {
        m_pHud = &scene->GetHud();
        // Kept because removal must name the slot used here, whatever the settings say by then.
        m_uHudSlot = GetSlot();
        m_pHud->AddTutorial(m_uHudSlot, this);
    }
}

void qCTkEntityCpntTutorialController::OnDeactivate()
{
    m_bActive = false;
    // Taken back from the HUD that has it, its screen loaded or not.
    if (m_pHud)
        m_pHud->RemoveTutorial(m_uHudSlot, this);
    // Cleared so that the destructor does not remove the tutorial again and the next activation
    // can add it.
    m_pHud = nullptr;
    // Marked at the end of the showing, so a first showing still reads as unseen, and before
    // publishing, so the listeners get the new value.
    if (m_pSeenRecord && GetSlot() == 1)
        m_pSeenRecord->m_bSeen = true;
    PublishSeen();
}

qCEntityValueListeners* qCTkEntityCpntTutorialController::GetValueListeners(u32 valueId)
{
    return valueId == kSeenValueId ? &m_oSeenListeners : qIEntityCpnt::GetValueListeners(valueId);
}
