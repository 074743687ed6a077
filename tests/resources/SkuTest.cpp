/*
 * Tests the SKU types: the registered enumerations, the platform helpers, group labels, saving and
 * loading in text and binary form, and the running SKU taken from a label or an ini file. The
 * version tests save a current object, edit its text into an older layout and load that into a
 * second object, whose preset values show which fields were left alone. Group() builds most of the
 * sample groups, and Label() returns the text a group gives for itself. ReadRunningSku() replaces
 * the value that GetRunning() returns, so each check of it follows its own read.
 */
#include "app/SettingsTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "resources/Sku.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
class SkuTest : public ::testing::Test
{
protected:
    // The enumeration lookups and the serialisers need the meta classes registered before any test
    // runs.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

std::string Label(const qCSkuGroup& group)
{
    // Starts with text in the string so that a label appended to it, and not written over it,
    // would fail the comparison.
    qCTString<qChar> out("stale");
    group.GetClassLabel(out);
    return out.CStr();
}

// The numbers are cast to the enumerations without a range check. The defaults of 0 stand for
// OpenGL on Windows and DX11 on XOne.
qCSkuGroup Group(const char* product, u32 platform, u32 win = 0, u32 xone = 0)
{
    qCSkuGroup g;
    g.m_sProduct = qCTStringRef<qChar>(product);
    g.m_ePlatform = qSPlatform::EType(platform);
    g.m_eWinCookingOptions = qSWinCookingOptions::EType(win);
    g.m_eXOneCookingOptions = qSXOneCookingOptions::EType(xone);
    return g;
}

// Returns an empty vector when opening or saving fails, so callers must check for empty before
// they compare or load the bytes.
std::vector<u8> SaveToBinary(qISerializable& root)
{
    qCMemoryBinaryStream stream;
    qCBinarySaver saver;
    if (!saver.Open(stream) || !saver.SerializeRoot(&root, "Object"))
        return {};
    return std::vector<u8>(stream.m_Buffer.begin(), stream.m_Buffer.end());
}

// The root name "Object" matches the one SaveToBinary() writes.
bool LoadFromBinary(const std::vector<u8>& bytes, qISerializable& root)
{
    qCMemoryViewStream stream(bytes.data(), u32(bytes.size()));
    qCBinaryLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&root, "Object");
}
} // namespace

TEST_F(SkuTest, EnumerationsAreRegisteredWithTheirLabelsAndItemIds)
{
    struct Case
    {
        u32 typeId;
        const char* name;
        const char* label;
        u32 count;
        const char* lastLabel;
    };
    const Case cases[] = {
        {0x130D0BD0u, "qSPlatform", "Platform", 12, "WinStore"},
        {0x1312548Du, "qSWinDistrib", "Windows distrib", 4, "EOS"},
        {0x1327E064u, "qSMacDistrib", "Mac distrib", 3, "AppStore"},
        {0x131A43EDu, "qSSceDistrib", "Sce distrib", 4, "SCEAsia"},
        {0x15285687u, "qSWinCookingOptions", "Windows Cooking Options", 2, "DX12"},
        {0x15285C51u, "qSXOneCookingOptions", "XOne Cooking Options", 2, "DX12"},
        {0x15285C61u, "qSPS5CookingOptions", "PS5 Cooking Options", 1, "PGnm"},
        {0x15285C64u, "qSSwitchCookingOptions", "Switch Cooking Options", 1, "OpenGL"},
    };
    for (const Case& c : cases)
    {
        auto* meta = dynamic_cast<qCEnumMetaClass*>(FindMetaClassById(c.typeId));
        // Stops the test here, since a missing or non-enumeration class gives null and the next
        // lines dereference it.
        ASSERT_NE(meta, nullptr) << c.name;
        EXPECT_STREQ(meta->GetName().CStr(), c.name);
        EXPECT_STREQ(meta->GetLabel().CStr(), c.label);
        // Also guards the lookup of the last value: with another count, index count - 1 would not
        // be the last item. The platform count of 12 leaves out kNone, which is 12 itself.
        ASSERT_EQ(meta->GetValueCount(), c.count) << c.name;
        qCMetaEnumValue* last = meta->GetValueAt(c.count - 1);
        EXPECT_STREQ(last->GetName().CStr(), "i");
        EXPECT_STREQ(last->GetLabel().CStr(), c.lastLabel);
        // Item ids follow the type id: the first platform value has id 0x130D0BD1, one above
        // 0x130D0BD0.
        EXPECT_EQ(meta->GetValueAt(0)->GetId(), c.typeId + 1);
    }
}

