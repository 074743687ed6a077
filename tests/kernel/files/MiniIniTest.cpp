#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/files/MiniIni.h"
#include "kernel/system/LogTestSupport.h"
#include "platform/FileSizeLimitTestSupport.h"

namespace
{
class MiniIniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qMiniIniTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }
    std::string Posix(const char* name) const { return m_Folder + "/" + name; }
    // Engine form of the path (backslashes).
    std::string P(const char* name) const
    {
        std::string path = Posix(name);
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    }
    void Write(const char* name, const std::string& text) const
    {
        std::ofstream(Posix(name), std::ios::binary) << text;
    }
    std::string Read(const char* name) const
    {
        std::ifstream in(Posix(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Get(const char* section, const char* key, const char* name = "a.ini") const
    {
        char buffer[600];
        MiniIniGetString(section, key, "<none>", buffer, sizeof buffer, P(name).c_str());
        return buffer;
    }

    std::string m_Folder;
};

TEST_F(MiniIniTest, FindsValuesLikeTheSyntaxSays)
{
    Write("a.ini", "top = 1\r\n"
                   "; comment = no\r\n"
                   "[Video]\r\n"
                   "  Quoted = \"a;b\" ; trailing comment\r\n"
                   "Doubled=\"say \"\"hi\"\"\"\r\n"
                   "Escaped=\"x\\\"y#z\"\n"
                   "Plain = some text   # comment\n"
                   "Size: 3\n"
                   "A=B:C\n"
                   "Empty=\n"
                   "EmptyQuoted=\"\"\n"
                   "# Hidden=1\n"
                   "no separator here\n"
                   "[ Spaced ]\n"
                   "s=1\n"
                   "[Audio]\n"
                   "Volume=7\n"
                   "Last=no line feed");
    const struct
    {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"video", "quoted", "a;b"},
        {"VIDEO", "Doubled", "say \"hi\""},
        {"Video", "Escaped", "x\"y#z"},
        {"Video", "Plain", "some text"},
        {"Video", "Size", "3"},
        {"Video", "A", "B:C"},
        {"Video", "Empty", ""},
        {"Video", "EmptyQuoted", ""},
        {"Video", "Hidden", "<none>"},
        {"Video", "comment", "<none>"},
        {"Video", "Volume", "<none>"},   // belongs to the next section
        {"Spaced", "s", "<none>"},       // the name must fill the brackets
        {"Audio", "Last", "no line feed"},
        {nullptr, "top", "1"},
        {"", "top", "1"},
        {"", "Volume", "<none>"},        // the top section ends at the first header
        {"Missing", "top", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(c.section, c.key), c.expected) << (c.section ? c.section : "(null)") << " / " << c.key;
}

TEST_F(MiniIniTest, OverLongLineEndsTheScan)
{
    Write("a.ini", "[S]\n" + std::string(510, 'x') + "\nk=ok\n");
    EXPECT_EQ(Get("S", "k"), "ok");
    Write("a.ini", "[S]\n" + std::string(600, 'x') + "\nk=ok\n");
    EXPECT_EQ(Get("S", "k"), "<none>");
}

TEST_F(MiniIniTest, CrLfLinesHoldTheSameCharacters)
{
    // 510 characters then CR LF: the line and the next key both read.
    const std::string value(508, 'x');
    Write("a.ini", "[S]\r\nk=" + value + "\r\nn=1\r\n");
    EXPECT_EQ(Get("S", "n"), "1");
    EXPECT_EQ(Get("S", "k"), value);
    // 511 characters then CR LF is over-long, as with LF.
    Write("a.ini", "[S]\r\nk=" + value + "y\r\nn=1\r\n");
    EXPECT_EQ(Get("S", "n"), "<none>");
}

TEST_F(MiniIniTest, GetStringBufferRules)
{
    Write("a.ini", "[S]\nk=abcdef\n");
    char buffer[8] = "zzzzzzz";
    EXPECT_EQ(MiniIniGetString("S", "k", "d", buffer, 4, P("a.ini").c_str()), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(MiniIniGetString("S", "missing", "default", buffer, 5, P("a.ini").c_str()), 4u);
    EXPECT_STREQ(buffer, "defa");
    EXPECT_EQ(MiniIniGetString("S", "k", "d", buffer, sizeof buffer, P("nofile.ini").c_str()), 1u);
    EXPECT_STREQ(buffer, "d");

    std::strcpy(buffer, "keep");
    EXPECT_EQ(MiniIniGetString("S", nullptr, "d", buffer, sizeof buffer, P("a.ini").c_str()), 0u);
    EXPECT_EQ(MiniIniGetString("S", "k", "d", buffer, 0, P("a.ini").c_str()), 0u);
    EXPECT_EQ(MiniIniGetString("S", "k", "d", nullptr, 8, P("a.ini").c_str()), 0u);
    EXPECT_STREQ(buffer, "keep");
}

TEST_F(MiniIniTest, IntsAndNamesByIndex)
{
    Write("a.ini", "t=0\n[One]\nx=-42\ny=\nz = 5\n\n[Two]\n");
    const std::string path = P("a.ini");
    EXPECT_EQ(MiniIniGetInt("One", "x", 9, path.c_str()), -42);
    EXPECT_EQ(MiniIniGetInt("One", "y", 9, path.c_str()), 9);
    EXPECT_EQ(MiniIniGetInt("One", "w", 9, path.c_str()), 9);

    char name[16];
    EXPECT_EQ(MiniIniGetSectionName(1, name, sizeof name, path.c_str()), 3u);
    EXPECT_STREQ(name, "Two");
    EXPECT_EQ(MiniIniGetSectionName(2, name, sizeof name, path.c_str()), 0u);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(MiniIniGetKeyName("one", 2, name, sizeof name, path.c_str()), 1u);
    EXPECT_STREQ(name, "z");
    EXPECT_EQ(MiniIniGetKeyName("One", 3, name, sizeof name, path.c_str()), 0u);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(MiniIniGetKeyName(nullptr, 0, name, sizeof name, path.c_str()), 1u);
    EXPECT_STREQ(name, "t");
}

TEST_F(MiniIniTest, WriterEditsInPlace)
{
    const std::string path = P("a.ini");
    const char* file = path.c_str();
    Write("a.ini", "top=1\n\n  [A]\nx=1 ; old\n   y=2\n\n[B]\nz=3\n");

    // Replace a key: leading blanks and blank lines go, copied lines keep their own breaks.
    ASSERT_TRUE(MiniIniPutString("a", "X", "new", file));
    EXPECT_EQ(Read("a.ini"), "top=1\n\r\n[A]\nX=new\r\ny=2\n\r\n[B]\nz=3\n");

    // A key missing from its section goes before the next header.
    ASSERT_TRUE(MiniIniPutInt("A", "w", -5, file));
    EXPECT_EQ(Read("a.ini"), "top=1\n\r\n[A]\nX=new\r\ny=2\nw=-5\r\n\r\n[B]\nz=3\n");

    // A missing section is appended; a null value drops the key; a null key drops the section.
    ASSERT_TRUE(MiniIniPutString("C", "k", "v", file));
    ASSERT_TRUE(MiniIniPutString("A", "y", nullptr, file));
    ASSERT_TRUE(MiniIniPutString("B", nullptr, nullptr, file));
    EXPECT_EQ(Read("a.ini"), "top=1\n\r\n[A]\nX=new\r\nw=-5\r\n\r\n[C]\r\nk=v\r\n");

    // The top section.
    ASSERT_TRUE(MiniIniPutString(nullptr, "top", "2", file));
    ASSERT_TRUE(MiniIniPutString("", "more", "3", file));
    EXPECT_EQ(Read("a.ini"), "top=2\r\nmore=3\r\n\r\n[A]\nX=new\r\nw=-5\r\n\r\n[C]\r\nk=v\r\n");
    EXPECT_EQ(Get("", "more"), "3");
}

TEST_F(MiniIniTest, WriterCreatesQuotesAndKeepsLongLines)
{
    const std::string path = P("new.ini");
    // Nothing to delete in a missing file: no file is made.
    EXPECT_TRUE(MiniIniPutString("S", "k", nullptr, path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(Posix("new.ini")));

    ASSERT_TRUE(MiniIniPutString("S", "k", "v", path.c_str()));
    EXPECT_EQ(Read("new.ini"), "[S]\r\nk=v\r\n");

    const char* values[] = {"a;b", "say \"hi\"", "x#y", "ends with space ", " starts with space", "tab\t", "", "back\\slash"};
    for (const char* value : values)
    {
        ASSERT_TRUE(MiniIniPutString("S", "q", value, path.c_str()));
        EXPECT_EQ(Get("S", "q", "new.ini"), value);
    }
    ASSERT_TRUE(MiniIniPutString("S", "q", "a\"b", path.c_str()));
    EXPECT_NE(Read("new.ini").find("q=\"a\\\"b\"\r\n"), std::string::npos);

    // A line too long for the reader is still copied whole by the writer.
    const std::string longLine = "long=" + std::string(700, 'x') + "\n";
    Write("long.ini", "[S]\n" + longLine + "last=1");
    ASSERT_TRUE(MiniIniPutString("S", "k", "v", P("long.ini").c_str()));
    EXPECT_EQ(Read("long.ini"), "[S]\n" + longLine + "last=1\r\nk=v\r\n");
}

TEST_F(MiniIniTest, WriterReplacesTheFileSafely)
{
    const std::string path = P("a.ini");
    Write("a.ini", "[S]\nk=v\nempty=\n");
    ::chmod(Posix("a.ini").c_str(), 0640);
    struct stat before, after;
    ASSERT_EQ(::stat(Posix("a.ini").c_str(), &before), 0);

    // The same value again: the file is not rewritten.
    ASSERT_TRUE(MiniIniPutString("S", "k", "v", path.c_str()));
    ASSERT_TRUE(MiniIniPutString("S", "empty", "", path.c_str()));
    ASSERT_EQ(::stat(Posix("a.ini").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);

    // An empty value for an absent key is written: the key then reads as empty, no longer as the
    // caller's default.
    ASSERT_TRUE(MiniIniPutString("S", "absent", "", path.c_str()));
    EXPECT_EQ(Read("a.ini"), "[S]\nk=v\nempty=\nabsent=\r\n");
    EXPECT_EQ(Get("S", "absent"), "");
    EXPECT_EQ(Get("NoSuchSection", "absent"), "<none>");
    ASSERT_TRUE(MiniIniPutString("S", "absent", nullptr, path.c_str()));
    EXPECT_EQ(Get("S", "absent"), "<none>");

    // A value that changes something is written; the file keeps its mode.
    ASSERT_TRUE(MiniIniPutString("S", "absent", "x", path.c_str()));
    EXPECT_EQ(Read("a.ini"), "[S]\nk=v\nempty=\nabsent=x\r\n");
    ASSERT_EQ(::stat(Posix("a.ini").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0640u);

    // A name ending in "~" is rewritten, not truncated; no temporary file is left behind.
    Write("b.ini~", "[S]\nk=1\n");
    ASSERT_TRUE(MiniIniPutString("S", "k", "2", P("b.ini~").c_str()));
    EXPECT_EQ(Read("b.ini~"), "[S]\nk=2\r\n");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);

    // No folder to write in, or a folder in the file's place: false, nothing changed.
    EXPECT_FALSE(MiniIniPutString("S", "k", "v", P("missing/a.ini").c_str()));
    std::filesystem::create_directory(Posix("dir.ini"));
    EXPECT_FALSE(MiniIniPutString("S", "k", "v", P("dir.ini").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(Posix("dir.ini")));
    EXPECT_FALSE(MiniIniPutString("S", "k", "v", ""));
}
TEST_F(MiniIniTest, FailedWriteLeavesTheFileAsItWas)
{
    Write("a.ini", "[S]\nk=v\n");
    {
        ScopedFileSizeLimit limit(8);
        ASSERT_TRUE(limit.IsSet());
        CLogCapture log;
        EXPECT_FALSE(MiniIniPutString("S", "k", "a value far longer than the limit", P("a.ini").c_str()));
        EXPECT_TRUE(log.Contains({P("a.ini").c_str(), "cannot be written", "File too large"}, qSLogLevel::Error))
            << log.Text();
    }
    EXPECT_EQ(Read("a.ini"), "[S]\nk=v\n");
    // A file the user may not write is named too (the superuser may write it).
    if (::geteuid() != 0)
    {
        ASSERT_EQ(::chmod(Posix("a.ini").c_str(), 0444), 0);
        CLogCapture log;
        EXPECT_FALSE(MiniIniPutString("S", "k", "new", P("a.ini").c_str()));
        EXPECT_TRUE(log.Contains({P("a.ini").c_str(), "cannot be written"}, qSLogLevel::Error)) << log.Text();
        EXPECT_EQ(Read("a.ini"), "[S]\nk=v\n");
    }
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
        entries += entry.path().filename() == "a.ini" ? 0 : 1;
    EXPECT_EQ(entries, 0u) << "no temporary file is left";
}
} // namespace
