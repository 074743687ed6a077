/*
 * Checks three levels of one structure: single animatics, groups that choose among weighted
 * alternates, and sets that own internal groups and take in external ones. The group tests cover
 * the weighted pick, edits to the alternates and labels. The set tests cover the list of timelines
 * that a set shares with its members, which must stay right as groups come and go. Loading is
 * tested by saving current objects as text and, for older versions, by rewriting the version
 * number in that text. Tests of random picks depend on seeding the generator just before the call.
 */
#include "animation/Animatics.h"
#include "game_framework/GameScene.h"

#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Random.h"
#include "meta/MetaTestSupport.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The first seed whose first draw has the wanted remainder by 1000.
u32 SeedDrawing(u32 remainder)
{
    // The loop has no upper bound and ends only when the remainder turns up, so the argument must
    // be below 1000. Reseeding on each pass makes the test look at a first draw. The generator is
    // left one draw further on, so callers seed it again with the result.
    for (u32 seed = 1;; ++seed)
    {
        qSRand(seed);
        if (qRand() % 1000u == remainder)
            return seed;
    }
}

// Appends one alternate per weight and sets the current weight, not the stored default one. A new
// group starts without alternates, so the indices match those of the list.
void Fill(qCAnimaticsGroup& group, const std::vector<f32>& weights)
{
    for (f32 weight : weights)
    {
        group.AddAlternate();
        group.SetProbability(group.m_vpAlternates.GetCount() - 1, weight);
    }
}

// The pick scales the draw to the sum of the weights and subtracts one weight after another until
// the rest is no longer above zero. For weights 1, 1, 2 and remainder 400 that is 4 * 0.4 = 1.6;
// the second subtraction gives -0.4, so index 1 is taken. For 0, 0, 5 and remainder 1 the start is
// 0.005, which the two zero weights leave unchanged, so index 2 is taken.
TEST(Animatics, TheWeightedPickWalksTheWeightsInSteps)
{
    EnsureMetaStarted();
    const struct
    {
        std::vector<f32> m_vWeights;
        u32 m_uRemainder;
        u32 m_uExpected;
    } cases[] = {
        {{1.0f, 1.0f, 2.0f}, 400, 1}, // b = 1.6, then 0.6, then -0.4
        {{0.0f, 0.0f, 5.0f}, 1, 2},
        {{0.0f, 0.0f, 5.0f}, 0, 0}, // b starts at 0: the first is taken whatever its weight
        {{3.0f}, 999, 0},
    };
    for (const auto& c : cases)
    {
        qCAnimaticsGroup group;
        Fill(group, c.m_vWeights);
        // Seeding directly before the pick makes the pick's own draw the one with the wanted
        // remainder. Nothing that draws a number may come between the two.
        qSRand(SeedDrawing(c.m_uRemainder));
        EXPECT_EQ(group.PickAlternateIndex(), c.m_uExpected) << c.m_vWeights.size() << " @" << c.m_uRemainder;
    }

    // Zero weights pick uniformly by the draw; one alternate draws nothing.
    qCAnimaticsGroup zeros;
    Fill(zeros, {0.0f, 0.0f, 0.0f});
    // The same seed is used twice: once to learn the draw, once to let the group make it. The
    // expected index is then known without fixing the generator's numbers in the test.
    qSRand(5);
    const u32 draw = qRand();
    qSRand(5);
    EXPECT_EQ(zeros.PickAlternateIndex(), draw % 3);
    qCAnimaticsGroup single;
    Fill(single, {1.0f});
    qSRand(5);
    EXPECT_EQ(single.PickAlternateIndex(), 0u);
    // After the same seed the generator still gives its first number, so the pick before it cannot
    // have used one up.
    EXPECT_EQ(qRand(), draw) << "no number was drawn";
}

