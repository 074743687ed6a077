/*
 * Checks path handling, the save dialog, the user's folders, running programs and replacing a
 * marked block in a text file. The fixture makes a temporary folder for each test and keeps its
 * name in two forms, POSIX for the standard library and backslashes for the functions under test.
 * Environment variables and the headless flag belong to the whole process, so scoped objects
 * change them and put them back. The dialog presenter and the folder provider are process-wide as
 * well and are cleared in TearDown. The dialog test talks to its presenter through the global
 * gDialog.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kernel/system/Process.h"
#include "kernel/system/Cursor.h"
#include "kernel/hashing/UniqueId.h"
#include "kernel/files/File.h"
#include "kernel/files/ShellFolders.h"

namespace
{
// Copies by length, so the text does not need a terminating zero.
std::string Str(const qCTStringRef<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
    // The old value is copied before the change, because the pointer from getenv may no longer be
    // valid after setenv. A null value removes the variable, which differs from setting it to an
    // empty text.
    ScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        if (const char* old = ::getenv(name))
            m_Old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // A variable that did not exist before is removed again. Two objects for the same name may be
    // nested: they are destroyed in reverse order, so the outer one restores the first value last.
    ~ScopedEnv()
    {
        if (m_Old)
            ::setenv(m_Name.c_str(), m_Old->c_str(), 1);
        else
            ::unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name;
    // Empty when the variable was not set, which keeps that case apart from a variable set to an
    // empty text.
    std::optional<std::string> m_Old;
};

class ScopedHeadless
{
public:
    // The old flag is read in the initializer, before the body changes it.
    explicit ScopedHeadless(bool headless) : m_bOld(IsHeadless()) { SetHeadless(headless); }
    ~ScopedHeadless() { SetHeadless(m_bOld); }

private:
    bool m_bOld;
};

class ShellFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qShellFoldersTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        char real[PATH_MAX];
        // Links in the path are resolved so that it equals what "pwd -P" prints in a child
        // process. If /tmp were a link, that comparison would fail.
        ASSERT_NE(::realpath(pattern, real), nullptr);
        m_Posix = real;
        m_Root = FromPosixPath(real);
        // The closing backslash lets Engine append a relative name directly.
        m_Root.AppendChar('\\');
    }
    void TearDown() override
    {
        // With an error code, remove_all reports a failure to delete without throwing out of
        // TearDown.
        std::error_code error;
        std::filesystem::remove_all(m_Posix, error);
        // Both hooks would otherwise stay installed for the next test, and one test expects to
        // find no provider at the start.
        SetSaveFileDialogPresenter(nullptr);
        SetUserDataFolderProvider(nullptr);
    }
    std::string Engine(const char* relative) const { return Str(m_Root) + relative; }

    // The same folder in both forms: m_Posix has no separator at the end, m_Root has one.
    std::string m_Posix;
    qCTString<qChar> m_Root;
};

TEST(ShellFoldersPaths, MakeRelativePath)
{
    struct Case
    {
        const char* base;
        const char* path;
        const char* expected;
    };
    // In the first row the shared part is C:\A\. The base has one more folder, B, which gives one
    // "..\", and the rest of the path, C\d.txt, follows. The path comes back unchanged when the
    // roots differ, when the base does not end in a backslash, or when either side is relative. A
    // path equal to the base gives "." and not an empty text.
    const Case cases[] = {
        {"C:\\A\\B\\", "C:\\A\\C\\d.txt", "..\\C\\d.txt"},
        {"C:\\A\\B\\", "C:\\A\\B\\x", "x"},
        {"C:\\A\\B\\", "C:\\A\\B\\", "."},
        {"C:\\A\\B\\", "D:\\x", "D:\\x"},
        {"C:\\A\\B\\", "C:\\A\\", "..\\"},
        {"C:\\A\\B\\", "C:\\X\\Y\\", "..\\..\\X\\Y\\"},
        {"C:\\A\\B", "C:\\A\\C\\d.txt", "C:\\A\\C\\d.txt"}, // base is no folder
        {"", "C:\\x", "C:\\x"},
        // Paths of this system: one root, no drive letter.
        {"\\home\\u\\", "\\home\\u\\saves\\slot1.ob", "saves\\slot1.ob"},
        {"\\home\\u\\data\\", "\\home\\u\\cfg\\a.ini", "..\\cfg\\a.ini"},
        {"\\home\\u\\", "C:\\x", "C:\\x"},
        {"data\\", "data\\x", "data\\x"}, // relative base
        {"\\home\\u\\", "relative\\x", "relative\\x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(MakeRelativePath(qCTStringRef<qChar>(c.base), qCTStringRef<qChar>(c.path))), c.expected)
            << c.base << " | " << c.path;
}

TEST(ShellFoldersPaths, SplitArgumentsAndFilters)
{
    qCTVector<qCTString<qChar>> args;
    // Spaces outside quotes separate arguments, and extra ones add nothing. Quotes may begin in
    // the middle of a word, so x"y z" becomes the single argument xy z. An empty pair of quotes
    // still counts as an argument, which makes four.
    SplitArguments("  -a \"two words\" x\"y z\" \"\"  "_qs, args);
    ASSERT_EQ(args.GetCount(), 4u);
    EXPECT_EQ(Str(args[0]), "-a");
    EXPECT_EQ(Str(args[1]), "two words");
    EXPECT_EQ(Str(args[2]), "xy z");
    EXPECT_EQ(Str(args[3]), "");

    qCTVector<qSFileDialogFilter> filters;
    // Five pieces between the slashes make two full pairs, and the last piece has no partner. The
    // catch-all *.* occurs in both patterns but adds no extension.
    ParseFileDialogFilter("Images/*.png;*.JPG;*.*/All Files/*.*/dangling"_qs, filters);
    ASSERT_EQ(filters.GetCount(), 2u);
    EXPECT_EQ(Str(filters[0].m_sDescription), "Images");
    EXPECT_EQ(Str(filters[1].m_sPattern), "*.*");
    qCTVector<qCTString<qChar>> extensions;
    GetFilterExtensions(filters, extensions);
    ASSERT_EQ(extensions.GetCount(), 2u);
    EXPECT_EQ(Str(extensions[0]), ".png");
    EXPECT_EQ(Str(extensions[1]), ".JPG");
}

