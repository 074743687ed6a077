// Collectibles: the context's bookkeeping (lists per chapter and level, refused spends, the
// level-complete save, the chapter achievements, the record round trip) and the component (given
// at once or after the magnet's flight, health and tank refills, a unique item taken before shown
// collected, types outside the table giving nothing, its stored layouts).
#include "app/SettingsTestSupport.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkRootSettingsGo.h"
#include "entity/gameplay/HitPoint.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkInteractors.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/progression/TkCollectible.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Context = qCTkCollectibleSceneContext;

// These tests call the scene's context directly and build no collectible entity, so a pickup is a
// plain call such as AddMoney and the context's state can be checked after each step.
class TkCollectibleContextTest : public TkRootStateFixture
{
protected:
    // Hands out the scene's own instance, not a copy, so what a test records here is what
    // Gather(Scene()) reads and Apply(Scene()) writes.
    Context& Collectibles() { return *Scene().GetCollectibleSceneContext(); }
};
} // namespace

TEST_F(TkCollectibleContextTest, ListsCountByChapterAndLevelAndSpendsAreChecked)
{
    Context& c = Collectibles();
    // The chapter comes first and the id second, while IsCollected takes the type, then the id,
    // then the chapter. Swapping the two compiles, since they are all plain numbers.
    c.RecordHardCurrency(1, 7);
    c.RecordHardCurrency(1, 8);
    c.AddHealthUpgrade(3);
    EXPECT_TRUE(c.IsCollected(Context::Type_HardCurrency, 7, 1));
    EXPECT_FALSE(c.IsCollected(Context::Type_HardCurrency, 7, 0)) << "another chapter's list";
    EXPECT_TRUE(c.IsCollected(Context::Type_HealthUpgrade, 3, 0));
    EXPECT_FALSE(c.IsCollected(Context::Type_TankUpgrade, 3, 0));
    EXPECT_FALSE(c.IsCollected(Context::Type_Money, 7, 1)) << "money is never unique";
    // Both pieces were recorded without a level and count under level 0. Chapter 5, one above the
    // highest the settings accept, and level 15 answer 0 instead of failing.
    EXPECT_EQ(c.CountHardCurrency(1, 0), 2u);
    EXPECT_EQ(c.CountHardCurrency(5, 0), 0u);
    EXPECT_EQ(c.CountHardCurrency(1, 15), 0u);
    EXPECT_EQ(c.CountHealthUpgrades(0), 1u);
    EXPECT_STREQ(Context::GetTypeName(2), "Hard Currency");
    EXPECT_STREQ(Context::GetTypeName(6), "Unnamed collectible");

    c.AddMoney(30);
    CLogCapture log;
    EXPECT_FALSE(c.SpendMoney(31));
    // A spend is all or nothing: chapter 1 holds two pieces, so asking for three takes none, and
    // the spend of two further down still succeeds.
    EXPECT_FALSE(c.SpendHardCurrency(1, 3));
    EXPECT_TRUE(log.Contains("a spend of 31 money is refused: 30 held", qSLogLevel::Warn)) << log.Text();
    EXPECT_EQ(c.GetMoney(), 30u);
    EXPECT_TRUE(c.SpendMoney(30));
    EXPECT_TRUE(c.SpendHardCurrency(1, 2));
    EXPECT_EQ(c.GetMoney(), 0u);
    // What is available is the count less what was spent, here 2 - 2 = 0. The count itself stays
    // at 2, because spending a piece must not make its item collectible again.
    EXPECT_EQ(c.GetHardCurrencyAvailable(1), 0u);
    EXPECT_EQ(c.GetHardCurrencyCount(1), 2u);
    // With the override on, a spend of 5000 passes on an empty purse, and both balances read 1000
    // whatever is really held.
    c.SetDeveloperOverride(true);
    EXPECT_TRUE(c.SpendMoney(5000));
    EXPECT_EQ(c.GetMoney(), 1000u);
    EXPECT_EQ(c.GetHardCurrencyAvailable(1), 1000u);
    c.SetDeveloperOverride(false);

    // Reset must clear the spent numbers along with the lists. A spent count of 2 left beside an
    // empty list would upset the balance of the next pieces.
    c.Reset();
    EXPECT_EQ(c.GetHardCurrencyCount(1), 0u);
    EXPECT_EQ(c.GetHardCurrencySpent(1), 0u);
    EXPECT_EQ(c.CountHealthUpgrades(0), 0u);
}