TEST_F(SkuTest, PlatformHelpers)
{
    EXPECT_STREQ(GetPlatformFolderName(qSPlatform::Switch), "Switch64");
    EXPECT_STREQ(GetPlatformFolderName(qSPlatform::WinStore), "WinStore64");
    EXPECT_STREQ(GetPlatformFolderName(qSPlatform::Linux), "Linux");
    EXPECT_STREQ(GetPlatformFolderName(qSPlatform::kNone), "None");
    u32 mobile = 0, console = 0, windows = 0, xbox = 0, sony = 0;
    // Collects each helper's answers as a bit mask, with bit p set when the helper accepts
    // platform p. The loop includes kNone (12), so a helper that accepted it would set bit 12 and
    // fail its comparison.
    for (u32 p = 0; p <= qSPlatform::kNone; ++p)
    {
        mobile |= u32(IsMobilePlatform(p)) << p;
        console |= u32(IsConsolePlatform(p)) << p;
        windows |= u32(IsWindowsDesktopPlatform(p)) << p;
        xbox |= u32(IsXboxOrWinStorePlatform(p)) << p;
        sony |= u32(IsPlayStationPlatform(p)) << p;
    }
    EXPECT_EQ(mobile, (1u << 7) | (1u << 8));
    // Bits 4, 5, 6, 9 and 10 are PS4, XOne, Switch, PS5 and XSeries. WinStore, bit 11, is in the
    // Xbox mask below but is not a console.
    EXPECT_EQ(console, (1u << 4) | (1u << 5) | (1u << 6) | (1u << 9) | (1u << 10));
    EXPECT_EQ(windows, 3u);
    EXPECT_EQ(xbox, (1u << 5) | (1u << 10) | (1u << 11));
    EXPECT_EQ(sony, (1u << 4) | (1u << 9));
    EXPECT_TRUE(IsPcPlatformName("Tiklins_Linux"_qs));
    EXPECT_TRUE(IsPcPlatformName("MyPcBuild"_qs));
    // The match is case-sensitive: "Linux" and "Pc" are found inside the two names above, but the
    // lower-case "pc_linux" has neither.
    EXPECT_FALSE(IsPcPlatformName("pc_linux"_qs));
    EXPECT_FALSE(IsPcPlatformName("PS5"_qs));
}

TEST_F(SkuTest, GroupLabels)
{
    EXPECT_EQ(Label(Group("A", qSPlatform::Win64, 1)), "A_Win64_DX12");
    EXPECT_EQ(Label(Group("A", qSPlatform::Win32, 0)), "A_Win32_OpenGL");
    // The suffix comes from the option of the group's own platform: Windows option 1 is ignored
    // and XOne option 0 gives DX11.
    EXPECT_EQ(Label(Group("A", qSPlatform::XOne, 1, 0)), "A_XOne_DX11");
    // PS5 gets no suffix, whatever the Windows and XOne options hold.
    EXPECT_EQ(Label(Group("A", qSPlatform::PS5, 1, 1)), "A_PS5");
    // The separator is written even when the product is empty.
    EXPECT_EQ(Label(qCSkuGroup()), "_None");
}

