// Attack slots: choosing the least crowded target, assigning and releasing with the published
// count, places per attacker type, who takes a freed place, and the stored settings.
#include "app/SettingsTestSupport.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game/core/TkAggro.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/player/TkPlayerTestSupport.h"
#include "entity/EntityCpntState.h"
#include "game_framework/navigation/Gpn.h"
#include "meta/MetaTestSupport.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// One entity with one component of the settings' kind.
struct SOne
{
    // Wraps the single settings in a list and delegates, so both forms build and enter the entity
    // in the same way.
    SOne(qCGameScene& scene, qIEntityCpntSettings& settings, const qCVec3& position) : SOne(scene, {&settings}, position)
    {
    }
    SOne(qCGameScene& scene, std::initializer_list<qIEntityCpntSettings*> settings, const qCVec3& position)
        : m_oEntity(&scene)
    {
        qCTVector<qIEntityCpntSettings*> list;
        for (qIEntityCpntSettings* one : settings)
            list.Append(one);
        m_oEntity.SetSceneHost(&m_oHost);
        m_oEntity.Build(list);
        m_oEntity.EnterScene();
        // The position is given after entering, so components that are active from the start enter
        // before the entity is at its place.
        m_oEntity.SetPosition(position, "test");
    }
    ~SOne() { m_oEntity.LeaveScene(); }
    // The class asked for is both the search key and the cast, so the two cannot disagree.
    template <class T>
    T* Get()
    {
        return static_cast<T*>(m_oEntity.FindCpnt(T::s_pMetaClass));
    }
    // Declared before the entity, so it is built first and destroyed last; the entity never
    // outlives its host.
    CTkPlayerHost m_oHost;
    qCEntity m_oEntity;
};

// Puts targets and attackers each in an entity of their own in one shared scene. The entities are
// held until the fixture goes, so a test can keep plain component pointers throughout, also across
// loop rounds.
class TkAggroTest : public TkRootStateFixture
{
protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        // Active from the start and ready to engage unless a case says otherwise.
        m_oTargetSettings.m_bInitiallyActive = true;
        // The type is also the index of its settings: 0 no aggro, 1 chaos, 2 melee, 3 ranged.
        for (u32 type = 0; type < 4; ++type)
        {
            m_aAttackerSettings[type].m_eAggroType = type;
            m_aAttackerSettings[type].m_bInitiallyActive = true;
            m_aAttackerSettings[type].m_bCanEngageValuePicker.m_oDefault = qCEntityValueUnion(true);
        }
    }
    qCTkAggroSceneContext& Aggro() { return *Scene().GetAggroSceneContext(); }
    qCTkEntityCpntAggroTarget* Target(const qCVec3& position = qCVec3(0.0f, 0.0f, 0.0f))
    {
        // Held by pointer, so a growing vector moves the pointers and not the entities that the
        // tests refer to.
        m_vEntities.push_back(std::make_unique<SOne>(Scene(), m_oTargetSettings, position));
        return m_vEntities.back()->Get<qCTkEntityCpntAggroTarget>();
    }
    qCTkEntityCpntAggroAttacker* Attacker(u32 type, const qCVec3& position = qCVec3(0.0f, 0.0f, 0.0f))
    {
        m_vEntities.push_back(std::make_unique<SOne>(Scene(), m_aAttackerSettings[type], position));
        return m_vEntities.back()->Get<qCTkEntityCpntAggroAttacker>();
    }
    // Compares the component's address, because many entities here carry a component of the same
    // class. Gives null for a component of no entity in the list.
    qCEntity* EntityOf(const qIEntityCpnt* cpnt)
    {
        for (auto& one : m_vEntities)
            if (one->m_oEntity.FindCpnt(cpnt->GetMetaClass()) == cpnt)
                return &one->m_oEntity;
        return nullptr;
    }
    i32 PublishedCount()
    {
        const qCGlobalEntityValue* value =
            GetGlobalValueContext(&Scene())->FindValue(qCTkAggroSceneContext::kEngagedValueId);
        // -1 stands for a value that does not exist, which a test can tell from a published count
        // of 0.
        return value ? value->m_oValue.GetInt() : -1;
    }

    qCTkEntityCpntAggroTargetSettings m_oTargetSettings;
    qCTkEntityCpntAggroAttackerSettings m_aAttackerSettings[4];
    std::vector<std::unique_ptr<SOne>> m_vEntities;
};
} // namespace

// The context's step does nothing, yet it takes its place among the game contexts of 7010; detaching
// takes it off the list and leaves the others as they were.
TEST_F(TkAggroTest, TheContextsStepStandsAmongTheGameContextsUntilDetached)
{
    qCScheduler& steps = Scene().GetScaledSteps();
    const qIScheduleStep* own = &Aggro().GetStep();
    EXPECT_EQ(own->GetPriority(), 7010);
    auto listed = [&](const qIScheduleStep* step) {
        for (qIScheduleStep* s : steps.GetSteps())
            if (s == step)
                return true;
        return false;
    };
    EXPECT_TRUE(listed(own));
    // The other steps are taken down in order before detaching, so the comparison below covers
    // both their number and their sequence.
    std::vector<const qIScheduleStep*> others;
    for (qIScheduleStep* s : steps.GetSteps())
        if (s != own)
            others.push_back(s);
    Aggro().Detach(&Scene());
    EXPECT_FALSE(listed(own));
    std::vector<const qIScheduleStep*> left;
    for (qIScheduleStep* s : steps.GetSteps())
        left.push_back(s);
    EXPECT_EQ(left, others);
    // Attached again, so that the scene goes into teardown with its context in place.
    Aggro().Attach(&Scene());
    EXPECT_TRUE(listed(own));
    EXPECT_EQ(FindMetaClassById(0x10AC4B92u, false), qCTkAggroSceneContext::GetStaticMetaClass());
}

