#include "kernel/system/Timer.h"

#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Text(const qCTString<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}

std::string PathOf(const qCTimer2& timer)
{
    qCTString<qChar> path;
    timer.GetPath(path);
    return Text(path);
}

// Records every notification as "added:name", "removed:name" or "renamed:name".
class CRecordingListener : public qITimerListener
{
public:
    std::vector<std::string> m_Events;

    void OnTimerAdded(qCTimer2* timer) override { m_Events.push_back("added:" + Text(timer->GetName())); }
    void OnTimerRemoved(qCTimer2* timer) override { m_Events.push_back("removed:" + Text(timer->GetName())); }
    void OnTimerNameChanged(qCTimer2* timer) override { m_Events.push_back("renamed:" + Text(timer->GetName())); }
};

using Events = std::vector<std::string>;
} // namespace

TEST(TimerTest, RingReadings)
{
    qCTimer2 timer("t"_qs);
    EXPECT_TRUE(timer.GetName() == "t"_qs);
    EXPECT_EQ(timer.GetAverageTicks(), 0u);
    EXPECT_EQ(timer.GetMaxTicks(), 0u);
    EXPECT_EQ(timer.GetDecayingPeakTicks(), 0u);
    EXPECT_EQ(timer.GetRecentAverageTicks(10), 0u);

    for (u64 ticks : {10, 40, 25})
        timer.AddSample(ticks);
    EXPECT_EQ(timer.GetSampleCount(), 3u);
    EXPECT_EQ(timer.GetRingCount(), 3u);
    EXPECT_EQ(timer.GetLastSample(), 25u);
    EXPECT_EQ(timer.GetAverageTicks(), 25u);
    EXPECT_EQ(timer.GetMaxTicks(), 40u);
    EXPECT_EQ(timer.GetRecentAverageTicks(2), 32u); // (40 + 25) / 2
    EXPECT_EQ(timer.GetRecentAverageTicks(0), 0u);
    EXPECT_EQ(timer.GetRecentAverageTicks(99), 25u);
    // Ages 3, 2, 1 of 3: weights 0, 1 - (2/3)^3, 1 - (1/3)^3.
    EXPECT_EQ(timer.GetDecayingPeakTicks(), u64(40.0 * f64(1.0f - 8.0f / 27.0f)));
    EXPECT_EQ(timer.GetTicks(qSTimerValueKind::Instant), 25u);
    EXPECT_EQ(timer.GetTicks(qSTimerValueKind::Mean), 25u);
    EXPECT_EQ(timer.GetTicks(qSTimerValueKind::Max), timer.GetDecayingPeakTicks());
    EXPECT_EQ(timer.GetTicks(3), 0u);
    EXPECT_TRUE(GetTimerValueKindName(0) == "Instant"_qs);
    EXPECT_TRUE(GetTimerValueKindName(1) == "Mean"_qs);
    EXPECT_TRUE(GetTimerValueKindName(2) == "Max"_qs);
    EXPECT_TRUE(GetTimerValueKindName(3).IsEmpty());

    // Past 256 samples the oldest leave the sum as they are overwritten.
    qCTimer2 full;
    EXPECT_TRUE(full.GetName() == "Unnamed"_qs);
    for (u64 i = 1; i <= 300; ++i)
        full.AddSample(i);
    EXPECT_EQ(full.GetRingCount(), 256u);
    EXPECT_EQ(full.GetAverageTicks(), (45 + 300) * 256 / 2 / 256); // samples 45 to 300
    EXPECT_EQ(full.GetMaxTicks(), 300u);
    EXPECT_EQ(full.GetRecentAverageTicks(4), (297 + 298 + 299 + 300) / 4u);
    // The newest sample weighs 1 - (1/256)^3, everything older less.
    EXPECT_EQ(full.GetDecayingPeakTicks(), u64(300.0 * f64(1.0f - 1.0f / (256.0f * 256.0f * 256.0f))));

    full.Reset();
    EXPECT_EQ(full.GetSampleCount(), 0u);
    EXPECT_EQ(full.GetAverageTicks(), 0u);
    full.AddSample(7);
    EXPECT_EQ(full.GetAverageTicks(), 7u);

    // Ticks of the cycle counter (nanoseconds) to microseconds.
    EXPECT_EQ(*timer.GetFrequency(), 1e9);
    EXPECT_DOUBLE_EQ(timer.ToMicroseconds(2500), 2.5);
    EXPECT_DOUBLE_EQ(timer.GetAverageMicroseconds(), 0.025);
}

