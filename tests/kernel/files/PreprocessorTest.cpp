#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "kernel/files/File.h"
#include "kernel/files/Preprocessor.h"
#include "kernel/system/LogTestSupport.h"

namespace
{
std::string Str(const qCTStringRef<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}

class PreprocessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qPreprocessorTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_Posix = pattern;
        m_Root = FromPosixPath(pattern);
        m_Root.AppendChar('\\');
        m_Folders.Append(m_Root);
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(m_Posix, error);
    }

    void Write(const std::string& relative, const std::string& text)
    {
        const std::filesystem::path path = std::filesystem::path(m_Posix) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Runs with directives on; the output and the result are kept for checks.
    bool Run(const char* name, const char* const* options = nullptr, bool directives = true)
    {
        m_Output.Clear();
        return m_Pre.Preprocess(options, m_Folders, directives, qCTStringRef<qChar>(name), m_Output);
    }

    std::string m_Posix;
    qCTString<qChar> m_Root;
    qCTVector<qCTString<qChar>> m_Folders;
    qCTextPreprocessor m_Pre;
    qCTString<qChar> m_Output;
};

TEST_F(PreprocessorTest, ConditionsAndTheirErrors)
{
    struct Case
    {
        const char* expression;
        bool expected;
        const char* errors;
    };
    const Case cases[] = {
        {"A >= 3", true, ""},
        {"A < 4", true, ""},
        {"A <= 2", false, ""},
        {"A > 2 ", true, ""},
        {"1 + 2 == 3", true, ""},
        {"A + 1 + ++ 1 == 5", true, ""},
        {"X == Y", false, ""},
        {"X != Y", true, ""},
        {"X == X", true, ""},
        {"A == 3", true, ""},
        {"1", true, ""},
        {"  7 ", true, ""},
        {"0", false, ""},
        {"UNDEFINED", false, ""},
        {"0 || A == 3", true, ""},
        {"1 && 0", false, ""},
        {"A == 3 && 1", true, ""},
        {"A", false, "Error : Use #ifdef instead of #if for defines at A\n"},
        {"E", false, "Error : #if does not references a value at E\n"},
        {"", false, "Error : #if does not references a value at \n"},
        {"defined(A)", false, "Error : #if does not handle defined() function at defined(A)\n"},
        {"A )", false, "Error : #if does not handle parenthesis at A )\n"},
        {"A == -1 ", false, "Error : Value cannot contain * / - ( ) at -1\n"},
        {"2 * 3 == 6", false, "Error : Value cannot contain * / - ( ) at 2 * 3\n"},
        // Each piece of an || is evaluated on its own, and its error names the piece.
        {"0 || A", false, "Error : Use #ifdef instead of #if for defines at  A\n"},
    };
    for (const Case& c : cases)
    {
        qCTextPreprocessor pre;
        pre.AddDefine("A 3"_qs);
        pre.AddDefine("E"_qs);
        EXPECT_EQ(pre.EvaluateCondition(qCTStringRef<qChar>(c.expression)), c.expected) << c.expression;
        EXPECT_EQ(Str(pre.GetErrors()), c.errors) << c.expression;
    }
}

TEST_F(PreprocessorTest, DefineParsing)
{
    qCTextPreprocessor pre;
    pre.AddDefine("  NAME   some value \t"_qs);
    pre.AddDefine("TAB\tBED 5"_qs);
    pre.AddDefine("NAME 2"_qs);
    pre.AddDefine("BARE"_qs);
    EXPECT_EQ(pre.GetDefines().GetCount(), 3u);
    EXPECT_EQ(Str(pre.ResolveValue("NAME"_qs)), "2");
    EXPECT_EQ(Str(pre.ResolveValue(" TAB\tBED "_qs)), "5");
    EXPECT_TRUE(pre.IsDefined("BARE"_qs));
    EXPECT_EQ(Str(pre.ResolveValue("BARE"_qs)), "");

    // Trailing spaces go before trailing tabs, so a space left of a tab stays.
    pre.AddDefine("V x \t"_qs);
    EXPECT_EQ(Str(*pre.GetDefines().Find("V")), "x ");
    EXPECT_TRUE(pre.GetErrors().IsEmpty());
}

