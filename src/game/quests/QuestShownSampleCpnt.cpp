/*
 * Polls the HUD each step while active and compares the message on show with the completion of the
 * picked quest. Link resolution turns the two settings pickers into component pointers; activation
 * registers the step, and the first match activates the target and deactivates the component.
 * Unresolving clears both pointers, after which the test fails and nothing is activated.
 */
#include "game/quests/QuestShownSampleCpnt.h"

#include "entity/Entity.h"
#include "game/core/TkGameScene.h"
#include "game/hud/TkHud.h"
#include "game/quests/TkQuestController.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillQuestShownSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Sample Quest Shown"_qs);
    metaClass->SetVersion(qCQuestShownSampleCpntSettings::kVersionMajor, qCQuestShownSampleCpntSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCQuestShownSampleCpntSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillQuestShownSettings)
Q_META_CLASS_REGISTER(qCQuestShownSampleCpnt, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCQuestShownSampleCpntSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oQuestPicker, "") &&
           s.SerializeObject(m_oTarget, "");
}

const qIMetaClass* qCQuestShownSampleCpntSettings::GetCpntMetaClass() const
{
    return qCQuestShownSampleCpnt::s_pMetaClass;
}

void qCQuestShownSampleCpnt::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCQuestShownSampleCpntSettings* settings = Settings();
    if (!settings || !m_pEntity)
        return;
    // The static_cast is unchecked and relies on the pick being limited to the controller's meta
    // class.
    m_pQuest = static_cast<qCTkEntityCpntQuestController*>(
        settings->m_oQuestPicker.PickOfType(m_pEntity, qCTkEntityCpntQuestController::s_pMetaClass));
    m_pTarget = settings->m_oTarget.Pick(m_pEntity);
}

void qCQuestShownSampleCpnt::UnresolveLinks()
{
    m_pQuest = nullptr;
    m_pTarget = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

bool qCQuestShownSampleCpnt::IsCompletionShown() const
{
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    if (!scene || !m_pQuest || !m_pQuest->IsCompleted())
        return false;
    const qSTkHudMessage& shown = scene->GetHud().GetCurrentMessage();
    // The message is matched by title, against the one MakeQuestMessage builds for this quest,
    // once its flags mark a valid quest completion.
    return shown.m_bValid && shown.m_bQuest && shown.m_bCompleted &&
           shown.m_sQuestTitle == qCTkHud::MakeQuestMessage(*m_pQuest).m_sQuestTitle;
}

void qCQuestShownSampleCpnt::StepUpdate(const qSTime&)
{
    if (!IsCompletionShown())
        return;
    // The target is optional: without one the wait still ends here.
    if (m_pTarget)
        m_pTarget->Activate();
    Deactivate();
}

void qCQuestShownSampleCpnt::OnActivate()
{
    RegisterStepUpdate(kStepPriority);
}

void qCQuestShownSampleCpnt::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
}
