/*
 * Resolves the components a cutscene entity needs, then ties their activity to the cutscene
 * context's arbitration. ResolveLinks must run first: it fills the component pointers, finds the
 * scene's context and connects to two signals of the dialog core. From then on the core drives the
 * component: its activation leads to StartRunning, its deactivation to Deactivate. Normal ends and
 * aborts share the cleanup in OnDeactivate, which also reaches out to the world state and the
 * player's state machine. Links may be null, so each use is guarded.
 */
#include "game/cutscenes/TkCutsceneSecurity.h"

#include "entity/Entity.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntState.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/player/TkCharacterController.h"
#include "game/player/states/TkPlayAnimState.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillSecuritySettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Cutscene Security"_qs);
    metaClass->SetVersion(qCTkEntityCpntCutsceneSecuritySettings::kVersionMajor,
                          qCTkEntityCpntCutsceneSecuritySettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// The flag raised while the player was moved for a cutscene.
constexpr u32 kTeleportedForCutsceneFlag = 5;
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneSecuritySettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillSecuritySettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneSecurity, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntCutsceneSecuritySettings::qCTkEntityCpntCutsceneSecuritySettings()
    : m_oDialogCorePicker(this), m_oRunningStatePicker(this), m_oAbortedCpntPicker(this),
      m_oRegisteredCpntPicker(this), m_oAbortStatePicker(this)
{
    // Three pickers accept one settings class each. The aborted and registered pickers get no
    // required class here, and ResolveLinks reads them with Pick instead of PickOfType.
    m_oDialogCorePicker.m_pRequiredClass = qCTkEntityCpntCutsceneDialogCoreSettings::GetStaticMetaClass();
    m_oRunningStatePicker.m_pRequiredClass = qCEntityCpntStateSettings::GetStaticMetaClass();
    m_oAbortStatePicker.m_pRequiredClass = qCEntityCpntStateSettings::GetStaticMetaClass();
}

bool qCTkEntityCpntCutsceneSecuritySettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oDialogCorePicker, "") ||
        !s.SerializeObject(m_oRunningStatePicker, "") || !s.SerializeObject(m_oAbortedCpntPicker, "") ||
        !s.SerializeObject(m_oRegisteredCpntPicker, ""))
        return false;
    // Saving uses the current class version, any other pass the version held by the serializer.
    // Data of minor 0 therefore ends after the fourth picker, and the abort state picker keeps
    // what the constructor gave it.
    const u32 minor = s.IsSaving() ? s_pMetaClass->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    return minor < 1 || s.SerializeObject(m_oAbortStatePicker, "");
}

const qIMetaClass* qCTkEntityCpntCutsceneSecuritySettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCutsceneSecurity::s_pMetaClass;
}

void qCTkEntityCpntCutsceneSecurity::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntCutsceneSecuritySettings*>(m_pSettings);
    if (settings)
    {
        m_pDialogCore = static_cast<qCTkEntityCpntCutsceneDialogCore*>(
            settings->m_oDialogCorePicker.PickOfType(m_pEntity, qCTkEntityCpntCutsceneDialogCore::s_pMetaClass));
        m_pRunningState = settings->m_oRunningStatePicker.PickOfType(m_pEntity, qCEntityCpntState::GetStaticMetaClass());
        m_pAbortState = settings->m_oAbortStatePicker.PickOfType(m_pEntity, qCEntityCpntState::GetStaticMetaClass());
        m_pAbortedCpnt = settings->m_oAbortedCpntPicker.Pick(m_pEntity);
        m_pRegisteredCpnt = settings->m_oRegisteredCpntPicker.Pick(m_pEntity);
    }
    // Without an entity there is no context, and OnActivate then takes its direct path.
    m_pCutscenes = m_pEntity ? qCTkCutsceneSceneContext::Find(m_pEntity->GetScene()) : nullptr;
    if (m_pDialogCore)
    {
        // The start is heard at the beginning of the core's activation, the stop at the end of its
        // deactivation. Both connections need their counterpart in UnresolveLinks.
        m_pDialogCore->m_oActivationBeginSignal.ConnectMember<&qCTkEntityCpntCutsceneSecurity::_OnCoreActivated>(this);
        m_pDialogCore->m_oDeactivationEndSignal.ConnectMember<&qCTkEntityCpntCutsceneSecurity::_OnCoreDeactivated>(this);
    }
}

