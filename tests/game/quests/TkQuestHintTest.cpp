// Quest hints: the quest context's choice of visible hints (the level filter, one exclusive hint by
// priority, the earlier on a tie), hidden hints never registered, the occlusion test's interval,
// and the settings' stored versions.
#include "app/SettingsTestSupport.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game/quests/TkQuestHint.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "physics/FakePhysicWorldTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "game/screens/TkHudSettings.h"
#include "ui/elements/PictureDesc.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/toolkit/UILabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class TkQuestHintTest : public TkRootStateFixture
{
protected:
    void TearDown() override
    {
        for (auto& entity : m_vEntities)
            entity.reset();
        TkRootStateFixture::TearDown();
    }
    qCTkQuestSceneContext& Quests() { return *Scene().GetQuestSceneContext(); }
    // A hint entity in the game scene, active.
    qCTkEntityCpntQuestHint* Hint(bool exclusive, u32 priority, const char* level = "", bool hidden = false,
                                  bool occlusionTest = false)
    {
        auto settings = std::make_unique<qCTkEntityCpntQuestHintSettings>();
        settings->m_bOcclusionTest = occlusionTest;
        settings->m_bExclusive = exclusive;
        settings->m_uPriority = priority;
        settings->m_bHidden = hidden;
        if (*level)
            settings->m_oLevel.Set("Levels"_qs, qCTStringRef<>(level));
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(settings.get());
        auto entity = std::make_unique<qCEntity>(&Scene());
        entity->SetSceneHost(&m_oHost);
        entity->Build(list);
        entity->EnterScene();
        auto* hint = static_cast<qCTkEntityCpntQuestHint*>(entity->FindCpnt(qCTkEntityCpntQuestHint::s_pMetaClass));
        hint->Activate();
        m_vSettings.push_back(std::move(settings));
        m_vEntities.push_back(std::move(entity));
        return hint;
    }
    std::vector<bool> Visible(const std::vector<qCTkEntityCpntQuestHint*>& hints)
    {
        std::vector<bool> out;
        for (const qCTkEntityCpntQuestHint* hint : hints)
            out.push_back(hint->IsVisible());
        return out;
    }
    CTkPlayerHost m_oHost;
    std::vector<std::unique_ptr<qCTkEntityCpntQuestHintSettings>> m_vSettings;
    std::vector<std::unique_ptr<qCEntity>> m_vEntities;
};
} // namespace

TEST_F(TkQuestHintTest, OneExclusiveHintByPriorityAndTheLevelFilter)
{
    ASSERT_NE(Scene().GetQuestSceneContext(), nullptr);
    qCTkEntityCpntQuestHint* two = Hint(true, 2);
    qCTkEntityCpntQuestHint* one = Hint(true, 1);
    qCTkEntityCpntQuestHint* tie = Hint(true, 1);
    qCTkEntityCpntQuestHint* free = Hint(false, 0);
    EXPECT_EQ(Visible({two, one, tie, free}), (std::vector<bool>{false, true, false, true}));
    qCTkQuestSceneContext::Hints shown;
    Quests().CollectVisibleHints(shown);
    ASSERT_EQ(shown.GetCount(), 2u);
    EXPECT_EQ(shown[0], free);
    EXPECT_EQ(shown[1], one);
    one->Deactivate();
    EXPECT_EQ(Visible({two, one, tie, free}), (std::vector<bool>{false, false, true, true})) << "the tie was later";

    // Another level's hint: not known to the scene, never registered; a hidden one neither.
    qCTkEntityCpntQuestHint* elsewhere = Hint(false, 0, "Game\\Elsewhere.level.ot");
    qCTkEntityCpntQuestHint* hidden = Hint(false, 0, "", true);
    EXPECT_FALSE(elsewhere->IsRegistered());
    EXPECT_FALSE(hidden->IsRegistered());
    Quests().CollectVisibleHints(shown);
    for (const qCTkEntityCpntQuestHint* hint : shown)
        EXPECT_TRUE(hint != hidden && hint != elsewhere);
    EXPECT_EQ(Quests().GetHints().GetCount(), 3u);
    for (qCTkEntityCpntQuestHint* hint : {two, tie, free, elsewhere, hidden})
        hint->Deactivate();
    EXPECT_EQ(Quests().GetHints().GetCount(), 0u);
}

