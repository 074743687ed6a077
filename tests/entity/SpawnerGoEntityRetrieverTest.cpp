/*
 * Follows one retriever selector through its life: bound with an empty path, bound to a named
 * spawner, unbound, then saved and loaded. The scene fixture supplies two spawners, one as the
 * target and one as the selector's owner. Results are compared with the spawner's current entity
 * at each stage, so a despawn or respawn must show through without a new bind.
 */
#include "SpawnerSceneTestSupport.h"

#include "entity/EntityRetriever.h"
#include "game_framework/CheckReport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

namespace
{
using SpawnerGoRetrieverTest = SpawnerScene;

// Searches for a part of the text in every entry, so other messages in the report do not disturb
// the check.
bool HasMessage(const qCCheckReport& report, const char* part)
{
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
        if (std::string(report.GetEntry(i)->m_sMessage.CStr()).find(part) != std::string::npos)
            return true;
    return false;
}
} // namespace

// A selector without a retriever gets the spawner retriever, which answers the entity its spawner
// currently has once bound, and nothing before or after.
TEST_F(SpawnerGoRetrieverTest, DefaultRetrieverFollowsTheSpawnersEntity)
{
    EXPECT_EQ(qCSpawnerGoEntityRetriever::kTypeId, 0x12BF9D1Fu);
    EXPECT_STREQ(qCSpawnerGoEntityRetriever::GetStaticMetaClass()->GetLabel().CStr(), "SpawnerGo Entity Retriever");
    qCEntitySpawnerGo* spawner = AddSpawner("Door");
    qCEntitySpawnerGo* holder = AddSpawner("Holder");
    qCEntityRetrieverSelector selector;
    selector.SetRelayTarget(holder);
    // Binding fails because the path is empty, yet it leaves a default retriever behind that
    // already has the relay target.
    EXPECT_FALSE(selector.BindSelector(&m_oScene));
    auto* retriever = dynamic_cast<qCSpawnerGoEntityRetriever*>(selector.GetRetriever());
    ASSERT_NE(retriever, nullptr);
    EXPECT_EQ(retriever->GetRelayTarget(), static_cast<qIGoPtrOwner*>(holder));
    EXPECT_EQ(selector.Retrieve(), nullptr);
    qCCheckReport empty;
    selector.CheckSelector(0, empty, holder);
    EXPECT_TRUE(HasMessage(empty, "EntityRetriever SpawnerGo")) << "an empty path is reported";

    selector.UnbindSelector();
    // The path is changed while unbound, and only the next bind resolves it.
    retriever->m_pSpawner.SetPath("level:Door"_qs);
    Start();
    ASSERT_NE(spawner->GetEntity(), nullptr);
    EXPECT_EQ(selector.Retrieve(), nullptr) << "not resolved before the bind";
    EXPECT_TRUE(selector.BindSelector(&m_oScene));
    EXPECT_EQ(selector.Retrieve(), spawner->GetEntity());
    qCTString<qChar> label;
    selector.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Door");
    qCCheckReport found;
    selector.CheckSelector(0, found, holder);
    EXPECT_FALSE(HasMessage(found, "EntityRetriever SpawnerGo"));

    spawner->Sc_Despawn();
    // The selector stays bound here; it has no entity to return until the spawner spawns again.
    EXPECT_EQ(selector.Retrieve(), nullptr);
    spawner->Sc_Spawn();
    EXPECT_NE(selector.Retrieve(), nullptr);
    EXPECT_EQ(selector.Retrieve(), spawner->GetEntity());

    selector.UnbindSelector();
    EXPECT_EQ(selector.Retrieve(), nullptr);
    // Unbinding also takes the relay target away from the retriever.
    EXPECT_EQ(retriever->GetRelayTarget(), nullptr);

    // The stored selector keeps the retriever's class and path.
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&selector, "Root"));
    qCEntityRetrieverSelector read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    auto* copy = dynamic_cast<qCSpawnerGoEntityRetriever*>(read.GetRetriever());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->m_pSpawner.GetPath() == "level:Door"_qs);
}
