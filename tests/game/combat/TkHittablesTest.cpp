// The game's base hittable: the two game values, healing hits told from the others, one hit per
// frame, the post-hit delegates, and the stored forms per minor version.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/combat/TkDamage.h"
#include "game/combat/TkHittables.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkInteractors.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Collects the floats a component publishes under one value id. The listener holds this object's
// address, so the object must stay in place while hits are sent.
struct SFloats
{
    void OnValue(const qCEntityValueUnionArg& arg) { m_vValues.push_back(arg.GetValue().GetFloat()); }
    // Returns void because the fatal assertion below needs that. A failure leaves only this
    // function: the calling test goes on and then finds no values recorded.
    void Listen(qIEntityCpnt* cpnt, u32 valueId)
    {
        qCEntityValueListeners* listeners = cpnt->GetValueListeners(valueId);
        ASSERT_NE(listeners, nullptr) << std::hex << valueId;
        listeners->Append(qCEntityValueListener::FromMember<&SFloats::OnValue>(this));
    }
    std::vector<f32> m_vValues;
};

// The first parameter is the pointer bound at connection time, so each test counts into its own
// local variable.
void CountHit(u32* count, const qSEntityHitEvent&)
{
    ++*count;
}

// One entity whose components keep a fixed order: damage 0, hittable 1, the healed journal 2, the
// other journal 3 and, on request, the character physics 4. The accessors and tests index by these
// positions. A test calls Make first, since it builds the entity that TearDown takes out of the
// scene.
class TkHittablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The journal is static and shared by all tests, so text left by an earlier one must go
        // first.
        CJournalCpnt::s_sJournal.clear();
        m_oDamage.m_oName.SetNameString("dmg"_qs);
        m_oDamage.m_oAmountValuePicker.m_oDefault.SetFloat(5.0f);
        m_oDamage.m_oHitValueValuePicker.m_oDefault.SetFloat(3.0f);
        m_oDamage.m_oHitScaleValuePicker.m_oDefault.SetFloat(2.0f);
        // The two pickers name the two journal components, so the journal text tells which way a
        // hit was sorted: "healed+ " or "other+ ".
        m_oHittable.m_oOnHealableHit.m_oMainId.SetNameString("healed"_qs);
        m_oHittable.m_oOnOtherHit.m_oMainId.SetNameString("other"_qs);
    }
    void Make(bool oneHitPerFrame, bool physic = false)
    {
        m_oHittable.m_bProcessOnlyOneHitPerFrame = oneHitPerFrame;
        // This order decides the component indices; an entry put in front would make the static
        // casts of Damage() and Hittable() wrong.
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oDamage, &m_oHittable, &m_oHealed, &m_oOther})
            m_vpSettings.Append(s);
        // Appended last so that the first four indices are the same with and without it.
        if (physic)
            m_vpSettings.Append(&m_oPhysic);
        m_oEntity.SetSceneHost(&m_oHost);
        m_oEntity.Build(m_vpSettings);
        m_oEntity.EnterScene();
        // Only the hittable is activated. The damage component stays inactive, because its
        // activation would fire a hit of its own; it serves to create records and to act as a
        // source.
        Hittable()->Activate();
        // Cleared once more so that the tests see only what their hits cause, not entries from
        // building and activating.
        CJournalCpnt::s_sJournal.clear();
    }
    void TearDown() override { m_oEntity.LeaveScene(); }
    qCTkEntityCpntDamage* Damage() { return static_cast<qCTkEntityCpntDamage*>(m_oEntity.GetCpnts()[0]); }
    qCTkEntityCpntBaseHittable* Hittable() { return static_cast<qCTkEntityCpntBaseHittable*>(m_oEntity.GetCpnts()[1]); }
    // One hit from source with a record of the game's damage or the engine's.
    void Hit(qIEntityCpnt* source, bool gameDamage = true, const qCVec3& at = qCVec3(0.0f, 0.0f, 0.0f))
    {
        // CreateDamage hands over ownership, and the record dies when this function returns.
        // Whatever a test wants to check must have been taken from it by then.
        std::unique_ptr<qCBasicDamage> damage(gameDamage ? Damage()->CreateDamage() : new qCBasicDamage());
        qCBasicDamageFeedback feedback;
        qSEntityHitEvent event;
        event.m_pDamage = damage.get();
        event.m_pFeedback = &feedback;
        event.m_pSource = source;
        event.m_v3Position = at;
        // The hit is handled before this call returns, so the tests can check listeners and
        // journal right after it without running a frame.
        SendEntityHit(m_oEntity, event);
    }

    // The host and the settings are declared before the entity, so they are destroyed after it and
    // its pointers to them stay valid.
    CTestEntityHost m_oHost;
    qCTkEntityCpntDamageSettings m_oDamage;
    qCTkEntityCpntBaseHittableSettings m_oHittable;
    CJournalCpntSettings m_oHealed{"healed"};
    CJournalCpntSettings m_oOther{"other"};
    qCTkEntityCpntCharacterPhysicSettings m_oPhysic;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    qCEntity m_oEntity;
};
} // namespace

