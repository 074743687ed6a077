// The Brambox cage in a running scene: shrink values from the sizes down to their floor, the
// incomplete and complete states as hearts count, hearts of another identifier, hearts on plain
// activables, a body activated after its hearts, and the stored layouts.
#include "entity/SpawnerSceneTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntState.h"
#include "game/level_mechanics/TkBrambox.h"
#include "game/player/TkPlayerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Sets up a cage and the hearts that shrink its body. AddCage and AddHeart prepare settings, which
// a test may adjust until StartCage adds the cage, starts the scene and attaches the logs. From
// then on activating a heart shows in three records: the published shrink values, the controller
// states that began, and the journal of the body's first target. The logs hook in after the start,
// so they hold nothing published earlier.
class TkBramboxTest : public SpawnerScene
{
protected:
    // The cage: body "body" (identifier 1, sizes 2 and 1, its first target "open"), a controller
    // with the states "wait" and "done" (each switching itself off again), and a plain activable
    // "plain" for hearts to count on.
    qCTkEntityCpntBramboxBodySettings* AddCage(bool bodyActive = true)
    {
        // Kept in a member and not added to the scene yet; StartCage does that, after the hearts.
        m_pCage = new qCEntitySpawnerGo;
        m_pCage->SetName("Cage"_qs);
        auto* body = new qCTkEntityCpntBramboxBodySettings;
        TkName(*body, "body");
        body->m_uIdentifier = 1;
        body->m_bInitiallyActive = bodyActive;
        body->m_oFirstSize.m_oDefault.SetFloat(2.0f);
        body->m_oSecondSize.m_oDefault.SetFloat(1.0f);
        // The journal component "open" added below is this target, so "open+ " in the journal
        // means the body reached its required number.
        TkPick(body->m_oFirstTarget, "open");
        m_pCage->GetSettings().AddCpntSettings(body);
        auto* controller = new qCTkEntityCpntBramboxControllerSettings;
        TkName(*controller, "controller");
        controller->m_bInitiallyActive = true;
        TkPick(controller->m_oBody, "body");
        TkPick(controller->m_oIncompleteState, "wait");
        TkPick(controller->m_oCompleteState, "done");
        m_pCage->GetSettings().AddCpntSettings(controller);
        for (const char* name : {"wait", "done"})
        {
            auto* state = new qCEntityCpntStateSettings;
            TkName(*state, name);
            // A state that stayed on could not begin again. Switching itself off lets the second
            // incomplete heart raise the signal anew, giving "wait wait ".
            state->m_bAutoDeactivate = true;
            m_pCage->GetSettings().AddCpntSettings(state);
        }
        m_pCage->GetSettings().AddCpntSettings(new CJournalCpntSettings("open"));
        // Has no identifier of its own, so hearts of any identifier count on it.
        auto* plain = new qCTkEntityCpntActivableSettings;
        TkName(*plain, "plain");
        plain->m_bInitiallyActive = true;
        m_pCage->GetSettings().AddCpntSettings(plain);
        return body;
    }
    void AddHeart(const char* name, u32 identifier, f32 amount)
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(qCTString<qChar>(name));
        auto* heart = new qCTkEntityCpntBramboxHeartSettings;
        TkName(*heart, "heart");
        heart->m_uIdentifier = identifier;
        heart->m_oAmount.m_oDefault.SetFloat(amount);
        // Must spell the name given to the spawner in AddCage.
        heart->m_oSpawners.Append("level:Cage"_qs);
        spawner->GetSettings().AddCpntSettings(heart);
        Add(spawner);
    }
    void StartCage()
    {
        Add(m_pCage);
        Start();
        // The body exists once Start has spawned the entity, so listeners cannot be attached
        // sooner.
        Body()->GetValueListeners(qCTkEntityCpntBramboxBody::kFirstShrinkValueId)
            ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&m_aoShrinks[0]));
        Body()->GetValueListeners(qCTkEntityCpntBramboxBody::kSecondShrinkValueId)
            ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&m_aoShrinks[1]));
        for (const char* name : {"wait", "done"})
            Cpnt(m_pCage, name)->m_oActivationBeginSignal.ConnectMember<&TkBramboxTest::OnState>(this);
        // Drops what the start itself wrote, so the tests compare against an empty journal.
        CJournalCpnt::s_sJournal.clear();
    }
    // Anything but "wait" is recorded as "done", which is enough because those two states are the
    // ones connected.
    void OnState(qIEntityCpnt* state)
    {
        m_sStates += (state == Cpnt(m_pCage, "wait") ? "wait " : "done ");
    }
    static qIEntityCpnt* Cpnt(qCEntitySpawnerGo* spawner, const char* name)
    {
        const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
        return spawner->GetEntity()->FindCpntByName(&id);
    }
    // The heart components share the name "heart", so the spawner's name tells them apart. Null
    // when no object has that name.
    qIEntityCpnt* Heart(const char* name)
    {
        for (qCGameObject* object : m_vpObjects)
            if (std::string(object->GetName().CStr()) == name)
                return Cpnt(static_cast<qCEntitySpawnerGo*>(object), "heart");
        return nullptr;
    }
    qCTkEntityCpntBramboxBody* Body() const { return static_cast<qCTkEntityCpntBramboxBody*>(Cpnt(m_pCage, "body")); }
    // Joins both logs as "first / second", for example "2 1.5 / 1 0.5" after one heart.
    std::string Shrinks() const { return m_aoShrinks[0].Joined() + " / " + m_aoShrinks[1].Joined(); }

    qCEntitySpawnerGo* m_pCage = nullptr;
    CTkValueLog m_aoShrinks[2];
    std::string m_sStates;
};
} // namespace