TEST(Animatics, EditingAlternatesKeepsTheirWeightsInStep)
{
    EnsureMetaStarted();
    qCAnimaticsGroup group;
    Fill(group, {1.0f, 2.0f, 3.0f});
    // The stored weights become 10, 11 and 12 beside the current 1, 2 and 3. With all values
    // different, an entry moved in one list but not in the other is noticed.
    for (u32 i = 0; i < 3; ++i)
        group.SetDefaultProbability(i, 10.0f + f32(i));
    group.m_vpAlternates[0]->m_fPlaySpeed = 0.5f;
    // The copy goes in right behind its source and takes over both weights. The stored list is now
    // 10, 10, 11, 12 and the current one 1, 1, 2, 3.
    qCAlternateAnimatic* copy = group.DuplicateAlternateAt(0);
    ASSERT_EQ(group.m_vpAlternates.GetCount(), 4u);
    EXPECT_EQ(group.m_vpAlternates[1], copy);
    EXPECT_EQ(copy->GetGroup(), &group);
    EXPECT_EQ(copy->m_fPlaySpeed, 0.5f);
    EXPECT_EQ(group.m_vfProbabilities[1], 1.0f);
    EXPECT_EQ(group.m_vfDefaultProbabilities[1], 10.0f);
    // Index 2 is the former second alternate, so 11 and 2 have to leave their lists together with
    // it.
    group.RemoveAlternateAt(2);
    const std::vector<f32> stored(group.m_vfDefaultProbabilities.begin(), group.m_vfDefaultProbabilities.end());
    const std::vector<f32> current(group.m_vfProbabilities.begin(), group.m_vfProbabilities.end());
    EXPECT_EQ(stored, (std::vector<f32>{10.0f, 10.0f, 12.0f}));
    EXPECT_EQ(current, (std::vector<f32>{1.0f, 1.0f, 3.0f}));
    EXPECT_EQ(group.IndexOfAlternate(copy), 1u);
    EXPECT_EQ(group.FindAlternateByCinematic(&copy->m_oCinematic), copy);
    EXPECT_EQ(group.IndexOfAlternate(nullptr), qCAnimaticsGroup::kNotFound);

    // The "Probability" property edits the group's stored weight of the alternate.
    copy->_Ui_SetDefaultProbability(4.0f);
    EXPECT_EQ(group.m_vfDefaultProbabilities[1], 4.0f);
    EXPECT_EQ(copy->_Ui_GetDefaultProbability(), 4.0f);

    qCAnimaticsGroupProbabilities weights;
    // Attaching fills the values from the group's stored weights, by now 10, 4 and 12, and enters
    // the object in the group's list of overrides. The share of index 2 is therefore 12 / (10 + 4
    // + 12).
    weights.AttachAndInit(&group);
    EXPECT_EQ(group.m_vpProbabilityOverrides.GetCount(), 1u);
    EXPECT_FLOAT_EQ(weights.GetProbability(2), 12.0f / 26.0f);
    // Apply writes the raw values, not the shares: the current weight of index 2 goes from 3 to
    // 12.
    weights.Apply();
    EXPECT_EQ(group.m_vfProbabilities[2], 12.0f);
    // Four zeros replace the three values. With a sum of zero each value gets an equal share, and
    // 1 / 4 shows that the share comes from the number of values, not from the group's three
    // alternates.
    weights.m_vfValues = qCTVector<f32>();
    for (int i = 0; i < 4; ++i)
        weights.m_vfValues.Append(0.0f);
    EXPECT_EQ(weights.GetProbability(0), 0.25f) << "no division by a zero sum";
    // The group's override list points to this object, so it is detached while both still exist.
    weights.Detach();
    EXPECT_EQ(group.m_vpProbabilityOverrides.GetCount(), 0u);
}

TEST(Animatics, LabelsNameTheGroupAndTheFile)
{
    EnsureMetaStarted();
    qCAnimaticsGroup group;
    group.m_sName = "Idle"_qs;
    qCAlternateAnimatic* inGroup = group.AddAlternate();
    inGroup->m_oAnimation.Set("Anims"_qs, "Anims\\idle_a"_qs);
    qCAlternateAnimatic alone;
    alone.m_oAnimation.Set("Anims"_qs, "Anims\\idle_a"_qs);
    // Both texts drop the folder from the path. Within a group the label puts the file in
    // parentheses and the display name puts a colon before it; without a group the label keeps its
    // parentheses and the display name is the bare file.
    const struct
    {
        const qCAlternateAnimatic* m_pAlternate;
        const char* m_pLabel;
        const char* m_pDisplay;
    } cases[] = {{inGroup, "Idle(idle_a)", "Idle:idle_a"}, {&alone, "(idle_a)", "idle_a"}};
    for (const auto& c : cases)
    {
        qCTString<qChar> label, display;
        c.m_pAlternate->GetClassLabel(label);
        c.m_pAlternate->AppendDisplayName(display);
        EXPECT_STREQ(label.CStr(), c.m_pLabel);
        EXPECT_STREQ(display.CStr(), c.m_pDisplay);
    }
}

