// The local store's file reader: any bytes either parse or are refused with a reason; what parses
// is written back to the same text and parses to the same entries.
#include "FuzzSupport.h"

#include "platform/LocalStore.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    std::vector<qSLocalStoreEntry> entries;
    std::string problem;
    if (!ParseLocalStoreText(reinterpret_cast<const char*>(data), size, entries, problem))
    {
        Q_FUZZ_CHECK(entries.empty() && !problem.empty());
        return 0;
    }
    const std::string text = FormatLocalStoreText(entries);
    std::vector<qSLocalStoreEntry> again;
    Q_FUZZ_CHECK(ParseLocalStoreText(text.data(), text.size(), again, problem));
    Q_FUZZ_CHECK(again.size() == entries.size());
    for (size_t i = 0; i < again.size(); ++i)
        Q_FUZZ_CHECK(again[i].m_sName == entries[i].m_sName && again[i].m_uUnlockTime == entries[i].m_uUnlockTime);
    return 0;
}
