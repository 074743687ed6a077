// Scheduled effects: applying settings copies and binds the timeline; the timeline, advanced by the
// scene graph's step, starts and stops the named runtimes, ends (or loops), holds at stick-time
// blocs and tells the listeners once; the pool recycles finished effects.
#include "effects/LightLensFlare.h"
#include "effects/particles/VisualEffectParticle.h"
#include "effects/scheduled/ScheduledVfx.h"
#include "effects/scheduled/ScheduledVfxSceneContext.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_framework/StickTimeBloc.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Random.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// One log shared by all the fake runtimes, so a test can check the order of starts and stops
// across several effects. It outlives each test, hence the clear in SetUp.
std::vector<std::string> gVfxEvents;

// A runtime that simulates nothing: it records the calls it gets and reports itself alive only
// when a test says so. That lets a test decide by hand when an effect counts as finished.
class CRuntimeA : public qIVisualEffect
{
    Q_META_CLASS(CRuntimeA, 0x7E5C4A01u)

public:
    void Start(const qSTime&) override
    {
        ++m_uStarts;
        gVfxEvents.push_back("start " + Name());
    }
    void Stop(bool immediate) override
    {
        // The flag of each call is kept in call order, so a test can compare the whole history:
        // Stop(false) then Stop(true) leaves {false, true}.
        m_vStops.push_back(immediate);
        gVfxEvents.push_back(std::string(immediate ? "kill " : "stop ") + Name());
    }
    void SetTransform(const qCMatrix4& m) override { m_mTransform = m; }
    // Independent of Start and Stop: a started runtime still reports dead until a test sets the
    // flag, and a stopped one reports alive while the flag is set.
    bool IsAlive() const override { return m_bAlive; }
    std::string Name() const
    {
        // The name comes from the settings entry, which ties a log line to the entry that a
        // control bloc named. A runtime without settings logs an empty name.
        const auto* settings = static_cast<const qIVisualEffectSetting*>(GetSettings());
        return settings ? settings->m_sName.CStr() : "";
    }
    std::vector<bool> m_vStops;
    u32 m_uStarts = 0;
    bool m_bAlive = false;
    qCMatrix4 m_mTransform;
};
// Adds nothing but its own meta class. It exists so that a lookup for CRuntimeA can be shown to
// skip a derived object.
class CRuntimeB : public CRuntimeA
{
    Q_META_CLASS(CRuntimeB, 0x7E5C4A02u)
};
// A particle-like runtime that passes the runtimes it contains.
class CContainer : public qIVisualEffect
{
    Q_META_CLASS(CContainer, 0x7E5C4A03u)

public:
    // Depth first, parent before children. A false from the visitor or from a child ends the walk
    // at once and is passed up, so a search stops at its first match and later siblings are not
    // visited.
    bool Traverse(qIRsRuntimeTraverser& traverser) override
    {
        if (!traverser.Visit(this))
            return false;
        for (const auto& child : m_vChildren)
            if (!child->Traverse(traverser))
                return false;
        return true;
    }
    // Owned here: a runtime placed in this vector is deleted with the container and must not be
    // deleted by the test.
    std::vector<std::unique_ptr<qIVisualEffect>> m_vChildren;
};

class CSettingA : public qIVisualEffectSetting
{
    Q_META_CLASS(CSettingA, 0x7E5C4A04u)

public:
    // Decides which runtime class an effect makes for this entry; RuntimeAt depends on it being
    // CRuntimeA.
    qIMetaClass* GetRuntimeMetaClass() const override { return CRuntimeA::GetStaticMetaClass(); }
    void DebugDraw(const qCMatrix4&, qCImRenderer&, const qSGoDebugDrawParams&) override {}
    void ComputeBounds(const qCMatrix4&, qCOBox3&) const override {}
};
class CSettingContainer : public CSettingA
{
    Q_META_CLASS(CSettingContainer, 0x7E5C4A05u)

public:
    qIMetaClass* GetRuntimeMetaClass() const override { return CContainer::GetStaticMetaClass(); }
};
} // namespace

// CContainer is registered with NoCopy because its vector of unique_ptr cannot be copied.
// CRuntimeB and CSettingContainer name their test base class as parent, so the reflected hierarchy
// matches the C++ one.
Q_META_CLASS_REGISTER(CRuntimeA, qIVisualEffect, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CRuntimeB, CRuntimeA, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CContainer, qIVisualEffect, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CSettingA, qIVisualEffectSetting, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CSettingContainer, CSettingA, MetaClassOption_NoCopy, nullptr)

namespace
{
// The settings take ownership of the entry and free it with themselves; the returned pointer is
// only for further set-up. The name is what control blocs are matched against.
CSettingA* AddEntry(qCScheduledVfxSettings& settings, const char* name)
{
    auto* entry = new CSettingA;
    entry->m_sName = qCTString<qChar>(name);
    settings.m_oSetting.AddSettings(entry);
    return entry;
}

// The bloc covers start to start + duration, so (1.0, 0.5) runs from 1.0 s to 1.5 s. The length of
// the timeline is not adjusted, so callers set m_fDuration themselves. The name is not checked
// here, which lets tests add blocs that match no entry.
qCVfxControlCineBloc* AddControl(qCCinematic& cine, const char* name, f32 start, f32 duration)
{
    auto* bloc = new qCVfxControlCineBloc;
    bloc->m_sVfxName = qCTString<qChar>(name);
    bloc->m_fStartTime = start;
    bloc->SetDuration(duration);
    cine.AddBloc(bloc);
    return bloc;
}

// Sets the bloc's own name, the one events and name queries use, as opposed to m_sVfxName, which
// selects an entry of the effect list.
template <class T>
T* AddNamedBloc(qCCinematic& cine, const char* name, f32 start)
{
    auto* bloc = new T;
    bloc->m_sBlocName = qCTString<qChar>(name);
    bloc->m_fStartTime = start;
    cine.AddBloc(bloc);
    return bloc;
}

// The cast is unchecked: it holds only where the entry at this index makes a CRuntimeA, as those
// from AddEntry do. A CSettingContainer entry makes a CContainer, which is not a CRuntimeA.
CRuntimeA* RuntimeAt(qCScheduledVfx& effect, u32 index)
{
    return static_cast<CRuntimeA*>(effect.GetRuntimes().GetRuntime(index));
}

// The first parameter is the pointer bound when the delegate is made, so each test collects into
// its own vector.
void RecordEvent(std::vector<std::string>* out, const qCGameNamedEvent& event)
{
    out->push_back(event.GetName().CStr());
}

// Keeps every call in order rather than a bare count, so both the order in which effects end and a
// repeated call for the same effect show up.
struct SFinishCounter
{
    void OnFinished(qCScheduledVfx* effect) { m_vFinished.push_back(effect); }
    std::vector<qCScheduledVfx*> m_vFinished;
};

// Gives each test two settings objects that differ only in the loop flag: one entry "Spark", a 4 s
// timeline and a random range of 0.5. They are fixture members, so they outlive the effects that
// test bodies make on the stack and point at them.
class ScheduledVfxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        gVfxEvents.clear();
        for (qCScheduledVfxSettings* settings : {&m_First, &m_Second})
        {
            AddEntry(*settings, "Spark");
            // Added before the control bloc: the binding test expects the event bloc at index 0
            // and the control bloc at index 1.
            settings->m_oCine.AddBloc(new qCVfxEventCineBloc);
            AddControl(settings->m_oCine, "Spark", 0.0f, 1.0f);
            settings->m_oCine.m_fDuration = 4.0f;
            settings->m_fRandBetweenLoop = 0.5f;
        }
        m_Second.m_bLoop = true;
    }

    qCScheduledVfxSettings m_First, m_Second;
};

