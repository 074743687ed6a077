/*
 * Maps the press and release edges of one key action to activation requests on three picked
 * components. OnActivate loads the key into the action and registers for the pre-update, PreUpdate
 * turns edges into requests, and OnDeactivate undoes both and lets go of the held and toggled
 * components. The settings read older stored layouts by their minor version.
 */
#include "entity/gameplay/KeyController.h"
#include "entity/gameplay/StoredLayout.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
void FillKeyControllerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Key Controller"_qs);
    metaClass->SetVersion(qCEntityCpntKeyControllerSettings::kVersionMajor,
                          qCEntityCpntKeyControllerSettings::kVersionMinor);
}

// A null component is skipped, so callers can pass a link that was not resolved without testing
// it.
void Request(qIEntityCpnt* cpnt, bool active)
{
    if (!cpnt)
        return;
    if (active)
        cpnt->Activate();
    else
        cpnt->Deactivate();
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntKeyControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillKeyControllerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntKeyController, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntKeyControllerSettings::Serialize(qISerializer& s)
{
    // The reading is split off so that a failure at any field ends in one report here, and only
    // when loading.
    const bool ok = SerializeFields(s);
    if (!ok && !s.IsSaving())
        qLogError("Key Controller '%s': its stored settings could not be read", m_oName.GetNameString().CStr());
    return ok;
}

bool qCEntityCpntKeyControllerSettings::SerializeFields(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Each later minor appends one picker. A minor 0 layout ends after the held picker, minor 1
    // adds the toggled one and minor 2 the pressed one.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeUInt(m_eKey, "") || !s.SerializeObject(m_oHeldCpntPicker, ""))
        return false;
    if (minor >= 1 && !s.SerializeObject(m_oToggledCpntPicker, ""))
        return false;
    // Older layouts succeed here without reading, and the pressed picker keeps its present value.
    return minor < 2 || s.SerializeObject(m_oPressedCpntPicker, "");
}

const qIMetaClass* qCEntityCpntKeyControllerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntKeyController::s_pMetaClass;
}

void qCEntityCpntKeyController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntKeyControllerSettings* settings = GetKeySettings();
    if (!settings || !m_pEntity)
        return;
    m_pHeldCpnt = settings->m_oHeldCpntPicker.Pick(m_pEntity);
    m_pToggledCpnt = settings->m_oToggledCpntPicker.Pick(m_pEntity);
    m_pPressedCpnt = settings->m_oPressedCpntPicker.Pick(m_pEntity);
}

void qCEntityCpntKeyController::UnresolveLinks()
{
    m_pHeldCpnt = m_pToggledCpnt = m_pPressedCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntKeyController::OnActivate()
{
    const qCEntityCpntKeyControllerSettings* settings = GetKeySettings();
    const u32 key = settings ? settings->m_eKey : qCEntityCpntKeyControllerSettings::kDefaultKey;
    // The key in the first slot (a modifier key with its own modifier bit), the other two empty.
    // The action outlives a change of key: the three key-modifier bits of every slot are cleared
    // first, so a former modifier key leaves no bit behind.
    for (u32 slot = 0; slot < 3; ++slot)
        m_oKeyAction.SetKey(slot, 0, u8(m_oKeyAction.GetKey(slot).m_uModifiers & ~0x7u));
    // Has to follow the loop, which strips the old bits: a slot holding modifiers 0x0A is left
    // with 0x08 before the new key goes in.
    m_oKeyAction.SetKeys(key, 0, 0, false);
    m_oKeyAction.Activate();
    // Each activation starts untoggled, so the first press asks the toggled component to activate.
    m_bToggled = false;
    if (!IsPhaseRegistered(EntityPhase_PreUpdate))
        RegisterPreUpdate(kPreUpdatePriority);
}

void qCEntityCpntKeyController::PreUpdate(const qSTime&)
{
    if (!m_oKeyAction.IsRegistered())
        return;
    // The action reports edges only while it is free (not blocked, consumed or outside the
    // enabled input groups).
    if (m_oKeyAction.IsJustStroke())
    {
        Request(m_pHeldCpnt, true);
        Request(m_pPressedCpnt, true);
        // The flag counts presses and does not look at the component. The first press requests
        // activation and the second deactivation, even if something else has stopped the component
        // in between.
        m_bToggled = !m_bToggled;
        Request(m_pToggledCpnt, m_bToggled);
    }
    // Not an else: if both edges are reported in one update, the held component is activated and
    // then deactivated.
    if (m_oKeyAction.IsJustReleased())
        Request(m_pHeldCpnt, false);
}

void qCEntityCpntKeyController::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_PreUpdate))
        UnregisterPreUpdate(kPreUpdatePriority);
    m_oKeyAction.Unregister();
    // After unregistering, PreUpdate can no longer see the release, so the held component is let
    // go here. The pressed component is left alone, as this controller only ever asks it to
    // activate.
    Request(m_pHeldCpnt, false);
    Request(m_pToggledCpnt, false);
}
