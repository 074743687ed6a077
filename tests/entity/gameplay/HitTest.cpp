// The hit protocol end to end: a damage component hitting its own entity, hittables accepting or
// refusing, hit points taking the damage and writing the feedback; and the stored forms.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/Despawn.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/Hittable.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Every value published to one listener vector, as text ("10", "0,-1,0", "4/10").
struct CValueLog
{
    // Floats go through %g, so 10.0f is logged as "10" and a ratio keeps six significant digits. A
    // type without a case becomes "?", which fails the comparison instead of passing unnoticed.
    void OnValue(const qCEntityValueUnionArg& arg)
    {
        const qCEntityValueUnion& v = arg.GetValue();
        char text[96] = {};
        switch (v.GetType())
        {
        case qCEntityValueUnion::Type_Float: std::snprintf(text, sizeof(text), "%g", double(v.GetFloat())); break;
        case qCEntityValueUnion::Type_Vec3:
            std::snprintf(text, sizeof(text), "%g,%g,%g", double(v.GetVec3().m_fX), double(v.GetVec3().m_fY),
                          double(v.GetVec3().m_fZ));
            break;
        case qCEntityValueUnion::Type_String: std::snprintf(text, sizeof(text), "%s", v.GetText().CStr()); break;
        default: std::snprintf(text, sizeof(text), "?"); break;
        }
        m_vValues.emplace_back(text);
    }
    void Listen(qIEntityCpnt* cpnt, u32 valueId)
    {
        // A fatal assertion in a helper leaves only the helper: when the component has no such
        // value the failure is recorded, nothing is connected and the calling test goes on.
        qCEntityValueListeners* listeners = cpnt->GetValueListeners(valueId);
        ASSERT_NE(listeners, nullptr) << std::hex << valueId;
        // The listener keeps the address of this log, so the log must stay in place for as long as
        // values may be published.
        listeners->Append(qCEntityValueListener::FromMember<&CValueLog::OnValue>(this));
    }
    // Gives an empty string when nothing was published, so a missing value shows up as a mismatch.
    std::string Last() const { return m_vValues.empty() ? "" : m_vValues.back(); }
    std::vector<std::string> m_vValues;
};

// Refuses every hit.
class CRefusingHittable : public qCEntityCpntHittable
{
public:
    bool AcceptHit(const qSEntityHitEvent&, qCBasicDamage*) override { return false; }
};

void CountDeath(u32* count, qCEntityCpntHitPoint*)
{
    ++*count;
}
void CountHit(u32* count, const qSEntityHitEvent&)
{
    ++*count;
}
// Connected to the hittable's own hit listeners, so the deactivation happens while that hittable
// is still handling the hit.
void LeaveOnHit(qCEntityCpntHittable* hittable, const qSEntityHitEvent&)
{
    hittable->Deactivate();
}

// "=C<n>" of the class table's entry for className; empty when absent.
std::string ClassRef(const std::string& text, const std::string& className)
{
    // The "=" and "[" around the name stop a longer class name that contains it from matching.
    const size_t at = text.find("=" + className + "[");
    if (at == std::string::npos)
        return {};
    const size_t start = text.rfind("*Class", at);
    // 6 is the length of "*Class". An entry "*Class3=qCEntityCpntPicker[" gives "=C3" followed by
    // a newline and the opening brace, which is how an object of that class begins in the text.
    return "=C" + text.substr(start + 6, at - start - 6) + "\n{";
}

// The first whole object block of that class reference, braces matched; empty when none.
std::string ObjectText(const std::string& text, const std::string& classRef)
{
    // Searching for an empty reference would succeed at position 0, hence the separate check for
    // it below.
    const size_t at = text.find(classRef);
    if (classRef.empty() || at == std::string::npos)
        return {};
    int depth = 0;
    // Starts on the opening brace that ends the reference, so the depth is 1 after the first step
    // and returns to 0 at the matching brace.
    for (size_t i = at + classRef.size() - 1; i < text.size(); ++i)
    {
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        // The length takes in the closing brace and the newline after it, so that removing or
        // replacing a block leaves no blank line behind.
        if (depth == 0)
            return text.substr(at, i + 2 - at);
    }
    return {};
}

// Replaces the first object block of that class with replacement.
bool ReplaceObject(std::string& text, const std::string& classRef, const std::string& replacement)
{
    // With no such object the text stays untouched and the result is false, which the tests assert
    // on.
    const std::string block = ObjectText(text, classRef);
    return !block.empty() && ReplaceOnce(text, block, replacement);
}

void Name(qIEntityCpntSettings& settings, const char* name)
{
    settings.m_oName.SetNameString(qCTString<qChar>(name));
}
void Pick(qCEntityCpntPicker& picker, const char* name)
{
    picker.m_oMainId.SetNameString(qCTString<qChar>(name));
}