TEST_F(TkAggroTest, AttackersChooseTheLeastCrowdedTargetAndTheCountFollows)
{
    qCTkEntityCpntAggroTarget* first = Target();
    qCTkEntityCpntAggroTarget* second = Target();
    ASSERT_NE(first, nullptr);
    Aggro().AddTarget(first);
    Aggro().AddTarget(second);
    qCTkEntityCpntAggroAttacker* a = Attacker(2);
    qCTkEntityCpntAggroAttacker* b = Attacker(2);
    qCTkEntityCpntAggroAttacker* c = Attacker(2);
    // Two of the three attackers go to the first target and one to the second, the uneven load
    // that the choice below depends on.
    Aggro().Engage(*a, *first);
    Aggro().Engage(*a, *first);
    Aggro().Engage(*b, *first);
    Aggro().Engage(*c, *second);
    EXPECT_EQ(Aggro().GetEngagedCount(), 3) << "engaging twice counts once";
    EXPECT_EQ(PublishedCount(), 3);

    qCTVector<qCEntity*> candidates;
    // The choice is made among entities, not target components, so the targets are mapped back to
    // their owners.
    candidates.Append(EntityOf(first));
    candidates.Append(EntityOf(second));
    // A newcomer goes to the second (1 < 2); one already on the first stays (2 - 1.5 < 1).
    qCTkEntityCpntAggroAttacker* newcomer = Attacker(2);
    EXPECT_EQ(Aggro().ChooseTarget(candidates, *newcomer), second);
    EXPECT_EQ(Aggro().ChooseTarget(candidates, *a), first);
    // An inactive target is no candidate: deactivated, both let their attackers go, and with no
    // candidate left the newcomer has no target.
    first->Deactivate();
    second->Deactivate();
    EXPECT_EQ(Aggro().GetEngagedCount(), 0);
    EXPECT_EQ(Aggro().ChooseTarget(candidates, *newcomer), nullptr);
    EXPECT_EQ(newcomer->GetTarget(), nullptr);

    // The attacker was already let go when its target was deactivated. Disengaging it twice more,
    // and removing the target, must not take the count below 0.
    Aggro().Disengage(*c);
    Aggro().Disengage(*c);
    Aggro().RemoveTarget(first);
    EXPECT_EQ(a->GetTarget(), nullptr);
    EXPECT_TRUE(first->GetEngaged(2).IsEmpty());
    EXPECT_EQ(Aggro().GetEngagedCount(), 0);
    EXPECT_EQ(PublishedCount(), 0);
}

TEST_F(TkAggroTest, SlotsPerTypeAndWhoTakesAFreedOne)
{
    struct Case
    {
        u32 m_uType;
        const char* m_pName;
        bool m_bNearerWins;
    };
    const Case cases[] = {{1, "chaos: the nearer waiting one", true}, {2, "melee: the earlier one", false}};
    for (const Case& c : cases)
    {
        qCTkEntityCpntAggroTarget* target = Target(qCVec3(0.0f, 0.0f, 0.0f));
        // One active slot for this type. Being engaged places an attacker in the queue; attacking
        // needs the slot on top of that.
        target->SetMaxActive(c.m_uType, 1);
        // Distances and queue order disagree on purpose: the holder is at 20, the early one at 9,
        // the blocked one at 0.5 and the near one at 1, engaged in that order. Each rule thus
        // picks a different successor.
        qCTkEntityCpntAggroAttacker* holder = Attacker(c.m_uType, qCVec3(20.0f, 0.0f, 0.0f));
        qCTkEntityCpntAggroAttacker* early = Attacker(c.m_uType, qCVec3(9.0f, 0.0f, 0.0f));
        qCTkEntityCpntAggroAttacker* blocked = Attacker(c.m_uType, qCVec3(0.5f, 0.0f, 0.0f));
        qCTkEntityCpntAggroAttacker* near = Attacker(c.m_uType, qCVec3(1.0f, 0.0f, 0.0f));
        for (auto* attacker : {holder, early, blocked, near})
            Aggro().Engage(*attacker, *target);
        // The blocked one is the nearest of all and stands before the near one in the queue, so
        // ignoring its refusal would show in the chaos case.
        blocked->SetCanAttack(false);

        CTkValueLog told;
        holder->m_vAttackActiveListeners.Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&told));
        EXPECT_TRUE(Aggro().TryActivate(*holder)) << c.m_pName;
        EXPECT_EQ(told.Joined(), "1");
        EXPECT_FALSE(Aggro().TryActivate(*early)) << "one slot";
        // Taking the slot moves the holder behind the rest: early, blocked, near, holder.
        EXPECT_EQ(target->GetEngaged(c.m_uType)[3], holder) << "promoted to the end of the queue";

        // Finishing both frees the slot and hands it on in the same call. Chaos takes the one at
        // distance 1 over the one at 9; melee takes the first in the queue that can attack.
        Aggro().OnAttackFinished(*holder);
        qCTkEntityCpntAggroAttacker* expected = c.m_bNearerWins ? near : early;
        ASSERT_EQ(target->GetActive(c.m_uType).GetCount(), 1u) << c.m_pName;
        EXPECT_EQ(target->GetActive(c.m_uType)[0], expected) << c.m_pName;
        EXPECT_TRUE(expected->IsAttackActive());
        EXPECT_FALSE(blocked->IsAttackActive()) << "cannot attack: skipped";
        EXPECT_EQ(blocked->GetTarget(), target) << "but still engaged";
        // The log is local to this round while the holder lives on in the fixture, so the listener
        // has to go before the log does.
        holder->m_vAttackActiveListeners.Clear();
    }
    // No aggro: no slot at all.
    qCTkEntityCpntAggroTarget* target = Target();
    // Type 0 can be engaged like the others but gets no slot, although no limit was set for it.
    qCTkEntityCpntAggroAttacker* none = Attacker(0);
    Aggro().Engage(*none, *target);
    EXPECT_FALSE(Aggro().TryActivate(*none));
}

