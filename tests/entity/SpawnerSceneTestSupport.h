// A game scene with an entity scene context and one loaded level, where spawner and sector objects
// are placed, and the profile's sector entity budget set per test. The scene class may be a game's
// own (where a test needs its services, such as the difficulty).
#pragma once

#include "EntityTestSupport.h"

#include "app/ApplicationSettings.h"
#include "entity/EntitySceneContext.h"
#include "entity/EntitySectorGo.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameApplicationSettingsSection.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

template <class TScene>
class SpawnerSceneOf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        CJournalCpnt::s_sJournal.clear();
        m_bOwnSection = !qGlApplicationSettings.HasSection(qCGameApplicationSettingsSection::kTypeId);
        if constexpr (requires(TScene& scene) { scene.GetEntitySceneContext(); })
        {
            // A game's own scene builds its contexts, the entity one among them.
            m_oScene.CreateContexts();
            m_pContext = m_oScene.GetEntitySceneContext();
        }
        else
            m_pContext = m_oScene.template CreateContext<qCEntitySceneContext>();
        m_pLevel = m_oScene.GetLevelSet().CreateEmptyLevel();
        SetBudget(1000);
    }
    void TearDown() override
    {
        if (m_oScene.IsStarted())
            m_oScene.StopGame();
        for (auto it = m_vpObjects.rbegin(); it != m_vpObjects.rend(); ++it)
        {
            m_pLevel->m_oLevel.RemoveGameObject(*it);
            delete *it;
        }
        SetBudget(0);
        if (m_bOwnSection)
        {
            // Taken out of the global settings again.
            u32 index = 0;
            ASSERT_TRUE(qGlApplicationSettings.m_vuSectionIds.IndexOf(qCGameApplicationSettingsSection::kTypeId, index));
            qIApplicationSettingsSection* section = qGlApplicationSettings.m_vpSections[index];
            qGlApplicationSettings.m_vuSectionIds.RemoveAt(index);
            qGlApplicationSettings.m_vpSections.RemoveAt(index);
            qCGameApplicationSettingsSection::GetStaticMetaClass()->DeleteInstance(section);
        }
    }

    static void SetBudget(u32 budget)
    {
        auto* section = static_cast<qCGameApplicationSettingsSection*>(
            qGlApplicationSettings.AddDefaultSection(qCGameApplicationSettingsSection::kTypeId, nullptr));
        ASSERT_NE(section, nullptr);
        section->m_oSectorEntityBudget.SetAll(budget);
    }

    // A spawner of one initially active component named name (its persistent data kept), in
    // sector (none when empty), with its own spawn order.
    qCEntitySpawnerGo* AddSpawner(const char* name, const char* sector = "", i32 order = 0)
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(qCTString<qChar>(name));
        auto* cpnt = new CJournalCpntSettings(name);
        cpnt->m_bInitiallyActive = true;
        cpnt->m_bKeepsPersistentData = true;
        spawner->GetSettings().AddCpntSettings(cpnt);
        spawner->GetSettings().m_bOwnSpawnOrder = true;
        spawner->GetSettings().m_iSpawnOrder = order;
        if (*sector)
            spawner->GetSectorPtr().SetPath(qCTString<qChar>((std::string("level:") + sector).c_str()));
        Add(spawner);
        return spawner;
    }
    qCEntitySectorGo* AddSector(const char* name)
    {
        auto* sector = new qCEntitySectorGo;
        sector->SetName(qCTString<qChar>(name));
        Add(sector);
        return sector;
    }
    void Add(qCGameObject* object)
    {
        m_pLevel->m_oLevel.AddGameObject(object);
        m_vpObjects.push_back(object);
    }
    // Pointers resolved, then the game started.
    void Start()
    {
        m_oScene.NotifySceneChanged();
        m_oScene.StartGame();
    }
    void Frame()
    {
        const bool noFlags[2] = {false, false};
        m_oScene.Frame(qSTime{0.02f, 0.02f}, noFlags);
    }
    static u32 CountSpawned(const std::vector<qCEntitySpawnerGo*>& spawners)
    {
        u32 count = 0;
        for (qCEntitySpawnerGo* spawner : spawners)
            count += spawner->GetEntity() && spawner->GetEntity()->IsInScene() ? 1 : 0;
        return count;
    }

    TScene m_oScene;
    qCEntitySceneContext* m_pContext = nullptr;
    qCLevelRecord* m_pLevel = nullptr;
    std::vector<qCGameObject*> m_vpObjects;
    bool m_bOwnSection = false;
};

using SpawnerScene = SpawnerSceneOf<qCGameScene>;
