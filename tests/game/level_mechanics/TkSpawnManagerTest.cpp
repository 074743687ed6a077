// The spawn manager in a running game scene: tiers against the difficulty, only the active
// category's first pair deciding, the first passing category being active, later spawns following
// a changed condition, and the categories' stored forms.
#include "entity/SpawnerSceneTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/core/TkGameScene.h"
#include "game/level_mechanics/TkSpawnManager.h"
#include "game/player/TkPlayerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Puts a spawn manager into a running scene and compares which spawners still have their entity
// there afterwards. A test adds its spawners first, then fills categories through AddCategory,
// then calls Run, which adds the manager's own spawner last and starts the scene. Present turns
// the outcome into one string, and Manager gives access to the live component for its active
// category. A journal component named "alt" sits beside the manager as a switch that a category's
// condition can follow. The stored-form test at the end needs no scene and works on settings
// alone.
class TkSpawnManagerTest : public SpawnerSceneOf<qCTkGameScene>
{
protected:
    void SetUp() override
    {
        SpawnerSceneOf<qCTkGameScene>::SetUp();
        // The spawner is built but not yet added to the scene, so a test can still append
        // categories to the settings; Run adds it.
        m_pManagerSpawner = new qCEntitySpawnerGo;
        m_pManagerSpawner->SetName("Manager"_qs);
        m_pManager = new qCTkEntityCpntSpawnManagerSettings;
        TkName(*m_pManager, "manager");
        m_pManagerSpawner->GetSettings().AddCpntSettings(m_pManager);
        m_pManagerSpawner->GetSettings().AddCpntSettings(new CJournalCpntSettings("alt"));
    }
    // A category of the given tiers' spawners ("name:tier"); with alt, it passes only while the
    // manager's "alt" component is active, else always.
    void AddCategory(std::initializer_list<const char*> entries, bool alt = false)
    {
        auto* category = new qCTkSpawnCategorySettings;
        if (alt)
        {
            auto* test = new qCEntityCpntSimpleBoolTestSettings;
            test->m_aoValues[0].SetSource("alt"_qs, i32(qIEntityCpnt::kActiveValueId));
            category->m_oCondition.AddTest(test);
        }
        for (const char* entry : entries)
        {
            // An entry such as "t1:1" becomes the path "level:t1" in tier 1. The tier is taken
            // from the last character alone, so it has to be a single digit.
            const std::string e(entry);
            const std::string path = "level:" + e.substr(0, e.find(':'));
            category->GetTier(u32(e.back() - '0')).Append(qCTString<qChar>(path.c_str()));
        }
        m_pManager->AddCategory(category);
    }
    void Run(u32 difficulty)
    {
        // The difficulty is set before the scene starts, so the first spawns are already judged by
        // it.
        m_oScene.SetDifficulty(difficulty);
        Add(m_pManagerSpawner);
        Start();
        Frame();
        Frame();
    }
    // The names of the spawners whose entity is in the scene, in order.
    std::string Present() const
    {
        std::string out;
        for (qCGameObject* object : m_vpObjects)
        {
            auto* spawner = dynamic_cast<qCEntitySpawnerGo*>(object);
            // The manager's own spawner is left out, as it would otherwise show up in the results.
            // A spawner whose entity is gone or out of the scene is skipped too.
            if (spawner && spawner != m_pManagerSpawner && spawner->GetEntity() && spawner->GetEntity()->IsInScene())
                out += (out.empty() ? "" : " ") + std::string(spawner->GetName().CStr());
        }
        return out;
    }
    // Valid only after Run, since the component belongs to the spawned entity.
    qCTkEntityCpntSpawnManager* Manager() const
    {
        return static_cast<qCTkEntityCpntSpawnManager*>(
            m_pManagerSpawner->GetEntity()->FindCpnt(qCTkEntityCpntSpawnManager::GetStaticMetaClass()));
    }

    qCEntitySpawnerGo* m_pManagerSpawner = nullptr;
    qCTkEntityCpntSpawnManagerSettings* m_pManager = nullptr;
};
} // namespace

TEST_F(TkSpawnManagerTest, EachDifficultyKeepsTheTiersItReaches)
{
    // Indexed by difficulty: 1 keeps tiers 0 and 1 and drops "t2". "free" is in no category, so
    // the manager leaves it alone at every difficulty.
    const char* expected[] = {"t0 free", "t0 t1 free", "t0 t1 t2 free"};
    for (u32 difficulty = 0; difficulty < 3; ++difficulty)
    {
        if (difficulty > 0)
        {
            // A started scene can't be reused for the next difficulty, so the fixture is rebuilt
            // by hand. The object list is emptied as well, because Present walks it and would
            // reach the previous pass's objects.
            TearDown();
            m_vpObjects.clear();
            SetUp();
        }
        for (const char* name : {"t0", "t1", "t2", "free"})
            AddSpawner(name);
        AddCategory({"t0:0", "t1:1", "t2:2"});
        Run(difficulty);
        EXPECT_EQ(Present(), expected[difficulty]) << difficulty;
    }
}

