/*
 * Builds a shrinking body, a heart that hits it and a controller that reacts, on top of the
 * activator and activable pair. An activating heart sends its amount to the linked bodies that
 * share its identifier. The body lowers its two sizes, publishes them and then counts the hit like
 * an activator's activation. That count-up sends the signal the controller listens to while it is
 * active, and the controller compares the counts to activate its incomplete or complete state.
 */
#include "game/level_mechanics/TkBrambox.h"

#include "entity/Entity.h"
#include "entity/EntityCpntState.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
// Takes the minor version from the settings class, so the registered version and the gates in that
// class's Serialize are kept together.
template <class TSettings>
void FillBramboxSettings(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTString<qChar>(label));
    metaClass->SetVersion(1, TSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillBodySettings(qIMetaClass* meta)
{
    FillBramboxSettings<qCTkEntityCpntBramboxBodySettings>(meta, "Tiklins Activable Brambox Body");
}
void FillHeartSettings(qIMetaClass* meta)
{
    FillBramboxSettings<qCTkEntityCpntBramboxHeartSettings>(meta, "Tiklins Activator Brambox Heart");
}
void FillControllerSettings(qIMetaClass* meta)
{
    FillBramboxSettings<qCTkEntityCpntBramboxControllerSettings>(meta, "Tiklins BramboxController");
}

// Older layouts kept plain floats where pickers are now; read and dropped, written (as 0) only when
// such a layout is asked for.
bool LegacyFloats(qISerializer& s, u32 count)
{
    for (u32 i = 0; i < count; ++i)
    {
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, ""))
            return false;
    }
    return true;
}

// Reads the live value when the runtime picker is bound and the stored default otherwise, so an
// unbound size of untouched settings gives 0.1.
f32 Held(const qCEntityCpntValuePickerRt& rt, const qCEntityCpntValuePicker& picker)
{
    return rt.GetSettings() ? rt.GetValue().GetFloat() : picker.m_oDefault.GetFloat();
}
} // namespace

// The body is registered as a kind of activable, which is how an activator finds it among the
// components of a spawned entity and how the heart can tell it from other activables.
Q_META_CLASS_REGISTER(qCTkBramboxHeartData, qCNullClass, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntBramboxBodySettings, qCTkEntityCpntActivableSettings, MetaClassOption_NoCopy,
                      &FillBodySettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntBramboxHeartSettings, qCTkEntityCpntActivatorSettings, MetaClassOption_NoCopy,
                      &FillHeartSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntBramboxControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillControllerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntBramboxBody, qCTkEntityCpntActivable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntBramboxHeart, qCTkEntityCpntActivator, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntBramboxController, qIEntityCpnt, MetaClassOption_None, nullptr)

// --- Settings ---------------------------------------------------------------------------------

qCTkEntityCpntBramboxBodySettings::qCTkEntityCpntBramboxBodySettings()
    : m_oFirstSize(this, qCEntityValueUnion(0.1f), true), m_oSecondSize(this, qCEntityValueUnion(0.1f), true)
{
}

// The base part is gated by the base class's version and the tail by this class's own. At minor 0
// the tail is two floats, which must be read so that whatever follows lines up, and both pickers
// keep the values they had, 0.1 on new settings. From minor 1 on the two pickers are stored.
bool qCTkEntityCpntBramboxBodySettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntActivableSettings::Serialize(s) || !s.SerializeUInt(m_uIdentifier, ""))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (v < 1)
        return LegacyFloats(s, 2);
    return s.SerializeObject(m_oFirstSize, "") && s.SerializeObject(m_oSecondSize, "");
}

const qIMetaClass* qCTkEntityCpntBramboxBodySettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntBramboxBody::s_pMetaClass;
}

void qCTkEntityCpntBramboxBodySettings::LoadResources(qCEntitySettings* owner)
{
    qCTkEntityCpntActivableSettings::LoadResources(owner);
    m_oFirstSize.AcquireValueResources();
    m_oSecondSize.AcquireValueResources();
}

void qCTkEntityCpntBramboxBodySettings::UnloadResources()
{
    m_oFirstSize.ReleaseValueResources();
    m_oSecondSize.ReleaseValueResources();
    qCTkEntityCpntActivableSettings::UnloadResources();
}

qCTkEntityCpntBramboxHeartSettings::qCTkEntityCpntBramboxHeartSettings()
    : m_oAmount(this, qCEntityValueUnion(0.0f), true)
{
}

bool qCTkEntityCpntBramboxHeartSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntActivatorSettings::Serialize(s) || !s.SerializeUInt(m_uIdentifier, ""))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Minor 0 has a single float here. It is dropped, so new settings keep an amount of 0, and
    // hits then count without shrinking anything.
    return v < 1 ? LegacyFloats(s, 1) : s.SerializeObject(m_oAmount, "");
}

const qIMetaClass* qCTkEntityCpntBramboxHeartSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntBramboxHeart::s_pMetaClass;
}

void qCTkEntityCpntBramboxHeartSettings::LoadResources(qCEntitySettings* owner)
{
    qCTkEntityCpntActivatorSettings::LoadResources(owner);
    m_oAmount.AcquireValueResources();
}

void qCTkEntityCpntBramboxHeartSettings::UnloadResources()
{
    m_oAmount.ReleaseValueResources();
    qCTkEntityCpntActivatorSettings::UnloadResources();
}

qCTkEntityCpntBramboxControllerSettings::qCTkEntityCpntBramboxControllerSettings()
{
    // Asks for the general activable settings, so the controller can follow any activable and not
    // just a body.
    m_oBody.m_pRequiredClass = qCTkEntityCpntActivableSettings::GetStaticMetaClass();
    m_oIncompleteState.m_pRequiredClass = qCEntityCpntStateSettings::GetStaticMetaClass();
    m_oCompleteState.m_pRequiredClass = qCEntityCpntStateSettings::GetStaticMetaClass();
}

bool qCTkEntityCpntBramboxControllerSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oBody, "") &&
           s.SerializeObject(m_oIncompleteState, "") && s.SerializeObject(m_oCompleteState, "");
}

const qIMetaClass* qCTkEntityCpntBramboxControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntBramboxController::s_pMetaClass;
}

// --- Body -------------------------------------------------------------------------------------

void qCTkEntityCpntBramboxBody::ResolveLinks()
{
    qCTkEntityCpntActivable::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntBramboxBodySettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    m_oFirstSize.Bind(m_pEntity, settings->m_oFirstSize);
    m_oSecondSize.Bind(m_pEntity, settings->m_oSecondSize);
}

void qCTkEntityCpntBramboxBody::UnresolveLinks()
{
    m_oFirstSize.Unbind();
    m_oSecondSize.Unbind();
    qCTkEntityCpntActivable::UnresolveLinks();
}

void qCTkEntityCpntBramboxBody::BindPersistentData()
{
    qCTkEntityCpntActivable::BindPersistentData();
    // Zero holds only until the first activation or hit, both of which apply the kMinShrink floor.
    // Nothing is published here.
    m_fFirstShrink = m_fSecondShrink = 0.0f;
}

qCEntityValueListeners* qCTkEntityCpntBramboxBody::GetValueListeners(u32 valueId)
{
    // Handles the two sizes itself and leaves other ids, such as the activation count, to the
    // base.
    switch (valueId)
    {
    case kFirstShrinkValueId: return &m_oFirstShrinkListeners;
    case kSecondShrinkValueId: return &m_oSecondShrinkListeners;
    default: return qCTkEntityCpntActivable::GetValueListeners(valueId);
    }
}

// Called once both sizes are set, so a listener of one never meets an outdated value in the other.
void qCTkEntityCpntBramboxBody::PublishShrinks()
{
    PublishEntityValue(m_oFirstShrinkListeners, qCEntityValueUnionArg(qCEntityValueUnion(m_fFirstShrink)));
    PublishEntityValue(m_oSecondShrinkListeners, qCEntityValueUnionArg(qCEntityValueUnion(m_fSecondShrink)));
}

void qCTkEntityCpntBramboxBody::OnActivate()
{
    // Does what the base OnActivate does: hits counted while the body was inactive may already be
    // enough for the first target.
    ActivateFirstTargetWhenReached();
    const auto* settings = static_cast<const qCTkEntityCpntBramboxBodySettings*>(m_pSettings);
    if (settings)
    {
        // Each activation starts again from the full sizes, whatever earlier hits took off. The
        // floor also applies to the picker values, so a size set below kMinShrink is raised to it.
        m_fFirstShrink = std::max(Held(m_oFirstSize, settings->m_oFirstSize), kMinShrink);
        m_fSecondShrink = std::max(Held(m_oSecondSize, settings->m_oSecondSize), kMinShrink);
    }
    PublishShrinks();
}

void qCTkEntityCpntBramboxBody::Hit(const qCTkBramboxHeartData& data)
{
    m_fFirstShrink = std::max(m_fFirstShrink - data.m_fAmount, kMinShrink);
    m_fSecondShrink = std::max(m_fSecondShrink - data.m_fAmount, kMinShrink);
    PublishShrinks();
    // Comes last so that handlers of the activation signal and the targets find the new sizes. If
    // the body is inactive, the count still rises but no signal is sent.
    OnActivatorActivated();
}

