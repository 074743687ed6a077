/*
 * Lets an item be picked up at once or after flying to the player, and keeps its collected flag in
 * step with the scene's collectible record. OnInteract starts the pickup, PreUpdate moves an
 * attracted item, and Collect finishes both ways by handing the item to the record. The flag is
 * refreshed from the record when persistent data is bound, when the id changes, when the record
 * notifies its listeners and just before giving. Its value goes out through the collected
 * listeners, and the optional on-collected component is activated when the item is found to be
 * taken.
 */
#include "game/progression/TkCollectible.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkEnums.h"
#include "game/player/TkPlayerValues.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillCollectibleSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Collectible"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntCollectibleSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntCollectibleSettings, qCTkEntityCpntInteractibleSettings, MetaClassOption_NoCopy,
                      &FillCollectibleSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCollectible, qCTkEntityCpntInteractible, MetaClassOption_None, nullptr)

qCTkEntityCpntCollectibleSettings::qCTkEntityCpntCollectibleSettings()
    : m_oAmountValue(this, TkIntValue(1), true), m_oMagnetSpeedValue(this, TkFloatValue(10.0f), true),
      m_oMagnetValue(this, TkBoolValue(true), true), m_oIdValue(this, TkIntValue(-1), true)
{
    // Without stored values the item counts for 1, flies to the player at speed 10 and has the id
    // -1.
    m_oOnCollectedCpnt.m_pOwner = this;
}

bool qCTkEntityCpntCollectibleSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntInteractibleSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *qCTkEntityCpntCollectibleSettings::s_pMetaClass);
    // Each guard names the version that added the field, and fields missing from older data keep
    // their present values. Data of version 2 holds the amount, type, magnet speed and magnet
    // switch; its on-collected picker, id and chapter are not read.
    return s.SerializeObject(m_oAmountValue, "") && s.SerializeInt(m_eCollectibleType, "") &&
           (v < 1 || s.SerializeObject(m_oMagnetSpeedValue, "")) && (v < 2 || s.SerializeObject(m_oMagnetValue, "")) &&
           (v < 3 || s.SerializeObject(m_oOnCollectedCpnt, "")) &&
           (v < 4 || (s.SerializeObject(m_oIdValue, "") &&
                      SerializeTkEnum<qSTkChapters>(s, m_eChapter, "qCTkEntityCpntCollectibleSettings", "m_eChapter")));
}

const qIMetaClass* qCTkEntityCpntCollectibleSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCollectible::s_pMetaClass;
}

void qCTkEntityCpntCollectibleSettings::LoadResources(qCEntitySettings* owner)
{
    qCTkEntityCpntInteractibleSettings::LoadResources(owner);
    for (qCEntityCpntValuePicker* picker : {&m_oAmountValue, &m_oMagnetSpeedValue, &m_oMagnetValue, &m_oIdValue})
        picker->AcquireValueResources();
}

void qCTkEntityCpntCollectibleSettings::UnloadResources()
{
    for (qCEntityCpntValuePicker* picker : {&m_oAmountValue, &m_oMagnetSpeedValue, &m_oMagnetValue, &m_oIdValue})
        picker->ReleaseValueResources();
    qCTkEntityCpntInteractibleSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntCollectible::qCTkEntityCpntCollectible(const qCTkEntityCpntCollectible& other)
    : qCTkEntityCpntInteractible(other)
{
    // A copy is bound to nothing: it links and listens once initialised itself.
}

qCTkEntityCpntCollectible::~qCTkEntityCpntCollectible()
{
    // Needed when the object goes without Uninit, or the record would call a dead component.
    // Uninit clears the pointer, so the listener is not removed twice.
    if (m_pCollectibles)
        m_pCollectibles->GetListeners().RemoveMember<&qCTkEntityCpntCollectible::RefreshCollected>(this);
}

void qCTkEntityCpntCollectible::Init(qCEntity* entity)
{
    qCTkEntityCpntInteractible::Init(entity);
    // In a scene without this context the pointer stays null: the item then counts as not
    // collected, and Collect runs the base interaction but gives nothing.
    m_pCollectibles =
        m_pEntity ? FindSceneContextOfSameType<qCTkCollectibleSceneContext>(m_pEntity->GetScene()) : nullptr;
    if (m_pCollectibles)
        m_pCollectibles->GetListeners().ConnectMember<&qCTkEntityCpntCollectible::RefreshCollected>(this);
}

void qCTkEntityCpntCollectible::Uninit()
{
    if (m_pCollectibles)
        m_pCollectibles->GetListeners().RemoveMember<&qCTkEntityCpntCollectible::RefreshCollected>(this);
    m_pCollectibles = nullptr;
    qCTkEntityCpntInteractible::Uninit();
}

void qCTkEntityCpntCollectible::ResolveLinks()
{
    qCTkEntityCpntInteractible::ResolveLinks();
    const qCTkEntityCpntCollectibleSettings* settings = GetCollectibleSettings();
    if (!settings || !m_pEntity)
        return;
    m_oAmount.Bind(m_pEntity, settings->m_oAmountValue);
    m_oMagnetSpeed.Bind(m_pEntity, settings->m_oMagnetSpeedValue);
    m_oMagnet.Bind(m_pEntity, settings->m_oMagnetValue);
    m_oId.Bind(m_pEntity, settings->m_oIdValue);
    // An id can change while the item is live, and the flag belongs to the id, so the change must
    // trigger a new look at the record.
    m_oId.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCTkEntityCpntCollectible::OnIdChanged>(this));
    m_pOnCollected = settings->m_oOnCollectedCpnt.Pick(m_pEntity);
}

