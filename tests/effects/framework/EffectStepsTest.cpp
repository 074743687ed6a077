/*
 * Checks how effects join and leave the scheduler's frame through their step slots. Each test
 * object owns a slot and logs its name when updated, so the shared log shows the order in which
 * the scheduler ran them. Objects of one kind share a step, which appears with the first join and
 * goes with the last leave. The objects are locals, so they have left their slots by the end of
 * each test.
 */
#include "effects/framework/EffectSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace
{
// Shared by all kinds, so a test that reads it clears it first.
std::vector<std::string> gRuns;

// One effect kind per priority of the frame.
template <i32 TPriority>
struct SKind
{
    explicit SKind(std::string name) : m_sName(std::move(name)) {}
    void Update(const qSTime&)
    {
        // Logged before leaving, so the run that removes the object still counts.
        gRuns.push_back(m_sName);
        if (m_bLeaveInUpdate)
            m_oSlot.Leave(this);
    }
    std::string m_sName;
    // Makes the object leave while the scheduler is still running its step.
    bool m_bLeaveInUpdate = false;
    // The priority doubles as the step's id, so FindStep takes the same number twice. Since it is
    // a template argument, each kind is a type of its own with its own step.
    qCTEffectStepSlot<qCTEffectUpdateStep<SKind, &SKind::Update, TPriority, u32(TPriority)>> m_oSlot;
};

using SScheduled = SKind<EffectSteps::kScheduledVfxPriority>;
using STrail = SKind<EffectSteps::kTrailEffectPriority>;
using STrailGraphic = SKind<EffectSteps::kTrailGraphicPriority>;
using SParticle = SKind<EffectSteps::kParticleEffectPriority>;
using SBeam = SKind<EffectSteps::kBeamEffectPriority>;

TEST(EffectStepsTest, KindsRunByPriorityAndObjectsInJoinOrder)
{
    gRuns.clear();
    qCScheduler scheduler;
    SBeam beam("beam");
    SParticle particle("particle");
    STrail trail2("trail 2"), trail1("trail 1");
    STrailGraphic graphic("trail graphic");
    SScheduled scheduled("scheduled");
    // The joins are out of priority order on purpose, with beam first and scheduled last. Trail 1
    // joins before trail 2 although it is declared after it, so join order alone can put it first.
    EXPECT_TRUE(beam.m_oSlot.Join(&scheduler, &beam));
    particle.m_oSlot.Join(&scheduler, &particle);
    trail1.m_oSlot.Join(&scheduler, &trail1);
    graphic.m_oSlot.Join(&scheduler, &graphic);
    trail2.m_oSlot.Join(&scheduler, &trail2);
    scheduled.m_oSlot.Join(&scheduler, &scheduled);
    // Joining again adds nothing.
    EXPECT_FALSE(trail1.m_oSlot.Join(&scheduler, &trail1));
    // Six objects but five steps, because the two trails share one.
    EXPECT_EQ(scheduler.GetStepCount(), 5u);
    scheduler.Update(qSTime{});
    EXPECT_EQ(gRuns, (std::vector<std::string>{"scheduled", "trail 1", "trail 2", "trail graphic", "particle",
                                               "beam"}));
    for (auto* slotOwner : {&trail1, &trail2})
        slotOwner->m_oSlot.Leave(slotOwner);
    beam.m_oSlot.Leave(&beam);
    particle.m_oSlot.Leave(&particle);
    graphic.m_oSlot.Leave(&graphic);
    scheduled.m_oSlot.Leave(&scheduled);
    EXPECT_EQ(scheduler.GetStepCount(), 0u);
}

TEST(EffectStepsTest, AnEffectLeavingInItsUpdateEmptiesTheStepAndAJoinMakesItAgain)
{
    gRuns.clear();
    qCScheduler scheduler;
    SParticle particle("particle");
    // Joining without a scheduler is refused and leaves the slot free for the real join.
    EXPECT_FALSE(particle.m_oSlot.Join(nullptr, &particle));
    particle.m_oSlot.Join(&scheduler, &particle);
    particle.m_bLeaveInUpdate = true;
    scheduler.Update(qSTime{});
    EXPECT_FALSE(particle.m_oSlot.IsJoined());
    EXPECT_EQ(scheduler.GetStepCount(), 0u);
    // The step is gone, so this update must log nothing and the count stays at 1.
    scheduler.Update(qSTime{});
    EXPECT_EQ(gRuns.size(), 1u);
    // Leaving when not joined changes nothing.
    particle.m_oSlot.Leave(&particle);
    particle.m_bLeaveInUpdate = false;
    particle.m_oSlot.Join(&scheduler, &particle);
    EXPECT_NE(scheduler.FindStep(EffectSteps::kParticleEffectPriority, u32(EffectSteps::kParticleEffectPriority)),
              nullptr);
    particle.m_oSlot.Leave(&particle);
}

// Effects are no game atoms: each kind's step is the plain array step of its member.
TEST(EffectStepsTest, AKindsStepIsThePlainArrayStep)
{
    qCScheduler scheduler;
    SScheduled scheduled("scheduled");
    scheduled.m_oSlot.Join(&scheduler, &scheduled);
    // The literal pins the scheduled kind's priority and id at 1000; changing the constant makes
    // this lookup fail.
    const qIScheduleStep* step = scheduler.FindStep(1000, 1000u);
    ASSERT_NE(step, nullptr);
    // Dereferencing gives typeid the object's dynamic type, so even a class derived from the array
    // step would fail here.
    EXPECT_EQ(typeid(*step), typeid(qCTArrayScheduleStep<SScheduled, &SScheduled::Update>));
    scheduled.m_oSlot.Leave(&scheduled);
    EXPECT_EQ(scheduler.GetStepCount(), 0u);
}
} // namespace
