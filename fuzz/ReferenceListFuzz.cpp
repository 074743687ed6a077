// Reference lists ("folder|name|class" lines) read from any bytes. Every item read must come from
// one whole line: its folder and name hold no bar, no line end and no NUL, and there are never more
// items than lines.
#include "FuzzSupport.h"

#include "resources/ResourceMaintenance.h"

#include <algorithm>

namespace
{
bool IsClean(const qCTString<qChar>& text)
{
    for (qChar c : text)
        if (c == '|' || c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    const qCTStringRef<qChar> text(reinterpret_cast<const char*>(data), u32(size));
    qTReferenceList list;
    ParseReferenceList(list, text);
    const size_t lines = size_t(std::count(data, data + size, uint8_t('\n'))) + 1;
    Q_FUZZ_CHECK(list.GetCount() <= lines);
    for (const qSReferenceListItem& item : list)
    {
        Q_FUZZ_CHECK(IsClean(item.m_oRef.GetFolder()));
        Q_FUZZ_CHECK(IsClean(item.m_oRef.GetName()));
        Q_FUZZ_CHECK(item.m_oRef.IsEmpty() == (item.m_oRef.GetFolder().IsEmpty() && item.m_oRef.GetName().IsEmpty()));
    }
    // A second read of the same text gives the same list.
    qTReferenceList again;
    ParseReferenceList(again, text);
    Q_FUZZ_CHECK(again.GetCount() == list.GetCount());
    for (u32 i = 0; i < list.GetCount(); ++i)
        Q_FUZZ_CHECK(again[i].m_oRef == list[i].m_oRef && again[i].m_pClass == list[i].m_pClass);
    return 0;
}
