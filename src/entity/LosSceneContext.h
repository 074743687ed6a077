// The line-of-sight scene context, registered with the entity core; its queries come with the
// point-network code. It cannot be copied.
#pragma once

#include "game_framework/SceneContext.h"

class qCLosSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCLosSceneContext, 0x0FB6E56Au)

public:
    qCLosSceneContext() = default;
};