// A new path given to an animatic holding its animation loads with the flags the old one was
// loaded with; one holding nothing only takes the path.
TEST(Animatics, ANewPathLoadsWithTheFlagsOfTheAnimationItReplaces)
{
    EnsureMetaStarted();
    ASSERT_TRUE(OpenSampleResourceDatabase());
    RegisterLibraries();
    {
        // The inner block makes sure that both animatics are gone before the resources are
        // unloaded and the database is closed.
        qCAnimatic animatic;
        animatic.m_oAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
        const u32 flags = ResourceLoad_NoCookedCopy;
        ASSERT_TRUE(animatic.Acquire(&flags));
        ASSERT_NE(animatic.m_oAnimation.Get(), nullptr);
        // Flags other than the default are needed here, or the check after the change of path
        // could not tell kept flags from fresh ones.
        ASSERT_EQ(animatic.m_oAnimation.Get()->GetLoadFlags(), 0x8u);

        // No flags are passed with the new path, so the 0x8 found on the new animation must come
        // from the one it replaces.
        animatic.SetAnimationPath(qSResourcePath("Animations"_qs, "Run.anim.ot"_qs));
        EXPECT_STREQ(animatic.m_oAnimation.GetName().CStr(), "Run.anim.ot");
        ASSERT_NE(animatic.m_oAnimation.Get(), nullptr);
        EXPECT_EQ(animatic.m_oAnimation.Get()->GetLoadFlags(), 0x8u);
        EXPECT_TRUE(animatic.m_oCinematic.m_bActive);
        animatic.Release();

        // This animatic was never acquired. The path is stored, but the pointer stays null because
        // there is no load to repeat.
        qCAnimatic idle;
        idle.SetAnimationPath(qSResourcePath("Animations"_qs, "Idle.anim.ot"_qs));
        EXPECT_STREQ(idle.m_oAnimation.GetName().CStr(), "Idle.anim.ot");
        EXPECT_EQ(idle.m_oAnimation.Get(), nullptr);
    }
    UnloadAllResources();
    CloseResourceDatabase();
}

TEST(Animatics, GroupsRoundTripAndOlderGroupsReadTheAlternatesWeights)
{
    EnsureMetaStarted();
    auto fill = [](qCAnimaticsGroup& group) {
        group.m_sName = "Walk"_qs;
        group.m_fBlendInDuration = 0.4f;
        for (const char* file : {"Walk.anim.ot", "Run.anim.ot"})
        {
            qCAlternateAnimatic* alternate = group.AddAlternate();
            alternate->m_oAnimation.Set("Animations"_qs, qCTStringRef<>(file));
            // The alternate's own weight of 3 differs on purpose from the 2 the group stores for
            // the second alternate below. The value read back then tells which of the two was
            // used.
            alternate->m_fProbability = 3.0f;
            alternate->m_oCinematic.m_fDuration = 1.0f;
        }
        group.SetDefaultProbability(1, 2.0f);
    };
    ExpectByteIdenticalRoundTrips<qCAnimaticsGroup>(fill);
    ExpectByteIdenticalRoundTrips<qCAnimaticsGroupProbabilities>([](qCAnimaticsGroupProbabilities& p) {
        p.m_vfValues.Append(0.5f);
        p.m_voPaths.AppendDefault()->Set("Animations"_qs, "Walk.anim.ot"_qs);
    });

    for (const char* version : {"1.1", "1.0"})
    {
        SCOPED_TRACE(version);
        qCAnimaticsGroup saved;
        fill(saved);
        std::string text = SaveAsText(saved);
        // Old text is made from new text: the header holds class name, id and version, and only
        // the version is replaced. The body stays in the current form, so this works only for
        // versions whose layout matches or is adjusted by hand, as below for 1.0.
        const std::string current = "qCAnimaticsGroup[109162380](1.2)";
        const size_t at = text.find(current);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, current.size(), "qCAnimaticsGroup[109162380](" + std::string(version) + ")");
        // The third character is the minor version: '0' in "1.0" and '1' in "1.1".
        const bool old = version[2] == '0';
        if (old)
        {
            // Version 1.0 stores no weight vector: the group's last values go.
            const size_t list = text.rfind("u|Vector.Length=2");
            ASSERT_NE(list, std::string::npos) << text;
            text.erase(list, text.find('}', list) - list);
        }
        qCAnimaticsGroup read;
        ASSERT_TRUE(LoadFromText(read, text)) << text;
        ASSERT_EQ(read.m_vpAlternates.GetCount(), 2u);
        EXPECT_EQ(read.m_vpAlternates[1]->GetGroup(), &read);
        // Version 1.0 has no list left, so the second weight is the alternate's own 3. Version 1.1
        // still has the list and gives 2.
        EXPECT_EQ(read.m_vfDefaultProbabilities[1], old ? 3.0f : 2.0f);
        // Loading also starts the current weights from the stored ones.
        EXPECT_EQ(read.m_vfProbabilities[1], read.m_vfDefaultProbabilities[1]);
        // Where an external group is expected, such a group reads as one.
        qCExternalAnimaticsGroup external;
        ASSERT_TRUE(LoadFromText(external, text)) << text;
        EXPECT_EQ(external.m_vpAlternates.GetCount(), 2u);
        // No set has taken in this group, so it has the id -1; a set hands out ids from -2
        // downwards.
        EXPECT_EQ(external.m_iExternalId, -1);
    }
}

