#include "partitioning/VertexLayer.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

// The interface is registered on its own, abstract: meshes create layers only through the meta
// classes of the kinds.
TEST(VertexLayerTest, InterfaceIsAbstractAndNamed)
{
    EnsureMetaStarted();
    qIMetaClass* meta = FindMetaClassById(0x0D3E6496u);
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetName().CStr(), "qIVertexLayer");
    EXPECT_TRUE(meta->IsAbstract());
    EXPECT_EQ(meta->GetClassVersion().m_u16Major, 1u);
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 0u);
    EXPECT_EQ(meta->GetBaseClass(), qISerializable::GetStaticMetaClass());
    CLogCapture log;
    EXPECT_EQ(meta->CreateInstance(), nullptr);
    EXPECT_TRUE(log.Contains({"abstract", "qIVertexLayer"}));
}