// The last piece of a level asks for a save; a chapter's achievement comes with all the pieces of
// its three levels, and a chapter with none to collect has none to give.
TEST_F(TkCollectibleContextTest, PickupsCompleteTheLevelAndTheChapter)
{
    qCTkRootSettingsGo settings;
    settings.GetLevel(0).m_iCurrencyMax = 1;
    settings.GetLevel(1).m_iCurrencyMax = 1;
    // The scene is lent a pointer to a local object, so it has to be set back to null before the
    // test returns.
    Scene().SetRootSettings(&settings);
    Context& c = Collectibles();
    int told = 0;
    struct STold
    {
        // The count lives outside the listener and is reached through a pointer, so the test can
        // read it as a plain local.
        int* m_pCount;
        void On() { ++*m_pCount; }
    } listener{&told};
    // The listener is a local too. RemoveMember below names the same method and object to end the
    // connection before it goes out of scope.
    c.GetListeners().ConnectMember<&STold::On>(&listener);
    CLogCapture log;
    c.AddHardCurrency(1, 0);
    EXPECT_TRUE(log.Contains("Collectibles: hard currency 1 of 1")) << log.Text();
    EXPECT_TRUE(Scene().IsSaveRequested());
    EXPECT_TRUE(log.Contains("Level Collectibles all picked")) << log.Text();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(c.IsChanged());
    qCTkAchievementProgression* achievements = Scene().GetAchievementProgression();
    ASSERT_NE(achievements, nullptr);
    EXPECT_FALSE(achievements->IsReached(11)) << "level 1 of the chapter still holds one";
    // Achievements 12 to 15 belong to the chapters whose levels hold no pieces. Zero of zero must
    // not count as complete.
    for (u32 i = 12; i < 16; ++i)
        EXPECT_FALSE(achievements->IsReached(i)) << i;
    // The second piece brings the total to 2, the sum of the two maxima set above, and that
    // releases achievement 11. The listener is told once per pickup, so its count goes from 1 to
    // 2.
    c.AddHardCurrency(2, 0);
    EXPECT_TRUE(achievements->IsReached(11));
    EXPECT_EQ(told, 2);
    c.GetListeners().RemoveMember<&STold::On>(&listener);
    Scene().SetRootSettings(nullptr);
}

TEST_F(TkCollectibleContextTest, TheRecordKeepsTheItemsThroughASave)
{
    Context& c = Collectibles();
    c.AddMoney(12);
    c.RecordHardCurrency(4, 40);
    c.SpendHardCurrency(4, 1);
    c.AddTankUpgrade(9);
    qCTkPlayerSaveData written;
    written.m_oPlayerProgression.Gather(Scene());
    // This item, id 5 of level 14, goes straight into the record's list for chapter 2 and never
    // through the context. Finding it there after Apply shows that it came from the record.
    written.m_oPlayerProgression.m_avHardCurrency[2].Append(qCTkCollectedCollectibleInfo(5, 14));
    const std::string text = SaveToText(written);
    // The context is emptied before the load, otherwise the checks below would pass on the values
    // it still held.
    c.Reset();
    qCTkPlayerSaveData read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    read.m_oPlayerProgression.Apply(Scene());
    EXPECT_EQ(c.GetMoney(), 12u);
    EXPECT_TRUE(c.IsCollected(Context::Type_HardCurrency, 40, 4));
    EXPECT_TRUE(c.IsCollected(Context::Type_HardCurrency, 5, 2));
    // Counting under level 14 shows that the item's level survives the text as well as its id.
    EXPECT_EQ(c.CountHardCurrency(2, 14), 1u);
    EXPECT_EQ(c.GetHardCurrencySpent(4), 1u);
    EXPECT_TRUE(c.IsCollected(Context::Type_TankUpgrade, 9, 0));

    // An item of level 22 makes the record unreadable.
    written.m_oPlayerProgression.m_avHardCurrency[2][0].m_eLevel = 22;
    // The same record loaded with level 14 above, so the changed level alone makes this load fail,
    // and it fails as a whole instead of dropping the one item.
    qCTkPlayerSaveData refused;
    CLogCapture quiet;
    EXPECT_FALSE(LoadFromText(SaveToText(written), refused));
}

