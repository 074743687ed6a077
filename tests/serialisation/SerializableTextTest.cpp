// Whole objects through text strings: a graph round trip, any root name, and refused texts.
#include "serialisation/SerializerTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class SerializableText : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { qCSerTestNode::PostLoadLog().clear(); }
};

TEST_F(SerializableText, GraphRoundTripsThroughATextString)
{
    qCTString<qChar> text;
    {
        qCSerTestHolder root;
        auto* shared = new qCSerTestNode;
        shared->m_iValue = 5;
        shared->m_bNeedsPostLoad = true;
        shared->m_pRef1 = &root;
        root.m_iValue = 9;
        root.m_iAdded = 33;
        root.m_pRef1 = root.m_pRef2 = shared;
        root.m_oInner.m_pRef1 = shared;
        ASSERT_TRUE(SaveObjectToTextString(&root, text));
        delete shared;
    }
    // Any root name loads the same way.
    std::string renamed(text.CStr());
    const size_t at = renamed.find("Object=");
    ASSERT_NE(at, std::string::npos);
    renamed.replace(at, 6, "Thing");

    for (const char* source : {text.CStr(), renamed.c_str()})
    {
        qCSerTestNode::PostLoadLog().clear();
        qCSerTestHolder loaded;
        ASSERT_TRUE(LoadObjectFromTextString(qCTString<qChar>(source), &loaded));
        EXPECT_EQ(loaded.m_iValue, 9);
        EXPECT_EQ(loaded.m_iAdded, 33);
        auto* shared = static_cast<qCSerTestNode*>(loaded.m_pRef1);
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(loaded.m_pRef2, shared);
        EXPECT_EQ(loaded.m_oInner.m_pRef1, shared);
        EXPECT_EQ(shared->m_pRef1, &loaded);
        EXPECT_EQ(shared->m_iValue, 5);
        // From the list, then from the table pass.
        EXPECT_EQ(qCSerTestNode::PostLoadLog(), (std::vector<i32>{5, 5}));
        delete shared;
    }
}

TEST_F(SerializableText, RefusedTextsReportFailureAndLeaveNothingBehind)
{
    const size_t liveBefore = qCSerTestNode::Live().size();
    qCTString<qChar> text;
    {
        qCSerTestNode root;
        auto* shared = new qCSerTestNode;
        shared->m_bNeedsPostLoad = true;
        root.m_pRef1 = shared;
        ASSERT_TRUE(SaveObjectToTextString(&root, text));
        delete shared;
    }
    // Cut before the root's body ends: the shared object made for the table must not survive.
    std::string cut(text.CStr());
    cut.resize(cut.rfind("Ref1"));
    for (const char* source : {cut.c_str(), "", "not an object text\r\n"})
    {
        qCSerTestNode root;
        EXPECT_FALSE(LoadObjectFromTextString(qCTString<qChar>(source), &root));
        EXPECT_TRUE(qCSerTestNode::PostLoadLog().empty());
    }
    EXPECT_EQ(qCSerTestNode::Live().size(), liveBefore);

    qCTString<qChar> out("unchanged");
    EXPECT_FALSE(SaveObjectToTextString(nullptr, out));
    EXPECT_STREQ(out.CStr(), "unchanged");
}
} // namespace
