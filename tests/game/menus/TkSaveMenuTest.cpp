// The save slots' menu over the sample screen: the game's "Navigate Validate" validates the focused
// slot through the game's menu helper, which chooses it (a new game asks before it plays there); a
// used slot shows its level's picture; a menu's backdrop follows the level being played; a move
// scales the old slot down and the new one up, and no other.
#include "game/menus/TkSaveMenuGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkPlayerSaveData.h"
#include "render/Texture.h"
#include "ui/elements/ElementAnim.h"
#include "ui/toolkit/UILabel.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayGs.h"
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
    ASSERT_TRUE(slots->Save(SaveTarget_Slot, true, 1));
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

// A load of a used slot and a back fade the save frame out before the menu closes; without the
// fade-out-on-leave flag the menu closes at once with its result.
TEST_F(TkRootStateFixture, LoadAndBackCloseAtOnceWithoutTheFadeOut)
{
    Push();
    qCTkSavesSceneContext* slots = Scene().GetSavesSceneContext();
    ASSERT_NE(slots, nullptr);
    slots->Reload();
    ASSERT_TRUE(slots->Save(SaveTarget_Slot, true, 0));
    while (slots->GetQueuedCount() > 0 || slots->GetCurrentRequest())
        slots->ProcessRequests();
    slots->Reload();
    ASSERT_TRUE(slots->IsSlotUsed(0));
    ASSERT_TRUE(LoadSampleScreen(Scene(), qTkUiResources::GetSaveMenuLevel().GetName().CStr()));
    for (bool fadeOut : {true, false})
        for (bool load : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "fade-out " << fadeOut << ", load " << load);
            auto* saves = new qCTkSaveMenuGs();
            saves->SetScene(&Scene());
            saves->m_bFadeOutOnLeave = fadeOut;
            m_pRoot->PushChild(saves);
            ASSERT_EQ(m_oGame.GetStateStack().GetTop(), saves);
            if (load)
                saves->Validate();
            else
                saves->Back();
            EXPECT_EQ(saves->IsClosing(), !fadeOut);
            EXPECT_EQ(saves->GetResult(), load && !fadeOut);
            for (int frame = 0; frame < 40 && m_oGame.GetStateStack().GetTop() == saves; ++frame)
                m_oGame.GetStateStack().Update(m_oTime);
            EXPECT_NE(m_oGame.GetStateStack().GetTop(), saves);
        }
}

// A menu's backdrop is the played level's menu picture while a play state runs a story level, and
// the default menu picture otherwise (none in these settings); a window that is no picture keeps
// what it has, and either way the backdrop is shown.
TEST_F(TkRootStateFixture, TheBackdropIsThePlayedLevelsMenuPictureElseTheDefault)
{
    qCTexture forest;
    qCTexture before;
    qCTkRootSettingsGo settings;
    settings.GetLevel(3).m_oLevelRef.Set("Levels"_qs, "Forest.level.ot"_qs);
    settings.GetLevel(16).m_oLevelRef.Set("Levels"_qs, "Cutscene.level.ot"_qs);
    settings.GetLevel(3).m_pPictureMenus = qCTexturePtr(&forest);
    qCTkRootSettingsGo* sceneSettings = Scene().GetRootSettings();
    Scene().SetRootSettings(&settings);
    Push();
    qCUIPicture picture;
    const auto shown = [&] {
        picture.SetTexture(qCTexturePtr(&before));
        picture.Show(false, true);
        qTkMenus::ShowLevelBackground(&m_oGame, &picture);
        EXPECT_TRUE(picture.IsVisible());
        return picture.m_oTexture.Get();
    };
    Scene().RequestLevel(3);
    ASSERT_EQ(Scene().GetCurrentLevel(), 3u);
    EXPECT_EQ(shown(), nullptr) << "no play state: the default";
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    m_pRoot->PushChild(play);
    Scene().RequestLevel(3);
    EXPECT_EQ(shown(), &forest);
    Scene().RequestLevel(16);
    ASSERT_EQ(Scene().GetCurrentLevel(), 16u);
    EXPECT_EQ(shown(), nullptr) << "past the story levels: the default";

    qCUILabel label;
    label.Show(false, true);
    qTkMenus::ShowLevelBackground(&m_oGame, &label);
    EXPECT_TRUE(label.IsVisible());
    qTkMenus::ShowLevelBackground(&m_oGame, nullptr);
    picture.SetTexture(qCTexturePtr());
    play->Close();
    m_oGame.GetStateStack().Update(m_oTime);
    Scene().SetRootSettings(sceneSettings);
    settings.GetLevel(3).m_pPictureMenus = qCTexturePtr();
}

TEST_F(TkRootStateFixture, AMoveScalesTheOldSlotDownAndTheNewOneUpOnly)
{
    Push();
    ASSERT_TRUE(LoadSampleScreen(Scene(), qTkUiResources::GetSaveMenuLevel().GetName().CStr()));
    qC2dElementAnim up, down;
    up.m_sName = "ScaleUp"_qs;
    down.m_sName = "ScaleDown"_qs;
    up.m_fDuration = down.m_fDuration = 0.2f;
    qC2dElementAnimMgr::Get().AddAnim(&up);
    qC2dElementAnimMgr::Get().AddAnim(&down);
    auto* saves = new qCTkSaveMenuGs();
    saves->SetScene(&Scene());
    m_pRoot->PushChild(saves);
    const auto anim = [&](u32 view) { return saves->GetView(view).m_pEmpty ? saves->GetView(view).m_pEmpty->GetAnim() : nullptr; };
    ASSERT_NE(saves->GetView(2).m_pEmpty, nullptr);
    const struct
    {
        bool m_bNext;
        const qC2dElementAnim* m_apAnims[3];
    } steps[] = {{false, {&up, nullptr, nullptr}}, {true, {&down, &up, nullptr}}, {true, {nullptr, &down, &up}}};
    for (const auto& step : steps)
    {
        if (step.m_bNext)
        {
            for (u32 v = 0; v < 3; ++v)
                saves->GetView(v).m_pEmpty->StopAnim();
            saves->Next();
        }
        for (u32 v = 0; v < 3; ++v)
            EXPECT_EQ(anim(v), step.m_apAnims[v]) << "view " << v << (step.m_bNext ? " after Next" : " at the start");
    }
    EXPECT_EQ(saves->GetSelectedSlot(), 2u);
    qC2dElementAnimMgr::Get().RemoveAnim(&up);
    qC2dElementAnimMgr::Get().RemoveAnim(&down);
    for (u32 v = 0; v < 3; ++v)
        for (qCUIWindow* frame : {saves->GetView(v).m_pEmpty, saves->GetView(v).m_pFilled})
            if (frame)
                frame->StopAnim();
    saves->Close();
    m_oGame.GetStateStack().Update(m_oTime);
}