// Each hint shown on the HUD has a marker record, enabled while the hint is visible; a hint that
// is not shown on the HUD has none, and deactivation takes the record away.
TEST_F(TkQuestHintTest, TheHudKeepsAMarkerPerShownHintEnabledWhileVisible)
{
    qCTkHud& hud = Scene().GetHud();
    qCTkEntityCpntQuestHint* two = Hint(true, 2);
    EXPECT_EQ(hud.GetQuestHintCount(), 1u);
    EXPECT_TRUE(hud.IsQuestHintEnabled(0));
    qCTkEntityCpntQuestHint* one = Hint(true, 1);
    ASSERT_EQ(hud.GetQuestHintCount(), 2u);
    EXPECT_EQ(hud.SetQuestHintEnabled(two, false), 0u);
    EXPECT_EQ(std::vector<bool>({hud.IsQuestHintEnabled(0), hud.IsQuestHintEnabled(1)}), (std::vector<bool>{false, true}));
    qCTkEntityCpntQuestHint* unknown = nullptr;
    EXPECT_EQ(hud.SetQuestHintEnabled(unknown, true), 2u) << "no record: the record count";
    hud.RemoveQuestHint(unknown);
    EXPECT_EQ(hud.GetQuestHintCount(), 2u);
    one->Deactivate();
    EXPECT_EQ(hud.GetQuestHintCount(), 1u);
    EXPECT_TRUE(hud.IsQuestHintEnabled(0)) << "the first hint is the winner again";
    two->Deactivate();
    EXPECT_EQ(hud.GetQuestHintCount(), 0u);
    EXPECT_EQ(hud.GetQuestHintWindow(0), nullptr);
}

// The debug view shows where the occlusion ray starts: a green sphere of radius 0.2 raised by the
// height offset, only with both the settings' debug-draw switch and the occlusion test on.
TEST_F(TkQuestHintTest, TheDebugSphereMarksTheOcclusionRaysStart)
{
    struct CSphereRecorder : qCImRenderer
    {
        void DrawSphere(const qSImSphere& sphere, const qSImDrawParams& params) override
        {
            m_vSpheres.push_back({sphere.m_v3Centre.m_fY, sphere.m_fRadius, params.m_oColor.m_fG});
        }
        std::vector<std::vector<f32>> m_vSpheres;
    } recorder;
    qCTkEntityCpntQuestHint* hint = Hint(false, 0);
    auto* settings = const_cast<qCTkEntityCpntQuestHintSettings*>(hint->GetHintSettings());
    settings->m_fHeightOffset = 1.25f;
    qSEntityDebugDrawParams asked;
    asked.m_abViewFlags[0] = true;
    for (auto [debug, occlusion] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}})
    {
        settings->m_bDebugDraw = debug;
        settings->m_bOcclusionTest = occlusion;
        hint->DebugDraw(&recorder, nullptr);
    }
    // The view's request stands for neither.
    hint->DebugDraw(&recorder, &asked);
    settings->m_bDebugDraw = false;
    hint->DebugDraw(&recorder, &asked);
    EXPECT_EQ(recorder.m_vSpheres, (std::vector<std::vector<f32>>{{1.25f, 0.2f, 1.0f}, {1.25f, 0.2f, 1.0f}}));
    hint->Deactivate();
}

