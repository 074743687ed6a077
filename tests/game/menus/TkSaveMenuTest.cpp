// The save slots' menu over the sample screen: the game's "Navigate Validate" validates the focused
// slot through the game's menu helper, which chooses it (a new game asks before it plays there).
#include "game/menus/TkSaveMenuGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkUiResources.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

TEST_F(TkRootStateFixture, TheGamesValidateKeyChoosesTheFocusedSlot)
{
    Push();
    ASSERT_TRUE(LoadSampleScreen(Scene(), qTkUiResources::GetSaveMenuLevel().GetName().CStr()));
    auto* saves = new qCTkSaveMenuGs();
    saves->SetScene(&Scene());
    saves->SetNewGame(true);
    m_pRoot->PushChild(saves);
    ASSERT_EQ(m_oGame.GetStateStack().GetTop(), saves);
    CLogCapture log;
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    for (u32 i = 0; i < input->GetActionCount(); ++i)
        input->GetAction(i)->Update(m_oTime);
    qCInputKeyAction* validate = input->GetAction(qSTkInputActions::NavigateValidate);
    validate->RequestSimulatedPress();
    validate->Update(m_oTime);
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_TRUE(validate->IsConsumed());
    const qIGameState* asked = saves->GetPendingChild() ? saves->GetPendingChild() : saves->GetChild();
    ASSERT_NE(asked, nullptr) << log.Text();
    EXPECT_TRUE(asked->GetMetaClass()->IsKindOf(qCTkModalSystemMessageGs::GetStaticMetaClass()));
    saves->Close();
    m_oGame.GetStateStack().Update(m_oTime);
}
