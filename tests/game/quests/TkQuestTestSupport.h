// Quest fixtures: a game scene with its contexts, and quest entities placed as levels place them
// (an entity spawner named like the quest owning the entity settings, a persistent entry bound
// to the controller), with marker components the quest's links activate.
#pragma once

#include "entity/EntitySettings.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/EntityTestSupport.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/quests/TkQuestController.h"
#include "game/quests/TkQuestObjective.h"
#include "game/quests/TkQuestObjectiveListener.h"
#include "game/quests/TkQuestSceneContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The settings base writes only its newest layout: a 1.5 text is the 1.9 one without the four
// flags 1.7 to 1.9 added after the description.
inline bool ToBaseLayout15(std::string& text)
{
    const std::string header = "qIEntityCpntSettings[207651625](1.9)";
    const size_t at = text.find(header);
    const size_t object = text.find("Object=");
    const size_t description = object == std::string::npos ? object : text.find("s|=", object);
    if (at == std::string::npos || description == std::string::npos)
        return false;
    size_t cut = text.find('\n', description) + 1;
    size_t end = cut;
    for (int line = 0; line < 4 && end != std::string::npos; ++line)
        end = text.find('\n', end) + 1;
    text.erase(cut, end - cut);
    text.replace(at, header.size(), "qIEntityCpntSettings[207651625](1.5)");
    return true;
}

// Counts what a quest signal was called with.
struct CTkQuestEvents
{
    void OnQuest(qCTkEntityCpntQuestController* quest) { m_vEvents.push_back(m_pName + Text(quest)); }
    void OnObjective(qCTkEntityCpntQuestObjective* objective)
    {
        m_vEvents.push_back(std::string(m_pName) + objective->GetObjectiveId().GetNameString().CStr());
    }
    static std::string Text(qCTkEntityCpntQuestController* quest)
    {
        return quest ? quest->GetQuestId().GetNameString().CStr() : "null";
    }
    const char* m_pName = "";
    std::vector<std::string>& m_vEvents;
};

// One entity carrying settings, placed by a spawner of that name in the scene.
struct CTkQuestEntity
{
    explicit CTkQuestEntity(const char* name) { m_oSpawner.SetName(qCTString<qChar>(name)); }
    ~CTkQuestEntity() { TearDown(); }
    // Derived holders of settings call it first: the entity goes before the settings it uses.
    void TearDown()
    {
        if (!m_pEntity)
            return;
        m_pEntity.reset();
        for (qIEntityCpntSettings* settings : m_vpSettings)
            settings->UnloadResources();
    }
    void Add(qIEntityCpntSettings& settings) { m_vpSettings.Append(&settings); }
    void Build(qCTkGameScene& scene, CTkPlayerHost& host)
    {
        m_oSpawner.SetScene(&scene);
        m_oEntitySettings.SetOwnerGo(&m_oSpawner);
        for (qIEntityCpntSettings* settings : m_vpSettings)
            settings->LoadResources(&m_oEntitySettings);
        m_pEntity = std::make_unique<qCEntity>(&scene);
        m_pEntity->SetSceneHost(&host);
        m_pEntity->m_oSpawnData.m_oPersistentDataProvider = MakePersistentDataProvider(&m_vpData);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
    }
    template <class T>
    T* Get(const char* name) const
    {
        const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
        return static_cast<T*>(m_pEntity->FindCpntByName(&id));
    }

    qCEntitySpawnerGo m_oSpawner;
    qCEntitySettings m_oEntitySettings;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    qCEntityPersistentDataList m_vpData;
    std::unique_ptr<qCEntity> m_pEntity;
};