TEST_F(SkuTest, GroupAndSkuRoundTripAndReadOlderVersions)
{
    qCSku sku;
    sku.m_sSkuId = "Tiklins_Linux"_qs;
    sku.m_oMasteringOptions.m_oSkuGroup = Group("Tiklins", qSPlatform::XOne, 1, 1);
    sku.m_oMasteringOptions.m_oSkuGroup.m_ePS4CookingOptions = qSPS4CookingOptions::Gnm;
    sku.m_oMasteringOptions.m_bFlag15 = true;
    const std::string text = SaveToText(sku);
    ASSERT_FALSE(text.empty());
    qCSku back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    EXPECT_EQ(SaveToText(back), text);

    // Group 1.0: no cooking options; they keep what the object held.
    std::string v10 = text;
    ASSERT_TRUE(SetRecordedVersion(v10, "qCSkuGroup", "1.0"));
    // Drop the seven cooking options that follow the platform value of the group.
    const size_t platform = v10.find("=5\n");
    ASSERT_NE(platform, std::string::npos) << v10;
    // Skips the three characters of "=5\n", then moves past seven line ends; the text between the
    // two positions is what gets erased.
    size_t end = platform + 3;
    for (int i = 0; i < 7; ++i)
        end = v10.find('\n', end) + 1;
    v10.erase(platform + 3, end - platform - 3);
    qCSku older;
    // Set to a value other than the default, so that a load which resets the absent options would
    // show.
    older.m_oMasteringOptions.m_oSkuGroup.m_eWinCookingOptions = qSWinCookingOptions::DX12;
    ASSERT_TRUE(LoadFromText(v10, older)) << v10;
    EXPECT_EQ(older.m_oMasteringOptions.m_oSkuGroup.m_ePlatform, qSPlatform::XOne);
    // The saved group had XOne option 1 (DX12). DX11 here is the default of the new object, so
    // nothing was read for it.
    EXPECT_EQ(older.m_oMasteringOptions.m_oSkuGroup.m_eXOneCookingOptions, qSXOneCookingOptions::DX11);
    EXPECT_EQ(older.m_oMasteringOptions.m_oSkuGroup.m_eWinCookingOptions, qSWinCookingOptions::DX12);
    // The flag was set in the saved SKU, so the options outside the shortened group are still read
    // correctly.
    EXPECT_TRUE(older.m_oMasteringOptions.m_bFlag15);
}

// A default group holds the no-platform value: it, and the options and SKU that own one, must
// read back what they save, in both forms.
TEST_F(SkuTest, DefaultGroupRoundTrips)
{
    qCSkuGroup group;
    ASSERT_EQ(u32(group.m_ePlatform), qSPlatform::kNone);
    const std::string text = SaveToText(group);
    // The no-platform value is written as the plain number 12, one past the last real platform.
    ASSERT_NE(text.find("=12\n"), std::string::npos) << text;
    // Starts from another product and platform, so a load that changed nothing would be noticed.
    qCSkuGroup back = Group("Q", qSPlatform::Mac);
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    EXPECT_EQ(u32(back.m_ePlatform), qSPlatform::kNone);
    EXPECT_EQ(Label(back), "_None");
    EXPECT_EQ(SaveToText(back), text);

    const std::vector<u8> binary = SaveToBinary(group);
    ASSERT_FALSE(binary.empty());
    qCSkuGroup fromBinary = Group("Q", qSPlatform::Mac);
    ASSERT_TRUE(LoadFromBinary(binary, fromBinary));
    // Comparing the bytes of a second save checks the whole group, not only the fields named in
    // the test.
    EXPECT_EQ(SaveToBinary(fromBinary), binary);
}

TEST_F(SkuTest, SkuOfMinorZeroConsumesAnObsoleteBool)
{
    qCSku sku;
    sku.m_sSkuId = "Id"_qs;
    std::string text = SaveToText(sku);
    ASSERT_TRUE(SetRecordedVersion(text, "qCSku", "1.0"));
    // The obsolete bool follows the options, at the end of the object's body.
    const size_t close = text.rfind("}");
    ASSERT_NE(close, std::string::npos);
    std::string withBool = text;
    // Puts a line with the value 1 just before the last closing brace: the search finds the line
    // end ahead of the brace, and + 1 moves to the start of the brace's line.
    withBool.insert(text.rfind("\n", close - 1) + 1, "=1\n");
    qCSku back;
    EXPECT_TRUE(LoadFromText(withBool, back)) << withBool;
    EXPECT_STREQ(back.m_sSkuId.CStr(), "Id");
    qCSku missing;
    CLogCapture log;
    // Version 1.0 requires the extra bool, so the same text without it must fail and not fall back
    // to a default.
    EXPECT_FALSE(LoadFromText(text, missing)) << text;
}

