/*
 * Keeps two records of each ride in step: the link's list of riders and the rider's pointer back
 * to its link. GatherAttachables() asks the free attachables whether they stand on the body, and
 * that test runs a contact query in the rider's physics world. MoveAttached() then hands on the
 * displacement, so gathering has to come first if newcomers are to move too.
 */
#include "physics/Platforming.h"

#include "game_framework/GameScene.h"
#include "game_framework/TypeTester.h"
#include "game_framework/physics/PhysicWorld.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCPlatformingSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qIPlatformAttachable, qCPosRotGo, MetaClassOption_Abstract, nullptr)

qCPlatformingSceneContext* qCPlatformingSceneContext::Find(const qIGameScene* scene)
{
    if (!scene)
        return nullptr;
    const _qCTKindOfTypeTester<qIGameSceneContext, qCPlatformingSceneContext> tester;
    return static_cast<qCPlatformingSceneContext*>(scene->FindContext(tester));
}

void qSPlatformLink::AttachAttachable(qIPlatformAttachable* attachable)
{
    attachable->SetPlatformLink(this);
    m_vpAttached.Append(attachable);
}

// The back pointer is cleared even if the list does not hold the attachable.
void qSPlatformLink::DetachAttachable(qIPlatformAttachable* attachable)
{
    attachable->SetPlatformLink(nullptr);
    for (u32 i = 0; i < m_vpAttached.GetCount(); ++i)
        if (m_vpAttached[i] == attachable)
        {
            m_vpAttached.RemoveAt(i);
            break;
        }
}

void qSPlatformLink::GatherAttachables()
{
    if (!m_pBody || !m_pContext)
        return;
    for (u32 i = 0; i < m_pContext->GetAttachableCount(); ++i)
    {
        qIPlatformAttachable* attachable = m_pContext->GetAttachable(i);
        // IsAttached() comes first: it spares riders the contact query and keeps one from joining
        // a second platform.
        if (!attachable->IsAttached() && attachable->IsOnPlatform(*this))
            AttachAttachable(attachable);
    }
}

void qSPlatformLink::MoveAttached(const qCVec3& displacement)
{
    // MoveWithPlatform() must not attach or detach, as that would change the list under the loop.
    for (qIPlatformAttachable* attachable : m_vpAttached)
        attachable->MoveWithPlatform(displacement);
}

namespace
{
// The standing test's record: the platform's body travels with the query, not in a global.
struct SStandingTest
{
    const qIPhysicObject* m_pPlatformBody = nullptr;
    bool m_bStanding = false;
};

void OnStandingContact(qIPhysicObject* other, const qCVec3&, const qCVec3& normalOnSecond, void* user)
{
    auto* test = static_cast<SStandingTest*>(user);
    // A side contact with normal (1, 0, 0) fails; one upward contact is enough, as nothing resets
    // the flag.
    if (other == test->m_pPlatformBody && normalOnSecond.m_fY > 0.01f)
        test->m_bStanding = true;
}
} // namespace

bool qIPlatformAttachable::IsOnPlatform(const qSPlatformLink& platform)
{
    qIPhysicWorld* world = m_pPhysicObject ? m_pPhysicObject->GetWorld() : nullptr;
    if (!world)
        return false;
    SStandingTest test;
    test.m_pPlatformBody = platform.m_pBody;
    world->ContactTest(kPhysicFilterAll, m_pPhysicObject, &OnStandingContact, &test);
    return test.m_bStanding;
}

// Goes through the link so that both records change; does nothing when free.
void qIPlatformAttachable::DetachFromPlatform()
{
    if (m_pPlatform)
        m_pPlatform->DetachAttachable(this);
}

void qIPlatformAttachable::CheckStillOnPlatform()
{
    if (m_pPlatform && !IsOnPlatform(*m_pPlatform))
        DetachFromPlatform();
}
