/*
 * Runs qCLocalGameInfo through first start, reload, older versions, damage and unreadable files,
 * using real files in a temporary folder. The fixture makes the folder, keeps its path in gFolder
 * and hands TestFolder to SetFolderProvider, so loads and saves land below it until TearDown
 * clears the provider. Image builds a valid image through WriteImage; Patch, Le and ClassRecord
 * then alter chosen bytes to make an older or broken one. Images go straight to ReadImage, or
 * through WriteFileBytes to LoadProfiles and InitProfiles.
 */
#include "game_framework/UserProfile.h"

#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <stdlib.h>

namespace
{
// TestFolder takes no argument, so the path reaches it through this variable; SetUp fills it
// before installing the provider.
std::string gFolder;

qCTString<qChar> TestFolder()
{
    return FromPosixPath(gFolder.c_str());
}

std::vector<u8> ToBytes(const qCTVector<u8>& v)
{
    return std::vector<u8>(v.GetData(), v.GetData() + v.GetCount());
}

qCTVector<u8> ToVector(const std::vector<u8>& bytes)
{
    qCTVector<u8> v;
    v.Resize(u32(bytes.size()));
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(v.GetData(), bytes.data(), bytes.size());
    return v;
}

// Replaces the first occurrence of from; false when absent.
bool Patch(std::vector<u8>& bytes, const std::vector<u8>& from, const std::vector<u8>& to)
{
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    if (at == bytes.end())
        return false;
    // erase invalidates the old iterator and returns the place where the removed bytes began, so
    // the new bytes go in there even when the two lengths differ.
    at = bytes.erase(at, at + std::ptrdiff_t(from.size()));
    bytes.insert(at, to.begin(), to.end());
    return true;
}

// Lays words out low byte first whatever the host's order: 16 becomes 10 00 00 00, and 0xAABB1111
// becomes 11 11 BB AA.
std::vector<u8> Le(std::initializer_list<u32> words)
{
    std::vector<u8> out;
    for (u32 w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(u8(w >> (8 * i)));
    return out;
}

// The class name without a terminator, then three words. The minor version is the last word, so
// swapping one record for another keeps the image's length.
std::vector<u8> ClassRecord(u32 minor)
{
    std::vector<u8> out{'q', 'C', 'U', 's', 'e', 'r', 'P', 'r', 'o', 'f', 'i', 'l', 'e'};
    const std::vector<u8> tail = Le({0x1696u, 1u, minor});
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

class UserProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/qProfilesTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        gFolder = pattern;
        qCLocalGameInfo::SetFolderProvider(&TestFolder);
    }
    void TearDown() override
    {
        qCLocalGameInfo::SetFolderProvider(nullptr);
        // With an error_code, remove_all reports a failure instead of throwing out of TearDown.
        std::error_code error;
        std::filesystem::remove_all(gFolder, error);
    }
    std::string FilePath() const { return gFolder + "/qProject/UserProfiles.ob"; }
    std::vector<u8> ReadFileBytes(const std::string& path) const
    {
        // A file that is missing gives an empty vector rather than a failure, so a comparison with
        // non-empty bytes is what catches it.
        std::ifstream in(path, std::ios::binary);
        return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFileBytes(const std::vector<u8>& bytes) const
    {
        std::filesystem::create_directories(gFolder + "/qProject");
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before a test loads it.
        std::ofstream(FilePath(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The image of profiles whose texts are empty and whose values are value1 and value2.
    static std::vector<u8> Image(u32 count, u32 value1, u32 value2)
    {
        qCLocalGameInfo info;
        for (u32 i = 0; i < count; ++i)
        {
            // The new profile becomes the current one, which is how the next lines reach it. Names
            // are the indices: a count of 3 gives "0", "1" and "2".
            info.CreateProfile();
            info.GetCurrentProfile()->m_sUserName = qCTString<qChar>(std::to_string(i).c_str());
            info.GetCurrentProfile()->m_uValue1 = value1;
            info.GetCurrentProfile()->m_uValue2 = value2;
        }
        qCTVector<u8> out;
        EXPECT_TRUE(info.WriteImage(out));
        return ToBytes(out);
    }
};
} // namespace

TEST_F(UserProfileTest, FirstStartCreatesAndWritesOneProfileThatTheSecondStartLoads)
{
    qCLocalGameInfo first;
    first.InitProfiles();
    ASSERT_EQ(first.GetProfileCount(), 1u);
    const qCUserProfile* created = first.GetCurrentProfile();
    ASSERT_NE(created, nullptr);
    // The id is a random (version 4) UUID in braces and lower case: the third group starts with 4,
    // the fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(created->m_sId.CStr(),
                                 std::regex("\\{[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\}")))
        << created->m_sId.CStr();
    EXPECT_FALSE(created->m_sUserName.IsEmpty());
    EXPECT_LE(created->m_sUserName.GetLength(), qCUserProfile::kMaxUserNameBytes);
    EXPECT_EQ(created->m_uValue1, 100u);
    EXPECT_EQ(created->m_uValue2, 50u);

    const std::vector<u8> file = ReadFileBytes(FilePath());
    // Stops the test before begin() + 8 could run past the end of a short file.
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(std::vector<u8>(file.begin(), file.begin() + 8), Le({16u, 0u})); // version, no flags

    // A separate object shares no profile with the first, so an equal id and name must have come
    // from the file.
    qCLocalGameInfo second;
    second.InitProfiles();
    ASSERT_EQ(second.GetProfileCount(), 1u);
    EXPECT_EQ(second.GetCurrentProfile()->m_sId, created->m_sId);
    EXPECT_EQ(second.GetCurrentProfile()->m_sUserName, created->m_sUserName);
    EXPECT_EQ(ReadFileBytes(FilePath()), file); // not written again
}

TEST_F(UserProfileTest, TheLastProfileOfTheFileIsCurrent)
{
    WriteFileBytes(Image(3, 7, 9));
    qCLocalGameInfo info;
    ASSERT_TRUE(info.LoadProfiles());
    ASSERT_EQ(info.GetProfileCount(), 3u);
    EXPECT_STREQ(info.GetCurrentProfile()->m_sUserName.CStr(), "2");

    // A file with no profile loads; the start then adds one and writes it.
    WriteFileBytes(Image(0, 0, 0));
    qCLocalGameInfo empty;
    EXPECT_TRUE(empty.LoadProfiles());
    // A successful load does not promise a current profile; the pointer is null while the list is
    // empty.
    EXPECT_EQ(empty.GetCurrentProfile(), nullptr);
    empty.InitProfiles();
    EXPECT_EQ(empty.GetProfileCount(), 1u);
    // Reads the file afresh, to show that the added profile was written and not just kept in
    // memory.
    qCLocalGameInfo reread;
    EXPECT_TRUE(reread.LoadProfiles());
    EXPECT_EQ(reread.GetProfileCount(), 1u);
}

TEST_F(UserProfileTest, OlderProfileVersionsKeepTheDefaultsOfWhatTheyLack)
{
    struct Case
    {
        u32 minor;
        u32 bytesDropped; // from the end of the body: text 2 and 3 (4 each, empty), value 1, value 2
        u32 value1, value2;
    };
    // Each version drops more from the end. Minor 3 loses 4 bytes, so value 1 is still read as 7
    // while value 2 falls back to 50; minor 2 loses both values; minor 0 loses all five words
    // before the closing tag.
    const Case cases[] = {
        {4, 0, 7, 9}, {3, 4, 7, 50}, {2, 8, 100, 50}, {1, 16, 100, 50}, {0, 20, 100, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minor);
        // 7 and 9 differ from the defaults 100 and 50, so the result tells a value that was read
        // from one that was filled in.
        std::vector<u8> image = Image(1, 7, 9);
        ASSERT_TRUE(Patch(image, ClassRecord(4), ClassRecord(c.minor)));
        // The body ends: text 1 (empty), text 2, text 3, value 1, value 2, closing tag.
        const std::vector<u8> tail = Le({0, 0, 0, 7, 9, 0xAABB2222u});
        // The closing tag stays out of the cut and is put back after it. For minor 3, 24 - 4 - 4
        // leaves 16 bytes, and the tag makes 20.
        std::vector<u8> kept(tail.begin(), tail.end() - 4 - std::ptrdiff_t(c.bytesDropped));
        kept.insert(kept.end(), tail.end() - 4, tail.end());
        ASSERT_TRUE(Patch(image, tail, kept));
        qCLocalGameInfo info;
        ASSERT_TRUE(info.ReadImage(ToVector(image), "old.ob"));
        ASSERT_EQ(info.GetProfileCount(), 1u);
        EXPECT_EQ(info.GetCurrentProfile()->m_uValue1, c.value1);
        EXPECT_EQ(info.GetCurrentProfile()->m_uValue2, c.value2);
        EXPECT_STREQ(info.GetCurrentProfile()->m_sUserName.CStr(), "0");
    }
}

TEST_F(UserProfileTest, DamagedImagesAreRefusedWithTheirNameAndChangeNothing)
{
    const std::vector<u8> good = Image(2, 1, 2);
    std::vector<u8> hugeCount = good;
    // The profile count follows the root's opening tag: the only "2" word right after one.
    ASSERT_TRUE(Patch(hugeCount, Le({0xAABB1111u, 2u}), Le({0xAABB1111u, 2000000u})));
    // Claims three profiles where the data holds two, so the count looks plausible and the reader
    // must notice the data running out.
    std::vector<u8> tooMany = good;
    ASSERT_TRUE(Patch(tooMany, Le({0xAABB1111u, 2u}), Le({0xAABB1111u, 3u})));
    std::vector<u8> classTable = good;
    // Removes the two header words, version and flags, so that the image begins with what follows
    // them.
    classTable.erase(classTable.begin(), classTable.begin() + 8);
    struct Case
    {
        const char* name;
        std::vector<u8> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"three bytes", {16, 0, 0}},
        {"truncated", std::vector<u8>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
        {"class table first", classTable},
        {"version 0", Le({0, 0})},
        {"version 1", Le({1})},
        {"version above 0xFFFF", Le({0x10000u, 0})},
        {"huge count", hugeCount},
        {"count beyond the data", tooMany},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCLocalGameInfo info;
        // A profile made beforehand shows that a refused image neither clears the list nor adds to
        // it.
        info.CreateProfile();
        info.GetCurrentProfile()->m_sText1 = "mine"_qs;
        CLogCapture log;
        EXPECT_FALSE(info.ReadImage(ToVector(c.bytes), "Damaged.ob"));
        EXPECT_TRUE(log.Contains({"Damaged.ob"}, qSLogLevel::Error));
        ASSERT_EQ(info.GetProfileCount(), 1u);
        EXPECT_STREQ(info.GetCurrentProfile()->m_sText1.CStr(), "mine");
    }
}

TEST_F(UserProfileTest, ARefusedFileIsSetAsideAndNeverOverwritten)
{
    // The header words match those of a good file; the damage lies in what follows them.
    const std::vector<u8> damaged = Le({16, 0, 0xAABB1111u, 77});
    WriteFileBytes(damaged);
    qCLocalGameInfo info;
    CLogCapture log;
    info.InitProfiles();
    EXPECT_TRUE(log.Contains({"UserProfiles.ob"}, qSLogLevel::Error));
    EXPECT_TRUE(log.Contains({"UserProfiles.ob.bad"}, qSLogLevel::Warn));
    // The run goes on with a profile in memory; nothing is written in place of the file.
    ASSERT_EQ(info.GetProfileCount(), 1u);
    EXPECT_NE(info.GetCurrentProfile(), nullptr);
    // The damaged file has moved to the .bad name, and InitProfiles did not save its new profile
    // under the old one.
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
    EXPECT_EQ(ReadFileBytes(FilePath() + ".bad"), damaged);

    // A second damaged file never replaces the one set aside first.
    WriteFileBytes(Le({0x10000u}));
    qCLocalGameInfo again;
    again.InitProfiles();
    EXPECT_EQ(ReadFileBytes(FilePath() + ".bad"), damaged);
    EXPECT_EQ(ReadFileBytes(FilePath()), Le({0x10000u}));
}

// Only a file that was read and refused is damage: a folder, a pipe or a looping link in the
// file's place is named, left where it is and never written over by this run.
TEST_F(UserProfileTest, AFileThatCannotBeReadIsLeftAndNotWrittenThisRun)
{
    std::filesystem::create_directories(gFolder + "/qProject");
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"folder", [this] { std::filesystem::create_directory(FilePath()); }},
        {"pipe", [this] { ASSERT_EQ(::mkfifo(FilePath().c_str(), 0600), 0); }},
        {"looping link", [this] { std::filesystem::create_symlink("UserProfiles.ob", FilePath()); }},
    };
    for (const auto& [kind, make] : cases)
    {
        SCOPED_TRACE(kind);
        make();
        qCLocalGameInfo info;
        CLogCapture log;
        info.InitProfiles();
        EXPECT_TRUE(log.Contains({"UserProfiles.ob", "not a regular file"}, qSLogLevel::Error)) << log.Text();
        EXPECT_TRUE(log.Contains({"UserProfiles.ob", "left as it is"}, qSLogLevel::Error)) << log.Text();
        EXPECT_FALSE(log.Contains("kept as")) << log.Text();
        ASSERT_EQ(info.GetProfileCount(), 1u) << "the run keeps a profile in memory";
        // The refusal outlasts InitProfiles: a later explicit save fails too, although there is a
        // profile to write.
        EXPECT_FALSE(info.SaveProfiles());
        EXPECT_FALSE(std::filesystem::exists(FilePath() + ".bad"));
        // symlink_status looks at the link itself, where status would try to follow the loop.
        std::filesystem::file_status status = std::filesystem::symlink_status(FilePath());
        EXPECT_NE(status.type(), std::filesystem::file_type::regular) << "nothing written in its place";
        // Frees the name for the next case. The folder is still empty, so a plain remove is
        // enough.
        std::filesystem::remove(FilePath());
    }
}

TEST_F(UserProfileTest, NoFolderToKeepProfilesInFailsTheSave)
{
    // Takes the place of the provider that SetUp installed; TearDown clears this one as well, so
    // it does not reach later tests.
    qCLocalGameInfo::SetFolderProvider([]() { return qCTString<qChar>(); });
    qCLocalGameInfo info;
    CLogCapture log;
    EXPECT_FALSE(info.LoadProfiles());
    info.CreateProfile();
    EXPECT_FALSE(info.SaveProfiles());
    EXPECT_TRUE(log.Contains({"UserProfiles.ob"}, qSLogLevel::Error));
}
