// The pad request state above the root: the request starts at Enter, the state closes once the
// open pads reach the expected count, a plain state popped above it leaves it open, an engagement
// popped above it closes it; without a root it closes at once.
#include "game/menus/TkRequestPadGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputSceneContext.h"
#include "kernel/system/LogTestSupport.h"
#include "ui/game_states/EngagementGs.h"

#include <gtest/gtest.h>

namespace
{
class TkRequestPadTest : public TkRootStateFixture
{
protected:
    bool IsOpen(const qIGameState* state)
    {
        return m_oGame.GetStateStack().FindStateOfKind(qCTkRequestPadGs::GetStaticMetaClass()) == state;
    }
    void Frame() { m_oGame.GetStateStack().Update(m_oTime); }
};
} // namespace

TEST_F(TkRequestPadTest, ClosesOnThePadCountOrWhenAnEngagementAboveLeaves)
{
    Push();
    CLogCapture log;
    auto* request = static_cast<qCTkRequestPadGs*>(qCTkRequestPadGs::GetStaticMetaClass()->CreateInstance());
    ASSERT_NE(request, nullptr);
    m_pRoot->PushChild(request);
    EXPECT_TRUE(log.Contains("Game: player 2 joined"));
    EXPECT_TRUE(Scene().GetInputSceneContext()->IsPlayer2Joined());
    // No pad is open: an expected count of 0 is met at the first update.
    Frame();
    Frame();
    EXPECT_FALSE(IsOpen(request));

    // Waiting for two pads: a plain state above comes and goes, the request stays.
    request = new qCTkRequestPadGs();
    request->m_iExpectedPadCount = 2;
    m_pRoot->PushChild(request);
    auto* plain = new qIGameState();
    request->PushChild(plain);
    plain->Close();
    Frame();
    Frame();
    EXPECT_TRUE(IsOpen(request));
    // An engagement above it leaves: the request closes.
    auto* engagement = new qCEngagementGs();
    request->PushChild(engagement);
    engagement->Close();
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_FALSE(IsOpen(request));
}

TEST(TkRequestPad, WithoutARootItClosesAtOnce)
{
    qCTkGame game;
    const qSTime time{0.02f, 1.0f};
    auto* request = new qCTkRequestPadGs();
    // Closing from its Enter, it is popped by the push itself.
    game.PushState(time, request);
    EXPECT_EQ(game.GetStateStack().FindStateOfKind(qCTkRequestPadGs::GetStaticMetaClass()), nullptr);
    game.PopAllStates(time);
}
