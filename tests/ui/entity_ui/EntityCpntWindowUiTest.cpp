#include "ui/entity_ui/EntityCpntGameUi.h"

#include "entity/Entity.h"
#include "game_framework/GameScene.h"
#include "game_framework/GameState.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr u32 kLayer = 0x4755494Cu;

// A 1920 x 1080 game UI desktop with one layer, and an entity whose game UI component builds an
// inline screen (a root with a "Gauge" child) that a window UI component drives.
class EntityWindowUiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pRoot = m_oManager.CreateDesktop(nullptr, "Main");
        m_pRoot->SetSize(1920, 1080);
        m_oManager.Init();
        m_pDesktop = qCGameUiDesktop::Create(m_pRoot);
        m_pLayer = m_pDesktop->AddLayer(kLayer, "GameUi");
        m_oGameUi.m_iLayerId = i32(kLayer);
        m_oGameUi.m_bFollowLocator = false;
        m_oGameUi.m_oRootDesc.m_sName = qCTString<>("Screen");
        qC2dElementDesc* gauge = m_oGameUi.m_oRootDesc.AddNewChild(qC2dElementDesc::GetStaticMetaClass());
        gauge->m_sName = qCTString<>("Gauge");
        gauge->m_fSizeX = 0.25f;
        gauge->m_fSizeY = 0.1f;
        m_oWindow.m_sWindowName = qCTString<>("Gauge");
    }
    void TearDown() override
    {
        m_pEntity.reset();
        qIGameState::SetUiDesktop(nullptr, nullptr);
    }
    void Build()
    {
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oWindow); // out of order on purpose: the sort puts the game UI first
        settings.Append(&m_oGameUi);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->Build(settings);
        m_pEntity->EnterScene();
        m_pGameUiCpnt = static_cast<qCEntityCpntGameUi*>(m_pEntity->FindCpnt(qCEntityCpntGameUi::GetStaticMetaClass()));
        m_pWindowCpnt = static_cast<qCEntityCpntWindowUi*>(m_pEntity->FindCpnt(qCEntityCpntWindowUi::GetStaticMetaClass()));
    }

    qCUIManager m_oManager;
    qCUIDesktop* m_pRoot = nullptr;
    qCGameUiDesktop* m_pDesktop = nullptr;
    qCUIWindow* m_pLayer = nullptr;
    qIGameScene m_oScene;
    qCEntityCpntGameUiSettings m_oGameUi;
    qCEntityCpntWindowUiSettings m_oWindow;
    std::unique_ptr<qCEntity> m_pEntity;
    qCEntityCpntGameUi* m_pGameUiCpnt = nullptr;
    qCEntityCpntWindowUi* m_pWindowCpnt = nullptr;
};
} // namespace

TEST_F(EntityWindowUiTest, TheScreenGoesIntoItsLayerHiddenShowsOnActivationAndLeavesWithTheEntity)
{
    Build();
    ASSERT_NE(m_pGameUiCpnt, nullptr);
    ASSERT_TRUE(m_pGameUiCpnt->IsBuilt());
    qCUIWindow* screen = m_pGameUiCpnt->GetRootWindow();
    EXPECT_EQ(m_pGameUiCpnt->GetDefaultParent(), m_pLayer);
    EXPECT_EQ(screen->GetParent(), m_pLayer) << "bound persistent data attaches the tree";
    EXPECT_FALSE(screen->IsVisible());
    ASSERT_NE(m_pWindowCpnt, nullptr);
    ASSERT_NE(m_pWindowCpnt->GetWindow(), nullptr);
    EXPECT_EQ(m_pWindowCpnt->GetWindow()->GetName(), qCTString<>("Gauge"));
    EXPECT_EQ(m_pWindowCpnt->GetGameUi(), m_pGameUiCpnt);

    m_pGameUiCpnt->Activate();
    m_pWindowCpnt->Activate();
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_TRUE(m_pWindowCpnt->GetWindow()->IsVisible());
    EXPECT_FALSE(m_pGameUiCpnt->IsFollowing()) << "following is off in these settings";
    m_pWindowCpnt->Deactivate();
    EXPECT_FALSE(m_pWindowCpnt->GetWindow()->IsVisible());

    m_pEntity.reset();
    EXPECT_EQ(m_pLayer->GetFirstChild(), nullptr) << "the screen left the layer with its entity";
}

TEST_F(EntityWindowUiTest, WindowNamesBindTheRootADescendantOrNothing)
{
    struct SCase
    {
        const char* name;
        const char* bound; // null: nothing
    };
    for (const SCase& c : {SCase{"", "Screen"}, SCase{"Screen", "Screen"}, SCase{"Gauge", "Gauge"}, SCase{"Nope", nullptr}})
    {
        SCOPED_TRACE(c.name);
        m_oWindow.m_sWindowName = qCTString<>(c.name);
        Build();
        qCUIWindow* window = m_pWindowCpnt->GetWindow();
        if (!c.bound)
        {
            EXPECT_EQ(window, nullptr);
            m_pWindowCpnt->Activate(); // a missing window disables the feature only
            continue;
        }
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetName(), qCTString<>(c.bound));
    }
    // Bound by layer: the layer itself, or the main area for an unknown id.
    m_oWindow.m_bUseLayer = true;
    m_oWindow.m_iLayerId = i32(kLayer);
    Build();
    EXPECT_EQ(m_pWindowCpnt->GetWindow(), m_pLayer);
    EXPECT_EQ(m_pWindowCpnt->GetGameUi(), nullptr);
    m_oWindow.m_iLayerId = 12345;
    Build();
    EXPECT_EQ(m_pWindowCpnt->GetWindow(), static_cast<qCUIWindow*>(m_pDesktop->GetMainWindow()));
}

TEST_F(EntityWindowUiTest, OpacityHidesAtZeroAndSizeFollowsTheFactors)
{
    m_oWindow.m_bUseOpacity = true;
    m_oWindow.m_oOpacity.m_oDefault.SetFloat(0.0f);
    m_oWindow.m_bDriveSize = true;
    m_oWindow.m_oWidthFactor.m_oDefault.SetFloat(0.5f);
    m_oWindow.m_oHeightFactor.m_oDefault.SetFloat(0.6f);
    Build();
    m_pGameUiCpnt->Activate();
    m_pWindowCpnt->Activate();
    qCUIWindow* gauge = m_pWindowCpnt->GetWindow();
    ASSERT_NE(gauge, nullptr);
    EXPECT_FALSE(gauge->IsVisible()) << "visible with opacity 0 hides";
    m_pWindowCpnt->ShowWithOpacity(0.4f);
    EXPECT_TRUE(gauge->IsVisible());
    EXPECT_FLOAT_EQ(gauge->GetOpacity(), 0.4f);
    const qCUIWindow* parent = gauge->GetParent();
    EXPECT_EQ(gauge->Sc_GetWidth(), qCEntityCpntWindowUi::RoundSize(0.5f * f32(parent->Sc_GetWidth())));
    EXPECT_EQ(gauge->Sc_GetHeight(), qCEntityCpntWindowUi::RoundSize(0.6f * f32(parent->Sc_GetHeight())));
}
