// The dummy locator: its node follows the named dummy, or the entity when the name finds nothing,
// and it tells whether the dummy was found.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/DummyLocator.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Logs each published answer, so its size shows whether the locator reported once or more often.
struct CFoundLog
{
    void On(const qCEntityValueUnionArg& value) { m_vb.push_back(value.GetValue().GetBool()); }
    std::vector<bool> m_vb;
};

qCDummyGo* Dummy(const char* name, const qCVec3& position)
{
    auto* dummy = new qCDummyGo();
    dummy->SetName(qCTStringRef<qChar>(name));
    dummy->SetPosition(position);
    return dummy;
}

// Compares with a small tolerance, since the positions are read back from a world matrix rather
// than from the value that was set.
void ExpectVec(const qCVec3& actual, const qCVec3& expected)
{
    EXPECT_NEAR(actual.m_fX, expected.m_fX, 1e-5f);
    EXPECT_NEAR(actual.m_fY, expected.m_fY, 1e-5f);
    EXPECT_NEAR(actual.m_fZ, expected.m_fZ, 1e-5f);
}

class DummyLocatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // Holder at the origin, marker at (3, 4, 5) and entity at x = 10 are all apart, so the
        // node's position tells which of them it follows.
        m_pHolder = Dummy("Holder", qCVec3(0.0f, 0.0f, 0.0f));
        m_pMarker = Dummy("Marker", qCVec3(3.0f, 4.0f, 5.0f));
        m_oLevel.AddGameObject(m_pHolder);
        m_oLevel.AddGameObject(m_pMarker);
        m_oScene.AddLevel(&m_oLevel, true);
        m_oSettings.SetRelayGo(m_pHolder);
    }
    void TearDown() override
    {
        // The entity built from the settings goes before their resources are unloaded, and the
        // level leaves the scene before its objects are cleared.
        m_pEntity.reset();
        m_oSettings.UnloadResources();
        m_oScene.RemoveLevel(&m_oLevel);
        m_oLevel.Clear();
    }
    // Builds an entity with the locator as its only component and returns it inactive. The path is
    // set before the resources are loaded, and a caller that wants another path has to reset the
    // entity and unload first.
    qCEntityCpntDummyLocator* Make(const char* path)
    {
        m_oSettings.m_oDummy.SetPath(qCTStringRef<qChar>(path));
        m_oSettings.LoadResources(nullptr);
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        // This is the position expected of the node when the path finds nothing.
        m_pEntity->SetPositionRaw(qCVec3(10.0f, 0.0f, 0.0f), "");
        m_pEntity->Build(settings);
        m_pEntity->EnterScene();
        auto* locator = static_cast<qCEntityCpntDummyLocator*>(m_pEntity->GetCpnts()[0]);
        // Connected before the caller activates the locator, because the answer is published
        // during activation.
        locator->GetValueListeners(qCEntityCpntDummyLocator::kDummyFoundValueId)
            ->Append(qCEntityValueListener::FromMember<&CFoundLog::On>(&m_oFound));
        return locator;
    }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qCDummyGo* m_pHolder = nullptr;
    qCDummyGo* m_pMarker = nullptr;
    CTestEntityHost m_oHost;
    qCEntityCpntDummyLocatorSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pEntity;
    CFoundLog m_oFound;
};
} // namespace

TEST_F(DummyLocatorTest, NodeFollowsTheDummyOrTheEntity)
{
    struct Case
    {
        const char* path;
        bool found;
        qCVec3 first;
        qCVec3 afterMove;
    };
    // The second case expects the same position twice: moving the marker must not affect a locator
    // that fell back to its entity.
    const Case cases[] = {
        {"level:Marker", true, {3.0f, 4.0f, 5.0f}, {-1.0f, 0.0f, 2.0f}},
        {"level:Nobody", false, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        m_oFound = CFoundLog();
        // The previous case left the marker at its moved position, so it is put back before the
        // next locator is built.
        m_pMarker->SetPosition(qCVec3(3.0f, 4.0f, 5.0f));
        qCEntityCpntDummyLocator* locator = Make(c.path);
        // No code here sets the mode, so this checks the default that the settings come with.
        EXPECT_EQ(m_oSettings.m_eAttachMode, qSEntityCpnt3dNodeAttachMode::WorldAttach);
        locator->Activate();
        // Comparing the whole vector also checks that exactly one answer was published, whether
        // the dummy was found or not.
        EXPECT_EQ(m_oFound.m_vb, std::vector<bool>{c.found});
        ExpectVec(locator->GetNode().GetWorldMatrix().GetTranslation(), c.first);
        // Placed again on every post update.
        m_pMarker->SetPosition(qCVec3(-1.0f, 0.0f, 2.0f));
        // The node is brought up to date in this phase, so the marker's move shows only after it
        // has run.
        m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
        ExpectVec(locator->GetNode().GetWorldMatrix().GetTranslation(), c.afterMove);
        // Same order as in TearDown, so that the next round can load a different path into the
        // shared settings.
        m_pEntity.reset();
        m_oSettings.UnloadResources();
    }
}

TEST_F(DummyLocatorTest, StoredForm)
{
    m_oSettings.m_oDummy.SetPath("level:Marker"_qs);
    qCEntityCpntDummyLocatorSettings read;
    // Only the path is stored and compared here; no resources are loaded, so the dummy needn't be
    // looked up.
    ASSERT_TRUE(LoadFromText(SaveToText(m_oSettings), read));
    EXPECT_STREQ(read.m_oDummy.GetPath().GetData(), "level:Marker");
}
