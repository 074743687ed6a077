// The interactors: the base's contact bookkeeping pass after pass, its stored layouts, the player
// interactor's target choice, highlight and interact key, and the Vudu interactor's energy refill
// from destructibles with the delayed sprint stop, and the interactor attack.
#include "TkPlayerTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/BasicDamage.h"
#include "game/core/TkEnums.h"
#include "game/player/TkAbilities.h"
#include "game/level_mechanics/TkDestructible.h"
#include "game/level_mechanics/TkInteractible.h"
#include "game/player/TkInteractors.h"
#include "game/player/TkLadybugController.h"
#include "game/player/states/TkPlayerStates.h"
#include "game_framework/InputKeyAction.h"

#include <cmath>
#include <string>

namespace
{
// An interactible of the player interaction type that counts what it is told.
struct SCounted : qITkInteractible
{
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    bool m_bAccept = true;
    bool m_bReady = true;
    int m_iInteracts = 0, m_iEnds = 0, m_iTargeted = 0;
    u32 GetInteractionType() const override { return 0; }
    u32 GetInteractionMethod() const override { return 0; }
    f32 GetInteractionRadius() const override { return 0.5f; }
    qCVec3 GetInteractionPosition() const override { return m_v3Position; }
    bool OnInteract(qITkInteractor&) override
    {
        ++m_iInteracts;
        return m_bAccept;
    }
    void OnInteractionEnd(qITkInteractor&) override { ++m_iEnds; }
    bool IsReady() const override { return m_bReady; }
    void SetTargeted(bool on) override { m_iTargeted += on ? 1 : -1; }
};

class TkInteractorsTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        m_pContext = m_oScene.CreateContext<qCTkInteractionSceneContext>();
    }
    void Pass(qCTkEntityCpntInteractor* interactor) { m_pContext->QueryInteractor(*interactor); }
    void Register(SCounted& i, const qCVec3& at)
    {
        i.m_v3Position = at;
        ASSERT_TRUE(m_pContext->RegisterInteractible(i));
    }
    qCTkInteractionSceneContext* m_pContext = nullptr;
};

class TkBaseInteractorTest : public TkInteractorsTest
{
protected:
    void SetUp() override
    {
        TkInteractorsTest::SetUp();
        TkName(m_oSettings, "interactor");
        m_oSettings.m_oRadiusPicker.m_oDefault.SetFloat(1.0f);
        TkPick(m_oSettings.m_oOnInteractCpntPicker, "hit");
        TkName(m_oHit, "hit");
        m_oHit.m_bAutoDeactivate = true;
        Add(m_oSettings);
        Add(m_oHit);
        Build();
        Interactor()->Activate();
    }
    qCTkEntityCpntInteractor* Interactor() const { return Get<qCTkEntityCpntInteractor>("interactor"); }
    qCTkEntityCpntInteractorSettings m_oSettings;
    CTkMarkCpntSettings m_oHit;
};
} // namespace

// A refusal never enters the lists; accepted contacts last without an end, and the first pass that
// does not accept them ends them once; deactivation ends only the last finished pass's contacts.
TEST_F(TkBaseInteractorTest, ContactsEndOnceWhenNoLongerAccepted)
{
    SCounted stays, refuses, leaves;
    refuses.m_bAccept = false;
    Register(stays, qCVec3(0.5f, 0.0f, 0.0f));
    Register(refuses, qCVec3(0.0f, 0.5f, 0.0f));
    Register(leaves, qCVec3(0.0f, 0.0f, 1.5f)); // exactly at 1 + 0.5: in reach
    Pass(Interactor());
    Pass(Interactor());
    EXPECT_EQ(stays.m_iInteracts, 2);
    EXPECT_EQ(leaves.m_iInteracts, 2);
    EXPECT_EQ(stays.m_iEnds + leaves.m_iEnds + refuses.m_iEnds, 0);
    EXPECT_EQ(Interactor()->GetContacts().GetCount(), 2u);
    leaves.m_bAccept = false;
    Pass(Interactor());
    Pass(Interactor());
    EXPECT_EQ(leaves.m_iEnds, 1);
    EXPECT_EQ(stays.m_iEnds, 0);
    EXPECT_EQ(refuses.m_iEnds, 0);
    Interactor()->Deactivate();
    EXPECT_EQ(stays.m_iEnds, 1);
    EXPECT_EQ(leaves.m_iEnds, 1);
    EXPECT_EQ(m_pContext->GetInteractorCount(0), 0u);
    m_pContext->UnregisterInteractible(stays);
    m_pContext->UnregisterInteractible(refuses);
    m_pContext->UnregisterInteractible(leaves);
}

