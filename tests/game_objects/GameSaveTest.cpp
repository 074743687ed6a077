#include "game_framework/GameSave.h"

#include "StateStoreTestSupport.h"
#include "app/Application.h"
#include "game_framework/CheckReport.h"
#include "game_framework/LevelTestSupport.h"
#include "game_framework/SavesManager.h"
#include "game_framework/navigation/GameDetourFlagsTestSupport.h"
#include "game_objects/MultiState.h"
#include "game_objects/StateStore.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "meta/Serializable.h"
#include "serialisation/ObjectBinary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
// The samples' level (what a run without the menus loads beside the root level) and a level it
// does not link.
const qSResourcePath kSamples("Levels"_qs, "Game\\Game_Samples.level.ot"_qs);
const qSResourcePath kSub("Levels"_qs, "Game\\Game_Sub.level.ot"_qs);

// The sample levels of the source tree, cooked by the build. When the samples' level is loaded, a
// lamp listed by a mono-state store and a multi-state store join it, as level data would bring them.
class GameSaveTest : public LevelFolderTest
{
protected:
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        qCTString<> root;
        AppendExecutableFolder(root);
        root.Append("..\\..\\..\\data\\TiklinsResources\\"_qs);
        NormalisePath(root, true);
        SetResourceRoots(root);
        qCIniFile settings;
        ASSERT_TRUE(settings.Open(BuildEngineSettingsPath(GetResourceRoot())));
        ASSERT_TRUE(OpenResourceDatabase(settings));
        m_pScene = std::make_unique<qCGameScene>();
        AddEntitySceneContext(*m_pScene);
        Manager().GetRecordAddedListeners().ConnectMember<&GameSaveTest::OnRecordAdded>(this);
    }
    void TearDown() override
    {
        m_pScene.reset();
        LevelFolderTest::TearDown();
    }
    qCSceneLevelSet& Manager() { return m_pScene->GetLevelSet(); }

    void OnRecordAdded(qCLevelRecord* record)
    {
        if (!(record->m_oPath == kSamples))
            return;
        if (record->m_oIdentifier.GetShortId().IsEmpty())
            record->m_oIdentifier.UiSetShortId("Root"_qs);
        qCGameLevel& level = record->m_oLevel;
        m_pLamp = new qCTestLampGo();
        m_pLamp->SetName("Lamp"_qs);
        level.AddGameObject(m_pLamp);
        auto* store = new qCMonoStateStoreGo();
        store->SetName("Store"_qs);
        level.AddGameObject(store);
        EXPECT_TRUE(store->AddObject(m_pLamp));
        m_pBridge = new qCMultiStateStoreGo();
        m_pBridge->SetName("Bridge"_qs);
        level.AddGameObject(m_pBridge);
    }

    // A capture of the scene: the lamp at 5, the bridge at 1, the game started.
    qCGameSave& CaptureRoot()
    {
        EXPECT_TRUE(Manager().LoadLevel(kSamples, nullptr, true));
        m_pScene->StartGame();
        m_pLamp->m_uBrightness = 5;
        m_pBridge->SetState(1, false);
        m_oSave.Bind(m_pScene.get());
        EXPECT_TRUE(m_oSave.Capture());
        m_oSave.Unbind();
        return m_oSave;
    }

    // The sample levels are in the game's form.
    CGameDetourFlagsForm m_oDetourFlagsForm;
    std::unique_ptr<qCGameScene> m_pScene;
    qCTestLampGo* m_pLamp = nullptr;
    qCMultiStateStoreGo* m_pBridge = nullptr;
    qCGameSave m_oSave;
};
} // namespace