// Fast travel takes the player to the first hint the context shows (the free hint before the
// exclusive winner), keeping its facing; during a cutscene, or with no hint shown, nobody moves.
TEST_F(TkQuestHintTest, FastTravelGoesToTheFirstVisibleHint)
{
    EXPECT_FALSE(Scene().FastTravelToHint()) << "no player";
    qCTkEntityCpntCharacterControllerSettings playerSettings;
    TkName(playerSettings, "player");
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&playerSettings);
    qCEntity player(&Scene());
    player.SetSceneHost(&m_oHost);
    player.Build(list);
    player.EnterScene();
    const qCQuaternion facing(0.0f, 0.6f, 0.0f, 0.8f);
    player.Teleport(qCVec3(0.0f, 0.0f, 0.0f), facing);
    Scene().RegisterPlayer(
        static_cast<qCTkEntityCpntCharacterController*>(player.FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass)));
    EXPECT_FALSE(Scene().FastTravelToHint()) << "no hint";

    qCTkEntityCpntQuestHint* exclusive = Hint(true, 5);
    qCTkEntityCpntQuestHint* free = Hint(false, 0);
    m_vEntities[0]->SetPosition(qCVec3(1.0f, 0.0f, 1.0f), "test");
    m_vEntities[1]->SetPosition(qCVec3(6.0f, 2.0f, -3.0f), "test");
    qCTkWorldStateSceneContext* world = Scene().GetWorldStateSceneContext();
    ASSERT_NE(world, nullptr);
    world->RequestPlayState(qCTkWorldStateSceneContext::PlayState_Cutscene);
    EXPECT_FALSE(Scene().FastTravelToHint()) << "a cutscene plays";
    world->ReleasePlayState(qCTkWorldStateSceneContext::PlayState_Cutscene);
    CLogCapture log;
    ASSERT_TRUE(Scene().FastTravelToHint());
    EXPECT_EQ(player.GetPosition(), qCVec3(6.0f, 2.0f, -3.0f));
    EXPECT_EQ(player.GetRotation(), facing);
    EXPECT_TRUE(log.Contains("Game: fast travel to the quest hint at (6.00, 2.00, -3.00)"));
    free->Deactivate();
    exclusive->Deactivate();
    Scene().UnregisterPlayer(
        static_cast<qCTkEntityCpntCharacterController*>(player.FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass)));
    player.LeaveScene();
}

// The hint's in-world UI is its entity's game UI component named "Quest Hint Game Ui": on
// activation its "HINT_ICON" picture takes the HUD's picture of the hint's type. A game UI of
// another name is not the hint's, and a type the HUD has no picture for leaves the icon alone.
TEST_F(TkQuestHintTest, TheInWorldUiShowsTheHudsPictureOfTheHintsType)
{
    m_oGame.RegisterUiLayers();
    qCTkHudSettingsGo hudSettings;
    hudSettings.m_aHudPictures[5].Set("UiTest"_qs, "HintCollectible.png"_qs);
    hudSettings.SetScene(&Scene());
    hudSettings.OnEnterScene();
    ASSERT_NE(hudSettings.GetHudPicture(5), nullptr);
    struct Case
    {
        const char* m_pUiName;
        u32 m_uType;
        bool m_bLinked, m_bShown;
    };
    for (const Case& c : {Case{"Quest Hint Game Ui", 5, true, true}, Case{"Other Game Ui", 5, false, false},
                          Case{"Quest Hint Game Ui", 2, true, false}})
    {
        SCOPED_TRACE(std::string(c.m_pUiName) + ", type " + std::to_string(c.m_uType));
        qCTkEntityCpntQuestHintSettings hintSettings;
        hintSettings.m_bExclusive = false;
        hintSettings.m_eType = c.m_uType;
        qCEntityCpntGameUiSettings uiSettings;
        TkName(uiSettings, c.m_pUiName);
        uiSettings.m_iLayerId = i32(qCTkGame::GetUiLayerId(0));
        auto* icon = new qC2dPictureDesc();
        icon->m_sName = qCTString<>("HINT_ICON");
        uiSettings.m_oRootDesc.AddChild(icon);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&uiSettings);
        list.Append(&hintSettings);
        qCEntity entity(&Scene());
        entity.SetSceneHost(&m_oHost);
        entity.Build(list);
        entity.EnterScene();
        auto* hint = static_cast<qCTkEntityCpntQuestHint*>(entity.FindCpnt(qCTkEntityCpntQuestHint::s_pMetaClass));
        auto* ui = static_cast<qCEntityCpntGameUi*>(entity.FindCpnt(qCEntityCpntGameUi::s_pMetaClass));
        ASSERT_TRUE(hint && ui && ui->GetRootWindow());
        EXPECT_EQ(hint->GetGameUi(), c.m_bLinked ? ui : nullptr);
        auto* picture = ui->GetRootWindow()->FindDescendantOf<qCUIPicture>(qCTString<>("HINT_ICON"));
        ASSERT_NE(picture, nullptr);
        CLogCapture log;
        hint->Activate();
        EXPECT_EQ(picture->m_oTexture.Get() == hudSettings.GetHudPicture(5)->Get(), c.m_bShown);
        EXPECT_EQ(log.Contains("Quest hint: the in-world \"HINT_ICON\" shows the HUD's picture of type 5"), c.m_bShown);
        // The HUD's marker update keeps a shown in-world UI only while its hint is enabled on
        // screen: disabled, the linked one goes; another game UI is none of the HUD's business.
        ui->GetRootWindow()->Show(true, true);
        Scene().GetHud().SetVisible(true, true);
        Scene().GetHud().SetQuestHintEnabled(hint, false);
        Scene().GetHud().Update(0.02f);
        EXPECT_EQ(ui->GetRootWindow()->IsVisible(), !c.m_bLinked);
        hint->Deactivate();
        entity.LeaveScene();
    }
    hudSettings.OnExitScene();
}