// A real interactible: its delay refuses the next frames' attempts (ending the contact), and its
// entity going away empties both lists at once, with one end for the finished pass's entry.
TEST_F(TkBaseInteractorTest, InteractibleDelayAndEntityGoingAway)
{
    qCTkEntityCpntInteractibleSettings settings;
    TkName(settings, "interactible");
    settings.m_fDelay = 0.5f;
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&settings);
    std::unique_ptr<qCEntity> other = MakeEntity(list);
    other->SetPosition(qCVec3(0.0f, 0.0f, 1.0f), "test");
    auto* interactible = static_cast<qCTkEntityCpntInteractible*>(other->FindCpnt(qCTkEntityCpntInteractible::s_pMetaClass));
    m_oHost.m_fSceneTime = 1.0f;
    interactible->Activate();
    Pass(Interactor());
    EXPECT_EQ(Interactor()->GetContacts().GetCount(), 1u);
    EXPECT_FALSE(interactible->IsReady());
    m_oHost.m_fSceneTime = 1.2f;
    Pass(Interactor());
    EXPECT_EQ(Interactor()->GetContacts().GetCount(), 0u);
    EXPECT_FLOAT_EQ(interactible->GetLastRefusedTime(), 1.2f);
    m_oHost.m_fSceneTime = 2.0f;
    Pass(Interactor());
    ASSERT_EQ(Interactor()->GetContacts().GetCount(), 1u);
    other->m_oLeftSceneListeners.Invoke(other.get());
    EXPECT_EQ(Interactor()->GetContacts()[0], nullptr);
    Pass(Interactor()); // the null slot is skipped
    interactible->Deactivate();
}

// Every stored layout reads back; layouts 0 and 1 keep the radius as a bare float that becomes the
// picker's default.
TEST(TkInteractorSettings, EveryStoredLayoutReadsBack)
{
    EnsureMetaStarted();
    using Settings = qCTkEntityCpntPlayerInteractorSettings;
    const qIMetaClass* classes[] = {qCTkEntityCpntInteractorSettings::GetStaticMetaClass(), Settings::GetStaticMetaClass()};
    for (u32 minor = 0; minor <= qCTkEntityCpntInteractorSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        Settings written;
        written.m_eInteractionType = qETkInteractionType::P2Collectible;
        written.m_oRadiusPicker.m_oDefault.SetFloat(2.5f);
        written.m_eInteractionMethod = 1;
        written.m_oNotifyOnInteractPicker.m_oDefault.SetBool(true);
        written.m_fAngleWeight = 3.0f;
        written.m_fMaxAngle = 0.5f;
        std::string text;
        {
            const CMetaOlderVersions older(classes, 2, minor);
            text = SaveToText(written);
        }
        Settings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_eInteractionType, u32(qETkInteractionType::P2Collectible));
        EXPECT_FLOAT_EQ(read.m_oRadiusPicker.m_oDefault.GetFloat(), 2.5f);
        EXPECT_EQ(read.m_eInteractionMethod, minor >= 4 ? 1u : 0u);
        EXPECT_EQ(read.m_oNotifyOnInteractPicker.m_oDefault.GetBool(), minor >= 5);
        EXPECT_FLOAT_EQ(read.m_fAngleWeight, 3.0f);
        EXPECT_FLOAT_EQ(read.m_fMaxAngle, minor >= 1 ? 0.5f : 1.5707964f);
    }
}

