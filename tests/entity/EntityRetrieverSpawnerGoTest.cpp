#include "SpawnerSceneTestSupport.h"

#include "entity/EntityRetriever.h"
#include "game_framework/CheckReport.h"
#include "game_objects/DummyGo.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <string>

namespace
{
std::string Text(const qCTString<qChar>& text)
{
    return std::string(text.GetData(), text.GetLength());
}

// A level with a holder object whose pointers the retriever's relay hands on, as the settings
// that embed a retriever do.
class SpawnerGoEntityRetriever : public SpawnerScene
{
protected:
    void SetUp() override
    {
        SpawnerScene::SetUp();
        m_pHolder = new qCDummyGo;
        m_pHolder->SetName(qCTString<qChar>("Holder"));
        Add(m_pHolder);
        m_oRetriever.SetRelayTarget(m_pHolder);
    }
    void TearDown() override
    {
        m_oRetriever.Unbind();
        SpawnerScene::TearDown();
    }
    void Point(const char* path) { m_oRetriever.m_pSpawner.SetPath(qCTString<qChar>(path)); }
    std::string Label() const
    {
        qCTString<qChar> label("(given)"_qs);
        m_oRetriever.GetClassLabel(label);
        return Text(label);
    }

    qCDummyGo* m_pHolder = nullptr;
    qCSpawnerGoEntityRetriever m_oRetriever;
};

// The answer follows the spawner: its entity while spawned, null before, between and after.
TEST_F(SpawnerGoEntityRetriever, FollowsTheSpawnedEntity)
{
    EXPECT_EQ(qCSpawnerGoEntityRetriever::kTypeId, 0x12BF9D1Fu);
    EXPECT_TRUE(qCSpawnerGoEntityRetriever::GetStaticMetaClass()->IsKindOf(qIEntityRetriever::GetStaticMetaClass()));
    EXPECT_EQ(Label(), "(given)") << "unresolved: the caller's text stays";
    qCEntitySpawnerGo* spawner = AddSpawner("Door");
    Point("level:Door");
    Start();
    ASSERT_NE(spawner->GetEntity(), nullptr);
    EXPECT_EQ(m_oRetriever.Retrieve(), nullptr) << "not bound yet";

    ASSERT_TRUE(m_oRetriever.Bind(&m_oScene));
    EXPECT_EQ(m_oRetriever.GetContext(), &m_oScene);
    EXPECT_TRUE(m_oRetriever.IsResolved());
    EXPECT_EQ(m_oRetriever.Retrieve(), spawner->GetEntity());
    EXPECT_EQ(Label(), "Door");

    spawner->Sc_Despawn();
    EXPECT_EQ(m_oRetriever.Retrieve(), nullptr);
    spawner->Sc_Spawn();
    ASSERT_NE(spawner->GetEntity(), nullptr);
    EXPECT_EQ(m_oRetriever.Retrieve(), spawner->GetEntity());

    m_oRetriever.Unbind();
    EXPECT_FALSE(m_oRetriever.IsResolved());
    EXPECT_FALSE(m_oRetriever.m_pSpawner.IsActive());
    EXPECT_EQ(m_oRetriever.Retrieve(), nullptr);
    EXPECT_EQ(Label(), "(given)") << "unresolved: the caller's text stays";
}

// Whatever the path names, a retriever that finds no spawned entity answers null.
TEST_F(SpawnerGoEntityRetriever, AnswersNullWithoutASpawnedEntity)
{
    qCEntitySpawnerGo* idle = AddSpawner("Idle");
    idle->m_bSpawnAtStart = false;
    Start();
    ASSERT_EQ(idle->GetEntity(), nullptr);
    struct SCase
    {
        const char* m_pPath;
        bool m_bResolved;
        qCEntitySpawnerGo* m_pSpawner;
    };
    const SCase cases[] = {
        {"level:Idle", true, idle},      // a spawner that has not spawned
        {"level:Holder", true, nullptr}, // an object of another class
        {"level:Missing", false, nullptr},
        {"level:", false, nullptr}, // unset
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pPath);
        Point(c.m_pPath);
        EXPECT_EQ(m_oRetriever.Bind(&m_oScene), c.m_pSpawner != nullptr);
        EXPECT_EQ(m_oRetriever.IsResolved(), c.m_bResolved);
        EXPECT_EQ(m_oRetriever.GetSpawner(), c.m_pSpawner);
        EXPECT_EQ(m_oRetriever.Retrieve(), nullptr);
        m_oRetriever.Unbind();
    }
}

// A spawner that joins the level after the retriever was bound is found after the holder's load.
TEST_F(SpawnerGoEntityRetriever, PostLoadFindsALateSpawner)
{
    Point("level:Late");
    EXPECT_FALSE(m_oRetriever.Bind(&m_oScene));
    EXPECT_FALSE(m_oRetriever.IsResolved());
    qCEntitySpawnerGo* spawner = AddSpawner("Late");
    Start();
    m_oRetriever.PostLoadResources();
    EXPECT_TRUE(m_oRetriever.IsResolved());
    EXPECT_EQ(m_oRetriever.Retrieve(), spawner->GetEntity());
}

// The data check names the pointer in pass 0 only: an empty path, then one naming nothing.
TEST_F(SpawnerGoEntityRetriever, CheckReportsTheSpawnerPointer)
{
    const struct
    {
        const char* m_pPath;
        const char* m_pEnding;
    } cases[] = {{"level:", "'level:' is empty"}, {"level:Missing", "'level:Missing' not found"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pPath);
        Point(c.m_pPath);
        qCCheckReport report;
        m_oRetriever.Check(1, report, m_pHolder);
        EXPECT_EQ(report.GetEntryCount(), 0u);
        m_oRetriever.Check(0, report, m_pHolder);
        ASSERT_EQ(report.GetEntryCount(), 1u);
        const std::string message = Text(report.GetEntry(0)->m_sMessage);
        EXPECT_EQ(message.rfind("EntityRetriever SpawnerGo: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.m_pEnding), std::string::npos) << message;
        EXPECT_EQ(report.GetEntry(0)->m_pSubject, m_pHolder);
    }
    AddSpawner("Door");
    Point("level:Door");
    qCCheckReport report;
    m_oRetriever.Check(0, report, m_pHolder);
    EXPECT_EQ(report.GetEntryCount(), 0u);
}

// Held by a selector, the retriever keeps its class and path through the stored form, and the
// selector's owner answers its look-ups.
TEST_F(SpawnerGoEntityRetriever, SelectorStoresAndBindsIt)
{
    qCEntitySpawnerGo* spawner = AddSpawner("Door");
    Start();
    qCEntityRetrieverSelector source;
    auto* held = new qCSpawnerGoEntityRetriever;
    held->m_pSpawner.SetPath(qCTString<qChar>("level:Door"));
    source.SetRetriever(held);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));

    qCEntityRetrieverSelector read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    auto* copy = dynamic_cast<qCSpawnerGoEntityRetriever*>(read.GetRetriever());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Text(copy->m_pSpawner.GetPath()), "level:Door");
    EXPECT_EQ(copy->m_pSpawner.GetOwner(), copy) << "the pointer reports to the retriever's relay";

    read.SetRelayTarget(m_pHolder);
    ASSERT_TRUE(read.BindSelector(&m_oScene));
    EXPECT_TRUE(read.IsSelectorResolved());
    EXPECT_EQ(read.Retrieve(), spawner->GetEntity());
    read.UnbindSelector();
    EXPECT_EQ(read.Retrieve(), nullptr);
}
} // namespace