TEST_F(TkHittablesTest, GameValuesAndHealingHits)
{
    // With the one-hit rule off, all five rows can be sent without a post update between them.
    Make(false);
    SFloats values, scales;
    values.Listen(Hittable(), qCTkEntityCpntBaseHittable::kHitValueId);
    scales.Listen(Hittable(), qCTkEntityCpntBaseHittable::kHitScaleValueId);
    u32 delegates = 0;
    Hittable()->m_oPostHitDelegates.ConnectFunction<&CountHit>(&delegates);

    // Interaction types: 2 and 22 heal; any other, a plain attack or no source is another hit.
    struct Case
    {
        i32 m_iType; // -1: no interactor source
        bool m_bGameDamage;
        const char* m_pJournal;
        f32 m_fValue;
        f32 m_fScale;
    };
    // The last row sends the engine's record, which has no game values: the hittable then
    // publishes a hit value of 0 and a scale of 1, not the 3 and 2 set on the damage component.
    const Case cases[] = {
        {2, true, "healed+ ", 3.0f, 2.0f},   {22, true, "healed+ ", 3.0f, 2.0f}, {1, true, "other+ ", 3.0f, 2.0f},
        {-1, true, "other+ ", 3.0f, 2.0f},   {-1, false, "other+ ", 0.0f, 1.0f},
    };
    u32 expectedDelegates = 0;
    for (const Case& c : cases)
    {
        qCTkEntityCpntInteractorAttackSettings attackSettings;
        // For -1 the attack is built but not used as the source; the 0 only avoids casting a
        // negative number to unsigned.
        attackSettings.m_eInteractionType = c.m_iType < 0 ? 0u : u32(c.m_iType);
        qCTkEntityCpntInteractorAttack attack;
        attack.SetSettings(&attackSettings);
        CJournalCpnt::s_sJournal.clear();
        values.m_vValues.clear();
        scales.m_vValues.clear();
        // Type -1 passes the damage component itself, a source that exists but is no interactor,
        // and such a hit must land on the "other" side.
        Hit(c.m_iType < 0 ? static_cast<qIEntityCpnt*>(Damage()) : &attack, c.m_bGameDamage);
        EXPECT_EQ(CJournalCpnt::s_sJournal, c.m_pJournal) << c.m_iType;
        // The journal activated by this row is switched off again so that the next row's
        // activation is a fresh one. The entries this may write are cleared at the start of the
        // next row.
        for (qIEntityCpnt* cpnt : m_oEntity.GetCpnts())
            if (cpnt->IsActive() && cpnt != Hittable())
                cpnt->Deactivate();
        // Comparing with a vector of one element also checks that each hit publishes exactly once.
        EXPECT_EQ(values.m_vValues, std::vector<f32>{c.m_fValue}) << c.m_iType;
        EXPECT_EQ(scales.m_vValues, std::vector<f32>{c.m_fScale}) << c.m_iType;
        // The delegates run once for each hit, whether it heals or not and whichever record it
        // carries.
        EXPECT_EQ(delegates, ++expectedDelegates) << c.m_iType;
    }
}

