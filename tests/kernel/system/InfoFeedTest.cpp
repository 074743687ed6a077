/*
 * These tests drive the process-wide list of information feeds and the sinks that feeds write
 * into. Feeds are registered by address, come back ordered by priority, and drop out when
 * unregistered or destroyed. Dumping walks that list, writes a header for each feed and lets the
 * feed add its own lines through a parameter object. The registry is shared state, so each test
 * has to leave it empty for the next one, either by unregistering its feeds or by letting them go
 * out of scope.
 */
#include "kernel/system/InfoFeed.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A feed that writes one line of each kind.
class LinesFeed final : public qIInfoFeed
{
public:
    // The priority is assigned in the body because it is a member of the base class, which an
    // initialiser list here cannot name.
    explicit LinesFeed(const char* name, i32 priority) : m_sName(name) { m_iPriority = priority; }
    const qCTString<qChar>& GetName() const override { return m_sName; }
    void Feed(qIInfoFeedParam& param) override
    {
        // AddText and AddValue differ in the output: the text comes out in quotes, as 'NULL', and
        // the value comes out bare, as 3.
        param.AddText("Driver"_qs, "NULL"_qs);
        param.AddValue("Count"_qs, "3"_qs);
    }

private:
    qCTString<qChar> m_sName;
};

// Copies the registry's pointers in their stored order, so that a test can compare the whole order
// in one expectation.
std::vector<const qIInfoFeed*> Registered()
{
    const qIInfoFeed::Registry& feeds = qIInfoFeed::GetRegistry();
    return std::vector<const qIInfoFeed*>(feeds.begin(), feeds.end());
}
} // namespace

TEST(InfoFeedTest, RegistryOrdersByPriorityNewestFirstAmongEquals)
{
    // The exact lists and sizes below hold only if no feed was registered beforehand, so the test
    // stops here otherwise.
    ASSERT_TRUE(Registered().empty());
    qCBasicInfoFeed one("one"_qs), five("five"_qs), fiveAgain("five again"_qs), negative("negative"_qs);
    one.m_iPriority = 1;
    five.m_iPriority = 5;
    fiveAgain.m_iPriority = 5;
    negative.m_iPriority = -2;
    EXPECT_TRUE(qIInfoFeed::Register(&one));
    EXPECT_TRUE(qIInfoFeed::Register(&five));
    EXPECT_TRUE(qIInfoFeed::Register(&negative));
    EXPECT_TRUE(qIInfoFeed::Register(&fiveAgain));
    // The registration order was 1, 5, -2, 5. The second feed of priority 5 goes in front of the
    // first one, and the negative priority sorts behind all the others.
    EXPECT_EQ(Registered(), (std::vector<const qIInfoFeed*>{&fiveAgain, &five, &one, &negative}));

    // A second registration would leave a dangling entry behind the feed's destruction.
    EXPECT_FALSE(qIInfoFeed::Register(&five));
    EXPECT_EQ(Registered().size(), 4u);

    EXPECT_TRUE(qIInfoFeed::Unregister(&five));
    EXPECT_FALSE(qIInfoFeed::Unregister(&five));
    EXPECT_FALSE(qIInfoFeed::IsRegistered(&five));
    EXPECT_TRUE(qIInfoFeed::IsRegistered(&one));
    EXPECT_EQ(Registered(), (std::vector<const qIInfoFeed*>{&fiveAgain, &one, &negative}));

    // Unregistering the last three by hand, while they are still alive, lets the next line look at
    // an empty registry.
    for (qIInfoFeed* feed : {&one, &fiveAgain, &negative})
        qIInfoFeed::Unregister(feed);
    EXPECT_EQ(qIInfoFeed::GetRegistry().GetCapacity(), 0u) << "storage freed with the last feed";
}

TEST(InfoFeedTest, DestroyedFeedsLeaveTheRegistry)
{
    {
        // The inner scope ends the feed's life without an Unregister call, so its destruction
        // alone has to remove the entry.
        auto feed = std::make_unique<qCBasicInfoFeed>("temporary"_qs, "x"_qs);
        qIInfoFeed::Register(feed.get());
        EXPECT_EQ(Registered().size(), 1u);
    }
    EXPECT_TRUE(Registered().empty());

    // Shrinking: 9 feeds need 16 slots; back to 4 the storage halves to 8.
    std::vector<std::unique_ptr<qCBasicInfoFeed>> feeds;
    for (int i = 0; i < 9; ++i)
    {
        // The registry holds raw addresses. Owning each feed through a unique_ptr keeps its
        // address fixed while the vector grows and moves its elements.
        feeds.push_back(std::make_unique<qCBasicInfoFeed>());
        qIInfoFeed::Register(feeds.back().get());
    }
    EXPECT_EQ(qIInfoFeed::GetRegistry().GetCapacity(), 16u);
    // Destroys the last five feeds, and each one takes itself out of the registry.
    feeds.resize(4);
    EXPECT_EQ(qIInfoFeed::GetRegistry().GetCapacity(), 8u);
}