// The settings are members the tests adjust before calling Make, and the entity is built from
// pointers to them. The entity is declared last and so is destroyed first, while its settings and
// host still exist.
class HitTest : public ::testing::Test
{
public:
    // A hit listener sending a second hit to the same entity, once.
    void HitAgain(const qSEntityHitEvent&)
    {
        if (!m_bHitAgain)
            return;
        // Cleared before the inner hit is sent, so if that hit did reach this listener it could
        // not recurse without end.
        m_bHitAgain = false;
        m_uInnerHit = Hit(25.0f).m_bHit;
    }

protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The journal is static and would otherwise carry entries over from an earlier test.
        CJournalCpnt::s_sJournal.clear();
        Name(m_oDamage, "dmg");
        Name(m_oHittable, "hit");
        Name(m_oHitPoint, "hp");
        // The names given to Pick match the journal components' names, so each follow-up
        // activation writes its own word to the journal. The hit points find their hittable the
        // same way.
        Pick(m_oDamage.m_oActivateOnDamageDealtCpnt, "dealt");
        Pick(m_oDamage.m_oActivateOnTargetDeadCpnt, "dead");
        Pick(m_oHittable.m_oActivateOnHit, "onhit");
        Pick(m_oHitPoint.m_oHittableCpnt, "hit");
        Pick(m_oHitPoint.m_oActivateOnDeadCpnt, "died");
    }

    // Damage, hittable, hit points and the journal components, built; the hittable and hit points
    // active, so the damage component's activation is one hit.
    void Make(f32 amount, f32 maxHitPoints = 100.0f, const qCEntitySpawnData* spawn = nullptr)
    {
        // The values go into the settings before the build, so each call starts from a fresh
        // entity with the given amount and maximum.
        m_oDamage.m_oAmountValuePicker.m_oDefault.SetFloat(amount);
        m_oHitPoint.m_oMaxHitPointValuePicker.m_oDefault.SetFloat(maxHitPoints);
        m_vpSettings.Clear();
        // This order fixes the component indices: damage 0, hittable 1, hit points 2, then dealt
        // 3, dead 4, on-hit 5 and died 6. The accessors below and the tests index by it.
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{
                 &m_oDamage, &m_oHittable, &m_oHitPoint, &m_oDealt, &m_oDead, &m_oOnHit, &m_oDied})
            m_vpSettings.Append(s);
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        // Spawn data is needed only when the components are to find persistent data; the other
        // tests just enter the scene.
        if (spawn)
            m_pEntity->Spawn(*spawn);
        else
            m_pEntity->EnterScene();
        Hittable()->Activate();
        HitPoints()->Activate();
        // Drops whatever the set-up wrote, so a test reads only what its own hits cause.
        CJournalCpnt::s_sJournal.clear();
    }

    qCEntityCpntBasicDamage* Damage() const { return static_cast<qCEntityCpntBasicDamage*>(m_pEntity->GetCpnts()[0]); }
    qCEntityCpntHittable* Hittable() const { return static_cast<qCEntityCpntHittable*>(m_pEntity->GetCpnts()[1]); }
    qCEntityCpntHitPoint* HitPoints() const { return static_cast<qCEntityCpntHitPoint*>(m_pEntity->GetCpnts()[2]); }

    // Sends one hit of amount from the damage component; the feedback it got back.
    qCBasicDamageFeedback Hit(f32 amount, qCBasicDamageFeedback feedback = {})
    {
        // The caller owns the created damage, and the pointer frees it once the hit has been sent.
        // Overwriting the amount lets a test send any hit whatever Make was given.
        std::unique_ptr<qCBasicDamage> damage(Damage()->CreateDamage());
        damage->m_fAmount = amount;
        qSEntityHitEvent event;
        event.m_pDamage = damage.get();
        // The feedback is a by-value parameter: the receivers write into this local copy, which is
        // then returned. Passing in a used record shows what a hit does to fields that are already
        // set.
        event.m_pFeedback = &feedback;
        event.m_pSource = Damage();
        SendEntityHit(*m_pEntity, event);
        return feedback;
    }

    bool m_bHitAgain = false;
    // Neither 0 nor 1, so a 0 read afterwards proves that the inner hit was sent and came back
    // unaccepted.
    u8 m_uInnerHit = 9;
    CTestEntityHost m_oHost;
    qCEntityCpntBasicDamageSettings m_oDamage;
    qCEntityCpntHittableSettings m_oHittable;
    qCEntityCpntHitPointSettings m_oHitPoint;
    CJournalCpntSettings m_oDealt{"dealt"};
    CJournalCpntSettings m_oDead{"dead"};
    CJournalCpntSettings m_oOnHit{"onhit"};
    CJournalCpntSettings m_oDied{"died"};
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(HitTest, DamageComponentHitsItsOwnEntityOnce)
{
    Make(10.0f);
    // Checks that the pickers were resolved by name before anything relies on them: index 5 is the
    // on-hit journal component.
    ASSERT_EQ(Hittable()->GetOnHitCpnt(), m_pEntity->GetCpnts()[5]);
    ASSERT_EQ(HitPoints()->GetHittable(), Hittable());
    CValueLog amounts, direction, position;
    amounts.Listen(Hittable(), qCEntityCpntHittable::kAmountValueId);
    direction.Listen(Hittable(), qCEntityCpntHittable::kImpactDirectionValueId);
    position.Listen(Hittable(), qCEntityCpntHittable::kImpactPositionValueId);
    // A position off the origin on every axis, so the published impact position can only match if
    // it was taken from the entity.
    m_pEntity->SetPositionRaw(qCVec3(1.0f, 2.0f, 3.0f), "test");

    Damage()->Activate();
    EXPECT_EQ(HitPoints()->GetHitPoints(), 90.0f);
    EXPECT_EQ(amounts.m_vValues, std::vector<std::string>{"10"});
    // The attack direction is up: reversed and turned by no rotation it points down.
    EXPECT_EQ(direction.Last(), "0,-1,0");
    EXPECT_EQ(position.Last(), "1,2,3");
    // On-hit from the hittable, on-damage-dealt from the feedback; the target lives.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "onhit+ dealt+ ");
    // Dealing the hit does not end the component's activation.
    EXPECT_TRUE(Damage()->IsActive());
}

