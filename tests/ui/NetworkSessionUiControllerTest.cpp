/*
 * Builds an entity from three button settings followed by the session controller's settings, and
 * checks that pressing a button reaches the scene's network session. The fixture prepares the
 * settings, a test may change or extend them, and Build then turns them into live components.
 * Press fires a button as the UI would, and the test session records what it is asked to do as
 * text, which the tests compare. The remaining tests check the registered classes and the
 * controller settings' text form across versions and former names.
 */
#include "ui/NetworkSessionUiController.h"

#include "app/SettingsTestSupport.h"
#include "entity/Entity.h"
#include "entity/EntityCpntNetwork.h"
#include "game_framework/GameScene.h"
#include "game_framework/NetworkTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "ui/entity_ui/EntityCpntButtonUi.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/entity_ui/EntityCpntNavigableZoneUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(NetworkClasses, RegisteredIdsLabelsVersionsAndCategories)
{
    EnsureMetaStarted();
    struct Row
    {
        const char* name;
        u32 typeId;
        const char* label;
        u32 minor;
        const char* category; // null: none
    };
    const Row rows[] = {
        {"qINetworkP2PSessionSceneContext", 0x1561364B, "Network P2P session scene context", 0, nullptr},
        {"qINetworkReplicationManagerSceneContext", 0x15614510, "Replication manager scene context", 0, nullptr},
        {"qCEntityCpntNetworkSettings", 0x154FCDAB, "Network", 1, "Network"},
        {"qCEntityCpntNetwork", 0x154FCE5C, "", 0, nullptr},
        {"qCEntityCpntNetworkSessionUiControllerSettings", 0x12798677, "Network Session UiController", 1, "Game UI"},
        {"qCEntityCpntNetworkSessionUiController", 0x1544530D, "", 0, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A missing class ends the whole test here, because the checks below read through the
        // pointer.
        const qIMetaClass* meta = FindMetaClassByName(row.name, false);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->GetTypeId(), row.typeId);
        EXPECT_STREQ(meta->GetLabel().CStr(), row.label);
        EXPECT_EQ(meta->GetVersion().m_u16Minor, row.minor);
        const qCMetaClassCategory* category = FindCategory(meta);
        if (row.category)
        {
            ASSERT_NE(category, nullptr);
            EXPECT_STREQ(category->GetName().CStr(), row.category);
        }
    }
    EXPECT_STREQ(GetCategory(qCEntityCpntNetworkSettings::s_pMetaClass).GetIconPath().CStr(),
                 "Editor\\Icon\\icon_radar_32.png");
}

namespace
{
// Components are created in the order of the settings, so the tests take GetCpnts()[i] as button
// i. This holds only while the three buttons stay at the front of m_vpSettings.
class SessionControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        for (u32 i = 0; i < 3; ++i)
        {
            m_aoButtons[i].m_oName.SetNameString(qCTString<qChar>(GetNetworkSessionButtonName(i)));
            m_vpSettings.Append(&m_aoButtons[i]);
        }
        // Picker i carries the same id as button i, which is how slot i of the controller finds
        // its button. Tests that want another match overwrite these ids before Build.
        for (u32 i = 0; i < 3; ++i)
            m_oController.m_aoButtonPickers[i].m_oMainId = m_aoButtons[i].m_oName;
        m_vpSettings.Append(&m_oController);
    }
    // The vector points at fixture members, and in one test at locals that are already gone by
    // now; none of them came from new.
    void TearDown() override { m_vpSettings.Clear(); }

    // Call it after the last change to the settings. On return the controller's handlers sit on
    // the buttons it found, and LeaveScene takes them off again. m_pCpnt is borrowed from the
    // entity and dangles once m_pEntity is reset.
    void Build()
    {
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
        m_pCpnt = static_cast<qCEntityCpntNetworkSessionUiController*>(
            m_pEntity->FindCpnt(qCEntityCpntNetworkSessionUiController::GetStaticMetaClass()));
    }
    // Presses button i (its state Active while it fires unless told otherwise).
    void Press(u32 i, u32 state = qCUIGameButton::State_Active)
    {
        // The cast is unchecked, so i must be 0 to 2; index 3 is the controller.
        auto* button = static_cast<qCEntityCpntButtonUi*>(m_pEntity->GetCpnts()[i]);
        // The state is set on every press, since all buttons share m_oButton and the controller's
        // reaction depends on it.
        m_oButton.SetState(state);
        button->OnButtonActivated({&m_oButton, true});
    }

    // Members are destroyed in reverse order, so the entity goes before the settings and the scene
    // it was built with.
    qIGameScene m_oScene;
    // The game button the pressed component reports.
    qCUIGameButton m_oButton;
    qCEntityCpntButtonUiSettings m_aoButtons[3];
    qCEntityCpntNetworkSessionUiControllerSettings m_oController;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
    qCEntityCpntNetworkSessionUiController* m_pCpnt = nullptr;
};
} // namespace

