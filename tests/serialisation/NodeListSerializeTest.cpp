// Node lists in both object formats: stored as references in list order, read back appended, and a
// damaged list refused with every node the read made freed.
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "meta/Serializable.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/ObjectText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The shared live count goes up in the constructor and down in the destructor, so a test that
// notes it before a load and compares it afterwards sees any node the load left behind.
class qCListTestNode : public qISerializable, public qCTNodeListNode<qCListTestNode>
{
    Q_META_CLASS(qCListTestNode, 0x7E5A0101u)

public:
    qCListTestNode() { ++Alive(); }
    // An implicit copy constructor would leave the count untouched while the copy's destructor
    // still lowers it, so copying is ruled out to keep Alive() balanced.
    qCListTestNode(const qCListTestNode&) = delete;
    ~qCListTestNode() override { --Alive(); }
    static int& Alive()
    {
        static int s_Alive = 0;
        return s_Alive;
    }

    i32 m_iValue = 0;
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && s.SerializeInt(m_iValue, "Value"); }
};

// Owns its nodes.
class qCListTestHolder : public qISerializable
{
    Q_META_CLASS(qCListTestHolder, 0x7E5A0102u)

public:
    // The holder frees whatever its list still holds, so a test that loads successfully needs no
    // cleanup of its own.
    ~qCListTestHolder() override { m_oList.DeleteAll(); }
    qCTNodeList<qCListTestNode> m_oList;
    i32 m_iAfter = 0;
    bool Serialize(qISerializer& s) override
    {
        // The value after the list checks where the list's reading ends: if the list took too few
        // or too many bytes in the binary format, m_iAfter would not come back as 42. The && chain
        // stops at the first step that fails.
        return qISerializable::Serialize(s) && m_oList.Serialize(s) && s.SerializeInt(m_iAfter, "After");
    }

    void Add(i32 value)
    {
        auto* node = new qCListTestNode;
        node->m_iValue = value;
        m_oList.Append(node);
    }
    std::vector<i32> Values() const
    {
        std::vector<i32> values;
        for (qCListTestNode* node : m_oList)
            values.push_back(node->m_iValue);
        return values;
    }
};

Q_META_CLASS_REGISTER(qCListTestNode, qISerializable, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCListTestHolder, qISerializable, MetaClassOption_NoCopy, nullptr)

namespace
{
class NodeListSerialize : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    static std::string SaveText(qISerializable& root)
    {
        qCMemoryTextStream stream;
        qCTextSaver saver;
        if (!saver.Open(stream) || !saver.SerializeRoot(&root, "Object"))
            return {};
        return std::string(stream.m_sText.CStr(), stream.m_sText.GetLength());
    }

    static bool LoadText(const std::string& text, qISerializable& root)
    {
        qCMemoryTextStream stream;
        stream.m_sText.Assign(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
        qCTextLoader loader;
        return loader.Open(stream) && loader.SerializeRoot(&root, "Object");
    }

    // Changes the first match only. ASSERT_NE returns from this helper and not from the calling
    // test, which then goes on with the text unchanged.
    static void Replace(std::string& text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in\n" << text;
        text.replace(at, from.size(), to);
    }
};

TEST_F(NodeListSerialize, ListsRoundTripInOrderAndByteIdenticalInBothFormats)
{
    const int alive = qCListTestNode::Alive();
    // An empty list, a single node and four unsorted values with a negative one: a reader that
    // sorted or reversed nodes would fail on {3, -1, 9, 4}.
    for (const std::vector<i32>& values : {std::vector<i32>{}, std::vector<i32>{7}, std::vector<i32>{3, -1, 9, 4}})
    {
        qCListTestHolder holder;
        for (i32 v : values)
            holder.Add(v);
        holder.m_iAfter = 42;

        const std::string text = SaveText(holder);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.find("typeof(_qCNodeList)"), std::string::npos) << text;
        EXPECT_NE(text.find("NodeList.Length"), std::string::npos) << text;
        // Both sides are truth values: an entry for item 0 must be there exactly when the list has
        // nodes, so the empty list is written with its length and no items.
        EXPECT_EQ(text.find("NodeList.Item[0]") != std::string::npos, !values.empty()) << text;
        qCListTestHolder fromText;
        ASSERT_TRUE(LoadText(text, fromText)) << text;
        EXPECT_EQ(fromText.Values(), values);
        EXPECT_EQ(fromText.m_iAfter, 42);
        // Reading back must link the nodes to the new holder's list, not just restore their
        // values.
        for (qCListTestNode* node : fromText.m_oList)
            EXPECT_EQ(node->GetList(), &fromText.m_oList);
        EXPECT_EQ(SaveText(fromText), text);

        const std::vector<u8> bytes = SaveBinaryBytes(holder);
        ASSERT_FALSE(bytes.empty());
        qCListTestHolder fromBinary;
        ASSERT_TRUE(LoadBinaryBytes(bytes, fromBinary));
        EXPECT_EQ(fromBinary.Values(), values);
        EXPECT_EQ(fromBinary.m_iAfter, 42);
        EXPECT_EQ(SaveBinaryBytes(fromBinary), bytes);
    }
    // The holders of each pass are destroyed at its end, so any difference here is a node that was
    // leaked or freed twice.
    EXPECT_EQ(qCListTestNode::Alive(), alive);
}

