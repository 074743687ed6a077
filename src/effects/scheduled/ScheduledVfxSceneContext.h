// The scheduled effects attached to nodes of one scene, newest first. The context only lists
// them: it owns none, adds no step and reacts to no scene event.
#pragma once

#include "effects/scheduled/ScheduledVfx.h"
#include "game_framework/SceneContext.h"

class qCScheduledVfxSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCScheduledVfxSceneContext, 0x12463D78u)

public:
    qCScheduledVfxSceneContext() = default;
    qCScheduledVfxSceneContext(const qCScheduledVfxSceneContext&) = delete;
    qCScheduledVfxSceneContext& operator=(const qCScheduledVfxSceneContext&) = delete;
    // Effects still listed are unlinked, so none keeps a pointer into a list that is gone.
    ~qCScheduledVfxSceneContext() override = default;

    // The scene's context of exactly this class; null for a null scene or none.
    static qCScheduledVfxSceneContext* Find(const qIGameScene* scene);

    // At the front; an effect of another list leaves that one first.
    void PushFront(qCScheduledVfx* effect);
    // An effect of another list is left alone.
    void Unlink(qCScheduledVfx* effect);

    const qCTNodeList<qCScheduledVfx, 0>& GetEffects() const { return m_lEffects; }
    // Every listed effect stopped at once.
    void StopAll();

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCTNodeList<qCScheduledVfx, 0> m_lEffects;
};
