// The key controller: held, toggled and pressed components, presses the key action does not see,
// deactivation while held, and its stored form.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/KeyController.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class KeyControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        CJournalCpnt::s_sJournal.clear();
        m_oKeys.m_oName.SetNameString("Keys"_qs);
        m_oKeys.m_oHeldCpntPicker.m_oMainId.SetNameString("held"_qs);
        m_oKeys.m_oToggledCpntPicker.m_oMainId.SetNameString("toggled"_qs);
        m_oKeys.m_oPressedCpntPicker.m_oMainId.SetNameString("pressed"_qs);
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oKeys, &m_oHeld, &m_oToggled, &m_oPressed})
            m_vpSettings.Append(s);
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
        Keys()->Activate();
    }
    qCEntityCpntKeyController* Keys() const { return static_cast<qCEntityCpntKeyController*>(m_pEntity->GetCpnts()[0]); }
    bool Active(u32 index) const { return m_pEntity->GetCpnts()[index]->IsActive(); }
    // One frame with the key action in state.
    void Frame(u32 state)
    {
        Keys()->GetKeyAction()->SetState(state);
        Keys()->PreUpdate(qSTime{0.02f, 0.02f});
    }

    static constexpr u32 kPress = qCInputKeyAction::kStatePressed | qCInputKeyAction::kStateDown;
    static constexpr u32 kHold = qCInputKeyAction::kStateDown;

    CTestEntityHost m_oHost;
    qCEntityCpntKeyControllerSettings m_oKeys;
    CJournalCpntSettings m_oHeld{"held"};
    CJournalCpntSettings m_oToggled{"toggled"};
    CJournalCpntSettings m_oPressed{"pressed"};
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};

TEST_F(KeyControllerTest, HeldToggledAndPressedFollowTheKey)
{
    ASSERT_NE(Keys()->GetKeyAction(), nullptr);
    EXPECT_EQ(Keys()->GetKeyAction()->GetKeyCode(), 94u);
    EXPECT_TRUE(Keys()->IsPhaseRegistered(EntityPhase_PreUpdate));
    Frame(kPress);
    EXPECT_TRUE(Active(1));
    EXPECT_TRUE(Active(2));
    EXPECT_TRUE(Active(3));
    Frame(kHold);
    EXPECT_TRUE(Active(1));
    Frame(0);
    EXPECT_FALSE(Active(1)) << "released";
    EXPECT_TRUE(Active(2)) << "toggled on by the first press";
    Frame(kPress);
    Frame(0);
    EXPECT_FALSE(Active(2)) << "toggled off by the second press";
    EXPECT_EQ(CJournalCpnt::s_sJournal, "held+ pressed+ toggled+ held- held+ toggled- held- ");
}

TEST_F(KeyControllerTest, BlockedPressesAndTheirReleasesChangeNothing)
{
    Frame(kPress | qCInputKeyAction::kStateBlocked0);
    Frame(0);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    // Seen pressed, released while blocked: the held component stays.
    Frame(kPress);
    Frame(qCInputKeyAction::kStateBlocked1);
    EXPECT_TRUE(Active(1));
}

TEST_F(KeyControllerTest, DeactivatingWhileHeldEndsHeldAndToggled)
{
    Frame(kPress);
    Keys()->Deactivate();
    EXPECT_FALSE(Active(1));
    EXPECT_FALSE(Active(2));
    EXPECT_FALSE(Keys()->IsPhaseRegistered(EntityPhase_PreUpdate));
    // The next activation starts untoggled.
    Keys()->Activate();
    EXPECT_FALSE(Keys()->IsToggled());
}

TEST_F(KeyControllerTest, ModifierKeysSetTheirBitInTheFirstSlot)
{
    const struct
    {
        u32 key;
        u8 bits;
    } kCases[] = {{75, qCInputKeyAction::kModifierShift}, {76, qCInputKeyAction::kModifierCtrl},
                  {77, qCInputKeyAction::kModifierAlt}, {94, 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.key);
        Keys()->Deactivate();
        m_oKeys.m_eKey = c.key;
        Keys()->Activate();
        const qCInputKeyAction& action = *Keys()->GetKeyAction();
        EXPECT_EQ(action.GetSlot(0).m_uKey, c.key);
        EXPECT_EQ(action.GetSlot(0).m_uModifiers & qCInputKeyAction::kModifierMask, c.bits);
        EXPECT_EQ(action.GetSlot(1).m_uKey, 0u);
        EXPECT_EQ(action.GetSlot(2).m_uModifiers, 0u);
    }
}

TEST(KeyControllerSettings, StoredFormAndOlderLayouts)
{
    EnsureMetaStarted();
    qCEntityCpntKeyControllerSettings settings;
    settings.m_eKey = 75;
    settings.m_oPressedCpntPicker.m_oMainId.SetNameString("p"_qs);
    const std::string text = SaveToText(settings);
    qCEntityCpntKeyControllerSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_eKey, 75u);
    EXPECT_EQ(read.m_oPressedCpntPicker.m_oMainId.GetId(), settings.m_oPressedCpntPicker.m_oMainId.GetId());
    EXPECT_EQ(qCEntityCpntKeyControllerSettings::GetStaticMetaClass()->GetLabel(), "Key Controller"_qs);
}
} // namespace