TEST_F(HitTest, DamageComponentActivationsAndTheirFollowUps)
{
    struct Case
    {
        const char* name;
        f32 startDamage; // taken before the activation
        f32 amount;
        f32 hitPoints;
        u32 deaths;
        const char* journal;
    };
    // Each row starts from 100 hit points: 100 - 30 = 70, then 100 - 20 + 5 = 85, then 100 - 30 -
    // 80, which stops at 0. The last row starts dead, so nothing is dealt and "dealt" is absent,
    // while "dead" still follows because the feedback reports a dead target.
    const Case cases[] = {
        {"damage", 0, 30, 70, 0, "onhit+ dealt+ "},
        {"heal of a damaged target", 20, -5, 85, 0, "onhit+ "},
        // Death comes from inside the hittable's listeners, before its own on-hit component.
        {"killing blow", 30, 80, 0, 1, "died+ onhit+ dealt+ dead+ "},
        {"damage on the dead", 100, 10, 0, 0, "onhit+ dead+ "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Make(c.amount);
        // Applied before the death counter is connected and before the journal is cleared. In the
        // last row this is what kills the target, and that death must not be counted as the
        // activation's.
        HitPoints()->ApplyDamage(c.startDamage);
        u32 deaths = 0;
        HitPoints()->m_oOnDeath.ConnectFunction<&CountDeath>(&deaths);
        CValueLog taken;
        taken.Listen(HitPoints(), qCEntityCpntHitPoint::kDamageTakenValueId);
        CJournalCpnt::s_sJournal.clear();
        Damage()->Activate();
        EXPECT_EQ(HitPoints()->GetHitPoints(), c.hitPoints);
        EXPECT_EQ(CJournalCpnt::s_sJournal, c.journal);
        EXPECT_EQ(deaths, c.deaths);
        // Damage taken is the requested amount, whatever was left.
        EXPECT_EQ(taken.m_vValues, c.amount > 0 ? std::vector<std::string>{std::to_string(int(c.amount))}
                                                : std::vector<std::string>{});
    }
}

TEST_F(HitTest, FeedbackRecordsDealtHealedAndKillingBlow)
{
    Make(0.0f);
    qCBasicDamageFeedback first = Hit(30.0f);
    EXPECT_EQ(first.m_fDamageDealt, 30.0f);
    EXPECT_EQ(first.m_bTargetDead, 0);
    qCBasicDamageFeedback second = Hit(80.0f);
    // Only what was left counts as dealt: 80 sent against 70 gives 70.
    EXPECT_EQ(second.m_fDamageDealt, 70.0f);
    EXPECT_EQ(second.m_bTargetDead, 1);
    EXPECT_EQ(second.m_bKillingBlow, 1);
    qCBasicDamageFeedback third = Hit(10.0f);
    // The target is already dead: the record still says so, but nothing is dealt and the blow is
    // not a killing one.
    EXPECT_EQ(third.m_fDamageDealt, 0.0f);
    EXPECT_EQ(third.m_bTargetDead, 1);
    EXPECT_EQ(third.m_bKillingBlow, 0);
    // A record that already tells of a killing blow (reused, or set by another hit point
    // component of the same hittable) is told again that this hit killed nothing.
    qCBasicDamageFeedback reused;
    reused.m_bKillingBlow = 1;
    reused = Hit(10.0f, reused);
    EXPECT_EQ(reused.m_fDamageDealt, 0.0f);
    EXPECT_EQ(reused.m_bTargetDead, 1);
    EXPECT_EQ(reused.m_bKillingBlow, 0);
    // A heal works on a dead target as well: the hit points go from 0 to 5 and the record no
    // longer calls the target dead.
    qCBasicDamageFeedback heal = Hit(-5.0f);
    EXPECT_EQ(heal.m_fDamageDealt, 0.0f);
    EXPECT_EQ(heal.m_fHealed, 5.0f);
    EXPECT_EQ(heal.m_bTargetDead, 0);
    EXPECT_EQ(HitPoints()->GetHitPoints(), 5.0f);
}

TEST_F(HitTest, RefusedHitStillPublishesTheImpact)
{
    Make(10.0f);
    // This component is not part of the entity's own list, so the test takes it through its life
    // by hand: settings, Init, links, activation, and the reverse at the end. It shares the
    // settings of the fixture's hittable.
    CRefusingHittable refusing;
    refusing.SetSettings(&m_oHittable);
    refusing.Init(m_pEntity.get());
    refusing.ResolveLinks();
    refusing.Activate();
    // Leaves the refusing hittable as the only active one; the built one would accept the hit and
    // change the hit points.
    Hittable()->Deactivate();
    CValueLog impact1, amounts;
    impact1.Listen(&refusing, qCEntityCpntHittable::kImpactValue1Id);
    amounts.Listen(&refusing, qCEntityCpntHittable::kAmountValueId);
    u32 received = 0;
    refusing.m_oHitListeners.ConnectFunction<&CountHit>(&received);

    const qCBasicDamageFeedback feedback = Hit(10.0f);
    // The impact values go out before the hittable is asked to accept. The amount, the hit
    // listeners, the feedback and the on-hit component all wait for acceptance.
    EXPECT_EQ(impact1.m_vValues, std::vector<std::string>{"5"});
    EXPECT_TRUE(amounts.m_vValues.empty());
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(feedback.m_bHit, 0);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    EXPECT_EQ(HitPoints()->GetHitPoints(), 100.0f);
    // Has to happen before the local component is destroyed, since the entity lives on in the
    // fixture.
    refusing.Deactivate();
    refusing.UnresolveLinks();
}

TEST_F(HitTest, ImpactRotationTurnsTheReversedAttackDirection)
{
    // A quarter turn about z takes the reversed up direction (down) to +x.
    m_oDamage.m_v3ImpactRotation = qCVec3(0.0f, 0.0f, 1.5707964f);
    Make(1.0f);
    CValueLog direction, values;
    // The three impact values share one log, so the log shows the order in which they are
    // published, whatever order they were connected in.
    direction.Listen(Hittable(), qCEntityCpntHittable::kImpactDirectionValueId);
    for (u32 id : {qCEntityCpntHittable::kImpactValue2Id, qCEntityCpntHittable::kImpactValue3Id,
                   qCEntityCpntHittable::kImpactValue1Id})
        values.Listen(Hittable(), id);
    Damage()->Activate();
    ASSERT_EQ(direction.m_vValues.size(), 1u);
    f32 x = 0.0f, y = 0.0f, z = 0.0f;
    // Parsed back to numbers because the cosine of a rounded pi/2 is not exactly 0, so an exact
    // text comparison would not hold.
    ASSERT_EQ(std::sscanf(direction.Last().c_str(), "%f,%f,%f", &x, &y, &z), 3) << direction.Last();
    EXPECT_NEAR(x, 1.0f, 1e-6f) << direction.Last();
    EXPECT_NEAR(y, 0.0f, 1e-6f) << direction.Last();
    EXPECT_NEAR(z, 0.0f, 1e-6f) << direction.Last();
    // Second, third, first.
    EXPECT_EQ(values.m_vValues, (std::vector<std::string>{"10", "10", "5"}));
}

TEST_F(HitTest, HittableLeavingInsideAHitSkipsNoListener)
{
    Make(0.0f);
    // A second hittable behind the first: the first leaves from inside its own hit listener.
    qCEntityCpntHittable second;
    second.SetSettings(&m_oHittable);
    second.Init(m_pEntity.get());
    second.Activate();
    u32 secondHits = 0;
    second.m_oHitListeners.ConnectFunction<&CountHit>(&secondHits);
    Hittable()->m_oHitListeners.ConnectFunction<&LeaveOnHit>(Hittable());

    Hit(10.0f);
    EXPECT_FALSE(Hittable()->IsActive());
    EXPECT_EQ(secondHits, 1u);
    // By the end of the hit the first hittable's entry is gone and only the second one's remains.
    EXPECT_EQ(m_pEntity->m_oHitListeners.GetCount(), 1u);
    // Takes the local component out of the entity's listeners before it is destroyed.
    second.Deactivate();
}

TEST_F(HitTest, HitInsideAHitOfTheSameEntityIsDropped)
{
    Make(0.0f);
    m_bHitAgain = true;
    Hittable()->m_oHitListeners.ConnectMember<&HitTest::HitAgain>(this);
    Hit(10.0f);
    // A cleared flag shows the listener did run and try its inner hit.
    EXPECT_FALSE(m_bHitAgain);
    EXPECT_EQ(m_uInnerHit, 0);
    // Only the outer 10 is taken; with the inner 25 as well the result would be 65.
    EXPECT_EQ(HitPoints()->GetHitPoints(), 90.0f);
}

TEST_F(HitTest, NewMaximumFollowsTheChangeBehaviour)
{
    struct Case
    {
        qSEntityCpntHitPointChangeMaxBhv::EType behaviour;
        f32 newMax;
        f32 expected;
    };
    // Each row starts at 50 of 100. Keeping the ratio gives 100 of 200 or 40 of 80. Keeping the
    // hit points leaves 50. Filling adds the growth of the maximum, 50 + (200 - 100) = 150, but
    // takes nothing away when the maximum shrinks. The value 7 names no behaviour and acts like
    // filling.
    const Case cases[] = {
        {qSEntityCpntHitPointChangeMaxBhv::FixRatio, 200, 100},
        {qSEntityCpntHitPointChangeMaxBhv::FixHitPoint, 200, 50},
        {qSEntityCpntHitPointChangeMaxBhv::FillHitPoint, 200, 150},
        {qSEntityCpntHitPointChangeMaxBhv::FixRatio, 80, 40},
        {qSEntityCpntHitPointChangeMaxBhv::FixHitPoint, 80, 50},
        {qSEntityCpntHitPointChangeMaxBhv::FillHitPoint, 80, 50},
        {static_cast<qSEntityCpntHitPointChangeMaxBhv::EType>(7), 200, 150},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.behaviour << " to " << c.newMax);
        m_oHitPoint.m_eChangeMaxBhv = c.behaviour;
        // The behaviour is set before the rebuild, and a new entity brings the maximum back to 100
        // for each row.
        Make(0.0f);
        HitPoints()->SetHitPoints(50.0f);
        HitPoints()->SetMaxHitPoints(c.newMax);
        EXPECT_EQ(HitPoints()->GetHitPoints(), c.expected);
    }
}

