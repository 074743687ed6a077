#include "ui/entity_ui/EntityCpntGameUi.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "game_framework/GameScene.h"
#include "game_framework/GameState.h"
#include "game_framework/LevelTestSupport.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/GameObject.h"
#include "meta/MetaTestSupport.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr u32 kLevelUiLayer = 0x4755494Cu;

// A resource root whose "Levels" archive holds a UI level "Hud.level.ot" (a root "Screen" with a
// child "Panel"), a game UI desktop with one layer, and entity settings owned by an object of a
// game scene.
class EntityGameUiLevelTest : public LevelFolderTest
{
protected:
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        EnsureMetaStarted();
        qCGameLevel level;
        auto* go = new qC2dWindowDescGo();
        go->m_oRootElement.m_sName = "Screen";
        auto* panel = new qC2dElementDesc();
        panel->m_sName = "Panel";
        panel->m_fSizeX = panel->m_fSizeY = 0.5f;
        go->m_oRootElement.AddChild(panel);
        level.AddGameObject(go);
        WriteLevelWith("Hud.level.ot", level);
        Open();

        m_pRoot = m_oManager.CreateDesktop(nullptr, "Main");
        m_pRoot->SetSize(1920, 1080);
        m_oManager.Init();
        m_pDesktop = qCGameUiDesktop::Create(m_pRoot);
        m_pLayer = m_pDesktop->AddLayer(kLevelUiLayer, "GameUi");
        m_oGameUi.m_iLayerId = i32(kLevelUiLayer);
        m_oGameUi.m_bFollowLocator = false;
        m_oGameUi.m_oUiLevel = qCResourceRef(LevelPath("Hud.level.ot"));
        m_oOwnerGo.SetScene(&m_oScene);
        m_oOwner.SetOwnerGo(&m_oOwnerGo);
    }
    void TearDown() override
    {
        m_pEntity.reset();
        m_oGameUi.UnloadResources();
        qIGameState::SetUiDesktop(nullptr, nullptr);
        LevelFolderTest::TearDown();
    }
    bool LevelLoaded() { return m_oScene.GetLevelSet().FindRecord(LevelPath("Hud.level.ot")) != nullptr; }

    qCUIManager m_oManager;
    qCUIDesktop* m_pRoot = nullptr;
    qCGameUiDesktop* m_pDesktop = nullptr;
    qCUIWindow* m_pLayer = nullptr;
    qCGameScene m_oScene;
    qCGameObject m_oOwnerGo;
    qCEntitySettings m_oOwner;
    qCEntityCpntGameUiSettings m_oGameUi;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

// The settings hold the UI level from resource loading to unloading; the component builds its
// tree from that level (folder and name joined by the path's separator) and leaves it loaded.
TEST_F(EntityGameUiLevelTest, TheSettingsHoldTheUiLevelAndTheComponentBuildsItsTreeFromIt)
{
    m_oGameUi.LoadResources(&m_oOwner);
    EXPECT_NE(m_oGameUi.m_pUiLevelRecord, nullptr);
    EXPECT_TRUE(LevelLoaded()) << "loaded with the settings' resources";

    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&m_oGameUi);
    m_pEntity = std::make_unique<qCEntity>(&m_oScene);
    m_pEntity->Build(settings);
    m_pEntity->EnterScene();
    auto* ui = static_cast<qCEntityCpntGameUi*>(m_pEntity->FindCpnt(qCEntityCpntGameUi::GetStaticMetaClass()));
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->IsBuilt());
    qCUIWindow* screen = ui->GetRootWindow();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetName(), qCTString<>("Screen"));
    EXPECT_EQ(screen->GetParent(), m_pLayer);
    ASSERT_NE(screen->GetFirstChild(), nullptr);
    EXPECT_EQ(screen->GetFirstChild()->GetName(), qCTString<>("Panel"));

    m_pEntity.reset();
    EXPECT_TRUE(LevelLoaded()) << "the settings still hold it after the tree is gone";
    m_oGameUi.UnloadResources();
    EXPECT_EQ(m_oGameUi.m_pUiLevelRecord, nullptr);
    EXPECT_FALSE(LevelLoaded());
}
