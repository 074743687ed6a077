/*
 * Covers bitmap fonts from reading to use: the text form, the binary form, glyph lookup with
 * fallbacks, language variants, and the sample fonts loaded through the resource library. Small
 * helpers build font text in memory, and the parsed data keeps its glyphs in file order beside an
 * index from character code to glyph number, with -1 for none. Most tests need only the started
 * meta system; those on the sample fonts also open the resource database and unload everything
 * again. Refused input must leave no glyphs and, for text, an error naming file and reason.
 */
#include "render/Font.h"

#include "app/Application.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/files/Path.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/text/Language.h"
#include "meta/MetaTestSupport.h"
#include "render/TextLayout.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
class FontTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Complete up to the glyph count, ending in a line break so that tests can append their own lines.
// The page is 128 x 64, the size later used for the texture coordinates.
const char kHeader[] = "info face=\"Test\" size=16\n"
                       "common lineHeight=16 base=13 scaleW=128 scaleH=64 pages=1 packed=0\n"
                       "page id=0 file=\"Test_0.png\"\n";

// Box and offsets are fixed; only code, position and advance vary. The id starts at character 8,
// which the negative-id case relies on. The line ends in a carriage return and line feed while the
// header uses a bare line feed, so both endings are parsed together.
std::string CharLine(u32 id, i32 x = 0, i32 advance = 10)
{
    return "char id=" + std::to_string(id) + "   x=" + std::to_string(x) +
           " y=2 width=8 height=12 xoffset=1 yoffset=-2 xadvance=" + std::to_string(advance) + " page=0  chnl=15\r\n";
}

// The length is passed along with the text. The file name is made up and serves to be found again
// in the error messages.
bool Parse(qSFontData& data, const std::string& text)
{
    return ParseTextFont(data, text.data(), text.size(), "Test.fnt");
}

// A font with a glyph of advance 10 (8 x 12, offsets 1, -2) for each code.
void MakeFont(qCFont& font, std::initializer_list<u32> codes, i32 advance = 10)
{
    std::string text = kHeader;
    text += "chars count=" + std::to_string(codes.size()) + "\n";
    // Moves on by the glyph width of 8, so the boxes lie side by side. Glyph numbers follow the
    // order of the codes: the third code is glyph 2.
    i32 x = 0;
    for (u32 code : codes)
    {
        text += CharLine(code, x, advance);
        x += 8;
    }
    // A failure leaves only this helper, not the test that called it.
    ASSERT_TRUE(Parse(font.m_oData, text));
    font.m_oData.ComputeTexCoords(128, 64);
}

std::string TempFolder()
{
    const qCTString<> folder = GetTempFolder();
    return std::string(folder.CStr());
}
} // namespace

// Uses three glyphs out of code order, 65, 300 and 66, so that glyph number and code cannot be
// confused. The kerning lines at the end must not make the parse fail.
TEST_F(FontTest, TextFormReadsGlyphsIndexAndBounds)
{
    qSFontData data;
    ASSERT_TRUE(Parse(data, std::string(kHeader) + "chars count=3\r\n" + CharLine('A') + CharLine(300, 8, 12) +
                                "char id=66 x=16 y=0 width=4 height=20 xoffset=0 yoffset=3 xadvance=5 page=0\n" +
                                "kernings count=1\nkerning first=65 second=66 amount=-1\n"));
    EXPECT_EQ(data.m_uLineHeight, 16u);
    EXPECT_EQ(data.m_uBase, 13u);
    EXPECT_EQ(data.m_uScaleW, 128u);
    EXPECT_EQ(data.m_uScaleH, 64u);
    EXPECT_EQ(data.m_uPages, 1u);
    EXPECT_EQ(std::string(data.m_sPageFile.CStr()), "Test_0.png");
    ASSERT_EQ(data.m_vGlyphs.GetCount(), 3u);
    // Glyph 300 grows the index to 301 entries; the codes between stay without glyph.
    ASSERT_EQ(data.m_vCodeIndex.GetCount(), 301u);
    EXPECT_EQ(data.m_vCodeIndex[300], 1);
    // An empty font already has 255 index entries, so codes from 255 up to 299 are the ones added
    // by the growth to 301. They must be filled with -1, because 0 would name the first glyph.
    for (u32 code = 255; code < 300; ++code)
        EXPECT_EQ(data.m_vCodeIndex[code], -1) << code;
    EXPECT_EQ(data.m_vCodeIndex['A'], 0);
    EXPECT_EQ(data.m_vCodeIndex['B'], 2);
    // The largest sum of vertical offset and height: 3 + 20 for the third glyph, against -2 + 12
    // for the other two. The smallest offset, -2, gives the top.
    EXPECT_FLOAT_EQ(data.m_fMaxBottom, 23.0f);
    EXPECT_FLOAT_EQ(data.m_fMinTop, -2.0f);
    EXPECT_FLOAT_EQ(data.m_fScale, 1.0f);

    data.ComputeTexCoords(128, 64);
    // Glyph 1 lies at x 8, y 2 and measures 8 x 12, so it spans 8 to 16 of 128 across and 2 to 14
    // of 64 down.
    const qSGlyph& g = data.m_vGlyphs[1];
    EXPECT_FLOAT_EQ(g.m_fUMin, 8.0f / 128.0f);
    EXPECT_FLOAT_EQ(g.m_fVMin, 2.0f / 64.0f);
    EXPECT_FLOAT_EQ(g.m_fUMax, 16.0f / 128.0f);
    EXPECT_FLOAT_EQ(g.m_fVMax, 14.0f / 64.0f);
}

