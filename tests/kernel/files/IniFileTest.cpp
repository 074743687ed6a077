/*
 * Exercises the INI reader on small files written to a temporary folder: opening, raw and typed
 * reads, the choice among several sections or files, writing a value back, and the errors logged
 * for files that cannot be read. Open() saves its text as a.ini and hands back an opened reader,
 * so each input stands beside its expectations; Make() does the saving and turns the path into the
 * backslash form the engine takes. Outputs are often filled with a known value first, because a
 * typed getter that fails must leave them alone. Checks on messages create a CLogCapture before
 * the call that should log.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/files/IniFile.h"
#include "kernel/system/LogTestSupport.h"

namespace
{
class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qIniFileTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }
    // Writes the file and returns its engine path.
    std::string Make(const char* name, const std::string& text) const
    {
        // A name used twice in one test overwrites the earlier file, since the stream truncates
        // it.
        const std::string posix = m_Folder + "/" + name;
        std::ofstream(posix, std::ios::binary) << text;
        std::string path = posix;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    }
    qCIniFile Open(const std::string& text) const
    {
        qCIniFile ini;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
        // only in a void function.
        EXPECT_TRUE(ini.Open(qCTStringRef<qChar>(Make("a.ini", text).c_str())));
        return ini;
    }

    std::string m_Folder;
};

TEST_F(IniFileTest, OpenAndClose)
{
    qCIniFile ini;
    EXPECT_FALSE(ini.IsOpen());
    EXPECT_FALSE(ini.Open(qCTStringRef<qChar>((m_Folder + "/missing.ini").c_str())));
    EXPECT_FALSE(ini.IsOpen());
    ini = Open("[S]\nk=1\n");
    EXPECT_TRUE(ini.IsOpen());
    ini.Close();
    EXPECT_FALSE(ini.IsOpen());

    // No file: every getter fails or gives its default.
    char buffer[32] = "keep";
    float f = 1.5f;
    EXPECT_FALSE(ini.GetString("S", "k", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "keep");
    EXPECT_FALSE(ini.GetFloat("S", "k", &f));
    EXPECT_EQ(ini.GetFloatOr("S", "k", 2.5f), 2.5f);
    EXPECT_EQ(std::string(ini.GetStringOr("S", "k", "dflt").GetData()), "dflt");
}

TEST_F(IniFileTest, ReadRawLimitsAndMarker)
{
    // The lengths sit on either side of the limit for a 128-byte buffer. A result of 126
    // characters, the size minus 2, already counts as cut and returns false although the whole
    // value arrived; 125 is the longest that succeeds.
    const qCIniFile ini = Open("[S]\nv125=" + std::string(125, 'a') + "\nv126=" + std::string(126, 'b') +
                              "\nempty=\nshort=abcdefghijklmnopqrst\n");
    char big[128];
    EXPECT_TRUE(ini.ReadRaw("S", "v125", big, sizeof big));
    EXPECT_EQ(std::strlen(big), 125u);
    EXPECT_FALSE(ini.ReadRaw("S", "v126", big, sizeof big));
    EXPECT_EQ(std::strlen(big), 126u);

    EXPECT_TRUE(ini.ReadRaw("S", "empty", big, sizeof big));
    EXPECT_STREQ(big, "");
    // With a large buffer a missing key leaves the marker text in the caller's buffer, which is
    // how it is told from a key with an empty value. Callers must look at the result before using
    // the buffer.
    EXPECT_FALSE(ini.ReadRaw("S", "absent", big, sizeof big));
    EXPECT_STREQ(big, qCIniFile::kNotFound);
    EXPECT_EQ(ini.ReadWithMarker("S", "absent", big, sizeof big), std::strlen(qCIniFile::kNotFound));

    // Small buffers read through a scratch buffer: cut to 15 characters, then to the caller's size.
    char small[8] = "keep";
    // Unlike the large buffer above, a small one is untouched when the key is missing.
    EXPECT_FALSE(ini.ReadRaw("S", "absent", small, sizeof small));
    EXPECT_STREQ(small, "keep");
    EXPECT_TRUE(ini.ReadRaw("S", "empty", small, sizeof small));
    EXPECT_STREQ(small, "");
    // False does not mean unwritten here: the 20 letters are cut to 7 plus the terminator, and
    // that shortened text is delivered.
    EXPECT_FALSE(ini.ReadRaw("S", "short", small, sizeof small));
    EXPECT_STREQ(small, "abcdefg");
}

TEST_F(IniFileTest, SectionAlternatives)
{
    const qCIniFile ini = Open("[Custom]\nboth=custom\nempty=\n[Default]\nboth=default\nonly=default\nempty=x\n");
    char buffer[32];
    // Names are tried from left to right and the first section that has the key wins, even with an
    // empty value: "empty" gives "" from Custom although Default holds "x". Empty names between
    // bars are skipped, so "|" alone finds nothing.
    const struct
    {
        const char* sections;
        const char* key;
        const char* expected;  // null: not found
    } cases[] = {
        {"Custom|Default", "only", "default"},
        {"Custom|Default", "both", "custom"},
        {"Default|Custom", "both", "default"},
        {"||Custom||", "both", "custom"},
        {"Custom|Default", "empty", ""},
        {"Custom|Default", "none", nullptr},
        {"|", "both", nullptr},
    };
    for (const auto& c : cases)
    {
        const bool found = ini.GetString(c.sections, c.key, buffer, sizeof buffer);
        EXPECT_EQ(found, c.expected != nullptr) << c.sections << " " << c.key;
        if (found && c.expected)
        {
            EXPECT_STREQ(buffer, c.expected) << c.sections << " " << c.key;
        }
    }
    qCTString<qChar> text("old");
    EXPECT_TRUE(ini.GetText("Custom|Default", "only", text));
    EXPECT_EQ(std::string(text.GetData()), "default");
    // The key exists only in Default, so this fails and the text keeps what the previous call
    // stored.
    EXPECT_FALSE(ini.GetText("Custom", "only", text));
    EXPECT_EQ(std::string(text.GetData()), "default");
    EXPECT_EQ(std::string(ini.GetStringOr("Custom", "none", "d").GetData()), "d");
}

TEST_F(IniFileTest, TypedGetters)
{
    const qCIniFile ini = Open("[T]\nf=2.5\nf2=1 2\nblank=  \nint=-7\nbool2=2\nyes=yes\nbig=4294967295\n"
                              "over=4294967296\nneg=-1\nmin=-2147483648\nunder=-2147483649\nus=65535\nhex=054c 0x9cc\nf4=1 2 3 4\ni3=1 2\n"
                              "[General]\nVPID=054c 09cc\n[ParticleEmitterSettings]\nDefaultLifeTime=1.5 3\n"
                              "Gravity=0 -9.5 0\n");
    float v2[2] = {9, 9};
    // A single number fills both components: "2.5" becomes (2.5, 2.5).
    EXPECT_TRUE(ini.GetVec2("T", "f", v2));
    EXPECT_EQ(v2[0], 2.5f);
    EXPECT_EQ(v2[1], 2.5f);
    EXPECT_TRUE(ini.GetVec2("T", "f2", v2));
    EXPECT_EQ(v2[0], 1.0f);
    EXPECT_EQ(v2[1], 2.0f);
    // Blanks hold no number, so the call fails and the earlier 1 and 2 stay.
    EXPECT_FALSE(ini.GetVec2("T", "blank", v2));
    EXPECT_EQ(v2[1], 2.0f);

    bool b = false;
    // Booleans are read as numbers and any nonzero one is true, so 2 works while the word "yes"
    // fails and leaves the output alone.
    EXPECT_TRUE(ini.GetBool("T", "bool2", &b));
    EXPECT_TRUE(b);
    b = false;
    EXPECT_FALSE(ini.GetBool("T", "yes", &b));
    EXPECT_FALSE(b);

    u32 u = 3;
    // Accepted values run from -2147483648 to 4294967295, the union of the signed and unsigned
    // 32-bit ranges; the keys "under" and "over" lie one step outside each end.
    EXPECT_TRUE(ini.GetUInt("T", "big", &u));
    EXPECT_EQ(u, 4294967295u);
    // Read as "%d": a negative value is its 32-bit pattern.
    u = 3;
    EXPECT_TRUE(ini.GetUInt("T", "neg", &u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_TRUE(ini.GetUInt("T", "min", &u));
    EXPECT_EQ(u, 2147483648u);
    // Beyond what 32 bits hold: no parse, the output is kept.
    u = 3;
    EXPECT_FALSE(ini.GetUInt("T", "over", &u));
    EXPECT_FALSE(ini.GetUInt("T", "under", &u));
    EXPECT_EQ(u, 3u);

    i32 i = 0;
    EXPECT_TRUE(ini.GetInt("T", "int", &i));
    EXPECT_EQ(i, -7);
    u16 us = 0;
    EXPECT_TRUE(ini.GetUShort("T", "us", &us));
    EXPECT_EQ(us, 65535);
    EXPECT_EQ(ini.GetFloatOr("T", "f", 0.0f), 2.5f);
    // The key is present but its text is no number, so the default is returned just as for a
    // missing key.
    EXPECT_EQ(ini.GetFloatOr("T", "yes", 4.0f), 4.0f);

    float f4[4] = {};
    EXPECT_TRUE(ini.GetVec4("T", "f4", f4));
    EXPECT_EQ(f4[3], 4.0f);
    float a = 0, c = 0, d = 0, e = 0;
    EXPECT_TRUE(ini.GetFloat4("T", "f4", &a, &c, &d, &e));
    EXPECT_EQ(a + c + d + e, 10.0f);

    i32 x = 5, y = 5, z = 5;
    // Two numbers cannot satisfy three outputs, so this fails; the two-value getter then accepts
    // the same text, and 1 * 10 + 2 gives 12.
    EXPECT_FALSE(ini.GetInt3("T", "i3", &x, &y, &z));
    EXPECT_TRUE(ini.GetInt2("T", "i3", &x, &y));
    EXPECT_EQ(x * 10 + y, 12);
    // A null output after the first is neither written nor required.
    EXPECT_TRUE(ini.GetValues3("T", "i3", "%d %d %d", &x, &y, nullptr));
    EXPECT_TRUE(ini.GetValues2("T", "int", "%d %d", &x, nullptr));
    EXPECT_EQ(x, -7);

    u16 vendor = 0, product = 0;
    // Both ids are read as hexadecimal without a 0x prefix, from VPID in the General section.
    EXPECT_TRUE(ini.GetVendorProductIds(&vendor, &product));
    EXPECT_EQ(vendor, 0x054c);
    EXPECT_EQ(product, 0x09cc);
    float life[2] = {};
    // The section is implied by the call: these values come from ParticleEmitterSettings, and 1.5
    // + 3 makes 4.5.
    EXPECT_TRUE(ini.GetParticleDefaultLifeTime(&life[0], &life[1]));
    EXPECT_EQ(life[0] + life[1], 4.5f);
    float gravity[3] = {};
    EXPECT_TRUE(ini.GetParticleVec3("Gravity", gravity));
    EXPECT_EQ(gravity[1], -9.5f);
    EXPECT_FALSE(ini.GetParticleVec3("Wind", gravity));
}

TEST_F(IniFileTest, ListTakesTheFirstThatParses)
{
    qCIniFileList list;
    list.m_Files.AppendDefault();  // no file: skipped
    qCIniFile* first = list.m_Files.AppendDefault();
    qCIniFile* second = list.m_Files.AppendDefault();
    ASSERT_TRUE(first->Open(qCTStringRef<qChar>(Make("1.ini", "[S]\nn=word\nFactor=0.5\nm=-3\n").c_str())));
    ASSERT_TRUE(second->Open(qCTStringRef<qChar>(Make("2.ini", "[S]\nn=12\nFactor=2\nm=5\nbig=4294967296\n").c_str())));

    i32 n = 0;
    // Finding the key is not enough to stop the search: "word" in the first file does not parse,
    // so 12 comes from the second.
    EXPECT_TRUE(list.GetInt("S", "n", &n));
    EXPECT_EQ(n, 12);
    bool b = false;
    EXPECT_TRUE(list.GetBool("S", "n", &b));
    EXPECT_TRUE(b);
    float factor = 0;
    // Both files hold a valid Factor, so list order decides and the first file's 0.5 wins over 2.
    EXPECT_TRUE(list.GetFactor("S", &factor));
    EXPECT_EQ(factor, 0.5f);
    u32 u = 7;
    // Only the second file has this key and its value is one more than 32 bits hold, so no file
    // supplies a result and u stays 7.
    EXPECT_FALSE(list.GetUInt("S", "big", &u));
    EXPECT_FALSE(list.GetInt("S", "none", &n));
    EXPECT_EQ(u, 7u);
    // "-3" parses as "%d" does, so the first file wins.
    EXPECT_TRUE(list.GetUInt("S", "m", &u));
    // The 32-bit pattern of -3 is 4294967296 - 3.
    EXPECT_EQ(u, 4294967293u);
}

TEST_F(IniFileTest, SetStringWritesThroughTheReader)
{
    qCIniFile ini = Open("[S]\nk=1\n");
    // A bare semicolon could be taken for the start of a comment, so the value must come back
    // whole, through the same reader and without reopening it.
    EXPECT_TRUE(ini.SetString("S", "k", "a;b"));
    char buffer[16];
    EXPECT_TRUE(ini.GetString("S", "k", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "a;b");
    // The reader's absent-key mark would read back as no value at all: it is refused, and named.
    CLogCapture log;
    EXPECT_FALSE(ini.SetString("S", "k", "~*NOT~FOUND*~"));
    EXPECT_TRUE(log.Contains({"a.ini", "~*NOT~FOUND*~", "not written"}, qSLogLevel::Error)) << log.Text();
    // The refused write must leave the earlier value in place.
    EXPECT_TRUE(ini.GetString("S", "k", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "a;b");
}
} // namespace

// EngineSettings.ini and Archive.ini are opened this way: one that is there but cannot be read
// is named in an error instead of silently giving the defaults.
TEST_F(IniFileTest, AFileThatCannotBeReadIsNotTakenAndIsNamed)
{
    const std::string pipe = m_Folder + "/EngineSettings.ini";
    // Nothing opens the writing end of this pipe, and an ordinary blocking open for reading would
    // wait for one. Open() has to turn it down without waiting, or the test would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string path = pipe;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    CLogCapture log;
    qCIniFile ini;
    EXPECT_FALSE(ini.Open(qCTStringRef<qChar>(path.c_str())));
    EXPECT_FALSE(ini.IsOpen());
    EXPECT_TRUE(log.Contains({"EngineSettings.ini", "cannot be read"}, qSLogLevel::Error)) << log.Text();

    // Permissions do not bind the superuser: only another user can see this case.
    const std::string locked = Make("Archive.ini", "[Updates]\nWatchUpdates=0\n");
    ::chmod((m_Folder + "/Archive.ini").c_str(), 0);
    if (::geteuid() != 0)
    {
        // Drops the message about the pipe, so the match below must come from this second Open().
        log.Clear();
        EXPECT_FALSE(ini.Open(qCTStringRef<qChar>(locked.c_str())));
        EXPECT_TRUE(log.Contains({"Archive.ini", "cannot be read"}, qSLogLevel::Error)) << log.Text();
    }
}

// A folder or a link that loops or leads nowhere in the file's place is no absent file: it is
// named as a pipe is, while a file that is simply missing stays silent.
TEST_F(IniFileTest, AFolderOrABrokenLinkInTheFilesPlaceIsNamed)
{
    // Builds only the engine path and creates nothing, unlike Make(), because these tests put
    // something other than a regular file there.
    const auto engine = [this](const char* name) {
        std::string path = m_Folder + "/" + name;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    };
    ASSERT_TRUE(std::filesystem::create_directory(m_Folder + "/EngineSettings.ini"));
    // A relative link target is resolved in the link's own folder, so this link points to itself
    // and loops, while the next one names an entry that does not exist.
    std::filesystem::create_symlink("Archive.ini", m_Folder + "/Archive.ini");
    std::filesystem::create_symlink("nowhere", m_Folder + "/Dangling.ini");
    const std::pair<const char*, const char*> cases[] = {
        {"EngineSettings.ini", "a folder"},
        {"Archive.ini", "a link that leads nowhere or round in a loop"},
        {"Dangling.ini", "a link that leads nowhere or round in a loop"},
    };
    for (const auto& [name, kind] : cases)
    {
        // A new capture for each case keeps one file's message from satisfying the check for
        // another.
        CLogCapture log;
        qCIniFile ini;
        EXPECT_FALSE(ini.Open(qCTStringRef<qChar>(engine(name).c_str())));
        EXPECT_TRUE(log.Contains({name, "is not a regular file", kind, "not read"}, qSLogLevel::Error))
            << name << ": " << log.Text();
    }
    CLogCapture log;
    qCIniFile ini;
    EXPECT_FALSE(ini.Open(qCTStringRef<qChar>(engine("Missing.ini").c_str())));
    // Following the dangling link above also ends at a missing file, yet that case must log and
    // this one must log nothing at all, so the two have to be told apart by the link itself.
    EXPECT_TRUE(log.Text().empty()) << log.Text();
}