TEST_F(ScheduledVfxTest, BindingCopiesTheTimelineAndBindsItsBlocs)
{
    // Pins the registered name, id, parent and version. Stored data carry the id and the version,
    // so changing either affects what older files mean.
    ExpectRegisteredClass(qCScheduledVfxSettings::GetStaticMetaClass(),
                          {"qCScheduledVfxSettings", 0x0052992Bu, "qISerializable", {1, 2}, "Scheduled VFX Settings"});
    EXPECT_EQ(qCScheduledVfx::kTypeId, 0x03108492u);
    EXPECT_EQ(qCScheduledVfxPool::kTypeId, 0x0310ABA3u);

    qCScheduledVfx effect;
    effect.Setup(&m_First, qCScheduledVfx::Loop_FromSettings);
    const qCCinematic& cine = effect.GetCinematic();
    ASSERT_EQ(cine.m_vpBlocs.GetCount(), 2u);
    EXPECT_TRUE(cine.m_bActive);
    // The casts rely on the order in which SetUp added the blocs. Event blocs report to the effect
    // itself, while a control bloc points at the runtime made from the entry it names.
    EXPECT_EQ(static_cast<qCVfxEventCineBloc*>(cine.m_vpBlocs[0])->GetListener(), &effect);
    auto* control = static_cast<qCVfxControlCineBloc*>(cine.m_vpBlocs[1]);
    ASSERT_EQ(effect.GetRuntimes().GetCount(), 1u);
    EXPECT_EQ(control->GetEffect(), effect.GetRuntimes().GetRuntime(0));
    EXPECT_EQ(effect.m_fBaseDuration, 4.0f);
    EXPECT_EQ(effect.m_fRandomRange, 0.5f);
    // Binding writes the listener and the runtime into the blocs. As the effect binds its own
    // copies, several effects can play from the same settings without overwriting each other.
    EXPECT_NE(cine.m_vpBlocs[0], m_First.m_oCine.m_vpBlocs[0]);

    // The same settings again: no restart, the runtimes re-synced in place, the blocs new objects.
    effect.Start();
    const qICineBloc* before = cine.m_vpBlocs[0];
    CRuntimeA* runtime = RuntimeAt(effect, 0);
    // Counted after Start and just before the second Setup, so an unchanged count shows that this
    // Setup alone sent the runtime no stop.
    const size_t stops = runtime->m_vStops.size();
    effect.Setup(&m_First, qCScheduledVfx::Loop_FromSettings);
    EXPECT_EQ(runtime->m_vStops.size(), stops);
    EXPECT_EQ(effect.GetRuntimes().GetRuntime(0), runtime);
    EXPECT_NE(cine.m_vpBlocs[0], before);

    // A bloc naming no entry, or no name, drives nothing.
    qCScheduledVfxSettings unmatched;
    // "Sparkle" begins with "Spark", so a lookup by prefix would wrongly bind the first bloc
    // below.
    AddEntry(unmatched, "Sparkle");
    AddControl(unmatched.m_oCine, "Spark", 0.0f, 1.0f);
    AddControl(unmatched.m_oCine, "", 0.0f, 1.0f);
    qCScheduledVfx other;
    other.Setup(&unmatched, qCScheduledVfx::Loop_FromSettings);
    for (qICineBloc* bloc : other.GetCinematic().m_vpBlocs)
        EXPECT_EQ(static_cast<qCVfxControlCineBloc*>(bloc)->GetEffect(), nullptr);
}

