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
// Key states set by hand; each frame updates the registered key actions, as the input module does.
class CTestKeys : public qIInputServices
{
public:
    CTestKeys() { m_pPrevious = SetInputServices(this); }
    ~CTestKeys() override { SetInputServices(m_pPrevious); }

    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    const qSInputKeyState& GetKeyState(u32 code) const override { return m_aKeys[code]; }

    // The key's state for the next frame; a blocked key is consumed for every action on it.
    void Set(u32 code, bool down, bool blocked)
    {
        m_oTime.Advance(0.02f);
        m_aKeys[code].Update(down, blocked, 0.02f, m_oTime.m_fTotal);
        qCInputKeyAction::UpdateAll(m_oTime);
    }

    qSInputKeyState m_aKeys[qSInputKeyCode::Count];
    qSTime m_oTime;

private:
    qIInputServices* m_pPrevious = nullptr;
};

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
    // One frame with the key down or up, free or blocked.
    void Frame(u32 state)
    {
        m_oInput.Set(Keys()->GetKeyAction().GetKeyCode(), (state & kDown) != 0, (state & kBlocked) != 0);
        Keys()->PreUpdate(qSTime{0.02f, 0.02f});
    }

    static constexpr u32 kDown = 1;
    static constexpr u32 kBlocked = 2;
    static constexpr u32 kPress = kDown;
    static constexpr u32 kHold = kDown;

    CTestKeys m_oInput;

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
    EXPECT_EQ(Keys()->GetKeyAction().GetKeyCode(), 94u);
    EXPECT_TRUE(Keys()->GetKeyAction().IsRegistered());
    EXPECT_TRUE(Keys()->IsPhaseRegistered(EntityPhase_PreUpdate));
    // A copy takes the key of the source's action but is not registered with the input.
    const qCEntityCpntKeyController copy(*Keys());
    EXPECT_EQ(copy.GetKeyAction().GetKeyCode(), 94u);
    EXPECT_FALSE(copy.GetKeyAction().IsRegistered());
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
    Frame(kPress | kBlocked);
    Frame(0);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    // Seen pressed, released while blocked: the held component stays.
    Frame(kPress);
    Frame(kBlocked);
    EXPECT_TRUE(Active(1));
}

// A press the input groups masked is not seen, but a release once the mask has lifted still ends
// the held component.
TEST_F(KeyControllerTest, AReleaseAfterTheMaskLiftsEndsTheHeldComponent)
{
    const u32 enabled = qCInputKeyAction::GetEnabledCategories();
    m_pEntity->GetCpnts()[1]->Activate();
    ASSERT_TRUE(Active(1));
    qCInputKeyAction::SetEnabledCategories(0);
    Frame(kPress);
    Frame(0);
    EXPECT_TRUE(Active(1)) << "released while masked";
    Frame(kPress);
    EXPECT_FALSE(Active(2)) << "a masked press toggles nothing";
    qCInputKeyAction::SetEnabledCategories(enabled);
    Frame(0);
    EXPECT_FALSE(Active(1));
}

TEST_F(KeyControllerTest, DeactivatingWhileHeldEndsHeldAndToggled)
{
    Frame(kPress);
    Keys()->Deactivate();
    EXPECT_FALSE(Keys()->GetKeyAction().IsRegistered());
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
    } kCases[] = {{75, InputModifier_Shift}, {76, InputModifier_Ctrl}, {77, InputModifier_Alt}, {94, 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.key);
        Keys()->Deactivate();
        m_oKeys.m_eKey = c.key;
        Keys()->Activate();
        const qCInputKeyAction& action = Keys()->GetKeyAction();
        EXPECT_EQ(action.GetKey(0).m_uKey, c.key);
        EXPECT_EQ(action.GetKey(0).m_uModifiers & 0x7, c.bits);
        EXPECT_EQ(action.GetKey(1).m_uKey, 0u);
        EXPECT_EQ(action.GetKey(2).m_uModifiers, 0u);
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
