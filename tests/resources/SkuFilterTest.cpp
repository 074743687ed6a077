#include "app/SettingsTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "resources/SkuFilter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace
{
class SkuFilterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

std::string Platforms(const qCSkuFiltering& f)
{
    qCTString<qChar> out;
    f.GetPlatformsText(out);
    return out.CStr();
}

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
    EXPECT_EQ(Platforms(Allowing({P::Win32, P::Win64, P::Mac, P::Linux})), "PC");
    EXPECT_EQ(Platforms(Allowing({P::Win64})), "Win64");
    EXPECT_EQ(Platforms(Allowing({P::Win32, P::Win64})), "Win");
    EXPECT_EQ(Platforms(Allowing({P::PS4, P::XOne, P::Switch, P::PS5, P::XSeries})), "Consoles");
    EXPECT_EQ(Platforms(Allowing({P::Android, P::Ios})), "Phones");
    EXPECT_EQ(Platforms(Allowing({P::Ios})), "Ios");
    EXPECT_EQ(Platforms(Allowing({P::Win32, P::WinStore, P::XSeries, P::Android})), "Win32 & WinStore & XSeries & Android");

    qCSkuFiltering pc = Allowing({P::Win32, P::Win64, P::Mac, P::Linux});
    pc.m_bDistribFiltering = true;
    pc.m_abWinDistribAllowed[qSWinDistrib::Steam] = true;
    EXPECT_EQ(Platforms(pc), "Win(Steam) & Mac & Linux(Steam)");

    qCSkuFiltering consoles = Allowing({P::PS4, P::XOne, P::Switch, P::PS5, P::XSeries});
    consoles.m_bDistribFiltering = true;
    consoles.m_abPs4DistribAllowed[qSSceDistrib::SCEJ] = true;
    EXPECT_EQ(Platforms(consoles), "PS4(SCEJ) & PS5 & XOne & XSeries & Switch");
    consoles.m_abPs4DistribAllowed[qSSceDistrib::SCEE] = true;
    EXPECT_EQ(Platforms(consoles), "PS4(SCEE & SCEJ) & PS5 & XOne & XSeries & Switch");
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
    f.m_avCookingOptionsAllowed[P::XOne].Clear();
    f.m_avCookingOptionsAllowed[P::XOne].Append(true);
    EXPECT_EQ(Platforms(f), "XOne(DX11)");
    f.m_avCookingOptionsAllowed[P::XOne].Clear();
    EXPECT_EQ(Platforms(f), "XOne");
}

TEST_F(SkuFilterTest, RelevanceQueries)
{
    qCSkuFiltering f;
    EXPECT_FALSE(f.IsWinDistribRelevant());
    f.m_bDistribFiltering = true;
    f.m_bCookingOptionFiltering = true;
    EXPECT_TRUE(f.IsWinDistribRelevant() && f.IsMacDistribRelevant() && f.IsPs4DistribRelevant() &&
                f.IsPs5DistribRelevant() && f.IsXOneCookingOptionRelevant());
    f.m_bPlatformFiltering = true;
    EXPECT_FALSE(f.IsWinDistribRelevant() || f.IsMacDistribRelevant() || f.IsPs4DistribRelevant() ||
                 f.IsPs5DistribRelevant() || f.IsXOneCookingOptionRelevant());
    f.m_abPlatformsAllowed[P::Linux] = true;
    f.m_abPlatformsAllowed[P::PS5] = true;
    EXPECT_TRUE(f.IsWinDistribRelevant());
    EXPECT_TRUE(f.IsPs5DistribRelevant());
    EXPECT_FALSE(f.IsPs4DistribRelevant());
    f.m_bDistribFiltering = false;
    EXPECT_FALSE(f.IsPs5DistribRelevant());
}

TEST_F(SkuFilterTest, RoundTripAndOlderMinors)
{
    qCSkuFiltering f = Allowing({P::Mac, P::PS5});
    f.m_bProductFiltering = true;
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
    marker.m_abPs5DistribAllowed[3] = true;
    marker.m_bCookingOptionFiltering = true;
    for (const char* minor : {"1.0", "1.1", "1.2"})
    {
        std::string older = text;
        ASSERT_TRUE(SetRecordedVersion(older, "qCSkuFiltering", minor));
        qCSkuFiltering read = marker;
        CLogCapture log;
        // The file still holds the later fields; a loader of the older version must not need them.
        (void)LoadFromText(older, read);
        EXPECT_TRUE(read.m_abPlatformsAllowed[P::Mac]) << minor;
        EXPECT_TRUE(read.m_bCookingOptionFiltering) << minor;
        EXPECT_FALSE(read.GetXOneCookingOptionAllowed(1)) << minor;
        EXPECT_EQ(read.m_abPs5DistribAllowed[3], std::string(minor) != "1.2") << minor;
    }
}

TEST_F(SkuFilterTest, CopyCopiesEveryVector)
{
    qCSkuFiltering a;
    a.m_avCookingOptionsAllowed[P::XOne].Clear();
    qCSkuFiltering b;
    b.SetXOneCookingOptionAllowed(true, 0);
    b = a;
    EXPECT_EQ(b.m_avCookingOptionsAllowed[P::XOne].GetCount(), 0u);
    b = b;
    EXPECT_EQ(b.m_avCookingOptionsAllowed[P::Win32].GetCount(), 2u);
}
