/*
 * Exercises the per-scene list of scheduled effects and the argument object for playing one. The
 * list links effects without owning them: the tests push stack objects, then unlink them or let
 * either side die first, and check that the other side is left unlinked. A context added to a
 * scene belongs to that scene and can be found from it. The second test checks that stopping
 * effects that are not playing reaches no finished listener and leaves the list as it was.
 */
#include "effects/scheduled/ScheduledVfxSceneContext.h"

#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using qCVfxList = qCTNodeList<qCScheduledVfx, 0>;

// An empty list returns GetEnd from GetFirst, not null, so the walk has to compare with GetEnd; a
// null test would not stop it.
std::vector<const qCScheduledVfx*> Listed(const qCScheduledVfxSceneContext& context)
{
    std::vector<const qCScheduledVfx*> out;
    for (qCScheduledVfx* e = context.GetEffects().GetFirst(); e != qCVfxList::GetEnd();
         e = qCVfxList::Next(e))
        out.push_back(e);
    return out;
}

TEST(ScheduledVfxSceneContext, ListsNewestFirstAndUnlinksAnyEffect)
{
    EnsureMetaStarted();
    ExpectRegisteredClass(qCScheduledVfxSceneContext::GetStaticMetaClass(),
                          {"qCScheduledVfxSceneContext", 0x12463D78u, "qIGameSceneContext", {1, 0},
                           "Scheduled VFX scene context"});
    qIGameScene scene;
    EXPECT_EQ(qCScheduledVfxSceneContext::Find(&scene), nullptr);
    auto* context = new qCScheduledVfxSceneContext;
    scene.AddContext(context); // the scene deletes it
    EXPECT_EQ(qCScheduledVfxSceneContext::Find(&scene), context);

    qCScheduledVfx a, b, c;
    for (qCScheduledVfx* e : {&a, &b, &c})
        context->PushFront(e);
    EXPECT_EQ(Listed(*context), (std::vector<const qCScheduledVfx*>{&c, &b, &a}));
    context->Unlink(&b);
    EXPECT_EQ(Listed(*context), (std::vector<const qCScheduledVfx*>{&c, &a}));
    EXPECT_EQ(context->GetEffects().GetCount(), 2u);
    EXPECT_FALSE(b.IsLinked());
    context->Unlink(&b); // not listed: nothing
    context->Unlink(&c);
    context->Unlink(&a);
    EXPECT_EQ(context->GetEffects().GetCount(), 0u);
    EXPECT_EQ(context->GetEffects().GetLast(), nullptr);
    EXPECT_EQ(context->GetEffects().GetFirst(), qCVfxList::GetEnd());

    // An effect that dies while listed leaves the list; a context that dies unlinks its effects.
    {
        qCScheduledVfx brief;
        context->PushFront(&brief);
    }
    EXPECT_EQ(context->GetEffects().GetCount(), 0u);
    // This context is given to no scene, so the test deletes it itself. The first effect was
    // unlinked above, which leaves it free to be listed here.
    auto* other = new qCScheduledVfxSceneContext;
    other->PushFront(&a);
    delete other;
    EXPECT_FALSE(a.IsLinked());
}
struct SStopCounter
{
    u32 m_uFinished = 0;
    void OnFinished(qCScheduledVfx*) { ++m_uFinished; }
};

TEST(ScheduledVfxSceneContext, StopAllStopsEveryListedEffect)
{
    EnsureMetaStarted();
    qCScheduledVfxSceneContext context;
    context.StopAll(); // an empty list: nothing
    qCScheduledVfx a, b;
    SStopCounter counter;
    for (qCScheduledVfx* e : {&a, &b})
    {
        e->GetFinishedListeners().ConnectMember<&SStopCounter::OnFinished>(&counter);
        context.PushFront(e);
    }
    // Not playing: the runtimes stop, the listeners hear nothing, the list stays.
    context.StopAll();
    EXPECT_EQ(counter.m_uFinished, 0u);
    EXPECT_EQ(context.GetEffects().GetCount(), 2u);
    context.Unlink(&a);
    context.Unlink(&b);

    // The detaching end callback forgets the settings; the full play request takes every field.
    qCScheduledVfx::DetachSettingsCallback(nullptr, &a);
    EXPECT_EQ(a.GetSettings(), nullptr);
    const qCVec3 position(1, 2, 3), scale(1, 1, 1);
    const qCQuaternion rotation;
    int user = 0;
    const i32 loop = 1;
    const qCScheduledVfxParam param(position, rotation, scale, &user, nullptr, loop);
    // Addresses are compared, not values: the parameter refers to the caller's vector, so that
    // vector has to outlive the parameter.
    EXPECT_EQ(&param.m_rPosition, &position);
    EXPECT_EQ(param.m_pUser, &user);
    EXPECT_EQ(param.m_iLoopMode, 1);
    EXPECT_EQ(param.m_mTransform, qCMatrix4::Identity);
}
} // namespace
