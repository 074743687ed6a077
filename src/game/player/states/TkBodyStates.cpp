/*
 * Implements the slide, hurt and death states together with the settings objects that configure
 * them. ResolveLinks finds the components a state depends on, CanEnter combines the base condition
 * with the state's own trigger, and UpdateState returns 0 to go on or 1 to end. The slide polls a
 * controller flag, while the hurt state is driven by a hit delegate that records a request for
 * CanEnter to read later. That delegate holds a raw pointer to the state, so each path that drops
 * the link or destroys the state has to leave the listener list first. The death state acts on
 * entry and exit, through the vacuum, the world state context and the scene.
 */
#include "game/player/states/TkBodyStates.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "game/combat/TkHittables.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkVacuum.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
// The major version is fixed at 1 here, matching kVersionMajor in the three settings classes; a
// class that raises its major needs this changed too.
void FillStateSettings(qIMetaClass* meta, const char* label, u16 minor)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(1, minor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

void FillSlideSettings(qIMetaClass* meta)
{
    FillStateSettings(meta, "Tiklins Enhanced State - Slide", qCTkEntityCpntEnhancedStateSlideSettings::kVersionMinor);
}

void FillHurtSettings(qIMetaClass* meta)
{
    FillStateSettings(meta, "Tiklins Enhanced State - Hurt", qCTkEntityCpntEnhancedStateHurtSettings::kVersionMinor);
}

void FillDeathSettings(qIMetaClass* meta)
{
    FillStateSettings(meta, "Tiklins Enhanced State - Death", qCTkEntityCpntEnhancedStateDeathSettings::kVersionMinor);
}

// The static_cast relies on the class handed to PickOfType, so the two must name the same type.
qCTkEntityCpntBaseHittable* PickHittable(const qCEntity* entity, const qCEntityCpntPicker& picker)
{
    return static_cast<qCTkEntityCpntBaseHittable*>(picker.PickOfType(entity, qCTkEntityCpntBaseHittable::s_pMetaClass));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateSlideSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillSlideSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateSlide, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateHurtSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillHurtSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateHurt, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateDeathSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillDeathSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateDeath, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------

bool qCTkEntityCpntEnhancedStateSlideSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Scratch targets: old fields are read into these and dropped, which moves the stream on to
    // whatever follows this object.
    qCEntityCpntPicker picker;
    f32 f = 0.0f;
    u32 u = 0;
    const auto floats = [&](u32 count) {
        for (u32 i = 0; i < count; ++i)
            if (!s.SerializeFloat(f, ""))
                return false;
        return true;
    };
    const bool old = v <= 5;
    // The reads must keep the stored order, and the first failure stops the chain. Version 2 skips
    // a picker and 2 + 6 floats; version 3 a picker and 2 + 1 floats; versions 4 and 5 a picker, 3
    // floats, two integers and 3 more floats; version 6 reads nothing here.
    return (!old || (s.SerializeObject(picker, "") && floats(2))) && (v > 2 || floats(6)) &&
           (v < 3 || !old || floats(1)) &&
           ((v != 4 && v != 5) || (s.SerializeUInt(u, "") && s.SerializeUInt(u, "") && floats(3)));
}

bool qCTkEntityCpntEnhancedStateSlideSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    const qCTStringRef<qChar> name("qCTkEntityCpntEnhancedStateSlideSettings");
    // Both the stored and the expected name must match before the type id is replaced; other
    // records go to the base class.
    if (qCTStringRef<qChar>(record.m_sFileName) == name && qCTStringRef<qChar>(record.m_sExpectedName) == name)
    {
        record.m_uFileId = kTypeId;
        return true;
    }
    return qCEntityCpntEnhancedStateSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCTkEntityCpntEnhancedStateSlideSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateSlide::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateSlide::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    // Without an entity the controller stays null, which CanEnter treats as not sliding and
    // UpdateState as finished.
    m_pController = m_pEntity ? static_cast<qCTkEntityCpntCharacterController*>(
                                    m_pEntity->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass))
                              : nullptr;
}

