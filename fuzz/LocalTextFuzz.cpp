// One file of a localised text's family: the string list read whole, and with an expected count
// taken from the input's first byte (cut or padded to exactly that many on success).
#include "FuzzSupport.h"

#include "ui/LocalText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCTVector<qCTString<>> strings;
    if (qCLocalText::ReadStrings(data, size, 0, strings))
        for (const qCTString<>& text : strings)
            Q_FUZZ_CHECK(text.GetLength() <= size);
    if (size == 0)
        return 0;
    const u32 expected = data[0] % 16;
    if (qCLocalText::ReadStrings(data + 1, size - 1, expected, strings) && expected != 0)
        Q_FUZZ_CHECK(strings.GetCount() == expected);
    return 0;
}