TEST_F(NodeListSerialize, DamagedTextListsAreRefusedNamingTheStreamAndFreeEveryNode)
{
    qCListTestHolder holder;
    holder.Add(1);
    holder.Add(2);
    const std::string text = SaveText(holder);
    // The references the saver wrote for the two nodes, as they appear in the text.
    const size_t first = text.find("NodeList.Item[0]=");
    const size_t second = text.find("NodeList.Item[1]=");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    // 17 is the length of "NodeList.Item[0]=". The substring starts behind the equals sign and
    // stops before the line break, leaving just the reference, which the cases below can swap from
    // one item to the other.
    const std::string firstRef = text.substr(first + 17, text.find('\n', first) - first - 17);
    const std::string secondRef = text.substr(second + 17, text.find('\n', second) - second - 17);

    struct SCase
    {
        const char* name;
        std::string from;
        std::string to;
        const char* message;
    } cases[] = {
        {"count over the limit", "NodeList.Length=2", "NodeList.Length=1000001", "more than"},
        {"node listed twice", "NodeList.Item[1]=" + secondRef, "NodeList.Item[1]=" + firstRef, "already in a list"},
        {"the root as a node", "NodeList.Item[1]=" + secondRef, "NodeList.Item[1]=MAIN", "qCListTestHolder"},
        {"null node", "NodeList.Item[1]=" + secondRef, "NodeList.Item[1]=NULL", "null"},
        {"count past the stored nodes", "NodeList.Length=2", "NodeList.Length=3", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string damaged = text;
        Replace(damaged, c.from, c.to);
        // The baseline already includes the two nodes of the outer holder, which stay alive
        // through the loop. Only nodes made by the damaged load can change the count.
        const int alive = qCListTestNode::Alive();
        CLogCapture log;
        {
            qCListTestHolder back;
            EXPECT_FALSE(LoadText(damaged, back));
            // Checked while back still exists: the refused load has to empty the list itself,
            // before the holder's destructor could hide leftover nodes.
            EXPECT_TRUE(back.m_oList.IsEmpty());
        }
        EXPECT_EQ(qCListTestNode::Alive(), alive);
        EXPECT_TRUE(log.Contains(c.message)) << damaged << log.Text();
    }
}

TEST_F(NodeListSerialize, TruncatedBinaryListsFreeTheNodesRead)
{
    qCListTestHolder holder;
    for (i32 v = 0; v < 5; ++v)
        holder.Add(v);
    const std::vector<u8> bytes = SaveBinaryBytes(holder);
    const int alive = qCListTestNode::Alive();
    // Steps of 3 move the cut through 4-byte words: 0, 3, 6, 9 and 12 fall at different places
    // within a word. The full size is never reached, so each load must fail.
    for (size_t keep = 0; keep < bytes.size(); keep += 3)
    {
        qCListTestHolder back;
        const std::vector<u8> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep));
        CLogCapture log;
        EXPECT_FALSE(LoadBinaryBytes(cut, back)) << keep;
    }
    // One check covers all cuts, since back is destroyed within its pass and the five nodes of
    // holder are part of the baseline.
    EXPECT_EQ(qCListTestNode::Alive(), alive);
}
} // namespace