TEST_F(TkAggroTest, MovingToAnotherTargetGivesBackTheSlot)
{
    qCTkEntityCpntAggroTarget* first = Target();
    qCTkEntityCpntAggroTarget* second = Target();
    qCTkEntityCpntAggroAttacker* a = Attacker(3);
    Aggro().Engage(*a, *first);
    ASSERT_TRUE(Aggro().TryActivate(*a));
    // Engaging elsewhere first undoes the old engagement: both the slot and the queue entry on the
    // first target are gone, and the attacker still counts once.
    Aggro().Engage(*a, *second);
    EXPECT_TRUE(first->GetActive(3).IsEmpty());
    EXPECT_TRUE(first->GetEngaged(3).IsEmpty());
    EXPECT_EQ(Aggro().GetEngagedCount(), 1);
}

TEST_F(TkAggroTest, EngagementsPerLimitAndTheFreedPlace)
{
    qCTkEntityCpntAggroTarget* target = Target();
    // The first argument is the attacker type and the second the number of places, here two for
    // three melee attackers.
    target->SetMaxAttackers(2, 2);
    qCTkEntityCpntAggroAttacker* a = Attacker(2);
    qCTkEntityCpntAggroAttacker* b = Attacker(2);
    qCTkEntityCpntAggroAttacker* c = Attacker(2);
    CTkValueLog toldA;
    a->m_vAttackActiveListeners.Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&toldA));
    // Assigning only queues them, in the order a, b, c; a place has to be asked for with
    // TryEngage.
    for (auto* attacker : {a, b, c})
        Aggro().AssignAttacker(*attacker, *target);
    EXPECT_TRUE(Aggro().TryEngage(*a));
    EXPECT_FALSE(Aggro().TryEngage(*a)) << "a second request from an engaged attacker is ignored";
    EXPECT_TRUE(Aggro().TryEngage(*b));
    EXPECT_FALSE(Aggro().TryEngage(*c)) << "two places";
    EXPECT_EQ(target->GetEngagedCount(2), 2u);
    // Engaging a and then b moves each to the end, which leaves c, a, b.
    EXPECT_EQ(target->GetAssignedList(2)[0], c) << "the engaged go to the end of the queue";

    // The first gives its place back: told so, and the waiting third takes it in the same call.
    Aggro().FreeEngagement(*a);
    // The 1 is from the first TryEngage and the 0 from giving the place back. The refused second
    // request told nothing.
    EXPECT_EQ(toldA.Joined(), "1 0");
    EXPECT_FALSE(a->IsEngaged());
    EXPECT_TRUE(c->IsEngaged());
    EXPECT_TRUE(target->HasEngaged(*c));
    EXPECT_FALSE(target->HasEngaged(*a));
    // With nobody else waiting and ready, the one giving its place back takes it again.
    a->SetCanEngage(false);
    // The other one is engaged already and the first refuses, so the search comes back to the
    // attacker that just left.
    Aggro().FreeEngagement(*c);
    EXPECT_TRUE(c->IsEngaged());

    // A limit of 0 keeps everyone waiting; released, an engaged attacker is told it no longer is.
    target->SetMaxAttackers(3, 0);
    qCTkEntityCpntAggroAttacker* ranged = Attacker(3);
    Aggro().AssignAttacker(*ranged, *target);
    EXPECT_FALSE(Aggro().TryEngage(*ranged));
    // The first still refuses, so nobody moves up and one melee place stays open.
    Aggro().ReleaseAttacker(*b);
    EXPECT_FALSE(b->IsEngaged());
    EXPECT_EQ(target->GetEngagedCount(2), 1u);
    // The first and third melee attackers and the ranged one. Waiting attackers count as assigned,
    // engaged or not.
    EXPECT_EQ(Aggro().GetAssignedCount(), 3);
}

TEST_F(TkAggroTest, MovingAnEngagedAttackerGivesItsPlaceToTheNextAndPublishesTwice)
{
    qCTkEntityCpntAggroTarget* first = Target();
    qCTkEntityCpntAggroTarget* second = Target();
    // A single place, so that the second attacker has to wait until the first one moves away.
    first->SetMaxAttackers(2, 1);
    qCTkEntityCpntAggroAttacker* mover = Attacker(2);
    qCTkEntityCpntAggroAttacker* waiting = Attacker(2);
    Aggro().AssignAttacker(*mover, *first);
    Aggro().AssignAttacker(*waiting, *first);
    ASSERT_TRUE(Aggro().TryEngage(*mover));
    ASSERT_FALSE(Aggro().TryEngage(*waiting));

    std::vector<i32> counts;
    // Asserted before use: the value is published by the assignments above.
    qCGlobalEntityValue* value = GetGlobalValueContext(&Scene())->FindValue(qCTkAggroSceneContext::kAssignedValueId);
    ASSERT_NE(value, nullptr);
    struct SCounts
    {
        // Keeps every published number in order, so that a count that passes through a middle
        // value is seen as well as the final one.
        void On(const qCEntityValueUnionArg& arg) { m_pCounts->push_back(arg.GetValue().GetInt()); }
        std::vector<i32>* m_pCounts;
    } listener{&counts};
    value->m_vListeners.Append(qCEntityValueListener::FromMember<&SCounts::On>(&listener));

    Aggro().AssignAttacker(*mover, *first);
    EXPECT_TRUE(counts.empty()) << "assigned where it already is: nothing published";
    // A move is a release followed by an assignment, so the count goes from 2 to 1 and back to 2,
    // with both numbers published.
    Aggro().AssignAttacker(*mover, *second);
    EXPECT_EQ(counts, (std::vector<i32>{1, 2}));
    EXPECT_FALSE(mover->IsEngaged());
    EXPECT_FALSE(first->HasEngaged(*mover)) << "no entry outlives the move";
    EXPECT_TRUE(waiting->IsEngaged()) << "the freed place went to the waiting one";
    // The listener is local to the test while the scene's value outlives it, so it is taken off
    // before the test ends.
    value->m_vListeners.Clear();
}

