// The prefab component over a cooked level file: loading with the links, following the entity
// while active, keeping its objects across activations, and its stored form.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/Prefab.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelTestSupport.h"
#include "game_objects/DummyGo.h"
#include "game_objects/ScaledGo.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
const f32 kHalfTurn = std::acos(0.0f) * 0.5f; // half of 90 degrees
// 90 degrees about Y: +X goes to -Z.
const qCQuaternion kQuarterY(0.0f, std::sin(kHalfTurn), 0.0f, std::cos(kHalfTurn));

void ExpectNear(const qCVec3& a, const qCVec3& b)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, 1e-5f);
    EXPECT_NEAR(a.m_fY, b.m_fY, 1e-5f);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, 1e-5f);
}

// A dummy placed with a scale of its own, 2 as created (the stream keeps none of it).
class CScaledDummyGo : public qCDummyGo, public qIScaledGo
{
    Q_META_CLASS(CScaledDummyGo, 0x7E6C33A3u)

public:
    qCVec3 GetScale() override { return m_v3Scale; }
    void SetScale(const qCVec3& scale) override { m_v3Scale = scale; }

    qCVec3 m_v3Scale{2.0f, 2.0f, 2.0f};
};

qCDummyGo* Dummy(const char* name, const qCVec3& position)
{
    auto* dummy = new qCDummyGo();
    dummy->SetName(qCTStringRef<qChar>(name));
    dummy->SetPosition(position);
    return dummy;
}

class PrefabCpntTest : public LevelFolderTest
{
protected:
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        EnsureMetaStarted();
        MakeFolder("Root/Levels");
        qCGameLevel level;
        level.AddGameObject(Dummy("Near", qCVec3(1.0f, 0.0f, 0.0f)));
        level.AddGameObject(Dummy("Far", qCVec3(0.0f, 0.0f, 2.0f)));
        auto* big = new CScaledDummyGo();
        big->SetName("Big"_qs);
        big->SetPosition(qCVec3(0.0f, 0.0f, 1.0f));
        level.AddGameObject(big);
        qCGameLevelIdentifier identifier;
        identifier.m_oIdentifier.m_oRef = LevelPath("Crate.level.ot");
        identifier.m_oIdentifier.m_oId.m_u32Val1 = 1;
        qCGameLevelLinks links;
        const qCTString<> path = EnginePath("Root/Levels/Crate.level.ot");
        ASSERT_TRUE(WriteLevelTextFile(&level, path.CStr(), false, &identifier, &links));
        Cook("Crate.level.ot", path);
        Open();
        m_oSettings.m_oPrefabRef = qCResourceRef(LevelPath("Crate.level.ot"));
    }
    void TearDown() override
    {
        m_pEntity.reset();
        m_oSettings.UnloadResources();
        LevelFolderTest::TearDown();
    }

    void Make()
    {
        m_oSettings.LoadResources(nullptr);
        m_vpSettings.Clear();
        m_vpSettings.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->SetPositionRaw(qCVec3(10.0f, 0.0f, 0.0f), "");
        m_pEntity->SetRotation(kQuarterY);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
    }
    qCEntityCpntPrefab* Prefab() const { return static_cast<qCEntityCpntPrefab*>(m_pEntity->GetCpnts()[0]); }
    qCGameObject* Find(const char* name) const { return Prefab()->GetLevel().Sc_FindGo(name); }

    CTestEntityHost m_oHost;
    qCGameScene m_oScene;
    qCEntityCpntPrefabSettings m_oSettings;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

Q_META_CLASS_REGISTER(CScaledDummyGo, qCDummyGo, MetaClassOption_NoCopy, nullptr)

// An object's own scale is part of the layout: under a locator of scale 3 its scale of 2 becomes
// 6, while its offset triples; with the locator's scale left out, it keeps its 2.
TEST_F(PrefabCpntTest, ScaledObjectsTakeTheirScaleTimesTheLocators)
{
    for (const bool apply : {true, false})
    {
        SCOPED_TRACE(apply);
        m_oSettings.m_bApplyLocatorScale = apply;
        Make();
        m_pEntity->SetScale(qCVec3(3.0f, 3.0f, 3.0f));
        Prefab()->Activate();
        auto* big = dynamic_cast<CScaledDummyGo*>(Find("Big"));
        ASSERT_NE(big, nullptr);
        const f32 s = apply ? 3.0f : 1.0f;
        ExpectNear(big->GetWorldPosition(), qCVec3(10.0f + s, 0.0f, 0.0f));
        ExpectNear(big->m_v3Scale, qCVec3(2.0f * s, 2.0f * s, 2.0f * s));
        Prefab()->Deactivate();
        m_pEntity.reset();
    }
}