namespace
{
// The player's collectible interactor and a collectible entity beside it.
class TkCollectibleTest : public TkPlayerEntityTest
{
protected:
    // The contexts are created before anything is built, because an item looks itself up in the
    // collectible context as soon as it is bound.
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        m_pContext = m_oScene.CreateContext<qCTkCollectibleSceneContext>();
        m_pInteraction = m_oScene.CreateContext<qCTkInteractionSceneContext>();
        TkName(m_oInteractor, "collector");
        m_oInteractor.m_eInteractionType = 1;
        m_oInteractor.m_oRadiusPicker.m_oDefault.SetFloat(0.5f);
        Add(m_oInteractor);
        // Called from SetUp, not from a constructor, so a derived fixture's override runs with its
        // settings members already constructed. It has to come before Build, which makes the
        // player from the parts added so far.
        AddPlayerParts();
        Build();
        Interactor()->Activate();
        TkName(m_oItem, "item");
        m_oItem.m_eInteractionType = 1;
        m_oItem.m_fDelay = 0.0f;
        // The item activates this component when it is collected. The name has to match the one
        // given to m_oTaken and the one hashed in Taken().
        TkPick(m_oItem.m_oOnCollectedCpnt, "taken");
        TkName(m_oTaken, "taken");
    }
    void TearDown() override
    {
        // The item goes first, while the base fixture's scene is still up.
        m_pItem.reset();
        TkPlayerEntityTest::TearDown();
    }
    // Further components of the collecting player, added before it is built.
    virtual void AddPlayerParts() {}
    qCTkEntityCpntInteractor* Interactor() const { return Get<qCTkEntityCpntInteractor>("collector"); }
    // The item entity at distance along x, built (and bound) from the settings as they are now.
    qCTkEntityCpntCollectible* MakeItem(f32 distance)
    {
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oItem);
        list.Append(&m_oTaken);
        // The new entity is built before the assignment destroys the old one, so for a moment both
        // exist. A test that must not have two resets m_pItem first.
        m_pItem = MakeEntity(list);
        m_pItem->SetPosition(qCVec3(distance, 0.0f, 0.0f), "test");
        // The pointer is borrowed from m_pItem and dangles once that is reset or replaced.
        return static_cast<qCTkEntityCpntCollectible*>(m_pItem->FindCpnt(qCTkEntityCpntCollectible::s_pMetaClass));
    }
    // Tells whether the item's follow-up component is running. A missing component and an inactive
    // one both read as false.
    bool Taken() const
    {
        const u32 id = qCHashId("taken"_qs).GetId();
        const qIEntityCpnt* taken = m_pItem->FindCpntByName(&id);
        return taken && taken->IsActive();
    }
    // Runs one interaction query by hand. No time passes in it, so a flying item moves only when a
    // test also runs the PreUpdate phase.
    void Pass() { m_pInteraction->QueryInteractor(*Interactor()); }

    qCTkCollectibleSceneContext* m_pContext = nullptr;
    qCTkInteractionSceneContext* m_pInteraction = nullptr;
    qCTkEntityCpntInteractorSettings m_oInteractor;
    qCTkEntityCpntCollectibleSettings m_oItem;
    CTkMarkCpntSettings m_oTaken;
    // Declared after the settings it was built from, so it is destroyed before them even if
    // TearDown did not reset it.
    std::unique_ptr<qCEntity> m_pItem;
};
} // namespace