// The queue keeps its order through many leavings (which leave gaps until it is read whole):
// random assignments, releases, engagements and freed places on one target against a plain list,
// checking the order, the count and who takes each freed place.
TEST_F(TkAggroTest, TheQueueKeepsItsOrderThroughManyLeavings)
{
    qCTkEntityCpntAggroTarget* target = Target();
    // Three places for forty attackers keep most of them waiting, so the order of the queue
    // decides who moves up.
    target->SetMaxAttackers(2, 3);
    std::vector<qCTkEntityCpntAggroAttacker*> attackers;
    for (int i = 0; i < 40; ++i)
        attackers.push_back(Attacker(2));
    // The queue lists all assigned attackers in order, the engaged ones included; the second list
    // marks those that hold a place.
    std::vector<qCTkEntityCpntAggroAttacker*> queue, engaged; // the plain model
    auto erase = [](std::vector<qCTkEntityCpntAggroAttacker*>& v, qCTkEntityCpntAggroAttacker* a) {
        v.erase(std::remove(v.begin(), v.end(), a), v.end());
    };
    auto has = [](const std::vector<qCTkEntityCpntAggroAttacker*>& v, qCTkEntityCpntAggroAttacker* a) {
        return std::find(v.begin(), v.end(), a) != v.end();
    };
    // Models handing on a place: the first in the queue without one takes it and goes to the end.
    // Nothing changes if all of them hold one. No readiness is modelled, since all attackers here
    // can engage.
    auto engageNext = [&] {
        for (qCTkEntityCpntAggroAttacker* a : queue)
            if (!has(engaged, a))
            {
                erase(queue, a);
                queue.push_back(a);
                engaged.push_back(a);
                return;
            }
    };
    // A fixed start makes each run take the same steps, so a step number in a failure can be
    // reached again.
    u32 state = 7;
    for (int step = 0; step < 3000; ++step)
    {
        // The unsigned product wraps around at 32 bits, which is well defined. The low bits of
        // such a sequence repeat soon, so the picks below use the higher ones.
        state = state * 1664525u + 1013904223u;
        qCTkEntityCpntAggroAttacker* a = attackers[(state >> 8) % attackers.size()];
        switch ((state >> 24) % 4)
        {
        case 0:
            Aggro().AssignAttacker(*a, *target);
            // Assigning an attacker that is already there must leave it at its place in the queue.
            if (!has(queue, a))
                queue.push_back(a);
            break;
        case 1:
            // Releasing an engaged attacker opens its place without handing it on: the model calls
            // no engageNext, and the place waits for the next request.
            Aggro().ReleaseAttacker(*a);
            erase(queue, a);
            erase(engaged, a);
            break;
        case 2:
            Aggro().TryEngage(*a);
            // A request succeeds for an assigned attacker without a place while fewer than three
            // are held; otherwise it changes nothing.
            if (has(queue, a) && !has(engaged, a) && engaged.size() < 3)
            {
                erase(queue, a);
                queue.push_back(a);
                engaged.push_back(a);
            }
            break;
        default:
            Aggro().FreeEngagement(*a);
            // An attacker that is not assigned has no target to give a place back to. For an
            // assigned one the search runs over the whole queue and may end at that same attacker.
            if (has(queue, a))
            {
                erase(engaged, a);
                engageNext();
            }
            break;
        }
        // The count is compared in each step without reading the list whole, so it has to be right
        // while the gaps are still there.
        ASSERT_EQ(target->GetAssignedCount(2), queue.size()) << "step " << step;
        if (step % 7 == 0) // read whole now and then, so that gaps both pile up and close
        {
            const auto& list = target->GetAssignedList(2);
            ASSERT_EQ(std::vector<qCTkEntityCpntAggroAttacker*>(list.begin(), list.end()), queue) << "step " << step;
        }
        // The attacker of this step and the front of the queue are the ones checked. With an empty
        // queue the attacker is simply checked twice.
        for (qCTkEntityCpntAggroAttacker* one : {a, queue.empty() ? a : queue.front()})
            ASSERT_EQ(one->IsEngaged(), has(engaged, one)) << "step " << step;
    }
}

