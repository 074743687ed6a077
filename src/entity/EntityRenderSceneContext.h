// The render side of entities in a scene: the shadow-controller components that are active, which
// the render pipeline reads, and the call with which cameras have every shadow drawn again.
#pragma once

#include "game_framework/SceneContext.h"
#include "kernel/containers/Vector.h"

// A shadow-controller component (entity/graphics).
class qIEntityCpntShadowController;

class qCEntityRenderSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCEntityRenderSceneContext, 0x157F9FACu)

public:
    // Replaces what refreshing one controller does (by default its cascades' update counters go
    // back to 0); null restores the default.
    using RefreshShadowsFn = void (*)(qIEntityCpntShadowController* controller);
    static void SetRefreshShadowsFn(RefreshShadowsFn fn) { s_pRefreshShadows = fn; }

    // Every cascade of every active controller is drawn again in the next frame.
    void RefreshAllShadows();

    // Controllers append themselves when they activate and remove themselves when they deactivate.
    qCTVector<qIEntityCpntShadowController*> m_vpShadowControllers;

private:
    static inline RefreshShadowsFn s_pRefreshShadows = nullptr;
};

// The scene's render context; null without one.
qCEntityRenderSceneContext* GetRenderContext(const qIGameScene* scene);
