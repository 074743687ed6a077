#include "cinematics/EntityCineBlocs.h"

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySceneContext.h"
#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillCineSelector(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("CineBloc Entity Retriever Selector"_qs);
}

void FillDisableSectorization(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Disable sectorization"_qs);
}

qCEntitySceneContext* ContextOf(const qICineBloc& bloc)
{
    const qCCinematic* cinematic = bloc.GetCinematic();
    return cinematic && cinematic->m_pScene ? GetEntitySceneContext(cinematic->m_pScene) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCCineEntityRetrieverSelector, qCEntityRetrieverSelector, MetaClassOption_NoCopy,
                      &FillCineSelector)
Q_META_CLASS_REGISTER(qCDisableEntitySectorizationCineBloc, qIDurationCineBloc, MetaClassOption_None,
                      &FillDisableSectorization)

// ---------------------------------------------------------------------------------------------
// qCCineEntityRetrieverSelector

bool qCCineEntityRetrieverSelector::Serialize(qISerializer& s)
{
    return qCEntityRetrieverSelector::Serialize(s) && s.SerializeBool(m_bThisEntity, "");
}

void qCCineEntityRetrieverSelector::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_bThisEntity)
        out.Assign("This entity"_qs);
    else
        qCEntityRetrieverSelector::GetClassLabel(out);
}

qCEntity* qCCineEntityRetrieverSelector::Retrieve()
{
    if (!m_bThisEntity)
        return qCEntityRetrieverSelector::Retrieve();
    const qCCinematic* cinematic = m_pBloc ? m_pBloc->GetCinematic() : nullptr;
    if (!cinematic)
        return nullptr;
    auto* cpnt = static_cast<qIEntityCpnt*>(cinematic->FindOwnerOfKind(qIEntityCpnt::GetStaticMetaClass()));
    return cpnt ? cpnt->GetEntity() : nullptr;
}

void qCCineEntityRetrieverSelector::CheckSelector(u32 pass, qCCheckReport& report, const qIBase* object)
{
    if (!m_bThisEntity)
    {
        qCEntityRetrieverSelector::CheckSelector(pass, report, object);
        return;
    }
    if (pass != 0)
        return;
    // The component does not exist while the level is edited: its settings say who will own it.
    const qCCinematic* cinematic = m_pBloc ? m_pBloc->GetCinematic() : nullptr;
    if (!cinematic || !cinematic->FindOwnerOfKind(qIEntityCpntSettings::GetStaticMetaClass()))
        report.AddWarning("Cine is not owned by an entity"_qs, object);
}

// ---------------------------------------------------------------------------------------------
// Blocs

void qCDisableEntitySectorizationCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    qCEntitySceneContext* context = ContextOf(*this);
    if (context && !context->IsSectorizationSuspended())
        context->SetSectorizationRequest(true);
}

void qCDisableEntitySectorizationCineBloc::OnStop(const qSTime& time)
{
    qIDurationCineBloc::OnStop(time);
    qCEntitySceneContext* context = ContextOf(*this);
    if (context && context->IsSectorizationSuspended())
        context->SetSectorizationRequest(false);
}
