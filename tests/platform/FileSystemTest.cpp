/*
 * Checks the file functions against a real folder on the disk: atomic replace and create, copy,
 * move, folder visits, opening and the streamed replacement. Each test prepares files with the
 * standard library or plain system calls, runs the function, then compares both the content and
 * the complete list of names, so a leftover temporary file shows up as an extra name. Failures are
 * provoked with a lowered file-size limit, with permissions, or in a child process that may be
 * killed without ending the test run.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileSizeLimitTestSupport.h"

namespace
{
// Gives each test its own new folder, with helpers that take names relative to it. Read and Names
// look at the disk through the standard library and not through the functions under test, so a
// mistake in those cannot hide itself.
class PlatformFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qPlatformFileSystemTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        // A test that stops half-way may leave the locked folder without write permission, and its
        // entries could then not be removed. Most tests have no such folder; the error code keeps
        // that from throwing.
        for (const char* folder : {"", "/locked"})
            std::filesystem::permissions(m_Folder + folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_Folder, error);
    }
    std::string Path(const char* name) const { return m_Folder + "/" + name; }
    void Write(const char* name, const std::string& text) const { std::ofstream(Path(name), std::ios::binary) << text; }
    std::string Read(const char* name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        // A marker instead of an empty string, so that a check can tell a file that is not there
        // from one that is empty.
        if (!in)
            return "<missing>";
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The names in a folder (the test folder when null), sorted.
    std::vector<std::string> Names(const char* folder = nullptr) const
    {
        std::vector<std::string> names;
        std::error_code error;
        // With the error code, a folder that cannot be opened gives an empty list instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(folder ? Path(folder) : m_Folder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Replace(const char* name, const std::string& text) const
    {
        return ReplaceFileAtomically(Path(name).c_str(), text.data(), text.size());
    }

    std::string m_Folder;
};

using NameList = std::vector<std::string>;
} // namespace

TEST_F(PlatformFileSystemTest, ReplaceWritesNewFilesAndReplacesOldOnes)
{
    ASSERT_TRUE(Replace("a.txt", "first"));
    EXPECT_EQ(Read("a.txt"), "first");
    // Null data is accepted when the size is 0 and makes an empty file. With a size of 1 it is
    // refused, as the next test checks.
    ASSERT_TRUE(ReplaceFileAtomically(Path("empty").c_str(), nullptr, 0));
    EXPECT_EQ(Read("empty"), "");

    // The old file is replaced, not rewritten: a second link still sees the old content.
    ASSERT_EQ(::chmod(Path("a.txt").c_str(), 0640), 0);
    ASSERT_EQ(::link(Path("a.txt").c_str(), Path("old-link").c_str()), 0);
    const std::string big(300000, 'x');
    ASSERT_TRUE(Replace("a.txt", big));
    EXPECT_EQ(Read("a.txt"), big);
    EXPECT_EQ(Read("old-link"), "first");
    struct stat st;
    ASSERT_EQ(::stat(Path("a.txt").c_str(), &st), 0);
    // The new content sits in a different file from the one chmod was applied to, so the bits have
    // to be carried over to it on purpose.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the permission bits are kept";

    // A link is followed: the file it names is replaced and the link stays.
    ASSERT_EQ(::symlink("a.txt", Path("via").c_str()), 0);
    // Renaming onto the name via itself would put a regular file where the link was. The lstat
    // below looks at the link and not at what it names, so it would show that.
    ASSERT_TRUE(Replace("via", "through"));
    EXPECT_EQ(Read("a.txt"), "through");
    ASSERT_EQ(::lstat(Path("via").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    EXPECT_EQ(Names(), NameList({"a.txt", "empty", "old-link", "via"})) << "no temporary file is left";
}

TEST_F(PlatformFileSystemTest, FailedReplaceLeavesTheTargetAndNoTemporaryFile)
{
    Write("keep.txt", "old content");

    // A folder that does not exist, a folder in the file's place, no path at all.
    EXPECT_FALSE(Replace("missing/keep.txt", "new"));
    ASSERT_TRUE(std::filesystem::create_directory(Path("dir")));
    EXPECT_FALSE(Replace("dir", "new"));
    EXPECT_TRUE(std::filesystem::is_directory(Path("dir")));
    EXPECT_FALSE(ReplaceFileAtomically("", "x", 1));
    EXPECT_FALSE(ReplaceFileAtomically(nullptr, "x", 1));
    EXPECT_FALSE(ReplaceFileAtomically(Path("keep.txt").c_str(), nullptr, 1));
    if (std::filesystem::exists("/dev/null"))
    {
        // A rename over the device node would swap it for a plain file for the whole system, so
        // the kind of the target has to be checked first.
        EXPECT_FALSE(ReplaceFileAtomically("/dev/null", "x", 1)) << "no regular file";
    }

    // The disk refuses the data part-way (the first write is short, the next fails).
    {
        // The limit binds the whole process, so the block ends it before the checks. Of the two
        // targets, keep.txt exists already and fresh.txt does not: the first must keep its content
        // and the second must not appear, not even with the 4 bytes that fit.
        ScopedFileSizeLimit limit(4);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(Replace("keep.txt", "new content longer than the limit"));
        EXPECT_FALSE(Replace("fresh.txt", "new content longer than the limit"));
    }
    EXPECT_EQ(Read("keep.txt"), "old content");
    EXPECT_EQ(Read("fresh.txt"), "<missing>");
    EXPECT_EQ(Names(), NameList({"dir", "keep.txt"}));
}

TEST_F(PlatformFileSystemTest, CreateWritesOnlyNewFilesAndNeverReplaces)
{
    EXPECT_EQ(CreateFileAtomically(Path("new.png").c_str(), "first", 5), qEPlatformCreateResult::Created);
    EXPECT_EQ(Read("new.png"), "first");
    // Whatever holds the name, a file, a folder or a dangling link, keeps it.
    EXPECT_EQ(CreateFileAtomically(Path("new.png").c_str(), "second", 6), qEPlatformCreateResult::Exists);
    EXPECT_EQ(Read("new.png"), "first");
    ASSERT_TRUE(std::filesystem::create_directory(Path("dir")));
    EXPECT_EQ(CreateFileAtomically(Path("dir").c_str(), "x", 1), qEPlatformCreateResult::Exists);
    ASSERT_EQ(::symlink("nowhere", Path("dangling").c_str()), 0);
    // A test that follows links would find nothing behind this name and take it for free. Exists
    // shows that the name itself is what counts.
    EXPECT_EQ(CreateFileAtomically(Path("dangling").c_str(), "x", 1), qEPlatformCreateResult::Exists);
    // Exists is kept for a name that is taken. A missing folder, an empty path or a failed write
    // gives Failed, so a caller that tries another name on Exists does not go on for ever on a
    // real error.
    EXPECT_EQ(CreateFileAtomically(Path("missing/a.png").c_str(), "x", 1), qEPlatformCreateResult::Failed);
    EXPECT_EQ(CreateFileAtomically("", "x", 1), qEPlatformCreateResult::Failed);
    {
        ScopedFileSizeLimit limit(4);
        ASSERT_TRUE(limit.IsSet());
        // The text is 21 bytes long and only 4 fit, so the write breaks off part-way.
        EXPECT_EQ(CreateFileAtomically(Path("big.png").c_str(), "longer than the limit", 21),
                  qEPlatformCreateResult::Failed);
    }
    EXPECT_EQ(Names(), NameList({"dangling", "dir", "new.png"})) << "no temporary file is left";
}

TEST_F(PlatformFileSystemTest, ReplaceInAFolderThatCannotBeWrittenFails)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_TRUE(std::filesystem::create_directory(Path("locked")));
    Write("locked/keep.txt", "old content");
    ASSERT_EQ(::chmod(Path("locked").c_str(), 0555), 0);
    // Here the folder is what refuses: the temporary file stands beside its target, and mode 0555
    // allows no new entry.
    EXPECT_FALSE(Replace("locked/keep.txt", "new"));
    ASSERT_EQ(::chmod(Path("locked").c_str(), 0755), 0);
    EXPECT_EQ(Read("locked/keep.txt"), "old content");
    EXPECT_EQ(Names("locked"), NameList({"keep.txt"}));

    // A file the caller may not write is refused as opening it for writing would be.
    ASSERT_EQ(::chmod(Path("locked/keep.txt").c_str(), 0444), 0);
    // A rename needs write permission on the folder only, and that is back at 0755. Without a
    // check of the file's own permission the read-only file would be replaced.
    EXPECT_FALSE(Replace("locked/keep.txt", "new"));
    EXPECT_EQ(Read("locked/keep.txt"), "old content");
}

TEST_F(PlatformFileSystemTest, CopyAndMove)
{
    Write("a", "alpha");
    ASSERT_EQ(::chmod(Path("a").c_str(), 0600), 0);
    // A fixed time far in the past: the copy can show the same one only if it was carried over,
    // since a newly written file would get the present time.
    ASSERT_TRUE(SetPlatformModificationTime(Path("a").c_str(), 1300000000));
    ASSERT_TRUE(CopyPlatformFile(Path("a").c_str(), Path("b").c_str(), false));
    EXPECT_EQ(Read("b"), "alpha");
    qSPlatformFileInfo info;
    ASSERT_TRUE(GetPlatformFileInfo(Path("b").c_str(), info));
    EXPECT_EQ(info.m_iModificationSeconds, 1300000000);
    EXPECT_TRUE(info.m_bRegular);
    EXPECT_EQ(info.m_uSize, 5u);

    Write("c", "gamma");
    // The last argument permits replacing. With false an existing target is refused and keeps its
    // content; the copy to b passed because b did not exist.
    EXPECT_FALSE(CopyPlatformFile(Path("a").c_str(), Path("c").c_str(), false));
    EXPECT_EQ(Read("c"), "gamma");
    EXPECT_FALSE(CopyPlatformFile(Path("a").c_str(), Path("a").c_str(), true)) << "never onto itself";
    EXPECT_EQ(Read("a"), "alpha");

    // A copy that fails part-way leaves the old target whole.
    const std::string big(1000, 'b');
    Write("big", big);
    {
        // The source was written before the limit came into force. Its 1000 bytes then stop at 100
        // in the copy, although replacing is permitted.
        ScopedFileSizeLimit limit(100);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(CopyPlatformFile(Path("big").c_str(), Path("c").c_str(), true));
    }
    EXPECT_EQ(Read("c"), "gamma");
    // The same call without the limit succeeds, so the failure above came from the limit and not
    // from the arguments.
    EXPECT_TRUE(CopyPlatformFile(Path("big").c_str(), Path("c").c_str(), true));
    EXPECT_EQ(Read("c"), big);

    EXPECT_FALSE(MovePlatformFile(Path("a").c_str(), Path("c").c_str())) << "never replaces";
    EXPECT_EQ(Read("c"), big);
    EXPECT_TRUE(MovePlatformFile(Path("a").c_str(), Path("moved").c_str()));
    EXPECT_EQ(Read("moved"), "alpha");
    EXPECT_FALSE(PlatformPathExists(Path("a").c_str(), false));
    EXPECT_EQ(Names(), NameList({"b", "big", "c", "moved"}));
}

// A link in the tree (to a folder above, to one outside, to a file beside it) stays a link in the
// copy: following it would loop or copy what lies outside the tree. A second copy over the first
// replaces what is there.
TEST_F(PlatformFileSystemTest, FolderTreeCopyKeepsLinksAsLinks)
{
    namespace fs = std::filesystem;
    fs::create_directories(Path("tree/sub"));
    fs::create_directories(Path("outside"));
    Write("outside/secret", "s");
    Write("tree/sub/t.txt", "t");
    // The link leads from tree/sub back to tree, so a copy that followed it would descend without
    // end.
    fs::create_directory_symlink("..", Path("tree/sub/up"));
    fs::create_directory_symlink(Path("outside"), Path("tree/away"));
    fs::create_symlink("t.txt", Path("tree/sub/alias"));
    // The first pass copies into nothing. The second meets the files, folders and links of the
    // first and has to replace the links too, without writing through them.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(CopyPlatformFolderTree(Path("tree").c_str(), Path("copy").c_str()));
        EXPECT_EQ(Read("copy/sub/t.txt"), "t");
        EXPECT_EQ(Read("copy/sub/alias"), "t");
        for (const char* link : {"copy/sub/up", "copy/away", "copy/sub/alias"})
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path(link)))) << link;
        // The target is copied as it was written. Being relative, it leads to the copied tree from
        // its new place and not back to the original.
        EXPECT_EQ(fs::read_symlink(Path("copy/sub/up")), fs::path(".."));
        EXPECT_EQ(Names("copy"), NameList({"away", "sub"}));
    }
    // A source that is missing and a source that is a file are both refused: only a folder can be
    // copied as a tree.
    EXPECT_FALSE(CopyPlatformFolderTree(Path("none").c_str(), Path("copy2").c_str()));
    EXPECT_FALSE(CopyPlatformFolderTree(Path("tree/sub/t.txt").c_str(), Path("copy3").c_str()));
}

TEST_F(PlatformFileSystemTest, QueriesFoldersAndStreams)
{
    Write("File.TXT", "12345");
    ASSERT_TRUE(CreatePlatformFolder(Path("sub").c_str()));
    EXPECT_FALSE(CreatePlatformFolder(Path("sub").c_str()));
    ASSERT_EQ(::symlink("nowhere", Path("dangling").c_str()), 0);

    qSPlatformFileInfo info;
    ASSERT_TRUE(GetPlatformFileInfo(Path("sub").c_str(), info));
    EXPECT_TRUE(info.m_bFolder);
    // By default the query follows links, so a dangling one has no information to give. With false
    // as the last argument it describes the link itself.
    EXPECT_FALSE(GetPlatformFileInfo(Path("dangling").c_str(), info));
    ASSERT_TRUE(GetPlatformFileInfo(Path("dangling").c_str(), info, false));
    EXPECT_TRUE(info.m_bLink);
    EXPECT_TRUE(PlatformPathExists(Path("dangling").c_str(), false));
    EXPECT_FALSE(PlatformPathExists(Path("dangling").c_str(), true));

    ASSERT_EQ(::chmod(Path("File.TXT").c_str(), 0444), 0);
    ASSERT_TRUE(GetPlatformFileInfo(Path("File.TXT").c_str(), info));
    EXPECT_FALSE(info.m_bOwnerWritable);
    EXPECT_TRUE(SetPlatformOwnerWritable(Path("File.TXT").c_str()));
    ASSERT_TRUE(GetPlatformFileInfo(Path("File.TXT").c_str(), info));
    EXPECT_TRUE(info.m_bOwnerWritable);

    // Every entry, the dot entries too; kinds only when asked for.
    struct Seen
    {
        std::vector<std::string> m_Entries;
    } seen;
    // The callback gets its state through the context pointer, so the lambda captures nothing and
    // can serve as a plain function. It returns true each time, and the visit then runs through to
    // the last entry.
    auto record = [](void* context, const char* name, bool isFolder) {
        static_cast<Seen*>(context)->m_Entries.push_back(std::string(name) + (isFolder ? "/" : ""));
        return true;
    };
    ASSERT_TRUE(VisitPlatformFolder(m_Folder.c_str(), true, record, &seen));
    // A folder gives its entries in no fixed order, so they are sorted before the comparison.
    std::sort(seen.m_Entries.begin(), seen.m_Entries.end());
    EXPECT_EQ(seen.m_Entries, NameList({"../", "./", "File.TXT", "dangling", "sub/"}));
    seen.m_Entries.clear();
    // Without the request for kinds the flag stays false even for real folders, so sub and the dot
    // entries come without the slash that record adds.
    ASSERT_TRUE(VisitPlatformFolder(m_Folder.c_str(), false, record, &seen));
    std::sort(seen.m_Entries.begin(), seen.m_Entries.end());
    EXPECT_EQ(seen.m_Entries, NameList({".", "..", "File.TXT", "dangling", "sub"}));
    EXPECT_FALSE(VisitPlatformFolder(Path("none").c_str(), false, record, &seen));

    // Matching ignores case, and a star also takes a leading dot, which a shell's pattern would
    // leave out by default.
    EXPECT_TRUE(MatchPlatformFileName("*.txt", "File.TXT"));
    EXPECT_TRUE(MatchPlatformFileName("f?le.*", "File.TXT"));
    EXPECT_TRUE(MatchPlatformFileName("*", ".hidden"));
    EXPECT_FALSE(MatchPlatformFileName("*.bin", "File.TXT"));

    EXPECT_EQ(OpenPlatformFile(Path("sub").c_str(), kPlatformOpenRead, "r"), nullptr) << "a folder is no file";
    FILE* file = OpenPlatformFile(Path("File.TXT").c_str(), kPlatformOpenRead, "r");
    ASSERT_NE(file, nullptr);
    u64 size = 0;
    // Starts at a value that is not the answer, so the 5 checked below must have been written by
    // the call.
    u64 at = 9;
    EXPECT_TRUE(GetPlatformOpenFileSize(file, size));
    EXPECT_EQ(size, 5u);
    EXPECT_TRUE(SeekPlatformFileToEnd(file));
    EXPECT_TRUE(TellPlatformFile(file, at));
    EXPECT_EQ(at, 5u);
    // Offsets count from 0: in 12345 the byte at offset 2 is the 3.
    EXPECT_TRUE(SeekPlatformFile(file, 2));
    EXPECT_EQ(std::fgetc(file), '3');
    std::fclose(file);
    const u32 exclusive = kPlatformOpenWrite | kPlatformOpenCreate | kPlatformOpenExclusive;
    file = OpenPlatformFile(Path("new").c_str(), exclusive, "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(OpenPlatformFile(Path("new").c_str(), exclusive, "w"), nullptr) << "exclusive: it exists now";
    // The flags decide and not the mode string: with no flag set, the r alone opens nothing.
    EXPECT_EQ(OpenPlatformFile(Path("new").c_str(), 0, "r"), nullptr) << "neither read nor write";

    EXPECT_TRUE(RemovePlatformFolder(Path("sub").c_str()));
    // Removes the link itself, for it names nothing that could be deleted. The second call fails
    // because the name is gone.
    EXPECT_TRUE(DeletePlatformFile(Path("dangling").c_str()));
    EXPECT_FALSE(DeletePlatformFile(Path("dangling").c_str()));
}

// ---- damaged folders and interrupted writes

namespace
{
// Runs body in a child process; its exit status as waitpid gives it.
template <class F>
int RunInChild(F&& body)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        // If body returns, the child ends with status 0. Leaving through _exit keeps it from
        // running the rest of the parent's tests, the fixture's TearDown or the exit handlers.
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This is the raw status, so callers take it apart with WIFEXITED, WIFSIGNALED and their
    // companions. An exit code of 3 is not the number 3 here.
    return status;
}

// A process id that ran and has ended.
pid_t EndedProcessId()
{
    // Waiting for the child matters: until it is collected, an ended process keeps its id and
    // would still look alive to a check by id. The system may hand the id out again later, so it
    // is meant for use right away.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}
} // namespace

TEST_F(PlatformFileSystemTest, OnlyRegularFilesAreOpenedForReadingAndNothingWaits)
{
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    // Without the refusal each of these would wait for a writer for ever.
    for (const char* mode : {"rb", "r+b"})
    {
        // Cleared on each round, so that an error left by an earlier call cannot pass for this
        // one's.
        errno = 0;
        // The second character tells the modes apart: rb has a b there and asks for reading only,
        // r+b has a plus and asks for both.
        const u32 flags = mode[1] == '+' ? kPlatformOpenRead | kPlatformOpenWrite : kPlatformOpenRead;
        EXPECT_EQ(OpenPlatformFile(Path("pipe").c_str(), flags, mode), nullptr) << mode;
        EXPECT_EQ(errno, kPlatformNotRegularError) << mode;
    }
    // Writing to a pipe nobody reads fails at once as well.
    EXPECT_EQ(OpenPlatformFile(Path("pipe").c_str(), kPlatformOpenWrite, "wb"), nullptr);
    EXPECT_FALSE(CopyPlatformFile(Path("pipe").c_str(), Path("copy").c_str(), true));

    Write("file", "text");
    FILE* file = OpenPlatformFile(Path("file").c_str(), kPlatformOpenRead, "rb");
    ASSERT_NE(file, nullptr);
    char buffer[8] = {};
    // The buffer has room for 8 bytes and the file holds 4, so the read ends short at the end of
    // the file.
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file), 4u) << "reads block normally once opened";
    std::fclose(file);

    qSPlatformFileInfo a, b, c;
    ASSERT_TRUE(GetPlatformFileInfo(Path("file").c_str(), a));
    ASSERT_EQ(::symlink("file", Path("link").c_str()), 0);
    ASSERT_TRUE(GetPlatformFileInfo(Path("link").c_str(), b));
    ASSERT_TRUE(GetPlatformFileInfo(Path("pipe").c_str(), c));
    // Device and inode together identify a file. The inode alone is enough for the next check
    // because both files lie in the same folder.
    EXPECT_TRUE(a.m_uDevice == b.m_uDevice && a.m_uInode == b.m_uInode) << "a link names the same file";
    EXPECT_NE(a.m_uInode, c.m_uInode);
    // The nanoseconds count the whole time and not just the part after the second, so dividing by
    // 1000000000 gives the seconds back.
    EXPECT_EQ(a.m_iModificationNanoseconds / 1000000000, a.m_iModificationSeconds);
}

TEST_F(PlatformFileSystemTest, StaleTemporaryFilesOfTheSameTargetAreRemovedByTheNextReplace)
{
    char ended[64], running[64], other[64], odd[64];
    // The temporary name is built from the target's name, a tilde and a process id in hexadecimal,
    // followed by two more parts. The four files differ in one respect each, to show what decides
    // about removal.
    std::snprintf(ended, sizeof ended, "save.ob~%x.1.5f00", unsigned(EndedProcessId()));
    std::snprintf(running, sizeof running, "save.ob~%x.1.5f00", 1u); // init runs as long as the system
    std::snprintf(other, sizeof other, "other.ob~%x.1.5f00", unsigned(EndedProcessId()));
    std::snprintf(odd, sizeof odd, "save.ob~%x.1.notes", unsigned(EndedProcessId()));
    for (const char* name : {ended, running, other, odd})
        Write(name, "partial");
    Write("save.ob", "old");
    ASSERT_TRUE(Replace("save.ob", "new"));
    EXPECT_EQ(Read("save.ob"), "new");
    // Only the first file is missing from this list: it belongs to save.ob and its process has
    // ended. The others stay because the process still runs, because the target is another one, or
    // because the last part does not fit the pattern.
    std::vector<std::string> expected{other, "save.ob", odd, running};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
}

TEST_F(PlatformFileSystemTest, AKilledStreamedReplacementLeavesTheOldFileAndItsTemporaryGoesNextTime)
{
    Write("save.ob", "old");
    const std::string big(1 << 16, 'x');
    const int status = RunInChild([&] {
        qCPlatformFileReplacement replacement;
        // An ordinary exit with 3 fails the WIFSIGNALED check in the parent, so a failed Begin
        // cannot be mistaken for the kill.
        if (!replacement.Begin(Path("save.ob").c_str(), "wb"))
            ::_exit(3);
        std::fwrite(big.data(), 1, big.size(), replacement.GetFile());
        // Moves the buffered data into the temporary file. What is still in the buffer when
        // SIGKILL strikes would be lost, and the kill would not leave a partly written file
        // behind.
        std::fflush(replacement.GetFile());
        ::raise(SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(Read("save.ob"), "old");
    EXPECT_EQ(Names().size(), 2u) << "the killed write's temporary file";

    qCPlatformFileReplacement replacement;
    // RunInChild has already collected the child, so the id in the stale file's name belongs to no
    // running process and Begin may remove the file.
    ASSERT_TRUE(replacement.Begin(Path("save.ob").c_str(), "wb"));
    std::fputs("new", replacement.GetFile());
    EXPECT_EQ(Names().size(), 2u) << "the stale one went, this one's is there";
    // Until this call the new text exists only in the temporary file. Commit puts it under the
    // target's name, after which a single name is left.
    ASSERT_TRUE(replacement.Commit());
    EXPECT_EQ(Read("save.ob"), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"save.ob"});

    // A failed write abandons the replacement: the old file stays.
    ASSERT_TRUE(replacement.Begin(Path("save.ob").c_str(), "wb"));
    // The same object can begin again after a Commit. Abandon drops the temporary file, and a
    // Commit after it reports failure and leaves the target alone.
    replacement.Abandon();
    EXPECT_FALSE(replacement.Commit());
    EXPECT_EQ(Names(), std::vector<std::string>{"save.ob"});
}

TEST_F(PlatformFileSystemTest, AFileSizeLimitFailsTheWriteInsteadOfKillingTheProcess)
{
    Write("save.ob", "old");
    const std::string big(1 << 16, 'x');
    // The child starts with the system's default for SIGXFSZ, which ends the process.
    const int status = RunInChild([&] {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Lowers the limit to 4096 bytes against the 65536 to be written. It needs no undoing, as
        // it ends with the child.
        limit.rlim_cur = 4096;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        // With the default action in place, writing past the limit would end the child. The call
        // can return false only if the signal is held off during the write.
        const bool whole = ReplaceFileAtomically(Path("save.ob").c_str(), big.data(), big.size());
        qCPlatformFileReplacement replacement;
        bool streamed = replacement.Begin(Path("save.ob").c_str(), "wb");
        streamed = streamed && std::fwrite(big.data(), 1, big.size(), replacement.GetFile()) == big.size();
        // Commit stands first so that it is called even after a failed write. The result stays
        // true if either step claims success, so both the write and the Commit have to report the
        // failure.
        streamed = replacement.Commit() || streamed;
        ::_exit(whole || streamed ? 1 : 0);
    });
    // Tells the outcomes apart: a signal means the limit killed the child, 0 that both ways of
    // writing failed properly, 1 that one claimed success, and 3 that the limit could not be set.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "both writes report their failure";
    EXPECT_EQ(Read("save.ob"), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"save.ob"});
}