// A control bloc takes the instance at the index of the first entry of its exact name.
TEST_F(ScheduledVfxTest, ControlBlocsResolveTheirEffectByEntryName)
{
    // The list has an empty name at index 0 and "Smoke" at both 2 and 3, so the cases can tell a
    // first match from a last one and an unnamed bloc from an unnamed entry.
    qCScheduledVfxSettings settings;
    for (const char* name : {"", "Spark", "Smoke", "Smoke"})
        AddEntry(settings, name);
    CRuntimeA effects[4];
    qCTVector<qIVisualEffect*> list;
    for (CRuntimeA& effect : effects)
        list.Append(&effect);
    struct Case
    {
        const char* m_szName;
        const qIVisualEffect* m_pExpected;
    };
    // "Smoke" gives index 2, not 3. "Smok" and "Smoke " are each one character off and match
    // nothing. The empty name gives null even though entry 0 is unnamed too.
    const Case cases[] = {
        {"Smoke", &effects[2]}, {"Spark", &effects[1]}, {"Smok", nullptr}, {"Smoke ", nullptr}, {"", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        qCVfxControlCineBloc bloc;
        // Bound to another runtime first: the cases that expect null then show that resolving
        // clears an earlier binding instead of leaving it.
        bloc.SetEffect(&effects[3]);
        bloc.m_sVfxName = qCTString<qChar>(c.m_szName);
        bloc.ResolveEffect(settings.m_oSetting, list);
        EXPECT_EQ(bloc.GetEffect(), c.m_pExpected);
    }
    qCVfxControlCineBloc last;
    last.m_sVfxName = "Smoke"_qs;
    // Now there are four entries but one instance. "Smoke" still resolves to index 2, which lies
    // past the list's single element, so the result has to be null, not an out-of-range read.
    list.Clear();
    list.Append(&effects[0]);
    last.ResolveEffect(settings.m_oSetting, list);
    EXPECT_EQ(last.GetEffect(), nullptr) << "an entry past the instances has none";
}

TEST_F(ScheduledVfxTest, NewSettingsKeepThePlayingStateAndLoopModesDecide)
{
    struct SCase
    {
        bool m_bPlaying;
        i32 m_iLoopMode;
        bool m_bLoop;
    };
    // m_Second has its loop flag set. Loop_FromSettings therefore gives true, Loop_Off overrides
    // that flag with false, and Loop_On gives true whatever the settings say.
    const SCase cases[] = {
        {true, qCScheduledVfx::Loop_FromSettings, true},
        {false, qCScheduledVfx::Loop_Off, false},
        {true, qCScheduledVfx::Loop_On, true},
    };
    qCSceneGraph graph;
    for (const SCase& c : cases)
    {
        qCBasic3dGraphNode node;
        graph.GetRoot().AddChild(&node);
        qCScheduledVfx effect;
        effect.Attach(&node);
        // m_First does not loop, so a true flag here can only come from the mode. It also means
        // that the Loop_Off case below really changes the flag from true to false.
        effect.Setup(&m_First, qCScheduledVfx::Loop_On);
        EXPECT_TRUE(effect.m_bLoop);
        if (c.m_bPlaying)
            effect.Start();
        effect.Setup(&m_Second, c.m_iLoopMode);
        // Setup with different settings neither starts an idle effect nor leaves a running one
        // stopped; being registered with the scene graph's step goes along with playing here.
        EXPECT_EQ(effect.IsPlaying(), c.m_bPlaying);
        EXPECT_EQ(effect.IsRegistered(), c.m_bPlaying);
        EXPECT_EQ(effect.m_bLoop, c.m_bLoop);
        EXPECT_EQ(effect.GetSettings(), &m_Second);
        // Detach comes before the node leaves the graph and goes out of scope, and it also takes a
        // playing effect off the step.
        effect.Detach();
        EXPECT_FALSE(effect.IsRegistered());
        node.RemoveFromParent();
    }
    qCScheduledVfx effect;
    effect.Setup(&m_First, qCScheduledVfx::Loop_FromSettings);
    EXPECT_FALSE(effect.m_bLoop);
    // The restart follows the step, not the playing flag: started without a node, the effect
    // plays unregistered and new settings leave it stopped.
    effect.Start();
    ASSERT_TRUE(effect.IsPlaying());
    ASSERT_FALSE(effect.IsRegistered());
    effect.Setup(&m_Second, qCScheduledVfx::Loop_FromSettings);
    EXPECT_FALSE(effect.IsPlaying());
}

TEST_F(ScheduledVfxTest, FindRuntimeByTypeWalksInOrder)
{
    qCScheduledVfx effect;
    EXPECT_EQ(effect.FindRuntimeByType(CRuntimeA::GetStaticMetaClass()), nullptr);
    qCScheduledVfxSettings settings;
    settings.m_oSetting.AddSettings(new CSettingContainer);
    // A plain CRuntimeA at index 1, after the container. It would match too, so finding the nested
    // one instead shows that the walk enters the container before it moves on.
    settings.m_oSetting.AddSettings(new CSettingA);
    effect.Setup(&settings, qCScheduledVfx::Loop_FromSettings);
    ASSERT_EQ(effect.GetRuntimes().GetCount(), 2u);
    auto* container = static_cast<CContainer*>(effect.GetRuntimes().GetRuntime(0));
    // The walk meets the container, nestedB, nestedA and then runtime 1. Searching for CRuntimeA
    // passes over nestedB, whose class is only derived from it, and ends at nestedA. Ownership
    // passes to the container below; the raw pointers are kept for comparison.
    auto* nestedB = new CRuntimeB;
    auto* nestedA = new CRuntimeA;
    container->m_vChildren.emplace_back(nestedB);
    container->m_vChildren.emplace_back(nestedA);
    // A derived class does not match; the first one met wins.
    EXPECT_EQ(effect.FindRuntimeByType(CRuntimeA::GetStaticMetaClass()), nestedA);
    EXPECT_EQ(effect.FindRuntimeByType(CRuntimeB::GetStaticMetaClass()), nestedB);
    // Every runtime here derives from qIVisualEffect but none is exactly that class, so the whole
    // walk ends without a match.
    EXPECT_EQ(effect.FindRuntimeByType(qIVisualEffect::GetStaticMetaClass()), nullptr);
}

// A timeline of two entries run by the scene graph's step: each runtime starts when the time
// enters its bloc and stops (not immediately) when it leaves; the end stops the step and calls the
// listeners once. Two effects share the one step and update in start order.
TEST_F(ScheduledVfxTest, TheStepRunsTheTimelineAndTheEndIsToldOnce)
{
    // Flash covers 0 to 0.5 s and Smoke 1.0 to 1.5 s of a 2 s timeline. With frames of 0.6 s the
    // time reads 0.6 (Flash stops), 1.2 (Smoke starts), 1.8 (Smoke stops) and 2.4 (past the end).
    qCScheduledVfxSettings settings;
    AddEntry(settings, "Flash");
    AddEntry(settings, "Smoke");
    AddControl(settings.m_oCine, "Flash", 0.0f, 0.5f);
    AddControl(settings.m_oCine, "Smoke", 1.0f, 0.5f);
    settings.m_oCine.m_fDuration = 2.0f;

    qCSceneGraph graph;
    qCBasic3dGraphNode nodes[2];
    qCScheduledVfx effects[2];
    SFinishCounter counter;
    for (u32 i = 0; i < 2; ++i)
    {
        graph.GetRoot().AddChild(&nodes[i]);
        effects[i].Attach(&nodes[i]);
        effects[i].Setup(&settings, qCScheduledVfx::Loop_Off);
        effects[i].GetFinishedListeners().ConnectMember<&SFinishCounter::OnFinished>(&counter);
    }
    effects[0].Start();
    // Start itself enters the blocs at time 0: the runtime has started before any frame has run.
    EXPECT_EQ(gVfxEvents, (std::vector<std::string>{"start Flash"}));
    effects[1].Start();
    qCScheduler& steps = graph.GetLocalSteps();
    // Both effects are playing, yet the scheduler holds a single step: the second effect joined
    // the one the first had registered.
    EXPECT_EQ(steps.GetStepCount(), 1u);
    EXPECT_NE(steps.FindStep(1000, 0x03108492u), nullptr);
    EXPECT_EQ(effects[0].GetUpdateScheduler(), &steps);

    gVfxEvents.clear();
    qSTime time;
    // The clock is advanced first and then handed to the scheduler, as the step reads the elapsed
    // time from it. The same clock runs on through the whole test.
    const auto frame = [&](f32 dt) {
        time.Advance(dt);
        steps.Update(time);
    };
    frame(0.6f);
    EXPECT_EQ(gVfxEvents, (std::vector<std::string>{"stop Flash", "stop Flash"}));
    frame(0.6f);
    EXPECT_EQ(gVfxEvents.back(), "start Smoke");
    frame(0.6f);
    frame(0.6f);
    EXPECT_EQ(counter.m_vFinished, (std::vector<qCScheduledVfx*>{&effects[0], &effects[1]}));
    EXPECT_FALSE(effects[0].IsRegistered());
    // The step is removed once the last playing effect has ended, and the listeners are dropped
    // after they were told. An effect that plays again therefore needs its listeners connected
    // again, as the loop below does.
    EXPECT_EQ(steps.GetStepCount(), 0u);
    EXPECT_EQ(effects[0].GetFinishedListeners().GetCount(), 0u);
    // One more frame after the end: the count must stay at two, which shows that no effect is told
    // of twice.
    frame(0.6f);
    EXPECT_EQ(counter.m_vFinished.size(), 2u);

    // A looping timeline, and one of duration 0, never finish by themselves; Stop ends them.
    for (const bool loop : {true, false})
    {
        // The timeline is changed before Setup because the effect plays a copy; a later change to
        // the settings would not reach it. Ten frames of 0.6 s make 6 s, three times the 2 s
        // length, so an effect that could end would have done so.
        settings.m_oCine.m_fDuration = loop ? 2.0f : 0.0f;
        effects[0].Setup(&settings, loop ? qCScheduledVfx::Loop_On : qCScheduledVfx::Loop_Off);
        effects[0].GetFinishedListeners().ConnectMember<&SFinishCounter::OnFinished>(&counter);
        effects[0].Start();
        for (int i = 0; i < 10; ++i)
            frame(0.6f);
        EXPECT_TRUE(effects[0].IsPlaying());
        EXPECT_EQ(counter.m_vFinished.size(), 2u);
        // Stopping a playing effect does tell its listeners, unlike stopping an idle one. The
        // entry added here is popped below so that the second pass starts from two again.
        effects[0].Stop(false);
        EXPECT_EQ(counter.m_vFinished.size(), 3u);
        EXPECT_FALSE(effects[0].IsRegistered());
        counter.m_vFinished.pop_back();
    }
    for (u32 i = 0; i < 2; ++i)
    {
        effects[i].Detach();
        nodes[i].RemoveFromParent();
    }
}

// The stored flag is kept with the data only: a flagged bloc starts and stops its effect as any.
TEST_F(ScheduledVfxTest, FlaggedControlBlocsStartAndStopTheirEffectAsAny)
{
    for (const bool flag : {false, true})
    {
        // The bloc is driven by hand, without a timeline or an effect, so each start and stop
        // counted comes from one direct call.
        CRuntimeA runtime;
        qCVfxControlCineBloc bloc;
        bloc.m_bStoredFlag = flag;
        bloc.SetEffect(&runtime);
        bloc.OnStart({});
        EXPECT_TRUE(bloc.IsPlaying());
        EXPECT_EQ(runtime.m_uStarts, 1u) << flag;
        bloc.OnStop({});
        EXPECT_FALSE(bloc.IsPlaying());
        EXPECT_EQ(runtime.m_vStops.size(), 1u) << flag;
    }
}

TEST_F(ScheduledVfxTest, StopOfAnIdleEffectCallsNoListenerAndPausingHoldsTheTime)
{
    qCSceneGraph graph;
    qCBasic3dGraphNode node;
    graph.GetRoot().AddChild(&node);
    qCScheduledVfx effect;
    effect.Attach(&node);
    effect.Setup(&m_First, qCScheduledVfx::Loop_Off);
    SFinishCounter counter;
    effect.GetFinishedListeners().ConnectMember<&SFinishCounter::OnFinished>(&counter);
    CRuntimeA* runtime = RuntimeAt(effect, 0);
    // Idle, the effect still passes each stop on to its runtimes with its flag, since their
    // particles may live on after the effect ended; only the listeners are left out.
    effect.Stop(false);
    effect.Stop(true);
    EXPECT_TRUE(counter.m_vFinished.empty());
    EXPECT_EQ(runtime->m_vStops, (std::vector<bool>{false, true}));

    effect.Start();
    effect.SetPaused(true);
    qSTime time;
    // A single advance serves both updates, so each sees 3 s elapsed. The paused one leaves the
    // time at 0 and the resumed one moves it to 3, not 6: time missed in a pause is not made up.
    // The timeline is at least 4 s long, so it does not end here.
    time.Advance(3.0f);
    graph.GetLocalSteps().Update(time);
    EXPECT_EQ(effect.GetCinematic().GetPlayer().m_fCurTime, 0.0f);
    effect.SetPaused(false);
    graph.GetLocalSteps().Update(time);
    EXPECT_EQ(effect.GetCinematic().GetPlayer().m_fCurTime, 3.0f);
    EXPECT_TRUE(effect.IsAlive());
    effect.Stop(true);
    EXPECT_FALSE(effect.IsAlive());
    // After the stop, IsAlive depends on the runtimes alone. Above it was true with this flag
    // still false, because the effect was playing.
    runtime->m_bAlive = true;
    EXPECT_TRUE(effect.IsAlive());
    runtime->m_bAlive = false;
    effect.Detach();
    node.RemoveFromParent();
}

TEST_F(ScheduledVfxTest, ARandomRangeLengthensTheTimelineAtEachStart)
{
    qCScheduledVfxSettings settings;
    settings.m_oCine.m_fDuration = 2.0f;
    settings.m_fRandBetweenLoop = 0.5f;
    qCScheduledVfx effect;
    effect.Setup(&settings, qCScheduledVfx::Loop_Off);
    // The effect draws from the shared generator seeded here, and the local state replays the same
    // sequence through RandomStep. The prediction holds only while nothing else draws between this
    // seed and the two starts, and while each start draws once.
    qSRand(7);
    u32 state = 7;
    // With a length of 2 and a range of 0.5 the added time begins at 1.5 and spans 1.0. The
    // remainder is 0 to 999, so the factor is 0 to 0.999: a remainder of 250 would add 1.75 s and
    // make the timeline 3.75 s long.
    const f32 first = 1.5f + f32(RandomStep(state) % 1000) * 0.001f * 1.0f;
    const f32 second = 1.5f + f32(RandomStep(state) % 1000) * 0.001f * 1.0f;
    effect.Start();
    const f32 once = effect.GetCinematic().m_fDuration;
    EXPECT_FLOAT_EQ(once, 2.0f + first);
    EXPECT_GE(once - 2.0f, 1.5f);
    EXPECT_LT(once - 2.0f, 2.5f);
    effect.Start();
    // The second start adds to the length already extended, not to the original 2 s. If the two
    // draws were 1.75 and 2.0, the length would go from 2 to 3.75 to 5.75.
    EXPECT_FLOAT_EQ(effect.GetCinematic().m_fDuration, once + second);
    // Applying again brings the base length back.
    effect.GetCinematic().m_fDuration = 9.0f;
    settings.ApplyTo(effect, qCScheduledVfx::Loop_Off);
    EXPECT_EQ(effect.GetCinematic().m_fDuration, 2.0f);
}

// A stick-time bloc holds the time until an event of its name; an event that came first lets the
// bloc pass. The name queries are exact.
TEST_F(ScheduledVfxTest, StickTimeBlocsHoldUntilTheirEvent)
{
    // The glow bloc is longer than the 3 s timeline, so it plays across the hold. The unnamed
    // event bloc at 0.5 s comes before the stick-time bloc at 1.0 s and fires while time still
    // runs.
    qCScheduledVfxSettings settings;
    AddEntry(settings, "Glow");
    AddControl(settings.m_oCine, "Glow", 0.0f, 5.0f);
    AddNamedBloc<qCStickTimeBloc>(settings.m_oCine, "end", 1.0f);
    AddNamedBloc<qCVfxEventCineBloc>(settings.m_oCine, "", 0.5f);
    settings.m_oCine.m_fDuration = 3.0f;
    qCSceneGraph graph;
    qCBasic3dGraphNode node;
    graph.GetRoot().AddChild(&node);
    qCScheduledVfx effect;
    effect.Attach(&node);
    effect.Setup(&settings, qCScheduledVfx::Loop_Off);

    EXPECT_TRUE(effect.HasStickTimeBloc(""_qs));
    EXPECT_TRUE(effect.HasStickTimeBloc("end"_qs));
    // Shorter by one letter, so a prefix match would be caught. The last query below shows that a
    // stick-time bloc's name does not count as an event bloc.
    EXPECT_FALSE(effect.HasStickTimeBloc("en"_qs));
    EXPECT_TRUE(effect.HasEventBloc(""_qs));
    EXPECT_FALSE(effect.HasEventBloc("end"_qs));

    std::vector<std::string> events;
    effect.SetNamedEventDelegate(qCScheduledVfx::NamedEventDelegate::FromFunction<&RecordEvent>(&events));
    effect.Start();
    qSTime time;
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            time.Advance(0.6f);
            graph.GetLocalSteps().Update(time);
        }
    };
    // Frames reach 0.6 and then 1.2, where the bloc at 1.0 s is found and the time stops. The hold
    // keeps the frame's own time instead of moving back to 1.0, and the next two frames add
    // nothing; without it the time would be 2.4.
    frames(4);
    EXPECT_EQ(events, (std::vector<std::string>{""}));
    const f32 held = effect.GetCinematic().GetPlayer().m_fCurTime;
    EXPECT_NEAR(held, 1.2f, 1e-5f);
    EXPECT_TRUE(effect.IsPlaying());
    // An event of another name must not release the hold, so the time after one more frame is
    // compared exactly, not within a tolerance.
    effect.SendNamedEvent(qCGameNamedEvent("other"_qs));
    frames(1);
    EXPECT_EQ(effect.GetCinematic().GetPlayer().m_fCurTime, held);
    effect.SendNamedEvent(qCGameNamedEvent("end"_qs));
    // Four frames take the time from 1.2 to 3.6, past the end at 3 s.
    frames(4);
    EXPECT_FALSE(effect.IsPlaying());

    // Released before it is reached: it lets the time pass.
    effect.Start();
    effect.SendNamedEvent(qCGameNamedEvent("end"_qs));
    // Six frames make 3.6 s, just enough to end a 3 s timeline if no frame is lost to the hold.
    frames(6);
    EXPECT_FALSE(effect.IsPlaying());
    effect.Detach();
    node.RemoveFromParent();
}