TEST(TimerTest, StartStopAndStartOrder)
{
    qCRootTimer root;
    qCTimer2 a("a"_qs, &root);
    qCTimer2 b("b"_qs, &root);
    root.Start();
    a.Start();
    b.Start();
    EXPECT_EQ(root.GetStartOrder(), 0u);
    EXPECT_EQ(a.GetStartOrder(), 1u);
    EXPECT_EQ(b.GetStartOrder(), 2u);
    root.Start(); // the next frame numbers from 0 again
    a.Start();
    EXPECT_EQ(a.GetStartOrder(), 1u);
    a.Stop();
    root.Stop();
    EXPECT_EQ(a.GetSampleCount(), 1u);
    EXPECT_GE(root.GetLastSample(), a.GetLastSample());
}

TEST(TimerTest, TreePathsAndSearch)
{
    qCRootTimer root;
    EXPECT_TRUE(root.IsRoot());
    EXPECT_TRUE(root.GetName() == "Root"_qs);
    qCTimer2 frame("Frame"_qs, &root);
    qCTimer2 render("Render"_qs, &frame);
    qCTimer2 physics("Physics"_qs, &frame);
    qCTimer2 shadows("Shadows"_qs, &render);

    EXPECT_EQ(PathOf(shadows), "Root>Frame>Render>Shadows");
    EXPECT_EQ(frame.GetChildCount(), 2u);
    EXPECT_EQ(shadows.GetRoot(), &root);
    EXPECT_EQ(root.FindByName("Physics"_qs), &physics);
    EXPECT_EQ(render.FindByName("Physics"_qs), nullptr);
    EXPECT_EQ(root.FindByName("Root"_qs), &root);
    EXPECT_EQ(root.FindByName("Phys"_qs), nullptr);

    // A tree whose top is no root timer has no root.
    qCTimer2 loose("Loose"_qs);
    qCTimer2 leaf("Leaf"_qs, &loose);
    EXPECT_EQ(leaf.GetRoot(), nullptr);
    EXPECT_EQ(PathOf(leaf), "Loose>Leaf");

    // No loops: a timer cannot become its own descendant.
    EXPECT_FALSE(shadows.AddChild(&frame));
    EXPECT_FALSE(frame.AddChild(&frame));
    EXPECT_FALSE(frame.AddChild(nullptr));
    EXPECT_EQ(PathOf(shadows), "Root>Frame>Render>Shadows");

    // Moving a subtree takes it out of its old tree.
    EXPECT_TRUE(leaf.AddChild(&render));
    EXPECT_EQ(frame.GetChildCount(), 1u);
    EXPECT_EQ(PathOf(shadows), "Loose>Leaf>Render>Shadows");
    EXPECT_FALSE(frame.RemoveChild(&render));

    for (u64 t : {5, 6})
    {
        root.AddSample(t);
        shadows.AddSample(t);
    }
    root.ResetTree(); // reaches only the root's own tree
    EXPECT_EQ(root.GetSampleCount(), 0u);
    EXPECT_EQ(shadows.GetSampleCount(), 2u);
    loose.ResetTree();
    EXPECT_EQ(shadows.GetSampleCount(), 0u);
}