TEST_F(TkHittablesTest, OneHitPerFrameDropsTheRestUntilThePostUpdate)
{
    Make(true);
    EXPECT_TRUE(Hittable()->IsPhaseRegistered(EntityPhase_PostUpdate));
    SFloats values;
    values.Listen(Hittable(), qCTkEntityCpntBaseHittable::kHitValueId);
    u32 delegates = 0;
    Hittable()->m_oPostHitDelegates.ConnectFunction<&CountHit>(&delegates);
    // A null source is accepted and counts as an ordinary hit.
    Hit(nullptr);
    Hit(nullptr);
    // The second hit is dropped as a whole: neither the value listeners nor the post-hit delegates
    // hear of it.
    EXPECT_EQ(values.m_vValues.size(), 1u);
    EXPECT_EQ(delegates, 1u);
    // Called by hand because no frame runs in this test; it is what lets the next hit through.
    Hittable()->PostUpdate(qSTime());
    Hit(nullptr);
    EXPECT_EQ(values.m_vValues.size(), 2u);
    EXPECT_EQ(delegates, 2u);
    Hittable()->Deactivate();
    // The phase is held only while the component is active, so deactivating has to give it back.
    EXPECT_FALSE(Hittable()->IsPhaseRegistered(EntityPhase_PostUpdate));
}

TEST_F(TkHittablesTest, BumpPushesAwayFromTheHitFlattenedUnlessUp)
{
    // The one-hit rule must be off here: no post update runs between the rows, so with it on only
    // the first row would push.
    Make(false, true);
    // Index 4 exists only because Make was asked for the physics.
    auto* physic = static_cast<qCTkEntityCpntCharacterPhysic*>(m_oEntity.GetCpnts()[4]);
    // The engine's force scale is 100: a picked force f pushes with 100 f.
    struct Case
    {
        qCVec3 m_v3At;
        f32 m_fForce;
        qCVec3 m_v3Impulse;
    };
    // Force 0.02 gives strength 2, shared equally between x and y by the unit vector (1, 1, 0) /
    // √2: about 1.414 each.
    const f32 h = 2.0f / std::sqrt(2.0f);
    // The push runs from the hit position towards the entity. In the third row that is (1, -1, 0):
    // the downward part is removed and the rest is brought back to unit length, so x is the full 2
    // and not 1.414. In the fourth row only a downward part exists, and flattening leaves no
    // direction.
    const Case cases[] = {
        {{-1.0f, 0.0f, 0.0f}, 0.02f, {2.0f, 0.0f, 0.0f}},
        {{-1.0f, -1.0f, 0.0f}, 0.02f, {h, h, 0.0f}},       // pointing up: kept
        {{-1.0f, 1.0f, 0.0f}, 0.02f, {2.0f, 0.0f, 0.0f}},  // pointing down: flattened
        {{0.0f, 5.0f, 0.0f}, 0.02f, {0.0f, 0.0f, 0.0f}},   // straight down: nothing left
        {{0.0f, 0.0f, 0.0f}, 0.02f, {0.0f, 0.0f, 0.0f}},   // at the entity itself
        {{-1.0f, 0.0f, 0.0f}, 0.0001f, {0.0f, 0.0f, 0.0f}}, // strength 0.01: too weak
    };
    for (const Case& c : cases)
    {
        // Without this, the rows that expect no push would still see the one from the row before.
        physic->ClearImpulse();
        m_oDamage.m_oEjectionForceValuePicker.m_oDefault.SetFloat(c.m_fForce);
        m_oDamage.m_oEjectionDurationValuePicker.m_oDefault.SetFloat(0.5f);
        // The defaults change after the entity was built, so the links are resolved again before
        // the next record is created from them.
        Damage()->UnresolveLinks();
        Damage()->ResolveLinks();
        // Offsets from wherever the character physics put the entity.
        Hit(nullptr, true, m_oEntity.GetPosition() + c.m_v3At);
        // Read before any time step, so the 0.5 s duration has not yet affected the velocity.
        const qCVec3 v = physic->GetImpulseVelocity();
        // A tolerance is needed because the direction comes from a difference of world positions
        // and is then normalised.
        EXPECT_NEAR(v.m_fX, c.m_v3Impulse.m_fX, 1e-4f) << c.m_v3At.m_fX << "," << c.m_v3At.m_fY;
        EXPECT_NEAR(v.m_fY, c.m_v3Impulse.m_fY, 1e-4f) << c.m_v3At.m_fX << "," << c.m_v3At.m_fY;
        EXPECT_NEAR(v.m_fZ, c.m_v3Impulse.m_fZ, 1e-4f);
    }
}