TEST(InfoFeedTest, DumpAllWritesHeadersAndLines)
{
    LinesFeed gl("OpenGL", 5);
    qCBasicInfoFeed build("Build"_qs, "1.2"_qs);
    qCBasicInfoFeed low("Low"_qs);
    low.m_iPriority = -1;
    // Registered from lowest to highest priority, the reverse of the expected output, so the dump
    // cannot pass by following registration order.
    qIInfoFeed::Register(&low);
    qIInfoFeed::Register(&build);
    qIInfoFeed::Register(&gl);

    // The text already present must survive, which shows that DumpAll appends.
    qCTString<qChar> out("Info feeds:\n\n");
    qIInfoFeed::DumpAll(out);
    // An empty value still gets its line, with the space after the colon kept. The (0) of Build is
    // the priority a feed has when none is set.
    EXPECT_STREQ(out.CStr(), "Info feeds:\n\n"
                             "\n====  (5) OpenGL ====\n"
                             " * Driver : 'NULL'\n"
                             " * Count : 3\n"
                             "\n====  (0) Build ====\n"
                             " * Value : 1.2\n"
                             "\n====  (-1) Low ====\n"
                             " * Value : \n");
}

TEST(InfoFeedTest, TypedValueLines)
{
    // Code 0x502 is listed twice to show that the first match wins. The number itself is printed
    // in decimal, as 1282.
    static const qSErrorCodeText kErrors[] = {{0, "No error"}, {0x502, "Invalid operation"}, {0x502, "Shadowed"}};
    qCTString<qChar> out;
    qCStringInfoFeedParam param(out);
    param.AddBool("On"_qs, true);
    param.AddBool("Off"_qs, false);
    param.AddFloat("Half"_qs, 0.5f);
    // Large floats switch to exponent form, as printf's %g does: 1.0e7 becomes 1e+07.
    param.AddFloat("Big"_qs, 1.0e7f);
    param.AddInt("Int"_qs, -7);
    // 4000000000 is above the largest signed 32-bit value, 2147483647, so it would come out
    // negative if it were printed as signed.
    param.AddUInt("UInt"_qs, 4000000000u);
    param.AddErrorCode("Error"_qs, 0x502, kErrors);
    param.AddErrorCode("Missing"_qs, 7, kErrors);
    // Error codes are printed as signed: 0x80004005 is 2147500037, and subtracting 4294967296
    // gives -2147467259.
    param.AddErrorCode("Negative"_qs, 0x80004005u, kErrors);
    EXPECT_STREQ(out.CStr(), " * On : true\n"
                             " * Off : false\n"
                             " * Half : 0.5\n"
                             " * Big : 1e+07\n"
                             " * Int : -7\n"
                             " * UInt : 4000000000\n"
                             " * Error : 1282 : Invalid operation\n"
                             " * Missing : 7 : Unknown error code\n"
                             " * Negative : -2147467259 : Unknown error code\n");
}

TEST(InfoFeedTest, BasicParamCollectsEntries)
{
    qCBasicInfoFeedParam param;
    qCBasicInfoFeed named("Name only"_qs);
    // A basic feed writes one value under the key "Value", even when it was given only a name. It
    // lands in the values, while AddText below fills the separate list of texts.
    named.Feed(param);
    param.AddText("Vendor"_qs, "Mesa"_qs);
    ASSERT_EQ(param.GetValues().GetCount(), 1u);
    EXPECT_STREQ(param.GetValues()[0].m_sKey.CStr(), "Value");
    EXPECT_TRUE(param.GetValues()[0].m_sText.IsEmpty());
    EXPECT_EQ(param.GetValues()[0].m_uFlag, 0);
    ASSERT_EQ(param.GetTexts().GetCount(), 1u);
    EXPECT_STREQ(param.GetTexts()[0].m_sKey.CStr(), "Vendor");
    EXPECT_STREQ(param.GetTexts()[0].m_sText.CStr(), "Mesa");

    qCBasicInfoFeed empty;
    EXPECT_TRUE(empty.GetName().IsEmpty());
    EXPECT_TRUE(empty.m_sValue.IsEmpty());
    EXPECT_EQ(empty.m_iPriority, 0);
}
