/*
 * Drives the saves manager against real files in the fixture's folder. A save turns an object into
 * an image, a few 32-bit header words with a checksum and then the body, and writes it as a main
 * file and a backup; a load tries the main file first and then the backup if that is enabled.
 * Tests edit those bytes, or put folders, links and huge files in their place, and check the
 * result code, the log, the finish signal and the target object. Operations without a delay are
 * over when the start call returns, so results are read right after it. The later tests cover
 * delayed saves, the instance slot, a process killed while saving and copying a resource into a
 * save.
 */
#include "game_framework/SavesManager.h"

#include "SavesTestSupport.h"
#include "app/Scheduler.h"
#include "kernel/hashing/Crc.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceRef.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A load creates the child objects from the class named in the image, so the classes have to be
// known to the meta system.
Q_META_CLASS_REGISTER(qCSaveTestChild, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCSaveTestProfile, qISerializable, MetaClassOption_None, nullptr)

namespace
{
// A path that cannot be opened gives an empty vector, so a missing file and an empty one look the
// same to the caller.
std::vector<u8> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<u8>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Copies with memcpy because the offset need not be aligned for a u32. The four bytes from at on
// must lie inside b; there is no check.
u32 Le32(const std::vector<u8>& b, size_t at)
{
    u32 v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void PutLe32(std::vector<u8>& b, size_t at, u32 v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// Keeps each answer of a finish signal, so that a comparison with {true} proves both the outcome
// and that the signal fired exactly once.
struct SFinished
{
    std::vector<bool> m_vResults;
    void OnFinished(bool ok) { m_vResults.push_back(ok); }
};

class SavesManagerTest : public SavesFolderFixture
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    void SetUp() override
    {
        SavesFolderFixture::SetUp();
        m_oSaved.m_uValue = 7;
        m_oSaved.m_sName = "seven";
        auto* child = new qCSaveTestChild;
        child->m_uX = 42;
        m_oSaved.m_vpChildren.Append(child);
        // The name becomes the file names: "Profile" gives Profile.ob and Profile.BACKUP.ob.
        m_oBuffer.Setup(&m_oSaved, "Profile"_qs);
        // A load refuses an image that holds a class missing from this list, and the saved object
        // has such a child.
        m_oBuffer.m_vAllowedClasses.Append(qCSaveTestChild::GetStaticMetaClass());
    }

    // Saves m_oSaved, then loads into a fresh object with its own buffer.
    ESaveResult Load(qCSaveTestProfile& into)
    {
        // A separate buffer leaves the result in m_oBuffer alone. The file has to exist already
        // from an earlier save call.
        qSSaveBuffer buffer;
        buffer.Setup(&into, "Profile"_qs);
        buffer.m_vAllowedClasses = m_oBuffer.m_vAllowedClasses;
        GetSavesManager().StartLoadOne(buffer);
        return ESaveResult(buffer.m_eResult);
    }
    // Saves m_oSaved; what the finish signal answered.
    std::vector<bool> SaveOneResults()
    {
        SFinished finished;
        GetSavesManager().m_oOnSaveFinished.ConnectMember<&SFinished::OnFinished>(&finished);
        GetSavesManager().StartSaveOne(m_oBuffer, 0.0f);
        // The signal refers to the local listener, so it must be removed before this function
        // returns.
        GetSavesManager().m_oOnSaveFinished.RemoveMember<&SFinished::OnFinished>(&finished);
        return finished.m_vResults;
    }

    qCSaveTestProfile m_oSaved;
    qSSaveBuffer m_oBuffer;
};

TEST_F(SavesManagerTest, SaveWritesChecksummedImageAndBackupThenLoadRestores)
{
    EXPECT_EQ(SaveOneResults(), std::vector<bool>{true});
    EXPECT_EQ(m_oBuffer.m_eResult, SaveResult_Ok);
    EXPECT_TRUE(m_oBuffer.m_bExists);
    EXPECT_TRUE(GetSavesManager().IsIdle());

    const std::vector<u8> main = ReadAll(File("Profile.ob"));
    ASSERT_GE(main.size(), 16u);
    // The header words in order are version, number of flags, checksum kind and checksum. With no
    // flags the body starts at byte 16.
    EXPECT_EQ(Le32(main, 0), 16u);
    EXPECT_EQ(Le32(main, 4), 0u); // no flags
    EXPECT_EQ(Le32(main, 8), 1u); // checksum kind
    // The checksum covers the body from byte 16 on, not the header words in front of it.
    EXPECT_EQ(Le32(main, 12), Crc32(main.data() + 16, u32(main.size() - 16)));
    EXPECT_EQ(ReadAll(File("Profile.BACKUP.ob")), main);

    qCSaveTestProfile loaded;
    EXPECT_EQ(Load(loaded), SaveResult_Ok);
    EXPECT_EQ(loaded.m_uValue, 7u);
    EXPECT_STREQ(loaded.m_sName.CStr(), "seven");
    ASSERT_EQ(loaded.m_vpChildren.GetCount(), 1u);
    EXPECT_EQ(loaded.m_vpChildren[0]->m_uX, 42u);
}

TEST_F(SavesManagerTest, CorruptMainFileFallsBackToBackupAndBothCorruptLeaveObjectUntouched)
{
    GetSavesManager().StartSaveOne(m_oBuffer, 0.0f);
    std::vector<u8> bytes = ReadAll(File("Profile.ob"));
    // Flips one bit near the end, in the body. Length and header stay valid, so it is the checksum
    // that has to notice.
    bytes[bytes.size() - 3] ^= 0x40;
    WriteAll(File("Profile.ob"), bytes);

    qCSaveTestProfile loaded;
    {
        CLogCapture log;
        EXPECT_EQ(Load(loaded), SaveResult_OkFromBackup);
        EXPECT_TRUE(log.Contains({"Profile.ob", "checksum"})) << log.Text();
    }
    EXPECT_EQ(loaded.m_uValue, 7u);

    // The same damaged bytes replace the backup, which leaves no good copy.
    WriteAll(File("Profile.BACKUP.ob"), bytes);
    qCSaveTestProfile untouched;
    // A value that is neither the default nor the saved 7, so any write to the object would show.
    untouched.m_uValue = 99;
    SFinished finished;
    GetSavesManager().m_oOnLoadFinished.ConnectMember<&SFinished::OnFinished>(&finished);
    CLogCapture log;
    EXPECT_EQ(Load(untouched), SaveResult_ReadFailed);
    GetSavesManager().m_oOnLoadFinished.RemoveMember<&SFinished::OnFinished>(&finished);
    // One answer for the whole load, although two files were tried.
    EXPECT_EQ(finished.m_vResults, std::vector<bool>{false});
    EXPECT_EQ(untouched.m_uValue, 99u);
    EXPECT_TRUE(untouched.m_vpChildren.IsEmpty());
}

TEST_F(SavesManagerTest, RefusedImagesLeaveTheObjectUntouched)
{
    GetSavesManager().StartSaveOne(m_oBuffer, 0.0f);
    const std::vector<u8> good = ReadAll(File("Profile.ob"));
    struct SCase
    {
        const char* m_pName;
        std::vector<u8> m_vBytes;
    };
    // Each variant is the good image with a single word replaced, so a refusal can be traced to
    // that word.
    auto with = [&](size_t at, u32 v) {
        std::vector<u8> b = good;
        PutLe32(b, at, v);
        return b;
    };
    std::vector<u8> truncated(good.begin(), good.begin() + good.size() / 2);
    // Three bytes do not even hold the version word.
    std::vector<u8> tiny(good.begin(), good.begin() + 3);
    // A truncated body whose checksum was fixed up: the loader itself must refuse it.
    std::vector<u8> truncatedFixed = truncated;
    // The checksum word sits at byte 12 and is computed over what is left of the body, so the
    // image passes that check and fails later.
    PutLe32(truncatedFixed, 12, Crc32(truncatedFixed.data() + 16, u32(truncatedFixed.size() - 16)));
    // The save itself writes version 16 and checksum kind 1. 0x10000 is the first value above
    // 0xFFFF, "wrong checksum" flips the lowest bit of the right one, and the huge flag count
    // claims far more flags than the file could hold.
    const SCase cases[] = {
        {"truncated", truncated},
        {"shorter than a word", tiny},
        {"empty", {}},
        {"version 0", with(0, 0)},
        {"version 1", with(0, 1)},
        {"class-table tag", with(0, 0xAABB1111u)},
        {"above 0xFFFF", with(0, 0x10000u)},
        {"checksum kind 2", with(8, 2)},
        {"wrong checksum", with(12, Le32(good, 12) ^ 1u)},
        {"huge flag count", with(4, 0x7FFFFFFFu)},
        {"truncated, checksum fixed", truncatedFixed},
    };
    // With the backup on, the good copy from the save above would be loaded and hide the refusal.
    GetSavesManager().SetBackupEnabled(false);
    for (const SCase& c : cases)
    {
        WriteAll(File("Profile.ob"), c.m_vBytes);
        qCSaveTestProfile loaded;
        loaded.m_uValue = 5;
        CLogCapture log;
        EXPECT_EQ(Load(loaded), SaveResult_ReadFailed) << c.m_pName;
        EXPECT_EQ(loaded.m_uValue, 5u) << c.m_pName;
        EXPECT_FALSE(log.Lines().empty()) << c.m_pName;
    }
}

TEST_F(SavesManagerTest, VersionsBelowSixteenCarryNoChecksum)
{
    GetSavesManager().StartSaveOne(m_oBuffer, 0.0f);
    std::vector<u8> bytes = ReadAll(File("Profile.ob"));
    // Version 15: the same image without the checksum words.
    bytes.erase(bytes.begin() + 8, bytes.begin() + 16);
    PutLe32(bytes, 0, 15);
    WriteAll(File("Profile.ob"), bytes);
    GetSavesManager().SetBackupEnabled(false);
    qCSaveTestProfile loaded;
    EXPECT_EQ(Load(loaded), SaveResult_Ok);
    EXPECT_EQ(loaded.m_uValue, 7u);
}

TEST_F(SavesManagerTest, ImageNamingAClassItMayNotCreateIsRefused)
{
    GetSavesManager().StartSaveOne(m_oBuffer, 0.0f);
    GetSavesManager().SetBackupEnabled(false);
    qCSaveTestProfile loaded;
    qSSaveBuffer buffer; // declares no child class
    buffer.Setup(&loaded, "Profile"_qs);
    CLogCapture log;
    GetSavesManager().StartLoadOne(buffer);
    EXPECT_EQ(buffer.m_eResult, SaveResult_ReadFailed);
    // The log has to name the class, since the result code alone is the same as for a damaged
    // file.
    EXPECT_TRUE(log.Contains({"qCSaveTestChild", "not allowed"})) << log.Text();
    EXPECT_TRUE(loaded.m_vpChildren.IsEmpty());
}

TEST_F(SavesManagerTest, ValidationRefusalGivesRejectedAndKeepsObject)
{
    GetSavesManager().StartSaveOne(m_oBuffer, 0.0f);
    GetSavesManager().SetBackupEnabled(false);
    qCSaveTestProfile loaded;
    qSSaveBuffer buffer;
    buffer.Setup(&loaded, "Profile"_qs);
    buffer.m_vAllowedClasses = m_oBuffer.m_vAllowedClasses;
    // Accepts a non-empty class table together with a value other than 7. The saved object holds
    // 7, so this load is refused.
    buffer.m_pfnValidate = [](qISerializable* o, const qCTVector<qSClassTableEntry>& infos) {
        return !infos.IsEmpty() && static_cast<qCSaveTestProfile*>(o)->m_uValue != 7;
    };
    CLogCapture log;
    GetSavesManager().StartLoadOne(buffer);
    EXPECT_EQ(buffer.m_eResult, SaveResult_Rejected);
    // The caller's object keeps its default 0: a refused load must not leave the 7 from the file
    // behind.
    EXPECT_EQ(loaded.m_uValue, 0u);
}

TEST_F(SavesManagerTest, MissingFilesAndBackupOnly)
{
    qCSaveTestProfile loaded;
    GetSavesManager().SetBackupEnabled(false);
    EXPECT_EQ(Load(loaded), SaveResult_FileMissing);

    GetSavesManager().SetBackupEnabled(true);
    GetSavesManager().StartSaveOne(m_oBuffer, 0.0f);
    // The save wrote both files, so removing the main one leaves the backup as the single source.
    ASSERT_EQ(::unlink(File("Profile.ob").c_str()), 0);
    EXPECT_EQ(Load(loaded), SaveResult_OkFromBackup);
    EXPECT_EQ(loaded.m_uValue, 7u);
}

namespace
{
// Storage that answers scripted results: main file first, then the backup.
ESaveResult gScriptedMain = SaveResult_Ok, gScriptedBackup = SaveResult_Ok;
// Stands in for the platform's load function. It leaves the buffer alone and just returns the code
// set for the main file or the backup.
ESaveResult ScriptedLoad(qSSaveBuffer&, bool backup)
{
    return backup ? gScriptedBackup : gScriptedMain;
}
} // namespace

// The backup's own answer is the buffer's result when it loads; a failure of the backup above
// Rejected replaces the main file's code, a lower one keeps it.
TEST_F(SavesManagerTest, TheBackupsAnswerDecidesTheResultAsTheStorageGivesIt)
{
    struct SCase
    {
        ESaveResult m_eMain, m_eBackup, m_eResult;
        bool m_bLoaded;
    };
    // In the third row the backup's OpenFailed does not rank above Rejected, so FileMissing stays.
    // In the fourth WriteOpenFailed does, and it replaces the main file's OpenFailed.
    const SCase cases[] = {
        {SaveResult_FileMissing, SaveResult_Ok, SaveResult_Ok, true},
        {SaveResult_ReadFailed, SaveResult_OkFromBackup, SaveResult_OkFromBackup, true},
        {SaveResult_FileMissing, SaveResult_OpenFailed, SaveResult_FileMissing, false},
        {SaveResult_OpenFailed, SaveResult_WriteOpenFailed, SaveResult_WriteOpenFailed, false},
    };
    // The platform table is shared by the whole process, so it is put back at the end. The loop
    // uses EXPECT and not ASSERT, which would return before that line.
    const qSSavesPlatform saved = GetSavesPlatform();
    GetSavesPlatform().m_pLoadSaveFile = &ScriptedLoad;
    for (const SCase& c : cases)
    {
        gScriptedMain = c.m_eMain;
        gScriptedBackup = c.m_eBackup;
        SFinished heard;
        qSSaveBuffer buffer;
        buffer.Setup(&m_oSaved, "Scripted"_qs);
        // Listens on the buffer's own signal, not the manager's, to show that it reports the final
        // outcome and not the main file's.
        buffer.m_oOnLoaded.ConnectMember<&SFinished::OnFinished>(&heard);
        GetSavesManager().StartLoadOne(buffer);
        EXPECT_EQ(buffer.m_eResult, c.m_eResult) << c.m_eMain << "/" << c.m_eBackup;
        EXPECT_EQ(heard.m_vResults, std::vector<bool>{c.m_bLoaded}) << c.m_eMain << "/" << c.m_eBackup;
    }
    GetSavesPlatform() = saved;
}

TEST_F(SavesManagerTest, DeleteRemovesFileAndBackupSoTheSaveDoesNotComeBack)
{
    GetSavesManager().StartSaveOne(m_oBuffer, 0.0f);
    SFinished finished;
    GetSavesManager().m_oOnDeleteFinished.ConnectMember<&SFinished::OnFinished>(&finished);
    GetSavesManager().StartDeleteOne(m_oBuffer, 0.0f);
    // The second call fires the signal again, which is why two answers are expected below.
    GetSavesManager().StartDeleteOne(m_oBuffer, 0.0f); // nothing left: still Ok
    GetSavesManager().m_oOnDeleteFinished.RemoveMember<&SFinished::OnFinished>(&finished);
    EXPECT_EQ(finished.m_vResults, (std::vector<bool>{true, true}));
    EXPECT_EQ(m_oBuffer.m_eResult, SaveResult_Ok);
    EXPECT_FALSE(m_oBuffer.m_bExists);
    EXPECT_FALSE(std::filesystem::exists(File("Profile.ob")));
    EXPECT_FALSE(std::filesystem::exists(File("Profile.BACKUP.ob")));
    qCSaveTestProfile loaded;
    EXPECT_EQ(Load(loaded), SaveResult_FileMissing);
}

TEST_F(SavesManagerTest, WriteFailureKeepsPreviousFilesAndReportsIt)
{
    GetSavesManager().StartSaveOne(m_oBuffer, 0.0f);
    const std::vector<u8> before = ReadAll(File("Profile.BACKUP.ob"));
    // The main file's place is taken by a folder: it cannot be replaced.
    ASSERT_EQ(::unlink(File("Profile.ob").c_str()), 0);
    ASSERT_EQ(::mkdir(File("Profile.ob").c_str(), 0700), 0);
    // A changed value gives a different image, so a backup rewritten by the failed save would no
    // longer equal the copy taken before.
    m_oSaved.m_uValue = 8;
    CLogCapture log;
    EXPECT_EQ(SaveOneResults(), std::vector<bool>{false});
    EXPECT_EQ(m_oBuffer.m_eResult, SaveResult_WriteOpenFailed);
    EXPECT_TRUE(log.Contains({"Profile.ob", "cannot be written"})) << log.Text();
    EXPECT_EQ(ReadAll(File("Profile.BACKUP.ob")), before);
    // A failed write must also clear up after itself: no file with '~' in its name may remain in
    // the folder.
    for (const auto& e : std::filesystem::directory_iterator(m_sFolder))
        EXPECT_EQ(e.path().filename().string().find('~'), std::string::npos) << "temporary left: " << e.path();
}

TEST_F(SavesManagerTest, AHugeFileInASavesPlaceIsRefusedWithItsSizeBeforeItIsRead)
{
    GetSavesManager().SetBackupEnabled(false);
    // A sparse 1 GiB file: reading it whole would take a gigabyte of memory.
    {
        std::ofstream create(File("Profile.ob"));
    }
    // Truncate extends the empty file to 2^30 bytes, the 1073741824 that the log line must give.
    ASSERT_EQ(::truncate(File("Profile.ob").c_str(), off_t(1) << 30), 0);
    CLogCapture log;
    qCSaveTestProfile loaded;
    EXPECT_EQ(Load(loaded), SaveResult_ReadFailed);
    EXPECT_TRUE(log.Contains({"Profile.ob", "1073741824 bytes", "not read"}, qSLogLevel::Error)) << log.Text();
    EXPECT_EQ(loaded.m_uValue, 0u);
    EXPECT_EQ(std::filesystem::file_size(File("Profile.ob")), u64(1) << 30) << "the file is left as it is";
}

TEST_F(SavesManagerTest, ReadAndWriteFailuresGiveTheSystemsReason)
{
    // A link round in a loop in the main file's place, and the backup's: neither reads, and the
    // save through the loop cannot be written.
    GetSavesManager().StartSaveOne(m_oBuffer, 0.0f);
    const std::vector<u8> backup = ReadAll(File("Profile.BACKUP.ob"));
    ASSERT_EQ(::unlink(File("Profile.ob").c_str()), 0);
    // The link's target is its own name in the same folder, so following it never ends and the
    // system reports a loop.
    ASSERT_EQ(::symlink("Profile.ob", File("Profile.ob").c_str()), 0);
    {
        CLogCapture log;
        qCSaveTestProfile loaded;
        // Without the backup the main file's own error becomes the result.
        GetSavesManager().SetBackupEnabled(false);
        qSSaveBuffer buffer;
        buffer.Setup(&loaded, "Profile"_qs);
        GetSavesManager().StartLoadOne(buffer);
        EXPECT_EQ(buffer.m_eResult, SaveResult_OpenFailed);
        EXPECT_EQ(std::string(buffer.m_sFailure.CStr()), "Too many levels of symbolic links");
        EXPECT_TRUE(log.Contains({"Profile.ob", "cannot be read", "Too many levels of symbolic links"}, qSLogLevel::Error))
            << log.Text();
    }
    {
        CLogCapture log;
        // Switched on again so that the save would write a backup if it got that far; the check
        // below shows that it did not touch the old one.
        GetSavesManager().SetBackupEnabled(true);
        m_oSaved.m_uValue = 8;
        EXPECT_EQ(SaveOneResults(), std::vector<bool>{false});
        EXPECT_EQ(m_oBuffer.m_eResult, SaveResult_WriteOpenFailed);
        EXPECT_TRUE(log.Contains({"Profile.ob", "cannot be written", "Too many levels of symbolic links"}, qSLogLevel::Error))
            << log.Text();
        EXPECT_EQ(ReadAll(File("Profile.BACKUP.ob")), backup) << "no data is lost";
    }
    // A folder in the main file's place is not a missing save: it is named with the reason, and
    // the backup is read.
    ASSERT_EQ(::unlink(File("Profile.ob").c_str()), 0);
    ASSERT_EQ(::mkdir(File("Profile.ob").c_str(), 0700), 0);
    CLogCapture log;
    qCSaveTestProfile loaded;
    // The backup still holds 7, since the save with 8 failed before reaching it.
    EXPECT_EQ(Load(loaded), SaveResult_OkFromBackup);
    EXPECT_EQ(loaded.m_uValue, 7u);
    EXPECT_TRUE(log.Contains({"Profile.ob", "cannot be read", "Is a directory"}, qSLogLevel::Error)) << log.Text();
}

TEST_F(SavesManagerTest, SerialisationFailureStillFinishesSoCallersNeverStall)
{
    // Makes the object's own serialisation fail, so there is no image to write. The result is the
    // same code as for a file that cannot be written, and the finish signal must still fire.
    m_oSaved.m_bFailSave = true;
    CLogCapture log;
    EXPECT_EQ(SaveOneResults(), std::vector<bool>{false});
    EXPECT_EQ(m_oBuffer.m_eResult, SaveResult_WriteOpenFailed);
    EXPECT_TRUE(GetSavesManager().IsIdle());
    EXPECT_FALSE(std::filesystem::exists(File("Profile.ob")));
}

TEST_F(SavesManagerTest, DelayedSaveStartsAtTheFirstUpdateAfterTheDelay)
{
    GetSavesManager().StartSaveOne(m_oBuffer, 0.5f);
    qCTString<qChar> status;
    GetSavesManager().AppendStatusText(status);
    EXPECT_STREQ(status.CStr(), "saving pending ");
    qSTime t;
    // The time is advanced once and passed three times, so each update counts the same 0.3
    // seconds.
    t.Advance(0.3f);
    GetSavesManager().Update(t); // 0.2 left
    GetSavesManager().Update(t); // -0.1 left
    EXPECT_FALSE(std::filesystem::exists(File("Profile.ob")));
    // The delay ran out in the update before, but the save starts in the one that finds it already
    // used up.
    GetSavesManager().Update(t);
    EXPECT_TRUE(std::filesystem::exists(File("Profile.ob")));
    status.Clear();
    GetSavesManager().AppendStatusText(status);
    EXPECT_STREQ(status.CStr(), "available");
}

// Can remove itself from the signal while that signal is calling its listeners, so the list
// changes during the walk.
struct SSelfRemover
{
    std::vector<int>* m_pOrder;
    int m_iId;
    bool m_bRemove;
    void OnFinished(bool)
    {
        m_pOrder->push_back(m_iId);
        if (m_bRemove)
            GetSavesManager().m_oOnSaveFinished.RemoveMember<&SSelfRemover::OnFinished>(this);
    }
};

TEST_F(SavesManagerTest, ListenerRemovingItselfDoesNotSkipTheNext)
{
    std::vector<int> order;
    SSelfRemover a{&order, 1, true};
    SSelfRemover b{&order, 2, false};
    auto& list = GetSavesManager().m_oOnSaveFinished;
    list.ConnectMember<&SSelfRemover::OnFinished>(&a);
    list.ConnectMember<&SSelfRemover::OnFinished>(&b);
    GetSavesManager().StartSaveOne(m_oBuffer, 0.0f);
    GetSavesManager().StartSaveOne(m_oBuffer, 0.0f);
    list.RemoveMember<&SSelfRemover::OnFinished>(&b);
    // The first save calls 1, which removes itself, and then 2; the second calls 2 alone. If the
    // removal made the walk skip an entry, the order would be {1, 2}.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
}

TEST_F(SavesManagerTest, InitFolder)
{
    qCPcSavesManager manager;
    manager.Init("Tiklins"_qs, "C:\\Saves"_qs);
    // A given folder is used as it is, without the name, and gets a backslash at the end only if
    // it lacks one.
    EXPECT_STREQ(manager.GetFolder().CStr(), "C:\\Saves\\");
    manager.Init("Tiklins"_qs, "C:\\Saves\\"_qs);
    EXPECT_STREQ(manager.GetFolder().CStr(), "C:\\Saves\\");
    const qFnSavesRootProvider old = SetSavesRootProvider([] { return qCTString<qChar>("R:\\Root"); });
    manager.Init("Tiklins"_qs, ""_qs);
    // The provider is shared by the process, so the old one goes back before the result is
    // checked.
    SetSavesRootProvider(old);
    EXPECT_STREQ(manager.GetFolder().CStr(), "R:\\Root\\Tiklins\\");
    GetSavesManager().SetInstance(); // the process-wide manager again
}

// A child process saves numbered versions over and over and is killed at a random moment; the slot
// then loads one of the versions it saved, whole.
TEST_F(SavesManagerTest, KilledWhileSavingTheSlotStillLoadsASavedVersion)
{
    // A fixed seed gives the same series of delays in each run, though not the same point in the
    // save.
    std::mt19937 random(1234);
    for (int round = 0; round < 6; ++round)
    {
        // Through this pipe the child reports its first finished save, so the kill cannot come
        // before there is something to load.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(ready[0]);
            qCSaveTestProfile object;
            qSSaveBuffer buffer;
            buffer.Setup(&object, "Slot"_qs);
            // Has no exit: the child must not return into the test framework, and it ends when the
            // parent kills it.
            for (u32 i = 1;; ++i)
            {
                object.m_uValue = i;
                // Length and letter follow from the number, so a mix of two saves can be
                // recognised. For 600 the length is 64 + 88 = 152 and the letter is 'c', as 600 %
                // 26 is 2.
                object.m_sName = qCTString<qChar>(std::string(64 + i % 512, char('a' + i % 26)).c_str());
                GetSavesManager().StartSaveOne(buffer, 0.0f);
                if (i == 1)
                {
                    const char c = 1;
                    (void)!::write(ready[1], &c, 1);
                }
            }
        }
        ::close(ready[1]);
        char c = 0;
        // Waits for the child's byte. The parent has closed its own write end, so a child that
        // dies early makes this read return 0 instead of blocking for good.
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::usleep(useconds_t(std::uniform_int_distribution<int>(1000, 60000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        qCSaveTestProfile loaded;
        qSSaveBuffer buffer;
        buffer.Setup(&loaded, "Slot"_qs);
        CLogCapture log;
        GetSavesManager().StartLoadOne(buffer);
        // The kill may hit the main file's or the backup's turn, so either source is accepted as
        // long as one loads whole.
        ASSERT_TRUE(buffer.m_eResult == SaveResult_Ok || buffer.m_eResult == SaveResult_OkFromBackup)
            << "round " << round << ": " << buffer.m_eResult << "\n"
            << log.Text();
        ASSERT_GE(loaded.m_uValue, 1u);
        // Recomputes the length and the letter from the loaded number; both must belong to the
        // same save.
        EXPECT_EQ(loaded.m_sName.GetLength(), 64 + loaded.m_uValue % 512);
        EXPECT_EQ(loaded.m_sName.CStr()[0], char('a' + loaded.m_uValue % 26));
    }
}

// Records the requests it is given, then saves as the platform's manager does.
class CRecordingSavesManager : public qCPcSavesManager
{
public:
    struct SCall
    {
        std::vector<qSSaveBuffer*> m_vBuffers;
        float m_fDelay;
    };
    void Save(u32 count, qSSaveBuffer* const* buffers, float delay) override
    {
        m_vCalls.push_back({std::vector<qSSaveBuffer*>(buffers, buffers + count), delay});
        // Records before passing the call on, so a request is noted whatever becomes of it.
        qCPcSavesManager::Save(count, buffers, delay);
    }
    std::vector<SCall> m_vCalls;
};

// What the slot held when this file's statics were made, before any test or call ran.
qISavesManager* const g_pSlotAtStartUp = *qISavesManager::GetInstanceSlot();

TEST(SavesManagerSlot, HoldsTheProgramsManagerFromStartUp)
{
    // Looks at the pointer taken during static initialisation and not at the slot as it is now,
    // which other tests may have changed.
    ASSERT_NE(g_pSlotAtStartUp, nullptr);
    EXPECT_NE(dynamic_cast<qCPcSavesManager*>(g_pSlotAtStartUp), nullptr);
}

TEST_F(SavesManagerTest, TheSlotKeepsTheNewestManagerAndSaveItemIsAOneEntrySave)
{
    qISavesManager** slot = qISavesManager::GetInstanceSlot();
    // Kept so that it can be put back at the end, because destroying the newest manager leaves the
    // slot null.
    qISavesManager* const program = *slot;
    ASSERT_NE(program, nullptr);
    // Held by pointer so that the test decides when each manager goes. Construction alone puts a
    // manager into the slot.
    auto first = std::make_unique<CRecordingSavesManager>();
    EXPECT_EQ(*slot, first.get());
    auto second = std::make_unique<CRecordingSavesManager>();
    EXPECT_EQ(*slot, second.get());
    first.reset();
    EXPECT_EQ(*slot, second.get()) << "a manager that is not in the slot leaves it alone";

    // Uses the folder of the program's manager, so that the file turns up where File looks for it.
    second->Init("Tiklins"_qs, program->GetFolder());
    EXPECT_EQ(&GetSavesManager(), second.get());
    second->SaveItem(&m_oBuffer, 0.0f);
    ASSERT_EQ(second->m_vCalls.size(), 1u);
    // SaveItem has to go through the virtual Save with a count of 1, or the override would have
    // recorded nothing.
    EXPECT_EQ(second->m_vCalls[0].m_vBuffers, std::vector<qSSaveBuffer*>{&m_oBuffer});
    EXPECT_EQ(second->m_vCalls[0].m_fDelay, 0.0f);
    EXPECT_EQ(m_oBuffer.m_eResult, SaveResult_Ok) << "no delay: written at once";
    EXPECT_TRUE(std::filesystem::exists(File("Profile.ob")));
    EXPECT_TRUE(second->IsIdle());

    second.reset();
    // The manager in the slot clears it on destruction; the one it displaced does not come back by
    // itself.
    EXPECT_EQ(*slot, nullptr);
    *slot = program;
}
} // namespace

namespace
{
// A resource root inside the saves fixture's folder, the previous root restored afterwards.
class ResourceCopyTest : public SavesManagerTest
{
protected:
    void SetUp() override
    {
        SavesManagerTest::SetUp();
        // Read before the root is changed, since TearDown needs the old value.
        m_sPreviousRoot = GetResourceRoot();
        // "Levels/Folder" doubles as a test case: a folder where a resource file is asked for.
        std::filesystem::create_directories(m_sFolder + "/Root/Levels/Folder");
        SetResourceRoots(FromPosixPath((m_sFolder + "/Root/").c_str()));
    }
    void TearDown() override
    {
        SetResourceRoots(m_sPreviousRoot);
        SavesManagerTest::TearDown();
    }
    // Copies Levels\<file> into the slot "Copy"; what the finish signal answered.
    std::vector<bool> Copy(const char* folder, const char* file)
    {
        SFinished finished;
        qISavesManager& manager = GetSavesManager();
        manager.m_oOnSaveFinished.ConnectMember<&SFinished::OnFinished>(&finished);
        // Counted with the test's own listener connected. The copy adds a listener of its own for
        // the time of the write, and the count must be back to this figure afterwards.
        const u32 listeners = manager.m_oOnSaveFinished.GetCount();
        manager.SaveResourceCopy(qCResourceRef(qCTStringRef<qChar>(folder), qCTStringRef<qChar>(file)), "Copy"_qs);
        EXPECT_EQ(manager.m_oOnSaveFinished.GetCount(), listeners) << "the one-shot listener is gone";
        manager.m_oOnSaveFinished.RemoveMember<&SFinished::OnFinished>(&finished);
        // This buffer is shared between copies, so name, object and data must be cleared after a
        // refusal or a failed write as well as after success.
        const qSSaveBuffer& copy = GetResourceCopyBuffer();
        EXPECT_TRUE(copy.m_sName.IsEmpty() && copy.m_pObject == nullptr && copy.m_oData.GetSize() == 0)
            << "the copy buffer is emptied";
        return finished.m_vResults;
    }

    qCTString<> m_sPreviousRoot;
};
} // namespace

TEST_F(ResourceCopyTest, TheResourceBytesBecomeTheSaveFileAndItsBackup)
{
    // The pattern wraps at 256, so byte 37 is 259 - 256 = 3. The content has no image header,
    // which shows that the bytes are copied without being read as a save.
    std::vector<u8> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = u8(i * 7);
    WriteAll(m_sFolder + "/Root/Levels/Start.bin", bytes);
    EXPECT_EQ(Copy("Levels", "Start.bin"), std::vector<bool>{true});
    EXPECT_EQ(ReadAll(File("Copy.ob")), bytes) << "the raw bytes, not an image of the placeholder";
    EXPECT_EQ(ReadAll(File("Copy.BACKUP.ob")), bytes);
    EXPECT_TRUE(GetSavesManager().IsIdle());

    // A second copy replaces both files.
    bytes.resize(10);
    // Ten bytes after 3000: any remainder of the longer file would make the comparison fail.
    WriteAll(m_sFolder + "/Root/Levels/Start.bin", bytes);
    EXPECT_EQ(Copy("Levels", "Start.bin"), std::vector<bool>{true});
    EXPECT_EQ(ReadAll(File("Copy.ob")), bytes);
    EXPECT_EQ(ReadAll(File("Copy.BACKUP.ob")), bytes);
}

TEST_F(ResourceCopyTest, RefusedResourcesFailWriteNothingAndKeepTheSlot)
{
    // Both files exist beforehand, so a refused copy that wrote or deleted anything would show.
    const std::vector<u8> kept{1, 2, 3};
    WriteAll(File("Copy.ob"), kept);
    WriteAll(File("Copy.BACKUP.ob"), kept);
    WriteAll(m_sFolder + "/Root/Levels/Empty.bin", {});
    // This file really exists, next to the resource root. The two cases that climb out of the root
    // would find it, so their refusal is not due to a missing file.
    WriteAll(m_sFolder + "/outside.bin", {9, 9});
    WriteAll(m_sFolder + "/Root/Levels/Huge.bin", {5});
    // One byte over the limit, 67108865 in all. Resizing sets the length without the test having
    // to write that much.
    std::filesystem::resize_file(m_sFolder + "/Root/Levels/Huge.bin", qISavesManager::kMaxResourceCopySize + 1);
    WriteAll(m_sFolder + "/Root/Levels/Top.bin", {5});
    std::filesystem::resize_file(m_sFolder + "/Root/Levels/Top.bin", qISavesManager::kMaxResourceCopySize);
    const struct
    {
        const char* folder;
        const char* file;
        const char* logged;
    } kCases[] = {
        {"Levels", "Missing.bin", "missing"},
        {"Levels", "Folder", "missing"},
        {"Levels", "Empty.bin", "holds 0 bytes"},
        {"Levels", "Huge.bin", "holds 67108865 bytes"},
        {"Levels", "..\\..\\outside.bin", "Levels/..\\..\\outside.bin"},
        {"..", "outside.bin", "outside.bin"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.file);
        CLogCapture log;
        EXPECT_EQ(Copy(c.folder, c.file), std::vector<bool>{false});
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        // The refusal ends the write: nothing is left pending or failed to hold up the next caller.
        EXPECT_TRUE(GetSavesManager().IsIdle());
        // A refusal must not linger as a pending or failed operation in the manager.
        EXPECT_EQ(GetSavesManager().GetOperation(), SaveOperation_None);
        EXPECT_EQ(ReadAll(File("Copy.ob")), kept);
        EXPECT_EQ(ReadAll(File("Copy.BACKUP.ob")), kept);
    }

    // The limit itself is taken.
    EXPECT_EQ(Copy("Levels", "Top.bin"), std::vector<bool>{true});
    EXPECT_EQ(std::filesystem::file_size(File("Copy.ob")), qISavesManager::kMaxResourceCopySize);
}

TEST_F(ResourceCopyTest, AFailedWriteStillEmptiesTheCopyBuffer)
{
    // The resource itself is valid, so the failure comes from the write and not from reading the
    // source.
    WriteAll(m_sFolder + "/Root/Levels/Start.bin", {4, 5, 6});
    // The slot's place is taken by a folder: it cannot be replaced.
    ASSERT_EQ(::mkdir(File("Copy.ob").c_str(), 0700), 0);
    CLogCapture log;
    // The Copy helper also checks that the shared buffer is empty, which is the point of this
    // test.
    EXPECT_EQ(Copy("Levels", "Start.bin"), std::vector<bool>{false});
    EXPECT_TRUE(log.Contains({"Copy.ob", "cannot be written"})) << log.Text();
    // The main file comes first: when it cannot be written, no backup is made either.
    EXPECT_FALSE(std::filesystem::exists(File("Copy.BACKUP.ob")));
}