namespace
{
// One entity of the given settings, in its scene, every component but the journals active.
struct SEntity
{
    // The settings are borrowed, so the caller declares them before this object. Components get
    // the indices of the list, which is why the tests put the hittable first.
    explicit SEntity(std::initializer_list<qIEntityCpntSettings*> settings)
    {
        for (qIEntityCpntSettings* s : settings)
            m_vpSettings.Append(s);
        m_oEntity.SetSceneHost(&m_oHost);
        m_oEntity.Build(m_vpSettings);
        m_oEntity.EnterScene();
        // The journals stay inactive so that a hittable activating one leaves an entry.
        for (qIEntityCpnt* cpnt : m_oEntity.GetCpnts())
            if (!dynamic_cast<CJournalCpnt*>(cpnt))
                cpnt->Activate();
        CJournalCpnt::s_sJournal.clear();
    }
    // Leaves the scene while the host and the settings list, both members, still exist.
    ~SEntity() { m_oEntity.LeaveScene(); }
    // One hit of damage from source.
    void Hit(qCBasicDamage& damage, qIEntityCpnt* source)
    {
        // The damage comes in by reference so that a test can check its own record afterwards. The
        // feedback lives only for this call, so its answer is copied into m_bLastHit.
        qCBasicDamageFeedback feedback;
        qSEntityHitEvent event;
        event.m_pDamage = &damage;
        event.m_pFeedback = &feedback;
        event.m_pSource = source;
        SendEntityHit(m_oEntity, event);
        m_bLastHit = feedback.m_bHit != 0;
    }
    CTestEntityHost m_oHost;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    qCEntity m_oEntity;
    bool m_bLastHit = false;
};
} // namespace

TEST(TkEnemyHittableTest, NullifiedAmountAndHealShotsPastTheOneHitRule)
{
    EnsureMetaStarted();
    qCTkEntityCpntEnemyHittableSettings settings;
    // No post update runs in this test, so the first hit uses up the frame and both later ones
    // meet the one-hit rule.
    settings.m_bProcessOnlyOneHitPerFrame = true;
    settings.m_oOnReceivedTiklinizerHeal.m_oMainId.SetNameString("heal"_qs);
    settings.m_oDamageNullified.m_oDefault = qCEntityValueUnion(true);
    CJournalCpntSettings heal{"heal"};
    SEntity one{&settings, &heal};
    auto* hittable = static_cast<qCTkEntityCpntEnemyHittable*>(one.m_oEntity.GetCpnts()[0]);
    SFloats amounts, values;
    amounts.Listen(hittable, qCEntityCpntHittable::kAmountValueId);
    values.Listen(hittable, qCTkEntityCpntBaseHittable::kHitValueId);

    qCTkDamage damage;
    damage.m_fAmount = 9.0f;
    damage.m_fHitValue = 4.0f;
    one.Hit(damage, nullptr);
    // A nullified hit is still published, with amount 0; it is not silently swallowed.
    EXPECT_EQ(amounts.m_vValues, std::vector<f32>{0.0f}) << "nullified";
    EXPECT_EQ(values.m_vValues, std::vector<f32>{4.0f}) << "the game values still go out";
    EXPECT_EQ(damage.m_fAmount, 9.0f) << "the sender's record is not touched";

    // Dropped by the one-hit rule, a heal shot still reaches its component; "P1 Only Heal" not.
    for (u32 type : {22u, 2u})
    {
        qCTkEntityCpntInteractorAttackSettings attackSettings;
        attackSettings.m_eInteractionType = type;
        qCTkEntityCpntInteractorAttack attack;
        attack.SetSettings(&attackSettings);
        one.Hit(damage, &attack);
        // The journal is not cleared between the two passes, so type 22 has to come first: it must
        // leave the journal empty before type 2 writes "heal+ ".
        EXPECT_EQ(CJournalCpnt::s_sJournal, type == 2 ? "heal+ " : "") << type;
    }
    // Still one entry: the heal shot that reached its component was nevertheless dropped as a hit
    // and published no amount.
    EXPECT_EQ(amounts.m_vValues.size(), 1u);
}

