/*
 * Keeps the linked list of effects attached in one scene. Attach finds the context and pushes the
 * effect to the front; Detach unlinks the effect through its own link, without asking the context.
 */
#include "effects/scheduled/ScheduledVfxSceneContext.h"

#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"

void qCScheduledVfxSceneContext::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Scheduled VFX scene context"_qs);
}

Q_META_CLASS_REGISTER(qCScheduledVfxSceneContext, qIGameSceneContext, MetaClassOption_NoCopy,
                      &qCScheduledVfxSceneContext::_RegisterMembers)

qCScheduledVfxSceneContext* qCScheduledVfxSceneContext::Find(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCScheduledVfxSceneContext>(scene);
}

void qCScheduledVfxSceneContext::PushFront(qCScheduledVfx* effect)
{
    if (!effect)
        return;
    if (effect->IsLinked())
        qCTNodeList<qCScheduledVfx, 0>::Unlink(effect);
    m_lEffects.Prepend(effect);
}

void qCScheduledVfxSceneContext::StopAll()
{
    using List = qCTNodeList<qCScheduledVfx, 0>;
    for (qCScheduledVfx* effect = m_lEffects.GetFirst(); effect != List::GetEnd();)
    {
        effect->Stop(true);
        effect = List::Next(effect);
    }
}

void qCScheduledVfxSceneContext::Unlink(qCScheduledVfx* effect)
{
    // The static Unlink removes an effect from whichever list holds it, so membership in this one
    // is tested first.
    if (m_lEffects.Contains(effect))
        qCTNodeList<qCScheduledVfx, 0>::Unlink(effect);
}