TEST_F(FontTest, TextFormRefusesWhatItCannotHold)
{
    const std::string twoPages = std::string(kHeader) + "page id=1 file=\"Test_1.png\"\nchars count=0\n";
    // Each case pairs a damaged text with a fragment its error must contain. The limits are tested
    // one step beyond: 65537 glyphs against 65536, and code 0x110000 against the last Unicode code
    // 0x10FFFF. Neither the negative count nor the excessive one is followed by glyph lines, so
    // the count itself must be refused.
    const struct
    {
        const char* m_pCase;
        std::string m_sText;
        const char* m_pReason;
    } cases[] = {
        {"empty", "", "empty"},
        {"no common line", "info\nchars count=0\n", "line 2"},
        {"common line cut short", "info\ncommon lineHeight=16 base=13 scaleW=128\n", "line 2"},
        {"no page line", "info\ncommon lineHeight=16 base=13 scaleW=1 scaleH=1 pages=1\nchars count=0\n", "page id="},
        {"two pages", twoPages, "more than one page"},
        {"negative count", std::string(kHeader) + "chars count=-1\n", "chars count="},
        {"count beyond 65536", std::string(kHeader) + "chars count=65537\n", "65537 glyphs"},
        {"fewer glyphs than counted", std::string(kHeader) + "chars count=2\n" + CharLine('A'), "glyph 2 of 2"},
        {"negative id", std::string(kHeader) + "chars count=1\n" + CharLine(0).replace(8, 1, "-1"), "glyph 1 of 1"},
        {"id beyond Unicode", std::string(kHeader) + "chars count=1\n" + CharLine(0x110000), "beyond Unicode"},
        {"value beyond 32 bits", std::string(kHeader) + "chars count=1\nchar id=65 x=99999999999 y=0 width=1",
         "glyph 1 of 1"},
        {"glyph line without page", std::string(kHeader) + "chars count=1\nchar id=65 x=0 y=0 width=1 height=1 "
                                                             "xoffset=0 yoffset=0 xadvance=1\n",
         "glyph 1 of 1"},
    };
    for (const auto& c : cases)
    {
        CLogCapture log;
        qSFontData data;
        EXPECT_FALSE(Parse(data, c.m_sText)) << c.m_pCase;
        EXPECT_TRUE(log.Contains({"Test.fnt", c.m_pReason}, qSLogLevel::Error)) << c.m_pCase;
        // Holds also where a valid glyph came before the fault, as in the case that counts two
        // glyphs and supplies one.
        EXPECT_EQ(data.m_vGlyphs.GetCount(), 0u) << c.m_pCase;
    }
}