namespace
{
class TkPlayerInteractorTest : public TkInteractorsTest
{
protected:
    void SetUp() override
    {
        TkInteractorsTest::SetUp();
        TkName(m_oSettings, "player");
        m_oSettings.m_oRadiusPicker.m_oDefault.SetFloat(2.0f);
        Add(m_oSettings);
        Build();
        Player()->Activate();
        Player()->SetKeyAction(&m_oKey);
        m_oKey.ResetState();
    }
    qCTkEntityCpntPlayerInteractor* Player() const { return Get<qCTkEntityCpntPlayerInteractor>("player"); }
    // One frame: the key, the step update (on the previous pass's candidates), then a pass.
    void Frame(bool press)
    {
        if (press)
            m_oKey.RequestSimulatedPress();
        qSTime time;
        m_fTime += 1.0f / 60.0f;
        time.m_fTotal = m_fTime;
        time.m_fElapsed = 1.0f / 60.0f;
        m_oKey.Update(time);
        Player()->StepUpdate(time);
        Pass(Player());
    }
    qCTkEntityCpntPlayerInteractorSettings m_oSettings;
    qCInputKeyAction m_oKey;
    f32 m_fTime = 0.0f;
};
} // namespace

// The best candidate in front is targeted and highlighted; equal scores keep the first met, the
// facing limit is strict, a candidate that is not ready is never chosen.
TEST_F(TkPlayerInteractorTest, TargetsTheBestReadyCandidateInFront)
{
    SCounted ahead, aside, behind, limit, busy;
    Register(ahead, qCVec3(0.0f, 0.0f, 1.0f));
    Register(aside, qCVec3(1.0f, 0.0f, 1.0f));
    Register(behind, qCVec3(0.0f, 0.0f, -0.5f));
    Register(busy, qCVec3(0.0f, 0.0f, 0.5f));
    busy.m_bReady = false;
    Frame(false); // candidates only
    EXPECT_EQ(ahead.m_iInteracts + aside.m_iInteracts, 0);
    Frame(false);
    EXPECT_EQ(Player()->GetTarget(), &ahead);
    EXPECT_EQ(ahead.m_iTargeted, 1);
    EXPECT_EQ(busy.m_iTargeted, 0);
    EXPECT_NEAR(Player()->Score(aside), std::atan2(1.0f, 1.0f) / 6.2831855f + std::sqrt(2.0f) / 2.0f, 1e-5f);
    // The candidate straight to the side sits exactly at the quarter-turn limit.
    m_pContext->UnregisterInteractible(ahead);
    Register(limit, qCVec3(1.0f, 0.0f, 0.0f));
    Frame(false);
    Frame(false);
    EXPECT_EQ(Player()->GetTarget(), &aside);
    EXPECT_EQ(ahead.m_iTargeted, 0);
    EXPECT_EQ(limit.m_iTargeted, 0);
    // A twin of equal score met later does not take over.
    SCounted twin;
    Register(twin, qCVec3(1.0f, 0.0f, 1.0f));
    Frame(false);
    Frame(false);
    EXPECT_EQ(Player()->GetTarget(), &aside);
    Player()->Deactivate();
    EXPECT_EQ(aside.m_iTargeted, 0);
    for (SCounted* i : {&aside, &behind, &limit, &busy, &twin})
        m_pContext->UnregisterInteractible(*i);
}

// The key interacts with the target of the previous frame and consumes the press; with no
// target the press stays for others.
TEST_F(TkPlayerInteractorTest, TheInteractKeyUsesThePreviousTarget)
{
    Frame(true);
    EXPECT_FALSE(m_oKey.IsConsumed());
    SCounted door;
    Register(door, qCVec3(0.0f, 0.0f, 1.0f));
    Frame(false);
    Frame(false);
    ASSERT_EQ(Player()->GetTarget(), &door);
    door.m_v3Position = qCVec3(0.0f, 0.0f, 10.0f);
    m_pContext->MoveInteractible(door);
    Frame(true);
    EXPECT_EQ(door.m_iInteracts, 1);
    EXPECT_TRUE(m_oKey.IsConsumed());
    EXPECT_EQ(Player()->GetTarget(), &door);
    // Out of reach since the last pass: released in the next choice.
    Frame(false);
    EXPECT_EQ(Player()->GetTarget(), nullptr);
    EXPECT_EQ(door.m_iTargeted, 0);
    // An interactible that leaves the context while targeted is forgotten at once.
    door.m_v3Position = qCVec3(0.0f, 0.0f, 1.0f);
    m_pContext->MoveInteractible(door);
    Frame(false);
    Frame(false);
    ASSERT_EQ(Player()->GetTarget(), &door);
    m_pContext->UnregisterInteractible(door);
    EXPECT_EQ(Player()->GetTarget(), nullptr);
    EXPECT_EQ(door.m_iTargeted, 0);
    EXPECT_EQ(Player()->GetContacts()[0], nullptr);
}

