/*
 * Tests a SKU filter: the text it gives for its allowed platforms, which of its sub-filters count,
 * how it loads and saves, and how it copies. The text cases build a filter with Allowing() and
 * compare the wording that Platforms() returns. The loading cases read into a filter that already
 * holds marker values, so a field the stored version lacks can be told from one that was read.
 * MinorZeroFilter() writes the older array form by hand, with lengths the caller may set apart
 * from the elements given.
 */
#include "app/SettingsTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "resources/SkuFilter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace
{
class SkuFilterTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite; saving and loading rely on the meta classes
    // being registered.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

std::string Platforms(const qCSkuFiltering& f)
{
    qCTString<qChar> out;
    f.GetPlatformsText(out);
    return out.CStr();
}

// An empty list still turns platform filtering on, so Allowing({}) permits no platform, while a
// default filter permits them all.
qCSkuFiltering Allowing(std::initializer_list<u32> platforms)
{
    qCSkuFiltering f;
    f.m_bPlatformFiltering = true;
    for (u32 p : platforms)
        f.m_abPlatformsAllowed[p] = true;
    return f;
}

using P = qSPlatform;
} // namespace

TEST_F(SkuFilterTest, PlatformsText)
{
    EXPECT_EQ(Platforms(qCSkuFiltering()), "All platforms");
    EXPECT_EQ(Platforms(Allowing({})), "No platform");
    // A complete family collapses to one name: Win32 and Win64 give "Win", and with Mac and Linux
    // added they give "PC".
    EXPECT_EQ(Platforms(Allowing({P::Win32, P::Win64, P::Mac, P::Linux})), "PC");
    EXPECT_EQ(Platforms(Allowing({P::Win64})), "Win64");
    EXPECT_EQ(Platforms(Allowing({P::Win32, P::Win64})), "Win");
    EXPECT_EQ(Platforms(Allowing({P::PS4, P::XOne, P::Switch, P::PS5, P::XSeries})), "Consoles");
    EXPECT_EQ(Platforms(Allowing({P::Android, P::Ios})), "Phones");
    EXPECT_EQ(Platforms(Allowing({P::Ios})), "Ios");
    // Win32 without Win64 and Android without Ios leave their families incomplete, so each
    // platform is named on its own.
    EXPECT_EQ(Platforms(Allowing({P::Win32, P::WinStore, P::XSeries, P::Android})), "Win32 & WinStore & XSeries & Android");

    qCSkuFiltering pc = Allowing({P::Win32, P::Win64, P::Mac, P::Linux});
    pc.m_bDistribFiltering = true;
    pc.m_abWinDistribAllowed[qSWinDistrib::Steam] = true;
    // Distrib filtering splits "PC" into its parts. The Windows distrib list also governs Linux,
    // hence Steam after both; Mac has no distrib allowed and is named without brackets.
    EXPECT_EQ(Platforms(pc), "Win(Steam) & Mac & Linux(Steam)");

    qCSkuFiltering consoles = Allowing({P::PS4, P::XOne, P::Switch, P::PS5, P::XSeries});
    consoles.m_bDistribFiltering = true;
    consoles.m_abPs4DistribAllowed[qSSceDistrib::SCEJ] = true;
    EXPECT_EQ(Platforms(consoles), "PS4(SCEJ) & PS5 & XOne & XSeries & Switch");
    // SCEE is set after SCEJ yet named first: the text does not follow the order of setting.
    consoles.m_abPs4DistribAllowed[qSSceDistrib::SCEE] = true;
    EXPECT_EQ(Platforms(consoles), "PS4(SCEE & SCEJ) & PS5 & XOne & XSeries & Switch");
    // With every PS4 distrib allowed the brackets go away again, while cooking option 1 alone
    // gives XOne its "(DX12)".
    for (bool& b : consoles.m_abPs4DistribAllowed)
        b = true;
    consoles.m_bCookingOptionFiltering = true;
    consoles.SetXOneCookingOptionAllowed(true, 1);
    EXPECT_EQ(Platforms(consoles), "PS4 & PS5 & XOne(DX12) & XSeries & Switch");
}