void qCTkEntityCpntCollectible::UnresolveLinks()
{
    // The callback goes first, so nothing done while unbinding can reach OnIdChanged.
    m_oId.SetChangeCallback({});
    for (qCEntityCpntValuePickerRt* picker : {&m_oAmount, &m_oMagnetSpeed, &m_oMagnet, &m_oId})
        picker->Unbind();
    m_pOnCollected = nullptr;
    qCTkEntityCpntInteractible::UnresolveLinks();
}

bool qCTkEntityCpntCollectible::AskCollected() const
{
    return m_pCollectibles && m_pCollectibles->IsCollected(*this);
}

void qCTkEntityCpntCollectible::PublishCollected()
{
    TkPublish(m_vCollectedListeners, TkBoolValue(m_bCollected));
}

void qCTkEntityCpntCollectible::LogAlreadyCollected() const
{
    qLogInfo("Collectibles: already collected: %s %d", qCTkCollectibleSceneContext::GetTypeName(GetCollectibleType()),
             GetId());
}

void qCTkEntityCpntCollectible::BindPersistentData()
{
    qCTkEntityCpntInteractible::BindPersistentData();
    // Only the flag is settled here; for an item already taken, the on-collected component waits
    // for OnActivate.
    m_bCollected = AskCollected();
    PublishCollected();
    m_pInteractor = nullptr;
    if (m_bCollected)
        LogAlreadyCollected();
}

void qCTkEntityCpntCollectible::UnbindPersistentData()
{
    qCTkEntityCpntInteractible::UnbindPersistentData();
}

void qCTkEntityCpntCollectible::OnIdChanged(const qCEntityValueUnion&)
{
    // Another id is another item: its own record decides, without the on-collected component.
    m_bCollected = AskCollected();
    PublishCollected();
}

qCEntityValueListeners* qCTkEntityCpntCollectible::GetValueListeners(u32 valueId)
{
    if (valueId == kCollectedValueId)
        return &m_vCollectedListeners;
    if (valueId == kActiveValueId || valueId == kInactiveValueId)
        return qCTkEntityCpntInteractible::GetValueListeners(valueId);
    // Other ids get null and are not passed on to the base class.
    return nullptr;
}

void qCTkEntityCpntCollectible::OnActivate()
{
    qCTkEntityCpntInteractible::OnActivate();
    // Handles an item that was known as taken before it became active, since RefreshCollected
    // ignores inactive items.
    if (m_bCollected && m_pOnCollected)
        m_pOnCollected->Activate();
}

// m_bAttracted is true exactly while the pre-update is registered, so the early return keeps each
// registration matched by one removal, whether Collect or OnDeactivate comes first.
void qCTkEntityCpntCollectible::StopAttraction()
{
    if (!m_bAttracted)
        return;
    m_bAttracted = false;
    UnregisterPreUpdate(kPreUpdatePriority);
}

void qCTkEntityCpntCollectible::OnDeactivate()
{
    qCTkEntityCpntInteractible::OnDeactivate();
    StopAttraction();
}