TEST_F(SkuTest, OutOfRangeEnumerationsFailTheRead)
{
    qCSkuGroup group = Group("P", qSPlatform::Win64);
    const std::string text = SaveToText(group);
    // 12 is the no-platform value and reads back (see DefaultGroupRoundTrips); 13 is past it.
    for (const char* bad : {"=13\n", "=-1\n", "=4000000000\n"})
    {
        std::string edited = text;
        // The platform is Win64, saved as 1, and the Windows and XOne options are 0, so the edit
        // is aimed at the platform line.
        ASSERT_TRUE(ReplaceOnce(edited, "=1\n", bad)) << text;
        qCSkuGroup back = Group("Q", qSPlatform::Mac);
        CLogCapture log;
        EXPECT_FALSE(LoadFromText(edited, back)) << bad;
        // The value is checked before it is stored: a refused number leaves Mac in place.
        // 4000000000 does not fit a signed 32-bit integer, so it also covers large unsigned input.
        EXPECT_EQ(back.m_ePlatform, qSPlatform::Mac) << bad;
    }
}

TEST_F(SkuTest, SkuAccessors)
{
    qCSku sku;
    // A SKU presets its group to Win32, while a group made on its own starts at kNone.
    EXPECT_EQ(sku.m_oMasteringOptions.m_oSkuGroup.m_ePlatform, qSPlatform::Win32);
    EXPECT_EQ(qCSkuGroup().m_ePlatform, qSPlatform::kNone);
    sku.m_oMasteringOptions.m_bFlag3 = true;
    sku.SetSkuId("X"_qs);
    // Changing the id leaves the mastering options as they were.
    EXPECT_TRUE(sku.m_oMasteringOptions.m_bFlag3);
    // The id set by hand is not kept: for this SKU, which has no product, the computed id is
    // empty.
    sku.ComputeSkuId();
    EXPECT_TRUE(sku.GetSkuId().IsEmpty());
}

TEST_F(SkuTest, RunningSkuLabels)
{
    struct Case
    {
        const char* label;
        const char* product;
        u32 platform;
        bool cheats;
        u32 win, mac, ps4, ps5;
    };
    // Labels read as product, platform, build and distrib, split at underscores; repeated
    // underscores count as one, so "A__Win64__NoCheat_Steam" still has four pieces. Platform names
    // must match exactly: "win64" and "Win64X" fall back to Win32, value 0, whereas a label with
    // no platform piece gives kNone.
    const Case cases[] = {
        {"A_Win64_NoCheatRelease_Steam", "A", qSPlatform::Win64, false, 0, 2, 0, 0},
        {"A_PS4_Beta_SCEJ", "A", qSPlatform::PS4, true, 1, 2, 2, 0},
        {"A_PS5_Beta_SCEA", "A", qSPlatform::PS5, true, 1, 2, 0, 1},
        {"A_Mac_X_AppStore", "A", qSPlatform::Mac, true, 0, 2, 0, 0},
        {"A_win64_X_EOS", "A", qSPlatform::Win32, true, 3, 2, 0, 0},
        {"A_Win64X_X_EOS", "A", qSPlatform::Win32, true, 3, 2, 0, 0},
        {"A__Win64__NoCheat_Steam", "A", qSPlatform::Win64, false, 0, 2, 0, 0},
        {"A_XOne_Dev_SCEJ", "A", qSPlatform::XOne, true, 1, 2, 0, 0},
        {"Tiklins_Linux_Dev_NoDRM", "Tiklins", qSPlatform::Linux, true, 1, 2, 0, 0},
        // Fewer pieces: only what they give.
        {"A_Win64", "A", qSPlatform::Win64, false, 1, 2, 0, 0},
        {"A", "A", qSPlatform::kNone, false, 1, 2, 0, 0},
        {"", "", qSPlatform::kNone, false, 1, 2, 0, 0},
        {"____", "", qSPlatform::kNone, false, 1, 2, 0, 0},
        {"\xC3\xA9_\xFF_x_y", "\xC3\xA9", qSPlatform::Win32, true, 0, 2, 0, 0},
    };
    for (const Case& c : cases)
    {
        const qCCurrentSku sku = qCCurrentSku::FromLabel(qCTStringRef<qChar>(c.label));
        EXPECT_STREQ(sku.m_oSkuGroup.m_sProduct.CStr(), c.product) << c.label;
        EXPECT_EQ(u32(sku.m_oSkuGroup.m_ePlatform), c.platform) << c.label;
        // A third piece starting with "NoCheat" turns cheats off and any other turns them on;
        // "A_Win64" has no third piece and leaves them off.
        EXPECT_EQ(sku.m_bCheatsEnabled, c.cheats) << c.label;
        // The fourth piece sets the distrib of the label's platform. For "A_PS4_Beta_SCEJ" PS4
        // becomes 2 while Windows keeps its default 1 (NoDRM). An unknown name gives 0, as with
        // "y" in the last case.
        EXPECT_EQ(u32(sku.m_eWinDistrib), c.win) << c.label;
        EXPECT_EQ(u32(sku.m_eMacDistrib), c.mac) << c.label;
        EXPECT_EQ(u32(sku.m_ePs4Distrib), c.ps4) << c.label;
        EXPECT_EQ(u32(sku.m_ePs5Distrib), c.ps5) << c.label;
        // The label carries no cooking option, so this one stays at 0 in every case.
        EXPECT_EQ(sku.m_oSkuGroup.m_eWinCookingOptions, 0u) << c.label;
    }
}