TEST_F(GameSaveTest, RestoreWithReloadBringsTheSavedLevelBackAndAppliesItsStates)
{
    CaptureRoot();
    ASSERT_EQ(m_oSave.GetLevelPaths().GetCount(), 1u);
    EXPECT_EQ(m_oSave.GetLevelPaths()[0], kSamples);

    // Through a save image, into a game save of its own.
    qCMemoryBinaryStream image;
    ASSERT_TRUE(WriteSaveImage(&m_oSave, image));
    qCGameSave loaded;
    ASSERT_EQ(LoadSaveImageSafely(&loaded, image.m_Buffer.GetData(), image.GetSize(), nullptr, nullptr, nullptr, "t"),
              SaveResult_Ok);

    qCSceneLevelSet::Paths other;
    other.Append(kSub);
    ASSERT_TRUE(Manager().SetRequestedLevels(other, false));
    ASSERT_EQ(Manager().GetLoadedPaths().GetCount(), 1u);
    m_pLamp = nullptr;

    CLogCapture log;
    loaded.Bind(m_pScene.get());
    EXPECT_TRUE(loaded.Restore(true)) << log.Text();
    loaded.Unbind();
    ASSERT_EQ(Manager().GetLoadedPaths().GetCount(), 1u);
    EXPECT_EQ(Manager().GetLoadedPaths()[0], kSamples);
    EXPECT_TRUE(m_pScene->IsStarted());
    ASSERT_NE(m_pLamp, nullptr); // the reloaded level's own lamp
    EXPECT_EQ(m_pLamp->m_uBrightness, 5u);
    EXPECT_EQ(m_pBridge->GetState(), 1u);
    EXPECT_FALSE(log.Contains("", qSLogLevel::Error)) << log.Text();
    m_pScene->StopGame();
}

TEST_F(GameSaveTest, RestoreWithoutReloadOnlyAppliesTheStates)
{
    CaptureRoot();
    qCTestLampGo* lamp = m_pLamp;
    lamp->m_uBrightness = 9;
    m_pBridge->SetState(0, false);
    m_oSave.Bind(m_pScene.get());
    EXPECT_TRUE(m_oSave.Restore(false));
    m_oSave.Unbind();
    EXPECT_EQ(m_pLamp, lamp); // nothing was reloaded
    EXPECT_EQ(lamp->m_uBrightness, 5u);
    EXPECT_EQ(m_pBridge->GetState(), 1u);
    m_pScene->StopGame();
}

TEST_F(GameSaveTest, WhatCannotBeRestoredIsRefusedAndReported)
{
    // No loaded level: nothing to capture, nothing to reload into.
    qCGameSave empty;
    empty.Bind(m_pScene.get());
    {
        CLogCapture log;
        EXPECT_FALSE(empty.Capture());
        EXPECT_FALSE(empty.Restore(true));
        EXPECT_TRUE(log.Contains("Game save")) << log.Text();
    }
    empty.Unbind();
    EXPECT_FALSE(empty.Capture()); // unbound

    // A saved level that cannot be loaded: reported, no state applied, the game stays stopped.
    CaptureRoot();
    m_oSave.GetLevelPaths()[0].Set("Levels"_qs, "Game\\Missing.level.ot"_qs);
    m_pLamp->m_uBrightness = 9;
    m_pLamp = nullptr;
    m_oSave.Bind(m_pScene.get());
    CLogCapture log;
    EXPECT_FALSE(m_oSave.Restore(true));
    m_oSave.Unbind();
    EXPECT_TRUE(log.Contains({"Missing.level.ot", "could not be loaded"}, qSLogLevel::Error)) << log.Text();
    EXPECT_FALSE(m_pScene->IsStarted());
}

TEST_F(GameSaveTest, SceneSaveStateWritesTheGameSaveWholeOrNotAtAll)
{
    CaptureRoot();
    const std::string path = m_sTemp + "/State.ob";
    std::ofstream(path) << "old";
    ASSERT_TRUE(m_pScene->SaveState(FromPosixPath(path.c_str())));
    qCTVector<u8> bytes;
    ASSERT_TRUE(ReadBinaryFile(FromPosixPath(path.c_str()), bytes));
    qCGameSave loaded;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&loaded, bytes));
    ASSERT_EQ(loaded.GetLevelPaths().GetCount(), 1u);
    EXPECT_EQ(loaded.GetLevelPaths()[0], kSamples);
    // The test's store (one lamp), the sample level's own (its timer, counter and script value), the
    // sample quest's (the quest entity, whose components' persistent data the image must hold), the
    // player sample's (its saved counter), the combat sample's (its corruption zone) and the
    // adventure's (its quest, sprayer, enemy, two tokens and the elder's mark).
    ASSERT_EQ(loaded.GetStateSave().GetMonoEntries().GetCount(), 6u);
    std::vector<u32> items;
    for (const qCMonoStateSaveEntry* entry : loaded.GetStateSave().GetMonoEntries())
        items.push_back(entry->GetItems().GetCount());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<u32>{1u, 1u, 1u, 1u, 3u, 6u}));

    CLogCapture log;
    EXPECT_FALSE(m_pScene->SaveState(FromPosixPath((m_sTemp + "/no/such/folder/State.ob").c_str())));
    EXPECT_TRUE(log.Contains("State.ob", qSLogLevel::Error)) << log.Text();
    m_pScene->StopGame();
}