TEST_F(SkuFilterTest, ShortXOneVectorReadsMissingEntriesAsFalse)
{
    qCSkuFiltering f = Allowing({P::XOne});
    f.m_bCookingOptionFiltering = true;
    // Entry 0 is DX11 and entry 1 is DX12. With a single stored entry, entry 1 lies past the end
    // and must count as not allowed.
    f.m_avCookingOptionsAllowed[P::XOne].Clear();
    f.m_avCookingOptionsAllowed[P::XOne].Append(true);
    EXPECT_EQ(Platforms(f), "XOne(DX11)");
    // With no entry at all, the text shows the bare platform name, as it does for an empty distrib
    // list.
    f.m_avCookingOptionsAllowed[P::XOne].Clear();
    EXPECT_EQ(Platforms(f), "XOne");
}

TEST_F(SkuFilterTest, RelevanceQueries)
{
    qCSkuFiltering f;
    EXPECT_FALSE(f.IsWinDistribRelevant());
    f.m_bDistribFiltering = true;
    f.m_bCookingOptionFiltering = true;
    // While platform filtering is off every platform counts as allowed, so the distrib and cooking
    // switches alone make all five queries true.
    EXPECT_TRUE(f.IsWinDistribRelevant() && f.IsMacDistribRelevant() && f.IsPs4DistribRelevant() &&
                f.IsPs5DistribRelevant() && f.IsXOneCookingOptionRelevant());
    // Platform filtering now permits nothing, which makes each sub-filter pointless although its
    // own switch is still on.
    f.m_bPlatformFiltering = true;
    EXPECT_FALSE(f.IsWinDistribRelevant() || f.IsMacDistribRelevant() || f.IsPs4DistribRelevant() ||
                 f.IsPs5DistribRelevant() || f.IsXOneCookingOptionRelevant());
    // Linux is enough to make the Windows distribs relevant, since it shares their list.
    f.m_abPlatformsAllowed[P::Linux] = true;
    f.m_abPlatformsAllowed[P::PS5] = true;
    EXPECT_TRUE(f.IsWinDistribRelevant());
    EXPECT_TRUE(f.IsPs5DistribRelevant());
    EXPECT_FALSE(f.IsPs4DistribRelevant());
    // An allowed platform is not enough by itself: the distrib switch must be on too.
    f.m_bDistribFiltering = false;
    EXPECT_FALSE(f.IsPs5DistribRelevant());
}

TEST_F(SkuFilterTest, RoundTripAndOlderMinors)
{
    qCSkuFiltering f = Allowing({P::Mac, P::PS5});
    f.m_bProductFiltering = true;
    // 31 is the last product index, so the round trip covers the far end of the array.
    f.m_abProductsAllowed[31] = true;
    f.m_abPs5DistribAllowed[2] = true;
    f.m_bCookingOptionFiltering = true;
    f.SetXOneCookingOptionAllowed(true, 1);
    const std::string text = SaveToText(f);
    qCSkuFiltering back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    EXPECT_EQ(SaveToText(back), text);
    EXPECT_TRUE(back.m_abProductsAllowed[31]);

    // Older minors stop earlier: everything after the stored data keeps the object's values.
    qCSkuFiltering marker;
    // The saved text has PS5 distrib 2 set and 3 clear; the marker has 3 set, so entry 3 tells
    // whether the array was read.
    marker.m_abPs5DistribAllowed[3] = true;
    marker.m_bCookingOptionFiltering = true;
    for (const char* minor : {"1.0", "1.1", "1.2"})
    {
        std::string older = text;
        ASSERT_TRUE(SetRecordedVersion(older, "qCSkuFiltering", minor));
        // Each minor starts from a fresh copy, because a load writes into the object it is given.
        qCSkuFiltering read = marker;
        CLogCapture log;
        // The file still holds the later fields; a loader of the older version must not need them.
        (void)LoadFromText(older, read);
        EXPECT_TRUE(read.m_abPlatformsAllowed[P::Mac]) << minor;
        EXPECT_TRUE(read.m_bCookingOptionFiltering) << minor;
        // The text allows XOne option 1 and the marker does not, so false means the stored options
        // were not read.
        EXPECT_FALSE(read.GetXOneCookingOptionAllowed(1)) << minor;
        // PS5 distribs are read from 1.2 on: there the stored false replaces the marker, while 1.0
        // and 1.1 leave it true.
        EXPECT_EQ(read.m_abPs5DistribAllowed[3], std::string(minor) != "1.2") << minor;
    }
}