// The base interaction is put off until Collect, so with the magnet on it runs when the item
// arrives, not at first touch. A second interaction during the flight returns false and does not
// replace the interactor being followed.
bool qCTkEntityCpntCollectible::OnInteract(qITkInteractor& interactor)
{
    if (!m_oMagnet.GetValue().GetBool())
    {
        m_pInteractor = &interactor;
        Collect();
        return true;
    }
    if (m_bAttracted)
        return false;
    m_pInteractor = &interactor;
    m_bAttracted = true;
    RegisterPreUpdate(kPreUpdatePriority);
    return true;
}

void qCTkEntityCpntCollectible::Collect()
{
    // The flight ends before anything else, so no further pre-update can collect the item again.
    StopAttraction();
    if (m_pInteractor)
        qCTkEntityCpntInteractible::OnInteract(*m_pInteractor);
    // A unique item is given once, whatever the order of its pickup and the record's return.
    if (!m_bCollected && AskCollected())
    {
        m_bCollected = true;
        PublishCollected();
        LogAlreadyCollected();
        if (m_pOnCollected)
            m_pOnCollected->Activate();
    }
    // An item already taken still ran the base interaction above, but is not given a second time.
    if (m_bCollected || !m_pCollectibles)
        return;
    // If the record calls its listeners inside OnCollect, RefreshCollected runs within this call.
    // The flag tells it that the item is being given right now, so it does not log it as already
    // collected. Collect leaves m_bCollected alone for a fresh item; RefreshCollected sets it once
    // the record confirms.
    m_bGiving = true;
    m_pCollectibles->OnCollect(*this);
    m_bGiving = false;
}

void qCTkEntityCpntCollectible::RefreshCollected()
{
    // Once the flag is set, later notices are ignored, so the on-collected component is not
    // activated again for each change in the record.
    if (!IsActive() || m_bCollected)
        return;
    m_bCollected = AskCollected();
    PublishCollected();
    if (!m_bCollected)
        return;
    if (!m_bGiving)
        LogAlreadyCollected();
    if (m_pOnCollected)
        m_pOnCollected->Activate();
}

void qCTkEntityCpntCollectible::PreUpdate(const qSTime& time)
{
    if (!m_bAttracted || !m_pEntity || !m_pInteractor)
        return;
    // The target is read anew each frame, so the item follows a moving player.
    const qCVec3 target = m_pInteractor->GetInteractionPosition();
    const f32 step = m_oMagnetSpeed.GetFloat() * time.m_fElapsed;
    const qCVec3 position = m_pEntity->GetPosition();
    const qCVec3 offset(target.m_fX - position.m_fX, target.m_fY - position.m_fY, target.m_fZ - position.m_fZ);
    const f32 lengthSq = offset.m_fX * offset.m_fX + offset.m_fY * offset.m_fY + offset.m_fZ * offset.m_fZ;
    // Comparing squares spares the root when the item arrives. At speed 10 and 0.02 s the step is
    // 0.2, squared 0.04: at 0.15 away (0.0225) the item is collected, at 0.5 away (0.25) it flies
    // on.
    if (step * step > lengthSq)
    {
        Collect();
        return;
    }
    // Standing still on the player (no speed this frame): no direction to scale.
    if (lengthSq == 0.0f)
        return;
    // Shortens the offset to the length of one step: a step of 0.2 over a distance of 0.5 gives
    // 0.4, so the item covers two fifths of the way.
    const f32 scale = step / std::sqrt(lengthSq);
    const qCVec3 move(offset.m_fX * scale, offset.m_fY * scale, offset.m_fZ * scale);
    // With a speed or frame time of zero the item has not moved, and the position is not set
    // again.
    if (move.m_fX == 0.0f && move.m_fY == 0.0f && move.m_fZ == 0.0f)
        return;
    m_pEntity->SetPosition(qCVec3(position.m_fX + move.m_fX, position.m_fY + move.m_fY, position.m_fZ + move.m_fZ),
                           "collectible magnet");
}

i32 qCTkEntityCpntCollectible::GetCollectibleType() const
{
    const qCTkEntityCpntCollectibleSettings* settings = GetCollectibleSettings();
    // Without settings the type is -1, while GetChapter falls back to 0.
    return settings ? settings->m_eCollectibleType : -1;
}

u32 qCTkEntityCpntCollectible::GetChapter() const
{
    const qCTkEntityCpntCollectibleSettings* settings = GetCollectibleSettings();
    return settings ? settings->m_eChapter : 0;
}
