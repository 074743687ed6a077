/*
 * Keeps a quadtree, a traverser and two pointer lists for each interaction type, and on every
 * update reports to the interactors which interactibles of their type they touch. Simple
 * interactibles sit in the tree as agents whose user pointer leads back to them, while collider
 * ones stay in the list alone and are matched through the interactor's volume. Both queries fill
 * one shared result vector and return a copy of it, so a report may start another query without
 * disturbing the loop that is running. Sphere queries find nothing before Attach, which makes the
 * traversers.
 */
#include "game/player/TkInteractionSceneContext.h"

#include "game_framework/GameScene.h"
#include "maths/Box.h"
#include "meta/MetaClass.h"

#include <cmath>

qCTkInteractionSceneContext::qCTkInteractionSceneContext() : m_pTrees(std::make_unique<qCBasicQuadTree2[]>(kTypeCount))
{
    m_oUpdateStep.BindMember<&qCTkInteractionSceneContext::Update>(this);
}

qCTkInteractionSceneContext::~qCTkInteractionSceneContext()
{
    // Interactibles that are still registered point at agents made by these trees. The pointers
    // are cleared along with the agents, or a later move would write to a destroyed one.
    for (u32 type = 0; type < kTypeCount; ++type)
        for (qITkInteractible* interactible : m_avInteractibles[type])
            if (interactible->m_pInteractionAgent)
            {
                m_pTrees[type].RemoveAgent(interactible->m_pInteractionAgent);
                m_pTrees[type].DestroyAgent(interactible->m_pInteractionAgent);
                interactible->m_pInteractionAgent = nullptr;
            }
    // Detach nulls the traversers it destroys, so this frees those of a context that was not
    // detached.
    for (u32 type = 0; type < kTypeCount; ++type)
        if (m_apTraversers[type])
            m_pTrees[type].DestroyTraverser(m_apTraversers[type]);
}

void qCTkInteractionSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    const qCBox3 bounds(qCVec3(-1000.0f, -1000.0f, -1000.0f), qCVec3(1000.0f, 1000.0f, 1000.0f));
    for (u32 type = 0; type < kTypeCount; ++type)
    {
        m_pTrees[type].SetBounds(bounds);
        // A repeated Attach keeps the traverser it finds, as a second one would leave the first
        // without an owner.
        if (!m_apTraversers[type])
            m_apTraversers[type] = m_pTrees[type].CreateTraverser();
    }
    if (scene)
        scene->GetScaledSteps().AddStep(&m_oUpdateStep);
    // CollectQueryResult is static and reaches this object only through the visitor's context
    // pointer.
    m_oVisitor.m_pContext = this;
    m_oVisitor.m_pfnCallback = &CollectQueryResult;
}

void qCTkInteractionSceneContext::Detach(qIGameScene* scene)
{
    if (scene)
        scene->GetScaledSteps().UnlinkStep(&m_oUpdateStep);
    for (u32 type = 0; type < kTypeCount; ++type)
    {
        if (m_apTraversers[type])
            m_pTrees[type].DestroyTraverser(m_apTraversers[type]);
        // The null makes QuerySphere return an empty result until the next Attach.
        m_apTraversers[type] = nullptr;
    }
    m_oVisitor = qSPartitioningVisitor();
    qIGameSceneContext::Detach(scene);
}

bool qCTkInteractionSceneContext::RegisterInteractible(qITkInteractible& interactible)
{
    const u32 type = interactible.GetInteractionType();
    if (type >= kTypeCount)
        return false;
    m_avInteractibles[type].Append(&interactible);
    // A collider interactible gets no agent, so its pointer stays null and MoveInteractible does
    // nothing for it.
    if (interactible.GetInteractionMethod() == 0)
    {
        qIPartitioningAgent* agent = m_pTrees[type].CreateAgent();
        interactible.m_pInteractionAgent = agent;
        m_pTrees[type].AddAgent(agent);
        agent->SetSphere(interactible.GetInteractionPosition(), interactible.GetInteractionRadius());
        agent->m_pUser = &interactible;
    }
    return true;
}

void qCTkInteractionSceneContext::UnregisterInteractible(qITkInteractible& interactible)
{
    const u32 type = interactible.GetInteractionType();
    // The type is read again here, so an interactible must keep its type while registered; under
    // another number it would not be found in the list.
    if (type >= kTypeCount || !m_avInteractibles[type].Remove(&interactible))
        return;
    // Interactors let go of the interactible before its agent is destroyed. Their reaction may
    // shorten this list, so the index is checked again: if the call for index 4 of 5 removes two
    // interactors, index 3 is no longer below the count of 3 and is skipped.
    for (u32 i = m_avInteractors[type].GetCount(); i-- > 0;)
        if (i < m_avInteractors[type].GetCount())
            m_avInteractors[type][i]->ForgetInteractible(interactible);
    if (qIPartitioningAgent* agent = interactible.m_pInteractionAgent)
    {
        m_pTrees[type].RemoveAgent(agent);
        m_pTrees[type].DestroyAgent(agent);
        interactible.m_pInteractionAgent = nullptr;
    }
}