TEST(TkCharacterHittableTest, InvulnerabilityLetsOnlyPiercingHitsThrough)
{
    EnsureMetaStarted();
    struct Case
    {
        bool m_bInvulnerable;
        bool m_bGameDamage;
        bool m_bPierce;
        bool m_bAccepted;
    };
    // The third and fourth rows differ only in the pierce flag, so that flag alone decides whether
    // an invulnerable character is hit. The second row shows that the engine's record, which has
    // no such flag, counts as not piercing.
    const Case cases[] = {
        {false, false, false, true}, {true, false, false, false}, {true, true, false, false}, {true, true, true, true},
    };
    for (const Case& c : cases)
    {
        // Settings and entity are made anew for each row, so no state of an earlier hit can decide
        // the next one.
        qCTkEntityCpntCharacterHittableSettings settings;
        settings.m_oInvulnerableValuePicker.m_oDefault = qCEntityValueUnion(c.m_bInvulnerable);
        SEntity one{&settings};
        qCTkDamage game;
        game.m_bPierceInvulnerability = c.m_bPierce;
        qCBasicDamage plain;
        // The cast gives both branches the same base type, so the result is a reference to the
        // chosen record and not a sliced copy.
        one.Hit(c.m_bGameDamage ? static_cast<qCBasicDamage&>(game) : plain, nullptr);
        EXPECT_EQ(one.m_bLastHit, c.m_bAccepted) << c.m_bInvulnerable << c.m_bGameDamage << c.m_bPierce;
    }
}

TEST(TkHittablesSettingsTest, DerivedHittablesStoreTheirRowsByTheirOwnVersion)
{
    EnsureMetaStarted();
    const qSExpectedClass rows[] = {
        {"qCTkEntityCpntEnemyHittableSettings", 0x13AE3C3Du, "qCTkEntityCpntBaseHittableSettings", {1, 1},
         "Tiklins Enemy Hittable"},
        {"qCTkEntityCpntEnemyHittable", 0x13AE3C3Eu, "qCTkEntityCpntBaseHittable", {1, 0}, ""},
        {"qCTkEntityCpntCharacterHittableSettings", 0x13FC2140u, "qCTkEntityCpntBaseHittableSettings", {1, 1},
         "Tiklins Character Hittable"},
        {"qCTkEntityCpntCharacterHittable", 0x13FC2141u, "qCTkEntityCpntBaseHittable", {1, 0}, ""},
    };
    for (const qSExpectedClass& row : rows)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);

    auto* enemyMeta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCTkEntityCpntEnemyHittableSettings::s_pMetaClass));
    auto* characterMeta =
        static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCTkEntityCpntCharacterHittableSettings::s_pMetaClass));
    // Both derived classes step through their minors together, while the base hittable's version
    // is left alone.
    for (u16 minor = 0; minor <= 1; ++minor)
    {
        qCTkEntityCpntEnemyHittableSettings enemy;
        enemy.m_oBumpMultiplierValuePicker.m_oDefault.SetFloat(3.0f);
        enemy.m_oOnReceivedTiklinizerHeal.m_oMainId.SetNameString("heal"_qs);
        enemy.m_oDamageNullified.m_oDefault = qCEntityValueUnion(true);
        qCTkEntityCpntCharacterHittableSettings character;
        character.m_oCharacterControllerPicker.m_oMainId.SetNameString("ctrl"_qs);
        character.m_oInvulnerableValuePicker.m_oDefault = qCEntityValueUnion(true);
        enemyMeta->SetVersion(1, minor);
        characterMeta->SetVersion(1, minor);
        const std::string enemyText = SaveToText(enemy);
        const std::string characterText = SaveToText(character);
        // Both texts are saved by now; the reads below have to run at the current version and take
        // the older layout from the text alone.
        enemyMeta->SetVersion(1, 1);
        characterMeta->SetVersion(1, 1);
        qCTkEntityCpntEnemyHittableSettings enemyRead;
        qCTkEntityCpntCharacterHittableSettings characterRead;
        ASSERT_TRUE(LoadFromText(enemyText, enemyRead)) << enemyText;
        ASSERT_TRUE(LoadFromText(characterText, characterRead)) << characterText;
        // The base rows follow the base's version, here the current one.
        EXPECT_EQ(enemyRead.m_oBumpMultiplierValuePicker.m_oDefault.GetFloat(), 3.0f);
        EXPECT_EQ(enemyRead.m_oOnReceivedTiklinizerHeal.m_oMainId.GetId(), qCHashId("heal"_qs).GetId());
        // The value written was true, so false at minor 0 shows that the row was not stored and
        // the default stayed.
        EXPECT_EQ(enemyRead.m_oDamageNullified.m_oDefault.GetBool(), minor >= 1);
        EXPECT_EQ(characterRead.m_oCharacterControllerPicker.m_oMainId.GetId(), qCHashId("ctrl"_qs).GetId());
        EXPECT_EQ(characterRead.m_oInvulnerableValuePicker.m_oDefault.GetBool(), minor >= 1);
    }
}

