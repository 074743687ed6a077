/*
 * Saves small object graphs as text and loads them back, and feeds hand-written text to the loader
 * to pin down what it accepts, refuses and stores. Whole graphs go through a save and load pair
 * that names the root "Object"; single values go through a reader that puts a header in front of a
 * given body and opens it. A loader takes its lines from the stream in order, so the calls in a
 * test must follow the order of the lines it was given, and a refused value uses up its line too.
 * Object lifetimes are checked by comparing the live instances of the shared class before and
 * after a load.
 */
#include "serialisation/ObjectTextTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// The helpers keep no state between calls: each one builds its own stream with a saver or loader
// on top. The stream is declared first, so it outlives the object that works on it.
class ObjectTextTest : public ::testing::Test
{
protected:
    // gtest runs this once, before the first test of the suite.
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // The whole text a saver writes for root, or "" when saving fails.
    static std::string Save(qISerializable& root, bool* ok = nullptr)
    {
        qCMemoryTextStream stream;
        qCTextSaver saver;
        // The root is serialised only when Open succeeded. Both failures give the same false, so a
        // test that must tell them apart opens the saver itself.
        const bool saved = saver.Open(stream) && saver.SerializeRoot(&root, "Object");
        if (ok)
            *ok = saved;
        // The length is passed along, so a zero byte in the output would reach the comparisons
        // instead of cutting the text short.
        return saved ? std::string(stream.m_sText.CStr(), stream.m_sText.GetLength()) : std::string();
    }

