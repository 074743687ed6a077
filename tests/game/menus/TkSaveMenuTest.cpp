// The save slots' menu over the sample screen: the game's "Navigate Validate" validates the focused
// slot through the game's menu helper, which chooses it (a new game asks before it plays there); a
// used slot shows its level's picture; a menu's backdrop follows the level being played; a move
// scales the old slot down and the new one up, and no other; with more slots than views the views
// scroll past the outer ones.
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
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/TkUiResources.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace
{
// The slot is written and the slots read again: it shows as used.
void WriteSlot(qCTkSavesSceneContext& slots, u32 slot)
{
    ASSERT_TRUE(slots.Save(SaveTarget_Slot, true, slot));
    while (slots.GetQueuedCount() > 0 || slots.GetCurrentRequest())
        slots.ProcessRequests();
    slots.Reload();
    ASSERT_TRUE(slots.IsSlotUsed(slot));
}

// The save menu's sample screen over slots of which the first is used.
void LoadScreenWithTheFirstSlotUsed(qCTkGameScene& scene)
{
    qCTkSavesSceneContext* slots = scene.GetSavesSceneContext();
    ASSERT_NE(slots, nullptr);
    slots->Reload();
    WriteSlot(*slots, 0);
    ASSERT_TRUE(LoadSampleScreen(scene, qTkUiResources::GetSaveMenuLevel().GetName().CStr()));
}
} // namespace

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
    WriteSlot(*slots, 1);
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
    LoadScreenWithTheFirstSlotUsed(Scene());
    ASSERT_FALSE(HasFatalFailure());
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

