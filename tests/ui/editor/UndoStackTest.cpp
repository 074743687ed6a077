/*
 * Tests the undo stack with actions that log what they do and a listener that records
 * notifications in order. A step is one or more actions closed by a stop point. Shape prints the
 * stack bottom first with a bar for each stop point, so "A|BC" is a closed step A below an open
 * step of B and C. The tests cover undoing, failed actions, merging, removal, and trimming by step
 * count and by memory.
 */
#include "ui/editor/UndoStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Each action appends its letter to a shared log when done, and "-x" when undone.
struct LogAction : qIUndoAction
{
    LogAction(std::string& log, char letter, bool succeeds = true, u64 size = 16)
        : m_rLog(log), m_cLetter(letter), m_bSucceeds(succeeds), m_uSize(size)
    {
    }
    const qCTString<>& GetClassName() const override
    {
        static const qCTString<> name("LogAction");
        return name;
    }
    u64 GetMemorySize() const override { return m_uSize; }
    // The letter is logged even when the action is set to fail, so the log shows that it ran.
    bool Do() override
    {
        m_rLog += m_cLetter;
        return m_bSucceeds;
    }
    void Undo() override
    {
        m_rLog += '-';
        m_rLog += m_cLetter;
    }
    // Called on the newer action with the one before it. True means this action has absorbed the
    // other and whatever that one had absorbed: three merging pushes count 0, 1, 2. A stop point
    // fails the cast and is not merged.
    bool MergeWith(qIUndoAction* previous) override
    {
        auto* other = dynamic_cast<LogAction*>(previous);
        if (!m_bMerges || !other || other->m_cLetter != m_cLetter)
            return false;
        m_iMerged += other->m_iMerged + 1;
        return true;
    }
    std::string& m_rLog;
    char m_cLetter;
    bool m_bSucceeds;
    u64 m_uSize;
    bool m_bMerges = false;
    int m_iMerged = 0;
};

struct RecordingListener : qIUndoStackListener
{
    void OnActionAdded(qCUndoStack&, qIUndoAction* a) override { m_vEvents.push_back("add " + Name(a)); }
    // An action already gone from the stack is logged as REMOVED-EARLY, which makes a comparison
    // of the events fail.
    void OnActionRemoved(qCUndoStack& s, qIUndoAction* a) override
    {
        // Still in the stack while told.
        bool inside = false;
        for (u32 i = 0; i < s.GetCount(); ++i)
            inside |= s.GetAt(i) == a;
        m_vEvents.push_back((inside ? "remove " : "REMOVED-EARLY ") + Name(a));
    }
    void OnActionDone(qCUndoStack&, qIUndoAction* a) override { m_vEvents.push_back("done " + Name(a)); }
    void OnActionUndone(qCUndoStack&, qIUndoAction* a) override { m_vEvents.push_back("undone " + Name(a)); }
    void OnActionMerged(qCUndoStack&, qIUndoAction* a) override { m_vEvents.push_back("merged " + Name(a)); }
    static std::string Name(qIUndoAction* a)
    {
        // Must come before the cast: a stop point is not a LogAction.
        if (a->IsStopPoint())
            return "|";
        return std::string(1, static_cast<LogAction*>(a)->m_cLetter);
    }
    std::vector<std::string> m_vEvents;
};

std::string Shape(const qCUndoStack& s)
{
    std::string out;
    for (u32 i = 0; i < s.GetCount(); ++i)
        out += s.GetAt(i)->IsStopPoint() ? '|' : static_cast<LogAction*>(s.GetAt(i))->m_cLetter;
    return out;
}
} // namespace

TEST(UndoStack, StopPointIsRecognisedByNameAndHasItsIcon)
{
    std::string log;
    qCStopPointUndoAction stop;
    LogAction plain(log, 'a');
    EXPECT_TRUE(stop.IsStopPoint());
    EXPECT_FALSE(plain.IsStopPoint());
    EXPECT_EQ(stop.GetLabel(), qCTString<>("StopPoint"));
    EXPECT_EQ(plain.GetLabel(), qCTString<>("LogAction"));
    EXPECT_EQ(stop.GetIcon(), qCTString<>("Editor\\Icon\\16-square-red.png"));
    EXPECT_EQ(plain.GetIcon(), qCTString<>("Editor\\Icon\\info-16.png"));
    EXPECT_EQ(stop.GetMemorySize(), 16u);
}