TEST_F(ScheduledVfxTest, SettingsStoreTheirVersionedMembersAndCheckBlocNames)
{
    qCScheduledVfxSettings settings;
    EXPECT_EQ(settings.m_oCine.m_fDuration, 5.0f);
    EXPECT_FALSE(settings.m_bLoop);
    // The default is global state read by the constructor. It has to be put back: the 1.0 data
    // below hold no loop flag and are expected to load as false, which is this default.
    SetScheduledVfxDefaultLoop(true);
    EXPECT_TRUE(qCScheduledVfxSettings().m_bLoop);
    SetScheduledVfxDefaultLoop(false);

    AddEntry(settings, "Spark");
    AddControl(settings.m_oCine, "Spark", 0.25f, 2.0f);
    AddControl(settings.m_oCine, "Missing", 0.0f, 1.0f);
    AddControl(settings.m_oCine, "", 0.0f, 1.0f);
    settings.m_bLoop = true;
    // The text is searched for this value further down, so it has to differ from the other numbers
    // stored here. It is also exact in binary, which allows the == after loading.
    settings.m_fRandBetweenLoop = 0.75f;
    settings.m_oCine.m_fDuration = 3.0f;
    const std::string text = SaveAsText(settings);
    {
        qCScheduledVfxSettings back;
        ASSERT_TRUE(LoadFromText(back, text)) << text;
        EXPECT_TRUE(back.m_bLoop);
        EXPECT_EQ(back.m_fRandBetweenLoop, 0.75f);
        EXPECT_EQ(back.m_oCine.m_fDuration, 3.0f);
        ASSERT_EQ(back.m_oSetting.GetCount(), 1u);
        ASSERT_EQ(back.m_oCine.m_vpBlocs.GetCount(), 3u);
        EXPECT_EQ(back.FindEntry("Spark"_qs), 0);
    }
    // Data of 1.0 stop after the timeline, of 1.1 after the loop flag.
    struct SOld
    {
        const char* m_pVersion;
        const char* m_pCut; // what older data do not hold
        bool m_bLoop;
    };
    // Each row names the version to write, the stored text of the first member that version lacks,
    // and the loop flag expected after loading. The flag is still true from 1.1 data but falls
    // back to the default from 1.0.
    for (const SOld& old : {SOld{"(1.1)", "f|=0.75", true}, SOld{"(1.0)", "b|=1", false}})
    {
        std::string older = text;
        // The number in brackets is the class id 0x0052992B in decimal. Finding this header first
        // makes the replacement below hit this class's version and not another class's (1.2). Both
        // version strings have five characters.
        const size_t version = older.find("qCScheduledVfxSettings[5413163](1.2)");
        ASSERT_NE(version, std::string::npos) << older;
        older.replace(older.find("(1.2)", version), 5, old.m_pVersion);
        // Searched from the end because these members are stored after the timeline, whose blocs
        // could hold an equal value earlier in the text.
        const size_t cut = older.rfind(old.m_pCut);
        ASSERT_NE(cut, std::string::npos) << older;
        const size_t lineEnd = older.find('\n', cut);
        // Removes the whole line with its newline. If the previous newline is at 100 and this
        // line's at 108, it erases 8 characters from 101 to 108.
        older.erase(older.rfind('\n', cut) + 1, lineEnd - older.rfind('\n', cut));
        if (std::string(old.m_pVersion) == "(1.0)")
        {
            // Data of 1.0 lack both members. The loop flag's line is gone by now, so the random
            // range's line goes as well.
            const size_t rand = older.rfind("f|=0.75");
            older.erase(older.rfind('\n', rand) + 1, older.find('\n', rand) - older.rfind('\n', rand));
        }
        qCScheduledVfxSettings back;
        ASSERT_TRUE(LoadFromText(back, older)) << older;
        EXPECT_EQ(back.m_bLoop, old.m_bLoop) << old.m_pVersion;
        // A member the data do not hold must read as 0 instead of failing the load, and the
        // timeline stored before it must still come through.
        EXPECT_EQ(back.m_fRandBetweenLoop, 0.0f) << old.m_pVersion;
        EXPECT_EQ(back.m_oCine.m_fDuration, 3.0f) << old.m_pVersion;
    }
    ExpectByteIdenticalRoundTrips<qCScheduledVfxSettings>([](qCScheduledVfxSettings& made) {
        AddEntry(made, "Spark");
        AddControl(made.m_oCine, "Spark", 0.5f, 1.5f);
        made.m_fRandBetweenLoop = 0.25f;
    });

    // The whole check is pass 0's: first the timeline's blocs (the empty name is the bloc's own
    // check), then the list lookup.
    qCCheckReport report;
    settings.Check(1, report, nullptr);
    ASSERT_EQ(report.GetEntryCount(), 0u);
    settings.Check(0, report, nullptr);
    // Three control blocs give two entries: "Spark" is in the list, the unnamed bloc is reported
    // by its own check and not a second time by the lookup, and "Missing" is reported by the
    // lookup.
    ASSERT_EQ(report.GetEntryCount(), 2u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "CineBloc with empty VFX name found");
    EXPECT_STREQ(report.GetEntry(1)->m_sMessage.CStr(), "VFX Scheduler : 'Missing' not found in the VFX list");
    EXPECT_EQ(report.GetEntry(0)->m_uSeverity, 1u);

    // The example: one control bloc "Particle1" over a 1 s timeline.
    qCScheduledVfxSettings example;
    example.InitDefault();
    EXPECT_EQ(example.m_oCine.m_fDuration, 1.0f);
    ASSERT_EQ(example.m_oCine.m_vpBlocs.GetCount(), 1u);
    EXPECT_STREQ(static_cast<qCVfxControlCineBloc*>(example.m_oCine.m_vpBlocs[0])->m_sVfxName.CStr(), "Particle1");
    // Its entry is a working particle effect: a general emitter and a billboard renderer drawing
    // with the default particle material.
    ASSERT_EQ(example.m_oSetting.GetCount(), 1u);
    // A checked cast, as the entry's class is part of what is tested; the null assertion has to
    // come before the entry is read.
    const auto* entry = dynamic_cast<const qCVisualEffectParticleSetting*>(example.m_oSetting.GetSettings(0));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->m_sName.CStr(), "Particle1");
    const qC3dParticleEffectSetting& effect = entry->m_oEffectSetting;
    ASSERT_EQ(effect.m_oEmitters.m_vpSettings.GetCount(), 1u);
    EXPECT_NE(dynamic_cast<const qC3dParticleEmitterSettings*>(effect.m_oEmitters.m_vpSettings[0]), nullptr);
    ASSERT_EQ(effect.m_oRenderers.m_vpSettings.GetCount(), 1u);
    const auto* billboard =
        dynamic_cast<const qI3dBillboardParticleRendererSettings*>(effect.m_oRenderers.m_vpSettings[0]);
    ASSERT_NE(billboard, nullptr);
    EXPECT_TRUE(billboard->m_oMaterial == qCResourceRef("samples"_qs, "Materials\\default_particle.mat.ot"_qs));
    EXPECT_EQ(effect.m_oEffectors.m_vpSettings.GetCount(), 0u);

    // The example is added to what the settings hold: a bloc already there stays, before it.
    qCScheduledVfxSettings held;
    AddEntry(held, "Spark");
    AddControl(held.m_oCine, "Spark", 0.5f, 1.5f);
    held.InitDefault();
    ASSERT_EQ(held.m_oCine.m_vpBlocs.GetCount(), 2u);
    EXPECT_STREQ(static_cast<qCVfxControlCineBloc*>(held.m_oCine.m_vpBlocs[0])->m_sVfxName.CStr(), "Spark");
    EXPECT_STREQ(static_cast<qCVfxControlCineBloc*>(held.m_oCine.m_vpBlocs[1])->m_sVfxName.CStr(), "Particle1");
    ASSERT_EQ(held.m_oSetting.GetCount(), 2u);
    // The existing bloc is kept but the length is not: InitDefault sets it to 1 s, although that
    // bloc runs from 0.5 to 2.0 s.
    EXPECT_EQ(held.m_oCine.m_fDuration, 1.0f);
}