TEST_F(HitTest, ShownValuesRoundAndFormat)
{
    struct Case
    {
        f32 max;
        f32 hitPoints;
        const char* shownMax;
        const char* shown;
        const char* text;
        const char* ratio;
    };
    // The maximum rounds to the nearest whole number, with 10.5 going to 10. The hit points round
    // up, 3.2 to 4, but are shown no higher than the shown maximum, so 10.5 of 10.5 reads 10/10.
    // The ratio uses the unrounded values: 3.2 / 10.5 = 0.304762. A maximum of 0 gives a ratio of
    // 0 with no division by it.
    const Case cases[] = {
        {10.5f, 3.2f, "10", "4", "4/10", "0.304762"},
        {10.6f, 10.6f, "11", "11", "11/11", "1"},
        {10.5f, 10.5f, "10", "10", "10/10", "1"},
        {0.0f, 5.0f, "0", "0", "0/0", "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Make(0.0f, c.max);
        CValueLog shownMax, shown, text, ratio;
        shownMax.Listen(HitPoints(), qCEntityCpntHitPoint::kShownMaxValueId);
        shown.Listen(HitPoints(), qCEntityCpntHitPoint::kShownHitPointsValueId);
        text.Listen(HitPoints(), qCEntityCpntHitPoint::kTextValueId);
        ratio.Listen(HitPoints(), qCEntityCpntHitPoint::kRatioValueId);
        // The logs are connected after activation, so this call has to publish all four values,
        // the unchanged maximum included.
        HitPoints()->SetHitPoints(c.hitPoints);
        EXPECT_EQ(shownMax.Last(), c.shownMax);
        EXPECT_EQ(shown.Last(), c.shown);
        EXPECT_EQ(text.Last(), c.text);
        EXPECT_EQ(ratio.Last(), c.ratio);
    }
}

TEST_F(HitTest, PersistentDataKeepsTheRatioAcrossActivations)
{
    m_oHitPoint.m_oInitialHitPointValuePicker.m_oDefault.SetFloat(25.0f);
    std::unique_ptr<qCEntityCpntPersistentData> made(m_oHitPoint.CreatePersistentData());
    m_oHitPoint.FillPersistentData(*made);
    // A reference to the object that the entries hold, so the test sees what the component writes
    // back while it runs.
    auto& data = static_cast<qCEntityCpntHitPointPersistentData&>(*made);
    ASSERT_TRUE(data.m_bUseInitialHitPoint);
    qCEntityPersistentDataList entries;
    entries.Append(made.get());
    qCEntitySpawnData spawn;
    // Every spawn made with this data reaches the same entry, which is how state carries over from
    // one spawn to the next.
    spawn.m_oPersistentDataProvider = MakePersistentDataProvider(&entries);

    Make(0.0f, 100.0f, &spawn);
    ASSERT_TRUE(HitPoints()->HasHitPointPersistentData());
    // First activation: the initial value.
    EXPECT_EQ(HitPoints()->GetHitPoints(), 25.0f);
    // The initial value is used once. If the flag stayed set, the later activation would start at
    // 25 again and lose the stored ratio.
    EXPECT_FALSE(data.m_bUseInitialHitPoint);
    HitPoints()->ApplyDamage(5.0f);
    // The ratio is written back with the damage itself, not at deactivation: (25 - 5) / 100 = 0.2.
    EXPECT_FLOAT_EQ(data.m_fRatio, 0.2f);

    // Inactive: the reset does nothing; a later activation restores the stored ratio.
    HitPoints()->Deactivate();
    data.Sc_ResetHitPoint();
    // The hit points can still be read while the component is inactive.
    EXPECT_EQ(HitPoints()->GetHitPoints(), 20.0f);
    m_pEntity->Despawn();
    m_pEntity->Spawn(spawn);
    HitPoints()->Activate();
    // 0.2 of the maximum of 100 gives 20 again.
    EXPECT_FLOAT_EQ(HitPoints()->GetHitPoints(), 20.0f);
    // Active: the reset refills.
    data.Sc_ResetHitPoint();
    // The refill goes to the maximum, not to the initial 25.
    EXPECT_EQ(HitPoints()->GetHitPoints(), 100.0f);
    // The entity outlives this test body, while the persistent data and its list do not, so the
    // component is stopped and the entity despawned first.
    HitPoints()->Deactivate();
    m_pEntity->Despawn();
}

TEST_F(HitTest, MaximumPickedAtRunTimeChangesTheHitPoints)
{
    // The maximum comes from the hittable's published third impact value.
    m_oHitPoint.m_oMaxHitPointValuePicker.SetSource("hit"_qs, i32(qCEntityCpntHittable::kImpactValue3Id));
    Make(0.0f);
    // Nothing has been published yet, so the picker's default of 100 applies.
    EXPECT_EQ(HitPoints()->GetMaxHitPoints(), 100.0f);
    // A hit of 0 takes no hit points but still publishes the impact values, so the new maximum is
    // the only change.
    Hit(0.0f);
    // The damage component's third impact value is 10: the ratio stays.
    EXPECT_EQ(HitPoints()->GetMaxHitPoints(), 10.0f);
    // 100 of 100 becomes 10 of 10.
    EXPECT_EQ(HitPoints()->GetHitPoints(), 10.0f);
}

TEST(HitSettingsTest, BasicDamageStoredFormsAndOlderLayouts)
{
    EnsureMetaStarted();
    qCEntityCpntBasicDamageSettings written;
    // The numbers differ from field to field, so a value read into the wrong field is noticed. The
    // text edits below also search for some of them by value.
    written.m_oAmountValuePicker.m_oDefault.SetFloat(12.0f);
    written.m_fEjectionForceScale = 4.0f;
    written.m_oEjectionBlendValuePicker.m_oDefault.SetFloat(0.25f);
    written.m_fImpactValue2 = 7.0f;
    written.m_fImpactValue3 = 3.0f;
    written.m_v3ImpactRotation = qCVec3(0.5f, 0.0f, 0.0f);
    Pick(written.m_oActivateOnTargetDeadCpnt, "dead");
    const std::string text = SaveToText(written);
    qCEntityCpntBasicDamageSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_oAmountValuePicker.m_oDefault.GetFloat(), 12.0f);
    EXPECT_EQ(read.m_fEjectionForceScale, 4.0f);
    EXPECT_EQ(read.m_oEjectionBlendValuePicker.m_oDefault.GetFloat(), 0.25f);
    EXPECT_EQ(read.m_fImpactValue3, 3.0f);
    EXPECT_EQ(read.m_v3ImpactRotation.m_fX, 0.5f);
    EXPECT_EQ(read.m_oActivateOnTargetDeadCpnt.m_oMainId.GetId(), qCHashId("dead"_qs).GetId());

    // Minor 9 held floats where the value pickers are now: the amount, then force, duration and
    // blend (the radius came later), and one value for the second and third impact values.
    std::string older = text;
    // Changes only the version recorded in the text; the edits after it bring the body into the
    // matching layout.
    ASSERT_TRUE(SetRecordedVersion(older, "qCEntityCpntBasicDamageSettings", "1.9")) << older;
    const std::string pickerClass = ClassRef(older, "qCEntityCpntValuePicker");
    ASSERT_FALSE(pickerClass.empty()) << older;
    // Each pass replaces the first picker object still left, so the list follows the order of the
    // fields in the file: amount, force, duration, blend, and last the radius, which is removed
    // altogether.
    for (const char* replacement : {"f|=12\n", "f|=1.5\n", "f|=2\n", "f|=0.75\n", ""})
        ASSERT_TRUE(ReplaceObject(older, pickerClass, replacement)) << older;
    qCEntityCpntBasicDamageSettings old;
    // Set to a number found nowhere in the text, so finding it again after the load proves the
    // reader left the field alone.
    old.m_oEjectionRadiusValuePicker.m_oDefault.SetFloat(9.0f);
    ASSERT_TRUE(LoadFromText(older, old)) << older;
    EXPECT_EQ(old.m_oAmountValuePicker.m_oDefault.GetFloat(), 12.0f);
    EXPECT_EQ(old.m_fEjectionForceScale, 4.0f);
    EXPECT_EQ(old.m_oEjectionForceValuePicker.m_oDefault.GetFloat(), 1.5f);
    EXPECT_EQ(old.m_oEjectionDurationValuePicker.m_oDefault.GetFloat(), 2.0f);
    EXPECT_EQ(old.m_oEjectionBlendValuePicker.m_oDefault.GetFloat(), 0.75f);
    EXPECT_EQ(old.m_oEjectionRadiusValuePicker.m_oDefault.GetFloat(), 9.0f) << "the radius keeps its default";
    EXPECT_EQ(old.m_fImpactValue2, 7.0f);
    // One stored value fills both fields: the third takes the second's 7, not the 3 that was
    // written.
    EXPECT_EQ(old.m_fImpactValue3, 7.0f);
    EXPECT_EQ(old.m_oActivateOnTargetDeadCpnt.m_oMainId.GetId(), qCHashId("dead"_qs).GetId());

    // Minor 6 carries a third component picker, dropped.
    std::string six = older;
    ASSERT_TRUE(SetRecordedVersion(six, "qCEntityCpntBasicDamageSettings", "1.6")) << six;
    // Minor 6 has neither the impact values (from 8) nor the rotation (from 9).
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(ReplaceOnce(six, i == 0 ? "f|=7\n" : i == 1 ? "f|=3\n" : i == 2 ? "f|=5\n" : i == 3 ? "f|=0.5\n" : "f|=0\n", ""))
            << i << six;
    const std::string pickerBlock = ObjectText(six, ClassRef(six, "qCEntityCpntPicker"));
    ASSERT_FALSE(pickerBlock.empty()) << six;
    // The last closing brace in the text ends the outermost object, so the copied picker becomes
    // its final entry, behind the two that are kept.
    six.insert(six.rfind("}"), pickerBlock);
    qCEntityCpntBasicDamageSettings sixRead;
    ASSERT_TRUE(LoadFromText(six, sixRead)) << six;
    EXPECT_EQ(sixRead.m_oEjectionBlendValuePicker.m_oDefault.GetFloat(), 0.75f);
    // The stored 5 was taken out above, so this one is the field's default.
    EXPECT_EQ(sixRead.m_fImpactValue1, 5.0f);
    // The surplus picker must not shift the ones before it: the target-dead picker still reads
    // "dead".
    EXPECT_EQ(sixRead.m_oActivateOnTargetDeadCpnt.m_oMainId.GetId(), qCHashId("dead"_qs).GetId());
    // A file cut short fails the read.
    std::string cut = text.substr(0, text.find("f|=7"));
    qCEntityCpntBasicDamageSettings cutRead;
    EXPECT_FALSE(LoadFromText(cut, cutRead));
}