// A quest entity: the controller "quest" with its links to markers "start", "done", "abort" and
// "fail", objectives added by Objective, and its persistent entry.
struct CTkQuest : CTkQuestEntity
{
    explicit CTkQuest(const char* name) : CTkQuestEntity(name)
    {
        TkName(m_oSettings, "quest");
        m_oData.SetName(m_oSettings.m_oName);
        m_vpData.Append(&m_oData);
        const char* names[4] = {"start", "done", "abort", "fail"};
        qCEntityCpntPicker* links[4] = {&m_oSettings.m_oStartLink, &m_oSettings.m_oCompletionLink,
                                        &m_oSettings.m_oAbortLink, &m_oSettings.m_oFailureLink};
        Add(m_oSettings);
        for (int i = 0; i < 4; ++i)
        {
            TkName(m_aoMarks[i], names[i]);
            TkPick(*links[i], names[i]);
            Add(m_aoMarks[i]);
        }
    }
    qCTkEntityCpntQuestObjectiveSettings& Objective(const char* id, u32 target)
    {
        auto* objective = new qCTkEntityCpntQuestObjectiveSettings();
        objective->m_sIdentifier = qCTString<qChar>(id);
        objective->m_uTargetCount = target;
        m_oSettings.AddObjective(objective);
        return *objective;
    }
    ~CTkQuest() { TearDown(); }
    qCTkEntityCpntQuestController* Cpnt() const
    {
        return static_cast<qCTkEntityCpntQuestController*>(m_pEntity->FindCpntBySettings(&m_oSettings));
    }
    qCTkEntityCpntQuestObjective* Obj(u32 i) const { return Cpnt()->GetObjectives()[i]; }
    bool Mark(const char* name) const { return Get<qIEntityCpnt>(name)->IsActive(); }

    qCTkEntityCpntQuestControllerSettings m_oSettings;
    CTkMarkCpntSettings m_aoMarks[4];
    qCTkEntityCpntQuestControllerPersistentData m_oData;
};

class TkQuestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The save log that Saves reads is a developer feature.
        qCTkGameScene::SetDeveloperFeatures(true);
        m_oScene.CreateContexts();
        m_pContext = m_oScene.GetQuestSceneContext();
        ASSERT_NE(m_pContext, nullptr);
    }
    void TearDown() override { qCTkGameScene::SetDeveloperFeatures(false); }
    // How many saves the scene was asked for with that reason name.
    int Saves(const char* reason) const
    {
        int count = 0;
        for (const std::string& line : m_oScene.GetSaveLog())
            count += line.find(reason) != std::string::npos ? 1 : 0;
        return count;
    }
    std::string Events() const
    {
        std::string out;
        for (const std::string& e : m_vEvents)
            out += (out.empty() ? "" : ", ") + e;
        return out;
    }
    // Every quest and objective signal of the context, logged by name.
    void ListenToAll()
    {
        const char* names[] = {"revealed ", "started ", "failed ", "aborted ", "completed ", "removed "};
        qCTkQuestSceneContext::QuestSignal* quests[] = {&m_pContext->m_oQuestRevealed, &m_pContext->m_oQuestStarted,
                                                        &m_pContext->m_oQuestFailed,   &m_pContext->m_oQuestAborted,
                                                        &m_pContext->m_oQuestCompleted, &m_pContext->m_oQuestRemoved};
        for (int i = 0; i < 6; ++i)
        {
            m_vpLogs.push_back(std::make_unique<CTkQuestEvents>(CTkQuestEvents{names[i], m_vEvents}));
            quests[i]->ConnectMember<&CTkQuestEvents::OnQuest>(m_vpLogs.back().get());
        }
        const char* objectiveNames[] = {"obj started ", "obj progressed ", "obj completed "};
        qCTkQuestSceneContext::ObjectiveSignal* objectives[] = {
            &m_pContext->m_oObjectiveStarted, &m_pContext->m_oObjectiveProgressed, &m_pContext->m_oObjectiveCompleted};
        for (int i = 0; i < 3; ++i)
        {
            m_vpLogs.push_back(std::make_unique<CTkQuestEvents>(CTkQuestEvents{objectiveNames[i], m_vEvents}));
            objectives[i]->ConnectMember<&CTkQuestEvents::OnObjective>(m_vpLogs.back().get());
        }
    }

    std::vector<std::string> m_vEvents;
    std::vector<std::unique_ptr<CTkQuestEvents>> m_vpLogs;
    CTkPlayerHost m_oHost;
    qCTkGameScene m_oScene;
    qCTkQuestSceneContext* m_pContext = nullptr;
};