// HUD settings whose level comes after the hint's (play loads the in-game settings level beside a
// level already there) give the hint's in-world icon its picture when they arrive.
TEST_F(TkQuestHintTest, HudSettingsArrivingLaterGiveTheInWorldIconItsPicture)
{
    m_oGame.RegisterUiLayers();
    qCTkEntityCpntQuestHintSettings hintSettings;
    hintSettings.m_bExclusive = false;
    hintSettings.m_eType = 5;
    qCEntityCpntGameUiSettings uiSettings;
    TkName(uiSettings, "Quest Hint Game Ui");
    uiSettings.m_iLayerId = i32(qCTkGame::GetUiLayerId(0));
    auto* icon = new qC2dPictureDesc();
    icon->m_sName = qCTString<>("HINT_ICON");
    uiSettings.m_oRootDesc.AddChild(icon);
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&uiSettings);
    list.Append(&hintSettings);
    qCEntity entity(&Scene());
    entity.SetSceneHost(&m_oHost);
    entity.Build(list);
    entity.EnterScene();
    auto* hint = static_cast<qCTkEntityCpntQuestHint*>(entity.FindCpnt(qCTkEntityCpntQuestHint::s_pMetaClass));
    auto* ui = static_cast<qCEntityCpntGameUi*>(entity.FindCpnt(qCEntityCpntGameUi::s_pMetaClass));
    ASSERT_TRUE(hint && ui && ui->GetRootWindow());
    auto* picture = ui->GetRootWindow()->FindDescendantOf<qCUIPicture>(qCTString<>("HINT_ICON"));
    ASSERT_NE(picture, nullptr);
    hint->Activate();
    EXPECT_EQ(picture->m_oTexture.Get(), nullptr) << "no HUD settings yet";
    CLogCapture log;
    qCTkHudSettingsGo hudSettings;
    hudSettings.m_aHudPictures[5].Set("UiTest"_qs, "HintCollectible.png"_qs);
    hudSettings.SetScene(&Scene());
    hudSettings.OnEnterScene();
    ASSERT_NE(hudSettings.GetHudPicture(5), nullptr);
    EXPECT_EQ(picture->m_oTexture.Get(), hudSettings.GetHudPicture(5)->Get());
    EXPECT_TRUE(log.Contains("Quest hint: the in-world \"HINT_ICON\" shows the HUD's picture of type 5"));
    hint->Deactivate();
    entity.LeaveScene();
    hudSettings.OnExitScene();
}

// Known to the root settings but not loaded: registered, invisible until its level is loaded.
TEST_F(TkQuestHintTest, AHintOfALevelNotLoadedStaysInvisible)
{
    qCTkRootSettingsGo root;
    root.GetLevel(3).m_oLevelRef.Set("Levels"_qs, "Game\\Later.level.ot"_qs);
    Scene().SetRootSettings(&root);
    qCTkEntityCpntQuestHint* later = Hint(false, 0, "Game\\Later.level.ot");
    EXPECT_TRUE(later->IsRegistered());
    EXPECT_FALSE(later->IsVisible());
    later->Deactivate();
    Scene().SetRootSettings(nullptr);
}

namespace
{
int g_iHintCasts = 0;
void CountHintCast(qCFakePhysicWorld*)
{
    ++g_iHintCasts;
}
} // namespace

