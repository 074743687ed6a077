// A game level read from an object file, text and binary: its object list, game-object graph (nodes,
// plugs, connectors, nested graphs) and owned objects load or fail, and what loads saves and loads
// again.
#include "FuzzSupport.h"

#include "game_framework/GameLevel.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

namespace
{
void SaveAndReload(qCGameLevel& level)
{
    qCTString<qChar> text;
    if (!SaveObjectToTextString(&level, text))
        return;
    qCGameLevel again;
    Q_FUZZ_CHECK(LoadObjectFromTextString(&again, text));
    qCTString<qChar> second;
    Q_FUZZ_CHECK(SaveObjectToTextString(&again, second));
    Q_FUZZ_CHECK(second == text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    {
        qCGameLevel level;
        if (LoadObjectFromTextString(&level, qCTString<qChar>(reinterpret_cast<const char*>(data), u32(size))))
            SaveAndReload(level);
    }
    {
        qCTVector<u8> bytes;
        bytes.Assign(data, u32(size));
        qCGameLevel level;
        if (LoadObjectFromBinaryBuffer(&level, bytes))
            SaveAndReload(level);
    }
    return 0;
}