TEST_F(SkuTest, RunningSkuReaderUsesTheIniFileOrTheDefaults)
{
    // The process id keeps test programs running at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qSkuTest_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "EngineSettings.ini").string();
    {
        std::ofstream ini(path, std::ios::binary);
        // The wanted key sits in the second section and the lines end in CR LF, so the reader has
        // to pass over [Debug] and keep the line ending out of the label.
        ini << "[Debug]\r\nUseRscCache=0\r\n[Resources]\r\nCurrentSkuLabel=Tiklins_Linux_Dev_NoDRM\r\n";
    }
    ReadRunningSku(qCTString<qChar>(path.c_str()));
    EXPECT_STREQ(qCCurrentSku::GetRunning().m_oSkuGroup.m_sProduct.CStr(), "Tiklins");
    EXPECT_EQ(qCCurrentSku::GetRunning().m_oSkuGroup.m_ePlatform, qSPlatform::Linux);
    {
        std::ofstream ini(path, std::ios::binary);
        // The label is over 3000 characters long, with its platform piece at the very end.
        ini << "[Resources]\nCurrentSkuLabel=" << std::string(3000, 'x') << "_Win64\n";
    }
    ReadRunningSku(qCTString<qChar>(path.c_str()));
    // The "_Win64" ending has no effect on so long a label; the platform is kNone, and the Linux
    // value of the read before is gone.
    EXPECT_EQ(qCCurrentSku::GetRunning().m_oSkuGroup.m_ePlatform, qSPlatform::kNone);
    std::filesystem::remove_all(folder);
    // The file no longer exists. The read must put the defaults in place, not keep the previous
    // SKU: no product, no platform, NoDRM, AppStore and cheats off.
    ReadRunningSku(qCTString<qChar>(path.c_str()));
    const qCCurrentSku& running = qCCurrentSku::GetRunning();
    EXPECT_TRUE(running.m_oSkuGroup.m_sProduct.IsEmpty());
    EXPECT_EQ(running.m_oSkuGroup.m_ePlatform, qSPlatform::kNone);
    EXPECT_EQ(running.m_eWinDistrib, qSWinDistrib::NoDRM);
    EXPECT_EQ(running.m_eMacDistrib, qSMacDistrib::AppStore);
    EXPECT_FALSE(running.m_bCheatsEnabled);
}