// The line from the hint to the camera is cast once per interval;
// between casts the last answer stands, and a hint without the test never casts.
TEST_F(TkQuestHintTest, TheOcclusionRayIsCastOncePerIntervalToTheCamera)
{
    g_iHintCasts = 0;
    qCFakePhysicWorld world;
    world.m_pfnDuringCast = &CountHintCast;
    Scene().SetPhysicWorld(&world);
    qCTkRootSettingsGo root;
    root.m_oSwitchByProfile.SetAll(true);
    root.m_fQuestHintInterval = 0.5f;
    Scene().SetRootSettings(&root);
    ASSERT_NE(GetGlobalValueContext(&Scene()), nullptr);
    GetGlobalValueContext(&Scene())->SetValue(qCTkGameScene::ValueCameraPosition, qCEntityValueUnion(qCVec3(0, 5, 10)));

    qCTkEntityCpntQuestHint* tested = Hint(false, 0, "", false, true);
    qCTkEntityCpntQuestHint* untested = Hint(false, 0);
    CTkValueLog occluded, never;
    qCEntityValueListeners* listeners = tested->GetValueListeners(qCTkEntityCpntQuestHint::kOccludedValueId);
    ASSERT_NE(listeners, nullptr);
    listeners->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&occluded));
    untested->GetValueListeners(qCTkEntityCpntQuestHint::kOccludedValueId)
        ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&never));

    qCFakePhysicObject wall;
    world.m_vHits.push_back({&wall, qCVec3(0, 0, 1), 0.4f});
    const qSTime step{0.2f, 1.0f};
    tested->PostUpdate(step);
    EXPECT_EQ(g_iHintCasts, 1);
    EXPECT_EQ(occluded.m_vValues, (std::vector<std::string>{"1"}));
    EXPECT_FLOAT_EQ(tested->GetOcclusionTimer(), 0.5f);

    // The wall goes: nothing changes until the interval (0.5 s at 0.2 s a frame) is over.
    world.m_vHits.clear();
    tested->PostUpdate(step);
    tested->PostUpdate(step);
    EXPECT_EQ(g_iHintCasts, 1);
    EXPECT_EQ(occluded.m_vValues.size(), 1u);
    tested->PostUpdate(step);
    tested->PostUpdate(step);
    EXPECT_EQ(g_iHintCasts, 2);
    EXPECT_EQ(occluded.m_vValues, (std::vector<std::string>{"1", "0"}));

    // Without the test the hint is never occluded and never casts.
    untested->PostUpdate(step);
    EXPECT_EQ(g_iHintCasts, 2);
    EXPECT_EQ(never.m_vValues, (std::vector<std::string>{"0"}));

    tested->Deactivate();
    untested->Deactivate();
    Scene().SetRootSettings(nullptr);
    Scene().SetPhysicWorld(nullptr);
}

TEST(TkQuestHintSettings, StoredVersionsNameTheNodesAndDropTheRetiredPicker)
{
    EnsureMetaStarted();
    const qIMetaClass* classes[] = {qCTkEntityCpntQuestHintSettings::GetStaticMetaClass()};
    for (u32 minor = 0; minor <= qCTkEntityCpntQuestHintSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        qCTkEntityCpntQuestHintSettings written;
        written.m_uPriority = 3;
        written.m_bOcclusionTest = true;
        written.m_oPosition.m_oMainId.SetNameString("Elsewhere"_qs);
        written.m_eType = 4;
        written.m_bShowOnHud = false;
        written.m_bHudFlag = false;
        std::string text;
        {
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntQuestHintSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_uPriority, 3u);
        EXPECT_EQ(read.m_bOcclusionTest, minor >= 1);
        EXPECT_EQ(read.m_oPosition.m_oMainId.GetId(),
                  qCHashId(minor >= 2 ? "Elsewhere"_qs : "Quest Hint Position"_qs).GetId());
        EXPECT_EQ(read.m_oFastTravelDummy.m_oMainId.GetId(), qCHashId("Dummy Fast Travel"_qs).GetId());
        EXPECT_EQ(read.m_eType, minor >= 3 ? 4u : 0u);
        EXPECT_EQ(read.m_bShowOnHud, minor < 5);
        EXPECT_EQ(read.m_bHudFlag, minor < 6);
    }
}
