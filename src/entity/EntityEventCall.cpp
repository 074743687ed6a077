/*
 * Posts a named event from level logic to the entity that a spawner object currently holds. The
 * stored pointer and event name are edited as attributes, saved by Serialize and checked by Check.
 * Call resolves the pointer again on each run, so nothing about the entity is kept between runs.
 */
#include "entity/EntityEventCall.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameProbe.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillSpawnerEventCall(qIMetaClass* meta)
{
    meta->SetLabel("Entity Spawner Event"_qs);
    Q_META_ATTRIBUTE(meta, qCEntitySpawnerEventCall, m_pSpawner, 0x51E7A002u);
    Q_META_ATTRIBUTE(meta, qCEntitySpawnerEventCall, m_sEventName, 0x51E7A003u);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntitySpawnerEventCall, qIGameCall, MetaClassOption_NoCopy, &FillSpawnerEventCall)

bool qCEntitySpawnerEventCall::Serialize(qISerializer& s)
{
    // The chain stops at the first failure, and its order is the order of the stored data.
    return qIGameCall::Serialize(s) && m_pSpawner.Serialize(s) && s.SerializeString(m_sEventName, nullptr);
}

void qCEntitySpawnerEventCall::GetClassLabel(qCTString<qChar>& out) const
{
    out.Clear();
    FormatText(out, "Post {0} to {1}", m_sEventName, m_pSpawner.GetPath());
}

void qCEntitySpawnerEventCall::Call()
{
    // The pointer accepts any game object, so the cast filters out other kinds; a null pointer
    // also casts to null, which leaves one test for both cases.
    auto* spawner = dynamic_cast<qCEntitySpawnerGo*>(m_pSpawner.Get());
    qCEntity* entity = spawner ? spawner->GetEntity() : nullptr;
    if (entity && !m_sEventName.IsEmpty())
        entity->PostNamedEvent(qCGameNamedEvent(m_sEventName));
}

void qCEntitySpawnerEventCall::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    // Reports in pass 0 only, so later passes don't repeat the warnings.
    if (pass != 0)
        return;
    CheckGoPtr(report, "Entity Spawner Event", m_pSpawner, atom);
    if (m_sEventName.IsEmpty())
        report.AddWarning("Entity Spawner Event: the event name is empty"_qs, atom);
}
