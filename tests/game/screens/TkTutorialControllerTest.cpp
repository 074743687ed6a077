// Tutorials: the HUD's slots queue their controllers (the first shown, the others waiting, a
// removal showing the next), the scene's seen records (one per key, cleared when the game starts
// or stops), and the settings' stored versions (1.0 without the slot, any slot number read back).
#include "game/screens/TkTutorialController.h"

#include "app/SettingsTestSupport.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/hud/TkHud.h"
#include "game/player/TkPlayerTestSupport.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

TEST(TkTutorials, HudSlotsShowTheFirstAndQueueTheOthers)
{
    EnsureMetaStarted();
    qCTkHud hud;
    qCTkEntityCpntTutorialController first, second, other;
    hud.AddTutorial(0, &first);
    hud.AddTutorial(0, &second);
    hud.AddTutorial(1, &other);
    EXPECT_EQ(hud.GetTutorialSlot(0).m_pCurrent, &first);
    // The waiting list also counts the tutorial being shown: two were added to this slot, one of
    // them is current, and the size is 2.
    EXPECT_EQ(hud.GetTutorialSlot(0).m_vWaiting.size(), 2u);
    EXPECT_TRUE(hud.GetTutorialSlot(0).m_bShowPending);
    EXPECT_EQ(hud.GetTutorialSlot(1).m_pCurrent, &other);
    hud.RemoveTutorial(0, &first);
    EXPECT_EQ(hud.GetTutorialSlot(0).m_pCurrent, &second);
    // The first controller is no longer queued here. Removing it again must not advance the slot
    // past the second one.
    hud.RemoveTutorial(0, &first);
    EXPECT_EQ(hud.GetTutorialSlot(0).m_pCurrent, &second) << "a second removal changes nothing";
    // Created just before the last removal, so the message looked for below comes from emptying
    // the slot and not from the earlier removals.
    CLogCapture log;
    hud.RemoveTutorial(0, &second);
    EXPECT_EQ(hud.GetTutorialSlot(0).m_pCurrent, nullptr);
    EXPECT_TRUE(log.Contains("HUD: tutorial withdrawn: ")) << "the last one's text goes";
    EXPECT_FALSE(hud.GetTutorialSlot(0).m_bShowPending);
    EXPECT_EQ(hud.GetTutorialSlot(1).m_pCurrent, &other) << "the other player's slot stays";
    hud.AddTutorial(2, &first);
    // Slot 1 still holds only its own tutorial, so the add for slot 2 was dropped and not
    // redirected to the last valid slot.
    EXPECT_EQ(hud.GetTutorialSlot(1).m_vWaiting.size(), 1u) << "no third slot";
    // Locals are destroyed in reverse order, so the controllers go before the HUD. Emptying slot 1
    // here leaves the HUD with no pointer to a destroyed controller.
    hud.RemoveTutorial(1, &other);
}

TEST_F(TkRootStateFixture, TutorialRecordsAreSharedByKeyAndForgottenWhenTheGameStops)
{
    Push();
    qCTkGameScene& scene = Scene();
    qSTkTutorialRecord* a = scene.FindOrAddTutorialRecord(7, "Go\\Tuto"_qs);
    // The same key gives the same record, not an equal copy, which is what lets several
    // controllers share one seen flag. The pointer is used again after another record is added and
    // after the stop, so records must keep their address.
    EXPECT_EQ(scene.FindOrAddTutorialRecord(7, "Go\\Tuto"_qs), a);
    EXPECT_NE(scene.FindOrAddTutorialRecord(8, "Go\\Other"_qs), a);
    // Set by hand, as no controller takes part in this test.
    a->m_bSeen = true;
    scene.StopGame();
    // Stopping resets the flag inside the record and leaves the record itself in place, so
    // pointers held by controllers stay usable.
    EXPECT_FALSE(a->m_bSeen);
    EXPECT_EQ(scene.GetTutorialRecordCount(), 2u) << "the controllers keep their records";
    scene.StartGame();
}