TEST_F(TkSpawnManagerTest, OnlyTheActiveCategorysFirstPairDecides)
{
    for (const char* name : {"elsewhere", "twice", "other"})
        AddSpawner(name);
    // Both pass: the first is active.
    AddCategory({"elsewhere:2", "twice:0", "twice:2"});
    AddCategory({"elsewhere:0", "other:0"});
    Run(0);
    // At difficulty 0, "twice" stays through its tier 0 pair, and its later tier 2 pair doesn't
    // overrule that. "elsewhere" goes because the active category puts it in tier 2; its tier 0
    // place in the second category doesn't count. "other" is listed only in the inactive category
    // and goes too.
    EXPECT_EQ(Present(), "twice");
    EXPECT_EQ(Manager()->GetActiveCategory(), &Manager()->GetCategory(0));
}

TEST_F(TkSpawnManagerTest, LaterSpawnsFollowTheNewActiveCategoryAndPresentOnesStay)
{
    for (const char* name : {"a", "b", "late"})
        AddSpawner(name);
    AddCategory({"a:0", "late:0"}, true);
    AddCategory({"b:0"});
    // Difficulty 2 reaches all tiers, so the category alone decides here. "alt" starts inactive,
    // the first category fails, and the second lists only "b".
    Run(2);
    EXPECT_EQ(Present(), "b");
    EXPECT_EQ(Manager()->GetActiveCategory(), &Manager()->GetCategory(1));
    // The first category's condition comes true: "b" stays, a new spawn of "b" goes, "a" may come.
    const u32 alt = qCHashId("alt"_qs).GetId();
    m_pManagerSpawner->GetEntity()->FindCpntByName(&alt)->Activate();
    // The active category changes with the condition at once, before any frame has run.
    EXPECT_EQ(Manager()->GetActiveCategory(), &Manager()->GetCategory(0));
    Frame();
    EXPECT_EQ(Present(), "b");
    // The indices follow the order in which the spawners were added: "a" is 0 and "b" is 1.
    auto* b = static_cast<qCEntitySpawnerGo*>(m_vpObjects[1]);
    auto* a = static_cast<qCEntitySpawnerGo*>(m_vpObjects[0]);
    // "b" has to go before it can spawn anew and be judged by the first category, which doesn't
    // list it. "late" would be allowed now, but nobody spawns it again, so "a" stands alone.
    b->Despawn();
    b->Spawn();
    a->Spawn();
    Frame();
    EXPECT_EQ(Present(), "a");
}

TEST_F(TkSpawnManagerTest, NoPassingCategoryDespawnsEveryListedEntity)
{
    for (const char* name : {"a", "free"})
        AddSpawner(name);
    AddCategory({"a:0"}, true);
    Run(2);
    EXPECT_EQ(Manager()->GetActiveCategory(), nullptr);
    EXPECT_EQ(Present(), "free");
}

TEST(TkSpawnCategorySettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= qCTkSpawnCategorySettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntSpawnManagerSettings written;
        auto* category = new qCTkSpawnCategorySettings;
        category->m_sName = "Hard set"_qs;
        category->GetTier(2).Append("level:x"_qs);
        category->m_oCondition.m_bInvert = true;
        written.AddCategory(category);
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkSpawnCategorySettings::GetStaticMetaClass()};
            // The older version holds only inside this block, so the text is written in the old
            // layout and read back under the current one.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntSpawnManagerSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor;
        ASSERT_EQ(read.m_vpCategories.GetCount(), 1u);
        const qCTkSpawnCategorySettings& got = *read.m_vpCategories[0];
        // The name is stored from minor 1 on; a minor 0 text leaves the default "Category".
        EXPECT_EQ(got.m_sName, minor >= 1 ? "Hard set"_qs : "Category"_qs) << minor;
        EXPECT_EQ(got.GetTier(2).GetCount(), 1u);
        EXPECT_TRUE(got.m_oCondition.m_bInvert);
        // Reading has to restore the owner links, for the category and also for a tier that holds
        // no entries.
        EXPECT_EQ(got.m_pOwner, &read);
        EXPECT_EQ(got.GetTier(0).GetOwner(), &read);
    }
}