void qCTkEntityCpntEnhancedStateSlide::UnresolveLinks()
{
    m_pController = nullptr;
    qCEntityCpntEnhancedState::UnresolveLinks();
}

bool qCTkEntityCpntEnhancedStateSlide::CanEnter() const
{
    return qCEntityCpntEnhancedState::CanEnter() && m_pController && m_pController->m_bSliding;
}

i32 qCTkEntityCpntEnhancedStateSlide::UpdateState(const qSTime&)
{
    return m_pController && m_pController->m_bSliding ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntEnhancedStateHurtSettings::qCTkEntityCpntEnhancedStateHurtSettings()
{
    // The picker is restricted to the settings class, whereas PickHittable names the component
    // class at run time.
    m_oHittablePicker.m_pRequiredClass = qCTkEntityCpntBaseHittableSettings::s_pMetaClass;
}

bool qCTkEntityCpntEnhancedStateHurtSettings::Serialize(qISerializer& s)
{
    return qCEntityCpntEnhancedStateSettings::Serialize(s) && s.SerializeObject(m_oHittablePicker, "") &&
           s.SerializeFloat(m_fHurtTime, "");
}

const qIMetaClass* qCTkEntityCpntEnhancedStateHurtSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateHurt::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateHurtSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    m_oHittablePicker.m_pOwner = this;
}

qCTkEntityCpntEnhancedStateHurt::~qCTkEntityCpntEnhancedStateHurt()
{
    Unlisten();
}

void qCTkEntityCpntEnhancedStateHurt::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateHurtSettings* settings = GetHurtSettings();
    m_pHittable = settings && m_pEntity ? PickHittable(m_pEntity, settings->m_oHittablePicker) : nullptr;
}

void qCTkEntityCpntEnhancedStateHurt::UnresolveLinks()
{
    // Leaves the delegate list while the links are still in place; the base class drops its own
    // links last.
    Unlisten();
    m_pHittable = nullptr;
    qCEntityCpntEnhancedState::UnresolveLinks();
}

void qCTkEntityCpntEnhancedStateHurt::BindPersistentData()
{
    qCEntityCpntEnhancedState::BindPersistentData();
    // Needs ResolveLinks to have run, since that sets m_pHittable. The m_pListened test keeps a
    // second bind from connecting OnHit twice.
    if (m_pHittable && !m_pListened)
    {
        m_pHittable->m_oPostHitDelegates.ConnectMember<&qCTkEntityCpntEnhancedStateHurt::OnHit>(this);
        m_pListened = m_pHittable;
    }
    // A request left from before the bind must not start the state, so the flags and the timer
    // begin afresh.
    m_bRequested = m_bDamagingHit = false;
    m_fTimeLeft = 0.0f;
}

void qCTkEntityCpntEnhancedStateHurt::UnbindPersistentData()
{
    Unlisten();
    qCEntityCpntEnhancedState::UnbindPersistentData();
}

void qCTkEntityCpntEnhancedStateHurt::Unlisten()
{
    // Removes the handler from the hittable it was connected to, not from m_pHittable, which a new
    // ResolveLinks may have changed. Clearing the pointer makes repeated calls harmless, as when
    // unbind, unresolve and the destructor follow one another.
    if (m_pListened)
        m_pListened->m_oPostHitDelegates.RemoveMember<&qCTkEntityCpntEnhancedStateHurt::OnHit>(this);
    m_pListened = nullptr;
}

void qCTkEntityCpntEnhancedStateHurt::OnHit(const qSEntityHitEvent& event)
{
    // A hit without feedback cannot be told from a lethal one, so both are ignored.
    if (!event.m_pFeedback || event.m_pFeedback->m_bTargetDead)
        return;
    m_bRequested = true;
    // The flag is only ever raised here: a hit of 5 followed by one of 0 before the state starts
    // still counts as damaging.
    if (event.m_pDamage && event.m_pDamage->m_fAmount > 0.0f)
        m_bDamagingHit = true;
}