TEST(UndoStack, UndoRevertsTheNewestStepDownToItsStopPoint)
{
    std::string log;
    qCUndoStack s;
    s.Undo(); // empty: nothing
    // A stop point closes a step, so on an empty stack it adds nothing.
    s.AddStopPoint();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.PushStep(new LogAction(log, 'A')));
    s.AddStopPoint(); // top is a stop point already
    s.Push(new LogAction(log, 'B'));
    s.Push(new LogAction(log, 'C'));
    EXPECT_EQ(Shape(s), "A|BC");
    s.Undo(); // open step: down to the stop point, which stays
    EXPECT_EQ(Shape(s), "A|");
    EXPECT_EQ(log, "ABC-C-B");
    s.Push(new LogAction(log, 'D'));
    s.AddStopPoint();
    EXPECT_EQ(Shape(s), "A|D|");
    // This time the step is closed: its own stop point goes, then D, down to the stop point that
    // closes A.
    s.Undo();
    EXPECT_EQ(Shape(s), "A|");
    s.Undo();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(log, "ABC-C-BD-D-A");

    s.Append(new qCStopPointUndoAction());
    s.Undo(); // a lone stop point goes
    EXPECT_TRUE(s.IsEmpty());
}

TEST(UndoStack, FailedDoLeavesTheStackAsBeforeWithNotifications)
{
    std::string log;
    qCUndoStack s;
    RecordingListener listener;
    s.AddListener(&listener);
    s.PushStep(new LogAction(log, 'A'));
    listener.m_vEvents.clear();
    // The action is added, run and then removed because Do returns false, and no stop point
    // follows. Listeners hear "done F" even for the failed run.
    EXPECT_FALSE(s.PushStep(new LogAction(log, 'F', false)));
    EXPECT_EQ(Shape(s), "A|");
    EXPECT_EQ(listener.m_vEvents, (std::vector<std::string>{"add F", "done F", "remove F"}));
    EXPECT_FALSE(s.IsBusy());
    // The listener is declared after the stack and so destroyed before it; left registered, it
    // would be a dangling pointer in the stack.
    s.RemoveListener(&listener);
}

TEST(UndoStack, MergingKeepsTheNewerActionInThePlaceOfTheOlder)
{
    std::string log;
    qCUndoStack s;
    RecordingListener listener;
    s.AddListener(&listener);
    s.PushStep(new LogAction(log, 'A'));
    for (int i = 0; i < 3; ++i)
    {
        auto* drag = new LogAction(log, 'D');
        // Set before Push, since Push is where the merge happens. The first D finds a stop point
        // below it and stays; the next two each absorb the one before.
        drag->m_bMerges = true;
        s.Push(drag);
    }
    EXPECT_EQ(Shape(s), "A|D");
    EXPECT_EQ(static_cast<LogAction*>(s.GetTop())->m_iMerged, 2);
    // The stop point never merges, and the next drag does not merge across it.
    s.AddStopPoint();
    auto* drag = new LogAction(log, 'D');
    drag->m_bMerges = true;
    s.Push(drag);
    EXPECT_EQ(Shape(s), "A|D|D");
    const auto& e = listener.m_vEvents;
    EXPECT_NE(std::find(e.begin(), e.end(), "merged D"), e.end());
    s.RemoveListener(&listener);
}