void qCTkInteractionSceneContext::MoveInteractible(qITkInteractible& interactible)
{
    if (qIPartitioningAgent* agent = interactible.m_pInteractionAgent)
        agent->SetSphere(interactible.GetInteractionPosition(), interactible.GetInteractionRadius());
}

bool qCTkInteractionSceneContext::RegisterInteractor(qITkInteractor& interactor)
{
    const u32 type = interactor.GetInteractionType();
    if (type >= kTypeCount)
        return false;
    m_avInteractors[type].Append(&interactor);
    return true;
}

void qCTkInteractionSceneContext::UnregisterInteractor(qITkInteractor& interactor)
{
    const u32 type = interactor.GetInteractionType();
    if (type < kTypeCount)
        m_avInteractors[type].Remove(&interactor);
}

void qCTkInteractionSceneContext::CollectQueryResult(void* context, qIPartitioningTraverser*, qIPartitioningAgent* agent)
{
    auto* self = static_cast<qCTkInteractionSceneContext*>(context);
    if (agent && agent->m_pUser)
        self->m_vResults.Append(static_cast<qITkInteractible*>(agent->m_pUser));
}

qCTkInteractionSceneContext::Results qCTkInteractionSceneContext::QuerySphere(const qCVec3& centre, f32 radius, u32 type)
{
    m_vResults.Clear();
    if (type < kTypeCount && m_apTraversers[type])
        m_apTraversers[type]->TraverseSphere(&m_pTrees[type], &m_oVisitor, centre, radius);
    return m_vResults;
}

qCTkInteractionSceneContext::Results qCTkInteractionSceneContext::QueryCollider(qITkInteractionVolume* volume, u32 type)
{
    m_vResults.Clear();
    if (volume && type < kTypeCount)
    {
        // Contacts are gathered once, then every collider interactible of the type is tested
        // against them.
        volume->RefreshOverlaps();
        for (qITkInteractible* interactible : m_avInteractibles[type])
            if (interactible->GetInteractionMethod() == 1 && volume->Overlaps(interactible->GetInteractionPhysicObject()))
                m_vResults.Append(interactible);
    }
    return m_vResults;
}

bool qCTkInteractionSceneContext::QueryInteractor(qITkInteractor& interactor)
{
    bool reported = false;
    const u32 type = interactor.GetInteractionType();
    if (interactor.GetQueryMode() == 0)
    {
        const f32 r = interactor.GetInteractionRadius();
        const qCVec3 p = interactor.GetInteractionPosition();
        for (qITkInteractible* candidate : QuerySphere(p, r, type))
        {
            const qCVec3 q = candidate->GetInteractionPosition();
            const f32 d = r + candidate->GetInteractionRadius();
            const f32 dx = q.m_fX - p.m_fX, dy = q.m_fY - p.m_fY, dz = q.m_fZ - p.m_fZ;
            // Whatever the traversal returned is tested again with current positions; the axis
            // checks are a cheap first rejection. With radii 0.5 and 1, d is 1.5: an offset of
            // (1.2, 0, 1.2) passes them, but its squared length 2.88 exceeds 2.25, so it is no
            // contact. Spheres that just touch do count.
            if (std::fabs(dx) > d || std::fabs(dy) > d || std::fabs(dz) > d)
                continue;
            if (d * d >= dx * dx + dy * dy + dz * dz)
            {
                interactor.ReportInteraction(*candidate);
                reported = true;
            }
        }
    }
    else if (interactor.GetQueryMode() == 1 && interactor.GetInteractionVolume())
    {
        for (qITkInteractible* candidate : QueryCollider(interactor.GetInteractionVolume(), type))
        {
            interactor.ReportInteraction(*candidate);
            reported = true;
        }
    }
    // This runs for an unknown query mode too. An interactor learns here that the pass is over,
    // and without it lost contacts would not be noticed.
    interactor.EndInteractionReports();
    return reported;
}

void qCTkInteractionSceneContext::Update(const qSTime& time)
{
    (void)time;
    for (u32 type = 0; type < kTypeCount; ++type)
        m_pTrees[type].Update();
    // A report may unregister interactors, hence the backward walk with a second index check.
    for (u32 type = 0; type < kTypeCount; ++type)
        for (u32 i = m_avInteractors[type].GetCount(); i-- > 0;)
            if (i < m_avInteractors[type].GetCount())
                QueryInteractor(*m_avInteractors[type][i]);
}

Q_META_CLASS_REGISTER(qCTkInteractionSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

qCTkInteractionSceneContext* qCTkInteractionSceneContext::Find(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCTkInteractionSceneContext>(scene);
}