bool qCTkEntityCpntEnhancedStateHurt::CanEnter() const
{
    return qCEntityCpntEnhancedState::CanEnter() && m_bRequested;
}

void qCTkEntityCpntEnhancedStateHurt::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    // The time is set once on entry, so hits taken while the state runs do not lengthen it.
    m_fTimeLeft = GetHurtSettings() ? GetHurtSettings()->m_fHurtTime : 1.0f;
    // Consumes the request but leaves m_bDamagingHit set, because it must stay readable while the
    // state runs.
    m_bRequested = false;
}

i32 qCTkEntityCpntEnhancedStateHurt::UpdateState(const qSTime& time)
{
    // With a hurt time of 1.0 and frames of 0.25 the fourth update reaches 0 and ends the state; a
    // time of 0 ends it on the first update.
    m_fTimeLeft -= time.m_fElapsed;
    return m_fTimeLeft <= 0.0f ? 1 : 0;
}

void qCTkEntityCpntEnhancedStateHurt::OnDeactivate()
{
    // Also drops a request raised by a hit during the state, so that hit does not start a second
    // run after this one.
    m_bRequested = m_bDamagingHit = false;
    qCEntityCpntEnhancedState::OnDeactivate();
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntEnhancedStateDeathSettings::qCTkEntityCpntEnhancedStateDeathSettings()
{
    m_oHittablePicker.m_pRequiredClass = qCTkEntityCpntBaseHittableSettings::s_pMetaClass;
}

bool qCTkEntityCpntEnhancedStateDeathSettings::Serialize(qISerializer& s)
{
    return qCEntityCpntEnhancedStateSettings::Serialize(s) && s.SerializeObject(m_oHittablePicker, "");
}

const qIMetaClass* qCTkEntityCpntEnhancedStateDeathSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateDeath::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateDeathSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    m_oHittablePicker.m_pOwner = this;
}

void qCTkEntityCpntEnhancedStateDeath::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntEnhancedStateDeathSettings*>(m_pSettings);
    m_pHittable = settings && m_pEntity ? PickHittable(m_pEntity, settings->m_oHittablePicker) : nullptr;
}

void qCTkEntityCpntEnhancedStateDeath::UnresolveLinks()
{
    m_pHittable = nullptr;
    qCEntityCpntEnhancedState::UnresolveLinks();
}

void qCTkEntityCpntEnhancedStateDeath::SetPlayerDead(bool dead)
{
    if (!m_pEntity)
        return;
    // A scene without this context leaves the flag untouched, and the rest of the death sequence
    // still runs.
    if (auto* world = FindSceneContextOfSameType<qCTkWorldStateSceneContext>(m_pEntity->GetScene()))
        world->SetPlayerDead(dead);
}

void qCTkEntityCpntEnhancedStateDeath::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    if (!m_pEntity)
        return;
    // The vacuum is optional: an entity without one goes straight on to the flag and the
    // countdown.
    if (auto* vacuum = static_cast<qCTkEntityCpntVacuum*>(m_pEntity->FindCpnt(qCTkEntityCpntVacuum::s_pMetaClass)))
        vacuum->ReleaseAll();
    SetPlayerDead(true);
    // The countdown exists only on qCTkGameScene, so the cast is checked and another kind of scene
    // starts none.
    if (auto* scene = dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()))
        scene->StartDeathTimer();
}

i32 qCTkEntityCpntEnhancedStateDeath::UpdateState(const qSTime&)
{
    return 0;
}

void qCTkEntityCpntEnhancedStateDeath::OnDeactivate()
{
    // Clears the flag before the base class deactivates, the reverse of the order in OnActivate.
    SetPlayerDead(false);
    qCEntityCpntEnhancedState::OnDeactivate();
}