TEST(TimerTest, ListenersHearOfEveryChange)
{
    qCRootTimer root;
    CRecordingListener listener;
    root.AddListener(&listener);

    qCTimer2 a("a"_qs, &root);
    EXPECT_EQ(listener.m_Events, Events({"added:a"}));

    // A subtree joining or leaving is told timer by timer, the top first.
    qCTimer2 b("b"_qs);
    qCTimer2 c("c"_qs, &b);
    listener.m_Events.clear();
    a.AddChild(&b);
    EXPECT_EQ(listener.m_Events, Events({"added:b", "added:c"}));
    listener.m_Events.clear();
    c.SetName("c2"_qs);
    EXPECT_EQ(listener.m_Events, Events({"renamed:c2"}));
    listener.m_Events.clear();
    a.RemoveChild(&b);
    EXPECT_EQ(listener.m_Events, Events({"removed:b", "removed:c2"}));

    // Changes outside a root's tree reach no one.
    listener.m_Events.clear();
    b.SetName("b2"_qs);
    qCTimer2 d("d"_qs, &b);
    EXPECT_TRUE(listener.m_Events.empty());

    // A timer that dies leaves its tree with its children.
    a.AddChild(&b);
    listener.m_Events.clear();
    {
        qCTimer2 temporary("temp"_qs, &a);
        qCTimer2 inner("inner"_qs, &temporary);
        listener.m_Events.clear();
    }
    EXPECT_EQ(listener.m_Events, Events({"removed:inner", "removed:temp"}));
    EXPECT_EQ(a.GetChildCount(), 1u);

    listener.m_Events.clear();
    root.RemoveListener(&listener);
    qCTimer2 e("e"_qs, &root);
    EXPECT_TRUE(listener.m_Events.empty());

    // A root that dies tells its listeners of its whole tree and frees its children.
    CRecordingListener other;
    qCTimer2 x("x"_qs);
    qCTimer2 y("y"_qs, &x);
    {
        qCRootTimer shortLived;
        shortLived.AddListener(&other);
        shortLived.AddChild(&x);
        EXPECT_EQ(other.m_Events, Events({"added:x", "added:y"}));
        other.m_Events.clear();
    }
    EXPECT_EQ(other.m_Events, Events({"removed:x", "removed:y"}));
    EXPECT_EQ(x.GetParent(), nullptr);
    EXPECT_EQ(PathOf(y), "x>y");
}

TEST(TimerTest, RootTimersAreListedWhileAlive)
{
    const u32 before = GetRootTimers().GetCount();
    {
        qCRootTimer root;
        EXPECT_TRUE(root.IsRegistered());
        EXPECT_TRUE(GetRootTimers().Contains(&root));
        root.Register();
        EXPECT_EQ(GetRootTimers().GetCount(), before + 1);
    }
    EXPECT_EQ(GetRootTimers().GetCount(), before);

    // A root dies before the timers of its tree: they are left standing alone, not dangling.
    auto* root = new qCRootTimer;
    qCTimer2 child("child"_qs, root);
    delete root;
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(PathOf(child), "child");
}

TEST(TimerTest, VisitWalksDepthFirst)
{
    qCRootTimer root;
    qCTimer2 a("a"_qs, &root);
    qCTimer2 a1("a1"_qs, &a);
    qCTimer2 b("b"_qs, &root);
    qCTimer2 b1("b1"_qs, &b);

    struct SWalk
    {
        std::string m_sSkip;
        std::string m_sStop;
        std::vector<std::string> m_Seen;
    };
    auto visit = [](void* context, qCTimer2* timer) -> u32 {
        SWalk& walk = *static_cast<SWalk*>(context);
        const std::string name = Text(timer->GetName());
        walk.m_Seen.push_back(name);
        return name == walk.m_sSkip ? 1 : name == walk.m_sStop ? 7 : 0;
    };
    SWalk all;
    EXPECT_EQ(VisitTimerTree(&root, {&all, visit}), 0u);
    EXPECT_EQ(all.m_Seen, Events({"Root", "a", "a1", "b", "b1"}));
    SWalk skip{"a", "", {}};
    EXPECT_EQ(VisitTimerTree(&root, {&skip, visit}), 0u);
    EXPECT_EQ(skip.m_Seen, Events({"Root", "a", "b", "b1"}));
    SWalk stop{"", "a1", {}};
    EXPECT_EQ(VisitTimerTree(&root, {&stop, visit}), 2u);
    EXPECT_EQ(stop.m_Seen, Events({"Root", "a", "a1"}));
}

