/*
 * Pins down the path helpers, mostly with tables that pair an input with its exact result. The
 * first tests cover pure string work: splitting, classifying, editing and relating paths, with the
 * backslash as separator. The last two touch the disk and check that temporary files land in a
 * per-user folder with narrow permissions. The refusal test points TMPDIR at a folder of its own
 * and puts the variable back at the end, since the environment is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kernel/files/File.h"
#include "kernel/files/Path.h"

namespace
{
// Copies by length because a view can end in the middle of a longer string, as the folder part of
// a path does.
std::string Str(const qCTStringRef<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}

// One path with the result expected from each splitting helper. The two extension fields differ on
// purpose, because the helpers look for different dots.
struct PathPieces
{
    const char* path;
    const char* fileName;
    // Everything up to the last component, so a path that already ends in a separator gives its
    // parent: "a\b\" gives "a\".
    const char* folder;
    const char* lastFolder;
    // The cut is at the first dot of the file name, not the last: "a.b\c.d.e" gives "a.b\c", and
    // the dot in the folder is ignored.
    const char* withoutExtension;
    // Starts at the first dot of the file name, so "c.d.e" gives ".d.e".
    const char* fileExtension;
    // Starts at the last dot of the whole path, even one in a folder: "a.b\c" gives ".b\c".
    const char* extension;
};

const PathPieces kPieces[] = {
    {"a\\b\\c.txt", "c.txt", "a\\b\\", "b\\", "a\\b\\c", ".txt", ".txt"},
    {"a\\b\\", "", "a\\", "b\\", "a\\b\\", "", ""},
    {"c.txt", "c.txt", "", "", "c", ".txt", ".txt"},
    {"b\\c.txt", "c.txt", "b\\", "b\\", "b\\c", ".txt", ".txt"},
    {"a.b\\c.d.e", "c.d.e", "a.b\\", "a.b\\", "a.b\\c", ".d.e", ".e"},
    {"a.b\\c", "c", "a.b\\", "a.b\\", "a.b\\c", "", ".b\\c"},
    {"x", "x", "", "", "x", "", ""},
    {"", "", "", "", "", "", ""},
};
} // namespace

TEST(PathTest, PiecesOfAPath)
{
    for (const PathPieces& p : kPieces)
    {
        SCOPED_TRACE(p.path);
        const qCTStringRef<qChar> path(p.path);
        EXPECT_EQ(Str(GetFileNameRef(path)), p.fileName);
        EXPECT_EQ(Str(GetFolder(path)), p.folder);
        EXPECT_EQ(Str(GetLastFolderName(path)), p.lastFolder);
        EXPECT_EQ(Str(RemoveExtension(path)), p.withoutExtension);
        EXPECT_EQ(Str(GetFileExtensionRef(path)), p.fileExtension);
        EXPECT_EQ(Str(GetExtensionRef(path)), p.extension);
    }
    EXPECT_EQ(Str(GetFileNameWithoutExtension("a.b\\c.d.e"_qs)), "c");
}

TEST(PathTest, ViewsPointIntoTheArgumentAndKeepTheLiteralFlag)
{
    const qCTStringRef<qChar> literal = "data\\x.ot"_qs;
    const qCTStringRef<qChar> name = GetFileNameRef(literal);
    // The name starts five characters in, just after "data\", in the same memory; nothing is
    // copied.
    EXPECT_EQ(name.GetData(), literal.GetData() + 5);
    EXPECT_TRUE(name.IsShared());
    // The same text passed as a plain pointer does not carry the flag, so the view takes it from
    // its argument and not from the content.
    EXPECT_FALSE(GetFileNameRef(qCTStringRef<qChar>("data\\x.ot")).IsShared());
}

TEST(PathTest, Tests)
{
    EXPECT_TRUE(IsAbsolutePath("\\x"_qs));
    // A drive letter with a colon is enough; no backslash has to follow.
    EXPECT_TRUE(IsAbsolutePath("c:x"_qs));
    EXPECT_FALSE(IsAbsolutePath("x\\y"_qs));
    EXPECT_FALSE(IsAbsolutePath(""_qs));

    // One or two dots count only when the path ends there or a backslash follows.
    for (const char* yes : {".", "..", ".\\x", "..\\x"})
        EXPECT_TRUE(IsDotSegment(yes)) << yes;
    for (const char* no : {".x", "...", "", "x", "..x"})
        EXPECT_FALSE(IsDotSegment(no)) << no;

    EXPECT_TRUE(EndsWithBackslash("a\\"_qs));
    EXPECT_FALSE(EndsWithBackslash("a/"_qs));
    EXPECT_FALSE(EndsWithBackslash(""_qs));
}

TEST(PathTest, ExtensionListItemsMustBeShorterThanThePath)
{
    // "*.txt" has five characters, so it matches "ab.txt" with six but not "a.txt" with five. Case
    // is ignored, empty items between semicolons are skipped, and an item may lack the star.
    const struct
    {
        const char* path;
        const char* list;
        bool match;
    } cases[] = {
        {"ab.txt", "*.gm;*.txt", true},  {"a.txt", "*.gm;*.txt", false}, {"AB.TXT", "*.gm;*.txt", true},
        {"ab.gm", "*.gm;*.txt", true},   {"ab.txt", ";;*.txt;", true},   {"ab.txt", "", false},
        {"ab.txtx", "*.gm;*.txt", false}, {"x.ot", ".ot", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesExtensionList(qCTStringRef<qChar>(c.path), qCTStringRef<qChar>(c.list)), c.match)
            << c.path << " " << c.list;
}

TEST(PathTest, ValidityAndCharacterClasses)
{
    EXPECT_TRUE(IsValidPath(""_qs));
    EXPECT_TRUE(IsValidPath("data\\level 01/x.ot"_qs));
    EXPECT_TRUE(IsValidPath("a%b@c"_qs));
    EXPECT_FALSE(IsValidPath("c:\\x"_qs));
    EXPECT_FALSE(IsValidPath("a\tb"_qs));
    EXPECT_FALSE(IsValidPath("caf\xC3\xA9"_qs));
    EXPECT_TRUE(IsValidPath(u"data\\x"_qs));
    EXPECT_FALSE(IsValidPath(u"a\u00E9"_qs));
    for (char c : std::string("\"*:<>?|"))
        EXPECT_FALSE(IsValidPathChar(u8(c))) << c;
    EXPECT_TRUE(IsValidPathChar('/'));
    EXPECT_TRUE(IsValidPathChar('\\'));
    EXPECT_FALSE(IsValidPathChar(127));

    // Class 1 means an '@' was found and class 2 a '%' or a non-ASCII character, with 2 taking
    // precedence: "a@b" followed by C3 A9 is class 2, marked at 1 and forbidden at 3. An index of
    // -1 means none. The colon of a drive does not count here, although IsValidPath rejects it.
    const struct
    {
        const char* path;
        u32 cls;
        i32 marked;
        i32 forbidden;
    } cases[] = {
        {"data\\x.ot", 0, -1, -1},   {"@shaders\\x", 1, 0, -1}, {"x%y", 2, -1, 1},
        {"a@b\xC3\xA9", 2, 1, 3},    {"c:\\x", 0, -1, -1},      {"", 0, -1, -1},
    };
    for (const auto& c : cases)
    {
        const qCTStringRef<qChar> path(c.path);
        EXPECT_EQ(ClassifyPath(path), c.cls) << c.path;
        EXPECT_EQ(FindFirstMarked(path), c.marked) << c.path;
        EXPECT_EQ(FindFirstForbidden(path), c.forbidden) << c.path;
    }
    EXPECT_EQ(ClassifyPath(u"@x"_qs), 1u);
    // The low byte of U+0100 is zero, so a check that narrowed the character to eight bits would
    // miss it.
    EXPECT_EQ(ClassifyPath(u"x\u0100"_qs), 2u);
    EXPECT_EQ(FindFirstForbidden(u"ab?"_qs), 2);
}

TEST(PathTest, Editing)
{
    qCTString<qChar> path("a/b\\c/");
    ToBackslashes(path);
    EXPECT_EQ(Str(path), "a\\b\\c\\");
    // The path already ends in a backslash, so a second one is not added.
    AppendSeparator(path);
    EXPECT_EQ(Str(path), "a\\b\\c\\");
    qCTString<qChar> bare("a");
    AppendSeparator(bare, '/');
    EXPECT_EQ(Str(bare), "a/");

    // Only a leading quote triggers the change, and then the last character goes too, whatever it
    // is: "ab with an opening quote alone becomes a. A quote only at the end is left in place.
    const struct
    {
        const char* in;
        const char* out;
    } quotes[] = {{"\"a b\"", "a b"}, {"\"ab", "a"}, {"a\"", "a\""}, {"\"", ""}, {"\"\"", ""}, {"", ""}};
    for (const auto& q : quotes)
    {
        qCTString<qChar> s(q.in);
        StripQuotes(s);
        EXPECT_EQ(Str(s), q.out) << q.in;
    }
}

TEST(PathTest, MakeRelativePath)
{
    struct Case
    {
        const char* base;
        const char* path;
        const char* expected;
    };
    // In the first row the common part is "C:\A\". The one base folder left, "B\", becomes "..\",
    // and the rest of the path, "C\d.txt", follows. Equal paths give "."; with no common root, or
    // a base that is relative or lacks its final backslash, the path comes back unchanged.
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

TEST(PathTest, TempFilesArePrivateAndUnique)
{
    const qCTString<qChar> folder = GetTempFolder();
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_TRUE(EndsWithBackslash(folder));
    EXPECT_TRUE(FolderExists(folder));

    const qCTString<qChar> a = MakeTempFileName();
    const qCTString<qChar> b = MakeTempFileName();
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_FALSE(a == b);
    EXPECT_EQ(Str(GetFolder(a)), Str(folder));
    EXPECT_TRUE(GetFileNameRef(a).IndexOf("tmp"_qs) == 0);
    // Starts at a value other than the expected one, so the zero must come from the call. Success
    // also shows that making a name creates the empty file.
    u64 size = 1;
    EXPECT_TRUE(GetFileSize(a, size));
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(DeleteFile(a, false));
    EXPECT_TRUE(DeleteFile(b, false));
}

TEST(PathTest, TempFolderSomeoneElseCouldWriteIsRefused)
{
    // mkdtemp writes the final name into this buffer, so it has to be a writable array.
    char base[] = "/tmp/qTempTestXXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    const char* old = std::getenv("TMPDIR");
    // The text is copied because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", base, 1);
    const std::string folder = std::string(base) + "/qProject-" + std::to_string(unsigned(::geteuid()));

    // Made fresh: private to the user.
    const qCTString<qChar> made = GetTempFolder();
    EXPECT_EQ(Str(made), Str(FromPosixPath((folder + "/").c_str())));
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Open to others, or a planted link: refused, and no file is made there.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_TRUE(GetTempFolder().IsEmpty());
    EXPECT_TRUE(MakeTempFileName().IsEmpty());
    // rmdir succeeds only on an empty folder, so this also proves that the refused calls left
    // nothing in it.
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    const std::string target = std::string(base) + "/elsewhere";
    // The target has the right owner and mode, so the refusal below can only come from the link
    // itself.
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(target.c_str(), folder.c_str()), 0);
    EXPECT_TRUE(GetTempFolder().IsEmpty());
    EXPECT_TRUE(MakeTempFileName().IsEmpty());

    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::error_code error;
    // remove_all deletes a link without following it, and the error_code overload keeps a failed
    // removal from throwing.
    std::filesystem::remove_all(base, error);
}