TEST(HitSettingsTest, HitPointSettingsRoundTrip)
{
    EnsureMetaStarted();
    qCEntityCpntHitPointSettings written;
    written.m_oMaxHitPointValuePicker.m_oDefault.SetFloat(60.0f);
    written.m_eChangeMaxBhv = qSEntityCpntHitPointChangeMaxBhv::FillHitPoint;
    written.m_oInitialHitPointValuePicker.m_oDefault.SetFloat(7.0f);
    Pick(written.m_oActivateOnHealCpnt, "heal");
    const std::string text = SaveToText(written);
    qCEntityCpntHitPointSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_oMaxHitPointValuePicker.m_oDefault.GetFloat(), 60.0f);
    EXPECT_EQ(read.m_eChangeMaxBhv, qSEntityCpntHitPointChangeMaxBhv::FillHitPoint);
    EXPECT_EQ(read.m_oInitialHitPointValuePicker.m_oDefault.GetFloat(), 7.0f);
    EXPECT_EQ(read.m_oActivateOnHealCpnt.m_oMainId.GetId(), qCHashId("heal"_qs).GetId());
    EXPECT_EQ(read.GetOrderPriority(), 700);
}

TEST(HitSettingsTest, PersistentDataReadsOlderHitPointForms)
{
    EnsureMetaStarted();
    qCEntityCpntHitPointPersistentData written;
    written.m_fRatio = 0.5f;
    written.m_bUseInitialHitPoint = true;
    // The later parts edit copies of this text, so all three layouts start from the same ratio of
    // 0.5 and a set flag.
    const std::string text = SaveToText(written);
    qCEntityCpntHitPointPersistentData read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_fRatio, 0.5f);
    EXPECT_TRUE(read.m_bUseInitialHitPoint);

    // Minor 1 stores hit points and maximum where the ratio is, and no flag: 30 of 60.
    std::string older = text;
    ASSERT_TRUE(SetRecordedVersion(older, "qCEntityCpntHitPointPersistentData", "1.1")) << older;
    // The ratio and the flag stand next to each other in the text, so a single replacement swaps
    // both for the older pair.
    ASSERT_TRUE(ReplaceOnce(older, "f|=0.5\nb|=1\n", "f|=30\nf|=60\n")) << older;
    qCEntityCpntHitPointPersistentData old;
    ASSERT_TRUE(LoadFromText(older, old)) << older;
    EXPECT_EQ(old.m_fRatio, 0.5f);
    // The written flag was set, so false shows that an older file leads to its stored ratio and
    // not to the initial value.
    EXPECT_FALSE(old.m_bUseInitialHitPoint);

    // Minor 0 stores the hit points alone, of a maximum of 100: 30 of 100.
    std::string oldest = text;
    ASSERT_TRUE(SetRecordedVersion(oldest, "qCEntityCpntHitPointPersistentData", "1.0")) << oldest;
    ASSERT_TRUE(ReplaceOnce(oldest, "f|=0.5\nb|=1\n", "f|=30\n")) << oldest;
    qCEntityCpntHitPointPersistentData first;
    ASSERT_TRUE(LoadFromText(oldest, first)) << oldest;
    // 30 / 100 has no exact float form, unlike 30 / 60 above, so this comparison allows for
    // rounding.
    EXPECT_FLOAT_EQ(first.m_fRatio, 0.3f);
    EXPECT_FALSE(first.m_bUseInitialHitPoint);
}

