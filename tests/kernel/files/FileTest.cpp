/*
 * Tests the file layer on a real temporary folder: path normalisation, open modes, lookup without
 * regard to case, folder listing and deletion, copying, whole-file reads and writes, and streams.
 * The fixture makes a new folder for each test and removes it afterwards. P names an entry by its
 * engine path for the calls under test, while Posix names the same entry for direct system calls,
 * which set up or check states behind the layer's back. Make and Read go through the layer itself,
 * so a fault in its text reading or writing shows in many tests at once.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "platform/FileSizeLimitTestSupport.h"

namespace
{
// Copies by length and not up to a terminator, so a zero byte kept inside a text would make a
// comparison fail.
std::string Str(const qCTStringRef<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}

class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array is needed, since mkdtemp puts the chosen name in place of the X
        // characters.
        char pattern[] = "/tmp/qFileTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_Posix = pattern;
        m_Root = FromPosixPath(pattern);
        // P appends relative names directly, so the root has to end in a separator.
        m_Root.AppendChar('\\');
    }
    void TearDown() override
    {
        std::error_code error;
        // Entries can be deleted only from a folder the owner may write and search. The error code
        // keeps a failed cleanup from throwing.
        std::filesystem::permissions(m_Posix, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_Posix, error);
    }
    qCTString<qChar> P(const char* relative) const
    {
        qCTString<qChar> path(m_Root);
        path.AppendCStr(relative);
        return path;
    }
    std::string Posix(const char* relative) const { return m_Posix + "/" + relative; }
    // A failed assertion here leaves only this helper; the test that called it is marked as failed
    // but runs on.
    void Make(const char* relative, const char* text) { ASSERT_TRUE(WriteTextFile(P(relative), qCTStringRef<qChar>(text))); }
    // Any failed read gives "<missing>", not only an absent file.
    std::string Read(const char* relative)
    {
        qCTString<qChar> text;
        return ReadTextFile(P(relative), text) ? Str(text) : std::string("<missing>");
    }
    // Joins name and path with a bar, so an entry listed without its path ends in the bar. The
    // result is sorted because a folder's entries come in no fixed order; capitals sort before
    // small letters.
    std::vector<std::string> List(const char* folder, const char* pattern, bool folders, bool withPath)
    {
        qCFileList list;
        ListFolder(P(folder), list, qCTStringRef<qChar>(pattern), folders, withPath);
        std::vector<std::string> out;
        for (const qSFileListEntry& e : list)
            out.push_back(Str(e.m_Name) + "|" + Str(e.m_Path));
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string m_Posix;
    qCTString<qChar> m_Root;
};
} // namespace

TEST(FilePathTest, Normalisation)
{
    // A ".." removes the segment before it: in a\b\..\..\..\x the first takes b, the second takes
    // a, and the third has nothing left and stays, giving ..\x. From the root there is nowhere to
    // go up, so \..\x becomes \x. A dot segment inside or at the end of a path is dropped, but one
    // that leads a relative path stays.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\b\\..\\c", "a\\c"},     {"..\\x", "..\\x"},         {".\\..\\y", ".\\..\\y"},
        {"a\\\\b", "a\\b"},          {"a\\.\\b\\.", "a\\b"},     {"a\\b\\..\\..\\..\\x", "..\\x"},
        {"a/b/../c", "a/c"},         {"a//b", "a/b"},           {"\\..\\x", "\\x"},
        {"a\\b\\", "a\\b\\"},        {"", ""},                  {"a\\..\\", ""},
        // What is left of a path from the root is the root, never the empty path.
        {"\\.", "\\"},             {"\\a\\..\\..", "\\"},      {"/..", "/"},
        // Dots that are no segment of their own, or only of the other separator's, stay.
        {"a\\.b\\..c", "a\\.b\\..c"}, {"a\\./b", "a\\./b"},     {"a/..\\b", "a/..\\b"},
        {"..", ".."},               {".\\a", ".\\a"},         {"a\\b.", "a\\b."},
        {"a/.", "a"},               {"a\\..", ""},             {"a/b\\\\c", "a/b\\c"},
    };
    for (const auto& c : cases)
    {
        qCTString<qChar> path(c.in);
        // With true, forward slashes separate segments too. With false, as in the last check, a
        // path with only forward slashes is left untouched.
        NormalisePath(path, true);
        EXPECT_EQ(Str(path), c.out) << c.in;
    }
    qCTString<qChar> slashes("a/./b//c");
    NormalisePath(slashes, false);
    EXPECT_EQ(Str(slashes), "a/./b//c");
}

TEST(FilePathTest, OpenModeTexts)
{
    // Creation varies slowest and position fastest, so the 18 texts come in three groups of six.
    // An empty text stands for a combination that has no mode, as in the first two entries.
    std::string all;
    for (u32 c = 0; c < 3; ++c)
        for (u32 a = 0; a < 3; ++a)
            for (u32 p = 0; p < 2; ++p)
            {
                const qSFileOpenMode mode(qSFileOpenMode::ECreation(c), qSFileOpenMode::EAccess(a),
                                          qSFileOpenMode::EPosition(p), false);
                all += std::string(mode.GetModeText()) + ",";
                // The binary text may differ from the text one only in having b for t, so swapping
                // the letter back must give the same string.
                const qSFileOpenMode binary(mode.m_eCreation, mode.m_eAccess, mode.m_ePosition, true);
                std::string b = binary.GetModeText();
                std::replace(b.begin(), b.end(), 'b', 't');
                EXPECT_EQ(b, mode.GetModeText());
            }
    EXPECT_EQ(all, ",,wt,at,wt+,wt+,rt,,wt,at,rt+,,,,wt,at,wt+,at+,");

    // The short constructor takes the binary flag last and leaves the position at Begin.
    const qSFileOpenMode mode(qSFileOpenMode::Any, qSFileOpenMode::Write, true);
    EXPECT_EQ(mode.m_ePosition, qSFileOpenMode::Begin);
    qCTString<qChar> text("mode ");
    // Appending keeps what the string already held, and the description does not mention the
    // binary flag.
    mode.AppendTo(text);
    EXPECT_EQ(Str(text), "mode [Any|Write|Begin]");
    qCTString<qCharW> wide;
    qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, qSFileOpenMode::End, false).AppendTo(wide);
    EXPECT_TRUE(wide == u"[Existing|Read|End]"_qs);
}

TEST_F(FileTest, OpenFileFollowsItsModeTable)
{
    // Per mode: opens a missing file (creating it)? opens an existing one? keeps its content?
    const struct
    {
        qSFileOpenMode::ECreation creation;
        qSFileOpenMode::EAccess access;
        qSFileOpenMode::EPosition position;
        bool opensMissing;
        bool opensExisting;
        bool keeps;
    } cases[] = {
        {qSFileOpenMode::New, qSFileOpenMode::Read, qSFileOpenMode::Begin, false, false, true},
        {qSFileOpenMode::New, qSFileOpenMode::Write, qSFileOpenMode::Begin, true, false, true},
        {qSFileOpenMode::New, qSFileOpenMode::Write, qSFileOpenMode::End, true, false, true},
        {qSFileOpenMode::New, qSFileOpenMode::Both, qSFileOpenMode::Begin, true, false, true},
        {qSFileOpenMode::Existing, qSFileOpenMode::Read, qSFileOpenMode::Begin, false, true, true},
        {qSFileOpenMode::Existing, qSFileOpenMode::Read, qSFileOpenMode::End, false, false, true},
        {qSFileOpenMode::Existing, qSFileOpenMode::Write, qSFileOpenMode::Begin, true, true, false},
        {qSFileOpenMode::Existing, qSFileOpenMode::Write, qSFileOpenMode::End, false, true, true},
        {qSFileOpenMode::Existing, qSFileOpenMode::Both, qSFileOpenMode::Begin, true, true, false},
        {qSFileOpenMode::Existing, qSFileOpenMode::Both, qSFileOpenMode::End, false, false, true},
        {qSFileOpenMode::Any, qSFileOpenMode::Read, qSFileOpenMode::Begin, false, false, true},
        {qSFileOpenMode::Any, qSFileOpenMode::Write, qSFileOpenMode::Begin, true, true, false},
        {qSFileOpenMode::Any, qSFileOpenMode::Write, qSFileOpenMode::End, true, true, true},
        {qSFileOpenMode::Any, qSFileOpenMode::Both, qSFileOpenMode::Begin, true, true, false},
        {qSFileOpenMode::Any, qSFileOpenMode::Both, qSFileOpenMode::End, true, true, true},
    };
    for (const auto& c : cases)
    {
        const qSFileOpenMode mode(c.creation, c.access, c.position, true);
        qCTString<qChar> name;
        mode.AppendTo(name);
        SCOPED_TRACE(Str(name));

        // The row before left m.bin behind, and the first half of each row needs it missing. The
        // result is ignored because the first row has nothing to delete.
        DeleteFile(P("m.bin"), false);
        FILE* file = nullptr;
        EXPECT_EQ(OpenFile(file, P("m.bin"), mode), c.opensMissing);
        EXPECT_EQ(FileExists(P("m.bin")), c.opensMissing);
        if (file)
        {
            EXPECT_TRUE(CloseFile(file));
        }

        // Replaces the empty file that a creating mode has just made, so each second half starts
        // from the same three bytes.
        Make("m.bin", "old");
        // Cleared again so that the block below runs only for a stream opened by this second call.
        file = nullptr;
        EXPECT_EQ(OpenFile(file, P("m.bin"), mode), c.opensExisting);
        if (file)
        {
            if (c.access != qSFileOpenMode::Read)
            {
                EXPECT_TRUE(WriteFileBytes(file, "N", 1));
            }
            EXPECT_TRUE(CloseFile(file));
        }
        // Worked out from the row: a refused or read-only open leaves "old", an emptying one
        // leaves just "N", and one at the end gives "oldN".
        const std::string expected = !c.opensExisting || c.access == qSFileOpenMode::Read ? "old"
                                     : !c.keeps                                         ? "N"
                                     : c.position == qSFileOpenMode::End                ? "oldN"
                                                                                        : "Nld";
        EXPECT_EQ(Read("m.bin"), expected);
    }
}

TEST_F(FileTest, ExistenceAndAttributes)
{
    Make("f.txt", "x");
    ASSERT_TRUE(CreateFolder(P("d"), false));
    EXPECT_TRUE(FileExists(P("f.txt")));
    // The two existence checks exclude each other: a folder is no file, and a file is no folder.
    EXPECT_FALSE(FileExists(P("d")));
    EXPECT_TRUE(FolderExists(P("d\\")));
    EXPECT_FALSE(FolderExists(P("f.txt")));
    EXPECT_FALSE(FileExists(P("none")));
    FILE* file = nullptr;
    // The C library on Linux can open a folder for reading and fail only at the first read, so the
    // refusal has to come from the open itself.
    EXPECT_FALSE(OpenFile(file, P("d"), qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, true)));
    EXPECT_EQ(file, nullptr);

    EXPECT_FALSE(IsReadOnly(P("f.txt")));
    // A missing file counts as read-only, so a false result also tells the caller that the file is
    // there.
    EXPECT_TRUE(IsReadOnly(P("none")));
    ASSERT_EQ(::chmod(Posix("f.txt").c_str(), 0444), 0);
    EXPECT_TRUE(IsReadOnly(P("f.txt")));
    EXPECT_TRUE(ClearReadOnly(P("f.txt")));
    EXPECT_FALSE(IsReadOnly(P("f.txt")));
    EXPECT_FALSE(ClearReadOnly(P("none")));

    // A time far in the past lets the later touch be seen as newer without waiting for the clock
    // to advance.
    EXPECT_TRUE(SetFileModificationTime(P("f.txt"), 1000000000));
    i64 seconds = 0;
    EXPECT_TRUE(GetFileModificationTime(P("f.txt"), seconds));
    EXPECT_EQ(seconds, 1000000000);
    EXPECT_FALSE(SetFileModificationTime(P("none"), 1));
    EXPECT_FALSE(GetFileModificationTime(P("none"), seconds));
    EXPECT_TRUE(TouchFile(P("f.txt")));
    EXPECT_TRUE(GetFileModificationTime(P("f.txt"), seconds));
    EXPECT_GT(seconds, 1000000000);

    u64 size = 0;
    // The path goes down into d and back up, so it reaches f.txt only by way of the parent step.
    EXPECT_TRUE(GetFileSize(P("d\\..\\f.txt"), size));
    EXPECT_EQ(size, 1u);
    EXPECT_FALSE(GetFileSize(P("none"), size));

    qCTVector<qCTString<qChar>> paths;
    // No paths at all give 0, and a missing file adds nothing, so 0 means that none of the files
    // was found.
    EXPECT_EQ(GetLatestFileTime(paths), 0);
    paths.Append(P("none"));
    EXPECT_EQ(GetLatestFileTime(paths), 0);
    paths.Append(P("f.txt"));
    EXPECT_GE(GetLatestFileTime(paths), seconds);
}

TEST_F(FileTest, MissingComponentsAreMatchedWithoutCase)
{
    ASSERT_TRUE(CreateFolder(P("Data\\Sub\\"), true));
    Make("Data\\Sub\\File.TXT", "hello");
    // Linux itself tells these names apart, so both folders and the file have to be matched
    // without regard to case.
    EXPECT_EQ(Read("data\\SUB\\file.txt"), "hello");
    EXPECT_TRUE(FileExists(P("DATA/sub/FILE.txt")));
    // A new file keeps the spelling it was given, in the folder found without case.
    Make("data\\sub\\New.txt", "n");
    // The existing folders keep their own spelling, Data and Sub; no second tree named data\sub is
    // made.
    EXPECT_TRUE(std::filesystem::exists(Posix("Data/Sub/New.txt")));
    // The remembered spelling is checked again once the entry is gone.
    ASSERT_TRUE(DeleteFile(P("data\\sub\\file.txt"), true));
    EXPECT_FALSE(FileExists(P("data\\sub\\file.txt")));
}

TEST_F(FileTest, FoldersAreCreatedListedAndDeleted)
{
    // With true the missing parents are made as well, and asking again for a folder that exists
    // also succeeds.
    ASSERT_TRUE(CreateFolder(P("x\\y\\z\\"), true));
    EXPECT_TRUE(FolderExists(P("x\\y\\z")));
    EXPECT_TRUE(CreateFolder(P("x\\y\\z\\"), true));
    // With false only the last folder may be missing, and here q is missing too.
    EXPECT_FALSE(CreateFolder(P("q\\r\\"), false));
    // The parent step is resolved before anything is created, so q is not needed and, as checked
    // below, not made.
    EXPECT_TRUE(CreateFolder(P("q\\..\\q2\\"), false));
    EXPECT_TRUE(FolderExists(P("q2")));
    EXPECT_FALSE(FolderExists(P("q")));

    ASSERT_TRUE(CreateFolder(P("l\\b\\"), true));
    Make("l\\a.txt", "1");
    Make("l\\C.TXT", "2");
    Make("l\\noext", "3");
    Make("l\\caf\xC3\xA9.txt", "4");
    // With the folders flag set, only folders are listed, and the path of each ends in a
    // backslash, ready for a name to be appended.
    EXPECT_EQ(List("l\\", "*", true, true), std::vector<std::string>({"b|" + Str(P("l\\b\\"))}));
    // The pattern *.* also matches noext, which has no dot, whereas *.txt below leaves it out yet
    // still matches C.TXT.
    EXPECT_EQ(List("l\\", "*.*", false, false),
              std::vector<std::string>({"C.TXT|", "a.txt|", "caf\xC3\xA9.txt|", "noext|"}));
    EXPECT_EQ(List("l\\", "*.txt", false, true),
              std::vector<std::string>({"C.TXT|" + Str(P("l\\C.TXT")), "a.txt|" + Str(P("l\\a.txt")),
                                        "caf\xC3\xA9.txt|" + Str(P("l\\caf\xC3\xA9.txt"))}));
    EXPECT_TRUE(List("missing\\", "*", false, true).empty());

    qCFileList all;
    Make("l\\b\\deep.txt", "5");
    // The three matching files of the folder itself come before those of its subfolders, so
    // deep.txt is last. The order among the first three is not fixed and is not checked.
    ListFolderRecursive(P("l\\"), all, "*.txt"_qs, false);
    ASSERT_EQ(all.GetCount(), 4u);
    EXPECT_EQ(Str(all[3].m_Name), "deep.txt");

    EXPECT_TRUE(FolderHasFiles(P("l\\")));
    EXPECT_TRUE(FolderHasAnything(P("l\\")));
    EXPECT_FALSE(FolderHasAnything(P("missing\\")));

    // Deleting a tree removes a link to an outside folder, not what it points to.
    ASSERT_TRUE(CreateFolder(P("outside\\"), false));
    Make("outside\\keep.txt", "k");
    // A deletion that followed the link would empty the outside folder.
    ASSERT_EQ(::symlink(Posix("outside").c_str(), Posix("l/b/link").c_str()), 0);
    // RemoveFolder takes only an empty folder and refuses this one; DeleteFolderTree removes the
    // contents first.
    EXPECT_FALSE(RemoveFolder(P("l\\")));
    EXPECT_TRUE(DeleteFolderTree(P("l\\")));
    EXPECT_FALSE(FolderExists(P("l")));
    EXPECT_EQ(Read("outside\\keep.txt"), "k");
}

TEST_F(FileTest, CopyKeepsTimeAndModeAndMovesNeverOverwrite)
{
    Make("a.txt", "alpha");
    // The mode and the old time are set on the source so that a copy with merely default
    // attributes would be noticed.
    ASSERT_EQ(::chmod(Posix("a.txt").c_str(), 0640), 0);
    ASSERT_TRUE(SetFileModificationTime(P("a.txt"), 1200000000));
    ASSERT_TRUE(CopyFile(P("a.txt"), P("b.txt"), false));
    EXPECT_EQ(Read("b.txt"), "alpha");
    struct stat st;
    ASSERT_EQ(::stat(Posix("b.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);

    Make("c.txt", "gamma");
    // Without the overwrite flag an existing target makes the copy fail, and its content stays.
    EXPECT_FALSE(CopyFile(P("a.txt"), P("c.txt"), false));
    EXPECT_EQ(Read("c.txt"), "gamma");
    EXPECT_TRUE(CopyFile(P("a.txt"), P("c.txt"), true));
    EXPECT_EQ(Read("c.txt"), "alpha");
    // Both spellings name one file. Opening it as the target would empty it before it could be
    // read as the source, so the copy is refused even with overwriting allowed.
    EXPECT_FALSE(CopyFile(P("a.txt"), P(".\\a.txt"), true));
    EXPECT_EQ(Read("a.txt"), "alpha");
    // The failed copy must not leave an empty target behind.
    EXPECT_FALSE(CopyFile(P("none"), P("d.txt"), true));
    EXPECT_FALSE(FileExists(P("d.txt")));

    // The copy above left "alpha" here, the same text as a.txt, which would hide an overwrite by
    // the move.
    Make("c.txt", "gamma");
    EXPECT_FALSE(MoveFile(P("a.txt"), P("c.txt")));
    EXPECT_EQ(Read("c.txt"), "gamma");
    EXPECT_TRUE(MoveFile(P("a.txt"), P("moved.txt")));
    EXPECT_FALSE(FileExists(P("a.txt")));
    EXPECT_EQ(Read("moved.txt"), "alpha");
    EXPECT_TRUE(MoveFileNarrow(P("moved.txt"), P("again.txt")));
    EXPECT_FALSE(MoveFile(P("none"), P("x.txt")));

    ASSERT_TRUE(CreateFolder(P("tree\\sub\\"), true));
    Make("tree\\sub\\t.txt", "t");
    // The target folder does not exist yet; it is made together with its subfolder, and neither
    // path needs a trailing backslash.
    EXPECT_TRUE(CopyFolder(P("tree"), P("tree2")));
    EXPECT_EQ(Read("tree2\\sub\\t.txt"), "t");
}

TEST_F(FileTest, WholeFiles)
{
    // Starts with old text so that reading an empty file has to clear the string, not just leave
    // it alone.
    qCTString<qChar> text("stale");
    Make("empty.txt", "");
    EXPECT_TRUE(ReadTextFile(P("empty.txt"), text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(ReadTextFile(P("none"), text));

    // The zero in the middle separates the two readers: as text the content ends there and gives
    // "ab", while as binary all six bytes arrive, the line ending unchanged.
    const u8 bytes[] = {'a', 'b', 0, 'c', '\r', '\n'};
    ASSERT_TRUE(WriteBinaryFile(P("z.bin"), bytes, sizeof(bytes)));
    EXPECT_TRUE(ReadTextFile(P("z.bin"), text));
    EXPECT_EQ(Str(text), "ab");
    qCTVector<u8> data;
    ASSERT_TRUE(ReadBinaryFile(P("z.bin"), data));
    ASSERT_EQ(data.GetCount(), sizeof(bytes));
    EXPECT_EQ(std::memcmp(data.GetData(), bytes, sizeof(bytes)), 0);
    // An empty file counts as read, yet the vector keeps its six earlier bytes; a failed read,
    // tested next, empties it. A caller that reuses a vector has to allow for both.
    EXPECT_TRUE(ReadBinaryFile(P("empty.txt"), data));
    EXPECT_EQ(data.GetCount(), sizeof(bytes));
    EXPECT_FALSE(ReadBinaryFile(P("none"), data));
    EXPECT_EQ(data.GetCount(), 0u);

    // Null data is accepted when the size is 0, and the file is still created.
    EXPECT_TRUE(WriteBinaryFile(P("zero.bin"), nullptr, 0));
    u64 size = 1;
    EXPECT_TRUE(GetFileSize(P("zero.bin"), size));
    EXPECT_EQ(size, 0u);

    // The file is written as UTF-8: the last character, two units in UTF-16, becomes the four
    // bytes F0 9F 98 80.
    EXPECT_TRUE(WriteWideTextFile(P("w.txt"), u"caf\u00E9 \U0001F600"_qs));
    EXPECT_EQ(Read("w.txt"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    // D800 is the first half of a surrogate pair, and x cannot complete it, so the text has no
    // valid encoding and the write fails.
    EXPECT_FALSE(WriteWideTextFile(P("w2.txt"), qCTStringRef<qCharW>(u"\xD800x", 2)));
    // Nothing to write: the file is emptied all the same, and the result says nothing was written.
    EXPECT_FALSE(WriteWideTextFile(P("w.txt"), u""_qs));
    EXPECT_TRUE(FileExists(P("w.txt")));
    EXPECT_EQ(Read("w.txt"), "");

    // Data the disk refuses is a failure, not a success.
    if (std::filesystem::exists("/dev/full"))
    {
        // Linux provides this device to act as a full disk: each write to it fails for lack of
        // space.
        EXPECT_FALSE(WriteTextFile("\\dev\\full"_qs, "x"_qs));
        EXPECT_FALSE(WriteBinaryFile("\\dev\\full"_qs, bytes, sizeof(bytes)));
    }
    // The writers do not create a missing folder for their file.
    EXPECT_FALSE(WriteTextFile(P("missing\\x.txt"), "x"_qs));

    EXPECT_FALSE(DeleteFile(P("none"), true));
    Make("gone.txt", "g");
    EXPECT_TRUE(DeleteFile(P("gone.txt"), true));
    EXPECT_FALSE(FileExists(P("gone.txt")));
}

TEST_F(FileTest, DeleteWaitingForTheFileToGoGivesUpAfterHalfASecond)
{
    // A twin that differs only in case keeps the name in use after the delete: as the engine
    // sees names, the file never disappears.
    Make("twin.txt", "a");
    // Made beside it directly: through the file layer the name would find twin.txt.
    std::ofstream(Posix("TWIN.TXT")) << "b";
    const auto start = std::chrono::steady_clock::now();
    // The true flag makes the call wait until the name is gone. The exact spelling is deleted
    // first, then the lookup without case still finds TWIN.TXT until the time runs out, so the
    // result is false although twin.txt itself was removed.
    EXPECT_FALSE(DeleteFile(P("twin.txt"), true));
    const auto waited = std::chrono::steady_clock::now() - start;
    // About half a second: the file layer counts whole milliseconds on its own clock.
    EXPECT_GE(waited, std::chrono::milliseconds(450));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_FALSE(std::filesystem::exists(Posix("twin.txt")));
    EXPECT_TRUE(std::filesystem::exists(Posix("TWIN.TXT")));
}

TEST_F(FileTest, WholeFileWritersReplaceTheFileAtomically)
{
    // Reads the real folder without going through the layer, so a temporary file left beside the
    // target would appear in the list.
    const auto names = [this] {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(m_Posix))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    Make("t.txt", "old");
    ASSERT_EQ(::chmod(Posix("t.txt").c_str(), 0640), 0);
    // A hard link is a second name for the same file, so writing in place would change what both
    // names show.
    ASSERT_EQ(::link(Posix("t.txt").c_str(), Posix("t-link").c_str()), 0);

    // Replaced, not rewritten in place: the other link keeps the old content; the mode stays.
    ASSERT_TRUE(WriteTextFile(P("T.TXT"), "new"_qs));
    // The write used the name T.TXT and still replaced t.txt, as the final list of names confirms.
    EXPECT_EQ(Read("t.txt"), "new");
    EXPECT_EQ(Read("t-link"), "old");
    struct stat st;
    ASSERT_EQ(::stat(Posix("t.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A write the disk refuses part-way leaves the file as it was and nothing beside it.
    const std::string big(4096, 'x');
    {
        // No file may grow past 16 bytes inside this block, so each write below gets started and
        // then fails. The limit ends with the block, before the contents are checked.
        ScopedFileSizeLimit limit(16);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(WriteTextFile(P("t.txt"), qCTStringRef<qChar>(big.c_str())));
        EXPECT_FALSE(WriteBinaryFile(P("t.txt"), big.data(), big.size()));
        // The text is narrowed to one byte for each character on writing, and its 100 bytes are
        // still well over the limit.
        EXPECT_FALSE(WriteWideTextFile(P("t.txt"), qCTStringRef<qCharW>(std::u16string(100, u'w').c_str())));
        EXPECT_FALSE(ReplaceMarkedBlockInFile(P("t.txt"), "<s>"_qs, "<e>"_qs, qCTStringRef<qChar>(big.c_str()), ""_qs,
                                              false));
        // With no earlier file to preserve, a failed write must leave no file at all.
        EXPECT_FALSE(WriteTextFile(P("fresh.txt"), qCTStringRef<qChar>(big.c_str())));
    }
    EXPECT_EQ(Read("t.txt"), "new");
    EXPECT_EQ(names(), std::vector<std::string>({"t-link", "t.txt"}));
}

TEST_F(FileTest, ReplaceMarkedBlock)
{
    // Both markers present: the text between them is replaced. Only the start marker: everything
    // after it goes and an end marker is added. No markers: the block is put before insertBefore
    // if that text is found, otherwise at the end.
    const struct
    {
        const char* before;
        const char* insertBefore;
        const char* after;
    } cases[] = {
        {"head<s>old<e>tail", "", "head<s>new<e>tail"},
        {"head<s>old", "", "head<s>new<e>"},
        {"head END", "END", "head <s>new<e>END"},
        {"head", "END", "head<s>new<e>"},
        {"", "", "<s>new<e>"},
    };
    for (const auto& c : cases)
    {
        Make("m.txt", c.before);
        EXPECT_TRUE(ReplaceMarkedBlockInFile(P("m.txt"), "<s>"_qs, "<e>"_qs, "new"_qs,
                                             qCTStringRef<qChar>(c.insertBefore), false));
        EXPECT_EQ(Read("m.txt"), c.after) << c.before;
    }

    // The same content again leaves the file alone, even a read-only one.
    ASSERT_TRUE(SetFileModificationTime(P("m.txt"), 1100000000));
    ASSERT_EQ(::chmod(Posix("m.txt").c_str(), 0444), 0);
    // The last row above left "<s>new<e>", so this call asks for what is already there. The
    // unchanged time shows that nothing was written.
    EXPECT_TRUE(ReplaceMarkedBlockInFile(P("m.txt"), "<s>"_qs, "<e>"_qs, "new"_qs, ""_qs, false));
    i64 seconds = 0;
    EXPECT_TRUE(GetFileModificationTime(P("m.txt"), seconds));
    EXPECT_EQ(seconds, 1100000000);

    // The final flag decides about a read-only file that really has to change: false refuses and
    // leaves the content, true replaces it.
    EXPECT_FALSE(ReplaceMarkedBlockInFile(P("m.txt"), "<s>"_qs, "<e>"_qs, "other"_qs, ""_qs, false));
    EXPECT_EQ(Read("m.txt"), "<s>new<e>");
    EXPECT_TRUE(ReplaceMarkedBlockInFile(P("m.txt"), "<s>"_qs, "<e>"_qs, "other"_qs, ""_qs, true));
    EXPECT_EQ(Read("m.txt"), "<s>other<e>");
    // The block is only put into an existing file; a missing one is not created, even with the
    // flag set.
    EXPECT_FALSE(ReplaceMarkedBlockInFile(P("none"), "<s>"_qs, "<e>"_qs, "x"_qs, ""_qs, true));
    EXPECT_FALSE(FileExists(P("none")));
}

TEST_F(FileTest, StreamOperations)
{
    // The lines take 5, 4, 12 and 3 bytes with their endings, 24 in all, so "two" starts at 5.
    Make("lines.txt", "one\r\ntwo\nlonger line\nend");
    FILE* file = nullptr;
    ASSERT_TRUE(OpenFile(file, P("lines.txt"), qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, false)));
    // Eight bytes hold seven characters and the terminator, which makes "longer line" too long for
    // one read.
    char buffer[8];
    bool atEnd = true;
    EXPECT_TRUE(ReadFileLine(file, buffer, sizeof(buffer), &atEnd));
    EXPECT_STREQ(buffer, "one\r\n");
    EXPECT_FALSE(atEnd);
    EXPECT_TRUE(ReadFileLine(file, buffer, sizeof(buffer), &atEnd));
    EXPECT_STREQ(buffer, "two\n");
    // False with atEnd still false means that the line did not fit: the buffer holds its first
    // seven characters, and the next call continues from there.
    EXPECT_FALSE(ReadFileLine(file, buffer, sizeof(buffer), &atEnd));
    EXPECT_STREQ(buffer, "longer ");
    EXPECT_FALSE(atEnd);
    EXPECT_TRUE(ReadFileLine(file, buffer, sizeof(buffer), &atEnd));
    EXPECT_STREQ(buffer, "line\n");
    // The last line has no line ending but still counts as a whole line, with atEnd reporting that
    // nothing follows.
    EXPECT_TRUE(ReadFileLine(file, buffer, sizeof(buffer), &atEnd));
    EXPECT_STREQ(buffer, "end");
    EXPECT_TRUE(atEnd);
    // False together with atEnd means that there was nothing left to read, unlike the long line
    // above.
    EXPECT_FALSE(ReadFileLine(file, buffer, sizeof(buffer), &atEnd));
    EXPECT_TRUE(atEnd);
    EXPECT_TRUE(IsFileAtEnd(file));
    // A buffer of no size succeeds even at the end of the file, as there is nothing to fill.
    EXPECT_TRUE(ReadFileLine(file, buffer, 0, &atEnd));

    u64 size = 0, position = 1;
    EXPECT_TRUE(GetOpenFileSize(file, size));
    EXPECT_EQ(size, 24u);
    EXPECT_TRUE(SeekFile(file, 5));
    EXPECT_TRUE(TellFile(file, position));
    EXPECT_EQ(position, 5u);
    char three[3];
    EXPECT_TRUE(ReadFileExact(file, three, 3, &atEnd));
    EXPECT_EQ(std::string(three, 3), "two");
    EXPECT_TRUE(ReadFileExact(file, three, 0, &atEnd));
    // Two of the 24 bytes are left from here, so an exact read of three fails and reports the end.
    EXPECT_TRUE(SeekFile(file, 22));
    EXPECT_FALSE(ReadFileExact(file, three, 3, &atEnd));
    EXPECT_TRUE(atEnd);
    u64 count = 9;
    // ReadFileBytes accepts a short read: at the end of the file it succeeds with a count of 0, so
    // callers have to look at the count.
    EXPECT_TRUE(ReadFileBytes(file, three, 3, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(RewindFile(file));
    EXPECT_TRUE(ReadFileBytes(file, three, 3, &count));
    EXPECT_EQ(count, 3u);
    // Writing nothing succeeds even on a stream opened for reading, and null data is allowed for
    // it.
    EXPECT_TRUE(WriteFileBytes(file, nullptr, 0));
    EXPECT_TRUE(CloseFile(file));
    EXPECT_FALSE(CloseFile(nullptr));
}

// A resource folder with links back up the tree: the walk ends, lists each real folder once and
// names each link it does not follow.
TEST_F(FileTest, RecursiveListingFollowsNoFolderLinkInACircle)
{
    ASSERT_TRUE(CreateFolder(P("Root\\Sub\\"), true));
    Make("Root\\a.txt", "a");
    Make("Root\\Sub\\b.txt", "b");
    // A relative link is resolved from the folder that holds it: loop leads to Root itself, up
    // leads from Sub back to Root, and again is a second way into Sub.
    ASSERT_EQ(::symlink(".", Posix("Root/loop").c_str()), 0);
    ASSERT_EQ(::symlink("..", Posix("Root/Sub/up").c_str()), 0);
    ASSERT_EQ(::symlink("Sub", Posix("Root/again").c_str()), 0);
    CLogCapture log;
    qCFileList list;
    ListFolderRecursive(P("Root\\"), list, "*"_qs, true);
    std::vector<std::string> names;
    for (const qSFileListEntry& entry : list)
        names.push_back(Str(entry.m_Name));
    std::sort(names.begin(), names.end());
    // Since b.txt can be reached through both Sub and again, a folder visited twice would list it
    // twice.
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
    u32 loops = 0;
    // Adds one for each log line that mentions loop. Going round the circle before stopping would
    // name the link again at each turn.
    for (const CLogCapture::SLine& line : log.Lines())
        loops += line.m_sText.find("loop") != std::string::npos;
    EXPECT_EQ(loops, 1u) << log.Text();
    EXPECT_TRUE(log.Contains({"loop", "not followed"}, qSLogLevel::Warn)) << log.Text();
    EXPECT_TRUE(log.Contains({"up", "not followed"}, qSLogLevel::Warn)) << log.Text();
}

TEST_F(FileTest, RecursiveListingStopsAtItsDepthLimit)
{
    std::string deep = "Root";
    // Builds 70 nested folders below Root, deeper than the walk goes, with one file at the very
    // bottom and one only a single level down.
    for (u32 i = 0; i < 70; ++i)
        deep += "/d";
    std::filesystem::create_directories(Posix(deep.c_str()));
    std::ofstream(Posix((deep + "/deep.txt").c_str())) << "x";
    std::ofstream(Posix("Root/d/top.txt")) << "x";
    CLogCapture log;
    qCFileList list;
    ListFolderRecursive(P("Root\\"), list, "*"_qs, false);
    // The file near the top is still listed, so reaching the limit drops only what lies too deep,
    // not the whole result, and a warning records the cut.
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(Str(list[0].m_Name), "top.txt");
    EXPECT_TRUE(log.Contains("folders deep", qSLogLevel::Warn)) << log.Text();
}

TEST_F(FileTest, APipeInPlaceOfAFileIsRefusedAndNamed)
{
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here, so a reader that did not check the file type would hang the test.
    ASSERT_EQ(::mkfifo(Posix("Settings.ini").c_str(), 0600), 0);
    CLogCapture log;
    qCTString<qChar> text;
    EXPECT_FALSE(ReadTextFile(P("Settings.ini"), text));
    qCTVector<u8> bytes;
    EXPECT_FALSE(ReadBinaryFile(P("Settings.ini"), bytes));
    EXPECT_TRUE(log.Contains({"Settings.ini", "not a regular file"}, qSLogLevel::Error)) << log.Text();
    // Whole-file writers refuse to replace it too, rather than write into the pipe.
    EXPECT_FALSE(WriteTextFile(P("Settings.ini"), "x"_qs));
}

TEST_F(FileTest, AWholeFileOpensWithItsSizeAndReadsInOneGo)
{
    Make("Data.bin", "0123456789");
    Make("empty.bin", "");
    ASSERT_TRUE(CreateFolder(P("Folder\\"), true));
    ASSERT_EQ(::mkfifo(Posix("Pipe.bin").c_str(), 0600), 0);
    // The third path goes through a folder Sub that does not exist, and opens because Sub\.. is
    // cancelled first. Data.bin\x treats a file as a folder and fails. A failed open has to report
    // a size of 0.
    struct Case
    {
        const char* path;
        bool opens;
        u64 size;
    };
    const Case cases[] = {
        {"Data.bin", true, 10},  {"DATA.BIN", true, 10}, {"./Sub\\..\\data.bin", true, 10},
        {"empty.bin", true, 0},  {"none.bin", false, 0}, {"Folder", false, 0},
        {"Data.bin\\x", false, 0}, {"Pipe.bin", false, 0},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row keeps the pipe's message from being counted for another path.
        CLogCapture log;
        qCWholeFile file;
        ASSERT_EQ(file.Open(P(c.path)), c.opens) << c.path;
        EXPECT_EQ(file.IsOpen(), c.opens) << c.path;
        EXPECT_EQ(file.GetSize(), c.size) << c.path;
        if (c.opens)
        {
            // Ten characters and a terminator, enough for the largest file in the table; only the
            // first c.size characters are compared.
            char data[11] = "xxxxxxxxxx";
            // Read takes no size: it fills as many bytes as GetSize reported, so the buffer has to
            // be at least that large. It also closes the file, which is why a second read fails.
            EXPECT_TRUE(file.Read(data)) << c.path;
            EXPECT_EQ(std::string(data, c.size), std::string("0123456789", c.size)) << c.path;
            EXPECT_FALSE(file.IsOpen()) << "closed after its read";
            EXPECT_FALSE(file.Read(data)) << "read once";
        }
        // Only the pipe is named (refused without waiting for a writer).
        EXPECT_EQ(log.Contains({"Pipe.bin", "not a regular file"}, qSLogLevel::Error), c.path == std::string("Pipe.bin"))
            << c.path << ": " << log.Text();
    }

    // A file that is shorter than its size by the time it is read fails the read.
    qCWholeFile file;
    ASSERT_TRUE(file.Open(P("Data.bin")));
    // Cut after the open, which had already taken the size as 10: only four bytes can still be
    // read, and a partial result must not pass as success.
    ASSERT_EQ(::truncate(Posix("Data.bin").c_str(), 4), 0);
    char data[10];
    EXPECT_FALSE(file.Read(data));
}