TEST_F(FontTest, BinaryFormRoundTripsAndRefusesBadIndexes)
{
    qCFont font;
    MakeFont(font, {'A', 'B', 0x263A});
    const std::string path = TempFolder() + "FontTest_round.fnb";
    const qCTString<> enginePath(path.c_str());
    ASSERT_TRUE(WriteBinaryFont(font.m_oData, enginePath));
    qCTVector<u8> bytes;
    ASSERT_TRUE(ReadBinaryFile(qCFilePath(enginePath), bytes));
    // Checked before three words are copied out of the buffer.
    ASSERT_GE(bytes.GetCount(), 12u);
    u32 words[3];
    std::memcpy(words, bytes.GetData(), 12);
    EXPECT_EQ(words[0], 16u); // the version word
    EXPECT_EQ(words[1], 0u);  // no flags
    EXPECT_EQ(words[2], 3u);  // the record version

    qSFontData read;
    ASSERT_TRUE(ReadBinaryFont(read, enginePath));
    ASSERT_EQ(read.m_vGlyphs.GetCount(), 3u);
    // Compares the raw bytes, so the floats, texture coordinates included, must survive exactly
    // and not just nearly.
    EXPECT_EQ(std::memcmp(read.m_vGlyphs.GetData(), font.m_oData.m_vGlyphs.GetData(), 3 * sizeof(qSGlyph)), 0);
    ASSERT_EQ(read.m_vCodeIndex.GetCount(), font.m_oData.m_vCodeIndex.GetCount());
    EXPECT_EQ(read.m_vCodeIndex[0x263A], 2);
    EXPECT_EQ(std::string(read.m_sPageFile.CStr()), "Test_0.png");
    EXPECT_EQ(read.m_uLineHeight, 16u);
    EXPECT_FLOAT_EQ(read.m_fMinTop, -2.0f);

    // Index entries must be -1 or name a glyph; the version word must be one of the format's.
    // Header 8 bytes, record fields 28, glyph count 4, three glyphs of 52, the index count 4.
    const u32 indexAt = 8 + 28 + 4 + 3 * 52 + 4;
    // Each case overwrites one 32-bit word. With three glyphs, 3 is the first number past the end,
    // and 0xFFFFFFFE reads as -2 when signed. The glyph count sits at 4 + 4 + 28 = 36, right
    // behind the record fields.
    const struct
    {
        const char* m_pCase;
        u32 m_uOffset;
        u32 m_uValue;
    } cases[] = {
        {"entry past the glyphs", indexAt + 4 * 'A', 3},
        {"entry below -1", indexAt + 4 * 'B', 0xFFFFFFFEu},
        {"version word 1", 0, 1},
        {"tag without a class header", 0, 0xAABB1111u},
        {"not a version", 0, 0x10000u},
        {"glyph count beyond 65536", 4 + 4 + 4 * 7, 65537},
    };
    for (const auto& c : cases)
    {
        // Copied anew for each case, so that only one word is wrong at a time.
        qCTVector<u8> bad(bytes);
        std::memcpy(bad.GetData() + c.m_uOffset, &c.m_uValue, 4);
        qCMemoryViewStream stream(bad.GetData(), bad.GetCount());
        CLogCapture log;
        qSFontData refused;
        EXPECT_FALSE(ReadBinaryFont(refused, stream)) << c.m_pCase;
        EXPECT_EQ(refused.m_vGlyphs.GetCount(), 0u) << c.m_pCase;
    }

    // The older tagged form: the tag and a class header in place of the version word and flags.
    struct SClassRecord
    {
        std::string m_sName;
        u32 m_uMajor, m_uMinor;
    };
    // Builds the tagged form from a list of class records. Each one is written as name length,
    // name without terminator, major and minor version, and no count precedes them.
    const auto tagged = [&](const std::vector<SClassRecord>& header) {
        std::vector<u8> out;
        const auto word = [&out](u32 v) { out.insert(out.end(), reinterpret_cast<u8*>(&v), reinterpret_cast<u8*>(&v) + 4); };
        word(0xAABB1111u);
        for (const SClassRecord& record : header)
        {
            word(u32(record.m_sName.size()));
            out.insert(out.end(), record.m_sName.begin(), record.m_sName.end());
            word(record.m_uMajor);
            word(record.m_uMinor);
        }
        // Skips the version word and the flags; from the record version on, the bytes are the same
        // in both forms.
        out.insert(out.end(), bytes.GetData() + 8, bytes.GetData() + bytes.GetCount());
        return out;
    };
    // The two readable headers both end with qISerializable, with or without a class above it. The
    // last one has a minor version of 0x10000, one more than 16 bits can hold.
    const struct
    {
        const char* m_pCase;
        std::vector<u8> m_vBytes;
        bool m_bRead;
    } forms[] = {
        {"own class over the base", tagged({{"qCFontData", 1, 3}, {"qISerializable", 1, 0}}), true},
        {"the base alone", tagged({{"qISerializable", 1, 0}}), true},
        {"a version beyond 16 bits", tagged({{"qISerializable", 1, 0x10000}}), false},
    };
    for (const auto& f : forms)
    {
        qCMemoryViewStream stream(f.m_vBytes.data(), u32(f.m_vBytes.size()));
        CLogCapture log;
        qSFontData old;
        EXPECT_EQ(ReadBinaryFont(old, stream), f.m_bRead) << f.m_pCase;
        // A refused form has no glyphs to compare, and the index reads below would have nothing to
        // read.
        if (!f.m_bRead)
            continue;
        ASSERT_EQ(old.m_vGlyphs.GetCount(), 3u) << f.m_pCase;
        EXPECT_EQ(std::memcmp(old.m_vGlyphs.GetData(), font.m_oData.m_vGlyphs.GetData(), 3 * sizeof(qSGlyph)), 0);
        EXPECT_EQ(old.m_vCodeIndex[0x263A], 2) << f.m_pCase;
        EXPECT_EQ(std::string(old.m_sPageFile.CStr()), "Test_0.png") << f.m_pCase;
    }
    DeleteFile(qCFilePath(enginePath), false);
}