// --- Heart ------------------------------------------------------------------------------------

void qCTkEntityCpntBramboxHeart::ResolveLinks()
{
    // Calls qIEntityCpnt directly because the activator has no ResolveLinks of its own; should it
    // get one, this call has to change, and the one in UnresolveLinks likewise.
    qIEntityCpnt::ResolveLinks();
    if (m_pSettings && m_pEntity)
        m_oAmount.Bind(m_pEntity, static_cast<const qCTkEntityCpntBramboxHeartSettings*>(m_pSettings)->m_oAmount);
}

void qCTkEntityCpntBramboxHeart::UnresolveLinks()
{
    m_oAmount.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

// Replaces the activator's loop instead of extending it, since a body must receive a hit and not a
// bare count.
void qCTkEntityCpntBramboxHeart::OnActivate()
{
    const auto* settings = static_cast<const qCTkEntityCpntBramboxHeartSettings*>(m_pSettings);
    for (qCTkEntityCpntActivable* activable : m_vpActivables)
    {
        if (!activable)
            continue;
        // Activables that are not bodies are counted as usual. The test also guards the downcast
        // to the body in the branch below, where a body with another identifier gets neither hit
        // nor count.
        if (!activable->GetMetaClass()->IsKindOf(qCTkEntityCpntBramboxBody::s_pMetaClass))
            activable->OnActivatorActivated();
        else if (settings && static_cast<qCTkEntityCpntBramboxBody*>(activable)->GetIdentifier() == settings->m_uIdentifier)
        {
            qCTkBramboxHeartData data;
            data.m_fAmount = Held(m_oAmount, settings->m_oAmount);
            // Hit raises the active count itself, so calling OnActivatorActivated here too would
            // count the heart twice.
            static_cast<qCTkEntityCpntBramboxBody*>(activable)->Hit(data);
        }
    }
}

// --- Controller -------------------------------------------------------------------------------

void qCTkEntityCpntBramboxController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntBramboxControllerSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    // Picked by the general activable class, in line with the class the settings ask for. An
    // unfilled state picker is allowed, as a null state is skipped later.
    m_pBody = static_cast<qCTkEntityCpntActivable*>(
        settings->m_oBody.PickOfType(m_pEntity, qCTkEntityCpntActivable::GetStaticMetaClass()));
    m_pIncompleteState = static_cast<qCEntityCpntState*>(
        settings->m_oIncompleteState.PickOfType(m_pEntity, qCEntityCpntState::GetStaticMetaClass()));
    m_pCompleteState = static_cast<qCEntityCpntState*>(
        settings->m_oCompleteState.PickOfType(m_pEntity, qCEntityCpntState::GetStaticMetaClass()));
}

void qCTkEntityCpntBramboxController::UnresolveLinks()
{
    // Must not run while the controller is still connected: OnDeactivate needs m_pBody to remove
    // itself from the body's signal.
    m_pBody = nullptr;
    m_pIncompleteState = m_pCompleteState = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntBramboxController::OnActivate()
{
    // Counts reached before this moment are not replayed; the controller reacts from the next
    // count-up on.
    if (m_pBody)
        m_pBody->GetActivatorActivatedSignal().ConnectMember<&qCTkEntityCpntBramboxController::OnBodyActivatorActivated>(this);
}

void qCTkEntityCpntBramboxController::OnDeactivate()
{
    if (m_pBody)
        m_pBody->GetActivatorActivatedSignal().RemoveMember<&qCTkEntityCpntBramboxController::OnBodyActivatorActivated>(this);
}

// With 3 required, counts 1 and 2 activate the incomplete state, and 3 or more the complete one.
// The required number is asked for afresh, so it reflects the links and the picker value at this
// moment.
void qCTkEntityCpntBramboxController::OnBodyActivatorActivated(qCTkEntityCpntActivable* activable)
{
    // The signal is sent only by an active body, but a handler that ran earlier may have
    // deactivated it since.
    if (!activable || !activable->IsActive())
        return;
    // The body has counted up; its own targets come after this.
    qIEntityCpnt* state = activable->GetActiveCount() < activable->GetRequiredNumber()
                              ? static_cast<qIEntityCpnt*>(m_pIncompleteState)
                              : static_cast<qIEntityCpnt*>(m_pCompleteState);
    // The state may be null if none was picked. The state not chosen is not deactivated here.
    if (state)
        state->Activate();
}
