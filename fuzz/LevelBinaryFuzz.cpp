// The binary level reader over the input as a memory stream, every part wanted, and again with
// only the links wanted: each loads or fails. A level read whole writes back and reads again.
#include "FuzzSupport.h"

#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "serialisation/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size > 0xFFFFFFu)
        return 0;
    {
        qCMemoryViewStream stream(data, u32(size));
        qCGameLevelLinks links;
        (void)ReadLevelBinaryStream(nullptr, stream, nullptr, &links);
    }
    qCMemoryViewStream stream(data, u32(size));
    qCGameLevel level;
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    if (!ReadLevelBinaryStream(&level, stream, &identifier, &links))
        return 0;
    qCMemoryBinaryStream written;
    Q_FUZZ_CHECK(WriteLevelBinaryStream(&level, written, false, &identifier, &links));
    qCGameLevel again;
    Q_FUZZ_CHECK(ReadLevelBinaryStream(&again, written, nullptr, nullptr));
    return 0;
}