TEST_F(FontTest, EmptyFontHasEmptyBoundsAndMeasuresNothing)
{
    qCFont font;
    ASSERT_TRUE(Parse(font.m_oData, std::string(kHeader) + "chars count=0\n"));
    // With no glyph to widen them, the bounds stay at the extreme float values they start from:
    // lowest for the bottom, highest for the top. Code that uses the bounds has to expect this for
    // an empty font.
    EXPECT_EQ(font.m_oData.m_fMaxBottom, -3.4028235e38f);
    EXPECT_EQ(font.m_oData.m_fMinTop, 3.4028235e38f);
    EXPECT_EQ(font.m_oData.m_vCodeIndex.GetCount(), 255u);
    // A page line without a file names no page rather than failing the font.
    ASSERT_TRUE(Parse(font.m_oData, "info\ncommon lineHeight=16 base=13 scaleW=1 scaleH=1 pages=1\npage id=0\n"
                                    "chars count=0\n"));
    EXPECT_TRUE(font.m_oData.m_sPageFile.IsEmpty());
    qCVec2 size;
    qCFont::MeasureText(size, font, "Hello\nworld", 2.0f);
    EXPECT_EQ(size.m_fX, 0.0f);
    EXPECT_EQ(MeasureTextWidth(font, "Hello", 1.0f), 0.0f);
    qS2dQuad quads[8];
    // Set to a value the layout cannot produce with room for 8 quads, so the zero afterwards shows
    // that the count was written.
    u32 count = 99;
    EXPECT_EQ(qCFont::LayoutText(font, quads, 8, count, "Hello"_qs, 0, 0, qSTextDrawStyle()), 0u);
    EXPECT_EQ(count, 0u);
}

// Compares three lookups on the same codes. FindGlyph falls back on a similar ASCII glyph,
// FindLayoutGlyph also rejects a glyph without advance, and FindGlyphOrDel takes the exact glyph
// or else that of code 127, without trying a similar one.
TEST_F(FontTest, GlyphLookupFallsBackOnClosestAscii)
{
    qCFont font;
    MakeFont(font, {'e', '\'', 127, 0x263A});
    font.m_oData.m_vGlyphs[3].m_fXAdvance = 0.0f; // a glyph without advance
    const qSGlyph* e = font.FindGlyphExact('e');
    const qSGlyph* apostrophe = font.FindGlyphExact('\'');
    const qSGlyph* del = font.FindGlyphExact(127);
    // The pointers lead into the font's glyph list and serve as expected values below, so the list
    // must not change from here on.
    ASSERT_TRUE(e && apostrophe && del);
    const struct
    {
        u32 m_uCode;
        const qSGlyph* m_pFind;
        const qSGlyph* m_pLayout;
        const qSGlyph* m_pOrDel;
    } cases[] = {
        {0xE9, e, e, del},                   // e acute
        {0x2019, apostrophe, apostrophe, del}, // typographic apostrophe
        {'"', apostrophe, apostrophe, del},  // double quote falls back on the apostrophe
        {'\t', nullptr, nullptr, del},       // no closer counterpart
        {0x4E00, nullptr, nullptr, del},     // no ASCII counterpart
        {0x263A, &font.m_oData.m_vGlyphs[3], nullptr, &font.m_oData.m_vGlyphs[3]},
        {0x7FFFFFFF, nullptr, nullptr, del},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(font.FindGlyph(c.m_uCode), c.m_pFind) << c.m_uCode;
        EXPECT_EQ(font.FindLayoutGlyph(c.m_uCode), c.m_pLayout) << c.m_uCode;
        EXPECT_EQ(font.FindGlyphOrDel(c.m_uCode), c.m_pOrDel) << c.m_uCode;
    }

    qCTVector<u32> positions;
    qCTVector<u32> codes;
    // The text holds e, e acute, a line feed, a control character and U+263A. Positions count
    // characters, not bytes, so the last is at 4. It is reported missing although its glyph
    // exists, because that glyph has no advance; e acute is reported despite its fallback. The two
    // control characters are left out.
    font.CollectMissingGlyphs("e\xC3\xA9\n\x01\xE2\x98\xBA"_qs, positions, codes);
    ASSERT_EQ(codes.GetCount(), 2u);
    EXPECT_EQ(codes[0], 0xE9u);
    EXPECT_EQ(positions[0], 1u);
    EXPECT_EQ(codes[1], 0x263Au);
    EXPECT_EQ(positions[1], 4u);
    // Three lines of line height 16.
    EXPECT_FLOAT_EQ(font.GetTextHeight("a\nb\nc"_qs), 48.0f);
}