// Each heart takes 0.5 off both values. The first goes 2, 1.5, 1, 0.5; the second goes 1, 0.5 and
// then 0.1, because 0 lies below the floor. Three hearts are required, so the first two begin
// "wait" and the third begins "done" and opens the target.
TEST_F(TkBramboxTest, HeartsShrinkTheBodyToItsFloorAndTheLastOneCompletesTheCage)
{
    qCTkEntityCpntBramboxBodySettings* body = AddCage(false);
    body->m_bUseRequiredCount = true;
    body->m_oRequiredCount.m_oDefault.SetInt(3);
    for (const char* name : {"h1", "h2", "h3"})
        AddHeart(name, 1, 0.5f);
    StartCage();
    EXPECT_EQ(Body()->GetFirstShrink(), 0.0f) << "nothing until the body activates";
    Body()->Activate();
    // Activation publishes the two sizes themselves, before any heart has counted.
    EXPECT_EQ(Shrinks(), "2 / 1");
    Heart("h1")->Activate();
    Heart("h2")->Activate();
    EXPECT_EQ(Shrinks(), "2 1.5 1 / 1 0.5 0.1");
    EXPECT_EQ(m_sStates, "wait wait ");
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    Heart("h3")->Activate();
    // The second value is published again at 0.1 although the floor leaves it unchanged.
    EXPECT_EQ(Shrinks(), "2 1.5 1 0.5 / 1 0.5 0.1 0.1");
    EXPECT_EQ(m_sStates, "wait wait done ");
    EXPECT_EQ(CJournalCpnt::s_sJournal, "open+ ");
}

// The stranger carries 2 and the body 1: the body keeps its count of 0 and its size of 2, and no
// state begins. The plain activable still counts the heart.
TEST_F(TkBramboxTest, OtherIdentifiersAreLeftAloneAndPlainActivablesCounted)
{
    AddCage();
    AddHeart("stranger", 2, 0.5f);
    StartCage();
    auto* plain = static_cast<qCTkEntityCpntActivable*>(Cpnt(m_pCage, "plain"));
    Heart("stranger")->Activate();
    EXPECT_EQ(Body()->GetActiveCount(), 0);
    EXPECT_EQ(Body()->GetFirstShrink(), 2.0f);
    EXPECT_EQ(plain->GetActiveCount(), 1);
    EXPECT_EQ(m_sStates, "");
}

// An inactive body starts from 0, so a heart gives 0 - 0.5 = -0.5, raised to the floor of 0.1.
// Activating sets the value back to the size of 2 without taking off the earlier hit, but the
// count of 1 is kept and meets the required 1 straight away.
TEST_F(TkBramboxTest, ABodyActivatedAfterItsHeartsRestartsFromItsSizes)
{
    qCTkEntityCpntBramboxBodySettings* body = AddCage(false);
    body->m_bUseRequiredCount = true;
    body->m_oRequiredCount.m_oDefault.SetInt(1);
    AddHeart("h1", 1, 0.5f);
    StartCage();
    Heart("h1")->Activate();
    EXPECT_EQ(Body()->GetFirstShrink(), 0.1f) << "hit while inactive: 0 shrunk to the floor";
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    Body()->Activate();
    EXPECT_EQ(Body()->GetFirstShrink(), 2.0f);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "open+ ") << "the count already reaches 1";
}

// Minor 0 stores neither the sizes nor the heart's amount, so these read as 0.1 and 0. Identifiers
// and the spawner list are present in both layouts.
TEST(TkBramboxSettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= 1; ++minor)
    {
        const qIMetaClass* classes[] = {qCTkEntityCpntBramboxBodySettings::GetStaticMetaClass(),
                                        qCTkEntityCpntBramboxHeartSettings::GetStaticMetaClass()};
        qCTkEntityCpntBramboxBodySettings body;
        body.m_uIdentifier = 4;
        body.m_oFirstSize.m_oDefault.SetFloat(3.0f);
        qCTkEntityCpntBramboxHeartSettings heart;
        heart.m_uIdentifier = 4;
        heart.m_oSpawners.Append("level:Cage"_qs);
        heart.m_oAmount.m_oDefault.SetFloat(0.25f);
        std::string bodyText, heartText;
        {
            // Holds both classes at the same older minor until the block ends; the loads below run
            // with the current layouts.
            const CMetaOlderVersions older(classes, 2, minor);
            bodyText = SaveToText(body);
            heartText = SaveToText(heart);
        }
        qCTkEntityCpntBramboxBodySettings readBody;
        qCTkEntityCpntBramboxHeartSettings readHeart;
        ASSERT_TRUE(LoadFromText(bodyText, readBody)) << minor;
        ASSERT_TRUE(LoadFromText(heartText, readHeart)) << minor;
        EXPECT_EQ(readBody.m_uIdentifier, 4u);
        EXPECT_EQ(readBody.m_oFirstSize.m_oDefault.GetFloat(), minor >= 1 ? 3.0f : 0.1f) << minor;
        // The second size was left unset, so 0.1 is expected whether or not it is stored.
        EXPECT_EQ(readBody.m_oSecondSize.m_oDefault.GetFloat(), 0.1f);
        EXPECT_EQ(readHeart.m_uIdentifier, 4u);
        EXPECT_EQ(readHeart.m_oSpawners.GetCount(), 1u);
        EXPECT_EQ(readHeart.m_oAmount.m_oDefault.GetFloat(), minor >= 1 ? 0.25f : 0.0f) << minor;
    }
}
