/*
 * Checks an event call that hangs on a level timer and posts a named event to the entity a spawner
 * has made. The fixture builds the timer and the call; each test then triggers the call directly
 * with Call() or examines it with Check(), without running the timer's loops.
 */
#include "SpawnerSceneTestSupport.h"

#include "entity/EntityEventCall.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameProbe.h"
#include "game_objects/Timer.h"

#include <string>
#include <vector>

namespace
{
struct SEventLog
{
    // Copies the name into a string of its own, so the log does not depend on the event after the
    // callback returns.
    void OnEvent(const qCGameNamedEvent& event) { m_vNames.emplace_back(event.GetName().GetData(), event.GetName().GetLength()); }
    std::vector<std::string> m_vNames;
};

// A call hung on a timer of the level, pointing at a spawner of that level.
class EntitySpawnerEventCallTest : public SpawnerScene
{
protected:
    void SetUp() override
    {
        SpawnerScene::SetUp();
        m_pTimer = new qCTimerGo;
        m_pTimer->SetName(qCTString<qChar>("Holder"));
        Add(m_pTimer);
        m_pCall = new qCEntitySpawnerEventCall;
        m_pTimer->GetAllLoopsEndSignal().AddCall(m_pCall, true);
    }

    qCTimerGo* m_pTimer = nullptr;
    qCEntitySpawnerEventCall* m_pCall = nullptr;
};
} // namespace

TEST_F(EntitySpawnerEventCallTest, PostsItsEventToTheSpawnedEntityOnly)
{
    qCEntitySpawnerGo* spawner = AddSpawner("Target");
    m_pCall->m_pSpawner.SetPath("level:Target"_qs);
    m_pCall->m_sEventName = "COUNTER_INC"_qs;
    qCTString<qChar> label;
    m_pCall->GetClassLabel(label);
    EXPECT_EQ(label, "Post COUNTER_INC to level:Target"_qs);
    // Before the spawn there is no entity: nothing happens.
    m_pCall->Call();
    Start();
    ASSERT_NE(spawner->GetEntity(), nullptr);
    SEventLog log;
    spawner->GetEntity()->m_oNamedEventListeners.Connect(
        qCEntity::NamedEventListeners::Delegate::FromMember<&SEventLog::OnEvent>(&log));
    m_pCall->Call();
    m_pCall->Call();
    EXPECT_EQ(log.m_vNames, (std::vector<std::string>{"COUNTER_INC", "COUNTER_INC"}));

    // An empty name or a pointer to something that is not a spawner posts nothing.
    m_pCall->m_sEventName.Clear();
    m_pCall->Call();
    m_pCall->m_sEventName = "COUNTER_INC"_qs;
    // "Holder" is the timer from SetUp, so the path names an existing object of the wrong class
    // and the count stays at 2.
    m_pCall->m_pSpawner.SetPath("level:Holder"_qs);
    m_pCall->Call();
    EXPECT_EQ(log.m_vNames.size(), 2u);
    // The log is a local and the entity outlives it, so the entity's list must drop it here.
    spawner->GetEntity()->m_oNamedEventListeners.RemoveMember<&SEventLog::OnEvent>(&log);
}

TEST_F(EntitySpawnerEventCallTest, AnEmptyPointerOrNameIsReported)
{
    qCCheckReport report;
    m_pCall->Check(0, report, nullptr);
    ASSERT_EQ(report.GetEntryCount(), 2u);
    m_pCall->Check(1, report, nullptr);
    EXPECT_EQ(report.GetEntryCount(), 2u);
}