// Freed places handed on many times without the queue being read whole, so that the leavers'
// gaps pile up at its front: per type, who takes each place against a plain list (the first
// waiting ready one; for "Chaos" the nearest, the earlier of equals).
TEST_F(TkAggroTest, FreedPlacesFollowTheQueueWhileGapsPileUpAtItsFront)
{
    // Melee follows chaos on a new target with new attackers; the earlier ones stay alive in the
    // fixture but belong to the other target.
    for (u32 type : {1u, 2u})
    {
        qCTkEntityCpntAggroTarget* target = Target();
        target->SetMaxAttackers(type, 1);
        std::vector<qCTkEntityCpntAggroAttacker*> attackers;
        for (int i = 0; i < 40; ++i) // three rings, so that chaos has both nearer ones and ties
            attackers.push_back(Attacker(type, qCVec3(1.0f + f32(i % 3), 0.0f, 0.0f)));
        std::vector<qCTkEntityCpntAggroAttacker*> queue, engaged;
        // Mirrors what SetCanEngage was last given, at the same index as the attackers; all of
        // them start ready.
        std::vector<bool> ready(attackers.size(), true);
        auto indexOf = [&](qCTkEntityCpntAggroAttacker* a) {
            return size_t(std::find(attackers.begin(), attackers.end(), a) - attackers.begin());
        };
        // The attacker has to be in the queue, since erasing at the end iterator is undefined.
        auto toEnd = [&](qCTkEntityCpntAggroAttacker* a) {
            queue.erase(std::find(queue.begin(), queue.end(), a));
            queue.push_back(a);
        };
        for (qCTkEntityCpntAggroAttacker* a : attackers)
        {
            Aggro().AssignAttacker(*a, *target);
            queue.push_back(a);
        }
        // The first holder comes from the middle of the queue and the outermost ring: 5 % 3 = 2
        // puts it at distance 3.
        ASSERT_TRUE(Aggro().TryEngage(*attackers[5]));
        toEnd(attackers[5]);
        engaged.push_back(attackers[5]);
        std::vector<qCTkEntityCpntAggroAttacker*> freed;
        for (int step = 0; step < 400; ++step)
        {
            // With one place there is exactly one holder at the start of each step.
            qCTkEntityCpntAggroAttacker* leaving = engaged.front();
            // At this moment the one leaving can still engage, so the model below counts it among
            // the candidates too; it is put to rest afterwards.
            Aggro().FreeEngagement(*leaving);
            engaged.clear();
            qCTkEntityCpntAggroAttacker* next = nullptr;
            // Melee stops at the first ready one. Chaos looks through the whole queue, and the
            // strict comparison keeps the earlier of two at the same distance.
            for (qCTkEntityCpntAggroAttacker* a : queue)
                if (ready[indexOf(a)] &&
                    (!next || (type == 1 && a->GetWorldPosition().m_fX < next->GetWorldPosition().m_fX)))
                {
                    next = a;
                    if (type != 1)
                        break;
                }
            ASSERT_NE(next, nullptr);
            toEnd(next);
            engaged.push_back(next);
            // The one leaving rests a while; the one that left two steps ago is ready again.
            leaving->SetCanEngage(false);
            ready[indexOf(leaving)] = false;
            freed.push_back(leaving);
            // The third entry makes the oldest ready again, so two attackers are resting when the
            // next step begins. With forty in the queue there is always one to take the place.
            if (freed.size() > 2)
            {
                freed.front()->SetCanEngage(true);
                ready[indexOf(freed.front())] = true;
                freed.erase(freed.begin());
            }
            // Now and then the longest waiting one leaves and comes back last.
            if (step % 5 == 0 && queue.front() != engaged.front())
            {
                // The front is not the holder here, so releasing it frees no place. It returns at
                // the end of the queue and its readiness is unchanged.
                qCTkEntityCpntAggroAttacker* back = queue.front();
                Aggro().ReleaseAttacker(*back);
                Aggro().AssignAttacker(*back, *target);
                toEnd(back);
            }
            // Goes through all forty, so a second holder would be found as surely as a missing
            // one.
            for (qCTkEntityCpntAggroAttacker* a : attackers)
                ASSERT_EQ(a->IsEngaged(), a == engaged.front()) << "type " << type << ", step " << step;
            ASSERT_EQ(target->GetAssignedCount(type), queue.size());
        }
        // The first whole reading after 400 steps; until here just the count and the holders were
        // compared, and the gaps could pile up.
        const auto& list = target->GetAssignedList(type);
        EXPECT_EQ(std::vector<qCTkEntityCpntAggroAttacker*>(list.begin(), list.end()), queue) << "type " << type;
    }
}

TEST(TkAggroSettingsTest, AttackerMembersPerMinorVersionAndTheTypeRange)
{
    EnsureMetaStarted();
    // The registered class is shared, and its version is changed below for each save, hence the
    // const_cast.
    auto* meta =
        static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCTkEntityCpntAggroAttackerSettings::s_pMetaClass));
    // The loop below goes up to this minor and sets it back each time, so a new minor has to be
    // added in those places as well.
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 4);
    // The editor offers detectors to the first picker and states to the two others.
    {
        const qCTkEntityCpntAggroAttackerSettings fresh;
        const struct
        {
            const qCEntityCpntPicker* m_pPicker;
            const char* m_pClass;
        } accepted[] = {{&fresh.m_oDetectorPicker, "qCEntityCpntGpnDetectorSettings"},
                        {&fresh.m_oAttackStatePicker, "qCEntityCpntStateSettings"},
                        {&fresh.m_oLeaveStatePicker, "qCEntityCpntStateSettings"}};
        for (const auto& a : accepted)
        {
            // Asserted first because the name is read through this pointer.
            ASSERT_NE(a.m_pPicker->m_pRequiredClass, nullptr) << a.m_pClass;
            EXPECT_STREQ(a.m_pPicker->m_pRequiredClass->GetName().CStr(), a.m_pClass);
        }
    }
    for (u16 minor = 0; minor <= 4; ++minor)
    {
        qCTkEntityCpntAggroAttackerSettings written;
        // Not the default 2, so a type lost on the way would show. The type and the detector are
        // stored at all five minors.
        written.m_eAggroType = 3;
        written.m_oDetectorPicker.m_oMainId.SetNameString("detector"_qs);
        written.m_oAttackStatePicker.m_oMainId.SetNameString("attack"_qs);
        written.m_bCanEngageValuePicker.m_oDefault = qCEntityValueUnion(true);
        written.m_fTargetHeightValuePicker.m_oDefault.SetFloat(1.5f);
        written.m_oLeaveStatePicker.m_oMainId.SetNameString("leave"_qs);
        meta->SetVersion(1, minor);
        const std::string text = SaveToText(written);
        // The current version is back before the load, and also before the ASSERT that could leave
        // the test early.
        meta->SetVersion(1, 4);
        qCTkEntityCpntAggroAttackerSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << text;
        EXPECT_EQ(read.m_eAggroType, 3u);
        EXPECT_EQ(read.m_oDetectorPicker.m_oMainId.GetId(), qCHashId("detector"_qs).GetId());
        // Each minor adds one member: the attack state at 1, can-engage at 2, the target height at
        // 3 and the leave state at 4. Older text leaves the default, which for the height is 0.5.
        EXPECT_EQ(read.m_oAttackStatePicker.m_oMainId.GetId() == qCHashId("attack"_qs).GetId(), minor >= 1) << minor;
        EXPECT_EQ(read.m_bCanEngageValuePicker.m_oDefault.GetBool(), minor >= 2) << minor;
        EXPECT_EQ(read.m_fTargetHeightValuePicker.m_oDefault.GetFloat(), minor >= 3 ? 1.5f : 0.5f) << minor;
        EXPECT_EQ(read.m_oLeaveStatePicker.m_oMainId.GetId() == qCHashId("leave"_qs).GetId(), minor >= 4) << minor;
    }
    // A type above "Ranged" fails the read; the default type is "Melee".
    qCTkEntityCpntAggroAttackerSettings fresh;
    EXPECT_EQ(fresh.m_eAggroType, 2u);
    std::string text = SaveToText(fresh);
    // The type is found through its stored form, the first value of 2 that ends a line; the
    // assertion catches text without one.
    const size_t at = text.find("=2\n");
    ASSERT_NE(at, std::string::npos) << text;
    // One above the highest type, 3. The text is otherwise what was just saved, so the type alone
    // can fail the read.
    text.replace(at, 3, "=4\n");
    qCTkEntityCpntAggroAttackerSettings bad;
    EXPECT_FALSE(LoadFromText(text, bad)) << text;

    qCTkEntityCpntAggroTargetSettings target;
    // One of the three limits is changed; the others have to come back as their defaults, 3 for
    // chaos and 2 for ranged.
    target.m_iMaxMeleeAttackersValuePicker.m_oDefault = qCEntityValueUnion(i32(5));
    qCTkEntityCpntAggroTargetSettings targetRead;
    ASSERT_TRUE(LoadFromText(SaveToText(target), targetRead));
    EXPECT_EQ(targetRead.m_iMaxChaosAttackersValuePicker.m_oDefault.GetInt(), 3);
    EXPECT_EQ(targetRead.m_iMaxMeleeAttackersValuePicker.m_oDefault.GetInt(), 5);
    EXPECT_EQ(targetRead.m_iMaxRangedAttackersValuePicker.m_oDefault.GetInt(), 2);
}