TEST_F(FontTest, LanguageVariantOfTheFontsGroupIsLoadedInstead)
{
    const std::string folder = TempFolder();
    // The part of the name after the tilde is the language group, here FontSlot; the font reports
    // it as its local group.
    const std::string base = folder + "FontTest~FontSlot";
    const std::string plain = std::string(kHeader) + "chars count=1\n" + CharLine('A');
    // One glyph more than the plain font, so the glyph count alone tells which of the two files
    // was loaded.
    const std::string french = std::string(kHeader) + "chars count=2\n" + CharLine('A') + CharLine('B', 8);
    ASSERT_TRUE(WriteBinaryFile(qCFilePath(qCTString<>((base + ".fnt").c_str())), plain.data(), plain.size()));
    ASSERT_TRUE(WriteBinaryFile(qCFilePath(qCTString<>((base + ".FR.fntl").c_str())), french.data(), french.size()));
    // The group must exist, set to English, before the font is loaded and can join it.
    AddLanguageSlot("FontSlot"_qs, qLanguageEN);
    {
        qCFont font;
        ASSERT_TRUE(font.LoadFromFile(qCTString<>((base + ".fnt").c_str())));
        EXPECT_EQ(std::string(font.m_sLocalGroup.CStr()), "FontSlot");
        EXPECT_EQ(font.m_oData.m_vGlyphs.GetCount(), 1u);
        // A change of the group's language reloads the font from its file, now the French one.
        qSResourceDbEntry entry;
        // The path of the plain file: the reload has to find the French variant from it by itself.
        entry.m_sFullPath = (base + ".fnt").c_str();
        // Set by hand because the font was not loaded through the database; the reload takes its
        // file from this entry.
        font.m_pDatabaseEntry = &entry;
        font.m_uLoaded = 1;
        ASSERT_TRUE(SetSlotLanguage("FontSlot"_qs, qLanguageFR));
        EXPECT_EQ(font.m_oData.m_vGlyphs.GetCount(), 2u);
        // The entry is declared after the font and so is destroyed first; clearing the pointer
        // keeps the font from referring to it while it is torn down.
        font.m_pDatabaseEntry = nullptr;
    }
    // The font left its group: changing the language again calls no one.
    EXPECT_TRUE(SetSlotLanguage("FontSlot"_qs, qLanguageEN));
    // Removes the group again, so that it does not reach the tests that follow.
    DestroyLanguageSlots();

    CLogCapture log;
    qCFont missing;
    EXPECT_FALSE(missing.LoadFromFile(qCTString<>((folder + "FontTest_absent.fnt").c_str())));
    EXPECT_TRUE(log.Contains({"FontTest_absent.fnt", "system font"}, qSLogLevel::Error));
    DeleteFile(qCFilePath(qCTString<>((base + ".fnt").c_str())), false);
    DeleteFile(qCFilePath(qCTString<>((base + ".FR.fntl").c_str())), false);
}

namespace
{
class SampleFontTest : public FontTest
{
protected:
    // The order matters: the root is needed to find the settings, the settings to open the
    // database, and the libraries come last. A failed assertion here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        qCTString<> root;
        AppendExecutableFolder(root);
        root.Append("..\\..\\..\\data\\TiklinsResources\\"_qs);
        // Resolves the steps up from the executable's folder, which were appended as plain text.
        NormalisePath(root, true);
        SetResourceRoots(root);
        qCIniFile settings;
        ASSERT_TRUE(settings.Open(BuildEngineSettingsPath(GetResourceRoot())));
        ASSERT_TRUE(OpenResourceDatabase(settings));
        RegisterLibraries();
    }
    void TearDown() override
    {
        // Resources are unloaded while the database is still open.
        UnloadAllResources();
        CloseResourceDatabase();
    }
};
} // namespace

