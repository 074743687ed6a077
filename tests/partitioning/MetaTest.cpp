/*
 * Checks that partitioners can be looked up, created, cloned and deleted through the meta system
 * by class name. The fixture starts that system, then one table-driven test takes each class
 * through lookup, creation, one agent's life and deletion.
 */
#include "partitioning/BasicOctree.h"
#include "partitioning/BasicQuadTree2.h"
#include "partitioning/NullPartitioner.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

class PartitioningMeta : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(PartitioningMeta, CreatedByName)
{
    const struct
    {
        const char* m_pName;
        u32 m_uTypeId;
        // Expected CanCopy result, which also gates the clone step: the two tree classes skip it.
        bool m_bCopies;
    } cases[] = {
        {"qCNullPartitioner", 0x14311F4F, true},
        {"qCBasicOctree", 0x13E05744, false},
        {"qCBasicQuadTree2", 0x139CD531, false},
    };
    qIMetaClass* base = FindMetaClassByName("qIPartitioning");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetTypeId(), 0x139CD503u);
    EXPECT_EQ(base->CreateInstance(), nullptr); // abstract
    for (const auto& c : cases)
    {
        qIMetaClass* meta = FindMetaClassByName(c.m_pName);
        // A failed ASSERT leaves the whole test, so later table rows are not run.
        ASSERT_NE(meta, nullptr) << c.m_pName;
        EXPECT_EQ(meta->GetTypeId(), c.m_uTypeId);
        EXPECT_EQ(meta->GetBaseClass(), base);
        auto* partition = static_cast<qIPartitioning*>(meta->CreateInstance());
        ASSERT_NE(partition, nullptr);
        EXPECT_EQ(partition->GetMetaClass(), meta);
        EXPECT_EQ(partition->GetTypeId(), c.m_uTypeId);
        qIPartitioningAgent* agent = partition->CreateAgent();
        agent->SetBox({0, 0, 0, 1, 1, 1});
        partition->AddAgent(agent);
        EXPECT_EQ(static_cast<qCMetaClass*>(meta)->CanCopy(), c.m_bCopies);
        if (c.m_bCopies)
        {
            // A copy is a new, empty partitioner.
            auto* copy = static_cast<qIPartitioning*>(meta->CloneInstance(partition));
            ASSERT_NE(copy, nullptr);
            // The source holds one agent here, so 0 shows the clone did not take it over.
            EXPECT_EQ(copy->GetAgentCount(), 0u);
            meta->DeleteInstance(copy);
        }
        // Still added at this point; it must go while its creator exists.
        partition->DestroyAgent(agent);
        meta->DeleteInstance(partition);
    }
}