TEST(TimerTest, Reports)
{
    qCRootTimer root;
    qCTimer2 update("Update"_qs, &root);
    qCTimer2 ai("AI"_qs, &update);
    qCTimer2 idle("Idle"_qs, &root);
    // Ticks are nanoseconds: the root averages 1000 us, Update 500 us, AI 100 us; Idle has none.
    for (int i = 0; i < 4; ++i)
    {
        root.AddSample(1000000);
        update.AddSample(500000);
        ai.AddSample(100000);
    }

    qCTString<qChar> text;
    root.WriteReport(text, ""_qs);
    EXPECT_EQ(Text(text), "Root( 1000 us)(   4) : \r\n"
                          "    ( 50%)Update(  500 us)(   4) : \r\n"
                          "        ( 20%)AI(  100 us)(   4) : \r\n"
                          "    (  0%)Idle(    0 us)(   0) : \r\n");

    qCTString<qChar> csv;
    root.WriteReport(csv, "csv"_qs);
    EXPECT_EQ(Text(csv), "Name;Time (us);Percent;Count\n"
                         "Root; 1000;1.000000;   4\n"
                         "Root>Update;  500;0.500000;   4\n"
                         "Root>Update>AI;  100;0.100000;   4\n"
                         "Root>Idle;    0;0.000000;   0\n");

    // A parent without samples gives no percentage; a root without them gives fractions of 0.
    qCRootTimer empty;
    qCTimer2 child("Child"_qs, &empty);
    child.AddSample(3000);
    qCTString<qChar> unmeasured;
    empty.WriteReport(unmeasured, ""_qs);
    empty.WriteReport(unmeasured, "x"_qs);
    EXPECT_EQ(Text(unmeasured), "Root(    0 us)(   0) : \r\n"
                                "    (   %)Child(    3 us)(   1) : \r\n"
                                "Name;Time (us);Percent;Count\n"
                                "Root;    0;0.000000;   0\n"
                                "Root>Child;    3;0.000000;   1\n");

    CLogCapture log;
    LogTimerReport(root, ""_qs);
    ASSERT_EQ(log.Lines().size(), 4u) << log.Text();
    EXPECT_EQ(log.Lines()[1].m_sText, "    ( 50%)Update(  500 us)(   4) : ");
    EXPECT_EQ(log.Lines()[1].m_eLevel, qSLogLevel::Info);
}

TEST(TimerTest, ProfileSnapshot)
{
    qCRootTimer root;
    qCTimer2 a("a"_qs, &root);
    a.AddSample(2000);
    root.AddSample(8000);
    qCTVector<qITimer*> first;
    first.Append(&a);
    first.Append(nullptr);
    qCTVector<qITimer*> second;
    second.Append(&root);

    qSProfileSnapshot snapshot;
    snapshot.m_vEntries.AppendDefault(); // replaced, not added to
    snapshot.Fill("frame 12"_qs, first, second);
    EXPECT_TRUE(snapshot.m_sName == "frame 12"_qs);
    ASSERT_EQ(snapshot.m_vEntries.GetCount(), 2u);
    EXPECT_EQ(Text(snapshot.m_vEntries[0].m_sPath), "Root>a");
    EXPECT_DOUBLE_EQ(snapshot.m_vEntries[0].m_fMicroseconds, 2.0);
    EXPECT_EQ(Text(snapshot.m_vEntries[1].m_sPath), "Root");
    EXPECT_DOUBLE_EQ(snapshot.m_vEntries[1].m_fMicroseconds, 8.0);

    const qSProfileSnapshot copy = snapshot;
    EXPECT_EQ(copy.m_vEntries.GetCount(), 2u);
}