// Data that list one entry or one bloc twice (a fuzzed level did): each is owned once, so it is
// kept once, and freeing the settings frees it once.
TEST_F(ScheduledVfxTest, EntriesAndBlocsListedTwiceAreKeptOnce)
{
    qCScheduledVfxSettings settings;
    AddEntry(settings, "Spark");
    AddControl(settings.m_oCine, "Spark", 0.0f, 1.0f);
    std::string text = SaveAsText(settings);
    u32 doubled = 0;
    // The pattern matches a one-element vector whose element is a reference, marked by the
    // ampersand. Once rewritten the length reads 2, so the search can resume from the same
    // position without finding that vector again.
    for (size_t at = text.find("u|Vector.Length=1\nVector[0]=&"); at != std::string::npos;
         at = text.find("u|Vector.Length=1\nVector[0]=&", at))
    {
        const size_t line = text.find("Vector[0]=", at);
        const size_t end = text.find('\n', line);
        // "Vector[0]=" has 10 characters, so what follows up to the newline is the reference.
        // Written out twice, it makes both elements name the same object.
        const std::string reference = text.substr(line + 10, end - line - 10);
        text.replace(at, end - at, "u|Vector.Length=2\nVector[0]=" + reference + "\nVector[1]=" + reference);
        ++doubled;
    }
    // One match is the entry list and one the bloc list. Any other number means that the stored
    // layout changed and the text no longer tests what it should.
    ASSERT_EQ(doubled, 2u) << text;
    CLogCapture log;
    qCScheduledVfxSettings back;
    ASSERT_TRUE(LoadFromText(back, text)) << text;
    EXPECT_EQ(back.m_oSetting.GetCount(), 1u);
    EXPECT_EQ(back.m_oCine.m_vpBlocs.GetCount(), 1u);
    EXPECT_TRUE(log.Contains("qCVisualEffectSettings: an entry listed more than once", qSLogLevel::Warn)) << log.Text();
    EXPECT_TRUE(log.Contains("Cinematic: a bloc listed more than once", qSLogLevel::Warn)) << log.Text();
}