namespace
{
class CTkTestDestructible : public qCTkEntityCpntInteractible
{
    Q_META_CLASS(CTkTestDestructible, 0x7E6D0301u)
};
class CTkTestDestructibleSettings : public qCTkEntityCpntInteractibleSettings
{
    Q_META_CLASS(CTkTestDestructibleSettings, 0x7E6D0302u)

public:
    const qIMetaClass* GetCpntMetaClass() const override { return CTkTestDestructible::s_pMetaClass; }
};
Q_META_CLASS_REGISTER(CTkTestDestructible, qCTkEntityCpntInteractible, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CTkTestDestructibleSettings, qCTkEntityCpntInteractibleSettings, MetaClassOption_NoCopy, nullptr)

class TkVuduTest : public TkInteractorsTest
{
protected:
    void SetUp() override
    {
        TkInteractorsTest::SetUp();
        TkSetDestructibleClass(CTkTestDestructible::s_pMetaClass);
        TkName(m_oVudu, "vudu");
        m_oVudu.m_eInteractionType = 9;
        m_oVudu.m_oRadiusPicker.m_oDefault.SetFloat(1.0f);
        TkPick(m_oVudu.m_oAbilitiesManagerPicker, "abilities");
        TkPick(m_oVudu.m_oSprintStatePicker, "sprint");
        TkName(m_oAbilities, "abilities");
        TkName(m_oSprint, "sprint");
        Add(m_oVudu);
        Add(m_oAbilities);
        Add(m_oSprint);
        Build();
        Abilities()->Activate();
        Vudu()->Activate();
        for (qCTkEntityCpntInteractibleSettings* s : {static_cast<qCTkEntityCpntInteractibleSettings*>(&m_oCrate), &m_oPickup})
        {
            s->m_eInteractionType = 9;
            s->m_fDelay = 0.0f;
            qCTVector<qIEntityCpntSettings*> list;
            list.Append(s);
            m_vpOthers.push_back(MakeEntity(list));
            m_vpOthers.back()->SetPosition(qCVec3(0.0f, 0.0f, 0.5f), "test");
            m_vpOthers.back()->GetCpnts()[0]->Activate();
        }
    }
    void TearDown() override
    {
        TkSetDestructibleClass(nullptr);
        m_vpOthers.clear();
        TkInteractorsTest::TearDown();
    }
    qCTkEntityCpntInteractorVudu* Vudu() const { return Get<qCTkEntityCpntInteractorVudu>("vudu"); }
    qCTkEntityCpntAbilitiesManager* Abilities() const { return Get<qCTkEntityCpntAbilitiesManager>("abilities"); }
    qCTkEntityCpntEnhancedStateSprint* Sprint() const { return Get<qCTkEntityCpntEnhancedStateSprint>("sprint"); }
    void Post(f32 dt)
    {
        qSTime time;
        time.m_fElapsed = dt;
        Vudu()->PostUpdate(time);
    }
    qCTkEntityCpntInteractorVuduSettings m_oVudu;
    qCTkEntityCpntAbilitiesManagerSettings m_oAbilities;
    qCTkEntityCpntEnhancedStateSprintSettings m_oSprint;
    CTkTestDestructibleSettings m_oCrate;
    qCTkEntityCpntInteractibleSettings m_oPickup;
    std::vector<std::unique_ptr<qCEntity>> m_vpOthers;
};
} // namespace