// With more save slots than the three views, Next past the last view and Previous before the first
// move the views one slot: the view leaving hands its look to the scroll view on its side, which
// shrinks away while the others slide, the selected view selects the slot it now shows, and the
// summaries are read at the next update. With three slots the outer views go no further.
TEST_F(TkRootStateFixture, PastTheOuterViewsTheViewsScrollOverTheFurtherSlots)
{
    Push();
    LoadScreenWithTheFirstSlotUsed(Scene());
    ASSERT_FALSE(HasFatalFailure());
    static const char* const kNames[] = {"ReduceSizeHideLeft", "ReduceSizeHideRight", "HorizontalSlideFromRight",
                                         "HorizontalSlideFromLeft", "ExpandSizeShowRight", "ExpandSizeShowLeft"};
    qC2dElementAnim anims[6];
    for (u32 i = 0; i < 6; ++i)
    {
        anims[i].m_sName = qCTString<>(kNames[i]);
        anims[i].m_fDuration = 0.2f;
        qC2dElementAnimMgr::Get().AddAnim(&anims[i]);
    }
    const auto name = [](const qCUIWindow* frame) {
        return std::string(frame && frame->GetAnim() ? frame->GetAnim()->m_sName.CStr() : "none");
    };
    const auto text = [](const qCUILabel* label) { return std::string(label ? label->GetText().CStr() : "no label"); };
    for (u32 count : {3u, 5u})
    {
        SCOPED_TRACE(testing::Message() << count << " slots");
        auto* saves = new qCTkSaveMenuGs();
        saves->SetScene(&Scene());
        saves->m_uSlotCount = count;
        m_pRoot->PushChild(saves);
        ASSERT_EQ(m_oGame.GetStateStack().GetTop(), saves);
        const qCTkSaveMenuGs::SSlotView& left = saves->GetScrollView(0);
        const qCTkSaveMenuGs::SSlotView& right = saves->GetScrollView(1);
        ASSERT_NE(left.m_pFrame, nullptr);
        ASSERT_NE(right.m_pFrame, nullptr);
        EXPECT_EQ(saves->GetArrows().m_iCount, i32(count)) << "the arrows count the slots";
        EXPECT_STREQ(left.m_pFrame->GetName().CStr(), "ANIMATION_HELP_SAVE_LEFT");
        EXPECT_STREQ(right.m_pFrame->GetName().CStr(), "ANIMATION_HELP_SAVE_RIGHT");
        const auto emptyText = [&](const qCTkSaveMenuGs::SSlotView& view) {
            return text(qTkMenuUi::FindOf<qCUILabel>(qTkMenus::FindNamed(view.m_pEmpty, "TO_MOVE"), "TITLE"));
        };
        EXPECT_EQ(emptyText(left), "MenuText_Empty");
        EXPECT_EQ(emptyText(right), "MenuText_Empty");
        const auto stopAll = [&] {
            for (const qCTkSaveMenuGs::SSlotView* view : {&saves->GetView(0), &saves->GetView(1), &saves->GetView(2), &left, &right})
                view->m_pFrame->StopAnim();
        };
        const auto shown = [&] {
            return std::to_string(saves->GetView(0).m_uSlot) + std::to_string(saves->GetView(1).m_uSlot) +
                   std::to_string(saves->GetView(2).m_uSlot);
        };
        // The selected slot, the slots the views show and the animation of each frame, the left scroll
        // view's first and the right one's last.
        const auto expectMove = [&](u32 selected, const char* slotsShown, std::initializer_list<const char*> played) {
            EXPECT_EQ(saves->GetSelectedSlot(), selected);
            EXPECT_EQ(shown(), slotsShown);
            const qCUIWindow* frames[] = {left.m_pFrame, saves->GetView(0).m_pFrame, saves->GetView(1).m_pFrame,
                                          saves->GetView(2).m_pFrame, right.m_pFrame};
            u32 i = 0;
            for (const char* anim : played)
                EXPECT_EQ(name(frames[i++]), anim) << "frame " << i - 1;
        };
        saves->Next();
        saves->Next();
        ASSERT_EQ(saves->GetSelectedSlot(), 2u);
        // Marks of the first view's look, to follow them into the scroll view.
        qCTexture picture;
        saves->GetView(0).m_pTitle->SetText("first title"_qs);
        saves->GetView(0).m_pTime->SetText("first time"_qs);
        saves->GetView(0).m_pPicture->SetTexture(qCTexturePtr(&picture));
        stopAll();
        saves->Next();
        if (count == 3)
        {
            expectMove(2, "012", {"none", "none", "none", "none", "none"});
            saves->Close();
            m_oGame.GetStateStack().Update(m_oTime);
            continue;
        }
        // Right: slot 0's used look goes left; the views show slots 1 to 3, the third selected.
        expectMove(3, "123", {"ReduceSizeHideLeft", "HorizontalSlideFromRight", "HorizontalSlideFromRight", "ExpandSizeShowRight", "none"});
        EXPECT_EQ(left.m_uSlot, 0u);
        EXPECT_FALSE(left.m_bEmpty);
        EXPECT_EQ(text(left.m_pTitle), "first title");
        EXPECT_EQ(text(left.m_pTime), "first time");
        EXPECT_EQ(left.m_pPicture->m_oTexture.Get(), &picture);
        EXPECT_TRUE(left.m_pFilled->IsVisible());
        EXPECT_FALSE(left.m_pEmpty->IsVisible());
        EXPECT_FALSE(saves->GetView(0).m_bEmpty) << "slot 1's summary is read at the next update";
        m_oGame.GetStateStack().Update(m_oTime);
        EXPECT_TRUE(saves->GetView(0).m_bEmpty);
        EXPECT_FALSE(saves->GetView(0).m_pFilled->IsVisible());
        left.m_pPicture->SetTexture(qCTexturePtr());
        saves->Next();
        EXPECT_EQ(shown(), "234");
        EXPECT_EQ(saves->GetSelectedSlot(), 4u);
        m_oGame.GetStateStack().Update(m_oTime);
        stopAll();
        saves->Next();
        expectMove(4, "234", {"none", "none", "none", "none", "none"});
        saves->Previous();
        saves->Previous();
        ASSERT_EQ(saves->GetSelectedSlot(), 2u);
        stopAll();
        // Left: slot 4's empty look goes right; the views show slots 1 to 3, the first selected.
        saves->Previous();
        expectMove(1, "123", {"none", "ExpandSizeShowLeft", "HorizontalSlideFromLeft", "HorizontalSlideFromLeft", "ReduceSizeHideRight"});
        EXPECT_EQ(right.m_uSlot, 4u);
        EXPECT_TRUE(right.m_bEmpty);
        EXPECT_FALSE(right.m_pFilled->IsVisible());
        EXPECT_TRUE(right.m_pEmpty->IsVisible());
        m_oGame.GetStateStack().Update(m_oTime);
        // Once more left: the first view shows the used slot 0 again.
        stopAll();
        saves->Previous();
        expectMove(0, "012", {"none", "ExpandSizeShowLeft", "HorizontalSlideFromLeft", "HorizontalSlideFromLeft", "ReduceSizeHideRight"});
        EXPECT_EQ(right.m_uSlot, 3u);
        m_oGame.GetStateStack().Update(m_oTime);
        EXPECT_FALSE(saves->GetView(0).m_bEmpty);
        EXPECT_TRUE(saves->GetView(0).m_pFilled->IsVisible());
        stopAll();
        saves->Previous();
        expectMove(0, "012", {"none", "none", "none", "none", "none"});
        saves->Close();
        m_oGame.GetStateStack().Update(m_oTime);
    }
    for (qC2dElementAnim& anim : anims)
        qC2dElementAnimMgr::Get().RemoveAnim(&anim);
}