TEST(Animatics, AnOlderAnimaticWithoutItsEventTrackIsRefusedNamingIt)
{
    EnsureMetaStarted();
    qCAnimatic saved("Animations"_qs, "Walk.anim.ot"_qs);
    std::string text = SaveAsText(saved);
    const std::string current = "qCAnimatic[109162378](1.5)";
    const size_t at = text.find(current);
    ASSERT_NE(at, std::string::npos) << text;
    // A 1.2 animatic holds an event track where this text has the timeline.
    text.replace(at, current.size(), "qCAnimatic[109162378](1.2)");
    // The capture has to exist before the load, since the message is written while the load fails.
    CLogCapture log;
    qCAnimatic read;
    EXPECT_FALSE(LoadFromText(read, text));
    EXPECT_TRUE(log.Contains("qCEventTrack", qSLogLevel::Error)) << log.Text();
}
} // namespace

namespace
{
struct CEventLog
{
    // Copies the name into a string of its own, so the log does not depend on the event after the
    // call.
    void OnEvent(const qCGameNamedEvent& event) { m_vNames.push_back(event.GetName().CStr()); }
    std::vector<std::string> m_vNames;
};

TEST(AnimaticsSet, ExternalIdsAreNeverGivenTwiceAndTheirTimelinesJoinTheList)
{
    EnsureMetaStarted();
    qCAnimaticsSet set;
    qCExternalAnimaticsGroup groups[4];
    for (qCExternalAnimaticsGroup& group : groups)
        group.AddAlternate();
    // The first group now has two alternates and the other three have one each. This is where the
    // count of four timelines for the first three groups comes from: 2 + 1 + 1.
    groups[0].AddAlternate();
    EXPECT_EQ(set.AddExternalGroup(&groups[0]), -2);
    EXPECT_EQ(set.AddExternalGroup(&groups[1]), -3);
    EXPECT_EQ(set.AddExternalGroup(&groups[2]), -4);
    EXPECT_EQ(set.m_vpCinematics.GetCount(), 4u) << "registered while inactive: two, one and one timelines";
    set.RemoveExternalGroup(&groups[1]);
    EXPECT_EQ(groups[1].m_pSet, nullptr);
    EXPECT_FALSE(set.HasExternalId(-3));
    // Although -3 is free again, the next group gets -5. A caller still holding the id of a
    // removed group finds nothing, not a different group.
    EXPECT_EQ(set.AddExternalGroup(&groups[3]), -5);
    EXPECT_EQ(set.GetGroup(-5), &groups[3]);
    EXPECT_EQ(set.GetGroup(-1), nullptr);
    EXPECT_EQ(set.GetGroupIndex(&groups[2]), -4);
    i32 index = 0;
    EXPECT_TRUE(set.FindGroupIndexOfAlternate(groups[0].m_vpAlternates[1], &index));
    EXPECT_EQ(index, -2);

    // Every timeline sees the whole list and sends its events to the set.
    for (qCExternalAnimaticsGroup* group : {&groups[0], &groups[2], &groups[3]})
        for (qCAlternateAnimatic* alternate : group->m_vpAlternates)
        {
            EXPECT_EQ(alternate->m_oCinematic.m_uSiblingCount, 4u);
            // The timelines point straight into the storage of the set's list. That storage can
            // move when the list grows, so every timeline has to be bound again after a change,
            // including those that were there before.
            EXPECT_EQ(alternate->m_oCinematic.m_ppSiblings, set.m_vpCinematics.GetData());
            EXPECT_EQ(alternate->m_oCinematic.m_pEventReceiver, &set);
        }
    // The groups are declared after the set and so are destroyed before it. Taking them out first
    // leaves the set without pointers to them.
    for (qCExternalAnimaticsGroup* group : {&groups[0], &groups[2], &groups[3]})
        set.RemoveExternalGroup(group);
    EXPECT_TRUE(set.m_vpCinematics.IsEmpty());
}

TEST(AnimaticsSet, ActivationListsInternalTimelinesFirstAndBindsTheContext)
{
    EnsureMetaStarted();
    qCAnimaticsSet set;
    set.AddGroup();
    // Inserting at 0 puts this group ahead of the one added before it, although it was made later.
    // The list then holds one timeline from each of the two internal groups and two from the
    // external one: 1 + 1 + 2 = 4.
    qCAnimaticsGroup* first = set.InsertGroup(0);
    EXPECT_EQ(set.GetGroup(0), first);
    EXPECT_EQ(first->m_pSet, &set);
    qCExternalAnimaticsGroup external;
    external.AddAlternate();
    external.AddAlternate();
    set.AddExternalGroup(&external);
    qCGameScene scene;
    set.SetContext(&scene, nullptr);
    set.Activate();
    ASSERT_EQ(set.m_vpCinematics.GetCount(), 4u);
    EXPECT_EQ(set.m_vpCinematics[0], &first->m_vpAlternates[0]->m_oCinematic);
    EXPECT_EQ(set.m_vpCinematics[2], &external.m_vpAlternates[0]->m_oCinematic);
    EXPECT_TRUE(first->IsActive());
    EXPECT_FALSE(external.IsActive()) << "external groups are their owners' to activate";
    // The context does reach the timelines of the external group, even though the set does not
    // activate that group.
    EXPECT_EQ(external.m_vpAlternates[1]->m_oCinematic.m_pContextObject, &scene);

    // Events of any timeline reach the owner's handler.
    CEventLog log;
    set.m_oNamedEventHandler = qCAnimaticsSet::NamedEventHandler::FromMember<&CEventLog::OnEvent>(&log);
    // The event is sent the way a timeline would send it, through its receiver, which is the set;
    // the set passes it on to the bound handler.
    first->m_vpAlternates[0]->m_oCinematic.m_pEventReceiver->OnNamedEvent(qCGameNamedEvent("STEP"_qs));
    EXPECT_EQ(log.m_vNames, std::vector<std::string>{"STEP"});

    // Deleting a group takes its timeline out of every view.
    set.DeleteGroupAt(0);
    EXPECT_EQ(set.m_vpCinematics.GetCount(), 3u);
    EXPECT_EQ(external.m_vpAlternates[0]->m_oCinematic.m_uSiblingCount, 3u);
    set.Deactivate();
    EXPECT_EQ(external.m_vpAlternates[0]->m_oCinematic.m_uSiblingCount, 0u) << "bound to an empty view";
    EXPECT_FALSE(set.GetGroup(0)->IsActive());
    set.RemoveExternalGroup(&external);
}

TEST(AnimaticsSet, LoadingReplacesTheGroupsAndTiesThemToTheSet)
{
    EnsureMetaStarted();
    auto fill = [](qCAnimaticsSet& set) {
        set.SetGroupCount(2);
        set.GetInternalGroup(1)->m_sName = "Run"_qs;
        set.GetInternalGroup(1)->m_vpAlternates[0]->m_oAnimation.Set("Animations"_qs, "Run.anim.ot"_qs);
    };
    ExpectByteIdenticalRoundTrips<qCAnimaticsSet>(fill);
    qCAnimaticsSet saved;
    fill(saved);
    const std::string text = SaveAsText(saved);
    qCAnimaticsSet read;
    // The target starts with three groups and the text holds two. A count of two afterwards shows
    // that the old groups are dropped; adding to them would give five.
    read.SetGroupCount(3);
    ASSERT_TRUE(LoadFromText(read, text));
    ASSERT_EQ(read.m_vpInternalGroups.GetCount(), 2u);
    // The link back to the set is tested on a loaded group, as it must point to the set that was
    // read into and not to the saved one.
    EXPECT_EQ(read.GetInternalGroup(1)->m_pSet, &read);
    EXPECT_NE(read.FindAlternateByReference(qSResourcePath("Animations"_qs, "Run.anim.ot"_qs)), nullptr);
    read.SetGroupCount(1);
    EXPECT_EQ(read.m_vpInternalGroups.GetCount(), 1u);
}
} // namespace
