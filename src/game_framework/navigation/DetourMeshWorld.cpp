/*
 * Asks the scene for its first context that dynamic_cast recognises as a navigation context and
 * hands out that context's world, or null without a scene or context.
 */
#include "game_framework/navigation/DetourMeshWorld.h"

#include "game_framework/GameScene.h"

namespace
{
class CDetourContextTester : public qISceneContextTester
{
public:
    bool Accept(const qIGameSceneContext* context) const override
    {
        return dynamic_cast<const qIDetourSceneContext*>(context) != nullptr;
    }
};
} // namespace

qIDetourMeshWorld* FindDetourMeshWorld(const qIGameScene* scene)
{
    if (!scene)
        return nullptr;
    // The downcast relies on the tester's dynamic_cast.
    auto* context = static_cast<qIDetourSceneContext*>(scene->FindContext(CDetourContextTester()));
    return context ? &context->GetMeshWorld() : nullptr;
}
