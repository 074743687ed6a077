// The tutorial page: each of the four tutorials shows once, only above the play state, and a
// number past them shows nothing; the pages follow the abilities, the mega heal's in place of the
// spray's.
#include "game/menus/TkTutorialGs.h"

#include "game/core/TkEnums.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/menus/TkPlayGs.h"
#include "game/progression/TkProgressionContexts.h"

#include <gtest/gtest.h>

#include <initializer_list>

TEST_F(TkRootStateFixture, EachTutorialShowsOnceAndOnlyInPlay)
{
    Push();
    Scene().OnLevelEvent("TUTORIAL_1"_qs);
    EXPECT_FALSE(Scene().IsTutorialShown(1)) << "no play state: left for later";
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    m_pRoot->PushChild(play);
    const auto tutorial = [&] {
        return m_oGame.GetStateStack().FindStateOfKind(qCTkTutorialGs::GetStaticMetaClass());
    };
    Scene().OnLevelEvent("TUTORIAL_4"_qs);
    EXPECT_EQ(tutorial(), nullptr);
    Scene().OnLevelEvent("TUTORIAL_1"_qs);
    m_oGame.GetStateStack().Update(m_oTime);
    qIGameState* page = tutorial();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Scene().IsTutorialShown(1));
    page->Close();
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_EQ(tutorial(), nullptr);
    Scene().OnLevelEvent("TUTORIAL_1"_qs);
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_EQ(tutorial(), nullptr) << "once per save";
    Scene().OnLevelEvent("TUTORIAL_0"_qs);
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_NE(tutorial(), nullptr);
}

TEST(TkTutorial, ThePagesFollowTheAbilities)
{
    using A = qSTkAbilities;
    const struct
    {
        std::initializer_list<u32> m_lAbilities;
        u32 m_uPages; // bits over SPRAY, FLY, SPRINT, VACCUM, MEGA_HEAL, SPLASH_JUMP
    } cases[] = {
        {{}, 0x20},
        {{A::Spray}, 0x21},
        {{A::Spray, A::Fly, A::Sprint, A::Vacuum}, 0x2F},
        {{A::Spray, A::MegaHeal}, 0x30},
        {{A::Fly, A::MegaHeal}, 0x32},
    };
    for (const auto& c : cases)
    {
        qCTkProgressionSceneContext progression;
        for (u32 ability : c.m_lAbilities)
            progression.AcquireAbility(ability, true);
        EXPECT_EQ(qCTkTutorialGs::GetShownPages(&progression), c.m_uPages) << c.m_uPages;
    }
    EXPECT_EQ(qCTkTutorialGs::GetShownPages(nullptr), 0x20u);
}