TEST(UndoStack, TrimsBySteps)
{
    std::string log;
    qCUndoStack s;
    for (char c = 'a'; c <= 'z'; ++c)
        s.PushStep(new LogAction(log, c));
    // 26 steps were pushed against a default limit of 20: a to f are gone and g is the oldest
    // left.
    EXPECT_EQ(s.GetCount(), 40u); // 20 steps of two entries
    EXPECT_EQ(Shape(s).substr(0, 2), "g|");
    s.SetMaxSteps(25); // raising removes nothing
    EXPECT_EQ(s.GetCount(), 40u);
    s.SetMaxSteps(3);
    EXPECT_EQ(Shape(s), "x|y|z|");
    s.SetMaxSteps(0); // the newest stop point passes the limit already
    EXPECT_TRUE(s.IsEmpty());
    s.Push(new LogAction(log, 'q'));
    // With a limit of 0 the step is gone once its stop point closes it.
    s.AddStopPoint();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(UndoStack, TrimsByMemoryButKeepsTheNewestStep)
{
    std::string log;
    qCUndoStack s;
    // With 16 bytes for each stop point the three steps weigh 116, 116 and 1016.
    s.PushStep(new LogAction(log, 'a', true, 100));
    s.PushStep(new LogAction(log, 'b', true, 100));
    s.Push(new LogAction(log, 'c', true, 1000));
    s.AddStopPoint();
    EXPECT_EQ(Shape(s), "a|b|c|");
    s.SetMaxMemory(500); // c's step alone is over, yet it survives; the rest goes
    EXPECT_EQ(Shape(s), "c|");
    s.SetMaxMemory(10); // below the newest stop point's own 16 bytes
    EXPECT_TRUE(s.IsEmpty());
}

TEST(UndoStack, AnOpenStepOverTheMemoryLimitKeepsTheOlderStepsUntilItCloses)
{
    std::string log;
    qCUndoStack s;
    s.SetMaxMemory(300);
    s.PushStep(new LogAction(log, 'a', true, 100));
    // 116 for a's step and 1000 for c exceed 300, but a stays while c's step is open, so undoing c
    // gets back to it.
    s.Push(new LogAction(log, 'c', true, 1000));
    EXPECT_EQ(Shape(s), "a|c");
    s.Undo();
    EXPECT_EQ(Shape(s), "a|");
    s.Push(new LogAction(log, 'c', true, 1000));
    s.AddStopPoint(); // closing the step trims what lies below it
    EXPECT_EQ(Shape(s), "c|");
}

// The memory limit counts what each action reports when the stack is trimmed, not what it
// reported when it was pushed: an action that captures its state as it runs grows then.
TEST(UndoStack, TrimCountsTheSizeActionsReportWhenTrimmed)
{
    // Reports 16 bytes until it has run and 1000 afterwards.
    struct GrowingAction : LogAction
    {
        using LogAction::LogAction;
        u64 GetMemorySize() const override { return m_bDone ? 1000 : 16; }
        bool Do() override
        {
            m_bDone = true;
            return LogAction::Do();
        }
        bool m_bDone = false;
    };
    std::string log;
    qCUndoStack s;
    s.SetMaxMemory(500);
    s.PushStep(new LogAction(log, 'a', true, 100));
    s.PushStep(new GrowingAction(log, 'g'));
    s.PushStep(new LogAction(log, 'b'));
    // At trim time b's step is 32 bytes, g's 1016 and a's 116, together 1164 and over 500, so a
    // goes. With the 16 bytes g reported before it ran, the sum would be 180 and a would stay.
    EXPECT_EQ(Shape(s), "g|b|");
}

TEST(UndoStack, RemovalsAndClearAnnounceEachAction)
{
    std::string log;
    qCUndoStack s;
    RecordingListener listener;
    s.AddListener(&listener);
    auto* a = new LogAction(log, 'a');
    s.Append(a);
    s.Append(new LogAction(log, 'b'));
    s.Append(new LogAction(log, 'c'));
    EXPECT_EQ(log, ""); // Append runs nothing
    EXPECT_EQ(a->GetStack(), nullptr);
    // A local object the stack does not hold, so Remove must leave it alone and not delete it.
    // Index 7 is past the end and is ignored as well.
    LogAction stranger(log, 'z');
    s.Remove(&stranger);
    s.RemoveAt(7);
    EXPECT_EQ(s.GetCount(), 3u);
    s.Remove(a);
    EXPECT_EQ(Shape(s), "bc");
    listener.m_vEvents.clear();
    s.Clear();
    // Clear works from the top down, so the newest action is announced first.
    EXPECT_EQ(listener.m_vEvents, (std::vector<std::string>{"remove c", "remove b"}));
    s.RemoveTop();
    s.RemoveListener(&listener);
}