// One call of the presenter: what it was shown, and in answer what it should reply.
struct DialogRecord
{
    std::string title;
    std::string initial;
    u32 filterCount = 0;
    std::string filter;
    // Starts at a value that differs from both 0 and 1, which the test compares against.
    i32 cursorHidden = -1;
    // Null stands for a cancelled dialog. The record keeps the pointer alone, so the text has to
    // outlive the call.
    const char* answer = nullptr;
};
DialogRecord gDialog;

// Records the incoming name first, since the answer replaces it in the same variable. The return
// value tells a choice from a cancel.
bool RecordingPresenter(const char* title, const qCTVector<qSFileDialogFilter>& filters, qCTString<qChar>& path)
{
    gDialog.title = title;
    gDialog.initial = Str(path);
    gDialog.filterCount = filters.GetCount();
    // With any other number of filters the text keeps its previous value, so a test should start
    // from a fresh record.
    if (filters.GetCount() == 1)
        gDialog.filter = Str(filters[0].m_sDescription) + "|" + Str(filters[0].m_sPattern);
    gDialog.cursorHidden = IsCursorHidden();
    if (!gDialog.answer)
        return false;
    path = gDialog.answer;
    return true;
}

TEST_F(ShellFoldersTest, SaveDialogNeedsADisplayAndCleansTheChosenPath)
{
    ScopedEnv display("DISPLAY", ":99");
    ScopedHeadless headless(false);
    EXPECT_TRUE(SaveFileDialog("out.txt"_qs).IsEmpty()) << "no presenter installed";

    SetSaveFileDialogPresenter(&RecordingPresenter);
    // The cursor's state is saved and then set to hidden, so that the 0 seen in the presenter and
    // the 1 after the call can both be told from doing nothing.
    const i32 cursorWish = IsCursorHidden();
    SetCursorHidden(1);
    gDialog = DialogRecord{};
    // Cleaning merges the doubled separator, drops the "." step and lets ".." take away the folder
    // "a".
    gDialog.answer = "\\tmp\\\\exports\\.\\a\\..\\stats.csv";
    EXPECT_EQ(Str(SaveFileDialog("stats.csv"_qs)), "\\tmp\\exports\\stats.csv");
    EXPECT_EQ(gDialog.title, "Export to file");
    EXPECT_EQ(gDialog.initial, "stats.csv");
    EXPECT_EQ(gDialog.filterCount, 1u);
    EXPECT_EQ(gDialog.filter, "All Files|*.*");
    EXPECT_EQ(gDialog.cursorHidden, 0) << "the cursor shows while the dialog is open";
    EXPECT_EQ(IsCursorHidden(), 1);
    SetCursorHidden(cursorWish);

    // Forbidden characters turn the answer into the empty text, the same result as a cancel, while
    // letters outside ASCII are kept byte for byte.
    const struct
    {
        const char* answer;
        const char* expected;
    } answers[] = {
        {nullptr, ""}, // cancelled
        {"\\tmp\\a|b.txt", ""},
        {"\\tmp\\a\tb.txt", ""},
        {"\\tmp\\Sp\xC3\xA9lunker\\x.txt", "\\tmp\\Sp\xC3\xA9lunker\\x.txt"},
    };
    for (const auto& a : answers)
    {
        gDialog.answer = a.answer;
        EXPECT_EQ(Str(SaveFileDialog("x.txt"_qs)), a.expected) << (a.answer ? a.answer : "cancel");
    }

    // Clears the title left by the calls above. If the presenter ran in either block below, the
    // title would no longer be empty.
    gDialog = DialogRecord{};
    gDialog.answer = "\\tmp\\x.txt";
    {
        ScopedHeadless on(true);
        EXPECT_TRUE(SaveFileDialog("x.txt"_qs).IsEmpty());
    }
    {
        ScopedEnv noX11("DISPLAY", nullptr);
        ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
        EXPECT_TRUE(SaveFileDialog("x.txt"_qs).IsEmpty());
    }
    EXPECT_TRUE(gDialog.title.empty()) << "the dialog must not be shown";
}

