// A damaged corruption controller record inside a save slot fails alone: the slot reads, that zone
// loads uncleansed with no flowers, one error names the save, the record and its spawner, and the
// other zone, the other records and the progression read as written.
#include "entity/SpawnerSceneTestSupport.h"

#include "entity/EntitySpawnerGo.h"
#include "game/combat/TkCorruption.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/SavesManager.h"
#include "game_framework/StateSave.h"
#include "game_objects/StateStore.h"
#include "kernel/hashing/Crc.h"
#include "kernel/system/LogTestSupport.h"
#include "serialisation/ObjectBinary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace TkCorruptionSaveTest
{
using Record = qCTkEntityCpntCorruptionControllerPersistentData;

u32 WordAt(const std::vector<u8>& bytes, size_t at)
{
    u32 value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void SetWord(std::vector<u8>& bytes, size_t at, u32 value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// Where the record named "Controller" of that village holds its village: after its opening, class
// index, name, active and cleared flags. Then come the flower count and the flowers.
size_t VillageOf(const std::vector<u8>& bytes, u32 village)
{
    const std::string name = "Controller";
    for (size_t at = 12; at + name.size() + 10 <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, name.data(), name.size()) == 0 && WordAt(bytes, at - 4) == name.size() &&
            WordAt(bytes, at - 12) == ObjectBinary::kOpenTag && WordAt(bytes, at + name.size() + 2) == village)
            return at + name.size() + 2;
    return std::string::npos;
}

// The image's checksum (version 16, no flags: it covers what follows byte 16) made to match again.
void Reseal(std::vector<u8>& bytes)
{
    SetWord(bytes, 12, Crc32Static(bytes.data() + 16, bytes.size() - 16));
}

class TkCorruptionSave : public SpawnerScene
{
protected:
    qCEntitySpawnerGo* AddZone(const char* name)
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(qCTString<qChar>(name));
        auto* controller = new qCTkEntityCpntCorruptionControllerSettings;
        controller->m_oName.SetNameString("Controller"_qs);
        controller->m_bKeepsPersistentData = true;
        spawner->GetSettings().AddCpntSettings(controller);
        Add(spawner);
        return spawner;
    }
    static Record* ZoneRecord(const qCTVector<qCEntityCpntPersistentData*>& datas)
    {
        for (qCEntityCpntPersistentData* data : datas)
            if (data && data->GetMetaClass()->IsKindOf(Record::s_pMetaClass))
                return static_cast<Record*>(data);
        return nullptr;
    }
    // Two cleared zones (villages 2 and 3, with 3 flowers and 1) and a lever, listed by a store,
    // captured into a save slot beside a progression record; the slot's image.
    std::vector<u8> SlotImage(qCTkSavesSceneContext& saves)
    {
        // Store entries name their objects by level.
        m_pLevel->m_oIdentifier.UiSetShortId("Zones"_qs);
        qCEntitySpawnerGo* zone = AddZone("SampleZone");
        qCEntitySpawnerGo* other = AddZone("OtherZone");
        qCEntitySpawnerGo* lever = AddSpawner("Lever");
        auto* store = new qCMonoStateStoreGo;
        store->SetName("Store"_qs);
        Add(store);
        for (qCGameObject* object : {static_cast<qCGameObject*>(zone), static_cast<qCGameObject*>(other),
                                     static_cast<qCGameObject*>(lever)})
            EXPECT_TRUE(store->AddObject(object));
        Start();
        qCMatrix4 spot = qCMatrix4::Identity;
        spot.SetTranslation(qCVec3(1.0f, 2.0f, 3.0f));
        const struct
        {
            qCEntitySpawnerGo* spawner;
            u32 village;
            u32 flowers;
        } zones[] = {{zone, 2, 3}, {other, 3, 1}};
        for (const auto& z : zones)
        {
            Record* record = ZoneRecord(z.spawner->GetPersistentData());
            if (!record)
                return {};
            record->m_bCleared = true;
            record->m_uVillage = z.village;
            for (u32 i = 0; i < z.flowers; ++i)
                record->m_vFlowerTransforms.Append(spot);
        }
        qCTkPlayerSaveData* written = saves.GetSaveData(1);
        // Values the save menu's summary shows: Hard, 1 h 2 min played.
        written->m_oPlayerProgression.m_uMoney = 321;
        written->m_oPlayerProgression.m_sCheckpointName = "Gate"_qs;
        written->m_oPlayerProgression.m_eDifficulty = 2;
        written->m_oPlayerProgression.m_eLowestDifficulty = 2;
        written->m_oPlayerProgression.m_fProgressValue = 3725.0f;
        qCStateSave& states = written->m_oSceneSaveData.GetStateSave();
        states.AttachScene(&m_oScene);
        states.UpdateEntries();
        states.StoreStates(qCTStringRef<qChar>());
        states.DetachScene();
        qCMemoryBinaryStream stream;
        if (!WriteSaveImage(written, stream))
            return {};
        return std::vector<u8>(stream.m_Buffer.begin(), stream.m_Buffer.end());
    }

    struct SDamaged
    {
        const char* m_pszName;
        std::vector<u8> m_vBytes;
    };
    // The village-2 zone's record damaged three ways, each image sealed again.
    static std::vector<SDamaged> Damaged(const std::vector<u8>& image)
    {
        const size_t village = VillageOf(image, 2);
        if (village == std::string::npos || WordAt(image, village + 4) != 3u)
            return {};
        std::vector<SDamaged> cases;
        cases.push_back({"Flowers_Over_Limit", image});
        SetWord(cases.back().m_vBytes, village + 4, 2000000u);
        cases.push_back({"Cut_After_Village", image});
        size_t close = village + 8;
        while (WordAt(image, close) != ObjectBinary::kCloseTag)
            ++close;
        cases.back().m_vBytes.erase(cases.back().m_vBytes.begin() + long(village + 4),
                                    cases.back().m_vBytes.begin() + long(close));
        cases.push_back({"Village_7", image});
        SetWord(cases.back().m_vBytes, village, 7u);
        for (SDamaged& c : cases)
            Reseal(c.m_vBytes);
        return cases;
    }
    // The saved records of the spawner whose path ends with name.
    static const qCTVector<qCEntityCpntPersistentData*>* SavedRecords(qCTkPlayerSaveData& slot, const char* name)
    {
        for (const qCMonoStateSaveEntry* entry : slot.m_oSceneSaveData.GetStateSave().GetMonoEntries())
            for (const qCMonoStateSaveEntryItem* item : entry ? entry->GetItems() : qCTVector<qCMonoStateSaveEntryItem*>())
            {
                qCTString<qChar> path;
                item->GetClassLabel(path);
                const auto* state = dynamic_cast<const qCEntitySpawnerGoState*>(item->GetState());
                const std::string text = path.CStr();
                const std::string end = name;
                if (state && text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)
                    return &state->m_vpPersistentDatas;
            }
        return nullptr;
    }
};

TEST_F(TkCorruptionSave, DamagedControllerRecordFailsAloneInASaveSlot)
{
    qCTkSavesSceneContext saves;
    saves.Attach(nullptr);
    const std::vector<u8> image = SlotImage(saves);
    ASSERT_FALSE(image.empty());
    std::vector<SDamaged> cases = Damaged(image);
    ASSERT_EQ(cases.size(), 3u);
    for (const SDamaged& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        qSSaveBuffer* buffer = saves.GetSlotBuffer(0);
        ASSERT_NE(buffer, nullptr);
        buffer->m_oData.Clear();
        buffer->m_oData.m_Buffer.InsertRangeCopyAt(0, c.m_vBytes.data(), u32(c.m_vBytes.size()));
        buffer->m_oData.m_uWritePos = u32(c.m_vBytes.size());
        buffer->m_oData.Rewind();
        CLogCapture log;
        ASSERT_TRUE(buffer->ApplyData()) << log.Text();

        qCTkPlayerSaveData& read = *saves.GetSaveData(0);
        const qCTVector<qCEntityCpntPersistentData*>* damaged = SavedRecords(read, "SampleZone");
        const qCTVector<qCEntityCpntPersistentData*>* kept = SavedRecords(read, "OtherZone");
        const qCTVector<qCEntityCpntPersistentData*>* levers = SavedRecords(read, "Lever");
        ASSERT_TRUE(damaged && kept && levers);
        const Record* lost = ZoneRecord(*damaged);
        ASSERT_NE(lost, nullptr) << "the reset record stays in its spawner's state";
        EXPECT_FALSE(lost->m_bCleared);
        EXPECT_EQ(lost->m_uVillage, 0u);
        EXPECT_EQ(lost->m_vFlowerTransforms.GetCount(), 0u);
        EXPECT_EQ(lost->GetName().GetNameString(), "Controller"_qs) << "still bound to its component";
        const Record* whole = ZoneRecord(*kept);
        ASSERT_NE(whole, nullptr);
        EXPECT_TRUE(whole->m_bCleared);
        EXPECT_EQ(whole->m_uVillage, 3u);
        EXPECT_EQ(whole->m_vFlowerTransforms.GetCount(), 1u);
        EXPECT_EQ(levers->GetCount(), 1u);
        EXPECT_EQ(read.m_oPlayerProgression.m_uMoney, 321u);
        EXPECT_EQ(read.m_oPlayerProgression.m_sCheckpointName, "Gate"_qs);
        EXPECT_EQ(read.m_oPlayerProgression.m_eDifficulty, 2u);
        EXPECT_EQ(read.m_oPlayerProgression.m_fProgressValue, 3725.0f);

        // One error, from the read that keeps the result, naming the save, the record and its spawner.
        u32 errors = 0;
        for (const CLogCapture::SLine& line : log.Lines())
            errors += line.m_eLevel == qSLogLevel::Error ? 1 : 0;
        EXPECT_EQ(errors, 1u) << log.Text();
        EXPECT_TRUE(log.Contains({"GameSave_1", "corruption controller record 'Controller'", "SampleZone",
                                  "the zone loads uncleansed", "the rest of the save loads"},
                                 qSLogLevel::Error))
            << log.Text();
    }
    saves.Detach(nullptr);
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to the fuzz corpus folder:
// the slot whole and with its zone's record damaged each way, in the save slot target's folder.
// The program test damaged_record_save_xvfb reads the one whose flower count is over the limit.
TEST_F(TkCorruptionSave, DISABLED_WriteSaveSlotSeeds)
{
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCTkSavesSceneContext saves;
    saves.Attach(nullptr);
    const std::vector<u8> whole = SlotImage(saves);
    std::vector<SDamaged> images = Damaged(whole);
    ASSERT_EQ(images.size(), 3u);
    images.push_back({"Whole", whole});
    for (const SDamaged& image : images)
    {
        const std::string path = std::string(dir) + "/SaveSlotFuzz/Slot_Corruption_" + image.m_pszName + ".ob";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.m_vBytes.data()), std::streamsize(image.m_vBytes.size()));
        ASSERT_TRUE(bool(out)) << path;
    }
    saves.Detach(nullptr);
}
} // namespace TkCorruptionSaveTest