// Spawns reuse the oldest finished effect whose runtimes are dead, without a new node, and it keeps
// the loop flag of its first spawn; releasing destroys every effect and node.
TEST_F(ScheduledVfxTest, ThePoolReusesFinishedEffects)
{
    qCGameScene scene;
    auto* context = new qCScheduledVfxSceneContext;
    scene.AddContext(context);
    qCSceneGraph& graph = scene.GetSceneGraph();
    // A 1 s timeline without a random range. No frame is run in this test, so effects end only
    // through the stop calls.
    m_Second.m_oCine.m_fDuration = 1.0f;
    m_Second.m_fRandBetweenLoop = 0.0f;
    qCScheduledVfxPool pool;
    const qCVec3 position(1.0f, 2.0f, 3.0f), scale(1.0f, 1.0f, 1.0f);
    const qCQuaternion rotation;
    // The parameter keeps a reference to the position, so the vectors are named locals that live
    // as long as it does, not temporaries.
    qCScheduledVfxParam param(position, rotation, scale);
    EXPECT_EQ(pool.Spawn(param), nullptr) << "not bound";
    pool.Bind(&m_Second, nullptr, &scene, &graph.GetRoot());
    param.m_iLoopMode = qCScheduledVfx::Loop_Off;
    // The two placements go different ways: the position moves the effect's node, while this
    // matrix is handed to the runtimes. The checks below use (1, 2, 3) for one and (0, 5, 0) for
    // the other to keep them apart.
    param.m_mTransform.SetTranslation(qCVec3(0.0f, 5.0f, 0.0f));
    qCScheduledVfx* first = pool.Spawn(param);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_FALSE(first->m_bLoop);
    EXPECT_EQ(context->GetEffects().GetCount(), 1u);
    EXPECT_EQ(static_cast<qCBasic3dGraphNode*>(first->GetNode())->GetPosition(), position);
    EXPECT_EQ(first->GetNode()->GetWorldPosition(), position);
    EXPECT_EQ(RuntimeAt(*first, 0)->m_mTransform.GetTranslation(), qCVec3(0.0f, 5.0f, 0.0f));
    // The key serves only as an identity to compare, so any address will do.
    first->SetOwnerKey(this);
    // The first effect is still playing, so the pool has to make another effect and another node.
    qCScheduledVfx* second = pool.Spawn(param);
    EXPECT_NE(second, first);
    EXPECT_EQ(pool.GetNodeCount(), 2u);

    // Only the owner's effect stops.
    pool.StopAllOwnedBy(this, false);
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(second->IsPlaying());
    // Stopped but with a live runtime, the first effect is not free yet: reusing it would cut off
    // what is still fading out. The next spawn therefore makes a third.
    RuntimeAt(*first, 0)->m_bAlive = true;
    param.m_iLoopMode = qCScheduledVfx::Loop_On;
    qCScheduledVfx* third = pool.Spawn(param);
    EXPECT_NE(third, first) << "a runtime still alive";
    RuntimeAt(*first, 0)->m_bAlive = false;
    // Now the first effect is stopped and its runtime dead, while the other two still play, so it
    // is the only one that can be reused. It keeps its loop flag although Loop_On is asked for,
    // but its owner key is cleared, and the node count stays at three.
    EXPECT_EQ(pool.Spawn(param), first);
    EXPECT_FALSE(first->m_bLoop) << "keeps its first spawn's loop flag";
    EXPECT_EQ(first->GetOwnerKey(), nullptr);
    EXPECT_EQ(pool.GetNodeCount(), 3u);
    pool.StopAll(true);
    for (u32 i = 0; i < pool.GetEffectCount(); ++i)
        EXPECT_FALSE(pool.GetEffect(i)->IsPlaying());

    // Released while playing: the step, the scene's list and the graph hold nothing of them.
    pool.Spawn(param);
    pool.ReleaseAll();
    EXPECT_EQ(pool.GetEffectCount(), 0u);
    EXPECT_EQ(context->GetEffects().GetCount(), 0u);
    EXPECT_EQ(graph.GetLocalSteps().GetStepCount(), 0u);
    EXPECT_TRUE(graph.GetRoot().GetChildren().IsEmpty());
    // ReleaseAll destroys the effects and nodes; Reset also drops the binding to the settings.
    pool.Reset();
    EXPECT_EQ(pool.GetSettings(), nullptr);
}

