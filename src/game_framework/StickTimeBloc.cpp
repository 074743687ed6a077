/*
 * Holds a cinematic by sticking its player in OnStart and lets it go in OnNamedEvent, with two
 * flags recording whether the bloc holds and whether its event has come.
 */
#include "game_framework/StickTimeBloc.h"

#include "game_framework/Cinematic.h"
#include "game_framework/GameProbe.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillStickTimeBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCStickTimeBloc::kVersionMinor);
    meta->SetLabel("Stick time bloc"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCStickTimeBloc, qICineBloc, MetaClassOption_None, &FillStickTimeBloc)

bool qCStickTimeBloc::Serialize(qISerializer& s)
{
    if (!qICineBloc::Serialize(s))
        return false;
    // The old string has to be consumed, or whatever is stored after the bloc would be read from
    // the wrong place.
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return true;
    qCTString<qChar> dropped;
    return s.SerializeString(dropped, "");
}

void qCStickTimeBloc::OnStart(const qSTime&)
{
    m_bPlaying = true;
    if (m_bReleased || !m_pCinematic)
        return;
    m_bHolding = true;
    m_pCinematic->GetPlayer().Stick();
}

void qCStickTimeBloc::OnNamedEvent(const qCGameNamedEvent& event)
{
    if (!(event.GetName() == m_sBlocName))
        return;
    // The player may have been unstuck by other means, so its own state is tested too.
    if (m_bHolding && m_pCinematic && m_pCinematic->GetPlayer().m_bIsStuck)
    {
        m_pCinematic->GetPlayer().Unstick();
        m_bHolding = false;
    }
    m_bReleased = true;
}
