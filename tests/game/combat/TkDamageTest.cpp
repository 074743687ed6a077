// The game's damage: the four picked values reach the hit record, its clone and the stored forms,
// and an older file keeps the defaults of the values it does not hold.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/combat/TkDamage.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// What one hit listener saw of the records, kept past their destruction.
struct SSeen
{
    // The copies are taken during the call, and the test reads them only after Activate has
    // returned.
    void OnHit(const qSEntityHitEvent& event)
    {
        ++m_uHits;
        // A record of the engine's own type fails this cast and leaves m_oDamage at its defaults
        // and m_bCloneIsGame false, so the checks in the test fail instead of reading through a
        // wrong type.
        if (const auto* damage = dynamic_cast<const qCTkDamage*>(event.m_pDamage))
        {
            m_oDamage = *damage;
            // The caller owns what Clone returns. The type check on the next line matters because
            // a clone made as the base record would keep the amount but lose the four game values.
            std::unique_ptr<qCBasicDamage> clone(damage->Clone());
            m_bCloneIsGame = dynamic_cast<qCTkDamage*>(clone.get()) != nullptr;
            if (m_bCloneIsGame)
                m_oClone = *static_cast<qCTkDamage*>(clone.get());
        }
        m_bGameFeedback = dynamic_cast<const qCTkDamageFeedback*>(event.m_pFeedback) != nullptr;
    }
    u32 m_uHits = 0;
    bool m_bCloneIsGame = false;
    bool m_bGameFeedback = false;
    qCTkDamage m_oDamage;
    qCTkDamage m_oClone;
};

// The amount is fixed at 7 because it belongs to the engine's part; only the game's four values
// vary between tests.
void SetDefaults(qCTkEntityCpntDamageSettings& s, f32 lock, f32 value, f32 scale, bool pierce)
{
    s.m_oAmountValuePicker.m_oDefault.SetFloat(7.0f);
    s.m_oLockTimeValuePicker.m_oDefault.SetFloat(lock);
    s.m_oHitValueValuePicker.m_oDefault.SetFloat(value);
    s.m_oHitScaleValuePicker.m_oDefault.SetFloat(scale);
    s.m_oPierceInvulnerabilityValuePicker.m_oDefault = qCEntityValueUnion(pierce);
}
} // namespace

TEST(TkDamageTest, FiringCarriesTheFourValuesInAGameRecord)
{
    EnsureMetaStarted();
    qCTkEntityCpntDamageSettings settings;
    // The values differ from each other and from the amount 7, so two fields filled from each
    // other's picker would show.
    SetDefaults(settings, 0.75f, 3.0f, 2.5f, true);
    qCTVector<qIEntityCpntSettings*> list;
    // The list holds plain pointers to a local, so the settings are declared before the entity and
    // outlive it.
    list.Append(&settings);
    CTestEntityHost host;
    qCEntity entity;
    entity.SetSceneHost(&host);
    entity.Build(list);
    entity.EnterScene();
    SSeen seen;
    // The listener has to be connected before the activation below, because the hit goes out
    // inside Activate and no frame is run afterwards.
    entity.m_oHitListeners.ConnectMember<&SSeen::OnHit>(&seen);

    entity.GetCpnts()[0]->Activate();
    ASSERT_EQ(seen.m_uHits, 1u);
    EXPECT_TRUE(seen.m_bGameFeedback);
    EXPECT_EQ(seen.m_oDamage.m_fAmount, 7.0f) << "the engine's fields are filled as the engine does";
    EXPECT_EQ(seen.m_oDamage.m_fLockTime, 0.75f);
    EXPECT_EQ(seen.m_oDamage.m_fHitValue, 3.0f);
    EXPECT_EQ(seen.m_oDamage.m_fHitScale, 2.5f);
    EXPECT_TRUE(seen.m_oDamage.m_bPierceInvulnerability);
    ASSERT_TRUE(seen.m_bCloneIsGame);
    EXPECT_EQ(seen.m_oClone.m_fAmount, 7.0f);
    EXPECT_EQ(seen.m_oClone.m_fLockTime, 0.75f);
    EXPECT_EQ(seen.m_oClone.m_fHitValue, 3.0f);
    EXPECT_EQ(seen.m_oClone.m_fHitScale, 2.5f);
    EXPECT_TRUE(seen.m_oClone.m_bPierceInvulnerability);
    entity.LeaveScene();
}