TEST_F(ShellFoldersTest, UserFoldersFollowTheBaseDirectoryRules)
{
    // Neither data nor share exists yet, so the directory check further down also proves that
    // missing parent folders are created.
    ScopedEnv data("XDG_DATA_HOME", (m_Posix + "/data/share").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (m_Posix + "/config").c_str());
    const qCTString<qChar> saved = GetSavedGamesFolder();
    EXPECT_EQ(Str(saved), Engine("data\\share\\"));
    EXPECT_TRUE(std::filesystem::is_directory(m_Posix + "/data/share")) << "the saved-games folder is created";
    EXPECT_EQ(Str(GetUserDataFolder()), Str(saved));

    // This form appends to the text it is given and adds no closing backslash, so "x:" stays in
    // front. The form that returns the folder ends it with a backslash.
    qCTString<qChar> roaming("x:"_qs);
    EXPECT_TRUE(GetAppDataFolder(roaming));
    EXPECT_EQ(Str(roaming), "x:" + Engine("config"));
    EXPECT_EQ(Str(GetAppDataFolder()), Engine("config\\"));

    qCTString<qChar> other;
    // A default-constructed id matches no known folder: the call fails and the output stays empty.
    qCUniqueId unknown;
    EXPECT_FALSE(GetKnownFolder(unknown, other));
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_EQ(GetSavedGamesFolderId().GetData1(), 0x4C5C32FFu);
    EXPECT_EQ(GetSavedGamesFolderId().GetData4(7), 0xA4u);

    // Relative or root-only values are not used; the home folder's defaults are.
    ScopedEnv home("HOME", m_Posix.c_str());
    // Replaces the absolute value set at the top of the test until the scope ends. A relative
    // value is ignored, so the folder becomes .local/share under HOME.
    ScopedEnv relative("XDG_DATA_HOME", "relative/share");
    // The root is an absolute path but is refused as well, which leads to .config under HOME.
    ScopedEnv root("XDG_CONFIG_HOME", "/");
    EXPECT_EQ(Str(GetSavedGamesFolder()), Engine(".local\\share\\"));
    EXPECT_EQ(Str(GetAppDataFolder()), Engine(".config\\"));
}

void TestProvider(qCTString<qChar>& out)
{
    // Has no closing backslash on purpose of the check below: GetUserDataFolder has to add it.
    out = "\\custom\\saves";
}