TEST_F(SessionControllerTest, ButtonsDriveTheSceneSession)
{
    Build();
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(m_pCpnt->GetButton(i), m_pEntity->GetCpnts()[i]);

    // No session in the scene: nothing to act on.
    for (u32 i = 0; i < 3; ++i)
        Press(i);

    // The session is created after the buttons were bound, and the presses below must still reach
    // it.
    auto* session = m_oScene.CreateContext<CTestNetworkSession>();
    struct Case
    {
        u32 button;
        bool started;
        u32 state;
        const char* call; // "" none
    };
    // Create and join act only while no session is started, disconnect only while one is. Button 1
    // thus records its join when idle and nothing when started.
    const Case cases[] = {
        {0, false, 3, "create 60000"},
        {0, true, 3, ""},
        {0, false, 2, ""}, // not Active
        {1, false, 3, "join 127.0.0.1 60000 60001 10"},
        {1, true, 3, ""},
        {2, true, 3, "disconnect"},
        {2, false, 3, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.button) + (c.started ? " started" : " idle"));
        session->m_vCalls.clear();
        // Set by hand for each row, so no row depends on what an earlier call did to the session.
        session->m_bStarted = c.started;
        Press(c.button, c.state);
        // An empty text must become an empty list; a list holding one empty string would not equal
        // "no calls".
        EXPECT_EQ(session->m_vCalls, c.call[0] ? std::vector<std::string>{c.call} : std::vector<std::string>());
    }

    // Unbinding takes the handlers off the buttons.
    m_pEntity->LeaveScene();
    session->m_vCalls.clear();
    // The last row left the session idle and Press defaults to Active, so a handler still
    // connected would record "create 60000" here.
    Press(0);
    EXPECT_TRUE(session->m_vCalls.empty());
}

TEST_F(SessionControllerTest, OnlyTheButtonsFoundGetTheirHandler)
{
    qCHashId nowhere;
    nowhere.SetNameString("Nowhere"_qs);
    m_oController.m_aoButtonPickers[NetworkSessionButton_Create].m_oMainId = nowhere;
    m_oController.m_aoButtonPickers[NetworkSessionButton_Disconnect].m_oMainId = nowhere;
    Build();
    EXPECT_EQ(m_pCpnt->GetButton(NetworkSessionButton_Create), nullptr);
    EXPECT_EQ(m_pCpnt->GetButton(NetworkSessionButton_Disconnect), nullptr);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<qCEntityCpntButtonUi*>(m_pEntity->GetCpnts()[i])->m_oActivatedSignal.GetCount(),
                  i == NetworkSessionButton_Join ? 1u : 0u)
            << i;
    auto* session = m_oScene.CreateContext<CTestNetworkSession>();
    Press(NetworkSessionButton_Create);
    Press(NetworkSessionButton_Join);
    // Exactly one entry also shows that the create press before it reached no handler.
    EXPECT_EQ(session->m_vCalls, std::vector<std::string>{"join 127.0.0.1 60000 60001 10"});
    m_pEntity->LeaveScene();
    EXPECT_EQ(static_cast<qCEntityCpntButtonUi*>(m_pEntity->GetCpnts()[1])->m_oActivatedSignal.GetCount(), 0u);
}