TEST(HitSettingsTest, DespawnQueuesOneNotificationPerActivation)
{
    EnsureMetaStarted();
    // Declared before the entity, so it is destroyed after it; the same holds for the settings and
    // their list.
    CTestEntityHost host;
    qCEntityCpntDespawnSettings settings;
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&settings);
    qCEntity entity;
    entity.SetSceneHost(&host);
    entity.Build(list);
    entity.EnterScene();
    qIEntityCpnt* despawn = entity.GetCpnts()[0];
    despawn->Activate();
    despawn->Deactivate();
    despawn->Activate();
    // Deactivating withdraws nothing; the entity stays until the queue runs.
    EXPECT_EQ(entity.GetDeferredNotifyCount(), 2u);
    // The host was called for each queued notification as well.
    EXPECT_EQ(host.m_vCalls.size(), 2u);
    EXPECT_TRUE(entity.IsInScene());
    despawn->Deactivate();
}

TEST(HitSettingsTest, RegistrationRecords)
{
    EnsureMetaStarted();
    // Each row gives the class name, type id, base class, version and display name. The version is
    // major and minor, so {1, 10} is minor ten and comes after the 1.9 layout read above. Changing
    // a stored layout changes the minor here and calls for a reading path for the previous one.
    const qSExpectedClass rows[] = {
        {"qCBasicDamage", 0x0FE53DC1u, "", {1, 0}, ""},
        {"qCBasicDamageFeedback", 0x0FF9143Eu, "", {1, 0}, ""},
        {"qCEntityCpntBasicDamageSettings", 0x0FE53DBEu, "qIEntityCpntSettings", {1, 10}, "Basic Damage"},
        {"qCEntityCpntBasicDamage", 0x0FE53DBDu, "qIEntityCpnt", {1, 0}, ""},
        {"qCEntityCpntHittableSettings", 0x0FDFFBEDu, "qIEntityCpntSettings", {1, 0}, "Hittable"},
        {"qCEntityCpntHittable", 0x0FDFFBEFu, "qIEntityCpnt", {1, 0}, ""},
        {"qCEntityCpntHitPointSettings", 0x0FDFFBF3u, "qIEntityCpntSettings", {1, 6}, "Hit Point"},
        {"qCEntityCpntHitPointPersistentData", 0x0FDFFBF6u, "qCEntityCpntPersistentData", {1, 3},
         "HitPoint Persistent Data"},
        {"qCEntityCpntHitPoint", 0x0FDFFBF9u, "qIEntityCpnt", {1, 0}, ""},
        {"qCEntityCpntDespawnSettings", 0x0FCC3DA1u, "qIEntityCpntSettings", {1, 0}, "Despawn"},
        {"qCEntityCpntDespawn", 0x0FCC3DB3u, "qIEntityCpnt", {1, 0}, ""},
    };
    for (const qSExpectedClass& row : rows)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);
    // The ids are those of the damage, hittable and hit point settings.
    for (u32 typeId : {0x0FE53DBEu, 0x0FDFFBEDu, 0x0FDFFBF3u})
        EXPECT_EQ(std::string(GetCategory(FindMetaClassById(typeId)).GetName().CStr()), "Attack");
    // The change behaviour's values carry 0x124A07D4 plus the value.
    const auto* behaviour = static_cast<const qCEnumMetaClass*>(FindMetaClassById(0x124A07D3u, false));
    ASSERT_NE(behaviour, nullptr);
    // The lookup can come back empty, so it is asserted before the id is read through it.
    ASSERT_NE(behaviour->FindValue(2), nullptr);
    // 0x124A07D4 + 2 = 0x124A07D6. The enumeration's own id, 0x124A07D3, lies just below that of
    // its value 0.
    EXPECT_EQ(behaviour->FindValue(2)->GetId(), 0x124A07D6u);
}