TEST_F(GameSaveTest, SavedThroughTheManagerACorruptSaveLoadsFromItsBackupAndDeleteRemovesBoth)
{
    CaptureRoot();
    const std::string folder = m_sTemp + "/Saves";
    std::filesystem::create_directories(folder);
    InstallPcSavesPlatform();
    GetSavesManager().Init("Tiklins"_qs, FromPosixPath((folder + "/").c_str()));
    GetSavesManager().SetBackupEnabled(true);
    qSSaveBuffer buffer;
    buffer.Setup(&m_oSave, "GameSave"_qs);
    GetSavesManager().StartSaveOne(buffer, 0.0f);
    ASSERT_EQ(buffer.m_eResult, SaveResult_Ok);
    std::vector<char> bytes;
    {
        std::ifstream in(folder + "/GameSave.ob", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 40u);
    bytes[bytes.size() - 5] ^= 0x20;
    std::ofstream(folder + "/GameSave.ob", std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                                     std::streamsize(bytes.size()));

    qCGameSave loaded;
    qSSaveBuffer in;
    in.Setup(&loaded, "GameSave"_qs);
    {
        CLogCapture log;
        GetSavesManager().StartLoadOne(in);
    }
    EXPECT_EQ(in.m_eResult, SaveResult_OkFromBackup);
    ASSERT_EQ(loaded.GetLevelPaths().GetCount(), 1u);
    EXPECT_EQ(loaded.GetLevelPaths()[0], kSamples);
    m_pLamp->m_uBrightness = 0;
    loaded.Bind(m_pScene.get());
    EXPECT_TRUE(loaded.Restore(false));
    loaded.Unbind();
    EXPECT_EQ(m_pLamp->m_uBrightness, 5u);

    GetSavesManager().StartDeleteOne(in, 0.0f);
    EXPECT_EQ(in.m_eResult, SaveResult_Ok);
    EXPECT_FALSE(std::filesystem::exists(folder + "/GameSave.ob"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/GameSave.BACKUP.ob"));
    m_pScene->StopGame();
}

TEST_F(GameSaveTest, RecordsOfTheOldClassIdReadAsTheGameSaveOnlyBelowIt)
{
    qCGameSave save;
    struct SCase
    {
        u32 m_uFileId, m_uParentId;
        bool m_bRead;
    };
    const SCase cases[] = {
        {0x06B371D9u, 0x0BDE06E7u, true},
        {0x06B371D9u, 0x001DA16Cu, false}, // the old id with another parent
        {0x06B371D9u, qSClassTableEntry::kNoParent, false},
        {0x12345678u, 0x0BDE06E7u, false},
    };
    for (const SCase& c : cases)
    {
        qCBinaryLoader loader;
        qSClassTableEntry entry;
        entry.m_sName = "qCOldGameSave"_qs;
        entry.m_uId = c.m_uFileId;
        entry.m_uParentId = c.m_uParentId;
        loader.GetClassTable().Append(entry);
        qSClassInfoUpgrade record;
        record.m_pSerializer = &loader;
        record.m_sFileName = "qCOldGameSave"_qs;
        record.m_uFileId = c.m_uFileId;
        EXPECT_EQ(save.UpgradeClassInfo(record), c.m_bRead) << std::hex << c.m_uFileId << " " << c.m_uParentId;
        EXPECT_EQ(record.m_uFileId, c.m_bRead ? 0x0BDE06E7u : c.m_uFileId);
    }
}

namespace
{
// What an older version saved: a class of its own below the game save. Written under a test id,
// which the test turns into the old id in the file.
class CRetiredGameSave : public qCGameSave
{
    Q_META_CLASS(CRetiredGameSave, 0x7E5A5A01u)
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every occurrence of from in text replaced by to.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
} // namespace

Q_META_CLASS_REGISTER(CRetiredGameSave, qCGameSave, MetaClassOption_NoCopy, nullptr)

TEST(GameSaveFile, AFileOfTheOldClassIdReadsAsTheGameSave)
{
    EnsureMetaStarted();
    const std::string folder = std::filesystem::temp_directory_path() / "qGameSaveFileXXXXXX";
    std::string pattern = folder;
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    for (const bool binary : {false, true})
    {
        CRetiredGameSave old;
        old.GetLevelPaths().Append(kSamples);
        const std::string path = pattern + (binary ? "/Old.ob" : "/Old.ot");
        ASSERT_TRUE(SaveObjectToFile(&old, FromPosixPath(path.c_str()), binary));
        std::string bytes = ReadAll(path);
        const u32 testId = CRetiredGameSave::kTypeId, legacyId = qCGameSave::kLegacyTypeId;
        if (binary)
            ReplaceAll(bytes, std::string(reinterpret_cast<const char*>(&testId), 4),
                       std::string(reinterpret_cast<const char*>(&legacyId), 4));
        else
            ReplaceAll(bytes, std::to_string(testId), std::to_string(legacyId));
        ASSERT_EQ(bytes.find("CRetiredGameSave") != std::string::npos, true);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

        qCGameSave loaded;
        CLogCapture log;
        ASSERT_TRUE(LoadObjectFromFile(&loaded, FromPosixPath(path.c_str()), binary)) << binary << "\n" << log.Text();
        ASSERT_EQ(loaded.GetLevelPaths().GetCount(), 1u);
        EXPECT_EQ(loaded.GetLevelPaths()[0], kSamples);
    }
    std::error_code error;
    std::filesystem::remove_all(pattern, error);
}

namespace
{
// A memory stream that names itself, as a file's stream does.
class CNamedStream : public qCMemoryBinaryStream
{
public:
    qCTString<qChar> GetName() override { return "Slot.mem"_qs; }
};
} // namespace

// Saved to a file (binary whatever the case of ".ob", text for any other ending) or a stream, the
// save comes back whole into a save that held something else; a damaged file or stream fails
// naming itself and leaves the save empty, and an unbound save writes nothing.
TEST_F(GameSaveTest, ThroughAFileOrAStreamTheSaveComesBackWholeAndADamagedOneFailsNamingIt)
{
    CaptureRoot();
    const std::string binary = m_sTemp + "/Named.OB";
    const std::string text = m_sTemp + "/Named.save";
    m_oSave.Bind(m_pScene.get());
    ASSERT_TRUE(m_oSave.SaveToFile(FromPosixPath(binary.c_str())));
    m_oSave.Unbind();
    ASSERT_TRUE(SaveObjectToFile(&m_oSave, FromPosixPath(text.c_str()), false));
    CNamedStream stream;
    {
        qCBinarySaver saver;
        ASSERT_TRUE(saver.Open(stream) && saver.SerializeRoot(&m_oSave, "Object") && saver.Close());
    }
    stream.SetReadPos(stream.GetSize() / 2);

    const auto filled = [] {
        auto save = std::make_unique<qCGameSave>();
        save->GetLevelPaths().Append(kSub);
        save->GetLevelPaths().Append(kSub);
        return save;
    };
    const auto restoresTheCapture = [&](qCGameSave& loaded) {
        ASSERT_EQ(loaded.GetLevelPaths().GetCount(), 1u);
        EXPECT_EQ(loaded.GetLevelPaths()[0], kSamples);
        m_pLamp->m_uBrightness = 0;
        m_pBridge->SetState(0, false);
        loaded.Bind(m_pScene.get());
        EXPECT_TRUE(loaded.Restore(false));
        loaded.Unbind();
        EXPECT_EQ(m_pLamp->m_uBrightness, 5u);
        EXPECT_EQ(m_pBridge->GetState(), 1u);
    };
    for (const std::string& path : {binary, text})
    {
        SCOPED_TRACE(path);
        CLogCapture log;
        std::unique_ptr<qCGameSave> loaded = filled();
        ASSERT_TRUE(loaded->LoadFromFile(FromPosixPath(path.c_str()))) << log.Text();
        restoresTheCapture(*loaded);
    }
    {
        CLogCapture log;
        std::unique_ptr<qCGameSave> loaded = filled();
        ASSERT_TRUE(loaded->LoadFromStream(stream)) << "read from its start\n" << log.Text();
        restoresTheCapture(*loaded);
    }

    // Cut short: the file and the stream fail, naming themselves, and hold nothing afterwards.
    std::string bytes = ReadAll(binary);
    const std::string cut = m_sTemp + "/Cut.ob";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
    stream.m_Buffer.Resize(stream.GetSize() * 2 / 3);
    {
        CLogCapture log;
        std::unique_ptr<qCGameSave> loaded = filled();
        EXPECT_FALSE(loaded->LoadFromFile(FromPosixPath(cut.c_str())));
        EXPECT_TRUE(log.Contains({"Cut.ob", "cannot be read"}, qSLogLevel::Error)) << log.Text();
        EXPECT_TRUE(loaded->GetLevelPaths().IsEmpty());
        EXPECT_TRUE(loaded->GetStateSave().GetMonoEntries().IsEmpty());
        EXPECT_FALSE(loaded->LoadFromFile(FromPosixPath((m_sTemp + "/Missing.ob").c_str())));
        EXPECT_TRUE(log.Contains({"Missing.ob", "cannot be read"}, qSLogLevel::Error)) << log.Text();
    }
    {
        CLogCapture log;
        std::unique_ptr<qCGameSave> loaded = filled();
        EXPECT_FALSE(loaded->LoadFromStream(stream));
        EXPECT_TRUE(log.Contains({"Slot.mem", "cannot be read"}, qSLogLevel::Error)) << log.Text();
        EXPECT_TRUE(loaded->GetLevelPaths().IsEmpty());
    }
    {
        CLogCapture log;
        qCGameSave unbound;
        const std::string none = m_sTemp + "/Unbound.ob";
        EXPECT_FALSE(unbound.SaveToFile(FromPosixPath(none.c_str())));
        EXPECT_FALSE(std::filesystem::exists(none));
        EXPECT_TRUE(log.Contains("Unbound.ob", qSLogLevel::Error)) << log.Text();
    }
    m_pScene->StopGame();
}

// The named operations take and give back the states of one context: a name and a level with
// objects are needed to capture; the store of another context keeps its objects' states alone,
// while the multi-state store follows whatever the name. The check warns of every multi-state
// entry, each held in the scene context.
TEST_F(GameSaveTest, NamedStatesTakeAndGiveBackOneContext)
{
    qCLevelRecord* record = nullptr;
    ASSERT_TRUE(Manager().LoadLevel(kSamples, &record, true));
    ASSERT_NE(record, nullptr);
    m_pScene->StartGame();
    m_pLamp->m_uBrightness = 5;
    m_pBridge->SetState(1, false);
    qCGameLevel empty;
    qCGameSave save;
    save.Bind(m_pScene.get());
    save.CaptureNamedState(&record->m_oLevel, qCTStringRef<qChar>());
    save.CaptureNamedState(&empty, "Samples"_qs);
    save.CaptureNamedState(nullptr, "Samples"_qs);
    EXPECT_TRUE(save.GetStateSave().GetMonoEntries().IsEmpty()) << "an empty name or level captures nothing";
    EXPECT_TRUE(save.GetStateSave().GetMultiEntries().IsEmpty());

    save.CaptureNamedState(&record->m_oLevel, "Samples"_qs);
    EXPECT_FALSE(save.GetStateSave().GetMultiEntries().IsEmpty());
    m_pLamp->m_uBrightness = 9;
    m_pBridge->SetState(0, false);
    save.RestoreNamedState(nullptr, qCTStringRef<qChar>());
    EXPECT_EQ(m_pLamp->m_uBrightness, 9u) << "an empty name restores nothing";
    EXPECT_EQ(m_pBridge->GetState(), 0u);
    save.RestoreNamedState(nullptr, "Other"_qs);
    EXPECT_EQ(m_pLamp->m_uBrightness, 9u) << "the lamp lies in the samples' level's context only";
    EXPECT_EQ(m_pBridge->GetState(), 1u);
    m_pBridge->SetState(0, false);
    save.RestoreNamedState(nullptr, "Samples"_qs);
    EXPECT_EQ(m_pLamp->m_uBrightness, 5u);
    EXPECT_EQ(m_pBridge->GetState(), 1u);

    qCCheckReport report;
    save.CheckState(report);
    const u32 multi = save.GetStateSave().GetMultiEntries().GetCount();
    EXPECT_EQ(report.GetCount(qSCheckSeverity::Warn), multi);
    bool bridgeNamed = false;
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
        bridgeNamed |= std::string(report.GetEntry(i)->m_sMessage.CStr()).find("scene:Bridge is defined in the Scene context") !=
                       std::string::npos;
    EXPECT_TRUE(bridgeNamed);
    save.Unbind();
    m_pScene->StopGame();
}