TEST_F(SkuFilterTest, CopyCopiesEveryVector)
{
    qCSkuFiltering a;
    // The source vector is empty and the target's is not, so the assignment has to shrink the
    // target, not just overwrite entries.
    a.m_avCookingOptionsAllowed[P::XOne].Clear();
    qCSkuFiltering b;
    b.SetXOneCookingOptionAllowed(true, 0);
    b = a;
    EXPECT_EQ(b.m_avCookingOptionsAllowed[P::XOne].GetCount(), 0u);
    // Self-assignment must not clear a vector before copying from it; the two Win32 entries have
    // to survive.
    b = b;
    EXPECT_EQ(b.m_avCookingOptionsAllowed[P::Win32].GetCount(), 2u);
}

namespace
{
// A filter of minor 0: three flags, then arrays in the older form ("<array>[%d]" elements, no
// leading comment), each given as its stored length and its elements.
std::string MinorZeroFilter(const std::vector<std::pair<u32, std::string>>& arrays)
{
    // The flags are stored as 1, 0, 1; the middle one is product filtering, the only one the test
    // below expects to be false.
    std::string text = "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=2\n"
                       "*Class0=qISerializable[1941868](1.0)\n*Class1=qCSkuFiltering[321782219](1.0)<[1941868]\n"
                       "*Objects=0\nObject=C1\n{\nb|(null)=1\nb|(null)=0\nb|(null)=1\n";
    for (const auto& [length, bits] : arrays)
    {
        // The length comes from the caller, not from bits.size(), so a test can announce more
        // elements than it supplies.
        text += "u|Array.Length=" + std::to_string(length) + "\n";
        for (size_t i = 0; i < bits.size(); ++i)
            text += "b|<array>[" + std::to_string(i) + "]=" + bits[i] + "\n// \n//\n";
    }
    return text + "}\n";
}
} // namespace

TEST_F(SkuFilterTest, MinorZeroReadsTheOlderArrayForm)
{
    qCSkuFiltering marker;
    marker.m_abPs5DistribAllowed[1] = true;
    marker.m_bCookingOptionFiltering = true;
    marker.m_abWinDistribAllowed[3] = true;

    // Short arrays clear their missing elements; long ones drop the surplus.
    qCSkuFiltering read = marker;
    ASSERT_TRUE(LoadFromText(MinorZeroFilter({{12, "100000000001"},
                                              {33, "010000000000000000000000000000011"},
                                              {2, "11"},
                                              {3, "001"},
                                              {4, "0001"}}),
                             read));
    EXPECT_TRUE(read.m_bPlatformFiltering && read.m_bDistribFiltering && !read.m_bProductFiltering);
    EXPECT_TRUE(read.m_abPlatformsAllowed[0] && read.m_abPlatformsAllowed[11] && !read.m_abPlatformsAllowed[1]);
    EXPECT_TRUE(read.m_abProductsAllowed[1] && read.m_abProductsAllowed[31] && !read.m_abProductsAllowed[0]);
    // Only two Windows entries are stored, so entry 3, true in the marker, is cleared and not
    // kept.
    EXPECT_TRUE(read.m_abWinDistribAllowed[1] && !read.m_abWinDistribAllowed[3]);
    EXPECT_TRUE(read.m_abMacDistribAllowed[2]);
    EXPECT_TRUE(read.m_abPs4DistribAllowed[3]);
    // Minor 0 holds nothing after the five arrays.
    EXPECT_TRUE(read.m_abPs5DistribAllowed[1] && read.m_bCookingOptionFiltering);

    // An array cut short fails the read and leaves its field as it was; the arrays before it are read.
    read = marker;
    read.m_abProductsAllowed[5] = true;
    CLogCapture log;
    // The second array announces 32 elements and gives one. Its stored 1 must not reach entry 0,
    // and entry 5 keeps its earlier value, so a partial array is never applied.
    EXPECT_FALSE(LoadFromText(MinorZeroFilter({{12, "111111111111"}, {32, "1"}}), read));
    EXPECT_TRUE(read.m_abPlatformsAllowed[7]);
    EXPECT_TRUE(read.m_abProductsAllowed[5]);
    EXPECT_FALSE(read.m_abProductsAllowed[0]);
}
