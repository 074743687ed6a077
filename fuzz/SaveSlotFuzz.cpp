// A save slot's file image read by the saves context's own slot reader (its buffer, with the
// classes a slot may embed): a refused image leaves the slot's record as it was; an accepted one
// holds only values in range and writes back to an image that reads the same.
#include "FuzzSupport.h"

#include "game/core/TkEnums.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkProgressionContexts.h"
#include "serialisation/MemoryStream.h"

#include <cstring>

namespace
{
// Puts the bytes into the slot's own buffer and returns ApplyData's verdict. What was read ends up
// in the slot's record, which the caller gets through GetSaveData, so a call for one slot must not
// reuse a slot whose record is still needed.
bool Read(qCTkSavesSceneContext& saves, u32 slot, const u8* data, u32 size)
{
    qSSaveBuffer* buffer = saves.GetSlotBuffer(slot);
    Q_FUZZ_CHECK(buffer != nullptr);
    buffer->m_oData.Clear();
    buffer->m_oData.m_Buffer.Resize(size);
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size)
        std::memcpy(buffer->m_oData.m_Buffer.GetData(), data, size);
    // The bytes were copied straight into the storage, not through the stream's write calls, so
    // the write position has to be set by hand to mark where the data ends.
    buffer->m_oData.m_uWritePos = size;
    buffer->m_oData.Rewind();
    return buffer->ApplyData();
}

// Compares plain members by value and the lists by their entry counts. The progress float is
// compared by its bits, so a NaN that survives the round trip still matches itself, which == would
// deny.
bool Same(const qCTkPlayerProgressionData& a, const qCTkPlayerProgressionData& b)
{
    return a.m_eCurrentLevel == b.m_eCurrentLevel && a.m_eDifficulty == b.m_eDifficulty &&
           a.m_eLowestDifficulty == b.m_eLowestDifficulty && a.m_sCheckpointName == b.m_sCheckpointName &&
           a.m_eMaxTravelLevel == b.m_eMaxTravelLevel && a.m_uSprayColor == b.m_uSprayColor &&
           a.m_eCharacterType == b.m_eCharacterType && a.m_ePlayerCharacter == b.m_ePlayerCharacter &&
           std::memcmp(a.m_abUpgrades, b.m_abUpgrades, sizeof(a.m_abUpgrades)) == 0 &&
           std::memcmp(a.m_auLevelHealed, b.m_auLevelHealed, sizeof(a.m_auLevelHealed)) == 0 &&
           std::memcmp(&a.m_fProgressValue, &b.m_fProgressValue, sizeof(f32)) == 0 &&
           a.m_uMaxObjective == b.m_uMaxObjective && a.m_uMoney == b.m_uMoney &&
           a.m_avHardCurrency[0].GetCount() == b.m_avHardCurrency[0].GetCount() &&
           a.m_vHealthUpgrades.GetCount() == b.m_vHealthUpgrades.GetCount() &&
           a.m_vTankUpgrades.GetCount() == b.m_vTankUpgrades.GetCount();
}
} // namespace

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size > 0xFFFFFu)
        return 0;
    qCTkSavesSceneContext saves;
    saves.Attach(nullptr);
    qCTkPlayerSaveData* slot = saves.GetSaveData(0);
    Q_FUZZ_CHECK(slot != nullptr);
    // Marker values set before the read: after a refusal both must still be there, which shows
    // that a failed read did not half-fill the record.
    slot->m_oPlayerProgression.m_eCurrentLevel = 5;
    slot->m_oPlayerProgression.m_sCheckpointName = "kept"_qs;

    if (!Read(saves, 0, data, u32(size)))
    {
        Q_FUZZ_CHECK(slot->m_oPlayerProgression.m_eCurrentLevel == 5 &&
                     slot->m_oPlayerProgression.m_sCheckpointName == "kept"_qs);
        saves.Detach(nullptr);
        return 0;
    }
    const qCTkPlayerProgressionData& r = slot->m_oPlayerProgression;
    Q_FUZZ_CHECK(r.m_eCurrentLevel < qSTkLevel::Count && r.m_eMaxTravelLevel < qSTkLevel::Count);
    // The first test also bounds the second: with a difficulty of 1 the lowest may be 0 or 1,
    // while 2 fails.
    Q_FUZZ_CHECK(r.m_eDifficulty < 3 && r.m_eLowestDifficulty <= r.m_eDifficulty);
    Q_FUZZ_CHECK(r.m_uSprayColor < qSTkSprayColors::Count);
    Q_FUZZ_CHECK(r.m_eCharacterType < qSTkCharacterType::Count && r.m_ePlayerCharacter < qSTkCharacterType::Count);
    for (const auto& items : r.m_avHardCurrency)
        for (const qCTkCollectedCollectibleInfo& item : items)
            Q_FUZZ_CHECK(item.m_eLevel < qSTkLevel::Count);

    qCMemoryBinaryStream written;
    Q_FUZZ_CHECK(WriteSaveImage(slot, written));
    // Slot 1 takes the written image because r still refers to slot 0's record, which has to stay
    // untouched for the comparison.
    Q_FUZZ_CHECK(Read(saves, 1, written.m_Buffer.GetData(), written.GetSize()));
    Q_FUZZ_CHECK(Same(r, saves.GetSaveData(1)->m_oPlayerProgression));
    saves.Detach(nullptr);
    return 0;
}