// Only the destructible is met: it fills the tank and arms the stop, which counts down only while
// the sprint runs and ends it after the delay.
TEST_F(TkVuduTest, DestructiblesRefillAndStopTheSprintAfterItsDelay)
{
    Abilities()->ConsumeEnergy(Abilities()->GetTankAmount());
    Pass(Vudu());
    ASSERT_EQ(Vudu()->GetContacts().GetCount(), 1u);
    EXPECT_EQ(Vudu()->GetContacts()[0]->GetInteractibleCpnt()->GetMetaClass(), CTkTestDestructible::s_pMetaClass);
    EXPECT_FLOAT_EQ(Abilities()->GetTankAmount(), f32(i32(Abilities()->GetTankCapacity())));
    ASSERT_TRUE(Vudu()->IsArmed());
    Post(0.5f); // the sprint is not running: still armed, delay kept
    EXPECT_TRUE(Vudu()->IsArmed());
    EXPECT_FLOAT_EQ(Vudu()->GetRemainingDelay(), 0.1f);
    Sprint()->Activate();
    Post(0.05f);
    EXPECT_FALSE(Sprint()->IsStopRequested());
    Pass(Vudu()); // a second interaction restarts the delay
    Post(0.05f);
    EXPECT_FALSE(Sprint()->IsStopRequested());
    Post(0.06f);
    EXPECT_TRUE(Sprint()->IsStopRequested());
    EXPECT_FALSE(Vudu()->IsArmed());
}

TEST_F(TkVuduTest, WithoutTheStopSwitchTheSprintRuns)
{
    m_oVudu.m_bStopSprint = false;
    Sprint()->Activate();
    Pass(Vudu());
    Post(1.0f);
    EXPECT_FALSE(Sprint()->IsStopRequested());
    EXPECT_TRUE(Vudu()->IsArmed());
}

namespace
{
// One journal for the published values and the hits, in the order they come.
struct SAttackJournal
{
    void OnValue(const qCEntityValueUnionArg& arg)
    {
        const qCEntityValueUnion& value = arg.GetValue();
        if (value.GetType() == qCEntityValueUnion::Type_Vec3)
        {
            const qCVec3 v = value.GetVec3();
            char text[64];
            snprintf(text, sizeof(text), "(%g %g %g) ", double(v.m_fX), double(v.m_fY), double(v.m_fZ));
            m_sText += text;
        }
        else if (value.GetType() == qCEntityValueUnion::Type_Pointer)
            m_sText += value.GetPointer().m_pObject == m_pExpected ? "entity " : "other ";
    }
    void OnHit(const qSEntityHitEvent& event)
    {
        m_sText += "hit ";
        m_v3HitPoint = event.m_v3Position;
        m_v3Translation = event.m_oAttackTransform.GetTranslation();
        if (m_bLand && event.m_pFeedback)
            event.m_pFeedback->m_bHit = 1;
    }
    std::string m_sText;
    const void* m_pExpected = nullptr;
    bool m_bLand = false;
    qCVec3 m_v3HitPoint{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Translation{0.0f, 0.0f, 0.0f};
};

class TkInteractorAttackTest : public TkInteractorsTest
{
protected:
    void Make(bool withDamage, const qCVec3& target)
    {
        TkName(m_oAttack, "attack");
        m_oAttack.m_oRadiusPicker.m_oDefault.SetFloat(1.0f);
        TkPick(m_oAttack.m_oActivateOnAttackCpnt, "on attack");
        TkPick(m_oAttack.m_oActivateOnHitCpnt, "on hit");
        TkName(m_oOnAttack, "on attack");
        TkName(m_oOnHit, "on hit");
        Add(m_oAttack);
        Add(m_oOnAttack);
        Add(m_oOnHit);
        if (withDamage)
            Add(m_oDamage); // unnamed: the attack takes the first damage component
        Build();
        Attack()->Activate();
        m_oTargetSettings.m_fRadius = 0.5f;
        m_oTargetSettings.m_fDelay = 0.0f;
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oTargetSettings);
        m_pTarget = MakeEntity(list);
        m_pTarget->SetPosition(target, "test");
        Interactible()->Activate();
        m_oJournal.m_pExpected = m_pTarget.get();
        m_pTarget->m_oHitListeners.ConnectMember<&SAttackJournal::OnHit>(&m_oJournal);
        for (u32 id : {qCTkEntityCpntInteractorAttack::kAttackPointValueId,
                       qCTkEntityCpntInteractorAttack::kAttackDirectionValueId,
                       qCTkEntityCpntInteractorAttack::kAttackedEntityValueId})
            Attack()->GetValueListeners(id)->Append(
                qCEntityValueListener::FromMember<&SAttackJournal::OnValue>(&m_oJournal));
    }
    void TearDown() override
    {
        m_pTarget.reset();
        TkInteractorsTest::TearDown();
    }
    qCTkEntityCpntInteractorAttack* Attack() const { return Get<qCTkEntityCpntInteractorAttack>("attack"); }
    qCTkEntityCpntInteractible* Interactible() const
    {
        return static_cast<qCTkEntityCpntInteractible*>(m_pTarget->FindCpnt(qCTkEntityCpntInteractible::s_pMetaClass));
    }
    bool Active(const char* name) const { return Get<qIEntityCpnt>(name)->IsActive(); }
    void Reset()
    {
        m_oJournal.m_sText.clear();
        for (const char* name : {"on attack", "on hit"})
            if (Active(name))
                Get<qIEntityCpnt>(name)->Deactivate();
    }

