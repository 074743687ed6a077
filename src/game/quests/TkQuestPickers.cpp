/*
 * Turns stored quest and objective names into pointers to the live objects known to a scene
 * context. Resolve drops the old connections, looks the names up, connects to the removal signals
 * of what it found and calls the listeners; a picker that lacks a target is left in the context's
 * pending list. Release undoes the connections and the pending entry, while Check looks the names
 * up afresh and reports the missing ones.
 */
#include "game/quests/TkQuestPickers.h"

#include "game/quests/TkQuestController.h"
#include "game/quests/TkQuestObjective.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "maths/SmallTypes.h"
#include "meta/MetaClass.h"

namespace
{
void FillQuestPicker(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Quest Picker"_qs);
    metaClass->SetVersion(1, 0);
}
void FillObjectivePicker(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Quest Objective Picker"_qs);
    metaClass->SetVersion(1, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkQuestPicker, qISerializable, MetaClassOption_None, &FillQuestPicker)
Q_META_CLASS_REGISTER(qCTkQuestObjectivePicker, qCTkQuestPicker, MetaClassOption_None, &FillObjectivePicker)

qCTkQuestPicker::qCTkQuestPicker(const qCTkQuestPicker& other)
    : qISerializable(other), m_oQuestName(other.m_oQuestName), m_pOwner(other.m_pOwner), m_pContext(other.m_pContext)
{
}

qCTkQuestPicker::~qCTkQuestPicker()
{
    qCTkQuestPicker::Release();
}

void qCTkQuestPicker::Release()
{
    // DropQuest needs m_pQuest and the pending entry needs m_pContext, so each pointer is cleared
    // after its use. A second call finds nulls and does nothing, as happens when the derived
    // destructor has already released everything.
    DropQuest();
    m_pQuest = nullptr;
    if (m_pContext)
        m_pContext->RemovePendingPicker(this);
    m_pContext = nullptr;
    m_pOwner = nullptr;
}

bool qCTkQuestPicker::Serialize(qISerializer& s)
{
    return s.SerializeHashId(m_oQuestName);
}

void qCTkQuestPicker::DropQuest()
{
    if (m_pQuest)
        m_pQuest->m_oRemovedSignal.RemoveMember<&qCTkQuestPicker::OnQuestRemoved>(this);
}

void qCTkQuestPicker::CallListeners()
{
    qCEntityValueUnionArg value;
    value.SetPointer(qCTypedPtr(m_pQuest, qCTkEntityCpntQuestController::s_pMetaClass));
    // The count is taken first, so listeners added during the calls wait for the next round; the
    // second test ends the loop if the list shrinks.
    const u32 count = m_vListeners.GetCount();
    for (u32 i = 0; i < count && i < m_vListeners.GetCount(); ++i)
    {
        const qSDelegate listener = m_vListeners[i];
        qCEntityValueListener::Call(listener, value);
    }
}

void qCTkQuestPicker::Resolve()
{
    DropQuest();
    m_pQuest = m_pContext ? m_pContext->FindQuest(m_oQuestName) : nullptr;
    if (m_pQuest)
    {
        m_pContext->RemovePendingPicker(this);
        m_pQuest->m_oRemovedSignal.ConnectMember<&qCTkQuestPicker::OnQuestRemoved>(this);
    }
    else if (m_pContext && !m_pContext->IsPickerPending(this))
        m_pContext->AddPendingPicker(this);
    // Also called when nothing was found, with a null quest, so listeners can let go of the old
    // one.
    CallListeners();
}

void qCTkQuestPicker::TakeNameFromTarget()
{
    if (m_pQuest)
        m_oQuestName = m_pQuest->GetQuestId();
}

void qCTkQuestPicker::OwnerLabel(qCTString<qChar>& out) const
{
    out.Clear();
    if (m_pOwner)
        GetSettingsLabel(*m_pOwner, out);
}

void qCTkQuestPicker::CheckQuest(qCCheckReport& report, const qIBase* subject) const
{
    if (m_pContext && m_pContext->FindQuest(m_oQuestName))
        return;
    qCTString<qChar> label, message;
    OwnerLabel(label);
    FormatText(message, "{} is unable to find a quest with name '{}'", label, m_oQuestName.GetNameString());
    report.AddError(message, subject);
}

void qCTkQuestPicker::Check(qCCheckReport& report, const qIBase* subject) const
{
    CheckQuest(report, subject);
}

qCTkQuestObjectivePicker::~qCTkQuestObjectivePicker()
{
    qCTkQuestObjectivePicker::Release();
}

void qCTkQuestObjectivePicker::Release()
{
    DropObjective();
    m_pObjective = nullptr;
    qCTkQuestPicker::Release();
}

bool qCTkQuestObjectivePicker::Serialize(qISerializer& s)
{
    return s.SerializeHashId(m_oQuestName) && s.SerializeHashId(m_oObjectiveName);
}

void qCTkQuestObjectivePicker::DropObjective()
{
    if (m_pObjective)
        m_pObjective->m_oRemovedSignal.RemoveMember<&qCTkQuestObjectivePicker::OnObjectiveRemoved>(this);
}

void qCTkQuestObjectivePicker::Resolve()
{
    // Both disconnects work on the old pointers, so they come before the lookups overwrite them.
    DropQuest();
    DropObjective();
    m_pQuest = m_pContext ? m_pContext->FindQuest(m_oQuestName) : nullptr;
    m_pObjective = nullptr;
    if (m_pQuest)
    {
        m_pQuest->m_oRemovedSignal.ConnectMember<&qCTkQuestPicker::OnQuestRemoved>(this);
        // Looked up only when the quest was found, so Resolve never sets an objective without a
        // quest.
        m_pObjective = m_pContext->FindObjective(m_oObjectiveName);
    }
    // Only a found objective ends the wait. With the quest present but the objective missing,
    // m_pQuest is set, the picker stays pending and the listeners are still called.
    if (m_pObjective)
    {
        m_pContext->RemovePendingPicker(this);
        m_pObjective->m_oRemovedSignal.ConnectMember<&qCTkQuestObjectivePicker::OnObjectiveRemoved>(this);
    }
    else if (m_pContext && !m_pContext->IsPickerPending(this))
        m_pContext->AddPendingPicker(this);
    CallListeners();
}

void qCTkQuestObjectivePicker::TakeNameFromTarget()
{
    // Each name is overwritten only when its own target is resolved; otherwise the stored name
    // stays.
    if (m_pObjective)
        m_oObjectiveName = m_pObjective->GetObjectiveId();
    qCTkQuestPicker::TakeNameFromTarget();
}

void qCTkQuestObjectivePicker::Check(qCCheckReport& report, const qIBase* subject) const
{
    CheckQuest(report, subject);
    // Tested apart from the quest, so one call can report both errors.
    if (m_pContext && m_pContext->FindObjective(m_oObjectiveName))
        return;
    qCTString<qChar> label, message;
    OwnerLabel(label);
    FormatText(message, "{} is unable to find a quest objective with name '{}'", label,
               m_oObjectiveName.GetNameString());
    report.AddError(message, subject);
}
