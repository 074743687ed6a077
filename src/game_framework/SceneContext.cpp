/*
 * Gives scene contexts a base that remembers the scene it is attached to and takes its storage
 * from the engine's memory manager; checks and debug drawing do nothing unless a derived class
 * overrides them.
 */
#include "game_framework/SceneContext.h"

#include "kernel/memory/MemoryManager.h"

Q_META_CLASS_REGISTER(qIGameSceneContext, qCNullClass, MetaClassOption_Abstract, nullptr)

void qIGameSceneContext::Check(u32, qCCheckReport&)
{
}

void qIGameSceneContext::Attach(qIGameScene* scene)
{
    m_pScene = scene;
}

void qIGameSceneContext::Detach(qIGameScene*)
{
    m_pScene = nullptr;
}

void qIGameSceneContext::DebugDraw(qCImRenderer*, const qSGoDebugDrawParams&)
{
}

void* qIGameSceneContext::operator new(std::size_t size)
{
    return operator new(size, std::align_val_t(alignof(std::max_align_t)));
}

void* qIGameSceneContext::operator new(std::size_t size, std::align_val_t alignment)
{
    void* block = GetMemoryManager()->Alloc(size, u64(alignment));
    // A null block goes to qFatalOutOfMemory here, so constructors are not left to deal with it.
    if (!block)
        qFatalOutOfMemory(size, u64(alignment));
    return block;
}

void qIGameSceneContext::operator delete(void* block)
{
    GetMemoryManager()->Free(block);
}

void qIGameSceneContext::operator delete(void* block, std::align_val_t)
{
    GetMemoryManager()->Free(block);
}