TEST_F(PreprocessorTest, LinesCommentsDefinesAndConditions)
{
    Write("main.fx", "// header comment\n"
                     "   float4 a; // trailing\r\n"
                     "\n"
                     "#  pragma once\n"
                     "#define A 3\n"
                     "#define\tF(x) x*2\n"
                     "#define G(y) y\n"
                     "#ifdef A // the blank before the comment is part of the name\n"
                     "dropped_ifdef_comment\n"
                     "#endif\n"
                     "#ifdef A\n"
                     "kept_ifdef\n"
                     "#else\n"
                     "dropped_else\n"
                     "#endif\n"
                     "#if A == 2\n"
                     "branch_if\n"
                     "#elif A == 3\n"
                     "branch_elif\n"
                     "#else\n"
                     "branch_else\n"
                     "#endif\n"
                     "#if A == 1\n"
                     "x1\n"
                     "#elif A == 2\n"
                     "x2\n"
                     "#elif A == 4\n"
                     "x4\n"
                     "#else\n"
                     "x_else\n"
                     "#endif\n"
                     "#if 0\n"
                     "#if 1\n"
                     "n1\n"
                     "#else\n"
                     "n2\n"
                     "#endif\n"
                     "#define HIDDEN 1\n"
                     "#endif\n"
                     "#undef A\n"
                     "#ifndef A\n"
                     "undefined_now\n"
                     "#endif\n"
                     "#ifdef G(y)\n"
                     "g_recorded\n"
                     "#endif\n"
                     "\t/* not a comment */\n"
                     "last line without line feed");
    ASSERT_TRUE(Run("main.fx"));
    EXPECT_EQ(Str(m_Output), "float4 a; \n"
                             "#pragma once\n"
                             "#define A 3\n"
                             "#define\tF(x) x*2\n"
                             "#define G(y) y\n"
                             "kept_ifdef\n"
                             "branch_elif\n"
                             "x_else\n"
                             "undefined_now\n"
                             "g_recorded\n"
                             "/* not a comment */\n"
                             "last line without line feed\n");
    EXPECT_FALSE(m_Pre.IsDefined("F(x)"_qs));
    EXPECT_FALSE(m_Pre.IsDefined("HIDDEN"_qs));
    EXPECT_TRUE(m_Pre.IsDefined("G(y)"_qs));
    EXPECT_TRUE(m_Pre.GetErrors().IsEmpty());
}

TEST_F(PreprocessorTest, DirectivesOffWritesThemAsTheyAre)
{
    Write("a.fx", "#if 0\n  x\n#endif\n#include \"b.fx\"\n");
    Write("b.fx", "#define B 1\n");
    ASSERT_TRUE(Run("a.fx", nullptr, false));
    EXPECT_EQ(Str(m_Output), "#if 0\nx\n#endif\n#define B 1\n");
    EXPECT_TRUE(m_Pre.GetDefines().IsEmpty());

    // Without expansion the include line itself is written.
    m_Pre.SetExpandIncludes(false);
    ASSERT_TRUE(Run("a.fx", nullptr, true));
    EXPECT_EQ(Str(m_Output), "#include \"b.fx\"\n");
}

TEST_F(PreprocessorTest, Includes)
{
    Write("main.fx", "#ifdef NOPE\n"
                     "#include \"missing.fx\"\n"
                     "#endif\n"
                     "before\n"
                     "  # include \"sub/inc.fx\"  \n"
                     "closed_here_from_the_include\n"
                     "#endif\n"
                     "#if INC == 7\n"
                     "inc_define_seen\n"
                     "#endif\n"
                     "after\n");
    // Defines and conditions are shared with the includer: this one is left open.
    Write("sub/inc.fx", "included\n#define INC 7\n#ifndef INC\n");
    // The first folder holding the name wins; folders carry their own separator.
    Write("second/sub/inc.fx", "wrong folder\n");
    m_Folders.Append(m_Root + "second\\"_qs);
    ASSERT_TRUE(Run("main.fx"));
    EXPECT_EQ(Str(m_Output), "before\nincluded\n#define INC 7\ninc_define_seen\nafter\n");

    // Only double quotes are taken off the end: a bracketed name keeps its ">" and is not found,
    // which fails the run: the log names it, the error text stays empty.
    Write("angle.fx", "one\n#include <sub/inc.fx>\ntwo\n");
    CLogCapture capture;
    EXPECT_FALSE(Run("angle.fx"));
    EXPECT_EQ(Str(m_Output), "one\n");
    EXPECT_TRUE(m_Pre.GetErrors().IsEmpty()) << Str(m_Pre.GetErrors());
    EXPECT_TRUE(capture.Contains({"Cannot find include file", "sub\\inc.fx>", "angle.fx"}, qSLogLevel::Error))
        << capture.Text();

    // The first file may be named with a rooted path, whatever the folders.
    m_Folders.Clear();
    EXPECT_FALSE(Run("main.fx"));
    EXPECT_TRUE(m_Pre.GetErrors().IsEmpty());
    m_Output.Clear();
    EXPECT_TRUE(m_Pre.Preprocess(nullptr, m_Folders, true, m_Root + "sub\\inc.fx"_qs, m_Output));
    EXPECT_EQ(Str(m_Output), "included\n#define INC 7\n");
}