void qCTkEntityCpntCutsceneSecurity::UnresolveLinks()
{
    // The handlers are removed while the core pointer is still set; clearing it first would leave
    // them connected to this component.
    if (m_pDialogCore)
    {
        m_pDialogCore->m_oActivationBeginSignal.RemoveMember<&qCTkEntityCpntCutsceneSecurity::_OnCoreActivated>(this);
        m_pDialogCore->m_oDeactivationEndSignal.RemoveMember<&qCTkEntityCpntCutsceneSecurity::_OnCoreDeactivated>(this);
    }
    m_pDialogCore = nullptr;
    m_pRunningState = m_pAbortState = m_pAbortedCpnt = m_pRegisteredCpnt = nullptr;
    m_pCutscenes = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntCutsceneSecurity::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // No other line clears this flag, so once a dialog has started it stays set across activations
    // until the data is bound again.
    m_bDialogStarted = false;
}

u32 qCTkEntityCpntCutsceneSecurity::GetCutsceneType() const
{
    return m_pDialogCore ? m_pDialogCore->GetCutsceneType() : 0;
}

// Reached from the core's signal, and from OnDeactivate when that signal never came.
void qCTkEntityCpntCutsceneSecurity::StartRunning()
{
    m_bDialogStarted = true;
    if (m_pRunningState)
        m_pRunningState->Activate();
}

void qCTkEntityCpntCutsceneSecurity::_OnCoreActivated(qIEntityCpnt*)
{
    StartRunning();
}

// When Abort turns the core off, this can run from inside that call, before Abort reaches its own
// Deactivate.
void qCTkEntityCpntCutsceneSecurity::_OnCoreDeactivated(qIEntityCpnt*)
{
    Deactivate();
}

void qCTkEntityCpntCutsceneSecurity::ActivateRegisteredCpnt()
{
    if (m_pRegisteredCpnt)
        m_pRegisteredCpnt->Activate();
}

void qCTkEntityCpntCutsceneSecurity::OnActivate()
{
    // With a context this is only a request, and the registered component is not activated here.
    if (m_pCutscenes)
        m_pCutscenes->RequestPlay(this);
    else
        ActivateRegisteredCpnt();
}

void qCTkEntityCpntCutsceneSecurity::Abort()
{
    // The flag covers the whole sequence, so code called from these steps can tell an abort from a
    // normal end through IsAborting.
    m_bAborting = true;
    if (m_pDialogCore)
        m_pDialogCore->Deactivate();
    if (m_pAbortState)
        m_pAbortState->Deactivate();
    // Called here as well because there may be no core whose signal would do it. The aborted
    // component is activated only after this.
    Deactivate();
    if (m_pAbortedCpnt)
        m_pAbortedCpnt->Activate();
    m_bAborting = false;
}

void qCTkEntityCpntCutsceneSecurity::OnDeactivate()
{
    // The context is told first, before the running state or the player is touched.
    if (m_pCutscenes)
        m_pCutscenes->RemovePlaying(this);
    // The running state's enter and leave logic runs once even for a dialog that never started.
    if (!m_bDialogStarted)
        StartRunning();
    if (m_pRunningState)
        m_pRunningState->Deactivate();
    // In a scene of another class the cast gives null; the player part below is then skipped,
    // while the flag reset depends only on the context.
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    if (qCTkWorldStateSceneContext* worldState = m_pCutscenes ? m_pCutscenes->GetWorldState() : nullptr)
        worldState->SetFlag(kTeleportedForCutsceneFlag, false);
    // The player's main machine: its controller's, else the entity's first.
    const qCEntity* player = scene ? scene->GetPlayerEntity() : nullptr;
    const qCEntityCpntEnhancedStateMachine* machine = scene && scene->GetPlayer() ? scene->GetPlayer()->GetMainStateMachine() : nullptr;
    // Whichever way the machine is found, only a current state of the play-animation class is
    // stopped; any other state is left alone.
    if (!machine && player)
        machine = static_cast<const qCEntityCpntEnhancedStateMachine*>(
            player->FindCpnt(qCEntityCpntEnhancedStateMachine::GetStaticMetaClass()));
    // The animation stops and its request goes (-1), so the state ends at its next step.
    if (auto* playAnim = machine ? dynamic_cast<qCTkEntityCpntEnhancedStatePlayAnim*>(machine->GetCurrentState()) : nullptr)
        playAnim->Stop();
}
