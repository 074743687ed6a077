// Moving platforms: a platform (a static shape list component in platform mode) carries the
// attachables that stand on its body. The scene's platforming context lists the attachables; a
// platform link gathers the free ones standing on its body and moves the attached ones by the
// body's displacement.
#pragma once

#include "game_framework/SceneContext.h"
#include "game_objects/PosRotGo.h"
#include "kernel/containers/Vector.h"

class qIPhysicObject;
class qIRigidObject;
class qIPlatformAttachable;
class qIGameScene;

class qCPlatformingSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCPlatformingSceneContext, 0x0DF6C906u)

public:
    qIPlatformAttachable* GetAttachable(u32 index) const { return m_vpAttachables[index]; }
    u32 GetAttachableCount() const { return m_vpAttachables.GetCount(); }
    // The list is the users' to fill: attachables join and leave it themselves.
    qCTVector<qIPlatformAttachable*>& GetAttachables() { return m_vpAttachables; }

    // The scene's platforming context, or null.
    static qCPlatformingSceneContext* Find(const qIGameScene* scene);

private:
    qCTVector<qIPlatformAttachable*> m_vpAttachables; // not owned
};

// A platform's side: its body, the scene's context and what it carries.
struct qSPlatformLink
{
    qIPhysicObject* m_pBody = nullptr;
    qCPlatformingSceneContext* m_pContext = nullptr;
    qCTVector<qIPlatformAttachable*> m_vpAttached;

    void AttachAttachable(qIPlatformAttachable* attachable);
    void DetachAttachable(qIPlatformAttachable* attachable);
    // The context's free attachables standing on the body join; none without a body.
    void GatherAttachables();
    void MoveAttached(const qCVec3& displacement);
};

class qIPlatformAttachable : public qCPosRotGo
{
    Q_META_CLASS(qIPlatformAttachable, 0x0ED06F63u)

public:
    virtual void MoveWithPlatform(const qCVec3& displacement) = 0;
    // The body touches the platform's body with a contact normal pointing up (y above 0.01).
    virtual bool IsOnPlatform(const qSPlatformLink& platform);

    bool IsAttached() const { return m_pPlatform != nullptr; }
    qSPlatformLink* GetPlatformLink() const { return m_pPlatform; }
    void SetPlatformLink(qSPlatformLink* link) { m_pPlatform = link; }
    void DetachFromPlatform();
    void CheckStillOnPlatform();

protected:
    qIRigidObject* m_pPhysicObject = nullptr;

private:
    qSPlatformLink* m_pPlatform = nullptr;
};