TEST_F(TkCollectibleTest, WithoutTheMagnetTheItemIsGivenAtTheTouch)
{
    // The magnet is on by default and has to be switched off here. The type is left alone, since
    // the default is money.
    m_oItem.m_oMagnetValue.m_oDefault.SetBool(false);
    m_oItem.m_oAmountValue.m_oDefault.SetInt(5);
    qCTkEntityCpntCollectible* item = MakeItem(0.8f);
    item->Activate();
    Pass();
    EXPECT_EQ(m_pContext->GetMoney(), 5u);
    EXPECT_TRUE(m_pContext->IsTaken());
    EXPECT_FALSE(item->IsCollected()) << "money is not a unique item";
    item->Deactivate();
}

// Speed 10 and a 0.1 s frame: an item 0.9 away arrives in the first update; one 2 away moves 1.
TEST_F(TkCollectibleTest, TheMagnetFliesTheItemToThePlayer)
{
    m_oItem.m_eCollectibleType = Context::Type_HardCurrency;
    m_oItem.m_eChapter = 2;
    m_oItem.m_oIdValue.m_oDefault.SetInt(4);
    // Wide enough for the farther case, so both items are noticed where they stand.
    m_oItem.m_fRadius = 2.0f;
    const struct
    {
        f32 m_fDistance;
        bool m_bGiven;
        f32 m_fAfter;
    } cases[] = {{0.9f, true, 0.9f}, {2.0f, false, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fDistance);
        // Both cases use id 4 of chapter 2. Without the reset the second item would find itself
        // collected by the first case and never fly.
        m_pContext->Reset();
        qCTkEntityCpntCollectible* item = MakeItem(c.m_fDistance);
        CTkValueLog& collected = m_aoLogs[0];
        collected.m_vValues.clear();
        Listen(item, qCTkEntityCpntCollectible::kCollectedValueId, collected);
        item->Activate();
        Pass();
        EXPECT_TRUE(item->IsAttracted());
        EXPECT_EQ(m_pContext->GetHardCurrencyCount(2), 0u) << "flying, not given yet";
        // A second touch in flight must not give the item early or twice: after the update the
        // count is 1 for the item that arrived and 0 for the other.
        Pass();
        m_oHost.RunPhase(EntityPhase_PreUpdate, 0.1f);
        EXPECT_EQ(m_pContext->GetHardCurrencyCount(2), c.m_bGiven ? 1u : 0u);
        EXPECT_EQ(item->IsAttracted(), !c.m_bGiven);
        EXPECT_EQ(item->IsCollected(), c.m_bGiven);
        EXPECT_EQ(Taken(), c.m_bGiven);
        // An item that arrives is given from where it stood, so its x stays 0.9. The one still
        // flying has moved from 2 to 2 - 1 = 1.
        EXPECT_NEAR(m_pItem->GetPosition().m_fX, c.m_fDistance - (c.m_bGiven ? 0.0f : c.m_fAfter), 1e-5f);
        EXPECT_EQ(collected.Joined(), c.m_bGiven ? "1" : "") << "published when it becomes collected";
        item->Deactivate();
        EXPECT_FALSE(item->IsAttracted());
        m_pItem.reset();
    }
    // A magnet without speed holding an item already on the player leaves it there.
    m_oItem.m_oMagnetSpeedValue.m_oDefault.SetFloat(0.0f);
    m_pContext->Reset();
    qCTkEntityCpntCollectible* still = MakeItem(0.0f);
    still->Activate();
    Pass();
    ASSERT_TRUE(still->IsAttracted());
    m_oHost.RunPhase(EntityPhase_PreUpdate, 0.1f);
    // Player and item share one point, so the direction between them has no length. A division by
    // it would leave NaN in the position, and NaN fails each of these comparisons. The item also
    // stays attracted: a step of 0 does not count as an arrival.
    const qCVec3 at = m_pItem->GetPosition();
    EXPECT_EQ(at.m_fX, 0.0f);
    EXPECT_EQ(at.m_fY, 0.0f);
    EXPECT_EQ(at.m_fZ, 0.0f);
    EXPECT_TRUE(still->IsAttracted());
    still->Deactivate();
    m_pItem.reset();
}