    qCTkEntityCpntInteractorAttackSettings m_oAttack;
    CTkMarkCpntSettings m_oOnAttack, m_oOnHit;
    qCEntityCpntBasicDamageSettings m_oDamage;
    qCTkEntityCpntInteractibleSettings m_oTargetSettings;
    std::unique_ptr<qCEntity> m_pTarget;
    SAttackJournal m_oJournal;
};
} // namespace

// The impact point faces the interactor on the interactible's sphere; point and direction go out
// before the hit, the attacked entity after; the on-hit link and the mark follow a landed hit only.
TEST_F(TkInteractorAttackTest, HitsTheFacingPointOncePerActivation)
{
    struct Case
    {
        bool m_bLand, m_bMark, m_bRepeat;
        bool m_bOnHit, m_bMarked;
        const char* m_pSecond; // the journal of a second interaction in the same activation
    };
    const Case cases[] = {
        {true, true, false, true, true, ""},
        {true, false, false, true, false, ""},
        {false, true, false, false, false, ""},
        {true, true, true, true, true, "(0 0 1.5) (0 0 -1) hit entity "},
    };
    Make(true, qCVec3(0.0f, 0.0f, 2.0f));
    ASSERT_NE(Attack()->GetDamageCpnt(), nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_bLand) + std::to_string(c.m_bMark) + std::to_string(c.m_bRepeat));
        m_oAttack.m_bMarkLandedHit = c.m_bMark;
        m_oAttack.m_bRepeatAttack = c.m_bRepeat;
        m_oJournal.m_bLand = c.m_bLand;
        Attack()->Deactivate();
        Attack()->Activate(); // a new activation forgets the attacked entities and the mark
        EXPECT_FALSE(Attack()->HasLandedHit());
        Reset();
        Attack()->Interact(*Interactible());
        EXPECT_EQ(m_oJournal.m_sText, "(0 0 1.5) (0 0 -1) hit entity ");
        EXPECT_FLOAT_EQ(m_oJournal.m_v3HitPoint.m_fZ, 1.5f);
        EXPECT_FLOAT_EQ(m_oJournal.m_v3Translation.m_fZ, 1.5f);
        EXPECT_TRUE(Active("on attack"));
        EXPECT_EQ(Active("on hit"), c.m_bOnHit);
        EXPECT_EQ(Attack()->HasLandedHit(), c.m_bMarked);
        Reset();
        Attack()->Interact(*Interactible());
        EXPECT_EQ(m_oJournal.m_sText, c.m_pSecond);
        EXPECT_EQ(Active("on attack"), c.m_bRepeat);
        EXPECT_EQ(Attack()->GetAttackedEntities().GetCount(), c.m_bRepeat ? 2u : 1u);
    }
}

// An interactible at the interactor's own position is hit from above, its radius over its locator.
TEST_F(TkInteractorAttackTest, CoincidentPositionsAttackFromAbove)
{
    Make(true, qCVec3(0.0f, 0.0f, 0.0f));
    Attack()->Interact(*Interactible());
    EXPECT_EQ(m_oJournal.m_sText, "(0 0.5 0) (0 1 0) hit entity ");
}