TEST_F(ScheduledVfxTest, AttachingTwiceIsRefusedAndDestructionDetaches)
{
    qCGameScene scene;
    auto* context = new qCScheduledVfxSceneContext;
    scene.AddContext(context);
    qCBasic3dGraphNode node;
    scene.GetSceneGraph().GetRoot().AddChild(&node);
    {
        qCScheduledVfx effect;
        // The scene is set before attaching, so the effect can enter the scene's list. After the
        // refused second Attach the list must still hold it once.
        effect.SetScene(nullptr, &scene);
        effect.Setup(&m_First, qCScheduledVfx::Loop_On);
        effect.Attach(&node);
        {
            CLogCapture log;
            effect.Attach(&node);
            EXPECT_TRUE(log.Contains("attached already", qSLogLevel::Warn)) << log.Text();
        }
        EXPECT_EQ(context->GetEffects().GetCount(), 1u);
        // The effect is left playing and attached when its scope ends. Its destructor alone has to
        // take it out of the scene's list and off the step, or both would keep a dangling pointer.
        effect.Start();
        EXPECT_TRUE(effect.IsRegistered());
    }
    EXPECT_EQ(context->GetEffects().GetCount(), 0u);
    EXPECT_EQ(scene.GetSceneGraph().GetLocalSteps().GetStepCount(), 0u);
    node.RemoveFromParent();
}

