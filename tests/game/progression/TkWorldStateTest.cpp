// The world state: the play state by priority from counted requests (the listeners told once per
// change, flag 5 cleared as the cutscene ends), refused requests and releases, the level and the
// meta states it derives with the death state, their global values, and the first return to a
// visited level.
#include "entity/GlobalEntityValueSceneContext.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using World = qCTkWorldStateSceneContext;

// The fixture drives the scene's world state through its requests, releases and setters, then
// reads the outcome in two ways: from the getters and from the global values the state publishes.
// The tests compare both, because a value may be republished at a different moment than the getter
// changes. The listener records each change of play state together with flag 5 at that instant, so
// the order of steps inside one change can be checked afterwards.
class TkWorldStateTest : public TkRootStateFixture
{
protected:
    World& W() { return *Scene().GetWorldStateSceneContext(); }
    bool Value(i32 id)
    {
        const qCGlobalEntityValue* value = GetGlobalValueContext(&Scene())->FindValue(id);
        EXPECT_NE(value, nullptr) << std::hex << id;
        // EXPECT_NE records a failure but does not return, so the null test is what keeps a
        // missing id from being dereferenced; it then counts as false.
        return value && value->m_oValue.GetBool();
    }
    // The ids among count from first that read true.
    std::vector<u32> TrueOf(i32 first, u32 count)
    {
        std::vector<u32> out;
        // The result holds offsets from first, not the ids themselves: if only kLevelValueId + 10
        // is true, it is {10}. Offsets come out ascending, so expected lists must be in ascending
        // order too.
        for (u32 i = 0; i < count; ++i)
            if (Value(first + i32(i)))
                out.push_back(i);
        return out;
    }

public:
    // Public because each TEST_F body is a class derived from this one, and C++ does not let it
    // form a pointer to a protected member through the base's name.
    void OnChange(u32 from, u32 to)
    {
        m_vChanges.emplace_back(from, to);
        // Sampled inside the callback, since reading the flag after the release would not show
        // whether it was cleared before or after the listeners ran.
        m_vFlag5AtChange.push_back(W().GetFlag(5));
    }
    std::vector<std::pair<u32, u32>> m_vChanges;
    std::vector<bool> m_vFlag5AtChange;
};
} // namespace

TEST_F(TkWorldStateTest, ThePlayStateFollowsTheHighestPriorityRequest)
{
    {
        const World fresh;
        // A lower number has the higher priority: Exploration, 4, is the state without requests,
        // Fight is 3 and Cutscene is 0.
        EXPECT_EQ(fresh.GetPlayState(), 4u);
        EXPECT_EQ(fresh.GetLevel(), 0u);
    }
    W().GetPlayStateListeners().ConnectMember<&TkWorldStateTest::OnChange>(this);
    EXPECT_EQ(W().GetPlayState(), u32(World::PlayState_Exploration));
    W().OnSceneStart();
    EXPECT_EQ(TrueOf(World::kPlayStateValueId, 5), std::vector<u32>{4});
    W().RequestPlayState(World::PlayState_Fight);
    W().RequestPlayState(World::PlayState_Cutscene);
    W().SetFlag(5, true);
    EXPECT_EQ(W().GetPlayState(), u32(World::PlayState_Cutscene));
    EXPECT_TRUE(W().GetMetaState(World::Meta_CameraNoInput));
    // Raises the count for Cutscene to two without changing the state, so the recorded changes
    // stay 4 to 3 and 3 to 0.
    W().RequestPlayState(World::PlayState_Cutscene);
    EXPECT_EQ(m_vChanges.size(), 2u) << "a second request of the current state changes nothing";
    // Requests are counted, so two releases are needed. The first leaves one request and the state
    // stays Cutscene; the second uncovers the Fight request still held, which gives the third
    // change, 0 to 3.
    W().ReleasePlayState(World::PlayState_Cutscene);
    W().ReleasePlayState(World::PlayState_Cutscene);
    EXPECT_EQ(W().GetPlayState(), u32(World::PlayState_Fight));
    ASSERT_EQ(m_vChanges.size(), 3u);
    EXPECT_EQ(m_vChanges.back(), std::make_pair(0u, 3u));
    EXPECT_FALSE(m_vFlag5AtChange.back()) << "flag 5 is cleared before the listeners hear of it";
    EXPECT_FALSE(Value(World::kFlagValueId + 5));
    EXPECT_EQ(TrueOf(World::kPlayStateValueId, 5), std::vector<u32>{3});
    EXPECT_FALSE(W().GetMetaState(World::Meta_CameraNoInput));

    CLogCapture log;
    W().ReleasePlayState(World::PlayState_Arena);
    // The play states run from 0 to 4, so 5 is the first number out of range.
    W().RequestPlayState(5);
    W().SetFlag(9, true);
    EXPECT_TRUE(log.Contains("a release of play state 2 (\"Arena\") without a request is refused", qSLogLevel::Warn))
        << log.Text();
    EXPECT_TRUE(log.Contains("a request of play state 5 is refused", qSLogLevel::Warn));
    EXPECT_TRUE(log.Contains("game-state flag 9 is refused", qSLogLevel::Warn));
    // The refused release left the count at 0 instead of taking it below, so a later request of
    // Arena would still count from zero.
    EXPECT_EQ(W().GetCounter(World::PlayState_Arena), 0u);
    W().ReleasePlayState(World::PlayState_Fight);
    EXPECT_EQ(W().GetPlayState(), u32(World::PlayState_Exploration));
    // The recording vectors belong to this derived fixture and are destroyed before its base, so
    // the listener is removed while they still exist.
    W().GetPlayStateListeners().RemoveMember<&TkWorldStateTest::OnChange>(this);
}