// The editor's members of each settings class, in registration order; the enemy's extra picker
// and the character's two are stored only.
TEST(TkHittablesSettingsTest, ReflectedMembersInRegistrationOrder)
{
    EnsureMetaStarted();
    const struct
    {
        const qIMetaClass* m_pMeta;
        std::vector<std::string> m_vNames;
    } cases[] = {
        {qCTkEntityCpntBaseHittableSettings::s_pMetaClass,
         {"m_oBumpMultiplierValuePicker", "m_oOnHealableHit", "m_oOnOtherHit", "m_bProcessOnlyOneHitPerFrame"}},
        {qCTkEntityCpntEnemyHittableSettings::s_pMetaClass, {"m_oOnReceivedTiklinizerHeal", "m_oDamageNullified"}},
        {qCTkEntityCpntCharacterHittableSettings::s_pMetaClass, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> names;
        // The expected lists of the derived classes leave out the base's members, so this list
        // holds only what a class registers itself.
        for (const qIMetaAttribute* attribute : static_cast<const qCMetaClass*>(c.m_pMeta)->GetAttributes())
            names.push_back(attribute->GetName().CStr());
        // The vectors are compared in order, so moving a registration fails here just as removing
        // one does.
        EXPECT_EQ(names, c.m_vNames) << c.m_pMeta->GetName().CStr();
    }
    // The editor offers the character controller alone to the character hittable's picker.
    const qCTkEntityCpntCharacterHittableSettings character;
    // Fatal, because the next check reads through this pointer.
    ASSERT_NE(character.m_oCharacterControllerPicker.m_pRequiredClass, nullptr);
    EXPECT_STREQ(character.m_oCharacterControllerPicker.m_pRequiredClass->GetName().CStr(),
                 "qCTkEntityCpntCharacterController");
}

TEST(TkHittablesSettingsTest, StoredFormsPerMinorVersion)
{
    EnsureMetaStarted();
    const qSExpectedClass rows[] = {
        {"qCTkEntityCpntBaseHittableSettings", 0x13A7C03Au, "qCEntityCpntHittableSettings", {1, 3}, "Tiklins Base Hittable"},
        {"qCTkEntityCpntBaseHittable", 0x13A7C03Bu, "qCEntityCpntHittable", {1, 0}, ""},
    };
    for (const qSExpectedClass& row : rows)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);

    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCTkEntityCpntBaseHittableSettings::s_pMetaClass));
    // Each step adds to the layout: the bump multiplier at 1, the component for other hits at 2,
    // the one-hit flag at 3. A file of minor 2 thus gives 4.0 and "other" but leaves the flag
    // false.
    for (u16 minor = 0; minor <= qCTkEntityCpntBaseHittableSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntBaseHittableSettings written;
        written.m_oActivateOnHit.m_oMainId.SetNameString("onhit"_qs);
        written.m_oBumpMultiplierValuePicker.m_oDefault.SetFloat(4.0f);
        written.m_oOnOtherHit.m_oMainId.SetNameString("other"_qs);
        written.m_bProcessOnlyOneHitPerFrame = true;
        meta->SetVersion(1, minor);
        const std::string text = SaveToText(written);
        // Restored on every pass, before the read, since the other tests use the same registered
        // class.
        meta->SetVersion(1, qCTkEntityCpntBaseHittableSettings::kVersionMinor);
        qCTkEntityCpntBaseHittableSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << text;
        // Expected at every minor, so it shows that the rows before the game's own are still read
        // correctly from an older file.
        EXPECT_EQ(read.m_oActivateOnHit.m_oMainId.GetId(), qCHashId("onhit"_qs).GetId()) << minor;
        EXPECT_EQ(read.m_oBumpMultiplierValuePicker.m_oDefault.GetFloat(), minor >= 1 ? 4.0f : 1.0f) << minor;
        EXPECT_EQ(read.m_oOnOtherHit.m_oMainId.GetId() == qCHashId("other"_qs).GetId(), minor >= 2) << minor;
        EXPECT_EQ(read.m_bProcessOnlyOneHitPerFrame, minor >= 3) << minor;
    }
}
