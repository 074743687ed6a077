// A corruption controller's record read from a binary image as a save reads it: a refused image
// fails without a fault; an accepted one holds a village in range (a damaged village reads as an
// uncleared zone) and writes back to an image that reads the same.
#include "FuzzSupport.h"

#include "game/combat/TkCorruption.h"
#include "serialisation/ObjectBinary.h"

#include <cstring>

namespace
{
bool Same(const qCTkEntityCpntCorruptionControllerPersistentData& a,
          const qCTkEntityCpntCorruptionControllerPersistentData& b)
{
    if (a.m_bCleared != b.m_bCleared || a.m_uVillage != b.m_uVillage || a.IsActive() != b.IsActive() ||
        a.GetName().GetId() != b.GetName().GetId() ||
        a.m_vFlowerTransforms.GetCount() != b.m_vFlowerTransforms.GetCount())
        return false;
    return a.m_vFlowerTransforms.IsEmpty() ||
           std::memcmp(a.m_vFlowerTransforms.GetData(), b.m_vFlowerTransforms.GetData(),
                       a.m_vFlowerTransforms.GetCount() * sizeof(qCMatrix4)) == 0;
}
} // namespace

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCTVector<u8> buffer;
    buffer.Resize(u32(size));
    if (size)
        std::memcpy(buffer.GetData(), data, size);
    qCTkEntityCpntCorruptionControllerPersistentData record;
    // A record the image breaks inside is left uncleared; one whose image breaks after it (a
    // damaged end marker) keeps what it read, and the failed load tells the caller to drop it.
    if (!LoadObjectFromBinaryBuffer(buffer, &record))
        return 0;
    Q_FUZZ_CHECK(record.m_uVillage < qCTkEntityCpntCorruptionControllerPersistentData::kVillageCount);
    qCTVector<u8> back;
    Q_FUZZ_CHECK(SaveObjectToBinaryBuffer(&record, back));
    qCTkEntityCpntCorruptionControllerPersistentData again;
    Q_FUZZ_CHECK(LoadObjectFromBinaryBuffer(back, &again));
    // An old record asks for regenerated flowers; the written one is current.
    Q_FUZZ_CHECK(Same(record, again) && !again.m_bRegenerateFlowers);
    return 0;
}