TEST(TkDamageTest, StoredFormsAndOlderVersionsKeepDefaults)
{
    EnsureMetaStarted();
    // Only the settings row has a minor above 0: its three steps add the hit value, the hit scale
    // and the pierce flag in turn.
    const qSExpectedClass rows[] = {
        {"qCTkDamage", 0x13FC211Eu, "qCBasicDamage", {1, 0}, ""},
        {"qCTkDamageFeedback", 0x13FC211Fu, "qCBasicDamageFeedback", {1, 0}, ""},
        {"qCTkEntityCpntDamageSettings", 0x13FC2120u, "qCEntityCpntBasicDamageSettings", {1, 3}, "Tiklins Damage"},
        {"qCTkEntityCpntDamage", 0x13FC2121u, "qCEntityCpntBasicDamage", {1, 0}, ""},
    };
    for (const qSExpectedClass& row : rows)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);
    const qCTkDamage fresh;
    EXPECT_EQ(fresh.m_fHitScale, 0.0f) << "a record not made by the game's component publishes 0";
    EXPECT_EQ(fresh.m_fEjectionDuration, 0.1f);

    // The version belongs to the registered class and not to one object, so a change made through
    // this pointer affects every later save and load of the class.
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCTkEntityCpntDamageSettings::s_pMetaClass));
    // Each older minor version holds the pickers up to its own; the rest keep the defaults.
    for (u16 minor = 0; minor <= qCTkEntityCpntDamageSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntDamageSettings written;
        SetDefaults(written, 0.5f, 4.0f, 3.0f, true);
        meta->SetVersion(1, minor);
        const std::string text = SaveToText(written);
        // The current version is restored before the read, so the reader has to go by the minor
        // stored in the text. Left lowered, it would also leak into the next pass.
        meta->SetVersion(1, qCTkEntityCpntDamageSettings::kVersionMinor);
        qCTkEntityCpntDamageSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << text;
        EXPECT_EQ(read.m_oAmountValuePicker.m_oDefault.GetFloat(), 7.0f) << minor;
        EXPECT_EQ(read.m_oLockTimeValuePicker.m_oDefault.GetFloat(), 0.5f) << minor;
        EXPECT_EQ(read.m_oHitValueValuePicker.m_oDefault.GetFloat(), minor >= 1 ? 4.0f : 0.0f) << minor;
        // At minor 1, for example, the lock time 0.5 and the hit value 4 come back, while the
        // scale stays 1 and the pierce flag false. The settings' scale defaults to 1, unlike the 0
        // of a bare record above.
        EXPECT_EQ(read.m_oHitScaleValuePicker.m_oDefault.GetFloat(), minor >= 2 ? 3.0f : 1.0f) << minor;
        EXPECT_EQ(read.m_oPierceInvulnerabilityValuePicker.m_oDefault.GetBool(), minor >= 3) << minor;
        if (minor == qCTkEntityCpntDamageSettings::kVersionMinor)
        {
            // A file cut inside the game's pickers fails the read.
            qCTkEntityCpntDamageSettings cut;
            // The text is cut two characters before the last picker's class name. Its header still
            // claims the newest minor, so the missing picker is an error here and not a reason to
            // use the default.
            EXPECT_FALSE(LoadFromText(text.substr(0, text.rfind("qCEntityCpntValuePicker") - 2), cut));
        }
    }
}

// Loading acquires the resources of the four defaults with the engine's, unloading releases them;
// the settings answer true to both yes/no queries of the settings base.
TEST(TkDamageTest, ResourcesOfTheFourDefaultsAndBothAnswers)
{
    EnsureMetaStarted();
    qCTkEntityCpntDamageSettings settings;
    settings.LoadResources(nullptr);
    // The pickers are cast to their common base because a braced list in a range-for needs one
    // element type.
    for (const qCEntityCpntValuePicker* picker :
         {static_cast<const qCEntityCpntValuePicker*>(&settings.m_oLockTimeValuePicker),
          static_cast<const qCEntityCpntValuePicker*>(&settings.m_oHitValueValuePicker),
          static_cast<const qCEntityCpntValuePicker*>(&settings.m_oHitScaleValuePicker),
          static_cast<const qCEntityCpntValuePicker*>(&settings.m_oPierceInvulnerabilityValuePicker)})
        EXPECT_TRUE(picker->m_oDefault.AreResourcesLoaded());
    settings.UnloadResources();
    // The pierce picker alone stands for the four after unloading.
    EXPECT_FALSE(settings.m_oPierceInvulnerabilityValuePicker.m_oDefault.AreResourcesLoaded());
    EXPECT_TRUE(settings.GetDefaultAutoDeactivate());
    EXPECT_TRUE(settings.GetBoolQuery());
}