TEST(TkTutorials, SettingsOfEachVersionReadBack)
{
    EnsureMetaStarted();
    qCTkEntityCpntTutorialControllerSettings written;
    written.m_lsTutorialText.Set("Texts"_qs, "Menus.csv"_qs, "MAIN_Title"_qs);
    written.m_uTutorialSlot = 1;
    std::string text = SaveToText(written);
    qCTkEntityCpntTutorialControllerSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_uTutorialSlot, 1u);
    EXPECT_TRUE(read.m_lsTutorialText == written.m_lsTutorialText);
    EXPECT_EQ(read.GetOrderPriority(), 1000);
    // The default differs from the 1 written above, so the value read back can only have come from
    // the text.
    EXPECT_EQ(qCTkEntityCpntTutorialControllerSettings().m_uTutorialSlot, 0u);

    // The old layout is made from a copy of the current text by changing the version recorded for
    // the class. The slot was saved as 1, so reading 0 shows that the loader goes by the recorded
    // version.
    std::string old = text;
    ASSERT_TRUE(SetRecordedVersion(old, "qCTkEntityCpntTutorialControllerSettings", "1.0")) << old;
    qCTkEntityCpntTutorialControllerSettings older;
    older.m_uTutorialSlot = 0;
    ASSERT_TRUE(LoadFromText(old, older)) << old;
    EXPECT_EQ(older.m_uTutorialSlot, 0u) << "1.0 stores no slot";

    // Any stored slot loads; the HUD has no third slot to show it in.
    written.m_uTutorialSlot = 2;
    text = SaveToText(written);
    qCTkEntityCpntTutorialControllerSettings third;
    EXPECT_TRUE(LoadFromText(text, third)) << text;
    EXPECT_EQ(third.m_uTutorialSlot, 2u);
}

// Controllers in a game scene without a HUD screen: the second slot's tutorials of one key share a
// record, seen once one of them is put away; the first slot's never are.
TEST_F(TkPlayerEntityTest, SecondSlotTutorialsOfOneKeyShareTheirSeenStateUntilTheGameStops)
{
    qCTkGameScene scene;
    m_pBuildScene = &scene;
    qCTkEntityCpntTutorialControllerSettings first, second, firstSlot;
    // Two settings share a name and the third has its own. The name ends up in the tutorial key,
    // so the first two controllers get equal keys.
    TkName(first, "Tuto_Jump");
    TkName(second, "Tuto_Jump");
    TkName(firstSlot, "Tuto_Run");
    // firstSlot is left at the default slot 0, the case that must get no seen record.
    first.m_uTutorialSlot = second.m_uTutorialSlot = 1;
    Add(first);
    Build();
    std::vector<std::unique_ptr<qCEntity>> others;
    // The order of this list fixes the indices used below: others[0] is built from second,
    // others[1] from firstSlot.
    for (qCTkEntityCpntTutorialControllerSettings* settings : {&second, &firstSlot})
    {
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(settings);
        others.push_back(std::make_unique<qCEntity>(&scene));
        others.back()->SetSceneHost(&m_oHost);
        others.back()->Build(list);
        others.back()->EnterScene();
    }
    const auto controller = [](const qCEntity& e) {
        return static_cast<qCTkEntityCpntTutorialController*>(
            e.FindCpnt(qCTkEntityCpntTutorialController::s_pMetaClass));
    };
    qCTkEntityCpntTutorialController* a = controller(*m_pEntity);
    qCTkEntityCpntTutorialController* b = controller(*others[0]);
    qCTkEntityCpntTutorialController* c = controller(*others[1]);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetTutorialKey(), "\\Tuto_Jump\\"_qs);
    EXPECT_EQ(a->GetSeenRecord(), b->GetSeenRecord());
    // Needed besides the comparison above, since two null records would also compare equal.
    ASSERT_NE(a->GetSeenRecord(), nullptr);
    EXPECT_EQ(c->GetSeenRecord(), nullptr) << "the first slot keeps no record";
    EXPECT_EQ(scene.GetTutorialRecordCount(), 1u);
    CTkValueLog &seenB = m_aoLogs[0], &seenC = m_aoLogs[1];
    Listen(b, qCTkEntityCpntTutorialController::kSeenValueId, seenB);
    Listen(c, 0x15EF9BD8u, seenC);

    // Being shown and then put away is what marks the shared record. The other controller of this
    // key has not been activated at this point.
    a->Activate();
    EXPECT_TRUE(a->IsShowing());
    a->Deactivate();
    EXPECT_FALSE(a->IsShowing());
    // Binding again makes b take up the shared record and report its value. Its log gets the 1
    // although b itself was never shown.
    b->UnbindPersistentData();
    b->BindPersistentData();
    // The first slot goes through the same show and put-away, yet reports 0 because it has no
    // record to remember it in.
    c->Activate();
    c->Deactivate();
    EXPECT_EQ(seenB.Joined(), "1") << "the first one seen counts for the second";
    EXPECT_EQ(seenC.Joined(), "0");

    b->Activate();
    b->Deactivate();
    // Putting b away reports 1 a second time; the log holds one entry per report, not only
    // changes.
    EXPECT_EQ(seenB.Joined(), "1 1");
    others.clear();
}
