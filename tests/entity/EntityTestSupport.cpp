/*
 * Registers the test component and settings classes with the meta system and implements the
 * journal component, whose callbacks append a name and a mark to one static string. Activation
 * writes its mark, joins the step and unscaled phases if the priority is not negative, then runs
 * the test's hook; deactivation writes, runs its hook and then leaves those phases.
 */
#include "EntityTestSupport.h"

#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(CJournalCpnt, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CJournalCpntSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(COtherCpnt, CJournalCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(COtherCpntSettings, CJournalCpntSettings, MetaClassOption_NoCopy, nullptr)

std::string CJournalCpnt::s_sJournal;

std::string CJournalCpnt::Name() const
{
    return GetSettings() ? GetSettings()->m_oName.GetNameString().CStr() : "?";
}

void CJournalCpnt::OnActivate()
{
    s_sJournal += Name() + "+ ";
    if (m_iStepPriority >= 0)
    {
        RegisterStepUpdate(m_iStepPriority);
        RegisterUnscaledUpdate(m_iStepPriority);
    }
    if (m_fnOnActivate)
        m_fnOnActivate(this);
}

void CJournalCpnt::OnDeactivate()
{
    s_sJournal += Name() + "- ";
    if (m_fnOnDeactivate)
        m_fnOnDeactivate(this);
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(m_iStepPriority);
    if (IsPhaseRegistered(EntityPhase_Unscaled))
        UnregisterUnscaledUpdate(m_iStepPriority);
}

void CJournalCpnt::StepUpdate(const qSTime& time)
{
    // Whole milliseconds, rounded by the added 0.5: 0.0166 s reads @17.
    s_sJournal += Name() + "@" + std::to_string(static_cast<int>(time.m_fElapsed * 1000.0f + 0.5f)) + " ";
}

void CJournalCpnt::UnscaledUpdate(const qSTime& time)
{
    s_sJournal += Name() + "#" + std::to_string(static_cast<int>(time.m_fElapsed * 1000.0f + 0.5f)) + " ";
}