TEST_F(SampleFontTest, SystemFontLoadsWithItsPageAndStandsInForMissingFonts)
{
    // Each glyph sits in a cell of its own with a clear border: 16-pixel cells (4 clear) on the
    // system font's 256 x 96 page, 64-pixel cells (16 clear) on the menu font's 1024 x 384 one, whose
    // glyph boxes start at their first inked column (4 pixels in).
    const struct
    {
        const char* m_pFile;
        u32 m_uLineHeight, m_uPageWidth, m_uPitch, m_uLeft, m_uGlyph;
        f32 m_fAdvance;
    } fonts[] = {{"SystemFont.fnt", 10, 256, 16, 4, 8, 8.0f}, {"MenuFont.fnt", 40, 1024, 64, 20, 32, 24.0f}};
    for (const auto& f : fonts)
    {
        SCOPED_TRACE(f.m_pFile);
        qCFontPtr font;
        GetFontLibrary().GetResource(qCResourceRef("Ui"_qs, qCTString<>(f.m_pFile)), nullptr, font);
        ASSERT_TRUE(font);
        EXPECT_FALSE(font->IsMissing());
        const qSFontData& data = font->GetData();
        // The printable ASCII characters, codes 32 to 126. At 16 cells a row they need 6 rows,
        // which gives the page height below.
        ASSERT_EQ(data.m_vGlyphs.GetCount(), 95u);
        EXPECT_EQ(data.m_uLineHeight, f.m_uLineHeight);
        const qCTexture* page = font->GetPageTexture().Get();
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->IsMissing());
        EXPECT_EQ(page->GetWidth(), f.m_uPageWidth);
        EXPECT_EQ(page->GetHeight(), 6 * f.m_uPitch);
        const qSGlyph* a = font->FindGlyph('A');
        ASSERT_NE(a, nullptr);
        // 'A' is glyph 33: column 1, row 2.
        EXPECT_FLOAT_EQ(a->m_fUMin, f32(f.m_uPitch + f.m_uLeft) / f32(f.m_uPageWidth));
        // The box ends above the clear border at the foot of row 2. For the system font that is 48
        // - 4 = 44 of 96 pixels, for the menu font 192 - 16 = 176 of 384.
        EXPECT_FLOAT_EQ(a->m_fVMax, f32(3 * f.m_uPitch - (f.m_uPitch - f.m_uGlyph) / 2) / f32(6 * f.m_uPitch));
        EXPECT_EQ(a->m_fXAdvance, f.m_fAdvance);
        EXPECT_EQ(a->m_fWidth, f.m_fAdvance);
    }

    CLogCapture log;
    qCFontPtr missing;
    // An absent file still yields a usable font: a placeholder with the 95 glyphs and a page of
    // its own that is not missing.
    GetFontLibrary().GetResource(qCResourceRef("Ui"_qs, "Absent.fnt"_qs), nullptr, missing);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->IsPlaceholder());
    EXPECT_EQ(missing->GetData().m_vGlyphs.GetCount(), 95u);
    ASSERT_TRUE(missing->GetPageTexture());
    EXPECT_FALSE(missing->GetPageTexture()->IsMissing());
}

// A font still held when the engine tears down lets go of its page before any texture goes: the
// page was destroyed first, and the font then released and destroyed it again.
TEST_F(SampleFontTest, AFontHeldAtTeardownLetsGoOfItsPageFirst)
{
    qCFontPtr font;
    GetFontLibrary().GetResource(qCResourceRef("Ui"_qs, "SystemFont.fnt"_qs), nullptr, font);
    ASSERT_TRUE(font);
    ASSERT_TRUE(font->GetPageTexture());
    // Held past the teardown, as by an owner that outlives it: never released.
    alignas(qCFontPtr) static unsigned char s_aHeld[sizeof(qCFontPtr)];
    ::new (static_cast<void*>(s_aHeld)) qCFontPtr(font);
    // Drops the local reference, so that the one in the static storage is left as the holder. That
    // one was built in raw bytes, so no destructor releases it at exit.
    font.Release();
    // TearDown calls this again after the test, so a second unload with the libraries already gone
    // has to work.
    UnloadAllResources();
    EXPECT_TRUE(GetLibraries().IsEmpty());
}