    // False covers a refused header as well as a refused body. Tests about the body alone open the
    // loader themselves and assert on that first.
    static bool Load(const std::string& text, qISerializable& root)
    {
        qCMemoryTextStream stream;
        stream.m_sText.Assign(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
        qCTextLoader loader;
        return loader.Open(stream) && loader.SerializeRoot(&root, "Object");
    }

    // A loader positioned after a 1.15 header, reading body.
    struct SValueReader
    {
        qCMemoryTextStream stream;
        qCTextLoader loader;
        // The first header line is fixed; version replaces all that follows it up to the body. It
        // therefore has to bring its own flag lines where its version needs them, and its own line
        // ends.
        explicit SValueReader(const std::string& body, const char* version = "//V1.15\n//FLAGS=0\n")
        {
            const std::string text = std::string("//QPROJECT qCTextSaver\n") + version + body;
            stream.m_sText.Assign(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
            opened = loader.Open(stream);
        }
        // Set to false before the constructor body runs, so the result of Open assigned there is
        // what remains. Tests assert on it before reading values.
        bool opened = false;
    };

    // Each line gets its line feed, the last one included, so an expected text built here also
    // demands that the saver ends its final line.
    static std::string Lines(std::initializer_list<const char*> lines)
    {
        std::string text;
        for (const char* line : lines)
            (text += line) += '\n';
        return text;
    }
};

TEST_F(ObjectTextTest, SmallGraphIsWrittenLineForLine)
{
    qCTextExampleA a;
    // A class line holds name, id and version, then the parent's id after "<". The root line
    // refers to the class by its place in the table, not by id: C1 is qCTextExampleA with id 200,
    // whose parent 100 is Class0.
    EXPECT_EQ(Save(a), Lines({"//QPROJECT qCTextSaver", "//V1.15", "//FLAGS=0", "*Classes=3",
                              "*Class0=qCTextExampleB[100](1.0)<[1941868]", "*Class1=qCTextExampleA[200](1.0)<[100]",
                              "*Class2=qISerializable[1941868](1.0)", "*Objects=0", "Object=C1", "{", "f|Value=1.5",
                              "}"}));
    qCTextExampleA back;
    // The constructor already sets 1.5, so the value is wiped first; otherwise a load that stored
    // nothing would pass.
    back.m_fValue = 0;
    ASSERT_TRUE(Load(Save(a), back));
    EXPECT_EQ(back.m_fValue, 1.5f);
}

TEST_F(ObjectTextTest, CookedHeaderCarriesTheFlag)
{
    qCMemoryTextStream stream;
    qCTextSaver saver;
    // The flag has to be set before Open, because Open writes the header. FLAGS is the number of
    // FLAG lines that follow, here 1.
    saver.SetCooked(true);
    ASSERT_TRUE(saver.Open(stream));
    EXPECT_STREQ(stream.m_sText.CStr(), "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=1\n//FLAG:Cooked=1\n");
}

TEST_F(ObjectTextTest, GraphRoundTripKeepsValuesAndSharedReferences)
{
    qCTextThing thing;
    thing.m_iBase = -12;
    thing.m_fFloat = 0.1f;
    thing.m_sText = "a\\b\nc\rd";
    // Three characters, the first with code 233 (0xE9) and the last the highest a 16-bit character
    // can hold.
    thing.m_sWide = u"\u00e9x\uffff";
    thing.m_uByte = 255;
    thing.m_bFlag = true;
    thing.m_uUnsigned = 4294967295u;
    thing.m_iBig = std::numeric_limits<i64>::min();
    thing.m_uBig = std::numeric_limits<u64>::max();
    thing.m_uAdded = 99;
    // 7 shares no factor with 256, so the pattern runs through all 256 byte values before it
    // repeats.
    for (u32 i = 0; i < sizeof(thing.m_aData); ++i)
        thing.m_aData[i] = u8(i * 7);
    // Five characters without a terminator; the check after the load compares the same five bytes.
    std::memcpy(thing.m_aChars, "chars", 5);
    thing.m_oPart.m_sName = "part";
    // One shared object is reached through two members and points back at the root. The graph thus
    // has both a duplicate reference and a cycle, and neither may lead to a second copy.
    thing.m_pFirst = new qCTextShared;
    thing.m_pFirst->m_iValue = 5;
    thing.m_pFirst->m_pBack = &thing;
    thing.m_pSecond = thing.m_pFirst;
    thing.m_pSelf = &thing;

    const std::string text = Save(thing);
    ASSERT_FALSE(text.empty());
    // The shared class's id has its top bit set and is written unsigned.
    EXPECT_NE(text.find("[2656764163](1.0)"), std::string::npos);
    // Nine significant digits are enough to get the same float back, so 0.1f is written with its
    // rounding visible.
    EXPECT_NE(text.find("f|Float=0.100000001\n"), std::string::npos);
    // The escaped form drops carriage returns.
    EXPECT_NE(text.find("s|Text=a\\\\b\\ncd\n"), std::string::npos);
    // Wide text is written as a length and one number per character, not as an escaped line.
    EXPECT_NE(text.find("qCStringW|Wide\nver=0\nu|length=3\nu|char=233\n"), std::string::npos);
    // 2049 bytes are one more than a chunk holds, so a second chunk carries the last byte.
    EXPECT_NE(text.find("Data(bin)=LEN 2049 CHUNKS 2 CHUNKSIZE 2048\n"), std::string::npos);
    // Two members point at the shared object, yet the table lists it once; the root is not counted
    // in it.
    EXPECT_NE(text.find("*Objects=1\n*SingleObject0=C"), std::string::npos);
    // "&0" is an index into the object table, MAIN stands for the root and NULL for a null
    // pointer.
    EXPECT_NE(text.find("First=&0\nSecond=&0\nSelf=MAIN\nNull=NULL\n"), std::string::npos);

    // Counted while thing's own shared object is alive, so the baseline includes it and the load
    // may add exactly one.
    const int alive = qCTextShared::Alive();
    {
        qCTextThing back;
        // Starts non-null, so the load has to store the null and cannot just skip the member.
        back.m_pNull = &back;
        ASSERT_TRUE(Load(text, back));
        EXPECT_EQ(back.m_iBase, -12);
        EXPECT_EQ(back.m_fFloat, 0.1f);
        EXPECT_TRUE(back.m_sText == qCTString<qChar>("a\\b\ncd"));
        EXPECT_TRUE(back.m_sWide == thing.m_sWide);
        EXPECT_EQ(back.m_uByte, 255);
        EXPECT_TRUE(back.m_bFlag);
        EXPECT_EQ(back.m_uUnsigned, 4294967295u);
        EXPECT_EQ(back.m_iBig, thing.m_iBig);
        EXPECT_EQ(back.m_uBig, thing.m_uBig);
        EXPECT_EQ(back.m_uAdded, 99u);
        EXPECT_EQ(std::memcmp(back.m_aData, thing.m_aData, sizeof(thing.m_aData)), 0);
        EXPECT_EQ(std::memcmp(back.m_aChars, "chars", 5), 0);
        EXPECT_TRUE(back.m_oPart.m_sName == qCTString<qChar>("part"));
        ASSERT_NE(back.m_pFirst, nullptr);
        EXPECT_EQ(back.m_pFirst, back.m_pSecond);
        EXPECT_EQ(back.m_pFirst->m_iValue, 5);
        // MAIN resolves to the root being loaded, so the pointer leads to back and not to the
        // saved thing.
        EXPECT_EQ(back.m_pFirst->m_pBack, &back);
        EXPECT_EQ(back.m_pSelf, &back);
        EXPECT_EQ(back.m_pNull, nullptr);
        EXPECT_EQ(qCTextShared::Alive(), alive + 1);
    }
    // Once back has gone out of scope the count is at the baseline again, so the loaded shared
    // object was freed with it.
    EXPECT_EQ(qCTextShared::Alive(), alive);
}

TEST_F(ObjectTextTest, AnInfiniteFloatFailsTheSave)
{
    for (float value : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
    {
        // A fresh capture for each sign, so the message logged for the first value cannot satisfy
        // the check for the second.
        CLogCapture log;
        qCTextThing thing;
        thing.m_fFloat = value;
        // Starts as true, so the false below has to come from the save.
        bool ok = true;
        Save(thing, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(log.Contains("infinite"));
    }
}

TEST_F(ObjectTextTest, NaNZeroBytesAndCarriageReturnsTakeTheirWrittenForms)
{
    // What each text is written as and what it reads back as.
    struct SCase
    {
        // A std::string with an explicit length, since a plain literal would end at the zero byte
        // in "a\0b". The expected result shows that the written text stops there: only "a" is
        // saved.
        std::string text;
        const char* line;
        std::string back;
    } cases[] = {
        {std::string("a\0b", 3), "s|Text=a\n", "a"},
        {"Data\rock", "s|Text=Dataock\n", "Dataock"},
        {"\r\n", "s|Text=\\n\n", "\n"},
        {"plain", "s|Text=plain\n", "plain"},
    };
    for (const SCase& c : cases)
    {
        qCTextThing thing;
        // NaN is accepted where an infinity fails the save, so each case also carries one through
        // the round trip.
        thing.m_fFloat = std::numeric_limits<float>::quiet_NaN();
        thing.m_sText.Assign(qCTStringRef<qChar>(c.text.c_str(), u32(c.text.size())));
        bool ok = false;
        const std::string text = Save(thing, &ok);
        ASSERT_TRUE(ok) << c.line;
        EXPECT_NE(text.find(c.line), std::string::npos) << c.line;
        EXPECT_NE(text.find("f|Float=nan\n"), std::string::npos);
        qCTextThing back;
        ASSERT_TRUE(Load(text, back)) << c.line;
        EXPECT_TRUE(std::isnan(back.m_fFloat));
        EXPECT_EQ(std::string(back.m_sText.CStr(), back.m_sText.GetLength()), c.back);
    }
    // A backslash before any other letter than n is kept: "Data\rock" stays as it stands.
    SValueReader r(Lines({"s|Text=Data\\rock", "f|F=-nan"}));
    ASSERT_TRUE(r.opened);
    qCTString<qChar> text;
    float f = 0;
    EXPECT_TRUE(r.loader.SerializeString(text, "Text"));
    EXPECT_TRUE(text == qCTString<qChar>("Data\\rock"));
    EXPECT_TRUE(r.loader.SerializeFloat(f, "F"));
    EXPECT_TRUE(std::isnan(f));
}

TEST_F(ObjectTextTest, ValueLinesParseAsSpecified)
{
    // Each value line read through one operation: whether it succeeds and what it stores.
    SValueReader r(Lines({"\t\tb|B=1", "// comment", "{", "", "}", "b|B=2", "uc|C=255", "uc|C=256", "u|U=-1",
                          "u|U=4294967295", "i|I=99999999999", "i|I=-99999999999", "i|I=x", "s|odd=name=42",
                          "f|F=inf", "f|F=1e3", "f|F=", "i|L=9223372036854775808", "u|L=-1", "u|L=abc"}));
    // Leading tabs are skipped, and so are comment, brace and empty lines ahead of a value. The
    // second SerializeBool therefore gets as far as "b|B=2" and fails on the 2; had it stopped at
    // the comment, the SerializeUChar after it would not find "uc|C=255".
    ASSERT_TRUE(r.opened);
    qCTextLoader& l = r.loader;
    bool b = false;
    u8 c = 0;
    // Starts at 7 to show that the refused -1 still overwrites the variable, with 0.
    u32 u = 7;
    i32 i = 0;
    float f = 0;
    i64 big = 0;
    u64 ubig = 0;
    EXPECT_TRUE(l.SerializeBool(b, "B"));
    EXPECT_TRUE(b);
    EXPECT_FALSE(l.SerializeBool(b, "B"));
    EXPECT_TRUE(l.SerializeUChar(c, "C"));
    EXPECT_EQ(c, 255);
    EXPECT_FALSE(l.SerializeUChar(c, "C"));
    EXPECT_FALSE(l.SerializeUInt(u, "U"));
    EXPECT_EQ(u, 0u);
    EXPECT_TRUE(l.SerializeUInt(u, "U"));
    EXPECT_EQ(u, 4294967295u);
    // 32-bit signed values out of range are clamped and the read succeeds: 99999999999 gives the
    // largest i32 and -99999999999 the smallest. Only text without a number, such as "x", fails.
    EXPECT_TRUE(l.SerializeInt(i, "I"));
    EXPECT_EQ(i, std::numeric_limits<i32>::max());
    EXPECT_TRUE(l.SerializeInt(i, "I"));
    EXPECT_EQ(i, std::numeric_limits<i32>::min());
    EXPECT_FALSE(l.SerializeInt(i, "I"));
    qCTString<qChar> odd;
    // The value begins after the "=" that follows the name, so a later "=" belongs to the value:
    // "odd=name=42" gives "name=42".
    EXPECT_TRUE(l.SerializeString(odd, "odd"));
    EXPECT_STREQ(odd.CStr(), "name=42");
    // An infinity is refused, but it has already been stored when the call returns false.
    EXPECT_FALSE(l.SerializeFloat(f, "F"));
    EXPECT_TRUE(std::isinf(f));
    EXPECT_TRUE(l.SerializeFloat(f, "F"));
    EXPECT_EQ(f, 1000.0f);
    EXPECT_FALSE(l.SerializeFloat(f, "F"));
    // The 64-bit reads have other limits than the 32-bit ones. One above the largest i64 fails
    // instead of being clamped, while -1 read as u64 wraps to the largest value and succeeds,
    // though the u32 read refuses it.
    EXPECT_FALSE(l.SerializeInt64(big, "L"));
    EXPECT_TRUE(l.SerializeUInt64(ubig, "L"));
    EXPECT_EQ(ubig, std::numeric_limits<u64>::max());
    EXPECT_FALSE(l.SerializeUInt64(ubig, "L"));
    // The stream is used up: every further value fails.
    EXPECT_FALSE(l.SerializeBool(b, "B"));
}

TEST_F(ObjectTextTest, FloatsReadEveryFormTheCRuntimeReads)
{
    // Plain decimals and the other forms (spaces, signs, hexadecimals, inf, nan, underflow) read
    // alike: the same double, narrowed to float.
    struct SCase
    {
        // The longest leading part that forms a number counts, so "1.5e" gives 1.5 and "7x" gives
        // 7. Values too small become 0, whether in the double already (1e-400) or only when
        // narrowed (1e-50). Values too large fail in either place: 1e400 exceeds a double, while
        // -1e39 fits one but not a float.
        const char* text;
        bool loads;
        float value;
    } cases[] = {
        {"0.1", true, 0.1f},        {"-2.5e-3", true, -2.5e-3f},        {"3.40282347e+38", true, 3.40282347e+38f},
        {"1.5e", true, 1.5f},       {"7x", true, 7.0f},                 {" 1.5", true, 1.5f},
        {"+2", true, 2.0f},         {".5", true, 0.5f},                 {"0x1p3", true, 8.0f},
        {"-0x10", true, -16.0f},    {"1e-50", true, 0.0f},              {"1e-400", true, 0.0f},
        {"1e400", false, 0},        {"-1e39", false, 0},                {"-", false, 0},
        {"x1", false, 0},
    };
    for (const SCase& c : cases)
    {
        SValueReader r(std::string("f|F=") + c.text + "\n");
        ASSERT_TRUE(r.opened);
        // No case expects 9, so a read that reports success without storing anything is noticed.
        float f = 9;
        EXPECT_EQ(r.loader.SerializeFloat(f, "F"), c.loads) << c.text;
        if (c.loads)
        {
            EXPECT_EQ(f, c.value) << c.text;
        }
    }
    // Kept out of the table because NaN compares unequal to itself, which EXPECT_EQ would report
    // as a failure.
    SValueReader nan("f|F=nan\nf|F=-nan\n");
    float f = 0;
    EXPECT_TRUE(nan.loader.SerializeFloat(f, "F"));
    EXPECT_TRUE(std::isnan(f));
    EXPECT_TRUE(nan.loader.SerializeFloat(f, "F"));
    EXPECT_TRUE(std::isnan(f));
}

TEST_F(ObjectTextTest, StringsDecodeEscapesAndRespectCharCapacity)
{
    SValueReader r(Lines({"s|S=a\\\\b\\nc\\q\\", "s|S=", "s|S=plain\\ntext", "s|C=12345678", "s|C=123456789", "s|C=\\\\n"}));
    ASSERT_TRUE(r.opened);
    qCTString<qChar> s;
    ASSERT_TRUE(r.loader.SerializeString(s, "S"));
    // A doubled backslash becomes one and "\n" a line feed. The unknown "\q" and the lone
    // backslash at the end of the line stay as they are.
    EXPECT_STREQ(s.CStr(), "a\\b\nc\\q\\");
    ASSERT_TRUE(r.loader.SerializeString(s, "S"));
    // An empty value is a success and replaces the text left by the previous read.
    EXPECT_EQ(s.GetLength(), 0u);
    ASSERT_TRUE(r.loader.SerializeString(s, "S"));
    EXPECT_STREQ(s.CStr(), "plain\ntext");
    // The capacity passed is 8, and the ninth byte lies outside it. Eight characters fit exactly,
    // with no room needed for a terminator; nine are refused, and the ninth must not land in
    // chars[8].
    char chars[9] = "xxxxxxxx";
    EXPECT_TRUE(r.loader.SerializeChars(chars, 8, "C"));
    EXPECT_EQ(std::memcmp(chars, "12345678", 8), 0);
    EXPECT_EQ(chars[8], 0);
    EXPECT_FALSE(r.loader.SerializeChars(chars, 8, "C"));
    EXPECT_EQ(chars[8], 0);
    // A saved backslash followed by "n" is written as two backslashes and "n": it reads back as
    // backslash, "n", not as a backslash and a line feed.
    char pair[3] = "xx";
    EXPECT_TRUE(r.loader.SerializeChars(pair, 2, "C"));
    EXPECT_EQ(pair[0], '\\');
    EXPECT_EQ(pair[1], 'n');
    // Past the last line a string is missing, not empty.
    EXPECT_FALSE(r.loader.SerializeString(s, "S"));
}

TEST_F(ObjectTextTest, ByteBlocksAreChunkedAndChecked)
{
    // Writing: 0 bytes is one line; 2049 bytes end in a chunk of four characters.
    {
        qCMemoryTextStream stream;
        qCTextSaver saver;
        ASSERT_TRUE(saver.Open(stream));
        // Drops the header that Open wrote, so the search below can demand that the first block
        // starts at offset 0.
        stream.m_sText.Clear();
        u8 bytes[2049] = {};
        EXPECT_TRUE(saver.SerializeData(bytes, 0, "Empty"));
        EXPECT_TRUE(saver.SerializeData(bytes, 2049, "Full"));
        const std::string text(stream.m_sText.CStr(), stream.m_sText.GetLength());
        EXPECT_EQ(text.find("Empty(bin)=LEN 0 CHUNKS 0 CHUNKSIZE 2048\nFull(bin)=LEN 2049 CHUNKS 2 CHUNKSIZE 2048\n"),
                  0u);
        const size_t chunk0 = text.find("Chunk0=");
        const size_t chunk1 = text.find("\nChunk1=");
        // Base64 turns each started group of 3 bytes into 4 characters: 2048 bytes make 683
        // groups, so 2732 characters. The 7 is the length of "Chunk0=".
        EXPECT_EQ(chunk1 - chunk0 - 7, 2732u);
        // chunk1 points at the line feed, so 8 skips it along with "Chunk1=". The single zero byte
        // left over is padded to "AA==".
        EXPECT_EQ(text.substr(chunk1 + 8), "AA==\n");
    }
    struct SCase
    {
        const char* name;
        const char* lines;
        // The capacity given to the loader, not the size of the buffer. "AQI=" decodes to the two
        // bytes 1 and 2, so it fits room 4, is refused for room 1, and is too short where LEN says
        // 3.
        u32 room;
        bool ok;
    } cases[] = {
        {"two bytes", "D(bin)=LEN 2 CHUNKS 1 CHUNKSIZE 2048\nChunk0=AQI=\n", 4, true},
        {"no chunks", "D(bin)=LEN 5 CHUNKS 0 CHUNKSIZE 2048\n", 0, true},
        {"room too small", "D(bin)=LEN 2 CHUNKS 1 CHUNKSIZE 2048\nChunk0=AQI=\n", 1, false},
        {"chunk shorter than said", "D(bin)=LEN 3 CHUNKS 1 CHUNKSIZE 2048\nChunk0=AQI=\n", 4, false},
        {"bad base64", "D(bin)=LEN 2 CHUNKS 1 CHUNKSIZE 2048\nChunk0=A*I=\n", 4, false},
        {"missing chunk", "D(bin)=LEN 2 CHUNKS 1 CHUNKSIZE 2048\n", 4, false},
        {"bad frame", "D(bin)=LEN 2 CHUNKS\n", 4, false},
        {"more chunks than bytes", "D(bin)=LEN 1 CHUNKS 3 CHUNKSIZE 2048\nChunk0=AQI=\n", 8192, false},
    };
    for (const SCase& c : cases)
    {
        SValueReader r(c.lines);
        ASSERT_TRUE(r.opened);
        u8 out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(r.loader.SerializeData(out, c.room, "D"), c.ok) << c.name;
        // With room 0 and no chunks the read succeeds without storing anything, so there are no
        // bytes to compare.
        if (c.ok && c.room)
        {
            EXPECT_EQ(out[0], 1) << c.name;
            EXPECT_EQ(out[1], 2) << c.name;
        }
        // The first byte beyond the room must still be 9, or the last byte of out when the room is
        // 8 or more. This is checked for refused blocks too.
        EXPECT_EQ(out[c.room < 8 ? c.room : 7], 9) << c.name;
    }
}

TEST_F(ObjectTextTest, OldByteLettersAreRead)
{
    // Each byte is two letters counted from a = 0 to p = 15, the low half first: "ba" is 0x01 and
    // "cp" is 0xF2. The "z" closes the data, so the second line fails without it, and the third
    // fails because 3 bytes are asked of a line that holds 2.
    SValueReader r(Lines({"D=bacpz", "D=bacp", "D=bacpz"}), "//V1.12\n//FLAGS=0\n");
    ASSERT_TRUE(r.opened);
    u8 out[2] = {};
    ASSERT_TRUE(r.loader.SerializeData(out, 2, "D"));
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0xF2);
    EXPECT_FALSE(r.loader.SerializeData(out, 2, "D"));
    EXPECT_FALSE(r.loader.SerializeData(out, 3, "D"));
}

TEST_F(ObjectTextTest, HeaderVersionsAndFlags)
{
    struct SCase
    {
        // Version 1.15 is the newest accepted. 1.2 opens without a FLAGS line, but 1.10 must have
        // one, followed by as many FLAG lines as it states, each with a value. A flag with an
        // unknown name is passed over, and Cooked=0 counts as not cooked.
        const char* header;
        bool ok;
        u16 minor;
        bool cooked;
    } cases[] = {
        {"//V1.15\n//FLAGS=0\n", true, 15, false},
        {"//V1.16\n//FLAGS=0\n", false, 0, false},
        {"//V2.0\n//FLAGS=0\n", false, 0, false},
        {"//V1.2\n", true, 2, false},
        {"//X1.5\n", false, 0, false},
        {"//V1\n", false, 0, false},
        {"//V1.10\n//FLAGS=1\n//FLAG:Cooked=1\n", true, 10, true},
        {"//V1.10\n//FLAGS=2\n//FLAG:Other=x\n//FLAG:Cooked=0\n", true, 10, false},
        {"//V1.10\n//FLAGS=1\n", false, 0, false},
        {"//V1.10\n//FLAGS=1\n//FLAG:Cooked\n", false, 0, false},
        {"//V1.10\n", false, 0, false},
    };
    for (const SCase& c : cases)
    {
        SValueReader r("", c.header);
        EXPECT_EQ(r.opened, c.ok) << c.header;
        if (c.ok)
        {
            EXPECT_EQ(r.loader.GetVersion().m_u16Minor, c.minor) << c.header;
            EXPECT_EQ(r.loader.IsCooked(), c.cooked) << c.header;
        }
    }
}

TEST_F(ObjectTextTest, ReferencesMustNameTableObjects)
{
    // Five objects make 4 the last valid index. Of the refused lines, "&5" is past the end, "&"
    // has no number and "5" lacks the "&".
    SValueReader r(Lines({"R=&4", "R=&5", "R=&", "R=5", "R=MAIN"}));
    ASSERT_TRUE(r.opened);
    qCTextExampleA dummies[5];
    for (auto& d : dummies)
        r.loader.GetObjectTable().Append(&d);
    qISerializable* out = nullptr;
    EXPECT_TRUE(r.loader.SerializeReference(&out, "R"));
    EXPECT_EQ(out, &dummies[4]);
    EXPECT_FALSE(r.loader.SerializeReference(&out, "R"));
    EXPECT_FALSE(r.loader.SerializeReference(&out, "R"));
    EXPECT_FALSE(r.loader.SerializeReference(&out, "R"));
    EXPECT_TRUE(r.loader.SerializeReference(&out, "R")); // no root set: MAIN is null here
    // The dummies live on the stack and are destroyed before r, so the table is emptied while its
    // pointers are still valid.
    r.loader.GetObjectTable().Clear();
}

TEST_F(ObjectTextTest, ObjectTablesRefuseClassesAFileMustNotMake)
{
    // Each file names a shared object of some class; only a concrete serialisable one is made.
    auto file = [](const char* classLine, const char* body) {
        // Class0 is the class under test and serves both the shared object and the root. The
        // root's "Back=&0" is reached only after the table object has been made and its body read.
        return std::string("//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=2\n") + classLine +
               "*Class1=qISerializable[1941868](1.0)\n*Objects=1\n*SingleObject0=C0\nSingleObject0=C0\n{\n" + body +
               "}\nObject=C0\n{\ni|Value=1\nBack=&0\n}\n";
    };
    struct SCase
    {
        const char* name;
        // The signed id is the same 32 bits as the unsigned one: -1638203133 + 4294967296 =
        // 2656764163, so both spellings find qCTextShared.
        std::string text;
        bool ok;
    } cases[] = {
        {"concrete", file("*Class0=qCTextShared[2656764163](1.0)<[1941868]\n", "i|Value=3\nBack=NULL\n"), true},
        {"abstract", file("*Class0=qCTextAbstract[2119893253](1.0)<[1941868]\n", ""), false},
        {"unknown", file("*Class0=Nope[123456](1.0)<[1941868]\n", ""), false},
        {"body fails", file("*Class0=qCTextShared[2656764163](1.0)<[1941868]\n", "i|Value=x\n"), false},
        {"signed id", file("*Class0=qCTextShared[-1638203133](1.0)<[1941868]\n", "i|Value=3\nBack=MAIN\n"), true},
    };
    for (const SCase& c : cases)
    {
        qCTextShared root;
        // Taken after root is constructed, as root is itself a counted instance.
        const int alive = qCTextShared::Alive();
        qCMemoryTextStream stream;
        stream.m_sText.Assign(qCTStringRef<qChar>(c.text.c_str(), u32(c.text.size())));
        qCTextLoader loader;
        ASSERT_TRUE(loader.Open(stream)) << c.name;
        EXPECT_EQ(loader.SerializeRoot(&root, "Object"), c.ok) << c.name;
        // A good load hands the object over (nothing references it here); a failed one frees it.
        EXPECT_EQ(qCTextShared::Alive(), alive + (c.ok ? 1 : 0)) << c.name;
        // The table is empty after a failed load as well as a good one, so the loader no longer
        // lists the object that was handed over.
        EXPECT_EQ(loader.GetObjectTable().GetCount(), 0u) << c.name;
        EXPECT_EQ(root.m_pBack != nullptr, c.ok) << c.name;
        // Nothing else frees the object a good load hands over. After a failed load the pointer is
        // null, and deleting null does nothing.
        delete root.m_pBack;
    }
}

// A load, failed or not, frees the table objects the root does not reach, including one that only
// another freed object pointed at; what the root holds is left to it.
TEST_F(ObjectTextTest, LoadsFreeWhatTheRootDoesNotReach)
{
    auto file = [](const char* rootBody) {
        // Object 0 points at object 1, object 1 at nothing and object 2 at the root. The given
        // root body must bring its own closing brace, and it decides which of the three objects
        // the root reaches.
        return std::string("//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=2\n"
                           "*Class0=qCTextShared[2656764163](1.0)<[1941868]\n"
                           "*Class1=qISerializable[1941868](1.0)\n*Objects=3\n"
                           "*SingleObject0=C0\n*SingleObject1=C0\n*SingleObject2=C0\n"
                           "SingleObject0=C0\n{\ni|Value=1\nBack=&1\n}\n"
                           "SingleObject1=C0\n{\ni|Value=2\nBack=NULL\n}\n"
                           "SingleObject2=C0\n{\ni|Value=3\nBack=MAIN\n}\n"
                           "Object=C0\n{\n") +
               rootBody;
    };
    struct SCase
    {
        const char* name;
        // In the first case the 9 characters of "i|Value=2" are swapped for a bad value, which
        // breaks object 1 after object 0 has been read. In the second the root fails on its own
        // value before "Back=&2" is read, so it holds nothing and all three objects must go.
        std::string text;
        bool ok;
        i32 leftToRoot; // the value of the object the root holds, 0 for none
    } cases[] = {
        {"a table body fails", file("").replace(file("").find("i|Value=2"), 9, "i|Value=x"), false, 0},
        {"the root fails", file("i|Value=x\nBack=&2\n}\n"), false, 0},
        {"the root loads", file("i|Value=9\nBack=&2\n}\n"), true, 3},
    };
    for (const SCase& c : cases)
    {
        qCTextShared root;
        // Holds root and anything else alive beforehand, so that only objects made by the load and
        // still alive end up in left.
        const std::set<qCTextShared*> before = qCTextShared::Instances();
        EXPECT_EQ(Load(c.text, root), c.ok) << c.name;
        std::set<qCTextShared*> left;
        for (qCTextShared* o : qCTextShared::Instances())
            if (!before.count(o))
                left.insert(o);
        if (c.leftToRoot == 0)
        {
            EXPECT_TRUE(left.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(left.size(), 1u) << c.name;
        EXPECT_EQ(root.m_pBack, *left.begin()) << c.name;
        EXPECT_EQ((*left.begin())->m_iValue, c.leftToRoot) << c.name;
        // Object 2 pointed back at the root; objects 0 and 1 went with the load.
        EXPECT_EQ((*left.begin())->m_pBack, &root) << c.name;
        // root.m_pBack is this same pointer, so the object is deleted once, through one of the
        // two.
        delete *left.begin();
    }
}

TEST_F(ObjectTextTest, FileRoundTripWritesCrLf)
{
    const std::string path = ::testing::TempDir() + "object_text_round_trip.ot";
    qCTextExampleA a;
    a.m_fValue = 2.25f;
    {
        qCTextSaver saver;
        ASSERT_TRUE(saver.Open(path.c_str()));
        ASSERT_TRUE(saver.SerializeRoot(&a, "Object"));
        // Closed before the file is opened again below, so that everything written is on disk when
        // it is read.
        EXPECT_TRUE(saver.Close());
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char head[32] = {};
    // The first line has 22 characters; CR, LF and the slash that starts the next line make 25.
    // The file is opened in binary mode, so the line ends arrive untranslated.
    const size_t n = std::fread(head, 1, 25, f);
    std::fclose(f);
    EXPECT_EQ(std::string(head, n), "//QPROJECT qCTextSaver\r\n/");
    qCTextExampleA back;
    qCTextLoader loader;
    ASSERT_TRUE(loader.Open(path.c_str()));
    ASSERT_TRUE(loader.SerializeRoot(&back, "Object"));
    EXPECT_EQ(back.m_fValue, 2.25f);
    qCTString<qChar> name;
    // After Close the loader has no file any more and reports the placeholder name instead of the
    // path.
    loader.Close();
    loader.GetStreamName(name);
    EXPECT_STREQ(name.CStr(), "<Null Text Stream>");
    std::remove(path.c_str());
}

TEST_F(ObjectTextTest, FileLinesBeyondTheLineBufferFail)
{
    const std::string path = ::testing::TempDir() + "object_text_long_line.ot";
    // One length on each side of the limit: a line with 64000 characters of text still fits the
    // buffer, one with 65000 does not. The exact limit is not fixed here.
    for (u32 length : {64000u, 65000u})
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string text = "//QPROJECT qCTextSaver\r\n//V1.15\r\n//FLAGS=0\r\ns|S=" + std::string(length, 'x') +
                                 "\r\ni|I=1\r\n";
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
        std::fclose(f);
        qCTextLoader loader;
        ASSERT_TRUE(loader.Open(path.c_str()));
        qCTString<qChar> s;
        i32 i = 0;
        const bool fits = length == 64000u;
        EXPECT_EQ(loader.SerializeString(s, "S"), fits) << length;
        // A line that is too long leaves the string empty, not filled with the part that fitted.
        EXPECT_EQ(s.GetLength(), fits ? length : 0u);
        if (fits)
        {
            // Reading the next value shows that the long line was consumed whole, line end
            // included. This is checked only for the line that fits.
            EXPECT_TRUE(loader.SerializeInt(i, "I"));
        }
    }
    std::remove(path.c_str());
}
} // namespace
