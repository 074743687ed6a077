/*
 * Runs an entity retriever selector against a small test retriever that answers its entity while a
 * bound flag is set. The first test follows one selector from the default retriever it makes when
 * bound, through a retriever set by hand, to unbinding. The second stores a selector into records
 * and loads them into another one. Both start the meta system first, and a retriever passed to
 * SetRetriever is left to the selector from then on.
 */
#include "EntityTestSupport.h"

#include "entity/EntityRetriever.h"
#include "game_framework/GameScene.h"
#include "meta/GoPtrTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Answers the entity it was given once bound; its label names it.
class CTestRetriever : public qIEntityRetriever
{
    Q_META_CLASS(CTestRetriever, 0x7E6C0301u)

public:
    // The tag is the one value stored, so a loaded retriever can be told from a fresh one, whose
    // tag is 0.
    bool Serialize(qISerializer& s) override { return s.SerializeInt(m_iTag, ""); }
    void GetClassLabel(qCTString<qChar>& out) const override
    {
        out.Clear();
        out.Append("Tagged"_qs);
    }
    qCEntity* Retrieve() override { return m_bBound ? m_pEntity : nullptr; }
    // The base call is what takes in the scene that GetContext is later expected to return; this
    // class keeps just the flag.
    bool Bind(qIGameScene* scene) override
    {
        qIEntityRetriever::Bind(scene);
        m_bBound = true;
        return true;
    }
    bool IsResolved() const override { return m_bBound; }
    // Drops the flag but keeps m_pEntity, so Retrieve gives null after unbinding although the
    // entity is still set.
    void Unbind() override { m_bBound = false; }

    i32 m_iTag = 0;
    qCEntity* m_pEntity = nullptr;
    bool m_bBound = false;
};
} // namespace

Q_META_CLASS_REGISTER(CTestRetriever, qIEntityRetriever, MetaClassOption_NoCopy, nullptr)

TEST(EntityRetrieverTest, SelectorForwardsToItsRetriever)
{
    EnsureMetaStarted();
    qCEntityRetrieverSelector selector;
    qCTString<qChar> label;
    selector.GetClassLabel(label);
    EXPECT_EQ(std::string(label.CStr()), "Entity Retriever Selector");
    // Without a retriever: the default one is made, with nothing to find; no entity.
    EXPECT_FALSE(selector.BindSelector(nullptr));
    ASSERT_NE(selector.GetRetriever(), nullptr);
    EXPECT_EQ(selector.GetRetriever()->GetTypeId(), qCEntityRetrieverSelector::kDefaultRetrieverTypeId);
    EXPECT_EQ(selector.Retrieve(), nullptr);
    EXPECT_FALSE(selector.IsSelectorResolved());

    qCEntity entity;
    auto* retriever = new CTestRetriever;
    retriever->m_pEntity = &entity;
    selector.SetRetriever(retriever);
    CTestGoPtrOwner ownerObject;
    qIGoPtrOwner* owner = &ownerObject;
    selector.SetRelayTarget(owner);
    qIGameScene scene;
    // The entity is already set, so null here shows that a retriever answers nothing before it is
    // bound.
    EXPECT_EQ(selector.Retrieve(), nullptr);
    ASSERT_TRUE(selector.BindSelector(&scene));
    EXPECT_EQ(retriever->GetRelayTarget(), owner);
    EXPECT_EQ(retriever->GetContext(), &scene);
    EXPECT_EQ(selector.Retrieve(), &entity);
    EXPECT_TRUE(selector.IsSelectorResolved());
    selector.GetClassLabel(label);
    EXPECT_EQ(std::string(label.CStr()), "Tagged");

    selector.UnbindSelector();
    EXPECT_EQ(selector.Retrieve(), nullptr);
    EXPECT_EQ(retriever->GetRelayTarget(), nullptr);
}

// The retriever is stored as an owned reference; reading replaces (and frees) the one held.
TEST(EntityRetrieverTest, SelectorStoresItsRetriever)
{
    EnsureMetaStarted();
    qCEntityRetrieverSelector source;
    auto* retriever = new CTestRetriever;
    retriever->m_iTag = 7;
    source.SetRetriever(retriever);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));

    qCEntityRetrieverSelector read;
    // Starts with a retriever of tag 0, so a tag of 7 after loading can come just from the
    // records.
    read.SetRetriever(new CTestRetriever);
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    auto* copy = dynamic_cast<CTestRetriever*>(read.GetRetriever());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, retriever);
    EXPECT_EQ(copy->m_iTag, 7);

    // Stored without a retriever: read back without one.
    qCEntityRetrieverSelector empty;
    // The read selector still holds the retriever with tag 7 when these records are loaded, so the
    // null at the end must come from the load.
    CRecords none;
    CRecordingSaver emptySaver(none);
    ASSERT_TRUE(emptySaver.SerializeRoot(&empty, "Root"));
    CRecordingLoader emptyLoader(none);
    ASSERT_TRUE(emptyLoader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.GetRetriever(), nullptr);
}
