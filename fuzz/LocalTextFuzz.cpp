// One file of a localised text's family: the string list read whole, and with an expected count
// taken from the input's first byte (cut or padded to exactly that many on success); the in-place
// reader gives the same answer and the same strings, each borrowed from its buffer.
#include "FuzzSupport.h"

#include "ui/LocalText.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCTVector<qCTString<>> strings;
    const bool ok = qCLocalText::ReadStrings(data, size, 0, strings);
    if (ok)
        for (const qCTString<>& text : strings)
            Q_FUZZ_CHECK(text.GetLength() <= size);
    std::vector<u8> buffer(data, data + size);
    buffer.push_back(0);
    qCTVector<qCTString<>> inPlace;
    Q_FUZZ_CHECK(qCLocalText::ReadStringsInPlace(buffer.data(), size, 0, inPlace) == ok);
    Q_FUZZ_CHECK(inPlace.GetCount() == strings.GetCount());
    for (u32 i = 0; i < inPlace.GetCount(); ++i)
    {
        const qCTString<>& text = inPlace[i];
        Q_FUZZ_CHECK(text == strings[i]);
        Q_FUZZ_CHECK(text.CStr()[text.GetLength()] == 0);
        if (!text.IsEmpty())
            Q_FUZZ_CHECK(reinterpret_cast<const u8*>(text.CStr()) >= buffer.data() &&
                         reinterpret_cast<const u8*>(text.CStr()) + text.GetLength() < buffer.data() + buffer.size());
    }
    if (size == 0)
        return 0;
    const u32 expected = data[0] % 16;
    if (qCLocalText::ReadStrings(data + 1, size - 1, expected, strings) && expected != 0)
        Q_FUZZ_CHECK(strings.GetCount() == expected);
    return 0;
}