TEST_F(PrefabCpntTest, FollowsTheEntityWhileActive)
{
    Make();
    ASSERT_TRUE(Prefab()->IsLoaded());
    qCGameObject* nearGo = Find("Near");
    qCGameObject* farGo = Find("Far");
    ASSERT_NE(nearGo, nullptr);
    ASSERT_NE(farGo, nullptr);
    EXPECT_EQ(m_oScene.GetGameObjects().GetCount(), 0u) << "loaded, not yet in the scene";

    Prefab()->Activate();
    EXPECT_TRUE(Prefab()->IsInScene());
    EXPECT_EQ(m_oScene.GetGameObjects().GetCount(), 3u);
    // The layout turns with the entity and sits at its position.
    ExpectNear(nearGo->GetWorldPosition(), qCVec3(10.0f, 0.0f, -1.0f));
    ExpectNear(farGo->GetWorldPosition(), qCVec3(12.0f, 0.0f, 0.0f));

    // Moving and scaling the entity re-places every object.
    m_pEntity->SetPositionRaw(qCVec3(0.0f, 5.0f, 0.0f), "");
    ExpectNear(farGo->GetWorldPosition(), qCVec3(2.0f, 5.0f, 0.0f));
    m_pEntity->SetScale(qCVec3(2.0f, 2.0f, 2.0f));
    ExpectNear(farGo->GetWorldPosition(), qCVec3(4.0f, 5.0f, 0.0f));

    // Out of the scene while inactive; the same objects, placed again, when active again.
    Prefab()->Deactivate();
    EXPECT_FALSE(Prefab()->IsInScene());
    EXPECT_EQ(m_oScene.GetGameObjects().GetCount(), 0u);
    m_pEntity->SetPositionRaw(qCVec3(0.0f, 7.0f, 0.0f), "");
    Prefab()->Activate();
    EXPECT_EQ(Find("Far"), farGo);
    ExpectNear(farGo->GetWorldPosition(), qCVec3(4.0f, 7.0f, 0.0f));
    Prefab()->Deactivate();
}

// Debug drawing goes to each object of the level with the view's requests.
TEST_F(PrefabCpntTest, DebugDrawReachesEveryObject)
{
    class CDrawnGo : public qCGameObject
    {
    public:
        explicit CDrawnGo(std::vector<bool>& seen) : m_rSeen(seen) {}
        void DebugDraw(qCImRenderer*, const qSGoDebugDrawParams& params) override
        {
            m_rSeen.push_back(params.m_abRequests[1]);
        }
        std::vector<bool>& m_rSeen;
    };
    Make();
    std::vector<bool> seen;
    Prefab()->GetLevel().AddGameObject(new CDrawnGo(seen));
    Prefab()->GetLevel().AddGameObject(new CDrawnGo(seen));
    qCImRenderer renderer;
    Prefab()->DebugDraw(&renderer, nullptr);
    qSEntityDebugDrawParams params;
    params.m_abViewFlags[1] = true;
    Prefab()->DebugDraw(&renderer, &params);
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true}));
}

TEST_F(PrefabCpntTest, UnscaledLocatorKeepsAuthoredSizes)
{
    m_oSettings.m_bApplyLocatorScale = false;
    Make();
    m_pEntity->SetScale(qCVec3(3.0f, 3.0f, 3.0f));
    Prefab()->Activate();
    ExpectNear(Find("Far")->GetWorldPosition(), qCVec3(12.0f, 0.0f, 0.0f));
    Prefab()->Deactivate();
}

TEST_F(PrefabCpntTest, EmptyReferenceLoadsNothing)
{
    m_oSettings.m_oPrefabRef = qCResourceRef();
    Make();
    Prefab()->Activate();
    EXPECT_EQ(Prefab()->GetLevel().GetGameObjects().GetCount(), 0u);
    EXPECT_EQ(m_oScene.GetGameObjects().GetCount(), 0u);
    Prefab()->Deactivate();
}

TEST_F(PrefabCpntTest, StoredForms)
{
    m_oSettings.m_bApplyLocatorScale = false;
    const std::string text = SaveToText(m_oSettings);
    qCEntityCpntPrefabSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_FALSE(read.m_bApplyLocatorScale);
    EXPECT_EQ(read.m_oPrefabRef.GetName(), m_oSettings.m_oPrefabRef.GetName());

    // Minor 1 has no scale flag: it stays on.
    std::string older = text;
    ASSERT_TRUE(SetRecordedVersion(older, "qCEntityCpntPrefabSettings", "1.1")) << older;
    const std::size_t flag = older.rfind("b|=0\n");
    ASSERT_NE(flag, std::string::npos) << older;
    older.erase(flag, 5);
    qCEntityCpntPrefabSettings old;
    ASSERT_TRUE(LoadFromText(older, old)) << older;
    EXPECT_TRUE(old.m_bApplyLocatorScale);

    // Stored under the older class name (same type id): read as prefab settings.
    std::string renamed = text;
    ASSERT_TRUE(ReplaceOnce(renamed, "qCEntityCpntPrefabSettings[287942573]", "qCEntityCpntLevelPrefabSettings[287942573]"))
        << renamed;
    qCEntityCpntPrefabSettings upgraded;
    ASSERT_TRUE(LoadFromText(renamed, upgraded)) << renamed;
    EXPECT_FALSE(upgraded.m_bApplyLocatorScale);
    EXPECT_EQ(upgraded.m_oPrefabRef.GetName(), m_oSettings.m_oPrefabRef.GetName());
}
