// The save slots' menu over the sample screen: the game's "Navigate Validate" validates the focused
// slot through the game's menu helper, which chooses it (a new game asks before it plays there); a
// used slot shows its level's picture.
#include "game/menus/TkSaveMenuGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkPlayerSaveData.h"
#include "render/Texture.h"
#include "ui/toolkit/UILabel.h"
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

// A used slot shows the picture of the level it was saved in, shared with the level's settings.
TEST_F(TkRootStateFixture, AUsedSlotShowsItsLevelsPicture)
{
    qCTexture picture;
    qCTkRootSettingsGo settings;
    settings.GetLevel(3).m_pPicture = qCTexturePtr(&picture);
    Push();
    qCTkSavesSceneContext* slots = Scene().GetSavesSceneContext();
    ASSERT_NE(slots, nullptr);
    slots->Reload();
    slots->GetSaveData(1)->m_oPlayerProgression.m_eCurrentLevel = 3;
    ASSERT_TRUE(slots->Save(0, true, 1));
    while (slots->GetQueuedCount() > 0 || slots->GetCurrentRequest())
        slots->ProcessRequests();
    slots->Reload();
    ASSERT_TRUE(slots->IsSlotUsed(1));
    qCTkRootSettingsGo* sceneSettings = Scene().GetRootSettings();
    Scene().SetRootSettings(&settings);
    ASSERT_TRUE(LoadSampleScreen(Scene(), qTkUiResources::GetSaveMenuLevel().GetName().CStr()));
    auto* saves = new qCTkSaveMenuGs();
    saves->SetScene(&Scene());
    m_pRoot->PushChild(saves);
    qCUIPicture* shown = saves->GetView(1).m_pPicture;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_oTexture.Get(), &picture);
    ASSERT_NE(saves->GetView(0).m_pPicture, nullptr);
    EXPECT_EQ(saves->GetView(0).m_pPicture->m_oTexture.Get(), nullptr) << "an empty slot";
    shown->SetTexture(qCTexturePtr());
    saves->Close();
    m_oGame.GetStateStack().Update(m_oTime);
    Scene().SetRootSettings(sceneSettings);
    settings.GetLevel(3).m_pPicture = qCTexturePtr();
}