namespace
{
// The bound counter comes first and the signal's own argument second, the form in which
// ConnectFunction is given it below.
void CountLeave(u32* count, qCTkEntityCpntAggroAttacker*)
{
    ++*count;
}

// Enemies whose attacker links a detector, an attack state, a leave state and a "ready" state
// whose activity is the can-engage value; a target seen through a node owned by its component.
class TkAggroAttackerTest : public TkAggroTest
{
protected:
    // The pointers lead into an entity owned by the fixture. The log is written to by listeners on
    // the attacker, so this object must stay at its address as long as the attacker can tell
    // anything.
    struct SEnemy
    {
        qCEntityCpntGpnDetector* m_pDetector;
        qCTkEntityCpntAggroAttacker* m_pAttacker;
        qIEntityCpnt* m_pAttack;
        qIEntityCpnt* m_pLeave;
        qIEntityCpnt* m_pReady;
        CTkValueLog m_oLog; // has target, aim point, aim vector, engaged: in the order told
    };

    void SetUp() override
    {
        // Runs first because it makes all types ready to engage, which the loop below replaces
        // with a value that follows a state.
        TkAggroTest::SetUp();
        m_oDetector.m_oName.SetNameString("detector"_qs);
        m_oAttack.m_oName.SetNameString("attack"_qs);
        m_oLeave.m_oName.SetNameString("leave"_qs);
        m_oReady.m_oName.SetNameString("ready"_qs);
        for (qCTkEntityCpntAggroAttackerSettings& settings : m_aAttackerSettings)
        {
            settings.m_oDetectorPicker.m_oMainId.SetNameString("detector"_qs);
            settings.m_oAttackStatePicker.m_oMainId.SetNameString("attack"_qs);
            settings.m_oLeaveStatePicker.m_oMainId.SetNameString("leave"_qs);
            settings.m_bCanEngageValuePicker.m_oDefault = qCEntityValueUnion(false);
            // From here on, activating the "ready" state is how a test says that the enemy can
            // engage, and deactivating it takes that back.
            settings.m_bCanEngageValuePicker.SetSource("ready"_qs, i32(qIEntityCpnt::kActiveValueId));
        }
        m_oTargetSettings.m_bInitiallyActive = true;
    }
    void TearDown() override
    {
        // The entities go first: their attackers still have listeners writing into the logs of the
        // enemies, which must therefore outlive them.
        m_vEntities.clear();
        m_vEnemies.clear();
        TkAggroTest::TearDown();
    }
    SEnemy& Enemy(u32 type, const qCVec3& position)
    {
        // The order of this list fixes the indices used below: detector 0, attacker 1, attack 2,
        // leave 3, ready 4.
        m_vEntities.push_back(std::make_unique<SOne>(
            Scene(),
            std::initializer_list<qIEntityCpntSettings*>{&m_oDetector, &m_aAttackerSettings[type], &m_oAttack, &m_oLeave,
                                                         &m_oReady},
            position));
        qCEntity& entity = m_vEntities.back()->m_oEntity;
        auto enemy = std::make_unique<SEnemy>();
        enemy->m_pDetector = m_vEntities.back()->Get<qCEntityCpntGpnDetector>();
        enemy->m_pAttacker = m_vEntities.back()->Get<qCTkEntityCpntAggroAttacker>();
        // The attack, leave and ready states share one class, so a search by class could not tell
        // them apart; they are taken by index.
        enemy->m_pAttack = entity.GetCpnts()[2];
        enemy->m_pLeave = entity.GetCpnts()[3];
        enemy->m_pReady = entity.GetCpnts()[4];
        // All four values go to one log, so the joined text shows their order across values and
        // not just within each.
        for (u32 id : {qCTkEntityCpntAggroAttacker::kHasTargetValueId, qCTkEntityCpntAggroAttacker::kAimPointValueId,
                       qCTkEntityCpntAggroAttacker::kAimVectorValueId, qCTkEntityCpntAggroAttacker::kEngagedValueId})
            enemy->m_pAttacker->GetValueListeners(id)->Append(
                qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&enemy->m_oLog));
        // Held by pointer, because both the listeners and the returned reference need the enemy to
        // stay at its address when more are added.
        m_vEnemies.push_back(std::move(enemy));
        return *m_vEnemies.back();
    }
    // The target's node seen by the enemy's detector.
    void See(SEnemy& enemy, qCTkEntityCpntAggroTarget* target)
    {
        // The node lives on the stack and is good for the length of this call; the attacker is
        // expected to take the target from its owner.
        qCGpn node;
        node.m_pOwner = target;
        node.m_pOwnerMetaClass = target->GetMetaClass();
        qCTVector<qCGpn*> nodes;
        nodes.Append(&node);
        enemy.m_pDetector->m_oOnDetectedList.Invoke(nodes, qSTime());
    }
    // The attack state runs and ends.
    static void Attack(SEnemy& enemy)
    {
        // A full run is needed: it is the end of the attack state that gives the place back.
        enemy.m_pAttack->Activate();
        enemy.m_pAttack->Deactivate();
    }

