// A quest record of the stored form some earlier builds of ours wrote (minor 2 followed by a time
// left) in a save slot: the slot is refused with an error naming the save, never read with its
// values shifted, and the slot's bytes stay as they were for a later build to read.
#include "entity/SpawnerSceneTestSupport.h"

#include "entity/EntitySpawnerGo.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkQuestController.h"
#include "game_framework/SavesManager.h"
#include "game_framework/StateSave.h"
#include "game_objects/StateStore.h"
#include "kernel/hashing/Crc.h"
#include "kernel/system/LogTestSupport.h"
#include "serialisation/ObjectBinary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TkQuestSaveTest
{
using Record = qCTkEntityCpntQuestControllerPersistentData;

u32 WordAt(const std::vector<u8>& bytes, size_t at)
{
    u32 value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

class TkQuestSave : public SpawnerScene
{
protected:
    // A spawner whose quest record is revealed and at objective 1, listed by a store and captured
    // into save slot 1; the slot's image.
    std::vector<u8> SlotImage(qCTkSavesSceneContext& saves)
    {
        m_pLevel->m_oIdentifier.UiSetShortId("Quests"_qs);
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName("SampleQuest"_qs);
        auto* controller = new qCTkEntityCpntQuestControllerSettings;
        controller->m_oName.SetNameString("Quest"_qs);
        controller->m_bKeepsPersistentData = true;
        spawner->GetSettings().AddCpntSettings(controller);
        Add(spawner);
        auto* store = new qCMonoStateStoreGo;
        store->SetName("Store"_qs);
        Add(store);
        EXPECT_TRUE(store->AddObject(spawner));
        Start();
        Record* record = nullptr;
        for (qCEntityCpntPersistentData* data : spawner->GetPersistentData())
            if (data && data->GetMetaClass()->IsKindOf(Record::s_pMetaClass))
                record = static_cast<Record*>(data);
        if (!record)
            return {};
        record->m_bRevealed = true;
        record->m_uCurrentObjective = 1;
        qCTkPlayerSaveData* written = saves.GetSaveData(1);
        written->m_oPlayerProgression.m_uMoney = 321;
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
};

TEST_F(TkQuestSave, ARecordWithTheOldTimeLeftIsRefusedNamingTheSave)
{
    qCTkSavesSceneContext saves;
    saves.Attach(nullptr);
    std::vector<u8> image = SlotImage(saves);
    ASSERT_FALSE(image.empty());
    // The record: opening, class index, the name "Quest", three flags, the objective, closing.
    const std::string name = "Quest";
    size_t objective = std::string::npos;
    for (size_t at = 12; at + name.size() + 11 <= image.size() && objective == std::string::npos; ++at)
        if (std::memcmp(image.data() + at, name.data(), name.size()) == 0 && WordAt(image, at - 4) == name.size() &&
            WordAt(image, at - 12) == ObjectBinary::kOpenTag && WordAt(image, at + name.size() + 3) == 1u &&
            WordAt(image, at + name.size() + 7) == ObjectBinary::kCloseTag)
            objective = at + name.size() + 3;
    ASSERT_NE(objective, std::string::npos) << "the quest record as stored";
    const f32 timeLeft = 12.5f;
    u8 extra[4];
    std::memcpy(extra, &timeLeft, 4);
    image.insert(image.begin() + long(objective + 4), extra, extra + 4);
    const u32 sum = Crc32Static(image.data() + 16, image.size() - 16);
    std::memcpy(image.data() + 12, &sum, 4);

    qSSaveBuffer* buffer = saves.GetSlotBuffer(0);
    ASSERT_NE(buffer, nullptr);
    buffer->m_oData.Clear();
    buffer->m_oData.m_Buffer.InsertRangeCopyAt(0, image.data(), u32(image.size()));
    buffer->m_oData.m_uWritePos = u32(image.size());
    buffer->m_oData.Rewind();
    CLogCapture log;
    EXPECT_FALSE(buffer->ApplyData()) << log.Text();
    EXPECT_TRUE(log.Contains({"GameSave_1"}, qSLogLevel::Error)) << log.Text();
    ASSERT_EQ(buffer->m_oData.GetSize(), image.size());
    EXPECT_EQ(std::memcmp(buffer->m_oData.m_Buffer.GetData(), image.data(), image.size()), 0);
    saves.Detach(nullptr);
}
} // namespace TkQuestSaveTest
