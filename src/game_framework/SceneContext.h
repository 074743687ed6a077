// Scene contexts: per-scene services (physics, entities, cameras, saves...) that attach to a game
// scene, hear when it starts and stops, check themselves and draw debug shapes. The scene keeps
// its contexts in a list whose nodes are the contexts themselves, newest first, and owns them.
#pragma once

#include "game_framework/TypeTester.h"
#include "kernel/containers/NodeList.h"
#include "meta/ClassRegistration.h"
#include "platform/Types.h"

#include <cstddef>
#include <new>

class qIGameScene;
class qCCheckReport;
class qCImRenderer;
struct qSGoDebugDrawParams;

class qIGameSceneContext : public qCTNodeListNode<qIGameSceneContext>
{
    Q_META_CLASS(qIGameSceneContext, 0x03641989u)

public:
    // Detached: no links, no scene.
    qIGameSceneContext() = default;
    // A context has one set of links and one scene: it cannot be copied.
    qIGameSceneContext(const qIGameSceneContext&) = delete;
    qIGameSceneContext& operator=(const qIGameSceneContext&) = delete;
    // A context still in a list leaves it (the scene removes its contexts before deleting them).
    virtual ~qIGameSceneContext() = default;

    virtual void Check(u32 pass, qCCheckReport& report);
    // Contexts that drive per-frame work add their steps to the scene's step lists here (and store
    // the scene as the base does), and remove them in Detach.
    virtual void Attach(qIGameScene* scene);
    virtual void Detach(qIGameScene* scene);
    virtual void OnSceneStart() {}
    virtual void OnSceneStarted() {}
    virtual void OnSceneStop() {}
    virtual void OnSceneStopped() {}
    // Draws with the draw parameters the context holds; the base draws nothing.
    virtual void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& context);

    qIGameScene* GetScene() const { return m_pScene; }

    // Contexts live in the engine's heap, at their class's alignment.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* block);
    static void operator delete(void* block, std::align_val_t alignment);

private:
    qIGameScene* m_pScene = nullptr;
};

using qCSceneContextList = qCTNodeList<qIGameSceneContext>;
using qISceneContextTester = qITTester<qIGameSceneContext>;
