/*
 * Drives SaveFileDialog in two ways: through an installed presenter function, and through a script
 * named zenity that is put on PATH. The presenter copies what it was given into gDialog and
 * replies with the answer stored there; the script writes its arguments to a file that the test
 * reads back. Both routes check that the chosen path is cleaned, and that cancelling, forbidden
 * characters, a missing display or headless mode give the empty text. The presenter and gDialog
 * outlive a single call, so the fixture removes the presenter after each test and the tests assign
 * a fresh record before they look at it.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/system/Cursor.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/files/SaveFileDialog.h"
#include "kernel/files/DesktopTestSupport.h"

namespace
{
class SaveFileDialogTest : public DesktopFolderFixture
{
protected:
    // Removing the presenter here also covers a test that stops early. One left behind would be
    // used in place of zenity by the tests that follow.
    void TearDown() override
    {
        SetSaveFileDialogPresenter(nullptr);
        DesktopFolderFixture::TearDown();
    }
};

TEST(SaveFileDialogFilters, ParsedWithTheirExtensions)
{
    qCTVector<qSFileDialogFilter> filters;
    // The text holds description and pattern in turn, split at '/'. "dangling" has no pattern
    // after it and is dropped, which leaves two filters. Of the patterns, *.png and *.JPG give an
    // extension with its case kept, while *.* gives none.
    ParseFileDialogFilter("Images/*.png;*.JPG;*.*/All Files/*.*/dangling"_qs, filters);
    ASSERT_EQ(filters.GetCount(), 2u);
    EXPECT_EQ(DesktopStr(filters[0].m_sDescription), "Images");
    EXPECT_EQ(DesktopStr(filters[1].m_sPattern), "*.*");
    qCTVector<qCTString<qChar>> extensions;
    GetFilterExtensions(filters, extensions);
    ASSERT_EQ(extensions.GetCount(), 2u);
    EXPECT_EQ(DesktopStr(extensions[0]), ".png");
    EXPECT_EQ(DesktopStr(extensions[1]), ".JPG");
}

// Holds what the presenter saw during its last call, together with the reply it is to give.
struct DialogRecord
{
    std::string title;
    std::string initial;
    u32 filterCount = 0;
    std::string filter;
    // -1 is neither of the values the test expects from IsCursorHidden, so it shows that the
    // presenter has not run.
    i32 cursorHidden = -1;
    // Null makes the presenter report a cancel. The text is not copied, so it must stay alive
    // until the dialog call returns; the tests use string literals.
    const char* answer = nullptr;
};
// Global because the presenter is a plain function and has no object of its own to record into.
DialogRecord gDialog;

// The path works both ways: it comes in as the suggested name and goes out as the choice. The
// suggested name must therefore be recorded before the answer overwrites it.
bool RecordingPresenter(const char* title, const qCTVector<qSFileDialogFilter>& filters, qCTString<qChar>& path)
{
    gDialog.title = title;
    gDialog.initial = DesktopStr(path);
    gDialog.filterCount = filters.GetCount();
    if (filters.GetCount() == 1)
        gDialog.filter = DesktopStr(filters[0].m_sDescription) + "|" + DesktopStr(filters[0].m_sPattern);
    gDialog.cursorHidden = IsCursorHidden();
    if (!gDialog.answer)
        return false;
    path = gDialog.answer;
    return true;
}

TEST_F(SaveFileDialogTest, NeedsADisplayAndCleansTheChosenPath)
{
    ScopedEnv display("DISPLAY", ":99");
    ScopedHeadless headless(false);
    {
        // Nothing to show the dialog with: no presenter installed, no zenity on PATH.
        CLogCapture capture;
        // The test never creates this folder, so a zenity installed on the machine cannot be found
        // and opened.
        ScopedEnv path("PATH", (m_Posix + "/empty").c_str());
        EXPECT_TRUE(SaveFileDialog("out.txt"_qs).IsEmpty());
        EXPECT_TRUE(capture.Contains("zenity was not found")) << capture.Text();
    }

    SetSaveFileDialogPresenter(&RecordingPresenter);
    // The cursor is hidden first so that both later checks mean something: 0 inside the presenter
    // shows that the dialog revealed it, and 1 afterwards shows that the hidden state came back.
    const i32 cursorWish = IsCursorHidden();
    SetCursorHidden(1);
    gDialog = DialogRecord{};
    // Without the C++ escapes this is \tmp\\exports\.\a\..\stats.csv. The doubled separator
    // becomes one, "." goes away and "a\.." cancels out, which leaves \tmp\exports\stats.csv.
    gDialog.answer = "\\tmp\\\\exports\\.\\a\\..\\stats.csv";
    EXPECT_EQ(DesktopStr(SaveFileDialog("stats.csv"_qs)), "\\tmp\\exports\\stats.csv");
    EXPECT_EQ(gDialog.title, "Export to file");
    EXPECT_EQ(gDialog.initial, "stats.csv");
    EXPECT_EQ(gDialog.filterCount, 1u);
    EXPECT_EQ(gDialog.filter, "All Files|*.*");
    EXPECT_EQ(gDialog.cursorHidden, 0) << "the cursor shows while the dialog is open";
    EXPECT_EQ(IsCursorHidden(), 1);
    SetCursorHidden(cursorWish);

    // A '|' or a control character such as the tab makes the whole answer empty; it is not removed
    // or replaced. The two UTF-8 bytes of the accented letter pass through unchanged.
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
        EXPECT_EQ(DesktopStr(SaveFileDialog("x.txt"_qs)), a.expected) << (a.answer ? a.answer : "cancel");
    }

    // The fresh record has an empty title, and the presenter would fill it in. The answer is a
    // valid path, so an empty result below must come from the refusal to show the dialog.
    gDialog = DialogRecord{};
    gDialog.answer = "\\tmp\\x.txt";
    {
        ScopedHeadless on(true);
        EXPECT_TRUE(SaveFileDialog("x.txt"_qs).IsEmpty());
    }
    {
        // Both variables have to go, because either one counts as a display.
        ScopedEnv noX11("DISPLAY", nullptr);
        ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
        EXPECT_TRUE(SaveFileDialog("x.txt"_qs).IsEmpty());
    }
    EXPECT_TRUE(gDialog.title.empty()) << "the dialog must not be shown";
}