// Without a damage component the interaction is a plain one: offered, recorded, nothing attacked.
TEST_F(TkInteractorAttackTest, WithoutDamageOnlyInteracts)
{
    Make(false, qCVec3(0.0f, 0.0f, 2.0f));
    Attack()->Interact(*Interactible());
    EXPECT_EQ(m_oJournal.m_sText, "");
    EXPECT_FALSE(Active("on attack"));
    EXPECT_EQ(Attack()->GetCurrentContacts().GetCount(), 1u);
    EXPECT_EQ(Attack()->GetAttackedEntities().GetCount(), 0u);
}

// The attack's members follow the interactor's, pickers named and flags set.
TEST(TkInteractorAttackSettings, StoredFormReadsBack)
{
    EnsureMetaStarted();
    qCTkEntityCpntInteractorAttackSettings written;
    written.m_oRadiusPicker.m_oDefault.SetFloat(2.5f);
    TkPick(written.m_oActivateOnAttackCpnt, "a");
    TkPick(written.m_oDamageCpnt, "d");
    TkPick(written.m_oActivateOnHitCpnt, "h");
    written.m_bRepeatAttack = true;
    const std::string text = SaveToText(written);
    qCTkEntityCpntInteractorAttackSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_FLOAT_EQ(read.m_oRadiusPicker.m_oDefault.GetFloat(), 2.5f);
    EXPECT_EQ(read.m_oActivateOnAttackCpnt.m_oMainId, written.m_oActivateOnAttackCpnt.m_oMainId);
    EXPECT_EQ(read.m_oDamageCpnt.m_oMainId, written.m_oDamageCpnt.m_oMainId);
    EXPECT_EQ(read.m_oActivateOnHitCpnt.m_oMainId, written.m_oActivateOnHitCpnt.m_oMainId);
    EXPECT_NE(read.m_oActivateOnHitCpnt.m_oMainId, read.m_oDamageCpnt.m_oMainId);
    EXPECT_FALSE(read.m_bMarkLandedHit);
    EXPECT_TRUE(read.m_bRepeatAttack);
    EXPECT_TRUE(read.m_oDamageCpnt.m_bAcceptAny);
}

namespace
{
// The game's own destructible, met by a Vudu interactor on a companion's entity (no state machine):
// it lets the companion through only when it takes splash jumps of level 0.
class TkVuduDestructibleTest : public TkInteractorsTest
{
};
} // namespace

TEST_F(TkVuduDestructibleTest, OnlyADestructibleThatLetsTheEntityThroughRefills)
{
    for (const bool letsThrough : {false, true})
    {
        SCOPED_TRACE(letsThrough);
        qCTkEntityCpntInteractorVuduSettings vudu;
        qCTkEntityCpntAbilitiesManagerSettings abilities;
        qCTkEntityCpntLadybugControllerSettings companion;
        TkName(vudu, "vudu");
        vudu.m_eInteractionType = 9;
        vudu.m_oRadiusPicker.m_oDefault.SetFloat(1.0f);
        TkPick(vudu.m_oAbilitiesManagerPicker, "abilities");
        TkName(abilities, "abilities");
        m_vpSettings.Clear();
        Add(vudu);
        Add(abilities);
        Add(companion);
        Build();
        auto* interactor = Get<qCTkEntityCpntInteractorVudu>("vudu");
        auto* tank = Get<qCTkEntityCpntAbilitiesManager>("abilities");
        tank->Activate();
        interactor->Activate();
        qCTkEntityCpntDestructibleSettings crate;
        crate.m_eInteractionType = 9;
        crate.m_fDelay = 0.0f;
        crate.m_bSplashJump0 = letsThrough;
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&crate);
        auto other = MakeEntity(list);
        other->SetPosition(qCVec3(0.0f, 0.0f, 0.5f), "test");
        other->GetCpnts()[0]->Activate();
        tank->ConsumeEnergy(tank->GetTankAmount());
        Pass(interactor);
        EXPECT_EQ(interactor->IsArmed(), letsThrough);
        EXPECT_EQ(tank->GetTankAmount() > 0.0f, letsThrough);
        other.reset();
        m_pEntity.reset();
    }
}