TEST_F(SessionControllerTest, RemovingHandlersDuringDispatchSkipsNoLaterListener)
{
    // One button drives all three: unnamed pickers take the first button component.
    for (qCEntityCpntPicker& picker : m_oController.m_aoButtonPickers)
        picker.m_oMainId = qCHashId();
    Build();
    auto* first = static_cast<qCEntityCpntButtonUi*>(m_pEntity->GetCpnts()[0]);
    ASSERT_EQ(first->m_oActivatedSignal.GetCount(), 3u);
    struct CProbe
    {
        int m_iCalls = 0;
        void OnPress(qCUIGameButton*) { ++m_iCalls; }
    } probe;
    // Connected after Build, so the probe is the fourth listener, behind the controller's three.
    first->m_oActivatedSignal.ConnectMember<&CProbe::OnPress>(&probe);
    // Creating the session makes the entity leave the scene: the controller's three handlers go
    // while the first of them runs.
    auto* session = m_oScene.CreateContext<CTestNetworkSession>();
    session->m_fnOnCall = [&] { m_pEntity->LeaveScene(); };
    Press(0);
    EXPECT_EQ(session->m_vCalls, std::vector<std::string>{"create 60000"});
    // If removal shifted the list under a running index, the probe would slide from slot 3 to slot
    // 0 while the loop moved on to 1, and it would never be called.
    EXPECT_EQ(probe.m_iCalls, 1);
    EXPECT_EQ(first->m_oActivatedSignal.GetCount(), 1u);
}

TEST_F(SessionControllerTest, SettingsStoreButtonPickersFromMinorOneAndAcceptFormerNames)
{
    const std::string text = SaveToText(m_oController);
    qCEntityCpntNetworkSessionUiControllerSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read.m_aoButtonPickers[i].m_oMainId.GetId(), m_aoButtons[i].m_oName.GetId());
        // The owner must be the object just read, not the one that was saved.
        EXPECT_EQ(read.m_aoButtonPickers[i].m_pOwner, &read);
        EXPECT_EQ(read.m_aoButtonPickers[i].m_pRequiredClass, qCEntityCpntButtonUi::s_pMetaClass);
    }

    // Version 0 holds no button pickers: a reader stops before them and keeps them unnamed.
    std::string old = text;
    // Only the recorded version changes; the picker data stays in the text, so the reader has to
    // leave it alone because of the version.
    ASSERT_TRUE(SetRecordedVersion(old, "qCEntityCpntNetworkSessionUiControllerSettings", "1.0")) << old;
    qCEntityCpntNetworkSessionUiControllerSettings older;
    LoadFromText(old, older);
    for (const qCEntityCpntPicker& picker : older.m_aoButtonPickers)
        EXPECT_EQ(picker.m_oMainId.GetId(), 0u);

    for (const char* former : {"qCTpEntityCpntNetworkSessionUiControllerSettings",
                               "qCWvEntityCpntNetworkSessionUiControllerSettings"})
    {
        SCOPED_TRACE(former);
        std::string renamed = text;
        // A count above zero proves the name was replaced; otherwise the load would succeed under
        // the current name and show nothing.
        ASSERT_GT(ReplaceAllOf(renamed, "qCEntityCpntNetworkSessionUiControllerSettings", former), 0);
        qCEntityCpntNetworkSessionUiControllerSettings upgraded;
        ASSERT_TRUE(LoadFromText(renamed, upgraded)) << renamed;
        EXPECT_EQ(upgraded.m_aoButtonPickers[1].m_oMainId.GetId(), m_aoButtons[1].m_oName.GetId());
    }
}

// Unnamed, the game UI and navigable zone pickers take the entity's first component of their class.
TEST_F(SessionControllerTest, TheGameUiAndZonePickersTakeTheFirstOfTheirClass)
{
    qCEntityCpntGameUiSettings gameUi;
    qCEntityCpntNavigableZoneUiSettings zone;
    // Both come after the controller in the list, so it has to find components that follow its
    // own.
    m_vpSettings.Append(&zone);
    m_vpSettings.Append(&gameUi);
    Build();
    EXPECT_EQ(m_pCpnt->GetGameUi(), m_pEntity->FindCpnt(qCEntityCpntGameUi::GetStaticMetaClass()));
    EXPECT_EQ(m_pCpnt->GetNavigableZoneUi(), m_pEntity->FindCpnt(qCEntityCpntNavigableZoneUi::GetStaticMetaClass()));
    // Two null pointers would also compare equal above, so both are checked for being there.
    EXPECT_NE(m_pCpnt->GetGameUi(), nullptr);
    EXPECT_NE(m_pCpnt->GetNavigableZoneUi(), nullptr);
    // The zone and game UI settings are locals that end with this test, before the fixture's
    // entity would, so the entity is destroyed first.
    m_pEntity.reset();
}