TEST_F(TkCollectibleTest, AnItemTakenBeforeShowsCollectedAndGivesNothingAgain)
{
    m_oItem.m_eCollectibleType = Context::Type_HardCurrency;
    m_oItem.m_eChapter = 1;
    m_oItem.m_oIdValue.m_oDefault.SetInt(6);
    m_oItem.m_oMagnetValue.m_oDefault.SetBool(false);
    // Recorded before MakeItem, because the item asks the context while it is being bound.
    m_pContext->RecordHardCurrency(1, 6);
    CLogCapture log;
    qCTkEntityCpntCollectible* item = MakeItem(0.5f);
    EXPECT_TRUE(item->IsCollected()) << "at binding";
    EXPECT_TRUE(log.Contains("Collectibles: already collected: Hard Currency 6")) << log.Text();
    // The item knows it is collected, but it is not active yet, so its follow-up component has to
    // wait for the activation.
    EXPECT_FALSE(Taken());
    item->Activate();
    EXPECT_TRUE(Taken()) << "activated with the item";
    Pass();
    EXPECT_EQ(m_pContext->GetHardCurrencyCount(1), 1u);
    item->Deactivate();

    // A restored record tells an active item that was not collected yet.
    m_pContext->Reset();
    m_pItem.reset();
    // At distance 5 and without a Pass the item cannot be picked up, so only ApplyFrom can turn it
    // to collected.
    item = MakeItem(5.0f);
    item->Activate();
    EXPECT_FALSE(item->IsCollected());
    qCTkPlayerProgressionData record;
    record.m_avHardCurrency[1].Append(qCTkCollectedCollectibleInfo(6, 0));
    m_pContext->ApplyFrom(record);
    EXPECT_TRUE(item->IsCollected());
    EXPECT_TRUE(Taken());
    item->Deactivate();
}

TEST_F(TkCollectibleTest, ATypeOutsideTheTableGivesNothing)
{
    m_oItem.m_eCollectibleType = 6;
    m_oItem.m_oMagnetValue.m_oDefault.SetBool(false);
    qCTkEntityCpntCollectible* item = MakeItem(0.5f);
    item->Activate();
    // The capture starts after the activation, so the warning has to come from the touch itself.
    CLogCapture log;
    Pass();
    EXPECT_EQ(m_pContext->GetMoney(), 0u);
    EXPECT_FALSE(m_pContext->IsTaken());
    EXPECT_TRUE(log.Contains("type 6, outside 0 to 5", qSLogLevel::Warn)) << log.Text();
    item->Deactivate();
}

namespace
{
// A player with hit points (100 at most) and a tank (150 at most), both drawn down before the
// pickups.
class TkCollectibleRefillTest : public TkCollectibleTest
{
protected:
    void AddPlayerParts() override
    {
        TkName(m_oLife, "life");
        TkName(m_oTank, "tank");
        Add(m_oLife);
        Add(m_oTank);
    }
    qCEntityCpntHitPoint* Life() const { return Get<qCEntityCpntHitPoint>("life"); }
    qCTkEntityCpntAbilitiesManager* Tank() const { return Get<qCTkEntityCpntAbilitiesManager>("tank"); }

    qCEntityCpntHitPointSettings m_oLife;
    qCTkEntityCpntAbilitiesManagerSettings m_oTank;
};
} // namespace