// Include lines come from the text: they reach only files inside the include folders, never a
// rooted path (a device read without end, or any file of the machine) nor one above the folders.
TEST_F(PreprocessorTest, IncludesStayInsideTheirFolders)
{
    Write("outside.fx", "secret\n");
    Write("inc/sub/ok.fx", "ok\n");
    m_Folders.Clear();
    m_Folders.Append(m_Root + "inc\\"_qs);
    const std::string rootedOutside = m_Posix + "/outside.fx";
    const struct
    {
        std::string name;
        const char* error; // null: included
    } cases[] = {
        {"/dev/urandom", "Include name is rooted"},
        {"\\dev\\zero", "Include name is rooted"},
        {rootedOutside, "Include name is rooted"},
        {"C:/outside.fx", "Include name is rooted"},
        {"../outside.fx", "Include name leaves the include folders"},
        {"sub/../../outside.fx", "Include name leaves the include folders"},
        {"sub\\..\\..\\inc\\sub\\ok.fx", "Include name leaves the include folders"},
        {"./sub/../sub/ok.fx", nullptr},
    };
    for (const auto& c : cases)
    {
        Write("inc/top.fx", "top\n#include \"" + c.name + "\"\nafter\n");
        CLogCapture capture;
        const bool ok = Run("top.fx");
        if (!c.error)
        {
            EXPECT_TRUE(ok) << c.name;
            EXPECT_EQ(Str(m_Output), "top\nok\nafter\n") << c.name;
            EXPECT_TRUE(capture.Lines().empty()) << capture.Text();
            continue;
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(Str(m_Output), "top\n") << c.name;
        qCTString<qChar> name(qCTStringRef<qChar>(c.name.c_str(), u32(c.name.size())));
        name.ReplaceChar('/', '\\');
        EXPECT_EQ(Str(m_Pre.GetErrors()), std::string("Error : ") + c.error + " at " + Str(name) + "\n");
        EXPECT_EQ(capture.Lines().size(), 1u) << capture.Text();
        EXPECT_TRUE(capture.Contains({c.error, Str(name), "top.fx"}, qSLogLevel::Error)) << capture.Text();
    }

    // Files past the size bound are refused before they are read.
    Write("inc/big.fx", std::string(qCTextPreprocessor::kMaxFileSize + 1, 'x'));
    Write("inc/top.fx", "#include \"big.fx\"\n");
    CLogCapture capture;
    EXPECT_FALSE(Run("top.fx"));
    EXPECT_EQ(Str(m_Pre.GetErrors()), "Error : Include file is too large at " + Str(m_Root) + "inc\\big.fx\n");
    EXPECT_TRUE(capture.Contains("big.fx", qSLogLevel::Error)) << capture.Text();
}

// A pipe inside an include folder would block the open for ever: only regular files are read.
TEST_F(PreprocessorTest, IncludesReadOnlyRegularFiles)
{
    m_Folders.Clear();
    m_Folders.Append(m_Root + "inc\\"_qs);
    Write("inc/top.fx", "#include \"pipe.fx\"\n");
    ASSERT_EQ(mkfifo((m_Posix + "/inc/pipe.fx").c_str(), 0600), 0);
    CLogCapture capture;
    EXPECT_FALSE(Run("top.fx"));
    EXPECT_EQ(Str(m_Pre.GetErrors()), "Error : Include file is not a regular file at " + Str(m_Root) + "inc\\pipe.fx\n");
    EXPECT_TRUE(capture.Contains("pipe.fx", qSLogLevel::Error)) << capture.Text();
}

TEST_F(PreprocessorTest, IncludeDepthIsBounded)
{
    Write("self.fx", "x\n#include \"self.fx\"\n");
    EXPECT_FALSE(Run("self.fx"));
    EXPECT_EQ(Str(m_Pre.GetErrors()), "Error : Includes nested too deeply at self.fx\n");

    // The main file may include a chain of exactly the bounded depth, one more fails.
    const u32 depth = qCTextPreprocessor::kMaxIncludeDepth;
    for (u32 i = 0; i < depth; ++i)
        Write("c" + std::to_string(i) + ".fx", "#include \"c" + std::to_string(i + 1) + ".fx\"\n");
    Write("c" + std::to_string(depth) + ".fx", "end\n");
    ASSERT_TRUE(Run("c0.fx"));
    EXPECT_EQ(Str(m_Output), "end\n");
    Write("c" + std::to_string(depth) + ".fx", "#include \"last.fx\"\n");
    Write("last.fx", "end\n");
    EXPECT_FALSE(Run("c0.fx"));
    EXPECT_TRUE(Run("c1.fx"));
}

// Within the depth bound a text can still grow exponentially: each file including the next one
// twice, twenty deep, is a million includes. The includes of a run and the text it makes are
// bounded too.
TEST_F(PreprocessorTest, IncludeCountAndOutputAreBounded)
{
    const int levels = 20;
    for (int i = 0; i < levels; ++i)
    {
        const std::string next = "#include \"e" + std::to_string(i + 1) + ".fx\"\n";
        Write("e" + std::to_string(i) + ".fx", next + next);
    }
    Write("e" + std::to_string(levels) + ".fx", "leaf\n");
    CLogCapture capture;
    EXPECT_FALSE(Run("e0.fx"));
    EXPECT_GT(m_Output.GetLength(), 0u);
    EXPECT_LT(m_Output.GetLength(), qCTextPreprocessor::kMaxIncludeCount * 5);
    EXPECT_EQ(Str(m_Pre.GetErrors()).rfind("Error : Too many includes at e", 0), 0u) << Str(m_Pre.GetErrors());
    EXPECT_EQ(capture.Lines().size(), 1u) << capture.Text();

    // A wide file included a few hundred times passes the bound of the text made.
    std::string line(8000, 'w');
    line += '\n';
    std::string wide;
    for (int i = 0; i < 8; ++i)
        wide += line;
    Write("wide.fx", wide);
    std::string top;
    for (int i = 0; i < 300; ++i)
        top += "#include \"wide.fx\"\n";
    Write("top.fx", top);
    capture.Clear();
    EXPECT_FALSE(Run("top.fx"));
    EXPECT_LE(m_Output.GetLength(), qCTextPreprocessor::kMaxOutputLength + line.size());
    EXPECT_EQ(Str(m_Pre.GetErrors()), "Error : Preprocessed text is too long at " + Str(m_Root) + "wide.fx\n");
    EXPECT_TRUE(capture.Contains("wide.fx", qSLogLevel::Error)) << capture.Text();

    // The bounds are per run: the text of a run is measured from where its output started.
    const u32 earlier = m_Output.GetLength();
    Write("small.fx", "#include \"wide.fx\"\n");
    EXPECT_TRUE(m_Pre.Preprocess(nullptr, m_Folders, true, "small.fx"_qs, m_Output)) << Str(m_Pre.GetErrors());
    EXPECT_EQ(m_Output.GetLength(), earlier + wide.size());
}

TEST_F(PreprocessorTest, FailuresStopOrFinish)
{
    struct Case
    {
        const char* text;
        const char* output;
    };
    // Each stops the run at that line with no error text.
    const Case stops[] = {
        {"a\n#else\nb\n", "a\n"},
        {"a\n#endif\nb\n", "a\n"},
        {"a\n#elif 1\nb\n", "a\n"},
        {"a\n\xEF\xBB\xBF#define X\nb\n", "a\n"},
    };
    for (const Case& c : stops)
    {
        Write("stop.fx", c.text);
        EXPECT_FALSE(Run("stop.fx")) << c.text;
        EXPECT_EQ(Str(m_Output), c.output) << c.text;
        EXPECT_TRUE(m_Pre.GetErrors().IsEmpty()) << c.text;
    }

    // A byte-order mark before anything else stays in the text.
    Write("bom.fx", "\xEF\xBB\xBFx\n");
    EXPECT_TRUE(Run("bom.fx"));
    EXPECT_EQ(Str(m_Output), "\xEF\xBB\xBFx\n");

    // A line that does not fit the line buffer.
    Write("long.fx", "a\n" + std::string(qCTextPreprocessor::kLineBufferSize, 'x') + "\nb\n");
    EXPECT_FALSE(Run("long.fx"));
    EXPECT_EQ(Str(m_Output), "a\n");

    // Lines end at a line feed, with or without a carriage return before it; the longest line
    // leaves room for its line feed and terminator in the buffer; a zero byte or a lone carriage
    // return ends the line's text.
    const std::string fits(qCTextPreprocessor::kLineBufferSize - 2, 'f');
    using namespace std::string_literals;
    const std::pair<std::string, std::string> lines[] = {
        {"a\r\nb\nc"s, "a\nb\nc\n"s},
        {"a\rhidden\nb\r"s, "a\nb\n"s},
        {"a\0hidden\n\0x\nb"s, "a\nb\n"s},
        {"\r\n\n\r\r\n"s, ""s},
    };
    for (const auto& [text, output] : lines)
    {
        Write("lines.fx", text);
        EXPECT_TRUE(Run("lines.fx")) << text;
        EXPECT_EQ(Str(m_Output), output) << text;
    }
    for (const char* ending : {"\n", "\r\n", ""})
    {
        Write("edge.fx", fits + ending);
        EXPECT_TRUE(Run("edge.fx")) << ending;
        EXPECT_EQ(m_Output.GetLength(), fits.size() + 1);
        Write("edge.fx", fits + "y" + ending);
        EXPECT_FALSE(Run("edge.fx")) << ending;
    }

    EXPECT_FALSE(Run("missing.fx"));
    EXPECT_TRUE(m_Pre.GetErrors().IsEmpty());

    // Condition errors, inactive regions included, let the run finish but fail it.
    Write("errors.fx", "#define A 1\n#if 0\n#if A\n#endif\n#endif\n#if (1)\n#endif\nend\n");
    EXPECT_FALSE(Run("errors.fx"));
    EXPECT_EQ(Str(m_Output), "#define A 1\nend\n");
    EXPECT_EQ(Str(m_Pre.GetErrors()), "Error : Use #ifdef instead of #if for defines at A\n"
                                      "Error : #if does not handle defined() function at (1)\n");
}

TEST_F(PreprocessorTest, OptionsAndRuns)
{
    Write("opt.fx", "#if NAME == 2\nname2\n#endif\n#ifdef FLAG\nflag\n#endif\n"
                    "#ifdef Xfoo\nx\n#endif\n#ifdef LATER\nlater\n#endif\n#define LATER\n");
    const char* const options[] = {"-DNAME=2", "-DFLAG", "-Xfoo", "-DEMPTY=", nullptr};
    ASSERT_TRUE(Run("opt.fx", options));
    EXPECT_EQ(Str(m_Output), "name2\nflag\n#define LATER\n");
    EXPECT_TRUE(m_Pre.IsDefined("EMPTY"_qs));

    // A new run forgets the defines of the last one; the output is appended to.
    qCTString<qChar> output("kept\n"_qs);
    ASSERT_TRUE(m_Pre.Preprocess(nullptr, m_Folders, true, "opt.fx"_qs, output));
    EXPECT_EQ(Str(output), "kept\n#define LATER\n");
    EXPECT_FALSE(m_Pre.IsDefined("NAME"_qs));

    // The folder of the file is the include folder.
    Write("dir/top.fx", "#include \"inc.fx\"\n");
    Write("dir/inc.fx", "from dir\n");
    output.Clear();
    ASSERT_TRUE(m_Pre.PreprocessInFolder(m_Root + "dir\\top.fx"_qs, output, nullptr, true));
    EXPECT_EQ(Str(output), "from dir\n");
}
} // namespace