    qCEntityCpntGpnDetectorSettings m_oDetector;
    qCEntityCpntStateSettings m_oAttack, m_oLeave, m_oReady;
    std::vector<std::unique_ptr<SEnemy>> m_vEnemies;
};
} // namespace

TEST_F(TkAggroAttackerTest, TheProtocolThroughTheLinkedComponents)
{
    qCTkEntityCpntAggroTarget* target = Target(qCVec3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(target->IsActive());
    SEnemy& a = Enemy(2, qCVec3(3.0f, 0.0f, 0.0f));
    SEnemy& b = Enemy(2, qCVec3(0.0f, 0.0f, 4.0f));
    SEnemy& c = Enemy(2, qCVec3(-2.0f, 1.0f, 0.0f));
    ASSERT_NE(a.m_pAttacker, nullptr);
    // The attacker has to have found its detector by name, or nothing that See sends would reach
    // it.
    ASSERT_EQ(a.m_pAttacker->GetDetector(), a.m_pDetector);
    u32 left = 0;
    a.m_pAttacker->m_oLeaveSignal.ConnectFunction<&CountLeave>(&left);

    // Detected: assigned, has target told, then the aim (height 0.5; vector from the entity).
    See(a, target);
    // The aim point is the target's origin raised by 0.5, and the vector leads there from the
    // entity: (0, 0.5, 0) - (3, 0, 0) = (-3, 0.5, 0).
    EXPECT_EQ(a.m_oLog.Joined(), "1 (0 0.5 0) (-3 0.5 0) 1");
    EXPECT_EQ(a.m_pAttacker->GetTarget(), target);
    EXPECT_TRUE(a.m_pAttacker->IsPhaseRegistered(EntityPhase_PostUpdate));
    a.m_oLog.m_vValues.clear();
    a.m_pAttacker->PostUpdate(qSTime());
    EXPECT_EQ(a.m_oLog.Joined(), "(0 0.5 0) (-3 0.5 0) 1") << "every post-update";
    See(b, target);
    See(c, target);
    // All three are counted although none is ready yet: the published number follows the
    // assignments, not the places held.
    EXPECT_EQ(PublishedCount(), 3);

    // Ready in order with two melee places: the third waits.
    a.m_oLog.m_vValues.clear();
    // Each activation turns the can-engage value true and so asks for a place by itself, in the
    // order a, b, c.
    for (SEnemy* enemy : {&a, &b, &c})
        enemy->m_pReady->Activate();
    EXPECT_EQ(a.m_oLog.Joined(), "1");
    EXPECT_TRUE(b.m_pAttacker->IsEngaged());
    EXPECT_FALSE(c.m_pAttacker->IsEngaged());
    EXPECT_EQ(target->GetEngagedCount(2), 2u);

    // The first's attack ends: it gives its place back and the third takes it in the same call.
    a.m_oLog.m_vValues.clear();
    // The first is still ready but went behind the third when it was engaged, so the third comes
    // before it.
    Attack(a);
    EXPECT_EQ(a.m_oLog.Joined(), "0");
    EXPECT_FALSE(a.m_pAttacker->IsEngaged());
    EXPECT_TRUE(c.m_pAttacker->IsEngaged());
    EXPECT_FALSE(target->HasEngaged(*a.m_pAttacker));

    // Nobody else waiting and ready: the one giving its place back takes it again at once.
    a.m_pReady->Deactivate();
    // The queue is now a, b, c. The first is not ready and the third holds a place, which leaves
    // the second to take its own place again.
    Attack(b);
    EXPECT_TRUE(b.m_pAttacker->IsEngaged());
    EXPECT_FALSE(a.m_pAttacker->IsEngaged());
    // Ready again while a place is held by two others: it waits; the next freed place is its.
    a.m_pReady->Activate();
    EXPECT_FALSE(a.m_pAttacker->IsEngaged());
    Attack(b);
    EXPECT_TRUE(a.m_pAttacker->IsEngaged()) << "first ready in the queue";
    EXPECT_FALSE(b.m_pAttacker->IsEngaged());

    // Detection lost: released, told has target and engaged false, the count drops.
    c.m_oLog.m_vValues.clear();
    // Without detection the attacker also leaves the post-update phase, so no aim values follow
    // the two that are told here.
    c.m_pDetector->m_oOnDetectionChanged.Invoke(false);
    EXPECT_EQ(c.m_oLog.Joined(), "0 0");
    EXPECT_EQ(c.m_pAttacker->GetTarget(), nullptr);
    EXPECT_FALSE(c.m_pAttacker->IsPhaseRegistered(EntityPhase_PostUpdate));
    EXPECT_EQ(PublishedCount(), 2);

    // The leave state's activity raises the leave signal.
    a.m_pLeave->Activate();
    EXPECT_EQ(left, 1u);

    // The target goes: every attacker released.
    target->Deactivate();
    // The second was waiting and the first engaged; the deactivation has to release both kinds.
    EXPECT_EQ(a.m_pAttacker->GetTarget(), nullptr);
    EXPECT_EQ(b.m_pAttacker->GetTarget(), nullptr);
    EXPECT_EQ(PublishedCount(), 0);
    EXPECT_EQ(Aggro().GetTargets().GetCount(), 0u);
}

TEST_F(TkAggroAttackerTest, PlacesPerTypeFromTheTargetsPickedLimits)
{
    struct SCase
    {
        const char* m_pName;
        u32 m_uType;
        i32 m_iLimit;
        u32 m_uEngaged;
    };
    const SCase cases[] = {
        {"a limit of 0 keeps everyone waiting", 2, 0, 0},
        {"a negative limit, read unsigned, limits nothing", 3, -1, 3},
        {"no aggro: assigned and aiming, never engaged", 0, 5, 0},
        {"chaos with one place", 1, 1, 1},
    };
    for (const SCase& c : cases)
    {
        // The case's limit goes to its own type alone; the other two types keep their usual 3, 2
        // and 2.
        m_oTargetSettings.m_iMaxChaosAttackersValuePicker.m_oDefault = qCEntityValueUnion(c.m_uType == 1 ? c.m_iLimit : 3);
        m_oTargetSettings.m_iMaxMeleeAttackersValuePicker.m_oDefault = qCEntityValueUnion(c.m_uType == 2 ? c.m_iLimit : 2);
        m_oTargetSettings.m_iMaxRangedAttackersValuePicker.m_oDefault = qCEntityValueUnion(c.m_uType == 3 ? c.m_iLimit : 2);
        // The place of the case in the table sets the distance, so the targets of the four rounds
        // stand at 0, 100, 200 and 300 and the earlier enemies are far away. The loop variable has
        // to be a reference for the subtraction to work.
        qCTkEntityCpntAggroTarget* target = Target(qCVec3(100.0f * f32(&c - cases), 0.0f, 0.0f));
        const qCVec3 at = EntityOf(target)->GetPosition();
        // Assigned from the farthest to the nearest, so queue order and distance disagree and the
        // chaos case can tell which one decides.
        SEnemy* enemies[] = {&Enemy(c.m_uType, at + qCVec3(5.0f, 0.0f, 0.0f)), &Enemy(c.m_uType, at + qCVec3(4.0f, 0.0f, 0.0f)),
                             &Enemy(c.m_uType, at + qCVec3(3.0f, 0.0f, 0.0f))};
        for (SEnemy* enemy : enemies)
        {
            // Seen before ready, because the request for a place is made when the value turns true
            // and needs a target by then.
            See(*enemy, target);
            enemy->m_pReady->Activate();
            EXPECT_TRUE(enemy->m_pAttacker->HasTarget()) << c.m_pName;
        }
        // The limit of -1 becomes 4294967295 when read unsigned, so all three ranged attackers get
        // a place.
        EXPECT_EQ(target->GetEngagedCount(c.m_uType), c.m_uEngaged) << c.m_pName;
        if (c.m_uType != 1)
            continue;
        // Chaos: the freed place goes to the waiting ready attacker nearest to the target.
        ASSERT_TRUE(enemies[0]->m_pAttacker->IsEngaged());
        // The second enemy at distance 4 has waited in front of the third at 3, yet the third
        // takes the place.
        Attack(*enemies[0]);
        EXPECT_TRUE(enemies[2]->m_pAttacker->IsEngaged()) << "the nearest";
        EXPECT_FALSE(enemies[1]->m_pAttacker->IsEngaged());
    }
    // Ready before it has a target: no place at assignment, one when the value turns true again.
    qCTkEntityCpntAggroTarget* target = Target(qCVec3(0.0f, 0.0f, 50.0f));
    // The new target is built from what the last case left in the settings, where melee has two
    // places, so a full target is not what keeps this attacker out.
    SEnemy& early = Enemy(2, qCVec3(0.0f, 0.0f, 52.0f));
    early.m_pReady->Activate();
    See(early, target);
    EXPECT_FALSE(early.m_pAttacker->IsEngaged());
    // The value is already true, and activating the state again would change nothing; it has to
    // turn false first for the next true to count as a request.
    early.m_pReady->Deactivate();
    early.m_pReady->Activate();
    EXPECT_TRUE(early.m_pAttacker->IsEngaged());
    // The target's deactivation releases its attackers from the last assigned to the first.
    SEnemy& later = Enemy(2, qCVec3(0.0f, 0.0f, 53.0f));
    See(later, target);
    std::vector<qCTkEntityCpntAggroAttacker*> released;
    struct SOrder
    {
        // Records the loss of a target and passes over the true values, so the list holds the
        // releases in the order they are told.
        void On(const qCEntityValueUnionArg& arg)
        {
            if (!arg.GetValue().GetBool())
                m_pOut->push_back(m_pWho);
        }
        std::vector<qCTkEntityCpntAggroAttacker*>* m_pOut;
        qCTkEntityCpntAggroAttacker* m_pWho;
    } first{&released, early.m_pAttacker}, second{&released, later.m_pAttacker};
    // Each attacker has a recorder of its own, since the value carries no sender and both write to
    // the same list.
    early.m_pAttacker->m_vHasTargetListeners.Append(qCEntityValueListener::FromMember<&SOrder::On>(&first));
    later.m_pAttacker->m_vHasTargetListeners.Append(qCEntityValueListener::FromMember<&SOrder::On>(&second));
    target->Deactivate();
    EXPECT_EQ(released, (std::vector<qCTkEntityCpntAggroAttacker*>{later.m_pAttacker, early.m_pAttacker}));
    // The recorders are locals, while the attackers live until teardown and could tell them more,
    // so the listeners are removed first.
    early.m_pAttacker->m_vHasTargetListeners.Clear();
    later.m_pAttacker->m_vHasTargetListeners.Clear();
}