// Hands out made-up layer pointers, counted up from 1. They can be compared but must not be
// dereferenced. As the counter does not go back, a layer made after a removal differs from the
// earlier ones.
class CPipeline : public qILensLayerPipeline
{
public:
    qCLensRenderLayer* CreateLensLayer() override
    {
        m_vLayers.push_back(reinterpret_cast<qCLensRenderLayer*>(++m_uMade));
        return m_vLayers.back();
    }
    void RemoveLensLayer(qCLensRenderLayer* layer) override { std::erase(m_vLayers, layer); }
    std::vector<qCLensRenderLayer*> m_vLayers;
    std::uintptr_t m_uMade = 0;
};

// The duration base is reflected and abstract; its duration is stored after the bloc's own data,
// and the class sits in the stored class chain of every duration bloc.
TEST_F(ScheduledVfxTest, DurationBlocsStoreTheirDurationUnderTheirReflectedBase)
{
    const qIMetaClass* meta = qIDurationCineBloc::GetStaticMetaClass();
    ExpectRegisteredClass(meta, {"qIDurationCineBloc", 0x01391CFDu, "qICineBloc", {1, 0}, "Duration cinematic bloc"});
    EXPECT_TRUE(meta->HasFlags(MetaClass_Abstract));
    {
        CLogCapture log;
        // An abstract class yields null and an error in the log, so callers that create blocs from
        // a stored class have to handle null.
        EXPECT_EQ(meta->CreateInstance(), nullptr);
        EXPECT_TRUE(log.Contains("qIDurationCineBloc", qSLogLevel::Error)) << log.Text();
    }
    // Its parent is the duration base, not qICineBloc; that is what puts the base's section into
    // the stored data searched for below.
    ExpectRegisteredClass(qCVfxControlCineBloc::GetStaticMetaClass(), {"qCVfxControlCineBloc", 127740852u,
                                                                        "qIDurationCineBloc", {1, 1}, "VFX Schedule"});
    ExpectRegisteredClass(qICineBloc::GetStaticMetaClass(),
                          {"qICineBloc", 0x01391CFCu, "qISerializable", {1, 4}, "Cinematic bloc"});
    ExpectRegisteredClass(qCStickTimeBloc::GetStaticMetaClass(),
                          {"qCStickTimeBloc", 0x013920E3u, "qICineBloc", {1, 1}, "Stick time bloc"});

    qCVfxControlCineBloc bloc;
    EXPECT_EQ(bloc.GetDuration(), 1.0f);
    bloc.SetDuration(3.25f);
    bloc.m_sVfxName = "Spark"_qs;
    const std::string text = SaveAsText(bloc);
    // The ids are in decimal: 20520189 is 0x01391CFD, the duration base, and 20520188 is
    // 0x01391CFC, its parent qICineBloc. The base's version 1.0 stands between them.
    EXPECT_NE(text.find("qIDurationCineBloc[20520189](1.0)<[20520188]"), std::string::npos) << text;
    EXPECT_NE(text.find("f|=3.25"), std::string::npos) << text;
    qCVfxControlCineBloc back;
    ASSERT_TRUE(LoadFromText(back, text));
    EXPECT_EQ(back.GetDuration(), 3.25f);
    EXPECT_STREQ(back.m_sVfxName.CStr(), "Spark");
    ExpectByteIdenticalRoundTrips<qCVfxControlCineBloc>([](qCVfxControlCineBloc& made) { made.SetDuration(0.5f); });
    ExpectByteIdenticalRoundTrips<qCStickTimeBloc>([](qCStickTimeBloc& made) { made.m_fStartTime = 0.5f; });
}

TEST(LightLensFlare, OneSharedLayerWhileFlaresAreInPlay)
{
    CPipeline pipeline;
    // The count goes 1, 2, 1, 0: the second enter returns the existing layer, the first exit
    // leaves it in place and the second exit removes it.
    qCLensRenderLayer* first = EnterLensFlareScene(pipeline);
    EXPECT_EQ(EnterLensFlareScene(pipeline), first);
    ExitLensFlareScene(pipeline);
    EXPECT_EQ(pipeline.m_vLayers.size(), 1u);
    EXPECT_EQ(GetSharedLensLayer(), first);
    ExitLensFlareScene(pipeline);
    EXPECT_TRUE(pipeline.m_vLayers.empty());
    EXPECT_EQ(GetSharedLensLayer(), nullptr);
    ExitLensFlareScene(pipeline); // unbalanced: ignored
    EXPECT_EQ(GetLensFlaresInScene(), 0);
    // The extra exit left the count at 0 rather than -1, so this enter counts as the first again
    // and makes a new layer.
    qCLensRenderLayer* next = EnterLensFlareScene(pipeline);
    EXPECT_NE(next, first);
    // The count and the shared layer are global, while the pipeline is local to this test. Leaving
    // a flare entered would keep a layer of a destroyed pipeline for later tests.
    ExitLensFlareScene(pipeline);
}

TEST(LightLensFlare, FacingIsTheTurnedZAxis)
{
    const qCVec3 identity = GetLensFlareFacing(qCQuaternion());
    EXPECT_EQ(identity.m_fX, 0.0f);
    EXPECT_EQ(identity.m_fY, 0.0f);
    EXPECT_EQ(identity.m_fZ, 1.0f);
    // A half turn about y faces -z.
    qCQuaternion halfTurn;
    // With x and z at 0, y = 1 and w = 0, the turned z axis has z = 1 - 2(x² + y²) = 1 - 2 = -1. w
    // has to be cleared, as the default quaternion has it at 1.
    halfTurn.m_fY = 1.0f;
    halfTurn.m_fW = 0.0f;
    EXPECT_NEAR(GetLensFlareFacing(halfTurn).m_fZ, -1.0f, 1e-6f);
}
} // namespace