// Health and tank pickups refill the collecting player by their amount, never past the maximum,
// and leave the other gauge and the purse alone.
TEST_F(TkCollectibleRefillTest, HealthAndTankPickupsRefillThePlayerUpToTheMaximum)
{
    Life()->Activate();
    Tank()->Activate();
    Life()->SetHitPoints(40.0f);
    // The tank starts full, so taking 100 from 150 leaves the 50 checked below.
    Tank()->ConsumeEnergy(100.0f);
    ASSERT_FLOAT_EQ(Life()->GetHitPoints(), 40.0f);
    ASSERT_FLOAT_EQ(Tank()->GetTankAmount(), 50.0f);
    struct Case
    {
        i32 type;
        f32 amount;
        f32 life, tank;
    };
    // The gauges carry over from row to row, so the order matters: 40 + 25 = 65 life, 50 + 30 = 80
    // tank, then 65 + 100 stops at 100 and 80 + 500 stops at 150. A new row has to start from the
    // values of the row before it.
    const Case cases[] = {
        {Context::Type_Health, 25.0f, 65.0f, 50.0f},
        {Context::Type_Tank, 30.0f, 65.0f, 80.0f},
        {Context::Type_Health, 100.0f, 100.0f, 80.0f},
        {Context::Type_Tank, 500.0f, 100.0f, 150.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " by " + std::to_string(c.amount));
        m_oItem.m_eCollectibleType = c.type;
        m_oItem.m_oMagnetValue.m_oDefault.SetBool(false);
        m_oItem.m_oAmountValue.m_oDefault.SetFloat(c.amount);
        qCTkEntityCpntCollectible* item = MakeItem(0.5f);
        item->Activate();
        Pass();
        EXPECT_TRUE(m_pContext->IsTaken());
        EXPECT_FLOAT_EQ(Life()->GetHitPoints(), c.life);
        EXPECT_FLOAT_EQ(Tank()->GetTankAmount(), c.tank);
        EXPECT_FALSE(item->IsCollected()) << "refills are not unique items";
        item->Deactivate();
    }
    EXPECT_EQ(m_pContext->GetMoney(), 0u);
    Tank()->Deactivate();
    Life()->Deactivate();
}

TEST(TkCollectibleSettings, EveryStoredLayoutReadsBackAndAChapterAbove4Fails)
{
    // This test has no fixture to start the meta system for it.
    EnsureMetaStarted();
    const qIMetaClass* classes[] = {qCTkEntityCpntCollectibleSettings::GetStaticMetaClass()};
    // The bound is inclusive, so the current layout is checked along with the older ones.
    for (u32 minor = 0; minor <= qCTkEntityCpntCollectibleSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        qCTkEntityCpntCollectibleSettings written;
        written.m_fRadius = 1.5f;
        written.m_oAmountValue.m_oDefault.SetInt(3);
        written.m_eCollectibleType = 2;
        written.m_oMagnetSpeedValue.m_oDefault.SetFloat(4.0f);
        written.m_oMagnetValue.m_oDefault.SetBool(false);
        TkPick(written.m_oOnCollectedCpnt, "taken");
        written.m_oIdValue.m_oDefault.SetInt(9);
        written.m_eChapter = 4;
        std::string text;
        {
            // The older version holds only inside this block. The text is written in the old
            // layout and then read by the current one.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntCollectibleSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_FLOAT_EQ(read.m_fRadius, 1.5f);
        EXPECT_EQ(read.m_oAmountValue.m_oDefault.GetInt(), 3);
        EXPECT_EQ(read.m_eCollectibleType, 2);
        // A field that the layout did not store yet comes back as its default, which is why the
        // values written differ from the defaults. Layout 1.3, for example, keeps speed 4, the
        // magnet switched off and the component, but reads id -1 and chapter 0.
        EXPECT_FLOAT_EQ(read.m_oMagnetSpeedValue.m_oDefault.GetFloat(), minor >= 1 ? 4.0f : 10.0f);
        EXPECT_EQ(read.m_oMagnetValue.m_oDefault.GetBool(), minor < 2);
        EXPECT_EQ(read.m_oOnCollectedCpnt.m_oMainId.GetId() != 0, minor >= 3);
        EXPECT_EQ(read.m_oIdValue.m_oDefault.GetInt(), minor >= 4 ? 9 : -1);
        EXPECT_EQ(read.m_eChapter, minor >= 4 ? 4u : 0u);
    }
    qCTkEntityCpntCollectibleSettings bad;
    bad.m_eChapter = 4;
    std::string text = SaveToText(bad);
    // The search runs from the end because the same characters may also occur earlier in the text.
    // The pattern is 10 characters long, the length replaced below, so only the digit changes from
    // 4, the highest chapter accepted, to 5.
    const size_t at = text.rfind("u|(null)=4");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 10, "u|(null)=5");
    qCTkEntityCpntCollectibleSettings read;
    CLogCapture log;
    EXPECT_FALSE(LoadFromText(text, read));
    EXPECT_TRUE(log.Contains("m_eChapter")) << log.Text();
}