// The built-in dialog is zenity, run from an argument list; the stand-in records its arguments one
// per line, prints the answer it was given and exits with the given code.
class ZenityDialogTest : public SaveFileDialogTest
{
protected:
    // The answer is pasted between single quotes in the script, so it must not contain one itself.
    // The script prints the answer and a line on stderr whatever the exit code is, so a test can
    // tell whether the code or the output decided the result.
    void InstallZenity(const std::string& answer, int exitCode)
    {
        WriteStandInProgram(Bin(), "zenity",
                            "printf '%s\\n' \"$@\" > '" + ArgsFile() + "'\nprintf '%s\\n' '" + answer +
                                "'\necho 'no display' >&2\nexit " + std::to_string(exitCode) + "\n");
        // With the old record gone, the existence of the file proves that the program ran after
        // this installation.
        std::filesystem::remove(ArgsFile());
    }
    std::string Bin() const { return m_Posix + "/bin"; }
    std::string ArgsFile() const { return m_Posix + "/zenity-args"; }
};

TEST_F(ZenityDialogTest, ChosenPathIsCleanedAndTheInitialNameIsPassedAsOneArgument)
{
    ScopedEnv display("DISPLAY", ":99");
    ScopedHeadless headless(false);
    ScopedProgramPath path(Bin());
    CLogCapture capture;

    InstallZenity(m_Posix + "//exports/./a/../stats.csv", 0);
    // The name holds spaces, a semicolon, quotes and a command substitution. It must arrive
    // unchanged on one line, which shows that no shell has split or expanded it.
    EXPECT_EQ(DesktopStr(SaveFileDialog("my stats; $(touch pwned) 'x'.csv"_qs)), Engine("exports\\stats.csv"));
    // The default filter's pattern *.* reaches zenity as plain *, which also matches names without
    // a dot.
    EXPECT_EQ(ReadPosixFile(ArgsFile()), "--file-selection\n--save\n--title=Export to file\n"
                                         "--filename=my stats; $(touch pwned) 'x'.csv\n"
                                         "--file-filter=All Files | *\n");
    // An engine path is handed over in its POSIX form, inside the one --filename argument.
    InstallZenity(m_Posix + "/x.txt", 0);
    // A file called --help stays behind --filename=, so it cannot be taken for an option.
    EXPECT_EQ(DesktopStr(SaveFileDialog("\\tmp\\sub\\--help"_qs)), Engine("x.txt"));
    EXPECT_NE(ReadPosixFile(ArgsFile()).find("\n--filename=/tmp/sub/--help\n"), std::string::npos);
    // The script wrote to stderr in both runs, yet a successful dialog must log nothing.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();
}

TEST_F(ZenityDialogTest, CancelAndFailuresGiveTheEmptyText)
{
    // DISPLAY is removed so that the Wayland variable alone has to be enough to show the dialog.
    ScopedEnv display("WAYLAND_DISPLAY", "wayland-0");
    ScopedEnv noX11("DISPLAY", nullptr);
    ScopedHeadless headless(false);
    ScopedProgramPath path(Bin());

    // The rows with a non-zero code still print a usable path, so the empty result shows that the
    // exit code is looked at first. Code 1 is silent, while other non-zero codes give a warning
    // with the code in it.
    const struct
    {
        const char* answer;
        int exitCode;
        const char* warning; // null: nothing is reported
    } cases[] = {
        {"/tmp/x.txt", 1, nullptr},          // the user's cancel
        {"/tmp/x.txt", 5, "code 5: no display"}, // zenity's own time-out or failure
        {"/tmp/x.txt", 255, "code 255"},
        {"", 0, nullptr},                    // confirmed without a name
        {"/tmp/a|b.txt", 0, nullptr},        // a character never allowed in paths
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.answer) + " / " + std::to_string(c.exitCode));
        // A new capture for each case keeps one case's warning from showing up in the next.
        CLogCapture capture;
        InstallZenity(c.answer, c.exitCode);
        EXPECT_TRUE(SaveFileDialog("x.txt"_qs).IsEmpty());
        EXPECT_TRUE(std::filesystem::exists(ArgsFile())) << "the dialog ran";
        if (c.warning)
        {
            EXPECT_TRUE(capture.Contains(c.warning, qSLogLevel::Warn)) << capture.Text();
        }
        else
        {
            EXPECT_TRUE(capture.Lines().empty()) << capture.Text();
        }
    }

    // Without a display, or headless, zenity is never started.
    InstallZenity("/tmp/x.txt", 0);
    {
        // An empty value counts as no display, and DISPLAY is still unset from the top of the
        // test.
        ScopedEnv noWayland("WAYLAND_DISPLAY", "");
        EXPECT_TRUE(SaveFileDialog("x.txt"_qs).IsEmpty());
    }
    {
        ScopedHeadless on(true);
        EXPECT_TRUE(SaveFileDialog("x.txt"_qs).IsEmpty());
    }
    // InstallZenity removed the file just before these two calls, so it would exist again if
    // either had started the program.
    EXPECT_FALSE(std::filesystem::exists(ArgsFile()));
}
} // namespace