TEST_F(TkWorldStateTest, TheLevelAndTheDeathStateDriveTheMetaStates)
{
    const struct
    {
        u32 m_uLevel;
        std::vector<u32> m_vRegion;
    } levels[] = {{10, {World::Meta_Swamp}}, {0, {World::Meta_Village}}, {14, {World::Meta_Laboratory}}, {16, {}}};
    for (const auto& c : levels)
    {
        W().SetLevel(c.m_uLevel);
        EXPECT_EQ(TrueOf(World::kLevelValueId, 22), std::vector<u32>{c.m_uLevel});
        // The first five meta states are read here; level 16 sets none of them, which also shows
        // that the region of the level before it is cleared.
        EXPECT_EQ(TrueOf(World::kMetaStateValueId, 5), c.m_vRegion) << c.m_uLevel;
    }
    W().SetLevel(3);
    W().SetInDeath(true);
    EXPECT_EQ(TrueOf(World::kMetaStateValueId, 9),
              (std::vector<u32>{World::Meta_Forest, World::Meta_CameraNoInput, World::Meta_PauseForbidden,
                                World::Meta_InDeath}));
    EXPECT_TRUE(W().IsInputLocked());
    W().SetInDeath(false);
    EXPECT_EQ(TrueOf(World::kMetaStateValueId, 9), std::vector<u32>{World::Meta_Forest});
    W().OnSceneStart();
    // A scene start clears the meta states and sets the level back to 0, but does not derive the
    // states for level 0, so Village is not yet true.
    EXPECT_TRUE(TrueOf(World::kMetaStateValueId, 9).empty()) << "until the next level is set";
    EXPECT_EQ(W().GetLevel(), 0u);
    EXPECT_EQ(TrueOf(World::kLevelValueId, 22), std::vector<u32>{3}) << "the published level stays";
    // A change of play state derives the meta states again. They follow the stored level 0, hence
    // Village, although the published level value still says 3.
    W().RequestPlayState(World::PlayState_Fight);
    EXPECT_EQ(TrueOf(World::kMetaStateValueId, 5), std::vector<u32>{World::Meta_Village});
    W().ReleasePlayState(World::PlayState_Fight);
    EXPECT_STREQ(World::GetGameStateName(6), "2 Players Mode");
    EXPECT_STREQ(World::GetGameStateName(7), "");
    const qCGlobalEntityValue* named = GetGlobalValueContext(&Scene())->FindValue(World::kLevelValueId + 10);
    ASSERT_NE(named, nullptr);
}

TEST_F(TkWorldStateTest, TheFirstReturnToAVisitedLevelShowsOnce)
{
    const struct
    {
        // With 6 as the highest level, 3 shows the state once; the second case has already gone
        // back. Level 1 does not count as a return although it is lower, and neither 6 nor 7 lies
        // below the highest.
        u32 m_uLevel;
        i32 m_iHighest;
        bool m_bWentBack;
        bool m_bShown;
    } cases[] = {{3, 6, false, true}, {3, 6, true, false}, {1, 6, false, false}, {6, 6, false, false},
                 {7, 6, false, false}};
    for (const auto& c : cases)
    {
        W().SetLevel(c.m_uLevel);
        // The call takes the flag by reference and sets it when the state is shown, so each case
        // passes a copy and keeps its own input for the comparison below.
        bool wentBack = c.m_bWentBack;
        W().UpdateFirstReturnFlag(c.m_iHighest, wentBack);
        EXPECT_EQ(W().GetMetaState(World::Meta_FirstReturn), c.m_bShown) << c.m_uLevel << " " << c.m_bWentBack;
        EXPECT_EQ(Value(World::kMetaStateValueId + World::Meta_FirstReturn), c.m_bShown);
        EXPECT_EQ(wentBack, c.m_bWentBack || c.m_bShown);
    }
}

TEST_F(TkWorldStateTest, CutscenesStopWhenThePlayerDiesAndWhenACutsceneStateBeginsWhileDead)
{
    qCTkCutsceneSceneContext* cutscenes = Scene().GetCutsceneSceneContext();
    ASSERT_NE(cutscenes, nullptr);
    // Entering the cutscene state alive stops nothing.
    W().RequestPlayState(World::PlayState_Cutscene);
    W().ReleasePlayState(World::PlayState_Cutscene);
    EXPECT_EQ(cutscenes->GetStopRequests(), 0u);
    W().SetInDeath(true);
    // Setting the death state is not filtered for repeats: each call with true asks for another
    // stop, hence two requests.
    W().SetInDeath(true);
    EXPECT_EQ(cutscenes->GetStopRequests(), 2u);
    EXPECT_TRUE(cutscenes->AreCutscenesBlocked());
    // While dead the cutscene state stops them again, once, as it begins.
    W().RequestPlayState(World::PlayState_Cutscene);
    W().RequestPlayState(World::PlayState_Cutscene);
    EXPECT_EQ(cutscenes->GetStopRequests(), 3u);
    W().ReleasePlayState(World::PlayState_Cutscene);
    W().ReleasePlayState(World::PlayState_Cutscene);
    W().SetInDeath(false);
    EXPECT_EQ(cutscenes->GetStopRequests(), 3u);
    EXPECT_FALSE(cutscenes->AreCutscenesBlocked());
}