TEST_F(ShellFoldersTest, ProviderSuppliesTheUserDataFolder)
{
    // Holds whatever the test order, because TearDown clears the provider.
    EXPECT_EQ(GetUserDataFolderProvider(), nullptr);
    SetUserDataFolderProvider(&TestProvider);
    EXPECT_EQ(GetUserDataFolderProvider(), &TestProvider);
    EXPECT_EQ(Str(GetUserDataFolder()), "\\custom\\saves\\");
}

TEST_F(ShellFoldersTest, RunCapturesOutputsAndExitCode)
{
    i32 code = -1;
    qCTString<qChar> out;
    qCTString<qChar> err;
    // The quoted part reaches sh as a single argument, so the whole script runs. Exit code 1 makes
    // the call return false, yet the code and both outputs are still filled in, each stream in its
    // own text.
    EXPECT_FALSE(RunOrOpenDocument("\\bin\\sh"_qs, "-c \"echo out; echo err >&2; exit 1\""_qs, true, ""_qs, 0,
                                   &code, &out, &err));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Str(out), "out\n");
    EXPECT_EQ(Str(err), "err\n");

    // The child gets the working folder; the caller's own folder does not change.
    const std::filesystem::path before = std::filesystem::current_path();
    qCTString<qChar> folder(m_Root);
    // The program is given by name alone and is found through PATH. The -P option prints the path
    // without links, which matches the resolved m_Posix.
    EXPECT_TRUE(RunOrOpenDocument("sh"_qs, "-c \"pwd -P\""_qs, true, folder, 0, &code, &out, nullptr));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Str(out), m_Posix + "\n");
    EXPECT_EQ(std::filesystem::current_path(), before);

    // Arguments are never read by a shell.
    EXPECT_TRUE(RunOrOpenDocument("echo"_qs, "\"a; exit 3\" $HOME"_qs, true, ""_qs, 0, &code, &out, nullptr));
    EXPECT_EQ(Str(out), "a; exit 3 $HOME\n");

    const auto start = std::chrono::steady_clock::now();
    // The child would sleep for 20 seconds, so returning in under 15 shows that it was not waited
    // for to its end. Being stopped by the limit counts as failure.
    EXPECT_FALSE(RunOrOpenDocument("sh"_qs, "-c \"sleep 20\""_qs, true, ""_qs, 100000, &code, nullptr, nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "the time limit holds";

    EXPECT_FALSE(RunOrOpenDocument(qCTStringRef<qChar>(Engine("missing-program").c_str()), ""_qs, true, ""_qs, 0,
                                   &code, nullptr, nullptr));
    // An empty program name fails too, and all the output pointers may be null.
    EXPECT_FALSE(RunOrOpenDocument(""_qs, ""_qs, true, ""_qs, 0, nullptr, nullptr, nullptr));
}

TEST_F(ShellFoldersTest, NothingIsOpenedWhenHeadless)
{
    ScopedHeadless headless(true);
    // The false after the arguments asks for the document to be opened, where the calls in the
    // previous test pass true to run a program and wait.
    EXPECT_FALSE(RunOrOpenDocument(qCTStringRef<qChar>(Engine("doc.txt").c_str()), ""_qs, false, ""_qs, 0, nullptr,
                                   nullptr, nullptr));
    EXPECT_FALSE(ShowInExplorer(qCTStringRef<qChar>(Engine("doc.txt").c_str())));
}

TEST_F(ShellFoldersTest, NamedBlocksAndHintFile)
{
    const qCTString<qChar> path(Engine("tool.h").c_str());
    ASSERT_TRUE(WriteTextFile(path, "head\r\n// MacrosStart\r\nold\r\n// MacrosEnd\r\ntail\r\n"_qs));
    // The name "// Macros" stands for the marker lines "// MacrosStart" and "// MacrosEnd". Both
    // markers and the text around them stay, and the line "old" between them is replaced. The new
    // text brings its own line ending, which keeps the end marker on a line of its own.
    EXPECT_TRUE(ReplaceNamedBlockInFile(path, "// Macros"_qs, "#define A 1\r\n"_qs, ""_qs, false));
    qCTString<qChar> text;
    ASSERT_TRUE(ReadTextFile(path, text));
    EXPECT_EQ(Str(text), "head\r\n// MacrosStart\r\n#define A 1\r\n// MacrosEnd\r\ntail\r\n");

    EXPECT_FALSE(UpdateIdeHintFile("Macros"_qs, "#define A 1\r\n"_qs));
}
} // namespace
